#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <functional>

#include "frame/conjunto_dados.h"

namespace cobranca {

// A flat toolbar button whose click runs one handler, OnClick, which other components may
// wrap (keeping the previous one) to run before or after it.
class TSpeedButton : public QToolButton {
    Q_OBJECT
public:
    explicit TSpeedButton(QWidget* pai = nullptr);
    std::function<void()> OnClick;
    // The click as the user's: OnClick inside an error box guard.
    virtual void Click();
};

// A data-aware edit: shows a field of the dataset's current row and writes what is typed
// back into it when the user leaves.
class TDBEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TDBEdit(QWidget* pai = nullptr);
    void defineCampo(ConjuntoDados* conjunto, const QString& campo);
    ConjuntoDados* conjunto() const { return conjunto_; }
    const QString& campo() const { return campo_; }
    // The typed text into the field (the dataset goes into edit when browsing).
    void gravaCampo();
    // Shows the field's value again.
    void atualiza();

protected:
    void focusOutEvent(QFocusEvent* e) override;

private:
    QPointer<ConjuntoDados> conjunto_;
    QString campo_;
    bool carregando_ = false;
};

enum class TTipo { Normal, Cpf, Cnpj };

// Options of a TkvDBEdit.
class Tquorvane : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    bool Number = false;
    TTipo Types = TTipo::Normal;
    bool Validate = false;
};

bool ValidaCPF(const QString& texto);
bool ValidaCNPJ(const QString& texto);

// Data-aware edit that may take only numbers and checks a CPF or CNPJ when left.
class TkvDBEdit : public TDBEdit {
    Q_OBJECT
public:
    explicit TkvDBEdit(QWidget* pai = nullptr);
    Tquorvane* QuorvaneOptions() const { return opcoes_; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    Tquorvane* opcoes_;
};

// Numeric edit with fixed decimals, sign toggling and a range, painted formatted when left.
class TNumEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TNumEdit(QWidget* pai = nullptr);

    double Value() const;
    void setValue(double valor);
    int Decimals() const { return decimais_; }
    void setDecimals(int decimais);
    Qt::Alignment Alignment() const { return alinhamento_; }
    void setAlignment(Qt::Alignment a);
    double MinValue = 0;
    double MaxValue = 0;
    bool ShowSeparator = true;
    std::function<void()> OnOutOfRange;

    // What the edit shows when it is not focused.
    QString textoExibido() const;
    bool dentroDoLimite() const;

Q_SIGNALS:
    void bipe();  // a refused key or an out-of-range value without OnOutOfRange

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void recusa();
    QChar separador() const;
    QString fixo(double v) const;

    int decimais_ = 2;
    Qt::Alignment alinhamento_ = Qt::AlignRight;
};

}  // namespace cobranca
