// Returns read as Bradesco's CNAB 400 with each bank's changes (funds, factoring companies,
// small banks), and the factoring returns of Votorantim, Kobold, Trend Bank and Credit
// Partners, which read positions of their own.
#include "retorno/importa_retorno_bradesco_variantes.h"

#include <algorithm>
#include <initializer_list>

#include "retorno/contrato_importador.h"
#include "retorno/importa_retorno_bradesco.h"
#include "retorno/importacao_retorno.h"

namespace cobranca {

namespace {

// The caller supplies the Portuguese article along with the name: "a Factoring TrendBank" ends the
// sentence as "para a Factoring TrendBank."
QString foraDoPadrao(const QString& parte) {
    return "Nome do arquivo fora do padrão para " + parte + ".";
}

// Despite its name this builds a refusal, used by each layout in this file as its first entry. The
// argument carries its own article here too, as in "o Athena" or "a ValeCred".
AcaoLayout alerta(const QString& parte) {
    return Recusa("Layout \"CNAB240\" não disponível para " + parte + ".");
}

// A record kind with the fields of the named destinations taken out and others put in.
TipoRegistro troca(const TipoRegistro& base, std::initializer_list<const char*> sem,
                   std::initializer_list<CampoRetorno> novos) {
    // The base is a shared constant that other layouts use as well, so the changes are made on a
    // copy.
    TipoRegistro t = base;
    std::erase_if(t.campos, [&](const CampoRetorno& c) {
        // Compares the text of the names, not their addresses, and removes each field whose
        // destination matches, whether it was declared with Valor or Coluna. A name that the base
        // doesn't have is passed over in silence, so a misspelt one leaves the old field in place
        // beside the new.
        return std::any_of(sem.begin(), sem.end(),
                           [&](const char* n) { return qstrcmp(n, c.destino.nome) == 0; });
    });
    // Added after the removal, so a new field may reuse a name from the removal list, as
    // NOSSO_NUMERO does when it only changes position.
    t.campos.insert(t.campos.end(), novos.begin(), novos.end());
    // Puts the fields back in order of starting position. The sort is stable, so fields that start
    // together, such as SEU_NUMERO and chaveConta at 38, keep their order, and a new field goes
    // after an old one with the same start.
    std::stable_sort(t.campos.begin(), t.campos.end(),
                     [](const CampoRetorno& a, const CampoRetorno& b) { return a.de < b.de; });
    return t;
}

// Keeps the name creditoCabecalho, which the credit steps look up, and changes only the position.
// The range must span six characters for DDMMAA, as 126-131 and 296-301 do.
TipoRegistro cabecalhoComCredito(int de, int ate) {
    return TipoRegistro{"cabeçalho", TipoRegistro::Papel::Cabecalho, {{1, 2, "02"}},
                        {{de, ate, ConversaoRetorno::DataDDMMAA, Valor("creditoCabecalho")}}};
}

// ---------------------------------------------------------------- steps

template <int Banco>
void TituloNoBanco(PreparoLinha& l) {
    // The bank is a template argument so that each instance takes only the line, which is the form
    // a step must have. It may differ from the layout's own banco: the search then runs on titles
    // of the bank given here.
    l.define("SEQUENCIAL_TITULO_RECEBER",
             l.importacao().LocalizaSequencialTitulo(Banco, l.chave("chaveTitulo"),
                                                     l.texto("NOSSO_NUMERO"), 0));
}

// Shared by the account steps that fix the bank themselves; the caller chooses the bank and the
// identification to search with.
void contaNoBanco(PreparoLinha& l, int banco, const QString& identificacao) {
    qint64 conta = l.chave("chaveConta");
    qint64 original = 0;
    int caucionada = 0;
    // The last three arguments carry the results back. conta goes in holding the key read from the
    // file, so if the search leaves them alone the line keeps that key, an original account of 0
    // and unsecured billing.
    l.importacao().LocalizaChaveConta(banco, l.chave("numeroConta"), identificacao,
                                      l.chave("chaveTitulo"), 0, conta, original, caucionada);
    // The credit-date steps ask caucionada(), so this has to be set before they run.
    l.defineCaucionada(caucionada);
    l.define("SEQUENCIAL_CONTA_CORRENTE", conta);
    l.define("SEQUENCIAL_CONTA_ORIGINAL", original);
}

template <int Banco>
void ContaNoBanco(PreparoLinha& l) {
    // Searches with the identification read from the file, so the detail of such a layout must
    // have an identificacao field.
    contaNoBanco(l, Banco, l.texto("identificacao"));
}

// Occurrences that move the bank account, fixed by the bank rather than the ledger.
template <int... Ocorrencias>
void LiquidaEm(PreparoLinha& l) {
    // Defined for each line that passes here, whatever its occurrence.
    l.define("EXECUTA_RET_INSTRUCAO", 1);
    const int o = l.valor("CODIGO_OCORRENCIA").toInt();
    // The fold expands to one comparison per listed occurrence. With <6, 15, 17>, occurrence 15
    // defines EXECUTA_MOV_BANCARIO as 1, while occurrence 2 matches none and this step leaves the
    // value untouched.
    if (((o == Ocorrencias) || ...)) l.define("EXECUTA_MOV_BANCARIO", 1);
}

// The two names must stand for the same positions, one read as text for the blank test and the
// other converted for the copy. The layout's header also has to supply creditoCabecalho.
void creditoDe(PreparoLinha& l, const char* texto, const char* data) {
    // A blank source date (zeros are not blank) takes the header's.
    if (l.texto(texto).isEmpty())
        l.define("DATA_CREDITO", l.valor("creditoCabecalho"));
    else
        l.define("DATA_CREDITO", l.valor(data));
}

// Bradesco's credit date without DATA_OPERACAO.
void CreditoSemOperacao(PreparoLinha& l) {
    // Follows the same choice as CreditoBradesco but doesn't call EtapaDatas first, so nothing
    // from the common date step is defined on this path.
    if (l.caucionada() == 1)
        creditoDe(l, "textoOcorrencia", "DATA_MOVIMENTO");
    else
        creditoDe(l, "textoCredito", "dataCredito");
}

// Credited on the occurrence date, whatever the billing.
void CreditoNaOcorrencia(PreparoLinha& l) {
    // Doesn't consult caucionada() or the date at 296-301; only a blank 111-116 leads to the
    // header's date.
    creditoDe(l, "textoOcorrencia", "DATA_MOVIMENTO");
}

void CreditoFactoringNa(PreparoLinha& l) {
    // Zeros and blanks part ways here. "000000" at 296-301 takes the occurrence date, while spaces
    // fail this test and go to the second branch, where creditoDe finds the text empty and takes
    // the header's date.
    if (l.caucionada() == 1 || l.texto("textoCredito") == "000000")
        creditoDe(l, "textoOcorrencia", "DATA_MOVIMENTO");
    else
        creditoDe(l, "textoCredito", "dataCredito");
}

// ---------------------------------------------------------------- Bradesco-based members

LeiauteRetorno bradescoCom(const char* nome, int banco, const char* nomeBanco,
                           std::array<AcaoLayout, 4> layouts, EtapasImportacao etapas) {
    // Callers replace registros[0] and registros[1] by index, so the order header, detail, trailer
    // must stay. The list holds copies, and those replacements don't reach the shared Bradesco
    // record kinds.
    return LeiauteRetorno{
        .nome = nome,
        .banco = banco,
        .nomeBanco = nomeBanco,
        .layouts = std::move(layouts),
        .registros = {CabecalhoRetornoBradesco(), DetalheRetornoBradesco(),
                      TrailerRetornoBradesco()},
        .motivos = &MotivosBradesco(),
        .etapas = etapas,
    };
}

// The starting point for the layouts below, which copy it and then overwrite single steps. A step
// not set here keeps the default of EtapasImportacao.
const EtapasImportacao kBradesco{.datas = CreditoBradesco, .despesas = SomaDespesasBradesco};

// Bradesco's file and steps, except that the occurrences that move the bank account are listed
// here.
const LeiauteRetorno& athena() {
    // The lambda runs once, on the first call, and allows the steps to be adjusted before the
    // layout becomes constant. The functions that follow use the same pattern.
    static const LeiauteRetorno l = [] {
        EtapasImportacao e = kBradesco;
        e.execucao = LiquidaEm<6, 15, 17>;
        return bradescoCom("athena", 237, "Athena",
                           {alerta("o Athena"), LeArquivo(), LeArquivo(), Ignora()}, e);
    }();
    return l;
}

// The layout carries bank 107, but titles and accounts are both looked up under bank 33. The two
// steps need to name the same bank for the title and its account to agree.
const LeiauteRetorno& bocom() {
    static const LeiauteRetorno l = [] {
        EtapasImportacao e = kBradesco;
        e.titulo = TituloNoBanco<33>;
        e.conta = ContaNoBanco<33>;
        LeiauteRetorno r = bradescoCom("bocombbm", 107, "Bocom BBM",
                                       {alerta("o Bocom BBM"), LeArquivo(), LeArquivo(), Ignora()},
                                       e);
        // NOSSO_NUMERO is one character longer than in Bradesco's detail, 71-82 instead of 71-81.
        // The old field is removed first, otherwise two fields would feed the same column.
        r.registros[1] = troca(DetalheRetornoBradesco(), {"NOSSO_NUMERO"},
                               {{71, 82, ConversaoRetorno::Texto, Coluna("NOSSO_NUMERO")}});
        return r;
    }();
    return l;
}

// Differs from Athena in its date step, in two more occurrences that move the account (90 and 92),
// and in ignoring the third layout entry instead of reading it.
const LeiauteRetorno& sulinvest() {
    static const LeiauteRetorno l = [] {
        EtapasImportacao e = kBradesco;
        e.datas = CreditoSemOperacao;
        e.execucao = LiquidaEm<6, 15, 17, 90, 92>;
        return bradescoCom("sulinvest", 237, "Bradesco",
                           {alerta("o Bradesco"), LeArquivo(), Ignora(), Ignora()}, e);
    }();
    return l;
}

const LeiauteRetorno& valeCred() {
    static const LeiauteRetorno l = [] {
        EtapasImportacao e = kBradesco;
        e.datas = CreditoSemOperacao;
        e.execucao = LiquidaEm<6, 15, 17>;
        LeiauteRetorno r = bradescoCom("vale_cred", 237, "ValeCred",
                                       {alerta("a ValeCred"), LeArquivo(), Ignora(), Ignora()}, e);
        // Set on the finished layout because bradescoCom has no parameter for this message.
        r.nomeArquivoForaPadrao = foraDoPadrao("o Factoring ValeCred");
        return r;
    }();
    return l;
}

// Identification, bank number and header date sit elsewhere in this file, and no expenses are read
// from it.
const LeiauteRetorno& sifraOpiniao() {
    static const LeiauteRetorno l = [] {
        EtapasImportacao e = kBradesco;
        e.datas = CreditoNaOcorrencia;
        // Goes together with the removal of VALOR_DESPESA and outrasDespesas from the detail
        // below: Bradesco's sum would have neither value to add.
        e.despesas = PulaEtapa;
        LeiauteRetorno r =
            bradescoCom("sifra_opiniao", 348, "Sifra/Opinião",
                        {alerta("o Sifra/Opinião"), LeArquivo(), Ignora(), Ignora()}, e);
        // CreditoNaOcorrencia still falls back on the header when the occurrence date is blank, so
        // the header date has to be read from this file's own position.
        r.registros[0] = cabecalhoComCredito(126, 131);
        // The fields not listed stay as in Bradesco's detail, among them the keys at 38-47 and
        // 48-62 and the dates.
        r.registros[1] = troca(DetalheRetornoBradesco(),
                               {"identificacao", "NOSSO_NUMERO", "VALOR_DESPESA", "outrasDespesas"},
                               {{18, 28, ConversaoRetorno::Texto, Valor("identificacao")},
                                {127, 141, ConversaoRetorno::Texto, Coluna("NOSSO_NUMERO")}});
        return r;
    }();
    return l;
}

// Bradesco's positions throughout; what changes is the credit date, the occurrences that move the
// account and the name of the exported function.
const LeiauteRetorno& redFactoring() {
    static const LeiauteRetorno l = [] {
        EtapasImportacao e = kBradesco;
        e.datas = CreditoNaOcorrencia;
        e.execucao = LiquidaEm<6, 15, 17>;
        LeiauteRetorno r = bradescoCom("RedFactoring", 237, "Bradesco",
                                       {alerta("o Bradesco"), LeArquivo(), Ignora(), Ignora()}, e);
        // Built from pointer and length, so the source text doesn't need a terminating zero. The
        // name belongs with the symbol exported by the last line of the file, which lacks the
        // "cobranca_" part that the others have.
        r.exportacaoPropria = QString::fromLatin1(kImportadorRedFactoring.data(),
                                                  static_cast<qsizetype>(kImportadorRedFactoring.size()));
        return r;
    }();
    return l;
}

// The layout is bank 329, yet titles are searched under bank 237. Only the title step is replaced;
// the account step stays at its default, unlike in Bocom.
const LeiauteRetorno& qiQuata() {
    static const LeiauteRetorno l = [] {
        EtapasImportacao e = kBradesco;
        e.titulo = TituloNoBanco<237>;
        return bradescoCom("qi_quata", 329, "QI SCD",
                           {alerta("o QI SCD"), LeArquivo(), LeArquivo(), Ignora()}, e);
    }();
    return l;
}

const LeiauteRetorno& uy3() {
    // No step or field changes, so the shared steps go in directly and no lambda is needed.
    static const LeiauteRetorno l = bradescoCom(
        "uy3", 457, "UY3", {alerta("o UY3"), LeArquivo(), LeArquivo(), Ignora()}, kBradesco);
    return l;
}

const LeiauteRetorno& finaxis() {
    static const LeiauteRetorno l = [] {
        LeiauteRetorno r = bradescoCom("finaxis", 94, "Finaxis",
                                       {alerta("o Finaxis"), LeArquivo(), LeArquivo(), Ignora()},
                                       kBradesco);
        // The one difference from Bradesco's reading: the same positions and steps, with the
        // reason codes explained by another table.
        r.motivos = &MotivosFinaxis();
        return r;
    }();
    return l;
}

// Reads Bradesco's detail with another position for the bank number, its own reasons, and a credit
// date that treats zeros apart from blanks.
const LeiauteRetorno& factoringNa() {
    static const LeiauteRetorno l = [] {
        EtapasImportacao e = kBradesco;
        e.datas = CreditoFactoringNa;
        // With outrasDespesas removed below there is nothing to add, and VALOR_DESPESA stays as
        // the tariff read from 176-188.
        e.despesas = PulaEtapa;
        e.execucao = LiquidaEm<5, 36, 37, 53>;
        LeiauteRetorno r = bradescoCom("factoring_na", 237, "Bradesco",
                                       {alerta("o Factoring NA"), LeArquivo(), Ignora(), Ignora()},
                                       e);
        // The header date is at 296-301 here, the same range that holds the credit date in the
        // detail lines.
        r.registros[0] = cabecalhoComCredito(296, 301);
        // The new NOSSO_NUMERO has 17 characters. After the sort it falls between chaveTitulo,
        // which starts at 48, and the occurrence code at 109.
        r.registros[1] = troca(DetalheRetornoBradesco(),
                               {"identificacao", "NOSSO_NUMERO", "outrasDespesas"},
                               {{63, 79, ConversaoRetorno::Texto, Coluna("NOSSO_NUMERO")}});
        r.motivos = &MotivosFactoringNa();
        return r;
    }();
    return l;
}

// ---------------------------------------------------------------- own positions

const TipoRegistro& cabecalhoSimples() {
    // Accepts any line starting with "0" and reads nothing from it. Layouts with this header have
    // no creditoCabecalho, so they can't use creditoDe or CreditoBradesco, which both fall back on
    // it.
    static const TipoRegistro t{"cabeçalho", TipoRegistro::Papel::Cabecalho, {{1, 1, "0"}}, {}};
    return t;
}

// Votorantim (655)

void MotivosVotorantimEtapa(PreparoLinha& l) {
    // The text comes from a function that takes the occurrence as a number and the raw reasons,
    // which is why this layout sets a motivos step and no table.
    l.define("MOTIVO_REJEICAO",
             MotivosVotorantim(l.valor("CODIGO_OCORRENCIA").toInt(), l.texto("motivos")));
}

// Credit on 296-301, on the occurrence date for secured billing; no header date to fall on.
void CreditoVotorantim(PreparoLinha& l) {
    // A blank date isn't replaced: the converted value is passed on as it was read. The account
    // step must already have set caucionada().
    l.define("DATA_CREDITO", l.valor(l.caucionada() == 1 ? "DATA_MOVIMENTO" : "dataCredito"));
}

// The detail has its own positions but keeps Bradesco's names for the two expense fields, which is
// what lets SomaDespesasBradesco serve here unchanged. The occurrence code is read at 101-102 and
// the reasons at 367-374.
const LeiauteRetorno& votorantim() {
    // clang-format off
    static const TipoRegistro detalhe{"detalhe", TipoRegistro::Papel::Detalhe, {{1, 1, "1"}}, {
        { 38,  62, ConversaoRetorno::Texto,      Coluna("SEU_NUMERO")},
        { 38,  47, ConversaoRetorno::Chave,      Valor("chaveConta")},
        { 48,  62, ConversaoRetorno::Chave,      Valor("chaveTitulo")},
        { 63,  72, ConversaoRetorno::Texto,      Coluna("NOSSO_NUMERO")},
        {101, 102, ConversaoRetorno::Numero,     Coluna("CODIGO_OCORRENCIA")},
        {111, 116, ConversaoRetorno::DataDDMMAA, Coluna("DATA_MOVIMENTO")},
        {176, 188, ConversaoRetorno::Dinheiro,   Coluna("VALOR_DESPESA")},
        {189, 201, ConversaoRetorno::Dinheiro,   Valor("outrasDespesas")},
        {254, 266, ConversaoRetorno::Dinheiro,   Coluna("VALOR_PAGO")},
        {296, 301, ConversaoRetorno::DataDDMMAA, Valor("dataCredito")},
        {367, 374, ConversaoRetorno::Texto,      Valor("motivos")},
        {395, 400, ConversaoRetorno::Numero,     Coluna("LINHA")},
    }};
    // clang-format on
    static const LeiauteRetorno l{
        .nome = "votorantim",
        .banco = 655,
        .nomeBanco = "Votorantim",
        .layouts = {alerta("o Votorantim"), LeArquivo(), Ignora(), Ignora()},
        .registros = {cabecalhoSimples(), detalhe, TrailerRetornoBradesco()},
        .etapas = {.datas = CreditoVotorantim,
                   .despesas = SomaDespesasBradesco,
                   .motivos = MotivosVotorantimEtapa},
    };
    return l;
}

// Kobold (a layout carried by bank 341)

void DescontosKobold(PreparoLinha& l) {
    // Adds the second discount field to the first in the same column: 10.00 and 2.50 leave 12.50.
    // It occupies the despesas slot, so Bradesco's expense sum doesn't run for this layout.
    l.define("VALOR_DESCONTO", l.numero("VALOR_DESCONTO") + l.numero("outrosDescontos"));
}

void MotivoKoboldEtapa(PreparoLinha& l) {
    // The reason depends only on the four characters at 302-305; the occurrence isn't passed on.
    l.define("MOTIVO_REJEICAO", MotivoKobold(l.texto("motivos")));
}

// SEU_NUMERO is separate from the keys here: it is read at 139-148, while the account and title
// keys stand at 31-40 and 41-55. DATA_CREDITO goes straight to its column instead of to a working
// value.
const TipoRegistro& detalheKobold() {
    // clang-format off
    static const TipoRegistro t{"detalhe", TipoRegistro::Papel::Detalhe, {{1, 1, "1"}}, {
        { 23,  30, ConversaoRetorno::Texto,      Valor("identificacao")},
        { 31,  40, ConversaoRetorno::Chave,      Valor("chaveConta")},
        { 41,  55, ConversaoRetorno::Chave,      Valor("chaveTitulo")},
        { 63,  72, ConversaoRetorno::Texto,      Coluna("NOSSO_NUMERO")},
        {109, 110, ConversaoRetorno::Numero,     Coluna("CODIGO_OCORRENCIA")},
        {109, 110, ConversaoRetorno::Texto,      Valor("textoOcorrencia")},
        {111, 116, ConversaoRetorno::DataDDMMAA, Coluna("DATA_MOVIMENTO")},
        {139, 148, ConversaoRetorno::Texto,      Coluna("SEU_NUMERO")},
        {227, 239, ConversaoRetorno::Dinheiro,   Coluna("VALOR_DESCONTO")},
        {240, 252, ConversaoRetorno::Dinheiro,   Valor("outrosDescontos")},
        {253, 265, ConversaoRetorno::Dinheiro,   Coluna("VALOR_PAGO")},
        {279, 284, ConversaoRetorno::DataDDMMAA, Coluna("DATA_CREDITO")},
        {302, 305, ConversaoRetorno::Texto,      Valor("motivos")},
        {395, 400, ConversaoRetorno::Numero,     Coluna("LINHA")},
    }};
    // clang-format on
    return t;
}

// The date step is skipped because the detail already fills DATA_CREDITO, with no choice between
// dates to make. Occurrences 6, 10 and 66 move the bank account.
const LeiauteRetorno& kobold() {
    static const LeiauteRetorno l{
        .nome = "kobold",
        .banco = 341,
        .nomeBanco = "Itaú ",
        .verifiquePrefixos = "Verifique os prefixos e extensões de retorno, cadastrados no Banco "
                             "ou na Conta.",
        .layouts = {alerta("o Kobold"), LeArquivo(), Ignora(), Ignora()},
        .registros = {cabecalhoSimples(), detalheKobold(), TrailerRetornoBradesco()},
        .etapas = {.datas = PulaEtapa,
                   .despesas = DescontosKobold,
                   .motivos = MotivoKoboldEtapa,
                   .execucao = LiquidaEm<6, 10, 66>},
    };
    return l;
}

// Trend Bank: the title's key travels in the file; no title lookup.

void TituloDoArquivo(PreparoLinha& l) {
    // Positions 41-55 hold the key itself, so "000000000012345" becomes title 12345. Nothing here
    // checks that such a title exists.
    l.define("SEQUENCIAL_TITULO_RECEBER", l.chave("chaveTitulo"));
}

void ContaTrendBank(PreparoLinha& l) {
    // Bank 0 and identification "0" stand in for values this layout doesn't supply. The step is
    // still needed: it passes on the account key from 31-40 and sets caucionada(), which
    // CreditoTrendBank reads next.
    contaNoBanco(l, 0, "0");
}

void CreditoTrendBank(PreparoLinha& l) {
    // Chooses between the occurrence date and 279-284, with no fallback, since this layout's
    // header reads no date.
    l.define("DATA_CREDITO", l.valor(l.caucionada() == 1 ? "DATA_MOVIMENTO" : "dataCredito"));
}

void MotivoTrendBankEtapa(PreparoLinha& l) {
    // In this layout textoOcorrencia is the occurrence code at 109-110, whereas Bradesco's detail
    // uses the same name for the date at 111-116. Bradesco's credit steps would test the wrong
    // text for blanks here.
    l.define("MOTIVO_REJEICAO", MotivoTrendBank(l.texto("textoOcorrencia"), l.texto("motivos")));
}

// SEU_NUMERO spans 31-62 and so contains both keys, the account at 31-40 and the title at 41-55.
// The title step takes its key from there.
const LeiauteRetorno& trendBank() {
    // clang-format off
    static const TipoRegistro detalhe{"detalhe", TipoRegistro::Papel::Detalhe, {{1, 1, "1"}}, {
        { 31,  62, ConversaoRetorno::Texto,      Coluna("SEU_NUMERO")},
        { 31,  40, ConversaoRetorno::Chave,      Valor("chaveConta")},
        { 41,  55, ConversaoRetorno::Chave,      Valor("chaveTitulo")},
        { 63,  72, ConversaoRetorno::Texto,      Coluna("NOSSO_NUMERO")},
        {109, 110, ConversaoRetorno::Numero,     Coluna("CODIGO_OCORRENCIA")},
        {109, 110, ConversaoRetorno::Texto,      Valor("textoOcorrencia")},
        {111, 116, ConversaoRetorno::DataDDMMAA, Coluna("DATA_MOVIMENTO")},
        {253, 265, ConversaoRetorno::Dinheiro,   Coluna("VALOR_PAGO")},
        {279, 284, ConversaoRetorno::DataDDMMAA, Valor("dataCredito")},
        {302, 305, ConversaoRetorno::Texto,      Valor("motivos")},
        {395, 400, ConversaoRetorno::Numero,     Coluna("LINHA")},
    }};
    // clang-format on
    static const LeiauteRetorno l{
        .nome = "trend_bank",
        .banco = 237,
        .nomeBanco = "TrendBank",
        .nomeArquivoForaPadrao = foraDoPadrao("a Factoring TrendBank"),
        .layouts = {alerta("a Factoring TrendBank"), LeArquivo(), Ignora(), Ignora()},
        .registros = {cabecalhoSimples(), detalhe, TrailerRetornoBradesco()},
        .etapas = {.titulo = TituloDoArquivo,
                   .conta = ContaTrendBank,
                   .datas = CreditoTrendBank,
                   .motivos = MotivoTrendBankEtapa,
                   .execucao = LiquidaEm<6, 15, 17>},
    };
    return l;
}

// Credit Partners: the title by the identifier the factoring gave it.

void TituloCreditPartners(PreparoLinha& l) {
    ContratoImportador& i = l.importacao();
    // Searches under bank 341 although the layout is bank 237. The identifier is read as text for
    // its own column, so it has to be turned into a number and then a key here.
    qint64 titulo = i.LocalizaTituloFactoring(341, chaveDe(NumeroRetorno(
                                                       l.texto("IDENTIFICADOR_TITULO_BANCO"))));
    // A result of 0 counts as not found. The second search goes by the bank number alone, with 0
    // as the title key because this detail has no chaveTitulo field; whatever it returns is
    // stored, 0 included.
    if (titulo == 0) titulo = i.LocalizaSequencialTitulo(341, 0, l.texto("NOSSO_NUMERO"), 0);
    l.define("SEQUENCIAL_TITULO_RECEBER", titulo);
}

// Most fields go straight to columns, so little is left for the steps. The account step is
// skipped, as the detail carries no account key, and so is the date step, as DATA_CREDITO comes
// directly from 296-301. With no account step, caucionada() isn't set here, and a date rule that
// depends on it would need one.
const LeiauteRetorno& creditPartners() {
    // clang-format off
    static const TipoRegistro detalhe{"detalhe", TipoRegistro::Papel::Detalhe, {{1, 1, "1"}}, {
        { 24,  29, ConversaoRetorno::Numero,     Coluna("CODIGO_EMPRESA_BANCO")},
        { 38,  62, ConversaoRetorno::Texto,      Coluna("SEU_NUMERO")},
        { 63,  79, ConversaoRetorno::Texto,      Coluna("NOSSO_NUMERO")},
        {109, 110, ConversaoRetorno::Numero,     Coluna("CODIGO_OCORRENCIA")},
        {111, 116, ConversaoRetorno::DataDDMMAA, Coluna("DATA_MOVIMENTO")},
        {117, 126, ConversaoRetorno::Texto,      Coluna("NUMERO_TITULO")},
        {147, 152, ConversaoRetorno::DataDDMMAA, Coluna("DATA_VENCIMENTO")},
        {189, 197, ConversaoRetorno::Texto,      Coluna("IDENTIFICADOR_TITULO_BANCO")},
        {241, 253, ConversaoRetorno::Dinheiro,   Coluna("VALOR_DESCONTO")},
        {254, 266, ConversaoRetorno::Dinheiro,   Coluna("VALOR_PAGO")},
        {296, 301, ConversaoRetorno::DataDDMMAA, Coluna("DATA_CREDITO")},
        {378, 385, ConversaoRetorno::Texto,      Valor("motivos")},
        {395, 400, ConversaoRetorno::Numero,     Coluna("LINHA")},
    }};
    // clang-format on
    static const LeiauteRetorno l{
        .nome = "creditpartners",
        .banco = 237,
        .nomeBanco = "Bradesco",
        .layouts = {alerta("o Bradesco"), LeArquivo(), Ignora(), Ignora()},
        .registros = {cabecalhoSimples(), detalhe, TrailerRetornoBradesco()},
        .motivos = &MotivosCreditPartners(),
        .etapas = {.titulo = TituloCreditPartners,
                   .conta = PulaEtapa,
                   .datas = PulaEtapa,
                   .execucao = LiquidaEm<5, 36, 37, 43, 72>},
    };
    return l;
}

// These objects exist only for what their constructors do. Within a file they are constructed in
// order of definition, so they must stay below kBradesco, which the layout functions copy.
const RegistraLeiauteRetorno kAthena(athena());
const RegistraLeiauteRetorno kBocom(bocom());
const RegistraLeiauteRetorno kSulinvest(sulinvest());
const RegistraLeiauteRetorno kValeCred(valeCred());
const RegistraLeiauteRetorno kSifraOpiniao(sifraOpiniao());
const RegistraLeiauteRetorno kRedFactoring(redFactoring());
const RegistraLeiauteRetorno kQiQuata(qiQuata());
const RegistraLeiauteRetorno kUy3(uy3());
const RegistraLeiauteRetorno kFinaxis(finaxis());
const RegistraLeiauteRetorno kFactoringNa(factoringNa());
const RegistraLeiauteRetorno kVotorantim(votorantim());
const RegistraLeiauteRetorno kKobold(kobold());
const RegistraLeiauteRetorno kTrendBank(trendBank());
// A new layout needs three pieces in this file: its function, an object like these, and an
// exported entry below.
const RegistraLeiauteRetorno kCreditPartners(creditPartners());

}  // namespace

}  // namespace cobranca

// The first argument repeats the layout's nome, as with bocombbm for bocom(), and the second is
// the function that builds it. Those functions are in an unnamed namespace and can't be reached
// from other source files, so the entries must be defined here. RedFactoring uses the other macro
// because its symbol doesn't follow the common pattern and is written out in full.
COBRANCA_IMPORTADOR(athena, athena)
COBRANCA_IMPORTADOR(bocombbm, bocom)
COBRANCA_IMPORTADOR(sulinvest, sulinvest)
COBRANCA_IMPORTADOR(vale_cred, valeCred)
COBRANCA_IMPORTADOR(sifra_opiniao, sifraOpiniao)
COBRANCA_IMPORTADOR(qi_quata, qiQuata)
COBRANCA_IMPORTADOR(uy3, uy3)
COBRANCA_IMPORTADOR(finaxis, finaxis)
COBRANCA_IMPORTADOR(factoring_na, factoringNa)
COBRANCA_IMPORTADOR(votorantim, votorantim)
COBRANCA_IMPORTADOR(trend_bank, trendBank)
COBRANCA_IMPORTADOR(creditpartners, creditPartners)
COBRANCA_IMPORTADOR(kobold, kobold)
COBRANCA_IMPORTADOR_SIMBOLO(ex_importa_retorno_RedFactoring, redFactoring)
