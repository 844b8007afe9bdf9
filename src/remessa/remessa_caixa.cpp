// Caixa Econômica Federal (104), 400 positions: beneficiary by agency and company code, or
// (second version) by a 7-digit company code. A title whose boleto the bank prints carries a
// message record with the boleto text.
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

// Applied to names and addresses; SEU_NUMERO is only put in capitals, and the boleto text only
// loses its accents.
constexpr unsigned kNome = EmMaiusculas | SemAcentos;
constexpr int kCaixa = 104;
using F = Montagem::Forma;

// Only the value 1 counts as registered. Anything else takes the unregistered codes: modality 21
// or 24, carteira 02 and a blank acceptance.
bool registrada(Geracao& g) {
    return g.inteiro(u"COBRANCA_REGISTRADA"_s) == 1;
}
// One answer drives emissao, modalidade and nossoNumero, so the issuer code, the modality and the
// title number agree within a record.
bool emiteBeneficiario(Geracao& g) {
    return g.inteiro(u"IMPRIME_BOLETO"_s) == 1;
}

// The count does not yet include the record being written, hence the + 1. The header carries a
// literal 000001, so the first title gets 2, its message record 3 if there is one, and the next
// record 4.
QString sequencia(Geracao& g) {
    return QString::number(g.registrosGravados() + 1);
}
QString emissao(Geracao& g) {
    return emiteBeneficiario(g) ? u"20"_s : u"11"_s;
}
// The first digit tells registration (1 yes, 2 no) and the second tells who issues the boleto (4
// beneficiary, 1 bank). A registered title printed by the beneficiary gives 14.
QString modalidade(Geracao& g) {
    if (emiteBeneficiario(g)) return registrada(g) ? u"14"_s : u"24"_s;
    return registrada(g) ? u"11"_s : u"21"_s;
}
// The message record is written only when IMPRIME_BOLETO is 0, so the issuer digit is fixed at 1
// and the result equals what modalidade gives for the same title.
QString modalidadeMensagem(Geracao& g) {
    return registrada(g) ? u"11"_s : u"21"_s;
}
// When the beneficiary does not issue the boleto, the number goes out as 15 zeros, whatever the
// column holds. Otherwise the first 15 characters are kept, so a longer number loses its end, and
// a shorter one is filled with zeros.
QString nossoNumero(Geracao& g) {
    if (!emiteBeneficiario(g)) return u"000000000000000"_s;
    return CompletaZeros(Maiusculas(g.texto(u"NOSSO_NUMERO"_s).left(15)), 15);
}
QString carteira(Geracao& g) {
    return registrada(g) ? u"01"_s : u"02"_s;
}
// An empty column on a registered title becomes one blank, which keeps the field at its single
// position.
QString aceite(Geracao& g) {
    return registrada(g) ? CompletaEspacos(g.texto(u"ACEITE_COBRANCA"_s), 1) : u" "_s;
}
// Tests the same column as prazo: code 01 goes with the protest days at 392 to 393, code 02 with
// the return days.
QString protesto(Geracao& g) {
    return g.inteiro(u"PROTESTAR"_s) == 1 ? u"01"_s : u"02"_s;
}
QString tipoInscricaoCliente(Geracao& g) {
    return QString::number(g.inteiro(u"TIPO_INSCRICAO_CLIENTE"_s));
}
// A fine date goes out only with a fine above zero; otherwise the six positions are zeros, in step
// with the zero amount that follows.
QString dataMulta(Geracao& g) {
    return g.numero(u"VALOR_MULTA_FORMATADO"_s) > 0 ? g.texto(u"DATA_MULTA"_s) : u"000000"_s;
}
QString prazo(Geracao& g) {
    return g.inteiro(u"PROTESTAR"_s) == 1 ? g.texto(u"DIAS_PROTESTO"_s)
                                          : g.texto(u"DIAS_DEVOLUCAO"_s);
}
// Six lines of 40 written one after the other are the first 240 characters of the text.
QString mensagem(Geracao& g) {
    // The limit of 240 is the width of positions 143 to 382 in the message record, so the two must
    // change together.
    return MensagemCorrida(MensagemBoleto(kCaixa, g.inteiro(u"CHAVE"_s),
                                          g.numero(u"VALOR_ABATIMENTO"_s)),
                           240);
}

// Positions start at 1 and include both ends. The ranges follow one another without a gap up to
// 400, so widening one means moving or shrinking its neighbours. The table is built once, on the
// first call, and shared from then on.
const Registro& Cabecalho() {
    // clang-format off
    static const Registro r = NaLargura(Registro{"cabeçalho", 400, {
        {  1,   1, Literal("0")},
        {  2,   2, Literal("1")},
        {  3,   9, Literal("REMESSA")},
        { 10,  11, Literal("01")},
        { 12,  26, Literal("COBRANCA       ")},
        { 27,  30, Z("PREFIXO_AGENCIA", 4)},
        { 31,  36, Z("CODIGO_EMPRESA_BANCO")},
        { 37,  46, Brancos()},
        { 47,  76, S("NOME_EMPRESA", 30, kNome)},
        { 77,  94, Literal("104C ECON FEDERAL ")},
        { 95, 100, Z("DATA_REMESSA")},
        {101, 389, Brancos()},
        {390, 394, Z("NUMERO_REMESSA")},
        {395, 400, Literal("000001")},
    }});
    // clang-format on
    return r;
}

// PorRegra fields are worked out from the current title when the record is written, while the
// table itself is built once. Rules must therefore read what they need from the Geracao they are
// given and keep nothing between titles.
const Registro& Detalhe() {
    // clang-format off
    static const Registro r = NaLargura(Registro{"detalhe", 400, {
        {  1,   1, Literal("1")},
        {  2,   3, Z("TIPO_INSCRICAO_EMPRESA", 2)},
        {  4,  17, Z("INSCRICAO_EMPRESA")},
        { 18,  21, Z("PREFIXO_AGENCIA", 4)},
        { 22,  27, Z("CODIGO_EMPRESA_BANCO")},
        { 28,  29, PorRegra(emissao)},
        { 30,  31, Literal("00")},
        { 32,  56, S("SEU_NUMERO", 25, EmMaiusculas)},
        { 57,  58, PorRegra(modalidade)},
        { 59,  73, PorRegra(nossoNumero)},
        { 74,  76, Brancos()},
        { 77, 106, Brancos()},
        {107, 108, PorRegra(carteira)},
        {109, 110, Z("CODIGO_INSTRUCAO_COBRANCA")},
        {111, 120, S("NUMERO_TITULO", 10)},
        {121, 126, Z("DATA_VENCIMENTO")},
        {127, 139, Z("VALOR")},
        {140, 142, Literal("104")},
        {143, 147, Literal("00000")},
        {148, 149, Z("ESPECIE_BOLETO")},
        {150, 150, PorRegra(aceite)},
        {151, 156, Z("DATA_EMISSAO")},
        {157, 158, PorRegra(protesto)},
        {159, 160, Literal("00")},
        {161, 173, Z("VALOR_MORA_DIARIA")},
        {174, 179, Z("DATA_DESCONTO")},
        {180, 192, Z("VALOR_DESCONTO")},
        {193, 205, Zeros()},
        {206, 218, Z("VALOR_ABATIMENTO")},
        {219, 220, Numero(PorRegra(tipoInscricaoCliente))},
        {221, 234, Z("CPF_CNPJ_CLIENTE")},
        {235, 274, S("RAZAO_SOCIAL_CLIENTE", 40, kNome)},
        {275, 314, S("ENDERECO_CLIENTE", 40, kNome)},
        {315, 326, S("BAIRRO_CLIENTE", 12, kNome)},
        {327, 334, Z("CEP_CLIENTE")},
        {335, 349, S("CIDADE_CLIENTE", 15, kNome)},
        {350, 351, S("UF_CLIENTE", 2, kNome)},
        {352, 357, Numero(PorRegra(dataMulta))},
        {358, 367, Z("VALOR_MULTA_FORMATADO")},
        {368, 389, S("SACADOR_AVALISTA", 22, kNome)},
        {390, 391, Literal("00")},
        {392, 393, Numero(PorRegra(prazo))},
        {394, 394, Z("MOEDA")},
        {395, 400, PorRegra(sequencia, F::Z)},
    }});
    // clang-format on
    return r;
}

// Repeats the company, carteira and instruction of the title written just before it. The title
// number stays zero, because this record exists only for boletos the bank issues.
const Registro& RegistroMensagem() {
    // clang-format off
    static const Registro r = NaLargura(Registro{"mensagem", 400, {
        {  1,   1, Literal("2")},
        {  2,   3, Z("TIPO_INSCRICAO_EMPRESA", 2)},
        {  4,  17, Z("INSCRICAO_EMPRESA")},
        { 18,  21, Z("PREFIXO_AGENCIA", 4)},
        // Its message record keeps six digits of a seven-digit code (the second version).
        { 22,  27, PrimeirosDigitos(6, Z("CODIGO_EMPRESA_BANCO"))},
        { 28,  31, Brancos()},
        { 32,  56, Brancos()},
        { 57,  58, PorRegra(modalidadeMensagem)},
        { 59,  73, Zeros()},
        { 74, 106, Brancos()},
        {107, 108, PorRegra(carteira)},
        {109, 110, Z("CODIGO_INSTRUCAO_COBRANCA")},
        {111, 139, Brancos()},
        {140, 142, Literal("104")},
        {143, 382, PorRegra(mensagem, F::Exato, SemAcentos)},
        {383, 394, Brancos()},
        {395, 400, PorRegra(sequencia, F::Z)},
    }});
    // clang-format on
    return r;
}

const Registro& Trailer() {
    // clang-format off
    static const Registro r = NaLargura(Registro{"trailer", 400, {
        {  1,   1, Literal("9")},
        {  2, 394, Brancos()},
        {395, 400, PorRegra(sequencia, F::Z)},
    }});
    // clang-format on
    return r;
}

// The seventh digit of the company code takes position 37 from the blanks, so these are restated
// from 38. The literal 007 likewise takes 101 to 103 and pushes the next blanks to 104. New ranges
// must cover exactly the positions of those they replace.
const Registro& CabecalhoV2() {
    static const Registro r = NaLargura(Cabecalho().com("cabeçalho v2", {
                                                                  {31, 37, Z("CODIGO_EMPRESA_BANCO")},
                                                                  {38, 46, Brancos()},
                                                                  {101, 103, Literal("007")},
                                                                  {104, 389, Brancos()},
                                                              }));
    return r;
}

// The agency gives way to 000 in 18 to 20, and the seven-digit code starts at 21, one position
// earlier than the six-digit one. The interest date at 78 to 83 is cut out of what were blanks,
// which are restated around it.
const Registro& DetalheV2() {
    static const Registro r = NaLargura(Detalhe().com("detalhe v2", {
                                                              {18, 20, Literal("000")},
                                                              {21, 27, Z("CODIGO_EMPRESA_BANCO")},
                                                              {74, 77, Brancos()},
                                                              {78, 83, Z("DATA_MORA")},
                                                              {84, 84, Literal("0")},
                                                              {85, 106, Brancos()},
                                                          }));
    return r;
}

// The message record has to follow its own title directly: it carries no title number, so only its
// place in the file ties the two together.
void detalhes(Geracao& g, const Registro& detalhe) {
    g.escreve(detalhe);
    if (g.inteiro(u"IMPRIME_BOLETO"_s) == 0) g.escreve(RegistroMensagem());
}

// The three functions write the header, one title and the trailer. The sequence numbers rely on
// that order, since the header has its number fixed at 1.
const Gerador& geradorCaixa() {
    static const Gerador g{
        {1},
        "Layout \"CNAB240\" não disponível para o Banco Caixa.",
        "Layout não disponível para o Banco Caixa.",
        &TF_ArquivoRemessaDetalhe::qryRemessaCNAB400,
        "qryRemessaCNAB400",
        [](Geracao& g) { g.escreve(Cabecalho()); },
        [](Geracao& g) { detalhes(g, Detalhe()); },
        [](Geracao& g) { g.escreve(Trailer()); },
        {},
    };
    return g;
}

const Gerador& geradorCaixaV2() {
    static const Gerador g{
        {1},
        "Layout \"CNAB240\" não disponível para o Banco Caixa.",
        "Layout não disponível para o Banco Caixa.",
        &TF_ArquivoRemessaDetalhe::qryRemessaCNAB400,
        "qryRemessaCNAB400",
        [](Geracao& g) { g.escreve(CabecalhoV2()); },
        [](Geracao& g) { detalhes(g, DetalheV2()); },
        [](Geracao& g) { g.escreve(Trailer()); },
        {},
    };
    return g;
}

// Runs during static initialisation. The generator and the records are local statics behind
// functions, so they are built when first asked for here and their addresses stay valid while the
// program runs.
const RegistraLayout kRegistroCaixa("caixa", kCaixa, "Caixa", geradorCaixa(),
                                    {&Cabecalho(), &Detalhe(), &RegistroMensagem(), &Trailer()});
// The second version has its own header and detail but shares the message record and the trailer
// with the first, so a change to either of these reaches both layouts.
const RegistraLayout kRegistroCaixaV2("caixav2", kCaixa, "Caixa", geradorCaixaV2(),
                              {&CabecalhoV2(), &DetalheV2(), &RegistroMensagem(), &Trailer()});

}  // namespace

}  // namespace cobranca

COBRANCA_GERADOR(caixa, geradorCaixa)

COBRANCA_GERADOR(caixav2, geradorCaixaV2)
