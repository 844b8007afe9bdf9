// Bradesco-format variants, BIC, Bocom BBM, Intercap, Indusval and the factoring layouts.
// Expected positions are placed by hand from each bank's table; the Bradesco-based members
// are checked as Bradesco's record with the positions their bank changes.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "cobranca/exportacoes.h"
#include "comum/banco_teste.h"
#include "frame/mensagem.h"
#include "remessa/remessa_teste.h"

using namespace cobranca;
using teste::rep;
using teste::trecho;

namespace {

using Trechos = QList<QPair<int, QByteArray>>;

// The record with each text written over its positions (from 1).
QByteArray poe(QByteArray registro, const Trechos& trechos) {
    // The overwrite keeps the record's length as long as the text ends inside it: six characters
    // at 395 end exactly at 400. Texts are applied in list order, so on an overlap the later one
    // wins.
    for (const auto& [de, texto] : trechos) registro.replace(de - 1, texto.size(), texto);
    return registro;
}

// Pads with blanks on the right and cuts what exceeds n, so the result is n bytes wide whatever
// comes in: "QI-4567" in 20 gives seven characters and 13 blanks. The positions that follow in a
// concatenation depend on that fixed width.
QByteArray esq(const QByteArray& t, int n) {  // left-aligned in n positions
    return t.leftJustified(n, ' ', true);
}

// 44 digits, which is exactly the room between 401 and 444 in the long record.
const QByteArray kChave = "35250612345678000195550010000123451000012345";

// Row A: a guarantor, an invoice and its key, discounted collection.
QVariantMap linhaA() {
    // Values arrive as text, already zero-filled where the layout wants it. The names keep accents
    // and lower case on purpose for the checks: "Comércio São João" has to come out as COMERCIO
    // SAO JOAO. CODIGO_EMPRESA_BANCO and IDENTIFICACAO_EMPRESA_COBRANCA differ, so a layout that
    // reads the wrong one shows up.
    return {
        {"SEQUENCIAL_LINHA", "000002"}, {"TOTAL_LINHAS", "000004"},
        {"CODIGO_EMPRESA_BANCO", "4567890"}, {"NOME_EMPRESA", "Distribuidora Exemplo"},
        {"DATA_REMESSA", "060625"}, {"NUMERO_REMESSA", "128"}, {"CARTEIRA_IMPRESSAO", "009"},
        {"PREFIXO_AGENCIA", "3381"}, {"CONTA_CORRENTE", "45120"}, {"DIGITO_CONTA_CORRENTE", "7"},
        {"SEU_NUMERO", "0000000003000000000004100"}, {"CODIGO_INSTRUCAO_COBRANCA", "01"},
        {"NUMERO_TITULO", "1001-01"}, {"NOSSO_NUMERO", "090000010012"}, {"IMPRIME_BOLETO", "1"},
        {"DATA_EMISSAO", "020625"}, {"DATA_VENCIMENTO", "020725"}, {"VALOR", "0000000010000"},
        {"ESPECIE_BOLETO", "DM"}, {"ACEITE_COBRANCA", "S"}, {"INSTRUCAO_1", "00"},
        {"INSTRUCAO_2", "00"}, {"VALOR_MORA_DIARIA", "0000000000042"},
        {"PORCENTAGEM_MULTA_CHAR", "0200"}, {"DATA_DESCONTO", "000000"},
        {"VALOR_DESCONTO", "0000000001000"}, {"VALOR_ABATIMENTO", "0000000000500"},
        {"POSSUE_APENAS_INST_ABATIMENTO", "0"}, {"TIPO_COBRANCA", "2"},
        {"TIPO_INSCRICAO_CLIENTE", "02"}, {"CPF_CNPJ_CLIENTE", "12345678000195"},
        {"RAZAO_SOCIAL_CLIENTE", "Comércio São João"},
        {"ENDERECO_CLIENTE", "Rua Tiradentes, 1500 - Sala 3"}, {"CIDADE_CLIENTE", "São Paulo"},
        {"UF_CLIENTE", "SP"}, {"CEP_CLIENTE", "01310100"}, {"IMPRIME_SACADOR_AVALISTA", "1"},
        {"SACADOR_AVALISTA", "Garantidora Tres"}, {"LAYOUT_REMESSA", "1"},
        {"CHAVE_ACESSO_NFE", QString::fromLatin1(kChave)},
        {"IDENTIFICACAO_EMPRESA_COBRANCA", "QI-4567"}, {"CPF_CNPJ_AVALISTA", "33445566000186"},
        {"SACADOR_AVALISTA_PREENCHIDO", "Garantidora Três Ltda"},
        {"NOSSO_NUMERO_BRADESCO", "98765"}, {"NOTA_SAIDA", "123456"},
        {"FONE_CLIENTE", "(11) 3322-4455"}, {"VALOR_MULTA", "0"}, {"PORCENTAGEM_MULTA", "0"},
        {"BAIRRO_CLIENTE", "Centro"},
    };
}

// Row B: no guarantor, no invoice, plain collection, the 444 record.
QVariantMap linhaB() {
    // Starts from row A so that both rows carry the same keys. A field added to A reaches B too
    // and must be overridden here if B is to lack it.
    QVariantMap l = linhaA();
    l["SEQUENCIAL_LINHA"] = "000003";
    l["NUMERO_TITULO"] = "1001-02";
    l["NOSSO_NUMERO"] = "090000010020";
    l["TIPO_COBRANCA"] = "0";
    // Discount and abatement differ from row A's 1000 and 500, so amounts carried over from the
    // other row would be noticed.
    l["DATA_DESCONTO"] = "150725";
    l["VALOR_DESCONTO"] = "0000000000300";
    l["VALOR_ABATIMENTO"] = "0000000000200";
    l["IMPRIME_SACADOR_AVALISTA"] = "0";
    l["SACADOR_AVALISTA"] = "";
    l["CPF_CNPJ_AVALISTA"] = "";
    l["SACADOR_AVALISTA_PREENCHIDO"] = "";
    l["NOTA_SAIDA"] = "";
    l["CHAVE_ACESSO_NFE"] = "";
    // "2" asks for the 444-position record, "1" in row A for the 400 one.
    l["LAYOUT_REMESSA"] = "2";
    l["NOSSO_NUMERO_BRADESCO"] = "98766";
    l["FONE_CLIENTE"] = "";
    return l;
}

// The guarantor's address as the host supplies it: 45 + 8 + 20 + 2.
const QByteArray kEndereco7 = esq("AV BRASIL 500", 45) + "20040002" + esq("RIO DE JANEIRO", 20) + "RJ";

// Fills the table the generator consults for record 7, so it has to run before the generator is
// called. The CNPJ equals CPF_CNPJ_AVALISTA of row A; row B has none and finds nothing here.
void comEndereco(TF_ArquivoRemessaDetalhe& p, const QString& endereco = QString::fromLatin1(esq("AV BRASIL 500", 45))) {
    TabelaMemoria& t = p.Q_BradescoRegistro7.tabela;
    t.acrescenta({{"CNPJ", "33445566000186"},
                  {"endereco", endereco},
                  {"cep", "20040002"},
                  {"cidade", QString::fromLatin1(esq("RIO DE JANEIRO", 20))},
                  {"uf", "RJ"}});
}

class Variantes : public ::testing::Test {
  protected:
    // Runs one generator over the rows and gives back the records read from the file it wrote. The
    // list is returned by value, so two results for the same layout can be compared although both
    // runs use the same path.
    QList<QByteArray> gera(const char* layout, const QList<QVariantMap>& linhas, int seletor = 1,
                           bool endereco = true) {
        const QString arquivo = pasta.filePath(QString::fromLatin1(layout) + ".rem");
        auto p = teste::pedido(linhas, arquivo, seletor);
        if (endereco) comEndereco(p);
        // The generator is found by name at run time, so a missing or misspelt export is a test
        // failure here and not a link error. It must be visible among the program's global symbols
        // for dlsym to find it.
        const std::string simbolo = std::string(kPrefixoGerador) + layout;
        auto f = reinterpret_cast<FnGeraRemessa>(dlsym(RTLD_DEFAULT, simbolo.c_str()));
        // EXPECT followed by a plain return, because ASSERT can only be used in functions
        // returning void. The empty list then fails the caller's size check.
        EXPECT_NE(f, nullptr) << simbolo;
        if (!f) return {};
        f(p);
        return teste::registros(arquivo);
    }
    // GoogleTest builds a new fixture for each test, so every test writes to its own folder,
    // removed when the fixture is destroyed.
    QTemporaryDir pasta;
    RoteiroMensagens roteiro;
};

// What a member changes in Bradesco's file for rows A and B.
struct Membro {
    const char* nome;
    // Pairs of position from 1 and text, laid over Bradesco's record by poe. A position left out
    // of the list is thereby required to equal Bradesco's.
    Trechos cabecalho;   // changed header positions
    Trechos detalheA;    // changed detail positions, row A
    Trechos detalheB;    // the same, row B
    // One character a record, which also fixes how many there must be: "017179" is header, detail,
    // address, detail, address, trailer.
    QByteArray tipos;    // record types in file order
    // True when positions 395 to 400 must run 1, 2, 3 in file order. Otherwise the numbers are
    // compared as Bradesco's file has them, trailer included.
    bool numeracaoPropria;
    bool sem444;         // row B written at 400 although it asks for the 444 record
};

// 40 wide, covering 275 to 314.
const QByteArray kEnderecoBloco = esq("RUA TIRADENTES, 1500 - SALA 3", 40);
// 15 + 2 + 43 = 60 characters, covering 335 to 394 and stopping just before the record number. The
// 14-digit inscription gets a leading zero to fill 15.
const QByteArray kSacadorA = "033445566000186" + rep(' ', 2) + esq("GARANTIDORA TRES LTDA", 43);
// The same 60 positions without a guarantor: the number becomes zeros and the name blanks.
const QByteArray kSacadorB = rep('0', 15) + rep(' ', 45);
// Sifra shares the 40 positions with city and state: the street is cut to 26 characters, "RUA
// TIRADENTES, 1500 - SAL", then come a blank, the city, a blank and SP, 39 in all plus one blank.
const QByteArray kEnderecoSifra = esq("RUA TIRADENTES, 1500 - SAL SAO PAULO SP", 40);

}  // namespace

// Every Bradesco-format member against Bradesco's own file for the same rows: the positions
// its bank changes hold the values worked out from its table, every other position is
// Bradesco's; records 4 and 7 where they belong; numbering 1..N and the trailer's count.
TEST_F(Variantes, CadaMembroMudaSoAsPosicoesDoSeuBanco) {
    // Leaves out the record number, since not all members that use these blocks number their own
    // records.
    const Trechos bloco7A = {{275, kEnderecoBloco}, {335, kSacadorA}};
    const Trechos bloco7B = {{275, kEnderecoBloco}, {335, kSacadorB}};
    // Takes the first list by value, so bloco7A and bloco7B stay intact for the next member.
    auto mais = [](Trechos t, const Trechos& outros) { return t << outros; };
    // Row B's number depends on what precedes it. It is 000004 where a record 4 or 7 follows row
    // A, because that one takes 000003, and 000003 in athena, which adds none. Row B of sulinvest
    // has no phone, so its 335 to 394 stay as Bradesco writes them. uy3 lists no address block, so
    // its address must match Bradesco's own.
    const Membro membros[] = {
        {"sifra_bradesco", {},
         {{71, "98765       "}, {95, "123456    "}, {275, kEnderecoSifra}, {395, "000002"}},
         {{71, "98766       "}, {275, kEnderecoSifra}, {395, "000004"}}, "01419", true, false},
        {"bradesco_sacador", {}, bloco7A, bloco7B, "0119", false, false},
        {"bradesco_sacador_registro7", {}, mais(bloco7A, {{395, "000002"}}),
         mais(bloco7B, {{395, "000004"}}), "017179", true, false},
        {"qi_quata", {{27, esq("QI-4567", 20)}, {77, esq("329QI SCD", 18)}},
         mais(bloco7A, {{395, "000002"}}), mais(bloco7B, {{395, "000004"}}), "017179", true, false},
        {"uy3", {{77, esq("457UY3", 18)}}, {{335, kSacadorA}, {395, "000002"}},
         {{335, kSacadorB}, {395, "000004"}}, "017179", true, false},
        {"finaxis", {{77, esq("094FINAXIS", 18)}}, mais(bloco7A, {{395, "000002"}}),
         mais(bloco7B, {{395, "000004"}}), "017179", true, false},
        {"athena", {{77, "000ATHENABANCO    "}},
         mais(bloco7A, {{21, rep('0', 17)}, {71, "98765       "}, {395, "000002"}}),
         mais(bloco7B, {{21, rep('0', 17)}, {71, "98766       "}, {395, "000003"}}), "0119", true,
         false},
        {"bradesco_factoring", {}, {{275, kEnderecoBloco}}, {{275, kEnderecoBloco}}, "0119", false,
         true},
        {"sulinvest", {}, {{275, kEnderecoBloco}, {335, esq("(11) 3322-4455", 60)}},
         {{275, kEnderecoBloco}}, "0119", false, true},
        // Discounted A: 10000 - 1000 - 500 net, nothing from 174 to 218.
        {"vale_cred", {},
         {{63, "237"}, {127, "0000000008500"}, {150, "N"}, {174, rep('0', 45)},
          {275, kEnderecoBloco}},
         {{63, "237"}, {150, "N"}, {275, kEnderecoBloco}}, "0119", false, true},
    };
    const QList<QVariantMap> linhas{linhaA(), linhaB()};
    // The baseline comes from the program itself, so this test proves differences from Bradesco's
    // layout and not that layout as such.
    const QList<QByteArray> bradesco = gera("bradesco", linhas);
    ASSERT_EQ(bradesco.size(), 4);
    // Row B must really be 444 wide in the baseline, or the truncation for the members without
    // that record would prove nothing.
    ASSERT_EQ(bradesco[2].size(), 444);
    for (const Membro& m : membros) {
        SCOPED_TRACE(m.nome);
        const QList<QByteArray> r = gera(m.nome, linhas);
        // Guards the indexing below. Being fatal, it also ends the whole test, so the members
        // after a failing one in the table are not checked in that run.
        ASSERT_EQ(r.size(), m.tipos.size());
        for (int i = 0; i < r.size(); ++i) {
            EXPECT_EQ(r[i].left(1), m.tipos.mid(i, 1)) << "registro " << i + 1;
            if (m.numeracaoPropria) {
                EXPECT_EQ(trecho(r[i], 395, 400), QByteArray::number(i + 1).rightJustified(6, '0'))
                    << "registro " << i + 1;
            }
        }
        EXPECT_EQ(r[0], poe(bradesco[0], m.cabecalho));
        // Row A's detail is always at index 1, so the search for row B starts at 2: it gives 3 for
        // "01419" and "017179", and 2 for "0119".
        const int b = m.tipos.indexOf('1', 2);
        EXPECT_EQ(r[1], poe(bradesco[1], m.detalheA));
        QByteArray esperadoB = poe(bradesco[2], m.detalheB);
        // Cuts off 401 to 444 only; the first 400 positions must still agree with Bradesco's long
        // record once the bank's changes are laid over it.
        if (m.sem444) esperadoB.truncate(400);
        EXPECT_EQ(r[b], esperadoB);
        // 1 + 393 + 6 = 400 positions, with the count including header and trailer.
        EXPECT_EQ(r.last(), m.numeracaoPropria
                                ? "9" + rep(' ', 393) + QByteArray::number(r.size()).rightJustified(6, '0')
                                : bradesco.last());
        // Record 7: the guarantor's address, the company, the title number of the detail.
        for (int i = 0; i < r.size(); ++i) {
            // A record 7 belongs to the detail just before it and repeats that detail's 71 to 82,
            // so r[i - 1] is read here. The widths add up to 400: 1 + 75 + 290 + 16 + 12 + 6.
            if (r[i][0] != '7') continue;
            EXPECT_EQ(r[i], "7" + kEndereco7 + rep(' ', 290) + "0090338100451207" +
                                trecho(r[i - 1], 71, 82) +
                                QByteArray::number(i + 1).rightJustified(6, '0'));
        }
        // Record 4: the invoice key after the detail that has an invoice.
        if (m.tipos.contains('4')) {
            // Index 2 because the invoice is in row A, whose detail is at 1. The widths are 1 + 44
            // + 4 + 345 + 6 = 400.
            EXPECT_EQ(r[2], "4" + kChave + "0101" + rep(' ', 345) + "000003");
        }
    }
}

// The guarantor of the first row decides record 7 for the file: not found, or found without
// an address, and no record 7 is written; the numbers stay consecutive.
TEST_F(Variantes, SemEnderecoDoAvalistaNaoHaRegistro7) {
    for (const char* nome : {"bradesco_sacador_registro7", "qi_quata", "uy3", "finaxis", "bocombbm"}) {
        SCOPED_TRACE(nome);
        // Row B comes first and has no guarantor. Row A's guarantor is in the address table, yet
        // it must not bring a record 7, as only the first row counts.
        const QList<QByteArray> semAvalista = gera(nome, {linhaB(), linhaA()});
        ASSERT_EQ(semAvalista.size(), 4);
        const QString arquivo = pasta.filePath("branco.rem");
        // The request is built by hand because gera can only supply the full address or none, and
        // this case needs a guarantor that is found with blank fields.
        auto p = teste::pedido({linhaA(), linhaB()}, arquivo);
        p.Q_BradescoRegistro7.tabela.acrescenta({{"CNPJ", "33445566000186"},
                                                 {"endereco", "   "},
                                                 {"cep", ""},
                                                 {"cidade", ""},
                                                 {"uf", ""}});
        reinterpret_cast<FnGeraRemessa>(
            dlsym(RTLD_DEFAULT, (std::string(kPrefixoGerador) + nome).c_str()))(p);
        const QList<QByteArray> enderecoEmBranco = teste::registros(arquivo);
        ASSERT_EQ(enderecoEmBranco.size(), 4);
        for (const auto& r : {semAvalista, enderecoEmBranco}) {
            // The two details must be adjacent, with nothing written between them.
            EXPECT_EQ(r[1].left(1) + r[2].left(1), "11");
            for (int i = 0; i < r.size(); ++i)
                EXPECT_EQ(trecho(r[i], 395, 400), QByteArray::number(i + 1).rightJustified(6, '0'));
        }
    }
}

// An invoice with the 444 record: the key rides in the detail and no record 4 follows.
TEST_F(Variantes, SifraCom444NaoEscreveRegistro4) {
    QVariantMap a = linhaA();
    a["LAYOUT_REMESSA"] = "2";
    const QList<QByteArray> r = gera("sifra_bradesco", {a});
    ASSERT_EQ(r.size(), 3);
    EXPECT_EQ(r[1].size(), 444);
    // The extra 44 positions come after the record number, which stays at 395 to 400 as in the
    // short record.
    EXPECT_EQ(trecho(r[1], 401, 444), kChave);
    EXPECT_EQ(trecho(r[1], 395, 400), "000002");
    EXPECT_EQ(r[2], "9" + rep(' ', 393) + "000003");
}

// Sifra - Opinião writes a detail of its own, built here position by position.
TEST_F(Variantes, SifraOpiniaoDetalheProprio) {
    QVariantMap a = linhaA();
    // 15 characters, longer than the ten positions at 95: the detail must hold "NF-0001234", the
    // first ten.
    a["NOTA_FISCAL"] = "NF-000123456789";
    a["TOTAL_LINHAS"] = "000003";  // one title: header, detail, trailer
    const QList<QByteArray> r = gera("sifra_opiniao", {a});
    ASSERT_EQ(r.size(), 3);
    // The base is all blanks, so every position not listed must be blank. Discount and abatement
    // go out as one sum at 180, 1000 + 500 = 1500, and the phone takes 38 to 62, moving the
    // title's own key to 352.
    const QByteArray esperado = poe(rep(' ', 400), {
        {1, "1"}, {2, rep('0', 19)}, {21, rep('0', 17)}, {38, esq("(11) 3322-4455", 25)},
        {63, "000"}, {66, "00000"}, {71, "090000010012"}, {83, rep('0', 10)}, {93, "0"},
        {95, "NF-0001234"}, {109, "01"}, {111, "1001-01   "}, {121, "020725"},
        {127, "0000000010000"}, {140, "00000000"}, {148, "01"}, {150, "N"}, {151, "020625"},
        {157, "0000"}, {161, "0000000000042"}, {174, "000000"}, {180, "0000000001500"},
        {193, rep('0', 26)}, {219, "02"}, {221, "12345678000195"},
        {235, esq("COMERCIO SAO JOAO", 40)}, {275, kEnderecoBloco}, {327, "01310100"},
        {335, esq("SAO PAULO", 15)}, {350, "SP"}, {352, esq("0000000003000000000004100", 25)},
        {395, "000002"}});
    EXPECT_EQ(r[1], esperado);
}

// BIC: two records a row, numbered by the generator; the trailer counts them all.
TEST_F(Variantes, BicDoisRegistrosPorTitulo) {
    QVariantMap a = linhaA();
    a["VALOR_MULTA"] = "0";
    a["PORCENTAGEM_MULTA"] = "0";
    a["BAIRRO_CLIENTE"] = "Centro";
    a["INSCRICAO_EMPRESA"] = "61234567000117";
    a["TIPO_INSCRICAO_EMPRESA"] = "02";
    a["DIAS_PROTESTO"] = "05";
    a["MOEDA"] = "09";
    a["IDENTIFICACAO_EMPRESA_COBRANCA"] = "4567890";
    // The same row three times, all with SEQUENCIAL_LINHA 000002, so consecutive numbers can only
    // come from the generator. 1 + 3 × 2 + 1 makes eight records.
    const QList<QByteArray> r = gera("bic", {a, a, a});
    ASSERT_EQ(r.size(), 8);
    QByteArray tipos;
    for (const QByteArray& x : r) tipos += x.left(1);
    EXPECT_EQ(tipos, "01212129");
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(trecho(r[i], 395, 400), QByteArray::number(i + 1).rightJustified(6, '0'));
    EXPECT_EQ(r[0], poe(rep(' ', 400), {{1, "01REMESSA02COBRANCA"}, {27, "0004567890"},
                                        {44, "338"}, {47, esq("DISTRIBUIDORA EXEMPLO", 30)},
                                        {77, "320BICBANCO"}, {95, "060625"}, {101, "01600BPI"},
                                        {109, "0000128"}, {395, "000001"}}));
    // The client's inscription has 15 positions here, so name, address and city start one position
    // later than in the Bradesco layout. The title number is zero-filled on the left to ten, and
    // discount and abatement stay apart at 180 and 206.
    EXPECT_EQ(r[1], poe(rep(' ', 400), {
        {1, "102061234567000117"}, {19, "0004567890"}, {38, "0000000003000000000004100"},
        {63, "09000001"}, {108, "2"}, {109, "01"}, {111, "0001001-01"}, {121, "020725"},
        {127, "0000000010000"}, {140, "32000000"}, {148, "DMA"}, {151, "020625"},
        {157, "0000"}, {161, "0000000000042"}, {174, "000000"}, {180, "0000000001000"},
        {193, rep('0', 13)}, {206, "0000000000500"}, {219, "02"}, {221, "012345678000195"},
        {236, esq("COMERCIO SAO JOAO", 40)}, {276, esq("RUA TIRADENTES, 1500 - SALA 3", 40)},
        {316, esq("CENTRO", 12)}, {328, "01310100"}, {336, esq("SAO PAULO", 15)}, {351, "SP"},
        {353, "3" + rep('0', 19)}, {392, "059"}, {395, "000002"}}));
    // The second record repeats the company, the key at 38 and the eight digits at 63 of the
    // first, which ties the two together. It carries no amounts, only 17 zeros from 148.
    EXPECT_EQ(r[2], poe(rep(' ', 400), {{1, "202061234567000117"}, {19, "0004567890"},
                                        {38, "0000000003000000000004100"}, {63, "09000001"},
                                        {148, rep('0', 17)}, {395, "000003"}}));
    EXPECT_EQ(r[7], "9" + rep(' ', 393) + "000008");
}

TEST_F(Variantes, BicJurosCarteiraEspecieEMulta) {
    struct Caso {
        // Laid over the complete row, so a case lists only what it changes. A null QVariant
        // replaces the value and leaves the key present.
        QVariantMap valores;
        // Both ends count, from 1: 353 to 372 is 20 characters.
        int de, ate;
        QByteArray esperado;
    };
    // With VALOR_MULTA at 0 the daily interest is VALOR_MORA_DIARIA as given. Otherwise that is
    // ignored and the amount follows from the title: 10000 × 45 / 3000 = 150, and 10000 × 3600 /
    // 3000 = 12000. The wallet is written for "09" with printing on, but not for "9". A fine of 2
    // percent on 10000 gives 200, behind a 2 and the due date; no fine gives a 3 and zeros.
    const Caso casos[] = {
        {{{"VALOR_MULTA", "0"}, {"VALOR_MORA_DIARIA", "0000000000033"}}, 161, 173, "0000000000033"},
        {{{"VALOR_MULTA", "45"}, {"VALOR_MORA_DIARIA", "0000000000033"}}, 161, 173, "0000000000150"},
        {{{"VALOR_MULTA", "3600"}}, 161, 173, "0000000012000"},
        {{{"IMPRIME_BOLETO", "1"}, {"CARTEIRA_IMPRESSAO", "9"}}, 143, 147, "00000"},
        {{{"IMPRIME_BOLETO", "1"}, {"CARTEIRA_IMPRESSAO", "09"}}, 143, 147, "00900"},
        {{{"IMPRIME_BOLETO", "0"}, {"CARTEIRA_IMPRESSAO", "09"}}, 143, 147, "00000"},
        {{{"ESPECIE_BOLETO", QVariant()}}, 148, 149, "01"},
        {{{"ESPECIE_BOLETO", "DMI"}}, 148, 149, "DM"},
        {{{"ESPECIE_BOLETO", "X"}}, 148, 149, "X "},
        {{{"PORCENTAGEM_MULTA", "0"}}, 353, 372, "3" + rep('0', 19)},
        {{{"PORCENTAGEM_MULTA", "2"}}, 353, 372, "2020725" + QByteArray("0000000000200")},
    };
    for (const Caso& c : casos) {
        QVariantMap l = linhaA();
        l["INSCRICAO_EMPRESA"] = "61234567000117";
        l["TIPO_INSCRICAO_EMPRESA"] = "02";
        l["DIAS_PROTESTO"] = "05";
        l["MOEDA"] = "09";
        l["IDENTIFICACAO_EMPRESA_COBRANCA"] = "4567890";  // a number in BIC's header
        // Applied last, so the case wins over the defaults set above.
        for (auto it = c.valores.begin(); it != c.valores.end(); ++it) l[it.key()] = it.value();
        SCOPED_TRACE(c.esperado.toStdString());
        const QList<QByteArray> r = gera("bic", {l});
        ASSERT_EQ(r.size(), 4);
        EXPECT_EQ(trecho(r[1], c.de, c.ate), c.esperado);
        // A kind that is missing, too long or too short must not shift the rest of the record.
        EXPECT_EQ(r[1].size(), 400);
    }
}

// Bocom BBM: Bradesco's detail under bank 033's header, record 7 and its own numbers.
TEST_F(Variantes, BocomBbm) {
    QVariantMap a = linhaA();
    a["VALOR_MULTA"] = "0";
    a["PORCENTAGEM_MULTA"] = "2";
    // Short on purpose: it must be zero-filled to twelve positions, both in the detail and in the
    // record 7 that repeats it.
    a["NOSSO_NUMERO"] = "123";
    a["ESPECIE_BOLETO"] = "RC";
    QVariantMap b = linhaB();
    b["VALOR_MULTA"] = "10";
    // Decimal comma as the host writes it; 2,5 must come out as 0250 in the detail.
    b["PORCENTAGEM_MULTA"] = "2,5";
    b["ESPECIE_BOLETO"] = "BDP";
    b["CHAVE_ACESSO_NFE"] = QString::fromLatin1(kChave);
    const QList<QByteArray> r = gera("bocombbm", {a, b});
    // Row B has no guarantor but still gets its record 7, since the first row's guarantor decides
    // for the file. Hence six records.
    ASSERT_EQ(r.size(), 6);
    // The company code is right-aligned with 13 zeros before it, unlike QI Quata's header, which
    // has the same code left-aligned with blanks.
    EXPECT_EQ(r[0], poe(rep(' ', 400), {{1, "01REMESSA01COBRANCA"}, {27, rep('0', 13) + "QI-4567"},
                                        {47, esq("DISTRIBUIDORA EXEMPLO", 30)},
                                        {77, "033SANTANDER"}, {95, "060625"}, {109, "MX0000128"},
                                        {395, "000001"}}));
    EXPECT_EQ(trecho(r[1], 1, 37), "1" + rep('0', 19) + "00090338100451207");
    // The 00000 at 66 to 70 means no fine: PORCENTAGEM_MULTA is 2, but VALOR_MULTA is 0. Row B,
    // with VALOR_MULTA 10, gets 20250 in the same place.
    EXPECT_EQ(trecho(r[1], 63, 82), "03300000000000000123");
    EXPECT_EQ(trecho(r[1], 93, 108), "2N" + rep(' ', 12) + "01");
    EXPECT_EQ(trecho(r[1], 148, 149), "05");
    EXPECT_EQ(trecho(r[1], 275, 314), kEnderecoBloco);
    EXPECT_EQ(trecho(r[1], 335, 400), kSacadorA + "000002");
    EXPECT_EQ(r[2].left(1), "7");
    EXPECT_EQ(trecho(r[2], 383, 400), "000000000123000003");
    EXPECT_EQ(r[3].size(), 444);
    EXPECT_EQ(trecho(r[3], 63, 70), "03320250");
    EXPECT_EQ(trecho(r[3], 148, 149), "99");
    // 50 positions at once: the record number at 395 to 400, then the key from 401 to 444.
    EXPECT_EQ(trecho(r[3], 395, 444), "000004" + kChave);
    EXPECT_EQ(r[4].left(1), "7");
    EXPECT_EQ(trecho(r[4], 395, 400), "000005");
    EXPECT_EQ(r[5], "9" + rep(' ', 393) + "000006");

    // Selector 2 without a 444 row: the same file as selector 1.
    QVariantMap b400 = b;
    b400["LAYOUT_REMESSA"] = "1";
    // Selector 2 alone must not change the file; here no row asks for the long record.
    EXPECT_EQ(gera("bocombbm", {a, b400}, 2), gera("bocombbm", {a, b400}, 1));
}

TEST_F(Variantes, IntercapEIndusval) {
    QVariantMap a = linhaA();
    a["INSCRICAO_EMPRESA"] = "61234567000117";
    a["TIPO_INSCRICAO_EMPRESA"] = "02";
    a["BAIRRO_CLIENTE"] = "Centro";
    a["DIAS_PROTESTO"] = "05";
    a["ESPECIE_BOLETO"] = "DS";
    // Different from VALOR_MORA_DIARIA, which is 42, to tell the layouts apart: Intercap writes 42
    // at 161 and Indusval writes 33.
    a["PORCENTAGEM_MORA_DIARIA"] = "33";
    a["CODIGO_INSTRUCAO_COBRANCA"] = "02";
    a["TOTAL_LINHAS"] = "000003";  // one title: header, detail, trailer
    const QList<QByteArray> intercap = gera("intercap", {a});
    ASSERT_EQ(intercap.size(), 3);
    // Takes CODIGO_EMPRESA_BANCO at 18 and the first ten digits of SEU_NUMERO at 111, where
    // Indusval takes the other company code and the title number. The names of client and
    // guarantor are cut at 30 here and at 40 there.
    EXPECT_EQ(intercap[1], poe(rep(' ', 400), {
        {1, "10261234567000117"}, {18, esq("4567890", 20)}, {63, "00000000"}, {108, "102"},
        {111, "0000000003"}, {121, "020725"}, {127, "0000000010000"}, {140, "63000000"},
        {148, "99A020625"}, {157, "0000"}, {161, "0000000000042"}, {174, "000000"},
        {180, "0000000001000"}, {193, rep('0', 13)}, {206, "0000000000500"},
        {219, "0212345678000195"}, {235, esq("COMERCIO SAO JOAO", 30)},
        {275, kEnderecoBloco}, {315, esq("CENTRO", 12)}, {327, "01310100"},
        {335, esq("SAO PAULO", 15)}, {350, "SP"}, {352, esq("GARANTIDORA TRES", 30)},
        {392, "050"}, {395, "000002"}}));
    EXPECT_EQ(trecho(intercap[0], 77, 94), esq("630INTERCAP", 18));

    const QList<QByteArray> indusval = gera("indusval", {a});
    ASSERT_EQ(indusval.size(), 3);
    EXPECT_EQ(indusval[0], poe(rep(' ', 400), {{1, "01REMESSA01COBRANCA"}, {27, esq("QI-4567", 20)},
                                               {47, esq("DISTRIBUIDORA EXEMPLO", 30)},
                                               {77, "653BANCO INDUSVAL"}, {95, "060625"},
                                               {390, "00128000001"}}));
    // The discount of 1000 does not appear: 180 to 205 are zeros and only the abatement is
    // written, at 206. Its presence also puts 07 at 157.
    EXPECT_EQ(indusval[1], poe(rep(' ', 400), {
        {1, "10261234567000117"}, {18, esq("QI-4567", 20)},
        {38, "0000000003000000000004100"}, {71, "090000010012"}, {93, "2"}, {108, "501"},
        {111, "1001-01   "}, {121, "020725"}, {127, "0000000010000"}, {140, "03700000"},
        {148, "01A020625"}, {157, "0700"}, {161, "0000000000033"}, {174, "000000"},
        {180, rep('0', 26)}, {206, "0000000000500"}, {219, "0212345678000195"},
        {235, esq("COMERCIO SAO JOAO", 40)}, {275, kEnderecoBloco}, {315, esq("CENTRO", 12)},
        {327, "01310100"}, {335, esq("SAO PAULO", 15)}, {350, "SP"},
        {352, esq("GARANTIDORA TRES", 40)}, {392, "051"}, {395, "000002"}}));
    // Without an abatement the 07 at 157 must give way to 00.
    a["VALOR_ABATIMENTO"] = "0";
    EXPECT_EQ(trecho(gera("indusval", {a})[1], 157, 158), "00");
}

// FATURIZACAO: Factoring NA with the host's numbers; Credit Partners numbers its detail,
// invoice and fine records itself.
TEST_F(Variantes, FaturizacaoFactoringNaECreditPartners) {
    QVariantMap a = linhaA();
    a["TIPO_INSCRICAO_CLIENTE_NA"] = "2";
    a["IMPRIME_SACADOR_AVALISTA"] = "0";
    a["BAIRRO_CLIENTE"] = "Centro";
    a["CODIGO_EMPRESA_BANCO"] = "456789";  // six digits at 33-38
    a["TOTAL_LINHAS"] = "000003";  // one title: header, detail, trailer
    const QList<QByteArray> na = gera("factoring_na", {a});
    ASSERT_EQ(na.size(), 3);
    // This header keeps the company name in mixed case, while the other headers checked here have
    // it in capitals.
    EXPECT_EQ(trecho(na[0], 1, 100), "01REMESSA01FATURIZACAO    000100456789" + rep(' ', 8) +
                                         esq("Distribuidora Exemplo", 30) + "999" +
                                         esq("NAFM", 15) + "060625");
    EXPECT_EQ(trecho(na[0], 381, 400), "V.1.5000000000000001");
    EXPECT_EQ(trecho(na[1], 1, 37), "10212345678000195000100456789" + rep(' ', 8));
    EXPECT_EQ(trecho(na[1], 63, 94), esq("090000010012", 17) + "   2001" + "00000000");
    // Discount and abatement are added, 1000 + 500, and the abatement's own field at 206 is zeros
    // so that it is not counted twice.
    EXPECT_EQ(trecho(na[1], 180, 218), "0000000001500" + rep(' ', 13) + rep('0', 13));
    // The row still holds the guarantor's name and number, but with IMPRIME_SACADOR_AVALISTA at 0
    // they come out as blanks and zeros.
    EXPECT_EQ(trecho(na[1], 352, 400), rep(' ', 18) + "00" + rep('0', 14) + "00000000 000002");
    EXPECT_EQ(na[2], "9" + rep(' ', 393) + "000003");

    QVariantMap c = linhaA();
    c["TIPO_INSCRICAO_EMPRESA"] = "01";
    // Eleven digits, so the zero filling to 14 positions is visible in the detail and in the
    // invoice record.
    c["INSCRICAO_EMPRESA"] = "12345678901";
    c["NOSSO_NUMERO"] = "1234567";
    c["NOSSO_NUMERO_CREDIT_PARTNERS"] = "12345678";
    c["CODIGO_EMPRESA_BANCO"] = "456789";
    c["IDENTIFICADOR_TITULO_BANCO"] = "4242";
    c["NOME_BANCO"] = "Crédit Partners";
    c["PORCENTAGEM_MULTA"] = "2";
    c["SERIE"] = "1";
    c["DATA_EMISSAO_NS"] = "020625";
    c["CEP_SACADOR"] = "01310100";
    c["VALOR_TOTAL_NOTA_FORMATADO"] = "10000";
    c["TIPO_INSCRICAO_SAC_AVALISTA"] = "2";
    c["BAIRRO_CLIENTE"] = "Centro";
    // 28 characters for an 18-position field: the detail must end in "GARANTIDORA TRES I" without
    // pushing the positions after it.
    c["SACADOR_AVALISTA"] = "Garantidora Tres Irmaos Ltda";
    // No invoice and no fine, so this title has to be a lone detail.
    QVariantMap semNota = c;
    semNota["NOTA_SAIDA"] = "";
    semNota["PORCENTAGEM_MULTA"] = "0";
    semNota["IMPRIME_BOLETO"] = "0";
    const QList<QByteArray> cp = gera("creditpartners", {c, semNota});
    ASSERT_EQ(cp.size(), 6);
    // The empty QByteArray comes first so that the characters are joined; char + char alone would
    // add their codes. The first title gives 1, 4 and 3, the second only 1, then the trailer.
    EXPECT_EQ(QByteArray() + cp[1][0] + cp[2][0] + cp[3][0] + cp[4][0] + cp[5][0], "14319");
    for (int i = 0; i < cp.size(); ++i)
        EXPECT_EQ(trecho(cp[i], 395, 400), QByteArray::number(i + 1).rightJustified(6, '0'));
    EXPECT_EQ(trecho(cp[0], 80, 94), esq("CREDIT PARTNERS", 15));
    EXPECT_EQ(trecho(cp[0], 381, 394), "V.2.6000000128");
    EXPECT_EQ(trecho(cp[1], 1, 17), "10200012345678901");
    // Printing on puts the number at 63 and a 2 at 83. With printing off, as in the second title,
    // the number field holds 00 and blanks and position 83 is 1.
    EXPECT_EQ(trecho(cp[1], 63, 94), esq("012345678", 17) + "   2001" + "00004242");
    EXPECT_EQ(cp[1].size(), 400);
    EXPECT_EQ(trecho(cp[1], 352, 394), QByteArray("GARANTIDORA TRES I") + "02" + "33445566000186" +
                                           "00000000 ");
    // Position 1 holds the type, then title number in 10, invoice in 9 and series in 3. The block
    // at 208 joins the 14-digit company inscription and the 8-digit postal code, ending at 229
    // just before the total.
    EXPECT_EQ(cp[2], poe(rep(' ', 400), {{1, "41001-01   123456   1  "}, {74, kChave},
                                        {162, "020625"}, {168, esq("DISTRIBUIDORA EXEMPLO", 40)},
                                        {208, "0001234567890101310100"}, {230, "0000000010000"},
                                        {395, "000003"}}));
    // The fine record repeats the title number in 2 to 11 and gives 2 percent as 0200.
    EXPECT_EQ(cp[3], poe(rep(' ', 400), {{1, "31001-01   0200"}, {395, "000004"}}));
    EXPECT_EQ(trecho(cp[4], 63, 83), "00" + rep(' ', 15) + "   1");
    EXPECT_EQ(cp[4].size(), 400);
    EXPECT_EQ(cp[5], "9" + rep(' ', 393) + "000006");
}

// The 8-digit company code layout: ZFAC's phone and numbers, TrendBank's own numbers.
TEST_F(Variantes, ZfacETrendBank) {
    QVariantMap a = linhaA();
    a["BAIRRO_CLIENTE"] = "Centro";
    // Eleven digits for a ten-position field. ZFAC must keep the last ten, 1933224455, and
    // TrendBank the first ten, 1193322445.
    a["FONE_CLIENTE"] = "11933224455";
    QVariantMap curto = a;
    // Seven digits, so zeros must fill the field on the left.
    curto["FONE_CLIENTE"] = "3322445";
    curto["SEQUENCIAL_LINHA"] = "000003";
    const QList<QByteArray> z = gera("zfac", {a, curto});
    ASSERT_EQ(z.size(), 4);
    EXPECT_EQ(trecho(z[0], 1, 101), "01REMESSA01COBRANCA " + rep(' ', 12) + "04567890" +
                                        rep(' ', 7) + esq("DISTRIBUIDORA EXEMPLO", 30) +
                                        rep(' ', 18) + "060625");
    EXPECT_EQ(trecho(z[1], 1, 72), "1" + rep(' ', 21) + "04567890" +
                                       esq("0000000003000000000004100", 32) + rep('0', 10));
    EXPECT_EQ(trecho(z[1], 149, 150), "DF");
    EXPECT_EQ(trecho(z[1], 176, 185), "1933224455");
    EXPECT_EQ(trecho(z[2], 176, 185), "0003322445");
    // The state takes 394 and 395, which leaves five positions for the record number in this
    // layout's details.
    EXPECT_EQ(trecho(z[1], 394, 400), "SP00002");
    EXPECT_EQ(trecho(z[2], 396, 400), "00003");
    EXPECT_EQ(z[3], "9" + rep(' ', 393) + "000004");

    // The three rows share SEQUENCIAL_LINHA 000002, so 2, 3 and 4 can only be TrendBank's own
    // count.
    QVariantMap tres = a;
    tres["TOTAL_LINHAS"] = "000005";  // three titles, header and trailer
    const QList<QByteArray> t = gera("trend_bank", {tres, tres, tres});
    ASSERT_EQ(t.size(), 5);
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(trecho(t[i], 396, 400), QByteArray::number(i + 1).rightJustified(5, '0'));
    // The same company code position as ZFAC, but with zeros where ZFAC has blanks.
    EXPECT_EQ(trecho(t[1], 1, 30), "1" + rep('0', 21) + "04567890");
    EXPECT_EQ(trecho(t[1], 63, 82), rep('0', 8) + "090000010012");
    EXPECT_EQ(trecho(t[1], 176, 185), "1193322445");
}

// Kobold's title number with its check digit from the database's routine.
class Kobold : public teste::BancoTeste {};

// A TEST_P body runs once for each parameter it is instantiated with, so the digit is checked
// against every backend the suite is given.
TEST_P(Kobold, DigitoDoNumeroPeloBanco) {
    QTemporaryDir pasta;
    RoteiroMensagens roteiro;
    struct Caso {
        const char* nossoNumero;
        QByteArray esperado;
    };
    // Branch 0057, account 12345 and wallet 109 before the number: 00571234510988 gives 3.
    const Caso casos[] = {{"88", "0000000883"}, {"0", "0000000000"}};
    for (const Caso& c : casos) {
        QVariantMap l = linhaA();
        l["PREFIXO_AGENCIA"] = "0057";
        l["CONTA_CORRENTE"] = "12345";
        l["CODIGO_CARTEIRA"] = "109";
        l["NOSSO_NUMERO"] = c.nossoNumero;
        // Different from VALOR, which is 10000, so the check at 127 shows that the open amount is
        // the one written.
        l["VALOR_ABERTO"] = "0000000009500";
        l["NOTA_FISCAL"] = "123456";
        l["BAIRRO_CLIENTE"] = "Centro";
        l["TOTAL_LINHAS"] = "000003";  // one title: header, detail, trailer
        const QString arquivo = pasta.filePath("kobold.rem");
        auto p = teste::pedido({l}, arquivo);
        reinterpret_cast<FnGeraRemessa>(dlsym(RTLD_DEFAULT, "ex_gera_remessa_cobranca_kobold"))(p);
        const QList<QByteArray> r = teste::registros(arquivo);
        ASSERT_EQ(r.size(), 3);
        EXPECT_EQ(trecho(r[1], 63, 76), c.esperado + "0000");
        EXPECT_EQ(trecho(r[1], 127, 139), "0000000009500");
        EXPECT_EQ(trecho(r[1], 149, 150), "DF");
        // The invoice number takes the ten positions that hold the phone in ZFAC and TrendBank.
        EXPECT_EQ(trecho(r[1], 176, 185), "0000123456");
        EXPECT_EQ(trecho(r[1], 396, 400), "00002");
    }
}

INSTANCIA_BACKENDS(Kobold);

// Without a session the same routine answers from a private database.
TEST_F(Variantes, KoboldSemSessao) {
    QVariantMap l = linhaA();
    l["PREFIXO_AGENCIA"] = "0057";
    l["CONTA_CORRENTE"] = "12345";
    l["CODIGO_CARTEIRA"] = "109";
    l["NOSSO_NUMERO"] = "88";
    l["VALOR_ABERTO"] = "1";
    l["NOTA_FISCAL"] = "1";
    l["BAIRRO_CLIENTE"] = "";
    l["TOTAL_LINHAS"] = "000003";  // one title: header, detail, trailer
    // This fixture does not derive from BancoTeste, so the test opens no database session. Branch,
    // account, wallet and number equal those of the first case above, and the digit must be the
    // same 3.
    const QList<QByteArray> r = gera("kobold", {l});
    ASSERT_EQ(r.size(), 3);
    EXPECT_EQ(trecho(r[1], 63, 72), "0000000883");
}
