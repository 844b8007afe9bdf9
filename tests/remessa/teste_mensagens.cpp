// Caixa, Sicredi, Banestes and Paulista: records with the boleto text. Expected records are
// placed field by field from the banks' tables with teste::registro; the message comes from
// template rows written into a fresh database.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QSqlQuery>

#include "comum/banco_teste.h"
#include "comum/registros_retorno.h"
#include "frame/mensagem.h"
#include "remessa/mensagem_boleto.h"
#include "remessa/remessa_teste.h"

using namespace cobranca;
using teste::trecho;

extern "C" {
// With C linkage the parameter types are not part of the symbol, so a signature that differs from
// the definition would still link. Keep these declarations in step with the generators.
void ex_gera_remessa_cobranca_caixa(TF_ArquivoRemessaDetalhe&);
void ex_gera_remessa_cobranca_caixav2(TF_ArquivoRemessaDetalhe&);
void ex_gera_remessa_cobranca_sicredi(TF_ArquivoRemessaDetalhe&);
void ex_gera_remessa_cobranca_sicrediv1(TF_ArquivoRemessaDetalhe&);
void ex_gera_remessa_cobranca_banestes(TF_ArquivoRemessaDetalhe&);
void ex_gera_remessa_cobranca_paulista(TF_ArquivoRemessaDetalhe&);
}

namespace {

// Each pair is a column, counted from 1, and the text that starts there. The conversion to Latin-1
// gives one byte per character, so columns and byte offsets agree. Tests compare whole records
// with the result, which makes the gaps between fields part of the comparison.
QByteArray esperado(std::initializer_list<std::pair<int, QString>> campos) {
    return teste::registro(campos).toLatin1();
}

// One complete title, 501, shared by the generators. Many values are deliberately not in their
// final form: lower case and accents, amounts in cents without padding, a seven-digit CEP. The
// expected records show what becomes of them, such as 1310100 written as 01310100. Changing a
// value here moves expectations in several tests; use com for a variation.
QVariantMap linhaBase() {
    return {
        {"TIPO_INSCRICAO_EMPRESA", "02"},
        {"INSCRICAO_EMPRESA", "11222333000181"},
        {"PREFIXO_AGENCIA", "3381"},
        {"CODIGO_EMPRESA_BANCO", "654321"},
        {"NOME_EMPRESA", "Distribuidora Ação Ltda"},
        {"NOME_BANCO", "Banco Cobrador S.A."},
        {"TIPO_CNPJ_REMESSA", "E"},
        {"DATA_REMESSA", "060625"},
        {"NUMERO_REMESSA", "128"},
        {"IMPRIME_BOLETO", "0"},
        {"COBRANCA_REGISTRADA", "1"},
        {"SEU_NUMERO", "seu-123"},
        {"NOSSO_NUMERO", "14000000000012"},
        {"NOSSO_NUMERO_BRADESCO", "09000001001p"},
        {"IDENTIFICACAO_EMPRESA_COBRANCA", "7654321"},
        {"CODIGO_INSTRUCAO_COBRANCA", "01"},
        {"NUMERO_TITULO", "NF1001-01"},
        {"DATA_VENCIMENTO", "020725"},
        {"VALOR", "125000"},
        {"ESPECIE_BOLETO", "01"},
        {"ACEITE_COBRANCA", "N"},
        {"DATA_EMISSAO", "020625"},
        {"PROTESTAR", "1"},
        {"INSTRUCAO_1", "6"},
        {"INSTRUCAO_2", "0"},
        {"VALOR_MORA_DIARIA", "0000000000042"},
        {"DATA_DESCONTO", "000000"},
        {"VALOR_DESCONTO", "0"},
        {"VALOR_ABATIMENTO", "1000"},
        {"TIPO_INSCRICAO_CLIENTE", "2"},
        {"CPF_CNPJ_CLIENTE", "12345678000195"},
        {"RAZAO_SOCIAL_CLIENTE", "Comércio São João"},
        {"ENDERECO_CLIENTE", "Rua Tiradentes, 1500"},
        {"BAIRRO_CLIENTE", "Centro Histórico"},
        {"CEP_CLIENTE", "1310100"},
        {"CIDADE_CLIENTE", "São Paulo"},
        {"UF_CLIENTE", "sp"},
        {"DATA_MULTA", "030725"},
        {"DATA_MORA", "040725"},
        {"VALOR_MULTA_FORMATADO", "0000000250"},
        {"PORCENTAGEM_MULTA", "2"},
        {"PORCENTAGEM_MULTA_CHAR", "0200"},
        {"IMPRIME_SACADOR_AVALISTA", "0"},
        {"SACADOR_AVALISTA", "Fundo Exemplo"},
        {"INSCRICAO_EMPRESA_SACADOR", ""},
        {"LOGRADOURO_SACADOR", "Av. Paulista, 1000"},
        {"BAIRRO_SACADOR", "Bela Vista"},
        {"CIDADE_SACADOR", "São Paulo"},
        {"CEP_SACADOR", "01310100"},
        {"ESTADO_SACADOR", "sp"},
        {"DIAS_PROTESTO", "5"},
        {"DIAS_DEVOLUCAO", "30"},
        {"MOEDA", "9"},
        {"CHAVE", "501"},
        {"SEQUENCIAL_TITULO_RECEBER", "501"},
        {"CODIGO_CEDENTE_FORMATADO", "12345"},
        {"CODIGO_CEDENTE", "12345"},
        {"DATA_INSTRUCAO", "20250606"},
        {"CODIGO_CLIENTE", "91234"},
        {"CARTEIRA_IMPRESSAO", "009"},
        {"CARTEIRA_REMESSA", "9"},
        {"CODIGO_BANCO", "21"},
        {"TIPO_INSCRICAO_SACADOR", "2"},
        {"TIPO_INSCRICAO_AGENCIA", "2"},
        {"INSCRICAO_AGENCIA", "28127603000178"},
    };
}

// The row is taken by value, so the caller's row stays as it was and variations can be stacked.
// Keys are matched exactly: a name in another case would add a second entry beside the old one
// instead of replacing it.
QVariantMap com(QVariantMap l, const QVariantMap& trocas) {
    for (auto it = trocas.cbegin(); it != trocas.cend(); ++it) l[it.key()] = it.value();
    return l;
}

using Gera = void (*)(TF_ArquivoRemessaDetalhe&);

// Fixture for the generators that write boleto messages. SetUp stores the database side of title
// 501, gera runs a generator into a temporary file and reads the records back, and roteiro holds
// the message boxes raised meanwhile, so that a refusal can be checked.
class Mensagens : public teste::BancoTeste {
  protected:
    void SetUp() override {
        // The base goes first, because the inserts below need the database it prepares.
        BancoTeste::SetUp();
        // The templates have no blank between the full stop and the allowance placeholder, since
        // the allowance text brings its own leading blank and is empty when there is no allowance.
        // The second template writes that placeholder in capitals, so the names must be matched
        // without regard to case.
        executa(
            "INSERT INTO KORVA_FIN.BANCO (CODIGO_BANCO, NOME, OBSERVACAO_BOLETO) VALUES "
            "(104, 'CAIXA', 'NF <numero nota> pedido <numero pedido> cliente <codigo cliente> "
            "agente <codigo agente>.<valor abatimento>'), "
            "(748, 'SICREDI', 'Título da NF <numero nota>.<VALOR ABATIMENTO>')");
        executa(
            "INSERT INTO KORVA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, NOTA_SAIDA) "
            "VALUES (1, 1, 4001)");
        executa(
            "INSERT INTO korva_ven.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, NUMERO_PEDIDO) "
            "VALUES (1, 1, 70001)");
        // This row ties title 501 to invoice 4001 and order 70001, the numbers the filled message
        // must show.
        executa(
            "INSERT INTO KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER (ID_RELACIONAMENTO_TITULO_RECEBER, "
            "SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_NOTA_SAIDA, SEQUENCIAL_PEDIDO) VALUES (1, 501, "
            "1, 1)");
        // Client 77 differs from the CODIGO_CLIENTE of linhaBase, 91234. A message that says
        // "cliente 77" therefore took the client from the database and not from the row. The key
        // 501 must stay equal to SEQUENCIAL_TITULO_RECEBER in linhaBase.
        executa(
            "INSERT INTO KORVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, "
            "CODIGO_CLIENTE, CODIGO_REPRESENTANTE, NUMERO_TITULO, VALOR) VALUES "
            "(501, 1, 77, 3, 'NF1001-01', 1250.00)");
    }
    // Texts with control characters go as parameters: no SQL of either backend writes them.
    void executaCom(const QString& sql, const QVariantList& valores) {
        // A failed ASSERT here leaves just this helper; the calling test goes on, with the failure
        // already recorded.
        QSqlQuery q(teste::conexaoDireta(servidor));
        ASSERT_TRUE(q.prepare(sql));
        // Values are bound by position, so the list must follow the order of the question marks.
        for (const QVariant& v : valores) q.addBindValue(v);
        ASSERT_TRUE(q.exec()) << sql.toStdString();
    }
    // Replaces the template of a bank that SetUp inserted; for another code the UPDATE would match
    // no row and still succeed. The bound list is the reverse of the parameters, because the text
    // comes first in the SQL.
    void modelo(int banco, const QString& texto) {
        executaCom("UPDATE KORVA_FIN.BANCO SET OBSERVACAO_BOLETO = ? WHERE CODIGO_BANCO = ?",
                   {texto, banco});
    }
    // Runs one generator over the rows and returns the file cut into records. Each call in a test
    // writes to the same path, so results of an earlier call remain available through the returned
    // list and not through the file.
    QList<QByteArray> gera(Gera gerador, const QList<QVariantMap>& linhas) {
        // The request needs a name: the generators take it by non-const reference, which a
        // temporary cannot bind to.
        auto p = teste::pedido(linhas, arquivo);
        gerador(p);
        return teste::registros(arquivo);
    }
    // Must stay declared before arquivo, whose initializer uses it; members are built in
    // declaration order. The directory and its contents go away with the fixture.
    QTemporaryDir pasta;
    QString arquivo = pasta.filePath("remessa.rem");
    RoteiroMensagens roteiro;
};

// Every record at its width, numbered 1..N, the header first.
void confereNumeracao(const QList<QByteArray>& r) {
    for (qsizetype i = 0; i < r.size(); ++i) {
        SCOPED_TRACE(i);
        // The width is asserted before the slice below, which would otherwise reach past the end
        // of a short record.
        ASSERT_EQ(r[i].size(), 400);
        EXPECT_EQ(trecho(r[i], 395, 400), QByteArray::number(i + 1).rightJustified(6, '0'));
    }
}

}  // namespace

// One title printed by the bank gives four records: header, detail, message and trailer. The
// detail is checked whole, to pin each field's place and padding.
TEST_P(Mensagens, CaixaDetalheEMensagemComAbatimentoEmReais) {
    const auto r = gera(ex_gera_remessa_cobranca_caixa, {linhaBase()});
    ASSERT_EQ(r.size(), 4);
    confereNumeracao(r);
    // The last field joins two: 128 padded to five digits in 390 to 394, then the record number in
    // 395 to 400.
    EXPECT_EQ(r[0], esperado({{1, "01REMESSA01COBRANCA"}, {27, "3381654321"},
                              {47, "DISTRIBUIDORA ACAO LTDA"}, {77, "104C ECON FEDERAL"},
                              {95, "060625"}, {390, "00128000001"}}));
    // Text is put in capitals without accents and cut to its field: "Centro Histórico" has twelve
    // columns, 315 to 326, and becomes "CENTRO HISTO". Amounts stay in cents, 125000 filling
    // thirteen digits. Since the bank prints this boleto, columns 59 to 73 are zeros instead of
    // the row's NOSSO_NUMERO.
    EXPECT_EQ(r[1],
              esperado({{1, "1"}, {2, "02"}, {4, "11222333000181"}, {18, "3381"}, {22, "654321"},
                        {28, "11"}, {30, "00"}, {32, "SEU-123"}, {57, "11"},
                        {59, "000000000000000"}, {107, "01"}, {109, "01"}, {111, "NF1001-01"},
                        {121, "020725"}, {127, "0000000125000"}, {140, "104"}, {143, "00000"},
                        {148, "01"}, {150, "N"}, {151, "020625"}, {157, "01"}, {159, "00"},
                        {161, "0000000000042"}, {174, "000000"}, {180, "0000000000000"},
                        {193, "0000000000000"}, {206, "0000000001000"}, {219, "02"},
                        {221, "12345678000195"}, {235, "COMERCIO SAO JOAO"},
                        {275, "RUA TIRADENTES, 1500"}, {315, "CENTRO HISTO"}, {327, "01310100"},
                        {335, "SAO PAULO"}, {350, "SP"}, {352, "030725"}, {358, "0000000250"},
                        {368, "FUNDO EXEMPLO"}, {390, "00"}, {392, "05"}, {394, "9"},
                        {395, "000002"}}));
    // The allowance of 1000 cents is told as 10,00. Unlike the detail fields, the message keeps
    // its upper and lower case and loses just the accents.
    const QString mensagem =
        "NF 4001 pedido 70001 cliente 77 agente 3. Conceder Abatimento de 10,00 sobre o Valor "
        "do Titulo";
    EXPECT_EQ(r[2], esperado({{1, "20211222333000181"}, {18, "3381654321"},
                              {57, "11000000000000000"}, {107, "0101"}, {140, "104"},
                              {143, mensagem}, {395, "000003"}}));
    EXPECT_EQ(r[3], esperado({{1, "9"}, {395, "000004"}}));
}

TEST_P(Mensagens, CaixaSoMandaMensagemQuandoOBancoImprime) {
    struct Caso {
        const char* imprime;
        int registros;
    };
    // Two titles show that messages follow their own details: header, two pairs and trailer make
    // 6, against 4 when there are no messages.
    for (const Caso& c : {Caso{"0", 6}, Caso{"1", 4}, Caso{"2", 4}}) {
        SCOPED_TRACE(c.imprime);
        const auto linha = com(linhaBase(), {{"IMPRIME_BOLETO", c.imprime}});
        const auto r = gera(ex_gera_remessa_cobranca_caixa, {linha, linha});
        ASSERT_EQ(r.size(), c.registros);
        confereNumeracao(r);
        // The beneficiary's own boleto: its nosso número and modality 14.
        if (QByteArray(c.imprime) == "1") {
            // The slice is 46 columns: 29 for the code and the title's own number, 2 for the
            // modality, 15 for the nosso número. The fourteen digits 14000000000012 gain one
            // leading zero.
            EXPECT_EQ(trecho(r[1], 28, 73),
                      QByteArray("2000SEU-123").leftJustified(29, ' ') + "14" + "014000000000012");
        }
    }
}

// Uses a company code of seven digits, one more than the first version's records are tested with,
// to show how each record makes room for it.
TEST_P(Mensagens, CaixaV2CodigoDeSeteEJurosADataDeMora) {
    const auto r = gera(ex_gera_remessa_cobranca_caixav2,
                        {com(linhaBase(), {{"CODIGO_EMPRESA_BANCO", "7654321"}})});
    ASSERT_EQ(r.size(), 4);
    confereNumeracao(r);
    EXPECT_EQ(trecho(r[0], 27, 46), QByteArray("33817654321").leftJustified(20, ' '));
    EXPECT_EQ(trecho(r[0], 95, 106), "060625007   ");
    // The detail has no agency here: the ten columns hold the company code alone, padded with
    // zeros on the left.
    EXPECT_EQ(trecho(r[1], 18, 27), "0007654321");
    // The date is DATA_MORA, 040725. DATA_MULTA is a day earlier in linhaBase, so taking the wrong
    // one would show.
    EXPECT_EQ(trecho(r[1], 74, 106), "    0407250" + teste::rep(' ', 22));
    // The message record keeps agency 4 and company code 6.
    EXPECT_EQ(trecho(r[2], 18, 27), "3381765432");
}

TEST_P(Mensagens, ModeloComQuebraDeLinhaNaoPartORegistro) {
    // A break copied into the file would split the message record in two. Here the carriage return
    // and the line feed each become one blank, hence the two blanks expected between the
    // sentences.
    modelo(104, "Linha um\r\nLinha dois");
    // A zero allowance keeps the extra sentence out, leaving just the template text in the 240
    // message columns.
    const auto r = gera(ex_gera_remessa_cobranca_caixa, {com(linhaBase(), {{"VALOR_ABATIMENTO", "0"}})});
    ASSERT_EQ(r.size(), 4);
    confereNumeracao(r);
    EXPECT_EQ(trecho(r[2], 143, 382), QByteArray("Linha um  Linha dois").leftJustified(240, ' '));
}

TEST_P(Mensagens, ErroDoBancoNaMensagemRecusaOArquivo) {
    // The table is missing for as long as this object lives, so it needs a name; an unnamed
    // temporary would be gone before the generator runs.
    const teste::TabelaAusente semPedidos(servidor, "korva_ven", "PEDIDO");
    auto p = teste::pedido({linhaBase()}, arquivo);
    // The generator is called directly instead of through gera, because the outcome to check is an
    // empty file and a message box. The failure does not come out as an exception.
    ex_gera_remessa_cobranca_caixa(p);
    EXPECT_EQ(QFileInfo(arquivo).size(), 0);
    // Asserted before indexing, since caixas()[0] needs at least one box.
    ASSERT_EQ(roteiro.caixas().size(), 1);
    EXPECT_EQ(roteiro.caixas()[0].tipo, mtErro);
    EXPECT_TRUE(roteiro.caixas()[0].texto.contains("mensagem do boleto do título 501"));
}

TEST_P(Mensagens, SicrediRegistrosDasDuasVersoes) {
    // Registered, printed by the beneficiary, with a guarantor and a discount.
    const auto linha = com(linhaBase(), {{"IMPRIME_BOLETO", "1"},
                                         {"IMPRIME_SACADOR_AVALISTA", "1"},
                                         {"VALOR_DESCONTO", "500"},
                                         {"DATA_DESCONTO", "250625"},
                                         {"NOSSO_NUMERO", "252000017"},
                                         {"NUMERO_TITULO", "ABC123"},
                                         {"INSCRICAO_EMPRESA_SACADOR", "99888777000166"}});
    const auto v0 = gera(ex_gera_remessa_cobranca_sicredi, {linha});
    // Header, detail, guarantor record (6), discount record (7) and trailer. There is no message
    // record, as the beneficiary prints.
    ASSERT_EQ(v0.size(), 5);
    confereNumeracao(v0);
    EXPECT_EQ(v0[0], esperado({{1, "01REMESSA01COBRANCA"}, {27, "1234511222333000181"},
                               {77, "748SICREDI"}, {95, "00060625"}, {111, "0000128"},
                               {391, "2.00000001"}}));
    // The title number keeps its last five characters: ABC123 becomes BC123, padded with zeros to
    // ten. Column 340 carries the company's inscription, 11222333000181, although the row gives
    // the guarantor another one; the second version differs in both points.
    EXPECT_EQ(v0[1],
              esperado({{1, "1"}, {2, "A"}, {3, "A"}, {4, "A"}, {17, "A"}, {18, "A"}, {19, "A"},
                        {48, "252000017"}, {63, "20250606"}, {72, "N"}, {74, "B"}, {75, "0000"},
                        {83, "0000000000"}, {93, "0200"}, {109, "01"}, {111, "00000BC123"},
                        {121, "020725"}, {127, "0000000125000"}, {149, "1"}, {150, "N"},
                        {151, "020625"}, {157, "06"}, {159, "05"}, {161, "0000000000042"},
                        {174, "250625"}, {180, "0000000000500"}, {193, "0000000000000"},
                        {206, "0000000001000"}, {219, "2"}, {220, "0"}, {221, "12345678000195"},
                        {235, "COMERCIO SAO JOAO"}, {275, "RUA TIRADENTES, 1500"},
                        {315, "00000"}, {320, "000000"}, {327, "01310100"}, {335, "91234"},
                        {340, "11222333000181"}, {354, "FUNDO EXEMPLO"}, {395, "000002"}}));
    // The same shortened title number is repeated here, so the two records agree on it.
    EXPECT_EQ(v0[2], esperado({{1, "6"}, {2, "252000017"}, {17, "00000BC123"}, {27, "91234"},
                               {32, "11222333000181"}, {46, "FUNDO EXEMPLO"},
                               {87, "AV. PAULISTA, 1000"}, {132, "SAO PAULO"}, {152, "01310100"},
                               {160, "SP"}, {395, "000003"}}));
    // Three pairs of date and amount, 19 columns each, start at 41, 60 and 79. The row has one
    // discount, 500 cents until 250625, so the other two pairs are zeros.
    EXPECT_EQ(v0[3], esperado({{1, "7"}, {2, "252000017"}, {17, "00000BC123"},
                               {27, "11222333000181"}, {41, "250625"}, {47, "0000000000500"},
                               {60, "000000"}, {66, "0000000000000"}, {79, "000000"},
                               {85, "0000000000000"}, {395, "000004"}}));
    EXPECT_EQ(v0[4], esperado({{1, "9"}, {2, "1"}, {3, "748"}, {6, "12345"}, {395, "000005"}}));

    // Second version: a message for every title, the title number from its start, the last
    // five of the payer code and the guarantor's own inscription.
    const auto v1 = gera(ex_gera_remessa_cobranca_sicrediv1,
                         {com(linha, {{"CODIGO_CLIENTE", "7734567"}})});
    // One more record than the first version gives for this title: the message, placed between the
    // detail and the guarantor record.
    ASSERT_EQ(v1.size(), 6);
    confereNumeracao(v1);
    EXPECT_EQ(trecho(v1[1], 111, 120), "0000ABC123");
    // The payer code 7734567 is longer than its five columns and gives 34567. The two literals are
    // joined by the compiler into the 19 columns from 335 to 353.
    EXPECT_EQ(trecho(v1[1], 335, 353), "34567" "99888777000166");
    EXPECT_EQ(v1[2], esperado({{1, "2"}, {13, "252000017"},
                               {22, "Titulo da NF 4001. Conceder Abatimento de 10,00 sobre o Valor "
                                    "do Titulo"},
                               {342, "0000ABC123"}, {395, "000003"}}));
    // The guarantor record still uses the last five characters of the title number, BC123, while
    // the detail and the message use the full ABC123.
    EXPECT_EQ(trecho(v1[3], 17, 45), "00000BC123" "34567" "99888777000166");
    EXPECT_EQ(trecho(v1[4], 27, 40), "99888777000166");
}

// For this row both versions must write the same fields, so one set of expectations runs over the
// two generators.
TEST_P(Mensagens, SicrediNossoNumeroZeroEBancoEmitente) {
    const auto linha = com(linhaBase(), {{"NOSSO_NUMERO", "0"}, {"COBRANCA_REGISTRADA", "0"}});
    for (Gera g : {ex_gera_remessa_cobranca_sicredi, ex_gera_remessa_cobranca_sicrediv1}) {
        const auto r = gera(g, {linha});
        ASSERT_EQ(r.size(), 4);
        confereNumeracao(r);
        // The bank numbers and prints: blanks for the number, posted and printed by Sicredi.
        EXPECT_EQ(trecho(r[1], 1, 4), "1C A");
        // The slice runs from the blank number through the instruction date to the flags. In
        // columns 72 and 74 these are S and A, where the beneficiary-printed title above has N and
        // B.
        EXPECT_EQ(trecho(r[1], 48, 74), teste::rep(' ', 15) + "20250606 S A");
        EXPECT_EQ(trecho(r[1], 157, 158), "  ");
        // These columns change meaning with the kind of title: city, state and then the payer
        // code, instead of the payer code followed by an inscription at 335.
        EXPECT_EQ(trecho(r[1], 335, 394),
                  QByteArray("SAO PAULO").leftJustified(25, ' ') + "SP" + "91234" +
                      teste::rep(' ', 28));
        // The message record writes the missing number as nine zeros, while the detail leaves it
        // blank.
        EXPECT_EQ(trecho(r[2], 13, 21), "000000000");
    }
}

TEST_P(Mensagens, SicrediQuebraAMensagemEmLinhasDeOitenta) {
    // Words of ten letters: seven make 76 characters, the eighth would pass 80.
    QStringList palavras;
    // Neighbouring words use different letters, so a word put on the wrong line changes the text
    // compared.
    for (int i = 0; i < 30; ++i) palavras << QString(10, QChar(u'a' + i % 26));
    // The break falls after the tenth word. It ends the second line after three words, although
    // more would fit.
    modelo(748, palavras.mid(0, 10).join(' ') + "\n" + palavras.mid(10).join(' '));
    const auto r = gera(ex_gera_remessa_cobranca_sicrediv1,
                        {com(linhaBase(), {{"VALOR_ABATIMENTO", "0"}})});
    ASSERT_EQ(r.size(), 4);
    confereNumeracao(r);
    // Takes words from de up to but not including ate and pads them to the 80 columns of one line.
    auto linha = [&](int de, int ate) {
        return palavras.mid(de, ate - de).join(' ').toLatin1().leftJustified(80, ' ');
    };
    // The line break starts a line; the fifth and later lines are not written.
    EXPECT_EQ(trecho(r[2], 22, 101), linha(0, 7));
    EXPECT_EQ(trecho(r[2], 102, 181), linha(7, 10));
    EXPECT_EQ(trecho(r[2], 182, 261), linha(10, 17));
    // Words 24 to 29 would make a fifth line, and the record has room for four of 80 columns.
    EXPECT_EQ(trecho(r[2], 262, 341), linha(17, 24));

    // The first version cuts the same text every 80 characters, the break as a blank.
    const auto v0 = gera(ex_gera_remessa_cobranca_sicredi,
                         {com(linhaBase(), {{"VALOR_ABATIMENTO", "0"}})});
    // Thirty words and their blanks make 329 characters. The first 320 fill the four lines and the
    // last 9 are dropped, cutting inside the final word.
    const QByteArray corrida = palavras.join(' ').toLatin1().left(320);
    EXPECT_EQ(trecho(v0[2], 22, 341), corrida);
}

TEST_P(Mensagens, BanestesCabecalhoDetalheEInstrucaoDoAvalista) {
    struct Caso {
        const char* tipo;
        const char* instrucao;
        int registros;
    };
    // With a guarantor in the row, the extra record appears for instruction 24 and not for 01. The
    // two inscription types show which fields follow the row and which are constant.
    for (const Caso& c : {Caso{"01", "24", 4}, Caso{"02", "24", 4}, Caso{"02", "01", 3}}) {
        SCOPED_TRACE(std::string(c.tipo) + "/" + c.instrucao);
        const auto r = gera(ex_gera_remessa_cobranca_banestes,
                            {com(linhaBase(), {{"TIPO_INSCRICAO_EMPRESA", c.tipo},
                                               {"IMPRIME_SACADOR_AVALISTA", "1"},
                                               {"CODIGO_INSTRUCAO_COBRANCA", c.instrucao},
                                               {"IMPRIME_BOLETO", "1"}})});
        ASSERT_EQ(r.size(), c.registros);
        confereNumeracao(r);
        EXPECT_EQ(r[0], esperado({{1, "01REMESSA01COBRANCA"}, {27, "00000654321"},
                                  {47, "DISTRIBUIDORA ACAO LTDA"}, {77, "021BANESTES"},
                                  {95, "060625"}, {395, "000001"}}));
        // The detail has one column for the type, so "01" is written as "1"; the guarantor record
        // below takes both digits.
        const QString tipo = QString(c.tipo).right(1);
        // Column 2 stays "02" even when the company's type is "01"; the row's type goes to column
        // 93. The nosso número is cut to its first ten digits, 14000000000012 giving 1400000000,
        // and the nine-character title number gets one leading zero.
        EXPECT_EQ(r[1],
                  esperado({{1, "1"}, {2, "02"}, {4, "11222333000181"}, {18, "00000654321"},
                            {38, "SEU-123"}, {63, "1400000000"}, {73, "1"}, {74, "000000200"},
                            {89, "0000"}, {93, tipo}, {94, "11222333000181"}, {108, "9"},
                            {109, c.instrucao}, {111, "0NF1001-01"}, {121, "020725"},
                            {127, "0000000125000"}, {140, "021"}, {143, "00501"}, {148, "01"},
                            {150, "N"}, {151, "020625"}, {157, "06"}, {159, "00"}, {161, "0"},
                            {162, "000000000042"}, {174, "000000"}, {180, "0000000000000"},
                            {193, "0000000000000"}, {206, "0000000001000"}, {219, "02"},
                            {221, "12345678000195"}, {235, "COMERCIO SAO JOAO"},
                            {275, "RUA TIRADENTES, 1500"}, {315, "CENTRO HISTO"},
                            {327, "01310100"}, {335, "SAO PAULO"}, {350, "SP"}, {392, "00"},
                            {394, "0"}, {395, "000002"}}));
        if (c.registros == 4) {
            // Repeats the title's identification so that the record can be matched to its detail,
            // but here column 2 does follow the row's type. Column 74 differs from the detail too:
            // 000000250 against 000000200.
            EXPECT_EQ(r[2],
                      esperado({{1, "1"}, {2, c.tipo}, {4, "11222333000181"},
                                {18, "00000654321"}, {38, "SEU-123"}, {63, "1400000000"},
                                {73, "1"}, {74, "000000250"}, {89, "0000"}, {108, "9"},
                                {109, "24"}, {111, "0NF1001-01"}, {121, "020725"},
                                {127, "0000000125000"}, {140, "FUNDO EXEMPLO"},
                                {180, "AV. PAULISTA, 1000"}, {220, "BELA VISTA"},
                                {232, "01310100"}, {240, "SAO PAULO"}, {255, "SP"},
                                {257, c.tipo}, {259, "11222333000181"}, {395, "000003"}}));
        }
    }
}

// Unlike the banks above, the text is not a template filled in at this point but a message already
// stored for the title.
TEST_P(Mensagens, PaulistaMensagemGuardadaDoTitulo) {
    const QString insere =
        "INSERT INTO KORVA_FIN.TITULO_RECEBER_BOLETO (ID_TITULO_RECEBER_BOLETO, "
        "SEQUENCIAL_TITULO_RECEBER, DATA_CRIACAO, MENSAGEM_COMPLETA) VALUES (?, 501, ?, ?)";
    // The older message is there to be passed over: the record must carry the one stored a day
    // later.
    executaCom(insere, {1, QDateTime(QDate(2025, 6, 1), QTime(10, 0)), "Mensagem antiga"});
    executaCom(insere, {2, QDateTime(QDate(2025, 6, 2), QTime(10, 0)),
                        "Não receber após o vencimento.\r\n\r\nJuros de 0,033% ao dia."});
    // Title 502 has no stored message, so its detail stands alone. The five records are header,
    // detail with message, detail without, and trailer.
    const auto semMensagem = com(linhaBase(), {{"SEQUENCIAL_TITULO_RECEBER", "502"}});
    const auto r = gera(ex_gera_remessa_cobranca_paulista,
                        {com(linhaBase(), {{"IMPRIME_SACADOR_AVALISTA", "1"}}), semMensagem});
    ASSERT_EQ(r.size(), 5);
    confereNumeracao(r);
    // The bank name keeps its mixed case, while the company name beside it is put in capitals.
    EXPECT_EQ(r[0], esperado({{1, "01REMESSA01COBRANCA"}, {27, "00000000654321"},
                              {47, "DISTRIBUIDORA ACAO LTDA"}, {77, "611Banco Paulista"},
                              {95, "060625"}, {395, "000001"}}));
    // The title's own number has just its last five characters here, "U-123" out of "seu-123", in
    // capitals.
    EXPECT_EQ(r[1],
              esperado({{1, "1"}, {18, "00000000654321"}, {38, "U-123"},
                        {59, "09000001001P"}, {71, "0007654321"}, {89, "000000"},
                        {95, "0000000000000"}, {108, "9"}, {109, "01"}, {111, "0NF1001-01"},
                        {121, "020725"}, {127, "0000000125000"}, {140, "0000000"}, {148, "01"},
                        {150, "N"}, {151, "020625"}, {157, "06"}, {159, "00"},
                        {161, "0000000000042"}, {174, "000000"}, {180, "0000000000000"},
                        {193, "0000000000000"}, {206, "0000000001000"}, {219, "02"},
                        {221, "12345678000195"}, {235, "COMERCIO SAO JOAO"},
                        {275, "RUA TIRADENTES, 1500"}, {327, "01310100"}, {335, "SAO PAULO"},
                        {350, "SP"}, {352, "FUNDO EXEMPLO"}, {394, "0"}, {395, "000002"}}));
    // Each line takes 70 columns: 69 of text and a closing 3. Accents go and case stays.
    const QString linha1 = QString("Nao receber apos o vencimento.").leftJustified(69, ' ') + "3";
    const QString linha2 = QString("Juros de 0,033% ao dia.").leftJustified(69, ' ') + "3";
    // An unused line still carries its closing 3, so it cannot be left as plain blanks.
    const QString vazia = QString(69, ' ') + "3";
    // The blank line in the stored text takes no slot, so the second sentence follows the first
    // directly. Five slots of 70 columns fill 38 to 387.
    EXPECT_EQ(r[2], esperado({{1, "21"}, {18, "00000000654321"},
                              {38, linha1 + linha2 + vazia + vazia + vazia}, {395, "000003"}}));
    EXPECT_EQ(trecho(r[3], 1, 1), "1");
    EXPECT_EQ(trecho(r[4], 1, 1), "9");
}

// Parameterised tests do not run until they are instantiated; this line supplies the backends for
// each TEST_P above.
INSTANCIA_BACKENDS(Mensagens);

// The text helpers are plain functions and are tried without a database, which keeps their edge
// cases apart from the record layouts.
TEST(MensagemBoleto, AbatimentoEmCentavosEscritoEmReais) {
    // The leading blank is part of the result, so a template can put the placeholder right after a
    // full stop. Thousands are grouped, 123456 cents giving 1.234,56, and zero gives no text at
    // all.
    EXPECT_EQ(TextoAbatimento(1000), " Conceder Abatimento de 10,00 sobre o Valor do Título");
    EXPECT_EQ(TextoAbatimento(123456), " Conceder Abatimento de 1.234,56 sobre o Valor do Título");
    EXPECT_EQ(TextoAbatimento(0), "");
    // Each control character becomes one blank, so the length does not change: six characters stay
    // six and are then padded to the width of 8. Longer text is cut at the width.
    EXPECT_EQ(MensagemCorrida("a\r\nb\tc", 8), "a  b c  ");
    EXPECT_EQ(MensagemCorrida(QString(300, u'x'), 240), QString(240, u'x'));
    // A word longer than the line is cut; blank lines go.
    EXPECT_EQ(QuebraLinhas("abc def\n\n   \n" + QString(12, u'x'), 5),
              (QStringList{"abc", "def", "xxxxx", "xxxxx", "xx"}));
}
