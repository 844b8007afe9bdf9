// Sicredi (748), 400 positions, in two versions. Per title: detail (1), message (2),
// guarantor (6) when it is printed, discount (7) when there is one.
#include <cmath>

#include "cobranca/exportacoes.h"
#include "cobranca/remessa.h"
#include "frame/formatacao.h"
#include "remessa/gerador.h"
#include "remessa/mensagem_boleto.h"
#include "remessa/na_largura.h"
#include "remessa/registro.h"

namespace cobranca {

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr unsigned kNome = EmMaiusculas | SemAcentos;
constexpr int kSicredi = 748;
// Four lines of 80 make 320 characters, the exact span of positions 22-341 in the message record.
constexpr int kLinhaMensagem = 80;
constexpr int kLinhasMensagem = 4;
using F = Montagem::Forma;

// Governs the charge type at positions 2 and 3 and whether the acceptance and protest fields are
// filled or left blank.
bool registrada(Geracao& g) {
    return g.inteiro(u"COBRANCA_REGISTRADA"_s) == 1;
}
// Decides several things that must stay in step: whether the detail carries the title's number,
// who posts, who prints, and which of two shapes positions 335-394 take.
bool emiteBeneficiario(Geracao& g) {
    return g.inteiro(u"IMPRIME_BOLETO"_s) == 1;
}
// Cut before it is padded, because callers join the results: a piece of the wrong width would
// shift everything after it.
QString nome(const QString& texto, int largura) {
    return RemoveAcentos(CompletaEspacos(Maiusculas(texto.left(largura)), largura));
}

// Number of the record about to be written. It is counted from the file, not from the titles,
// because one title may yield from one to four records: after the header and one detail, the next
// record is 2 + 1 = 3.
QString sequencia(Geracao& g) {
    return QString::number(g.registrosGravados() + 1);
}
// Nine positions even when the number is short or "0": a short one would shorten the record.
QString nossoNumero(Geracao& g) {
    return CompletaZeros(g.texto(u"NOSSO_NUMERO"_s).left(9), 9);
}
// Blank when the bank is to number the title. The message, guarantor and discount records use
// nossoNumero directly and so carry the column's value in either case.
QString nossoNumeroDetalhe(Geracao& g) {
    return emiteBeneficiario(g) ? nossoNumero(g) : Espacos(9);
}
// Who posts and who prints the boleto: the beneficiary, or the bank when it numbers it.
QString postagem(Geracao& g) {
    return emiteBeneficiario(g) ? u"N"_s : u"S"_s;
}
QString impressao(Geracao& g) {
    return emiteBeneficiario(g) ? u"B"_s : u"A"_s;
}
// Position 2 tells the two kinds apart as "A" or "C"; position 3, from the next rule, repeats the
// "A" for registered titles and is otherwise blank.
QString cobrancaRegistrada(Geracao& g) {
    return registrada(g) ? u"A"_s : u"C"_s;
}
QString registradaOuBranco(Geracao& g) {
    return registrada(g) ? u"A"_s : u" "_s;
}
// In hundredths of a percent, rounded so that a binary fraction does not lose a unit: 2.5 % gives
// 250. The field has four positions, so 99.99 % is the most it can hold.
QString multa(Geracao& g) {
    return QString::number(std::llround(g.numero(u"PORCENTAGEM_MULTA"_s) * 100));
}
// Skips the first character and takes the next ten: "12345678901" gives "2345678901". A number of
// a single character leaves nothing and goes out as ten zeros.
QString numeroTituloDoSegundo(Geracao& g) {
    return CompletaZeros(g.texto(u"NUMERO_TITULO"_s).mid(1, 10), 10);
}
QString aceite(Geracao& g) {
    return registrada(g) ? CompletaEspacos(g.texto(u"ACEITE_COBRANCA"_s), 1) : u" "_s;
}
// There are three outcomes: blanks for an unregistered title, "06" to protest and "00" not to.
QString protesto(Geracao& g) {
    if (!registrada(g)) return u"  "_s;
    return g.inteiro(u"PROTESTAR"_s) == 1 ? u"06"_s : u"00"_s;
}
// Going through an integer drops leading zeros, so "02" becomes "2" and fits the single position
// 219.
QString tipoInscricaoCliente(Geracao& g) {
    return QString::number(g.inteiro(u"TIPO_INSCRICAO_CLIENTE"_s));
}

// The suffixes of rules and records are one apart: rules ending in V1 feed the plain records of
// "sicredi", and those ending in V2 feed the records ending in V1, used by "sicrediv1".
QString pagadorV1(Geracao& g) {
    return g.digitos(u"CODIGO_CLIENTE"_s, 5);
}
// The second version keeps the customer code's last five digits, by the bank's own rule.
QString pagadorV2(Geracao& g) {
    return g.digitos(u"CODIGO_CLIENTE"_s, 5, 5);
}
QString avalistaV1(Geracao& g) {
    return g.digitos(u"INSCRICAO_EMPRESA"_s, 14);
}
// Prefers the guarantor's own registration and falls back to the company's when that column is
// empty or holds just blanks; the first version sends the company's in every case.
QString avalistaV2(Geracao& g) {
    const bool proprio = !g.texto(u"INSCRICAO_EMPRESA_SACADOR"_s).trimmed().isEmpty();
    return g.digitos(proprio ? u"INSCRICAO_EMPRESA_SACADOR"_s : u"INSCRICAO_EMPRESA"_s, 14);
}

// Fills the 60 positions of 335-394 as one piece, since their meaning depends on who issues the
// boleto. Every branch has to add up to 60, with five digits for the payer code.
QString pagadorEAvalista(Geracao& g, Regra pagador, Regra avalista) {
    if (emiteBeneficiario(g)) {
        // 5 + 14 + 41 = 60; without a guarantor the same places hold 14 zeros and 41 blanks.
        if (g.inteiro(u"IMPRIME_SACADOR_AVALISTA"_s) == 1)
            return pagador(g) + avalista(g) + nome(g.texto(u"SACADOR_AVALISTA"_s), 41);
        return pagador(g) + u"00000000000000"_s + Espacos(41);
    }
    // When the bank issues the boleto, this area takes the customer's city and state and the
    // guarantor has no place in it: 25 + 2 + 5 + 28 = 60.
    return nome(g.texto(u"CIDADE_CLIENTE"_s), 25) + nome(g.texto(u"UF_CLIENTE"_s), 2) +
           pagador(g) + Espacos(28);
}
// Binds one version's rules, because a field's rule receives nothing but the Geracao.
QString pagadorEAvalistaV1(Geracao& g) {
    return pagadorEAvalista(g, pagadorV1, avalistaV1);
}
QString pagadorEAvalistaV2(Geracao& g) {
    return pagadorEAvalista(g, pagadorV2, avalistaV2);
}

QString textoDaMensagem(Geracao& g) {
    return MensagemBoleto(kSicredi, g.inteiro(u"CHAVE"_s), g.numero(u"VALOR_ABATIMENTO"_s));
}
// Four lines of 80 cut one after the other.
QString mensagemV1(Geracao& g) {
    return MensagemCorrida(textoDaMensagem(g), kLinhaMensagem * kLinhasMensagem);
}
// Breaks the text into lines of up to 80 instead of cutting it as a run. Each line is padded on
// its own, so the next starts at its fixed position: a text of two lines is followed by 160
// blanks.
QString mensagemV2(Geracao& g) {
    const QStringList linhas = QuebraLinhas(textoDaMensagem(g), kLinhaMensagem);
    QString r;
    // Runs over the four slots, not over the lines found: lines past the fourth are dropped and
    // missing ones become blanks, so the result stays at 320 characters.
    for (int i = 0; i < kLinhasMensagem; ++i)
        r += CompletaEspacos(i < linhas.size() ? linhas[i].left(kLinhaMensagem) : QString(),
                             kLinhaMensagem);
    return r;
}

// Shared by both versions. Its literal sequence 000001 is the start from which sequencia counts
// on.
const Registro& Cabecalho() {
    // clang-format off
    static const Registro r = NaLargura(Registro{"cabeçalho", 400, {
        {  1,   1, Literal("0")},
        {  2,   2, Literal("1")},
        {  3,   9, Literal("REMESSA")},
        { 10,  11, Literal("01")},
        { 12,  26, Literal("COBRANCA       ")},
        { 27,  31, Z("CODIGO_CEDENTE_FORMATADO", 5, SemAcentos)},
        { 32,  45, Z("INSCRICAO_EMPRESA")},
        { 46,  76, Brancos()},
        { 77,  94, Literal("748SICREDI        ")},
        { 95, 102, Z("DATA_REMESSA")},
        {103, 110, Brancos()},
        {111, 117, Z("NUMERO_REMESSA")},
        {118, 390, Brancos()},
        {391, 394, Literal("2.00")},
        {395, 400, Literal("000001")},
    }});
    // clang-format on
    return r;
}

// Base of both versions' details. The kind of boleto has one position, so the last digit of its
// code is kept: "03" gives "3".
const Registro& Detalhe() {
    // clang-format off
    static const Registro r = NaLargura(Registro{"detalhe", 400, {
        {  1,   1, Literal("1")},
        {  2,   2, PorRegra(cobrancaRegistrada)},
        {  3,   3, PorRegra(registradaOuBranco)},
        {  4,   4, Literal("A")},
        {  5,  16, Brancos()},
        { 17,  17, Literal("A")},
        { 18,  18, Literal("A")},
        { 19,  19, Literal("A")},
        { 20,  47, Brancos()},
        { 48,  56, PorRegra(nossoNumeroDetalhe)},
        { 57,  62, Brancos()},
        { 63,  70, Z("DATA_INSTRUCAO")},
        { 71,  71, Brancos()},
        { 72,  72, PorRegra(postagem)},
        { 73,  73, Brancos()},
        { 74,  74, PorRegra(impressao)},
        { 75,  78, Literal("0000")},
        { 79,  82, Brancos()},
        { 83,  92, Literal("0000000000")},
        { 93,  96, Numero(PorRegra(multa))},
        { 97, 108, Brancos()},
        {109, 110, Z("CODIGO_INSTRUCAO_COBRANCA")},
        {111, 120, PorRegra(numeroTituloDoSegundo)},
        {121, 126, Z("DATA_VENCIMENTO")},
        {127, 139, Z("VALOR")},
        {140, 148, Brancos()},
        {149, 149, Ultimos(1, Z("ESPECIE_BOLETO"))},
        {150, 150, PorRegra(aceite)},
        {151, 156, Z("DATA_EMISSAO")},
        {157, 158, PorRegra(protesto)},
        {159, 160, Z("DIAS_PROTESTO")},
        {161, 173, Z("VALOR_MORA_DIARIA")},
        {174, 179, Z("DATA_DESCONTO")},
        {180, 192, Z("VALOR_DESCONTO")},
        {193, 205, Zeros()},
        {206, 218, Z("VALOR_ABATIMENTO")},
        {219, 219, Numero(PorRegra(tipoInscricaoCliente))},
        {220, 220, Literal("0")},
        {221, 234, Z("CPF_CNPJ_CLIENTE")},
        {235, 274, S("RAZAO_SOCIAL_CLIENTE", 40, kNome)},
        {275, 314, S("ENDERECO_CLIENTE", 40, kNome)},
        {315, 319, Literal("00000")},
        {320, 325, Literal("000000")},
        {326, 326, Brancos()},
        {327, 334, Z("CEP_CLIENTE")},
        {335, 394, PorRegra(pagadorEAvalistaV1)},
        {395, 400, PorRegra(sequencia, F::Z)},
    }});
    // clang-format on
    return r;
}

// Takes the title number straight from its column, without skipping the first character, and uses
// the second version's payer and guarantor rules. Any other change to Detalhe reaches this record
// too.
const Registro& DetalheV1() {
    static const Registro r = NaLargura(Detalhe().com("detalhe v1", {
                                        {111, 120, Z("NUMERO_TITULO", 10)},
                                        {335, 394, PorRegra(pagadorEAvalistaV2)},
                                    }));
    return r;
}

// The message loses its accents but keeps its case, unlike the name fields. The form is exact, so
// the rule itself must deliver the 320 characters.
const Registro& RegistroMensagem() {
    // clang-format off
    static const Registro r = NaLargura(Registro{"mensagem", 400, {
        {  1,   1, Literal("2")},
        {  2,  12, Brancos()},
        { 13,  21, PorRegra(nossoNumero)},
        { 22, 341, PorRegra(mensagemV1, F::Exato, SemAcentos)},
        {342, 351, Z("NUMERO_TITULO", 10)},
        {352, 394, Brancos()},
        {395, 400, PorRegra(sequencia, F::Z)},
    }});
    // clang-format on
    return r;
}

const Registro& RegistroMensagemV1() {
    static const Registro r = NaLargura(RegistroMensagem().com(
        "mensagem v1", {{22, 341, PorRegra(mensagemV2, F::Exato, SemAcentos)}}));
    return r;
}

// The nine digits come first and six blanks follow, to fill positions 2-16 of the guarantor and
// discount records.
QString nossoNumero15(Geracao& g) {
    return CompletaEspacos(nossoNumero(g), 15);
}

const Registro& Avalista() {
    // clang-format off
    static const Registro r = NaLargura(Registro{"sacador avalista", 400, {
        {  1,   1, Literal("6")},
        {  2,  16, PorRegra(nossoNumero15)},
        { 17,  26, PorRegra(numeroTituloDoSegundo)},
        { 27,  31, PorRegra(pagadorV1)},
        { 32,  45, PorRegra(avalistaV1)},
        { 46,  86, S("SACADOR_AVALISTA", 41, kNome)},
        { 87, 131, S("LOGRADOURO_SACADOR", 45, kNome)},
        {132, 151, S("CIDADE_SACADOR", 20, kNome)},
        {152, 159, Z("CEP_SACADOR", 8)},
        {160, 161, S("ESTADO_SACADOR", 2, kNome)},
        {162, 394, Brancos()},
        {395, 400, PorRegra(sequencia, F::Z)},
    }});
    // clang-format on
    return r;
}

// Replaces the payer and guarantor rules together, as DetalheV1 does, so that the two records of a
// title name the same parties.
const Registro& AvalistaV1() {
    static const Registro r = NaLargura(Avalista().com("sacador avalista v1", {
                                                                        {27, 31, PorRegra(pagadorV2)},
                                                                        {32, 45, PorRegra(avalistaV2)},
                                                                    }));
    return r;
}

// Carries a single discount. The two groups after it, each shaped like the first with 6 and 13
// positions, go out as zeros.
const Registro& Desconto() {
    // clang-format off
    static const Registro r = NaLargura(Registro{"desconto", 400, {
        {  1,   1, Literal("7")},
        {  2,  16, PorRegra(nossoNumero15)},
        { 17,  26, PorRegra(numeroTituloDoSegundo)},
        { 27,  40, PorRegra(avalistaV1)},
        { 41,  46, Z("DATA_DESCONTO")},
        { 47,  59, Z("VALOR_DESCONTO")},
        { 60,  65, Literal("000000")},
        { 66,  78, Zeros()},
        { 79,  84, Literal("000000")},
        { 85,  97, Zeros()},
        { 98, 394, Brancos()},
        {395, 400, PorRegra(sequencia, F::Z)},
    }});
    // clang-format on
    return r;
}

const Registro& DescontoV1() {
    static const Registro r = NaLargura(Desconto().com("desconto v1", {{27, 40, PorRegra(avalistaV2)}}));
    return r;
}

// Written last, so its sequence is also the number of records in the file, header and trailer
// included.
const Registro& Trailer() {
    // clang-format off
    static const Registro r = NaLargura(Registro{"trailer", 400, {
        {  1,   1, Literal("9")},
        {  2,   2, Literal("1")},
        {  3,   5, Literal("748")},
        {  6,  10, Z("CODIGO_CEDENTE")},
        { 11, 394, Brancos()},
        {395, 400, PorRegra(sequencia, F::Z)},
    }});
    // clang-format on
    return r;
}

// The records one version writes for a title. It holds references, so it must be given objects
// that outlive it, such as the static records above.
struct Versao {
    const Registro& detalhe;
    const Registro& mensagem;
    const Registro& avalista;
    const Registro& desconto;
    // When false, the message goes out just for titles with IMPRIME_BOLETO at 0.
    bool mensagemSempre;
};

// The order is part of the format: the records after the detail belong to the title just written.
// Writing one at a time also matters, since sequencia reads the count of records so far.
void detalhes(Geracao& g, const Versao& v) {
    g.escreve(v.detalhe);
    if (v.mensagemSempre || g.inteiro(u"IMPRIME_BOLETO"_s) == 0) g.escreve(v.mensagem);
    if (g.inteiro(u"IMPRIME_SACADOR_AVALISTA"_s) == 1) g.escreve(v.avalista);
    if (g.numero(u"VALOR_DESCONTO"_s) > 0) g.escreve(v.desconto);
}

// The versions differ in their detail callback alone; selector, query, header and trailer are
// common, so a change here affects both.
Gerador geradorSicredi(std::function<void(Geracao&)> detalhe) {
    return Gerador{
        {1},
        "Layout \"CNAB240\" não disponível para o Banco Sicredi.",
        "Layout não disponível para o Banco Sicredi.",
        &TF_ArquivoRemessaDetalhe::qryRemessaCNAB400,
        "qryRemessaCNAB400",
        [](Geracao& g) { g.escreve(Cabecalho()); },
        std::move(detalhe),
        [](Geracao& g) { g.escreve(Trailer()); },
        {},
    };
}

const Gerador& geradorV0() {
    static const Gerador g = geradorSicredi([](Geracao& g) {
        detalhes(g, {Detalhe(), RegistroMensagem(), Avalista(), Desconto(), false});
    });
    return g;
}

const Gerador& geradorV1() {
    static const Gerador g = geradorSicredi([](Geracao& g) {
        detalhes(g, {DetalheV1(), RegistroMensagemV1(), AvalistaV1(), DescontoV1(), true});
    });
    return g;
}

// The list has to match what the version's callbacks write: a record added to detalhes belongs
// here and in the list below as well.
const RegistraLayout kSicrediV0("sicredi", kSicredi, "Sicredi", geradorV0(),
                                {&Cabecalho(), &Detalhe(), &RegistroMensagem(), &Avalista(),
                                 &Desconto(), &Trailer()});
const RegistraLayout kSicrediV1("sicrediv1", kSicredi, "Sicredi", geradorV1(),
                                {&Cabecalho(), &DetalheV1(), &RegistroMensagemV1(), &AvalistaV1(),
                                 &DescontoV1(), &Trailer()});

}  // namespace

}  // namespace cobranca

// Has to stay in this file, because the generator functions have internal linkage and cannot be
// named from another one.
COBRANCA_GERADOR(sicredi, geradorV0)

COBRANCA_GERADOR(sicrediv1, geradorV1)
