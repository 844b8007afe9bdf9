// What a title's answers make of it, case by case (no database).
#include <gtest/gtest.h>

#include "acompanhamento/acompanhamento.h"

namespace {

using cobranca::RespostaBanco;
using cobranca::TituloAcompanhado;

// Checks how cobranca::SituacaoTitulo turns a title's answers, amount and dates into a situation
// text. This helper builds one answer, with amounts at zero and liquida false unless given, and
// the two tables feed lists of them to the function. One table covers titles with answers, the
// other titles still waiting; both pass the current day as an argument, so results do not depend
// on the clock.
RespostaBanco resposta(int ocorrencia, double pago = 0, double desconto = 0, double acrescimo = 0,
                       bool liquida = false) {
    RespostaBanco r;
    r.ocorrencia = ocorrencia;
    r.valorPago = pago;
    r.desconto = desconto;
    r.acrescimo = acrescimo;
    r.liquida = liquida;
    return r;
}

// Order matters: 3 followed by 14 ends as "confirmado", while 2 followed by 32 ends as
// "rejeitado".
TEST(SituacaoTitulo, RespostasEmOrdemDecidem) {
    const struct {
        const char* nome;
        QList<RespostaBanco> respostas;
        bool reenviado;
        const char* situacao;
    } casos[] = {
        {"entrada confirmada", {resposta(2)}, false, "confirmado"},
        {"pago o valor enviado", {resposta(2), resposta(6, 100)}, false, "liquidado"},
        {"pago com o desconto que o retorno traz", {resposta(6, 95, 5)}, false, "liquidado"},
        {"pago com os juros que o retorno traz", {resposta(6, 102.5, 0, 2.5)}, false, "liquidado"},
        {"pago a menos, sem desconto", {resposta(6, 95)}, false, "liquidado com diferença"},
        {"pago a mais, sem juros", {resposta(6, 100.01)}, false, "liquidado com diferença"},
        {"pago em duas partes", {resposta(6, 60), resposta(6, 40)}, false, "liquidado"},
        {"liquidação pelo mapa do banco", {resposta(46, 100, 0, 0, true)}, false, "liquidado"},
        {"entrada rejeitada", {resposta(3)}, false, "rejeitado"},
        {"rejeitada e enviada de novo", {resposta(3)}, true, "reenviado"},
        {"instrução rejeitada depois da entrada", {resposta(2), resposta(32)}, false, "rejeitado"},
        {"baixado a pedido", {resposta(2), resposta(10)}, false, "baixado"},
        {"baixado por decurso", {resposta(9)}, false, "baixado"},
        {"outra ocorrência depois da rejeição", {resposta(3), resposta(14)}, false, "confirmado"},
    };
    for (const auto& c : casos) {
        TituloAcompanhado t;
        // Payments are weighed against this 100: 95 paid plus 5 discount matches, as does 102.5
        // less 2.5 interest, and parts of 60 and 40 add up. A payment of 100.01 is already a
        // difference.
        t.valor = 100;
        t.dataRemessa = QDate(2025, 6, 6);
        t.respostas = c.respostas;
        EXPECT_EQ(cobranca::SituacaoTitulo(t, c.reenviado, 3, QDate(2025, 6, 20)),
                  QString::fromUtf8(c.situacao))
            << c.nome;
    }
}

// The limit day itself counts as late: from 6 June with 3 days, 8 June still waits and 9 June does
// not. With 10 days, 15 June is only the ninth.
TEST(SituacaoTitulo, SemRespostaContaOsDiasDaRemessa) {
    TituloAcompanhado t;
    t.dataRemessa = QDate(2025, 6, 6);
    const struct {
        int dias;
        QDate hoje;
        const char* situacao;
    } casos[] = {{3, QDate(2025, 6, 8), "aguardando"},
                 {3, QDate(2025, 6, 9), "sem resposta"},
                 {0, QDate(2025, 6, 6), "sem resposta"},
                 {10, QDate(2025, 6, 15), "aguardando"}};
    for (const auto& c : casos)
        EXPECT_EQ(cobranca::SituacaoTitulo(t, false, c.dias, c.hoje), QString(c.situacao))
            << c.dias << " " << c.hoje.toString().toStdString();
}

}  // namespace
