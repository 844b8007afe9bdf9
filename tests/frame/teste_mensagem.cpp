#include <gtest/gtest.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryFile>
#include <cstdio>

#include "frame/mensagem.h"

using namespace cobranca;

namespace {

// What the code under test writes on standard error (or, given its descriptor, standard output).
class CapturaErro {
  public:
    explicit CapturaErro(int descritor = STDERR_FILENO)
        : descritor_(descritor), fluxo_(descritor == STDOUT_FILENO ? stdout : stderr) {
        arquivo_.open();
        std::fflush(fluxo_);
        antigo_ = dup(descritor_);
        dup2(arquivo_.handle(), descritor_);
    }
    ~CapturaErro() { restaura(); }
    QString texto() {
        restaura();
        QFile f(arquivo_.fileName());
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll());
    }

  private:
    void restaura() {
        if (antigo_ < 0) return;
        std::fflush(fluxo_);
        dup2(antigo_, descritor_);
        close(antigo_);
        antigo_ = -1;
    }
    QTemporaryFile arquivo_;
    int descritor_;
    FILE* fluxo_;
    int antigo_ = -1;
};

}  // namespace

TEST(Mensagem, QuatroTiposComTituloIconeEBotoes) {
    struct Caso {
        int tipo;
        QString titulo;
        QMessageBox::Icon icone;
        QMessageBox::StandardButtons botoes;
        int resposta;
    };
    const Caso casos[] = {
        {0, ".:: Advertência ::.", QMessageBox::Warning, QMessageBox::Ok, kRespostaOK},
        {1, ".:: Erro ::.", QMessageBox::Critical, QMessageBox::Ok, kRespostaOK},
        {2, ".:: Confirmação ::.", QMessageBox::Question, QMessageBox::Yes | QMessageBox::No,
         kRespostaSim},
        {3, ".:: Informação ::.", QMessageBox::Information, QMessageBox::Ok, kRespostaOK},
    };
    for (const Caso& c : casos) {
        RoteiroMensagens roteiro;
        EXPECT_EQ(Mensagem("texto " + QString::number(c.tipo), c.tipo), c.resposta);
        ASSERT_EQ(roteiro.caixas().size(), 1);
        const CaixaMostrada& m = roteiro.caixas().first();
        EXPECT_EQ(m.texto, "texto " + QString::number(c.tipo));
        EXPECT_EQ(m.titulo, c.titulo);
        EXPECT_EQ(m.tipo, c.tipo);
        EXPECT_EQ(m.icone, c.icone);
        EXPECT_EQ(m.botoes, c.botoes);
        EXPECT_EQ(m.resposta, c.resposta);
        EXPECT_EQ(roteiro.conta(c.tipo, "texto " + QString::number(c.tipo)), 1);
    }
}

TEST(Mensagem, TipoDesconhecidoNaoMostraNada) {
    RoteiroMensagens roteiro;
    EXPECT_EQ(Mensagem("nada", 4), 0);
    EXPECT_EQ(Mensagem("nada", -1), 0);
    EXPECT_TRUE(roteiro.caixas().isEmpty());
}

TEST(Mensagem, RespostasDoRoteiro) {
    RoteiroMensagens roteiro;
    roteiro.responde(kRespostaNao);
    EXPECT_EQ(Mensagem("primeira?", mtConfirmacao), kRespostaNao);
    EXPECT_EQ(Mensagem("segunda?", mtConfirmacao), kRespostaSim);  // queue used up
    roteiro.respondeConfirmacoes(kRespostaNao);
    EXPECT_EQ(Mensagem("terceira?", mtConfirmacao), kRespostaNao);
    EXPECT_EQ(Mensagem("aviso", mtAdvertencia), kRespostaOK);
    EXPECT_EQ(roteiro.conta(mtConfirmacao), 3);
    EXPECT_EQ(roteiro.conta(mtAdvertencia), 1);
    EXPECT_EQ(roteiro.conta(mtErro), 0);
}

TEST(Mensagem, RoteiroDentroDeRoteiro) {
    RoteiroMensagens fora;
    {
        RoteiroMensagens dentro;
        Mensagem("dentro", mtErro);
        EXPECT_EQ(dentro.caixas().size(), 1);
        EXPECT_EQ(RoteiroMensagens::atual(), &dentro);
    }
    EXPECT_EQ(RoteiroMensagens::atual(), &fora);
    Mensagem("fora", mtErro);
    ASSERT_EQ(fora.caixas().size(), 1);
    EXPECT_EQ(fora.caixas().first().texto, "fora");
}

TEST(Mensagem, CaixaPropriaPassaPeloRoteiro) {
    RoteiroMensagens roteiro;
    const QString texto = "Data/hora do servidor é muito diferente do computador local.";
    EXPECT_EQ(CaixaMensagem(texto, kTituloAdvertencia, QMessageBox::Warning, QMessageBox::Ok),
              kRespostaOK);
    EXPECT_EQ(CaixaMensagem("Salvar?", "Arquivo", QMessageBox::Question,
                            QMessageBox::Save | QMessageBox::Cancel),
              QMessageBox::Save);
    ASSERT_EQ(roteiro.caixas().size(), 2);
    EXPECT_EQ(roteiro.caixas()[0].texto, texto);
    EXPECT_EQ(roteiro.caixas()[0].tipo, -1);
    EXPECT_EQ(roteiro.caixas()[0].icone, QMessageBox::Warning);
}

TEST(Mensagem, ImprimeNoErroPadraoComTitulo) {
    QString impresso;
    {
        CapturaErro captura;
        RoteiroMensagens roteiro(RoteiroMensagens::Modo::Imprime);
        Mensagem("Layout não disponível\r\npara o banco.", mtErro);
        roteiro.responde(kRespostaNao);
        Mensagem("Continua?", mtConfirmacao);
        impresso = captura.texto();
        EXPECT_EQ(roteiro.caixas().size(), 2);
    }
    EXPECT_EQ(impresso,
              ".:: Erro ::. Layout não disponível para o banco.\n"
              ".:: Confirmação ::. Continua? [Não]\n");
}

TEST(Mensagem, SemRoteiroESemTelaImprimeEResponde) {
    // The tests run on the offscreen platform: a real box there would wait forever.
    ASSERT_EQ(RoteiroMensagens::atual(), nullptr);
    // News of a success is output; a warning or an error goes to standard error.
    {
        CapturaErro erro;
        CapturaErro saida(STDOUT_FILENO);
        EXPECT_EQ(Mensagem("Informação de teste.", mtInformacao), kRespostaOK);
        Mensagem("Advertência de teste.", mtAdvertencia);
        EXPECT_EQ(saida.texto(), ".:: Informação ::. Informação de teste.\n");
        EXPECT_EQ(erro.texto(), ".:: Advertência ::. Advertência de teste.\n");
    }
    // A host that keeps standard output for itself (JSON) gets every box on standard error.
    QCoreApplication::instance()->setProperty(kPropriedadeMensagens, QStringLiteral("stderr"));
    {
        CapturaErro erro;
        CapturaErro saida(STDOUT_FILENO);
        Mensagem("Informação de teste.", mtInformacao);
        EXPECT_EQ(saida.texto(), "");
        EXPECT_EQ(erro.texto(), ".:: Informação ::. Informação de teste.\n");
    }
    QCoreApplication::instance()->setProperty(kPropriedadeMensagens, QVariant());
}

// Qt's own buttons speak the users' language once the library is loaded.
TEST(Mensagem, BotoesDoQtEmPortugues) {
    QMessageBox caixa(QMessageBox::Question, kTituloConfirmacao, "Continua?",
                      QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    EXPECT_EQ(caixa.button(QMessageBox::Yes)->text().remove('&'), "Sim");
    EXPECT_EQ(caixa.button(QMessageBox::No)->text().remove('&'), "Não");
    EXPECT_EQ(caixa.button(QMessageBox::Cancel)->text().remove('&'), "Cancelar");
}
