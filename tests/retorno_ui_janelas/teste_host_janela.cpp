// cobranca janela as a user runs it: the built program loading the built library and opening
// the registry window through Ex_F_ArquivoRetorno.
#include <gtest/gtest.h>

#include <QImage>
#include "comum/programa.h"
#include <QTemporaryDir>

namespace {

using teste::Execucao;

Execucao executa(const QStringList& argumentos) { return teste::executaPrograma(argumentos); }

}  // namespace

TEST(HostJanela, AbreARegistroPelaExportacao) {
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString banco = pasta.filePath("dados");
    ASSERT_EQ(executa({"demo", banco}).saida, 0);

    // No screen: the window cannot be used, and says so.
    Execucao semTela = executa({"janela", "--db", banco});
    EXPECT_EQ(semTela.saida, 1);
    EXPECT_TRUE(semTela.err.contains("a janela precisa de uma tela")) << semTela.err.toStdString();

    // Drawn into a file instead, modal and not.
    for (const QStringList& modo : {QStringList{}, QStringList{"--nao-modal"}}) {
        const QString foto = pasta.filePath(modo.isEmpty() ? "modal.png" : "nao_modal.png");
        Execucao e = executa(QStringList{"janela", "--db", banco, "--foto", foto} + modo);
        EXPECT_EQ(e.saida, 0) << e.err.toStdString();
        EXPECT_TRUE(e.out.contains("Janela gravada em")) << e.out.toStdString();
        const QImage imagem(foto);
        ASSERT_FALSE(imagem.isNull()) << foto.toStdString();
        EXPECT_GE(imagem.width(), 600);
        EXPECT_GE(imagem.height(), 400);
    }
}
