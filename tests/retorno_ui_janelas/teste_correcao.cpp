// Line corrections of a return (title of a line, Itaú rejection, audit), the title detail and the
// pending returns: driven headless, every dialog answered from the test.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSet>

#include "forms/pesquisa.h"
#include "frame/conjunto_dados.h"
#include "frame/consulta.h"
#include "janelas_teste.h"
#include "retorno/cadastro_retorno.h"
#include "retorno_ui/arquivo_retorno.h"
#include "retorno_ui/arquivo_retorno_atencao.h"
#include "retorno_ui/arquivo_retorno_detalhe.h"
#include "retorno_ui/arquivo_retorno_detalhe_titulo.h"
#include "retorno_ui/correcao_retorno.h"

using namespace cobranca;

namespace {

// It has 39 characters with the final blank, which leaves 11 for the opening quote and the file
// name in a 50-character observation.
const QString kPrefixoAuditoria = "Alterou registro de retorno do arquivo ";

// Answers the title search dialog while it lives: records the keys it offers and what the
// dialog showed, then picks the row of the key chosen (0: cancels). Stopped with the case,
// so a search that must not open cannot be answered by a later one.
class RespostaPesquisa {
  public:
    // The search runs modally and blocks its caller, so the answer comes from a timer that polls
    // every 10 ms. The object must therefore be created before the call that may open the search.
    explicit RespostaPesquisa(qint64 escolhida) {
        relogio_.setInterval(10);
        // The slot captures this, and the timer is a member: it ends with the object, so the slot
        // cannot run on a dead one.
        QObject::connect(&relogio_, &QTimer::timeout, [this, escolhida] {
            auto* d = qobject_cast<TF_PesquisaGlobal7*>(QApplication::activeModalWidget());
            // Nothing to answer yet, or another dialog is in front: wait for the next tick.
            if (!d || !d->isVisible()) return;
            // Stopped before the dialog is touched, so events handled while it closes cannot
            // answer twice.
            relogio_.stop();
            abriu = true;
            coluna = d->ComboBox1->currentText();
            operador = d->ComboBox2->currentText();
            ConjuntoDados& c = *d->cdsPesquisa;
            for (int i = 0; i < c.quantidade(); ++i) {
                // Column 0 holds the title key and column 2 the amount as displayed.
                const qint64 k = c.valorEm(i, 0).toLongLong();
                chaves << k;
                valores.insert(k, c.valorEm(i, 2).toString());
            }
            for (int i = 0; i < c.quantidade(); ++i)
                if (escolhida != 0 && c.valorEm(i, 0).toLongLong() == escolhida) {
                    // OK takes the current row, so the cursor moves first.
                    c.vaiPara(i);
                    d->B_OK->Click();
                    return;
                }
            // Reached for 0 and also when the key is not on offer; without it the blocked caller
            // would not return.
            d->reject();
        });
        relogio_.start();
    }
    // Stays false when no search appeared, which is how the tests prove that one was refused.
    bool abriu = false;
    QString coluna;
    QString operador;
    QList<qint64> chaves;
    QMap<qint64, QString> valores;

  private:
    QTimer relogio_;
};

// Holds one detail window and the registry row it works on. The window keeps a plain pointer to
// that dataset, so the dataset has to outlive it wherever either is replaced.
class Correcao : public teste::JanelasTeste {
  protected:
    void abre(qint64 retorno) {
        // The old window goes before the dataset it points to is replaced.
        janela.reset();
        registro = std::make_unique<ConjuntoDados>();
        AbreCadastroRetorno(*registro, retorno);
        ASSERT_EQ(registro->quantidade(), 1);
        janela = std::make_unique<TF_ArquivoRetornoDetalhe>();
        // Ownership stays with the fixture; the window must know its return before it is shown.
        janela->CadastroRetorno = registro.get();
        janela->show();
    }
    void TearDown() override {
        // Window, then dataset, then the database beneath them.
        janela.reset();
        registro.reset();
        JanelasTeste::TearDown();
    }
    // A pending Bradesco return of company 1 with one line the import found no title for.
    qint64 retornoSemTitulo(const QVariant& chaveTitulo = QVariant()) {
        const qint64 r = retorno(1, 237, agora(), 1);
        log(r, 0, "/dados/retornos/bradesco/CB151201.RET");
        linha(r, 7, 0, {{"SEQUENCIAL_TITULO_RECEBER", chaveTitulo}});
        return r;
    }
    // Reads the table and not the window's dataset, so it shows what was really saved. It suits
    // returns of a single line.
    QVariant chaveDaLinha(qint64 retorno) {
        return um(QString("SELECT SEQUENCIAL_TITULO_RECEBER FROM KORVA_FIN.ARQUIVO_RETORNO "
                          "WHERE SEQUENCIAL_RETORNO = %1")
                      .arg(retorno));
    }
    int auditorias() { return um("SELECT COUNT(*) FROM KORVA.LOG_KORVA").toInt(); }
    // Built from the current row at each call, so it has to be asked for again after the cursor
    // moves.
    QModelIndex celulaChave() {
        return janela->dsRetorno->index(
            janela->cdsRetorno.posicao(),
            janela->dsRetorno->colunaDoCampo("SEQUENCIAL_TITULO_RECEBER"));
    }
    // An Itaú return with one line of occurrence 16.
    qint64 retornoItau(int ocorrencia, const QString& motivo) {
        // The return and its line both need account 5; the line would otherwise keep the default
        // account 1.
        const qint64 r = retorno(1, 341, agora(), 5);
        linha(r, 1, 0,
              {{"CODIGO_OCORRENCIA", ocorrencia},
               {"SEQUENCIAL_CONTA_CORRENTE", 5},
               {"DESCRICAO_OCORRENCIA", "INSTRUÇÃO REJEITADA"},
               {"MOTIVO_REJEICAO", motivo}});
        return r;
    }

    // Declared before janela, so it is destroyed after it.
    std::unique_ptr<ConjuntoDados> registro;
    std::unique_ptr<TF_ArquivoRetornoDetalhe> janela;
};

// Renders a window headless into <build>/screens/<Class>.png.
void fotografa(QWidget& w, const QString& classe) {
    // Lets pending layout and paint events run before the window is captured.
    QApplication::processEvents();
    const QPixmap foto = w.grab();
    ASSERT_FALSE(foto.isNull()) << classe.toStdString();
    const QImage imagem = foto.toImage();
    // Samples every fifth pixel in both directions; more than 8 distinct colours rules out a blank
    // window.
    QSet<QRgb> cores;
    for (int y = 0; y < imagem.height(); y += 5)
        for (int x = 0; x < imagem.width(); x += 5) cores.insert(imagem.pixel(x, y));
    EXPECT_GT(cores.size(), 8) << classe.toStdString();
    const QString pasta = QStringLiteral(COBRANCA_BUILD_DIR) + "/screens";
    // mkpath also succeeds when the folder is already there.
    ASSERT_TRUE(QDir().mkpath(pasta));
    EXPECT_TRUE(foto.save(pasta + "/" + classe + ".png", "PNG")) << classe.toStdString();
}

}  // namespace

// The same rule is checked in three places: PodeAlterarTitulo, the search itself and the editable
// flag of the key cell.
TEST_P(Correcao, PesquisaDeTituloSoQuandoPermitida) {
    // A title number made of blanks counts as no number. The last three cases each break one
    // condition while the others hold.
    struct Caso {
        const char* nome;
        const char* numeroTitulo;
        bool processado;
        int semAlteracao;  // NO_UPDATE of the user
        bool abre;
    } casos[] = {
        {"linha sem título", nullptr, false, 0, true},
        {"número em branco", "  ", false, 0, true},
        {"linha com número de título", "001003-1", false, 0, false},
        {"retorno processado", nullptr, true, 0, false},
        {"usuário sem direito de alterar", nullptr, false, 1, false},
    };
    for (const auto& c : casos) {
        // Set before the window opens, since the window reads the rights for itself.
        direitos(0, 0, c.semAlteracao);
        const qint64 r = retorno(1, 237, agora(), 1);
        // The key is null in every case, so only the title number, the log and the rights vary.
        linha(r, 1, 0,
              {{"SEQUENCIAL_TITULO_RECEBER", QVariant()},
               {"NUMERO_TITULO", c.numeroTitulo ? QVariant(c.numeroTitulo) : QVariant()}});
        if (c.processado) log(r, 1);
        abre(r);
        EXPECT_EQ(janela->PodeAlterarTitulo(), c.abre) << c.nome;
        {
            // Cancels if the search opens. The block ends its timer before the next case begins.
            RespostaPesquisa resposta(0);
            janela->PesquisaTitulo();
            EXPECT_EQ(resposta.abriu, c.abre) << c.nome;
            if (resposta.abriu) {
                // Word search: "Contendo" on the title number.
                EXPECT_EQ(resposta.coluna.toUpper(), QString("N° Titulo").toUpper());
                EXPECT_EQ(resposta.operador, "Contendo");
            }
        }
        // Cancelled, or never asked: the line is as imported.
        EXPECT_TRUE(chaveDaLinha(r).isNull()) << c.nome;
        // The typed key follows the same rule.
        EXPECT_EQ(janela->dsRetorno->flags(celulaChave()).testFlag(Qt::ItemIsEditable), c.abre)
            << c.nome;
        janela->close();
    }
    // Five cases with cancelled or refused searches leave no audit row.
    EXPECT_EQ(auditorias(), 0);
}

TEST_P(Correcao, PesquisaOfereceOsTitulosEmAbertoDaEmpresaNoBanco) {
    // Title 100 is Banco do Brasil's, with Bradesco as its correspondent.
    executa(
        "UPDATE KORVA_FIN.TITULO_RECEBER SET BANCO_CORRESPONDENTE = 237 "
        "WHERE SEQUENCIAL_TITULO_RECEBER = 100");
    const qint64 r = retornoSemTitulo();
    abre(r);
    // Picks title 3 once the search is open and its rows are recorded.
    RespostaPesquisa resposta(3);
    janela->PesquisaTitulo();
    ASSERT_TRUE(resposta.abriu);
    // Company 1 at Bradesco, open: 1-80, 291-300 and the sample remittance's 4100-4109, in key
    // order; the branch's titles 81-90, the settled 301-305 and the other banks' are not offered.
    QList<qint64> esperadas;
    // The list adds up to 101 keys: 80, then title 100 through its correspondent bank, then 10 and
    // 10.
    for (qint64 k = 1; k <= 80; ++k) esperadas << k;
    esperadas << 100;
    for (qint64 k = 291; k <= 300; ++k) esperadas << k;
    for (qint64 k = 4100; k <= 4109; ++k) esperadas << k;
    // Comparing the lists checks the order as well as the content.
    EXPECT_EQ(resposta.chaves, esperadas);
    // 5000 + 104729 cents and 5000 + 3 * 104729 % 495000 cents.
    EXPECT_EQ(resposta.valores.value(1), "R$ 1.097,29");
    // Neither product reaches the modulus: 3 * 104729 is 314187, and with 5000 it makes 319187
    // cents.
    EXPECT_EQ(resposta.valores.value(3), "R$ 3.191,87");

    // The key chosen is the line's, kept at once, and audited with the old and new keys.
    EXPECT_EQ(janela->cdsRetorno.valor("SEQUENCIAL_TITULO_RECEBER").toLongLong(), 3);
    // Read from the table, with no save command given after the choice.
    EXPECT_EQ(chaveDaLinha(r).toLongLong(), 3);
    ASSERT_EQ(auditorias(), 1);
    Consulta q("SELECT FORM, ACTION, OBSERVACAO, USUARIO, DATA FROM KORVA.LOG_KORVA");
    ASSERT_TRUE(q.proxima());
    EXPECT_EQ(q.valor(0).toString(), "F_ArquivoRetornoDetalhe");
    EXPECT_EQ(q.valor(1).toString(), "update");
    // Cut to 50: the prefix, the quote, and the first 10 characters of the path.
    EXPECT_EQ(q.valor(2).toString(), kPrefixoAuditoria + "\"/dados/ret");
    // 39 characters of prefix, 1 quote and 10 of the path.
    EXPECT_EQ(q.valor(2).toString().size(), 50);
    EXPECT_FALSE(q.valor(3).toString().isEmpty());
    EXPECT_FALSE(q.valor(4).isNull());
    // The whole text, before the cut.
    EXPECT_EQ(TextoAuditoriaTitulo("CB.RET", 7, QVariant(), 3),
              kPrefixoAuditoria + "\"CB.RET\": Linha(7), chave Tit. Antiga(), chave Tit. Nova(3)");

    // The same title again: nothing to audit.
    {
        // The line now has title 3 and the search still opens, but choosing the key it already has
        // writes no audit.
        RespostaPesquisa outra(3);
        janela->PesquisaTitulo();
        EXPECT_TRUE(outra.abriu);
    }
    EXPECT_EQ(auditorias(), 1);
    EXPECT_EQ(chaveDaLinha(r).toLongLong(), 3);
}

TEST_P(Correcao, F3EBotaoDaColunaAbremAPesquisa) {
    const qint64 r = retornoSemTitulo();
    abre(r);
    // The action is found by its shortcut, as the view offers it, and not by a name.
    QAction* f3 = nullptr;
    for (QAction* a : janela->DtvRetorno->actions())
        if (a->shortcut() == QKeySequence(Qt::Key_F3)) f3 = a;
    ASSERT_NE(f3, nullptr);
    const int linha = janela->cdsRetorno.posicao();
    // F3 searches only in "Chave Título".
    janela->DtvRetorno->setCurrentIndex(
        janela->dsRetorno->index(linha, janela->dsRetorno->colunaDoCampo("SEU_NUMERO")));
    {
        // Would pick title 4 if the search opened by mistake, so a wrong opening would also show
        // in the stored key.
        RespostaPesquisa resposta(4);
        f3->trigger();
        EXPECT_FALSE(resposta.abriu);
    }
    janela->DtvRetorno->setCurrentIndex(celulaChave());
    {
        // A new responder with a fresh flag; the same action must now open the search.
        RespostaPesquisa resposta(4);
        f3->trigger();
        EXPECT_TRUE(resposta.abriu);
    }
    EXPECT_EQ(chaveDaLinha(r).toLongLong(), 4);
    // The button inside the cell's editor: the typed text is dropped, the search decides.
    QWidget* editor = janela->DtvRetorno->itemDelegate()->createEditor(
        janela->DtvRetorno->viewport(), QStyleOptionViewItem(), celulaChave());
    // The cell's editor is expected to be a line edit with one action, the search button.
    auto* campo = qobject_cast<QLineEdit*>(editor);
    ASSERT_NE(campo, nullptr);
    ASSERT_EQ(campo->actions().size(), 1);
    // Title 81 is not among those offered, so it would be refused if this text were still used.
    campo->setText("81");
    {
        RespostaPesquisa resposta(6);
        campo->actions().first()->trigger();
        // The search may open only after the trigger has returned, so events are run until it is
        // seen, for at most 20 rounds.
        for (int i = 0; i < 20 && !resposta.abriu; ++i) QApplication::processEvents();
        EXPECT_TRUE(resposta.abriu);
    }
    EXPECT_EQ(chaveDaLinha(r).toLongLong(), 6);
    // The editor was created here and not by the view, so the test deletes it while the window is
    // still alive.
    delete editor;
    // One for title 4 and one for title 6; the F3 in the other column left nothing.
    EXPECT_EQ(auditorias(), 2);
}

TEST_P(Correcao, ChaveDigitadaSoEntreOsTitulosDaPesquisa) {
    // The whole message is compared, with the typed text in place of %1, even when that text is
    // not a number.
    const QString recusa =
        "O título %1 não está entre os títulos em aberto desta empresa no "
        "banco 237.\r\nEscolha o título pela pesquisa (F3).";
    // The cases run in order on one line: each starts from the key left by the one before, which
    // is what makes the second 7 a repeat.
    struct Caso {
        const char* digitada;
        bool aceita;
        const char* motivo;
    } casos[] = {
        {"81", false, "título da filial: outra empresa"},
        {"301", false, "título já baixado"},
        {"150", false, "título do Itaú"},
        {"999999", false, "título que não existe"},
        {"12x", false, "não é uma chave"},
        {"7", true, "título em aberto da empresa no banco"},
        {"7", true, "a mesma chave outra vez"},
    };
    // Starts with key 0 instead of null, the other form of a line without a title.
    const qint64 r = retornoSemTitulo(0);
    abre(r);
    for (const auto& c : casos) {
        // Message boxes are counted per case, so those of the previous case are cleared.
        roteiro->limpa();
        const int antes = auditorias();
        const QVariant anterior = chaveDaLinha(r);
        // setData with EditRole is the route a typed value takes from the grid.
        EXPECT_EQ(janela->dsRetorno->setData(celulaChave(), QString(c.digitada), Qt::EditRole),
                  c.aceita)
            << c.motivo;
        if (c.aceita) {
            EXPECT_EQ(chaveDaLinha(r).toLongLong(), QString(c.digitada).toLongLong()) << c.motivo;
            EXPECT_EQ(roteiro->caixas().size(), 0) << c.motivo;
        } else {
            // A refusal must leave both the table and the window's row as they were.
            EXPECT_EQ(chaveDaLinha(r), anterior) << c.motivo;
            EXPECT_EQ(janela->cdsRetorno.valor("SEQUENCIAL_TITULO_RECEBER").toLongLong(),
                      anterior.toLongLong())
                << c.motivo;
            EXPECT_EQ(roteiro->conta(mtAdvertencia, recusa.arg(c.digitada)), 1) << c.motivo;
        }
        // Only a real change is audited: the first 7 replaces 0 and adds one row, the second finds
        // 7 already there and adds none.
        EXPECT_EQ(auditorias() - antes, c.aceita && anterior.toLongLong() != 7 ? 1 : 0) << c.motivo;
    }
    // The one row comes from the first accepted 7, which is why a single value can be read.
    EXPECT_EQ(um("SELECT OBSERVACAO FROM KORVA.LOG_KORVA").toString(),
              kPrefixoAuditoria + "\"/dados/ret");
}

// Title 4 of the demo: document 1002, instalment 1, 5000 + 4 * 104729 % 495000 cents, due 30
// days after its issue on 05/11/2025; settled at its exact value in the demo's Bradesco file.
TEST_P(Correcao, ChaveCorrigidaLevaOsDadosDoTituloAteOProcessamento) {
    // The demo's file, with the detail of title 4 (line 5) carrying neither its key nor a bank
    // number of the ledger: the import finds no title for it.
    QFile demo(pasta.filePath("CB151201.RET"));
    ASSERT_TRUE(demo.open(QIODevice::ReadOnly));
    // Splitting at the line feed leaves any carriage return at the end of its record, so joining
    // gives back the same line ends.
    QList<QByteArray> registros = demo.readAll().split('\n');
    demo.close();
    QByteArray& detalhe = registros[4];
    // Confirms that this is the detail of title 4 before it is altered; position 47 from 0 is
    // column 48.
    ASSERT_EQ(detalhe.mid(47, 15), "000000000000004");
    // Each replacement is as long as what it replaces, 15, 12 and 20 characters, so later columns
    // do not move.
    detalhe.replace(47, 15, QByteArray(15, '0'));          // 48-62: title key
    detalhe.replace(70, 12, "000009999999");               // 71-82: nosso número
    detalhe.replace(126, 20, "00000000000009999999");      // 127-146: nosso número again
    const QString arquivo = pasta.filePath("CB151299.RET");
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(registros.join('\n'));
    // Closed before the import opens it, so the content is complete on disk.
    f.close();

    const qint64 r = retorno(1, 237, agora(), 1);
    abre(r);
    // The answers are consumed in the order the click asks for them: the file, the OK, then No to
    // processing.
    arquivos->responde(arquivo);
    roteiro->responde(kRespostaOK);
    roteiro->responde(kRespostaNao);  // not processed yet
    janela->B_ImportarArquivo->Click();
    // The line is looked up by its LINHA value, so the test does not depend on the order of the
    // rows.
    int posicao = -1;
    for (int i = 0; i < janela->cdsRetorno.quantidade(); ++i)
        if (janela->cdsRetorno.valorEm(i, janela->cdsRetorno.indiceCampo("LINHA")).toInt() == 5)
            posicao = i;
    ASSERT_GE(posicao, 0);
    // celulaChave and the title commands work on the current row.
    janela->cdsRetorno.vaiPara(posicao);
    // 4 * 104729 is 418916, below the modulus; with 5000 it makes 423916 cents, or 4239.16.
    const double valor = (5000 + 4 * 104729 % 495000) / 100.0;
    // What the import left: no title, no number, nothing split, the remark.
    EXPECT_EQ(janela->cdsRetorno.valor("SEQUENCIAL_TITULO_RECEBER").toLongLong(), 0);
    EXPECT_TRUE(janela->cdsRetorno.valor("NUMERO_TITULO").toString().isEmpty());
    // The amount paid is in the file, but the gross value stays 0 until a title is known.
    EXPECT_DOUBLE_EQ(janela->cdsRetorno.valor("VALOR_PAGO").toDouble(), valor);
    EXPECT_DOUBLE_EQ(janela->cdsRetorno.valor("VALOR_BRUTO").toDouble(), 0);
    EXPECT_EQ(janela->cdsRetorno.valor("OBS_IMPORTACAO").toString(),
              QString::fromUtf8("Chave Tít(0) não encontrado!"));

    // The clerk types the key into "Chave Título", as in the grid.
    ASSERT_TRUE(janela->PodeAlterarTitulo());
    ASSERT_TRUE(janela->dsRetorno->setData(celulaChave(), QString("4"), Qt::EditRole));
    // Reads back the saved line, since processing works from the table.
    Consulta linha(QString("SELECT SEQUENCIAL_TITULO_RECEBER, NUMERO_TITULO, VALOR_TITULO, "
                           "VALOR_PAGO, VALOR_BRUTO, VALOR_DESCONTO, VALOR_ACRESCIMO, "
                           "OBS_IMPORTACAO, DATA_VENCIMENTO, CODIGO_TIPO_BAIXA "
                           "FROM KORVA_FIN.ARQUIVO_RETORNO WHERE SEQUENCIAL_RETORNO = %1 "
                           "AND LINHA = 5")
                       .arg(r));
    ASSERT_TRUE(linha.proxima());
    EXPECT_EQ(linha.valor(0).toLongLong(), 4);
    EXPECT_EQ(linha.valor(1).toString(), "001002-1");
    EXPECT_DOUBLE_EQ(linha.valor(2).toDouble(), valor);
    EXPECT_DOUBLE_EQ(linha.valor(3).toDouble(), valor);
    // Paid exactly, so the gross value equals the title's and neither discount nor increase is
    // left over.
    EXPECT_DOUBLE_EQ(linha.valor(4).toDouble(), valor);
    EXPECT_DOUBLE_EQ(linha.valor(5).toDouble(), 0);
    EXPECT_DOUBLE_EQ(linha.valor(6).toDouble(), 0);
    // The import's remark about the missing title gives way to the one for a corrected title.
    EXPECT_EQ(linha.valor(7).toString(), kObsTituloCorrigido);
    EXPECT_EQ(linha.valor(8).toDate(), QDate(2025, 11, 5).addDays(30));
    EXPECT_FALSE(linha.valor(9).isNull());
    // A title chosen here may be chosen again.
    EXPECT_TRUE(janela->PodeAlterarTitulo());
    janela->resize(1180, 640);
    // Taken here, while the line shows the correction and is not yet processed.
    fotografa(*janela, "TF_ArquivoRetornoDetalhe_correcao");

    // Processed: the receipt and the bank movement of title 4 carry its amounts and number.
    roteiro->respondeConfirmacoes(kRespostaSim);
    janela->B_ProcessarRetorno->Click();
    // The return may have several log rows, so the maximum tells whether one of them is processed.
    EXPECT_EQ(um(QString("SELECT MAX(PROCESSADO) FROM KORVA_FIN.LOG_RETORNO "
                         "WHERE SEQUENCIAL_RETORNO = %1").arg(r)).toInt(), 1);
    // The join returns a row only if the receipt is linked to a bank movement.
    Consulta recebimento(
        "SELECT R.VALOR_BRUTO, R.VALOR_LIQUIDO, M.DOCUMENTO, M.VALOR "
        "FROM KORVA_FIN.RECEBIMENTO_TITULO R JOIN KORVA_FIN.MOVIMENTO_BANCARIO M "
        "ON M.SEQUENCIAL_MOVIMENTO_BANCARIO = R.SEQUENCIAL_MOVIMENTO_BANCARIO "
        "WHERE R.SEQUENCIAL_TITULO_RECEBER = 4");
    ASSERT_TRUE(recebimento.proxima());
    EXPECT_DOUBLE_EQ(recebimento.valor(0).toDouble(), valor);
    EXPECT_DOUBLE_EQ(recebimento.valor(1).toDouble(), valor);
    EXPECT_EQ(recebimento.valor(2).toString(), "001002-1");
    // A second row would mean that the title was received twice.
    EXPECT_FALSE(recebimento.proxima());
    // A settlement date closes the chain: key typed, line completed, title settled.
    EXPECT_FALSE(
        um("SELECT DATA_BAIXA FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 4")
            .isNull());
}

// The flag works in reverse: 0 turns the audit on, 1 turns it off, and a missing configuration
// counts as off.
TEST_P(Correcao, AuditoriaLigadaSoComZero) {
    struct Caso {
        const char* nome;
        const char* sql;
        bool grava;
    } casos[] = {
        {"ligada", "UPDATE KORVA.CONFIG_KORVA SET ATIVA_LOG_AUDITORIA = 0", true},
        {"desligada com 1", "UPDATE KORVA.CONFIG_KORVA SET ATIVA_LOG_AUDITORIA = 1", false},
        {"sem configuração", "DELETE FROM KORVA.CONFIG_KORVA", false},
    };
    // Each text gets one more letter after these 60, far beyond the cut at 50, so a stored value
    // of 50 x proves the cut.
    const QString longo = QString(60, u'x');
    for (const auto& c : casos) {
        executa(c.sql);
        // Emptied for each case, so the count below belongs to that case.
        executa("DELETE FROM KORVA.LOG_KORVA");
        // The result tells whether a row was written, and being switched off is reported as false.
        EXPECT_EQ(GravaLogAuditoria(longo + "J", longo + "A", longo + "T"), c.grava) << c.nome;
        ASSERT_EQ(auditorias(), c.grava ? 1 : 0) << c.nome;
        if (c.grava) {
            EXPECT_EQ(um("SELECT FORM FROM KORVA.LOG_KORVA").toString(), QString(50, u'x'));
            EXPECT_EQ(um("SELECT ACTION FROM KORVA.LOG_KORVA").toString(), QString(50, u'x'));
            EXPECT_EQ(um("SELECT OBSERVACAO FROM KORVA.LOG_KORVA").toString(), QString(50, u'x'));
        }
    }
    // Audit off: the title still changes.
    executa("INSERT INTO KORVA.CONFIG_KORVA (EMPRESA_PADRAO, ATIVA_LOG_AUDITORIA) VALUES (1, 1)");
    const qint64 r = retornoSemTitulo();
    abre(r);
    EXPECT_TRUE(janela->DefineChaveTitulo("12"));
    EXPECT_EQ(chaveDaLinha(r).toLongLong(), 12);
    EXPECT_EQ(auditorias(), 0);
}

TEST_P(Correcao, FalhaDaAuditoriaNaoImpedeACorrecao) {
    // Kept in a variable until the end of the test, so the audit table is absent for every call
    // below.
    const teste::TabelaAusente semAuditoria(servidor, "KORVA", "LOG_KORVA");
    EXPECT_FALSE(GravaLogAuditoria("F_ArquivoRetornoDetalhe", "update", "texto"));
    const qint64 r = retornoSemTitulo();
    abre(r);
    EXPECT_TRUE(janela->DefineChaveTitulo("12"));
    EXPECT_EQ(chaveDaLinha(r).toLongLong(), 12);
    // The failed audit is silent: the user sees no box and the correction stands.
    EXPECT_EQ(roteiro->caixas().size(), 0);
}

TEST_P(Correcao, CorrecaoItauHabilitadaPelaRegra) {
    // Longer than the text used in the next test, so the rule must accept words after the fixed
    // part.
    const QString motivo = "TÍTULO NÃO REGISTRADO NO SISTEMA - CARTEIRA 109";
    // The first case meets every condition, and each of the others breaks just one. The unaccented
    // reason is refused, so accents count.
    struct Caso {
        const char* nome;
        int banco;
        int ocorrencia;
        QString motivo;
        bool processado;
        int semAlteracao;
        bool habilitado;
    } casos[] = {
        {"Itaú 16 não registrado", 341, 16, motivo, false, 0, true},
        {"outro banco", 237, 16, motivo, false, 0, false},
        {"outra ocorrência", 341, 6, motivo, false, 0, false},
        {"outro motivo", 341, 16, "TITULO NAO REGISTRADO NO SISTEMA", false, 0, false},
        {"processado", 341, 16, motivo, true, 0, false},
        {"sem direito de alterar", 341, 16, motivo, false, 1, false},
    };
    for (const auto& c : casos) {
        direitos(0, 0, c.semAlteracao);
        // The account follows the bank: 5 for Itaú, 1 for Bradesco.
        const qint64 r = retorno(1, c.banco, agora(), c.banco == 341 ? 5 : 1);
        linha(r, 1, 0, {{"CODIGO_OCORRENCIA", 6}});
        linha(r, 2, 0, {{"CODIGO_OCORRENCIA", c.ocorrencia}, {"MOTIVO_REJEICAO", c.motivo}});
        if (c.processado) log(r, 1);
        abre(r);
        // At start-up the first line is current; then as the line changes.
        EXPECT_FALSE(janela->B_Corrige->isEnabled()) << c.nome;
        // Moving the cursor is enough to have the button evaluated again.
        janela->cdsRetorno.vaiPara(1);
        EXPECT_EQ(janela->B_Corrige->isEnabled(), c.habilitado) << c.nome;
        // Pressed anyway: nothing happens where it is not offered.
        janela->B_CorrigeClick();
        // The handler was called directly, past the disabled button, so it has to check the rule
        // itself. Only the enabled case turns 16 into 12.
        EXPECT_EQ(um(QString("SELECT CODIGO_OCORRENCIA FROM KORVA_FIN.ARQUIVO_RETORNO "
                             "WHERE SEQUENCIAL_RETORNO = %1 AND LINHA = 2")
                         .arg(r))
                      .toInt(),
                  c.habilitado ? 12 : c.ocorrencia)
            << c.nome;
        janela->close();
    }
    // Offered on the line at start-up too.
    direitos(0, 0, 0);
    // This return has a single line, which is current from the start.
    abre(retornoItau(16, motivo));
    EXPECT_TRUE(janela->B_Corrige->isEnabled());
}

TEST_P(Correcao, CorrecaoItauViraOcorrencia12) {
    // The reason without any suffix qualifies as well.
    const qint64 r = retornoItau(16, "TÍTULO NÃO REGISTRADO NO SISTEMA");
    abre(r);
    ASSERT_TRUE(janela->B_Corrige->isEnabled());
    EXPECT_EQ(janela->B_Corrige->toolTip(), "Corrige Retorno");
    janela->B_Corrige->click();
    Consulta q(QString("SELECT CODIGO_OCORRENCIA, DESCRICAO_OCORRENCIA, MOTIVO_REJEICAO FROM "
                       "KORVA_FIN.ARQUIVO_RETORNO WHERE SEQUENCIAL_RETORNO = %1")
                   .arg(r));
    ASSERT_TRUE(q.proxima());
    EXPECT_EQ(q.valor(0).toInt(), 12);
    // Itaú's 12 is the ledger's instruction 29 in the demo.
    EXPECT_EQ(q.valor(1).toString(), "ABATIMENTO CONCEDIDO");
    // The bank's reason is kept; only the code and its description change.
    EXPECT_EQ(q.valor(2).toString(), QString("TÍTULO NÃO REGISTRADO NO SISTEMA"));
    // With occurrence 12 the line no longer meets the rule, so it cannot be corrected twice.
    EXPECT_FALSE(janela->B_Corrige->isEnabled());
    // Without the bank's mapping the description is empty.
    janela->close();
    executa(
        "DELETE FROM KORVA_FIN.INSTRUCAO_BANCO WHERE CODIGO_BANCO = 341 AND "
        "CODIGO_INSTRUCAO = 12");
    // A second return is used because the first one is already corrected.
    const qint64 s = retornoItau(16, "TÍTULO NÃO REGISTRADO NO SISTEMA");
    abre(s);
    janela->B_CorrigeClick();
    EXPECT_EQ(um(QString("SELECT CODIGO_OCORRENCIA FROM KORVA_FIN.ARQUIVO_RETORNO "
                         "WHERE SEQUENCIAL_RETORNO = %1")
                     .arg(s))
                  .toInt(),
              12);
    // COALESCE lets a null and an empty description pass alike.
    EXPECT_EQ(um(QString("SELECT COALESCE(DESCRICAO_OCORRENCIA, '') FROM "
                         "KORVA_FIN.ARQUIVO_RETORNO WHERE SEQUENCIAL_RETORNO = %1")
                     .arg(s))
                  .toString(),
              "");
}

// Without the right to update, each way to change the key is tried and refused: the cell's flag,
// setData, DefineChaveTitulo and the search.
TEST_P(Correcao, UsuarioSemDireitoDeAlterarNaoCorrigeLinhas) {
    direitos(0, 0, 1);
    const qint64 r = retornoSemTitulo();
    abre(r);
    EXPECT_TRUE(janela->NO_Update);
    EXPECT_FALSE(janela->PodeAlterarTitulo());
    EXPECT_FALSE(janela->dsRetorno->flags(celulaChave()).testFlag(Qt::ItemIsEditable));
    // Called without regard to the flag, so setData must refuse by itself.
    EXPECT_FALSE(janela->dsRetorno->setData(celulaChave(), QString("7"), Qt::EditRole));
    EXPECT_FALSE(janela->DefineChaveTitulo("7"));
    {
        // Title 7 is a valid choice for this return, so only the missing right can stop it.
        RespostaPesquisa resposta(7);
        janela->PesquisaTitulo();
        EXPECT_FALSE(resposta.abriu);
    }
    EXPECT_TRUE(chaveDaLinha(r).isNull());
    EXPECT_EQ(auditorias(), 0);
    // The other commands stay as they were: the title can still be looked at.
    EXPECT_TRUE(janela->btnDetalhes->isEnabled());
    EXPECT_TRUE(janela->B_ProcessarRetorno->isEnabled());
}

TEST_P(Correcao, DetalheDoTitulo) {
    // For title 5 the product 523645 passes 495000 once and leaves 28645; with 5000 that is 33645
    // cents, shown as 336,45. The customer is 1002 % 40 + 1 = 3, and 60 days after 05/11/2025 is
    // 04/01/2026.
    struct Caso {
        const char* nome;
        QVariant chave;
        QString aviso;
        QStringList campos;  // nº, original due date, due date, value, name, trade name
    } casos[] = {
        // Title 5: document 1002, instalment 2, issued 05/11/2025 and due 60 days later,
        // 5000 + 5 * 104729 % 495000 cents, customer 1002 % 40 + 1.
        {"título da empresa",
         5,
         "",
         {"001002-2", "04/01/2026", "04/01/2026", "336,45", "PADARIA SÃO JOÃO LTDA",
          "PADARIA SÃO"}},
        {"linha sem título",
         0,
         "Esta linha do retorno não possui título.",
         {"", "", "", "", "", ""}},
        {"linha sem chave",
         QVariant(),
         "Esta linha do retorno não possui título.",
         {"", "", "", "", "", ""}},
        {"título de outra empresa",
         81,
         "Título 81 não encontrado na empresa do retorno.",
         {"", "", "", "", "", ""}},
    };
    for (const auto& c : casos) {
        const qint64 r = retorno(1, 237, agora(), 1);
        linha(r, 1, 0, {{"SEQUENCIAL_TITULO_RECEBER", c.chave}});
        abre(r);
        // Without this flag a window that did not open would pass, as the checks inside the
        // callback would not run.
        bool abriu = false;
        // Registered before the click, which blocks until the modal window closes.
        teste::quandoModal<TF_ArquivoRetornoDetalheTitulo>([&](TF_ArquivoRetornoDetalheTitulo* d) {
            abriu = true;
            EXPECT_EQ(d->windowTitle(), "Detalhes do Título");
            EXPECT_EQ(d->lblAviso->isVisible(), !c.aviso.isEmpty()) << c.nome;
            EXPECT_EQ(d->lblAviso->text(), c.aviso) << c.nome;
            // The six texts are compared as one list, in the order of campos.
            const QStringList vistos{
                d->DBEditNumeroTitulo->text(), d->DBEditVencimentoOriginal->text(),
                d->DBEditVencimento->text(),   d->DBEditValor->text(),
                d->DBEditRazaoSocial->text(),  d->DBEditNomeFantasia->text()};
            EXPECT_EQ(vistos, c.campos) << c.nome;
            EXPECT_TRUE(d->DBEditValor->isReadOnly());
            EXPECT_EQ(d->grpCliente->title(), "Cliente");
            // Closes the window from inside, so that the click below can return.
            d->B_Sair->Click();
        });
        janela->btnDetalhes->click();
        EXPECT_TRUE(abriu) << c.nome;
        janela->close();
    }
    // A double click on a line opens it too.
    bool abriu = false;
    teste::quandoModal<TF_ArquivoRetornoDetalheTitulo>([&](TF_ArquivoRetornoDetalheTitulo* d) {
        abriu = true;
        d->close();
    });
    // The loop closed the last window, so it is shown again. Its line has title 81, and the double
    // click opens the detail even so.
    janela->show();
    // The signal is emitted directly, so no mouse position or scrolling is involved.
    Q_EMIT janela->DtvRetorno->doubleClicked(janela->dsRetorno->index(0, 1));
    EXPECT_TRUE(abriu);
}

TEST_P(Correcao, PendentesDaEmpresa) {
    const QDateTime hoje = agora();
    // Only the date is kept for the later checks; the return itself is at 09:30 of that day.
    const QDate tresDias = hoje.date().addDays(-3);
    // Company 1: a pending Itaú return three days ago, a pending Bradesco one today, a
    // processed one, an ignored one and one without an account.
    const qint64 itau = retorno(1, 341, QDateTime(tresDias, QTime(9, 30)), 5);
    const qint64 bradesco = retorno(1, 237, hoje, 1);
    // Processed, so it must not be listed.
    log(retorno(1, 237, hoje.addDays(-1), 1), 1);
    // The last argument sets EXCLUIDO, the ignored mark.
    retorno(1, 237, hoje.addDays(-2), 1, 1);
    retorno(1, 237, hoje.addDays(-4), QVariant());

    TF_ArquivoRetorno w;
    w.show();
    // Asserted so that the move to bank 341 at the end is a real change.
    ASSERT_EQ(w.CodigoEmpresa(), 1);
    ASSERT_EQ(w.CodigoBanco(), 237);
    ASSERT_TRUE(w.btnVerAtencao->isVisible());

    // Company 2 has none: an empty list.
    w.SelecionaEmpresa(2);
    {
        TF_ArquivoRetornoAtencao vazia(w, &w);
        vazia.show();
        // An empty list still has to be an open query, which a count of 0 alone would not show.
        EXPECT_TRUE(vazia.Main_CDS->ativo());
        EXPECT_EQ(vazia.Main_CDS->quantidade(), 0);
        vazia.close();
    }
    w.SelecionaEmpresa(1);

    bool abriu = false;
    // Queued before the button is clicked; the checks run while the list is open.
    teste::quandoModal<TF_ArquivoRetornoAtencao>([&](TF_ArquivoRetornoAtencao* a) {
        abriu = true;
        EXPECT_EQ(a->windowTitle(), "Arquivo de Retorno Atenção");
        QStringList titulos;
        for (int c = 0; c < a->Main_DTS->columnCount(); ++c)
            titulos << a->Main_DTS->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        EXPECT_EQ(titulos,
                  (QStringList{"Banco", "Nome Banco", "Número Conta", "Número Retorno", "Data"}));
        // Oldest first; only the pending returns with an account.
        ASSERT_EQ(a->Main_CDS->quantidade(), 2);
        QStringList linhas;
        for (int i = 0; i < a->Main_DTS->rowCount(); ++i) {
            QStringList celulas;
            for (int c = 0; c < a->Main_DTS->columnCount(); ++c)
                celulas << a->Main_DTS->index(i, c).data().toString();
            // Each row becomes one text such as 237|Bradesco|12345|key|date, so a failure shows
            // the whole row.
            linhas << celulas.join('|');
        }
        EXPECT_EQ(
            linhas,
            (QStringList{
                QString("341|Itaú|23456|%1|%2").arg(itau).arg(tresDias.toString("dd/MM/yyyy")),
                QString("237|Bradesco|12345|%1|%2")
                    .arg(bradesco)
                    .arg(hoje.date().toString("dd/MM/yyyy"))}));
        // The cursor is put on the oldest return, the Itaú one, before the signal is sent.
        a->Main_CDS->vaiPara(0);
        Q_EMIT a->Main_Grid->doubleClicked(a->Main_DTS->index(0, 0));
        // Choosing a return closes the list without another command.
        EXPECT_FALSE(a->isVisible());
    });
    w.btnVerAtencao->click();
    EXPECT_TRUE(abriu);
    // The registry moved to Itaú on that day, and lists the return.
    EXPECT_EQ(w.CodigoBanco(), 341);
    EXPECT_EQ(w.lblBanco->text(), "Itaú");
    // Both ends of the period become the day of the return, which leaves it alone in the list
    // below.
    EXPECT_EQ(w.cxDataInicial->date(), tresDias);
    EXPECT_EQ(w.cxDataFinal->date(), tresDias);
    ASSERT_EQ(w.Main_CDS->quantidade(), 1);
    EXPECT_EQ(w.Main_CDS->valor("SEQUENCIAL_RETORNO").toLongLong(), itau);
}

// Opens the two secondary windows with realistic rows and saves a picture of each.
TEST_P(Correcao, Telas) {
    const QDateTime hoje = agora();
    // Four pending returns of three banks, each on an account of its own bank.
    retorno(1, 341, hoje.addDays(-6).addSecs(-3600), 5);
    retorno(1, 1, hoje.addDays(-3), 3);
    retorno(1, 237, hoje.addDays(-1), 1);
    retorno(1, 237, hoje, 1);
    TF_ArquivoRetorno w;
    w.show();
    {
        TF_ArquivoRetornoAtencao a(w, &w);
        a.show();
        // Content is checked before the picture, so an empty list is not photographed.
        ASSERT_EQ(a.Main_CDS->quantidade(), 4);
        // Puts the current row away from the first one for the picture.
        a.Main_CDS->vaiPara(1);
        fotografa(a, "TF_ArquivoRetornoAtencao");
        a.close();
    }
    // Opened directly with the title key and the company, with no return behind it.
    TF_ArquivoRetornoDetalheTitulo t(5, 1, &w);
    t.show();
    ASSERT_EQ(t.DBEditNumeroTitulo->text(), "001002-2");
    fotografa(t, "TF_ArquivoRetornoDetalheTitulo");
    t.close();
}

// Gives the Correcao tests their parameter, one run per database backend.
INSTANCIA_BACKENDS(Correcao);
