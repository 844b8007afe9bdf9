/*
 * Exercises the detail window of one bank return against a real database: which controls it
 * enables, how it resolves an account, how it marks and excludes lines, and how it imports and
 * processes a file. A test inserts its rows with the fixture's helpers, calls abre to show the
 * window over a dataset holding that one registry row, then drives buttons and handlers directly.
 * Message boxes go through roteiro and file choices through arquivos, so specific answers must be
 * queued before the click that needs them. Results are read from the widgets and again by SQL,
 * which shows whether a change was stored and not just displayed.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>

#include "forms/controles.h"
#include "forms/pesquisa.h"
#include "frame/conjunto_dados.h"
#include "frame/consulta.h"
#include "janelas_teste.h"
#include "retorno_ui/arquivo_retorno_detalhe.h"
#include "retorno/cadastro_retorno.h"
#include "retorno_ui/grade_retorno.h"

using namespace cobranca;

namespace {

// Compared whole with the text of the first box, so the line breaks and capitals have to match the
// window's message character for character.
const QString kReimportar =
    "Deseja realmente sobrepor os registros já carregados?\r\n\r\nOBS: TODOS OS REGISTROS DESSE "
    "RETORNO SERÃO APAGADOS!";

// The detail window over a return's registry row, shown without the registry window.
class Detalhe : public teste::JanelasTeste {
  protected:
    // Builds the dataset and the window anew for the given return. It has to stay void, because
    // gtest's ASSERT macros return from the function they are used in without a value.
    void abre(qint64 retorno) {
        registro = std::make_unique<ConjuntoDados>();
        AbreCadastroRetorno(*registro, retorno);
        // The window works on one registry row, so the dataset has to hold exactly the return
        // asked for; zero rows would mean that the return was not inserted first.
        ASSERT_EQ(registro->quantidade(), 1);
        janela = std::make_unique<TF_ArquivoRetornoDetalhe>();
        // Handed over before show(), since the tests read captions and enabled states straight
        // after abre, with no further call that would load them. The window gets a plain pointer;
        // the fixture keeps ownership.
        janela->CadastroRetorno = registro.get();
        janela->show();
    }
    // The window holds a plain pointer to the dataset, so it is destroyed first. The base teardown
    // runs last, when neither of the two is left.
    void TearDown() override {
        janela.reset();
        registro.reset();
        JanelasTeste::TearDown();
    }
    // Counts stored rows with no filter on EXCLUIDO, so a line that is merely flagged as excluded
    // still counts, while a deleted one does not.
    int linhasNoBanco(qint64 retorno) {
        return Consulta(
                   "SELECT COUNT(*) FROM KORVA_FIN.ARQUIVO_RETORNO WHERE SEQUENCIAL_RETORNO = :r")
            .bind("r", retorno)
            .valorUnico()
            .toInt();
    }
    // Declared before the window on purpose of lifetime: members are destroyed in reverse order,
    // so the window goes before the dataset it points to even without TearDown.
    std::unique_ptr<ConjuntoDados> registro;
    std::unique_ptr<TF_ArquivoRetornoDetalhe> janela;
};

}  // namespace

// A finished return can be looked at and exported but not changed. Being finished comes from
// either of two sources: a processed log row, or the ignored flag on the return with no log row at
// all.
TEST_P(Detalhe, RetornoProcessadoAbreSomenteLeitura) {
    struct Caso {
        const char* nome;
        bool linhas;
        bool processado;
        bool ignorado;
    } casos[] = {
        {"processado com linhas", true, true, false},
        {"processado sem linhas", false, true, false},
        {"ignorado", true, false, true},
    };
    for (const auto& c : casos) {
        // Drops the boxes of the previous case. Without it the third case, which expects 0 history
        // messages, would still count the one raised by the second.
        roteiro->limpa();
        const qint64 r = retorno(1, 237, agora(), 1, c.ignorado ? 1 : 0);
        if (c.linhas) linha(r, 1, c.ignorado ? 1 : 0);
        if (c.processado) log(r, 1);
        abre(r);
        EXPECT_FALSE(janela->B_ImportarArquivo->isEnabled()) << c.nome;
        EXPECT_FALSE(janela->B_Grava->isEnabled()) << c.nome;
        EXPECT_FALSE(janela->B_ProcessarRetorno->isEnabled()) << c.nome;
        EXPECT_FALSE(janela->btnExcluir->isEnabled()) << c.nome;
        EXPECT_FALSE(janela->Novo1->isEnabled()) << c.nome;
        EXPECT_FALSE(janela->Grava1->isEnabled()) << c.nome;
        EXPECT_TRUE(janela->DBEContaCorrente->isReadOnly()) << c.nome;
        // The details button follows the presence of lines, not the processed state: it is on for
        // the first and third case and off for the second.
        EXPECT_EQ(janela->btnDetalhes->isEnabled(), c.linhas) << c.nome;
        EXPECT_TRUE(janela->B_Sair->isEnabled()) << c.nome;
        EXPECT_TRUE(janela->btnExportar->isEnabled()) << c.nome;
        // The message needs a processed return that has no lines. Having no lines is not enough:
        // ContaDigitadaResolvida opens unprocessed returns without lines and expects no box from
        // opening them.
        EXPECT_EQ(roteiro->conta(mtInformacao,
                                 "Esse Retorno não possui Histórico de Importação de Arquivo! "),
                  c.linhas ? 0 : 1)
            << c.nome;
        janela->close();
    }
}

// The counterpart of the read-only test: no log row and no ignored flag, so importing, saving,
// processing and excluding are all offered.
TEST_P(Detalhe, RetornoPendenteAbreParaImportar) {
    const qint64 r = retorno(1, 237, agora(), 1);
    linha(r, 1, 0, {{"SEU_NUMERO", "0000000001000000000000001"}});
    abre(r);
    EXPECT_EQ(janela->windowTitle(), "Importação do Arquivo Retorno");
    EXPECT_TRUE(janela->B_ImportarArquivo->isEnabled());
    EXPECT_TRUE(janela->B_Grava->isEnabled());
    EXPECT_TRUE(janela->B_ProcessarRetorno->isEnabled());
    EXPECT_TRUE(janela->btnExcluir->isEnabled());
    EXPECT_FALSE(janela->B_Corrige->isEnabled());
    // An account and lines: the account stays as it is.
    EXPECT_EQ(janela->DBEContaCorrente->text(), "12345");
    EXPECT_TRUE(janela->DBEContaCorrente->isReadOnly());
    EXPECT_EQ(janela->Label6->text(), "BRADESCO COBRANÇA");
    // The index comes from the account's LAYOUT_RETORNO; CobreBemXDefineOLayoutPeloItem changes
    // that column and expects the same number here.
    EXPECT_EQ(janela->rgLayout.ItemIndex, 1);
    EXPECT_EQ(janela->DBText1->text(), "Bradesco");
    EXPECT_EQ(janela->pnlPaineis->currentWidget(), janela->pnlTitulos);
    EXPECT_TRUE(janela->pnlSelecao->isVisible());
    EXPECT_FALSE(janela->pnlEspecieCobranca->isVisible());
    EXPECT_EQ(roteiro->caixas().size(), 0);
    // The grid: every column of the return's lines, in order, with its caption.
    EXPECT_EQ(janela->dsRetorno->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(),
              "Excluir");
    EXPECT_EQ(janela->dsRetorno->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(),
              "Chave Título");
    EXPECT_EQ(janela->dsRetorno->index(0, 1).data().toString(), "1");
}

// An account is found either by its typed number, which has to be unique, or by the key picked in
// the search, which needs no number. A failed lookup leaves the return without an account.
TEST_P(Detalhe, ContaDigitadaResolvida) {
    // A second account of company 1 at Bradesco with the number 33333, twice.
    executa(
        "INSERT INTO KORVA_FIN.AGENCIA (SEQUENCIAL_AGENCIA, CODIGO_BANCO, CODIGO_AGENCIA, DIGITO) "
        "VALUES (90, 237, 4321, '0')");
    executa(
        "INSERT INTO KORVA_FIN.CONTA_CORRENTE (SEQUENCIAL_CONTA_CORRENTE, CODIGO_EMPRESA, "
        "SEQUENCIAL_AGENCIA, NUMERO_CONTA, DIGITO, NOME, ATIVA, LAYOUT_RETORNO) VALUES "
        "(91, 1, 90, 33333, '1', 'REPETIDA A', 'S', 1), (92, 1, 1, 33333, '2', 'REPETIDA B', 'S', "
        "1)");
    struct Caso {
        const char* numero;
        qint64 escolhida;  // picked through the search
        QString mensagem;
        qint64 conta;  // SEQUENCIAL_CONTA_CORRENTE stored, 0: none
        QString nome;
    } casos[] = {
        {"12345", 0, {}, 1, "BRADESCO COBRANÇA"},
        {"33333", 0, "Existe mais de uma conta com esse número, por favor, use a pesquisa.", 0, ""},
        {"99999", 0, "Não existe uma conta com esse número, por favor, verifique!", 0, ""},
        {"33333", 92, {}, 92, "REPETIDA B"},
        // The branch's account, only through the search.
        {"", 2, {}, 2, "BRADESCO FILIAL CAMPINAS"},
    };
    for (const auto& c : casos) {
        roteiro->limpa();
        // The return starts with a null account and no lines, which is what leaves the account
        // field open for typing.
        const qint64 r = retorno(1, 237, agora(), QVariant());
        abre(r);
        EXPECT_FALSE(janela->DBEContaCorrente->isReadOnly());
        janela->DBEContaCorrente->setText(c.numero);
        // Called directly because setting a QLineEdit's text from code emits no editingFinished,
        // as typing and leaving the field would.
        janela->ResolveConta(c.escolhida);
        if (c.mensagem.isEmpty()) {
            EXPECT_EQ(roteiro->caixas().size(), 0) << c.numero;
        } else {
            ASSERT_EQ(roteiro->caixas().size(), 1) << c.numero;
            EXPECT_EQ(roteiro->caixas()[0].texto, c.mensagem);
            EXPECT_EQ(roteiro->caixas()[0].titulo, "Atenção");
        }
        EXPECT_EQ(janela->Label6->text(), c.nome) << c.numero;
        // Read back by SQL without pressing the save button, so ResolveConta itself has to store
        // the account. NULL is mapped to 0, the table's mark for no account.
        const QVariant gravada =
            um(QString("SELECT SEQUENCIAL_CONTA_CORRENTE FROM KORVA_FIN.RETORNO "
                       "WHERE SEQUENCIAL_RETORNO = %1")
                   .arg(r));
        EXPECT_EQ(gravada.isNull() ? 0 : gravada.toLongLong(), c.conta) << c.numero;
        // Matches just the ambiguous case: startsWith is case-sensitive, and the message for an
        // unknown number begins with "Não existe".
        if (c.mensagem.startsWith("Existe")) {
            // The field is cleared for the search.
            EXPECT_EQ(janela->DBEContaCorrente->text(), "");
            EXPECT_TRUE(registro->valor("NUMERO_CONTA").isNull());
        }
        janela->close();
    }
}

// Exclusion works on the lines that are both ticked and visible under the filter. It is a flag on
// the row, not a DELETE, so five rows remain afterwards.
TEST_P(Detalhe, ExcluirComFiltroSoAsLinhasVisiveisMarcadas) {
    const qint64 r = retorno(1, 237, agora(), 1);
    const char* seus[] = {"A-1", "B-2", "A-3", "B-4", "A-5"};
    for (int i = 0; i < 5; ++i)
        linha(r, i + 1, 0, {{"SEU_NUMERO", seus[i]}, {"SELECIONA", i < 3 ? 1 : 0}});
    abre(r);
    janela->edtFiltro->setText("A-");
    ASSERT_EQ(janela->cdsRetorno.quantidade(), 3);
    roteiro->responde(kRespostaSim);
    janela->btnExcluirClick();
    ASSERT_EQ(roteiro->caixas().size(), 1);
    EXPECT_EQ(roteiro->caixas()[0].texto, "Deseja realmente excluir o registro selecionado?");
    EXPECT_EQ(roteiro->caixas()[0].titulo, ".:: Confirmação de Exclusão ::.");
    QStringList estado;
    Consulta q(QString("SELECT LINHA, EXCLUIDO, SELECIONA FROM KORVA_FIN.ARQUIVO_RETORNO "
                       "WHERE SEQUENCIAL_RETORNO = %1 ORDER BY LINHA")
                   .arg(r));
    while (q.proxima())
        estado << QString("%1:%2%3")
                      .arg(q.valor(0).toInt())
                      .arg(q.valor(1).toInt())
                      .arg(q.valor(2).toInt());
    // Lines 1 and 3 shown and ticked; 2 ticked but filtered out; 5 shown, not ticked.
    EXPECT_EQ(estado, (QStringList{"1:10", "2:01", "3:10", "4:00", "5:00"}));
    // Excluded lines stay, in grey; nothing ticked is left among the shown ones.
    const int coluna = janela->dsRetorno->colunaDoCampo("LINHA");
    janela->cdsRetorno.vaiPara(2);
    EXPECT_EQ(janela->dsRetorno->index(0, coluna).data(Qt::ForegroundRole).value<QBrush>().color(),
              corTextoCinza());
    roteiro->limpa();
    janela->btnExcluirClick();
    EXPECT_EQ(roteiro->conta(mtAdvertencia, "Nenhum registro selecionado para ser excluído!"), 1);
}

// Starts with one tick out of three so that inverting is visible in the sum: 1 becomes 2, then all
// gives 3 and none gives 0. The sum is taken from the table, so each click has to store its result
// at once.
TEST_P(Detalhe, SelecaoTodosNenhumInverte) {
    const qint64 r = retorno(1, 237, agora(), 1);
    for (int i = 1; i <= 3; ++i) linha(r, i, 0, {{"SELECIONA", i == 2 ? 1 : 0}});
    abre(r);
    auto marcadas = [&] {
        return um(QString("SELECT SUM(SELECIONA) FROM KORVA_FIN.ARQUIVO_RETORNO WHERE "
                          "SEQUENCIAL_RETORNO = %1")
                      .arg(r))
            .toInt();
    };
    janela->b_InverterSelecao->click();
    EXPECT_EQ(marcadas(), 2);
    janela->b_SelecionarTodos->click();
    EXPECT_EQ(marcadas(), 3);
    janela->b_DesmarcarTodos->click();
    EXPECT_EQ(marcadas(), 0);
    EXPECT_EQ(janela->b_SelecionarTodos->toolTip(), "Selecionar Todos");
    EXPECT_EQ(janela->b_InverterSelecao->toolTip(), "Inverter Seleção");
}

// Guards the order of a re-import: the existing lines may be deleted only once the new file has
// been accepted. A Yes to the overwrite question is not enough by itself.
TEST_P(Detalhe, ReimportarPerguntaEGuardaAsLinhasQuandoOArquivoERecusado) {
    const qint64 r = retorno(1, 237, agora(), 1);
    linha(r, 1);
    linha(r, 2);
    abre(r);
    // No: nothing changes, no file asked for.
    roteiro->responde(kRespostaNao);
    janela->B_ImportarArquivo->Click();
    ASSERT_GE(roteiro->caixas().size(), 1);
    EXPECT_EQ(roteiro->caixas()[0].texto, kReimportar);
    EXPECT_EQ(arquivos->pedidos().size(), 0);
    EXPECT_EQ(linhasNoBanco(r), 2);
    // Yes, then a file whose name the bank does not accept: the old lines stay, nothing is
    // offered for processing.
    roteiro->limpa();
    // The file exists and can be opened but is empty, and its name breaks the bank's pattern. The
    // expected warning is about the name, so that check has to come before anything is made of the
    // content.
    QFile f(pasta.filePath("XX151201.TXT"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    roteiro->responde(kRespostaSim);
    arquivos->responde(f.fileName());
    janela->B_ImportarArquivo->Click();
    ASSERT_EQ(arquivos->pedidos().size(), 1);
    EXPECT_EQ(arquivos->pedidos()[0].pasta, QDir::toNativeSeparators(pasta.path()));
    EXPECT_EQ(roteiro->conta(mtAdvertencia,
                             "Nome do arquivo fora do padrão para o Banco Bradesco.\rVerifique os "
                             "prefixos e extensões de retorno, cadastrados no Banco."),
              1);
    EXPECT_EQ(roteiro->conta(mtConfirmacao, "Deseja processar o retorno?"), 0);
    EXPECT_EQ(linhasNoBanco(r), 2);
    EXPECT_EQ(janela->cdsRetorno.quantidade(), 2);
    // A refused file leaves no trace: no log row is written for the attempt.
    EXPECT_EQ(um(QString("SELECT COUNT(*) FROM KORVA_FIN.LOG_RETORNO WHERE SEQUENCIAL_RETORNO = %1")
                     .arg(r))
                  .toInt(),
              0);
}

// An import that cannot start must give its own message and leave neither lines nor a log row. The
// updates of one case stay in force for the next ones, so the order of the table matters.
TEST_P(Detalhe, ImportadorComNomeErradoOuSemConta) {
    struct Caso {
        const char* nome;
        QString sqlBanco;
        QVariant conta;  // the return's account
        int tipo;
        QString mensagem;
    } casos[] = {
        {"nome com erro de digitação",
         "UPDATE KORVA_FIN.BANCO SET RETORNO_COBRANCA_ELETRONICA = "
         "'ex_importa_retorno_cobranca_bradesko' "
         "WHERE CODIGO_BANCO = 237",
         1, mtErro, "Não foi possível Importar os títulos do arquivo retorno!"},
        {"importador por conta, retorno sem conta",
         "UPDATE KORVA_FIN.CONTA_CORRENTE SET RETORNO_COBRANCA_ELETRONICA = "
         "'ex_importa_retorno_cobranca_bradesco' WHERE SEQUENCIAL_CONTA_CORRENTE = 2",
         QVariant(), mtErro, "Cota Corrente não informada! Por favor, verifique! "},
    };
    for (const auto& c : casos) {
        roteiro->limpa();
        executa(c.sqlBanco);
        const qint64 r = retorno(1, 237, agora(), c.conta);
        abre(r);
        arquivos->responde(demo());
        janela->B_ImportarArquivo->Click();
        EXPECT_EQ(roteiro->conta(c.tipo, c.mensagem), 1) << c.nome;
        EXPECT_EQ(linhasNoBanco(r), 0) << c.nome;
        EXPECT_EQ(
            um(QString("SELECT COUNT(*) FROM KORVA_FIN.LOG_RETORNO WHERE SEQUENCIAL_RETORNO = %1")
                   .arg(r))
                .toInt(),
            0)
            << c.nome;
        janela->close();
    }
    // Without the window's checks the importer asks for the account itself.
    roteiro->limpa();
    const qint64 r = retorno(1, 237, agora(), QVariant());
    abre(r);
    // Stands in for the file dialog: the path is set by hand and ImportaPeloNome is called
    // directly, which skips the button's checks. The refusal is then a warning, where the button
    // gives an error.
    janela->ArquivoImportado = demo();
    EXPECT_FALSE(janela->ImportaPeloNome());
    EXPECT_EQ(roteiro->conta(mtAdvertencia, "Por favor Informe uma Conta Corrente! "), 1);
}

// With UTILIZA_COBREBEMX set on the account, the import goes through the component. The layout
// item picks the layout name handed to it: item 1 gives "CNAB400", item 2 leaves it blank, and
// both cases expect the same seven lines.
TEST_P(Detalhe, CobreBemXDefineOLayoutPeloItem) {
    executa(
        "UPDATE KORVA_FIN.CONTA_CORRENTE SET UTILIZA_COBREBEMX = 1 WHERE SEQUENCIAL_CONTA_CORRENTE "
        "= 1");
    struct Caso {
        int layoutConta;
        QString layout;
    } casos[] = {{1, "CNAB400"}, {2, ""}};
    for (const auto& c : casos) {
        roteiro->limpa();
        executa(QString("UPDATE KORVA_FIN.CONTA_CORRENTE SET LAYOUT_RETORNO = %1 "
                        "WHERE SEQUENCIAL_CONTA_CORRENTE = 1")
                    .arg(c.layoutConta));
        const qint64 r = retorno(1, 237, agora(), 1);
        abre(r);
        EXPECT_TRUE(janela->pnlEspecieCobranca->isVisible());
        EXPECT_EQ(janela->utiliza_cobrebemx, 1);
        EXPECT_EQ(janela->rgLayout.ItemIndex, c.layoutConta);
        arquivos->responde(demo());
        // Answers are used up in the order they are queued, so OK has to come before the No that
        // leaves the return unprocessed.
        roteiro->responde(kRespostaOK);
        roteiro->responde(kRespostaNao);  // process now? no
        janela->B_ImportarArquivo->Click();
        // A fatal check, because the lines below dereference the component, and it exists only if
        // the import took this path.
        ASSERT_TRUE(janela->CobreBemX) << c.layoutConta;
        EXPECT_EQ(janela->CobreBemX->ArquivoRetorno.Layout, c.layout);
        // The component gets the bare file name, without its folder. Agency and account are passed
        // as number, hyphen and check digit.
        EXPECT_EQ(janela->CobreBemX->ArquivoRetorno.Arquivo, "CB151201.RET");
        EXPECT_EQ(janela->CobreBemX->CodigoAgencia, "1234-3");
        EXPECT_EQ(janela->CobreBemX->NumeroContaCorrente, "12345-5");
        EXPECT_EQ(
            roteiro->conta(mtInformacao, "Processo de Importação de títulos do Arquivo concluído!"),
            1);
        // The component's occurrences as lines: keys out of the control field, liquidations booked.
        ASSERT_EQ(linhasNoBanco(r), 7);
        Consulta q(
            QString("SELECT LINHA, SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_CONTA_CORRENTE, "
                    "CODIGO_OCORRENCIA, EXECUTA_MOV_BANCARIO, VALOR_DESPESA, MOTIVO_REJEICAO "
                    "FROM KORVA_FIN.ARQUIVO_RETORNO WHERE SEQUENCIAL_RETORNO = %1 ORDER BY LINHA")
                .arg(r));
        QStringList linhas;
        while (q.proxima())
            linhas << QString("%1 t%2 c%3 o%4 m%5 d%6 %7")
                          .arg(q.valor(0).toInt())
                          .arg(q.valor(1).toLongLong())
                          .arg(q.valor(2).toLongLong())
                          .arg(q.valor(3).toInt())
                          .arg(q.valor(4).toInt())
                          .arg(q.valor(5).toDouble())
                          .arg(q.valor(6).toString());
        EXPECT_EQ(linhas.value(0), "1 t1 c1 o2 m0 d0 Ocorrência aceita");
        EXPECT_EQ(linhas.value(3), "4 t4 c1 o6 m1 d1.95 ");
        EXPECT_EQ(linhas.value(6), "7 t7 c1 o3 m0 d0 Nosso número inválido, Carteira inválida");
        EXPECT_EQ(
            um(QString("SELECT REGISTROS FROM KORVA_FIN.LOG_RETORNO WHERE SEQUENCIAL_RETORNO = %1")
                   .arg(r))
                .toInt(),
            7);
        janela->close();
    }
}

// gtest pairs TEST_P bodies with a suite's instantiations when it registers the tests at start-up,
// so the position of this line does not leave out the tests that follow it.
INSTANCIA_BACKENDS(Detalhe);

// The full path through one click: import, the question, processing, and the window locking
// itself. No answer is queued, so the script's default reply carries it through.
TEST_P(Detalhe, ImportaEProcessaPelaJanela) {
    const qint64 r = retorno(1, 237, agora(), 1);
    abre(r);
    arquivos->responde(demo());
    // Every question answered Yes: process at once, and the run's own questions.
    janela->B_ImportarArquivo->Click();
    EXPECT_EQ(roteiro->conta(mtConfirmacao, "Deseja processar o retorno?"), 1);
    EXPECT_EQ(janela->processou, 1);
    // MAX gives 1 as soon as one log row of the return is marked as processed, however many rows
    // there are.
    EXPECT_EQ(
        um(QString(
               "SELECT MAX(PROCESSADO) FROM KORVA_FIN.LOG_RETORNO WHERE SEQUENCIAL_RETORNO = %1")
               .arg(r))
            .toInt(),
        1);
    EXPECT_FALSE(janela->B_ProcessarRetorno->isEnabled());
    EXPECT_FALSE(janela->btnExcluir->isEnabled());
    // Read from the dataset the fixture handed over, so the window has to bring the caller's
    // registry row up to date as well as the database.
    EXPECT_EQ(registro->valor("SITUACAO").toString(), "Processada");
    EXPECT_EQ(janela->cdsRetorno.quantidade(), 7);
    // The file was renamed: the window names it as it now is.
    const QFileInfo importado(demo());
    // completeBaseName drops just the last suffix, so CB151201.RET is expected as CB151201.BAK in
    // the same folder.
    EXPECT_EQ(janela->DBText2->text(),
              importado.dir().filePath(importado.completeBaseName() + ".BAK"));
    EXPECT_TRUE(QFileInfo::exists(janela->DBText2->text()));
}

// Colour and correction button follow different things: the colour belongs to the row painted, the
// button to the current record.
TEST_P(Detalhe, Itau16VermelhoAteOProcessamento) {
    const qint64 r = retorno(1, 341, agora(), 5);
    linha(r, 1, 0,
          {{"CODIGO_OCORRENCIA", 16},
           {"SEQUENCIAL_CONTA_CORRENTE", 5},
           {"MOTIVO_REJEICAO", "TÍTULO NÃO REGISTRADO NO SISTEMA - CARTEIRA 109"}});
    linha(r, 2, 0, {{"CODIGO_OCORRENCIA", 6}, {"SEQUENCIAL_CONTA_CORRENTE", 5}});
    abre(r);
    // The current record is the line with occurrence 6 while row 0, with occurrence 16, is asked
    // for its colour. Reading the current record by mistake would look at the wrong occurrence.
    janela->cdsRetorno.vaiPara(1);
    EXPECT_TRUE(janela->dsRetorno->index(0, 1).data(Qt::ForegroundRole).value<QBrush>().color() ==
                Qt::red);
    // The correction is offered on that line only.
    EXPECT_FALSE(janela->B_Corrige->isEnabled());
    janela->cdsRetorno.vaiPara(0);
    EXPECT_TRUE(janela->B_Corrige->isEnabled());
    janela->cdsRetorno.vaiPara(1);
    // Setting the flag is enough: the model works out the colour when it is asked, so the same row
    // turns black without a reload.
    janela->processou = 1;
    EXPECT_TRUE(janela->dsRetorno->index(0, 1).data(Qt::ForegroundRole).value<QBrush>().color() ==
                Qt::black);
}

// The account's TIPO_REMESSA picks the panel: PM and PA show the service panel and hide the
// selection bar, QM does the opposite. The service dataset holds the three lines in either case.
TEST_P(Detalhe, PainelDoServicoPeloTipoDeRemessa) {
    struct Caso {
        const char* tipo;
        bool servico;
    } casos[] = {{"QM", false}, {"PM", true}, {"PA", true}};
    for (const auto& c : casos) {
        executa(QString("UPDATE KORVA_FIN.CONTA_CORRENTE SET TIPO_REMESSA = '%1' "
                        "WHERE SEQUENCIAL_CONTA_CORRENTE = 1")
                    .arg(c.tipo));
        const qint64 r = retorno(1, 237, agora(), 1);
        for (int i = 1; i <= 3; ++i) linha(r, i);
        abre(r);
        EXPECT_EQ(janela->pnlPaineis->currentWidget() == janela->PNL_RetornoPlugBoleto, c.servico)
            << c.tipo;
        EXPECT_EQ(janela->pnlSelecao->isVisible(), !c.servico) << c.tipo;
        EXPECT_EQ(janela->CDS_RetornoPlugBoleto.quantidade(), 3);
        janela->close();
    }
    // The web-service lines marked are removed through key list 22.
    janela->B_MarcarTodosPlugBoleto->click();
    // Unticks the second of three marked records, so two are removed and one remains. These rows
    // are really deleted, unlike the EXCLUIDO flag used by the other grid.
    janela->CDS_RetornoPlugBoleto.defineValorEm(
        1, janela->CDS_RetornoPlugBoleto.indiceCampo("SELECIONA_EXCLUI"), 0);
    janela->B_ExcluirRegistroPlugBoleto->click();
    EXPECT_EQ(roteiro->conta(mtConfirmacao, "Deseja remover o(s) registro(s) selecionado(s) ?"), 1);
    // The literal is the key of the loop's third return, whose variable is out of scope here.
    EXPECT_EQ(linhasNoBanco(9003), 1);
    EXPECT_EQ(janela->CDS_RetornoPlugBoleto.quantidade(), 1);
}

// The first import of an Itaú return: the error row of an instruction rejected for a title
// the bank does not know is in the window's error grid at once.
TEST_P(Detalhe, ItauPrimeiraImportacaoMostraALinhaDeErro) {
    // Builds one record of 400 blanks and writes fields over it. coloca takes positions counted
    // from 1, hence de - 1, and replaces as many characters as it writes, so the length holds: six
    // characters at 395 end exactly at 400.
    auto detalhe = [](const char* ocorrencia, const char* motivos, const char* linha) {
        QString r(400, u' ');
        auto coloca = [&r](int de, const QString& texto) { r.replace(de - 1, texto.size(), texto); };
        coloca(1, "1");
        coloca(18, "005702345699");
        coloca(38, "0000000005000000000000001");
        coloca(109, ocorrencia);
        coloca(111, "151225");
        coloca(378, motivos);
        coloca(395, linha);
        return r;
    };
    // Header and trailer are padded to the same width: 19 + 381 and 7 + 393 both give 400. The two
    // details share occurrence and title field and differ in reason and sequence number, yet just
    // one error row is expected.
    const QStringList linhas{"02RETORNO01COBRANCA" + QString(381, u' '),
                             detalhe("16", "21", "000002"), detalhe("16", "22", "000003"),
                             "9201341" + QString(393, u' ')};
    const QString caminho = pasta.filePath("CN151225.RET");
    {
        // The inner block closes the file, and so flushes it, before the import reads it. toLatin1
        // gives one byte per character, which keeps the record width in bytes.
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        for (const QString& l : linhas) f.write(l.toLatin1() + "\r\n");
    }
    const qint64 r = retorno(1, 341, agora(), 5);
    abre(r);
    roteiro->respondeConfirmacoes(kRespostaNao);  // not processed now
    arquivos->responde(caminho);
    janela->B_ImportarArquivo->Click();
    EXPECT_EQ(linhasNoBanco(r), 2);
    // Taken from the grid's model, not by SQL, so the window has to load its error rows after the
    // import without being reopened.
    QAbstractItemModel* erros = janela->grdErros->model();
    ASSERT_EQ(erros->rowCount(), 1);
    EXPECT_EQ(erros->index(0, 0).data().toInt(), 2);
    EXPECT_EQ(erros->index(0, 1).data().toString(),
              "Instrução Rejeitada! Verifique se ela foi registrada no Banco e em caso "
              "afirmativo, corrija antes de Processar! ");
    // Error rows are tied to the log entry, not to the return, hence the join. It also shows that
    // an import writes its log row even when processing is declined.
    EXPECT_EQ(um(QString("SELECT COUNT(*) FROM KORVA_FIN.LOG_RETORNO_ERRO E "
                         "JOIN KORVA_FIN.LOG_RETORNO L ON L.ID_LOG_RETORNO = E.ID_LOG_RETORNO "
                         "WHERE L.SEQUENCIAL_RETORNO = %1")
                     .arg(r))
                  .toInt(),
              1);
}
