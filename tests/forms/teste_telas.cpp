/*
 * Draws each base window and the reconcile dialog with sample content, checks that something was
 * painted and saves a PNG for a person to look at. Windows are built one at a time in their own
 * block, filled through campos or a query and handed to fotografa, so each is destroyed before the
 * next one is created. Only the entry grid needs the table created at the start.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFormLayout>
#include <QImage>
#include <QLabel>
#include <QPixmap>

#include "apoio.h"
#include "forms/global_form7.h"
#include "forms/reconcilie.h"

using namespace cobranca;

namespace {

// Renders a window headless to <build>/screens/<Class>.png; fails when nothing was drawn.
void fotografa(QWidget& w, const QString& classe) {
    // The window must be shown and its pending events processed before the grab, so that layout
    // and painting have taken place.
    w.show();
    QApplication::processEvents();
    const QPixmap foto = w.grab();
    w.hide();
    // ASSERT leaves only this function, so after a bad window the test still goes on to the next.
    ASSERT_FALSE(foto.isNull()) << classe.toStdString();
    const QImage imagem = foto.toImage();
    ASSERT_GE(imagem.width(), 200);
    // A rendered window has more than one colour in it.
    QSet<QRgb> cores;
    // Looks at every seventh pixel in both directions, about 80 x 43 points for an image of 560 x
    // 300. At least four different colours are needed to pass.
    for (int y = 0; y < imagem.height(); y += 7)
        for (int x = 0; x < imagem.width(); x += 7) cores.insert(imagem.pixel(x, y));
    EXPECT_GT(cores.size(), 3) << classe.toStdString();
    const QString pasta = QStringLiteral(COBRANCA_BUILD_DIR) + "/screens";
    ASSERT_TRUE(QDir().mkpath(pasta));
    EXPECT_TRUE(foto.save(pasta + "/" + classe + ".png", "PNG")) << classe.toStdString();
}

void campos(QWidget* area, const QStringList& rotulos) {
    // The layout belongs to area and addRow hands it the fields, so Qt deletes them with the
    // window.
    auto* f = new QFormLayout(area);
    for (const QString& r : rotulos) f->addRow(r, new QLineEdit);
}

}  // namespace

class Telas : public teste::BancoTeste {};

TEST_P(Telas, CadaJanelaBaseRenderizada) {
    teste::criaTabela(
        servidor, GetParam() == "postgresql", "KORVA.TESTE_TELA",
        "CODIGO INTEGER PRIMARY KEY, BANCO VARCHAR(40), DATA DATE, VALOR NUMERIC(15,2), "
        "PROCESSADO VARCHAR(1)",
        {"101, '237 - Bradesco', '2026-03-02', 15230.75, 'S'",
         "102, '341 - Itaú', '2026-03-03', 870.10, 'N'",
         "103, '001 - Banco do Brasil', '2026-03-04', 4210, 'N'"});
    {
        TCF_Global_Form7 w;
        w.resize(560, 300);
        campos(w.areaCliente(), {"Banco:", "Conta:"});
        fotografa(w, "TCF_Global_Form7");
    }
    {
        TCF_EntryGrid7 w;
        w.setWindowTitle("Arquivos de Retorno");
        w.Main_CDS->defineSql(
            "SELECT CODIGO, BANCO, DATA, VALOR, PROCESSADO FROM KORVA.TESTE_TELA ORDER BY CODIGO");
        w.Main_DTS->defineColunas({{"CODIGO", "Código", 70},
                                   {"BANCO", "Banco", 180},
                                   {"DATA", "Data", 90},
                                   {"VALOR", "Valor", 100},
                                   {"PROCESSADO", "Processado", 80, true}});
        // Field 4 is PROCESSADO, counted from 0 in the SELECT. The column is ignored, so the whole
        // row of code 101, the only one with S, turns green; an empty QVariant leaves the other
        // rows and roles at their defaults.
        w.Main_DTS->definePapel([](const ConjuntoDados& d, int linha, int, int papel) -> QVariant {
            if (papel == Qt::ForegroundRole && d.valorEm(linha, 4).toString() == "S")
                return QColor(Qt::darkGreen);
            return {};
        });
        w.resize(720, 360);
        fotografa(w, "TCF_EntryGrid7");
    }
    {
        TCF_DetailGrid7 w;
        w.setWindowTitle("Retorno - Detalhe");
        w.resize(560, 300);
        campos(w.areaCliente(), {"Número:", "Banco:", "Conta:", "Arquivo:"});
        fotografa(w, "TCF_DetailGrid7");
    }
    {
        TCF_Single_Form7 w;
        w.resize(480, 260);
        campos(w.areaCliente(), {"Título:", "Cliente:", "Valor:"});
        fotografa(w, "TCF_Single_Form7");
    }
    {
        FalhaAplicacao f;
        f.tipo = TipoAtualizacao::Modificacao;
        f.erro = "Registro não encontrado ou alterado por outro usuário.";
        f.novos = {101, "Bradesco S/A", 15230.75};
        f.originais = {101, "Bradesco", 15230.75};
        f.servidor = {101, "Bradesco", 15000.0};
        f.novoAtribuido = {false, true, false};
        f.servidorAtribuido = {false, false, true};
        TReconcileErrorForm d("Main_CDS", {"CODIGO", "BANCO", "VALOR"}, f);
        // Switches the conflict filter off; otherwise the picture would show only VALOR, the one
        // field in conflict.
        d.findChild<QCheckBox*>("ConflictsOnly")->click();
        fotografa(d, "TReconcileErrorForm");
    }
}

INSTANCIA_BACKENDS(Telas);
