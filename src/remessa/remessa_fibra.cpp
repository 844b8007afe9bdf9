// Banco Fibra CNAB 400 (bank 224): the base layout and the versions that carry a 13-position
// nosso número, the correspondent's nosso número, the fine block and the invoice record.
#include "remessa/remessa_fibra.h"

#include "frame/formatacao.h"

namespace cobranca {

using namespace Qt::Literals::StringLiterals;

namespace {

// Builds four Fibra remittance layouts out of shared record tables and small field rules. Each
// table divides a 400-position line into 1-based, inclusive ranges, and a rule such as AceiteFibra
// computes the text of one range from the current Geracao. Later versions derive their tables from
// earlier ones through com(), naming only the ranges that differ: v3 and v4 start from
// DetalheFibra, v5 from the v4 detail. geradorFibra then joins header, detail and trailer into a
// Gerador, with an invoice record after a detail in v4 and v5. Tables and generators are
// function-local statics built on first use, which the registrations at the end trigger during
// static initialisation.
constexpr unsigned kNome = EmMaiusculas | SemAcentos;
using F = Montagem::Forma;

// Single test behind both the flag and the code of the fine block, so the two cannot disagree: a
// positive percentage gives "2" and "01", zero gives "0" and "00".
bool multa(Geracao& g) {
    return g.numero(u"PORCENTAGEM_MULTA"_s) > 0;
}
QString flagMulta(Geracao& g) {
    return multa(g) ? u"2"_s : u"0"_s;
}
QString codigoMulta(Geracao& g) {
    return multa(g) ? u"01"_s : u"00"_s;
}

// Cuts before filling: a 12-character number loses its last character, a shorter one is completed
// with zeros, so the 11 positions are neither overrun nor left short.
QString nossoNumero11(Geracao& g) {
    return CompletaZeros(Maiusculas(g.texto(u"NOSSO_NUMERO"_s).left(11)), 11);
}
QString nossoNumero13(Geracao& g) {
    return CompletaZeros(Maiusculas(g.texto(u"NOSSO_NUMERO"_s).left(13)), 13);
}

// The correspondent's nosso número goes out only for the wallet the bank collects through
// it. The table's "first 12" would not fit the 11 positions: 11 are taken.
QString correspondenteCarteiraD(Geracao& g) {
    return CarteiraFibra(g) == u"D" ? nossoNumero11(g) : u"00000000000"_s;
}
// Fibra's own titles carry no nosso número of another bank.
QString nossoNumeroForaDaFibra(Geracao& g) {
    // The bank is compared as a number. For 224 the field still needs its full width, hence
    // thirteen zeros and not an empty text.
    return g.numero(u"CODIGO_BANCO"_s) != 224 ? nossoNumero13(g) : u"0000000000000"_s;
}

}  // namespace

// Compares the normalised wallet, so a column holding "06" or "6" matches alike; other wallets
// send eleven zeros.
QString NossoNumeroCarteira6(Geracao& g) {
    return CarteiraFibra(g) == u"6" ? nossoNumero11(g) : u"00000000000"_s;
}

QString FlagMulta(Geracao& g) {
    return flagMulta(g);
}
QString CodigoMulta(Geracao& g) {
    return codigoMulta(g);
}

// Number of the record being built, taken from the count of those already written: with three
// records out, the next one is 4. It must be evaluated before that record itself is counted.
QString ProximoRegistro(Geracao& g) {
    return QString::number(g.registrosGravados() + 1);
}

// Only an upper-case "S", after trimming, becomes "A"; an empty column or a lower-case "s" goes
// out as "N".
QString AceiteFibra(Geracao& g) {
    return g.texto(u"ACEITE_COBRANCA"_s).trimmed() == u"S" ? u"A"_s : u"N"_s;
}

QString SacadorFibra(Geracao& g) {
    return g.inteiro(u"IMPRIME_SACADOR_AVALISTA"_s) == 1 ? g.texto(u"SACADOR_AVALISTA"_s)
                                                         : QString();
}

// Normalises the wallet so that the rules can compare it with plain codes such as u"6" or u"D".
// The result may be longer than one character, as with "12"; CarteiraUmaPosicao deals with that.
QString CarteiraFibra(Geracao& g) {
    const QString carteira = g.texto(u"CARTEIRA_IMPRESSAO"_s).trimmed();
    // A wallet of digits is its number ("06" is wallet 6); a letter code ("D") is itself.
    bool numero = !carteira.isEmpty();
    // Tests the ASCII range on purpose: QChar::isDigit would also accept digits of other scripts.
    for (QChar c : carteira) numero = numero && c >= u'0' && c <= u'9';
    if (numero) {
        // The bound zeros + 1 < size keeps the last digit: "06" becomes "6", and "00" becomes "0"
        // instead of an empty text.
        qsizetype zeros = 0;
        while (zeros + 1 < carteira.size() && carteira.at(zeros) == u'0') ++zeros;
        return carteira.mid(zeros);
    }
    // An empty or all-blank column also ends here, since numero starts out false for it, and is
    // completed to one position.
    return CompletaEspacos(carteira, 1);
}

QString CarteiraUmaPosicao(Geracao& g) {
    const QString carteira = CarteiraFibra(g);
    // Leading zeros are already gone, so "06" passes as "6" while "12" is refused by column name.
    if (carteira.size() > 1)
        g.recusaColuna(u"CARTEIRA_IMPRESSAO"_s, u"não cabe"_s, u"uma posição"_s);
    return carteira;
}

// Decides for each title whether an invoice record follows its detail; a column of blanks counts
// as no invoice.
bool TemNotaFiscal(Geracao& g) {
    return !g.texto(u"NOTA_SAIDA"_s).trimmed().isEmpty();
}

Montagem UmaPosicao(const QString& coluna) {
    return Ultimos(1, Z(coluna));
}

// Covers positions 87 to 107 without gaps, to be appended to a detail's replacements. The flag and
// code depend on PORCENTAGEM_MULTA while the value sent is PORCENTAGEM_MULTA_4C, so the host has
// to fill both columns consistently.
QList<Campo> BlocoMultaFibra() {
    return {
        { 87,  89, Brancos()},
        { 90,  90, PorRegra(FlagMulta)},
        { 91, 103, Z("PORCENTAGEM_MULTA_4C")},
        {104, 105, PorRegra(CodigoMulta)},
        {106, 107, Brancos()},
    };
}

const Registro& CabecalhoFibra() {
    // clang-format off
    static const Registro r{"cabeçalho", 400, {
        {  1,   1, Literal("0")},
        {  2,   2, Literal("1")},
        {  3,   9, Literal("REMESSA")},
        { 10,  11, Literal("01")},
        { 12,  26, Literal("COBRANCA       ")},
        { 27,  38, Z("IDENTIFICACAO_EMPRESA_COBRANCA", 12)},
        { 39,  46, Brancos()},
        { 47,  76, S("NOME_EMPRESA", 30, kNome)},
        { 77,  94, Literal("224BANCO FIBRA S/A")},
        { 95, 100, Z("DATA_REMESSA")},
        {101, 394, Brancos()},
        {395, 400, Literal("000001")},
    }};
    // clang-format on
    return r;
}

// Base of the other details. Its ranges follow one another from 1 to 400, and a derived table has
// to keep that: when a replacement cuts through a field here, the set of replacements must cover
// that field whole.
const Registro& DetalheFibra() {
    // clang-format off
    static const Registro r{"detalhe", 400, {
        {  1,   1, Literal("1")},
        {  2,   3, Z("TIPO_INSCRICAO_EMPRESA")},
        {  4,  17, Z("INSCRICAO_EMPRESA")},
        { 18,  29, Z("IDENTIFICACAO_EMPRESA_COBRANCA", 12)},
        { 30,  37, Brancos()},
        { 38,  62, S("SEU_NUMERO", 25, EmMaiusculas)},
        { 63,  74, Z("NOSSO_NUMERO", 12, EmMaiusculas)},
        { 75,  83, Literal("000000000")},
        { 84, 107, Brancos()},
        // One position: a longer wallet code would push the record past its width.
        {108, 108, PorRegra(CarteiraUmaPosicao)},
        {109, 110, Z("CODIGO_INSTRUCAO_COBRANCA")},
        {111, 120, S("NUMERO_TITULO", 10, EmMaiusculas)},
        {121, 126, Z("DATA_VENCIMENTO")},
        {127, 139, Z("VALOR")},
        {140, 142, Literal("224")},
        {143, 147, Literal("00000")},
        {148, 149, S("ESPECIE_BOLETO", 2)},
        {150, 150, PorRegra(AceiteFibra)},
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
        {235, 264, S("RAZAO_SOCIAL_CLIENTE", 30, kNome)},
        {265, 274, Brancos()},
        {275, 314, S("ENDERECO_CLIENTE", 40, kNome)},
        {315, 326, S("BAIRRO_CLIENTE", 12, kNome)},
        {327, 334, Z("CEP_CLIENTE")},
        {335, 349, S("CIDADE_CLIENTE", 15, kNome)},
        {350, 351, S("UF_CLIENTE", 2, kNome)},
        {352, 381, Primeiros(30, PorRegra(SacadorFibra, F::S, kNome))},
        {382, 391, Brancos()},
        {392, 393, Z("DIAS_PROTESTO")},
        {394, 394, Literal("0")},
        {395, 400, Z("SEQUENCIAL_LINHA")},
    }};
    // clang-format on
    return r;
}

const Registro& TrailerFibra() {
    // clang-format off
    static const Registro r{"trailer", 400, {
        {  1,   1, Literal("9")},
        {  2, 394, Brancos()},
        {395, 400, Z("TOTAL_LINHAS")},
    }};
    // clang-format on
    return r;
}

// Differs from TrailerFibra only in the last field. TOTAL_LINHAS comes from the host, whereas here
// the number follows the records written, invoices included.
const Registro& TrailerNumeradoFibra() {
    static const Registro r =
        TrailerFibra().com("trailer numerado", {{395, 400, PorRegra(ProximoRegistro, F::Z)}});
    return r;
}

// Three slots of 80 positions each (15 + 13 + 8 + 44), starting at 2, 82 and 162; only the first
// carries data. One record is written per title, after its detail.
const Registro& NotaFiscalFibra() {
    // clang-format off
    static const Registro r{"nota fiscal", 400, {
        {  1,   1, Literal("4")},
        {  2,  16, S("NOTA_SAIDA", 15)},
        { 17,  29, Z("VALOR_TOTAL_NOTA_FORMATADO")},
        { 30,  37, S("DATA_EMISSAO_NOTA", 8)},
        { 38,  81, S("CHAVE_ACESSO_NFE")},
        // Second and third invoice slots, empty.
        { 82,  96, Brancos()},
        { 97, 109, Literal("0000000000000")},
        {110, 117, Brancos()},
        {118, 161, Brancos()},
        {162, 176, Brancos()},
        {177, 189, Literal("0000000000000")},
        {190, 197, Brancos()},
        {198, 241, Brancos()},
        {242, 394, Brancos()},
        // Numbered in file order: the host's line number would repeat the next detail's.
        {395, 400, PorRegra(ProximoRegistro, F::Z)},
    }};
    // clang-format on
    return r;
}

// Variant for the empty second and third slots: their 8-position dates and 44-position keys are
// zeros instead of blanks. The first slot and the numbering stay as in NotaFiscalFibra.
const Registro& NotaFiscalZerosFibra() {
    static const Registro r = NotaFiscalFibra().com("nota fiscal (zeros)", {
                                                        {110, 117, Literal("00000000")},
                                                        {118, 161, Literal(QString(44, u'0'))},
                                                        {190, 197, Literal("00000000")},
                                                        {198, 241, Literal(QString(44, u'0'))},
                                                    });
    return r;
}

namespace {

// The number moves to 71-83 with 13 positions, across the base fields 63-74 and 75-83. The three
// ranges from 63 to 107 (8 + 13 + 24) therefore replace those base fields together.
const Registro& detalheV3() {
    static const Registro r = DetalheFibra().com("detalhe v3", {
                                                     {63, 70, Literal("00000000")},
                                                     {71, 83, Z("NOSSO_NUMERO", 13, EmMaiusculas)},
                                                     {84, 107, Brancos()},
                                                     {140, 142, Z("CODIGO_BANCO", 3, EmMaiusculas)},
                                                 });
    return r;
}

// v4 and v5 number their own records, so that an invoice record takes a number of its own.
const Registro& detalheV4() {
    // The list is assembled in a lambda because the fine block is appended to it, and still runs
    // once. The numbers (63-73, 74-86) and the block (87-107) together replace exactly the base
    // fields from 63 to 107.
    static const Registro r = [] {
        QList<Campo> trocas{
            {63, 73, PorRegra(NossoNumeroCarteira6)},
            {74, 86, PorRegra(nossoNumero13)},
            {140, 142, Z("CODIGO_BANCO", 3, EmMaiusculas)},
            {395, 400, PorRegra(ProximoRegistro, F::Z)},
        };
        trocas += BlocoMultaFibra();
        return DetalheFibra().com("detalhe v4", trocas);
    }();
    return r;
}

// The company identification grows from 12 to 20 positions, taking in the eight blanks at 39-46,
// and is sent as text (S) instead of through Z.
const Registro& cabecalhoV5() {
    static const Registro r =
        CabecalhoFibra().com("cabeçalho v5", {{27, 46, S("IDENTIFICACAO_EMPRESA_COBRANCA", 20)}});
    return r;
}

// Identifies the company by the SACADOR columns and widens its identification over the blanks at
// 30-37. The fine block, bank code and record numbering are inherited from detalheV4, so a change
// there reaches v5 too.
const Registro& detalheV5() {
    static const Registro r = detalheV4().com("detalhe v5", {
                                                  {2, 3, Z("TIPO_INSCRICAO_SACADOR2")},
                                                  {4, 17, Z("INSCRICAO_EMPRESA_SACADOR")},
                                                  {18, 37, S("IDENTIFICACAO_EMPRESA_COBRANCA", 20)},
                                                  {63, 73, PorRegra(correspondenteCarteiraD)},
                                                  {74, 86, PorRegra(nossoNumeroForaDaFibra)},
                                              });
    return r;
}

// The lambdas keep references to the records, so callers must pass tables that outlive the
// Gerador, as the static ones here do; a temporary would dangle. Pass notaFiscal as true only with
// a detail numbered by ProximoRegistro, otherwise the host's line numbers would ignore the
// invoices in between.
Gerador geradorFibra(const Registro& cabecalho, const Registro& detalhe, bool notaFiscal) {
    Gerador g;
    g.erroCnab240 = u"Layout \"CNAB240\" não disponível para o Banco Fibra."_s;
    g.erroOutros = u"Layout não disponível para o Banco Fibra."_s;
    g.cabecalho = [&cabecalho](Geracao& ger) { ger.escreve(cabecalho); };
    if (notaFiscal) {
        g.detalhe = [&detalhe](Geracao& ger) {
            ger.escreve(detalhe);
            // The detail is written first, so the invoice takes the following number: header 1,
            // detail 2, invoice 3, next detail 4.
            if (TemNotaFiscal(ger)) ger.escreve(NotaFiscalFibra());
        };
        g.trailer = [](Geracao& ger) { ger.escreve(TrailerNumeradoFibra()); };
    } else {
        g.detalhe = [&detalhe](Geracao& ger) { ger.escreve(detalhe); };
        g.trailer = [](Geracao& ger) { ger.escreve(TrailerFibra()); };
    }
    return g;
}

const Gerador& fibra() {
    static const Gerador g = geradorFibra(CabecalhoFibra(), DetalheFibra(), false);
    return g;
}
const Gerador& fibraV3() {
    static const Gerador g = geradorFibra(CabecalhoFibra(), detalheV3(), false);
    return g;
}
const Gerador& fibraV4() {
    static const Gerador g = geradorFibra(CabecalhoFibra(), detalheV4(), true);
    return g;
}
const Gerador& fibraV5() {
    static const Gerador g = geradorFibra(cabecalhoV5(), detalheV5(), true);
    return g;
}

// The generators and tables are reached through functions, so they are built before use whatever
// the order of these definitions. The list names the records the layout can write and has to
// follow geradorFibra: the invoice layouts add NotaFiscalFibra and use the numbered trailer.
const RegistraLayout kFibra("fibra", 224, "Fibra", fibra(),
                            {&CabecalhoFibra(), &DetalheFibra(), &TrailerFibra()});
const RegistraLayout kFibraV3("fibra_v3", 224, "Fibra", fibraV3(),
                              {&CabecalhoFibra(), &detalheV3(), &TrailerFibra()});
const RegistraLayout kFibraV4("fibra_v4", 224, "Fibra", fibraV4(),
                              {&CabecalhoFibra(), &detalheV4(), &NotaFiscalFibra(),
                               &TrailerNumeradoFibra()});
const RegistraLayout kFibraV5("fibra_v5", 224, "Fibra", fibraV5(),
                              {&cabecalhoV5(), &detalheV5(), &NotaFiscalFibra(),
                               &TrailerNumeradoFibra()});

}  // namespace

}  // namespace cobranca

// The first argument repeats the layout name registered above, the second is the function
// returning its generator; a new version needs both entries.
COBRANCA_GERADOR(fibra, fibra)
COBRANCA_GERADOR(fibra_v3, fibraV3)
COBRANCA_GERADOR(fibra_v4, fibraV4)
COBRANCA_GERADOR(fibra_v5, fibraV5)
