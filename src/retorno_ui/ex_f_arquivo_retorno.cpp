// Ex_F_ArquivoRetorno: the return registry as the host opens it.
#include "retorno_ui/ex_f_arquivo_retorno.h"

#include <QPointer>
#include <memory>

#include "cobranca/exportacoes.h"
#include "frame/mensagem.h"
#include "frame/quadro.h"
#include "frame/rotinas_banco.h"
#include "retorno_ui/arquivo_retorno.h"

namespace cobranca {

namespace {

// Becomes null by itself when the window is destroyed, so JanelaRetornoAtual never returns a dead
// window and the guard's delete then does nothing.
QPointer<TF_ArquivoRetorno> g_janela;

std::function<QDateTime()>& relogioLocal() {
    // Stays empty until DefineRelogioLocal sets it; an empty function means the computer's clock.
    static std::function<QDateTime()> relogio;
    return relogio;
}

// A window still open when the library is released goes before the session does.
class GuardaJanelaRetorno : public QObject {
  public:
    using QObject::QObject;
    ~GuardaJanelaRetorno() override { delete g_janela.data(); }
};

RegistroGlobal guarda("cobranca.janela.retorno",
                      [](QObject* app) -> QObject* { return new GuardaJanelaRetorno(app); });

constexpr qint64 kTresHoras = 3LL * 60 * 60 * 1000;

}  // namespace

bool RelogiosCompativeis(const QDateTime& servidor, const QDateTime& local) {
    // The limits themselves are accepted: with the server at 12:00, local times from 09:00 to
    // 15:00 pass.
    return !(servidor.addMSecs(-kTresHoras) > local || servidor.addMSecs(kTresHoras) < local);
}

void DefineRelogioLocal(std::function<QDateTime()> relogio) {
    relogioLocal() = std::move(relogio);
}

TF_ArquivoRetorno* JanelaRetornoAtual() {
    return g_janela.data();
}

}  // namespace cobranca

COBRANCA_EXPORTA void Ex_F_ArquivoRetorno(void*, bool modal) {
    using namespace cobranca;
    garanteAplicacao();
    auto janela = std::make_unique<TF_ArquivoRetorno>();
    g_janela = janela.get();
    const QDateTime servidor = DataHoraServidor();
    const QDateTime local = relogioLocal() ? relogioLocal()() : QDateTime::currentDateTime();
    // Not modal: the window must outlive this call, so the smart pointer lets go and Qt deletes it
    // on closing. This path returns before the clocks are compared.
    if (!modal) {
        janela->setAttribute(Qt::WA_DeleteOnClose);
        janela.release()->show();
        return;
    }
    if (!RelogiosCompativeis(servidor, local)) {
        CaixaMensagem(
            QStringLiteral("Data/hora do servidor é muito diferente do computador local."),
            kTituloAdvertencia, QMessageBox::Warning, QMessageBox::Ok);
        return;
    }
    // Blocks until the window is closed; the smart pointer then destroys it.
    janela->exec();
}
