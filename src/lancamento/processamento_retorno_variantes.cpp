// What differs between the bank's file and the collection service's return.
#include "lancamento/processamento_retorno_execucao.h"

namespace cobranca {

namespace processamento_retorno_apoio {

namespace {

// The bank's return file: lines may be excluded, the bank's occurrence becomes an instruction
// through the bank's table, and titles of a borderô follow the borderô's rules.
class VarianteArquivo final : public VarianteProcessamento {
  public:
    // The rules object is held by reference, so it must outlive this variant; its cached
    // statements then serve the whole run.
    VarianteArquivo(int banco, RegrasTipoBaixa& regras) : banco_(banco), regras_(regras) {}

    bool webService() const override { return false; }
    bool excluiLinhas() const override { return true; }
    bool processadoNoRetorno(qlonglong) const override { return false; }

    // Two checks run in order. With no line left after exclusions it warns and stops; otherwise it
    // counts the lines whose title already has a settlement date and asks before going on. An
    // empty result lets the run continue.
    std::optional<Parada> confere(qlonglong retorno, const Caixas& caixas) const override {
        // COALESCE makes a null EXCLUIDO count as not excluded, so lines that were never marked
        // remain active.
        Consulta qa(
            "SELECT COUNT(*) FROM KORVA_FIN.ARQUIVO_RETORNO"
            " WHERE SEQUENCIAL_RETORNO = :RETORNO AND COALESCE(EXCLUIDO, 0) = 0");
        if (qa.bind("RETORNO", retorno).valorUnico().toInt() == 0) {
            const QString m =
                "Não existe item Ativo para ser processado.\n\n"
                "Verifique se não foram todos Ignorados/Excluído!";
            caixas.advertencia(m);
            return Parada{Situacao::SemItemAtivo, m};
        }
        Consulta ql(
            "SELECT COUNT(*) FROM KORVA_FIN.ARQUIVO_RETORNO A"
            " JOIN KORVA_FIN.TITULO_RECEBER T"
            " ON T.SEQUENCIAL_TITULO_RECEBER = A.SEQUENCIAL_TITULO_RECEBER"
            " WHERE A.SEQUENCIAL_RETORNO = :RETORNO AND COALESCE(A.EXCLUIDO, 0) = 0"
            " AND T.DATA_BAIXA IS NOT NULL");
        // The count is tested first, so no question appears when it is 0. With 2 settled titles
        // among 10 lines the box opens, and an answer other than Yes stops the run with an empty
        // message. The command-line service recognises this question by comparing its text with
        // the same constant.
        if (ql.bind("RETORNO", retorno).valorUnico().toInt() > 0 &&
            caixas.caixa(kPerguntaLiquidados, kTituloConfirmarProcessamento, QMessageBox::Question,
                         QMessageBox::Yes | QMessageBox::No) != kRespostaSim)
            return Parada{Situacao::Desistiu, QString()};
        return std::nullopt;
    }

    void prepara() override {
        // Must run before completa, which uses this statement through instrucaoBanco without
        // testing the pointer. The routine name comes from the dialect, while the three arguments
        // stay in the order bank, occurrence, 'RET'.
        qInstrucaoBanco_ = std::make_unique<Consulta>(
            "SELECT " +
            dialeto().rotina("KORVA_FIN.PKG_INSTRUCAO_COBRANCA.TROCA_INSTRUCAO_COBRANCA") +
            "(:BANCO, :OCORRENCIA, 'RET') AS INSTRUCAO");
    }

    void ajusta(Linha&) override {}

    // Fills in the parameters that depend on the bank's table and on the borderô. The instruction
    // has to be set first because the portfolio rule below takes it as input.
    void completa(const Linha& l, const QSqlRecord& titulo, ParametrosLancamento& p) override {
        p.instrucaoRetornada = instrucaoBanco(l.codigoOcorrencia);

        // An empty title record gives 0, which skips the borderô rules and leaves the related
        // parameters as they came in.
        const qlonglong bordero = titulo.isEmpty() ? 0 : chave(titulo.value("SEQUENCIAL_BORDERO"));
        if (bordero > 0) {
            p.retornaTitCarteiraCobranca = regras_.retornaTitCarteiraCobranca(
                p.instrucaoRetornada, l.tipoCobranca1, l.tipoCobranca2);
            // The write-off type matters just for a line that books a receipt. The test also keeps
            // other lines from stopping on the Erro that tipoBaixaBordero throws when no type is
            // configured.
            if (p.insereRecebimento == 1) {
                TituloBordero tb;
                tb.sequencialTitulo = l.titulo;
                tb.sequencialBordero = bordero;
                // This is the flag stored on the title, not the new value just placed in
                // p.retornaTitCarteiraCobranca.
                tb.retornadoCarteiraCobranca = inteiro(titulo.value("RETORNADO_CARTEIRA_COBRANCA"));
                tb.codigoEmpresa = l.codigoEmpresa;
                tb.contaOriginal = l.contaOriginal;
                tb.carteiraBanco = l.carteiraBanco;
                tb.carteiraTitulo = l.carteiraTitulo;
                const BaixaBordero b = regras_.tipoBaixaBordero(tb);
                // When the rules reach no result, the receipt flag and write-off type already in p
                // are kept.
                if (b.calculada) {
                    p.insereRecebimentoFatura = b.insereRecebimentoFatura;
                    p.codigoTipoBaixa = b.codigoTipoBaixa;
                }
            }
        }

        const QString identificador = l.identificadorTituloBanco.trimmed();
        // A blank identifier leaves the parameter untouched. Otherwise the text must be a whole
        // decimal number that fits in 64 bits: "00123" becomes 123, while "12A" throws.
        if (!identificador.isEmpty()) {
            bool ok = false;
            const qlonglong numero = identificador.toLongLong(&ok);
            if (!ok) throw Erro("Identificador do título inválido: " + identificador);
            p.identificadorTituloBanco = numero;
        }
    }

    void marcaProcessado(qlonglong) override {}

  private:
    // Translates an occurrence through the database once and then answers from the hash. On a hit
    // neither the statement nor the queued-write callback runs, so repeated occurrences cost no
    // round trip.
    QVariant instrucaoBanco(const QVariant& ocorrencia) {
        const int codigo = inteiro(ocorrencia);
        auto it = instrucaoPorOcorrencia_.constFind(codigo);
        if (it != instrucaoPorOcorrencia_.constEnd()) return *it;
        // Queued writes are sent before the connection is used for a query.
        if (antesDeConsultar) antesDeConsultar();
        qInstrucaoBanco_->bind("BANCO", banco_).bind("OCORRENCIA", codigo);
        const QVariant v = qInstrucaoBanco_->valorUnico();
        // A null answer becomes -1 and is cached like a code, so an occurrence without an
        // instruction is not looked up again.
        const QVariant instrucao = v.isNull() ? QVariant(-1) : QVariant(inteiro(v));
        instrucaoPorOcorrencia_.insert(codigo, instrucao);
        return instrucao;
    }

    int banco_;
    RegrasTipoBaixa& regras_;
    std::unique_ptr<Consulta> qInstrucaoBanco_;
    QHash<int, QVariant> instrucaoPorOcorrencia_;
};

// The collection service's return: every line counts, the values are worked out again from the
// ledger as the import does, and the service keeps its own mark of a processed return.
class VarianteWebService final : public VarianteProcessamento {
  public:
    explicit VarianteWebService(int banco) : banco_(banco) {}

    bool webService() const override { return true; }
    bool excluiLinhas() const override { return false; }

    // The comparison is exact, so a null mark reads as not processed. The text must stay equal to
    // the one marcaProcessado writes.
    bool processadoNoRetorno(qlonglong retorno) const override {
        Consulta q(
            "SELECT SITUACAO_PLUGBOLETO FROM KORVA_FIN.RETORNO"
            " WHERE SEQUENCIAL_RETORNO = :RETORNO");
        return q.bind("RETORNO", retorno).valorUnico().toString() == QLatin1String("Processado");
    }

    std::optional<Parada> confere(qlonglong, const Caixas&) const override { return std::nullopt; }

    // Creates the lookups that ajusta and completa use without a null test, so it has to come
    // before both.
    void prepara() override {
        consultas_ = std::make_unique<ContextoImportacao>();
        qInstrucaoGravada_ = std::make_unique<Consulta>(
            "SELECT COUNT(*) FROM KORVA_FIN.INSTRUCAO_TITULO"
            " WHERE SEQUENCIAL_TITULO_RECEBER = :TITULO AND CODIGO_INSTRUCAO_COBRANCA = "
            ":INSTRUCAO");
        qInstrucaoData_ = std::make_unique<Consulta>(
            "UPDATE KORVA_FIN.INSTRUCAO_TITULO SET DATA = " + dialeto().agora() +
            " WHERE SEQUENCIAL_TITULO_RECEBER = :TITULO AND CODIGO_INSTRUCAO_COBRANCA = "
            ":INSTRUCAO");
    }

    void ajusta(Linha& l) override {
        // Every line of the service reads the ledger: queued writes go out first.
        if (antesDeConsultar) antesDeConsultar();
        // A line without a title keeps the values it arrived with, as does one whose title lookup
        // below finds nothing.
        if (l.titulo <= 0) return;
        // The title lookup of the import, with the line's account as posting and original account.
        const qint64 contaLinha = chave(l.conta);
        const std::optional<DadosTitulo> t =
            consultas_->dadosTitulo(l.titulo, contaLinha, contaLinha, l.carteiraTitulo);
        if (!t || t->titulo.isNull()) return;
        // The line's own paid amount is an input here and is overwritten by v.pago further down,
        // so the calculation must come before the assignments.
        const ValoresPagamento v = calculaValores(*t, l.valorPago, QVariant(l.dataMovimento));
        l.contaAcrescimo1 = t->contaAcrescimo1;
        l.contaDesconto1 = t->contaDesconto1;
        l.codigoTipoBaixa = t->codigoTipoBaixa;
        l.codigoHistorico = t->codigoHistorico;
        l.codigoEspecieMovimento = t->codigoEspecieMovimento.toString();
        l.valorTitulo = v.titulo;
        l.valorDesconto = v.desconto;
        l.valorAcrescimo = v.acrescimo;
        l.valorPago = v.pago;
        l.valorBruto = v.bruto;
    }

    // Here the occurrence code itself is the instruction, with no translation table. The title is
    // then looked up by its bank number to see whether that instruction is already recorded.
    void completa(const Linha& l, const QSqlRecord&, ParametrosLancamento& p) override {
        p.instrucaoRetornada = inteiro(l.codigoOcorrencia);
        // An instruction the service reported before is only dated again, not recorded twice.
        const qlonglong pelonumero =
            consultas_->localizaSequencialTitulo(banco_, 0, l.nossoNumero, 0);
        // Without a match the insert flags stay as they were, and the instruction is recorded as
        // for other lines.
        if (pelonumero <= 0) return;
        qInstrucaoGravada_->bind("TITULO", pelonumero).bind("INSTRUCAO", p.instrucaoRetornada);
        if (qInstrucaoGravada_->valorUnico().toInt() > 0) {
            qInstrucaoData_->bind("TITULO", l.titulo)
                .bind("INSTRUCAO", p.instrucaoRetornada)
                .executa();
            // Both flags are cleared together so that neither kind of instruction record is added.
            // With a count of 0 they keep their earlier values.
            p.insereInstrucao = 0;
            p.insereInstrucaoAbatimento = 0;
        }
    }

    void marcaProcessado(qlonglong retorno) override {
        Consulta(
            "UPDATE KORVA_FIN.RETORNO SET SITUACAO_PLUGBOLETO = 'Processado'"
            " WHERE SEQUENCIAL_RETORNO = :RETORNO")
            .bind("RETORNO", retorno)
            .executa();
    }

  private:
    int banco_;
    std::unique_ptr<ContextoImportacao> consultas_;  // the import's lookups
    std::unique_ptr<Consulta> qInstrucaoGravada_, qInstrucaoData_;
};

}  // namespace

// QM: the bank's file; PM, PA: the collection service; any other type is neither.
std::unique_ptr<VarianteProcessamento> varianteDaConta(const QString& tipoRemessa, int banco,
                                                       RegrasTipoBaixa& regras) {
    // The match is exact and case-sensitive. The borderô rules are passed to the file variant and
    // not to the service variant.
    if (tipoRemessa == QLatin1String("QM")) return std::make_unique<VarianteArquivo>(banco, regras);
    if (tipoRemessa == QLatin1String("PM") || tipoRemessa == QLatin1String("PA"))
        return std::make_unique<VarianteWebService>(banco);
    // The caller must test for null before using the variant.
    return nullptr;
}

}  // namespace processamento_retorno_apoio

}  // namespace cobranca
