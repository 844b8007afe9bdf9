/*
 * Builds a CaixaMostrada from a text and its kind and gets an answer for it in one of three ways.
 * Mensagem and CaixaMensagem only fill the record; mostra then hands it to the installed script,
 * prints it when there is no screen, or opens a modal box and waits. The script in g_roteiro is
 * shared by the whole process and is looked at first, so it also catches boxes that a screen could
 * show. Scripts are chained through anterior_, so they must be destroyed in the reverse order of
 * their creation.
 */
#include "frame/mensagem.h"

#include <QApplication>
#include <QGuiApplication>
#include <QWidget>
#include <algorithm>
#include <cstdio>

namespace cobranca {

namespace {

RoteiroMensagens* g_roteiro = nullptr;

// The answer nobody typed: the one a user would give by pressing Enter on an ordinary box.
int respostaPadrao(QMessageBox::StandardButtons botoes, int confirmacao) {
    // Tested before Yes alone: otherwise a script told to answer its confirmations with No would
    // still get Yes.
    if (botoes.testFlag(QMessageBox::Yes) && botoes.testFlag(QMessageBox::No)) return confirmacao;
    if (botoes.testFlag(QMessageBox::Yes)) return QMessageBox::Yes;
    if (botoes.testFlag(QMessageBox::Ok) || !botoes) return QMessageBox::Ok;
    // A button is one bit, so the shift tries them from the lowest up: Retry with Cancel gives
    // Retry, the lower of the two.
    for (unsigned b = QMessageBox::FirstButton; b <= QMessageBox::LastButton; b <<= 1)
        if (botoes.testFlag(QMessageBox::StandardButton(b))) return int(b);
    return QMessageBox::Ok;
}

void imprime(const CaixaMostrada& c) {
    QString linha = c.texto;
    // The pair goes first, so that a Windows line end becomes one space and not two. The whole box
    // then fits on one output line.
    linha.replace(QLatin1String("\r\n"), QLatin1String(" "))
        .replace(u'\r', u' ')
        .replace(u'\n', u' ');
    linha = c.titulo + u' ' + linha.trimmed();
    if (c.botoes.testFlag(QMessageBox::No))
        linha += c.resposta == QMessageBox::Yes  ? QStringLiteral(" [Sim]")
                 : c.resposta == QMessageBox::No ? QStringLiteral(" [Não]")
                                                 : QString();
    // News of a success is output, not a complaint, unless the host keeps its output for
    // itself (JSON).
    auto* app = QCoreApplication::instance();
    const bool soErros =
        app && app->property(kPropriedadeMensagens).toString() == QLatin1String("stderr");
    FILE* destino = c.icone == QMessageBox::Information && !soErros ? stdout : stderr;
    // stdout has a buffer of its own: emptying it first keeps earlier output ahead of this line
    // when both streams end in the same place.
    std::fflush(stdout);
    std::fputs(linha.toUtf8().append('\n').constData(), destino);
    std::fflush(destino);
}

// No screen to show a box on: no widget application, the host asked for standard error, or
// a platform without windows (a modal box there would wait forever).
bool semTela() {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app) return true;
    if (app->property(kPropriedadeMensagens).toString() == QLatin1String("stderr")) return true;
    const QString plataforma = QGuiApplication::platformName();
    return plataforma == QLatin1String("offscreen") || plataforma == QLatin1String("minimal");
}

int mostra(CaixaMostrada caixa, QMessageBox::StandardButton padrao) {
    // padrao stops here: neither the script nor the printed path looks at the default button, only
    // a box on screen does.
    if (g_roteiro) return g_roteiro->atende(std::move(caixa));
    if (semTela()) {
        caixa.resposta = respostaPadrao(caixa.botoes, QMessageBox::Yes);
        imprime(caixa);
        return caixa.resposta;
    }
    QMessageBox box(caixa.icone, caixa.titulo, caixa.texto, caixa.botoes,
                    QApplication::activeWindow());
    box.setWindowModality(Qt::ApplicationModal);
    if (padrao != QMessageBox::NoButton) box.setDefaultButton(padrao);
    return box.exec();
}

}  // namespace

RoteiroMensagens::RoteiroMensagens(Modo modo) : modo_(modo), anterior_(g_roteiro) {
    g_roteiro = this;
}

RoteiroMensagens::~RoteiroMensagens() {
    g_roteiro = anterior_;
}

RoteiroMensagens* RoteiroMensagens::atual() {
    return g_roteiro;
}

void RoteiroMensagens::responde(int resposta) {
    respostas_.append(resposta);
}

qsizetype RoteiroMensagens::conta(int tipo) const {
    return std::count_if(caixas_.begin(), caixas_.end(),
                         [&](const CaixaMostrada& c) { return c.tipo == tipo; });
}

// The text must match exactly, case and line breaks included.
qsizetype RoteiroMensagens::conta(int tipo, const QString& texto) const {
    return std::count_if(caixas_.begin(), caixas_.end(), [&](const CaixaMostrada& c) {
        return c.tipo == tipo && c.texto == texto;
    });
}

// Queued answers go out in order and as given, without a look at the box's buttons, and a plain OK
// box uses one up too. The record is kept after the answer is settled, so caixas() shows both.
int RoteiroMensagens::atende(CaixaMostrada caixa) {
    caixa.resposta =
        respostas_.isEmpty() ? respostaPadrao(caixa.botoes, confirmacao_) : respostas_.takeFirst();
    if (modo_ == Modo::Imprime) imprime(caixa);
    caixas_.append(caixa);
    return caixa.resposta;
}

int CaixaMensagem(const QString& texto, const QString& titulo, QMessageBox::Icon icone,
                  QMessageBox::StandardButtons botoes, QMessageBox::StandardButton padrao) {
    CaixaMostrada c;
    c.texto = texto;
    c.titulo = titulo;
    c.icone = icone;
    c.botoes = botoes;
    return mostra(std::move(c), padrao);
}

int Mensagem(const QString& texto, int tipo) {
    CaixaMostrada c;
    c.texto = texto;
    c.tipo = tipo;
    switch (tipo) {
        case mtAdvertencia:
            c.titulo = kTituloAdvertencia;
            c.icone = QMessageBox::Warning;
            c.botoes = QMessageBox::Ok;
            break;
        case mtErro:
            c.titulo = kTituloErro;
            c.icone = QMessageBox::Critical;
            c.botoes = QMessageBox::Ok;
            break;
        case mtConfirmacao:
            c.titulo = kTituloConfirmacao;
            c.icone = QMessageBox::Question;
            c.botoes = QMessageBox::Yes | QMessageBox::No;
            break;
        case mtInformacao:
            c.titulo = kTituloInformacao;
            c.icone = QMessageBox::Information;
            c.botoes = QMessageBox::Ok;
            break;
        default:
            // Leaves before mostra, so an unknown kind is not recorded and uses up no queued
            // answer.
            return 0;
    }
    return mostra(std::move(c), QMessageBox::NoButton);
}

}  // namespace cobranca
