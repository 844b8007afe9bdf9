// The return detail window's import: the file chosen, read by the account's importer or by
// CobreBemX, the counts kept with the return.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>

#include "forms/controles.h"
#include "forms/dialogo_arquivo.h"
#include "forms/kv_data_control.h"
#include "forms/pesquisa.h"
#include "forms/rotinas_janela.h"
#include "frame/consulta.h"
#include "frame/erro.h"
#include "frame/formatacao.h"
#include "frame/global_library.h"
#include "frame/mensagem.h"
#include "frame/rotinas_banco.h"
#include "lancamento/processamento_retorno.h"
#include "retorno/campos_retorno.h"
#include "retorno/cobrebemx.h"
#include "retorno_ui/arquivo_retorno.h"
#include "retorno_ui/arquivo_retorno_detalhe.h"
#include "retorno_ui/arquivo_retorno_detalhe_apoio.h"
#include "retorno_ui/grade_retorno.h"

namespace cobranca {

namespace {

// Brings a return file into the window and the database. B_ImportarArquivoClick makes sure the
// return has an account and is saved, then sends the file to the collection service or replaces
// the return's lines through ImportaCobreBemX or ImportaPeloNome. The CobreBemX path turns each
// occurrence into a line of cdsRetorno, records those that fail as discards and finishes with
// GravaImportacao. After a successful import atualizaContagensRegistro copies the log totals into
// the registry row, and processing may be offered.
const QString kFimImportacao =
    QStringLiteral("Processo de Importação de títulos do Arquivo concluído!");

}  // namespace

using namespace janela_detalhe;

// Prefers the folder held by the list window; without that window it reads the company's
// parameters, where a missing value gives an empty string.
QString TF_ArquivoRetornoDetalhe::diretorioRetorno() const {
    if (JanelaCadastro) return JanelaCadastro->DiretorioRetorno;
    const QVariant d = Consulta(QStringLiteral("SELECT DIRETORIO_RETORNO FROM KORVA_FIN.PARAMETROS "
                                               "WHERE CODIGO_EMPRESA = :empresa"))
                           .bind("empresa", CadastroRetorno->valor("CODIGO_EMPRESA"))
                           .valorUnico();
    return d.toString();
}

void TF_ArquivoRetornoDetalhe::salvaDiretorio(const QString& arquivo) {
    const QString pasta = QFileInfo(arquivo).absolutePath();
    const int empresa = CadastroRetorno->valor("CODIGO_EMPRESA").toInt();
    if (JanelaCadastro) {
        JanelaCadastro->SalvaDiretorioRetorno(empresa, pasta);
        return;
    }
    // Qt returns the path with forward slashes, so it is converted before being stored: on Windows
    // C:/retornos is saved as C:\retornos.
    Consulta(QStringLiteral("UPDATE KORVA_FIN.PARAMETROS SET DIRETORIO_RETORNO = :pasta "
                            "WHERE CODIGO_EMPRESA = :empresa"))
        .bind("pasta", QDir::toNativeSeparators(pasta))
        .bind("empresa", empresa)
        .executa();
}

void TF_ArquivoRetornoDetalhe::B_ImportarArquivoClick() {
    if (!temRegistro(CadastroRetorno)) return;
    ConjuntoDados& r = *CadastroRetorno;
    // 1.
    if (semConta(r.valor("NUMERO_CONTA"))) {
        ExibeMensagem(erro, QStringLiteral("Cota Corrente não informada! Por favor, verifique! "));
        return;
    }
    // 2. The return is in the database before its lines are.
    if (r.estado() != ConjuntoDados::Estado::Navegando) {
        // A new return has to exist in the database before lines can refer to it. The row goes
        // back into edit afterwards, so later changes, the counts included, stay pending until it
        // is saved.
        postaRegistro();
        r.edita();
    }
    // 3.
    processou = 0;
    // abreContaCorrente filters by this member, so it is refreshed before either import path can
    // open the account query.
    codigo_banco = CodigoBanco();
    const QString tipoRemessa = tipoRemessaDoRetorno();

    PedidoArquivo pedido;
    pedido.modo = ModoArquivo::Abrir;
    pedido.titulo = QStringLiteral("Arquivo de Retorno");
    pedido.filtro = QStringLiteral("Arquivos de retorno (*.*)");
    pedido.pasta = diretorioRetorno();

    // 4. Web-service accounts: the file goes to the service.
    if (ehWebService(tipoRemessa)) {
        const QString arquivo = EscolheArquivo(pedido, this);
        // Cancelling the dialog ends the web-service path before the folder is saved or the stored
        // file is deleted.
        if (arquivo.isEmpty()) return;  // nothing to send
        ArquivoImportado = arquivo;
        salvaDiretorio(arquivo);
        Consulta(
            QStringLiteral("DELETE FROM KORVA_FIN.ARQUIVO_RETORNO WHERE SEQUENCIAL_RETORNO = :r"))
            .bind("r", SequencialRetorno())
            .executa();
        QFile f(ArquivoImportado);
        if (!f.open(QIODevice::ReadOnly))
            throw Erro(QStringLiteral("Não foi possível abrir o arquivo %1: %2")
                           .arg(ArquivoImportado, f.errorString()));
        // Latin-1 maps each byte to exactly one character, so fixed column positions in the file
        // survive the conversion.
        const QString texto = QString::fromLatin1(f.readAll());
        f.close();
        // Calling a hook that nobody has set would fail without a useful text, so its absence is
        // reported as a readable error.
        if (!ganchos().enviaPlugBoleto)
            throw Erro(
                QStringLiteral("O envio de arquivos ao serviço de cobrança não está disponível."));
        ganchos().enviaPlugBoleto(*this, texto);
        // The registry row already holds the protocol: reloading the list could drop the
        // return being worked (a new one, or one the filters do not list).
        abrePlugBoleto();
        AbreRetorno();
        return;
    }

    // 5.
    if (cdsRetorno.ativo() && !cdsRetorno.vazio() &&
        ExibeMensagem(
            confirmacao,
            QStringLiteral("Deseja realmente sobrepor os registros já carregados?") +
                QStringLiteral("\r\n\r\n") +
                QStringLiteral("OBS: TODOS OS REGISTROS DESSE RETORNO SERÃO APAGADOS!")) !=
            kRespostaSim)
        return;

    // 6 to 9, and the states of 10 whatever happens.
    struct Final {
        TF_ArquivoRetornoDetalhe& j;
        // Runs on each way out from here: a cancelled dialog, a failed import, an exception or the
        // normal end. Without it an exception could leave the progress bar showing and
        // aplicaAoPostar_ switched off.
        ~Final() {
            j.aplicaAoPostar_ = true;
            j.pgbImportacao->hide();
            j.botoesAposImportar();
            j.DtvRetorno->viewport()->update();
        }
    } final_{*this};
    pgbImportacao->show();
    const QString arquivo = EscolheArquivo(pedido, this);
    bool importou = false;
    if (!arquivo.isEmpty()) {
        ArquivoImportado = arquivo;
        salvaDiretorio(arquivo);
        // The account query may not have been opened yet, for instance when ResolveConta has not
        // run for this return. Opening it by key, with number 0, supplies the CobreBemX flag that
        // picks the importer below.
        if (!qryContaCorrente.ativo() && chave(r.valor("SEQUENCIAL_CONTA_CORRENTE")) > 0) {
            abreContaCorrente(0, chave(r.valor("SEQUENCIAL_CONTA_CORRENTE")));
            utiliza_cobrebemx = !qryContaCorrente.vazio() &&
                                        qryContaCorrente.valor("UTILIZA_COBREBEMX").toInt() == 1
                                    ? 1
                                    : 0;
        }
        // The old lines go only after a file has been chosen, so cancelling the dialog keeps them.
        ExcluiLinhasRetorno();
        // Off while the importer posts its lines and on again straight after. If the importer
        // throws, the destructor of final_ switches it back.
        aplicaAoPostar_ = false;
        importou = utiliza_cobrebemx == 1 ? ImportaCobreBemX() : ImportaPeloNome();
        aplicaAoPostar_ = true;
        DBText2->setText(ArquivoImportado);
        if (importou) atualizaContagensRegistro();
    }
    // final_ calls this too, but only on leaving; the test below needs the button's enabled state
    // now.
    botoesAposImportar();
    if (importou && B_ProcessarRetorno->isEnabled() &&
        ExibeMensagem(confirmacao, QStringLiteral("Deseja processar o retorno?")) == kRespostaSim) {
        // Hidden by hand because final_ does not run until the processing call has returned.
        pgbImportacao->hide();
        B_ProcessarRetornoClick();
    }
}

// Feeds the account and the file to the component, then builds one line per occurrence. Returns
// true only once GravaImportacao has finished. It returns false for a file name outside the bank's
// pattern or a silent abort; other exceptions raised outside the loop go up to the caller.
bool TF_ArquivoRetornoDetalhe::ImportaCobreBemX() {
    LimpaDescartes();
    const int banco = CodigoBanco();
    // 1. The file name, against the bank's prefixes and extensions.
    if (!NomeArquivoPadraoBanco(banco, ArquivoImportado)) {
        const QString nome =
            JanelaCadastro ? JanelaCadastro->lblBanco->text() : CadastroRetorno->valor("NOME_BANCO").toString();
        ExibeMensagem(alerta, QStringLiteral("Nome do arquivo fora do padrão para o ") + nome +
                                  QStringLiteral(".\rVerifique os prefixos e extensões de retorno, "
                                                 "cadastrados no Banco."));
        return false;
    }
    // 2 to 5. The component, fed with the account and the file.
    CobreBemX = std::make_unique<ContaCorrenteCobreBemX>();
    ContaCorrenteCobreBemX& c = *CobreBemX;
    // The CobreBemX flag may have been set without an open account, so the query is tried again by
    // key; the account fields are filled only if a row comes back.
    if (!qryContaCorrente.ativo() || qryContaCorrente.vazio())
        abreContaCorrente(0, chave(CadastroRetorno->valor("SEQUENCIAL_CONTA_CORRENTE")));
    if (!qryContaCorrente.vazio()) {
        // Number and check digit are joined with a hyphen: agency 1234 with digit 5 becomes
        // "1234-5".
        c.CodigoAgencia = qryContaCorrente.valor("CODIGO_AGENCIA").toString() + "-" +
                          qryContaCorrente.valor("DIGITO_AGENCIA").toString();
        c.NumeroContaCorrente = qryContaCorrente.valor("NUMERO_CONTA").toString() + "-" +
                                qryContaCorrente.valor("DIGITO").toString();
    }
    c.ArquivoRetorno.Diretorio = diretorioRetorno();
    c.ArquivoRetorno.Arquivo = QFileInfo(ArquivoImportado).fileName();
    // The chosen file's own folder replaces the default set above: for C:/ret/a.ret the component
    // gets C:/ret and a.ret. The default stands only for a relative path.
    if (QFileInfo(ArquivoImportado).isAbsolute())
        c.ArquivoRetorno.Diretorio = QFileInfo(ArquivoImportado).absolutePath();
    switch (rgLayout.ItemIndex) {
        case 0:
            c.ArquivoRetorno.Layout =
                banco == 104 ? QStringLiteral("SIGCB240") : QStringLiteral("FEBRABAN240");
            break;
        case 1:
            c.ArquivoRetorno.Layout = QStringLiteral("CNAB400");
            break;
        default:
            break;  // items 2 and 3 set no layout
    }
    c.OcorrenciasCobranca.Clear();
    // Folder, file name and layout must be set by now, and the list is cleared first so that only
    // this file's occurrences are counted below.
    c.CarregaArquivosRetorno();

    // 6. Occurrences into lines.
    Lote lote(*this);
    const int total = c.OcorrenciasCobranca.Count();
    ProgressaoImportacao.reinicia(total);
    // Bank 104 takes its account from the open account query instead of the control number, hence
    // one key for the whole loop.
    const qint64 contaCaixa =
        qryContaCorrente.vazio() ? 0 : chave(qryContaCorrente.valor("SEQUENCIAL_CONTA_CORRENTE"));
    for (int i = 0; i < total; ++i) {
        ProgressaoImportacao.avanca();
        const OcorrenciaCobrancaCobreBemX& o = c.OcorrenciasCobranca.Item(i);
        // Each occurrence has its own try, so one bad record becomes a discard and the loop goes
        // on with the next.
        try {
            cdsRetorno.acrescenta();
            cdsRetorno.defineValor("CODIGO_EMPRESA_BANCO", QVariant());
            cdsRetorno.defineValor("SEU_NUMERO", o.NumeroControle);
            // For other banks the control number carries both keys: the first 10 characters are
            // the account and the next 15 the title. "0000000012" followed by "000000000003456"
            // means account 12 and title 3456. Bank 104 has the title in the first 11 characters.
            qint64 contaChave = banco == 104
                                    ? contaCaixa
                                    : chaveDe(InteiroRetorno(o.NumeroControle.mid(0, 10)));
            const qint64 titulo = chaveDe(InteiroRetorno(
                banco == 104 ? o.NumeroControle.mid(0, 11) : o.NumeroControle.mid(10, 15)));
            qint64 original = 0;
            int caucionada = 0;
            LocalizaChaveConta(banco, chaveDe(InteiroRetorno(o.ContaCorrente)), QString(), titulo, 0,
                               contaChave, original, caucionada);
            cdsRetorno.defineValor("SEQUENCIAL_CONTA_CORRENTE", contaChave);
            cdsRetorno.defineValor("SEQUENCIAL_CONTA_ORIGINAL", original);
            cdsRetorno.defineValor("NOSSO_NUMERO", o.NossoNumero);
            qint64 tituloAchado = LocalizaSequencialTitulo(banco, titulo, o.NossoNumero, 0);
            // Bank 104 gets up to three tries: NossoNumero as received, then the first 10 of its
            // digits, then all of them. With digits "123456789012" the second try uses
            // "1234567890".
            if (banco == 104 && tituloAchado == 0) {
                const QString digitos = SomenteDigitos(o.NossoNumero);
                tituloAchado = LocalizaSequencialTitulo(banco, titulo, digitos.left(10), 0);
                if (tituloAchado == 0)
                    tituloAchado = LocalizaSequencialTitulo(banco, titulo, digitos, 0);
            }
            cdsRetorno.defineValor("SEQUENCIAL_TITULO_RECEBER", tituloAchado);
            cdsRetorno.defineValor("CODIGO_OCORRENCIA",
                                   static_cast<int>(TextoParaNumero(o.CodigoOcorrencia, 0)));
            // Text that is not a real day, such as 31/02, gives an invalid date and is stored as a
            // null of date type.
            const QDateTime movimento =
                QDateTime::fromString(o.DataOcorrencia, QStringLiteral("dd/MM/yyyy"));
            cdsRetorno.defineValor("DATA_MOVIMENTO", movimento.isValid()
                                                         ? QVariant(movimento.date())
                                                         : QVariant(QMetaType(QMetaType::QDate)));
            // The two charges are added before rounding, so they are rounded once: 2.50 and 0.35
            // give 2.85.
            cdsRetorno.defineValor("VALOR_DESPESA",
                                   Arredonda(o.ValorTaxaCobranca + o.ValorOutrasDespesas, 2));
            cdsRetorno.defineValor("VALOR_PAGO", o.ValorPago);
            const QDateTime credito =
                QDateTime::fromString(o.DataCredito, QStringLiteral("dd/MM/yyyy"));
            cdsRetorno.defineValor("DATA_CREDITO", !o.DataCredito.isEmpty() && credito.isValid()
                                                       ? QVariant(credito.date())
                                                       : QVariant(QMetaType(QMetaType::QDate)));
            QStringList motivos;
            for (const auto& m : o.MotivosOcorrencia) motivos << m.Descricao;
            cdsRetorno.defineValor("MOTIVO_REJEICAO", motivos.join(QStringLiteral(", ")));
            // The keys are read back from the row, so this has to follow the three assignments
            // above.
            BuscaDadosTitulo(chave(cdsRetorno.valor("SEQUENCIAL_CONTA_CORRENTE")),
                             chave(cdsRetorno.valor("SEQUENCIAL_CONTA_ORIGINAL")),
                             chave(cdsRetorno.valor("SEQUENCIAL_TITULO_RECEBER")));
            // LINHA is the occurrence's position counted from 1, not its line in the file.
            cdsRetorno.defineValor("LINHA", i + 1);
            cdsRetorno.defineValor("EXECUTA_RET_INSTRUCAO", 1);
            if (o.Pagamento) cdsRetorno.defineValor("EXECUTA_MOV_BANCARIO", 1);
            cdsRetorno.posta();
        } catch (const std::exception& e) {
            // The half-filled row is dropped before the discard is recorded, which leaves the
            // dataset ready for the next occurrence.
            cdsRetorno.cancela();
            const auto* erroProprio = dynamic_cast<const Erro*>(&e);
            // Uses the file line when the component gives one, otherwise the position: the fifth
            // occurrence without a line is recorded as 5.
            RegistraDescarte(o.Linha > 0 ? o.Linha : i + 1,
                             erroProprio ? erroProprio->mensagem() : QString::fromUtf8(e.what()));
        }
    }
    try {
        GravaImportacao();
    } catch (const AbortoSilencioso&) {
        // The abort carries no message of its own here: the lines are loaded again from the
        // database and the caller learns of it from the false result.
        AbreRetorno();
        return false;
    }
    ExibeMensagem(informacao, kFimImportacao);
    return true;
}

// Adds up all the log rows of the return. Two logs with 10 and 5 imported, 2 and 1 rejected, 0 and
// 1 excluded give 15, 3 and 1, and a total of 19. The COALESCE calls turn a return without logs
// into zeros, and MAX makes one processed log enough for the return to count as processed.
void TF_ArquivoRetornoDetalhe::atualizaContagensRegistro() {
    // The list's counts and state of this return, without a pending change to save.
    ConjuntoDados& r = *CadastroRetorno;
    Consulta q(QStringLiteral(
        "SELECT COALESCE(MAX(COALESCE(PROCESSADO, 0)), 0), COALESCE(SUM(IMPORTADOS), 0), "
        "COALESCE(SUM(REJEITADOS), 0), COALESCE(SUM(COALESCE(EXCLUIDO, 0)), 0) "
        "FROM KORVA_FIN.LOG_RETORNO WHERE SEQUENCIAL_RETORNO = :r"));
    q.bind("r", SequencialRetorno());
    if (!q.proxima()) return;
    // Must be read before edita below, which itself takes the row out of browsing.
    const bool pendente =
        r.estado() != ConjuntoDados::Estado::Navegando || r.alteracoesPendentes() > 0;
    if (r.estado() == ConjuntoDados::Estado::Navegando) r.edita();
    // Fields that the current dataset does not have are skipped instead of failing.
    auto define = [&](const char* campo, const QVariant& v) {
        if (r.temCampo(campo)) r.defineValor(campo, v);
    };
    const int processado = q.valor(0).toInt();
    define("PROCESSADO", processado);
    define("REGISTROS_IMPORTADOS", q.valor(1).toInt());
    define("REGISTROS_REJEITADOS", q.valor(2).toInt());
    define("REGISTROS_EXCLUIDOS", q.valor(3).toInt());
    define("TOTAL_REGISTROS", q.valor(1).toInt() + q.valor(2).toInt() + q.valor(3).toInt());
    // Exclusion wins over processing: an excluded return shows "Excluída" even if a log was
    // processed.
    define("SITUACAO", r.valor("EXCLUIDO").toInt() == 1 ? QStringLiteral("Excluída")
                       : processado == 0                ? QStringLiteral("Pendente")
                                                        : QStringLiteral("Processada"));
    // Saves only when these counts are the sole change. If the user already had edits open, they
    // stay pending and are not saved behind their back.
    if (!pendente) postaRegistro();
}

}  // namespace cobranca
