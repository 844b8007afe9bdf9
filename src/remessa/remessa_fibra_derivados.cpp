// Layouts told as changes to the Fibra tables: Industrial do Brasil (604) and Pine (643),
// Voiter (653), ABC Brasil (246) through its correspondents, Votorantim (655), Banco do
// Nordeste (004) and Rendimento (633) collecting through Bradesco.
#include "frame/formatacao.h"
#include "remessa/remessa_bradesco.h"
#include "remessa/remessa_fibra.h"

namespace cobranca {

using namespace Qt::Literals::StringLiterals;

namespace {

// Passed as the last argument of name and address fields to upper-case the text and strip its
// accents. A field given without it keeps the column's own case and accents.
constexpr unsigned kNome = EmMaiusculas | SemAcentos;
using F = Montagem::Forma;

// Industrial do Brasil -----------------------------------------------------------------------

// The file goes in the company's name ("E") or in its branch's.
bool emNomeDaEmpresa(Geracao& g) {
    // Only a capital "E", after trimming, selects the company. An empty column, a lower-case "e"
    // or any other code falls to the branch. The name, type and registration rules below all ask
    // this one test, so the three fields describe the same party.
    return g.texto(u"TIPO_CNPJ_REMESSA"_s).trimmed() == u"E";
}
QString remetente(Geracao& g) {
    // The text has no fixed length here; the header that uses it cuts it to its 30 positions.
    return g.texto(emNomeDaEmpresa(g) ? u"NOME_EMPRESA"_s : u"NOME_BANCO"_s);
}
QString tipoRemetenteV2(Geracao& g) {
    // The type is padded before the comparison, so "2" and "02" both give "04", while "1", "01"
    // and an empty column all give "03". This recoding applies to the company only: the branch's
    // type is returned as stored.
    if (emNomeDaEmpresa(g))
        return CompletaZeros(g.texto(u"TIPO_INSCRICAO_EMPRESA"_s).trimmed(), 2) == u"02" ? u"04"_s
                                                                                       : u"03"_s;
    return g.texto(u"TIPO_INSCRICAO_AGENCIA"_s);
}
QString tipoRemetenteV3(Geracao& g) {
    // Unlike the v2 rule, the company's type goes out as stored, so a "2" is not turned into "04".
    return g.texto(emNomeDaEmpresa(g) ? u"TIPO_INSCRICAO_EMPRESA"_s : u"TIPO_INSCRICAO_AGENCIA"_s);
}
QString inscricaoRemetente(Geracao& g) {
    // Must choose by the same test as the type rules, or positions 2-3 would give the type of one
    // party and 4-17 the number of the other.
    return g.texto(emNomeDaEmpresa(g) ? u"INSCRICAO_EMPRESA"_s : u"INSCRICAO_AGENCIA"_s);
}
QString aceiteInicial(Geracao& g) {
    // Looks at the first letter only, in either case: " sim" is trimmed, cut to "s", raised to "S"
    // and gives "A". An empty column gives "N".
    return Maiusculas(g.texto(u"ACEITE_COBRANCA"_s).trimmed().left(1)) == u"S" ? u"A"_s : u"N"_s;
}
// Titles collected through Bradesco carry its nosso número.
QString nossoNumeroBradesco13(Geracao& g) {
    // Both results are sized for the 13 positions of 74-86. A title of another bank leaves them
    // blank; a short Bradesco number such as "123" becomes "0000000000123", and a longer one keeps
    // its first 13 characters.
    if (g.inteiro(u"CODIGO_BANCO"_s) != 237) return Espacos(13);
    return CompletaZeros(Maiusculas(g.texto(u"NOSSO_NUMERO"_s).left(13)), 13);
}

const Registro& cabecalhoIndustrial() {
    // The function-local static is built on the first call, so the registrations at the end, which
    // run during static initialisation, can use it safely in any order. The new fields replace
    // Fibra's ranges whole: 27-40 and 41-46 together fill the 20 positions 27-46, and 77-79 with
    // 80-94 fill the 18 positions 77-94.
    static const Registro r = CabecalhoFibra().com("cabeçalho Industrial do Brasil", {
        {27, 40, Z("CODIGO_EMPRESA_BANCO", 14)},
        {41, 46, Brancos()},
        {77, 79, Literal("604")},
        {80, 94, Literal("BCO INDUSTRIAL ")},
    });
    return r;
}

const Registro& cabecalhoIndustrialV2() {
    // Only the sender's name changes from the first version. Positions 47-76 are 30 wide and the
    // rule returns a name of any length, so Primeiros cuts it.
    static const Registro r = cabecalhoIndustrial().com(
        "cabeçalho Industrial do Brasil v2", {{47, 76, Primeiros(30, PorRegra(remetente, F::S, kNome))}});
    return r;
}

const Registro& detalheIndustrial() {
    // Positions 63-107 hold just an 8-position number and blanks, so this version sends no fine.
    // The record takes its number from ProximoRegistro because a guarantor record may follow a
    // detail, and it has to be counted too.
    static const Registro r = DetalheFibra().com("detalhe Industrial do Brasil", {
        {2, 3, Z("TIPO_INSCRICAO_SACADOR", 2)},
        {4, 17, Z("INSCRICAO_EMPRESA", 14)},
        {18, 31, Z("CODIGO_EMPRESA_BANCO", 14)},
        {32, 37, Brancos()},
        {63, 70, Z("NOSSO_NUMERO", 8, EmMaiusculas)},
        {71, 107, Brancos()},
        {109, 110, Z("CODIGO_INSTRUCAO_COBRANCA", 2)},
        {111, 120, Z("NUMERO_TITULO", 10)},
        {140, 142, Literal("604")},
        {143, 146, Literal("0000")},
        {147, 147, Literal("0")},
        {148, 149, Literal("01")},
        {150, 150, PorRegra(aceiteInicial)},
        {157, 158, Z("INSTRUCAO_1")},
        {159, 160, Z("INSTRUCAO_2")},
        {395, 400, PorRegra(ProximoRegistro, F::Z)},
    });
    return r;
}

const Registro& detalheIndustrialV2() {
    // A lambda builds the list because the shared fine block has to be joined to it before com()
    // is called. The base has one blank field over 71-107, so the new pieces must cover all of
    // 63-107: 11 positions for 63-73, 13 for 74-86 and 21 for the fine block at 87-107.
    static const Registro r = [] {
        QList<Campo> trocas{
            {2, 3, Numero(PorRegra(tipoRemetenteV2))},
            {4, 17, Numero(PorRegra(inscricaoRemetente))},
            {63, 73, PorRegra(NossoNumeroCarteira6)},
            {74, 86, PorRegra(nossoNumeroBradesco13)},
            {140, 142, Z("CODIGO_BANCO", 3)},
        };
        trocas += BlocoMultaFibra();
        return detalheIndustrial().com("detalhe Industrial do Brasil v2", trocas);
    }();
    return r;
}

const Registro& detalheIndustrialV3() {
    // Differs from v2 in two places: the sender's type is not recoded, and the title number is
    // written as text instead of zero-filled, which lets it hold letters.
    static const Registro r = detalheIndustrialV2().com("detalhe Industrial do Brasil v3", {
        {2, 3, Numero(PorRegra(tipoRemetenteV3))},
        {111, 120, S("NUMERO_TITULO", 10)},
    });
    return r;
}

// Type 5 record, written right after its detail when the generator's guarantor test passes. The
// ABC Brasil v2 and Rendimento v2 generators write it as well, so a change here alters their files
// too. It takes its own number in the file, never the host's line number.
const Registro& sacadorIndustrial() {
    // clang-format off
    static const Registro r{"sacador avalista", 400, {
        {  1,   1, Literal("5")},
        {  2, 121, Brancos()},
        {122, 123, Z("TIPO_INSCRICAO_EMPRESA", 2)},
        {124, 137, Z("INSCRICAO_EMPRESA", 14)},
        {138, 177, S("LOGRADOURO_SACADOR", 40, kNome)},
        {178, 189, S("BAIRRO_SACADOR", 12, kNome)},
        {190, 197, Z("CEP_SACADOR", 8, SemAcentos)},
        {198, 212, S("CIDADE_SACADOR", 15, kNome)},
        {213, 214, S("ESTADO_SACADOR", 2, kNome)},
        {215, 394, Brancos()},
        {395, 400, PorRegra(ProximoRegistro, F::Z)},
    }};
    // clang-format on
    return r;
}

bool temSacador(Geracao& g) {
    // Only the value 1 switches the record on. The first Industrial version, ABC Brasil v2 and
    // Rendimento v2 use this test directly, for every wallet.
    return g.inteiro(u"IMPRIME_SACADOR_AVALISTA"_s) == 1;
}
// Wallet 4 takes no guarantor record in the later versions.
bool temSacadorForaDaCarteira4(Geracao& g) {
    // The wallet is compared as text through CarteiraFibra, the same way the nosso número rules
    // look for wallet 6.
    return temSacador(g) && CarteiraFibra(g) != u"4";
}

// The records after each detail: the guarantor when due, the invoice when there is one.
Gerador geradorNumerado(const QString& banco, const Registro& cabecalho, const Registro& detalhe,
                        bool (*sacador)(Geracao&), const Registro* nota) {
    // The lambdas keep references to the records and a pointer to the invoice, so all of them must
    // outlive the generator; the function-local statics passed here do. A null sacador or nota
    // means that the layout never writes that record.
    Gerador g;
    g.erroCnab240 = u"Layout \"CNAB240\" não disponível para o "_s + banco + u"."_s;
    g.erroOutros = u"Layout não disponível para o "_s + banco + u"."_s;
    g.cabecalho = [&cabecalho](Geracao& ger) { ger.escreve(cabecalho); };
    g.detalhe = [&detalhe, sacador, nota](Geracao& ger) {
        // The order of the writes sets the numbering, since each record takes the next number as
        // it is written. With the header as 1, a first title with both extras gives detail 2,
        // guarantor 3 and invoice 4, and the next detail is 5. The null tests come first, so an
        // absent rule is not called.
        ger.escreve(detalhe);
        if (sacador && sacador(ger)) ger.escreve(sacadorIndustrial());
        if (nota && TemNotaFiscal(ger)) ger.escreve(*nota);
    };
    // The trailer closes the same count. The host's own line total would not include the guarantor
    // and invoice records added above.
    g.trailer = [](Geracao& ger) { ger.escreve(TrailerNumeradoFibra()); };
    return g;
}

const Gerador& industrial() {
    // The null last argument leaves the invoice record out: this version writes at most two
    // records for a title.
    static const Gerador g = geradorNumerado(u"Banco Industrial do Brasil"_s, cabecalhoIndustrial(),
                                             detalheIndustrial(), temSacador, nullptr);
    return g;
}
const Gerador& industrialV2() {
    // Adds the invoice record with blank empty slots, and drops the guarantor for wallet 4.
    static const Gerador g =
        geradorNumerado(u"Banco Industrial do Brasil"_s, cabecalhoIndustrialV2(),
                        detalheIndustrialV2(), temSacadorForaDaCarteira4, &NotaFiscalFibra());
    return g;
}
const Gerador& industrialV3() {
    // Shares the v2 header, so a change to that header reaches both versions. The detail is its
    // own, and the empty invoice slots are zero-filled.
    static const Gerador g =
        geradorNumerado(u"Banco Industrial do Brasil"_s, cabecalhoIndustrialV2(),
                        detalheIndustrialV3(), temSacadorForaDaCarteira4, &NotaFiscalZerosFibra());
    return g;
}

// Pine -----------------------------------------------------------------------------------------

QString codigoEmpresaPine(Geracao& g) {
    // Falls back to the other column when the code is empty or only spaces. The header and the
    // detail both use this rule, so they carry the same company code, zero-filled in 8 positions
    // in the header and as text in 20 positions in the detail.
    const QString codigo = g.texto(u"CODIGO_EMPRESA_BANCO"_s).trimmed();
    return codigo.isEmpty() ? g.texto(u"IDENTIFICACAO_EMPRESA_COBRANCA"_s) : codigo;
}
QString nossoNumeroPine(Geracao& g) {
    // Written for every wallet, unlike NossoNumeroCarteira6, which gives zeros outside wallet 6.
    // "123" becomes "00000000123"; past 11 characters the tail is dropped.
    return CompletaZeros(Maiusculas(g.texto(u"NOSSO_NUMERO"_s).left(11)), 11);
}

const Registro& cabecalhoPine() {
    // Starts from the Industrial v2 header but puts back the company's name at 47-76, so the
    // choice between company and branch does not apply here. The literal is padded with spaces to
    // fill its 18 positions.
    static const Registro r = cabecalhoIndustrialV2().com("cabeçalho Pine", {
        {27, 34, PorRegra(codigoEmpresaPine, F::Z)},
        {35, 46, Brancos()},
        {47, 76, S("NOME_EMPRESA", 30, kNome)},
        {77, 94, Literal("643PINE S/A       ")},
    });
    return r;
}

const Registro& detalhePine() {
    // Keeps the v2 fine block at 87-107 and the bank code column at 140-142. The company code is
    // one 20-position field over 18-37, where the base has a 14-position code and 6 blanks. No
    // Bradesco number is sent, so 74-86 goes blank.
    static const Registro r = detalheIndustrialV2().com("detalhe Pine", {
        {2, 3, Z("TIPO_INSCRICAO_EMPRESA")},
        {4, 17, Z("INSCRICAO_EMPRESA")},
        {18, 37, PorRegra(codigoEmpresaPine, F::S)},
        {63, 73, PorRegra(nossoNumeroPine)},
        {74, 86, Brancos()},
    });
    return r;
}

const Gerador& pine() {
    // No guarantor record, whatever IMPRIME_SACADOR_AVALISTA says; only the invoice can follow a
    // detail.
    static const Gerador g = geradorNumerado(u"Banco Pine S/A"_s, cabecalhoPine(), detalhePine(),
                                             nullptr, &NotaFiscalFibra());
    return g;
}

// Voiter ----------------------------------------------------------------------------------------

// Read as a number and written as a whole number.
QString moraInteira(Geracao& g) {
    // Rounds to the nearest whole number instead of cutting: 12.4 gives "12" and 12.5 gives "13".
    // Numero then fits the result to the 13 positions 161-173.
    return QString::number(qRound64(g.numero(u"VALOR_MORA_DIARIA"_s)));
}

const Registro& cabecalhoVoiter() {
    static const Registro r = CabecalhoFibra().com("cabeçalho Voiter", {
        {27, 44, Z("IDENTIFICACAO_EMPRESA_COBRANCA", 18)},
        {45, 46, Brancos()},
        // The company's name as registered: case and accents kept.
        {47, 76, S("NOME_EMPRESA", 30)},
        {77, 79, Literal("653")},
        {80, 94, Literal("VOITER         ")},
    });
    return r;
}

// Spelled out in full, so later changes to Fibra's detail do not reach it. The fields must run
// from 1 to 400 with no gap or overlap: widening one means narrowing its neighbour. A long title
// number keeps its last 10 characters, so "ABC1234567890" goes as "1234567890".
const Registro& detalheVoiter() {
    // clang-format off
    static const Registro r{"detalhe Voiter", 400, {
        {  1,   1, Literal("1")},
        {  2,   3, Literal("02")},
        {  4,  17, Z("INSCRICAO_EMPRESA")},
        { 18,  35, Z("IDENTIFICACAO_EMPRESA_COBRANCA", 18)},
        { 36,  37, Brancos()},
        { 38,  62, S("SEU_NUMERO", 25)},
        { 63,  70, Z("NOSSO_NUMERO", 8)},
        { 71,  83, Brancos()},
        { 84,  86, Z("CARTEIRA_IMPRESSAO", 3)},
        { 87, 107, Brancos()},
        {108, 108, S("TIPO_CARTEIRA", 1)},
        {109, 110, Z("CODIGO_INSTRUCAO_COBRANCA")},
        {111, 120, Ultimos(10, S("NUMERO_TITULO"))},
        {121, 126, Z("DATA_VENCIMENTO")},
        {127, 139, ComoVem("VALOR")},
        {140, 147, Brancos()},
        {148, 149, Z("ESPECIE_BOLETO", 2)},
        {150, 150, PorRegra(AceiteFibra)},
        {151, 156, Z("DATA_EMISSAO")},
        {157, 158, Z("INSTRUCAO_1", 2)},
        {159, 160, Z("INSTRUCAO_2", 2)},
        {161, 173, Numero(PorRegra(moraInteira))},
        {174, 179, Z("DATA_DESCONTO")},
        {180, 192, Z("VALOR_DESCONTO")},
        {193, 205, Brancos()},
        {206, 218, N("VALOR_ABATIMENTO")},
        {219, 220, Z("TIPO_INSCRICAO_CLIENTE")},
        {221, 234, Z("CPF_CNPJ_CLIENTE")},
        {235, 274, S("RAZAO_SOCIAL_CLIENTE", 40, kNome)},
        {275, 326, S("ENDERECO_CLIENTE", 52, kNome)},
        {327, 334, Z("CEP_CLIENTE")},
        {335, 349, S("CIDADE_CLIENTE", 15, kNome)},
        {350, 351, S("UF_CLIENTE", 2, kNome)},
        {352, 391, Primeiros(40, PorRegra(SacadorFibra, F::S, kNome))},
        {392, 393, Z("DIAS_PROTESTO")},
        {394, 394, Brancos()},
        {395, 400, Z("SEQUENCIAL_LINHA")},
    }};
    // clang-format on
    return r;
}

const Gerador& voiter() {
    // Built by hand because it also sets a CNAB444 message, which neither helper does. Each title
    // gives one record, so the host's line number in the detail and its total in the trailer agree
    // with what is written.
    static const Gerador g = [] {
        Gerador g;
        g.erroCnab240 = u"Layout \"CNAB240\" não disponível para o Banco Voiter."_s;
        g.erroCnab444 = u"Layout \"CNAB444\" não disponível para o Banco Voiter."_s;
        g.erroOutros = u"Layout não disponível para o Banco Voiter."_s;
        g.cabecalho = [](Geracao& ger) { ger.escreve(cabecalhoVoiter()); };
        g.detalhe = [](Geracao& ger) { ger.escreve(detalheVoiter()); };
        g.trailer = [](Geracao& ger) { ger.escreve(TrailerFibra()); };
        return g;
    }();
    return g;
}

// ABC Brasil ------------------------------------------------------------------------------------

// The correspondent the portfolio is collected through, as the titles query was asked for it.
qint64 parametroBanco(Geracao& g) {
    // A different column from the CODIGO_BANCO read by colunaBradesco: this one comes from the
    // request, that one from the title. Both tests can hold for one title, so the order in which
    // the rules below ask them matters.
    return g.inteiro(u"PARAMETRO_CODIGO_BANCO"_s);
}
bool peloItau(Geracao& g) {
    return parametroBanco(g) == 341;
}
bool colunaBradesco(Geracao& g) {
    return g.inteiro(u"CODIGO_BANCO"_s) == 237;
}
// Cuts to n characters first, then fills with zeros on the left up to largura. The two sizes
// differ for Itaú: n = 8 and largura = 13 turn "12345678" into "0000012345678".
QString zerosUpper(Geracao& g, const QString& coluna, int n, int largura) {
    return CompletaZeros(Maiusculas(g.texto(coluna).left(n)), largura);
}
QString correspondente(Geracao& g) {
    // Trimmed so that a column of spaces counts as empty. The rules use it for that test only and
    // write the number from the column itself.
    return g.texto(u"NOSSO_NUMERO_BCOCORRESPONDENTE"_s).trimmed();
}

// The first match wins. Itaú leaves zeros here because its number goes in 74-86; wallet 6 sends
// the title's own number even when a correspondent number exists; any other wallet sends the
// correspondent's, or zeros if there is none. Every branch returns 11 characters, the width of
// 63-73.
QString abcNosso63(Geracao& g) {
    if (peloItau(g)) return u"00000000000"_s;
    if (CarteiraFibra(g) == u"6") return zerosUpper(g, u"NOSSO_NUMERO"_s, 11, 11);
    if (correspondente(g).isEmpty()) return u"00000000000"_s;
    return zerosUpper(g, u"NOSSO_NUMERO_BCOCORRESPONDENTE"_s, 11, 11);
}
QString abcNosso74(Geracao& g) {
    // Itaú is asked before Bradesco, so a title matching both sends 8 characters padded to 13.
    // With neither, the field is zeros, not blanks.
    if (peloItau(g)) return zerosUpper(g, u"NOSSO_NUMERO"_s, 8, 13);
    if (colunaBradesco(g)) return zerosUpper(g, u"NOSSO_NUMERO"_s, 13, 13);
    return u"0000000000000"_s;
}
QString abcMulta(Geracao& g) {
    // Both results must be 18 characters, the width of 90-107: a flag of 1, a rate of 13, "01" and
    // two spaces. PORCENTAGEM_MULTA only decides whether there is a fine; the digits written come
    // from PORCENTAGEM_MULTA_4C, so the two columns have to agree.
    if (g.numero(u"PORCENTAGEM_MULTA"_s) <= 0) return Espacos(18);
    return u"2"_s + zerosUpper(g, u"PORCENTAGEM_MULTA_4C"_s, 13, 13) + u"01  "_s;
}
QString abcCarteira(Geracao& g) {
    return peloItau(g) ? u"A"_s : CarteiraUmaPosicao(g);
}
QString abcBanco(Geracao& g) {
    // Either correspondent makes the title's own bank code go out; the condition is the whole
    // "or", and "246" is used only when both tests fail.
    return peloItau(g) || colunaBradesco(g) ? g.texto(u"CODIGO_BANCO"_s) : u"246"_s;
}
QString abcMoeda(Geracao& g) {
    return peloItau(g) ? u"1"_s : g.digitos(u"MOEDA"_s, 1);
}

// The correspondent's number no longer goes here, since v2 moves it to 74-86. Apart from wallet 6
// outside Itaú, the field is zeros.
QString abcNosso63V2(Geracao& g) {
    if (peloItau(g)) return u"00000000000"_s;
    return CarteiraFibra(g) == u"6" ? zerosUpper(g, u"NOSSO_NUMERO"_s, 11, 11)
                                    : u"00000000000"_s;
}
QString abcNosso74V2(Geracao& g) {
    // The first version's rule is called only when one of its two tests holds, so its closing
    // zeros are never reached from here. Other titles send the correspondent's number in 13
    // positions, or blanks when there is none.
    if (peloItau(g) || colunaBradesco(g)) return abcNosso74(g);
    if (correspondente(g).isEmpty()) return Espacos(13);
    return zerosUpper(g, u"NOSSO_NUMERO_BCOCORRESPONDENTE"_s, 13, 13);
}
QString abcMultaV2(Geracao& g) {
    // 16 characters in both cases, 1 + 13 + 2 for 90-105. No fine is written as zeros here, where
    // the first version writes blanks; the two closing blanks are a separate field in v2.
    if (g.numero(u"PORCENTAGEM_MULTA"_s) <= 0) return QString(16, u'0');
    return u"2"_s + zerosUpper(g, u"PORCENTAGEM_MULTA_4C"_s, 13, 13) + u"01"_s;
}

const Registro& cabecalhoAbc() {
    static const Registro r = CabecalhoFibra().com("cabeçalho ABC Brasil", {
        {27, 46, Z("IDENTIFICACAO_EMPRESA_COBRANCA", 20)},
        {77, 94, Literal("246BANCO ABCBRASIL")},
    });
    return r;
}

// The correspondent-bank detail, which keeps Fibra's positions for the title and the payer.
const Registro& detalheAbc() {
    // The guarantor's name gets 30 positions, 352-381, and form A cuts a longer one to fit, so no
    // Primeiros is needed. The instructions are one fixed block of four zeros, which v2 splits
    // into two real fields.
    static const Registro r = DetalheFibra().com("detalhe ABC Brasil", {
        {4, 17, Z("INSCRICAO_EMPRESA")},
        {18, 37, Z("IDENTIFICACAO_EMPRESA_COBRANCA", 20)},
        {63, 73, PorRegra(abcNosso63)},
        {74, 86, PorRegra(abcNosso74)},
        {87, 89, Brancos()},
        {90, 107, PorRegra(abcMulta)},
        {108, 108, PorRegra(abcCarteira)},
        {140, 142, PorRegra(abcBanco)},
        {148, 149, Literal("01")},
        {157, 160, Literal("0000")},
        {352, 381, PorRegra(SacadorFibra, F::A, kNome)},
        {394, 394, PorRegra(abcMoeda)},
    });
    return r;
}

const Registro& detalheAbcV2() {
    // Replaced ranges have to fill the old ones exactly: 90-105 and 106-107 take the place of
    // 90-107, and the two instruction fields that of 157-160. The bank code now comes straight
    // from the column, with no fallback to 246. The record counts its own number because guarantor
    // and invoice records can follow it.
    static const Registro r = detalheAbc().com("detalhe ABC Brasil v2", {
        {63, 73, PorRegra(abcNosso63V2)},
        {74, 86, PorRegra(abcNosso74V2)},
        {90, 105, PorRegra(abcMultaV2)},
        {106, 107, Brancos()},
        {140, 142, Z("CODIGO_BANCO", 3)},
        {157, 158, Z("INSTRUCAO_1")},
        {159, 160, Z("INSTRUCAO_2")},
        {395, 400, PorRegra(ProximoRegistro, F::Z)},
    });
    return r;
}

const Gerador& abc() {
    // One record for each title, closed by the trailer with the host's line total; neither the
    // guarantor record nor the invoice is written in this version.
    static const Gerador g = [] {
        Gerador g;
        g.erroCnab240 = u"Layout \"CNAB240\" não disponível para o Banco ABC Brasil."_s;
        g.erroOutros = u"Layout não disponível para o Banco ABC Brasil."_s;
        g.cabecalho = [](Geracao& ger) { ger.escreve(cabecalhoAbc()); };
        g.detalhe = [](Geracao& ger) { ger.escreve(detalheAbc()); };
        g.trailer = [](Geracao& ger) { ger.escreve(TrailerFibra()); };
        return g;
    }();
    return g;
}
const Gerador& abcV2() {
    static const Gerador g = geradorNumerado(u"Banco ABC Brasil"_s, cabecalhoAbc(), detalheAbcV2(),
                                             temSacador, &NotaFiscalZerosFibra());
    return g;
}

// Votorantim ------------------------------------------------------------------------------------

QString protestoVotorantim(Geracao& g) {
    // Zero or negative days give "05", and one day or more gives "81". The number of days itself
    // is sent separately, in 375-376.
    return g.inteiro(u"DIAS_PROTESTO"_s) < 1 ? u"05"_s : u"81"_s;
}

const Registro& cabecalhoVotorantim() {
    // The bank's literal is 23 characters and runs to 99, past the 94 where the other headers'
    // literals end. The date therefore starts at 100, and everything from there to 394 has to be
    // stated again.
    static const Registro r = CabecalhoFibra().com("cabeçalho Votorantim", {
        {27, 46, Brancos()},
        {77, 99, Literal("655BANCO VOTORANTIM S/A")},
        {100, 105, Z("DATA_REMESSA")},
        {106, 389, Brancos()},
        {390, 394, Literal("CL001")},
    });
    return r;
}

// This detail follows its own positions and not Fibra's: the due date, for example, is at 88-93
// instead of 121-126, and is repeated at 369-374. UmaPosicao keeps the last character of the
// currency, so "09" fills position 377 with "9".
const Registro& detalheVotorantim() {
    // clang-format off
    static const Registro r{"detalhe Votorantim", 400, {
        {  1,   1, Literal("1")},
        {  2,   3, Z("TIPO_INSCRICAO_EMPRESA")},
        {  4,  17, Z("INSCRICAO_EMPRESA")},
        { 18,  29, Brancos()},
        { 30,  37, Z("CODIGO_EMPRESA_BANCO", 8)},
        { 38,  62, S("SEU_NUMERO", 25, EmMaiusculas)},
        { 63,  72, Z("NOSSO_NUMERO", 10, EmMaiusculas)},
        { 73,  75, Z("CARTEIRA_IMPRESSAO", 3)},
        { 76,  77, Z("CODIGO_INSTRUCAO_COBRANCA")},
        { 78,  87, S("NUMERO_TITULO", 10)},
        { 88,  93, Z("DATA_VENCIMENTO")},
        { 94, 106, Z("VALOR")},
        {107, 109, Literal("655")},
        {110, 114, Literal("00001")},
        {115, 116, Literal("01")},
        {117, 117, S("ACEITE_COBRANCA", 1, EmMaiusculas)},
        {118, 123, Z("DATA_EMISSAO")},
        {124, 125, Literal("05")},
        {126, 127, PorRegra(protestoVotorantim)},
        {128, 137, Brancos()},
        {138, 150, Z("VALOR_MORA_DIARIA")},
        {151, 156, Z("DATA_DESCONTO")},
        {157, 169, Z("VALOR_DESCONTO")},
        {170, 182, Literal("0000000000000")},
        {183, 195, Z("VALOR_ABATIMENTO")},
        {196, 197, Z("TIPO_INSCRICAO_CLIENTE")},
        {198, 211, Z("CPF_CNPJ_CLIENTE")},
        {212, 251, S("RAZAO_SOCIAL_CLIENTE", 40, kNome)},
        {252, 291, S("ENDERECO_CLIENTE", 40, kNome)},
        {292, 303, S("BAIRRO_CLIENTE", 12, kNome)},
        {304, 311, Z("CEP_CLIENTE")},
        {312, 326, S("CIDADE_CLIENTE", 15, kNome)},
        {327, 328, S("UF_CLIENTE", 2, kNome)},
        {329, 368, Brancos()},
        {369, 374, Z("DATA_VENCIMENTO")},
        {375, 376, Z("DIAS_PROTESTO")},
        {377, 377, UmaPosicao("MOEDA")},
        {378, 394, Brancos()},
        {395, 400, Z("SEQUENCIAL_LINHA")},
    }};
    // clang-format on
    return r;
}

// For layouts with one record per title, where the host's line number and total hold. As in
// geradorNumerado, the records are captured by reference and must have static lifetime; the bank's
// name is needed only while the messages are built.
Gerador geradorSimples(const QString& banco, const Registro& cabecalho, const Registro& detalhe,
                       const Registro& trailer) {
    Gerador g;
    g.erroCnab240 = u"Layout \"CNAB240\" não disponível para o "_s + banco + u"."_s;
    g.erroOutros = u"Layout não disponível para o "_s + banco + u"."_s;
    g.cabecalho = [&cabecalho](Geracao& ger) { ger.escreve(cabecalho); };
    g.detalhe = [&detalhe](Geracao& ger) { ger.escreve(detalhe); };
    g.trailer = [&trailer](Geracao& ger) { ger.escreve(trailer); };
    return g;
}

const Gerador& votorantim() {
    static const Gerador g = geradorSimples(u"Banco Votorantim"_s, cabecalhoVotorantim(),
                                            detalheVotorantim(), TrailerFibra());
    return g;
}

// Banco do Nordeste -----------------------------------------------------------------------------

// The fine rate's whole part, in decimal (2.75 -> 02).
QString multaInteira(Geracao& g) {
    // The cast drops the fraction without rounding, so 2.75 gives 2 and 0.99 gives 0. Numero pads
    // the digit in the field, which has only two positions, 32-33.
    const qint64 inteira = static_cast<qint64>(g.numero(u"PORCENTAGEM_MULTA"_s));
    return QString::number(inteira);
}
QString aceiteNordeste(Geracao& g) {
    // Only a capital "S" counts as accepted, and the other answer is "B" where the other layouts
    // write "N".
    return g.texto(u"ACEITE_COBRANCA"_s).trimmed() == u"S" ? u"A"_s : u"B"_s;
}

const Registro& cabecalhoNordeste() {
    static const Registro r = CabecalhoFibra().com("cabeçalho Nordeste", {
        {27, 46, S("IDENTIFICACAO_EMPRESA_COBRANCA", 14)},
        {77, 94, Literal("004B.DO NORDESTE  ")},
    });
    return r;
}

// The company code takes 14 positions, and the fine's whole rate sits right after it at 32-33,
// inside the range where Fibra-based details keep the company code. The zero literal is built by
// count: 71 to 99 is 29 positions.
const Registro& detalheNordeste() {
    // clang-format off
    static const Registro r{"detalhe Nordeste", 400, {
        {  1,   1, Literal("1")},
        {  2,  17, Brancos()},
        { 18,  31, S("IDENTIFICACAO_EMPRESA_COBRANCA", 14)},
        { 32,  33, Numero(PorRegra(multaInteira))},
        { 34,  37, Brancos()},
        { 38,  62, S("SEU_NUMERO", 25, EmMaiusculas)},
        { 63,  70, Z("NOSSO_NUMERO", 8)},
        { 71,  99, Literal(QString(29, u'0'))},
        {100, 107, Brancos()},
        {108, 108, Z("CARTEIRA_REMESSA", 1)},
        {109, 110, Z("CODIGO_INSTRUCAO_COBRANCA")},
        {111, 120, S("NUMERO_TITULO", 10)},
        {121, 126, Z("DATA_VENCIMENTO")},
        {127, 139, Z("VALOR")},
        {140, 146, Literal("0000000")},
        {147, 147, Brancos()},
        {148, 149, Z("ESPECIE_BOLETO", 2)},
        {150, 150, PorRegra(aceiteNordeste)},
        {151, 156, Z("DATA_EMISSAO")},
        {157, 158, Z("INSTRUCAO_1", 2)},
        {159, 160, Z("INSTRUCAO_2", 2)},
        {161, 173, Z("VALOR_MORA_DIARIA")},
        {174, 179, Z("DATA_DESCONTO")},
        {180, 192, Z("VALOR_DESCONTO")},
        {193, 205, Literal("0000000000000")},
        {206, 218, Z("VALOR_ABATIMENTO")},
        {219, 220, Z("TIPO_INSCRICAO_CLIENTE")},
        {221, 234, Z("CPF_CNPJ_CLIENTE")},
        {235, 274, S("RAZAO_SOCIAL_CLIENTE", 40, kNome)},
        {275, 314, S("ENDERECO_CLIENTE", 40, kNome)},
        {315, 326, S("BAIRRO_CLIENTE", 12, kNome)},
        {327, 334, Z("CEP_CLIENTE")},
        {335, 349, S("CIDADE_CLIENTE", 15, kNome)},
        {350, 351, S("UF_CLIENTE", 2, kNome)},
        {352, 391, Primeiros(40, PorRegra(SacadorFibra, F::S, kNome))},
        {392, 393, Z("DIAS_PROTESTO")},
        {394, 394, UmaPosicao("MOEDA")},
        {395, 400, Z("SEQUENCIAL_LINHA")},
    }};
    // clang-format on
    return r;
}

const Gerador& nordeste() {
    static const Gerador g = geradorSimples(u"Banco do Nordeste"_s, cabecalhoNordeste(),
                                            detalheNordeste(), TrailerFibra());
    return g;
}

// Rendimento ------------------------------------------------------------------------------------

QString moedaRendimento(Geracao& g) {
    // Compared as a number, so "9" and "09" both give "1". Any other currency gives "2".
    return g.numero(u"MOEDA"_s) == 9 ? u"1"_s : u"2"_s;
}
QString nossoNumeroRendimento(Geracao& g) {
    // The bank code is compared as text after trimming, so it must read exactly "237". The chosen
    // number is upper-cased and fitted to 74-86 by the field, not here.
    return g.texto(u"CODIGO_BANCO"_s).trimmed() == u"237" ? g.texto(u"NOSSO_NUMERO_BRADESCO"_s)
                                                         : g.texto(u"NOSSO_NUMERO"_s);
}
QString multaRendimento(Geracao& g) {
    // Appends two zeros to the text, with no arithmetic: "2" becomes "200" and an empty column
    // becomes "00".
    return g.texto(u"PORCENTAGEM_MULTA_CHAR"_s) + u"00"_s;
}

const Registro& cabecalhoRendimento() {
    // LiteralA fills short text out to the field, so "COBRANCA" covers 15 positions and the
    // 17-character bank literal covers 18 without spaces typed in. Both Rendimento versions use
    // this header.
    static const Registro r = CabecalhoFibra().com("cabeçalho Rendimento", {
        {12, 26, LiteralA("COBRANCA")},
        {27, 46, A("IDENTIFICACAO_EMPRESA_COBRANCA")},
        {47, 76, A("NOME_EMPRESA", kNome)},
        {77, 94, LiteralA("633BCO RENDIMENTO")},
        {95, 100, N("DATA_REMESSA")},
    });
    return r;
}

// Fibra's positions, every field cut to its width.
const Registro& detalheRendimento() {
    // clang-format off
    static const Registro r{"detalhe Rendimento", 400, {
        {  1,   1, Literal("1")},
        {  2,   3, N("TIPO_INSCRICAO_EMPRESA")},
        {  4,  17, N("INSCRICAO_EMPRESA")},
        { 18,  37, A("IDENTIFICACAO_EMPRESA_COBRANCA")},
        { 38,  62, A("SEU_NUMERO", EmMaiusculas)},
        { 63,  70, Brancos()},
        { 71,  83, N("NOSSO_NUMERO", EmMaiusculas)},
        { 84, 107, Brancos()},
        {108, 108, Literal("4")},
        {109, 110, N("CODIGO_INSTRUCAO_COBRANCA")},
        {111, 120, A("NUMERO_TITULO", EmMaiusculas)},
        {121, 126, N("DATA_VENCIMENTO")},
        {127, 139, N("VALOR")},
        {140, 142, Literal("237")},
        {143, 147, Literal("00000")},
        {148, 149, PorRegra(EspecieBradesco)},
        {150, 150, PorRegra(AceiteFibra)},
        {151, 156, N("DATA_EMISSAO")},
        {157, 158, N("INSTRUCAO_1")},
        {159, 160, N("INSTRUCAO_2")},
        {161, 173, N("VALOR_MORA_DIARIA")},
        {174, 179, N("DATA_DESCONTO")},
        {180, 192, N("VALOR_DESCONTO")},
        {193, 205, Literal("0000000000000")},
        {206, 218, N("VALOR_ABATIMENTO")},
        {219, 220, N("TIPO_INSCRICAO_CLIENTE")},
        {221, 234, N("CPF_CNPJ_CLIENTE")},
        {235, 264, A("RAZAO_SOCIAL_CLIENTE", kNome)},
        {265, 274, Brancos()},
        {275, 314, A("ENDERECO_CLIENTE", kNome)},
        {315, 326, A("BAIRRO_CLIENTE", kNome)},
        {327, 334, N("CEP_CLIENTE")},
        {335, 349, A("CIDADE_CLIENTE")},
        {350, 351, A("UF_CLIENTE")},
        {352, 381, PorRegra(SacadorFibra, F::A, kNome)},
        {382, 391, Brancos()},
        {392, 393, N("DIAS_PROTESTO")},
        {394, 394, PorRegra(moedaRendimento)},
        {395, 400, N("SEQUENCIAL_LINHA")},
    }};
    // clang-format on
    return r;
}

const Registro& trailerRendimento() {
    // Only the form of the total changes, so that it is cut to its six positions like the detail's
    // fields. The second version does not use it, as it ends with the numbered trailer.
    static const Registro r =
        TrailerFibra().com("trailer Rendimento", {{395, 400, N("TOTAL_LINHAS")}});
    return r;
}

const Registro& detalheRendimentoV2() {
    // Redraws 63-107 as 11 zeros, a 13-position number and the 21-position fine block, in place of
    // the first version's 63-70, 71-83 and 84-107.
    static const Registro r = [] {
        QList<Campo> trocas{
            {2, 3, N("TIPO_INSCRICAO_SACADOR2")},
            {4, 17, N("INSCRICAO_EMPRESA_SACADOR")},
            {63, 73, Literal("00000000000")},
            {74, 86, PorRegra(nossoNumeroRendimento, F::N, EmMaiusculas)},
        };
        trocas += BlocoMultaFibra();
        // Must be added after the fine block: the block already fills 91-103 with its rate, and
        // this later entry for the same positions is meant to take its place. The flag and the
        // code around it stay as the block gives them.
        trocas.append(QList<Campo>{
            {91, 103, PorRegra(multaRendimento, F::N, EmMaiusculas)},
            {108, 108, N("CARTEIRA_IMPRESSAO")},
            {140, 142, N("CODIGO_BANCO")},
            {395, 400, PorRegra(ProximoRegistro, F::N)},
        });
        return detalheRendimento().com("detalhe Rendimento v2", trocas);
    }();
    return r;
}

const Gerador& rendimento() {
    static const Gerador g = geradorSimples(u"Banco Rendimento"_s, cabecalhoRendimento(),
                                            detalheRendimento(), trailerRendimento());
    return g;
}
const Gerador& rendimentoV2() {
    // The guarantor goes out for every wallet here, wallet 4 included, because temSacador is
    // passed and not the stricter test.
    static const Gerador g = geradorNumerado(u"Banco Rendimento"_s, cabecalhoRendimento(),
                                             detalheRendimentoV2(), temSacador, &NotaFiscalFibra());
    return g;
}

// clang-format off
const RegistraLayout kIndustrial("industrial_brasil", 604, "Industrial do Brasil", industrial(),
    {&cabecalhoIndustrial(), &detalheIndustrial(), &sacadorIndustrial(), &TrailerNumeradoFibra()});
// The braces list each record that the generator can write, so adding or removing one in the
// generator means changing this list too. Versions of one bank share its number and display name,
// and only the first string tells them apart.
const RegistraLayout kIndustrialV2("industrial_brasilv2", 604, "Industrial do Brasil", industrialV2(),
    {&cabecalhoIndustrialV2(), &detalheIndustrialV2(), &sacadorIndustrial(), &NotaFiscalFibra(),
     &TrailerNumeradoFibra()});
const RegistraLayout kIndustrialV3("industrial_brasilv3", 604, "Industrial do Brasil", industrialV3(),
    {&cabecalhoIndustrialV2(), &detalheIndustrialV3(), &sacadorIndustrial(),
     &NotaFiscalZerosFibra(), &TrailerNumeradoFibra()});
// No guarantor record in the list, matching the null rule passed in pine().
const RegistraLayout kPine("pine", 643, "Pine", pine(),
    {&cabecalhoPine(), &detalhePine(), &NotaFiscalFibra(), &TrailerNumeradoFibra()});
const RegistraLayout kVoiter("voiter", 653, "Voiter", voiter(),
    {&cabecalhoVoiter(), &detalheVoiter(), &TrailerFibra()});
const RegistraLayout kAbc("abc_brasil", 246, "ABC Brasil", abc(),
    {&cabecalhoAbc(), &detalheAbc(), &TrailerFibra()});
const RegistraLayout kAbcV2("abc_brasilv2", 246, "ABC Brasil", abcV2(),
    {&cabecalhoAbc(), &detalheAbcV2(), &sacadorIndustrial(), &NotaFiscalZerosFibra(),
     &TrailerNumeradoFibra()});
const RegistraLayout kVotorantim("votorantim", 655, "Votorantim", votorantim(),
    {&cabecalhoVotorantim(), &detalheVotorantim(), &TrailerFibra()});
const RegistraLayout kNordeste("banconordeste", 4, "Banco do Nordeste", nordeste(),
    {&cabecalhoNordeste(), &detalheNordeste(), &TrailerFibra()});
const RegistraLayout kRendimento("rendimento", 633, "Rendimento", rendimento(),
    {&cabecalhoRendimento(), &detalheRendimento(), &trailerRendimento()});
const RegistraLayout kRendimentoV2("rendimento_v2", 633, "Rendimento", rendimentoV2(),
    {&cabecalhoRendimento(), &detalheRendimentoV2(), &sacadorIndustrial(), &NotaFiscalFibra(),
     &TrailerNumeradoFibra()});
// clang-format on

}  // namespace

}  // namespace cobranca

// Each pair joins a layout's outside name, spelled as in its registration, to the function that
// returns its generator; "banconordeste" goes to nordeste, for instance. These lines have to stay
// in this source file, since the generator functions are in an unnamed namespace and cannot be
// reached from another one.
COBRANCA_GERADOR(industrial_brasil, industrial)
COBRANCA_GERADOR(industrial_brasilv2, industrialV2)
COBRANCA_GERADOR(industrial_brasilv3, industrialV3)
COBRANCA_GERADOR(pine, pine)
COBRANCA_GERADOR(voiter, voiter)
COBRANCA_GERADOR(abc_brasil, abc)
COBRANCA_GERADOR(abc_brasilv2, abcV2)
COBRANCA_GERADOR(votorantim, votorantim)
COBRANCA_GERADOR(banconordeste, nordeste)
COBRANCA_GERADOR(rendimento, rendimento)
COBRANCA_GERADOR(rendimento_v2, rendimentoV2)
