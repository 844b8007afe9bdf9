// Daycoval (707), ABC Brasil (246) and AutBank correspondent CNAB 400 returns. The members
// share the detail's frame and differ by where the nosso número and the dates go.
#include "retorno/importa_retorno_daycoval.h"

#include "retorno/contrato_importador.h"
#include "retorno/importacao_retorno.h"

namespace cobranca {

namespace {

using C = ConversaoRetorno;

// Builds four layouts from one list of shared fields plus the few each member adds, so a change to
// the shared list reaches all of them. A detail line first fills columns and working values by
// position; the title step then settles the company code, and the reasons step turns up to four
// codes into one text using the table its layout points to. Header and trailer records are
// recognised by their first character and give no data. The layouts and tables are static objects
// built on first use, and they refer to one another by address or by copy.
const TipoRegistro& cabecalho() {
    static const TipoRegistro t{"cabeçalho", TipoRegistro::Papel::Cabecalho, {{1, 1, "0"}}, {}};
    return t;
}

// A record kind with no fields: a line beginning with 9 is recognised and yields nothing. Header,
// detail and trailer are told apart by position 1 alone, so the three values must stay different.
const TipoRegistro& trailer() {
    static const TipoRegistro t{"trailer", TipoRegistro::Papel::Trailer, {{1, 1, "9"}}, {}};
    return t;
}

// What every member reads; each adds its own fields.
// clang-format off
const std::vector<CampoRetorno> kComuns{
    { 18,  37, C::Texto,      Valor("identificacao")},
    { 38,  62, C::Texto,      Coluna("SEU_NUMERO")},
    { 38,  47, C::Chave,      Valor("chaveConta")},
    { 48,  62, C::Chave,      Valor("chaveTitulo")},
    {109, 110, C::Numero,     Coluna("CODIGO_OCORRENCIA")},
    {111, 116, C::DataDDMMAA, Coluna("DATA_MOVIMENTO")},
    {176, 188, C::Dinheiro,   Coluna("VALOR_DESPESA")},
    {254, 266, C::Dinheiro,   Coluna("VALOR_PAGO")},
    {378, 379, C::Texto,      Valor("motivo1")},
    {380, 381, C::Texto,      Valor("motivo2")},
    {382, 383, C::Texto,      Valor("motivo3")},
    {384, 385, C::Texto,      Valor("motivo4")},
    {395, 400, C::Numero,     Coluna("LINHA")},
};
// clang-format on

TipoRegistro detalhe(std::vector<CampoRetorno> proprios) {
    // The record starts as a copy of kComuns, so the insertion below changes this record and
    // leaves the shared list as it was.
    TipoRegistro t{"detalhe", TipoRegistro::Papel::Detalhe, {{1, 1, "1"}}, kComuns};
    // The member's own fields come after the shared ones. They may reread positions the shared
    // list already covers, as long as they go to another name: 18 to 37 feeds both identificacao
    // and codigoEmpresa in the Daycoval records.
    t.campos.insert(t.campos.end(), proprios.begin(), proprios.end());
    return t;
}

// clang-format off
const TipoRegistro& detalheDaycoval() {
    // The credit date is read from 111 to 116, the same positions the shared list gives to
    // DATA_MOVIMENTO, so both dates are equal on every line. The nosso número is the eight
    // characters from 63 to 70. codigoEmpresa is a working value because tituloDaycoval must still
    // turn it into a number.
    static const TipoRegistro t = detalhe({
        { 18,  37, C::Texto,      Valor("codigoEmpresa")},
        { 63,  70, C::Texto,      Coluna("NOSSO_NUMERO")},
        {111, 116, C::DataDDMMAA, Coluna("DATA_CREDITO")},
    });
    return t;
}

const TipoRegistro& detalheDaycoval102018() {
    // Here 63 to 70 holds the correspondent's number, and the nosso número moves to the 13
    // characters from 95 to 107. Using the earlier record on such a file would store the
    // correspondent's number in NOSSO_NUMERO. The rest agrees with the earlier record, including a
    // credit date equal to the occurrence date.
    static const TipoRegistro t = detalhe({
        { 18,  37, C::Texto,      Valor("codigoEmpresa")},
        { 63,  70, C::Texto,      Coluna("NOSSO_NUMERO_CORRESPONDENTE")},
        { 95, 107, C::Texto,      Coluna("NOSSO_NUMERO")},
        {111, 116, C::DataDDMMAA, Coluna("DATA_CREDITO")},
    });
    return t;
}

const TipoRegistro& detalheAbcBrasil() {
    // The company's identification is kept as text, in a column of its own, and no codigoEmpresa
    // is read; this is why the layout needs tituloAbcBrasil and not tituloDaycoval. Position 108
    // is read twice, once as the stored column CARTEIRA_BANCO and once as the working value
    // carteira. The credit date has its own positions, 386 to 391, right after the four reason
    // codes, so it can differ from the occurrence date.
    static const TipoRegistro t = detalhe({
        { 18,  37, C::Texto,      Coluna("IDENTIFICACAO_EMPRESA")},
        { 63,  70, C::Texto,      Coluna("NOSSO_NUMERO_CORRESPONDENTE")},
        { 95, 107, C::Texto,      Coluna("NOSSO_NUMERO")},
        {108, 108, C::Numero,     Coluna("CARTEIRA_BANCO")},
        {108, 108, C::Numero,     Valor("carteira")},
        {267, 279, C::Dinheiro,   Coluna("VALOR_ENCARGOS")},
        {386, 391, C::DataDDMMAA, Coluna("DATA_CREDITO")},
    });
    return t;
}

const TipoRegistro& detalheCorrespondente() {
    // Agrees with the ABC Brasil record on the identification, the charges and the credit date. It
    // differs in taking the nosso número from 63 to 70, with no separate correspondent's number,
    // and in reading no carteira from position 108.
    static const TipoRegistro t = detalhe({
        { 18,  37, C::Texto,      Coluna("IDENTIFICACAO_EMPRESA")},
        { 63,  70, C::Texto,      Coluna("NOSSO_NUMERO")},
        {267, 279, C::Dinheiro,   Coluna("VALOR_ENCARGOS")},
        {386, 391, C::DataDDMMAA, Coluna("DATA_CREDITO")},
    });
    return t;
}
// clang-format on

// The company code is the identification read as a number; one that is none leaves the
// column as it was.
void tituloDaycoval(PreparoLinha& l) {
    // The whole trimmed text must be a number: "00012345" padded with blanks gives 12345, while
    // "AB12" or an all-blank field fails. The field has 20 positions and a 64-bit integer holds at
    // most 9223372036854775807, so a longer value fails as well instead of wrapping round.
    bool ok = false;
    const qlonglong codigo = l.texto("codigoEmpresa").trimmed().toLongLong(&ok);
    if (ok) l.define("CODIGO_EMPRESA_BANCO", codigo);
    // Runs last, after the company code has been settled.
    EtapaTitulo(l);
}

// The counterpart of tituloDaycoval for records that keep the identification as text. The code is
// stored as null for every line, and not as 0, which would look like a real code.
void tituloAbcBrasil(PreparoLinha& l) {
    l.define("CODIGO_EMPRESA_BANCO", QVariant());  // a number column: blank is null
    EtapaTitulo(l);
}

// Each of the four codes with a description adds it, after ", " once the text has begun.
void motivos(PreparoLinha& l) {
    // The occurrence is half of the search key. Code "05" means an invalid due date under
    // occurrence 3 and a write-off request for a settled title under 15, so the codes cannot be
    // looked up without it.
    const int ocorrencia = l.valor("CODIGO_OCORRENCIA").toInt();
    // Starts empty but not null, so a line with no known reason stores an empty text.
    QString texto("");
    // The order of the names is the order of the codes in the record, and so the order of the
    // texts. With the Daycoval table, occurrence 3 and the codes "05", blank, "99" and "08" give
    // "Data de vencimento inválida, Nome do Sacado não informado": the blank is skipped and "99"
    // has no entry under 3. A code sent twice adds its text twice.
    for (const char* campo : {"motivo1", "motivo2", "motivo3", "motivo4"}) {
        const QString codigo = l.texto(campo).trimmed();
        // An unused slot is blank and is passed over without ending the loop, so a code in a later
        // slot still counts.
        if (codigo.isEmpty()) continue;
        // The table comes from the layout being run, which lets one step serve both families. A
        // layout that uses this step must therefore have a reason table; a null pointer here would
        // be dereferenced.
        const QString d = l.leiaute().motivos->descricao(ocorrencia, codigo);
        // A null text means the table has no entry for this occurrence and code. It is tested
        // before the separator is added, so an unknown code leaves no stray comma.
        if (d.isNull()) continue;
        if (!texto.isEmpty()) texto += ", ";
        texto += d;
    }
    l.define("MOTIVO_REJEICAO", texto);
}

// Every line is marked to run the return instruction, but occurrences 6 and 8 alone also mark the
// bank movement. For the others that column is not written here. The other three layouts keep the
// default execution step.
void execucaoCorrespondente(PreparoLinha& l) {
    const int ocorrencia = l.valor("CODIGO_OCORRENCIA").toInt();
    l.define("EXECUTA_RET_INSTRUCAO", 1);
    if (ocorrencia == 6 || ocorrencia == 8) l.define("EXECUTA_MOV_BANCARIO", 1);
}

}  // namespace

// Entries are keyed by occurrence and code together, and the codes are text, so the leading zero
// is part of the key. Occurrences 3, 15 and 16 are covered; a code arriving under another
// occurrence finds no description and adds nothing to the line's text.
const TabelaMotivos& MotivosDaycoval() {
    static const TabelaMotivos tabela{
        {3, "03", "CEP inválido - não temos cobrador - Cobrador não Localizado"},
        {3, "04", "Sigla de estado inválida"},
        {3, "05", "Data de vencimento inválida"},
        {3, "06", "Código do banco inválido"},
        {3, "07", "Valor do título é menor ou igual a zero"},
        {3, "08", "Nome do Sacado não informado"},
        {3, "10", "Logradouro não informado"},
        {3, "14", "Registro em duplicidade"},
        {3, "16", "Valor de desconto informado e data não informada"},
        {3, "17", "Data de desconto informada e valor não informado"},
        {3, "19", "Data de desconto maior que a data de vencimento"},
        {3, "20", "Valor de IOF não numérico"},
        {3, "22", "Valor de desconto = abatimento maior que o valor do título"},
        {3, "24", "Tipo de inscrição do sacado inválido (difere de 01 e 02)"},
        {3, "25", "CGC ou CPF do sacado inválido (aceito com restrições)"},
        {3, "26", "Espécie de documento inválida (difere de 01... 10,13 e99)"},
        {3, "27", "Data de emissão do título inválida"},
        {3, "28", "Seu número não informado"},
        {3, "29", "CEP é igual a espaço ou zero, ou não numérico"},
        {3, "30", "Valor do título não numérico"},
        {3, "36", "Valor de permanência não numérico"},
        {3, "37",
         "Valor de permanência inconsistente, pois dentro de um mês, será maior que o valor do "
         "título"},
        {3, "38", "Valor de desconto não numérico"},
        {3, "39", "Valor de abatimento não numérico"},
        {3, "41", "Remessa de cobrança expressa sendo que a carteira não é de cobrança simples"},
        {3, "42", "Título já existente em nossos registros. Nosso Número não aceito"},
        {3, "43", "Título enviado em duplicidade nesse movimento"},
        {3, "44", "Título zerado ou em branco, ou não numérico em remessa de cobrança expressa"},
        {3, "45", "Título inválido - cobrança expressa"},
        {3, "46",
         "Título enviado fora da faixa de nosso número, estipulada para cobrança expressa(de "
         "800.000 a 999.999)"},
        {3, "53", "Prazo de vencimento do título excede da contratação"},
        {3, "54", "Banco informado não é nosso correspondente 140-142"},
        {3, "55",
         "Banco Corr. informado não cobra este CEP ou não possui faixas de CEP cadastradas"},
        {3, "56", "Nosso número Corr. não foi informado"},
        {3, "57",
         "Remessa contendo duas instruções incompatíveis - não protesta e dias de protesto"},
        {15, "05", "Solicitação de baixa para título já baixado ou liquidado"},
        {15, "06", "Solicitação de baixa para título não registrado no sistema"},
        {15, "08", "Solicitação de baixa para título em float"},
        {16, "04", "Data de Vencimento não numérica ou inválida"},
        {16, "14", "Registro em duplicidade"},
        {16, "20", "Campo livre informado"},
        {16, "21", "Título não registrado no sistema"},
        {16, "22", "Título baixada ou liquidado"},
        {16, "27", "Instrução não aceita, pôr não ter sido emitida ordem de protesto ao cartório"},
        {16, "28", "Título tem instrução de cartório ativa"},
        {16, "29", "Título não tem instrução de cartório ativa"},
        {16, "30", "Existe instrução de não protestar, ativa para o título"},
        {16, "37", "Título Descontado - Instrução não permitida para a carteira"},
        {16, "38",
         "Valor do abatimento não numérico ou maior que a soma do valor do título + permanência + "
         "multa"},
        {16, "39", "Título em cartório"},
        {16, "40", "Instrução recusada - cobrança vinculada / caucionada"},
        {16, "99", "Ocorrência desconhecida na remessa"},
    };
    return tabela;
}

// Also serves the correspondent layout, so a text changed here changes in both. Codes such as "AG"
// or "CH" contain letters, which is one reason the codes are kept as text all the way from the
// file. The lettered codes are listed under occurrence 3 alone: "AG" under 16 finds nothing.
const TabelaMotivos& MotivosAbcBrasil() {
    static const TabelaMotivos tabela{
        {3, "03", "CEP inválido - Não temos cobrador - Cobrador não Localizado"},
        {3, "04", "Sigla do Estado inválida"},
        {3, "05", "Data de Vencimento inválida ou fora do prazo mínimo"},
        {3, "06", "Código do Banco inválido"},
        {3, "08", "Nome do sacado não informado"},
        {3, "10", "Logradouro não informado"},
        {3, "14", "Registro em duplicidade"},
        {3, "19", "Data de desconto inválida ou maior que a data de vencimento"},
        {3, "20", "Valor de IOF não numérico"},
        {3, "22", "Valor de desconto + abatimento maior que o valor do título"},
        {3, "25", "CGC ou CPF do sacado inválido (aceito com restrições)"},
        {3, "26", "Espécies de documento inválida (difere de 01...10,13 e 99)"},
        {3, "27", "Data de emissão do título inválida"},
        {3, "28", "Seu número não informado"},
        {3, "29", "CEP é igual a espaço ou zeros; ou não numérico"},
        {3, "30", "Valor do título não numérico ou inválido"},
        {3, "36", "Valor de permanência não numérico "},
        {3, "37",
         "Valor de permanência inconsistente, pois, dentro de um mês, será maior que o valor do "
         "título"},
        {3, "38", "Valor de desconto/abatimento não numérico ou inválido"},
        {3, "39", "Valor de abatimento não numérico"},
        {3, "42", "Título já existente em nossos registros. Nosso número não aceito"},
        {3, "43", "Título enviado em duplicidade nesse movimento"},
        {3, "44", "Título zerado ou em branco; ou não numérico na remessa"},
        {3, "46", "Título enviado fora da faixa de Nosso Número, estipulada para o cliente."},
        {3, "53", "Prazo de vencimento do título excede ao da contratação"},
        {3, "54", "Banco informado não é nosso correspondente 140-142"},
        {3, "55",
         "Banco correspondente informado não cobra este CEP ou não possui faixas de CEP "
         "cadastradas"},
        {3, "56", "Nosso número no correspondente não foi informado"},
        {3, "57",
         "Remessa contendo duas instruções incompatíveis - não protestar e dias de protesto ou "
         "prazo para protesto inválido."},
        {3, "58", "Entradas Rejeitadas - Reprovado no Represamento para Análise"},
        {3, "60", "CGC/CPF do sacado inválido - título recusado"},
        {3, "87", "Excede Prazo máximo entre emissão e vencimento"},
        {3, "AG", "Movimento não permitido - Título à vista ou contra apresentação"},
        {3, "AK", "Título pertence a outro cliente"},
        {3, "AL", "Sacado impedido de entrar nesta cobrança"},
        {3, "AY", "Título deve estar em aberto e vencido para acatar protesto"},
        {3, "BC", "Análise gerencial-sacado inválido p/operação crédito"},
        {3, "BD", "Análise gerencial-sacado inadimplente"},
        {3, "BE", "Análise gerencial-sacado difere do exigido"},
        {3, "BF", "Análise gerencial-vencto excede vencto da operação de crédito"},
        {3, "BG", "Análise gerencial-sacado com baixa liquidez"},
        {3, "BH", "Análise gerencial-sacado excede concentração"},
        {3, "CB", "Título possui protesto efetivado/a efetivar hoje"},
        {3, "CC", "Valor de iof incompatível com a espécie documento"},
        {3, "CD", "Efetivação de protesto sem agenda válida"},
        {3, "CE", "Título não aceito - pessoa física"},
        {3, "CF", "Excede prazo máximo da entrada ao vencimento"},
        {3, "CG", "Título não aceito - por análise gerencial"},
        {3, "CH", "Título em espera - em análise pelo banco"},
        {15, "05", "Solicitação de baixa para título já baixado ou liquidado"},
        {15, "06", "Solicitação de baixa para título não registrado no sistema"},
        {15, "08", "Solicitação de baixa para título em float"},
        {16, "04", "Data de vencimento não numérica ou inválida"},
        {16, "14", "Registro em duplicidade"},
        {16, "20", "Campo livre não informado"},
        {16, "21", "Título não registrado no sistema"},
        {16, "22", "Título baixado ou liquidado"},
        {16, "27", "Instrução não aceita, por não ter sido emitida ordem de protesto ao cartório"},
        {16, "28", "Título tem instrução de cartório ativa"},
        {16, "29", "Título não tem instrução de carteira ativa"},
        {16, "30", "Existe instrução de não protestar, ativa para o título"},
        {16, "37", "Título Descontado - Instrução não permitida para a carteira"},
        {16, "38",
         "Valor do abatimento não numérico ou maior que a soma do valor do título + permanência + "
         "multa"},
        {16, "39", "Título em cartório"},
        {16, "40", "Instrução recusada - Reprovado no Represamento para Análise"},
        {16, "99", "Ocorrência desconhecida na remessa"},
    };
    return tabela;
}

// The date step is skipped, so DATA_MOVIMENTO and DATA_CREDITO remain as the positions gave them.
// The first layout option is refused with a message, the second reads the file, and the last two
// are ignored.
const LeiauteRetorno& LeiauteDaycoval() {
    static const LeiauteRetorno leiaute{
        .nome = "daycoval",
        .banco = 707,
        .nomeBanco = "Daycoval",
        .layouts = {Recusa("Layout \"CNAB240\" não disponível para o Daycoval."), LeArquivo(),
                    Ignora(), Ignora()},
        .registros = {cabecalho(), detalheDaycoval(), trailer()},
        .motivos = &MotivosDaycoval(),
        .etapas = {.titulo = tituloDaycoval, .datas = PulaEtapa, .motivos = motivos},
    };
    return leiaute;
}

// Has the same bank number as the layout above, so the name is what distinguishes them. It also
// leaves the date step at its default, where the earlier layout skips it; the record and the dates
// are therefore the two differences in treatment.
const LeiauteRetorno& LeiauteDaycoval102018() {
    static const LeiauteRetorno leiaute{
        .nome = "daycoval_102018",
        .banco = 707,
        .nomeBanco = "Daycoval",
        .layouts = {Recusa("Layout \"CNAB240\" não disponível para o Daycoval."), LeArquivo(),
                    Ignora(), Ignora()},
        .registros = {cabecalho(), detalheDaycoval102018(), trailer()},
        .motivos = &MotivosDaycoval(),
        .etapas = {.titulo = tituloDaycoval, .motivos = motivos},
    };
    return leiaute;
}

// Combines the ABC Brasil record and table with the shared reasons step. Dates and execution stay
// at their defaults, and tituloAbcBrasil fits because this record provides no codigoEmpresa to
// convert.
const LeiauteRetorno& LeiauteAbcBrasil() {
    static const LeiauteRetorno leiaute{
        .nome = "abc_brasil",
        .banco = 246,
        .nomeBanco = "Abc Brasil",
        .layouts = {Recusa("Layout \"CNAB240\" não disponível para o Abc Brasil."), LeArquivo(),
                    Ignora(), Ignora()},
        .registros = {cabecalho(), detalheAbcBrasil(), trailer()},
        .motivos = &MotivosAbcBrasil(),
        .etapas = {.titulo = tituloAbcBrasil, .motivos = motivos},
    };
    return leiaute;
}

// Bank number 0 ties the layout to no single bank, so its messages speak of "este banco" and it
// carries its own text for a file name out of pattern. It reuses the ABC Brasil title step and
// reason table, skips the date step, and sets its own execution rule.
const LeiauteRetorno& LeiauteCorrespondenteAutbank() {
    static const LeiauteRetorno leiaute{
        .nome = "correspondente_autbank",
        .banco = 0,
        .nomeBanco = "correspondente AutBank",
        .nomeArquivoForaPadrao = "Nome do arquivo fora do padrão para este Banco.",
        .layouts = {Recusa("Layout \"CNAB240\" não disponível para este banco."), LeArquivo(),
                    Ignora(), Ignora()},
        .registros = {cabecalho(), detalheCorrespondente(), trailer()},
        .motivos = &MotivosAbcBrasil(),
        .etapas = {.titulo = tituloAbcBrasil,
                   .datas = PulaEtapa,
                   .motivos = motivos,
                   .execucao = execucaoCorrespondente},
    };
    return leiaute;
}

namespace {
// These objects must stay below kComuns in the source. Building a layout copies that list, and
// objects of one source are initialised from top to bottom, so a registration placed above it
// would copy the list before it was filled.
const RegistraLeiauteRetorno kDaycoval(LeiauteDaycoval());
const RegistraLeiauteRetorno kDaycoval102018(LeiauteDaycoval102018());
const RegistraLeiauteRetorno kAbcBrasil(LeiauteAbcBrasil());
const RegistraLeiauteRetorno kCorrespondente(LeiauteCorrespondenteAutbank());
}  // namespace

}  // namespace cobranca

// The names given here match the nome of each layout and complete the function names declared in
// the header, so renaming one means renaming all three.
COBRANCA_IMPORTADOR(daycoval, LeiauteDaycoval)
COBRANCA_IMPORTADOR(daycoval_102018, LeiauteDaycoval102018)
COBRANCA_IMPORTADOR(abc_brasil, LeiauteAbcBrasil)
COBRANCA_IMPORTADOR(correspondente_autbank, LeiauteCorrespondenteAutbank)
