// Caixa Econômica Federal (104) return, 400 positions, in two versions that differ in where
// the account and the company are. The account number comes from the file's last header.
#include "cobranca/exportacoes.h"
#include "retorno/contrato_importador.h"
#include "retorno/importacao_retorno.h"

namespace cobranca {

namespace {

// Describes the bank's return as data: a header that yields the account number, a detail whose
// positions fill columns or working values, and small steps that finish what positions alone
// cannot. Both versions go through one builder that takes the name, the header, the detail and the
// date step, so everything else is common to the two. The steps fetch working values such as
// dataCredito and motivos by name, so a name changed in the field table must change in its step
// too. Each layout is built once, then registered and tied to its import function.
constexpr int kCaixa = 104;

// clang-format off
const TabelaMotivos& Motivos() {
    // One code per record, whatever the occurrence (kept under occurrence 0).
    static const TabelaMotivos t{
        {0, "01", "Movimento sem Beneficiário Correspondente"},
        {0, "02", "Movimento sem Título Correspondente"},
        {0, "08", "Movimento para título já com movimentação no dia"},
        {0, "09", "Nosso Número não pertence ao Beneficiário"},
        {0, "10", "Inclusão de título já existente na base"},
        {0, "12", "Movimento duplicado"},
        {0, "13", "Entrada Inválida para Cobrança Caucionada (Beneficiário não possui conta Caução)"},
        {0, "20", "CEP do Pagador não encontrado (não foi possível a determinação da Agência Cobradora para o título)"},
        {0, "21", "Agência cobradora não encontrada (agência designada para cobradora não cadastrada no sistema)"},
        {0, "22", "Agência Beneficiário não encontrada (Agência do Beneficiário não cadastrada no sistema)"},
        {0, "45", "Data de Vencimento com prazo superior ao limite"},
        {0, "49", "Movimento inválido para título Baixado/Liquidado"},
        {0, "50", "Movimento inválido para título enviado a Cartório"},
        {0, "54", "Faixa de CEP da Agência Cobradora não abrange CEP do Pagador"},
        {0, "55", "Título já com opção de Devolução"},
        {0, "56", "Processo de Protesto em andamento"},
        {0, "57", "Título já com opção de Protesto"},
        {0, "58", "Processo de devolução em andamento"},
        {0, "59", "Novo prazo p/ Protesto/Devolução inválido"},
        {0, "76", "Alteração do prazo de protesto inválida"},
        {0, "77", "Alteração do prazo de devolução inválida"},
        {0, "81", "CEP do Pagador inválido"},
        {0, "82", "CNPJ/CPF do Pagador inválido (dígito não confere)"},
        {0, "83", "Número do Documento (seu número) inválido"},
        {0, "84", "Protesto inválido para título sem Número do documento (seu número)"},
    };
    return t;
}

// Positions count from 1 and include both ends. deEmpresa moves only the start of the company
// field, whose end stays at 27: 22 gives six characters and 21 gives seven.
std::vector<CampoRetorno> camposDetalhe(int deEmpresa) {
    // Positions 117 to 126 are read twice, as the text of SEU_NUMERO and as the key chaveTitulo,
    // so the two ranges have to change together.
    return {
        {deEmpresa, 27, ConversaoRetorno::Texto,      Valor("identificacao")},
        { 57,  73, ConversaoRetorno::Texto,      Coluna("NOSSO_NUMERO")},
        { 80,  82, ConversaoRetorno::Texto,      Valor("motivos")},
        {109, 110, ConversaoRetorno::Numero,     Coluna("CODIGO_OCORRENCIA")},
        {111, 116, ConversaoRetorno::DataDDMMAA, Coluna("DATA_MOVIMENTO")},
        {117, 126, ConversaoRetorno::Texto,      Coluna("SEU_NUMERO")},
        {117, 126, ConversaoRetorno::Chave,      Valor("chaveTitulo")},
        {176, 188, ConversaoRetorno::Dinheiro,   Coluna("VALOR_DESPESA")},
        {241, 253, ConversaoRetorno::Dinheiro,   Coluna("VALOR_DESCONTO")},
        {254, 266, ConversaoRetorno::Dinheiro,   Coluna("VALOR_PAGO")},
        {294, 299, ConversaoRetorno::Texto,      Valor("dataCredito")},
        {395, 400, ConversaoRetorno::Numero,     Coluna("LINHA")},
    };
}
// clang-format on

TipoRegistro cabecalho(int de, int ate) {
    // A 0 in position 1 marks the header. The account is a working value, not a column of the
    // line: positions 6 to 10 hold five digits in one version, 31 to 37 hold seven in the other.
    return {"cabeçalho", TipoRegistro::Papel::Cabecalho, {{1, 1, "0"}},
            {{de, ate, ConversaoRetorno::Chave, Valor("numeroConta")}}};
}

TipoRegistro detalhe(int deEmpresa) {
    return {"detalhe", TipoRegistro::Papel::Detalhe, {{1, 1, "1"}}, camposDetalhe(deEmpresa)};
}

// A credit date the bank leaves blank, zero or wrong is no date, not a lost line.
void CreditoCaixa(PreparoLinha& l) {
    // The field table hands the date over as plain text, so the conversion happens here. The
    // result is stored even when it is null, which leaves the column defined on every line.
    l.define("DATA_CREDITO", DataRetorno(l.texto("dataCredito"), ConversaoRetorno::DataDDMMAA));
}

void DatasV2(PreparoLinha& l) {
    // DATA_CREDITO is set first, so EtapaDatas runs with the converted date in place. The first
    // version uses CreditoCaixa alone and never reaches EtapaDatas.
    CreditoCaixa(l);
    EtapaDatas(l);
}

// The reason field, trimmed: its second and third characters are the code.
void MotivosCaixa(PreparoLinha& l) {
    // A field of "008" gives "08", found under occurrence 0 as "Movimento para título já com
    // movimentação no dia". The line's own occurrence plays no part in the search, so the table
    // must keep 0 in its entries.
    l.define("MOTIVO_REJEICAO", Motivos().descricao(0, l.texto("motivos").trimmed().mid(1, 2)));
}

LeiauteRetorno leiaute(const char* nome, TipoRegistro cab, TipoRegistro det, Etapa datas) {
    // Steps not named here keep the defaults of their type. The reason table is held by address,
    // which works because Motivos returns a static object that outlives the layout's users.
    return LeiauteRetorno{
        .nome = nome,
        .banco = kCaixa,
        .nomeBanco = "Caixa",
        .layouts = {Recusa("Layout \"CNAB240\" não disponível para o banco Caixa."), LeArquivo(),
                    Ignora(), Ignora()},
        .registros = {std::move(cab), std::move(det)},
        .motivos = &Motivos(),
        .etapas = {.datas = datas, .motivos = MotivosCaixa},
        .valoresDoArquivo = true,
    };
}

const LeiauteRetorno& LeiauteCaixa() {
    static const LeiauteRetorno l = leiaute("caixa", cabecalho(6, 10), detalhe(22), CreditoCaixa);
    return l;
}

const LeiauteRetorno& LeiauteCaixaV2() {
    static const LeiauteRetorno l = leiaute("caixav2", cabecalho(31, 37), detalhe(21), DatasV2);
    return l;
}

// Registration calls the layout function, which builds its static on first use, so it does not
// depend on which object of the program is initialised first.
const RegistraLeiauteRetorno kCaixaV1(LeiauteCaixa());
const RegistraLeiauteRetorno kCaixaV2(LeiauteCaixaV2());

}  // namespace

}  // namespace cobranca

// The first argument repeats the layout's nome. The two should stay equal when a version is added.
COBRANCA_IMPORTADOR(caixa, LeiauteCaixa)
COBRANCA_IMPORTADOR(caixav2, LeiauteCaixaV2)
