// The retrieval against the stand-in: the lines made of the service's documents, their
// replacement as a whole, and the failures that leave the return as it was.
#include <QDate>

#include "plugboleto/cliente_plugboleto.h"
#include "plugboleto/consulta_plugboleto.h"
#include "plugboleto_teste.h"

using namespace cobranca;

namespace {

// Adds to the shared fixture a retrieval run from start to end and a marker line that shows
// whether the old lines survived.
class ConsultaServico : public teste::PlugBoletoTeste {
  protected:
    // Goes through the real client over HTTP. The client is a local that outlives the retrieval,
    // which is built and executed within the return statement.
    ResultadoConsultaPlugBoleto consulta(qint64 retorno, int prazoMs = 10000) {
        ConfiguracaoPlugBoleto c = ConfiguracaoPlugBoleto::le();
        c.prazoMs = prazoMs;
        ClientePlugBoleto cliente(c);
        return ConsultaPlugBoleto(cliente, retorno).executa();
    }
    // A line of an earlier retrieval, to see it survive a failed one.
    void linhaAntiga(qint64 retorno) {
        // The key is fixed and the number OLD is not one the scripts use, so the row cannot be
        // mistaken for a retrieved line.
        cobranca::Consulta("INSERT INTO KORVA_FIN.ARQUIVO_RETORNO (ID_ARQUIVO_RETORNO, "
                           "SEQUENCIAL_RETORNO, LINHA, NOSSO_NUMERO) VALUES (99001, :r, 1, 'OLD')")
            .bind("r", retorno)
            .executa();
    }
    // Expected wherever the service gives no date, as for a title that has no movements.
    QString hoje() const { return QDate::currentDate().toString(Qt::ISODate); }
};

}  // namespace

// Title ID-1 has three movements, ID-2 none. Codes map through the demo's instructions:
// "2" -> 20, "6" -> 22, "28" -> 28.
TEST_P(ConsultaServico, ConciliadosUmaLinhaPorMovimento) {
    titulo(1, "00000000123", 341);  // another bank's title with the same number, lower key
    titulo(2, "00000000123", 237);
    titulo(3, "00000000123", 237, 2);  // another company's
    ASSERT_TRUE(servico.roteiro("conciliado"));
    const qint64 r = retornoDoServico();
    const ResultadoConsultaPlugBoleto res = consulta(r);
    // Three lines for the movements of ID-1 and one for ID-2, which gets a line although it has
    // none.
    EXPECT_EQ(res.linhas, 4);
    EXPECT_TRUE(res.titulosIgnorados.isEmpty());

    // One request for the return and then one per listed title, in the order of the list; the
    // comparison fixes both the order and the absence of extra calls.
    QStringList alvos;
    for (const auto& p : servico.pedidos) alvos << QString::fromLatin1(p.metodo + ' ' + p.alvo);
    EXPECT_EQ(alvos, (QStringList{"GET /api/v1/retornos/PROTO-0001",
                                  "GET /api/v1/boletos?IdIntegracao=ID-1",
                                  "GET /api/v1/boletos?IdIntegracao=ID-2"}));

    const QStringList titulo = linhasComo(
        r, {"SEQUENCIAL_TITULO_RECEBER", "NOSSO_NUMERO", "SEU_NUMERO", "NUMERO_TITULO",
            "VALOR_PAGO", "VALOR_TITULO", "VALOR_DESPESA", "VALOR_ACRESCIMO", "VALOR_DESCONTO",
            "NUMERO_CONTA_CORRENTE", "DIGITO_CONTA_CORRENTE", "NUMERO_AGENCIA", "DIGITO_AGENCIA",
            "CARTEIRA_TITULO", "SEQUENCIAL_CONTA_CORRENTE", "CONCILIADO", "EXECUTA_MOV_BANCARIO",
            "EXECUTA_RET_INSTRUCAO", "DATA_OPERACAO", "DATA_CREDITO"});
    // The amounts lose their Brazilian notation, 1.234,56 becoming 1234.56, and account and agency
    // lose their leading zeros, 0770700 becoming 770700. The 3.75 comes from the other expenses,
    // not from the 2,50 collection fee. All three lines carry it, yet the title's DESPESAS must
    // end at 3.75 and not at 11.25.
    const QString comum = "2|00000000123|00000000123-4|NF-0123|1234.56|1200|3.75|34.56|0|770700|7|"
                          "7000|0|9|700|S|1|1|2026-12-14|2026-12-15";
    ASSERT_EQ(titulo.size(), 4);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(titulo[i], comum) << i;
    // No title is registered under 00000000124, so its key is 0. With nothing paid the bank
    // movement flag is 0, and both null dates become today.
    EXPECT_EQ(titulo[3], "0|00000000124|00000000124-4|NF-0124|0|1200|0|34.56|0|770700|7|7000|0|9|"
                         "700|S|0|1|" + hoje() + "|" + hoje());

    // COMPLEMENTO holds the movement's fee as text and stays blank for a fee of 0,00. Accents are
    // removed from the descriptions. The last row is made by the retrieval itself for the title
    // without movements, with code 20 and today's date.
    EXPECT_EQ(linhasComo(r, {"CODIGO_OCORRENCIA", "DESCRICAO_OCORRENCIA", "COMPLEMENTO",
                             "DATA_MOVIMENTO"}),
              (QStringList{"20|Entrada confirmada||2026-12-01",
                           "22|Liquidacao de cobranca|1,25|2026-12-14",
                           "28|Debito de tarifas|2,50|2026-12-01",
                           "20|Entrada Confirmada||" + hoje()}));
    // Expenses on the title of the return's bank and company only.
    EXPECT_DOUBLE_EQ(um("SELECT DESPESAS FROM KORVA_FIN.TITULO_RECEBER "
                        "WHERE SEQUENCIAL_TITULO_RECEBER = 2").toDouble(), 3.75);
    // Titles 1 and 3 bear the same number, so a match on the number alone would change them as
    // well.
    EXPECT_DOUBLE_EQ(um("SELECT DESPESAS FROM KORVA_FIN.TITULO_RECEBER "
                        "WHERE SEQUENCIAL_TITULO_RECEBER = 1").toDouble(), 0);
    EXPECT_DOUBLE_EQ(um("SELECT DESPESAS FROM KORVA_FIN.TITULO_RECEBER "
                        "WHERE SEQUENCIAL_TITULO_RECEBER = 3").toDouble(), 0);
    // The log row.
    EXPECT_EQ(um("SELECT REGISTROS FROM KORVA_FIN.LOG_RETORNO WHERE SEQUENCIAL_RETORNO = :r", r)
                  .toInt(), 4);
    EXPECT_EQ(um("SELECT ESTRUTURA FROM KORVA_FIN.LOG_RETORNO WHERE SEQUENCIAL_RETORNO = :r", r)
                  .toString(), "OK");
}

TEST_P(ConsultaServico, NaoConciliadosComTextoDecodificado) {
    // The service sends 00000000125, so the match must work without the leading zeros; 00000000126
    // has no counterpart and gets key 0.
    titulo(4, "125", 237);  // the digits of the service's number
    ASSERT_TRUE(servico.roteiro("nao_conciliado"));
    const qint64 r = retornoDoServico();
    EXPECT_EQ(consulta(r).linhas, 2);
    // Unlike the reconciled lines, the description keeps its accents here. The expense is the
    // collection fee, 1,10, and the null credit date takes the payment date. The service's
    // document has no account or agency members, so those columns are filled from elsewhere. Only
    // the paid title has the bank movement flag set.
    EXPECT_EQ(linhasComo(r, {"NOSSO_NUMERO", "SEQUENCIAL_TITULO_RECEBER", "SEU_NUMERO",
                             "DESCRICAO_OCORRENCIA", "CODIGO_OCORRENCIA", "CONCILIADO",
                             "EXECUTA_MOV_BANCARIO", "VALOR_PAGO", "VALOR_DESPESA",
                             "NUMERO_CONTA_CORRENTE", "DIGITO_CONTA_CORRENTE", "NUMERO_AGENCIA",
                             "DIGITO_AGENCIA", "DATA_MOVIMENTO", "DATA_CREDITO", "COMPLEMENTO"}),
              (QStringList{
                  QString::fromUtf8("00000000125|4|Conceição Łódź|Pagamento em duplicidade – € "
                                    "10,00|22|N|0|99.9|1.1|770700|7|7000|0|2026-12-12|2026-12-12|"
                                    "null"),
                  QString::fromUtf8("00000000126|0|Conceição Łódź|Pagamento em duplicidade – € "
                                    "10,00|22|N|1|99.9|1.1|770700|7|7000|0|2026-12-12|2026-12-12|"
                                    "null")}));
}

// A second retrieval replaces the lines of the first: the same lines, not twice as many.
TEST_P(ConsultaServico, DuasConsultasDeixamAsMesmasLinhas) {
    ASSERT_TRUE(servico.roteiro("conciliado"));
    const qint64 r = retornoDoServico();
    linhaAntiga(r);
    // The line's own key is left out, because new rows need not reuse the old ones.
    const QStringList colunas{"LINHA", "NOSSO_NUMERO", "CODIGO_OCORRENCIA", "VALOR_PAGO",
                              "DESCRICAO_OCORRENCIA"};
    consulta(r);
    const QStringList primeira = linhasComo(r, colunas);
    // The size also shows that the old line was replaced; had it stayed there would be 5.
    EXPECT_EQ(primeira.size(), 4);
    consulta(r);
    EXPECT_EQ(linhasComo(r, colunas), primeira);
}

// A failure leaves the return's lines as they were, and says why.
TEST_P(ConsultaServico, FalhaGuardaAsLinhasAnteriores) {
    // An entry names the script, a piece of the message it must cause, and whether to remove a
    // code mapping first. The first one answers with status 200, so a return without titles must
    // itself count as a failure.
    struct Caso {
        const char* roteiro;
        const char* mensagem;
        bool semMapa = false;
    } casos[] = {
        {"vazio", "Ocorreu um Erro ao Tentar Consultar o Arquivo Protocolo ainda em processamento "},
        {"erro", "(HTTP 503)"},
        {"malformado", "documento inválido"},
        {"lento", "não respondeu"},
        {"conciliado", "Verifique em Codigo Instrucao Cobranca, a Ocorrencia do Plug Boleto", true},
    };
    // One return and one old line serve all the cases, so damage done by any of them would show in
    // the checks that follow.
    const qint64 r = retornoDoServico();
    linhaAntiga(r);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.roteiro);
        ASSERT_TRUE(servico.roteiro(c.roteiro));
        // The mapping is not restored within the loop, so this case has to stay last. Code 28
        // belongs to the third movement of ID-1, which means the failure comes after two movements
        // that could be mapped.
        if (c.semMapa)
            cobranca::Consulta("UPDATE KORVA_FIN.INSTRUCAO_COBRANCA SET OCORRENCIA_PLUGBOLETO = "
                               "NULL WHERE OCORRENCIA_PLUGBOLETO = '28'")
                .executa();
        try {
            // Reads the delay the script has just set: 400 ms against its 5000 for the slow one,
            // the usual 10000 for the rest.
            consulta(r, servico.retorno.atrasoMs > 0 ? 400 : 10000);
            ADD_FAILURE() << "sem erro";
        } catch (const Erro& e) {
            EXPECT_TRUE(e.mensagem().contains(QString::fromUtf8(c.mensagem)))
                << e.mensagem().toStdString();
        }
        // An exact match, so the old line must neither be lost nor be joined by new ones.
        EXPECT_EQ(linhasComo(r, {"NOSSO_NUMERO"}), QStringList{"OLD"});
    }
}

// A database failure after the old lines were deleted and the new ones inserted: all undone.
TEST_P(ConsultaServico, FalhaDoBancoDesfazASubstituicao) {
    // Matches ID-1, so the retrieval has a title whose expenses it would raise and the rollback
    // has something to undo there.
    titulo(2, "00000000123", 237);
    ASSERT_TRUE(servico.roteiro("conciliado"));
    const qint64 r = retornoDoServico();
    linhaAntiga(r);
    {
        // Lives only inside the braces, so it is gone before the checks below query the database.
        const teste::TabelaAusente semLog(servidor, "KORVA_FIN", "LOG_RETORNO");
        EXPECT_THROW(consulta(r), Erro);
    }
    EXPECT_EQ(linhasComo(r, {"NOSSO_NUMERO"}), QStringList{"OLD"});
    // Without the failure this would be 3.75, so the 0 shows that the title's update is in the
    // same transaction as the lines.
    EXPECT_DOUBLE_EQ(um("SELECT DESPESAS FROM KORVA_FIN.TITULO_RECEBER "
                        "WHERE SEQUENCIAL_TITULO_RECEBER = 2").toDouble(), 0);
}

// A 404 for one title does not stop the retrieval: ID-1 still gives its three lines and ID-9 is
// reported by id. An HTTP failure on the return itself, by contrast, is an error.
TEST_P(ConsultaServico, TituloSemDocumentoContado) {
    ASSERT_TRUE(servico.roteiro("ignorado"));
    const qint64 r = retornoDoServico();
    const ResultadoConsultaPlugBoleto res = consulta(r);
    EXPECT_EQ(res.linhas, 3);
    EXPECT_EQ(res.titulosIgnorados, QStringList{"ID-9"});
    // Checks the reported number against the rows really stored.
    EXPECT_EQ(linhas(r), 3);
}

// A return without a protocol must be refused with exactly this message, before any request goes
// out.
TEST_P(ConsultaServico, SemProtocoloNadaEPedido) {
    const qint64 r = retornoDoServico(QString());
    try {
        consulta(r);
        ADD_FAILURE() << "sem erro";
    } catch (const Erro& e) {
        EXPECT_EQ(e.mensagem(), QString::fromUtf8("Arquivo de Retorno não foi Importado, Verifique!"));
    }
    EXPECT_TRUE(servico.pedidos.isEmpty());
}

TEST_P(ConsultaServico, TextoAscii) {
    EXPECT_EQ(plugboleto::textoAscii(QString::fromUtf8("Liquidação ÇÃO àé")), "Liquidacao CAO ae");
    // Characters with no plain base letter are replaced rather than dropped, so the length stays
    // at 3.
    EXPECT_EQ(plugboleto::textoAscii(QString::fromUtf8("Łx€")).size(), 3);
    // The replacement characters must be ASCII too, not just the letters that lose an accent.
    for (const QChar c : plugboleto::textoAscii(QString::fromUtf8("Łx€ñü")))
        EXPECT_LT(c.unicode(), 0x80);
}

INSTANCIA_BACKENDS(ConsultaServico);
