// Safra (422) CNAB 400 return.
#include "retorno/importa_retorno_safra.h"

#include "retorno/contrato_importador.h"
#include "retorno/importa_retorno_bradesco.h"
#include "retorno/importacao_retorno.h"

namespace cobranca {

namespace {

// Describes the Safra return as data plus two small steps, and builds two layouts from it. The
// record types say which positions of a line become columns and which become named values for a
// later step. One factory combines them with the reason table and the step functions, and the two
// public layouts differ just in their name and their date step. Everything is built on first call
// as function-local statics, which the registration objects near the end trigger during static
// initialisation.
constexpr int kSafra = 422;

// The mark alone identifies the record: a "0" in position 1. The empty field list means that
// nothing is taken from the line.
const TipoRegistro& cabecalho() {
    static const TipoRegistro t{"cabeçalho", TipoRegistro::Papel::Cabecalho, {{1, 1, "0"}}, {}};
    return t;
}

// Recognised by the "9" in position 1, with no fields, so the totals a trailer may carry do not
// reach any column.
const TipoRegistro& trailer() {
    static const TipoRegistro t{"trailer", TipoRegistro::Papel::Trailer, {{1, 1, "9"}}, {}};
    return t;
}

// Positions count from 1 and both ends are included. The same stretch may be read more than once:
// 38-62 goes whole into SEU_NUMERO as text, and again in two parts as keys, ten characters (38-47)
// for the account and fifteen (48-62) for the title. Coluna names a column of the resulting row,
// while Valor names something a later step asks for, as motivosSafra does with "motivos". Moving a
// field therefore means checking every entry that overlaps it.
const TipoRegistro& detalhe() {
    // clang-format off
    static const TipoRegistro t{"detalhe", TipoRegistro::Papel::Detalhe, {{1, 1, "1"}}, {
        { 18,  31, ConversaoRetorno::Texto,      Valor("identificacao")},
        { 38,  62, ConversaoRetorno::Texto,      Coluna("SEU_NUMERO")},
        { 38,  47, ConversaoRetorno::Chave,      Valor("chaveConta")},
        { 48,  62, ConversaoRetorno::Chave,      Valor("chaveTitulo")},
        { 63,  70, ConversaoRetorno::Texto,      Coluna("NOSSO_NUMERO")},
        {105, 107, ConversaoRetorno::Texto,      Valor("motivos")},
        {109, 110, ConversaoRetorno::Numero,     Coluna("CODIGO_OCORRENCIA")},
        {111, 116, ConversaoRetorno::DataDDMMAA, Coluna("DATA_MOVIMENTO")},
        {176, 188, ConversaoRetorno::Dinheiro,   Coluna("VALOR_DESPESA")},
        {189, 201, ConversaoRetorno::Dinheiro,   Valor("outrasDespesas")},
        {254, 266, ConversaoRetorno::Dinheiro,   Coluna("VALOR_PAGO")},
        {296, 301, ConversaoRetorno::DataDDMMAA, Coluna("DATA_CREDITO")},
        {395, 400, ConversaoRetorno::Numero,     Coluna("LINHA")},
    }};
    // clang-format on
    return t;
}

// No field of the detail record supplies CODIGO_EMPRESA_BANCO, so it is set to null here before
// the shared title step runs.
void tituloSafra(PreparoLinha& l) {
    l.define("CODIGO_EMPRESA_BANCO", QVariant());  // a number column: blank is null
    EtapaTitulo(l);
}

// One code of three digits, the same text whatever the occurrence.
void motivosSafra(PreparoLinha& l) {
    // The field is trimmed first, so three blanks count as no code, just as "000" does, and the
    // table is not asked in either case. "015" gives "ZERADO". A skipped lookup leaves the string
    // null, and the last line turns any null string into an empty one, so the column holds text
    // and not a null for lines without a reason.
    const QString codigo = l.texto("motivos").trimmed();
    QString texto;
    if (!codigo.isEmpty() && codigo != "000") texto = MotivosSafra().descricao(0, codigo);
    l.define("MOTIVO_REJEICAO", texto.isNull() ? QString("") : texto);
}

// Shared by both versions; a change here reaches the two of them. The layout list is positional:
// the first item is refused with a message, the second reads the file and the last two are
// ignored. Steps that are not named, such as the account and execution ones, keep the defaults of
// their struct. Designated initialisers must follow the order in which the members are declared,
// so a new step has to be inserted at its own place.
LeiauteRetorno leiauteSafra(const QString& nome, Etapa datas) {
    return LeiauteRetorno{
        .nome = nome,
        .banco = kSafra,
        .nomeBanco = "Safra",
        .layouts = {Recusa("Layout \"CNAB240\" não disponível para o Safra."), LeArquivo(),
                    Ignora(), Ignora()},
        .registros = {cabecalho(), detalhe(), trailer()},
        .motivos = &MotivosSafra(),
        .etapas = {.titulo = tituloSafra,
                   .datas = datas,
                   .despesas = SomaDespesasBradesco,
                   .motivos = motivosSafra},
    };
}

}  // namespace

// Occurrence 0: the codes stand for themselves.
const TabelaMotivos& MotivosSafra() {
    // Codes are text with their leading zeros, three characters like positions 105-107 of the
    // detail. The zero in front of them must agree with the occurrence that motivosSafra passes to
    // the lookup. Many descriptions are fragments without a subject ("ZERADO", "INVÁLIDA"), and
    // some repeat: 054 and 055 both read "DO SACADO EM BRANCO". A description therefore does not
    // identify its code.
    static const TabelaMotivos tabela{
        {0, "001", "MOEDA INVÁLIDA"},
        {0, "002", "MOEDA INVÁLIDA PARA CARTEIRA"},
        {0, "003", "CARTEIRA 3 INVÁLIDA PARA TIPO DE MOEDA"},
        {0, "004", "TIPO DE IOF. INVÁLIDO PARA COBRANÇA DE SEGUROS"},
        {0, "005", "TIPO DE IOF. INVÁLIDO PARA VALOR DE IOF (SEGUROS)"},
        {0, "006", "VALOR DE IOF INVÁLIDO (SEGUROS)"},
        {0, "007", "CEP NÃO CORRESPONDE UF"},
        {0, "008", "VALOR JUROS MAIOR QUE 5% DO VALOR DO TÍTULO"},
        {0, "009", "USO EXCLUSIVO NÃO NUMÉRICO PARA COBRANCA EXPRESS"},
        {0, "010", "SEU NUMERO - NÃO NUMÉRICO PARA CHEQUE"},
        {0, "011", "NÚMERO FORA DA FAIXA"},
        {0, "012", "DE CIDADE INEXISTENTE"},
        {0, "013", "FORA DE FAIXA DA CIDADE"},
        {0, "014", "INVALIDO PARA CEP DA CIDADE"},
        {0, "015", "ZERADO"},
        {0, "016", "NÃO CONSTA NA TABELA SAFRA"},
        {0, "017", "NÃO CONSTA TABELA BCO. CORRESPONDENTE"},
        {0, "018", "DO CHEQUE NÃO NÚMERICO"},
        {0, "019", "IMPRATICÁVEL"},
        {0, "020", "INSTRUÇÃO DE COBRANÇA INVALIDA"},
        {0, "021", "INSTRUÇÃO DE COBRANÇA INVÁLIDA"},
        {0, "022", "INSTR. ( 10 ) E TERCEIRA INSTR. INVALIDA"},
        {0, "023", "INSTRUÇÃO DE COBRANÇA INVÁLIDA"},
        {0, "024", "VERIFICADOR  C1 INVÁLIDO"},
        {0, "025", "VERIFICADOR  C2 INVÁLIDO"},
        {0, "026", "DE OPERAÇÃO/OCORRÊNCIA INVÁLIDO"},
        {0, "027", "INVÁLIDA PARA O CLIENTE"},
        {0, "028", "NÚMERO NÃO NUMÉRICO OU ZERADO"},
        {0, "029", "NÚMERO COM DÍGITO DE CONTROLE ERRADO"},
        {0, "030", "DO ABATIMENTO NÃO NUMÉRICO OU ZERADO"},
        {0, "031", "NÚMERO EM BRANCO"},
        {0, "032", "DA CARTEIRA INVÁLIDO"},
        {0, "033", "VERIFICADOR C3 INVÁLIDO"},
        {0, "034", "DO TÍTULO INVÁLIDO"},
        {0, "035", "DE MOVIMENTO INVÁLIDA"},
        {0, "036", "DE EMISSÃO INVÁLIDA"},
        {0, "037", "DE VENCIMENTO INVÁLIDA"},
        {0, "038", "INVÁLIDA"},
        {0, "039", "INVÁLIDA PARA O CLIENTE"},
        {0, "040", "NÃO CADASTRADA NO BANCO"},
        {0, "041", "DE ACEITE INVÁLIDO"},
        {0, "042", "DE TÍTULO INVÁLIDO"},
        {0, "043", "DE COBRANÇA INVÁLIDA"},
        {0, "044", "DO TÍTULO NÃO NUMÉRICO OU ZERADO"},
        {0, "045", "DATA  DE OPERAÇÃO INVALIDA"},
        {0, "046", "DE JUROS NÃO NUMÉRICO OU ZERADO"},
        {0, "047", "LIMITE PARA DESCONTO INVÁLIDA"},
        {0, "048", "DO DESCONTO INVÁLIDO"},
        {0, "049", "IOF. NÃO NUMÉRICO OU ZERADO (SEGUROS)"},
        {0, "050", "COM VALOR PARA OPERAÇÃO \"01\"  (Entrada de Título)"},
        {0, "051", "DE INSCRIÇÃO DO SACADO INVÁLIDO"},
        {0, "052", "DE INSCRIÇÃO / NÚMERO DE INSCRIÇÃO DO SACADO INVÁLIDO"},
        {0, "053", "DE INSCRIÇÃO DO SACADO NÃO NUMÉRICO OU DÍGITO ERRADO"},
        {0, "054", "DO SACADO EM BRANCO"},
        {0, "055", "DO SACADO EM BRANCO"},
        {0, "056", "NAO RECADASTRADO"},
        {0, "057", "BLOQUEADO"},
        {0, "058", "DE CARTÓRIO INVÁLIDO"},
        {0, "059", "DO SACADO INVÁLIDO"},
        {0, "060", "ENDEREÇO DIVERGEM DO CORREIO"},
        {0, "061", "INSTRUÇÃO AGENDADA PARA AGÊNCIA"},
        {0, "062", "INVÁLIDA PARA A CARTEIRA"},
        {0, "063", "NÃO PREVISTO"},
        {0, "064", "INEXISTENTE  (TFC)"},
        {0, "065", "JÁ EXISTENTE PARA O TÍTULO"},
        {0, "066", "JÁ EXISTE       (TFC)"},
        {0, "067", "DE VENCIMENTO INVÁLIDA PARA PROTESTO"},
        {0, "068", "DO SACADO NÃO CONSTA NA TABELA"},
        {0, "069", "NÃO ATENDIDA PELO SERVIÇO CARTÓRIO"},
        {0, "070", "INVÁLIDA"},
        {0, "071", "NÃO CADASTRADO"},
        {0, "072", "JÁ EXISTE      (COB)"},
        {0, "073", "OPERAÇÃO NÃO NUMÉRICA OU ZERADA  (VENDOR)"},
        {0, "074", "FORA DE SEQÜÊNCIA"},
        {0, "075", "DE OPERAÇÃO ZERADA   (VENDOR)"},
        {0, "076", "NÃO NUMÉRICA OU INVÁLIDA  (VENDOR)"},
        {0, "077", "NEGOCIADA NÃO NUMÉRICA OU ZERADA  (VENDOR)"},
        {0, "078", "INEXISTENTE    (COB)"},
        {0, "079", "NÃO CONCLUIDA"},
        {0, "080", "JÁ CADASTRADO"},
        {0, "081", "NÃO DESCONTADO"},
        {0, "082", "NÃO PREVISTO"},
        {0, "083", "ALTERAÇÃO DE VENCIMENTO INVÁLIDA"},
        {0, "084", "IGUAL AO CADASTRO DE EXISTÊNCIA DO COB"},
        {0, "085", "OPERAÇÃO COM PCB INVÁLIDO  ( OPERAÇÃO INVÁLIDA P/ CARTEIRA )"},
        {0, "086", "MAIOR QUE VALOR DO TÍTULO"},
        {0, "087", "DE CARTÓRIO INVÁLIDA"},
        {0, "088", "NÃO PREVISTO"},
        {0, "089", "DE DATA DE PROTESTO INVÁLIDA"},
        {0, "090", "DE VENDOR INVALIDO"},
        {0, "091", "CTO INVALIDA"},
        {0, "092", "DE OPERAÇÃO CTO INVÁLIDA"},
        {0, "093", "DE TÍTULO DE OUTRA AGÊNCIA"},
        {0, "094", "TÍTULO COBRANÇA DIRETA INVÁLIDA"},
        {0, "095", "TÍTULO COBRANÇA DIRETA INVÁLIDA"},
        {0, "096", "DO TÍTULO INVÁLIDO"},
        {0, "097", "INVÁLIDA PARA BANCO CORRESPONDENTE"},
        {0, "098", "DO TFC DIVERGEM DA PCB DO COB"},
        {0, "099", "DE TERCEIRA  MOEDA INVÁLIDA"},
    };
    // A reference to a static, so the address stored in the layouts stays valid after the function
    // returns.
    return tabela;
}

// The date step is skipped here, which leaves the dates as the detail record read them:
// DATA_MOVIMENTO from 111-116 and DATA_CREDITO from 296-301.
const LeiauteRetorno& LeiauteSafra() {
    static const LeiauteRetorno leiaute = leiauteSafra("safra", PulaEtapa);
    return leiaute;
}

// A separate static with its own name, so both versions can be registered side by side under the
// same bank code.
const LeiauteRetorno& LeiauteSafraV1() {
    static const LeiauteRetorno leiaute = leiauteSafra("safrav1", EtapaDatas);
    return leiaute;
}

namespace {
// Constructed during static initialisation. Calling the function, instead of naming a global
// object, makes sure the layout exists by then, and since it is finished before this object is, it
// is also destroyed after it.
const RegistraLeiauteRetorno kSafraRetorno(LeiauteSafra());
const RegistraLeiauteRetorno kSafraV1Retorno(LeiauteSafraV1());
}  // namespace

}  // namespace cobranca

// The first argument matches the ending of the exported function names in the header. Those are
// declared at global scope, hence the place outside the namespace.
COBRANCA_IMPORTADOR(safra, LeiauteSafra)
COBRANCA_IMPORTADOR(safrav1, LeiauteSafraV1)
