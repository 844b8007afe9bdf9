// The host's way in: the service object, and the demo's own return from file to ledger.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "comum/banco_teste.h"
#include "demo.h"
#include "esquema.h"
#include "lancamento/fixtura_processamento.h"
#include "lancamento/servico_processamento.h"
#include "retorno/servico_retorno.h"

using namespace cobranca;
using namespace teste::processamento;

// Adds nothing to the database fixture; a suite name of its own lets the TEST_P cases below be
// instantiated together at the end.
class ServicoProcessar : public teste::BancoTeste {};

// Three calls on the same return, and their order carries the test. The refused call comes first
// and must leave the return unprocessed, the plain call then succeeds, and only after that is a
// repeat turned away.
TEST_P(ServicoProcessar, NaoLiquidadosRecusaTitulosJaBaixados) {
    cadastroBasico();
    retorno(1);
    titulo(101, 100.0, {{"DATA_BAIXA", QDate(2024, 3, 1)}});
    titulo(102, 100.0);
    linha(1, 1, 101);
    linha(1, 2, 102);
    ServicoProcessamento servico(nullptr);
    // Title 101 has a DATA_BAIXA, so with naoLiquidados the whole return is refused. Title 102 is
    // still open, yet it gets no receipt either, which is what the zero count checks.
    const QVariantMap recusa = servico.processarRetorno({{"retorno", 1}, {"naoLiquidados", true}});
    EXPECT_EQ(recusa.value("erro").toString(),
              "o retorno contém títulos já liquidados; nada foi processado (--nao-liquidados)");
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KORVA_FIN.RECEBIMENTO_TITULO"), 0);

    const QVariantMap r = servico.processarRetorno({{"retorno", 1}});
    ASSERT_FALSE(r.contains("erro")) << r.value("erro").toString().toStdString();
    EXPECT_EQ(r.value("situacao").toString(), "concluido");
    // A settled title's line still counts as processed: 2 lines processed, but 1 receipt, for
    // title 102.
    EXPECT_EQ(r.value("processadas").toInt(), 2);
    const QVariantList recebimentos = r.value("recebimentos").toList();
    ASSERT_EQ(recebimentos.size(), 1);  // the settled title gets none
    EXPECT_EQ(recebimentos[0].toMap().value("titulo").toLongLong(), 102);
    EXPECT_EQ(recebimentos[0].toMap().value("valorPago").toDouble(), 100.0);
    EXPECT_EQ(servico.processarRetorno({{"retorno", 1}}).value("erro").toString(),
              "O retorno 1 já foi processado. Nenhum lançamento foi feito.");
}

TEST_P(ServicoProcessar, InconsistenciasVoltamComAsLinhas) {
    cadastroBasico();
    retorno(1);
    titulo(101, 100.0);
    linha(1, 1, 101);
    linha(1, 2, 0, {{"OBS_IMPORTACAO", "Chave Tít(0) não encontrado!"}});
    const QVariantMap r = ServicoProcessamento(nullptr).processarRetorno({{"retorno", 1}});
    EXPECT_EQ(r.value("situacao").toString(), "inconsistente");
    EXPECT_EQ(r.value("rejeitadas").toInt(), 1);
    const QVariantList rejeicoes = r.value("rejeicoes").toList();
    // A fatal check, because the next line reads element 0 and an empty list has none.
    ASSERT_EQ(rejeicoes.size(), 1);
    EXPECT_EQ(rejeicoes[0].toMap().value("linha").toInt(), 2);
    EXPECT_TRUE(r.value("recebimentos").toList().isEmpty());  // nothing was booked
}

TEST_P(ServicoProcessar, RetornoDaDemonstracaoLancado) {
    QTemporaryDir arquivos;
    {
        // The inner block ends the life of this handle, once closed, before the services below do
        // their work.
        QSqlDatabase db = teste::conexaoDireta(servidor);
        esquema::carregaDemo(db, arquivos.path());
        db.close();
    }
    const QString arquivo = QDir(arquivos.path()).filePath(esquema::demo::kArquivoRetornoBradesco);
    ASSERT_TRUE(QFile::exists(arquivo));
    ServicoRetorno importacao(nullptr);
    // The new return's key comes from the service and is handed on to the import and then to the
    // processing, so these three calls can't be reordered.
    const QVariantMap novo =
        importacao.retornoNovo({{"banco", 237}, {"conta", esquema::demo::kNumeroContaBradesco}});
    ASSERT_FALSE(novo.contains("erro")) << novo.value("erro").toString().toStdString();
    const qlonglong retorno = novo.value("retorno").toLongLong();
    const QVariantMap importado =
        importacao.retornoImportar({{"retorno", retorno}, {"arquivo", arquivo}, {"layout", -1}});
    ASSERT_FALSE(importado.contains("erro")) << importado.value("erro").toString().toStdString();
    ASSERT_GT(importado.value("linhas").toInt(), 0);

    // The demo's ledger already has receipts of its settled titles.
    const auto somaMovimentos = [] {
        return valor("SELECT COALESCE(SUM(VALOR), 0) FROM KORVA_FIN.MOVIMENTO_BANCARIO").toDouble();
    };
    // A settlement may be booked against the title or against the invoice, so both receipt tables
    // are counted.
    const auto recebimentosNoRazao = [] {
        return conta("SELECT COUNT(*) FROM KORVA_FIN.RECEBIMENTO_TITULO") +
               conta("SELECT COUNT(*) FROM KORVA_FIN.RECEBIMENTO_FATURA");
    };
    // Both baselines are taken just before processing, so the later differences hold only what
    // this return booked.
    const double movimentosAntes = somaMovimentos();
    const int recebimentosAntes = recebimentosNoRazao();

    const QVariantMap r = ServicoProcessamento(nullptr).processarRetorno({{"retorno", retorno}});
    ASSERT_FALSE(r.contains("erro")) << r.value("erro").toString().toStdString();
    // On failure the first rejection's message is printed. With no rejections, value(0) yields an
    // invalid QVariant and the text is just empty, so building the message can't crash.
    ASSERT_EQ(r.value("situacao").toString(), "concluido") << r.value("rejeicoes")
                                                                  .toList()
                                                                  .value(0)
                                                                  .toMap()
                                                                  .value("mensagem")
                                                                  .toString()
                                                                  .toStdString();
    // An imported line has to end up either processed or ignored; a line lost between import and
    // processing breaks this sum.
    EXPECT_EQ(r.value("processadas").toInt() + r.value("ignoradas").toInt(),
              importado.value("linhas").toInt());
    const QVariantList recebimentos = r.value("recebimentos").toList();
    EXPECT_FALSE(recebimentos.isEmpty());
    double pago = 0;
    for (const QVariant& v : recebimentos) pago += v.toMap().value("valorPago").toDouble();
    // The movements must grow by the sum of the receipts' valorPago. The tolerance of half a cent
    // absorbs the rounding of adding doubles.
    EXPECT_NEAR(somaMovimentos() - movimentosAntes, pago, 0.005);
    EXPECT_EQ(recebimentosNoRazao() - recebimentosAntes, recebimentos.size());
    // The file existed before the import; by now it is gone under its own name, and the result
    // gives the .BAK path in the same directory.
    EXPECT_FALSE(QFile::exists(arquivo));
    EXPECT_EQ(r.value("arquivoBak").toString(), QDir(arquivos.path()).filePath("CB151201.BAK"));
}

INSTANCIA_BACKENDS(ServicoProcessar);
