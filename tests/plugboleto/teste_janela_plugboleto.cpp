// The return detail window of a web-service account: upload from "Importar Arquivo" and
// retrieval from "Consultar", with every box answered by script.
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPixmap>
#include <QSet>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>

#include "forms/controles.h"
#include "forms/dialogo_arquivo.h"
#include "frame/conjunto_dados.h"
#include "plugboleto_teste.h"
#include "retorno/cadastro_retorno.h"
#include "comum/modal.h"
#include "retorno_ui/arquivo_retorno.h"
#include "retorno_ui/arquivo_retorno_detalhe.h"
#include "comum/foto.h"

using namespace cobranca;

namespace {

const QString kSobrepor = QString::fromUtf8(
    "Deseja realmente sobrepor os registros já carregados?\r\n\r\nOBS: TODOS OS REGISTROS DESSE "
    "RETORNO SERÃO APAGADOS!");
const QString kConcluido =
    QString::fromUtf8("Processo de Consulta de títulos no Plug Boleto concluído!");

class JanelaServico : public teste::PlugBoletoTeste {
  protected:
    void SetUp() override {
        PlugBoletoTeste::SetUp();
        arquivos = std::make_unique<RoteiroArquivos>();
    }
    void TearDown() override {
        janela.reset();
        registro.reset();
        arquivos.reset();
        PlugBoletoTeste::TearDown();
    }
    void abre(qint64 retorno) {
        registro = std::make_unique<ConjuntoDados>();
        AbreCadastroRetorno(*registro, retorno);
        ASSERT_EQ(registro->quantidade(), 1);
        janela = std::make_unique<TF_ArquivoRetornoDetalhe>();
        janela->CadastroRetorno = registro.get();
        janela->show();
        ASSERT_EQ(janela->pnlPaineis->currentWidget(), janela->PNL_RetornoPlugBoleto);
    }
    int erros() const { return static_cast<int>(roteiro->conta(mtErro)); }

    std::unique_ptr<RoteiroArquivos> arquivos;
    std::unique_ptr<ConjuntoDados> registro;
    std::unique_ptr<TF_ArquivoRetornoDetalhe> janela;
};

using teste::fotografa;

// The error list under the service's grid: its rows as "line|message".
QStringList errosDaGrade(const TF_ArquivoRetornoDetalhe& j) {
    QStringList r;
    const QAbstractItemModel* m = j.grdErrosPlugBoleto->model();
    for (int i = 0; i < m->rowCount(); ++i)
        r << m->index(i, 0).data().toString() + "|" + m->index(i, 1).data().toString();
    return r;
}

}  // namespace

// As the clerk did it: the registry just opened (no search yet), "Novo", the service's account,
// "Importar Arquivo", then "Consultar" and "Grava". The window stays on its return throughout.
TEST_P(JanelaServico, EnvioPeloCadastroEDepoisConsultar) {
    TF_ArquivoRetorno cadastro;
    cadastro.show();
    ASSERT_EQ(cadastro.CodigoBanco(), 237);
    ASSERT_FALSE(cadastro.Main_CDS->ativo());
    // The filters list another day: the new return is not among what they select.
    cadastro.cxDataInicial->setDate(QDate(2020, 1, 1));
    cadastro.cxDataFinal->setDate(QDate(2020, 1, 1));
    qint64 novo = 0;
    bool abriu = false;
    teste::quandoModal<TF_ArquivoRetornoDetalhe>([&](TF_ArquivoRetornoDetalhe* d) {
        abriu = true;
        d->DBEContaCorrente->setText("770700");
        Q_EMIT d->DBEContaCorrente->editingFinished();
        ASSERT_EQ(d->pnlPaineis->currentWidget(), d->PNL_RetornoPlugBoleto);
        novo = d->SequencialRetorno();
        arquivos->responde(pasta.filePath("CB151201.RET"));
        d->B_ImportarArquivo->Click();
        EXPECT_EQ(erros(), 0);
        EXPECT_EQ(d->DBEContaCorrente->text(), "770700");
        EXPECT_EQ(d->SequencialRetorno(), novo);
        EXPECT_EQ(cadastro.Main_CDS->valor("TOKEN_RETORNO_PLUGBOLETO").toString(), "PROTO-0001");
        ASSERT_TRUE(d->B_ConsultaRetornoPlugBoleto->isEnabled());
        ASSERT_TRUE(servico.roteiro("demo"));
        d->B_ConsultaRetornoPlugBoleto->click();
        EXPECT_EQ(roteiro->conta(mtAdvertencia, QString::fromUtf8(
                                                    "Arquivo de Retorno não foi Importado, "
                                                    "Verifique!")),
                  0);
        EXPECT_EQ(roteiro->conta(mtInformacao, kConcluido), 1);
        EXPECT_EQ(d->CDS_RetornoPlugBoleto.quantidade(), 3);
        EXPECT_EQ(d->SequencialRetorno(), novo);
        d->resize(1180, 640);
        fotografa(*d, "TF_ArquivoRetornoDetalhe_servico");
        d->B_Grava->Click();
    });
    cadastro.B_Novo->Click();
    ASSERT_TRUE(abriu);
    ASSERT_GT(novo, 0);
    // Back in the registry, on the return just saved.
    ASSERT_TRUE(cadastro.Main_CDS->ativo());
    ASSERT_EQ(cadastro.Main_CDS->quantidade(), 1);
    EXPECT_EQ(cadastro.Main_CDS->valor("SEQUENCIAL_RETORNO").toLongLong(), novo);
    EXPECT_EQ(um("SELECT TOKEN_RETORNO_PLUGBOLETO FROM KORVA_FIN.RETORNO "
                 "WHERE SEQUENCIAL_RETORNO = :r", novo).toString(), "PROTO-0001");
    EXPECT_EQ(um("SELECT SEQUENCIAL_CONTA_CORRENTE FROM KORVA_FIN.RETORNO "
                 "WHERE SEQUENCIAL_RETORNO = :r", novo).toInt(), 700);
    EXPECT_EQ(linhas(novo), 3);
}

// A run that fails lists its errors under the service's grid; after the demo's titles are
// fetched the next run books them, and the list is empty again.
TEST_P(JanelaServico, DiaDoServicoTerminaBemNaDemo) {
    const qint64 r = retornoDoServico();
    abre(r);
    // Titles the ledger does not know: every line is rejected.
    ASSERT_TRUE(servico.roteiro("conciliado"));
    janela->B_ConsultaRetornoPlugBoleto->click();
    ASSERT_EQ(janela->CDS_RetornoPlugBoleto.quantidade(), 4);
    janela->B_ProcessarRetorno->Click();
    EXPECT_EQ(um("SELECT COALESCE(SITUACAO_PLUGBOLETO, '') FROM KORVA_FIN.RETORNO "
                 "WHERE SEQUENCIAL_RETORNO = :r", r).toString(), "");
    const QStringList falhas = errosDaGrade(*janela);
    ASSERT_FALSE(falhas.isEmpty());
    EXPECT_EQ(falhas.size(),
              um("SELECT COUNT(*) FROM KORVA_FIN.ARQUIVO_RETORNO WHERE SEQUENCIAL_RETORNO = :r "
                 "AND REJEITADO = 1", r).toInt());
    for (const QString& f : falhas) EXPECT_TRUE(f.contains("Chave Tit(0): ")) << f.toStdString();
    EXPECT_TRUE(janela->grdErrosPlugBoleto->isVisibleTo(janela.get()));
    janela->resize(1180, 640);
    fotografa(*janela, "TF_ArquivoRetornoDetalhe_servico_erros");

    // The demo's script: titles 23 and 24 of the demo, found by their bank numbers.
    ASSERT_TRUE(servico.roteiro("demo"));
    roteiro->respondeConfirmacoes(kRespostaSim);
    janela->B_ConsultaRetornoPlugBoleto->click();
    EXPECT_EQ(linhasComo(r, {"SEQUENCIAL_TITULO_RECEBER", "NUMERO_TITULO", "CODIGO_OCORRENCIA"}),
              (QStringList{"23|001008-2|20", "23|001008-2|22", "24|001008-3|20"}));
    janela->B_ProcessarRetorno->Click();
    EXPECT_EQ(um("SELECT SITUACAO_PLUGBOLETO FROM KORVA_FIN.RETORNO "
                 "WHERE SEQUENCIAL_RETORNO = :r", r).toString(), "Processado");
    EXPECT_EQ(janela->LBL_SituacaoPB->text(), "Processado");
    // Title 23 paid at its value: 5000 + 23 * 104729 % 495000 cents.
    const double valor = (5000 + 23 * 104729 % 495000) / 100.0;
    EXPECT_DOUBLE_EQ(um("SELECT SUM(VALOR_BRUTO) FROM KORVA_FIN.RECEBIMENTO_TITULO "
                        "WHERE SEQUENCIAL_TITULO_RECEBER = 23").toDouble(), valor);
    EXPECT_EQ(errosDaGrade(*janela), QStringList());
    EXPECT_EQ(um("SELECT COUNT(*) FROM KORVA_FIN.LOG_RETORNO_ERRO E JOIN KORVA_FIN.LOG_RETORNO L "
                 "ON L.ID_LOG_RETORNO = E.ID_LOG_RETORNO WHERE L.SEQUENCIAL_RETORNO = :r", r)
                  .toInt(),
              0);
}

TEST_P(JanelaServico, ImportarEnviaOArquivoEGuardaOProtocolo) {
    const QString arquivo = pasta.filePath("CB151201.RET");
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    const qint64 r = retornoDoServico(QString());
    abre(r);

    // A cancelled dialog sends nothing.
    arquivos->responde(QString());
    janela->B_ImportarArquivo->click();
    EXPECT_TRUE(servico.pedidos.isEmpty());
    EXPECT_TRUE(um("SELECT TOKEN_RETORNO_PLUGBOLETO FROM KORVA_FIN.RETORNO "
                   "WHERE SEQUENCIAL_RETORNO = :r", r).isNull());

    arquivos->responde(arquivo);
    janela->B_ImportarArquivo->click();
    EXPECT_EQ(erros(), 0);
    ASSERT_EQ(servico.pedidos.size(), 1);
    EXPECT_EQ(servico.arquivoRecebido, bytes);
    EXPECT_EQ(um("SELECT TOKEN_RETORNO_PLUGBOLETO FROM KORVA_FIN.RETORNO "
                 "WHERE SEQUENCIAL_RETORNO = :r", r).toString(), "PROTO-0001");
    ASSERT_FALSE(roteiro->caixas().isEmpty());
    EXPECT_EQ(roteiro->caixas().last().titulo, "PlugBoleto");
    EXPECT_EQ(roteiro->caixas().last().texto, "Arquivo de Retorno Importado com sucesso.");
    EXPECT_TRUE(janela->B_ConsultaRetornoPlugBoleto->isEnabled());
    EXPECT_TRUE(janela->B_ImportarArquivo->isEnabled());

    // Then "Consultar" reads the protocol just stored.
    ASSERT_TRUE(servico.roteiro("conciliado"));
    janela->B_ConsultaRetornoPlugBoleto->click();
    EXPECT_EQ(servico.pedidos[1].alvo, "/api/v1/retornos/PROTO-0001");
    EXPECT_EQ(janela->CDS_RetornoPlugBoleto.quantidade(), 4);
}

TEST_P(JanelaServico, EnvioRecusadoNaoGuardaProtocolo) {
    const qint64 r = retornoDoServico(QString());
    abre(r);
    servico.envio = {500, R"({"_mensagem":"falhou"})", 0};
    arquivos->responde(pasta.filePath("CB151201.RET"));
    janela->B_ImportarArquivo->click();
    ASSERT_EQ(erros(), 1);
    // In Portuguese: the service, what was asked, the status, the service's word, what to do.
    EXPECT_EQ(roteiro->caixas().last().texto,
              QString::fromUtf8("O serviço de cobrança PlugBoleto recusou o pedido ao enviar o "
                                "arquivo de retorno: erro interno do serviço (HTTP 500). "
                                "Mensagem do serviço: falhou. Tente novamente em alguns minutos; "
                                "se o erro persistir, contate o suporte do serviço."));
    EXPECT_TRUE(um("SELECT TOKEN_RETORNO_PLUGBOLETO FROM KORVA_FIN.RETORNO "
                   "WHERE SEQUENCIAL_RETORNO = :r", r).isNull());
    EXPECT_TRUE(janela->B_ImportarArquivo->isEnabled());
}

TEST_P(JanelaServico, ConsultarCriaAsLinhasEPerguntaAntesDeSobrepor) {
    ASSERT_TRUE(servico.roteiro("conciliado"));
    const qint64 r = retornoDoServico();
    abre(r);
    // No lines yet, but a file uploaded: "Consultar" is offered, processing is not.
    EXPECT_TRUE(janela->B_ConsultaRetornoPlugBoleto->isEnabled());
    EXPECT_FALSE(janela->B_ProcessarRetorno->isEnabled());
    janela->B_ConsultaRetornoPlugBoleto->click();
    EXPECT_EQ(erros(), 0);
    EXPECT_EQ(roteiro->conta(mtInformacao, kConcluido), 1);
    EXPECT_EQ(janela->CDS_RetornoPlugBoleto.quantidade(), 4);
    EXPECT_EQ(janela->LBL_SituacaoProcessamento->text(),
              QString::fromUtf8("Processo de Consulta de Títulos Concluido!"));
    EXPECT_TRUE(janela->B_ConsultaRetornoPlugBoleto->isEnabled());
    EXPECT_TRUE(janela->B_ProcessarRetorno->isEnabled());
    EXPECT_TRUE(janela->B_ExcluirRegistroPlugBoleto->isEnabled());
    EXPECT_EQ(um("SELECT REGISTROS FROM KORVA_FIN.LOG_RETORNO WHERE SEQUENCIAL_RETORNO = :r", r)
                  .toInt(), 4);

    // With lines, "Consultar" asks first; No leaves everything as it is.
    roteiro->responde(kRespostaNao);
    janela->B_ConsultaRetornoPlugBoleto->click();
    EXPECT_EQ(roteiro->conta(mtConfirmacao, kSobrepor), 1);
    EXPECT_EQ(servico.pedidos.size(), 3);
    // Yes: the same lines again.
    janela->B_ConsultaRetornoPlugBoleto->click();
    EXPECT_EQ(linhas(r), 4);
    EXPECT_EQ(janela->CDS_RetornoPlugBoleto.quantidade(), 4);
}

// After any failure the waiting label is gone and "Consultar" can be pressed again.
TEST_P(JanelaServico, FalhaEscondeORotuloEDevolveOBotao) {
    struct Caso {
        const char* roteiro;
        const char* trecho;
    } casos[] = {
        {"erro", "(HTTP 503)"},
        {"malformado", "documento inválido"},
        {"vazio", "Ocorreu um Erro ao Tentar Consultar o Arquivo Protocolo ainda em processamento "},
        {"lento", "não respondeu"},
    };
    const qint64 r = retornoDoServico();
    abre(r);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.roteiro);
        ASSERT_TRUE(servico.roteiro(c.roteiro));
        // Only the slow service meets a short wait.
        qputenv("COBRANCA_PLUGBOLETO_PRAZO", servico.retorno.atrasoMs > 0 ? "0.4" : "10");
        roteiro->limpa();
        janela->B_ConsultaRetornoPlugBoleto->setEnabled(true);
        janela->B_ConsultaRetornoPlugBoleto->click();
        ASSERT_EQ(erros(), 1);
        EXPECT_TRUE(roteiro->caixas().last().texto.contains(QString::fromUtf8(c.trecho)))
            << roteiro->caixas().last().texto.toStdString();
        EXPECT_FALSE(janela->LBL_SituacaoProcessamento->isVisible());
        EXPECT_TRUE(janela->B_ConsultaRetornoPlugBoleto->isEnabled());
        EXPECT_TRUE(janela->B_ImportarArquivo->isEnabled());
        EXPECT_EQ(linhas(r), 0);
    }
}

TEST_P(JanelaServico, TituloSemDocumentoNaCaixaFinal) {
    ASSERT_TRUE(servico.roteiro("ignorado"));
    abre(retornoDoServico());
    janela->B_ConsultaRetornoPlugBoleto->setEnabled(true);
    janela->B_ConsultaRetornoPlugBoleto->click();
    ASSERT_EQ(roteiro->conta(mtInformacao), 1);
    const QString texto = roteiro->caixas().last().texto;
    EXPECT_TRUE(texto.startsWith(kConcluido)) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QString::fromUtf8("1 título(s) não puderam ser consultados")))
        << texto.toStdString();
    EXPECT_TRUE(texto.contains("ID-9")) << texto.toStdString();
}

TEST_P(JanelaServico, SemProtocoloAvisaENadaPede) {
    abre(retornoDoServico(QString()));
    EXPECT_FALSE(janela->B_ConsultaRetornoPlugBoleto->isEnabled());
    janela->B_ConsultaRetornoPlugBoleto->setEnabled(true);
    janela->B_ConsultaRetornoPlugBoleto->click();
    EXPECT_EQ(roteiro->conta(mtAdvertencia,
                             QString::fromUtf8("Arquivo de Retorno não foi Importado, Verifique!")),
              1);
    EXPECT_TRUE(servico.pedidos.isEmpty());
}

// While the service answers, the window keeps running but neither button can start another
// request; a second call that gets through finds the window busy, and closing it is refused.
TEST_P(JanelaServico, DuranteOPedidoNadaRecomeca) {
    ASSERT_TRUE(servico.roteiro("conciliado"));
    servico.retorno.atrasoMs = 1000;
    abre(retornoDoServico());
    bool verificado = false;
    // Once the service holds the request (and before it answers), from inside the wait.
    QTimer vigia;
    vigia.setInterval(10);
    QObject::connect(&vigia, &QTimer::timeout, janela.get(), [&] {
        if (servico.pedidos.isEmpty() || verificado) return;
        verificado = true;
        vigia.stop();
        EXPECT_FALSE(janela->B_ConsultaRetornoPlugBoleto->isEnabled());
        EXPECT_FALSE(janela->B_ImportarArquivo->isEnabled());
        EXPECT_TRUE(janela->LBL_SituacaoProcessamento->isVisible());
        janela->B_ConsultaRetornoPlugBoleto->click();
        TF_ArquivoRetornoDetalhe::ganchos().consultaPlugBoleto(*janela);
        EXPECT_EQ(servico.pedidos.size(), 1);
        // Nor can the window close under the request.
        EXPECT_FALSE(janela->close());
    });
    vigia.start();
    janela->B_ConsultaRetornoPlugBoleto->setEnabled(true);
    janela->B_ConsultaRetornoPlugBoleto->click();
    EXPECT_TRUE(verificado);
    EXPECT_EQ(servico.pedidos.size(), 3);
    EXPECT_EQ(linhas(janela->SequencialRetorno()), 4);
    EXPECT_EQ(roteiro->conta(mtInformacao, kConcluido), 1);
}

INSTANCIA_BACKENDS(JanelaServico);
