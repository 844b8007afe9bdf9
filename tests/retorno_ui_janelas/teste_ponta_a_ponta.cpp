// The return as finance staff work it: the registry opened through the export, a new return for
// Bradesco and an account, the bank's file imported, its lines looked at. And the screenshots.
#include <gtest/gtest.h>

#include <QDateEdit>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSet>

#include "cobranca/exportacoes.h"
#include "forms/controles.h"
#include "forms/kv_data_control.h"
#include "frame/consulta.h"
#include "janelas_teste.h"
#include "retorno_ui/arquivo_retorno_detalhe.h"
#include "retorno_ui/arquivo_retorno.h"
#include "retorno_ui/ex_f_arquivo_retorno.h"
#include "retorno_ui/grade_retorno.h"

using namespace cobranca;

// The scenario passes a null first argument and modal true, so the call returns only once the
// registry has been closed. Whatever has to happen inside the window is therefore handed over as a
// callback before the call.
COBRANCA_EXPORTA void Ex_F_ArquivoRetorno(void*, bool modal);

namespace {

// Finds the lines of the imported file by their LINHA number instead of by row, so the
// expectations do not depend on how the grid happens to order them.
class PontaAPonta : public teste::JanelasTeste {
  protected:
    // Text and background of a cell of the lines grid, for the line of the file given.
    struct Cor {
        QColor texto;
        // Stays an invalid QColor when the grid sets no background, which is how the tables of
        // expected colours write "none".
        QColor fundo;
    };
    // Reads through the grid's model and not the dataset, so the result is what the roles give the
    // view to paint, focus colours included. The caller must first move the focus away from a line
    // whose own colour it wants.
    static Cor corDaLinha(TF_ArquivoRetornoDetalhe& d, int linha) {
        ModeloConjunto* m = d.dsRetorno;
        const int coluna = m->colunaDoCampo("LINHA");
        for (int i = 0; i < m->rowCount(); ++i) {
            const QModelIndex c = m->index(i, coluna);
            if (c.data().toInt() != linha) continue;
            const QVariant fundo = c.data(Qt::BackgroundRole);
            // A missing background has to be told apart from a black one: a default QBrush answers
            // black, so without the validity check an unpainted row would compare as black instead
            // of as QColor().
            return {c.data(Qt::ForegroundRole).value<QBrush>().color(),
                    fundo.isValid() ? fundo.value<QBrush>().color() : QColor()};
        }
        // ASSERT macros return without a value and do not compile in a function that has a result.
        // ADD_FAILURE records the miss and lets the code reach the empty return.
        ADD_FAILURE() << "linha " << linha << " não está na grade";
        return {};
    }
    static int posicaoDaLinha(TF_ArquivoRetornoDetalhe& d, int linha) {
        const int campo = d.cdsRetorno.indiceCampo("LINHA");
        for (int i = 0; i < d.cdsRetorno.quantidade(); ++i)
            if (d.cdsRetorno.valorEm(i, campo).toInt() == linha) return i;
        return -1;
    }
};

// Renders a window headless into <build>/screens/<Class>.png.
void fotografa(QWidget& w, const QString& classe) {
    // Lets pending layout and show events run first, so that the grab sees the window in its
    // settled state.
    QApplication::processEvents();
    const QPixmap foto = w.grab();
    // A failed ASSERT leaves only this function; the calling test goes on with its next step.
    ASSERT_FALSE(foto.isNull()) << classe.toStdString();
    const QImage imagem = foto.toImage();
    // A window that failed to draw has hardly any colours. Every fifth pixel both ways is enough
    // to tell: at 1180 by 640 that is 236 times 128, or 30208 samples, of which at least nine must
    // differ.
    QSet<QRgb> cores;
    for (int y = 0; y < imagem.height(); y += 5)
        for (int x = 0; x < imagem.width(); x += 5) cores.insert(imagem.pixel(x, y));
    EXPECT_GT(cores.size(), 8) << classe.toStdString();
    const QString pasta = QStringLiteral(COBRANCA_BUILD_DIR) + "/screens";
    ASSERT_TRUE(QDir().mkpath(pasta));
    // The name carries only the class, so each run replaces the picture of the run before.
    EXPECT_TRUE(foto.save(pasta + "/" + classe + ".png", "PNG")) << classe.toStdString();
}

}  // namespace

// Two modal windows nest here: the callback for the registry registers the one for the detail
// window before pressing B_Novo, and the checks on the database wait until both calls have
// returned.
TEST_P(PontaAPonta, NovoRetornoBradescoImportadoEVistoNaGrade) {
    // Title 5 was settled meanwhile: its line must stand out.
    executa(
        "UPDATE KORVA_FIN.TITULO_RECEBER SET DATA_BAIXA = '2025-12-14' "
        "WHERE SEQUENCIAL_TITULO_RECEBER = 5");
    // The expectations inside a callback are skipped silently if its window never opens. These
    // flags, checked afterwards, turn that into a failure.
    bool registroAberto = false, detalheAberto = false;
    qint64 novo = 0;
    teste::quandoModal<TF_ArquivoRetorno>([&](TF_ArquivoRetorno* w) {
        registroAberto = true;
        EXPECT_EQ(w->CodigoEmpresa(), 1);
        EXPECT_EQ(w->CodigoBanco(), 237);
        teste::quandoModal<TF_ArquivoRetornoDetalhe>([&](TF_ArquivoRetornoDetalhe* d) {
            detalheAberto = true;
            EXPECT_EQ(d->DBText1->text(), "Bradesco");
            EXPECT_EQ(d->JanelaCadastro, w);
            EXPECT_FALSE(d->B_ProcessarRetorno->isEnabled());
            // The account typed and left.
            d->DBEContaCorrente->setText("12345");
            // setText does not emit editingFinished, so the signal is raised by hand to stand for
            // leaving the field.
            Q_EMIT d->DBEContaCorrente->editingFinished();
            EXPECT_EQ(d->Label6->text(), "BRADESCO COBRANÇA");
            novo = d->SequencialRetorno();
            // Queried while the detail window is still open and before B_Grava, so the account
            // must already be stored by leaving the field.
            EXPECT_EQ(um(QString("SELECT SEQUENCIAL_CONTA_CORRENTE FROM KORVA_FIN.RETORNO "
                                 "WHERE SEQUENCIAL_RETORNO = %1")
                             .arg(novo))
                          .toInt(),
                      1);
            // "Importar Arquivo" with the bank's file; not processed yet.
            roteiro->responde(kRespostaOK);
            // Both answers and the file are set before the click because the import asks for them
            // while it runs. The No keeps the return unprocessed, which is why the registry lists
            // it as "Pendente" further down.
            roteiro->responde(kRespostaNao);
            arquivos->responde(demo());
            d->B_ImportarArquivo->Click();
            EXPECT_EQ(roteiro->conta(mtInformacao,
                                     "Processo de Importação de títulos do Arquivo concluído!"),
                      1);
            EXPECT_EQ(roteiro->conta(mtConfirmacao, "Deseja processar o retorno?"), 1);
            ASSERT_EQ(d->cdsRetorno.quantidade(), 7);
            EXPECT_EQ(d->dsRetorno->rowCount(), 7);
            EXPECT_TRUE(d->B_ProcessarRetorno->isEnabled());
            EXPECT_TRUE(d->btnExcluir->isEnabled());
            EXPECT_TRUE(d->DBEContaCorrente->isReadOnly());
            EXPECT_EQ(d->DBText2->text(), demo());
            // The file numbers its details from 2 (the header is 1): title k is line k + 1.
            // Line 8, the refused entry of title 7, is excluded.
            d->cdsRetorno.vaiPara(posicaoDaLinha(*d, 8));
            d->cdsRetorno.edita();
            d->cdsRetorno.defineValor("SELECIONA", 1);
            d->cdsRetorno.posta();
            roteiro->responde(kRespostaSim);
            d->btnExcluir->click();
            d->cdsRetorno.vaiPara(posicaoDaLinha(*d, 2));
            // The colours: focused row white on navy, settled title red, excluded grey.
            const QColor navy(10, 36, 106);
            struct Caso {
                int linha;
                QColor texto;
                QColor fundo;
            } casos[] = {
                {2, Qt::white, navy},   {3, Qt::black, QColor()},       {5, Qt::black, QColor()},
                {6, Qt::red, QColor()}, {8, corTextoCinza(), QColor()},
            };
            for (const auto& c : casos) {
                const Cor cor = corDaLinha(*d, c.linha);
                EXPECT_EQ(cor.texto, c.texto) << "linha " << c.linha;
                EXPECT_EQ(cor.fundo, c.fundo) << "linha " << c.linha;
            }
            // What the bank said, as the grid shows it.
            const int pago = d->dsRetorno->colunaDoCampo("VALOR_PAGO");
            const int ocorrencia = d->dsRetorno->colunaDoCampo("DESCRICAO_OCORRENCIA");
            const int linha5 = posicaoDaLinha(*d, 6);
            EXPECT_TRUE(d->dsRetorno->index(linha5, pago).data().toString().startsWith("R$ "));
            EXPECT_EQ(d->dsRetorno->index(linha5, ocorrencia).data().toString(),
                      "LIQUIDAÇÃO NORMAL");
            d->B_Grava->Click();
        });
        w->B_Novo->Click();
        EXPECT_TRUE(detalheAberto);
        // Back in the registry: the new return listed with its file.
        EXPECT_EQ(w->Main_CDS->valor("SEQUENCIAL_RETORNO").toLongLong(), novo);
        EXPECT_EQ(w->Main_CDS->valor("NOME_ARQUIVO").toString(), "CB151201.RET");
        EXPECT_EQ(w->Main_CDS->valor("SITUACAO").toString(), "Pendente");
        w->close();
    });
    Ex_F_ArquivoRetorno(nullptr, true);
    EXPECT_TRUE(registroAberto);
    // Still 0 if the detail callback never ran, and the queries below would then look for a return
    // that does not exist.
    ASSERT_GT(novo, 0);
    EXPECT_EQ(um(QString("SELECT NOME_ARQUIVO FROM KORVA_FIN.RETORNO WHERE SEQUENCIAL_RETORNO = %1")
                     .arg(novo))
                  .toString(),
              "CB151201.RET");
    EXPECT_EQ(
        um(QString("SELECT COUNT(*) FROM KORVA_FIN.ARQUIVO_RETORNO WHERE SEQUENCIAL_RETORNO = %1 "
                   "AND EXCLUIDO = 1")
               .arg(novo))
            .toInt(),
        1);
    // The log keeps all seven imported lines, although one of them has been excluded since.
    EXPECT_EQ(
        um(QString("SELECT REGISTROS FROM KORVA_FIN.LOG_RETORNO WHERE SEQUENCIAL_RETORNO = %1")
               .arg(novo))
            .toInt(),
        7);
    // The directory the file came from is the company's return directory.
    EXPECT_EQ(um("SELECT DIRETORIO_RETORNO FROM KORVA_FIN.PARAMETROS WHERE CODIGO_EMPRESA = 1")
                  .toString(),
              QDir::toNativeSeparators(pasta.path()));
}

// Drives the windows without a modal loop, so the test itself holds the detail window and frees
// it.
TEST_P(PontaAPonta, Telas) {
    // A few days of returns at Bradesco: processed, ignored, and today's, imported.
    const QDateTime hoje = agora();
    log(retorno(1, 237, hoje.addDays(-1).addSecs(-3600), 1, 0, "CB141201.RET"), 1, "CB141201.RET",
        12, 1);
    log(retorno(1, 237, hoje.addDays(-2), 1, 1, "CB131201.RET"), 0, "CB131201.RET", 0, 0, 3);
    log(retorno(1, 237, hoje.addDays(-3), 1, 0, "CB121201.RET"), 1, "CB121201.RET", 25, 0);
    log(retorno(1, 237, hoje.addDays(-4).addSecs(-7200), 1, 0, "CB111201.RET"), 1, "CB111201.RET",
        18, 2);
    executa(
        "UPDATE KORVA_FIN.TITULO_RECEBER SET DATA_BAIXA = '2025-12-14' "
        "WHERE SEQUENCIAL_TITULO_RECEBER = 5");

    TF_ArquivoRetorno w;
    w.show();
    // Six days back takes in the oldest seed, four days and two hours old; with today's return
    // that makes the five rows expected at the end.
    w.cxDataInicial->setDate(hoje.date().addDays(-6));
    ASSERT_TRUE(w.B_LocalizaClick());
    // Today's return, registered and imported in the detail window.
    auto* d = novoRetornoComDemo(w);
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->cdsRetorno.quantidade(), 7);
    d->cdsRetorno.vaiPara(posicaoDaLinha(*d, 8));
    d->cdsRetorno.edita();
    d->cdsRetorno.defineValor("SELECIONA", 1);
    d->cdsRetorno.posta();
    roteiro->responde(kRespostaSim);
    d->btnExcluir->click();
    d->cdsRetorno.vaiPara(posicaoDaLinha(*d, 4));
    d->cdsRetorno.edita();
    d->cdsRetorno.defineValor("SELECIONA", 1);
    d->cdsRetorno.posta();
    d->cdsRetorno.vaiPara(posicaoDaLinha(*d, 5));
    d->resize(1180, 640);
    fotografa(*d, "TF_ArquivoRetornoDetalhe");
    d->B_Grava->Click();
    d->hide();
    // The detail window is deleted while the registry it came from is still alive; w goes only at
    // the end of the test.
    delete d;

    w.B_LocalizaClick();
    ASSERT_EQ(w.Main_CDS->quantidade(), 5);
    // Focusing the second row leaves the newest return, on the first, in the colour of its own
    // state.
    w.Main_CDS->vaiPara(1);
    fotografa(w, "TF_ArquivoRetorno");
}

// Bodies written with TEST_P run only through an instantiation such as this one.
INSTANCIA_BACKENDS(PontaAPonta);
