// Returns of the smaller banks (Banestes, Industrial do Brasil, Paulista, Rendimento, Sofisa in
// two versions, Prosper, Cruzeiro do Sul, BIC, Voiter, Indusval, Rural): details built at each
// bank's positions by one builder, read without a database, then imported through the names
// their accounts store, a table of cases per bank.
#include <gtest/gtest.h>

#include <QDate>
#include <QSqlRecord>
#include <stdexcept>
#include <vector>

#include "comum/registros_retorno.h"
#include "frame/consulta.h"
#include "frame/cp1252.h"
#include "frame/mensagem.h"
#include "retorno/importa_retorno_pequenos_bancos.h"
#include "retorno/leiaute_retorno.h"
#include "retorno_teste.h"

using namespace cobranca;

namespace {

// The rule by which a bank's DATA_CREDITO is expected to be filled. The builder of details never
// looks at it: detalhe() writes a credit date wherever the bank has a position for one, and
// CasosPorBanco uses this value to work out which date must have been stored.
enum class Credito {
    // Goes with a nonzero credito in the table; the two rules below go with 0, as no date is then
    // written for the reader to take.
    Arquivo,       // the date at the bank's credit positions
    Ocorrencia,    // the occurrence date
    // On another occurrence the stored credit date is expected to be null, not the occurrence
    // date.
    SoLiquidacao,  // the occurrence date for 06, 07 and 08 only
};

// Where a bank's detail keeps each value, as the bank's table gives it; 0 where it has none.
struct Banco {
    // Unique in the table and so the key for banco(). SetUp also appends it to
    // "ex_importa_retorno_cobranca_" to form the importer name stored in the account.
    const char* importador;
    // A function to call, not a layout held here; tests that read without a database pass its
    // result to AnalisaRetorno.
    const LeiauteRetorno& (*leiaute)();
    // Not unique: both Sofisa rows have 637, and Voiter and Indusval share 653. Look a bank up by
    // importador, never by this number.
    int codigo;
    // Indusval has 0 here, so detalhe() writes no account key for it and the account has to be
    // found by nossoNumero.
    int conta, larguraConta;    // account key (start of seu número)
    // Unlike conta, this is written without a test for 0, so a new row must give a real position.
    int titulo, larguraTitulo;  // title key
    int seuNumero;              // SEU_NUMERO when read apart from the keys (10 positions)
    // Positions count from 1 and the number is padded with zeros to the width: "42" in Rural's 7
    // positions becomes "0000042", in Rendimento's 13 "0000000000042".
    int nossoNumero, larguraNossoNumero;
    int motivos;  // the reason field; 0: the occurrence field is the reason
    int credito;  // the credit date
    // Must agree with credito: a row marked Arquivo with credito 0 would expect a date that
    // detalhe() never wrote.
    Credito regraCredito;
    bool dataOperacao;    // DATA_OPERACAO copies DATA_MOVIMENTO
    bool outrasDespesas;  // 189-201 added to VALOR_DESPESA
    bool pagoComDespesa;  // VALOR_DESPESA added to VALOR_PAGO
};

// clang-format off
const Banco kBancos[] = {
    {"banestes",          LeiauteBanestes,         21,  38, 10, 48, 15, 0,   127, 8,  0,   0,   Credito::Ocorrencia,   false, false, false},
    {"industrial_brasil", LeiauteIndustrialBrasil, 604, 38, 10, 48, 15, 0,   127, 8,  87,  386, Credito::Arquivo,      false, false, false},
    {"paulista",          LeiautePaulista,         611, 38, 8,  46, 13, 0,   59,  11, 0,   296, Credito::Arquivo,      true,  false, false},
    {"rendimento",        LeiauteRendimento,       633, 38, 10, 48, 15, 0,   95,  13, 378, 386, Credito::Arquivo,      false, true,  false},
    {"sofisa",            LeiauteSofisa,           637, 38, 10, 48, 15, 0,   95,  13, 378, 386, Credito::Arquivo,      true,  false, false},
    {"sofisa_v2",         LeiauteSofisaV2,         637, 38, 10, 48, 15, 0,   95,  13, 378, 386, Credito::Arquivo,      true,  false, false},
    {"prosper",           LeiauteProsper,          638, 38, 10, 48, 15, 0,   63,  12, 378, 0,   Credito::Ocorrencia,   false, false, false},
    {"cruzeirodosul",     LeiauteCruzeiroDoSul,    229, 38, 10, 48, 15, 117, 63,  12, 378, 0,   Credito::SoLiquidacao, false, false, false},
    {"bic",               LeiauteBic,              320, 38, 10, 48, 15, 0,   127, 8,  135, 293, Credito::Arquivo,      false, true,  false},
    {"voiter",            LeiauteVoiter,           653, 38, 10, 48, 15, 117, 63,  8,  378, 296, Credito::Arquivo,      true,  false, true},
    {"indusval",          LeiauteIndusval,         653, 0,  0,  39, 24, 0,   63,  20, 334, 315, Credito::Arquivo,      false, false, false},
    {"rural",             LeiauteRural,            453, 38, 10, 48, 15, 0,   63,  7,  334, 296, Credito::Arquivo,      false, false, false},
};
// clang-format on

// What a test line says; detalhe() puts it where the bank keeps it.
struct Linha {
    // Defaults describe a plain settlement: type 1, occurrence 06, the first detail after the
    // header. A test changes just the values it is about.
    QString tipo = "1";
    // Zero is written as a key of zeros, not left blank. Tests that need a match in the ledger
    // start from PequenosBancos::linha(), which fills both keys.
    qint64 conta = 0;
    qint64 titulo = 0;
    QString nossoNumero = "1";
    QString ocorrencia = "06";
    // Day, month and two-digit year: 150125 is 15 January 2025. It differs from the credit date by
    // one day so that a test can tell which of the two was stored.
    QString data = "150125";
    QString motivos;
    QString credito = "160125";
    qint64 despesa = 250;  // cents
    // Written for every bank at 189, but expected in VALOR_DESPESA only where outrasDespesas is
    // set: 2.50 + 1.00 = 3.50. For the others its presence shows that it is not added.
    qint64 outras = 100;
    qint64 pago = 12000;
    // Starts at 2 because the header is record 1. Tests with several details must number them in
    // file order, as the checks pair stored rows with details by this number.
    int sequencia = 2;
    // Pairs of position and text, written over whatever the common fields put there, so they can
    // also replace a key or blank out a number.
    std::vector<std::pair<int, QString>> proprios;  // the bank's own fields
};

// Pads with zeros on the left but does not cut: 250 in 13 positions gives 0000000000250, while a
// value wider than its field stays whole and would run into the next one. Callers must pass values
// that fit.
QString digitos(qint64 v, int largura) {
    return QString::number(v).rightJustified(largura, u'0');
}

// Takes a position counted from 1, as bank tables do, and replaces exactly as many characters as
// it writes, so the record keeps its length. The check reports a field running past the end but
// does not stop the test.
void coloca(QString& r, int posicao, const QString& texto) {
    EXPECT_LE(posicao - 1 + texto.size(), r.size()) << texto.toStdString();
    r.replace(posicao - 1, texto.size(), texto);
}

// The one builder of these banks' details.
QString detalhe(const Banco& b, const Linha& l) {
    // Starts from blanks, so whatever is not written below reaches the reader as an empty field
    // rather than as zeros.
    QString r(400, u' ');
    coloca(r, 1, l.tipo);
    if (b.conta) coloca(r, b.conta, digitos(l.conta, b.larguraConta));
    coloca(r, b.titulo, digitos(l.titulo, b.larguraTitulo));
    // The same title key as above in 10 positions, so the two places agree unless a test overrides
    // one of them.
    if (b.seuNumero) coloca(r, b.seuNumero, digitos(l.titulo, 10));
    coloca(r, b.nossoNumero, l.nossoNumero.rightJustified(b.larguraNossoNumero, u'0'));
    coloca(r, 109, l.ocorrencia);
    coloca(r, 111, l.data);
    coloca(r, 176, digitos(l.despesa, 13));
    coloca(r, 189, digitos(l.outras, 13));
    coloca(r, 254, digitos(l.pago, 13));
    // Must come before the credit date. With reasons at 378 and credit at 386 there is room for 8
    // characters, four codes of two; a longer text would lose its tail to the date.
    if (b.motivos && !l.motivos.isEmpty()) coloca(r, b.motivos, l.motivos);
    if (b.credito) coloca(r, b.credito, l.credito);
    // Comes after the common fields so that a test's own values win.
    // CruzeiroDoSulBuscaOTituloPeloSeuNumero relies on this to put another title's key at 117.
    for (const auto& [posicao, texto] : l.proprios) coloca(r, posicao, texto);
    // Written last, so nothing in proprios can disturb the record number in 395-400.
    coloca(r, 395, digitos(l.sequencia, 6));
    return r;
}

QString cabecalho() {
    return teste::registro({{1, "02RETORNO01COBRANCA"}, {395, "000001"}});
}
// The number is fixed at 999999 however many details come before it, so one trailer serves files
// of any size.
QString trailer() {
    return teste::registro({{1, "9201"}, {395, "999999"}});
}

// Turns each record into Windows-1252, where a character takes one byte, so positions in the text
// stay positions in the file. Every record ends in CR LF, the last one included.
QByteArray bytes(const QStringList& linhas) {
    QByteArray b;
    for (const QString& l : linhas) b += paraCp1252(l) + "\r\n";
    return b;
}

// Returns the element of kBancos itself, not a copy. Callers subtract kBancos from its address to
// get the index from which keys are derived.
const Banco& banco(const char* importador) {
    for (const Banco& b : kBancos)
        if (qstrcmp(b.importador, importador) == 0) return b;
    // A mistyped name in a case table ends the test with that name in the message, instead of
    // going on with the wrong bank.
    throw std::logic_error(importador);
}

}  // namespace

// Each bank's own fields at their positions, read without a database.
TEST(LeituraPequenosBancos, CamposProprios) {
    // One field to check: what to write over the plain detail, the column to read and the value it
    // must have. With an empty proprios the value comes from the keys and numbers that detalhe()
    // writes by itself.
    struct Caso {
        const char* importador;
        std::vector<std::pair<int, QString>> proprios;
        const char* coluna;
        QVariant esperado;
    };
    // SEU_NUMERO without a place of its own is both keys joined: for Paulista, index 2, 8 digits
    // of 602 and 13 of 6002 give 000006020000000006002. Cruzeiro do Sul and Voiter read it at 117
    // instead, so they give only 10 digits of the title. Sofisa's two layouts differ at 63: the
    // first takes 8 of the 11 digits, the second all of them.
    const Caso casos[] = {
        {"sofisa", {{18, "00000000000000004321"}}, "IDENTIFICACAO_EMPRESA", qint64(4321)},
        // Twenty digits are no double: the digits themselves.
        {"sofisa", {{18, "12345678901234567890"}}, "IDENTIFICACAO_EMPRESA",
         QString("12345678901234567890")},
        {"sofisa", {{18, "00999999999999999999"}}, "IDENTIFICACAO_EMPRESA",
         QString("999999999999999999")},
        {"sofisa", {{63, "12345678901"}}, "NOSSO_NUMERO_CORRESPONDENTE", "12345678"},
        {"sofisa_v2", {{63, "12345678901"}}, "NOSSO_NUMERO_CORRESPONDENTE", "12345678901"},
        {"sofisa", {{108, "5"}}, "CARTEIRA_BANCO", qint64(5)},
        {"prosper", {{18, "000000077889"}}, "CODIGO_EMPRESA_BANCO", qint64(77889)},
        {"bic", {{18, "0000066778"}}, "CODIGO_EMPRESA_BANCO", qint64(66778)},
        {"indusval", {{18, "CEDENTE 0042"}}, "IDENTIFICACAO_EMPRESA", "CEDENTE 0042"},
        {"voiter", {{241, "0000000000750"}}, "VALOR_DESCONTO", 7.50},
        {"cruzeirodosul", {{38, "0000000607"}}, "SEU_NUMERO", "0000006007"},
        {"voiter", {{38, "0000000609"}}, "SEU_NUMERO", "0000006009"},
        {"paulista", {}, "SEU_NUMERO", "000006020000000006002"},
        {"banestes", {}, "SEU_NUMERO", "0000000600000000000006000"},
        {"industrial_brasil", {{127, "        "}}, "NOSSO_NUMERO", ""},
        {"rendimento", {}, "NOSSO_NUMERO", "0000000000042"},
        {"rural", {}, "NOSSO_NUMERO", "0000042"},
        {"indusval", {}, "NOSSO_NUMERO", "00000000000000000042"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.importador) + " " + c.coluna);
        const Banco& b = banco(c.importador);
        Linha l;
        // The index sets the keys, so each bank has different ones: Cruzeiro do Sul, at 7, gets
        // account 607 and title 6007. The expected texts above contain these numbers, so
        // reordering kBancos or inserting a row before its end changes them.
        const qint64 indice = &b - kBancos;
        l.conta = 600 + indice;
        l.titulo = 6000 + indice;
        l.nossoNumero = "42";
        l.proprios = c.proprios;
        const ArquivoLido lido = AnalisaRetorno(b.leiaute(), bytes({cabecalho(), detalhe(b, l), trailer()}));
        ASSERT_TRUE(lido.recusa.isEmpty()) << lido.recusa.toStdString();
        // Must stop the test here on a mismatch, as the checks below index the first line.
        ASSERT_EQ(lido.linhas.size(), 1u);
        EXPECT_EQ(lido.linhas[0].valor(c.coluna), c.esperado);
        // Checked in each case to show that the overriding text did not disturb the common fields
        // around it.
        EXPECT_EQ(lido.linhas[0].valor("CODIGO_OCORRENCIA").toInt(), 6);
        EXPECT_EQ(lido.linhas[0].valor("LINHA").toInt(), 2);
    }
}

// Sofisa and BIC read records of type 7 and 8 as details; other banks skip them.
// Rendimento numbers its records from 395 to the end of the record, up to nine positions: a
// record of up to 403 positions is of its own width.
TEST(LeituraPequenosBancos, RendimentoLinhaAteNovePosicoes) {
    const Banco& b = banco("rendimento");
    // The detail's own 400 positions end in 000002, and the extra digits continue that number: "3"
    // makes 0000023, read as 23, and "345" makes 000002345, read as 2345. A fourth digit makes the
    // record 404 wide and it is dropped. In the last case the blanks count because an X follows
    // them: 400 + 7 = 407.
    const struct {
        const char* alem;   // what follows position 400 of the detail
        qint64 linha;       // 0: dropped
        const char* motivo;
    } casos[] = {
        {"", 2, nullptr},
        {"3", 23, nullptr},
        {"345", 2345, nullptr},
        {"345          ", 2345, nullptr},  // blanks past the width are padding
        {"3456", 0, "registro com 404 posições; o leiaute tem 403."},
        {"345   X", 0, "registro com 407 posições; o leiaute tem 403."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.alem);
        const QString d = detalhe(b, Linha{}) + QString::fromLatin1(c.alem);
        // A second, ordinary detail after the one under test: it must be read with number 3 in
        // every case, which shows that dropping a record does not stop the reading of the next.
        Linha outra;
        outra.sequencia = 3;
        const ArquivoLido lido =
            AnalisaRetorno(b.leiaute(), bytes({cabecalho(), d, detalhe(b, outra), trailer()}));
        ASSERT_TRUE(lido.recusa.isEmpty()) << lido.recusa.toStdString();
        ASSERT_FALSE(lido.linhas.empty());
        EXPECT_EQ(lido.linhas.back().valor("LINHA"), QVariant(qint64(3)));
        // The motivo of the cases that are read is null, so it may be used only in the other
        // branch.
        if (c.linha) {
            ASSERT_EQ(lido.linhas.size(), 2u);
            EXPECT_EQ(lido.linhas[0].valor("LINHA"), QVariant(c.linha));
            EXPECT_TRUE(lido.descartadas.isEmpty());
        } else {
            EXPECT_EQ(lido.linhas.size(), 1u);
            ASSERT_EQ(lido.descartadas.size(), 1);
            // The dropped record is reported as 2, its place in the file after the header, and not
            // as the long number made by the extra digits.
            EXPECT_EQ(lido.descartadas[0].linha, 2);
            EXPECT_EQ(lido.descartadas[0].motivo, QString::fromUtf8(c.motivo));
        }
    }
}

TEST(LeituraPequenosBancos, TiposSeteEOitoSoDeSofisaEBic) {
    for (const Banco& b : kBancos) {
        SCOPED_TRACE(b.importador);
        const QString nome = QString::fromLatin1(b.importador);
        // The prefix covers both Sofisa layouts.
        const bool le = nome.startsWith("sofisa") || nome == "bic";
        QStringList linhas{cabecalho()};
        for (const char* tipo : {"1", "7", "8"}) {
            Linha l;
            l.tipo = tipo;
            // The list already holds the header, so its size plus one numbers the details 2, 3 and
            // 4.
            l.sequencia = static_cast<int>(linhas.size()) + 1;
            linhas << detalhe(b, l);
        }
        const ArquivoLido lido = AnalisaRetorno(b.leiaute(), bytes(linhas << trailer()));
        ASSERT_TRUE(lido.recusa.isEmpty()) << lido.recusa.toStdString();
        EXPECT_EQ(lido.linhas.size(), le ? 3u : 1u);
        // A type the bank does not read is passed over in silence; it must not appear among the
        // discarded records, which are the ones reported to the user.
        EXPECT_TRUE(lido.descartadas.isEmpty());
    }
}

TEST(MotivosPequenosBancos, TabelasComoOBancoAsDa) {
    // One lookup: a table, the occurrence, the code as it stands in the file and the exact text
    // expected. An empty text means that the table has nothing for that pair.
    struct Caso {
        const TabelaMotivos& tabela;
        int ocorrencia;
        const char* campo;
        const char* texto;
    };
    // The occurrence counts as well as the code: Voiter's 67 has a text under 3 and none under 6.
    // The editions are told apart by codes such as AE, which Rendimento describes and Sofisa does
    // not. Texts are compared character by character, so a blank at the end matters: the first
    // edition's text for 42 has one and Rendimento's has not.
    const Caso casos[] = {
        {MotivosCorrespondente(), 3, "42", "Título já existente em nossos registros. Nosso número não aceito "},
        {MotivosCorrespondente(), 3, "DJ", "Estado do sacador/avalista inválido ou n informado"},
        {MotivosCorrespondente(), 15, "08", "Solicitação de baixa para título em float"},
        {MotivosCorrespondente(), 16, "99", "Ocorrência desconhecida na remessa"},
        {MotivosCorrespondente(), 3, "51", ""},
        {MotivosCorrespondente(), 6, "03", ""},
        {MotivosCorrespondenteRendimento(), 3, "42", "Título já existente em nossos registros. Nosso número não aceito"},
        {MotivosCorrespondenteRendimento(), 3, "46", "Título enviado fora da faixa de Nosso Número, estipulada para o cliente."},
        {MotivosCorrespondenteRendimento(), 3, "EB", "HSBC não aceita endereço de sacado com mais de 38 caracteres"},
        {MotivosCorrespondenteRendimento(), 3, "AE", "Título não possui abatimento"},
        {MotivosCorrespondenteRendimento(), 16, "40", "Instrução recusada - Reprovado no Represamento para Análise"},
        {MotivosCorrespondenteSofisa(), 3, "36", "Valor de permanência não numérico "},
        {MotivosCorrespondenteSofisa(), 3, "60", "CGC/CPF do sacado inválido - título recusado"},
        {MotivosCorrespondenteSofisa(), 3, "AE", ""},
        {MotivosCorrespondenteSofisa(), 3, "DJ", ""},
        {MotivosCorrespondenteSofisa(), 3, "CH", "Título em espera - em análise pelo banco"},
        {MotivosCorrespondenteSofisa(), 3, "DM", ""},
        {MotivosCorrespondenteSofisa(), 15, "05", "Solicitação de baixa para título já baixado ou liquidado"},
        {MotivosPaulista(), 0, "90", "Abatimento Maior que Valor do Título"},
        {MotivosPaulista(), 0, "33", "Unidade da Federação Inválida"},
        {MotivosPaulista(), 0, "31", ""},
        {MotivosBic(), 0, "19", "CEP não cobrado Banco Correspondente"},
        {MotivosVoiter(), 3, "67", "Valor de abatimento invalido"},
        {MotivosVoiter(), 6, "67", ""},
        {MotivosIndusval(), 0, "81", "Movimentac?o para Titulo Baixado"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(c.tabela.descreve(c.ocorrencia, QString::fromLatin1(c.campo)),
                  QString::fromUtf8(c.texto))
            << c.ocorrencia << "/" << c.campo;
    // The editions hold the first one's entries less those taken out, plus those added.
    EXPECT_EQ(MotivosCorrespondente().quantidade(), 80);
    // The totals catch an entry gained or lost that the sampled cases do not touch. Against the
    // first edition's 80, this one has seven more on balance and Sofisa's fourteen fewer.
    EXPECT_EQ(MotivosCorrespondenteRendimento().quantidade(), 87);
    EXPECT_EQ(MotivosCorrespondenteSofisa().quantidade(), 66);
    EXPECT_EQ(MotivosPaulista().quantidade(), 60);
    // A number without a description gives an empty text, not an error.
    EXPECT_EQ(MotivoRural(24), QString());
    EXPECT_EQ(MotivoRural(61), QString::fromUtf8("DEPOSITÁRIA NÃO CADASTRADA"));
}

// A ledger for the twelve importers: bank rows naming the first importer of each bank, and per
// importer an account (key 600 + i, number 60001 + i) whose own importer name selects it and
// a title (key 6000 + i, 120.00) of that account; BIC also has a secured-billing account.
class PequenosBancos : public teste::RetornoTeste {
  protected:
    void SetUp() override {
        // The base fixture has to be ready before any insert below can run.
        RetornoTeste::SetUp();
        // Ten rows serve twelve importers. For 637 the row names sofisa, so sofisa_v2 is reached
        // only through the name in its account, and likewise indusval under 653. The PB prefix and
        // RET extension are what the default file name in importaLinhas() satisfies.
        executa(
            "INSERT INTO KORVA_FIN.BANCO (CODIGO_BANCO, NOME, RETORNO_COBRANCA_ELETRONICA, "
            "PREFIXO_RETORNO, EXTENSAO_RETORNO) VALUES "
            "(21, 'BANESTES', 'ex_importa_retorno_cobranca_banestes', 'PB', 'RET'), "
            "(604, 'INDUSTRIAL', 'ex_importa_retorno_cobranca_industrial_brasil', 'PB', 'RET'), "
            "(611, 'PAULISTA', 'ex_importa_retorno_cobranca_paulista', 'PB', 'RET'), "
            "(633, 'RENDIMENTO', 'ex_importa_retorno_cobranca_rendimento', 'PB', 'RET'), "
            "(637, 'SOFISA', 'ex_importa_retorno_cobranca_sofisa', 'PB', 'RET'), "
            "(638, 'PROSPER', 'ex_importa_retorno_cobranca_prosper', 'PB', 'RET'), "
            "(229, 'CRUZEIRO', 'ex_importa_retorno_cobranca_cruzeirodosul', 'PB', 'RET'), "
            "(320, 'BIC', 'ex_importa_retorno_cobranca_bic', 'PB', 'RET'), "
            "(653, 'VOITER', 'ex_importa_retorno_cobranca_voiter', 'PB', 'RET'), "
            "(453, 'RURAL', 'ex_importa_retorno_cobranca_rural', 'PB', 'RET')");
        int i = 0;
        for (const Banco& b : kBancos) {
            // Each account gets a branch with the same key as itself, which is how the account is
            // tied to its bank's code.
            executa(QString("INSERT INTO KORVA_FIN.AGENCIA (SEQUENCIAL_AGENCIA, CODIGO_BANCO, "
                            "CODIGO_AGENCIA, DIGITO) VALUES (%1, %2, %3, '0')")
                        .arg(600 + i)
                        .arg(b.codigo)
                        .arg(100 + i));
            // %1 fills both the account's and the branch's key, and %3 both the account's name and
            // the end of its importer name. VALIDA_PREFIXO_EXT_RETORNO is 1, so the file name is
            // checked for these accounts.
            executa(QString("INSERT INTO KORVA_FIN.CONTA_CORRENTE (SEQUENCIAL_CONTA_CORRENTE, "
                            "CODIGO_EMPRESA, SEQUENCIAL_AGENCIA, NUMERO_CONTA, DIGITO, NOME, "
                            "ATIVA, COBRANCA_CAUCIONADA, VALIDA_PREFIXO_EXT_RETORNO, "
                            "RETORNO_COBRANCA_ELETRONICA) VALUES (%1, 1, %1, %2, '0', '%3', 'S', "
                            "0, 1, 'ex_importa_retorno_cobranca_%3')")
                        .arg(600 + i)
                        .arg(60001 + i)
                        .arg(b.importador));
            // Due on 20 January 2025 with bank number 7000 + i. That number gives a second way to
            // reach the title when the key in the line is zero.
            executa(QString("INSERT INTO KORVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, "
                            "CODIGO_EMPRESA, NUMERO_TITULO, DATA_VENCIMENTO, VALOR, "
                            "ID_ESPECIE_COBRANCA, CODIGO_BANCO, SEQUENCIAL_CONTA_CORRENTE, "
                            "NUMERO_TITULO_BANCO) VALUES (%1, 1, 'NF%1', '2025-01-20', 120.00, 1, "
                            "%2, %3, '%4')")
                        .arg(6000 + i)
                        .arg(b.codigo)
                        .arg(600 + i)
                        .arg(7000 + i));
            // Only occurrence 6 is registered as an instruction. The NOT EXISTS condition keeps
            // the second importer of a shared code from adding another: sofisa inserts the row for
            // 637, and sofisa_v2 then inserts nothing.
            executa(QString("INSERT INTO KORVA_FIN.INSTRUCAO_BANCO (ID_INSTRUCAO_BANCO, "
                            "CODIGO_BANCO, CODIGO_INSTRUCAO, CODIGO_INSTRUCAO_COBRANCA) "
                            "SELECT %1, %2, 6, 60 WHERE NOT EXISTS (SELECT 1 FROM "
                            "KORVA_FIN.INSTRUCAO_BANCO WHERE CODIGO_BANCO = %2)")
                        .arg(600 + i)
                        .arg(b.codigo));
            ++i;
        }
        // Hangs from branch 608, BIC's, as BIC is at index 8 of kBancos. It has no importer name
        // of its own, so its lines are imported through BIC's ordinary account.
        executa(
            "INSERT INTO KORVA_FIN.CONTA_CORRENTE (SEQUENCIAL_CONTA_CORRENTE, CODIGO_EMPRESA, "
            "SEQUENCIAL_AGENCIA, NUMERO_CONTA, DIGITO, NOME, ATIVA, COBRANCA_CAUCIONADA, "
            "VALIDA_PREFIXO_EXT_RETORNO) VALUES (650, 1, 608, 69999, '0', 'BIC CAUCIONADA', 'S', "
            "1, 0)");
        // A second title of Cruzeiro do Sul, and Sofisa's portfolio 5 settling into account 10.
        executa(
            "INSERT INTO KORVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, "
            "NUMERO_TITULO, DATA_VENCIMENTO, VALOR, ID_ESPECIE_COBRANCA, CODIGO_BANCO, "
            "SEQUENCIAL_CONTA_CORRENTE, NUMERO_TITULO_BANCO) VALUES "
            "(6100, 1, 'NF6100', '2025-01-05', 80.00, 1, 229, 607, '9100')");
        // Applies to account 604 and portfolio 5 together, so other portfolios of Sofisa and the
        // account of sofisa_v2, 605, keep settling into themselves.
        executa(
            "INSERT INTO KORVA_FIN.CONTA_CORRENTE_RETORNO (ID_CONTA_CORRENTE_RETORNO, "
            "SEQUENCIAL_CONTA_CORRENTE, CARTEIRA_BANCO, SEQUENCIAL_CONTA_LIQUIDACAO, "
            "CODIGO_TIPO_BAIXA, CODIGO_HISTORICO) VALUES (600, 604, 5, 10, 9, 19)");
    }

    // Works only for a reference into kBancos, such as banco() or a loop by reference gives. The
    // address of a copy would yield a meaningless index.
    static int indice(const Banco& b) { return static_cast<int>(&b - kBancos); }

    // A line of the bank's account and title.
    static Linha linha(const Banco& b) {
        // Record number 2, occurrence 06 and the dates stay at their defaults. The keys follow the
        // same sums as SetUp: for BIC, index 8, account 608, title 6008 and bank number 7008.
        Linha l;
        l.conta = 600 + indice(b);
        l.titulo = 6000 + indice(b);
        l.nossoNumero = QString::number(7000 + indice(b));
        // Indusval finds the account by its nosso número read as a number.
        if (qstrcmp(b.importador, "indusval") == 0) l.nossoNumero = QString::number(60001 + indice(b));
        return l;
    }

    // Registers a return for the bank's account and imports the lines through its name.
    bool importaLinhas(const Banco& b, const QStringList& detalhes, int layout = 1,
                       const QString& nome = "PB150101.RET") {
        // A new return is registered on each call, so a test may import several times and still
        // find only the latest rows through linhasGravadas(). Layout item 1 is the one that reads
        // these 400-position files.
        novoRetorno(b.codigo, 60001 + indice(b));
        return importa(arquivo(nome, QStringList{cabecalho()} + detalhes + QStringList{trailer()}),
                       layout);
    }

    // Reads back what the latest import staged. Call it only after importaLinhas(), since the
    // return's number comes from that import.
    std::vector<QSqlRecord> linhasGravadas() {
        Consulta q(
            "SELECT * FROM KORVA_FIN.ARQUIVO_RETORNO WHERE SEQUENCIAL_RETORNO = :r "
            "ORDER BY LINHA, ID_ARQUIVO_RETORNO");
        // Rows come in record order, with the key settling ties, so that row i is the i-th detail
        // staged; the tests index by it.
        q.bind("r", importacao->SequencialRetorno()).executa();
        std::vector<QSqlRecord> r;
        while (q.proxima()) r.push_back(q.registro());
        return r;
    }
};

// Per bank: a settlement, an entry, a refusal with its reasons, a code the bank does not
// describe, and a line cut short, which is reported and not staged.
TEST_P(PequenosBancos, CasosPorBanco) {
    // An occurrence with its reason field, and the text that must be stored in MOTIVO_REJEICAO for
    // the two together.
    struct Caso {
        const char* ocorrencia;
        const char* motivos;
        const char* texto;
    };
    struct Tabela {
        const char* importador;
        std::vector<Caso> casos;  // settlement, entry, refusal, unknown code
    };
    // Reasons are codes of two characters whose texts are joined by a comma and a blank. A code
    // without a text keeps its place: Sofisa's 25AE36 stores two texts with an empty one between.
    // Banestes and Paulista have no reason field, so the occurrence itself is described, as
    // Paulista's 60. Rural marks its reasons with ones in a row of zeros: two ones give two texts.
    // BIC describes a reason even on a settlement.
    const Tabela tabelas[] = {
        {"banestes",
         {{"06", "", ""},
          {"02", "", ""},
          {"03", "", "CEP inválido - Não temos cobrador - Cobrador não Localizado"},
          {"99", "", ""}}},
        {"industrial_brasil",
         {{"06", "", ""},
          {"02", "", ""},
          {"03", "AE", "Título não possui abatimento"},
          {"03", "ZZ", ""}}},
        {"paulista",
         {{"06", "", ""},
          {"02", "", ""},
          {"60", "", "Contrato Proibido para esta Carteira"},
          {"10", "", ""}}},
        {"rendimento",
         {{"06", "", ""},
          {"02", "", ""},
          {"03", "AE42",
           "Título não possui abatimento, Título já existente em nossos registros. Nosso número "
           "não aceito"},
          {"03", "ZZ", ""}}},
        {"sofisa",
         {{"06", "", ""},
          {"02", "", ""},
          {"03", "25AE36",
           "CGC ou CPF do sacado inválido (aceito com restrições), , Valor de permanência não "
           "numérico "},
          {"03", "AE", ""}}},
        {"sofisa_v2",
         {{"06", "", ""},
          {"02", "", ""},
          {"03", "46", "Título enviado fora da faixa de Nosso Número, estipulada para o cliente."},
          {"03", "CJ", ""}}},
        {"prosper",
         {{"06", "0102", ""}, {"02", "", ""}, {"03", "0102", "-, -"}, {"03", "", ""}}},
        {"cruzeirodosul",
         {{"06", "", ""}, {"02", "", ""}, {"03", "0102", ""}, {"99", "", ""}}},
        {"bic",
         {{"06", "99", "Título rejeitado pelo banco"},
          {"02", "", ""},
          {"03", "15", "Título duplicado"},
          {"03", "77", ""}}},
        {"voiter",
         {{"06", "55", ""},
          {"02", "", ""},
          {"03", "5571", "CEP irregular, Instrução inválida"},
          {"03", "99", ""}}},
        {"indusval",
         {{"06", "", ""},
          {"02", "51", "Ocorrencia Aceita"},
          {"03", "63", "Data de Emiss?o Invalida"},
          {"03", "50", ""}}},
        {"rural",
         {{"06", "", ""},
          {"02", "", ""},
          {"03", "1000000000000000000100000", "CÓDIGO MOEDA INVÁLIDO, FALTA VENCIMENTO DESCONTO"},
          {"03", "000000000000000000000001", ""}}},
    };
    // A bank added to kBancos without cases here fails at once instead of going untested.
    ASSERT_EQ(std::size(tabelas), std::size(kBancos));
    for (const Tabela& t : tabelas) {
        const Banco& b = banco(t.importador);
        SCOPED_TRACE(t.importador);
        // All of a bank's cases travel in one file, so they also show that no line affects the
        // next.
        QStringList detalhes;
        int sequencia = 2;
        for (const Caso& c : t.casos) {
            Linha l = linha(b);
            l.ocorrencia = c.ocorrencia;
            l.motivos = c.motivos;
            l.sequencia = sequencia++;
            detalhes << detalhe(b, l);
        }
        Linha curta = linha(b);
        curta.sequencia = sequencia;
        // Cutting at 300 removes the record number in 395-400, so the number reported below can
        // only come from the place in the file. With four cases numbered 2 to 5, it is 6.
        detalhes << detalhe(b, curta).left(300);
        ASSERT_TRUE(importaLinhas(b, detalhes));

        const auto& descartadas = importacao->LinhasDescartadas();
        ASSERT_EQ(descartadas.size(), 1);
        EXPECT_EQ(descartadas[0].linha, sequencia);
        EXPECT_TRUE(descartadas[0].motivo.contains("300 posições")) << descartadas[0].motivo.toStdString();

        const auto linhas = linhasGravadas();
        // Guards the loop, which pairs row i with case i. The short line must be absent, or the
        // sizes would differ.
        ASSERT_EQ(linhas.size(), t.casos.size());
        const QDate ocorrencia(2025, 1, 15), credito(2025, 1, 16);
        for (size_t i = 0; i < linhas.size(); ++i) {
            const QSqlRecord& r = linhas[i];
            const Caso& c = t.casos[i];
            SCOPED_TRACE(std::string(c.ocorrencia) + "/" + c.motivos);
            const int codigo = QString(c.ocorrencia).toInt();
            // Rows start at 0 and details at record 2, hence the difference of two.
            EXPECT_EQ(r.value("LINHA").toInt(), static_cast<int>(i) + 2);
            EXPECT_EQ(r.value("CODIGO_OCORRENCIA").toInt(), codigo);
            EXPECT_EQ(r.value("SEQUENCIAL_TITULO_RECEBER").toLongLong(), 6000 + indice(b));
            EXPECT_EQ(r.value("SEQUENCIAL_CONTA_CORRENTE").toLongLong(), 600 + indice(b));
            // The original account equals the settlement account here, because none of these lines
            // is redirected to another. SofisaCarteiraNaBuscaDaConta has lines where the two
            // differ.
            EXPECT_EQ(r.value("SEQUENCIAL_CONTA_ORIGINAL").toLongLong(), 600 + indice(b));
            // The title's data need the occurrence in the bank's instructions: only 06 is.
            if (codigo == 6) {
                EXPECT_EQ(r.value("NUMERO_TITULO").toString(), QString("NF%1").arg(6000 + indice(b)));
            }
            EXPECT_EQ(r.value("MOTIVO_REJEICAO").toString(), QString::fromUtf8(c.texto));
            EXPECT_EQ(r.value("DATA_MOVIMENTO").toDate(), ocorrencia);
            // A null column turns into an invalid date, which equals QDate(), so banks that do not
            // copy the date are checked for having stored nothing.
            EXPECT_EQ(r.value("DATA_OPERACAO").toDate(), b.dataOperacao ? ocorrencia : QDate());
            // Begins with the date from the file, 16 January. Banestes and Prosper expect the 15th
            // on every line. Cruzeiro do Sul expects it on 06 only and null on 02, 03 and 99;
            // testing for 6 is enough, since its cases have no 07 or 08.
            QDate esperado = credito;
            if (b.regraCredito == Credito::Ocorrencia) esperado = ocorrencia;
            if (b.regraCredito == Credito::SoLiquidacao) esperado = codigo == 6 ? ocorrencia : QDate();
            EXPECT_EQ(r.value("DATA_CREDITO").toDate(), esperado);
            const double despesa = b.outrasDespesas ? 3.50 : 2.50;
            EXPECT_DOUBLE_EQ(r.value("VALOR_DESPESA").toDouble(), despesa);
            // Amounts are in cents in the file: 12000 is 120.00, and for Voiter the 2.50 of
            // expense brings it to 122.50.
            EXPECT_DOUBLE_EQ(r.value("VALOR_PAGO").toDouble(), b.pagoComDespesa ? 122.50 : 120.00);
            EXPECT_EQ(r.value("EXECUTA_RET_INSTRUCAO").toInt(), 1);
            // Of the occurrences in these tables, only the settlement moves the bank account;
            // entries, refusals and unknown codes are still staged and flagged for their
            // instruction.
            EXPECT_EQ(r.value("EXECUTA_MOV_BANCARIO").toInt(), codigo == 6 ? 1 : 0);
        }
    }
}

TEST_P(PequenosBancos, IndustrialDoBrasilTentaONossoNumeroDoCorrespondente) {
    const Banco& b = banco("industrial_brasil");
    Linha semChave = linha(b);
    // A zero key forces the lookup by bank number, and as that number matches nothing too, only
    // the one at 63 is left.
    semChave.titulo = 0;
    semChave.nossoNumero = "99999999";  // no title has it
    // Title 6001 has 7001 as its bank number, so it is found although the file pads the number to
    // ten digits.
    semChave.proprios = {{63, "0000007001"}};
    Linha nenhum = semChave;
    nenhum.proprios = {{63, "0000008888"}};
    nenhum.sequencia = 3;
    ASSERT_TRUE(importaLinhas(b, {detalhe(b, semChave), detalhe(b, nenhum)}));
    const auto linhas = linhasGravadas();
    ASSERT_EQ(linhas.size(), 2u);
    EXPECT_EQ(linhas[0].value("SEQUENCIAL_TITULO_RECEBER").toLongLong(), 6001);
    EXPECT_EQ(linhas[0].value("NOSSO_NUMERO").toString(), "0000007001");
    EXPECT_EQ(linhas[1].value("SEQUENCIAL_TITULO_RECEBER").toLongLong(), 0);
    // The correspondent's number is stored, with its zeros, even when it finds no title either;
    // the line is kept with title 0.
    EXPECT_EQ(linhas[1].value("NOSSO_NUMERO").toString(), "0000008888");
}

TEST_P(PequenosBancos, BanestesSemDataDeOcorrenciaSemCredito) {
    const Banco& b = banco("banestes");
    Linha l = linha(b);
    // Six zeros stand for no date. Banestes takes its credit date from the occurrence date, so
    // both columns must stay null.
    l.data = "000000";
    l.ocorrencia = "02";  // a settlement without its date is not staged
    ASSERT_TRUE(importaLinhas(b, {detalhe(b, l)}));
    const auto linhas = linhasGravadas();
    ASSERT_EQ(linhas.size(), 1u);
    EXPECT_TRUE(linhas[0].value("DATA_MOVIMENTO").isNull());
    EXPECT_TRUE(linhas[0].value("DATA_CREDITO").isNull());
}

// The title's data come from the key in seu número (117-126), the line's title from 48-62.
TEST_P(PequenosBancos, CruzeiroDoSulBuscaOTituloPeloSeuNumero) {
    const Banco& b = banco("cruzeirodosul");
    Linha l = linha(b);
    // Replaces the 6007 that detalhe() wrote there with the second title's key, while 48-62 still
    // holds 6007. The two sources now disagree, and the columns show which one fed each. The
    // occurrence stays 06 because the title's data are filled only for a registered instruction.
    l.proprios = {{117, "0000006100"}};
    ASSERT_TRUE(importaLinhas(b, {detalhe(b, l)}));
    const auto linhas = linhasGravadas();
    ASSERT_EQ(linhas.size(), 1u);
    EXPECT_EQ(linhas[0].value("SEQUENCIAL_TITULO_RECEBER").toLongLong(), 6007);
    EXPECT_EQ(linhas[0].value("SEU_NUMERO").toString(), "0000006100");
    EXPECT_EQ(linhas[0].value("NUMERO_TITULO").toString(), "NF6100");
    // The second title falls due on the 5th and the first on the 20th, so the date also tells
    // which title was read.
    EXPECT_EQ(linhas[0].value("DATA_VENCIMENTO").toDate(), QDate(2025, 1, 5));
}

TEST_P(PequenosBancos, VoiterSomaADespesaAoPago) {
    const Banco& b = banco("voiter");
    Linha comDespesa = linha(b);
    comDespesa.despesa = 150;
    comDespesa.pago = 10000;
    Linha semDespesa = comDespesa;
    semDespesa.despesa = 0;
    semDespesa.sequencia = 3;
    ASSERT_TRUE(importaLinhas(b, {detalhe(b, comDespesa), detalhe(b, semDespesa)}));
    const auto linhas = linhasGravadas();
    ASSERT_EQ(linhas.size(), 2u);
    // 100.00 paid plus 1.50 of expense. The second line, the same but with no expense, must stay
    // at 100.00.
    EXPECT_DOUBLE_EQ(linhas[0].value("VALOR_PAGO").toDouble(), 101.50);
    EXPECT_DOUBLE_EQ(linhas[1].value("VALOR_PAGO").toDouble(), 100.00);
}

// Type 7 with occurrence 15 moves the account; a secured account is credited on the
// occurrence date.
TEST_P(PequenosBancos, BicTipoSeteECaucionada) {
    const Banco& b = banco("bic");
    Linha sete = linha(b);
    sete.tipo = "7";
    sete.ocorrencia = "15";
    Linha caucionada = linha(b);
    // Only the key in the line changes; the return is still registered for BIC's ordinary account.
    // The line must therefore follow its own key to 650.
    caucionada.conta = 650;
    caucionada.sequencia = 3;
    Linha instrucao = linha(b);
    // An ordinary type 1 line with an occurrence that is not a settlement, as the contrast to the
    // type 7 line: it is staged but moves nothing.
    instrucao.ocorrencia = "09";
    instrucao.sequencia = 4;
    ASSERT_TRUE(importaLinhas(b, {detalhe(b, sete), detalhe(b, caucionada), detalhe(b, instrucao)}));
    const auto linhas = linhasGravadas();
    ASSERT_EQ(linhas.size(), 3u);
    EXPECT_EQ(linhas[0].value("EXECUTA_MOV_BANCARIO").toInt(), 1);
    // Type 7 alone does not change the credit date: it is still the 16th, from the file. Only the
    // secured account's line below takes the 15th.
    EXPECT_EQ(linhas[0].value("DATA_CREDITO").toDate(), QDate(2025, 1, 16));
    EXPECT_EQ(linhas[1].value("SEQUENCIAL_CONTA_CORRENTE").toLongLong(), 650);
    EXPECT_EQ(linhas[1].value("DATA_CREDITO").toDate(), QDate(2025, 1, 15));
    EXPECT_EQ(linhas[2].value("EXECUTA_MOV_BANCARIO").toInt(), 0);
}

// Sofisa's portfolio at 108 goes to the account lookup: portfolio 5 settles into account 10.
TEST_P(PequenosBancos, SofisaCarteiraNaBuscaDaConta) {
    const Banco& b = banco("sofisa");
    QStringList detalhes;
    int sequencia = 2;
    // Gives four details in the order 7/5, 7/1, 8/5, 8/1, numbered 2 to 5, so rows with an even
    // index are those of portfolio 5.
    for (const char* tipo : {"7", "8"}) {
        for (const char* carteira : {"5", "1"}) {
            Linha l = linha(b);
            l.tipo = tipo;
            l.sequencia = sequencia++;
            l.proprios = {{108, carteira}};
            detalhes << detalhe(b, l);
        }
    }
    ASSERT_TRUE(importaLinhas(b, detalhes));
    const auto linhas = linhasGravadas();
    ASSERT_EQ(linhas.size(), 4u);
    for (size_t i = 0; i < linhas.size(); ++i) {
        SCOPED_TRACE(i);
        const bool cinco = i % 2 == 0;
        EXPECT_EQ(linhas[i].value("CARTEIRA_BANCO").toInt(), cinco ? 5 : 1);
        EXPECT_EQ(linhas[i].value("SEQUENCIAL_CONTA_CORRENTE").toLongLong(), cinco ? 10 : 604);
        // The account found by the key is kept even when the settlement goes elsewhere, so the
        // redirection to account 10 can be traced back.
        EXPECT_EQ(linhas[i].value("SEQUENCIAL_CONTA_ORIGINAL").toLongLong(), 604);
    }
}

// Item 0 warns that CNAB 240 is not read; items 2 and 3 read nothing and say nothing; a file
// name off the bank's pattern is refused in the bank's words.
TEST_P(PequenosBancos, ItensDeLayoutENomeDoArquivo) {
    const struct {
        const char* importador;
        const char* cnab240;
        const char* nomeArquivo;
    } casos[] = {
        {"banestes", "Layout \"CNAB240\" não disponível para o Banco Banestes.",
         "Nome do arquivo fora do padrão para o Banco Banestes."},
        {"industrial_brasil", "Layout \"CNAB240\" não disponível para o Banco Industrial do Brasil.",
         "Nome do arquivo fora do padrão para o Banco Industrial do Brasil."},
        {"paulista", "Layout \"CNAB240\" não disponível para o Banco Paulista.",
         "Nome do arquivo fora do padrão para o Banco Paulista."},
        {"rendimento", "Layout \"CNAB240\" não disponível para o Rendimento.",
         "Nome do arquivo fora do padrão para o Banco Rendimento."},
        {"sofisa", "Layout \"CNAB240\" não disponível para o Sofisa.",
         "Nome do arquivo fora do padrão para o Banco Sofisa."},
        {"sofisa_v2", "Layout \"CNAB240\" não disponível para o Sofisa.",
         "Nome do arquivo fora do padrão para o Banco Sofisa."},
        {"prosper", "Layout \"CNAB240\" não disponível para o Prosper.",
         "Nome do arquivo fora do padrão para o Banco Prosper."},
        {"cruzeirodosul", "Layout \"CNAB240\" não disponível para o Banco Cruzeiro do Sul.",
         "Nome do arquivo fora do padrão para o Banco Cruzeiro do Sul."},
        {"bic", "Layout \"CNAB240\" não disponível para o Bic.",
         "Nome do arquivo fora do padrão para o Banco BIC."},
        {"voiter", "Layout \"CNAB240\" não disponível para o Voiter.",
         "Nome do arquivo fora do padrão para o Banco Voiter."},
        {"indusval", "Layout \"CNAB240\" não disponível para o Indusval.",
         "Nome do arquivo fora do padrão para o Indusval."},
        {"rural", "Layout \"CNAB240\" não disponível para o Rural.",
         "Nome do arquivo fora do padrão para o Banco Rural."},
    };
    // Joined to the file name message by a carriage return, which is part of the text compared.
    const QString verifique = "\rVerifique os prefixos e extensões de retorno, cadastrados no Banco.";
    for (const auto& c : casos) {
        SCOPED_TRACE(c.importador);
        const Banco& b = banco(c.importador);
        const QStringList detalhes{detalhe(b, linha(b))};
        const QString cnab240 = QString::fromUtf8(c.cnab240);
        const QString nomeArquivo = QString::fromUtf8(c.nomeArquivo) + verifique;
        // The counts are taken before each bank's imports and compared by difference, because the
        // loop adds to them. Both Sofisa rows have the same messages, so a fixed count would fail
        // on the second.
        const auto avisos = roteiro->conta(mtAdvertencia);
        const auto avisosCnab240 = recusas(cnab240);
        const auto avisosNome = roteiro->conta(mtAdvertencia, nomeArquivo);
        EXPECT_FALSE(importaLinhas(b, detalhes, 0));
        EXPECT_EQ(recusas(cnab240), avisosCnab240 + 1);
        for (int item : {2, 3}) EXPECT_FALSE(importaLinhas(b, detalhes, item));
        // One more warning in total after items 0, 2 and 3: it is the one already matched to item
        // 0, so the other two gave none. This must be checked before the import with the wrong
        // name, which adds a warning of its own.
        EXPECT_EQ(roteiro->conta(mtAdvertencia), avisos + 1);
        EXPECT_TRUE(linhasGravadas().empty());
        // The same lines under the item that reads them, so the XX prefix in place of PB is all
        // that can refuse the file.
        EXPECT_FALSE(importaLinhas(b, detalhes, 1, "XX150101.RET"));
        EXPECT_EQ(roteiro->conta(mtAdvertencia, nomeArquivo), avisosNome + 1);
    }
}

// The company identification is stored as its digits, however many: never through a double.
TEST_P(PequenosBancos, SofisaIdentificacaoDeVinteDigitos) {
    const Banco& b = banco("sofisa");
    Linha l = linha(b);
    // Beyond both number types: the largest qint64 is 9223372036854775807, and a double would
    // round this to 12345678901234567168. The in-memory reading is covered in CamposProprios; this
    // follows the digits into the database and back.
    l.proprios = {{18, "12345678901234567890"}};
    ASSERT_TRUE(importaLinhas(b, {detalhe(b, l)}));
    const auto linhas = linhasGravadas();
    ASSERT_EQ(linhas.size(), 1u);
    EXPECT_EQ(linhas[0].value("IDENTIFICACAO_EMPRESA").toString(), "12345678901234567890");
}

// The TEST_P cases above have no parameter until they are instantiated here, and without that none
// of them would run.
INSTANCIA_BACKENDS(PequenosBancos);
