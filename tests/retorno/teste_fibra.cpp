// Banco Fibra returns and the HSBC, Nordeste, Citibank, Pine and Unibanco returns: records
// built at each bank's positions, read without a database, then imported through the name
// each bank stores to check the reasons, the title and the credit date.
#include <gtest/gtest.h>

#include <QDate>
#include <QSqlRecord>

#include "comum/registros_retorno.h"
#include "frame/consulta.h"
#include "frame/cp1252.h"
#include "retorno/importa_retorno_bancos_antigos.h"
#include "retorno/importa_retorno_fibra.h"
#include "retorno/leiaute_retorno.h"
#include "retorno_teste.h"

using namespace cobranca;
using teste::registro;

namespace {

// Fibra detail. First version: identification 18-29, reasons 302-321, credit 296-301.
// Versions 3 and 4: identification 18-37, wallet 108, reasons 378-385, credit 386-391.
struct DetalheFibra {
    // Moves the fields whose place differs between layouts. The tests use true for versions 3 and
    // 4 alike, since both read the same record.
    bool v3 = false;
    QString ocorrencia = "06";
    QString data = "150125";
    QString credito = "160125";
    QString motivos;
    // Ten digits of account key and fifteen of title key: 40 and 3001, the rows that banco()
    // inserts.
    QString seuNumero = "0000000040000000000003001";
    // The header takes 000001, so a single detail is 000002; tests with more details count on from
    // there.
    QString sequencia = "000002";

    QString texto() const {
        // Twenty characters fill 18-37 and twelve fill 18-29, so either way the text ends before
        // seuNumero at 38.
        const QString identificacao = v3 ? "00000000000012345678" : "000012345678";
        // The credit date and the reasons trade order: the first version has the date at 296 and
        // the reasons from 302, the later ones have the reasons from 378 and the date at 386. The
        // wallet stays blank in the first version.
        return registro({{1, "1"}, {18, identificacao}, {38, seuNumero}, {63, "12345678"},
                         {108, v3 ? "9" : " "}, {109, ocorrencia}, {111, data},
                         {176, "0000000000250"}, {254, "0000000012000"},
                         {v3 ? 386 : 296, credito}, {v3 ? 378 : 302, motivos},
                         {395, sequencia}});
    }
};

// A detail of one of the older banks, each value at that bank's positions.
struct DetalheAntigo {
    // A test has to set this to suit the layout it reads with; the default writes the HSBC
    // positions.
    int banco = 399;
    QString tipo = "1";
    QString ocorrencia = "06";
    QString data = "150125";
    QString credito = "160125";
    QString motivos;
    QString seuNumero = "0000000040000000000003001";
    QString sequencia = "000002";

    QString texto() const {
        // Fields written at the same place whatever the bank. The switch adds those whose position
        // or presence depends on it.
        std::vector<std::pair<int, QString>> v{
            {1, tipo},           {38, seuNumero},         {109, ocorrencia},
            {111, data},         {176, "0000000000250"}, {189, "0000000000100"},
            {254, "0000000012000"}, {395, sequencia}};
        switch (banco) {
            case 399:
                // No credit date is written for HSBC, and the tests expect its DATA_CREDITO to
                // equal the occurrence date.
                v.insert(v.end(), {{25, "00000054321"}, {63, "12345678901"}, {302, motivos}});
                break;
            case 4:
                // The order matters: the reasons are written after the credit date, so a full set
                // of 77 flags from 280 reaches 356 and overwrites 296-301. A short value such as
                // "01" leaves the date in place.
                v.insert(v.end(), {{24, "0054321"}, {63, "12345678"}, {296, credito},
                                   {280, motivos}});
                break;
            case 745:
                // The bank's title number starts at 65 here, two places later than for the other
                // banks.
                v.insert(v.end(), {{18, "00000000000004567890"}, {65, "123456789012"},
                                   {296, credito}, {302, motivos}});
                break;
            case 643:
                // Pine has its own title text at 117, while the 25 characters at 38 still carry
                // the keys. So SEU_NUMERO reads "SEU0000001" and the keys remain 40 and 3001.
                v.insert(v.end(), {{18, "PINE0001"}, {63, "12345678901234"}, {117, "SEU0000001"},
                                   {386, credito}, {302, motivos}});
                break;
            case 409:
                v.insert(v.end(), {{18, "UNI0001"}, {63, "1234567890"}, {380, motivos}});
                break;
        }
        QString r(400, u' ');
        // Positions count from 1 and the string from 0. Each text replaces as many characters as
        // it has, so the record stays 400 long. Where fields overlap the later one wins, and an
        // empty motivos changes nothing.
        for (const auto& [de, texto] : v) r.replace(de - 1, texto.size(), texto);
        return r;
    }
};

QString cabecalho() {
    return registro({{1, "02RETORNO01COBRANCA"}, {95, "170125"}, {395, "000001"}});
}
QString trailer() {
    return registro({{1, "9201"}, {395, "999999"}});
}

QByteArray arquivo(const QStringList& linhas) {
    QByteArray bytes;
    // One byte per character in Windows-1252 keeps byte offsets equal to the layout positions.
    for (const QString& l : linhas) bytes += paraCp1252(l) + "\r\n";
    return bytes;
}

}  // namespace

TEST(LeituraFibra, VersoesEmSuasPosicoes) {
    DetalheFibra v1;
    v1.motivos = "0104";
    // Copied after the reasons are set, so both records carry "0104" and differ only in where
    // things are placed.
    DetalheFibra v3 = v1;
    v3.v3 = true;
    for (const LeiauteRetorno* l : {&LeiauteFibra(), &LeiauteFibraV3(), &LeiauteFibraV4()}) {
        SCOPED_TRACE(l->nome.toStdString());
        // Compares addresses, which relies on LeiauteFibra() returning the same object at each
        // call.
        const bool versao3 = l != &LeiauteFibra();
        const ArquivoLido lido = AnalisaRetorno(
            *l, arquivo({cabecalho(), (versao3 ? v3 : v1).texto(), trailer()}));
        ASSERT_TRUE(lido.recusa.isEmpty()) << lido.recusa.toStdString();
        ASSERT_EQ(lido.linhas.size(), 1u);
        const LinhaLida& x = lido.linhas[0];
        EXPECT_EQ(x.valor("IDENTIFICACAO_EMPRESA").toString(),
                  versao3 ? "00000000000012345678" : "000012345678");
        EXPECT_EQ(x.valor("identificacao"), x.valor("IDENTIFICACAO_EMPRESA"));
        EXPECT_EQ(x.valor("SEU_NUMERO").toString(), "0000000040000000000003001");
        EXPECT_EQ(x.valor("chaveConta").toDouble(), 40);
        EXPECT_EQ(x.valor("chaveTitulo").toDouble(), 3001);
        EXPECT_EQ(x.valor("NOSSO_NUMERO").toString(), "12345678");
        // isValid tells a field that the layout does not read from one that was read as blank, so
        // the first version must not produce this value at all.
        EXPECT_EQ(x.valor("CARTEIRA_BANCO").isValid(), versao3);
        EXPECT_EQ(x.valor("CODIGO_OCORRENCIA").toInt(), 6);
        EXPECT_EQ(x.valor("DATA_MOVIMENTO").toDate(), QDate(2025, 1, 15));
        EXPECT_EQ(x.valor("DATA_CREDITO").toDate(), QDate(2025, 1, 16));
        EXPECT_DOUBLE_EQ(x.valor("VALOR_DESPESA").toDouble(), 2.50);
        EXPECT_DOUBLE_EQ(x.valor("VALOR_PAGO").toDouble(), 120.00);
        // The field is wider than these four characters, 20 in the first version and 8 in the
        // others, and comes back without its trailing blanks.
        EXPECT_EQ(x.valor("motivos").toString(), "0104");
        EXPECT_EQ(x.valor("LINHA").toInt(), 2);
    }
}

TEST(LeituraFibra, BancosAntigosEmSuasPosicoes) {
    struct Caso {
        int banco;
        const LeiauteRetorno* leiaute;
        const char* seuNumero;
        const char* nossoNumero;
        QVariant numeroConta;
        QVariant identificacao;
        QVariant credito;  // read straight into DATA_CREDITO, else a working value
        bool outrasDespesas;
    };
    const Caso casos[] = {
        {399, &LeiauteHsbc(), "0000000040000000000003001", "12345678901", 54321, QVariant(),
         QDate(2025, 1, 15), false},
        {4, &LeiauteBancoNordeste(), "0000000040000000000003001", "12345678", 54321,
         "0000000040000000000003001", QDate(2025, 1, 16), true},
        {745, &LeiauteCitibank(), "0000000040000000000003001", "123456789012", QVariant(),
         QVariant(), QVariant(), true},
        {643, &LeiautePine(), "SEU0000001", "12345678901234", QVariant(), "PINE0001", QVariant(),
         false},
        {409, &LeiauteUnibanco(), "0000000040000000000003001", "1234567890", QVariant(),
         "UNI0001", QDate(2025, 1, 15), true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.banco);
        DetalheAntigo d;
        d.banco = c.banco;
        d.motivos = "01";
        const ArquivoLido lido =
            AnalisaRetorno(*c.leiaute, arquivo({cabecalho(), d.texto(), trailer()}));
        ASSERT_TRUE(lido.recusa.isEmpty()) << lido.recusa.toStdString();
        ASSERT_EQ(lido.linhas.size(), 1u);
        const LinhaLida& x = lido.linhas[0];
        EXPECT_EQ(x.valor("SEU_NUMERO").toString(), c.seuNumero);
        EXPECT_EQ(x.valor("NOSSO_NUMERO").toString(), c.nossoNumero);
        EXPECT_EQ(x.valor("chaveConta").toDouble(), 40);
        EXPECT_EQ(x.valor("chaveTitulo").toDouble(), 3001);
        EXPECT_EQ(x.valor("numeroConta").toDouble(), c.numeroConta.toDouble());
        EXPECT_EQ(x.valor("identificacao").toString(), c.identificacao.toString());
        // Compared as a QVariant, so Citibank and Pine must leave DATA_CREDITO unset at this
        // stage; the import tests find it filled. HSBC and Unibanco already hold the occurrence
        // date, 15 January, and Nordeste its own field, 16 January.
        EXPECT_EQ(x.valor("DATA_CREDITO"), c.credito);
        // Pine's expenses are 189-201 alone; the others start from 176-188.
        EXPECT_DOUBLE_EQ(x.valor("VALOR_DESPESA").toDouble(), c.banco == 643 ? 1.00 : 2.50);
        // Kept apart from VALOR_DESPESA while reading. After the import, Nordeste and Citibank are
        // expected to show the sum: 2.50 plus 1.00 gives 3.50.
        EXPECT_EQ(x.valor("outrasDespesas").isValid(), c.outrasDespesas);
        // Nordeste's flags run over its credit date, as the bank lays them out.
        EXPECT_TRUE(x.valor("motivos").toString().startsWith("01"));
        EXPECT_EQ(x.valor("CODIGO_OCORRENCIA").toInt(), 6);
        EXPECT_EQ(x.valor("LINHA").toInt(), 2);
    }
    // Citibank reads its company code as a number, and details of type 7 and 8 too.
    DetalheAntigo sete;
    // oito is copied after the bank is set here, so both details use the Citibank positions.
    // Getting two lines back shows that neither type is skipped.
    sete.banco = 745;
    sete.tipo = "7";
    DetalheAntigo oito = sete;
    oito.tipo = "8";
    const ArquivoLido lido = AnalisaRetorno(
        LeiauteCitibank(), arquivo({cabecalho(), sete.texto(), oito.texto(), trailer()}));
    ASSERT_EQ(lido.linhas.size(), 2u);
    EXPECT_DOUBLE_EQ(lido.linhas[0].valor("CODIGO_EMPRESA_BANCO").toDouble(), 4567890);
}

// The reason tables as the banks list them, and a code the bank does not list.
TEST(MotivosFibra, TextosPorOcorrenciaECodigo) {
    struct Caso {
        const TabelaMotivos* tabela;
        int ocorrencia;
        const char* codigo;
        const char* texto;
    };
    // A code has meaning only together with its occurrence: "01" has a text under 3 and none under
    // 6. Version 3 codes may hold letters, and a blank that ends a text, as for "06", is part of
    // what is expected.
    const Caso casos[] = {
        {&MotivosFibra(), 3, "01", "CARTEIRA INVÁLIDA"},
        {&MotivosFibra(), 3, "87", "PEDIDO DE PROTESTO INVÁLIDO"},
        {&MotivosFibra(), 15, "08", "SOLICITAÇÃO DE BAIXA PARA TÍTULO EM FLOATING"},
        {&MotivosFibra(), 16, "21", "TÍTULO NÃO REGISTRADO NO SISTEMA"},
        {&MotivosFibra(), 17, "81", "ALTERAÇÃO BLOQUEADA - TÍTULO COM PROTESTO"},
        {&MotivosFibra(), 3, "02", ""},
        {&MotivosFibra(), 6, "01", ""},
        {&MotivosFibraV3(), 3, "06", "Código do Banco inválido "},
        {&MotivosFibraV3(), 3, "AB", "Serviço de \"0\" ou \"5\" e banco cobrador <> zeros"},
        {&MotivosFibraV3(), 3, "G4", "Valor do título não permitido "},
        {&MotivosFibraV3(), 16, "DO", "Título em Prejuízo "},
        {&MotivosFibraV3(), 15, "05", "SOLICITAÇÃO DE BAIXA PARA TÍTULO JÁ BAIXADO OU LIQUIDADO"},
        {&MotivosFibraV3(), 16, "ZZ", ""},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(c.tabela->descreve(c.ocorrencia, QString::fromLatin1(c.codigo)),
                  QString::fromUtf8(c.texto))
            << c.ocorrencia << "/" << c.codigo;
    // The totals catch a lost or added entry that the sampled codes would miss.
    EXPECT_EQ(MotivosFibra().quantidade(), 125);
    EXPECT_EQ(MotivosFibraV3().quantidade(), 114);
}

// Each bank on its own ledger rows: an account 40 (and 41 with secured billing) of the bank,
// title 3001 on account 40, occurrence 6 settling.
class RetornoFibra : public teste::RetornoTeste {
  protected:
    // Prepares the ledger for one bank and opens a return on it. The ids 40, 41 and 3001 are
    // fixed, so a second call in the same test would insert them again; tests that need another
    // importer change the bank's row with an UPDATE.
    void banco(int codigo, const char* importador) {
        // The first arg() fills both uses of %1, the key and the name, and the second fills %2
        // with the ending of the importer's name.
        executa(QString("INSERT INTO KORVA_FIN.BANCO (CODIGO_BANCO, NOME, "
                        "RETORNO_COBRANCA_ELETRONICA, PREFIXO_RETORNO, EXTENSAO_RETORNO) VALUES "
                        "(%1, 'BANCO %1', 'ex_importa_retorno_cobranca_%2', 'RT', 'RET')")
                    .arg(codigo)
                    .arg(importador));
        executa(QString("INSERT INTO KORVA_FIN.AGENCIA (SEQUENCIAL_AGENCIA, CODIGO_BANCO, "
                        "CODIGO_AGENCIA, DIGITO) VALUES (40, %1, 1, '0')")
                    .arg(codigo));
        // The two accounts share branch 40 and differ in COBRANCA_CAUCIONADA. On 41, the secured
        // one, the Citibank and Pine tests expect the occurrence date as credit date.
        executa(
            "INSERT INTO KORVA_FIN.CONTA_CORRENTE (SEQUENCIAL_CONTA_CORRENTE, CODIGO_EMPRESA, "
            "SEQUENCIAL_AGENCIA, NUMERO_CONTA, DIGITO, NOME, ATIVA, SEQ_CONTA_CREDITO, "
            "COBRANCA_CAUCIONADA, VALIDA_PREFIXO_EXT_RETORNO) VALUES "
            "(40, 1, 40, 54321, '0', 'COBRANCA', 'S', NULL, 0, 0), "
            "(41, 1, 40, 65432, '0', 'CAUCIONADA', 'S', NULL, 1, 0)");
        // '12345678' is also the bank's number that the Fibra and Nordeste details carry at 63.
        executa(QString("INSERT INTO KORVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, "
                        "CODIGO_EMPRESA, NUMERO_TITULO, DATA_VENCIMENTO, VALOR, "
                        "ID_ESPECIE_COBRANCA, CODIGO_BANCO, SEQUENCIAL_CONTA_CORRENTE, "
                        "NUMERO_TITULO_BANCO) VALUES "
                        "(3001, 1, 'NF3001-1', '2025-01-10', 120.00, 1, %1, 40, '12345678')")
                    .arg(codigo));
        // Ties the bank's occurrence 6 to instruction 60; no other occurrence gets a row here.
        executa(QString("INSERT INTO KORVA_FIN.INSTRUCAO_BANCO (ID_INSTRUCAO_BANCO, "
                        "CODIGO_BANCO, CODIGO_INSTRUCAO, CODIGO_INSTRUCAO_COBRANCA) VALUES "
                        "(40, %1, 6, 60)")
                    .arg(codigo));
        // Comes last because the return is opened for the bank and account number inserted above.
        novoRetorno(codigo, 54321);
    }
    // Wraps the details in header and trailer, imports them and reads the stored rows back. When
    // importa fails the result is empty, so a caller must assert the size before indexing rows.
    std::vector<QSqlRecord> importaLinhas(const QStringList& detalhes, int layout = 1) {
        std::vector<QSqlRecord> r;
        if (!importa(arquivo("RT150101.RET", QStringList{cabecalho()} + detalhes +
                                                 QStringList{trailer()}),
                     layout))
            return r;
        // Ordering by LINHA and then by id returns the rows in the order of the details, which the
        // tests rely on to match them by index.
        Consulta q(
            "SELECT * FROM KORVA_FIN.ARQUIVO_RETORNO WHERE SEQUENCIAL_RETORNO = :r "
            "ORDER BY LINHA, ID_ARQUIVO_RETORNO");
        q.bind("r", importacao->SequencialRetorno()).executa();
        while (q.proxima()) r.push_back(q.registro());
        return r;
    }
    // Pads to the six digits of the sequence field: seq(2) is "000002".
    static QString seq(int n) { return QString::number(n).rightJustified(6, u'0'); }
};

TEST_P(RetornoFibra, PrimeiraVersao) {
    banco(224, "fibra");
    struct Caso {
        const char* ocorrencia;
        const char* motivos;
        const char* texto;
        int movimento;
    };
    // Code 99 is unknown under 03, and 01 has no text under 06. Both leave the reason empty, yet
    // the lines are stored and the settlement still moves the account.
    const Caso casos[] = {
        {"16", "21", "TÍTULO NÃO REGISTRADO NO SISTEMA", 0},
        {"03", "0104", "CARTEIRA INVÁLIDA, CÓDIGO OCORRÊNCIA INVÁLIDA", 0},
        {"03", "99", "", 0},
        {"06", "01", "", 1},
    };
    QStringList detalhes;
    for (size_t i = 0; i < std::size(casos); ++i) {
        DetalheFibra d;
        d.ocorrencia = casos[i].ocorrencia;
        d.motivos = casos[i].motivos;
        // i starts at 0 and the header holds sequence 1, hence the 2.
        d.sequencia = seq(i + 2);
        detalhes << d.texto();
    }
    const auto linhas = importaLinhas(detalhes);
    ASSERT_EQ(linhas.size(), std::size(casos));
    for (size_t i = 0; i < linhas.size(); ++i) {
        SCOPED_TRACE(i);
        const QSqlRecord& l = linhas[i];
        EXPECT_EQ(l.value("MOTIVO_REJEICAO").toString(), QString::fromUtf8(casos[i].texto));
        EXPECT_EQ(l.value("SEQUENCIAL_TITULO_RECEBER").toLongLong(), 3001);
        EXPECT_EQ(l.value("SEQUENCIAL_CONTA_CORRENTE").toLongLong(), 40);
        // The first version leaves the company code and the operation date null; versions 3 and 4
        // do fill the operation date.
        EXPECT_TRUE(l.value("CODIGO_EMPRESA_BANCO").isNull());
        EXPECT_TRUE(l.value("DATA_OPERACAO").isNull());
        EXPECT_EQ(l.value("DATA_CREDITO").toDate(), QDate(2025, 1, 16));
        EXPECT_EQ(l.value("EXECUTA_RET_INSTRUCAO").toInt(), 1);
        EXPECT_EQ(l.value("EXECUTA_MOV_BANCARIO").toInt(), casos[i].movimento);
    }
    // The record is well formed and has just been accepted with layout 1, so the refusal comes
    // from layout 0. It must be reported once, with a text that names the bank.
    EXPECT_FALSE(importa(arquivo("RT150102.RET", {cabecalho(), DetalheFibra().texto(), trailer()}),
                         0));
    EXPECT_EQ(recusas("Layout \"CNAB240\" não disponível para o Fibra."),
              1);
}

TEST_P(RetornoFibra, VersoesTresEQuatro) {
    for (const char* nome : {"fibrav3", "fibrav4"}) {
        SCOPED_TRACE(nome);
        // The first pass inserts the ledger rows and the second only switches the importer. The
        // UPDATE needs the row for bank 224, so fibrav3 has to stay first in the loop.
        if (QString(nome) == "fibrav3") {
            banco(224, nome);
        } else {
            executa("UPDATE KORVA_FIN.BANCO SET RETORNO_COBRANCA_ELETRONICA = "
                    "'ex_importa_retorno_cobranca_fibrav4' WHERE CODIGO_BANCO = 224");
        }
        DetalheFibra d;
        d.v3 = true;
        d.ocorrencia = "03";
        d.motivos = "AB06";
        DetalheFibra semData = d;
        // Zeros mean no date and are not an error: the line is kept, and both the movement and the
        // operation date come out null.
        semData.data = "000000";
        semData.motivos = "";
        semData.sequencia = "000003";
        const auto linhas = importaLinhas({d.texto(), semData.texto()});
        // The count is 2 on the second pass as well, so rows of the first pass must not come back
        // with the new ones.
        ASSERT_EQ(linhas.size(), 2u);
        // Texts are joined as they stand: the blank that ends the text of 06 remains after the
        // import.
        EXPECT_EQ(linhas[0].value("MOTIVO_REJEICAO").toString(),
                  QString::fromUtf8("Serviço de \"0\" ou \"5\" e banco cobrador <> zeros, "
                                    "Código do Banco inválido "));
        EXPECT_EQ(linhas[0].value("DATA_OPERACAO").toDate(), QDate(2025, 1, 15));
        EXPECT_EQ(linhas[0].value("DATA_CREDITO").toDate(), QDate(2025, 1, 16));
        EXPECT_EQ(linhas[0].value("CARTEIRA_BANCO").toInt(), 9);
        EXPECT_EQ(linhas[0].value("SEQUENCIAL_CONTA_CORRENTE").toLongLong(), 40);
        EXPECT_TRUE(linhas[1].value("DATA_MOVIMENTO").isNull());
        EXPECT_TRUE(linhas[1].value("DATA_OPERACAO").isNull());
    }
}

TEST_P(RetornoFibra, HsbcSoDescreveALiquidacao) {
    banco(399, "hsbc");
    // Detail i takes entry i of both arrays. Code 50 has a text under 06 but not under 02, and
    // code 00 has none under 06.
    const char* ocorrencias[] = {"02", "06", "06"};
    const char* motivos[] = {"50", "50", "00"};
    QStringList detalhes;
    for (int i = 0; i < 3; ++i) {
        DetalheAntigo d;
        d.ocorrencia = ocorrencias[i];
        d.motivos = motivos[i];
        d.sequencia = seq(i + 2);
        detalhes << d.texto();
    }
    const auto linhas = importaLinhas(detalhes);
    ASSERT_EQ(linhas.size(), 3u);
    EXPECT_EQ(linhas[0].value("MOTIVO_REJEICAO").toString(), "");
    EXPECT_EQ(linhas[1].value("MOTIVO_REJEICAO").toString(),
              QString::fromUtf8(
                  "Título liquidado em..../..../... .(Vide data nas posições 111 a 116)."));
    EXPECT_EQ(linhas[2].value("MOTIVO_REJEICAO").toString(), "");
    for (const QSqlRecord& l : linhas) {
        EXPECT_EQ(l.value("SEQUENCIAL_CONTA_CORRENTE").toLongLong(), 40);
        EXPECT_EQ(l.value("DATA_CREDITO").toDate(), QDate(2025, 1, 15));
        // Just the amount at 176-188. The 1.00 written at 189 is not added, whereas Nordeste and
        // Citibank add it.
        EXPECT_DOUBLE_EQ(l.value("VALOR_DESPESA").toDouble(), 2.50);
    }
    EXPECT_EQ(linhas[1].value("EXECUTA_MOV_BANCARIO").toInt(), 1);
}

TEST_P(RetornoFibra, NordesteUmaMarcaPorMotivo) {
    banco(4, "banconordeste");
    DetalheAntigo d;
    d.banco = 4;
    // The field holds 77 flags, one character per reason. A 1 in the first and third places gives
    // two texts, in the order of the flags.
    d.motivos = "101" + QString(74, u'0');
    DetalheAntigo zeros = d;
    zeros.motivos = QString(77, u'0');
    zeros.sequencia = "000003";
    DetalheAntigo ultima = d;
    // The last flag falls on position 356, so this detail shows that the field is read to its very
    // end.
    ultima.motivos = QString(76, u'0') + "1";
    ultima.sequencia = "000004";
    const auto linhas = importaLinhas({d.texto(), zeros.texto(), ultima.texto()});
    ASSERT_EQ(linhas.size(), 3u);
    EXPECT_EQ(linhas[0].value("MOTIVO_REJEICAO").toString(),
              QString::fromUtf8("Falta valor do IOC, Código do serviço inválido"));
    EXPECT_EQ(linhas[1].value("MOTIVO_REJEICAO").toString(), "");
    EXPECT_EQ(linhas[2].value("MOTIVO_REJEICAO").toString(),
              QString::fromUtf8("Dias vencidos superior ao prazo de devolução"));
    EXPECT_DOUBLE_EQ(linhas[0].value("VALOR_DESPESA").toDouble(), 3.50);
    EXPECT_EQ(linhas[0].value("SEQUENCIAL_TITULO_RECEBER").toLongLong(), 3001);
}

TEST_P(RetornoFibra, CitibankTituloComoVemEMotivosPorOcorrencia) {
    banco(745, "citibank");
    DetalheAntigo liquidado;
    liquidado.banco = 745;
    // The texts follow the order of the codes in the field, 02 before 01, not their numeric order.
    liquidado.motivos = "0201";
    DetalheAntigo rejeitado = liquidado;
    rejeitado.ocorrencia = "03";
    // 09 is known under 03 and 99 is not, so the expected text ends in a separator with nothing
    // after it.
    rejeitado.motivos = "0999";
    rejeitado.sequencia = "000003";
    // A type 7 detail of a title that does not exist, on the secured account.
    DetalheAntigo sete = liquidado;
    sete.tipo = "7";
    sete.ocorrencia = "10";
    sete.motivos = "14";
    sete.seuNumero = "0000000041000000000009999";
    sete.sequencia = "000004";
    const auto linhas = importaLinhas({liquidado.texto(), rejeitado.texto(), sete.texto()});
    ASSERT_EQ(linhas.size(), 3u);
    EXPECT_EQ(linhas[0].value("MOTIVO_REJEICAO").toString(), "Por conta, Por saldo");
    EXPECT_EQ(linhas[1].value("MOTIVO_REJEICAO").toString(),
              QString::fromUtf8("Nosso Número duplicado, "));
    EXPECT_EQ(linhas[2].value("MOTIVO_REJEICAO").toString(), "Protestado");
    EXPECT_EQ(linhas[0].value("SEQUENCIAL_TITULO_RECEBER").toLongLong(), 3001);
    // No title 9999 was inserted, yet the key from the record is stored as it came, without being
    // checked against the ledger.
    EXPECT_EQ(linhas[2].value("SEQUENCIAL_TITULO_RECEBER").toLongLong(), 9999);
    EXPECT_EQ(linhas[0].value("SEQUENCIAL_CONTA_CORRENTE").toLongLong(), 40);
    EXPECT_EQ(linhas[2].value("SEQUENCIAL_CONTA_CORRENTE").toLongLong(), 41);
    // Credit date: 296-301, or the occurrence date for secured billing.
    EXPECT_EQ(linhas[0].value("DATA_CREDITO").toDate(), QDate(2025, 1, 16));
    EXPECT_EQ(linhas[2].value("DATA_CREDITO").toDate(), QDate(2025, 1, 15));
    EXPECT_DOUBLE_EQ(linhas[0].value("CODIGO_EMPRESA_BANCO").toDouble(), 4567890);
    // Both amounts add up: 2.50 at 176 and 1.00 at 189.
    EXPECT_DOUBLE_EQ(linhas[0].value("VALOR_DESPESA").toDouble(), 3.50);
}

TEST_P(RetornoFibra, PineEUnibancoUmaTabelaParaTodaOcorrencia) {
    banco(643, "pine");
    DetalheAntigo pine;
    pine.banco = 643;
    // Code 06 describes a settlement, yet it is expected here under occurrence 02: the text
    // depends on the code, not on the occurrence.
    pine.ocorrencia = "02";
    pine.motivos = "06";
    DetalheAntigo desconhecido = pine;
    desconhecido.motivos = "4506";
    desconhecido.sequencia = "000003";
    DetalheAntigo caucionada = pine;
    // Same title key with account 41 in place of 40, so the secured account is what changes the
    // credit date from the 16th to the 15th.
    caucionada.seuNumero = "0000000041000000000003001";
    caucionada.sequencia = "000004";
    auto linhas = importaLinhas({pine.texto(), desconhecido.texto(), caucionada.texto()});
    ASSERT_EQ(linhas.size(), 3u);
    EXPECT_EQ(linhas[0].value("MOTIVO_REJEICAO").toString(), QString::fromUtf8("LIQUIDAÇÃO NORMAL"));
    // An unknown first code leaves the text empty: no separator before the next one.
    EXPECT_EQ(linhas[1].value("MOTIVO_REJEICAO").toString(), QString::fromUtf8("LIQUIDAÇÃO NORMAL"));
    EXPECT_EQ(linhas[0].value("SEU_NUMERO").toString(), "SEU0000001");
    // The layout leaves DATA_CREDITO unset for Pine, so this value from 386-391 is put there by
    // the import step.
    EXPECT_EQ(linhas[0].value("DATA_CREDITO").toDate(), QDate(2025, 1, 16));
    EXPECT_EQ(linhas[2].value("DATA_CREDITO").toDate(), QDate(2025, 1, 15));
    EXPECT_DOUBLE_EQ(linhas[0].value("VALOR_DESPESA").toDouble(), 1.00);

    // Switches the same bank row to the Unibanco importer, since another banco() call would repeat
    // the fixed ids. The 409 set on the details below just picks their positions; the ledger bank
    // remains 643.
    executa("UPDATE KORVA_FIN.BANCO SET RETORNO_COBRANCA_ELETRONICA = "
            "'ex_importa_retorno_cobranca_unibanco' WHERE CODIGO_BANCO = 643");
    DetalheAntigo uni;
    uni.banco = 409;
    uni.ocorrencia = "03";
    uni.motivos = "0508";
    DetalheAntigo semTexto = uni;
    // A code missing from the table, with no other beside it, leaves the reason empty but the line
    // is still stored.
    semTexto.motivos = "77";
    semTexto.sequencia = "000003";
    linhas = importaLinhas({uni.texto(), semTexto.texto()});
    ASSERT_EQ(linhas.size(), 2u);
    EXPECT_EQ(linhas[0].value("MOTIVO_REJEICAO").toString(),
              QString::fromUtf8(
                  "Tipo de transação / código do movimento inválido, Nosso número inválido"));
    EXPECT_EQ(linhas[1].value("MOTIVO_REJEICAO").toString(), "");
    // The Unibanco record has no credit date written, so the occurrence date is expected here.
    EXPECT_EQ(linhas[0].value("DATA_CREDITO").toDate(), QDate(2025, 1, 15));
    EXPECT_TRUE(linhas[0].value("CODIGO_EMPRESA_BANCO").isNull());
}

// Gives the TEST_P cases of this fixture the parameters they run with; a case added to the fixture
// needs no further registration.
INSTANCIA_BACKENDS(RetornoFibra);
