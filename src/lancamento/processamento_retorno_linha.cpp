// One line's booking, with its savepoint and the queued writes.
#include "lancamento/processamento_retorno_execucao.h"

namespace cobranca {

// Books one staged line: the title is read, the rules decide what is posted, the booking block
// runs and a log item records the outcome. With a batch, writes are queued and sent together, so
// every read here that must see them flushes the queue first; without one, each statement runs at
// once. Lines still in flight count as processed only after their batch went through, and a failed
// line is undone through its savepoint or by dropping what was never sent. The commands must be
// prepared before the first line.
void ProcessamentoRetorno::Execucao::antesDeConsultar() {
    if (lote && lote->pendente()) confirma();
}

// The flush comes first because it can throw: with three lines in flight, r.processadas grows by 3
// only if all their statements went through. Without a batch there is nothing to settle and
// nothing is counted here.
void ProcessamentoRetorno::Execucao::confirma() {
    if (!lote) return;
    lote->descarrega();
    r.processadas += static_cast<int>(emVoo.size());
    emVoo.clear();
}

// The name is the same for each line, so a savepoint has to be released before the next line opens
// its own.
void ProcessamentoRetorno::Execucao::abreSavepoint() {
    if (!lote) {
        qSavepoint->executa();
        return;
    }
    lote->enviaTexto("SAVEPOINT LINHA_RETORNO");
}

void ProcessamentoRetorno::Execucao::fechaSavepoint() {
    if (!lote) {
        qRelease->executa();
        return;
    }
    lote->enviaTexto("RELEASE SAVEPOINT LINHA_RETORNO");
}

// Rolling back to a savepoint leaves it open, hence the release after it in both modes. With a
// batch the pair is flushed at once, so the transaction is usable again before anything else is
// queued.
void ProcessamentoRetorno::Execucao::voltaSavepoint() {
    if (!lote) {
        qRollbackTo->executa();
        qRelease->executa();
        return;
    }
    lote->enviaTexto("ROLLBACK TO SAVEPOINT LINHA_RETORNO");
    lote->enviaTexto("RELEASE SAVEPOINT LINHA_RETORNO");
    try {
        lote->descarrega();
    } catch (const ErroBanco& e) {
        // Not a line's failure: the run cannot go on.
        throw ErroBanco(e.mensagem(), e.codigo());
    }
}

// Takes the batch position where the line's statements start and the number of receipts before it,
// and cuts the receipts back to that number. If inicio is 40 and 42 statements were sent, the
// savepoint is on the server and must be rolled back there; if only 40 were sent, dropping the
// queue from 40 on is enough.
void ProcessamentoRetorno::Execucao::desfazLinha(qint64 inicio, qsizetype recebimentos) {
    r.recebimentos.resize(recebimentos);
    if (!lote) return voltaSavepoint();
    if (inicio < lote->enviados()) {
        // Its savepoint reached the server, and so did every line before it.
        lote->descarta();
        voltaSavepoint();
        return;
    }
    // Nothing of the line was sent: its statements are dropped, the lines before it go out
    // (and the run learns whether they went through before this failure is counted).
    lote->descarta(inicio);
    confirma();
}

void ProcessamentoRetorno::Execucao::preparaComandos() {
    // The database's date is used, so runs on different machines agree on it; the local clock is
    // only a fallback.
    hoje = dataDe(Consulta("SELECT " + dialeto().hoje() + " AS HOJE").valorUnico());
    if (!hoje.isValid()) hoje = QDate::currentDate();
    // From here on a null lote means that statements run directly, and each savepoint method
    // branches on it.
    lote = LotePg::abre(conexao());
    // The remaining lines are passed as a function, so the reserve can ask for the current number
    // rather than the one at creation.
    reserva = std::make_unique<ReservaSequencial>(
        lote.get(), [this] { return restantes; }, [this] { antesDeConsultar(); }, true);
    if (!lote) {
        cacheSqlite.amplia();
        qSavepoint = std::make_unique<Consulta>("SAVEPOINT LINHA_RETORNO");
        qRelease = std::make_unique<Consulta>("RELEASE SAVEPOINT LINHA_RETORNO");
        qRollbackTo = std::make_unique<Consulta>("ROLLBACK TO SAVEPOINT LINHA_RETORNO");
    }
    // Receives raw pointers to the batch and the reserve, so both must be created first and
    // outlive it.
    bloco = std::make_unique<BlocoLancamento>(hoje, lote.get(), reserva.get());
    // The rules and the variant run queries of their own, which would miss queued writes without
    // this hook.
    regras.antesDeConsultar = [this] { antesDeConsultar(); };
    variante->antesDeConsultar = [this] { antesDeConsultar(); };
    // The column names must match those read by travaTitulos, since processaLinha looks up either
    // record by name.
    qTitulo = std::make_unique<Consulta>(
        "SELECT DATA_BAIXA, SEQUENCIAL_BORDERO, RETORNADO_CARTEIRA_COBRANCA"
        " FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :TITULO");
    qContaBaixa = std::make_unique<Consulta>(
        "SELECT RETORNO_DATA_BAIXA_TITULO FROM KORVA_FIN.CONTA_CORRENTE"
        " WHERE SEQUENCIAL_CONTA_CORRENTE = :CONTA");
    qItem = std::make_unique<ComandoLote>(
        lote.get(),
        "INSERT INTO KORVA_FIN.LOG_RETORNO_ITEM (ID_LOG_RETORNO_ITEM, ID_LOG_RETORNO,"
        " SEQUENCIAL_TITULO_RECEBER, CODIGO_OCORRENCIA, DESCRICAO_OCORRENCIA, DATA_VENCIMENTO,"
        " DATA_LIQUIDACAO, ACRESCIMO, DESCONTO, VALOR_TITULO, VALOR_PAGO, MOTIVO, LIQUIDADO,"
        " CARTEIRA_BANCO) VALUES (:ID, :LOG, :TITULO, :OCORRENCIA, :DESCRICAO, :VENCIMENTO,"
        " :LIQUIDACAO, :ACRESCIMO, :DESCONTO, :VALOR_TITULO, :VALOR_PAGO, :MOTIVO, :LIQUIDADO,"
        " :CARTEIRA_BANCO)");
    variante->prepara();
}

// True when the account settles on the credit date ("C"); any other value means the movement date.
// The answer is cached per account, so only the first line of an account pays for the flush and
// the query.
bool ProcessamentoRetorno::Execucao::baixaNaDataCredito(const QVariant& contaLinha) {
    const qlonglong k = chave(contaLinha);
    auto it = contaBaixaCredito.constFind(k);
    if (it != contaBaixaCredito.constEnd()) return *it;
    antesDeConsultar();
    qContaBaixa->bind("CONTA", k);
    const bool credito = qContaBaixa->valorUnico().toString().trimmed() == QLatin1String("C");
    contaBaixaCredito.insert(k, credito);
    return credito;
}

void ProcessamentoRetorno::Execucao::gravaItem(const Linha& l, const QString& motivo,
                                               int liquidado) {
    // With discount type "P" the item shows no discount, and a negative one is recorded as zero.
    double desconto = tipoDesconto == QLatin1String("P") ? 0.0 : l.valorDesconto;
    if (desconto < 0) desconto = 0;
    const QDate liquidacao = baixaNaDataCredito(l.conta) ? l.dataCredito : l.dataMovimento;
    qItem->bind("ID", reserva->proximo(QStringLiteral("KORVA_FIN.SQ_LOG_RETORNO_ITEM")))
        .bind("LOG", logRetorno)
        .bind("TITULO", l.titulo)
        .bind("OCORRENCIA", l.codigoOcorrencia)
        .bind("DESCRICAO", l.descricaoOcorrencia.left(200))
        .bind("VENCIMENTO", data(l.dataVencimento))
        .bind("LIQUIDACAO", data(liquidacao))
        .bind("ACRESCIMO", centavos(l.valorAcrescimo))
        .bind("DESCONTO", centavos(desconto))
        .bind("VALOR_TITULO", centavos(l.valorTitulo))
        .bind("VALOR_PAGO", centavos(l.valorPago))
        .bind("MOTIVO",
              motivo.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(motivo))
        .bind("LIQUIDADO", liquidado)
        .bind("CARTEIRA_BANCO", l.carteiraBanco)
        .executa();
}

// Takes the line by value because the variant changes it; the caller's copy stays as it was read.
void ProcessamentoRetorno::Execucao::processaLinha(Linha l) {
    variante->ajusta(l);

    QSqlRecord titulo;
    // A title's first line uses the record read under the lock. A later line of the same title
    // must query again, after a flush, because the earlier one may have written it off. The title
    // is noted before booking, so this holds even if that booking fails.
    if (titulosTocados.contains(l.titulo)) {
        antesDeConsultar();
        qTitulo->bind("TITULO", l.titulo);
        titulo = primeiraLinha(*qTitulo);
    } else {
        titulo = titulos.value(l.titulo);
        titulosTocados.insert(l.titulo);
    }
    const bool existe = !titulo.isEmpty();

    ParametrosLancamento p;
    p.sequencialTituloReceber = l.titulo;
    p.sequencialRetorno = retorno;
    p.baixado = existe && !titulo.value("DATA_BAIXA").isNull() ? 1 : 0;
    p.atualizaNossoNumero = l.atualizaNossoNumero;
    p.nossoNumero = l.nossoNumero;
    p.nossoNumeroBcoCorrespondente = l.nossoNumeroCorrespondente;
    p.contaAcrescimo1 = l.contaAcrescimo1;
    p.contaDesconto1 = l.contaDesconto1;

    // Values go through cents: a title of 100.00 paid 100.00 is not held back by a rounding.
    const qlonglong acrescimo = emCentavos(l.valorAcrescimo);
    const qlonglong desconto = emCentavos(l.valorDesconto);
    const QString descontoMaiusculo = tipoDesconto.toUpper();
    const QString acrescimoMaiusculo = tipoAcrescimo.toUpper();
    // Only lines with a bank movement can be held back. With discount type "N", a title of 100.00
    // paid 90.00 is held, as 10000 > 9000. A surcharge is held under "T" whenever it is positive,
    // under "N" only if the title is not overdue.
    const bool retem =
        l.executaMovBancario == 1 &&
        ((descontoMaiusculo == QLatin1String("N") &&
          emCentavos(l.valorTitulo) > emCentavos(l.valorPago)) ||
         (acrescimoMaiusculo == QLatin1String("N") && acrescimo > 0 && l.vencido == 0) ||
         (acrescimoMaiusculo == QLatin1String("T") && acrescimo > 0));

    QString motivo;
    if (retem) {
        // When both a discount and a surcharge apply, the surcharge gives the reason.
        motivo = acrescimo <= 0 ? QStringLiteral("Titulo com desconto")
                                : QStringLiteral("Titulo com acréscimo");
    } else {
        p.insereInstrucao = l.executaRetInstrucao;
        p.insereRecebimento = l.executaMovBancario;
        p.insereInstrucaoAbatimento = tipoDesconto == QLatin1String("I") ? 1 : 0;
        if (tipoDesconto == QLatin1String("P") && desconto > 0) {
            p.liquidacaoParcial = 1;
            motivo = QStringLiteral("Liquidação Parcial");
        }
    }
    // A written-off title gets no receipt, so the line settles nothing.
    int liquidado = tipoDesconto == QLatin1String("P") && desconto > 0 ? 0 : p.insereRecebimento;
    if (p.baixado) {
        liquidado = 0;
        // Replaces any reason chosen above, that of a held line included.
        if (l.executaMovBancario == 1) motivo = kTituloJaLiquidado;
    }

    p.obsInstrucao = l.motivoRejeicao;
    p.complemento = l.complemento;
    p.instrucaoAbatimentoCobranca = instrucaoAbatimento;

    if (p.insereRecebimento == 1) {
        p.codigoTipoBaixa = l.codigoTipoBaixa;
        p.codigoEmpresa = l.codigoEmpresa;
        p.sequencialContaCorrente = l.conta;
        p.codigoHistorico = l.codigoHistorico;
        p.codigoEspecieMovimento = l.codigoEspecieMovimento;
        p.numeroTitulo = l.numeroTitulo;
        // When the account settles on the movement date, that date goes into dataCredito and
        // dataOperacao is not filled here.
        if (baixaNaDataCredito(l.conta)) {
            p.dataCredito = l.dataCredito;
            p.dataOperacao = l.dataOperacao;
        } else {
            p.dataCredito = l.dataMovimento;
        }
        p.valorBruto = l.valorBruto;
        p.valorPago = l.valorPago;
        p.valorDesconto = l.valorDesconto;
        p.valorAcrescimo = l.valorAcrescimo;
    }

    p.carteiraRetornoBanco = l.carteiraBanco;
    p.situacao = QStringLiteral("O");
    variante->completa(l, titulo, p);

    // Has to follow completa, which supplies the returned instruction. A bad complement stops the
    // whole run, not just this line.
    if (l.executaRetInstrucao == 1 &&
        !regras.complementoValido(p.instrucaoRetornada, p.complemento))
        throw RunInterrompida("Erro na Formatação do Tipo do Complemento da Instrução de Código " +
                              valorComoTexto(p.instrucaoRetornada) +
                              "! Por favor, verifique o Cadastro! ");

    // Nothing is booked or recorded on a title the ledger does not have.
    if (!existe && (p.insereInstrucao == 1 || p.insereRecebimento == 1 ||
                    (p.insereInstrucaoAbatimento == 1 && desconto > 0)))
        throw Erro("Título " + textoChave(l.titulo) + " não encontrado no contas a receber.");

    // The item is written after the booking, so a booking that throws leaves no item behind.
    const LancamentoFeito feito = bloco->executa(p);
    gravaItem(l, motivo, liquidado);

    // A receipt is listed only if the booking created one, for the title or for an invoice. With a
    // batch its statements may still be queued; desfazLinha removes the entry if the line fails
    // later.
    if (feito.recebimentoTitulo != 0 || feito.recebimentoFatura != 0) {
        ResultadoProcessamento::Recebimento rec;
        rec.linha = l.linha;
        rec.titulo = l.titulo;
        rec.numeroTitulo = l.numeroTitulo;
        rec.data = feito.dataOperacao.isValid() ? feito.dataOperacao : feito.dataCredito;
        rec.valorPago = centavos(p.valorPago);
        rec.valorBruto = feito.valorBruto;
        rec.desconto = feito.desconto;
        rec.acrescimo = centavos(p.valorAcrescimo);
        rec.movimentoBancario = feito.movimentoBancario;
        rec.fatura = feito.recebimentoFatura != 0;
        r.recebimentos.append(rec);
    }
}

}  // namespace cobranca
