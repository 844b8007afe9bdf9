/*
 * Prepares tests that talk to the billing web service: demo data in the database, a simulated
 * server, and environment variables that lead the code under test to it. While a test runs, log
 * messages go to a process-wide list and message boxes to a script object. TearDown searches both
 * for the service token before it lets them go, so a test that uses the fixture also checks for
 * leaks. The helper methods create returns, adjust titles and read back imported lines as text
 * that is easy to compare.
 */
#pragma once

#include <gtest/gtest.h>

#include <QDate>
#include <QSqlDatabase>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

#include "comum/banco_teste.h"
#include "esquema.h"
#include "frame/consulta.h"
#include "frame/mensagem.h"
#include "servidor_simulado.h"

// GoogleTest finds PrintTo by the argument's namespace, and QString lives in the global one, so
// this can't move into teste. With it, failed comparisons show readable text.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace teste {

// Every qDebug/qWarning of the process while a test runs, to look for the credential.
inline QStringList& mensagensRegistradas() {
    // A static in an inline function is one list for the whole program, even with the header
    // included in several sources. It outlives a single test, which is why SetUp clears it.
    static QStringList lista;
    return lista;
}

// The demo data set, the stand-in of the service on a free loopback port and the settings
// pointing at it. The web-service account of the demo is 700 (bank 237, number 770700).
class PlugBoletoTeste : public BancoTeste {
  protected:
    void SetUp() override {
        BancoTeste::SetUp();
        // A fatal failure here or at the server start leaves SetUp early. GoogleTest then skips
        // the test body but still runs TearDown, which must cope with a half-built fixture.
        ASSERT_TRUE(pasta.isValid());
        {
            QSqlDatabase db = conexaoDireta(servidor);
            cobranca::esquema::carregaDemo(db, pasta.path());
            db.close();
        }
        // The server has to be up before the settings are written, since its address is one of
        // them.
        ASSERT_TRUE(servico.inicia());
        // Names a settings file that this class never creates, so the values come from the
        // variables below.
        qputenv("COBRANCA_CONFIG", pasta.filePath("sem-configuracao.ini").toUtf8());
        qputenv("COBRANCA_PLUGBOLETO_ENDERECO", servico.endereco().toUtf8() + "/");
        qputenv("COBRANCA_PLUGBOLETO_CNPJ_SH", servico.cnpjSh);
        qputenv("COBRANCA_PLUGBOLETO_TOKEN_SH", servico.tokenSh);
        qputenv("COBRANCA_PLUGBOLETO_CNPJ_CEDENTE", servico.cnpjCedente);
        qputenv("COBRANCA_PLUGBOLETO_PRAZO", "10");
        mensagensRegistradas().clear();
        // The handler is a plain function pointer, so the lambda can't capture the fixture and
        // writes to the shared list instead. Messages are stored, not passed on to the previous
        // handler.
        anterior_ = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& m) {
                mensagensRegistradas() << m;
            });
        roteiro = std::make_unique<cobranca::RoteiroMensagens>();
    }
    void TearDown() override {
        // Put back first, so failures and cleanup below log normally. If SetUp stopped before the
        // install, anterior_ is still null, and null restores Qt's default handler.
        qInstallMessageHandler(anterior_);
        // The credential is in no log and no box.
        for (const QString& m : mensagensRegistradas())
            EXPECT_FALSE(m.contains(QString::fromLatin1(servico.tokenSh))) << m.toStdString();
        // Null when SetUp ended early. The boxes have to be read before the reset below destroys
        // them.
        if (roteiro) {
            for (const auto& c : roteiro->caixas()) {
                EXPECT_FALSE(c.texto.contains(QString::fromLatin1(servico.tokenSh)))
                    << c.texto.toStdString();
            }
        }
        roteiro.reset();
        // The environment belongs to the process, so later tests would inherit these. A variable
        // added in SetUp must be added here too.
        for (const char* v : {"COBRANCA_CONFIG", "COBRANCA_PLUGBOLETO_ENDERECO",
                              "COBRANCA_PLUGBOLETO_CNPJ_SH", "COBRANCA_PLUGBOLETO_TOKEN_SH",
                              "COBRANCA_PLUGBOLETO_CNPJ_CEDENTE", "COBRANCA_PLUGBOLETO_PRAZO"})
            qunsetenv(v);
        BancoTeste::TearDown();
    }

    // A return of the web-service account, with the protocol of an upload (none when empty).
    qint64 retornoDoServico(const QString& protocolo = QStringLiteral("PROTO-0001")) {
        const qint64 chave = proximoRetorno_++;
        // An empty protocol is bound as a null of string type, so the column holds NULL and not an
        // empty text.
        cobranca::Consulta(
            "INSERT INTO KORVA_FIN.RETORNO (SEQUENCIAL_RETORNO, CODIGO_EMPRESA, CODIGO_BANCO, "
            "DATA, NOME_ARQUIVO, SEQUENCIAL_CONTA_CORRENTE, EXCLUIDO, TOKEN_RETORNO_PLUGBOLETO) "
            "VALUES (:r, 1, 237, :d, :n, 700, 0, :t)")
            .bind("r", chave)
            .bind("d", QDateTime(QDate(2026, 12, 15), QTime(9, 0)))
            .bind("n", QString("RET%1.RET").arg(chave))
            .bind("t", protocolo.isEmpty() ? QVariant(QMetaType(QMetaType::QString))
                                           : QVariant(protocolo))
            .executa();
        return chave;
    }
    // Title chave gets this bank number, bank and company.
    void titulo(qint64 chave, const QString& numeroBanco, int banco, int empresa = 1) {
        // Changes a row of the demo data and inserts none, so the key must already exist. It also
        // sets DESPESAS to zero, which gives the tests a known starting value.
        cobranca::Consulta(
            "UPDATE KORVA_FIN.TITULO_RECEBER SET NUMERO_TITULO_BANCO = :n, CODIGO_BANCO = :b, "
            "CODIGO_EMPRESA = :e, DESPESAS = 0 WHERE SEQUENCIAL_TITULO_RECEBER = :t")
            .bind("n", numeroBanco)
            .bind("b", banco)
            .bind("e", empresa)
            .bind("t", chave)
            .executa();
    }
    QVariant um(const QString& sql, qint64 retorno = 0) {
        cobranca::Consulta q(sql);
        // The key is bound only when the query mentions :r; for other queries the argument has no
        // effect.
        if (sql.contains(":r")) q.bind("r", retorno);
        return q.valorUnico();
    }
    int linhas(qint64 retorno) {
        return um("SELECT COUNT(*) FROM KORVA_FIN.ARQUIVO_RETORNO WHERE SEQUENCIAL_RETORNO = :r",
                  retorno)
            .toInt();
    }
    // The return's lines, one text per line with the columns asked, in line order.
    QStringList linhasComo(qint64 retorno, const QStringList& colunas) {
        cobranca::Consulta q("SELECT " + colunas.join(", ") +
                             " FROM KORVA_FIN.ARQUIVO_RETORNO WHERE SEQUENCIAL_RETORNO = :r "
                             "ORDER BY LINHA, ID_ARQUIVO_RETORNO");
        q.bind("r", retorno).executa();
        QStringList r;
        while (q.proxima()) {
            QStringList campos;
            for (int i = 0; i < colunas.size(); ++i) {
                // A null becomes the word "null", which keeps it apart from an empty text, and a
                // date loses its time: a null and 15 December 2026 9:00 give "null|2026-12-15".
                const QVariant v = q.valor(i);
                campos << (v.isNull()                              ? QStringLiteral("null")
                           : v.metaType().id() == QMetaType::QDate ||
                                   v.metaType().id() == QMetaType::QDateTime
                               ? v.toDate().toString(Qt::ISODate)
                               : v.toString());
            }
            r << campos.join('|');
        }
        return r;
    }

    // Holds the demo's files and is deleted with the fixture object, after TearDown.
    QTemporaryDir pasta;
    ServidorSimulado servico;
    std::unique_ptr<cobranca::RoteiroMensagens> roteiro;

  private:
    // GoogleTest builds a new fixture object for each test, so the keys start again at 9101 and go
    // up by one with each return created.
    qint64 proximoRetorno_ = 9101;
    QtMessageHandler anterior_ = nullptr;
};

}  // namespace teste
