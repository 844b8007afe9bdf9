/*
 * Exercises the registry window of returns: what it shows on opening, how a search filters, how
 * rows are coloured, when the attention box appears, who may exclude what, and when the export
 * agrees to open it. A test seeds returns, lines and logs in the database, opens the window, goes
 * to a row by its key and clicks, then compares the dataset, the tables and the message boxes. The
 * script object answers those boxes and records them, so an answer is queued before the click and
 * limpa separates one step from the next. Several queries name key 9001, the first return a test
 * creates.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "cobranca/exportacoes.h"
#include "forms/controles.h"
#include "forms/kv_data_control.h"
#include "frame/consulta.h"
#include "frame/rotinas_banco.h"
#include "janelas_teste.h"
#include "retorno_ui/arquivo_retorno.h"
#include "retorno_ui/ex_f_arquivo_retorno.h"
#include "retorno_ui/grade_retorno.h"

using namespace cobranca;

// Called both ways below: with modal true it returns after the window is closed, with false it
// returns at once and leaves the window open.
COBRANCA_EXPORTA void Ex_F_ArquivoRetorno(void*, bool modal);

namespace {

// The trailing space belongs to the expected text.
const QString kPeriodo =
    "A Data Inicial não poderá ser maior que a Data Final! Por favor, verifique! ";

// Adds to the shared fixture a standard search and access to rows by key, so tests need not know
// in which position a return is listed.
class Registro : public teste::JanelasTeste {
  protected:
    // The registry shown, then a search for the company, bank and day given.
    void abre(TF_ArquivoRetorno& w, int empresa = 1, int banco = 237) {
        // Shown before anything is chosen, because the window comes up with a company, bank and
        // dates of its own, which the next lines replace.
        w.show();
        w.SelecionaEmpresa(empresa);
        w.DefineBanco(banco);
        w.cxDataInicial->setDate(agora().date());
        w.cxDataFinal->setDate(agora().date());
        // A refused search ends only this helper; the test that called it carries on with whatever
        // list there is.
        ASSERT_TRUE(w.B_LocalizaClick());
    }
    // Reads the rows by position without moving the current one, so it can be called between a
    // click and a check of the focused row.
    QList<qint64> listados(TF_ArquivoRetorno& w) {
        QList<qint64> chaves;
        for (int i = 0; i < w.Main_CDS->quantidade(); ++i)
            chaves << w.Main_CDS->valorEm(i, w.Main_CDS->indiceCampo("SEQUENCIAL_RETORNO"))
                          .toLongLong();
        return chaves;
    }
    // An absent key gives indexOf -1, and the ASSERT then returns before the dataset is moved.
    void vaiPara(TF_ArquivoRetorno& w, qint64 chave) {
        const int i = listados(w).indexOf(chave);
        ASSERT_GE(i, 0) << chave;
        w.Main_CDS->vaiPara(i);
    }
};

}  // namespace

TEST_P(Registro, AberturaComEmpresaBancoPadraoEDataDoServidor) {
    TF_ArquivoRetorno w;
    EXPECT_EQ(w.windowTitle(), "Arquivo de Retorno");
    w.show();
    EXPECT_EQ(w.CodigoEmpresa(), 1);
    EXPECT_EQ(w.comboEmpresas->itemText(0), "< Todas >");
    EXPECT_EQ(w.comboEmpresas->currentText(), "(01) KORVA DEMONSTRAÇÃO LTDA");
    // "< Todas >" plus the two companies the user may see; a third one is used below as the
    // company that is not permitted.
    EXPECT_EQ(w.comboEmpresas->count(), 3);
    // The company's default bank, resolved by the search button.
    EXPECT_EQ(w.CodigoBanco(), 237);
    EXPECT_EQ(w.lblBanco->text(), "Bradesco");
    EXPECT_EQ(w.cxDataInicial->date(), agora().date());
    EXPECT_EQ(w.cxDataFinal->date(), agora().date());
    // The list starts empty until the first search.
    EXPECT_FALSE(w.Main_CDS->ativo());
    // No search has been made, so there is no row that could be excluded.
    EXPECT_FALSE(w.btnIgnorado->isEnabled());
    // One button does both jobs: btnIgnorado takes the caption of the hidden B_Exclui and,
    // depending on the lines of the return, either ignores or deletes it. The menu does likewise,
    // with Exclui2 visible in place of Exclui1 and holding the shortcut.
    EXPECT_TRUE(w.B_Exclui->isHidden());
    EXPECT_FALSE(w.btnIgnorado->isHidden());
    EXPECT_EQ(w.btnIgnorado->text(), "&Exclui");
    EXPECT_FALSE(w.Exclui1->isVisible());
    EXPECT_EQ(w.Exclui2->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Delete));
    EXPECT_EQ(w.btnExportaExcel->toolTip(), "Exportar");
    EXPECT_EQ(roteiro->caixas().size(), 0);
}

// Each seed differs from deHoje in what one filter looks at: the day, the company or the bank. A
// filter that stops working therefore lets a known key into the list.
TEST_P(Registro, PeriodoEFiltros) {
    const QDateTime hoje = agora();
    const qint64 deHoje = retorno(1, 237, hoje, 1);
    const qint64 deOntem = retorno(1, 237, hoje.addDays(-1), 1);
    const qint64 daFilial = retorno(2, 237, hoje, 2);
    const qint64 outroBanco = retorno(1, 1, hoje, 3);
    const qint64 naoPermitida = retorno(3, 237, hoje, 1);
    TF_ArquivoRetorno w;
    abre(w);

    // The final date before the initial one: the message, and the list stays as it was.
    w.cxDataInicial->setDate(hoje.date());
    w.cxDataFinal->setDate(hoje.date().addDays(-1));
    // The refusal must come before the list is reloaded: the rows found by abre are still there
    // afterwards.
    EXPECT_FALSE(w.B_LocalizaClick());
    EXPECT_EQ(roteiro->conta(mtErro, kPeriodo), 1);
    EXPECT_EQ(listados(w), QList<qint64>{deHoje});

    // The period is given in days around today, so 1 and 0 mean yesterday through today and find
    // both deHoje and deOntem.
    struct Caso {
        const char* nome;
        int empresa, banco, diasAntes, diasDepois;
        QList<qint64> esperados;
    } casos[] = {
        {"mesmo dia", 1, 237, 0, 0, {deHoje}},
        {"dois dias, mais recente primeiro", 1, 237, 1, 0, {deHoje, deOntem}},
        {"outro banco", 1, 1, 1, 0, {outroBanco}},
        {"filial", 2, 237, 0, 0, {daFilial}},
        {"< Todas >: as empresas permitidas", 0, 237, 0, 0, {daFilial, deHoje}},
    };
    for (const auto& c : casos) {
        w.SelecionaEmpresa(c.empresa);
        w.DefineBanco(c.banco);
        w.cxDataInicial->setDate(hoje.date().addDays(-c.diasAntes));
        w.cxDataFinal->setDate(hoje.date().addDays(c.diasDepois));
        ASSERT_TRUE(w.B_LocalizaClick()) << c.nome;
        QList<qint64> achados = listados(w);
        // The returns of the two companies share the same date and time, so their relative order
        // is not part of the check. Sorting by descending key puts daFilial, created later, ahead
        // of deHoje, as the expected list has it.
        if (c.empresa == 0) std::sort(achados.begin(), achados.end(), std::greater<>());
        EXPECT_EQ(achados, c.esperados) << c.nome;
        EXPECT_FALSE(achados.contains(naoPermitida)) << c.nome;
    }
}

TEST_P(Registro, SituacaoECoresDasLinhas) {
    const qint64 pendente = retorno(1, 237, agora(), 1);
    // The seeds lie a minute apart, which fixes the listing, newest first: pending in row 0,
    // processed in row 1, excluded in row 2.
    const qint64 processada = retorno(1, 237, agora().addSecs(-60), 1);
    log(processada, 1);
    const qint64 excluida = retorno(1, 237, agora().addSecs(-120), 1, 1);
    TF_ArquivoRetorno w;
    abre(w);
    ASSERT_EQ(listados(w), (QList<qint64>{pendente, processada, excluida}));
    // Keeps the focus on row 0, so that rows 1 and 2 can be checked in the colours of their state.
    w.Main_CDS->vaiPara(0);
    const int situacao = w.Main_DTS->colunaDoCampo("SITUACAO");
    struct Caso {
        int linha;
        const char* situacao;
        QColor texto;
    } casos[] = {
        {1, "Processada", Qt::black},
        {2, "Excluída", corTextoCinza()},
    };
    for (const auto& c : casos) {
        const QModelIndex i = w.Main_DTS->index(c.linha, situacao);
        EXPECT_EQ(i.data().toString(), c.situacao);
        EXPECT_EQ(i.data(Qt::ForegroundRole).value<QBrush>().color(), c.texto) << c.situacao;
        EXPECT_FALSE(i.data(Qt::BackgroundRole).isValid());
    }
    // The focused row: white on navy, whatever its state; the others by their state.
    const QModelIndex focada = w.Main_DTS->index(0, 0);
    EXPECT_EQ(w.Main_DTS->index(0, situacao).data().toString(), "Pendente");
    EXPECT_EQ(focada.data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::white));
    EXPECT_EQ(focada.data(Qt::BackgroundRole).value<QBrush>().color(), QColor(10, 36, 106));
    // With the focus moved to row 1, row 0 gives up the navy and shows the red of a pending
    // return.
    w.Main_CDS->vaiPara(1);
    EXPECT_EQ(w.Main_DTS->index(0, 0).data(Qt::ForegroundRole).value<QBrush>().color(),
              QColor(Qt::red));
    // Counts of the band "Registros".
    EXPECT_EQ(w.Main_DTS->headerData(4, Qt::Horizontal, Qt::DisplayRole).toString(), "Importados");
    // Headers and cells are addressed by fixed column numbers here, so inserting or moving a grid
    // column means changing these lines too.
    EXPECT_EQ(w.Main_DTS->headerData(6, Qt::Horizontal, Qt::DisplayRole).toString(), "Ignorado");
    EXPECT_EQ(w.Main_DTS->index(1, 4).data().toString(), "2");
    EXPECT_EQ(w.Bandas->bandas().value(1).titulo, "Registros");
}

// The cases build on each other: what one prepares stays in the database for the next. The pending
// return of company 2 is hidden from company 1, and the following two cases, which add nothing,
// must see that same return.
TEST_P(Registro, CaixaDeAtencao) {
    struct Caso {
        const char* nome;
        // Runs before the window is created; an empty body means the case reuses what earlier ones
        // left.
        std::function<void()> prepara;
        int empresa;
        bool visivel;
    } casos[] = {
        {"sem retornos", [] {}, 1, false},
        {"processado", [this] { log(retorno(1, 341, agora().addDays(-40), 5), 1); }, 1, false},
        {"ignorado", [this] { retorno(1, 341, agora().addDays(-40), 5, 1); }, 1, false},
        {"sem conta", [this] { retorno(1, 341, agora().addDays(-40), QVariant()); }, 1, false},
        {"pendente de outra empresa", [this] { retorno(2, 237, agora().addDays(-3), 2); }, 1,
         false},
        {"a outra empresa o vê", [] {}, 2, true},
        {"< Todas > também", [] {}, 0, true},
        {"pendente de outro banco e dia", [this] { retorno(1, 1, agora().addDays(-30), 3); }, 1,
         true},
    };
    // In the last case company 1 is warned of a return from another bank, thirty days old, so
    // neither the bank nor the period on screen limits the box. Processed or ignored returns and
    // those without an account do not raise it.
    for (const auto& c : casos) {
        c.prepara();
        TF_ArquivoRetorno w;
        w.show();
        w.SelecionaEmpresa(c.empresa);
        w.AtualizaAtencao();
        EXPECT_EQ(w.grpAtencao->isVisible(), c.visivel) << c.nome;
        EXPECT_EQ(w.btnVerAtencao->isVisible(), c.visivel) << c.nome;
        // The text is expected even while the box is hidden.
        EXPECT_EQ(w.lblAtencao->text(), "Exitem arquivos de retornos pendentes de processamento.");
    }
}

// With every line already excluded, the button marks the return as ignored instead of deleting it.
// Header, lines and log stay in the database.
TEST_P(Registro, RetornoComTodasAsLinhasIgnoradasFicaExcluida) {
    const qint64 r = retorno(1, 237, agora(), 1);
    linha(r, 1, 1);
    linha(r, 2, 1);
    log(r, 0);
    TF_ArquivoRetorno w;
    abre(w);
    vaiPara(w, r);
    // No keeps everything as it was.
    roteiro->responde(kRespostaNao);
    w.btnIgnorado->Click();
    EXPECT_EQ(um("SELECT EXCLUIDO FROM KORVA_FIN.RETORNO WHERE SEQUENCIAL_RETORNO = 9001").toInt(),
              0);
    // Drops the box recorded for the No, so that the count below sees the second click alone. No
    // answer is queued this time, and the script then confirms.
    roteiro->limpa();
    w.btnIgnorado->Click();
    ASSERT_EQ(roteiro->caixas().size(), 1);
    EXPECT_EQ(roteiro->caixas()[0].texto,
              "Deseja realmente Ignorar/Excluir esse Retorno?\r\n\r\nOBS: ESSE RETORNO SERÁ "
              "IGNORADO POR COMPLETO!");
    EXPECT_EQ(roteiro->caixas()[0].titulo, kTituloConfirmacao);
    EXPECT_EQ(um("SELECT EXCLUIDO FROM KORVA_FIN.RETORNO WHERE SEQUENCIAL_RETORNO = 9001").toInt(),
              1);
    // The log takes over the number of excluded lines, here both of them.
    EXPECT_EQ(
        um("SELECT EXCLUIDO FROM KORVA_FIN.LOG_RETORNO WHERE SEQUENCIAL_RETORNO = 9001").toInt(),
        2);
    // The return stays, now "Excluída", with its lines and the same row current.
    EXPECT_EQ(w.Main_CDS->valor("SEQUENCIAL_RETORNO").toLongLong(), r);
    EXPECT_EQ(w.Main_CDS->valor("SITUACAO").toString(), "Excluída");
    EXPECT_EQ(w.Main_CDS->valor("REGISTROS_EXCLUIDOS").toInt(), 2);
    EXPECT_EQ(um("SELECT COUNT(*) FROM KORVA_FIN.ARQUIVO_RETORNO WHERE SEQUENCIAL_RETORNO = 9001")
                  .toInt(),
              2);
    // And cannot be ignored again.
    roteiro->limpa();
    // The state is checked before the question: a warning comes up in place of the confirmation.
    w.btnIgnorado->Click();
    EXPECT_EQ(roteiro->conta(mtAdvertencia, "ATENÇÃO: Esse Retoro já esta Excluído/Ignorado!"), 1);
}

// The processed return also has a line that is not excluded, so both refusals would fit it; the
// expected message shows that being processed is tested first. In comLinhas one line is excluded
// and one is not, and that single remaining line is enough to refuse.
TEST_P(Registro, RegrasDeExclusaoNaOrdem) {
    const qint64 processado = retorno(1, 237, agora(), 1);
    linha(processado, 1, 0);
    log(processado, 1);
    const qint64 comLinhas = retorno(1, 237, agora().addSecs(-10), 1);
    linha(comLinhas, 1, 1);
    linha(comLinhas, 2, 0);
    TF_ArquivoRetorno w;
    abre(w);
    struct Caso {
        qint64 retorno;
        QString texto;
    } casos[] = {
        {processado, "ATENÇÃO: Não é possível excluir um retorno já processado!"},
        {comLinhas,
         "ATENÇÃO: Este retorno não poderá ser excluido enquanto possuir arquivo importado!\r\n"
         "Excluir os itens importados antes de prosseguir com a exclusão desta retorno."},
    };
    for (const auto& c : casos) {
        roteiro->limpa();
        vaiPara(w, c.retorno);
        w.btnIgnorado->Click();
        // Exactly one box means the refusal comes without a confirmation being asked.
        ASSERT_EQ(roteiro->caixas().size(), 1) << c.texto.toStdString();
        EXPECT_EQ(roteiro->caixas()[0].texto, c.texto);
        EXPECT_EQ(roteiro->caixas()[0].titulo, kTituloAdvertencia);
    }
    EXPECT_EQ(um("SELECT COUNT(*) FROM KORVA_FIN.RETORNO").toInt(), 2);
}

// A return that never had lines is really deleted, unlike one whose lines are all excluded.
TEST_P(Registro, RetornoSemLinhasExcluidoComSeusLogs) {
    const qint64 r = retorno(1, 237, agora(), 1);
    log(r, 0);
    const qint64 outro = retorno(1, 237, agora().addSecs(-5), 1);
    log(outro, 0);
    TF_ArquivoRetorno w;
    abre(w);
    vaiPara(w, r);
    // Serves the first click only. The second click finds no answer waiting, is confirmed by
    // default and deletes.
    roteiro->responde(kRespostaNao);
    w.btnIgnorado->Click();
    EXPECT_EQ(roteiro->conta(mtConfirmacao, "Deseja excluir registro?"), 1);
    EXPECT_EQ(listados(w).size(), 2);
    w.btnIgnorado->Click();
    EXPECT_EQ(listados(w), QList<qint64>{outro});
    EXPECT_EQ(um("SELECT COUNT(*) FROM KORVA_FIN.RETORNO WHERE SEQUENCIAL_RETORNO = 9001").toInt(),
              0);
    // The counts cover the whole table: the one row left in each belongs to the other return,
    // whose logs must survive.
    for (const char* t : {"LOG_RETORNO", "LOG_RETORNO_ERRO", "LOG_RETORNO_ITEM"})
        EXPECT_EQ(um(QString("SELECT COUNT(*) FROM KORVA_FIN.%1").arg(t)).toInt(), 1) << t;
}

// Ignoring has no right of its own: the button and the menu entry both follow the right to
// exclude, while altering stays available.
TEST_P(Registro, DireitoDeExcluirValeParaIgnorar) {
    retorno(1, 237, agora(), 1);
    for (int semDireito : {0, 1}) {
        // Set before the window is built, and a new window is made for each round.
        direitos(0, semDireito);
        TF_ArquivoRetorno w;
        abre(w);
        EXPECT_EQ(w.btnIgnorado->isEnabled(), !semDireito);
        EXPECT_EQ(w.Exclui2->isEnabled(), !semDireito);
        EXPECT_TRUE(w.B_Altera->isEnabled());
    }
}

TEST_P(Registro, NovoRetornoConfereEmpresaEBanco) {
    TF_ArquivoRetorno w;
    abre(w);
    // "< Todas >" is no company to register for.
    w.SelecionaEmpresa(0);
    w.B_Novo->Click();
    EXPECT_EQ(roteiro->conta(mtAdvertencia), 1);
    // The dataset must not be left inserting after the refusal, or the next attempt would start
    // from a half-made record.
    EXPECT_EQ(w.Main_CDS->estado(), ConjuntoDados::Estado::Navegando);

    roteiro->limpa();
    w.SelecionaEmpresa(1);
    w.DefineBanco(999);
    w.B_Novo->Click();
    ASSERT_EQ(roteiro->caixas().size(), 1);
    EXPECT_EQ(roteiro->caixas()[0].texto,
              "O Banco informado (999) não foi localizado !\r\n\r\nInforme um Banco válido para "
              "processar um novo retorno.");
    EXPECT_EQ(roteiro->caixas()[0].titulo, kTituloAdvertencia);
    EXPECT_EQ(w.Main_CDS->estado(), ConjuntoDados::Estado::Navegando);
    EXPECT_EQ(um("SELECT COUNT(*) FROM KORVA_FIN.RETORNO").toInt(), 0);
}

// The limit is inclusive in both directions: 10800 seconds of difference pass and 10801 do not. It
// needs neither database nor window, hence a plain TEST outside the fixture.
TEST(RelogioDoServidor, TresHorasParaCadaLado) {
    const QDateTime servidor(QDate(2025, 12, 15), QTime(12, 0, 0));
    struct Caso {
        qint64 segundos;  // local clock minus server clock
        bool abre;
    } casos[] = {{0, true},
                 {3 * 3600, true},
                 {-3 * 3600, true},
                 {3 * 3600 + 1, false},
                 {-3 * 3600 - 1, false}};
    for (const auto& c : casos)
        EXPECT_EQ(RelogiosCompativeis(servidor, servidor.addSecs(c.segundos)), c.abre)
            << c.segundos;
}

// Repeats the limits of the clock rule through the export, where a refusal shows up as a message
// and no window.
TEST_P(Registro, ExportacaoModalConfereORelogio) {
    const QString texto = "Data/hora do servidor é muito diferente do computador local.";
    struct Caso {
        qint64 segundos;
        bool abre;
    } casos[] = {
        {3 * 3600, true}, {-3 * 3600, true}, {3 * 3600 + 1, false}, {-3 * 3600 - 1, false}};
    for (const auto& c : casos) {
        // The replacement clock is computed from the server's time at each reading, so the
        // difference holds however long the test takes.
        roteiro->limpa();
        // The local clock is read right after the server's; a second of slack is plenty.
        DefineRelogioLocal([s = c.segundos] { return DataHoraServidor().addSecs(s); });
        bool abriu = false;
        // The callback is registered only where a window is expected; in the refused cases nothing
        // would come to use it.
        if (c.abre)
            teste::quandoModal<TF_ArquivoRetorno>([&](TF_ArquivoRetorno* w) {
                abriu = true;
                // The current window is known while the modal call runs and forgotten once it
                // returns.
                EXPECT_EQ(w, JanelaRetornoAtual());
                w->close();
            });
        Ex_F_ArquivoRetorno(nullptr, true);
        EXPECT_EQ(abriu, c.abre) << c.segundos;
        EXPECT_EQ(roteiro->conta(-1, texto), c.abre ? 0 : 1) << c.segundos;
        EXPECT_EQ(JanelaRetornoAtual(), nullptr);
    }
    // Modeless: no clock check; the window stays open after the call.
    DefineRelogioLocal([] { return DataHoraServidor().addDays(1); });
    roteiro->limpa();
    Ex_F_ArquivoRetorno(nullptr, false);
    ASSERT_NE(JanelaRetornoAtual(), nullptr);
    EXPECT_TRUE(JanelaRetornoAtual()->isVisible());
    EXPECT_FALSE(JanelaRetornoAtual()->isModal());
    EXPECT_EQ(roteiro->caixas().size(), 0);
    JanelaRetornoAtual()->close();
    // Closing only schedules the deletion, and no event loop is running here to carry it out.
    // Delivering the deferred deletes by hand destroys the window, so the pointer can be checked
    // right away.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(JanelaRetornoAtual(), nullptr);
    // The replaced clock is set through a free function and outlives this test, so it is taken out
    // again for those that follow.
    DefineRelogioLocal(nullptr);
}

INSTANCIA_BACKENDS(Registro);
