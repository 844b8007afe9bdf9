// Santander/Banespa, Safra and the Daycoval, ABC Brasil and AutBank correspondent returns:
// files built at each layout's positions, imported through the importer name each account
// gives, then the staged lines read back.
#include <gtest/gtest.h>

#include <QDate>
#include <QSqlRecord>

#include "comum/registros_retorno.h"
#include "frame/consulta.h"
#include "retorno/importa_retorno_daycoval.h"
#include "retorno/importa_retorno_safra.h"
#include "retorno_teste.h"

using namespace cobranca;
using teste::registro;

namespace {

// A detail with the account key 61..68 and title key at 38-62, occurrence at 109-110, its
// date at 111-116, line number at 395-400; the rest as each case places it.
QString detalhe(int conta, int titulo, const QString& ocorrencia,
                std::initializer_list<std::pair<int, QString>> outros = {}) {
    // Positions are counted from 1, as in the bank layouts. Account 61 and title 7001 give
    // "0000000061" at 38-47 and "000000000007001" at 48-62, so the two keys must keep their widths
    // of 10 and 15 or everything after them shifts.
    QString r = registro({{1, "1"},
                          {38, QString::number(conta).rightJustified(10, u'0') +
                                   QString::number(titulo).rightJustified(15, u'0')},
                          {109, ocorrencia},
                          {111, "100225"},
                          {395, "000002"}});
    // Overrides are written over the base record in place, after the defaults, so a case may also
    // replace the date at 111 or the line number at 395. Each text must have its field's full
    // width: a shorter one leaves the old characters behind it, a longer one runs into the next
    // field.
    for (const auto& [pos, texto] : outros) r.replace(pos - 1, texto.size(), texto);
    return r;
}

// The key of the fixture's account with that number.
int chaveConta(qint64 numero) {
    // Only the accounts used by the tests that call this are listed. 707004 reaches 68 through the
    // default, and so would an unknown number, so a new account needs its own case here.
    switch (numero) {
        case 707001:
            return 65;
        case 707002:
            return 66;
        case 246001:
            return 67;
        default:
            return 68;
    }
}

// Wraps the details in a header and a trailer. Neither is expected to be staged or reported as
// discarded: one detail in means exactly one row out.
QStringList arquivoCom(const QStringList& detalhes) {
    return QStringList{registro({{1, "02RETORNO01COBRANCA"}})} + detalhes +
           QStringList{registro({{1, "9201"}})};
}

class Versionados : public teste::RetornoTeste {
  protected:
    void SetUp() override {
        // The base fixture goes first, because the rows below refer to company 1 and collection
        // type 1, which are not inserted here.
        RetornoTeste::SetUp();
        // The importer named on the bank serves the accounts that name none of their own. The
        // prefix and extension are what a file name is checked against, such as DY and RET for
        // 707.
        executa(
            "INSERT INTO KORVA_FIN.BANCO (CODIGO_BANCO, NOME, RETORNO_COBRANCA_ELETRONICA, "
            "PREFIXO_RETORNO, EXTENSAO_RETORNO) VALUES "
            "(33, 'SANTANDER', 'ex_importa_retorno_cobranca_santander', 'COB', 'RET'), "
            "(422, 'SAFRA', 'ex_importa_retorno_cobranca_safra', 'SF', 'RET'), "
            "(707, 'DAYCOVAL', 'ex_importa_retorno_cobranca_daycoval', 'DY', 'RET'), "
            "(246, 'ABC BRASIL', 'ex_importa_retorno_cobranca_abc_brasil', 'AB', 'RET')");
        executa(
            "INSERT INTO KORVA_FIN.AGENCIA (SEQUENCIAL_AGENCIA, CODIGO_BANCO, CODIGO_AGENCIA, "
            "DIGITO) VALUES (51, 33, 4321, '0'), (52, 422, 1, '0'), (53, 707, 19, '0'), "
            "(54, 246, 1, '0')");
        // A NULL in the last column leaves the account on its bank's importer, while a name there
        // takes precedence; that is how two accounts of one bank get different layouts. Account 68
        // is the only one with VALIDA_PREFIXO_EXT_RETORNO on, which the file name refusal in the
        // last test relies on.
        executa(
            "INSERT INTO KORVA_FIN.CONTA_CORRENTE (SEQUENCIAL_CONTA_CORRENTE, CODIGO_EMPRESA, "
            "SEQUENCIAL_AGENCIA, NUMERO_CONTA, DIGITO, NOME, ATIVA, COBRANCA_CAUCIONADA, "
            "VALIDA_PREFIXO_EXT_RETORNO, RETORNO_COBRANCA_ELETRONICA) VALUES "
            "(61, 1, 51, 13000456, '7', 'SANTANDER', 'S', 0, 0, NULL), "
            "(62, 1, 51, 13000789, '4', 'BANESPA', 'S', 0, 0, "
            "'ex_importa_retorno_cobranca_banespa'), "
            "(63, 1, 52, 422001, '5', 'SAFRA', 'S', 0, 0, NULL), "
            "(64, 1, 52, 422002, '3', 'SAFRA V1', 'S', 0, 0, "
            "'ex_importa_retorno_cobranca_safrav1'), "
            "(65, 1, 53, 707001, '3', 'DAYCOVAL', 'S', 0, 0, NULL), "
            "(66, 1, 53, 707002, '1', 'DAYCOVAL 10/2018', 'S', 0, 0, "
            "'ex_importa_retorno_cobranca_daycoval_102018'), "
            "(67, 1, 54, 246001, '2', 'ABC BRASIL', 'S', 0, 0, NULL), "
            "(68, 1, 53, 707004, '9', 'AUTBANK', 'S', 0, 1, "
            "'ex_importa_retorno_cobranca_correspondente_autbank')");
        // One title per bank, held by the first account of each. The bank number '777' on 7003 is
        // what lets a line be matched without its title key; 7001's '1234567' differs from the
        // number sent in its file, so that title can only be found by key.
        executa(
            "INSERT INTO KORVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, "
            "NUMERO_TITULO, DATA_VENCIMENTO, VALOR, ID_ESPECIE_COBRANCA, CODIGO_BANCO, "
            "SEQUENCIAL_CONTA_CORRENTE, NUMERO_TITULO_BANCO) VALUES "
            "(7001, 1, 'NF7001-1', '2025-02-10', 90.00, 1, 33, 61, '1234567'), "
            "(7002, 1, 'NF7002-1', '2025-02-10', 90.00, 1, 422, 63, '12345678'), "
            "(7003, 1, 'NF7003-1', '2025-02-10', 90.00, 1, 707, 65, '777'), "
            "(7004, 1, 'NF7004-1', '2025-02-10', 90.00, 1, 246, 67, '888')");
        executa(
            "INSERT INTO KORVA_FIN.INSTRUCAO_BANCO (ID_INSTRUCAO_BANCO, CODIGO_BANCO, "
            "CODIGO_INSTRUCAO, CODIGO_INSTRUCAO_COBRANCA) VALUES (50, 33, 6, 60), "
            "(51, 422, 6, 60), (52, 707, 6, 60), (53, 246, 6, 60)");
    }
    // Reads back only the rows of the current return, so earlier imports in the same test do not
    // mix in. Ordering by LINHA makes row i correspond to detail i, provided the details carry
    // rising numbers at 395-400.
    std::vector<QSqlRecord> linhasGravadas() {
        Consulta q(
            "SELECT * FROM KORVA_FIN.ARQUIVO_RETORNO WHERE SEQUENCIAL_RETORNO = :r "
            "ORDER BY LINHA, ID_ARQUIVO_RETORNO");
        q.bind("r", importacao->SequencialRetorno()).executa();
        std::vector<QSqlRecord> r;
        while (q.proxima()) r.push_back(q.registro());
        return r;
    }
    // One file of the given details imported for the account; the staged lines.
    std::vector<QSqlRecord> importaPara(int banco, qint64 conta, const QString& nome,
                                        const QStringList& detalhes) {
        // The return is opened for the bank and account before the file is imported, since the
        // account decides which importer runs. The rows are then read through that same return's
        // sequence.
        novoRetorno(banco, conta);
        // EXPECT rather than ASSERT, because GoogleTest's fatal assertions need a function
        // returning void. A failed import therefore still returns its rows, and callers assert the
        // size before indexing. The final 1 picks the layout; 0 is the one refused as CNAB240 in
        // the last test.
        EXPECT_TRUE(importa(arquivo(nome, arquivoCom(detalhes)), 1));
        EXPECT_TRUE(importacao->LinhasDescartadas().isEmpty());
        return linhasGravadas();
    }
};

}  // namespace

// Neither reads reasons; they differ in the account number, the operation date and which
// occurrences move the bank account.
TEST_P(Versionados, SantanderEBanespaSemMotivos) {
    struct Caso {
        const char* nome;
        qint64 conta;
        const char* ocorrencia;
        const char* dataOcorrencia;
        bool dataOperacao;
        int movimento;
    };
    // Occurrence 07 is the telling pair: it moves the account for Banespa and not for Santander.
    // The "000000" case checks that a zero date is staged as NULL and not as some default day.
    const Caso casos[] = {
        {"Santander liquidação", 13000456, "06", "100225", true, 1},
        {"Santander 07", 13000456, "07", "100225", true, 0},
        {"Santander sem data", 13000456, "02", "000000", true, 0},
        {"Banespa 07", 13000789, "07", "100225", false, 1},
        {"Banespa 15", 13000789, "15", "100225", false, 1},
        {"Banespa 02", 13000789, "02", "100225", false, 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Both accounts receive the same record with key 61, so any difference in the result comes
        // from the importer. The "XYZ" at 105 is there to show that nothing from it reaches the
        // rejection reason.
        const auto linhas = importaPara(33, c.conta, "COB10022.RET",
                                        {detalhe(61, 7001, c.ocorrencia,
                                                 {{18, "43211300045600000000"},
                                                  {63, "00001234"},
                                                  {105, "XYZ"},
                                                  {111, c.dataOcorrencia},
                                                  {176, "0000000000150"},
                                                  {189, "0000000000025"},
                                                  {254, "0000000009000"},
                                                  {296, "110225"},
                                                  {319, "0102030405"}})});
        ASSERT_EQ(linhas.size(), 1u);
        const QSqlRecord& l = linhas[0];
        EXPECT_EQ(l.value("MOTIVO_REJEICAO").toString(), "");
        // The identification at 18-37 is kept as text with all its zeros, and the numeric company
        // code stays NULL.
        EXPECT_TRUE(l.value("CODIGO_EMPRESA_BANCO").isNull());
        EXPECT_EQ(l.value("IDENTIFICACAO_EMPRESA").toString(), "43211300045600000000");
        EXPECT_EQ(l.value("NOSSO_NUMERO").toString(), "00001234");
        EXPECT_EQ(l.value("SEQUENCIAL_TITULO_RECEBER").toLongLong(), 7001);
        // The expense is the sum of two amounts in cents: 150 at 176 gives 1.50 and 25 at 189
        // gives 0.25, together 1.75.
        EXPECT_DOUBLE_EQ(l.value("VALOR_DESPESA").toDouble(), 1.75);
        EXPECT_DOUBLE_EQ(l.value("VALOR_PAGO").toDouble(), 90.00);
        EXPECT_EQ(l.value("DATA_CREDITO").toDate(), QDate(2025, 2, 11));
        const QVariant movimento = l.value("DATA_MOVIMENTO");
        if (QString(c.dataOcorrencia) == "000000")
            EXPECT_TRUE(movimento.isNull());
        else
            EXPECT_EQ(movimento.toDate(), QDate(2025, 2, 10));
        // With a zero date both columns are NULL, and toDate() turns each into an invalid QDate.
        // Two invalid dates compare equal, so the "sem data" case passes here too.
        if (c.dataOperacao)
            EXPECT_EQ(l.value("DATA_OPERACAO").toDate(), movimento.toDate());
        else
            EXPECT_TRUE(l.value("DATA_OPERACAO").isNull());
        EXPECT_EQ(l.value("EXECUTA_RET_INSTRUCAO").toInt(), 1);
        EXPECT_EQ(l.value("EXECUTA_MOV_BANCARIO").toInt(), c.movimento);
    }
}

// One three-digit code at 105-107, whatever the occurrence.
TEST_P(Versionados, SafraCodigosDeTresDigitos) {
    struct Caso {
        const char* codigo;
        const char* motivo;
    };
    // The codes cover both edges of the table: 001 and 099 have a text, 000 and 100 have none. "
    // 5" must not be read as 005. The doubled spaces in the expected texts are part of them and
    // are compared exactly.
    const Caso casos[] = {
        {"001", "MOEDA INVÁLIDA"},
        {"050", "COM VALOR PARA OPERAÇÃO \"01\"  (Entrada de Título)"},
        {"066", "JÁ EXISTE       (TFC)"},
        {"099", "DE TERCEIRA  MOEDA INVÁLIDA"},
        {"000", ""},
        {"   ", ""},
        {"  5", ""},
        {"100", ""},
    };
    QStringList detalhes;
    for (size_t i = 0; i < std::size(casos); ++i)
        detalhes << detalhe(
            63, 7002, i % 2 ? "03" : "06",
            {{105, casos[i].codigo}, {395, QString::number(i + 2).rightJustified(6, u'0')}});
    // The same details go to both Safra accounts. Their key stays 63 even for 422002, and title
    // 7002 must be found all the same.
    for (qint64 conta : {422001, 422002}) {
        SCOPED_TRACE(conta);
        const auto linhas = importaPara(422, conta, "SF100225.RET", detalhes);
        ASSERT_EQ(linhas.size(), std::size(casos));
        for (size_t i = 0; i < linhas.size(); ++i) {
            SCOPED_TRACE(casos[i].codigo);
            EXPECT_EQ(linhas[i].value("MOTIVO_REJEICAO").toString().toStdString(), casos[i].motivo);
            EXPECT_TRUE(linhas[i].value("CODIGO_EMPRESA_BANCO").isNull());
            EXPECT_EQ(linhas[i].value("SEQUENCIAL_TITULO_RECEBER").toLongLong(), 7002);
            // Only the second version sets the operation date.
            EXPECT_EQ(linhas[i].value("DATA_OPERACAO").isNull(), conta == 422001);
        }
        EXPECT_EQ(linhas[0].value("EXECUTA_MOV_BANCARIO").toInt(), 1);  // 06 settles for 422
        EXPECT_EQ(linhas[1].value("EXECUTA_MOV_BANCARIO").toInt(), 0);
    }
    // The reason table must have no code entered twice and must hold exactly 99 entries. Adding or
    // removing a code means changing this count.
    EXPECT_TRUE(MotivosSafra().repetidos().isEmpty());
    EXPECT_EQ(MotivosSafra().quantidade(), 99);
}

// Where each member keeps the bank's and the correspondent's numbers, and which title is
// found by them.
TEST_P(Versionados, NumerosDoCorrespondente) {
    struct Caso {
        const char* nome;
        int banco;
        qint64 conta;
        const char* arquivo;
        int titulo;        // key at 48-62
        qlonglong achado;  // the title found, 0 for none
        const char* nossoNumero;
        const char* correspondente;  // NOSSO_NUMERO_CORRESPONDENTE, null when not set
    };
    // Title 9999 does not exist, so those cases show whether a layout falls back on the bank's
    // number. Daycoval ignores 95-107 and finds nothing. The 10/2018 version takes 0000000000777
    // from there and reaches 7003, whose stored number is '777', so leading zeros do not matter.
    // For ABC Brasil no title of bank 246 has that number, so none is found.
    const Caso casos[] = {
        {"Daycoval", 707, 707001, "DY100225.RET", 7003, 7003, "0000ABC1", nullptr},
        {"Daycoval sem título", 707, 707001, "DY100225.RET", 9999, 0, "0000ABC1", nullptr},
        {"Daycoval 10/2018", 707, 707002, "DY100225.RET", 7003, 7003, "0000000000777", "0000ABC1"},
        // A key that finds nothing: the bank's own number at 95-107 still finds the title.
        {"10/2018 pelo nosso número", 707, 707002, "DY100225.RET", 9999, 7003, "0000000000777",
         "0000ABC1"},
        {"ABC Brasil", 246, 246001, "AB100225.RET", 7004, 7004, "0000000000777", "0000ABC1"},
        {"ABC Brasil sem título", 246, 246001, "AB100225.RET", 9999, 0, "0000000000777",
         "0000ABC1"},
        {"AutBank no banco da conta", 707, 707004, "DY100225.RET", 7003, 7003, "0000ABC1", nullptr},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // One record serves every layout, with a distinct value in each field, so a value read
        // from the wrong position shows up. The bank's number fills 95-107 and the wallet digit
        // follows directly at 108.
        const auto linhas = importaPara(c.banco, c.conta, c.arquivo,
                                        {detalhe(chaveConta(c.conta), c.titulo, "06",
                                                 {{18, "00000000000004567890"},
                                                  {63, "0000ABC1"},
                                                  {95, "0000000000777"},
                                                  {108, "2"},
                                                  {176, "0000000000150"},
                                                  {254, "0000000009000"},
                                                  {267, "0000000000310"},
                                                  {386, "120225"}})});
        ASSERT_EQ(linhas.size(), 1u);
        const QSqlRecord& l = linhas[0];
        // A NULL title reads as 0 through toLongLong(), which is why achado uses 0 for none.
        EXPECT_EQ(l.value("SEQUENCIAL_TITULO_RECEBER").toLongLong(), c.achado);
        EXPECT_EQ(l.value("NOSSO_NUMERO").toString(), c.nossoNumero);
        // A null pointer in the case means the column must be NULL; an empty string would not do.
        if (c.correspondente)
            EXPECT_EQ(l.value("NOSSO_NUMERO_CORRESPONDENTE").toString(), c.correspondente);
        else
            EXPECT_TRUE(l.value("NOSSO_NUMERO_CORRESPONDENTE").isNull());
        EXPECT_DOUBLE_EQ(l.value("VALOR_DESPESA").toDouble(), 1.50);
        EXPECT_DOUBLE_EQ(l.value("VALOR_PAGO").toDouble(), 90.00);
        EXPECT_EQ(l.value("EXECUTA_MOV_BANCARIO").toInt(), 1);
        EXPECT_EQ(l.value("DATA_MOVIMENTO").toDate(), QDate(2025, 2, 10));
        // Bank 707 also holds the AutBank account, which follows the other set of rules, so the
        // bank number alone cannot decide this.
        const bool daycoval = c.banco == 707 && c.conta != 707004;
        if (daycoval) {
            // The identification as a number; the credit date is the occurrence date.
            EXPECT_EQ(l.value("CODIGO_EMPRESA_BANCO").toLongLong(), 4567890);
            // The record has 120225 at 386, yet 10 February is expected: these two layouts must
            // not take the credit date from there.
            EXPECT_EQ(l.value("DATA_CREDITO").toDate(), QDate(2025, 2, 10));
            // Either NULL or zero is accepted; what matters is that the 3.10 at 267 is not staged
            // as charges.
            EXPECT_TRUE(l.value("VALOR_ENCARGOS").isNull() ||
                        l.value("VALOR_ENCARGOS").toDouble() == 0);
        } else {
            EXPECT_TRUE(l.value("CODIGO_EMPRESA_BANCO").isNull());
            EXPECT_EQ(l.value("IDENTIFICACAO_EMPRESA").toString(), "00000000000004567890");
            EXPECT_EQ(l.value("DATA_CREDITO").toDate(), QDate(2025, 2, 12));
            EXPECT_DOUBLE_EQ(l.value("VALOR_ENCARGOS").toDouble(), 3.10);
        }
        // The operation date is set by the 10/2018 version and by ABC Brasil, and left NULL by
        // plain Daycoval and AutBank.
        EXPECT_EQ(l.value("DATA_OPERACAO").isNull(), c.conta == 707001 || c.conta == 707004);
        if (c.banco == 246) {
            EXPECT_EQ(l.value("CARTEIRA_BANCO").toInt(), 2);
        }
    }
}

// Up to four codes at 378-385; a code the occurrence does not describe adds nothing.
TEST_P(Versionados, MotivosDasDuasFamilias) {
    struct Caso {
        const char* nome;
        int banco;
        qint64 conta;
        const char* arquivo;
        const char* ocorrencia;
        const char* codigos;
        const char* motivo;
    };
    // Codes are read in pairs and looked up together with the occurrence. "0399  04" under 03
    // splits into 03, 99, blank and 04: 03 and 04 have texts, joined by a comma, while 99 has none
    // there although it has one under 16. Likewise 03 gives nothing under 06. Pairs may be
    // letters, as in AK and CH, and a blank first pair does not stop the reading.
    const Caso casos[] = {
        {"Daycoval 03", 707, 707001, "DY100225.RET", "03", "0399  04",
         "CEP inválido - não temos cobrador - Cobrador não Localizado, Sigla de estado inválida"},
        {"Daycoval 16", 707, 707002, "DY100225.RET", "16", "99",
         "Ocorrência desconhecida na remessa"},
        {"Daycoval 06", 707, 707001, "DY100225.RET", "06", "03", ""},
        {"ABC 03 letras", 246, 246001, "AB100225.RET", "03", "AKCH",
         "Título pertence a outro cliente, Título em espera - em análise pelo banco"},
        {"ABC 15", 246, 246001, "AB100225.RET", "15", "  05",
         "Solicitação de baixa para título já baixado ou liquidado"},
        {"AutBank 16", 707, 707004, "DY100225.RET", "16", "29",
         "Título não tem instrução de carteira ativa"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Title 7003 merely fills the key, also for ABC Brasil; these cases check the reason and
        // nothing else about the row.
        const auto linhas =
            importaPara(c.banco, c.conta, c.arquivo,
                        {detalhe(chaveConta(c.conta), 7003, c.ocorrencia, {{378, c.codigos}})});
        ASSERT_EQ(linhas.size(), 1u);
        EXPECT_EQ(linhas[0].value("MOTIVO_REJEICAO").toString().toStdString(), c.motivo);
    }
    EXPECT_TRUE(MotivosDaycoval().repetidos().isEmpty());
    EXPECT_TRUE(MotivosAbcBrasil().repetidos().isEmpty());
}

// The AutBank twin settles on 6 and 8 alone, and names no bank when the file name is wrong.
TEST_P(Versionados, CorrespondenteAutbank) {
    // Both occurrences go in one file, told apart by line numbers 2 and 3, so row 0 is the 08 and
    // row 1 the 09.
    const auto linhas = importaPara(
        707, 707004, "DY100225.RET",
        {detalhe(65, 7003, "08", {{395, "000002"}}), detalhe(65, 7003, "09", {{395, "000003"}})});
    ASSERT_EQ(linhas.size(), 2u);
    EXPECT_EQ(linhas[0].value("EXECUTA_MOV_BANCARIO").toInt(), 1);
    EXPECT_EQ(linhas[1].value("EXECUTA_MOV_BANCARIO").toInt(), 0);

    // The name breaks both the DY prefix and the RET extension, and this account has the name
    // check on. The import must return false and give the general warning exactly once, carriage
    // return included.
    EXPECT_FALSE(importa(arquivo("XX100225.TXT", arquivoCom({detalhe(65, 7003, "06")})), 1));
    EXPECT_EQ(roteiro->conta(mtAdvertencia,
                             "Nome do arquivo fora do padrão para este Banco.\rVerifique os "
                             "prefixos e extensões de retorno, cadastrados no Banco."),
              1);
    // The file name is valid this time, so the refusal can only come from asking for layout 0.
    EXPECT_FALSE(importa(arquivo("DY100225.RET", arquivoCom({detalhe(65, 7003, "06")})), 0));
    EXPECT_EQ(recusas("Layout \"CNAB240\" não disponível para este banco."), 1);
}

// TEST_P only defines the test bodies; they need this instantiation to supply the parameters they
// run with.
INSTANCIA_BACKENDS(Versionados);
