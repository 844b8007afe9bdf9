// Bradesco's CNAB 400 as written for receivables funds, factoring companies and small banks
// that collect with it. Each layout is Bradesco's tables with the positions its bank changes.
#include "remessa/remessa_bradesco_variantes.h"

#include "cobranca/exportacoes.h"
#include "cobranca/remessa.h"
#include "frame/formatacao.h"
#include "remessa/remessa_bradesco.h"

namespace cobranca {

using namespace Qt::Literals::StringLiterals;

namespace {

// Describes eleven CNAB 400 layouts, most of them as Bradesco's tables with some positions
// replaced. Field rules read the current row through Geracao, the tables place their results by
// column, and each generator bundles the steps that write header, detail and trailer. Layouts with
// record 7 also share three texts kept in Geracao: PreparaRegistro7 must store the address and
// company before the header, and EscreveRegistro7 stores the title number after each detail.
// Records inserted between details shift the numbering, so those layouts count their own records.
// The registrations at the end build the tables and generators while statics are being
// initialised.
constexpr unsigned kNome = EmMaiusculas | SemAcentos;
using F = Montagem::Forma;

// The registrations below run during static initialisation and pass these texts on. Statics of one
// file are built in the order they are declared, so both must stay above the registrations.
const QString kCnab240Bradesco = u"Layout \"CNAB240\" não disponível para o Banco Bradesco."_s;
const QString kOutrosBradesco = u"Layout não disponível para o Banco Bradesco."_s;

// Takes the bank's display name and adds the full stop itself: "UY3" ends the message with "para o
// Banco UY3."
QString cnab240(const QString& banco) {
    return u"Layout \"CNAB240\" não disponível para o Banco "_s + banco + u'.';
}
QString outros(const QString& banco) {
    return u"Layout não disponível para o Banco "_s + banco + u'.';
}

bool nulo(Geracao& g, const QString& coluna) {
    // A titles file has no null: a blank cell stands for it.
    return g.linha().valor(coluna).isNull() || g.texto(coluna).trimmed().isEmpty();
}

// Cuts first and completes after, so both long and short texts end at the width: for 20 positions,
// a city of 25 characters loses 5 and one of 6 gains 14 spaces.
QString textoFixo(const QString& texto, int largura) {
    return CompletaEspacos(texto.left(largura), largura);
}

// ---------------------------------------------------------------- shared pieces

QString sacadorPreenchido(Geracao& g) {
    return g.texto(u"SACADOR_AVALISTA_PREENCHIDO"_s);
}

// Reads NOSSO_NUMERO_BRADESCO, while nossoNumero further down reads NOSSO_NUMERO. The two columns
// are not interchangeable between layouts; the formatting, with twelve zeros for a blank number,
// is the same.
QString nossoNumeroBradescoProprio(Geracao& g) {
    return NossoNumeroBradesco(g.texto(u"NOSSO_NUMERO_BRADESCO"_s));
}

// Returns what PreparaRegistro7 stored before the header, so each record 7 of the file repeats the
// same address.
QString endereco7(Geracao& g) {
    return g.guardado(u"endereco7"_s);
}
QString empresa7(Geracao& g) {
    return g.guardado(u"empresa7"_s);
}
// Unlike the other two stored texts, this one changes with the title: EscreveRegistro7 replaces it
// just before writing each record 7.
QString nossoNumero7(Geracao& g) {
    return g.guardado(u"nossoNumero7"_s);
}

}  // namespace

// The record being built is not counted yet, hence the + 1. After a header and two details, each
// followed by a record 7, five records are written and the trailer gets 6. Optional records need
// no bookkeeping of their own, because they raise the count once written.
QString NumeroDoRegistro(Geracao& g) {
    return QString::number(g.registrosGravados() + 1);
}

Montagem NumeroProprio() {
    return PorRegra(NumeroDoRegistro, F::N);
}

// Returned as a list so that several details can merge it into their own tables. The last three
// entries split the 60 positions 335-394 into 15 + 2 + 43 and must go on covering them without a
// gap.
QList<Campo> BlocoSacadorAvalista() {
    return {
        {275, 314, A("ENDERECO_CLIENTE", kNome)},
        {335, 349, N("CPF_CNPJ_AVALISTA")},
        {350, 351, Brancos()},
        {352, 394, PorRegra(sacadorPreenchido, F::A, kNome)},
    };
}

// Built on the first call and kept for the whole run, so the registrations can take its address
// during static initialisation. It goes with details that use NumeroProprio; the host's numbers
// would not count the inserted records.
const Registro& TrailerNumerado() {
    static const Registro r = TrailerBradesco().com("trailer numerado", {{395, 400, NumeroProprio()}});
    return r;
}

// The widths 1 + 75 + 290 + 16 + 12 + 6 make up the 400 positions. Three of the rules merely
// return stored texts, so this table depends on PreparaRegistro7 and EscreveRegistro7 having run
// and does not read the title itself.
const Registro& Registro7Bradesco() {
    // clang-format off
    static const Registro r{"registro 7", 400, {
        {  1,   1, Literal("7")},
        {  2,  76, PorRegra(endereco7, F::S)},
        { 77, 366, Brancos()},
        {367, 382, PorRegra(empresa7, F::S)},
        {383, 394, PorRegra(nossoNumero7, F::S)},
        {395, 400, NumeroProprio()},
    }};
    // clang-format on
    return r;
}

void PreparaRegistro7(Geracao& g) {
    // Wallet, agency, account and check digit at 3 + 5 + 7 + 1 fill the 16 positions 367-382. They
    // come from the row under the cursor at this moment, which is why the call belongs before the
    // details.
    g.guarda(u"empresa7"_s, FormataCampo(g.texto(u"CARTEIRA_IMPRESSAO"_s), u'N', true, 3) +
                               FormataCampo(g.texto(u"PREFIXO_AGENCIA"_s), u'N', true, 5) +
                               FormataCampo(g.texto(u"CONTA_CORRENTE"_s), u'N', true, 7) +
                               FormataCampo(g.texto(u"DIGITO_CONTA_CORRENTE"_s), u'N', true, 1));
    TabelaParametrizada& q = g.pedido().Q_BradescoRegistro7;
    // The query is closed before its parameter changes, so that the open below looks up this
    // file's guarantor and does not go on with an earlier result.
    q.fecha();
    q.parametros.insert(u"CNPJ"_s, g.texto(u"CPF_CNPJ_AVALISTA"_s));
    q.abre();
    // Stays empty when the query finds nobody. That is no error: EscreveRegistro7 then writes no
    // record 7 for the whole file.
    QString endereco;
    if (!q.dados.fim()) {
        // Each part at its width, whatever width the database gives it: the address keeps
        // its 75 positions and the record its 400.
        const LeitorConjunto r(q.dados, u"Q_BradescoRegistro7"_s);
        // 45 + 8 + 20 + 2 gives the 75 positions 2-76. If all four parts are blank the result is
        // 75 spaces, which EscreveRegistro7 treats like a guarantor that was not found.
        endereco = textoFixo(r.texto(u"endereco"_s), 45) + textoFixo(r.texto(u"cep"_s), 8) +
                   textoFixo(r.texto(u"cidade"_s), 20) + textoFixo(r.texto(u"uf"_s), 2);
    }
    g.guarda(u"endereco7"_s, endereco);
}

// Call it right after writing the detail, with the cursor still on the same row and with the very
// table that was written.
void EscreveRegistro7(Geracao& g, const Registro& detalhe) {
    // Trimmed because an address of blank parts still has its 75 spaces and would not test as
    // empty.
    if (g.guardado(u"endereco7"_s).trimmed().isEmpty()) return;
    // The field starting at 71 is built again from the detail's own table, so record 7 repeats the
    // number by that layout's rule, whichever column it reads. A detail used here needs a field
    // that starts at exactly 71. The text has to be stored before the record is written, since its
    // last rule reads it.
    for (const Campo& c : detalhe.campos)
        if (c.de == 71) g.guarda(u"nossoNumero7"_s, g.monta(c));
    g.escreve(Registro7Bradesco());
}

namespace {

// ---------------------------------------------------------------- tables

Registro cabecalho(const QString& nome, const QString& banco) {
    // The 18 positions 77-94 hold bank number and bank name as one literal, so callers pass them
    // joined: "457UY3" is number 457 followed by UY3.
    return CabecalhoBradesco().com(nome, {{77, 94, LiteralA(banco)}});
}


// Adds the 44 positions 401-444 after a finished 400 detail. Since it starts from the derived
// table, a change to a layout's 400 detail reaches its 444 detail as well.
Registro com444(const Registro& detalhe) {
    return detalhe.mais(detalhe.nome + " 444", 444, {{401, 444, Z("CHAVE_ACESSO_NFE")}});
}

// sifra_bradesco

QString enderecoSifra(Geracao& g) {
    // The cuts give at most 26 + 1 + 10 + 1 + 2 = 40 characters, the width of 275-314, so the
    // state is not pushed out by a long street. Short parts are not padded: "RUA A 10", "SANTOS"
    // and "SP" give "RUA A 10 SANTOS SP".
    return g.texto(u"ENDERECO_CLIENTE"_s).left(26) + u' ' + g.texto(u"CIDADE_CLIENTE"_s).left(10) +
           u' ' + g.texto(u"UF_CLIENTE"_s).left(2);
}

// Lists the changed positions alone; the rest follows DetalheBradesco. NOTA_SAIDA, written at
// 95-104, is also the column that decides whether geradorSifra adds a record 4.
const Registro& detalheSifra() {
    static const Registro r = DetalheBradesco().com("detalhe sifra", {
        { 71,  82, PorRegra(nossoNumeroBradescoProprio)},
        { 95, 104, S("NOTA_SAIDA", 10)},
        {275, 314, PorRegra(enderecoSifra, F::A, kNome)},
        {395, 400, NumeroProprio()},
    });
    return r;
}
const Registro& detalheSifra444() {
    static const Registro r = com444(detalheSifra());
    return r;
}

// Carries the access key in positions 2-45 for the 400 layout, whose detail has no field for it.
// The 444 detail holds the same column at 401-444 and needs no record 4.
const Registro& registro4Sifra() {
    // clang-format off
    static const Registro r{"registro 4", 400, {
        {  1,   1, Literal("4")},
        {  2,  45, S("CHAVE_ACESSO_NFE")},
        { 46,  47, Literal("01")},
        { 48,  49, Literal("01")},
        { 50, 394, Brancos()},
        {395, 400, PorRegra(NumeroDoRegistro, F::Z)},
    }};
    // clang-format on
    return r;
}

// bradesco_sacador: the block only, the host's line numbers.

const Registro& detalheSacador() {
    // Positions 395-400 stay as Bradesco has them. This works because geradorSacador writes no
    // extra record between details and closes with the matching TrailerBradesco.
    static const Registro r = DetalheBradesco().com("detalhe sacador", BlocoSacadorAvalista());
    return r;
}
const Registro& detalheSacador444() {
    static const Registro r = com444(detalheSacador());
    return r;
}

// bradesco_sacador_registro7, qi_quata, finaxis; uy3 keeps Bradesco's address.

const Registro& detalheRegistro7() {
    // The block is a ready-made list, so the numbering is merged in a second step. It is needed
    // because of record 7: with the header as 1, the first detail is 2, its record 7 is 3 and the
    // next detail 4.
    static const Registro r = DetalheBradesco()
                                  .com("detalhe sacador numerado", BlocoSacadorAvalista())
                                  .com("detalhe sacador numerado", {{395, 400, NumeroProprio()}});
    return r;
}
const Registro& detalheRegistro7444() {
    static const Registro r = com444(detalheRegistro7());
    return r;
}

// Repeats the last three entries of BlocoSacadorAvalista, because taking the whole block would
// also replace the address at 275-314. A change to the guarantor's positions has to be made in
// both places.
const Registro& detalheUy3() {
    static const Registro r = DetalheBradesco().com("detalhe uy3", {
        {335, 349, N("CPF_CNPJ_AVALISTA")},
        {350, 351, Brancos()},
        {352, 394, PorRegra(sacadorPreenchido, F::A, kNome)},
        {395, 400, NumeroProprio()},
    });
    return r;
}
const Registro& detalheUy3444() {
    static const Registro r = com444(detalheUy3());
    return r;
}

// athena

const Registro& detalheAthena() {
    // The block is merged first and Athena's own positions after it. They do not overlap, so the
    // order of the two steps does not affect the result.
    static const Registro r = DetalheBradesco()
                                  .com("detalhe athena", BlocoSacadorAvalista())
                                  .com("detalhe athena", {
                                      { 21,  37, Literal("00000000000000000")},
                                      { 71,  82, PorRegra(nossoNumeroBradescoProprio)},
                                      {395, 400, NumeroProprio()},
                                  });
    return r;
}
const Registro& detalheAthena444() {
    static const Registro r = com444(detalheAthena());
    return r;
}

// bradesco_factoring, sulinvest, vale_cred

bool descontoLevaAbatimento(Geracao& g) {
    // Discount and rebate both ask this one test, so the two fields agree on where the rebate
    // goes. If they used different conditions, a rebate could be sent twice or dropped.
    return g.numero(u"POSSUE_APENAS_INST_ABATIMENTO"_s) == 0 && g.numero(u"TIPO_COBRANCA"_s) == 2;
}

// With a discount of 10 and a rebate of 5, a row that passes the test sends 15 here and 0 as
// rebate; any other row sends 10 and 5.
QString descontoFactoring(Geracao& g) {
    const double desconto = g.numero(u"VALOR_DESCONTO"_s);
    return TextoDecimal(descontoLevaAbatimento(g) ? desconto + g.numero(u"VALOR_ABATIMENTO"_s)
                                                  : desconto);
}

QString abatimentoFactoring(Geracao& g) {
    return TextoDecimal(descontoLevaAbatimento(g) ? 0 : g.numero(u"VALOR_ABATIMENTO"_s));
}

// Also the base of the Sulinvest and Vale Cred details, so a change here can reach those layouts
// too.
const Registro& detalheFactoring() {
    static const Registro r = DetalheBradesco().com("detalhe factoring", {
        {180, 192, PorRegra(descontoFactoring, F::N)},
        {206, 218, PorRegra(abatimentoFactoring, F::N)},
        {275, 314, A("ENDERECO_CLIENTE", kNome)},
    });
    return r;
}

// The customer's phone takes the place of the guarantor across 335-394, as a single field of 60
// positions. Any flag other than 1 hands the field an empty text.
QString foneNoSacador(Geracao& g) {
    return g.inteiro(u"IMPRIME_SACADOR_AVALISTA"_s) == 1 ? g.texto(u"FONE_CLIENTE"_s) : QString();
}

const Registro& detalheSulinvest() {
    static const Registro r = detalheFactoring().com("detalhe sulinvest", {
        {335, 394, PorRegra(foneNoSacador, F::A, kNome)},
    });
    return r;
}

// Discounted collection: the net value, and nothing of discount, IOF or rebate.
QString valorValeCred(Geracao& g) {
    // A row that fails the test sends its value untouched. Otherwise 1000 with a discount of 50
    // and a rebate of 20 goes out as 930, and the three rules below leave out the date and both
    // amounts, so that nothing is deducted a second time.
    if (!descontoLevaAbatimento(g)) return g.texto(u"VALOR"_s);
    // A negative net value keeps its sign, and the field refuses it.
    return TextoDecimal(g.numero(u"VALOR"_s) - g.numero(u"VALOR_DESCONTO"_s) -
                        g.numero(u"VALOR_ABATIMENTO"_s));
}
// Must follow the same test as the amount, or a discount date would be sent without its discount.
QString dataDescontoValeCred(Geracao& g) {
    return descontoLevaAbatimento(g) ? QString() : g.texto(u"DATA_DESCONTO"_s);
}
QString descontoValeCred(Geracao& g) {
    return descontoLevaAbatimento(g) ? QString() : g.texto(u"VALOR_DESCONTO"_s);
}
QString abatimentoValeCred(Geracao& g) {
    return descontoLevaAbatimento(g) ? QString() : g.texto(u"VALOR_ABATIMENTO"_s);
}

// Replaces 180-192 and 206-218 once more, so of the factoring changes just the plain address at
// 275-314 remains. Positions 193-205 are zeros for all rows, whether or not the net value is used.
const Registro& detalheValeCred() {
    static const Registro r = detalheFactoring().com("detalhe vale cred", {
        { 63,  65, Literal("237")},
        {127, 139, Numero(PorRegra(valorValeCred, F::N))},
        {150, 150, Literal("N")},
        {174, 179, PorRegra(dataDescontoValeCred, F::N)},
        {180, 192, Numero(PorRegra(descontoValeCred, F::N))},
        {193, 205, Zeros()},
        {206, 218, Numero(PorRegra(abatimentoValeCred, F::N))},
    });
    return r;
}

// sifra_opiniao: a detail of its own under Bradesco's header and trailer.

QString nossoNumero(Geracao& g) {
    return NossoNumeroBradesco(g.texto(u"NOSSO_NUMERO"_s));
}
// Adds the rebate with no condition, unlike descontoFactoring: 10 and 5 give 15 for any type of
// collection. The table matches this by filling 193-218, rebate included, with zeros.
QString descontoMaisAbatimento(Geracao& g) {
    return TextoDecimal(g.numero(u"VALOR_DESCONTO"_s) + g.numero(u"VALOR_ABATIMENTO"_s));
}

// Written out in full, so changes to DetalheBradesco do not reach it; a correction common to all
// layouts has to be repeated here. Numbering comes from SEQUENCIAL_LINHA, in step with Bradesco's
// own trailer.
const Registro& detalheOpiniao() {
    // clang-format off
    static const Registro r{"detalhe opinião", 400, {
        {  1,   1, Literal("1")},
        {  2,   6, Literal("00000")},
        {  7,   7, Literal("0")},
        {  8,  12, Literal("00000")},
        { 13,  19, Literal("0000000")},
        { 20,  20, Literal("0")},
        { 21,  37, Zeros()},
        { 38,  62, A("FONE_CLIENTE")},
        { 63,  65, Literal("000")},
        { 66,  70, Literal("00000")},
        { 71,  82, PorRegra(nossoNumero)},
        { 83,  92, Zeros()},
        { 93,  93, Literal("0")},
        { 94,  94, Brancos()},
        { 95, 104, A("NOTA_FISCAL")},
        {105, 108, Brancos()},
        {109, 110, N("CODIGO_INSTRUCAO_COBRANCA")},
        {111, 120, A("NUMERO_TITULO", EmMaiusculas)},
        {121, 126, N("DATA_VENCIMENTO")},
        {127, 139, N("VALOR")},
        {140, 142, Literal("000")},
        {143, 147, Literal("00000")},
        {148, 149, Literal("01")},
        {150, 150, Literal("N")},
        {151, 156, N("DATA_EMISSAO")},
        {157, 158, N("INSTRUCAO_1")},
        {159, 160, N("INSTRUCAO_2")},
        {161, 173, N("VALOR_MORA_DIARIA")},
        {174, 179, N("DATA_DESCONTO")},
        {180, 192, PorRegra(descontoMaisAbatimento, F::N)},
        {193, 218, Zeros()},
        {219, 220, N("TIPO_INSCRICAO_CLIENTE")},
        {221, 234, N("CPF_CNPJ_CLIENTE")},
        {235, 274, A("RAZAO_SOCIAL_CLIENTE", kNome)},
        {275, 314, A("ENDERECO_CLIENTE", kNome)},
        {315, 326, Brancos()},
        {327, 334, N("CEP_CLIENTE")},
        {335, 349, S("CIDADE_CLIENTE", 15, kNome)},
        {350, 351, S("UF_CLIENTE", 2, kNome)},
        {352, 376, A("SEU_NUMERO", EmMaiusculas)},
        {377, 394, Brancos()},
        {395, 400, N("SEQUENCIAL_LINHA")},
    }};
    // clang-format on
    return r;
}

// ---------------------------------------------------------------- generators

const Registro& porLayout(Geracao& g, const Registro& d400, const Registro& d444) {
    // Anything but 2 falls to the 400 table. The generators that call this accept selectors 1 and
    // 2 alone, so in practice the fallback stands for 1.
    return g.inteiro(u"LAYOUT_REMESSA"_s) == 2 ? d444 : d400;
}

// Sets six members by name and leaves the others as Gerador defines them, so these layouts add no
// check of the agreement like the one in the Banco do Brasil generators.
Gerador gerador(QList<int> aceitos, QString erro0, QString erroOutros,
                std::function<void(Geracao&)> cab, std::function<void(Geracao&)> det,
                std::function<void(Geracao&)> trl) {
    Gerador g;
    g.seletoresAceitos = std::move(aceitos);
    g.erroCnab240 = std::move(erro0);
    g.erroOutros = std::move(erroOutros);
    g.cabecalho = std::move(cab);
    g.detalhe = std::move(det);
    g.trailer = std::move(trl);
    return g;
}

// Drawer-guarantor block, own numbering and record 7, under the header given.
Gerador geradorRegistro7(const Registro& cab, const Registro& d400, const Registro& d444,
                         const QString& banco) {
    // The steps keep references to the tables and run long after this function has returned. Pass
    // only tables that live for the whole run, as the static ones of this file do; a temporary
    // would leave the references dangling.
    return gerador(
        {1, 2}, cnab240(banco), outros(banco),
        [&cab](Geracao& g) {
            PreparaRegistro7(g);
            g.escreve(cab);
        },
        [&d400, &d444](Geracao& g) {
            const Registro& d = porLayout(g, d400, d444);
            g.escreve(d);
            // Gets the table just written, not always the 400 one, so the title number is taken
            // from the layout really in use.
            EscreveRegistro7(g, d);
        },
        [](Geracao& g) { g.escreve(TrailerNumerado()); });
}

// sifra_bradesco

const Registro& cabecalhoBradesco() {
    return CabecalhoBradesco();
}

const Gerador& geradorSifra() {
    static const Gerador g = gerador(
        {1, 2}, kCnab240Bradesco, kOutrosBradesco,
        [](Geracao& g) { g.escreve(cabecalhoBradesco()); },
        [](Geracao& g) {
            const bool l444 = g.inteiro(u"LAYOUT_REMESSA"_s) == 2;
            g.escreve(l444 ? detalheSifra444() : detalheSifra());
            // Comes after the detail because it completes that title. It is skipped for a blank
            // NOTA_SAIDA, and for the 444 layout, where the detail already carries the key.
            if (!nulo(g, u"NOTA_SAIDA"_s) && !l444) g.escreve(registro4Sifra());
        },
        [](Geracao& g) { g.escreve(TrailerNumerado()); });
    return g;
}

const Gerador& geradorSacador() {
    static const Gerador g = gerador(
        {1, 2}, kCnab240Bradesco, kOutrosBradesco,
        [](Geracao& g) { g.escreve(cabecalhoBradesco()); },
        [](Geracao& g) { g.escreve(porLayout(g, detalheSacador(), detalheSacador444())); },
        [](Geracao& g) { g.escreve(TrailerBradesco()); });
    return g;
}

// Besides the bank's literal, the 20 positions 27-46 take the company's identification from a
// column of its own.
const Registro& cabecalhoQi() {
    static const Registro r = cabecalho("cabeçalho qi scd", "329QI SCD")
                                  .com("cabeçalho qi scd", {{27, 46, A("IDENTIFICACAO_EMPRESA_COBRANCA")}});
    return r;
}
const Registro& cabecalhoUy3() {
    static const Registro r = cabecalho("cabeçalho uy3", "457UY3");
    return r;
}
const Registro& cabecalhoFinaxis() {
    static const Registro r = cabecalho("cabeçalho finaxis", "094FINAXIS");
    return r;
}
const Registro& cabecalhoAthena() {
    static const Registro r = cabecalho("cabeçalho athena", "000ATHENABANCO");
    return r;
}

const Gerador& geradorSacadorRegistro7() {
    static const Gerador g =
        geradorRegistro7(CabecalhoBradesco(), detalheRegistro7(), detalheRegistro7444(), "Bradesco");
    return g;
}
const Gerador& geradorQi() {
    static const Gerador g =
        geradorRegistro7(cabecalhoQi(), detalheRegistro7(), detalheRegistro7444(), "QI SCD");
    return g;
}
const Gerador& geradorUy3() {
    static const Gerador g = geradorRegistro7(cabecalhoUy3(), detalheUy3(), detalheUy3444(), "UY3");
    return g;
}
const Gerador& geradorFinaxis() {
    static const Gerador g = geradorRegistro7(cabecalhoFinaxis(), detalheRegistro7(),
                                              detalheRegistro7444(), "Finaxis");
    return g;
}

// Does not go through geradorRegistro7: this layout numbers its records itself but has no record
// 7, and so needs no guarantor query.
const Gerador& geradorAthena() {
    static const Gerador g = gerador(
        {1, 2}, cnab240("Athena"), outros("Athena"),
        [](Geracao& g) { g.escreve(cabecalhoAthena()); },
        [](Geracao& g) { g.escreve(porLayout(g, detalheAthena(), detalheAthena444())); },
        [](Geracao& g) { g.escreve(TrailerNumerado()); });
    return g;
}

// Selector 2, which picks the 444 detail elsewhere, is not accepted here, as these layouts have a
// 400 detail alone. The detail is captured by reference and must be one of the static tables.
Gerador geradorSem444(const Registro& detalhe, QString erro0, QString erroOutros) {
    return gerador(
        {1}, std::move(erro0), std::move(erroOutros),
        [](Geracao& g) { g.escreve(cabecalhoBradesco()); },
        [&detalhe](Geracao& g) { g.escreve(detalhe); },
        [](Geracao& g) { g.escreve(TrailerBradesco()); });
}

const Gerador& geradorFactoring() {
    static const Gerador g = geradorSem444(detalheFactoring(), kCnab240Bradesco, kOutrosBradesco);
    return g;
}
const Gerador& geradorSulinvest() {
    static const Gerador g = geradorSem444(detalheSulinvest(), kCnab240Bradesco, kOutrosBradesco);
    return g;
}
const Gerador& geradorValeCred() {
    static const Gerador g =
        geradorSem444(detalheValeCred(),
                      u"Layout \"CNAB240\" não disponível para a factoring Vale Cred."_s,
                      u"Layout não disponível para a Factoring Vale Cred."_s);
    return g;
}
const Gerador& geradorOpiniao() {
    static const Gerador g = geradorSem444(detalheOpiniao(), cnab240(u"Sifra - Opiniao"_s),
                                           kOutrosBradesco);
    return g;
}

// The list names each record the generator can write, in both detail sizes and with the optional
// record 4. Keep it in step when a generator starts writing another record.
const RegistraLayout kSifra("sifra_bradesco", 237, "Bradesco", geradorSifra(),
                            {&CabecalhoBradesco(), &detalheSifra(), &detalheSifra444(),
                             &registro4Sifra(), &TrailerNumerado()});
const RegistraLayout kSacador("bradesco_sacador", 237, "Bradesco", geradorSacador(),
                              {&CabecalhoBradesco(), &detalheSacador(), &detalheSacador444(),
                               &TrailerBradesco()});
// The last argument names the query that PreparaRegistro7 opens. The four layouts built with
// geradorRegistro7 pass it; the others leave it out.
const RegistraLayout kSacador7("bradesco_sacador_registro7", 237, "Bradesco",
                               geradorSacadorRegistro7(),
                               {&CabecalhoBradesco(), &detalheRegistro7(), &detalheRegistro7444(),
                                &Registro7Bradesco(), &TrailerNumerado()},
                               {"Q_BradescoRegistro7"});
const RegistraLayout kQi("qi_quata", 329, "QI SCD", geradorQi(),
                         {&cabecalhoQi(), &detalheRegistro7(), &detalheRegistro7444(),
                          &Registro7Bradesco(), &TrailerNumerado()},
                         {"Q_BradescoRegistro7"});
const RegistraLayout kUy3("uy3", 457, "UY3", geradorUy3(),
                          {&cabecalhoUy3(), &detalheUy3(), &detalheUy3444(), &Registro7Bradesco(),
                           &TrailerNumerado()},
                          {"Q_BradescoRegistro7"});
// The number is 94 without the zero shown in the header literal: in C++ a leading zero makes a
// constant octal, and 094 would not compile.
const RegistraLayout kFinaxis("finaxis", 94, "Finaxis", geradorFinaxis(),
                              {&cabecalhoFinaxis(), &detalheRegistro7(), &detalheRegistro7444(),
                               &Registro7Bradesco(), &TrailerNumerado()},
                              {"Q_BradescoRegistro7"});
const RegistraLayout kAthena("athena", 237, "Athena", geradorAthena(),
                             {&cabecalhoAthena(), &detalheAthena(), &detalheAthena444(),
                              &TrailerNumerado()});
const RegistraLayout kFactoring("bradesco_factoring", 237, "Bradesco", geradorFactoring(),
                                {&CabecalhoBradesco(), &detalheFactoring(), &TrailerBradesco()});
const RegistraLayout kSulinvest("sulinvest", 237, "Bradesco", geradorSulinvest(),
                                {&CabecalhoBradesco(), &detalheSulinvest(), &TrailerBradesco()});
const RegistraLayout kValeCred("vale_cred", 237, "Vale Cred", geradorValeCred(),
                               {&CabecalhoBradesco(), &detalheValeCred(), &TrailerBradesco()});
// Registered under 348, although its header and trailer are Bradesco's, unchanged.
const RegistraLayout kOpiniao("sifra_opiniao", 348, "Sifra - Opiniao", geradorOpiniao(),
                              {&CabecalhoBradesco(), &detalheOpiniao(), &TrailerBradesco()});

}  // namespace

}  // namespace cobranca

// Each line pairs a layout name, the same as in its registration above, with the function that
// returns its generator. A new layout needs an entry in both places.
COBRANCA_GERADOR(sifra_bradesco, geradorSifra)
COBRANCA_GERADOR(bradesco_sacador, geradorSacador)
COBRANCA_GERADOR(bradesco_sacador_registro7, geradorSacadorRegistro7)
COBRANCA_GERADOR(qi_quata, geradorQi)
COBRANCA_GERADOR(uy3, geradorUy3)
COBRANCA_GERADOR(finaxis, geradorFinaxis)
COBRANCA_GERADOR(athena, geradorAthena)
COBRANCA_GERADOR(bradesco_factoring, geradorFactoring)
COBRANCA_GERADOR(sulinvest, geradorSulinvest)
COBRANCA_GERADOR(vale_cred, geradorValeCred)
COBRANCA_GERADOR(sifra_opiniao, geradorOpiniao)
