#pragma once

#include <QDate>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>

namespace cobranca {

class Consulta;
class LotePg;
class ReservaSequencial;

// Everything the posting block needs for one line. A fresh value is filled for every line:
// nothing is inherited from the line before. Texts left empty count as missing (null).
struct ParametrosLancamento {
    qlonglong sequencialTituloReceber = 0;
    qlonglong sequencialRetorno = 0;
    int baixado = 0;  // the title already has DATA_BAIXA: no title change, no booking

    int atualizaNossoNumero = 0;
    QString nossoNumero;
    QString nossoNumeroBcoCorrespondente;
    QVariant carteiraRetornoBanco;
    QVariant identificadorTituloBanco;  // number
    // Set only for titles of a borderô; without it the title's flag is left as it is.
    std::optional<int> retornaTitCarteiraCobranca;
    QString situacao = QStringLiteral("O");

    int insereInstrucao = 0;
    QVariant instrucaoRetornada;
    QString complemento;
    QString obsInstrucao;

    QDate dataOperacao;
    QDate dataCredito;

    int insereRecebimento = 0;
    int insereRecebimentoFatura = 0;
    int liquidacaoParcial = 0;
    int insereInstrucaoAbatimento = 0;
    QVariant codigoTipoBaixa;
    double valorBruto = 0;
    double valorPago = 0;
    double valorDesconto = 0;
    double valorAcrescimo = 0;
    QVariant contaAcrescimo1;
    QVariant contaDesconto1;
    QVariant codigoHistorico;
    QVariant sequencialContaCorrente;
    QString numeroTitulo;
    QString codigoEspecieMovimento;
    QVariant codigoEmpresa;
    QVariant instrucaoAbatimentoCobranca;
};

// What one execution wrote.
struct LancamentoFeito {
    QDate dataOperacao;  // after the year-1900 and both-missing rules
    QDate dataCredito;
    qlonglong instrucao = 0;            // INSTRUCAO_TITULO of the returned instruction
    qlonglong recebimentoFatura = 0;    // RECEBIMENTO_FATURA
    qlonglong movimentoBancario = 0;    // MOVIMENTO_BANCARIO
    qlonglong recebimentoTitulo = 0;    // RECEBIMENTO_TITULO
    qlonglong instrucaoAbatimento = 0;  // INSTRUCAO_TITULO of the rebate
    qlonglong relacAbatimento = 0;      // RELAC_ABATIMENTO_COBRANCA
    double valorBruto = 0;              // gross value booked
    double desconto = 0;                // discount booked
};

// The ledger writes of one return line, in their fixed order. The statements are prepared
// once, on the session's connection, and executed for each line inside the caller's
// transaction; a database error is raised to the caller, which fails the line. With a batch
// the writes are only queued: the caller sends them and meets their errors there.
class BlocoLancamento {
  public:
    // hoje: the server's date, used when a line has neither date. lote, reserva: the
    // caller's batch and sequence values, when it has them.
    explicit BlocoLancamento(const QDate& hoje, LotePg* lote = nullptr,
                             ReservaSequencial* reserva = nullptr);
    ~BlocoLancamento();
    BlocoLancamento(const BlocoLancamento&) = delete;
    BlocoLancamento& operator=(const BlocoLancamento&) = delete;

    LancamentoFeito executa(const ParametrosLancamento& p);

    // A date of the year 1900 or before means none.
    static QDate dataValida(const QDate& data);

  private:
    struct Comandos;
    std::unique_ptr<Comandos> c_;
    std::unique_ptr<ReservaSequencial> reservaPropria_;
    ReservaSequencial* reserva_;
    QDate hoje_;
    QVariant usuarioNumerico_;
};

// The session user's numeric id as the database knows it; null where it has none (SQLite).
QVariant usuarioNumericoBanco();

}  // namespace cobranca
