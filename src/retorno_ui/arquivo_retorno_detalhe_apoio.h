#pragma once
// What the parts of the return detail window share (arquivo_retorno_detalhe_*.cpp).

#include <QPushButton>
#include <QString>
#include <QVariant>
#include <functional>

#include "frame/conjunto_dados.h"

class QObject;
class QStyledItemDelegate;
class QWidget;

namespace cobranca {

class GradeDados;
class ModeloConjunto;

namespace janela_detalhe {

inline qint64 chave(const QVariant& v) {
    return v.isNull() ? 0 : v.toLongLong();
}

// No account number in the registry row (a null number may read as 0).
inline bool semConta(const QVariant& numero) {
    return numero.isNull() || numero.toString().trimmed().isEmpty() || numero.toLongLong() == 0;
}

// A registry row to work on: a listed return, or the new one being inserted.
inline bool temRegistro(const ConjuntoDados* r) {
    return r && r->ativo() && (r->estado() == ConjuntoDados::Estado::Inserindo || !r->vazio());
}

inline bool ehWebService(const QString& tipoRemessa) {
    const QString t = tipoRemessa.trimmed().toUpper();
    return t == QLatin1String("PM") || t == QLatin1String("PA");
}

inline QPushButton* botao(const QString& nome, const QString& texto, const QString& dica, QWidget* pai) {
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(nome);
    if (!dica.isEmpty()) b->setToolTip(dica);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// The lines' delegate: the check box refused while the window is read-only; with pesquisa,
// "Chave Título" edited in a field with the search button (F3) inside it.
QStyledItemDelegate* delegadoLinhas(std::function<bool()> editavel, QObject* pai,
                                    std::function<void()> pesquisa = nullptr);

// The return's errors in a grid of their own under "Erros do Retorno".
QWidget* gradeDeErros(ModeloConjunto* erros, const char* nome, QWidget* pai, GradeDados** grade);

}  // namespace janela_detalhe

}  // namespace cobranca
