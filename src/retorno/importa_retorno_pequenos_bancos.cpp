// CNAB 400 returns of the smaller banks. They all read the same detail shape: the company
// identification from 18, seu número from 38 (account key 38-47, title key 48-62), the
// occurrence at 109-110 and its date at 111-116, expenses from 176 and the amount paid at
// 254-266. Each bank is written as its differences from that shape, plus the few steps it
// resolves its own way.
#include "retorno/importa_retorno_pequenos_bancos.h"

#include <QDate>
#include <algorithm>
#include <iterator>
#include <vector>

#include "frame/formatacao.h"
#include "retorno/contrato_importador.h"
#include "retorno/importacao_retorno.h"
#include "retorno/importa_retorno_bradesco.h"
#include "retorno/importa_retorno_cnab240.h"

namespace cobranca {

namespace {

using C = ConversaoRetorno;

// The table with each field of campos in place of the base's field of the same destination
// (or added), in position order.
TipoRegistro com(TipoRegistro base, std::initializer_list<CampoRetorno> campos) {
    // The base arrives by value, so a shared static such as DetalheBase() is never altered. A
    // field matches on both kind and name of destination: Coluna("X") and Valor("X") are different
    // targets, and several fields may read the same positions. For Industrial do Brasil, the 87-88
    // entry for Valor("motivos") replaces the one at 109-110, while CODIGO_OCORRENCIA keeps
    // reading 109-110. If the list names one destination twice, the later entry wins.
    for (const CampoRetorno& c : campos) {
        auto it = std::find_if(base.campos.begin(), base.campos.end(), [&](const CampoRetorno& b) {
            return b.destino.tipo == c.destino.tipo && qstrcmp(b.destino.nome, c.destino.nome) == 0;
        });
        if (it != base.campos.end())
            *it = c;
        else
            base.campos.push_back(c);
    }
    // A replaced field keeps its old slot and an added one lands after LINHA, so the order has to
    // be rebuilt. The sort is stable because several fields start at the same position: at 38,
    // SEU_NUMERO stays ahead of chaveConta, and in Prosper the added DATA_CREDITO at 111 stays
    // behind DATA_MOVIMENTO.
    std::stable_sort(base.campos.begin(), base.campos.end(),
                     [](const CampoRetorno& a, const CampoRetorno& b) { return a.de < b.de; });
    return base;
}

// Removes fields from a copy of the base by destination name alone. Unlike com(), it ignores the
// kind, so a Coluna and a Valor sharing the name would both go. A name that is not in the base
// removes nothing.
TipoRegistro sem(TipoRegistro base, std::initializer_list<const char*> destinos) {
    std::erase_if(base.campos, [&](const CampoRetorno& c) {
        return std::any_of(destinos.begin(), destinos.end(),
                           [&](const char* d) { return qstrcmp(c.destino.nome, d) == 0; });
    });
    return base;
}

// A detail whose last field runs to the end of the record, up to the given width.
TipoRegistro ateOFim(TipoRegistro detalhe, int larguraMaxima) {
    // Works on a copy, so only the layout that asks for it gets the wider record. The width has to
    // agree with the end of the last field: Rendimento passes 403 because its LINHA runs from 395
    // to 403.
    detalhe.larguraMaxima = larguraMaxima;
    return detalhe;
}

// The same detail under another record type at position 1.
TipoRegistro doTipo(TipoRegistro detalhe, const char* tipo) {
    // The name carries the type so that the copies can be told apart, as in "detalhe tipo 7". The
    // marks are replaced as a whole, not extended: the copy answers to its own type and no longer
    // to "1". The fields stay the same, which is how Sofisa and BIC read types 1, 7 and 8 alike.
    detalhe.nome = QStringLiteral("detalhe tipo %1").arg(QLatin1String(tipo));
    detalhe.marcas = {{1, 1, tipo}};
    return detalhe;
}

// The shape every layout here starts from (Banestes reads exactly this).
const TipoRegistro& DetalheBase() {
    // clang-format off
    static const TipoRegistro t{"detalhe", TipoRegistro::Papel::Detalhe, {{1, 1, "1"}}, {
        { 18,  37, C::Texto,      Valor("identificacao")},
        { 38,  62, C::Texto,      Coluna("SEU_NUMERO")},
        { 38,  47, C::Chave,      Valor("chaveConta")},
        { 48,  62, C::Chave,      Valor("chaveTitulo")},
        {109, 110, C::Numero,     Coluna("CODIGO_OCORRENCIA")},
        {109, 110, C::Texto,      Valor("motivos")},  // the occurrence is the reason
        {111, 116, C::DataDDMMAA, Coluna("DATA_MOVIMENTO")},
        {127, 134, C::Texto,      Coluna("NOSSO_NUMERO")},
        {176, 188, C::Dinheiro,   Coluna("VALOR_DESPESA")},
        {254, 266, C::Dinheiro,   Coluna("VALOR_PAGO")},
        {395, 400, C::Numero,     Coluna("LINHA")},
    }};
    // clang-format on
    return t;
}

// Builds the record list of a file: the shared header, the bank's details in the order given, then
// the shared trailer. The marks used here do not overlap ("02" for the header, "1", "7" or "8" for
// details, "9" for the trailer), so a line fits at most one of them.
std::vector<TipoRegistro> arquivo(std::initializer_list<TipoRegistro> detalhes) {
    std::vector<TipoRegistro> r{CabecalhoRetornoCnab400()};
    r.insert(r.end(), detalhes.begin(), detalhes.end());
    r.push_back(TrailerRetornoCnab400());
    return r;
}

// The position in the array selects the layout. The first slot refuses CNAB 240 with the bank's
// own message, the second reads the file, and the last two do nothing. The message goes through
// fromUtf8 because it has accented letters.
std::array<AcaoLayout, 4> soCnab400(const char* semCnab240) {
    return {Recusa(QString::fromUtf8(semCnab240)), LeArquivo(), Ignora(), Ignora()};
}

// Steps ------------------------------------------------------------------------------------

QVariant semData() {
    // A null value that still carries the date type: isNull() is true but isValid() is too. A
    // column defined with it is an empty date, not an untyped value.
    return QVariant(QMetaType(QMetaType::QDate));
}

bool umaDe(int valor, std::initializer_list<int> lista) {
    return std::find(lista.begin(), lista.end(), valor) != lista.end();
}

// Compares as a number, so "03" in the file is 3 in the steps. A value that does not convert gives
// 0, which none of the occurrence tests in these steps accepts.
int ocorrencia(const PreparoLinha& l) {
    return l.valor("CODIGO_OCORRENCIA").toInt();
}

// The account lookup by the title the first step found, not by the key the file carries.
void ContaDoTituloEncontrado(PreparoLinha& l) {
    // Starts as the account key read from the file, so that key is what gets defined below unless
    // the lookup puts another in its place. The title step must have run before this one, because
    // the lookup takes SEQUENCIAL_TITULO_RECEBER from the line.
    qint64 conta = l.chave("chaveConta");
    qint64 original = 0;
    int caucionada = 0;
    // None of the layouts here that use this step reads a carteira field, so for them the lookup
    // receives 0. The isValid test keeps an undefined value from being passed on.
    const QVariant carteira = l.valor("carteira");
    l.importacao().LocalizaChaveConta(l.banco(), l.chave("numeroConta"), l.texto("identificacao"),
                                      l.chave("SEQUENCIAL_TITULO_RECEBER"),
                                      carteira.isValid() ? carteira : 0, conta, original,
                                      caucionada);
    // Kept on the line for later steps: CreditoBic reads it to choose the credit date, so the
    // account step has to come before the date step.
    l.defineCaucionada(caucionada);
    // Both account columns are written even when the lookup leaves them at 0.
    // DadosTituloCruzeiroDoSul reads them back from the line, so it depends on this step having
    // run.
    l.define("SEQUENCIAL_CONTA_CORRENTE", conta);
    l.define("SEQUENCIAL_CONTA_ORIGINAL", original);
}

// No DATA_OPERACAO; the occurrence date is also the credit date.
void CreditoNaOcorrencia(PreparoLinha& l) {
    l.define("DATA_CREDITO", l.valor("DATA_MOVIMENTO"));
}

// The number at 127-134 first; when it finds no title, the one at 63-72 without the key.
void TituloIndustrialBrasil(PreparoLinha& l) {
    // The first attempt uses both the title key from seu número and the bank's number. An answer
    // of 0 means that no title was found, and only then is the second number tried.
    qint64 titulo = l.importacao().LocalizaSequencialTitulo(l.banco(), l.chave("chaveTitulo"),
                                                            l.texto("NOSSO_NUMERO"), 0);
    if (titulo == 0) {
        const QString outro = l.texto("nossoNumeroAlternativo");
        // The column is overwritten before the second lookup and is not put back if that one fails
        // too. A line with no title therefore ends up showing the number from 63-72, not the one
        // from 127-134.
        l.define("NOSSO_NUMERO", outro);
        titulo = l.importacao().LocalizaSequencialTitulo(l.banco(), 0, outro, 0);
    }
    // Defined even when it is 0. ContaDoTituloEncontrado reads this column next, so it must exist
    // whatever the outcome of the two lookups.
    l.define("SEQUENCIAL_TITULO_RECEBER", titulo);
}

// Codes kept under occurrence 0 answer whatever the line's occurrence.
void MotivosDeQualquerOcorrencia(PreparoLinha& l) {
    // The rows of the Paulista, BIC and Indusval tables are all stored under occurrence 0, so 0 is
    // passed here in place of the line's own occurrence. The layout must have a reason table:
    // those whose motivos is null use other steps.
    l.define("MOTIVO_REJEICAO", l.leiaute().motivos->descreve(0, l.texto("motivos")));
}

// Paulista does not move the base's motivos field, so the text looked up is the occurrence itself,
// from 109-110. Occurrence 54 passes the test, the text is "54", and the table gives "Sigla do
// Estado inválida". Occurrence 6 fails the test and gets an empty text, so its row "06" is not
// shown for it.
void MotivosPaulistaEtapa(PreparoLinha& l) {
    const int o = ocorrencia(l);
    if (o == 3 || o >= 50)
        MotivosDeQualquerOcorrencia(l);
    else
        l.define("MOTIVO_REJEICAO", QString(""));
}

// Prosper describes no code: a refused entry shows a dash for each.
void MotivosProsper(PreparoLinha& l) {
    // Starts empty but not null, so an occurrence other than 3 still defines the column with an
    // empty text.
    QString texto("");
    if (ocorrencia(l) == 3) {
        const QString codigos = l.texto("motivos");
        // The field holds two-character codes side by side. The length is cut to what remains
        // because the text can end in half a code, and sliced() must not run past the end. Blank
        // pairs are skipped: "05  12" splits into "05", two blanks and "12", and gives "-, -".
        for (qsizetype i = 0; i < codigos.size(); i += 2) {
            if (QStringView(codigos).sliced(i, std::min<qsizetype>(2, codigos.size() - i))
                    .trimmed()
                    .isEmpty())
                continue;
            if (!texto.isEmpty()) texto += QStringLiteral(", ");
            texto += u'-';
        }
    }
    l.define("MOTIVO_REJEICAO", texto);
}

// Each character of 334-394 is a flag, and its place in the field is the reason number. A "1" at
// record position 351 is flag 18 (351 - 334 + 1) and yields "DATA VENCIMENTO INVÁLIDA". The
// occurrence is not tested, so any line with a raised flag gets its text.
void MotivosRural(PreparoLinha& l) {
    const QString flags = l.texto("motivos");  // trimmed as a whole
    QString texto("");
    // The loop counts from 1 to match the numbering of MotivoRural, hence the i - 1 when indexing.
    // Trimming can leave fewer than 61 characters, so the shorter length is the limit; flags
    // beyond it count as not raised.
    for (int i = 1; i <= std::min<qsizetype>(61, flags.size()); ++i) {
        if (flags[i - 1] != u'1') continue;
        const QString d = MotivoRural(i);
        // Some positions have no description. They are dropped before the separator is added, so a
        // raised flag without text leaves no stray comma.
        if (d.isNull()) continue;
        if (!texto.isEmpty()) texto += QStringLiteral(", ");
        texto += d;
    }
    l.define("MOTIVO_REJEICAO", texto);
}

// Credited only when the title is paid.
void CreditoCruzeiroDoSul(PreparoLinha& l) {
    // The column is defined in both cases. Occurrence 6 copies the occurrence date, while
    // occurrence 2 writes an empty date, so the column never depends on what was there before.
    l.define("DATA_CREDITO", umaDe(ocorrencia(l), {6, 7, 8}) ? l.valor("DATA_MOVIMENTO") : semData());
}

// The title's data by the key its remittance writes in seu número (117-126).
void DadosTituloCruzeiroDoSul(PreparoLinha& l) {
    // Needs the two account columns, so it has to run after the account step. The key is the same
    // 117-126 slice that fills SEU_NUMERO, converted to a number; the keys at 38-62 serve the
    // title and account lookups, not this one.
    l.importacao().BuscaDadosTitulo(l.valor("SEQUENCIAL_CONTA_CORRENTE").toLongLong(),
                                    l.valor("SEQUENCIAL_CONTA_ORIGINAL").toLongLong(),
                                    l.chave("chaveSeuNumero"));
}

// Secured billing is credited on the occurrence date.
void CreditoBic(PreparoLinha& l) {
    // dataCredito is a working value read from 293-298, not a column, so DATA_CREDITO gets its
    // content here. The secured flag comes from ContaDoTituloEncontrado, which must have run on
    // the same line.
    l.define("DATA_CREDITO",
             l.caucionada() == 1 ? l.valor("DATA_MOVIMENTO") : l.valor("dataCredito"));
}

// BIC moves the account by its settling occurrences, not by the ledger's instructions.
void ExecucaoBic(PreparoLinha& l) {
    // The first flag is set for every line, the second only for the listed occurrences. For the
    // others EXECUTA_MOV_BANCARIO is not touched at all, rather than being set to 0: occurrence 2
    // changes only the first.
    l.define("EXECUTA_RET_INSTRUCAO", 1);
    if (umaDe(ocorrencia(l), {6, 7, 8, 15})) l.define("EXECUTA_MOV_BANCARIO", 1);
}

// Voiter's amount paid leaves the expense out: it is added back.
void PagoComDespesaVoiter(PreparoLinha& l) {
    // With 97.50 paid and an expense of 2.50, VALOR_PAGO becomes 100.00. The sum is rounded to two
    // places because adding doubles can leave a tiny remainder. The column is changed in place, so
    // running the step twice on a line would add the expense twice. With no expense the amount
    // stays as read.
    const double despesa = l.numero("VALOR_DESPESA");
    if (despesa > 0) l.define("VALOR_PAGO", Arredonda(l.numero("VALOR_PAGO") + despesa, 2));
}

// Reason tables ------------------------------------------------------------------------------

// The correspondent table as Banestes and Industrial do Brasil send it.
constexpr MotivoRetorno kCorrespondente[] = {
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
    {3, "25", "CNPJ ou CPF do sacado inválido (aceito com restrições)"},
    {3, "26", "Espécies de documento inválida (difere de 01...10,13 e 99)"},
    {3, "27", "Data de emissão do título inválida"},
    {3, "28", "Seu número não informado"},
    {3, "29", "CEP é igual a espaço ou zeros; ou não numérico"},
    {3, "30", "Valor do título não numérico ou inválido"},
    {3, "36", "Valor de permanência não numérico"},
    {3, "37", "Valor de permanência inconsistente, pois, dentro de um mês, será maior que o valor do título"},
    {3, "38", "Valor de desconto/abatimento não numérico ou inválido"},
    {3, "39", "Valor de abatimento não numérico"},
    {3, "42", "Título já existente em nossos registros. Nosso número não aceito "},
    {3, "43", "Título enviado em duplicidade nesse movimento"},
    {3, "44", "Título zerado ou em branco; ou não numérico na remessa"},
    {3, "46", "Título enviado fora da faixa de Nosso Número, estipulada para o cliente"},
    {3, "53", "Prazo de vencimento do título excede ao da contratação"},
    {3, "54", "Banco informado não é nosso correspondente 140-142"},
    {3, "55", "Banco correspondente informado não cobra este CEP ou não possui faixas de CEP cadastradas"},
    {3, "56", "Nosso número no correspondente não foi informado"},
    {3, "57", "Remessa contendo duas instruções incompatíveis - não protestar e dias de protesto ou prazo para protesto inválido."},
    {3, "58", "Entradas Rejeitadas - Reprovado no Represamento para Análise"},
    {3, "60", "CNPJ/CPF do sacado inválido - título recusado"},
    {3, "87", "Excede Prazo máximo entre emissão e vencimento"},
    {3, "AE", "Título não possui abatimento"},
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
    {3, "CJ", "Análise gerencial-vencto do titulo abaixo przcurto"},
    {3, "CK", "Análise gerencial-vencto do titulo abaixo przlongo"},
    {3, "CS", "Título rejeitado pela checagem de duplicatas"},
    {3, "CT", "Título já baixado"},
    {3, "DA", "Análise gerencial - Entrada de Título Descontado com limite cancelado"},
    {3, "DB", "Análise gerencial - Entrada de Título Descontado com limite vencido"},
    {3, "DC", "Análise gerencial - cedente com limite cancelado"},
    {3, "DD", "Análise gerencial - cedente é sacado e teve seu limite cancelado"},
    {3, "DE", "Análise gerencial - apontamento no Serasa"},
    {3, "DG", "Endereço sacador/avalista não informado"},
    {3, "DH", "Cep do sacador/avalista não informado"},
    {3, "DI", "Cidade do sacador/avalista não informado"},
    {3, "DJ", "Estado do sacador/avalista inválido ou n informado"},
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
    {16, "38", "Valor do abatimento não numérico ou maior que a soma do valor do título + permanência + multa"},
    {16, "39", "Título em cartório"},
    {16, "40", "Instrução recusada - Reprovado no Represamento para Análise"},
    {16, "99", "Ocorrência desconhecida na remessa"},
};

// An edition of the correspondent table: the first with entries replaced or added, and some
// taken out.
std::vector<MotivoRetorno> edicao(std::initializer_list<MotivoRetorno> alteradas,
                                  std::initializer_list<const char*> retiradasDaRecusa) {
    // Works on a copy, so the shared table keeps its own texts for Banestes and Industrial do
    // Brasil. The copied rows point to string literals, which live as long as the program.
    std::vector<MotivoRetorno> r(std::begin(kCorrespondente), std::end(kCorrespondente));
    // Removal is limited to occurrence 3, because the same code can mean something else under
    // another one. It comes before the changes, so a code that is both taken out and listed in
    // alteradas would end up in the table, at the end.
    std::erase_if(r, [&](const MotivoRetorno& m) {
        return m.ocorrencia == 3 &&
               std::any_of(retiradasDaRecusa.begin(), retiradasDaRecusa.end(),
                           [&](const char* c) { return qstrcmp(m.codigo, c) == 0; });
    });
    for (const MotivoRetorno& a : alteradas) {
        // The key is the pair of occurrence and code, as codes repeat: "05" is a due date problem
        // under 3 and an already settled title under 15. A match is replaced in its place, others
        // are appended. For Rendimento, 3/"46" takes a new text and 3/"51" is added at the end.
        auto it = std::find_if(r.begin(), r.end(), [&](const MotivoRetorno& m) {
            return m.ocorrencia == a.ocorrencia && qstrcmp(m.codigo, a.codigo) == 0;
        });
        if (it != r.end())
            *it = a;
        else
            r.push_back(a);
    }
    return r;
}

}  // namespace

// Recognised by "02" in its first two positions. The field list is empty, so nothing is taken from
// the header. It is built on the first call and shared by every layout made through arquivo().
const TipoRegistro& CabecalhoRetornoCnab400() {
    static const TipoRegistro t{"cabeçalho", TipoRegistro::Papel::Cabecalho, {{1, 2, "02"}}, {}};
    return t;
}

// The "9" at position 1 is enough to recognise it, and as with the header no field is read. No
// totals from the trailer reach the import through this record.
const TipoRegistro& TrailerRetornoCnab400() {
    static const TipoRegistro t{"trailer", TipoRegistro::Papel::Trailer, {{1, 1, "9"}}, {}};
    return t;
}

// Covers the whole array in its first edition, with nothing replaced. kCorrespondente is a
// constant with static storage, so the span stays valid for as long as the table.
const TabelaMotivos& MotivosCorrespondente() {
    static const TabelaMotivos tabela{std::span<const MotivoRetorno>(kCorrespondente)};
    return tabela;
}

// The vector is static and declared before the table: the span points into it, so it has to be
// built first and outlive the table. Some replacements differ from the base only at the end of the
// text ("42" loses a trailing space, "46" gains a full stop), so they are not redundant. No code
// is taken out here.
const TabelaMotivos& MotivosCorrespondenteRendimento() {
    static const std::vector<MotivoRetorno> motivos = edicao(
        {
            {3, "42", "Título já existente em nossos registros. Nosso número não aceito"},
            {3, "46", "Título enviado fora da faixa de Nosso Número, estipulada para o cliente."},
            {3, "51", "Tipo/Número de Inscrição Sacador/Avalista Inválido"},
            {3, "DM", "Cliente sem Código de Flash cadastrado no cobrador"},
            {3, "DN", "Título Descontado com Prazo ZERO - Recusado"},
            {3, "DO", "Título em Prejuízo"},
            {3, "DP", "Data de Referência menor que a Data de Emissão do Título"},
            {3, "DT", "Nosso Número do Correspondente não deve ser informado"},
            {3, "EB", "HSBC não aceita endereço de sacado com mais de 38 caracteres"},
        },
        {});
    static const TabelaMotivos tabela{std::span<const MotivoRetorno>(motivos)};
    return tabela;
}

// Differs from the first edition in wording, with CGC where that one says CNPJ, and by leaving out
// a group of refusal codes. Those codes have no row of their own in this table. The rows for
// occurrences 15 and 16 are kept unchanged. As in the Rendimento edition, the vector must outlive
// the span built on it.
const TabelaMotivos& MotivosCorrespondenteSofisa() {
    static const std::vector<MotivoRetorno> motivos = edicao(
        {
            {3, "25", "CGC ou CPF do sacado inválido (aceito com restrições)"},
            {3, "36", "Valor de permanência não numérico "},
            {3, "46", "Título enviado fora da faixa de Nosso Número, estipulada para o cliente."},
            {3, "60", "CGC/CPF do sacado inválido - título recusado"},
        },
        {"AE", "CJ", "CK", "CS", "CT", "DA", "DB", "DC", "DD", "DE", "DG", "DH", "DI", "DJ"});
    static const TabelaMotivos tabela{std::span<const MotivoRetorno>(motivos)};
    return tabela;
}

// Each description appears under two codes that are 50 apart, such as "05" and "55" for "Moeda não
// Cadastrada". This follows from MotivosPaulistaEtapa, which looks up occurrence 3 and those from
// 50 on by their own two digits. A text changed under one code has to be changed under its pair as
// well.
const TabelaMotivos& MotivosPaulista() {
    // clang-format off
    static const TabelaMotivos tabela{
        {0, "03", "CEP inválido - Não temos cobrador - Cobrador não Localizado"},
        {0, "53", "CEP inválido - Não temos cobrador - Cobrador não Localizado"},
        {0, "04", "Sigla do Estado inválida"},                 {0, "54", "Sigla do Estado inválida"},
        {0, "05", "Moeda não Cadastrada"},                     {0, "55", "Moeda não Cadastrada"},
        {0, "06", "Espécie de Documento Inválida"},            {0, "56", "Espécie de Documento Inválida"},
        {0, "07", "Data Emissão Posterior a Data de Entrada"}, {0, "57", "Data Emissão Posterior a Data de Entrada"},
        {0, "08", "Código da Carteira Inválida"},              {0, "58", "Código da Carteira Inválida"},
        {0, "09", "Moeda invalida para esta Carteira"},        {0, "59", "Moeda invalida para esta Carteira"},
        {0, "10", "Contrato Proibido para esta Carteira"},     {0, "60", "Contrato Proibido para esta Carteira"},
        {0, "11", "Falta Número do Contrato"},                 {0, "61", "Falta Número do Contrato"},
        {0, "12", "Tipo de Conta Contrato Proibido"},          {0, "62", "Tipo de Conta Contrato Proibido"},
        {0, "13", "Falta Tipo de Conta do Contrato"},          {0, "63", "Falta Tipo de Conta do Contrato"},
        {0, "14", "Dígito Contrato Não Confere"},              {0, "64", "Dígito Contrato Não Confere"},
        {0, "15", "Contrato Inexistente"},                     {0, "65", "Contrato Inexistente"},
        {0, "16", "Data Emissão Inválida"},                    {0, "66", "Data Emissão Inválida"},
        {0, "17", "Falta Valor do Título"},                    {0, "67", "Falta Valor do Título"},
        {0, "18", "Data Vencimento Inválida ou Prazo Curto"},  {0, "68", "Data Vencimento Inválida ou Prazo Curto"},
        {0, "19", "Data Vencimento Anterior a Emissão"},       {0, "69", "Data Vencimento Anterior a Emissão"},
        {0, "20", "Falta Vencimento Desconto"},                {0, "70", "Falta Vencimento Desconto"},
        {0, "21", "Vencimento Desconto Inválido"},             {0, "71", "Vencimento Desconto Inválido"},
        {0, "22", "Vencimento Desconto Posterior Vencimento do Título"},
        {0, "72", "Vencimento Desconto Posterior Vencimento do Título"},
        {0, "23", "Falta valor Desconto"},                     {0, "73", "Falta valor Desconto"},
        {0, "24", "Valor Desconto Maior que Valor do Título"}, {0, "74", "Valor Desconto Maior que Valor do Título"},
        {0, "25", "Falta Agência Cobradora"},                  {0, "75", "Falta Agência Cobradora"},
        {0, "26", "Agencia Cobradora não Cadastrada"},         {0, "76", "Agencia Cobradora não Cadastrada"},
        {0, "27", "Cobradora Inexistente"},                    {0, "77", "Cobradora Inexistente"},
        {0, "28", "Falta CEP e Cobradora"},                    {0, "78", "Falta CEP e Cobradora"},
        {0, "29", "Falta Nome do Sacado"},                     {0, "79", "Falta Nome do Sacado"},
        {0, "30", "Falta Endereço Sacado"},                    {0, "80", "Falta Endereço Sacado"},
        {0, "33", "Unidade da Federação Inválida"},            {0, "83", "Unidade da Federação Inválida"},
        {0, "40", "Abatimento Maior que Valor do Título"},     {0, "90", "Abatimento Maior que Valor do Título"},
    };
    // clang-format on
    return tabela;
}

// Stored under occurrence 0 and read through MotivosDeQualquerOcorrencia, with the code taken from
// 135-136. Codes are texts, so the leading zero of "08" is part of the code.
const TabelaMotivos& MotivosBic() {
    static const TabelaMotivos tabela{
        {0, "08", "Vencimento não validado"},
        {0, "12", "Ocorrência não cadastrada"},
        {0, "13", "CEP, Endereço ou praça inválido ou não atendido"},
        {0, "14", "Agência cobradora não permitida"},
        {0, "15", "Título duplicado"},
        {0, "16", "Sacado com nome, CNPJ/CPF inválidos"},
        {0, "17", "Erro dígito nosso número"},
        {0, "18", "Título vencido"},
        {0, "19", "CEP não cobrado Banco Correspondente"},
        {0, "99", "Título rejeitado pelo banco"},
    };
    return tabela;
}

// Stored under occurrence 3, unlike the BIC and Indusval tables, because the Voiter layout names
// no reason step of its own and does not go through MotivosDeQualquerOcorrencia. Its codes come
// from 378-385, which has room for four of two digits.
const TabelaMotivos& MotivosVoiter() {
    static const TabelaMotivos tabela{
        {3, "55", "CEP irregular"},
        {3, "56", "CPF/CNPJ do sacado inválido"},
        {3, "57", "Sacador/avalista inválido"},
        {3, "58", "Código ocorrência inválido"},
        {3, "59", "Nosso número inválido"},
        {3, "60", "Carteira inválida"},
        {3, "61", "Data de vencimento inválida"},
        {3, "62", "Valor do título invalido"},
        {3, "63", "Data emissão invalida"},
        {3, "64", "Prazo protesto invalido"},
        {3, "65", "Entrada título já cadastrado"},
        {3, "66", "Movimento de título não cadastrado"},
        {3, "67", "Valor de abatimento invalido"},
        {3, "71", "Instrução inválida"},
    };
    return tabela;
}

// Kept under occurrence 0, so a code is described whatever the line's occurrence. Code "51" says
// the occurrence was accepted, which means MOTIVO_REJEICAO can be filled on a line that was not
// refused.
const TabelaMotivos& MotivosIndusval() {
    static const TabelaMotivos tabela{
        {0, "51", "Ocorrencia Aceita"},
        {0, "52", "Especie de Titulo Invalido"},
        {0, "53", "Nome do Sacado Invalido"},
        {0, "54", "Endereco do Sacado Invalido"},
        {0, "55", "CEP Irregular"},
        {0, "56", "CGC/CPF Sacado Invalido"},
        {0, "57", "Sacador/Avalista Invalido"},
        {0, "58", "Codigo de Ocorrencia Invalido"},
        {0, "59", "Nosso Numero Invalido"},
        {0, "60", "Carteira Invalida"},
        {0, "61", "Data de Vencimento Invalida"},
        {0, "62", "Valor do Titulo Invalido"},
        {0, "63", "Data de Emiss?o Invalida"},
        {0, "64", "Prazo Protesto Invalido"},
        {0, "65", "Entrada de Titulo ja Cadastrado"},
        {0, "66", "Movimento de Titulo n?o Cadastrado"},
        {0, "67", "Valor Abatimento Invalido"},
        {0, "68", "Codigo de Banco Invalido"},
        {0, "69", "Aceite Invalido"},
        {0, "70", "CPF/CGC Sacado = Cedente"},
        {0, "71", "Instruc?o Invalida"},
        {0, "72", "Identificac?o do Titulo Invalida"},
        {0, "73", "Data de Abatimento Invalida"},
        {0, "74", "Banco Destinac?o Automatica Invalida"},
        {0, "75", "Sacado Bloqueado"},
        {0, "76", "Cedente Invalido"},
        {0, "77", "Valor Juros de Mora Invalido"},
        {0, "78", "Codigo de Instruc?o Invalido"},
        {0, "79", "Liquidac?o Invalida"},
        {0, "80", "Titulo Protestado"},
        {0, "81", "Movimentac?o para Titulo Baixado"},
        {0, "82", "Estorno para Titulo Aberto"},
        {0, "83", "Cep sem local cobrador"},
    };
    return tabela;
}

// Takes the flag's place in the field, counted from 1, and returns a null text when that place has
// no description. MotivosRural relies on the null to leave the flag out.
QString MotivoRural(int posicao) {
    struct Flag {
        int posicao;
        const char* descricao;
    };
    // The numbers are written out because the sequence has gaps: 24, 26, 41, 46, 51, 53, 54, 57
    // and 58 have no entry. Indexing the array by position would shift every text after the first
    // gap.
    static constexpr Flag kFlags[] = {
        {1, "CÓDIGO MOEDA INVÁLIDO"},
        {2, "CÓDIGO MOEDA INVÁLIDO PARA SEGURO - REAIS"},
        {3, "CÓDIGO MOEDA / MORA INCONSISTENTES"},
        {4, "VALOR EM REAIS - MORA EM MOEDA"},
        {5, "PROIBIDO PROTESTAR - TÍTULO NÃO VENCIDO"},
        {6, "ESPÉCIE DOCUMENTO INVÁLIDA"},
        {7, "ESPÉCIE DOCUMENTO INEXISTENTE"},
        {8, "TIPO DE OPERAÇÃO INV. P/ SEGUROS C/ IOS"},
        {9, "TIPO DE OPERAÇÃO INEXISTENTE"},
        {10, "CONTRATO PROIBIDO PARA ESTA CARTEIRA"},
        {11, "FALTA NÚMERO DO CONTRATO"},
        {12, "PROIBIDO INFORMAR TIPO DE CONTA"},
        {13, "TIPO DE CONTA DO CONTRATO INEXISTENTE"},
        {14, "DÍGITO DO CONTRATO NÃO CONFERE"},
        {15, "CONTRATO INEXISTENTE"},
        {16, "DATA DA EMISSÃO INVÁLIDA"},
        {17, "VALOR DO TÍTULO INVÁLIDO"},
        {18, "DATA VENCIMENTO INVÁLIDA"},
        {19, "DATA DE VENCIMENTO ANTERIOR À EMISSÃO"},
        {20, "FALTA VENCIMENTO DESCONTO"},
        {21, "DATA VENCIMENTO DESCONTO INVÁLIDA"},
        {22, "DATA DESCONTO POSTERIOR AO VENCIMENTO"},
        {23, "FALTA VALOR DESCONTO"},
        {25, "BANCO/AGÊNCIA COBRADOR INEXISTENTE"},
        {27, "VALOR/TAXA DE MORA MUITO ALTO"},
        {28, "FALTA CEP, BANCO E AGÊNCIA COBRADOR"},
        {29, "FALTA NOME DO SACADO"},
        {30, "FALTA ENDEREÇO"},
        {31, "FALTA CIDADE"},
        {32, "FALTA ESTADO"},
        {33, "ESTADO INVÁLIDO"},
        {34, "FALTA CPF/CGC DO SACADO"},
        {35, "FALTA NUMERAÇÃO - BLOQUETE CLIENTE"},
        {36, "TÍTULO PRÉ-NUMERADO JÁ EXISTENTE"},
        {37, "DÍGITO NOSSO NÚMERO NÃO CONFERE"},
        {38, "SERVIÇO INVÁLIDO"},
        {39, "REGISTRO 2 - MENSAGEM INVÁLIDO OU INEXIST."},
        {40, "DÍGITO DO CLIENTE /CONTRATO COM ERRO"},
        {42, "TÍTULO INEXISTENTE"},
        {43, "TÍTULO LIQUIDADO"},
        {44, "TÍTULO NÃO PODE SER BAIXADO"},
        {45, "VALOR NOMINAL INCORRETO"},
        {47, "FALTA TIPO DE CONTA DO CONTRATO"},
        {48, "CPF/CNPJ DO SACADOR COM ERRO"},
        {49, "CPF/CNPJ DO SACADOR IGUAL CPF/CNPJ DO CEDENTE"},
        {50, "CPF/CNPJ DO SACADOR IGUAL CPF/CNPJ DO SACADO"},
        {52, "VALOR ABATIMENTO INVÁLIDO"},
        {55, "FALTA TIPO DE PESSOA PARA ALTERAR CGC/CPF"},
        {56, "CPF/CNPJ DO SACADO COM ERRO"},
        {59, "ACEITE INVÁLIDO PARA ESPÉCIE DOCUMENTO"},
        {60, "ALTERAÇÃO PRAZO PROTESTO INVÁLIDO"},
        {61, "DEPOSITÁRIA NÃO CADASTRADA"},
    };
    for (const Flag& f : kFlags)
        if (f.posicao == posicao) return QString::fromUtf8(f.descricao);
    // A null QString, not an empty one, since the caller tests isNull().
    return {};
}

// Layouts ----------------------------------------------------------------------------------

const LeiauteRetorno& LeiauteBanestes() {
    static const LeiauteRetorno leiaute{
        .nome = "banestes",
        .banco = 21,
        .nomeBanco = "Banestes",
        .layouts = soCnab400("Layout \"CNAB240\" não disponível para o Banco Banestes."),
        .registros = arquivo({DetalheBase()}),
        .motivos = &MotivosCorrespondente(),
        .etapas = {.datas = CreditoNaOcorrencia},
    };
    return leiaute;
}

// The alternative number at 63-72 exists for TituloIndustrialBrasil, which turns to it when the
// main one finds nothing. The title step feeds the account step, so replacing one affects the
// other. DATA_CREDITO is read straight from 386-391, and the date step is skipped so that nothing
// is computed over it.
const LeiauteRetorno& LeiauteIndustrialBrasil() {
    static const LeiauteRetorno leiaute{
        .nome = "industrial_brasil",
        .banco = 604,
        .nomeBanco = "Industrial do Brasil",
        .layouts = soCnab400("Layout \"CNAB240\" não disponível para o Banco Industrial do Brasil."),
        .registros = arquivo({com(DetalheBase(), {
                                  {63, 72, C::Texto, Valor("nossoNumeroAlternativo")},
                                  {87, 88, C::Texto, Valor("motivos")},
                                  {386, 391, C::DataDDMMAA, Coluna("DATA_CREDITO")},
                              })}),
        .motivos = &MotivosCorrespondente(),
        .etapas = {.titulo = TituloIndustrialBrasil,
                   .conta = ContaDoTituloEncontrado,
                   .datas = PulaEtapa},
    };
    return leiaute;
}

// Splits seu número differently from the base: eight positions for the account key (38-45) and
// thirteen for the title key (46-58), against ten and fifteen. Both keys have to move together
// with the end of SEU_NUMERO, because NOSSO_NUMERO starts right after it, at 59. The motivos field
// is left at 109-110, which MotivosPaulistaEtapa depends on.
const LeiauteRetorno& LeiautePaulista() {
    static const LeiauteRetorno leiaute{
        .nome = "paulista",
        .banco = 611,
        .nomeBanco = "Paulista",
        .layouts = soCnab400("Layout \"CNAB240\" não disponível para o Banco Paulista."),
        .registros = arquivo({com(DetalheBase(), {
                                  {18, 31, C::Texto, Valor("identificacao")},
                                  {38, 58, C::Texto, Coluna("SEU_NUMERO")},
                                  {38, 45, C::Chave, Valor("chaveConta")},
                                  {46, 58, C::Chave, Valor("chaveTitulo")},
                                  {59, 69, C::Texto, Coluna("NOSSO_NUMERO")},
                                  {296, 301, C::DataDDMMAA, Coluna("DATA_CREDITO")},
                              })}),
        .motivos = &MotivosPaulista(),
        .etapas = {.motivos = MotivosPaulistaEtapa},
    };
    return leiaute;
}

// The line number takes nine positions, 395 to 403, so the record is allowed to go past the usual
// 400. The value at 189-201 is a working value and not a column; BIC reads the same one and names
// the same expense step. The credit date comes from the file, so the date step is skipped.
const LeiauteRetorno& LeiauteRendimento() {
    static const LeiauteRetorno leiaute{
        .nome = "rendimento",
        .banco = 633,
        .nomeBanco = "Rendimento",
        .layouts = soCnab400("Layout \"CNAB240\" não disponível para o Rendimento."),
        .registros = arquivo({ateOFim(com(DetalheBase(), {
                                          {31, 36, C::Chave, Valor("numeroConta")},
                                          {95, 107, C::Texto, Coluna("NOSSO_NUMERO")},
                                          {189, 201, C::Dinheiro, Valor("outrasDespesas")},
                                          {378, 385, C::Texto, Valor("motivos")},
                                          {386, 391, C::DataDDMMAA, Coluna("DATA_CREDITO")},
                                          {395, 403, C::Numero, Coluna("LINHA")},
                                      }),
                                      403)}),
        .motivos = &MotivosCorrespondenteRendimento(),
        .etapas = {.datas = PulaEtapa, .despesas = SomaDespesasBradesco},
    };
    return leiaute;
}

namespace {

// The company identification is read twice from 18-37: as a key into the new column and, through
// the base's field that stays in place, as text for the account lookup. Position 108 also has two
// destinations, the CARTEIRA_BANCO column and the carteira working value. com() keeps both because
// their destinations differ.
const TipoRegistro& DetalheSofisa() {
    static const TipoRegistro t = com(DetalheBase(), {
        {18, 37, C::Chave, Coluna("IDENTIFICACAO_EMPRESA")},
        {63, 70, C::Texto, Coluna("NOSSO_NUMERO_CORRESPONDENTE")},
        {95, 107, C::Texto, Coluna("NOSSO_NUMERO")},
        {108, 108, C::Numero, Coluna("CARTEIRA_BANCO")},
        {108, 108, C::Numero, Valor("carteira")},
        {378, 385, C::Texto, Valor("motivos")},
        {386, 391, C::DataDDMMAA, Coluna("DATA_CREDITO")},
    });
    return t;
}

// The second version gives the correspondent's number three more positions.
const TipoRegistro& DetalheSofisaV2() {
    // Only the end of one field changes, from 70 to 73. The rest is taken from DetalheSofisa(), so
    // a change made there reaches both versions. Calling the function, rather than reading a
    // variable, makes sure that the first detail is already built.
    static const TipoRegistro t =
        com(DetalheSofisa(), {{63, 73, C::Texto, Coluna("NOSSO_NUMERO_CORRESPONDENTE")}});
    return t;
}

// Both versions share the bank number, the refusal message, the reasons and the default steps, so
// the name is what tells them apart. Types 7 and 8 are copies of the detail received, which means
// that a difference between versions reaches all three record types.
LeiauteRetorno sofisa(const char* nome, const TipoRegistro& detalhe) {
    return {
        .nome = nome,
        .banco = 637,
        .nomeBanco = "Sofisa",
        .layouts = soCnab400("Layout \"CNAB240\" não disponível para o Sofisa."),
        .registros = arquivo({detalhe, doTipo(detalhe, "7"), doTipo(detalhe, "8")}),
        .motivos = &MotivosCorrespondenteSofisa(),
        .etapas = {},
    };
}

}  // namespace

const LeiauteRetorno& LeiauteSofisa() {
    static const LeiauteRetorno leiaute = sofisa("sofisa", DetalheSofisa());
    return leiaute;
}

const LeiauteRetorno& LeiauteSofisaV2() {
    static const LeiauteRetorno leiaute = sofisa("sofisa_v2", DetalheSofisaV2());
    return leiaute;
}

// Positions 111-116 fill two columns, DATA_MOVIMENTO from the base and DATA_CREDITO added here, so
// no date step is needed. Positions 18-29 are likewise read as key and as text. There is no reason
// table: MotivosProsper works from the codes alone, and a step that consults the table could not
// be used with this layout.
const LeiauteRetorno& LeiauteProsper() {
    static const LeiauteRetorno leiaute{
        .nome = "prosper",
        .banco = 638,
        .nomeBanco = "Prosper",
        .layouts = soCnab400("Layout \"CNAB240\" não disponível para o Prosper."),
        .registros = arquivo({com(DetalheBase(), {
                                  {18, 29, C::Chave, Coluna("CODIGO_EMPRESA_BANCO")},
                                  {18, 29, C::Texto, Valor("identificacao")},
                                  {63, 74, C::Texto, Coluna("NOSSO_NUMERO")},
                                  {111, 116, C::DataDDMMAA, Coluna("DATA_CREDITO")},
                                  {378, 385, C::Texto, Valor("motivos")},
                              })}),
        .motivos = nullptr,
        .etapas = {.conta = ContaDoTituloEncontrado,
                   .datas = PulaEtapa,
                   .motivos = MotivosProsper},
    };
    return leiaute;
}

// The base's motivos field is removed, in line with SemMotivos and the null table. SEU_NUMERO
// moves to 117-126, but the account and title keys are still read from 38-62. The account number
// (32-36) lies inside the identification text (21-37). Designated initialisers must follow the
// declaration order of the structure, so a new step has to be inserted in its place.
const LeiauteRetorno& LeiauteCruzeiroDoSul() {
    static const LeiauteRetorno leiaute{
        .nome = "cruzeirodosul",
        .banco = 229,
        .nomeBanco = "Cruzeiro do Sul",
        .layouts = soCnab400("Layout \"CNAB240\" não disponível para o Banco Cruzeiro do Sul."),
        .registros = arquivo({com(sem(DetalheBase(), {"motivos"}), {
                                  {21, 37, C::Texto, Valor("identificacao")},
                                  {32, 36, C::Chave, Valor("numeroConta")},
                                  {63, 74, C::Texto, Coluna("NOSSO_NUMERO")},
                                  {117, 126, C::Texto, Coluna("SEU_NUMERO")},
                                  {117, 126, C::Chave, Valor("chaveSeuNumero")},
                              })}),
        .motivos = nullptr,
        .etapas = {.conta = ContaDoTituloEncontrado,
                   .datas = CreditoCruzeiroDoSul,
                   .motivos = SemMotivos,
                   .dadosTitulo = DadosTituloCruzeiroDoSul},
    };
    return leiaute;
}

// The detail is a separate static because three record types are made from it. Two of its fields
// are working values that reach the result only through steps: dataCredito through CreditoBic and
// outrasDespesas through the expense step. Replacing either step without changing the field's
// destination would leave that value unused.
const LeiauteRetorno& LeiauteBic() {
    static const TipoRegistro detalhe = com(DetalheBase(), {
        {18, 27, C::Chave, Coluna("CODIGO_EMPRESA_BANCO")},
        {18, 27, C::Texto, Valor("identificacao")},
        {135, 136, C::Texto, Valor("motivos")},
        {189, 201, C::Dinheiro, Valor("outrasDespesas")},
        {293, 298, C::DataDDMMAA, Valor("dataCredito")},
    });
    static const LeiauteRetorno leiaute{
        .nome = "bic",
        .banco = 320,
        .nomeBanco = "BIC",
        .layouts = soCnab400("Layout \"CNAB240\" não disponível para o Bic."),
        .registros = arquivo({detalhe, doTipo(detalhe, "7"), doTipo(detalhe, "8")}),
        .motivos = &MotivosBic(),
        .etapas = {.conta = ContaDoTituloEncontrado,
                   .datas = CreditoBic,
                   .despesas = SomaDespesasBradesco,
                   .motivos = MotivosDeQualquerOcorrencia,
                   .execucao = ExecucaoBic},
    };
    return leiaute;
}

// The account number at 24-28 is part of the identification at 18-29. As in Cruzeiro do Sul,
// SEU_NUMERO comes from 117-126 while the keys stay at 38-62. The expense step is where
// PagoComDespesaVoiter corrects VALOR_PAGO, so VALOR_DESPESA must remain a field of the detail.
// The date step is not replaced, although DATA_CREDITO is read from the file.
const LeiauteRetorno& LeiauteVoiter() {
    static const LeiauteRetorno leiaute{
        .nome = "voiter",
        .banco = 653,
        .nomeBanco = "Voiter",
        .layouts = soCnab400("Layout \"CNAB240\" não disponível para o Voiter."),
        .registros = arquivo({com(DetalheBase(), {
                                  {18, 29, C::Texto, Valor("identificacao")},
                                  {24, 28, C::Chave, Valor("numeroConta")},
                                  {63, 70, C::Texto, Coluna("NOSSO_NUMERO")},
                                  {117, 126, C::Texto, Coluna("SEU_NUMERO")},
                                  {241, 253, C::Dinheiro, Coluna("VALOR_DESCONTO")},
                                  {296, 301, C::DataDDMMAA, Coluna("DATA_CREDITO")},
                                  {378, 385, C::Texto, Valor("motivos")},
                              })}),
        .motivos = &MotivosVoiter(),
        .etapas = {.conta = ContaDoTituloEncontrado, .despesas = PagoComDespesaVoiter},
    };
    return leiaute;
}

// The title key takes 39-62 whole, so the base's chaveConta at 38-47 is removed: its digits would
// belong to the title. Positions 63-82 serve both as NOSSO_NUMERO and as the numeroConta given to
// the account lookup. The bank number is the same as Voiter's, so the layout's name distinguishes
// them. It is the only layout here with its own message for a file name outside the standard.
const LeiauteRetorno& LeiauteIndusval() {
    static const LeiauteRetorno leiaute{
        .nome = "indusval",
        .banco = 653,
        .nomeBanco = "Indusval",
        .nomeArquivoForaPadrao = "Nome do arquivo fora do padrão para o Indusval.",
        .layouts = soCnab400("Layout \"CNAB240\" não disponível para o Indusval."),
        .registros = arquivo({com(sem(DetalheBase(), {"chaveConta"}), {
                                  {18, 37, C::Texto, Coluna("IDENTIFICACAO_EMPRESA")},
                                  {39, 62, C::Chave, Valor("chaveTitulo")},
                                  {63, 82, C::Texto, Coluna("NOSSO_NUMERO")},
                                  {63, 82, C::Chave, Valor("numeroConta")},
                                  {315, 320, C::DataDDMMAA, Coluna("DATA_CREDITO")},
                                  {334, 335, C::Texto, Valor("motivos")},
                              })}),
        .motivos = &MotivosIndusval(),
        .etapas = {.conta = ContaDoTituloEncontrado,
                   .datas = PulaEtapa,
                   .motivos = MotivosDeQualquerOcorrencia},
    };
    return leiaute;
}

// The motivos field spans 334-394, exactly the 61 flags that MotivosRural goes through. Moving its
// start would renumber every flag, since the reason is given by the distance from the first
// position. The table is null because the descriptions come from MotivoRural.
const LeiauteRetorno& LeiauteRural() {
    static const LeiauteRetorno leiaute{
        .nome = "rural",
        .banco = 453,
        .nomeBanco = "Rural",
        .layouts = soCnab400("Layout \"CNAB240\" não disponível para o Rural."),
        .registros = arquivo({com(DetalheBase(), {
                                  {18, 31, C::Texto, Valor("identificacao")},
                                  {63, 69, C::Texto, Coluna("NOSSO_NUMERO")},
                                  {296, 301, C::DataDDMMAA, Coluna("DATA_CREDITO")},
                                  {334, 394, C::Texto, Valor("motivos")},
                              })}),
        .motivos = nullptr,
        .etapas = {.conta = ContaDoTituloEncontrado,
                   .datas = PulaEtapa,
                   .motivos = MotivosRural},
    };
    return leiaute;
}

namespace {
// These objects are built during static initialisation, and each one calls its layout function,
// which builds the layout and the tables it refers to at that moment. Since those are statics
// inside functions, the order of these lines does not matter for them. A new bank needs a line
// here as well as one in the list of importers below.
const RegistraLeiauteRetorno kBanestes(LeiauteBanestes());
const RegistraLeiauteRetorno kIndustrialBrasil(LeiauteIndustrialBrasil());
const RegistraLeiauteRetorno kPaulista(LeiautePaulista());
const RegistraLeiauteRetorno kRendimento(LeiauteRendimento());
const RegistraLeiauteRetorno kSofisa(LeiauteSofisa());
const RegistraLeiauteRetorno kSofisaV2(LeiauteSofisaV2());
const RegistraLeiauteRetorno kProsper(LeiauteProsper());
const RegistraLeiauteRetorno kCruzeiroDoSul(LeiauteCruzeiroDoSul());
const RegistraLeiauteRetorno kBic(LeiauteBic());
const RegistraLeiauteRetorno kVoiter(LeiauteVoiter());
const RegistraLeiauteRetorno kIndusval(LeiauteIndusval());
const RegistraLeiauteRetorno kRural(LeiauteRural());
}  // namespace

}  // namespace cobranca

// One importer for each registered layout, under the same name as the layout's nome. The lines sit
// outside the namespace yet give the layout function without a qualifier, so the macro is
// responsible for finding it in cobranca.
COBRANCA_IMPORTADOR(banestes, LeiauteBanestes)
COBRANCA_IMPORTADOR(industrial_brasil, LeiauteIndustrialBrasil)
COBRANCA_IMPORTADOR(paulista, LeiautePaulista)
COBRANCA_IMPORTADOR(rendimento, LeiauteRendimento)
COBRANCA_IMPORTADOR(sofisa, LeiauteSofisa)
COBRANCA_IMPORTADOR(sofisa_v2, LeiauteSofisaV2)
COBRANCA_IMPORTADOR(prosper, LeiauteProsper)
COBRANCA_IMPORTADOR(cruzeirodosul, LeiauteCruzeiroDoSul)
COBRANCA_IMPORTADOR(bic, LeiauteBic)
COBRANCA_IMPORTADOR(voiter, LeiauteVoiter)
COBRANCA_IMPORTADOR(indusval, LeiauteIndusval)
COBRANCA_IMPORTADOR(rural, LeiauteRural)
