/*
 * Writes 400-column remittance files for two banks from tables that map column ranges to fields of
 * the current row or to small rule functions. The first bank's tables are complete; the second's
 * header and detail start from those and replace some ranges through com, so a change to the base
 * also reaches the second bank wherever it is not replaced. A Gerador holds three callbacks, one
 * each for header, detail and trailer, and both banks share the trailer. The tables are function
 * statics, which lets callbacks and registrations keep references to them.
 */
#include "remessa/remessa_prosper_cruzeiro.h"

#include <cmath>

#include "frame/formatacao.h"
#include "remessa/gerador.h"
#include "remessa/registro.h"

namespace cobranca {

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr unsigned kNome = EmMaiusculas | SemAcentos;
using F = Montagem::Forma;

// Compares with exactly "S", so an empty or lower-case value gives "N".
QString aceite(Geracao& g) {
    return g.texto(u"ACEITE_COBRANCA"_s) == u"S" ? u"A"_s : u"N"_s;
}

// Rounds instead of truncating: 1.15 * 100 is slightly under 115 in binary, and a cut would send
// 114.
QString moraEmCentavos(Geracao& g) {
    return QString::number(std::llround(g.numero(u"VALOR_MORA_DIARIA"_s) * 100));
}

// The title's own key, where the return reads it back to find the title.
QString chaveTitulo(Geracao& g) {
    // Keeps the first ten characters, the width of columns 111-120 where the rule is used.
    return g.texto(u"SEQUENCIAL_TITULO_RECEBER"_s).left(10);
}

// Gives empty text unless the flag is 1; the cut at 30 matches columns 352-381.
QString sacadorAvalista(Geracao& g) {
    return g.inteiro(u"IMPRIME_SACADOR_AVALISTA"_s) == 1 ? g.texto(u"SACADOR_AVALISTA"_s).left(30)
                                                         : QString();
}

// clang-format off
const Registro& cabecalhoProsper() {
    // Ranges are 1-based, inclusive and leave no gap from 1 to 400. The sequence is the constant
    // 000001 because the header is the first line.
    static const Registro r{"cabeçalho", 400, {
        {  1,   1, Literal("0")},
        {  2,  26, Brancos()},
        { 27,  38, Ultimos(12, Z("CODIGO_EMPRESA_BANCO"))},
        { 39,  46, Brancos()},
        { 47,  76, S("NOME_EMPRESA", 30, kNome)},
        { 77,  94, Brancos()},
        { 95, 100, Z("DATA_REMESSA")},
        {101, 108, Brancos()},
        {109, 110, Z("USO_BANCO_COBRANCA", 2)},
        {111, 122, Zeros()},
        {123, 394, Brancos()},
        {395, 400, Literal("000001")},
    }};
    return r;
}

// The due date goes out twice, at 121-126 and again at 386-391.
const Registro& detalheProsper() {
    static const Registro r{"detalhe", 400, {
        {  1,   1, Literal("1")},
        {  2,   3, Brancos()},
        {  4,  17, Z("INSCRICAO_EMPRESA")},
        { 18,  29, Ultimos(12, Z("CODIGO_EMPRESA_BANCO"))},
        { 30,  37, Brancos()},
        { 38,  62, S("SEU_NUMERO", 25, EmMaiusculas)},
        { 63,  74, S("NOSSO_NUMERO", 12, EmMaiusculas)},
        { 75,  82, Brancos()},
        { 83,  85, Literal("000")},
        { 86, 106, Brancos()},
        {107, 108, Ultimos(2, Z("CARTEIRA_IMPRESSAO"))},
        {109, 110, Z("CODIGO_INSTRUCAO_COBRANCA")},
        {111, 120, S("NUMERO_TITULO", 10, EmMaiusculas)},
        {121, 126, Z("DATA_VENCIMENTO")},
        {127, 139, Z("VALOR")},
        {140, 147, Brancos()},
        {148, 149, Literal("01")},
        {150, 150, S("ACEITE_COBRANCA", 1, EmMaiusculas)},
        {151, 156, Z("DATA_EMISSAO")},
        {157, 160, Literal("0000")},
        {161, 173, Z("VALOR_MORA_DIARIA")},
        {174, 179, Z("DATA_DESCONTO")},
        {180, 192, Z("VALOR_DESCONTO")},
        {193, 205, Brancos()},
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
        {352, 381, Brancos()},
        {382, 385, Brancos()},
        {386, 391, Z("DATA_VENCIMENTO")},
        {392, 393, Z("DIAS_PROTESTO")},
        {394, 394, Brancos()},
        {395, 400, Z("SEQUENCIAL_LINHA")},
    }};
    return r;
}

const Registro& trailerProsper() {
    static const Registro r{"trailer", 400, {
        {  1,   1, Literal("9")},
        {  2, 394, Brancos()},
        {395, 400, Z("TOTAL_LINHAS")},
    }};
    return r;
}

const Registro& cabecalhoCruzeiro() {
    // The new ranges need not match the base's: 109-120 ends inside the old 111-122, so 121-394
    // has to take over the rest of it as well as the old blanks.
    static const Registro r = cabecalhoProsper().com("cabeçalho Cruzeiro do Sul", {
        {109, 120, Z("IDENTIFICACAO_EMPRESA_COBRANCA", 12)},
        {121, 394, Brancos()},
    });
    return r;
}

// Discount and rebate come in cents and go as they come; only the daily interest is a
// number of reais.
const Registro& detalheCruzeiro() {
    // 157-158 and 159-160 together replace the base's single 157-160. Acceptance and interest go
    // through rules here, where the base sends the row's fields directly.
    static const Registro r = detalheProsper().com("detalhe Cruzeiro do Sul", {
        {  4,  17, Z("INSCRICAO_EMPRESA")},
        { 38,  62, A("SEU_NUMERO", EmMaiusculas)},
        { 63,  74, Z("NOSSO_NUMERO", 12)},
        { 83,  85, Literal("237")},
        {107, 108, Z("CARTEIRA_IMPRESSAO", 2)},
        {111, 120, PorRegra(chaveTitulo, F::S)},
        {127, 139, N("VALOR")},
        {148, 149, Z("ESPECIE_BOLETO", 2)},
        {150, 150, PorRegra(aceite)},
        {157, 158, Z("INSTRUCAO_1", 2)},
        {159, 160, Z("INSTRUCAO_2", 2)},
        {161, 173, Numero(PorRegra(moraEmCentavos))},
        {180, 192, Z("VALOR_DESCONTO")},
        {206, 218, Z("VALOR_ABATIMENTO")},
        {352, 381, PorRegra(sacadorAvalista, F::S, kNome)},
    });
    return r;
}
// clang-format on

Gerador gerador(const QString& banco, const Registro& cabecalho, const Registro& detalhe) {
    // The lambdas capture the records by reference, so both must outlive the generator; a
    // temporary would leave them dangling.
    Gerador g;
    g.seletoresAceitos = {1};
    g.erroCnab240 = "Layout \"CNAB240\" não disponível para o Banco " + banco + ".";
    g.erroOutros = "Layout não disponível para o Banco " + banco + ".";
    g.cabecalho = [&cabecalho](Geracao& x) { x.escreve(cabecalho); };
    g.detalhe = [&detalhe](Geracao& x) { x.escreve(detalhe); };
    g.trailer = [](Geracao& x) { x.escreve(trailerProsper()); };
    return g;
}

const Gerador& geradorProsper() {
    static const Gerador g = gerador(u"Prosper"_s, cabecalhoProsper(), detalheProsper());
    return g;
}
const Gerador& geradorCruzeiro() {
    static const Gerador g = gerador(u"Cruzeiro do Sul"_s, cabecalhoCruzeiro(), detalheCruzeiro());
    return g;
}

// Runs during static initialization. Getting the generator and tables through functions builds
// them on first use, whatever the order of these definitions.
const RegistraLayout kProsper("prosper", 638, "Prosper", geradorProsper(),
                              {&cabecalhoProsper(), &detalheProsper(), &trailerProsper()});
const RegistraLayout kCruzeiro("cruzeirodosul", 229, "Cruzeiro do Sul", geradorCruzeiro(),
                               {&cabecalhoCruzeiro(), &detalheCruzeiro(), &trailerProsper()});

}  // namespace

}  // namespace cobranca

// Stands outside the namespace because the header declares the exported functions at global scope.
COBRANCA_GERADOR(prosper, geradorProsper)
COBRANCA_GERADOR(cruzeirodosul, geradorCruzeiro)
