// The return detail window of a web-service account: upload from "Importar Arquivo" and
// retrieval from "Consultar", with every box answered by script.
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>

#include "forms/controles.h"
#include "forms/dialogo_arquivo.h"
#include "frame/conjunto_dados.h"
#include "plugboleto_teste.h"
#include "retorno/cadastro_retorno.h"
#include "retorno_ui/arquivo_retorno_detalhe.h"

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

}  // namespace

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
    EXPECT_TRUE(roteiro->caixas().last().texto.startsWith("Ocorreu o Erro "))
        << roteiro->caixas().last().texto.toStdString();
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
