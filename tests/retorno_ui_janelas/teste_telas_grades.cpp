// What the clerk reads in the windows: no grid title wider than its column, whole values in
// tooltips, paths cut in the middle, texts that fit, captions; and the small things of a
// processed return (its account field, its ".BAK" file) and of the title detail (Esc).
#include <gtest/gtest.h>

#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QStackedWidget>
#include <QTest>
#include <QTreeView>

#include "forms/controles.h"
#include "forms/dialogo_arquivo.h"
#include "forms/kv_data_control.h"
#include "forms/pesquisa.h"
#include "frame/consulta.h"
#include "janelas_teste.h"
#include "retorno/cadastro_retorno.h"
#include "retorno_ui/arquivo_retorno.h"
#include "retorno_ui/arquivo_retorno_atencao.h"
#include "retorno_ui/arquivo_retorno_detalhe.h"
#include "retorno_ui/arquivo_retorno_detalhe_titulo.h"
#include "retorno_ui/correcao_retorno.h"
#include "retorno_ui/grade_retorno.h"
#include "comum/foto.h"

using namespace cobranca;

namespace {

using teste::fotografa;

// Every grid of the window: no shown column narrower than its title. The number of grids
// walked, so that a window whose grids went missing is noticed.
int conferirGrades(QWidget& janela, const QString& nome) {
    QApplication::processEvents();
    int grades = 0;
    for (QTableView* g : janela.findChildren<QTableView*>()) {
        if (!g->model()) continue;
        ++grades;
        const QHeaderView* cab = g->horizontalHeader();
        for (int c = 0; c < g->model()->columnCount(); ++c) {
            if (g->isColumnHidden(c)) continue;
            const QString titulo = g->model()->headerData(c, Qt::Horizontal).toString();
            EXPECT_LE(cab->sectionSizeHint(c), g->columnWidth(c))
                << nome.toStdString() << " / " << g->objectName().toStdString() << ": \""
                << titulo.toStdString() << "\"";
        }
    }
    return grades;
}

// How wide the column's values want to be.
int conteudo(QAbstractItemView* v, int coluna) {
    return v->sizeHintForColumn(coluna);
}

class Telas : public teste::JanelasTeste {};

}  // namespace

TEST_P(Telas, NenhumTituloDeColunaCortado) {
    const QDateTime hoje = agora();
    const QString longo = "/srv/arquivos/cobranca/retornos/bradesco/2026/dezembro/CB141201.RET";
    log(retorno(1, 237, hoje.addDays(-1), 1, 0, longo), 1, longo, 12, 1);
    TF_ArquivoRetorno w;
    w.show();
    w.cxDataInicial->setDate(hoje.date().addDays(-3));
    ASSERT_TRUE(w.B_LocalizaClick());

    // A new return with the demo's file, in the detail window.
    auto* d = novoRetornoComDemo(w);
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->cdsRetorno.quantidade(), 7);
    // The lines grid, the errors under it and the service's grid with its errors.
    EXPECT_EQ(conferirGrades(*d, "TF_ArquivoRetornoDetalhe"), 4);

    // Long values are read whole in the cell's tooltip.
    for (const char* campo : {"SEU_NUMERO", "MOTIVO_REJEICAO", "DESCRICAO_OCORRENCIA"}) {
        const QModelIndex i = d->dsRetorno->index(0, d->dsRetorno->colunaDoCampo(campo));
        const QString texto = i.data(Qt::DisplayRole).toString();
        if (!texto.isEmpty()) {
            EXPECT_EQ(i.data(Qt::ToolTipRole).toString(), texto) << campo;
        }
    }
    d->B_Grava->Click();
    d->hide();
    delete d;

    // The registry: a path cut in the middle keeps the file's name.
    ASSERT_TRUE(w.B_LocalizaClick());
    EXPECT_EQ(conferirGrades(w, "TF_ArquivoRetorno"), 1);
    w.Main_CDS->vaiPara(1);
    // The folders give way, the name stays.
    const int nome = w.Main_DTS->colunaDoCampo("NOME_ARQUIVO");
    ASSERT_EQ(nome, 2);
    const QFontMetrics fm = w.Main_Grid->fontMetrics();
    const int estreita = fm.horizontalAdvance("CB141201.RET") + fm.horizontalAdvance("/srv/…");
    const QString visto = elideCaminho(fm, longo, estreita);
    EXPECT_TRUE(visto.endsWith("/CB141201.RET")) << visto.toStdString();
    EXPECT_TRUE(visto.startsWith("/")) << visto.toStdString();
    EXPECT_TRUE(visto.contains(QChar(0x2026))) << visto.toStdString();
    EXPECT_LE(fm.horizontalAdvance(visto), estreita);
    EXPECT_EQ(elideCaminho(fm, longo, fm.horizontalAdvance(longo)), longo);
    // What the registry's cell draws at that width.
    auto* delegado = qobject_cast<DelegadoCores*>(w.Main_Grid->itemDelegate());
    ASSERT_NE(delegado, nullptr);
    int achadas = 0;
    for (int i = 0; i < w.Main_DTS->rowCount(); ++i) {
        const QModelIndex celula = w.Main_DTS->index(i, nome);
        if (celula.data().toString() != longo) continue;
        ++achadas;
        const QStyleOptionViewItem o =
            delegado->opcaoDesenho(celula, QRect(0, 0, estreita + 10, 20), w.Main_Grid);
        EXPECT_TRUE(o.text.endsWith("/CB141201.RET")) << o.text.toStdString();
        EXPECT_NE(o.text, longo);
    }
    EXPECT_EQ(achadas, 1);
    fotografa(w, "TF_ArquivoRetorno_caminho");

    {
        TF_ArquivoRetornoAtencao a(w, &w);
        a.show();
        EXPECT_EQ(conferirGrades(a, "TF_ArquivoRetornoAtencao"), 1);
        a.close();
    }

    // Both search dialogs: titles and names whole (or in a tooltip), and a caption.
    bool abriu = false;
    teste::quandoModal<TF_PesquisaGlobal_kv>([&](TF_PesquisaGlobal_kv* p) {
        abriu = true;
        EXPECT_EQ(p->windowTitle(), "Pesquisa de Bancos");
        EXPECT_EQ(conferirGrades(*p, "TF_PesquisaGlobal_kv"), 1);
        // "Nome": as wide as the widest name.
        EXPECT_GE(p->Grade->columnWidth(0),
                  std::min(conteudo(p->Grade, 0), int(GradeDados::kLarguraMaxima)));
        fotografa(*p, "TF_PesquisaGlobal_kv_bancos");
        p->reject();
    });
    w.kvPesquisa1->Click();
    EXPECT_TRUE(abriu);
    abriu = false;
    teste::quandoModal<TF_PesquisaGlobal7>([&](TF_PesquisaGlobal7* p) {
        abriu = true;
        EXPECT_EQ(conferirGrades(*p, "TF_PesquisaGlobal7"), 1);
        const int razao = 3;  // "Razão Social Cliente"
        EXPECT_GE(p->Grade->columnWidth(razao),
                  std::min(conteudo(p->Grade, razao), int(GradeDados::kLarguraMaxima)));
        fotografa(*p, "TF_PesquisaGlobal7_titulos");
        p->reject();
    });
    ASSERT_NE(TF_PesquisaGlobal7::instancia(), nullptr);
    TF_PesquisaGlobal7::instancia()->Open(SqlTitulosRetorno(), 1, "Chave Título", pgWordSearch, 3,
                                          2, ParametrosTitulosRetorno(1, 237));
    EXPECT_TRUE(abriu);
}

TEST_P(Telas, ContaDoNovoRetornoPesquisadaComTitulo) {
    TF_ArquivoRetorno w;
    w.show();
    w.kvDataControl->Insert(false);
    auto* d = qobject_cast<TF_ArquivoRetornoDetalhe*>(CriaDetalheRetorno(w, &w));
    d->show();
    bool abriu = false;
    teste::quandoModal<TF_PesquisaGlobal_kv>([&](TF_PesquisaGlobal_kv* p) {
        abriu = true;
        EXPECT_EQ(p->windowTitle(), "Pesquisa de Contas Correntes");
        EXPECT_EQ(conferirGrades(*p, "TF_PesquisaGlobal_kv"), 1);
        fotografa(*p, "TF_PesquisaGlobal_kv_contas");
        p->reject();
    });
    d->kvPesquisa1->Click();
    EXPECT_TRUE(abriu);
    roteiro->respondeConfirmacoes(kRespostaNao);
    d->close();
    delete d;
}

// "Banco Não Encontrado ou sem Rotina de Retorno cadastrada" beside the attention box.
TEST_P(Telas, BancoNaoEncontradoLidoInteiro) {
    retorno(1, 237, agora(), 1);  // a pending return: the attention box shows
    TF_ArquivoRetorno w;
    w.show();
    ASSERT_TRUE(w.grpAtencao->isVisible());
    w.DefineBanco(999);
    w.nedtCodBancoExit();
    const QString texto = "Banco Não Encontrado ou sem Rotina de Retorno cadastrada";
    ASSERT_EQ(w.lblBanco->text(), texto);
    QApplication::processEvents();
    const QRect area = w.lblBanco->contentsRect();
    const QRect precisa = w.lblBanco->fontMetrics().boundingRect(
        area, static_cast<int>(w.lblBanco->alignment()) | Qt::TextWordWrap, texto);
    EXPECT_LE(precisa.width(), area.width());
    EXPECT_LE(precisa.height(), area.height());
    fotografa(w, "TF_ArquivoRetorno_banco_nao_encontrado");
}

// The file dialog's detail view shows its size, type and date columns whole.
TEST_P(Telas, DialogoDeArquivoMostraDataETipo) {
    QFileDialog dialogo(nullptr, "Arquivo de Retorno", pasta.path());
    AjustaDialogoArquivo(dialogo);
    dialogo.show();
    auto* arvore = dialogo.findChild<QTreeView*>("treeView");
    ASSERT_NE(arvore, nullptr);
    for (int i = 0; i < 100 && arvore->model()->rowCount(arvore->rootIndex()) == 0; ++i)
        QTest::qWait(20);
    ASSERT_GT(arvore->model()->rowCount(arvore->rootIndex()), 0);
    QApplication::processEvents();
    for (int c = 1; c < arvore->header()->count(); ++c) {
        if (arvore->isColumnHidden(c)) continue;
        EXPECT_GE(arvore->columnWidth(c), conteudo(arvore, c)) << c;
        EXPECT_GE(arvore->columnWidth(c), arvore->header()->sectionSizeHint(c)) << c;
    }
    fotografa(dialogo, "QFileDialog_retorno");
    dialogo.reject();
}

// A processed return reopened: the account cannot be typed and looks it; "Arquivo:" names the
// ".BAK" the file became. An ignored return's account looks read-only too.
TEST_P(Telas, RetornoProcessadoReaberto) {
    TF_ArquivoRetorno w;
    w.show();
    auto* d = novoRetornoComDemo(w);
    ASSERT_NE(d, nullptr);
    roteiro->respondeConfirmacoes(kRespostaSim);
    d->B_ProcessarRetorno->Click();
    const qint64 r = d->SequencialRetorno();
    ASSERT_EQ(um(QString("SELECT MAX(PROCESSADO) FROM KORVA_FIN.LOG_RETORNO "
                         "WHERE SEQUENCIAL_RETORNO = %1").arg(r)).toInt(), 1);
    const QString bak = pasta.filePath("CB151201.BAK");
    ASSERT_TRUE(QFile::exists(bak));
    EXPECT_EQ(d->DBText2->text(), bak);
    d->B_Grava->Click();
    d->hide();
    delete d;

    const QString cinza = QApplication::palette().color(QPalette::Button).name();
    struct Caso {
        const char* nome;
        qint64 retorno;
        QString arquivo;
    } casos[] = {
        {"processado", r, bak},
        {"ignorado", retorno(1, 237, agora(), 1, 1), QString()},
    };
    for (const Caso& c : casos) {
        ConjuntoDados registro;
        AbreCadastroRetorno(registro, c.retorno);
        ASSERT_EQ(registro.quantidade(), 1) << c.nome;
        TF_ArquivoRetornoDetalhe janela;
        janela.CadastroRetorno = &registro;
        roteiro->limpa();
        janela.show();
        EXPECT_TRUE(janela.DBEContaCorrente->isReadOnly()) << c.nome;
        EXPECT_FALSE(janela.kvPesquisa1->isEnabled()) << c.nome;
        EXPECT_TRUE(janela.DBEContaCorrente->styleSheet().contains(cinza)) << c.nome;
        EXPECT_EQ(janela.DBText2->text(), c.arquivo) << c.nome;
        if (c.retorno == r) {
            // A narrow label cuts the path in the middle: the file's name stays.
            janela.DBText2->setFixedWidth(janela.DBText2->fontMetrics().horizontalAdvance(
                                              QFileInfo(bak).fileName()) +
                                          60);
            QApplication::processEvents();
            auto* rotulo = qobject_cast<RotuloCaminho*>(janela.DBText2);
            ASSERT_NE(rotulo, nullptr);
            EXPECT_TRUE(rotulo->textoVisivel().endsWith("CB151201.BAK"))
                << rotulo->textoVisivel().toStdString();
            EXPECT_TRUE(rotulo->textoVisivel().contains(QChar(0x2026)));
            fotografa(janela, "TF_ArquivoRetornoDetalhe_processado");
        }
        janela.close();
    }
}

TEST_P(Telas, EscFechaDetalhesDoTitulo) {
    TF_ArquivoRetornoDetalheTitulo t(5, 1);
    t.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&t));
    t.activateWindow();
    QTest::keyClick(&t, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(t.isVisible());
}

// The service's grid scrolls sideways when its scroll bar is dragged.
TEST_P(Telas, GradeDoServicoRolaArrastando) {
    const qint64 r = retorno(1, 237, agora(), 700);
    for (int i = 1; i <= 30; ++i)
        linha(r, i, 0, {{"SEQUENCIAL_CONTA_CORRENTE", 700}, {"CONCILIADO", "S"},
                        {"DESCRICAO_OCORRENCIA", QString(60, u'x')}});
    ConjuntoDados registro;
    AbreCadastroRetorno(registro, r);
    TF_ArquivoRetornoDetalhe janela;
    janela.CadastroRetorno = &registro;
    janela.show();
    ASSERT_EQ(janela.pnlPaineis->currentWidget(), janela.PNL_RetornoPlugBoleto);
    QApplication::processEvents();
    GradeDados* g = janela.CXG_RetornoPlugBoletoDBTV;
    EXPECT_EQ(conferirGrades(*janela.PNL_RetornoPlugBoleto, "PNL_RetornoPlugBoleto"), 2);
    for (QScrollBar* barra : {g->horizontalScrollBar(), g->verticalScrollBar()}) {
        SCOPED_TRACE(barra->orientation() == Qt::Horizontal ? "horizontal" : "vertical");
        ASSERT_GT(barra->maximum(), 0);
        ASSERT_TRUE(barra->isVisible());
        ASSERT_EQ(barra->value(), 0);
        // Press on the thumb at the start of the bar, drag it along, release.
        const bool deitada = barra->orientation() == Qt::Horizontal;
        const QPoint inicio = deitada ? QPoint(barra->height() + 4, barra->height() / 2)
                                      : QPoint(barra->width() / 2, barra->width() + 4);
        const QPoint fim = deitada ? QPoint(barra->width() - barra->height() - 4, inicio.y())
                                   : QPoint(inicio.x(), barra->height() - barra->width() - 4);
        QTest::mousePress(barra, Qt::LeftButton, {}, inicio);
        QTest::mouseMove(barra, (inicio + fim) / 2);
        QTest::mouseMove(barra, fim);
        QTest::mouseRelease(barra, Qt::LeftButton, {}, fim);
        QApplication::processEvents();
        EXPECT_GT(barra->value(), 0);
    }
    fotografa(janela, "TF_ArquivoRetornoDetalhe_servico_rolado");
}

INSTANCIA_BACKENDS(Telas);
