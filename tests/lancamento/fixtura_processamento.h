/*
 * Builds the ledger rows a test starts from with bound INSERTs and reads single values back to
 * check the outcome. cadastroBasico goes first, since titles, returns and staged lines carry the
 * company, bank and account codes it creates; titulo and retorno follow, and linha comes last
 * because it names both by number. The row builders for titles and lines take a map of extra
 * columns that is laid over their defaults, so a test spells out just what differs. Title and line
 * derive their document numbers from the same sequence number, which is what makes them match.
 */
#pragma once
// Ledger set-up for processing runs: one company, bank 237 with a file account (10) and a
// web-service account (20), the instructions a settlement needs, titles and staged lines.

#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <QVariantMap>

#include "frame/consulta.h"
#include "frame/rotinas_banco.h"

namespace teste::processamento {

// Default account of titles, returns and staged lines. The web account takes part only when a
// caller asks for it, through the contaCorrente argument of retorno or an extra column.
inline constexpr int kContaArquivo = 10;
inline constexpr int kContaWeb = 20;
inline constexpr int kBanco = 237;
// The three bank occurrences carry the same number as the company's own instruction, and
// cadastroBasico relies on that: it writes one value into both columns of INSTRUCAO_BANCO. A code
// that differs between the two sides would need a pair there.
inline constexpr int kInstrucaoLiquidacao = 6;   // bank occurrence 6 as well
inline constexpr int kInstrucaoEntrada = 2;      // bank occurrence 2
inline constexpr int kInstrucaoVencimento = 14;  // bank occurrence 14, complement is a date
// Has no INSTRUCAO_BANCO row, so no bank occurrence maps to it; it is reached through
// INSTRUCAO_ABATIMENTO_COBRANCA in the parameters.
inline constexpr int kInstrucaoAbatimento = 40;  // the company's rebate instruction
inline constexpr int kTipoBaixaNormal = 1;
inline constexpr int kTipoBaixaFatura = 5;  // TIPO 'N'
// Movement and credit are one day apart, so a check can tell which of the two dates ended up in a
// column. Both fall before the default due date of 10 March, in line with VENCIDO 0 in linha.
inline const QDate kMovimento(2024, 3, 5);
inline const QDate kCredito(2024, 3, 6);

// INSERT of the given columns, every value bound.
inline void insere(const QString& tabela, const QVariantMap& valores) {
    // Columns and placeholders are filled in the same pass over the map, which keeps them in step:
    // {"A", 1}, {"B", 2} gives (A, B) and (:A, :B).
    QStringList colunas, parametros;
    for (auto it = valores.begin(); it != valores.end(); ++it) {
        colunas << it.key();
        parametros << ":" + it.key();
    }
    // Table and column names cannot be bound, so they are joined into the text; they come from the
    // literals in the tests, while the values go through bind.
    cobranca::Consulta q("INSERT INTO " + tabela + " (" + colunas.join(", ") + ") VALUES (" +
                         parametros.join(", ") + ")");
    for (auto it = valores.begin(); it != valores.end(); ++it) q.bind(it.key(), it.value());
    q.executa();
}

// Entries of extra win, because inserting an existing key replaces its value: {VALOR 100, LINHA 1}
// with {VALOR 50, VENCIDO 1} gives VALOR 50, LINHA 1, VENCIDO 1. A null QVariant does not remove a
// column, it writes NULL into it. base is a copy, so the caller's map stays as it was.
inline QVariantMap junta(QVariantMap base, const QVariantMap& extra) {
    for (auto it = extra.begin(); it != extra.end(); ++it) base.insert(it.key(), it.value());
    return base;
}

// For queries that yield one value. Parameter names are given without the colon: {"I", 7} fills
// :I.
inline QVariant valor(const QString& sql, const QVariantMap& parametros = {}) {
    cobranca::Consulta q(sql);
    for (auto it = parametros.begin(); it != parametros.end(); ++it) q.bind(it.key(), it.value());
    return q.valorUnico();
}

// Meant for COUNT queries, which yield a row even when nothing matches. toInt turns a null value
// into 0 as well, so 0 from another kind of query does not prove that a row exists.
inline int conta(const QString& sql, const QVariantMap& parametros = {}) {
    return valor(sql, parametros).toInt();
}

// The company's processing parameters override the neutral ones (grant discounts and
// surcharges, no rebate instruction).
inline void cadastroBasico(const QVariantMap& parametros = {}) {
    insere("KORVA_FIS.EMPRESA", {{"CODIGO_EMPRESA", 1}, {"RAZAO_SOCIAL", "Empresa Teste Ltda"}});
    // Accounts 501 and 502, history 30 and species DP are repeated as defaults in linha and in the
    // tests' own parameter sets, so a change here has to be made there too. This row also names
    // the rebate instruction and the normal write-off type, whose own rows are inserted further
    // down.
    insere("KORVA_FIN.PARAMETROS", junta({{"ID_PARAMETRO", 1},
                                          {"CODIGO_EMPRESA", 1},
                                          {"TIPO_DESCONTO_COBRANCA", "S"},
                                          {"TIPO_ACRESCIMO_COBRANCA", "S"},
                                          {"INSTRUCAO_ABATIMENTO_COBRANCA", kInstrucaoAbatimento},
                                          {"CONTA_ACRESCIMO1", 501},
                                          {"CONTA_DESCONTO1", 502},
                                          {"CODIGO_TIPO_BAIXA", kTipoBaixaNormal},
                                          {"CODIGO_HISTORICO", 30},
                                          {"CODIGO_ESPECIE_MOVIMENTO", "DP"}},
                                         parametros));
    insere("KORVA_FIN.BANCO", {{"CODIGO_BANCO", kBanco}, {"NOME", "Bradesco"}});
    // Bank, agency and accounts go in from the top down. The accounts refer to the agency by its
    // sequence number 1, not by the agency code 1234.
    insere("KORVA_FIN.AGENCIA",
           {{"SEQUENCIAL_AGENCIA", 1}, {"CODIGO_BANCO", kBanco}, {"CODIGO_AGENCIA", 1234}});
    insere("KORVA_FIN.CONTA_CORRENTE", {{"SEQUENCIAL_CONTA_CORRENTE", kContaArquivo},
                                        {"CODIGO_EMPRESA", 1},
                                        {"SEQUENCIAL_AGENCIA", 1},
                                        {"NUMERO_CONTA", 55501},
                                        {"NOME", "Cobrança arquivo"},
                                        {"TIPO_REMESSA", "QM"},
                                        {"RETORNO_DATA_BAIXA_TITULO", "M"}});
    insere("KORVA_FIN.CONTA_CORRENTE", {{"SEQUENCIAL_CONTA_CORRENTE", kContaWeb},
                                        {"CODIGO_EMPRESA", 1},
                                        {"SEQUENCIAL_AGENCIA", 1},
                                        {"NUMERO_CONTA", 55502},
                                        {"NOME", "Cobrança web"},
                                        {"TIPO_REMESSA", "PM"},
                                        {"RETORNO_DATA_BAIXA_TITULO", "M"}});
    // LIQUIDA_TITULO is 1 for the settlement alone and GERA_REMESSA for the rebate alone.
    // Settlement and entry leave TIPO_COMPLEMENTO out of the INSERT, so the column keeps its
    // database default.
    const QList<QVariantMap> instrucoes{{{"CODIGO_INSTRUCAO_COBRANCA", kInstrucaoLiquidacao},
                                         {"DESCRICAO", "LIQUIDACAO"},
                                         {"GERA_REMESSA", 0},
                                         {"LIQUIDA_TITULO", 1}},
                                        {{"CODIGO_INSTRUCAO_COBRANCA", kInstrucaoEntrada},
                                         {"DESCRICAO", "ENTRADA CONFIRMADA"},
                                         {"GERA_REMESSA", 0},
                                         {"LIQUIDA_TITULO", 0}},
                                        {{"CODIGO_INSTRUCAO_COBRANCA", kInstrucaoVencimento},
                                         {"DESCRICAO", "VENCIMENTO ALTERADO"},
                                         {"GERA_REMESSA", 0},
                                         {"LIQUIDA_TITULO", 0},
                                         {"TIPO_COMPLEMENTO", "D"}},
                                        {{"CODIGO_INSTRUCAO_COBRANCA", kInstrucaoAbatimento},
                                         {"DESCRICAO", "ABATIMENTO"},
                                         {"GERA_REMESSA", 1},
                                         {"LIQUIDA_TITULO", 0},
                                         {"TIPO_COMPLEMENTO", "N"}}};
    for (const auto& i : instrucoes) insere("KORVA_FIN.INSTRUCAO_COBRANCA", i);
    // The pre-increment numbers the rows 1, 2 and 3 in the order of the list.
    int id = 0;
    for (int codigo : {kInstrucaoLiquidacao, kInstrucaoEntrada, kInstrucaoVencimento})
        insere("KORVA_FIN.INSTRUCAO_BANCO", {{"ID_INSTRUCAO_BANCO", ++id},
                                             {"CODIGO_BANCO", kBanco},
                                             {"CODIGO_INSTRUCAO", codigo},
                                             {"CODIGO_INSTRUCAO_COBRANCA", codigo}});
    insere("KORVA_FIN.TIPO_BAIXA",
           {{"CODIGO_TIPO_BAIXA", kTipoBaixaNormal}, {"DESCRICAO", "Normal"}, {"TIPO", "R"}});
    insere("KORVA_FIN.TIPO_BAIXA",
           {{"CODIGO_TIPO_BAIXA", kTipoBaixaFatura}, {"DESCRICAO", "Fatura"}, {"TIPO", "N"}});
}

// An open title unless extra sets DATA_BAIXA. The sequence number shapes both document numbers:
// 101 becomes NF101 and 0900101.
inline void titulo(qlonglong seq, double valor, const QVariantMap& extra = {}) {
    insere("KORVA_FIN.TITULO_RECEBER", junta({{"SEQUENCIAL_TITULO_RECEBER", seq},
                                              {"CODIGO_EMPRESA", 1},
                                              {"NUMERO_TITULO", QString("NF%1").arg(seq)},
                                              {"DATA_EMISSAO", QDate(2024, 2, 1)},
                                              {"DATA_VENCIMENTO", QDate(2024, 3, 10)},
                                              {"VALOR", valor},
                                              {"CODIGO_BANCO", kBanco},
                                              {"SEQUENCIAL_CONTA_CORRENTE", kContaArquivo},
                                              {"NUMERO_TITULO_BANCO", QString("0900%1").arg(seq)}},
                                             extra));
}

// A return of the bank with its import log row.
inline qlonglong retorno(qlonglong seq, int contaCorrente = kContaArquivo,
                         const QString& arquivo = QString()) {
    insere("KORVA_FIN.RETORNO", {{"SEQUENCIAL_RETORNO", seq},
                                 {"CODIGO_EMPRESA", 1},
                                 {"CODIGO_BANCO", kBanco},
                                 {"DATA", QDateTime(QDate(2024, 3, 6), QTime(9, 0))},
                                 {"NOME_ARQUIVO", "."},
                                 {"SEQUENCIAL_CONTA_CORRENTE", contaCorrente},
                                 {"EXCLUIDO", 0}});
    // The log id comes from a database sequence and is independent of the return's number, so a
    // test can create several returns without choosing log ids.
    const qlonglong log =
        static_cast<qlonglong>(cobranca::ProximoSequencial("KORVA_FIN.SQ_LOG_RETORNO"));
    // The file name is kept in the log row, while RETORNO itself gets "."; an empty name is stored
    // as NULL rather than as an empty text. The counters start at zero and the log is still
    // unprocessed.
    insere("KORVA_FIN.LOG_RETORNO",
           {{"ID_LOG_RETORNO", log},
            {"SEQUENCIAL_RETORNO", seq},
            {"DATA", QDateTime(QDate(2024, 3, 6), QTime(9, 5))},
            {"ARQUIVO", arquivo.isEmpty() ? QVariant() : QVariant(arquivo)},
            {"ESTRUTURA", "OK"},
            {"REGISTROS", 0},
            {"IMPORTADOS", 0},
            {"REJEITADOS", 0},
            {"EXCLUIDO", 0},
            {"PROCESSADO", 0}});
    // Hands back the caller's own number, not the log id, so the call can be nested as the first
    // argument of linha.
    return seq;
}

// A settlement line of the title: paid in full on kMovimento, credited on kCredito.
inline qlonglong linha(qlonglong retornoSeq, int numero, qlonglong tituloSeq,
                       const QVariantMap& extra = {}) {
    const qlonglong id =
        static_cast<qlonglong>(cobranca::ProximoSequencial("KORVA_FIN.SQ_ARQUIVO_RETORNO"));
    // The amounts stay at 100.00 whatever the title is worth: for a title of 250.00 the caller has
    // to pass VALOR_PAGO, VALOR_BRUTO and VALOR_TITULO in extra. The same goes for the two account
    // columns, which do not follow the account of the return. The line starts out neither
    // processed, rejected nor excluded.
    insere("KORVA_FIN.ARQUIVO_RETORNO", junta({{"ID_ARQUIVO_RETORNO", id},
                                               {"SEQUENCIAL_RETORNO", retornoSeq},
                                               {"LINHA", numero},
                                               {"CODIGO_OCORRENCIA", kInstrucaoLiquidacao},
                                               {"DESCRICAO_OCORRENCIA", "LIQUIDACAO"},
                                               {"NOSSO_NUMERO", QString("0900%1").arg(tituloSeq)},
                                               {"NUMERO_TITULO", QString("NF%1").arg(tituloSeq)},
                                               {"SEQUENCIAL_TITULO_RECEBER", tituloSeq},
                                               {"SEQUENCIAL_CONTA_CORRENTE", kContaArquivo},
                                               {"SEQUENCIAL_CONTA_ORIGINAL", kContaArquivo},
                                               {"CODIGO_EMPRESA", 1},
                                               {"CARTEIRA_BANCO", 9},
                                               {"DATA_MOVIMENTO", kMovimento},
                                               {"DATA_CREDITO", kCredito},
                                               {"DATA_OPERACAO", kMovimento},
                                               {"DATA_VENCIMENTO", QDate(2024, 3, 10)},
                                               {"VENCIDO", 0},
                                               {"VALOR_PAGO", 100.0},
                                               {"VALOR_BRUTO", 100.0},
                                               {"VALOR_TITULO", 100.0},
                                               {"VALOR_ACRESCIMO", 0.0},
                                               {"VALOR_DESCONTO", 0.0},
                                               {"CONTA_ACRESCIMO1", 501},
                                               {"CONTA_DESCONTO1", 502},
                                               {"CODIGO_TIPO_BAIXA", kTipoBaixaNormal},
                                               {"CODIGO_HISTORICO", 30},
                                               {"CODIGO_ESPECIE_MOVIMENTO", "DP"},
                                               {"EXECUTA_RET_INSTRUCAO", 1},
                                               {"EXECUTA_MOV_BANCARIO", 1},
                                               {"ATUALIZA_NOSSO_NUMERO", 0},
                                               {"REJEITADO", 0},
                                               {"PROCESSADO", 0},
                                               {"SELECIONA", 0},
                                               {"EXCLUIDO", 0},
                                               {"CONCILIADO", "S"}},
                                              extra));
    // The id comes from the sequence, so this is the way for a test to find the row again.
    return id;
}

}  // namespace teste::processamento
