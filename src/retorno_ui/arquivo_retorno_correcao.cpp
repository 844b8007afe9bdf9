// The return detail window's line corrections: the title of a line, by search or typed, and the
// Itaú rejection taken as a registration; the title detail of a line.
#include <QAbstractItemView>
#include <QPushButton>

#include "forms/pesquisa.h"
#include "frame/erro.h"
#include "frame/mensagem.h"
#include "frame/rotinas_banco.h"
#include "retorno_ui/arquivo_retorno_detalhe.h"
#include "retorno_ui/arquivo_retorno_detalhe_titulo.h"
#include "retorno_ui/correcao_retorno.h"

namespace cobranca {

namespace {

// A null key becomes 0, so null and 0 compare as equal, and callers can test for a missing key
// with a single "<= 0". Text that is not a number also gives 0.
qint64 chave(const QVariant& v) {
    return v.isNull() ? 0 : v.toLongLong();
}

}  // namespace

// Guards both ways of choosing a title, the search and the typed key, before either touches the
// line.
bool TF_ArquivoRetornoDetalhe::PodeAlterarTitulo() const {
    if (NO_Update || !editavel_ || !CadastroRetorno || !cdsRetorno.ativo() || cdsRetorno.vazio())
        return false;
    // A null PROCESSADO reads as 0, so such a return still counts as not processed.
    if (CadastroRetorno->valor("PROCESSADO").toInt() != 0) return false;
    // A title chosen here may be chosen again; one the import found may not.
    return cdsRetorno.valor("NUMERO_TITULO").toString().trimmed().isEmpty() ||
           cdsRetorno.valor("OBS_IMPORTACAO").toString().startsWith(kObsTituloCorrigido);
}

void TF_ArquivoRetornoDetalhe::PesquisaTitulo() {
    if (!PodeAlterarTitulo()) return;
    TF_PesquisaGlobal7* dialogo = TF_PesquisaGlobal7::instancia();
    if (!dialogo) return;
    const int empresa = CadastroRetorno->valor("CODIGO_EMPRESA").toInt();
    // The dialog answers with the title's key; a null or blank answer means nothing was chosen,
    // and the line is left alone.
    const QVariant escolhida =
        dialogo->Open(SqlTitulosRetorno(), 1, QStringLiteral("Chave Título"), pgWordSearch, 3, 2,
                      ParametrosTitulosRetorno(empresa, CodigoBanco()));
    if (escolhida.isNull() || escolhida.toString().trimmed().isEmpty()) return;
    trocaTitulo(escolhida.toLongLong());
}

// True means that the line holds the typed key on return, whether it was changed or already had
// it.
bool TF_ArquivoRetornoDetalhe::DefineChaveTitulo(const QString& digitada) {
    if (!PodeAlterarTitulo()) return false;
    const QString texto = digitada.trimmed();
    if (texto.isEmpty()) return false;
    bool numero = false;
    const qint64 nova = texto.toLongLong(&numero);
    // Retyping the key the line already has succeeds here, before the lookup, with no edit and no
    // audit entry.
    if (numero && nova == chave(cdsRetorno.valor("SEQUENCIAL_TITULO_RECEBER"))) return true;
    const int banco = CodigoBanco();
    // The number test comes first because a text such as "12a" leaves nova at 0, which must not
    // reach the lookup.
    if (!numero ||
        !TituloDoRetorno(nova, CadastroRetorno->valor("CODIGO_EMPRESA").toInt(), banco)) {
        Mensagem(QStringLiteral("O título %1 não está entre os títulos em aberto desta empresa "
                                "no banco %2.\r\nEscolha o título pela pesquisa (F3).")
                     .arg(texto, QString::number(banco)),
                 mtAdvertencia);
        return false;
    }
    trocaTitulo(nova);
    return true;
}

// Common end of the search and the typed key. It relies on its callers for the permission and, for
// typed keys, for the check against the open titles.
void TF_ArquivoRetornoDetalhe::trocaTitulo(qint64 nova) {
    const QVariant antiga = cdsRetorno.valor("SEQUENCIAL_TITULO_RECEBER");
    // Only a record at rest is put into edit; one already being changed keeps its state and
    // values.
    if (cdsRetorno.estado() == ConjuntoDados::Estado::Navegando) cdsRetorno.edita();
    cdsRetorno.defineValor("SEQUENCIAL_TITULO_RECEBER", nova);
    // Null is tested apart because chave turns it into 0, which would hide a change from null to
    // 0. Choosing the same title again writes no audit entry, yet its data are still fetched anew
    // below.
    if (antiga.isNull() || chave(antiga) != nova) {
        const QString arquivo = cdsLog.ativo() && !cdsLog.vazio()
                                    ? cdsLog.valorEm(0, cdsLog.indiceCampo("ARQUIVO")).toString()
                                    : QString();
        GravaLogAuditoria(QStringLiteral("F_ArquivoRetornoDetalhe"), QStringLiteral("update"),
                          TextoAuditoriaTitulo(arquivo, cdsRetorno.valor("LINHA"), antiga, nova));
    }
    // The line takes the title's data as the import gives them to a line whose title it found:
    // number, due date, posting parameters, the payment split against the open value. What
    // the import said of the missing title no longer holds.
    qint64 conta = chave(cdsRetorno.valor("SEQUENCIAL_CONTA_CORRENTE"));
    // A line without an account takes the return's, and a missing original account takes the
    // result. With both missing and 42 on the return, both become 42; with 7 on the line and no
    // original, both become 7.
    qint64 original = chave(cdsRetorno.valor("SEQUENCIAL_CONTA_ORIGINAL"));
    if (conta <= 0) conta = chave(CadastroRetorno->valor("SEQUENCIAL_CONTA_CORRENTE"));
    if (original <= 0) original = conta;
    if (conta != chave(cdsRetorno.valor("SEQUENCIAL_CONTA_CORRENTE")))
        cdsRetorno.defineValor("SEQUENCIAL_CONTA_CORRENTE", conta);
    if (original != chave(cdsRetorno.valor("SEQUENCIAL_CONTA_ORIGINAL")))
        cdsRetorno.defineValor("SEQUENCIAL_CONTA_ORIGINAL", original);
    // Emptied before the fetch, so that the text read back afterwards cannot be the import's old
    // remark.
    cdsRetorno.defineValor("OBS_IMPORTACAO", QString());
    BuscaDadosTitulo(conta, original, nova);
    const QString obs = cdsRetorno.valor("OBS_IMPORTACAO").toString().trimmed();
    // The mark has to stay at the start of the text: PodeAlterarTitulo looks for it there to let a
    // line that now has a title number be changed again.
    cdsRetorno.defineValor("OBS_IMPORTACAO",
                           obs.isEmpty() ? kObsTituloCorrigido : kObsTituloCorrigido + " " + obs);
    // Kept at once: a change left in the grid would be lost with the window.
    if (cdsRetorno.estado() == ConjuntoDados::Estado::Editando) cdsRetorno.posta();
    DtvRetorno->viewport()->update();
}

void TF_ArquivoRetornoDetalhe::B_CorrigeClick() {
    if (!PodeCorrigir()) return;
    // The description is only an addition: when no instruction or description is found, the
    // occurrence still becomes 12, with an empty description.
    const int instrucao = BuscaInstrucaoBanco(12, 341);
    const QVariant descricao = instrucao > 0
                                   ? ConsultaValor("KORVA_FIN.INSTRUCAO_COBRANCA", "DESCRICAO",
                                                   "CODIGO_INSTRUCAO_COBRANCA", instrucao)
                                   : QVariant();
    if (cdsRetorno.estado() == ConjuntoDados::Estado::Navegando) cdsRetorno.edita();
    cdsRetorno.defineValor("CODIGO_OCORRENCIA", 12);
    cdsRetorno.defineValor("DESCRICAO_OCORRENCIA",
                           descricao.isNull() ? QString() : descricao.toString());
    cdsRetorno.posta();
    // After FormShow has set aplicaAoPostar_, this step is skipped. Without it, the posted change
    // is applied here, and a result above 0 is raised as an error with the data set's last
    // message.
    if (!aplicaAoPostar_ && cdsRetorno.alteracoesPendentes() > 0 &&
        cdsRetorno.aplicaAtualizacoes() > 0)
        throw ErroBanco(cdsRetorno.ultimoErro());
    // The occurrence has just changed, and with it the condition that enabled the button.
    B_Corrige->setEnabled(PodeCorrigir());
    DtvRetorno->viewport()->update();
}

// A line without a title opens the window with key 0. The call returns only when that window is
// closed.
void TF_ArquivoRetornoDetalhe::DetalheTitulo() {
    if (!cdsRetorno.ativo() || cdsRetorno.vazio() || !CadastroRetorno) return;
    TF_ArquivoRetornoDetalheTitulo janela(chave(cdsRetorno.valor("SEQUENCIAL_TITULO_RECEBER")),
                                          CadastroRetorno->valor("CODIGO_EMPRESA").toInt(), this);
    janela.exec();
}

}  // namespace cobranca
