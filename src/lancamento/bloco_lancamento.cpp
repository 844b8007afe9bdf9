/*
 * Turns the values of one return line into ledger writes: title updates, the line's status,
 * instructions, receipts, the bank movement and the rebate link. executa takes the statements
 * prepared in Comandos through a fixed order, because later rows carry the ids of earlier ones.
 * Each id is drawn from reserva_ before its insert, so no statement has to hand one back and the
 * writes can wait in a batch. Between calls the object keeps its statements, the id source, the
 * day's date and the user's number; the amounts and dates of a line live only in its own call and
 * come back in LancamentoFeito.
 */
#include "lancamento/bloco_lancamento.h"

#include "frame/consulta.h"
#include "frame/global_library.h"
#include "frame/lote_pg.h"
#include "frame/rotinas_banco.h"
#include "lancamento/auxiliares.h"

namespace cobranca {

namespace {

using lancamento::centavos;
using lancamento::data;

// %1 takes the dialect's expression for the current user. It is a piece of SQL and not a value, so
// it goes into the text with arg() when the statement is built and cannot be bound.
const QString kUsuario = QStringLiteral("TRIM(CAST(%1 AS VARCHAR(60)))");

// Empty text is a missing value, as the host's database has always stored it.
QVariant texto(const QString& s, int maximo = -1) {
    // This null still carries the text type, unlike the bare QVariant() that nuloSe gives.
    if (s.isEmpty()) return QVariant(QMetaType(QMetaType::QString));
    // A maximo of -1 means no limit; with a limit of 1024, a text of 1500 characters keeps its
    // first 1024.
    return maximo > 0 ? s.left(maximo) : s;
}

// Keeps an account column null when the amount it explains is not booked, so that no receipt names
// an account for a zero value.
QVariant nuloSe(bool condicao, const QVariant& valor) {
    return condicao ? QVariant() : valor;
}

}  // namespace

// Holds each statement ready for the whole life of the block; the dialect's user, date and time
// expressions become part of the text here, once. The conditions in the WHERE clauses are rules of
// the ledger: a bank number replaces only a null or '.', and an identifier only a null. A second
// line for the same title therefore matches no row and leaves the first value in place.
struct BlocoLancamento::Comandos {
    explicit Comandos(LotePg* lote)
        : nossoNumero(lote,
                      "UPDATE KORVA_FIN.TITULO_RECEBER SET NUMERO_TITULO_BANCO = :NOSSO_NUMERO"
                      " WHERE SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER"
                      " AND (NUMERO_TITULO_BANCO IS NULL OR NUMERO_TITULO_BANCO = '.')"
                      " AND DATA_BAIXA IS NULL"),
          // A title without a correspondent number receives the one the bank gave.
          correspondente(lote,
                         "UPDATE KORVA_FIN.TITULO_RECEBER"
                         " SET NOSSO_NUMERO_BCOCORRESPONDENTE = :NOSSO_NUMERO_BCOCORRESPONDENTE,"
                         " CARTEIRA_RETORNO_BANCO = :CARTEIRA_RETORNO_BANCO"
                         " WHERE SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER"
                         " AND NOSSO_NUMERO_BCOCORRESPONDENTE IS NULL AND DATA_BAIXA IS NULL"),
          // Without a number only a portfolio that differs from the stored one is written.
          carteiraRetorno(lote,
                          "UPDATE KORVA_FIN.TITULO_RECEBER"
                          " SET CARTEIRA_RETORNO_BANCO = :CARTEIRA_RETORNO_BANCO"
                          " WHERE SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER"
                          " AND NOSSO_NUMERO_BCOCORRESPONDENTE IS NULL AND DATA_BAIXA IS NULL"
                          " AND CARTEIRA_RETORNO_BANCO <> :CARTEIRA_ATUAL"),
          identificador(lote,
                        "UPDATE KORVA_FIN.TITULO_RECEBER"
                        " SET IDENTIFICADOR_TITULO_BANCO = :IDENTIFICADOR_TITULO_BANCO"
                        " WHERE SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER"
                        " AND IDENTIFICADOR_TITULO_BANCO IS NULL"),
          retornaCarteira(lote,
                          "UPDATE KORVA_FIN.TITULO_RECEBER"
                          " SET RETORNADO_CARTEIRA_COBRANCA = :RETORNA_TIT_CARTEIRA_COBRANCA,"
                          " USUARIO_RETORNO_CARTEIRA = " +
                              kUsuario.arg(dialeto().usuario()) +
                              ", DATA_RETORNO_CARTEIRA = " + dialeto().agora() +
                              " WHERE SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER"),
          // Found through the title's index: by the return's, a line would walk every line
          // of its return, and a long return would cost the square of its lines. Lines that
          // already hold the value are left alone: a title settled many times in one return
          // would otherwise rewrite all its lines at each of them.
          situacao(lote,
                   "UPDATE KORVA_FIN.ARQUIVO_RETORNO SET SITUACAO = :SITUACAO"
                   " WHERE SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER"
                   " AND SEQUENCIAL_RETORNO + 0 = :SEQUENCIAL_RETORNO"
                   " AND COALESCE(SITUACAO, '') <> COALESCE(:SITUACAO, '')"),
          instrucao(lote,
                    "INSERT INTO KORVA_FIN.INSTRUCAO_TITULO (SEQUENCIAL_INSTRUCAO_RECEBER,"
                    " SEQUENCIAL_TITULO_RECEBER, CODIGO_INSTRUCAO_COBRANCA, DATA, USUARIO,"
                    " SEQUENCIAL_RETORNO, COMPLEMENTO, OBSERVACAO) VALUES (:ID,"
                    " :SEQUENCIAL_TITULO_RECEBER, :CODIGO_INSTRUCAO_COBRANCA, " +
                        dialeto().hoje() +
                        ", :USUARIO, :SEQUENCIAL_RETORNO, :COMPLEMENTO, :OBSERVACAO)"),
          fatura(
              lote,
              "INSERT INTO KORVA_FIN.RECEBIMENTO_FATURA (SEQUENCIAL_RECEBIMENTO_FATURA,"
              " SEQUENCIAL_TITULO_RECEBER, CODIGO_TIPO_BAIXA, DATA, VALOR_BRUTO, VALOR_LIQUIDO,"
              " ACRESCIMO1, ACRESCIMO2, DESCONTO1, DESCONTO2, CONTA_ACRESCIMO1, CONTA_ACRESCIMO2,"
              " DATA_BASE, CONTA_DESCONTO1, CONTA_DESCONTO2) VALUES (:ID,"
              " :SEQUENCIAL_TITULO_RECEBER, :CODIGO_TIPO_BAIXA, :DATA, :VALOR_BRUTO, "
              ":VALOR_LIQUIDO,"
              " :ACRESCIMO1, 0, :DESCONTO1, 0, :CONTA_ACRESCIMO1, NULL, :DATA_BASE,"
              " :CONTA_DESCONTO1, NULL)"),
          movimento(
              lote,
              "INSERT INTO KORVA_FIN.MOVIMENTO_BANCARIO (SEQUENCIAL_MOVIMENTO_BANCARIO, ORIGEM,"
              " CODIGO_HISTORICO, VALOR, SEQUENCIAL_CONTA_CORRENTE, DATA, DOCUMENTO,"
              " CODIGO_ESPECIE_MOVIMENTO, CODIGO_EMPRESA) VALUES (:ID, 'R', :CODIGO_HISTORICO,"
              " :VALOR, :SEQUENCIAL_CONTA_CORRENTE, :DATA, :DOCUMENTO,"
              " :CODIGO_ESPECIE_MOVIMENTO, :CODIGO_EMPRESA)"),
          recebimento(
              lote,
              "INSERT INTO KORVA_FIN.RECEBIMENTO_TITULO (ID_RECEBIMENTO_TITULO,"
              " SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_MOVIMENTO_BANCARIO, CODIGO_TIPO_BAIXA,"
              " DATA, VALOR_BRUTO, VALOR_LIQUIDO, ACRESCIMO1, CONTA_ACRESCIMO1, DESCONTO1,"
              " CONTA_DESCONTO1, USUARIO) VALUES (:ID, :SEQUENCIAL_TITULO_RECEBER,"
              " :SEQUENCIAL_MOVIMENTO_BANCARIO, :CODIGO_TIPO_BAIXA, :DATA, :VALOR_BRUTO,"
              " :VALOR_LIQUIDO, :ACRESCIMO1, :CONTA_ACRESCIMO1, :DESCONTO1, :CONTA_DESCONTO1, " +
                  kUsuario.arg(dialeto().usuario()) + ")"),
          relacAbatimento(lote,
                          "INSERT INTO KORVA_FIN.RELAC_ABATIMENTO_COBRANCA"
                          " (ID_RELAC_ABATIMENTO_COBRANCA, SEQUENCIAL_INSTRUCAO_RECEBER,"
                          " ID_RECEBIMENTO_TITULO) VALUES (:ID, :SEQUENCIAL_INSTRUCAO_RECEBER,"
                          " :ID_RECEBIMENTO_TITULO)") {}

    // C++ builds members in the order declared here, whatever the constructor's list says, so a
    // new statement belongs at the same place in both.
    ComandoLote nossoNumero, correspondente, carteiraRetorno, identificador, retornaCarteira,
        situacao, instrucao, fatura, movimento, recebimento, relacAbatimento;
};

// Without a reserve from the caller the block makes and owns one; otherwise reserva_ only points
// to the caller's, which must outlive the block. reservaPropria_ has to stay declared before
// reserva_ in the class, since reserva_ may take its pointer from it. The user's number is queried
// here once and not for each line.
BlocoLancamento::BlocoLancamento(const QDate& hoje, LotePg* lote, ReservaSequencial* reserva)
    : c_(std::make_unique<Comandos>(lote)),
      reservaPropria_(reserva ? nullptr : std::make_unique<ReservaSequencial>(nullptr, nullptr)),
      reserva_(reserva ? reserva : reservaPropria_.get()),
      hoje_(hoje),
      usuarioNumerico_(usuarioNumericoBanco()) {}

// Defined here because the header only declares Comandos and ReservaSequencial, and unique_ptr
// needs the complete types to delete them.
BlocoLancamento::~BlocoLancamento() = default;

// For example, 30/12/1899 and 31/12/1900 give a null date, while 01/01/1901 is kept.
QDate BlocoLancamento::dataValida(const QDate& d) {
    return d.isValid() && d.year() > 1900 ? d : QDate();
}

// The flags in p choose the writes. The steps up to the dates also run for a written-off title;
// the receipts and the rebate do not. No transaction or savepoint is opened here, so after an
// error the caller has to undo what the call had already written for the line.
LancamentoFeito BlocoLancamento::executa(const ParametrosLancamento& p) {
    auto proximo = [this](const char* sequencia) {
        return reserva_->proximo(QString::fromLatin1(sequencia));
    };
    LancamentoFeito feito;
    const qlonglong titulo = p.sequencialTituloReceber;

    // This stands outside the baixado test, but its own statement requires DATA_BAIXA to be null,
    // so a written-off title is still not touched.
    if (p.atualizaNossoNumero == 1)
        c_->nossoNumero.bind("NOSSO_NUMERO", texto(p.nossoNumero))
            .bind("SEQUENCIAL_TITULO_RECEBER", titulo)
            .executa();

    // A written-off title is left alone: the ledger's triggers refuse changes to it.
    if (p.baixado == 0) {
        // The two branches exclude each other: a number from the bank takes the portfolio along in
        // the same update. A title that already holds a correspondent number matches neither
        // statement, so its portfolio stays as well.
        if (!p.nossoNumeroBcoCorrespondente.isEmpty()) {
            c_->correspondente
                .bind("NOSSO_NUMERO_BCOCORRESPONDENTE", p.nossoNumeroBcoCorrespondente)
                .bind("CARTEIRA_RETORNO_BANCO", p.carteiraRetornoBanco)
                .bind("SEQUENCIAL_TITULO_RECEBER", titulo)
                .executa();
        } else if (!p.carteiraRetornoBanco.isNull()) {
            // The same value is bound twice, once to be written and once to be compared with the
            // stored one, so an equal portfolio causes no update.
            c_->carteiraRetorno.bind("CARTEIRA_RETORNO_BANCO", p.carteiraRetornoBanco)
                .bind("CARTEIRA_ATUAL", p.carteiraRetornoBanco)
                .bind("SEQUENCIAL_TITULO_RECEBER", titulo)
                .executa();
        }
        if (!p.identificadorTituloBanco.isNull())
            c_->identificador.bind("IDENTIFICADOR_TITULO_BANCO", p.identificadorTituloBanco)
                .bind("SEQUENCIAL_TITULO_RECEBER", titulo)
                .executa();
        // Asks whether a value is present, not whether it differs from zero: a present 0 is
        // written as 0.
        if (p.retornaTitCarteiraCobranca)
            c_->retornaCarteira.bind("RETORNA_TIT_CARTEIRA_COBRANCA", *p.retornaTitCarteiraCobranca)
                .bind("SEQUENCIAL_TITULO_RECEBER", titulo)
                .executa();
    }

    // Runs for written-off titles too. The condition names the title and the return but not the
    // line, so when a title has several lines in one return, they all end with the status of the
    // last one executed.
    c_->situacao.bind("SITUACAO", texto(p.situacao))
        .bind("SEQUENCIAL_RETORNO", p.sequencialRetorno)
        .bind("SEQUENCIAL_TITULO_RECEBER", titulo)
        .executa();

    // Shared by the returned instruction and the rebate. An empty complement is stored as "-" and
    // a longer one is cut at 100 characters; the caller gets the new row's id.
    auto insereInstrucao = [&](const QVariant& codigo, const QString& complemento,
                               const QVariant& observacao) {
        // Drawn before the insert, so the id can be returned even while the insert is still
        // queued.
        const qlonglong id = proximo("KORVA_FIN.SQ_INSTRUCAO_TITULO");
        c_->instrucao.bind("ID", id)
            .bind("SEQUENCIAL_TITULO_RECEBER", titulo)
            .bind("CODIGO_INSTRUCAO_COBRANCA", codigo)
            .bind("USUARIO", usuarioNumerico_)
            .bind("SEQUENCIAL_RETORNO", p.sequencialRetorno)
            .bind("COMPLEMENTO",
                  complemento.isEmpty() ? QStringLiteral("-") : complemento.left(100))
            .bind("OBSERVACAO", observacao)
            .executa();
        return id;
    };

    // Comes before the return for written-off titles, so these still get their instruction
    // recorded.
    if (p.insereInstrucao == 1)
        feito.instrucao =
            insereInstrucao(p.instrucaoRetornada, p.complemento, texto(p.obsInstrucao, 1024));

    // The result keeps the dates as cleaned here, and a single missing one stays missing in it;
    // only the two local dates below fill the gap from each other. With neither date, today goes
    // into the credit date alone.
    feito.dataOperacao = dataValida(p.dataOperacao);
    feito.dataCredito = dataValida(p.dataCredito);
    if (!feito.dataOperacao.isValid() && !feito.dataCredito.isValid()) feito.dataCredito = hoje_;
    // Receipts take the operation date first and the bank movement the credit date first. With
    // operation 10/03 and credit 12/03 the receipt is dated 10/03 and the movement 12/03; with
    // only 10/03 given, both use it.
    const QDate dataLancamento =
        feito.dataOperacao.isValid() ? feito.dataOperacao : feito.dataCredito;
    const QDate dataCreditoBanco =
        feito.dataCredito.isValid() ? feito.dataCredito : feito.dataOperacao;

    // The result leaves here with its dates and perhaps an instruction id; its receipt ids and
    // amounts stay 0.
    if (p.baixado != 0) return feito;

    // Each amount goes through centavos before it is compared or written, so the zero tests below
    // look at the same values that are stored.
    const double pago = centavos(p.valorPago);
    const double desconto = centavos(p.valorDesconto);
    const double acrescimo = centavos(p.valorAcrescimo);
    // A partial settlement or a rebate books no discount on the receipt. With gross 100, discount
    // 10 and paid 90, a plain settlement books 100, 10 and 90; with either flag set it books 90, 0
    // and 90, so gross less discount still equals the amount paid. When the discount is 0 the
    // gross value given is kept.
    const bool semDesconto = p.liquidacaoParcial == 1 || p.insereInstrucaoAbatimento == 1;
    feito.valorBruto = semDesconto && desconto > 0 ? pago : centavos(p.valorBruto);
    feito.desconto = semDesconto ? 0.0 : desconto;
    const QVariant contaAcrescimo = nuloSe(acrescimo == 0, p.contaAcrescimo1);

    // The invoice receipt wins when both flags are 1. It creates no bank movement, so
    // movimentoBancario and recebimentoTitulo stay 0.
    if (p.insereRecebimentoFatura == 1) {
        feito.recebimentoFatura = proximo("KORVA_FIN.SQ_RECEBIMENTO_FATURA");
        c_->fatura.bind("ID", feito.recebimentoFatura)
            .bind("SEQUENCIAL_TITULO_RECEBER", titulo)
            .bind("CODIGO_TIPO_BAIXA", p.codigoTipoBaixa)
            .bind("DATA", data(dataLancamento))
            .bind("VALOR_BRUTO", feito.valorBruto)
            .bind("VALOR_LIQUIDO", pago)
            .bind("ACRESCIMO1", acrescimo)
            .bind("DESCONTO1", feito.desconto)
            .bind("CONTA_ACRESCIMO1", contaAcrescimo)
            .bind("DATA_BASE", data(dataLancamento))
            .bind("CONTA_DESCONTO1", nuloSe(semDesconto || desconto <= 0, p.contaDesconto1))
            .executa();
    } else if (p.insereRecebimento == 1) {
        // The movement goes first because the title receipt below carries its id. Its value is the
        // amount paid, not the gross one.
        feito.movimentoBancario = proximo("KORVA_FIN.SQ_MOVIMENTO_BANCARIO");
        c_->movimento.bind("ID", feito.movimentoBancario)
            .bind("CODIGO_HISTORICO", p.codigoHistorico)
            .bind("VALOR", pago)
            .bind("SEQUENCIAL_CONTA_CORRENTE", p.sequencialContaCorrente)
            .bind("DATA", data(dataCreditoBanco))
            .bind("DOCUMENTO", texto(p.numeroTitulo))
            .bind("CODIGO_ESPECIE_MOVIMENTO", texto(p.codigoEspecieMovimento))
            .bind("CODIGO_EMPRESA", p.codigoEmpresa)
            .executa();
        feito.recebimentoTitulo = proximo("KORVA_FIN.SQ_RECEB_TITULO");
        c_->recebimento.bind("ID", feito.recebimentoTitulo)
            .bind("SEQUENCIAL_TITULO_RECEBER", titulo)
            .bind("SEQUENCIAL_MOVIMENTO_BANCARIO", feito.movimentoBancario)
            .bind("CODIGO_TIPO_BAIXA", p.codigoTipoBaixa)
            .bind("DATA", data(dataLancamento))
            .bind("VALOR_BRUTO", feito.valorBruto)
            .bind("VALOR_LIQUIDO", pago)
            .bind("ACRESCIMO1", acrescimo)
            .bind("CONTA_ACRESCIMO1", contaAcrescimo)
            .bind("DESCONTO1", feito.desconto)
            .bind("CONTA_DESCONTO1", nuloSe(semDesconto || desconto == 0, p.contaDesconto1))
            .executa();
    }

    // Tests the discount as received and not feito.desconto, which is 0 whenever this flag is set.
    // A rebate of 10 thus leaves the receipt with discount 0 and appears as an instruction whose
    // complement is the amount as text.
    if (p.insereInstrucaoAbatimento == 1 && desconto > 0) {
        feito.instrucaoAbatimento =
            insereInstrucao(p.instrucaoAbatimentoCobranca, valorComoTexto(desconto), QVariant());
        // The rebate is tied to the title receipt of this line; an invoice receipt has none.
        if (feito.recebimentoTitulo != 0) {
            feito.relacAbatimento = proximo("KORVA_FIN.SQ_RELAC_ABATIMENTO_COBRANCA");
            c_->relacAbatimento.bind("ID", feito.relacAbatimento)
                .bind("SEQUENCIAL_INSTRUCAO_RECEBER", feito.instrucaoAbatimento)
                .bind("ID_RECEBIMENTO_TITULO", feito.recebimentoTitulo)
                .executa();
        }
    }
    return feito;
}

// SESSION_USER is the role that logged in and does not change with SET ROLE, so the number stays
// that of the person connected. On another database no query is made.
QVariant usuarioNumericoBanco() {
    if (dialeto().tipo() != Dialeto::Tipo::PostgreSQL) return QVariant();
    return Consulta(
               "SELECT CAST(oid AS INTEGER) FROM pg_catalog.pg_roles WHERE rolname = SESSION_USER")
        .valorUnico();
}

}  // namespace cobranca
