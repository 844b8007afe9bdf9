/*
 * Opens, creates and locks the registration row of a bank return. The opening query mixes the
 * row's own columns with joined and summed ones, and flags set once it is open keep the latter out
 * of the updates, so the dataset can be edited and applied like a plain table. Creation reuses
 * that same dataset, opened on no existing row, after the bank and account have been checked.
 * Locking reads the processed state only after taking the row, so the caller needs a transaction
 * that covers both the call and the work that depends on its answer.
 */
#include "retorno/cadastro_retorno.h"

#include "frame/conjunto_dados.h"
#include "frame/consulta.h"
#include "frame/dialeto.h"
#include "frame/erro.h"
#include "frame/global_library.h"
#include "frame/rotinas_banco.h"

namespace cobranca {

namespace {

// The columns that are saved. One added to the SELECT below is read-only until it is listed here
// too.
const QStringList kGravados{"SEQUENCIAL_RETORNO",
                            "CODIGO_BANCO",
                            "CODIGO_EMPRESA",
                            "DATA",
                            "NOME_ARQUIVO",
                            "SEQUENCIAL_CONTA_CORRENTE",
                            "SITUACAO_PLUGBOLETO",
                            "TOKEN_RETORNO_PLUGBOLETO",
                            "EXCLUIDO"};

// The expression must name its columns through the alias L, and the outer query must call the
// return R. SUM over no log rows is null, which COALESCE turns into 0 for a return not yet
// imported.
QString somaLog(const QString& expressao, const QString& nome) {
    return "COALESCE((SELECT " + expressao +
           " FROM KORVA_FIN.LOG_RETORNO L WHERE L.SEQUENCIAL_RETORNO = R.SEQUENCIAL_RETORNO), 0) "
           "AS " +
           nome;
}

}  // namespace

void AbreCadastroRetorno(ConjuntoDados& cadastro, qint64 sequencialRetorno) {
    // One text serves both the PROCESSADO column and the SITUACAO case, so the two cannot
    // disagree. MAX makes a single processed log row enough: rows with 0, 1, 0 give 1 and
    // "Processada". An excluded return shows "Excluída" whatever its log says, because that case
    // is tested first.
    const QString processado =
        "COALESCE((SELECT MAX(COALESCE(L.PROCESSADO, 0)) FROM KORVA_FIN.LOG_RETORNO L "
        "WHERE L.SEQUENCIAL_RETORNO = R.SEQUENCIAL_RETORNO), 0)";
    cadastro.fecha();
    cadastro.defineSql(
        "SELECT R.SEQUENCIAL_RETORNO, R.CODIGO_BANCO, R.CODIGO_EMPRESA, R.DATA, R.NOME_ARQUIVO, "
        "R.SEQUENCIAL_CONTA_CORRENTE, R.SITUACAO_PLUGBOLETO, R.TOKEN_RETORNO_PLUGBOLETO, "
        "R.EXCLUIDO, "
        "B.NOME AS NOME_BANCO, " +
        processado + " AS PROCESSADO, " + somaLog("SUM(L.IMPORTADOS)", "REGISTROS_IMPORTADOS") +
        ", " + somaLog("SUM(L.REJEITADOS)", "REGISTROS_REJEITADOS") + ", " +
        somaLog("SUM(COALESCE(L.EXCLUIDO, 0))", "REGISTROS_EXCLUIDOS") + ", " +
        somaLog(
            "SUM(COALESCE(L.IMPORTADOS, 0) + COALESCE(L.REJEITADOS, 0) + COALESCE(L.EXCLUIDO, 0))",
            "TOTAL_REGISTROS") +
        ", C.NUMERO_CONTA, CASE WHEN R.EXCLUIDO = 1 THEN 'Excluída' WHEN " + processado +
        " = 0 THEN 'Pendente' ELSE 'Processada' END AS SITUACAO "
        "FROM KORVA_FIN.RETORNO R "
        "LEFT JOIN KORVA_FIN.BANCO B ON B.CODIGO_BANCO = R.CODIGO_BANCO "
        "LEFT JOIN KORVA_FIN.CONTA_CORRENTE C ON C.SEQUENCIAL_CONTA_CORRENTE = "
        "R.SEQUENCIAL_CONTA_CORRENTE "
        "WHERE R.SEQUENCIAL_RETORNO = :SEQUENCIAL_RETORNO");
    cadastro.defineTabela("KORVA_FIN.RETORNO");
    cadastro.defineParametro("SEQUENCIAL_RETORNO", sequencialRetorno);
    // Assigned before abre because the field names are known only once the query is open.
    // NOME_BANCO, for instance, ends with flags 0, while SEQUENCIAL_RETORNO carries the update,
    // where and key flags together.
    cadastro.aposAbrir = [](ConjuntoDados& c) {
        for (const QString& campo : c.nomesCampos()) {
            int flags = kGravados.contains(campo) ? pfInUpdate | pfInWhere : 0;
            if (campo == "SEQUENCIAL_RETORNO") flags |= pfInKey;
            c.defineFlags(campo, flags);
        }
    };
    cadastro.abre();
}

qint64 NovoRetorno(int banco, qint64 numeroConta) {
    const QVariant nomeBanco = ConsultaValor("KORVA_FIN.BANCO", "NOME", "CODIGO_BANCO", banco);
    if (nomeBanco.isNull())
        throw Erro(QString("O Banco informado (%1) não foi localizado ! "
                           "Informe um Banco válido para processar um novo retorno.")
                       .arg(banco));
    const QVariant empresa = EmpresaAtual();
    // Stays null when no account number was given, and the return is then registered without an
    // account.
    QVariant conta;
    if (numeroConta != 0) {
        Consulta q(
            "SELECT C.SEQUENCIAL_CONTA_CORRENTE FROM KORVA_FIN.CONTA_CORRENTE C "
            "JOIN KORVA_FIN.AGENCIA A ON A.SEQUENCIAL_AGENCIA = C.SEQUENCIAL_AGENCIA "
            "WHERE A.CODIGO_BANCO = :banco AND C.NUMERO_CONTA = :numero AND C.ATIVA = 'S' "
            "AND (C.CODIGO_EMPRESA = :empresa OR C.CODIGO_EMPRESA IN (SELECT F.CODIGO_EMPRESA "
            "FROM KORVA_FIS.FILIAL F WHERE F.CODIGO_EMPRESA_FILIAL = :matriz)) "
            "ORDER BY C.SEQUENCIAL_CONTA_CORRENTE");
        q.bind("banco", banco)
            .bind("numero", numeroConta)
            .bind("empresa", empresa)
            .bind("matriz", empresa);
        int encontradas = 0;
        // Reads on past the first match to count them all: two active accounts with the same
        // number are refused below instead of one being picked silently.
        while (q.proxima())
            if (++encontradas == 1) conta = q.valor(0);
        if (encontradas == 0) throw Erro("Conta Corrente não encontrada! ");
        if (encontradas > 1) throw Erro("Existem várias contas correntes com o número informado.");
    }
    ConjuntoDados cadastro;
    // The key -1 is there to match no return: only the columns and their flags are needed before
    // appending.
    AbreCadastroRetorno(cadastro, -1);
    cadastro.acrescenta();
    const qint64 sequencial = static_cast<qint64>(ProximoSequencial("KORVA_FIN.SQ_RETORNO"));
    cadastro.defineValor("SEQUENCIAL_RETORNO", sequencial);
    cadastro.defineValor("CODIGO_EMPRESA", empresa);
    cadastro.defineValor("CODIGO_BANCO", banco);
    // Not among the saved columns, so this fills the row in memory only.
    cadastro.defineValor("NOME_BANCO", nomeBanco);
    cadastro.defineValor("DATA", DataHoraServidor());
    cadastro.defineValor("EXCLUIDO", 0);
    cadastro.defineValor("NOME_ARQUIVO", QStringLiteral("."));
    cadastro.defineValor("SEQUENCIAL_CONTA_CORRENTE", conta);
    cadastro.posta();
    // posta only completes the row in the dataset; this call sends it to the database. Raising on
    // failure keeps the caller from receiving a key that has no row behind it.
    if (cadastro.aplicaAtualizacoes() > 0) throw ErroBanco(cadastro.ultimoErro());
    return sequencial;
}

bool TravaRetorno(qint64 sequencialRetorno) {
    // SQLite's immediate transaction already serialises writers.
    Consulta trava(QString("SELECT SEQUENCIAL_RETORNO FROM KORVA_FIN.RETORNO"
                           " WHERE SEQUENCIAL_RETORNO = :RETORNO%1")
                       .arg(dialeto().tipo() == Dialeto::Tipo::PostgreSQL ? " FOR UPDATE" : ""));
    // The value read is discarded; the statement runs for its row lock, which PostgreSQL holds
    // until the transaction ends.
    trava.bind("RETORNO", sequencialRetorno).valorUnico();
    Consulta processado(
        "SELECT COUNT(*) FROM KORVA_FIN.LOG_RETORNO"
        " WHERE SEQUENCIAL_RETORNO = :RETORNO AND PROCESSADO = 1");
    // Counted after the lock, in a statement of its own: under read committed isolation, a run
    // that waited above then sees the log rows the earlier run committed. One processed log row is
    // enough for true.
    return processado.bind("RETORNO", sequencialRetorno).valorUnico().toInt() > 0;
}

}  // namespace cobranca
