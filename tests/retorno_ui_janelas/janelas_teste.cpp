/*
 * Prepares the database, the scripted dialogs and the sample rows that the window tests run on.
 * SetUp loads the demo data into the test database and the temporary folder, then creates the two
 * scripts that answer message boxes and file dialogs. The row helpers write straight to the
 * tables, take their keys from counters kept in the fixture and hand the key back where later rows
 * need it. A scripted answer has to be queued before the action that opens its dialog, as
 * novoRetornoComDemo does.
 */
#include "janelas_teste.h"

#include <QSqlDatabase>

#include "esquema.h"
#include "forms/kv_data_control.h"
#include "frame/consulta.h"
#include "frame/dialeto.h"
#include "frame/global_library.h"
#include "frame/rotinas_banco.h"
#include "retorno_ui/arquivo_retorno.h"
#include "retorno_ui/arquivo_retorno_detalhe.h"

namespace teste {

// The base creates the database first; the demo load then needs both it and a valid folder.
void JanelasTeste::SetUp() {
    BancoTeste::SetUp();
    ASSERT_TRUE(pasta.isValid());
    {
        // The inner block destroys this direct connection before the windows start to use the
        // database through Consulta.
        QSqlDatabase db = conexaoDireta(servidor);
        cobranca::esquema::carregaDemo(db, pasta.path());
        db.close();
    }
    roteiro = std::make_unique<cobranca::RoteiroMensagens>();
    arquivos = std::make_unique<cobranca::RoteiroArquivos>();
    // Taken once from the server, so rows and windows are compared on the same clock.
    agora_ = cobranca::DataHoraServidor();
}

void JanelasTeste::TearDown() {
    // Released in the reverse order of SetUp, before the base takes the database down.
    arquivos.reset();
    roteiro.reset();
    BancoTeste::TearDown();
}

qint64 JanelasTeste::retorno(int empresa, int banco, const QDateTime& data, const QVariant& conta,
                             int excluido, const QString& arquivo) {
    const qint64 chave = proximoRetorno_++;
    // An empty file name becomes one built from the key, such as RET9001.RET. A null conta is
    // stored as a return without an account.
    cobranca::Consulta(
        "INSERT INTO KORVA_FIN.RETORNO (SEQUENCIAL_RETORNO, CODIGO_EMPRESA, "
        "CODIGO_BANCO, DATA, NOME_ARQUIVO, SEQUENCIAL_CONTA_CORRENTE, EXCLUIDO) "
        "VALUES (:r, :e, :b, :d, :n, :c, :x)")
        .bind("r", chave)
        .bind("e", empresa)
        .bind("b", banco)
        .bind("d", data)
        .bind("n", arquivo.isEmpty() ? QString("RET%1.RET").arg(chave) : arquivo)
        .bind("c", conta)
        .bind("x", excluido)
        .executa();
    return chave;
}

void JanelasTeste::linha(qint64 retorno, int numero, int excluido, const QVariantMap& valores) {
    QVariantMap v{{"ID_ARQUIVO_RETORNO", proximaLinha_++},
                  {"SEQUENCIAL_RETORNO", retorno},
                  {"LINHA", numero},
                  {"CODIGO_OCORRENCIA", 2},
                  {"SEQUENCIAL_TITULO_RECEBER", numero},
                  {"SEQUENCIAL_CONTA_CORRENTE", 1},
                  {"CODIGO_EMPRESA", 1},
                  {"EXCLUIDO", excluido},
                  {"SELECIONA", 0},
                  {"PROCESSADO", 0},
                  {"VALOR_PAGO", 0.0}};
    // Inserting an existing key replaces its default, and a new key adds a column to the
    // statement.
    for (auto it = valores.cbegin(); it != valores.cend(); ++it) v.insert(it.key(), it.value());
    // Names and markers come from the same sorted keys, so columns and values line up.
    QStringList marcas;
    for (const QString& c : v.keys()) marcas << ":" + c;
    cobranca::Consulta q("INSERT INTO KORVA_FIN.ARQUIVO_RETORNO (" + v.keys().join(", ") +
                         ") VALUES (" + marcas.join(", ") + ")");
    for (auto it = v.cbegin(); it != v.cend(); ++it) q.bind(it.key(), it.value());
    q.executa();
}

qint64 JanelasTeste::log(qint64 retorno, int processado, const QString& arquivo, int importados,
                         int rejeitados, int ignorados) {
    // One id serves the log row, its error row and its item.
    const qint64 id = proximoLog_++;
    cobranca::Consulta(
        "INSERT INTO KORVA_FIN.LOG_RETORNO (ID_LOG_RETORNO, SEQUENCIAL_RETORNO, DATA, "
        "ARQUIVO, ESTRUTURA, REGISTROS, IMPORTADOS, REJEITADOS, EXCLUIDO, PROCESSADO) "
        "VALUES (:id, :r, :d, :a, 'OK', :n, :i, :j, :x, :p)")
        .bind("id", id)
        .bind("r", retorno)
        .bind("d", agora_)
        .bind("a", arquivo)
        .bind("n", importados + rejeitados + ignorados)
        .bind("i", processado ? importados : 0)
        .bind("j", rejeitados)
        .bind("x", ignorados)
        .bind("p", processado)
        .executa();
    // Written whatever the counts say, so even a log with no rejected line has an error row.
    cobranca::Consulta(
        "INSERT INTO KORVA_FIN.LOG_RETORNO_ERRO (ID_LOG_RETORNO_ERRO, ID_LOG_RETORNO, "
        "LINHA, MENSAGEM) VALUES (:id, :l, 1, 'erro de teste')")
        .bind("id", id)
        .bind("l", id)
        .executa();
    cobranca::Consulta(
        "INSERT INTO KORVA_FIN.LOG_RETORNO_ITEM (ID_LOG_RETORNO_ITEM, ID_LOG_RETORNO) "
        "VALUES (:id, :l)")
        .bind("id", id)
        .bind("l", id)
        .executa();
    return id;
}

QVariant JanelasTeste::um(const QString& sql) {
    return cobranca::Consulta(sql).valorUnico();
}

void JanelasTeste::direitos(int noInsert, int noDelete, int noUpdate) {
    // Clears the table first, so a later call replaces the rights set by an earlier one.
    cobranca::Consulta("DELETE FROM KORVA.PERMISSAO_USUARIO").executa();
    // The user is spliced in as an SQL expression of the dialect, not bound as a value, hence
    // SELECT instead of VALUES.
    cobranca::Consulta(
        QString("INSERT INTO KORVA.PERMISSAO_USUARIO (USUARIO, NO_INSERT, NO_UPDATE, NO_DELETE) "
                "SELECT %1, :i, :u, :d")
            .arg(cobranca::dialeto().usuario()))
        .bind("i", noInsert)
        .bind("u", noUpdate)
        .bind("d", noDelete)
        .executa();
}

cobranca::TF_ArquivoRetornoDetalhe* JanelasTeste::novoRetornoComDemo(
    cobranca::TF_ArquivoRetorno& registro) {
    using namespace cobranca;
    roteiro->respondeConfirmacoes(kRespostaNao);
    registro.kvDataControl->Insert(false);
    auto* d = qobject_cast<TF_ArquivoRetornoDetalhe*>(CriaDetalheRetorno(registro, &registro));
    if (!d) return nullptr;
    d->show();
    // The account is set and resolved before the import is started.
    d->DBEContaCorrente->setText("12345");
    d->ResolveConta();
    // Queued before the click, which asks for the file.
    arquivos->responde(demo());
    d->B_ImportarArquivo->Click();
    return d;
}

}  // namespace teste
