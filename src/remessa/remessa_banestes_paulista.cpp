// Banestes (021) and Banco Paulista (611), 400 positions, with one header form. Banestes adds
// a guarantor instruction record; Paulista a message record from the title's stored boleto.
#include "cobranca/exportacoes.h"
#include "cobranca/remessa.h"
#include "frame/consulta.h"
#include "frame/erro.h"
#include "frame/formatacao.h"
#include "frame/global_library.h"
#include "remessa/gerador.h"
#include "remessa/na_largura.h"
#include "remessa/registro.h"

namespace cobranca {

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr unsigned kNome = EmMaiusculas | SemAcentos;
using F = Montagem::Forma;

// The count does not include the record being built, so after the header's fixed 000001 the first
// detail sends 2. Instruction and message records draw on the same count, which keeps the
// numbering without gaps.
QString sequencia(Geracao& g) {
    return QString::number(g.registrosGravados() + 1);
}
// Type "E" puts the company's name in the header, any other value the bank's. The cut to 30
// matches positions 47-76.
QString nomeCabecalho(Geracao& g) {
    const QString nome = g.texto(u"TIPO_CNPJ_REMESSA"_s) == u"E"_s ? g.texto(u"NOME_EMPRESA"_s)
                                                                   : g.texto(u"NOME_BANCO"_s);
    return nome.left(30);
}
// Looks at the first letter in either case: "sim" gives A, an empty value gives N.
QString aceite(Geracao& g) {
    return Maiusculas(g.texto(u"ACEITE_COBRANCA"_s).left(1)) == u"S"_s ? u"A"_s : u"N"_s;
}
// clang-format off
Registro cabecalho(const QList<Campo>& proprios) {
    // Positions 27-46 and 77-94 are left open, and proprios must fill both or the record has gaps.
    // NaLargura wraps the result of com(), so the bank's own fields are held to their widths too.
    return NaLargura(Registro{"cabeçalho", 400, {
        {  1,  26, Literal("01REMESSA01COBRANCA       ")},
        { 47,  76, PorRegra(nomeCabecalho, F::S, kNome)},
        { 95, 100, Z("DATA_REMESSA")},
        {101, 394, Brancos()},
        {395, 400, Literal("000001")},
    }}.com("cabeçalho", proprios));
}
// clang-format on

// Banestes.

QString inscricaoBanestes(Geracao& g) {
    // The field has no form to fill it, so the pieces must make up positions 2-17 themselves: 2
    // digits of type and 14 of number. Type "E" selects the company's data, as in nomeCabecalho.
    if (g.texto(u"TIPO_CNPJ_REMESSA"_s) == u"E"_s)
        return g.digitos(u"TIPO_INSCRICAO_SACADOR"_s, 2) + g.digitos(u"INSCRICAO_EMPRESA"_s, 14);
    return g.digitos(u"TIPO_INSCRICAO_AGENCIA"_s, 2) + g.digitos(u"INSCRICAO_AGENCIA"_s, 14);
}
// One test serves flagMulta and percentualMulta, so the flag and the figure agree: without a fine
// the detail sends 0 and nine zeros.
bool temMulta(Geracao& g) {
    return g.numero(u"PORCENTAGEM_MULTA"_s) > 0;
}
QString flagMulta(Geracao& g) {
    return temMulta(g) ? u"1"_s : u"0"_s;
}
QString percentualMulta(Geracao& g) {
    return temMulta(g) ? g.digitos(u"PORCENTAGEM_MULTA_CHAR"_s, 9) : u"000000000"_s;
}
// The inscription type comes as "01"/"02": as a number, the bank's 1 or 2.
QString avalistaBanestes(Geracao& g) {
    // Both branches must give the 15 characters of positions 93-107: all blanks, or 1 digit of
    // type and 14 of number.
    if (g.inteiro(u"IMPRIME_SACADOR_AVALISTA"_s) != 1) return Espacos(15);
    return g.digitos(u"TIPO_INSCRICAO_EMPRESA"_s, 1) + g.digitos(u"INSCRICAO_EMPRESA"_s, 14);
}
QString emissaoBanestes(Geracao& g) {
    return g.inteiro(u"IMPRIME_BOLETO"_s) == 1 ? u"00501"_s : u"00000"_s;
}
// Twelve digits for 162-173, because the detail holds a literal 0 at 161; moraPaulista covers
// 161-173 with 13.
QString moraBanestes(Geracao& g) {
    return g.digitos(u"VALOR_MORA_DIARIA"_s, 12);
}
QString valorMultaBanestes(Geracao& g) {
    return g.digitos(u"VALOR_MULTA_FORMATADO"_s, 9);
}

// The fields close the gaps of cabecalho(): 27-37 with 38-46, and 77-79 with 80-94. The name
// carries its own trailing blanks because a Literal must have exactly the field's 15 characters.
const Registro& CabecalhoBanestes() {
    static const Registro r = cabecalho({
        {27, 37, Z("CODIGO_EMPRESA_BANCO", 11)},
        {38, 46, Brancos()},
        {77, 79, Literal("021")},
        {80, 94, Literal("BANESTES       ")},
    });
    return r;
}

// Z and S fields are filled, then limited by NaLargura: a NUMERO_TITULO of 12 characters keeps its
// first 10. PorRegra fields without a form go out as built, so a change to such a function must
// keep its length. At 108 Ultimos takes the last character instead, so 12 sends 2, and NaLargura
// leaves that cut alone.
const Registro& DetalheBanestes() {
    // clang-format off
    static const Registro r = NaLargura(Registro{"detalhe", 400, {
        {  1,   1, Literal("1")},
        {  2,  17, PorRegra(inscricaoBanestes)},
        { 18,  28, Z("CODIGO_EMPRESA_BANCO", 11)},
        { 29,  37, Brancos()},
        { 38,  62, S("SEU_NUMERO", 25, EmMaiusculas)},
        { 63,  72, Z("NOSSO_NUMERO", 10, EmMaiusculas)},
        { 73,  73, PorRegra(flagMulta)},
        { 74,  82, PorRegra(percentualMulta)},
        { 83,  88, Brancos()},
        { 89,  92, Literal("0000")},
        { 93, 107, PorRegra(avalistaBanestes)},
        {108, 108, Ultimos(1, Z("CARTEIRA_IMPRESSAO"))},
        {109, 110, Z("CODIGO_INSTRUCAO_COBRANCA", 2)},
        {111, 120, Z("NUMERO_TITULO")},
        {121, 126, Z("DATA_VENCIMENTO")},
        {127, 139, Z("VALOR")},
        {140, 142, Z("CODIGO_BANCO")},
        {143, 147, PorRegra(emissaoBanestes)},
        {148, 149, Literal("01")},
        {150, 150, PorRegra(aceite)},
        {151, 156, Z("DATA_EMISSAO")},
        {157, 158, Z("INSTRUCAO_1")},
        {159, 160, Z("INSTRUCAO_2")},
        {161, 161, Literal("0")},
        {162, 173, PorRegra(moraBanestes)},
        {174, 179, Z("DATA_DESCONTO")},
        {180, 192, Z("VALOR_DESCONTO")},
        {193, 205, Zeros()},
        {206, 218, Z("VALOR_ABATIMENTO")},
        {219, 220, Z("TIPO_INSCRICAO_CLIENTE")},
        {221, 234, Z("CPF_CNPJ_CLIENTE")},
        {235, 274, S("RAZAO_SOCIAL_CLIENTE", 40, kNome)},
        {275, 314, S("ENDERECO_CLIENTE", 40, kNome)},
        {315, 326, S("BAIRRO_CLIENTE", 12, kNome)},
        {327, 334, Z("CEP_CLIENTE")},
        {335, 349, S("CIDADE_CLIENTE", 15, kNome)},
        {350, 351, S("UF_CLIENTE", 2, kNome)},
        {352, 391, Brancos()},
        {392, 393, Literal("00")},
        {394, 394, Literal("0")},
        {395, 400, PorRegra(sequencia, F::Z)},
    }});
    // clang-format on
    return r;
}

// A second record of type 1 for the same title. Positions 18-139 repeat the detail's fields,
// except 74-82, which hold the fine's amount, and 93-107, which are blank; from 140 on come the
// guarantor's name and address. The inscription goes out at 2-17 and again at 257-272 from the
// same two columns, whatever TIPO_CNPJ_REMESSA says.
const Registro& InstrucaoAvalistaBanestes() {
    // clang-format off
    static const Registro r = NaLargura(Registro{"instrução do sacador avalista", 400, {
        {  1,   1, Literal("1")},
        {  2,   3, Z("TIPO_INSCRICAO_EMPRESA", 2)},
        {  4,  17, Z("INSCRICAO_EMPRESA", 14)},
        { 18,  28, Z("CODIGO_EMPRESA_BANCO", 11)},
        { 29,  37, Brancos()},
        { 38,  62, S("SEU_NUMERO", 25, EmMaiusculas)},
        { 63,  72, Z("NOSSO_NUMERO", 10, EmMaiusculas)},
        { 73,  73, PorRegra(flagMulta)},
        { 74,  82, PorRegra(valorMultaBanestes)},
        { 83,  88, Brancos()},
        { 89,  92, Literal("0000")},
        { 93, 107, Brancos()},
        {108, 108, Ultimos(1, Z("CARTEIRA_IMPRESSAO"))},
        {109, 110, Z("CODIGO_INSTRUCAO_COBRANCA", 2)},
        {111, 120, Z("NUMERO_TITULO")},
        {121, 126, Z("DATA_VENCIMENTO")},
        {127, 139, Z("VALOR")},
        {140, 179, S("SACADOR_AVALISTA", 40, kNome)},
        {180, 219, S("LOGRADOURO_SACADOR", 40, kNome)},
        {220, 231, S("BAIRRO_SACADOR", 12, kNome)},
        {232, 239, Z("CEP_SACADOR", 8, SemAcentos)},
        {240, 254, S("CIDADE_SACADOR", 15, kNome)},
        {255, 256, S("ESTADO_SACADOR", 2, kNome)},
        {257, 258, Z("TIPO_INSCRICAO_EMPRESA", 2)},
        {259, 272, Z("INSCRICAO_EMPRESA", 14)},
        {273, 394, Brancos()},
        {395, 400, PorRegra(sequencia, F::Z)},
    }});
    // clang-format on
    return r;
}

// Serves both banks, as it holds nothing of either. Its number comes from sequencia, so it has to
// be written last.
const Registro& TrailerComum() {
    // clang-format off
    static const Registro r = NaLargura(Registro{"trailer", 400, {
        {  1,   1, Literal("9")},
        {  2, 394, Brancos()},
        {395, 400, PorRegra(sequencia, F::Z)},
    }});
    // clang-format on
    return r;
}

const Gerador& geradorBanestes() {
    static const Gerador g{
        {1},
        "Layout \"CNAB240\" não disponível para o Banco Banestes.",
        "Layout não disponível para o Banco Banestes.",
        &TF_ArquivoRemessaDetalhe::qryRemessaCNAB400,
        "qryRemessaCNAB400",
        [](Geracao& g) { g.escreve(CabecalhoBanestes()); },
        [](Geracao& g) {
            g.escreve(DetalheBanestes());
            // The instruction directly follows its detail, as both read the same title, and takes
            // the next sequence number. The code is compared as text, so it must come as "24"
            // without blanks.
            if (g.inteiro(u"IMPRIME_SACADOR_AVALISTA"_s) == 1 &&
                g.texto(u"CODIGO_INSTRUCAO_COBRANCA"_s) == u"24"_s)
                g.escreve(InstrucaoAvalistaBanestes());
        },
        [](Geracao& g) { g.escreve(TrailerComum()); },
        {},
    };
    return g;
}

// Paulista.

QString seuNumeroPaulista(Geracao& g) {
    // Takes 8 characters from index 2 and 13 from index 12, the 21 of positions 38-58:
    // "ABCDEFGHIJKLMNOPQRSTUVWXY" gives "CDEFGHIJMNOPQRSTUVWXY". mid() past the end gives nothing,
    // so "1234567" becomes "34567" and blanks. The filling is done here because the field has no
    // form.
    const QString s = g.texto(u"SEU_NUMERO"_s);
    return CompletaEspacos(Maiusculas((s.mid(2, 8) + s.mid(12, 13)).left(21)), 21);
}
QString avalistaPaulista(Geracao& g) {
    return g.inteiro(u"IMPRIME_SACADOR_AVALISTA"_s) == 1 ? g.texto(u"SACADOR_AVALISTA"_s).left(40)
                                                         : QString();
}
QString moraPaulista(Geracao& g) {
    return g.digitos(u"VALOR_MORA_DIARIA"_s, 13);
}

// The lines of the stored message of the title being written (read just before its record).
thread_local QStringList linhasPaulista;

// The newest stored boleto message of the title, in pieces; false when it has none (or the
// database cannot give it: the message is left out, the file goes on).
bool leMensagemPaulista(Geracao& g, QStringList& linhas) {
    // Cleared before any return, so a title without a message cannot inherit the lines of the one
    // before.
    linhas.clear();
    const qint64 chave = g.inteiro(u"SEQUENCIAL_TITULO_RECEBER"_s);
    auto* sessao = TGlobal_Library::instancia();
    if (chave <= 0 || !sessao || !sessao->conectado()) return false;
    QString mensagem;
    try {
        Consulta q(
            "SELECT MENSAGEM_COMPLETA FROM KORVA_FIN.TITULO_RECEBER_BOLETO "
            "WHERE SEQUENCIAL_TITULO_RECEBER = :chave ORDER BY DATA_CRIACAO DESC");
        q.bind("chave", chave).executa();
        if (!q.proxima()) return false;
        mensagem = q.valor(0).toString();
    } catch (const ErroBanco&) {
        return false;
    }
    // A CR LF pair becomes two asterisks and then one, so it splits the text once. An asterisk
    // already in the message splits it too.
    mensagem.replace(u'\r', u'*').replace(u'\n', u'*').replace(u"**"_s, u"*"_s);
    QStringList pedacos;
    SeparaTexto(u'*', mensagem, pedacos);
    for (const QString& p : pedacos) {
        // Blank lines leave empty pieces; skipping them keeps them from using up a line of the
        // record.
        if (p.isEmpty()) continue;
        linhas << p;
        if (linhas.size() == 8) break;
    }
    return true;
}

// Cuts or fills the text to 69 and adds the fixed 3, for 70 characters. A line of 80 loses its
// last 11; an empty one becomes 69 blanks and the 3.
QString linha69(const QString& linha) {
    return RemoveAcentos(CompletaEspacos(SemControles(linha.left(69)), 69)) + u"3"_s;
}

// Five lines of 70 make the 350 characters of positions 38-387, and absent lines go as blank ones
// to hold that length. The text comes from linhasPaulista, so leMensagemPaulista must have run for
// this title.
QString mensagemPaulista(Geracao&) {
    QString r;
    for (int i = 0; i < 5; ++i) {
        r += linha69(i < linhasPaulista.size() ? linhasPaulista[i] : QString());
    }
    return r;
}

const Registro& CabecalhoPaulista() {
    static const Registro r = cabecalho({
        {27, 40, Z("CODIGO_EMPRESA_BANCO", 14)},
        {41, 46, Brancos()},
        {77, 79, Literal("611")},
        {80, 94, Literal("Banco Paulista ")},
    });
    return r;
}

// The positions differ from Banestes: the company code is 14 wide at 18-31, 315-326 are blank
// instead of BAIRRO_CLIENTE, and the guarantor's name goes into the detail itself at 352-391.
// Numero() at 71-80 makes CampoNumerico accept the column whatever type the vocabulary gives it.
const Registro& DetalhePaulista() {
    // clang-format off
    static const Registro r = NaLargura(Registro{"detalhe", 400, {
        {  1,   1, Literal("1")},
        {  2,  17, Brancos()},
        { 18,  31, Z("CODIGO_EMPRESA_BANCO", 14)},
        { 32,  37, Brancos()},
        { 38,  58, PorRegra(seuNumeroPaulista)},
        { 59,  70, Z("NOSSO_NUMERO_BRADESCO", 12, EmMaiusculas)},
        { 71,  80, Numero(Z("IDENTIFICACAO_EMPRESA_COBRANCA"))},
        { 81,  88, Brancos()},
        { 89,  94, Z("DATA_DESCONTO")},
        { 95, 107, Z("VALOR_DESCONTO")},
        {108, 108, Z("CARTEIRA_REMESSA", 1)},
        {109, 110, Z("CODIGO_INSTRUCAO_COBRANCA", 2)},
        {111, 120, Z("NUMERO_TITULO")},
        {121, 126, Z("DATA_VENCIMENTO")},
        {127, 139, Z("VALOR")},
        {140, 146, Literal("0000000")},
        {147, 147, Brancos()},
        {148, 149, Literal("01")},
        {150, 150, PorRegra(aceite)},
        {151, 156, Z("DATA_EMISSAO")},
        {157, 158, Z("INSTRUCAO_1")},
        {159, 160, Z("INSTRUCAO_2")},
        {161, 173, PorRegra(moraPaulista)},
        {174, 179, Z("DATA_DESCONTO")},
        {180, 192, Z("VALOR_DESCONTO")},
        {193, 205, Zeros()},
        {206, 218, Z("VALOR_ABATIMENTO")},
        {219, 220, Z("TIPO_INSCRICAO_CLIENTE")},
        {221, 234, Z("CPF_CNPJ_CLIENTE")},
        {235, 274, S("RAZAO_SOCIAL_CLIENTE", 40, kNome)},
        {275, 314, S("ENDERECO_CLIENTE", 40, kNome)},
        {315, 326, Brancos()},
        {327, 334, Z("CEP_CLIENTE")},
        {335, 349, S("CIDADE_CLIENTE", 15, kNome)},
        {350, 351, S("UF_CLIENTE", 2, kNome)},
        {352, 391, PorRegra(avalistaPaulista, F::S, kNome)},
        {392, 393, Brancos()},
        {394, 394, Literal("0")},
        {395, 400, PorRegra(sequencia, F::Z)},
    }});
    // clang-format on
    return r;
}

// The message field is neither filled nor cut by the table: if mensagemPaulista returned other
// than 350 characters, the sequence number would move out of 395-400.
const Registro& MensagemPaulista() {
    // clang-format off
    static const Registro r = NaLargura(Registro{"mensagem", 400, {
        {  1,   1, Literal("2")},
        {  2,   2, Literal("1")},
        {  3,  17, Brancos()},
        { 18,  31, Z("CODIGO_EMPRESA_BANCO", 14)},
        { 32,  37, Brancos()},
        { 38, 387, PorRegra(mensagemPaulista)},
        {388, 394, Brancos()},
        {395, 400, PorRegra(sequencia, F::Z)},
    }});
    // clang-format on
    return r;
}

const Gerador& geradorPaulista() {
    static const Gerador g{
        {1},
        "Layout \"CNAB240\" não disponível para o Banco Paulista.",
        "Layout não disponível para o Banco Paulista.",
        &TF_ArquivoRemessaDetalhe::qryRemessaCNAB400,
        "qryRemessaCNAB400",
        [](Geracao& g) { g.escreve(CabecalhoPaulista()); },
        [](Geracao& g) {
            // The order matters: the detail takes its number first, then the lines are loaded,
            // because writing MensagemPaulista reads them. Clearing afterwards leaves nothing for
            // the next title on this thread.
            g.escreve(DetalhePaulista());
            if (leMensagemPaulista(g, linhasPaulista)) g.escreve(MensagemPaulista());
            linhasPaulista.clear();
        },
        [](Geracao& g) { g.escreve(TrailerComum()); },
        {},
    };
    return g;
}

// Calling the record and generator functions here builds their statics first, so the addresses put
// in the list are already valid during static initialisation.
const RegistraLayout kBanestes("banestes", 21, "Banestes", geradorBanestes(),
                               {&CabecalhoBanestes(), &DetalheBanestes(),
                                &InstrucaoAvalistaBanestes(), &TrailerComum()});
const RegistraLayout kPaulista("paulista", 611, "Paulista", geradorPaulista(),
                               {&CabecalhoPaulista(), &DetalhePaulista(), &MensagemPaulista(),
                                &TrailerComum()});

}  // namespace

}  // namespace cobranca

COBRANCA_GERADOR(banestes, geradorBanestes)

COBRANCA_GERADOR(paulista, geradorPaulista)
