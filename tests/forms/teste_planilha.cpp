/*
 * Exports a grid to an .xls workbook and reads it back with Python's xlrd, so the writer is judged
 * by a reader that shares none of its code. The fixture goes from dataset to model to grid; the
 * tests script the answers of the file and message dialogs, call ExportaGridExcel and then check
 * the requests, the messages and the file. The scripts must be in place before the export, which
 * asks its questions while it runs. The last test calls EscreveXls directly, without grid or
 * dialogs, to pass the row limit of one sheet.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>

#include "apoio.h"
#include "forms/dialogo_arquivo.h"
#include "forms/modelo_conjunto.h"
#include "forms/rotinas_janela.h"
#include "frame/erro.h"
#include "frame/mensagem.h"

using namespace cobranca;

namespace {

// Every cell of every sheet as Debian's xlrd reads it: [[sheet name, [[type, value]...]...]...]
QJsonArray leComXlrd(const QString& arquivo) {
    // The path arrives as sys.argv[1] and the sheets leave as JSON on standard output, so nothing
    // else may be printed there.
    static const char* script = R"(
import json, sys, xlrd
livro = xlrd.open_workbook(sys.argv[1])
saida = []
for folha in livro.sheets():
    linhas = []
    for r in range(folha.nrows):
        linhas.append([[c.ctype, c.value] for c in folha.row(r)])
    saida.append([folha.name, linhas])
print(json.dumps(saida))
)";
    QProcess p;
    p.start("/usr/bin/python3", {"-c", script, arquivo});
    // A timeout after 60 seconds or a non-zero exit records a failure and gives an empty array.
    // Callers therefore ASSERT the number of sheets before they index into the result.
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        ADD_FAILURE() << "xlrd: " << p.readAllStandardError().toStdString();
        return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).array();
}

// xlrd cell types.
enum { Vazio = 0, Texto = 1, Numero = 2, Data = 3, Logico = 4 };

}  // namespace

class Planilha : public ::testing::Test {
  protected:
    // Rows 1 and 2 hold the special cases: accents, an apostrophe, an ampersand, nulls, and both S
    // and N. The loop fills up to 1500, so the ID equals the row number in the sheet, where row 0
    // is the header.
    void SetUp() override {
        QVector<QVariantList> linhas{
            {1, QString("Ação Ltda"), 1234.5, QDateTime(QDate(2026, 1, 2), QTime()), QString("S")},
            {2, QString("O'Neil & filhos"), QVariant(), QVariant(), QString("N")},
        };
        // Enough distinct texts to spread the shared text table over continuation records.
        for (int i = 3; i <= 1500; ++i)
            linhas << QVariantList{
                i, QString("cliente número %1 %2").arg(i).arg(QString(20, QChar(0x00E7))), i * 1.25,
                QVariant(), QString("N")};
        teste::preenche(dados, {"ID", "NOME", "VALOR", "DATA", "ATIVO"}, linhas);
        modelo = new ModeloConjunto(&dados, &dados);
        // Only ATIVO has the last flag set; the export test reads this column back as logical
        // cells, S as 1 and N as 0.
        modelo->defineColunas({{"ID", "Código"},
                               {"NOME", "Nome"},
                               {"VALOR", "Valor"},
                               {"DATA", "Vencimento"},
                               {"ATIVO", "Ativo", 0, true}});
        grade.defineModelo(modelo);
    }
    // Members are destroyed in reverse order, so the grid goes before the dataset that its model
    // was built on.
    ConjuntoDados dados;
    ModeloConjunto* modelo;
    GradeDados grade;
    QTemporaryDir pasta;
};

TEST_F(Planilha, ExportacaoLidaDeVoltaPorOutroLeitor) {
    RoteiroArquivos arquivos;
    RoteiroMensagens mensagens;
    arquivos.responde(pasta.filePath("retornos"));  // typed without extension
    ExportaGridExcel(&grade);

    ASSERT_EQ(arquivos.pedidos().size(), 1);
    EXPECT_EQ(arquivos.pedidos()[0].titulo, "Exportar dados do grid");
    EXPECT_EQ(arquivos.pedidos()[0].extensaoPadrao, "xls");
    EXPECT_EQ(arquivos.pedidos()[0].filtro, "Excel (*.xls)");
    EXPECT_EQ(mensagens.conta(mtInformacao, "Exportação do grid concluída."), 1);

    // The name was given as "retornos", so finding the file here shows that the default extension
    // was appended.
    const QJsonArray folhas = leComXlrd(pasta.filePath("retornos.xls"));
    ASSERT_EQ(folhas.size(), 1);
    const QJsonArray linhas = folhas[0].toArray()[1].toArray();
    ASSERT_EQ(linhas.size(), 1 + 1500);  // header and every row
    auto celula = [&](int l, int c) { return linhas[l].toArray()[c].toArray(); };
    const char* titulos[] = {"Código", "Nome", "Valor", "Vencimento", "Ativo"};
    for (int c = 0; c < 5; ++c) {
        EXPECT_EQ(celula(0, c)[0].toInt(), Texto);
        EXPECT_EQ(celula(0, c)[1].toString(), QString::fromUtf8(titulos[c]));
    }
    EXPECT_EQ(celula(1, 0)[0].toInt(), Numero);
    EXPECT_EQ(celula(1, 0)[1].toDouble(), 1.0);
    EXPECT_EQ(celula(1, 1)[1].toString(), QString("Ação Ltda"));
    EXPECT_EQ(celula(1, 2)[0].toInt(), Numero);
    EXPECT_EQ(celula(1, 2)[1].toDouble(), 1234.5);
    // 02/01/2026 is day 46024 counted from 30/12/1899 (01/01/2025 is 45658, plus 365 + 1).
    EXPECT_EQ(celula(1, 3)[0].toInt(), Data);
    EXPECT_EQ(celula(1, 3)[1].toDouble(), 46024.0);
    EXPECT_EQ(celula(1, 4)[0].toInt(), Logico);
    EXPECT_EQ(celula(1, 4)[1].toInt(), 1);
    EXPECT_EQ(celula(2, 1)[1].toString(), QString("O'Neil & filhos"));
    // A null value must come out as an empty cell, not as zero or as empty text.
    EXPECT_EQ(celula(2, 2)[0].toInt(), Vazio);
    EXPECT_EQ(celula(2, 4)[1].toInt(), 0);
    EXPECT_EQ(celula(1500, 0)[1].toDouble(), 1500.0);
    EXPECT_EQ(celula(1500, 1)[1].toString(),
              QString("cliente número 1500 %1").arg(QString(20, QChar(0x00E7))));
    // 1500 * 1.25 = 1875, from the last row the fixture adds.
    EXPECT_EQ(celula(1500, 2)[1].toDouble(), 1875.0);
}

TEST_F(Planilha, DialogosDaExportacao) {
    struct Caso {
        const char* nome;  // typed in the save dialog; empty: cancelled
        bool existe;       // the file is there already
        int resposta;      // answer to the replace question
        const char* erro;  // expected exception
        bool escreve;
    } casos[] = {
        {"", false, 0, nullptr, false},
        {"a.xls", true, kRespostaNao, nullptr, false},
        {"b.xls", true, kRespostaSim, nullptr, true},
        {"c.txt", false, 0, "Extensão de arquivo não suportada!", false},
        {"d.XLS", false, 0, nullptr, true},
    };
    // Both scripts are created anew in each round, so the message counts below belong to one case
    // only.
    for (const auto& c : casos) {
        RoteiroArquivos arquivos;
        RoteiroMensagens mensagens;
        const QString caminho = QString(c.nome).isEmpty() ? QString() : pasta.filePath(c.nome);
        if (c.existe) {
            QFile f(caminho);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("antigo");
        }
        arquivos.responde(caminho);
        // An answer of 0 marks the cases in which no replace question is due, so none is scripted.
        if (c.resposta) mensagens.responde(c.resposta);
        if (c.erro) {
            // The failure line is reached only when the export returns without throwing.
            try {
                ExportaGridExcel(&grade);
                ADD_FAILURE() << c.nome;
            } catch (const Erro& e) {
                EXPECT_EQ(e.mensagem(), QString::fromUtf8(c.erro));
            }
        } else {
            ExportaGridExcel(&grade);
        }
        EXPECT_EQ(mensagens.conta(mtConfirmacao, "Arquivo já existe. Deseja substituí-lo?"),
                  c.existe ? 1 : 0)
            << c.nome;
        EXPECT_EQ(mensagens.conta(mtInformacao, "Exportação do grid concluída."), c.escreve ? 1 : 0)
            << c.nome;
        // Checks the content where a file must exist. A replaced or new file starts with these
        // eight bytes; a.xls, refused with No, still holds the six bytes of "antigo" and compares
        // unequal. d.XLS shows that the extension is accepted in capitals.
        if (!caminho.isEmpty() && (c.escreve || c.existe)) {
            QFile f(caminho);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.read(8) == QByteArray::fromHex("D0CF11E0A1B11AE1"), c.escreve) << c.nome;
        }
    }
}

// A sheet takes 65536 rows, one of them the header, so the first holds values 0 to 65534. The
// second repeats the header and takes the other 70000 - 65535 = 4465 values, 4466 rows in total,
// ending with 69999.
TEST(PlanilhaGrande, LinhasAlemDoLimiteSeguemEmOutraFolha) {
    PlanilhaXls p;
    p.nome = "Retornos";
    p.titulos = {"N"};
    for (int i = 0; i < 70000; ++i) p.linhas << QVariantList{i};
    QTemporaryDir pasta;
    EscreveXls(pasta.filePath("g.xls"), {p});
    const QJsonArray folhas = leComXlrd(pasta.filePath("g.xls"));
    ASSERT_EQ(folhas.size(), 2);
    EXPECT_EQ(folhas[0].toArray()[1].toArray().size(), 65536);
    EXPECT_EQ(folhas[1].toArray()[0].toString(), "Retornos (2)");
    const QJsonArray segunda = folhas[1].toArray()[1].toArray();
    ASSERT_EQ(segunda.size(), 1 + 70000 - 65535);
    EXPECT_EQ(segunda.last().toArray()[0].toArray()[1].toDouble(), 69999.0);
}
