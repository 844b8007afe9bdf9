// The follow-up window over rows written straight into the library's schema: filters, colours
// by situation, totals, export and the title detail, and its screenshot.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QSpinBox>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>

#include "acompanhamento/modelo_acompanhamento.h"
#include "comum/banco_teste.h"
#include "comum/modal.h"
#include "forms/controles.h"
#include "forms/dialogo_arquivo.h"
#include "frame/global_library.h"
#include "frame/mensagem.h"
#include "retorno_ui/acompanhamento_janela.h"
#include "retorno_ui/arquivo_retorno.h"
#include "retorno_ui/arquivo_retorno_detalhe_titulo.h"
#include "esquema.h"

namespace {

using cobranca::ModeloAcompanhamento;
using cobranca::TF_Acompanhamento;

// Exercises the follow-up window through its own controls: a test builds or opens it for company 1
// and bank 237, applies the June 2025 filters with periodo, then reads the grid's model, labels
// and child windows. The base fixture supplies the database and the session, SetUp adds the demo
// data and the sent and answered rows on top, and the tests rely on the row order these produce.
// Modal windows are handled by callbacks armed before the call that opens them, because that call
// blocks until the callback closes the window.
class JanelaAcompanhamento : public teste::BancoTeste {
  protected:
    // The base SetUp has to run first: it fills in servidor, used by the demo load, and connects
    // the session through which executa inserts the rows below.
    void SetUp() override {
        teste::BancoTeste::SetUp();
        // A fatal failure here keeps GoogleTest from running the test body, so no test goes on
        // without the folder.
        ASSERT_TRUE(pasta.isValid());
        {
            // The inner block destroys this handle before removeDatabase runs; Qt warns and leaves
            // queries unusable if a connection is removed while a handle to it still exists.
            QSqlDatabase db = cobranca::esquema::abre(servidor, "demo_acompanhamento");
            cobranca::esquema::carregaDemo(db, pasta.path());
            db.close();
        }
        QSqlDatabase::removeDatabase("demo_acompanhamento");
        // One remittance of account 45120 on 06/06/2025 with four titles (records 2 to 5):
        // title 5 confirmed, 6 refused, 7 paid 90,00 of 100,00, 8 unanswered; and an answer
        // for title 9, which no remittance sent.
        executa("INSERT INTO cobranca.REMESSA_ENVIADA (ID_REMESSA_ENVIADA, ARQUIVO, CODIGO_EMPRESA, "
                "CODIGO_BANCO, NUMERO_CONTA, LEIAUTE, SELETOR, DATA_HORA, DATA_REMESSA, REGISTROS, "
                "TITULOS, VALOR_TOTAL) VALUES (1, '/tmp/CB060601.REM', 1, 237, '45120', "
                "'bradesco', 1, '2025-06-06 10:00:00', '2025-06-06', 6, 4, 400)");
        // Columns are record, title key, title number and bank number. The INSERT takes them by
        // marker, not by position, so %4 comes before %3 in its text.
        const char* const titulos[][4] = {{"2", "5", "1001-01", "09000000005"},
                                          {"3", "6", "1001-02", "09000000006"},
                                          {"4", "7", "1001-03", "09000000007"},
                                          {"5", "8", "1001-04", "09000000008"}};
        for (const auto& t : titulos)
            executa(QStringLiteral(
                        "INSERT INTO cobranca.TITULO_ENVIADO (ID_REMESSA_ENVIADA, REGISTRO, "
                        "CODIGO_EMPRESA, CODIGO_BANCO, NUMERO_CONTA, DATA_REMESSA, "
                        "SEQUENCIAL_TITULO_RECEBER, NOSSO_NUMERO, SEU_NUMERO, NUMERO_TITULO, "
                        "INSTRUCAO, VALOR) VALUES (1, %1, 1, 237, '45120', '2025-06-06', %2, '%4', "
                        "'S%2', '%3', '01', 100)")
                        .arg(t[0], t[1], t[2], t[3]));
        // The first three answers point at records 2, 3 and 4 of remittance 1, which ties them to
        // titles 5, 6 and 7. Record 5 gets no answer, leaving title 8 open.
        resposta(1, "1", "2", 2, "ENTRADA CONFIRMADA", "", 0, 0);
        resposta(2, "1", "3", 3, "ENTRADA REJEITADA", "Carteira inválida", 0, 0);
        resposta(3, "1", "4", 6, "LIQUIDAÇÃO NORMAL", "", 1, 90);
        // Remittance and record are SQL NULL here, so the title key 9 passed at the end is what
        // identifies the title.
        resposta(4, "NULL", "NULL", 2, "ENTRADA CONFIRMADA", "", 0, 0, 9);
    }
    // remessa and registro go into the SQL unquoted, which lets a caller pass either digits or the
    // word NULL. A titulo of 0 is stored as NULL, leaving the answer linked by remittance and
    // record alone.
    void resposta(int id, const char* remessa, const char* registro, int ocorrencia,
                  const QString& descricao, const QString& motivos, int liquida, double pago,
                  int titulo = 0) {
        // Marker %1 appears twice, so id serves as both return file key and line number, keeping
        // the rows distinct. Each arg call fills the lowest markers still left, so the calls must
        // stay in this order.
        executa(QStringLiteral(
                    "INSERT INTO cobranca.RESPOSTA_BANCO (ID_ARQUIVO_RETORNO, SEQUENCIAL_RETORNO, "
                    "ID_REMESSA_ENVIADA, REGISTRO, CODIGO_EMPRESA, CODIGO_BANCO, NUMERO_CONTA, "
                    "LINHA, SEQUENCIAL_TITULO_RECEBER, CODIGO_OCORRENCIA, DESCRICAO_OCORRENCIA, "
                    "MOTIVO_REJEICAO, LIQUIDA, DATA_MOVIMENTO, VALOR_PAGO, VALOR_DESCONTO, "
                    "VALOR_ACRESCIMO) VALUES (%1, 1, %2, %3, 1, 237, '45120', %1, %4, %5, '%6', "
                    "'%7', %8, '2025-06-12', %9, 0, 0)")
                    .arg(id)
                    .arg(QLatin1String(remessa), QLatin1String(registro))
                    .arg(titulo > 0 ? QString::number(titulo) : QStringLiteral("NULL"))
                    .arg(ocorrencia)
                    .arg(descricao, motivos)
                    .arg(liquida)
                    .arg(pago));
    }
    // The range covers both the sending date, 6 June, and the movement date of the answers, 12
    // June.
    void periodo(TF_Acompanhamento& j) {
        j.cxDataInicial->setDate(QDate(2025, 6, 1));
        j.cxDataFinal->setDate(QDate(2025, 6, 30));
        // With zero days of waiting, a title without an answer counts as unanswered at once
        // instead of still pending.
        j.spinDias->setValue(0);
        j.B_Localiza->Click();
    }
    QTemporaryDir pasta;
    cobranca::RoteiroMensagens roteiro;
};

TEST_P(JanelaAcompanhamento, GradeColoreCadaSituacaoEMostraOsTotais) {
    TF_Acompanhamento j(1, 237);
    j.show();
    periodo(j);
    QAbstractItemModel* m = j.gridAcompanhamento->model();
    // Four titles sent plus the one answer that belongs to no remittance make five rows.
    ASSERT_EQ(m->rowCount(), 5);
    // The entries follow the grid's row order: the sent titles by record, then the answer without
    // remittance. Adding a row in SetUp means changing this table, the row counts and the totals.
    const struct {
        const char* documento;  // empty: the answer with no remittance
        const char* situacao;
        QColor cor;
    } esperado[] = {{"1001-01", "confirmado", QColor(221, 235, 255)},
                    {"1001-02", "rejeitado", QColor(255, 199, 199)},
                    {"1001-03", "liquidado com diferença", QColor(255, 243, 168)},
                    {"1001-04", "sem resposta", QColor(255, 214, 153)},
                    {"", "sem remessa", QColor(234, 224, 250)}};
    for (int l = 0; l < 5; ++l) {
        const auto& e = esperado[l];
        EXPECT_EQ(m->index(l, ModeloAcompanhamento::NumeroTitulo).data().toString(),
                  QString::fromUtf8(e.documento));
        EXPECT_EQ(m->index(l, ModeloAcompanhamento::Situacao).data().toString(),
                  QString::fromUtf8(e.situacao));
        // The colour is read from the value column rather than the situation column, which shows
        // that it reaches beyond the cell naming the situation.
        EXPECT_EQ(m->index(l, ModeloAcompanhamento::Valor).data(Qt::BackgroundRole).value<QColor>(),
                  e.cor)
            << l;
    }
    EXPECT_EQ(m->index(1, ModeloAcompanhamento::Motivos).data().toString(),
              QString::fromUtf8("Carteira inválida"));
    // Amounts are shown with a decimal comma and two places, so the stored 90 reads as 90,00.
    EXPECT_EQ(m->index(2, ModeloAcompanhamento::ValorPago).data().toString(), "90,00");
    // No column narrower than its title, as in every other grid of the windows.
    for (int c = 0; c < m->columnCount(); ++c)
        EXPECT_LE(j.gridAcompanhamento->horizontalHeader()->sectionSizeHint(c),
                  j.gridAcompanhamento->columnWidth(c))
            << m->headerData(c, Qt::Horizontal).toString().toStdString();
    // Fragments are looked for one by one, so the order and the other text of the label may change
    // without failing the test.
    const QString totais = j.lblTotais->text();
    for (const char* parte : {"Títulos: <b>5</b>", "rejeitado: <b>1</b>", "sem remessa: <b>1</b>",
                              "liquidado com diferença: <b>1</b>"})
        EXPECT_TRUE(totais.contains(QString::fromUtf8(parte))) << parte << "\n"
                                                               << totais.toStdString();

    // Filters: the situation, the account, the days.
    j.comboSituacao->setCurrentIndex(j.comboSituacao->findData("rejeitado"));
    // The same model pointer is used after each search, so the window must refill its model rather
    // than replace it.
    j.B_Localiza->Click();
    ASSERT_EQ(m->rowCount(), 1);
    EXPECT_EQ(m->index(0, ModeloAcompanhamento::NumeroTitulo).data().toString(), "1001-02");
    // Index 0 applies no situation filter: the last search below uses it and gets all five rows
    // back. The empty result for account 99999 therefore comes from the account alone.
    j.comboSituacao->setCurrentIndex(0);
    j.edtConta->setText("99999");
    j.B_Localiza->Click();
    EXPECT_EQ(m->rowCount(), 0);
    j.edtConta->setText("45120");
    // Row 3 is title 8, the one without an answer. It read "sem resposta" with 0 days and becomes
    // "aguardando" under a limit of 3650.
    j.spinDias->setValue(3650);
    j.B_Localiza->Click();
    ASSERT_EQ(m->rowCount(), 5);
    EXPECT_EQ(m->index(3, ModeloAcompanhamento::Situacao).data().toString(), "aguardando");
}

TEST_P(JanelaAcompanhamento, ExportaParaXlsEAbreOTitulo) {
    TF_Acompanhamento j(1, 237);
    j.show();
    periodo(j);
    const QString destino = QDir(pasta.path()).filePath("acompanhamento.xls");
    {
        // The scripted answer lives only for this block, so it covers the export click and nothing
        // after it.
        cobranca::RoteiroArquivos arquivos;
        arquivos.responde(destino);
        j.btnExportaExcel->Click();
    }
    QFile f(destino);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << destino.toStdString();
    // Only the first eight bytes are compared; the contents of the cells are not checked here.
    EXPECT_EQ(f.read(8), QByteArray::fromHex("D0CF11E0A1B11AE1"));

    // The third row's title (key 7) in the title detail window.
    QString aberta;
    // Must be armed before DetalheTitulo, which does not return until the callback closes the
    // window. If no such window appeared, aberta would stay empty and the last comparison would
    // fail.
    teste::quandoModal<cobranca::TF_ArquivoRetornoDetalheTitulo>(
        [&](cobranca::TF_ArquivoRetornoDetalheTitulo* w) {
            aberta = w->DBEditNumeroTitulo->text();
            w->close();
        });
    j.gridAcompanhamento->setCurrentIndex(j.gridAcompanhamento->model()->index(2, 0));
    j.DetalheTitulo();
    QSqlQuery q(cobranca::conexao());
    // The expected number comes from the title's own table rather than from the "1001-03" written
    // in SetUp. The call to next places the query on its row before value reads it.
    ASSERT_TRUE(q.exec("SELECT NUMERO_TITULO FROM KORVA_FIN.TITULO_RECEBER "
                       "WHERE SEQUENCIAL_TITULO_RECEBER = 7") && q.next());
    EXPECT_EQ(aberta, q.value(0).toString());
}

TEST_P(JanelaAcompanhamento, CadastroDeRetornoAbreOAcompanhamentoEFoto) {
    cobranca::TF_ArquivoRetorno cadastro;
    cadastro.show();
    auto* botao = cadastro.findChild<cobranca::TSpeedButton*>("btnAcompanhamento");
    ASSERT_NE(botao, nullptr);
    EXPECT_EQ(botao->text(), "Acompanhamento");
    // The bank is set before the click because the rows expected in the opened window belong to
    // bank 237.
    cadastro.DefineBanco(237);
    // The checks inside the callback count only if it runs, so this flag is asserted after the
    // click.
    bool aberta = false;
    teste::quandoModal<TF_Acompanhamento>([&](TF_Acompanhamento* w) {
        aberta = true;
        periodo(*w);
        EXPECT_EQ(w->gridAcompanhamento->model()->rowCount(), 5);
        // Lets pending layout and paint events finish so that the grab shows the filled grid.
        QApplication::processEvents();
        const QPixmap foto = w->grab();
        const QImage imagem = foto.toImage();
        QSet<QRgb> cores;
        // Sampling every fifth pixel both ways is enough to tell a drawn window from a blank one,
        // which would not give more than eight colours.
        for (int y = 0; y < imagem.height(); y += 5)
            for (int x = 0; x < imagem.width(); x += 5) cores.insert(imagem.pixel(x, y));
        EXPECT_GT(cores.size(), 8);
        const QString pastaFotos = QStringLiteral(COBRANCA_BUILD_DIR) + "/screens";
        EXPECT_TRUE(QDir().mkpath(pastaFotos));
        EXPECT_TRUE(foto.save(pastaFotos + "/TF_Acompanhamento.png", "PNG"));
        w->close();
    });
    botao->Click();
    EXPECT_TRUE(aberta);
}

INSTANCIA_BACKENDS(JanelaAcompanhamento);

}  // namespace
