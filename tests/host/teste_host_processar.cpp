// cobranca retorno processar over the demo's return: the file must be the one imported, and a
// settlement that two returns bring is booked once.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "host/host_teste.h"

namespace {

using teste::Execucao;

// Puts the demo's return through import and processing and checks with direct SQL what was booked,
// logged or left alone. importaCopia brings a copy to the imported state, and the tests take over
// from there: one spoils the file between import and processing, the other processes two copies in
// turn. Receipts are compared with a count taken beforehand or looked up for a single title, and
// the files on disk are checked beside the rows.
class HostProcessar : public teste::HostBanco {
  protected:
    // The demo's return file in a folder of its own, registered and imported as a new return.
    QString importaCopia(const QString& pasta, QString& arquivo) {
        // arquivo is filled in here with the copy's path; the number returned goes as text into
        // later commands and SQL.
        const QString retorno = registraCopia(pasta, arquivo);
        const Execucao importa =
            executa({"retorno", "importar", "--retorno", retorno, "--arquivo", arquivo});
        // EXPECT, since ASSERT returns without a value and cannot stand in a function that returns
        // a QString.
        EXPECT_EQ(importa.saida, 0) << importa.err.toStdString();
        return retorno;
    }
};

TEST_P(HostProcessar, ArquivoDiferenteDoImportadoNaoEProcessado) {
    const struct {
        const char* pasta;
        bool apaga;  // else one byte changes
        const char* mensagem;
    } casos[] = {
        {"alterado", false, "foi alterado depois da importação do retorno"},
        {"apagado", true, "não foi encontrado"},
    };
    // Taken once for both cases: a refused run books nothing, so the second case must find the
    // same count as the first.
    const qlonglong recebimentos = numero("SELECT COUNT(*) FROM KORVA_FIN.RECEBIMENTO_TITULO");
    for (const auto& c : casos) {
        QString arquivo;
        const QString retorno = importaCopia(c.pasta, arquivo);
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite)) << c.pasta;
        const QByteArray bytes = f.readAll();
        // The import recorded the file's digest.
        const QString resumo = QString::fromLatin1(
            QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
        // This also proves that the log row exists before processing, so the zero read from
        // PROCESSADO below is not just COALESCE over no rows.
        EXPECT_EQ(numero("SELECT COUNT(*) FROM KORVA_FIN.LOG_RETORNO WHERE SEQUENCIAL_RETORNO = " +
                         retorno + " AND RESUMO_ARQUIVO = '" + resumo + "'"),
                  1)
            << c.pasta;
        if (c.apaga) {
            f.close();
            ASSERT_TRUE(QFile::remove(arquivo));
        } else {
            // One byte in the middle changes; the size stays.
            QByteArray alterado = bytes;
            const qsizetype meio = bytes.size() / 2;
            // A '9' becomes '8' and any other byte '9', so the new byte differs whatever the
            // middle holds.
            alterado[meio] = alterado[meio] == '9' ? '8' : '9';
            // readAll left the position at the end; without going back, the write would append and
            // change the size too.
            ASSERT_TRUE(f.seek(0));
            f.write(alterado);
            // Closing flushes the change before the command reads the file.
            f.close();
        }

        const Execucao e = executa({"retorno", "processar", "--retorno", retorno});
        EXPECT_NE(e.saida, 0) << c.pasta << ": " << e.out.toStdString();
        EXPECT_TRUE(e.err.contains(arquivo)) << c.pasta << ": " << e.err.toStdString();
        EXPECT_TRUE(e.err.contains(QString::fromUtf8(c.mensagem)))
            << c.pasta << ": " << e.err.toStdString();
        EXPECT_EQ(numero("SELECT COUNT(*) FROM KORVA_FIN.RECEBIMENTO_TITULO"), recebimentos)
            << c.pasta;
        EXPECT_EQ(numero("SELECT COALESCE(MAX(PROCESSADO), 0) FROM KORVA_FIN.LOG_RETORNO"
                         " WHERE SEQUENCIAL_RETORNO = " +
                         retorno),
                  0)
            << c.pasta;
        EXPECT_EQ(numero("SELECT COUNT(*) FROM KORVA_FIN.RETORNO WHERE SEQUENCIAL_RETORNO = " +
                         retorno + " AND ARQUIVO_RETORNO IS NOT NULL"),
                  0)
            << c.pasta;
        EXPECT_EQ(QFile::exists(arquivo), !c.apaga) << c.pasta;
        // A completed run leaves the file renamed to .BAK; a refused one must not.
        EXPECT_FALSE(QFile::exists(QFileInfo(arquivo).dir().filePath("CB151201.BAK"))) << c.pasta;
    }
}

// Line 5 of the demo's return settles title 4 (4.239,16); a second return with the same
// settlement leaves it settled once.
TEST_P(HostProcessar, MesmaLiquidacaoEmDoisRetornosLancaUmaVez) {
    // Both are imported before either is processed, so the second import still finds title 4 open.
    QString primeiro, segundo;
    const QString r1 = importaCopia("primeiro", primeiro);
    const QString r2 = importaCopia("segundo", segundo);
    const Execucao e1 = executa({"retorno", "processar", "--retorno", r1});
    ASSERT_EQ(e1.saida, 0) << e1.err.toStdString();
    const Execucao e2 = executa({"retorno", "processar", "--retorno", r2});
    // A repeated settlement is no failure: the run ends with 0 and reports no receipts.
    ASSERT_EQ(e2.saida, 0) << e2.err.toStdString();
    EXPECT_TRUE(e2.out.contains("Recebimentos lançados: 0")) << e2.out.toStdString();

    EXPECT_EQ(numero("SELECT COUNT(*) FROM KORVA_FIN.RECEBIMENTO_TITULO"
                     " WHERE SEQUENCIAL_TITULO_RECEBER = 4"),
              1);
    // In whole cents, to compare integers: 4239.16 gives 423916, and a second booking would give
    // 847832.
    EXPECT_EQ(numero("SELECT ROUND(SUM(VALOR_BRUTO) * 100) FROM KORVA_FIN.RECEBIMENTO_TITULO"
                     " WHERE SEQUENCIAL_TITULO_RECEBER = 4"),
              423916);
    EXPECT_EQ(numero("SELECT COUNT(*) FROM KORVA_FIN.TITULO_RECEBER"
                     " WHERE SEQUENCIAL_TITULO_RECEBER = 4 AND DATA_BAIXA IS NOT NULL"),
              1);
    // The second return still logs its line for the title, marked as not settled and with the
    // reason.
    EXPECT_EQ(numero("SELECT COUNT(*) FROM KORVA_FIN.LOG_RETORNO_ITEM I"
                     " JOIN KORVA_FIN.LOG_RETORNO L ON L.ID_LOG_RETORNO = I.ID_LOG_RETORNO"
                     " WHERE L.SEQUENCIAL_RETORNO = " +
                     r2 +
                     " AND I.SEQUENCIAL_TITULO_RECEBER = 4 AND I.LIQUIDADO = 0"
                     " AND I.MOTIVO = 'Título já liquidado'"),
              1);
}

INSTANCIA_BACKENDS(HostProcessar);

}  // namespace
