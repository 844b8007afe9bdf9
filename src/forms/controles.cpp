/*
 * Implements the edit controls and the toolbar button used by the forms. The data-aware edits
 * follow the signals of a dataset to show a field, and write the typed text back when focus
 * leaves; a variant also filters keys and checks document numbers. The numeric edit keeps plain,
 * ungrouped text as its only copy of the value, parses it on demand and paints a formatted version
 * while unfocused. Edits that refuse what was typed take the focus back through a zero timer, once
 * the focus change is over.
 */
#include "forms/controles.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QStyleOptionFrame>
#include <QTimer>
#include <optional>

#include "forms/rotinas_janela.h"
#include "frame/mensagem.h"
#include "frame/rotinas_banco.h"

namespace cobranca {

// TSpeedButton ----------------------------------------------------------------------------------

TSpeedButton::TSpeedButton(QWidget* pai) : QToolButton(pai) {
    setAutoRaise(true);
    // Without a focus policy a click leaves the focus in the edit being typed in, so the click
    // alone does not make that edit write its field.
    setFocusPolicy(Qt::NoFocus);
    // The lambda calls the virtual Click, so a derived button's override runs for real clicks too.
    connect(this, &QToolButton::clicked, this, [this] { Click(); });
}

void TSpeedButton::Click() {
    if (OnClick) ExecutaProtegido(OnClick);
}

// TDBEdit ---------------------------------------------------------------------------------------

TDBEdit::TDBEdit(QWidget* pai) : QLineEdit(pai) {}

void TDBEdit::defineCampo(ConjuntoDados* conjunto, const QString& campo) {
    // The old dataset is disconnected first; otherwise its signals would go on refreshing an edit
    // that now shows another one.
    if (conjunto_) disconnect(conjunto_, nullptr, this, nullptr);
    conjunto_ = conjunto;
    campo_ = campo;
    if (conjunto) {
        for (auto sinal : {&ConjuntoDados::estruturaMudou, &ConjuntoDados::estadoMudou})
            connect(conjunto, sinal, this, &TDBEdit::atualiza);
        connect(conjunto, &ConjuntoDados::cursorMudou, this, &TDBEdit::atualiza);
        connect(conjunto, &ConjuntoDados::linhaMudou, this, &TDBEdit::atualiza);
        // Only a change to this edit's own field matters here. The index is looked up each time
        // because the structure may have changed since the connection was made.
        connect(conjunto, &ConjuntoDados::valorMudou, this, [this](int i) {
            if (conjunto_ && i == conjunto_->indiceCampo(campo_)) atualiza();
        });
    }
    atualiza();
}

void TDBEdit::atualiza() {
    // Signals that arrive while gravaCampo is writing are ignored; one sent on entering edit could
    // put the old value back before text() is read.
    if (carregando_) return;
    if (hasFocus() && isModified()) return;  // the user is typing
    // No dataset, a closed one or an unknown field all end as -1, which shows an empty edit.
    const int i = conjunto_ && conjunto_->ativo() ? conjunto_->indiceCampo(campo_) : -1;
    setText(i >= 0 ? valorComoTexto(conjunto_->valor(i)) : QString());
    setModified(false);
}

void TDBEdit::gravaCampo() {
    if (!conjunto_ || !conjunto_->ativo()) return;
    const int i = conjunto_->indiceCampo(campo_);
    if (i < 0) return;
    const QVariant atual = conjunto_->valor(i);
    // Leaving a field untouched must not put the dataset into edit, so the text is compared with
    // what the current value would show.
    if (text() == valorComoTexto(atual)) return;
    carregando_ = true;
    try {
        if (conjunto_->estado() == ConjuntoDados::Estado::Navegando) conjunto_->edita();
        conjunto_->defineValor(i, textoParaValor(text(), atual));
    } catch (...) {
        // The flag is cleared before the error goes on to the guard in focusOutEvent; left set, it
        // would stop the edit from ever refreshing again.
        carregando_ = false;
        throw;
    }
    carregando_ = false;
    setModified(false);
}

void TDBEdit::focusOutEvent(QFocusEvent* e) {
    ExecutaProtegido([this] { gravaCampo(); });
    QLineEdit::focusOutEvent(e);
}

// CPF and CNPJ ----------------------------------------------------------------------------------

namespace {

// The digits of a document number, or nothing when a character is not allowed.
std::optional<QVector<int>> digitosDocumento(const QString& texto, const QString& separadores) {
    QVector<int> d;
    for (QChar c : texto) {
        // isDigit() also accepts digits of other scripts, so the code limit keeps only 0 to 9.
        if (c.isDigit() && c.unicode() < 128)
            d << c.digitValue();
        else if (!separadores.contains(c))
            return std::nullopt;
    }
    return d;
}

}  // namespace

// Each check digit is a weighted sum modulo 11, with a remainder of 10 taken as 0. For
// 11.222.333/0001-81 the sums are 96 and 166, which give 8 and 1. Empty text passes, so the field
// may be left blank; the second sum uses the typed first check digit.
bool ValidaCNPJ(const QString& texto) {
    const auto d = digitosDocumento(texto, " -./");
    if (!d) return false;
    if (d->isEmpty()) return true;
    if (d->size() != 14) return false;
    static const int peso1[12] = {6, 7, 8, 9, 2, 3, 4, 5, 6, 7, 8, 9};
    static const int peso2[13] = {5, 6, 7, 8, 9, 2, 3, 4, 5, 6, 7, 8, 9};
    int s1 = 0, s2 = 0;
    for (int i = 0; i < 12; ++i) s1 += (*d)[i] * peso1[i];
    for (int i = 0; i < 13; ++i) s2 += (*d)[i] * peso2[i];
    return (*d)[12] == s1 % 11 % 10 && (*d)[13] == s2 % 11 % 10;
}

// Weights rise from 1 to 9 from the left. For 123.456.789-09 the first sum is 285, remainder 10,
// so digit 0; the second skips the first digit and gives 240, remainder 9. Empty text passes here
// as well.
bool ValidaCPF(const QString& texto) {
    const auto d = digitosDocumento(texto, " -.");
    if (!d) return false;
    if (d->isEmpty()) return true;
    if (d->size() != 11) return false;
    int s1 = 0, s2 = 0;
    for (int i = 0; i < 9; ++i) s1 += (i + 1) * (*d)[i];
    const int c1 = s1 % 11 % 10;
    for (int i = 0; i < 8; ++i) s2 += (i + 1) * (*d)[i + 1];
    s2 += 9 * c1;
    return (*d)[9] == c1 && (*d)[10] == s2 % 11 % 10;
}

// TkvDBEdit ---------------------------------------------------------------------------------------

TkvDBEdit::TkvDBEdit(QWidget* pai) : TDBEdit(pai), opcoes_(new Tquorvane(this)) {
    opcoes_->setObjectName("QuorvaneOptions");
}

void TkvDBEdit::keyPressEvent(QKeyEvent* e) {
    const QString t = e->text();
    // Keys with no printable character, such as Backspace, Enter and the arrows, skip the number
    // filter.
    if (!opcoes_->Number || t.isEmpty() || !t[0].isPrint()) {
        TDBEdit::keyPressEvent(e);
        return;
    }
    const QChar c = t[0];
    if (c.isDigit()) {
        TDBEdit::keyPressEvent(e);
    } else if (c == ',' || c == '.') {
        const QString separador = QLocale().decimalPoint();
        // Comma and dot both become the locale's decimal separator, and a second one is ignored.
        if (!text().contains(separador)) insert(separador);
    }
    // anything else is dropped without a word
}

void TkvDBEdit::focusOutEvent(QFocusEvent* e) {
    QString aviso;
    if (opcoes_->Validate && opcoes_->Types == TTipo::Cnpj && !ValidaCNPJ(text()))
        aviso = "O CNPJ Informado é Inválido !";
    else if (opcoes_->Validate && opcoes_->Types == TTipo::Cpf && !ValidaCPF(text()))
        aviso = "O CPF Informado é Inválido !";
    // Switching windows or opening a popup is not leaving the field, so no warning is shown then.
    // When one is shown, the base class below still writes the text to the field.
    if (!aviso.isEmpty() && e->reason() != Qt::ActiveWindowFocusReason &&
        e->reason() != Qt::PopupFocusReason) {
        Mensagem(aviso, mtAdvertencia);
        selectAll();
        QTimer::singleShot(0, this, [this] {
            setFocus(Qt::OtherFocusReason);
            selectAll();
        });
    }
    TDBEdit::focusOutEvent(e);
}

// TNumEdit ---------------------------------------------------------------------------------------

TNumEdit::TNumEdit(QWidget* pai) : QLineEdit(pai) {
    QLineEdit::setAlignment(alinhamento_ | Qt::AlignVCenter);
    setValue(0);
}

QChar TNumEdit::separador() const {
    return QLocale().decimalPoint().at(0);
}

// Text for editing has no group separators: where the locale uses a decimal comma, 1234.5 with two
// decimals is "1234,50", while textoExibido gives "1.234,50".
QString TNumEdit::fixo(double v) const {
    QLocale l;
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l.toString(v, 'f', decimais_);
}

double TNumEdit::Value() const {
    // The leading 0 lets empty text, or a lone separator, parse as zero. Other characters are
    // skipped, and the sign counts only at the start and only for a nonzero value.
    QString numero = "0";
    bool temSeparador = false;
    const QChar sep = separador();
    for (QChar c : text()) {
        if (c.isDigit())
            numero += c;
        else if (c == sep && !temSeparador) {
            numero += '.';
            temSeparador = true;
        }
    }
    double v = numero.toDouble();
    if (v != 0 && text().startsWith('-')) v = -v;
    return v;
}

void TNumEdit::setValue(double valor) {
    setText(fixo(valor));
    if (hasFocus()) selectAll();
    update();
}

void TNumEdit::setDecimals(int decimais) {
    // The value is read before the decimals change and then rewritten. Going from 2 to 1 rounds
    // the text, and the lost digit does not come back.
    const double v = Value();
    decimais_ = std::clamp(decimais, 0, 255);
    setValue(v);
}

void TNumEdit::setAlignment(Qt::Alignment a) {
    alinhamento_ = a & Qt::AlignHorizontal_Mask;
    QLineEdit::setAlignment(alinhamento_ | Qt::AlignVCenter);
    update();
}

QString TNumEdit::textoExibido() const {
    return ShowSeparator ? QLocale().toString(Value(), 'f', decimais_) : fixo(Value());
}

bool TNumEdit::dentroDoLimite() const {
    const double v = Value();
    // Both limits at 0 mean no range at all.
    return (MinValue == 0 && MaxValue == 0) || (v >= MinValue && v <= MaxValue);
}

void TNumEdit::recusa() {
    QApplication::beep();
    Q_EMIT bipe();
}

void TNumEdit::keyPressEvent(QKeyEvent* e) {
    const QString t = e->text();
    if (e->matches(QKeySequence::Copy) || e->matches(QKeySequence::Paste) ||
        e->matches(QKeySequence::Cut)) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    // Backspace is singled out because its text is not printable, yet it must obey the rule about
    // the sign below.
    const bool retrocesso = e->key() == Qt::Key_Backspace;
    // Keys without a character (arrows, Enter, Tab...) keep their usual meaning.
    if (!retrocesso && (t.isEmpty() || !t[0].isPrint())) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    const QChar sep = separador();
    QChar c = retrocesso ? QChar('\b') : t[0];
    if (c == ',' || c == '.') c = sep;
    if (!retrocesso && !c.isDigit() && c != '-' && c != sep) {
        recusa();
        return;
    }
    const QString texto = text();
    const bool tudo = !texto.isEmpty() && selectedText() == texto;
    const bool semSelecao = !hasSelectedText();
    const int cursor = cursorPosition();
    const double v = Value();

    // Nothing goes in front of the sign.
    if (v < 0 && cursor == 0 && semSelecao && c != '-') return recusa();
    if (c == sep && decimais_ == 0) return recusa();
    // A minus replaces a fully selected number; otherwise it toggles the sign and keeps the cursor
    // beside the same digit. On a zero value that is not fully selected it does nothing.
    if (c == '-') {
        if (tudo)
            insert("-");
        else if (v > 0) {
            setText("-" + texto);
            setCursorPosition(cursor + 1);
        } else if (v < 0 && texto.startsWith('-')) {
            setText(texto.mid(1));
            setCursorPosition(std::max(0, cursor - 1));
        }
        return;
    }
    if (c == sep) {
        const int i = texto.indexOf(sep);
        if (i >= 0 && !tudo) {
            setCursorPosition(i + 1);
            return;
        }
        // Digits right of the cursor become the decimals, and the excess is cut. With two
        // decimals, a separator typed after the 1 of "12345" leaves "1,23" where the locale uses a
        // comma.
        if (i < 0 && texto.size() - cursor > decimais_) {
            setText(texto.left(cursor + decimais_));
            setCursorPosition(cursor);
        }
        insert(QString(sep));
        return;
    }
    if (!retrocesso) {
        // A full decimal part: the new digit takes the last one's place.
        const int i = texto.indexOf(sep);
        // With two decimals and the cursor just after the comma in "12,34", typing 9 first drops
        // the 4 and then gives "12,93". At the very end there is no digit to replace, so the key
        // is refused.
        if (i >= 0 && cursor > i && semSelecao && texto.size() - i - 1 >= decimais_) {
            if (cursor >= texto.size()) return recusa();
            setText(texto.left(texto.size() - 1));
            setCursorPosition(cursor);
        }
    }
    QLineEdit::keyPressEvent(e);
}

void TNumEdit::focusInEvent(QFocusEvent* e) {
    QLineEdit::focusInEvent(e);
    setText(fixo(Value()));
    selectAll();
}

void TNumEdit::mousePressEvent(QMouseEvent* e) {
    // The click that brings focus in selects the whole number.
    if (!hasFocus()) {
        // The base handler is skipped for this click, since it would place the cursor and undo the
        // selection.
        setFocus(Qt::MouseFocusReason);
        selectAll();
        return;
    }
    QLineEdit::mousePressEvent(e);
}

void TNumEdit::focusOutEvent(QFocusEvent* e) {
    QLineEdit::focusOutEvent(e);
    if (dentroDoLimite() || e->reason() == Qt::ActiveWindowFocusReason ||
        e->reason() == Qt::PopupFocusReason) {
        update();
        return;
    }
    // A handler replaces the beep, but the focus returns to the edit in both cases.
    if (OnOutOfRange)
        OnOutOfRange();
    else
        recusa();
    selectAll();
    QTimer::singleShot(0, this, [this] {
        setFocus(Qt::OtherFocusReason);
        selectAll();
    });
}

void TNumEdit::paintEvent(QPaintEvent* e) {
    // Only the painting differs when unfocused: the formatted number is drawn by hand and text()
    // stays plain, so Value() reads the same either way.
    if (hasFocus() && isEnabled()) {
        QLineEdit::paintEvent(e);
        return;
    }
    QPainter p(this);
    QStyleOptionFrame opcao;
    initStyleOption(&opcao);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &opcao, &p, this);
    const QRect area =
        style()->subElementRect(QStyle::SE_LineEditContents, &opcao, this).adjusted(2, 0, -2, 0);
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    p.setFont(font());
    p.drawText(area, alinhamento_ | Qt::AlignVCenter, textoExibido());
}

}  // namespace cobranca
