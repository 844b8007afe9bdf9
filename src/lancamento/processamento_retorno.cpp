#include "lancamento/processamento_retorno.h"

#include <sqlite3.h>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlResult>
#include <cmath>
#include <optional>

#include "acompanhamento/acompanhamento.h"
#include "frame/consulta.h"
#include "frame/erro.h"
#include "frame/falha_banco.h"
#include "frame/global_library.h"
#include "frame/lote_pg.h"
#include "frame/mensagem.h"
#include "frame/rotinas_banco.h"
#include "lancamento/auxiliares.h"
#include "lancamento/bloco_lancamento.h"
#include "lancamento/tipo_baixa.h"
#include "retorno/cadastro_retorno.h"
#include "retorno/contexto_importacao.h"

namespace cobranca {

namespace {

using lancamento::centavos;
using lancamento::data;
using lancamento::primeiraLinha;
using Situacao = ResultadoProcessamento::Situacao;

// A staged line as the run reads it.
struct Linha {
    qlonglong id = 0;
    int linha = 0;
    QVariant codigoOcorrencia;
    QString descricaoOcorrencia, motivoRejeicao, obsImportacao, nossoNumero,
        nossoNumeroCorrespondente, numeroTitulo, identificadorTituloBanco, codigoEspecieMovimento,
        complemento;
    qlonglong titulo = 0;
    QVariant conta, contaOriginal, codigoEmpresa, carteiraBanco, carteiraTitulo, tipoCobranca1,
        tipoCobranca2, contaAcrescimo1, contaDesconto1, codigoTipoBaixa, codigoHistorico;
    QDate dataMovimento, dataCredito, dataOperacao, dataVencimento;
    int vencido = 0;
    double valorPago = 0, valorAcrescimo = 0, valorDesconto = 0, valorBruto = 0, valorTitulo = 0;
    int executaRetInstrucao = 0, executaMovBancario = 0, atualizaNossoNumero = 0, excluido = 0;
};

const char* const kColunasLinha =
    "ID_ARQUIVO_RETORNO, LINHA, CODIGO_OCORRENCIA, DESCRICAO_OCORRENCIA, MOTIVO_REJEICAO,"
    " OBS_IMPORTACAO, NOSSO_NUMERO, NOSSO_NUMERO_CORRESPONDENTE, NUMERO_TITULO,"
    " IDENTIFICADOR_TITULO_BANCO, SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_CONTA_CORRENTE,"
    " SEQUENCIAL_CONTA_ORIGINAL, CODIGO_EMPRESA, CARTEIRA_BANCO, CARTEIRA_TITULO, TIPO_COBRANCA1,"
    " TIPO_COBRANCA2, DATA_MOVIMENTO, DATA_CREDITO, DATA_OPERACAO, DATA_VENCIMENTO, VENCIDO,"
    " VALOR_PAGO, VALOR_ACRESCIMO, VALOR_DESCONTO, VALOR_BRUTO, VALOR_TITULO, CONTA_ACRESCIMO1,"
    " CONTA_DESCONTO1, CODIGO_TIPO_BAIXA, CODIGO_HISTORICO, CODIGO_ESPECIE_MOVIMENTO, COMPLEMENTO,"
    " EXECUTA_RET_INSTRUCAO, EXECUTA_MOV_BANCARIO, ATUALIZA_NOSSO_NUMERO, EXCLUIDO";

QDate dataDe(const QVariant& v) {
    if (v.isNull()) return {};
    if (v.metaType().id() == QMetaType::QDate) return v.toDate();
    // An expression on SQLite has no declared type: ISO text.
    if (v.metaType().id() == QMetaType::QString)
        return QDate::fromString(v.toString().left(10), QStringLiteral("yyyy-MM-dd"));
    return v.toDateTime().date();
}

int inteiro(const QVariant& v) {
    return v.isNull() ? 0 : static_cast<int>(std::lround(v.toDouble()));
}
qlonglong chave(const QVariant& v) {
    return v.isNull() ? 0 : std::llround(v.toDouble());
}
qlonglong emCentavos(double v) {
    return std::llround(v * 100.0);
}
QVariant nuloSeVazio(const QVariant& v) {
    return v.isNull() ? QVariant() : v;
}

// Many rows of one statement, mapped as a Consulta maps them, with each column's type worked
// out once for the statement instead of once per value.
class LeituraEmMassa {
  public:
    LeituraEmMassa(const QString& sql, const QVariantMap& valores) : q_(conexao()) {
        q_.setForwardOnly(true);
        auto falha = [this] {
            const QString texto = q_.lastError().databaseText().trimmed();
            throw ErroBanco(texto.isEmpty() ? q_.lastError().text().trimmed() : texto,
                            q_.lastError().nativeErrorCode());
        };
        if (!q_.prepare(sql)) falha();
        for (auto it = valores.begin(); it != valores.end(); ++it)
            q_.bindValue(":" + it.key(), *it);
        if (!q_.exec()) falha();
    }

    bool proxima() {
        if (!q_.next()) return false;
        if (tipos_.isEmpty()) tipos();
        return true;
    }
    QVariant valor(int i) const { return mapeiaTipo(q_.value(i), tipos_.value(i)); }
    QSqlRecord registro() const {
        QSqlRecord r = modelo_;
        for (int i = 0; i < r.count(); ++i) r.setValue(i, valor(i));
        return r;
    }

  private:
    void tipos() {
        modelo_ = q_.record();
        const int n = modelo_.count();
        const QVariant h = q_.result()->handle();
        sqlite3_stmt* stmt = h.isValid() && qstrcmp(h.typeName(), "sqlite3_stmt*") == 0
                                 ? *static_cast<sqlite3_stmt* const*>(h.constData())
                                 : nullptr;
        for (int i = 0; i < n; ++i) {
            QString tipo;
            if (stmt) {
                if (const char* decl = sqlite3_column_decltype(stmt, i))
                    tipo = QString::fromUtf8(decl);
            } else if (dialeto().tipo() == Dialeto::Tipo::PostgreSQL) {
                switch (modelo_.field(i).metaType().id()) {
                    case QMetaType::QDate:
                    case QMetaType::QDateTime:
                        tipo = QStringLiteral("TIMESTAMP");
                        break;
                    case QMetaType::Double:
                        tipo = QStringLiteral("DOUBLE");
                        break;
                    case QMetaType::Int:
                    case QMetaType::LongLong:
                        tipo = QStringLiteral("INTEGER");
                        break;
                    default:
                        break;
                }
            }
            tipos_.append(tipo);
        }
    }

    QSqlQuery q_;
    QStringList tipos_;
    QSqlRecord modelo_;
};

template <typename Leitura>
Linha leLinha(Leitura& q) {
    int i = 0;
    auto v = [&]() { return q.valor(i++); };
    Linha l;
    l.id = chave(v());
    l.linha = inteiro(v());
    l.codigoOcorrencia = v();
    l.descricaoOcorrencia = v().toString();
    l.motivoRejeicao = v().toString();
    l.obsImportacao = v().toString();
    l.nossoNumero = v().toString();
    l.nossoNumeroCorrespondente = v().toString();
    l.numeroTitulo = v().toString();
    l.identificadorTituloBanco = v().toString();
    l.titulo = chave(v());
    l.conta = v();
    l.contaOriginal = v();
    l.codigoEmpresa = v();
    l.carteiraBanco = v();
    l.carteiraTitulo = v();
    l.tipoCobranca1 = v();
    l.tipoCobranca2 = v();
    l.dataMovimento = dataDe(v());
    l.dataCredito = dataDe(v());
    l.dataOperacao = dataDe(v());
    l.dataVencimento = dataDe(v());
    l.vencido = inteiro(v());
    l.valorPago = v().toDouble();
    l.valorAcrescimo = v().toDouble();
    l.valorDesconto = v().toDouble();
    l.valorBruto = v().toDouble();
    l.valorTitulo = v().toDouble();
    l.contaAcrescimo1 = v();
    l.contaDesconto1 = v();
    l.codigoTipoBaixa = v();
    l.codigoHistorico = v();
    l.codigoEspecieMovimento = v().toString();
    l.complemento = v().toString();
    l.executaRetInstrucao = inteiro(v());
    l.executaMovBancario = inteiro(v());
    l.atualizaNossoNumero = inteiro(v());
    l.excluido = inteiro(v());
    return l;
}

// Stops the whole run (the instruction-complement check), unlike a line's own failure.
struct RunInterrompida : Erro {
    using Erro::Erro;
};

QString textoChave(qlonglong k) {
    return QString::number(k);
}

// The run's boxes: the caller's, else CaixaMensagem.
struct Caixas {
    const OpcoesProcessamento& opcoes;

    int caixa(const QString& texto, const QString& titulo, QMessageBox::Icon icone,
              QMessageBox::StandardButtons botoes) const {
        if (opcoes.caixa) return opcoes.caixa(texto, titulo, icone, botoes);
        return CaixaMensagem(texto, titulo, icone, botoes);
    }
    void advertencia(const QString& texto) const {
        caixa(texto, kTituloAdvertencia, QMessageBox::Warning, QMessageBox::Ok);
    }
};

// Why the run stops before its transaction; the user has been told already.
struct Parada {
    Situacao situacao;
    QString mensagem;
};

// What differs between the bank's return file and the collection service's return. The run
// picks one from the account's remittance type and keeps the shared flow to itself.
class VarianteProcessamento {
  public:
    virtual ~VarianteProcessamento() = default;

    virtual bool webService() const = 0;
    // Lines excluded at import are left aside: ignored, counted in the log's EXCLUIDO and never
    // marked processed.
    virtual bool excluiLinhas() const = 0;
    // The return's own mark of a finished run, besides the log row's.
    virtual bool processadoNoRetorno(qlonglong retorno) const = 0;
    // Before the transaction: what stops the run there, if anything.
    virtual std::optional<Parada> confere(qlonglong retorno, const Caixas& caixas) const = 0;
    // Its own statements, prepared inside the run's transaction.
    virtual void prepara() = 0;
    // The values the line is booked with.
    virtual void ajusta(Linha& l) = 0;
    // Its part of the posting: the returned instruction and what depends on it.
    virtual void completa(const Linha& l, const QSqlRecord& titulo, ParametrosLancamento& p) = 0;
    // Inside the commit, after the lines are marked.
    virtual void marcaProcessado(qlonglong retorno) = 0;

    // Called before each of its statements during a line (queued writes go out first).
    std::function<void()> antesDeConsultar;
};

// The bank's return file: lines may be excluded, the bank's occurrence becomes an instruction
// through the bank's table, and titles of a borderô follow the borderô's rules.
class VarianteArquivo final : public VarianteProcessamento {
  public:
    VarianteArquivo(int banco, RegrasTipoBaixa& regras) : banco_(banco), regras_(regras) {}

    bool webService() const override { return false; }
    bool excluiLinhas() const override { return true; }
    bool processadoNoRetorno(qlonglong) const override { return false; }

    std::optional<Parada> confere(qlonglong retorno, const Caixas& caixas) const override {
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
        if (ql.bind("RETORNO", retorno).valorUnico().toInt() > 0 &&
            caixas.caixa(kPerguntaLiquidados, kTituloConfirmarProcessamento, QMessageBox::Question,
                         QMessageBox::Yes | QMessageBox::No) != kRespostaSim)
            return Parada{Situacao::Desistiu, QString()};
        return std::nullopt;
    }

    void prepara() override {
        qInstrucaoBanco_ = std::make_unique<Consulta>(
            "SELECT " +
            dialeto().rotina("KORVA_FIN.PKG_INSTRUCAO_COBRANCA.TROCA_INSTRUCAO_COBRANCA") +
            "(:BANCO, :OCORRENCIA, 'RET') AS INSTRUCAO");
    }

    void ajusta(Linha&) override {}

    void completa(const Linha& l, const QSqlRecord& titulo, ParametrosLancamento& p) override {
        p.instrucaoRetornada = instrucaoBanco(l.codigoOcorrencia);

        const qlonglong bordero = titulo.isEmpty() ? 0 : chave(titulo.value("SEQUENCIAL_BORDERO"));
        if (bordero > 0) {
            p.retornaTitCarteiraCobranca = regras_.retornaTitCarteiraCobranca(
                p.instrucaoRetornada, l.tipoCobranca1, l.tipoCobranca2);
            if (p.insereRecebimento == 1) {
                TituloBordero tb;
                tb.sequencialTitulo = l.titulo;
                tb.sequencialBordero = bordero;
                tb.retornadoCarteiraCobranca = inteiro(titulo.value("RETORNADO_CARTEIRA_COBRANCA"));
                tb.codigoEmpresa = l.codigoEmpresa;
                tb.contaOriginal = l.contaOriginal;
                tb.carteiraBanco = l.carteiraBanco;
                tb.carteiraTitulo = l.carteiraTitulo;
                const BaixaBordero b = regras_.tipoBaixaBordero(tb);
                if (b.calculada) {
                    p.insereRecebimentoFatura = b.insereRecebimentoFatura;
                    p.codigoTipoBaixa = b.codigoTipoBaixa;
                }
            }
        }

        const QString identificador = l.identificadorTituloBanco.trimmed();
        if (!identificador.isEmpty()) {
            bool ok = false;
            const qlonglong numero = identificador.toLongLong(&ok);
            if (!ok) throw Erro("Identificador do título inválido: " + identificador);
            p.identificadorTituloBanco = numero;
        }
    }

    void marcaProcessado(qlonglong) override {}

  private:
    QVariant instrucaoBanco(const QVariant& ocorrencia) {
        const int codigo = inteiro(ocorrencia);
        auto it = instrucaoPorOcorrencia_.constFind(codigo);
        if (it != instrucaoPorOcorrencia_.constEnd()) return *it;
        if (antesDeConsultar) antesDeConsultar();
        qInstrucaoBanco_->bind("BANCO", banco_).bind("OCORRENCIA", codigo);
        const QVariant v = qInstrucaoBanco_->valorUnico();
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

    bool processadoNoRetorno(qlonglong retorno) const override {
        Consulta q(
            "SELECT SITUACAO_PLUGBOLETO FROM KORVA_FIN.RETORNO"
            " WHERE SEQUENCIAL_RETORNO = :RETORNO");
        return q.bind("RETORNO", retorno).valorUnico().toString() == QLatin1String("Processado");
    }

    std::optional<Parada> confere(qlonglong, const Caixas&) const override { return std::nullopt; }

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
        if (l.titulo <= 0) return;
        // The title lookup of the import, with the line's account as posting and original account.
        const qint64 contaLinha = chave(l.conta);
        const std::optional<DadosTitulo> t =
            consultas_->dadosTitulo(l.titulo, contaLinha, contaLinha, l.carteiraTitulo);
        if (!t || t->titulo.isNull()) return;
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

    void completa(const Linha& l, const QSqlRecord&, ParametrosLancamento& p) override {
        p.instrucaoRetornada = inteiro(l.codigoOcorrencia);
        // An instruction the service reported before is only dated again, not recorded twice.
        const qlonglong pelonumero =
            consultas_->localizaSequencialTitulo(banco_, 0, l.nossoNumero, 0);
        if (pelonumero <= 0) return;
        qInstrucaoGravada_->bind("TITULO", pelonumero).bind("INSTRUCAO", p.instrucaoRetornada);
        if (qInstrucaoGravada_->valorUnico().toInt() > 0) {
            qInstrucaoData_->bind("TITULO", l.titulo)
                .bind("INSTRUCAO", p.instrucaoRetornada)
                .executa();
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

// QM: the bank's file; PM, PA: the collection service; any other type is neither.
std::unique_ptr<VarianteProcessamento> varianteDaConta(const QString& tipoRemessa, int banco,
                                                       RegrasTipoBaixa& regras) {
    if (tipoRemessa == QLatin1String("QM")) return std::make_unique<VarianteArquivo>(banco, regras);
    if (tipoRemessa == QLatin1String("PM") || tipoRemessa == QLatin1String("PA"))
        return std::make_unique<VarianteWebService>(banco);
    return nullptr;
}

}  // namespace

// A run writes more pages than SQLite's default cache holds: spilling them mid-transaction
// costs a journal sync each time. The files' caches are widened for the run only.
class CacheSqlite {
  public:
    void amplia() {
        for (const QString& esquema : esquemasHost()) {
            QSqlQuery q(conexao());
            if (!q.exec("PRAGMA " + esquema + ".cache_size") || !q.next()) continue;
            const int atual = q.value(0).toInt();
            q.finish();
            if (q.exec("PRAGMA " + esquema + ".cache_size = -65536"))
                anteriores_.append({esquema, atual});
        }
    }
    ~CacheSqlite() {
        for (const auto& [esquema, valor] : anteriores_) {
            QSqlQuery q(conexao());
            q.exec("PRAGMA " + esquema + ".cache_size = " + QString::number(valor));
        }
    }

  private:
    QList<QPair<QString, int>> anteriores_;
};

struct ProcessamentoRetorno::Execucao : Caixas {
    ResultadoProcessamento r;

    // A conflict with another session's transaction ends this run quietly when another may
    // follow (repetir); where the run stood says what a failure there means.
    bool podeRepetir = false;
    bool repetir = false;
    enum class Etapa { Inicio, Retorno, Titulos, Linhas, Confirmacao } etapa = Etapa::Inicio;
    QString mensagemFalha(const std::exception& erro) const;

    // The return.
    qlonglong retorno = 0;
    QVariant empresa;
    int banco = 0;
    qlonglong conta = 0;
    qlonglong logRetorno = 0;
    QString arquivo;
    // The file's bytes as checked against the import's digest; stored with the commit.
    std::optional<QByteArray> conteudoArquivo;

    // Company parameters.
    QString tipoDesconto, tipoAcrescimo;
    QVariant instrucaoAbatimento;

    RegrasTipoBaixa regras;  // the complement check here, the borderô rules in the file variant
    std::unique_ptr<VarianteProcessamento> variante;  // chosen once, from the account

    // Prepared for the run. On PostgreSQL a line's writes are queued in the batch and go out
    // together with its savepoint and release, in one round trip.
    QDate hoje;
    std::unique_ptr<LotePg> lote;
    CacheSqlite cacheSqlite;
    // Lines whose statements are queued or sent but not yet known to have gone through: where
    // each one's statements start, and what it added to the receipts.
    struct LinhaEmVoo {
        int indice;
        qint64 inicio;
        qsizetype recebimentos;
    };
    static constexpr std::size_t kLinhasPorLote = 64;
    std::vector<LinhaEmVoo> emVoo;
    int restantes = 0;  // lines still to go, for the sequence reserve
    std::unique_ptr<ReservaSequencial> reserva;
    std::unique_ptr<BlocoLancamento> bloco;
    std::unique_ptr<Consulta> qTitulo, qContaBaixa;
    std::unique_ptr<Consulta> qSavepoint, qRelease, qRollbackTo;  // SQLite prepares them
    std::unique_ptr<ComandoLote> qItem;
    QHash<qlonglong, bool> contaBaixaCredito;
    // The run's titles as read under its lock; a title a line already went through is read
    // again, as that line left it.
    QHash<qlonglong, QSqlRecord> titulos;
    QSet<qlonglong> titulosTocados;

    explicit Execucao(const OpcoesProcessamento& o) : Caixas{o}, retorno(o.sequencialRetorno) {}

    void progresso(int feitas, int total) {
        if (opcoes.progresso) opcoes.progresso(feitas, total);
    }
    ResultadoProcessamento termina(Situacao s, const QString& mensagem = QString()) {
        r.situacao = s;
        r.mensagem = mensagem;
        return r;
    }

    ResultadoProcessamento executa();
    bool processado();
    void preparaLog(int linhas);
    // The error list shows the last run: what earlier runs (or the import) wrote goes.
    void descartaErrosAnteriores() {
        Consulta(
            "DELETE FROM KORVA_FIN.LOG_RETORNO_ERRO WHERE ID_LOG_RETORNO IN (SELECT L.ID_LOG_RETORNO"
            " FROM KORVA_FIN.LOG_RETORNO L WHERE L.SEQUENCIAL_RETORNO = :RETORNO)")
            .bind("RETORNO", retorno)
            .executa();
    }
    std::optional<QString> confereArquivo();
    void travaTitulos();
    void preparaComandos();
    void antesDeConsultar();
    void abreSavepoint();
    void fechaSavepoint();
    void voltaSavepoint();
    void desfazLinha(qint64 inicio, qsizetype recebimentos);
    void confirma();
    void processaLinha(Linha l);
    void gravaItem(const Linha& l, const QString& motivo, int liquidado);
    bool baixaNaDataCredito(const QVariant& conta);
    void gravaContagem(int importados, int rejeitados, int processado);
    ResultadoProcessamento conclui();
    ResultadoProcessamento rejeita(const QList<ResultadoProcessamento::Rejeicao>& falhas);
};

ProcessamentoRetorno::ProcessamentoRetorno(OpcoesProcessamento opcoes)
    : opcoes_(std::move(opcoes)) {}

ProcessamentoRetorno::~ProcessamentoRetorno() = default;

ResultadoProcessamento ProcessamentoRetorno::processa() {
    // A run that met another session's transaction (serialization failure, deadlock) left
    // nothing and runs again whole. The user answered its questions once: later runs get the
    // same answers, and the window's pending rows went in with the first.
    OpcoesProcessamento opcoes = opcoes_;
    QHash<QString, int> respostas;
    const Caixas original{opcoes_};
    opcoes.caixa = [&](const QString& texto, const QString& titulo, QMessageBox::Icon icone,
                       QMessageBox::StandardButtons botoes) {
        if (!(botoes & (QMessageBox::Yes | QMessageBox::No)))
            return original.caixa(texto, titulo, icone, botoes);
        auto it = respostas.constFind(texto);
        if (it != respostas.constEnd()) return *it;
        const int resposta = original.caixa(texto, titulo, icone, botoes);
        respostas.insert(texto, resposta);
        return resposta;
    };
    for (int execucao = 1;; ++execucao) {
        Execucao e(opcoes);
        e.podeRepetir = execucao < kExecucoesConflito;
        ResultadoProcessamento r = e.executa();
        if (e.repetir) {
            opcoes.aplicaPendentes = nullptr;
            continue;
        }
        if (r.situacao == ResultadoProcessamento::Situacao::Concluido)
            AcompanhaRetorno(opcoes_.sequencialRetorno);
        return r;
    }
}

bool ProcessamentoRetorno::Execucao::processado() {
    Consulta q(
        "SELECT COUNT(*) FROM KORVA_FIN.LOG_RETORNO"
        " WHERE SEQUENCIAL_RETORNO = :RETORNO AND PROCESSADO = 1");
    if (q.bind("RETORNO", retorno).valorUnico().toInt() > 0) return true;
    return variante->processadoNoRetorno(retorno);
}

ResultadoProcessamento ProcessamentoRetorno::Execucao::executa() {
    auto* sessao = TGlobal_Library::instancia();
    try {
        if (caixa(kPerguntaProcessar, kTituloConfirmarProcessamento, QMessageBox::Question,
                  QMessageBox::Yes | QMessageBox::No) != kRespostaSim)
            return termina(Situacao::Desistiu);
        if (opcoes.aplicaPendentes) opcoes.aplicaPendentes();

        Consulta qr(
            "SELECT CODIGO_EMPRESA, CODIGO_BANCO, SEQUENCIAL_CONTA_CORRENTE, EXCLUIDO"
            " FROM KORVA_FIN.RETORNO WHERE SEQUENCIAL_RETORNO = :RETORNO");
        qr.bind("RETORNO", retorno);
        const QSqlRecord reg = primeiraLinha(qr);
        if (reg.isEmpty()) throw Erro(QString("Retorno %1 não encontrado.").arg(retorno));
        empresa = reg.value("CODIGO_EMPRESA");
        banco = inteiro(reg.value("CODIGO_BANCO"));
        conta = chave(reg.value("SEQUENCIAL_CONTA_CORRENTE"));
        if (conta <= 0) {
            // The window takes the first line's account when the return has none.
            Consulta qc(
                "SELECT SEQUENCIAL_CONTA_CORRENTE FROM KORVA_FIN.ARQUIVO_RETORNO"
                " WHERE SEQUENCIAL_RETORNO = :RETORNO ORDER BY LINHA, ID_ARQUIVO_RETORNO");
            conta = chave(qc.bind("RETORNO", retorno).valorUnico());
        }

        Consulta qt(
            "SELECT TIPO_REMESSA FROM KORVA_FIN.CONTA_CORRENTE"
            " WHERE SEQUENCIAL_CONTA_CORRENTE = :CONTA");
        const QString tipoRemessa = qt.bind("CONTA", conta).valorUnico().toString().trimmed();
        variante = varianteDaConta(tipoRemessa, banco, regras);
        if (!variante)
            return termina(Situacao::SemVariante,
                           "A conta corrente do retorno não tem tipo de remessa de arquivo nem de "
                           "web service.");
        r.webService = variante->webService();

        if (inteiro(reg.value("EXCLUIDO")) > 0) {
            const QString m =
                QString("O retorno %1 foi ignorado e não pode ser processado.").arg(retorno);
            advertencia(m);
            return termina(Situacao::SemItemAtivo, m);
        }
        // Checked before asking anything, and again under the run's lock.
        auto recusaProcessado = [&] {
            const QString m =
                QString("O retorno %1 já foi processado. Nenhum lançamento foi feito.")
                    .arg(retorno);
            advertencia(m);
            return termina(Situacao::JaProcessado, m);
        };
        if (processado()) return recusaProcessado();

        Consulta qn(
            "SELECT COUNT(*) FROM KORVA_FIN.ARQUIVO_RETORNO WHERE SEQUENCIAL_RETORNO = :RETORNO");
        const int total = qn.bind("RETORNO", retorno).valorUnico().toInt();
        if (total == 0) {
            const QString m =
                "Não existe nenhum título importado para processar o retorno.\n\n"
                "Importe algum \"arquivo retorno\" para poder processá-lo !";
            advertencia(m);
            return termina(Situacao::SemLinhas, m);
        }
        progresso(0, total);
        // The log's statement writes the return's row, which another clerk's run holds.
        etapa = Etapa::Retorno;
        preparaLog(total);
        if (const std::optional<Parada> parada = variante->confere(retorno, *this))
            return termina(parada->situacao, parada->mensagem);

        sessao->iniciaTransacao();
        // The return's row is the run's lock: a second run (or an import) waits here until
        // this one ends, then finds the return processed.
        if (TravaRetorno(retorno) || variante->processadoNoRetorno(retorno)) {
            sessao->desfazTransacao();
            return recusaProcessado();
        }
        if (const std::optional<QString> m = confereArquivo()) {
            sessao->desfazTransacao();
            advertencia(*m);
            return termina(Situacao::ArquivoAlterado, *m);
        }
        etapa = Etapa::Titulos;
        travaTitulos();
        etapa = Etapa::Linhas;

        Consulta qp(
            "SELECT INSTRUCAO_ABATIMENTO_COBRANCA, TIPO_ACRESCIMO_COBRANCA,"
            " TIPO_DESCONTO_COBRANCA FROM KORVA_FIN.PARAMETROS WHERE CODIGO_EMPRESA = :EMPRESA");
        qp.bind("EMPRESA", empresa);
        const QSqlRecord par = primeiraLinha(qp);
        if (!par.isEmpty()) {
            instrucaoAbatimento = nuloSeVazio(par.value(0));
            tipoAcrescimo = par.value(1).toString();
            tipoDesconto = par.value(2).toString();
        }

        std::vector<Linha> linhas;
        linhas.reserve(total);
        {
            LeituraEmMassa ql(
                QString("SELECT %1 FROM KORVA_FIN.ARQUIVO_RETORNO"
                        " WHERE SEQUENCIAL_RETORNO = :RETORNO ORDER BY LINHA, ID_ARQUIVO_RETORNO")
                    .arg(kColunasLinha),
                {{"RETORNO", retorno}});
            while (ql.proxima()) linhas.push_back(leLinha(ql));
        }
        preparaComandos();

        QList<ResultadoProcessamento::Rejeicao> falhas;
        const int n = static_cast<int>(linhas.size());
        int avisadas = 0;
        auto falhou = [&](const Linha& l, const std::exception& erro) {
            ++r.rejeitadas;
            falhas.append({l.id, l.linha,
                           l.obsImportacao.trimmed() + " Chave Tit(" + textoChave(l.titulo) +
                               "): " + QString::fromUtf8(erro.what()).trimmed()});
        };
        for (int i = 0; i < n; ++i) {
            const Linha& l = linhas[i];
            restantes = n - i;
            try {
                if (variante->excluiLinhas() && l.excluido != 0) {
                    // Outside any line's savepoint, as it always was: the lines before go first.
                    confirma();
                    ++r.ignoradas;
                    if (l.titulo > 0) {
                        gravaItem(l, QStringLiteral("Linha Ignorada"), 0);
                        confirma();
                    }
                } else {
                    // Each line in a savepoint: a failed statement must not spoil the lines
                    // after it.
                    const qint64 inicio = lote ? lote->proximoItem() : 0;
                    const qsizetype recebimentos = r.recebimentos.size();
                    abreSavepoint();
                    try {
                        processaLinha(l);
                        fechaSavepoint();
                        if (lote)
                            emVoo.push_back({i, inicio, recebimentos});
                        else
                            ++r.processadas;
                    } catch (const RunInterrompida&) {
                        throw;
                    } catch (const ErroLote& erro) {
                        // Failed before this line: that line is undone and the batch redone.
                        if (erro.item() < inicio || falhaDaTransacao(erro)) throw;
                        // Everything sent before this line's statements went through.
                        r.processadas += static_cast<int>(emVoo.size());
                        emVoo.clear();
                        desfazLinha(inicio, recebimentos);
                        falhou(l, erro);
                    } catch (const std::exception& erro) {
                        // A conflict, a lock or time limit, a lost connection: not the line's.
                        if (falhaDaTransacao(erro)) throw;
                        desfazLinha(inicio, recebimentos);
                        falhou(l, erro);
                    }
                }
                if (emVoo.size() >= kLinhasPorLote || i == n - 1) confirma();
            } catch (const RunInterrompida& erro) {
                if (lote) lote->descarta();
                sessao->desfazTransacao();
                caixa(erro.mensagem(), kTituloErro, QMessageBox::Critical, QMessageBox::Ok);
                r.processadas = 0;
                r.recebimentos.clear();
                return termina(Situacao::Interrompido, erro.mensagem());
            } catch (const ErroLote& erro) {
                // A line of the batch failed on the server: the lines before it went through,
                // it is undone, and the lines after it (which did not run) are done again.
                if (falhaDaTransacao(erro)) throw;
                if (emVoo.empty() || erro.item() < emVoo.front().inicio)
                    throw ErroBanco(erro.mensagem(), erro.codigo());
                std::size_t k = 0;
                while (k + 1 < emVoo.size() && emVoo[k + 1].inicio <= erro.item()) ++k;
                const LinhaEmVoo falha = emVoo[k];
                r.processadas += static_cast<int>(k);
                emVoo.clear();
                r.recebimentos.resize(falha.recebimentos);
                lote->descarta();
                voltaSavepoint();
                falhou(linhas[falha.indice], erro);
                i = falha.indice;
                continue;
            }
            if (i + 1 > avisadas) progresso(avisadas = i + 1, n);
        }

        if (falhas.isEmpty()) return conclui();
        return rejeita(falhas);
    } catch (const std::exception& erro) {
        if (lote) lote->descarta();
        if (sessao && sessao->emTransacao()) sessao->desfazTransacao();
        r.processadas = 0;
        r.recebimentos.clear();
        if (podeRepetir && tipoFalhaBanco(erro) == TipoFalhaBanco::Conflito) {
            repetir = true;
            return termina(Situacao::Erro);
        }
        const QString m = mensagemFalha(erro);
        caixa(m, kTituloErro, QMessageBox::Critical, QMessageBox::Ok);
        return termina(Situacao::Erro, m);
    }
}

QString ProcessamentoRetorno::Execucao::mensagemFalha(const std::exception& erro) const {
    switch (tipoFalhaBanco(erro)) {
        case TipoFalhaBanco::ConexaoPerdida:
            if (etapa == Etapa::Confirmacao)
                return QString(
                           "A conexão com o servidor caiu enquanto o processamento do retorno %1 "
                           "era confirmado: ele pode ter sido lançado. Processe-o de novo; se já "
                           "foi, nada é lançado outra vez.")
                    .arg(retorno);
            return QStringLiteral(
                "A conexão com o servidor caiu durante o processamento; nada foi lançado.");
        case TipoFalhaBanco::TravaOcupada:
            if (etapa == Etapa::Retorno)
                return QString(
                           "O retorno %1 está sendo processado ou importado por outro usuário; "
                           "nada foi lançado. Tente de novo quando ele terminar.")
                    .arg(retorno);
            if (etapa == Etapa::Titulos)
                return QString(
                           "Outro processamento ainda prende títulos do retorno %1 depois de %2 "
                           "s; nada foi lançado. Tente de novo quando ele terminar.")
                    .arg(retorno)
                    .arg(esperaTitulos());
            return QString(
                       "Outro usuário prendeu por mais de %1 s registros de que o processamento "
                       "precisa; nada foi lançado. Tente de novo.")
                .arg(esperaTrava());
        case TipoFalhaBanco::TempoEsgotado:
            return QString(
                       "Um comando do processamento passou do limite de %1 s "
                       "(banco/limite_comando); nada foi lançado.")
                .arg(limiteComando());
        case TipoFalhaBanco::Conflito:
            return QString(
                       "O processamento do retorno %1 esbarrou %2 vezes seguidas no de outro "
                       "usuário; nada foi lançado. Tente de novo.")
                .arg(retorno)
                .arg(kExecucoesConflito);
        case TipoFalhaBanco::Outra:
            break;
    }
    return QString::fromUtf8(erro.what()) +
           "\nProblemas ao executar processo.\n"
           "Verifique os erros e tente processar novamente!";
}

void ProcessamentoRetorno::Execucao::preparaLog(int linhas) {
    Consulta q(
        "SELECT ID_LOG_RETORNO, ARQUIVO FROM KORVA_FIN.LOG_RETORNO"
        " WHERE SEQUENCIAL_RETORNO = :RETORNO ORDER BY ID_LOG_RETORNO DESC");
    q.bind("RETORNO", retorno);
    const QSqlRecord log = primeiraLinha(q);
    Transacao t;
    if (log.isEmpty()) {
        // Lines staged without an import log (none should be): the run needs one for its counts.
        logRetorno = static_cast<qlonglong>(ProximoSequencial("KORVA_FIN.SQ_LOG_RETORNO"));
        Consulta(
            "INSERT INTO KORVA_FIN.LOG_RETORNO (ID_LOG_RETORNO, SEQUENCIAL_RETORNO, DATA,"
            " EXCLUIDO, ARQUIVO, ESTRUTURA, REGISTROS, IMPORTADOS, REJEITADOS, PROCESSADO)"
            " SELECT :ID, SEQUENCIAL_RETORNO, " +
            dialeto().agora() +
            ", 0, NULLIF(NOME_ARQUIVO, '.'), 'OK', :REGISTROS, 0, 0, 0"
            " FROM KORVA_FIN.RETORNO WHERE SEQUENCIAL_RETORNO = :RETORNO")
            .bind("ID", logRetorno)
            .bind("REGISTROS", linhas)
            .bind("RETORNO", retorno)
            .executa();
        Consulta a("SELECT ARQUIVO FROM KORVA_FIN.LOG_RETORNO WHERE ID_LOG_RETORNO = :ID");
        arquivo = a.bind("ID", logRetorno).valorUnico().toString();
    } else {
        logRetorno = chave(log.value(0));
        arquivo = log.value(1).toString();
        if (!arquivo.trimmed().isEmpty())
            Consulta(
                "UPDATE KORVA_FIN.RETORNO SET NOME_ARQUIVO = :ARQUIVO"
                " WHERE SEQUENCIAL_RETORNO = :RETORNO")
                .bind("ARQUIVO", arquivo.left(255))
                .bind("RETORNO", retorno)
                .executa();
    }
    t.confirma();
    if (!opcoes.arquivoImportado.isEmpty()) arquivo = opcoes.arquivoImportado;
}

std::optional<QString> ProcessamentoRetorno::Execucao::confereArquivo() {
    // Read under the run's lock: a new import meanwhile records its own digest.
    Consulta q("SELECT RESUMO_ARQUIVO FROM KORVA_FIN.LOG_RETORNO WHERE ID_LOG_RETORNO = :ID");
    const QString resumo = q.bind("ID", logRetorno).valorUnico().toString().trimmed();
    if (resumo.isEmpty()) return std::nullopt;
    const QString nome = arquivo.trimmed();
    if (nome.isEmpty() || nome == QLatin1String(".") || !QFileInfo(nome).isFile())
        return QString(
                   "O arquivo %1 do retorno %2 não foi encontrado. Nenhum lançamento foi "
                   "feito.")
            .arg(nome, QString::number(retorno));
    QFile f(nome);
    if (!f.open(QIODevice::ReadOnly))
        throw Erro("Não foi possível ler o arquivo " + nome + ": " + f.errorString());
    QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw Erro("Não foi possível ler o arquivo " + nome + ": " + f.errorString());
    const QString atual =
        QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    if (atual.compare(resumo, Qt::CaseInsensitive) != 0)
        return QString(
                   "O arquivo %1 foi alterado depois da importação do retorno %2. Nenhum "
                   "lançamento foi feito; importe o arquivo novamente.")
            .arg(nome, QString::number(retorno));
    conteudoArquivo = std::move(bytes);
    return std::nullopt;
}

void ProcessamentoRetorno::Execucao::travaTitulos() {
    // Another run (of another return) may be settling the same titles: they are locked here,
    // in key order so that two runs never wait on each other, and each line then reads the
    // title as that run left it. SQLite's immediate transaction already serialises the runs.
    // The same read keeps what the lines need of their titles.
    const bool postgres = dialeto().tipo() == Dialeto::Tipo::PostgreSQL;
    auto le = [&](const char* trava) {
        titulos.clear();
        LeituraEmMassa q(
            QString("SELECT T.SEQUENCIAL_TITULO_RECEBER, T.DATA_BAIXA, T.SEQUENCIAL_BORDERO,"
                    " T.RETORNADO_CARTEIRA_COBRANCA FROM KORVA_FIN.TITULO_RECEBER T"
                    " WHERE T.SEQUENCIAL_TITULO_RECEBER IN (SELECT A.SEQUENCIAL_TITULO_RECEBER"
                    " FROM KORVA_FIN.ARQUIVO_RETORNO A WHERE A.SEQUENCIAL_RETORNO = :RETORNO)"
                    " ORDER BY T.SEQUENCIAL_TITULO_RECEBER%1")
                .arg(QLatin1String(trava)),
            {{"RETORNO", retorno}});
        while (q.proxima()) titulos.insert(chave(q.valor(0)), q.registro());
    };
    if (!postgres) return le("");
    // Held by another run: the clerk is told, and the run waits for it longer than for an
    // ordinary lock (banco/espera_titulos).
    auto texto = [](const QString& sql) {
        QSqlQuery q(conexao());
        if (!q.exec(sql))
            throw ErroBanco(q.lastError().databaseText().trimmed(),
                            q.lastError().nativeErrorCode());
    };
    auto espera = [](int segundos) {
        Consulta("SELECT set_config('lock_timeout', :ESPERA, true)")
            .bind("ESPERA", QString::number(segundos * 1000))
            .executa();
    };
    texto("SAVEPOINT TRAVA_TITULOS");
    try {
        le(" FOR UPDATE NOWAIT");
    } catch (const ErroBanco& e) {
        if (e.codigo() != QLatin1String("55P03")) throw;
        texto("ROLLBACK TO SAVEPOINT TRAVA_TITULOS");
        if (opcoes.aviso)
            opcoes.aviso(QString("O retorno %1 espera outro processamento que prende os mesmos "
                                 "títulos (até %2 s).")
                             .arg(retorno)
                             .arg(esperaTitulos()));
        espera(esperaTitulos());
        le(" FOR UPDATE");
        espera(esperaTrava());
    }
    texto("RELEASE SAVEPOINT TRAVA_TITULOS");
}

void ProcessamentoRetorno::Execucao::antesDeConsultar() {
    if (lote && lote->pendente()) confirma();
}

void ProcessamentoRetorno::Execucao::confirma() {
    if (!lote) return;
    lote->descarrega();
    r.processadas += static_cast<int>(emVoo.size());
    emVoo.clear();
}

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
    hoje = dataDe(Consulta("SELECT " + dialeto().hoje() + " AS HOJE").valorUnico());
    if (!hoje.isValid()) hoje = QDate::currentDate();
    lote = LotePg::abre(conexao());
    reserva = std::make_unique<ReservaSequencial>(
        lote.get(), [this] { return restantes; }, [this] { antesDeConsultar(); }, true);
    if (!lote) {
        cacheSqlite.amplia();
        qSavepoint = std::make_unique<Consulta>("SAVEPOINT LINHA_RETORNO");
        qRelease = std::make_unique<Consulta>("RELEASE SAVEPOINT LINHA_RETORNO");
        qRollbackTo = std::make_unique<Consulta>("ROLLBACK TO SAVEPOINT LINHA_RETORNO");
    }
    bloco = std::make_unique<BlocoLancamento>(hoje, lote.get(), reserva.get());
    regras.antesDeConsultar = [this] { antesDeConsultar(); };
    variante->antesDeConsultar = [this] { antesDeConsultar(); };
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

void ProcessamentoRetorno::Execucao::processaLinha(Linha l) {
    variante->ajusta(l);

    QSqlRecord titulo;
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
    const bool retem =
        l.executaMovBancario == 1 &&
        ((descontoMaiusculo == QLatin1String("N") &&
          emCentavos(l.valorTitulo) > emCentavos(l.valorPago)) ||
         (acrescimoMaiusculo == QLatin1String("N") && acrescimo > 0 && l.vencido == 0) ||
         (acrescimoMaiusculo == QLatin1String("T") && acrescimo > 0));

    QString motivo;
    if (retem) {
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

    if (l.executaRetInstrucao == 1 &&
        !regras.complementoValido(p.instrucaoRetornada, p.complemento))
        throw RunInterrompida("Erro na Formatação do Tipo do Complemento da Instrução de Código " +
                              valorComoTexto(p.instrucaoRetornada) +
                              "! Por favor, verifique o Cadastro! ");

    // Nothing is booked or recorded on a title the ledger does not have.
    if (!existe && (p.insereInstrucao == 1 || p.insereRecebimento == 1 ||
                    (p.insereInstrucaoAbatimento == 1 && desconto > 0)))
        throw Erro("Título " + textoChave(l.titulo) + " não encontrado no contas a receber.");

    const LancamentoFeito feito = bloco->executa(p);
    gravaItem(l, motivo, liquidado);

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

void ProcessamentoRetorno::Execucao::gravaContagem(int importados, int rejeitados, int processado) {
    const bool excluidas = variante->excluiLinhas();
    Consulta log(QString("UPDATE KORVA_FIN.LOG_RETORNO SET IMPORTADOS = :IMPORTADOS,"
                         " REJEITADOS = :REJEITADOS, PROCESSADO = :PROCESSADO%1"
                         " WHERE ID_LOG_RETORNO = :ID")
                     .arg(excluidas ? ", EXCLUIDO = :EXCLUIDO" : ""));
    log.bind("IMPORTADOS", importados)
        .bind("REJEITADOS", rejeitados)
        .bind("PROCESSADO", processado)
        .bind("ID", logRetorno);
    if (excluidas) log.bind("EXCLUIDO", r.ignoradas);
    log.executa();
}

ResultadoProcessamento ProcessamentoRetorno::Execucao::conclui() {
    auto* sessao = TGlobal_Library::instancia();
    gravaContagem(r.processadas, 0, 1);
    Consulta linhas(QString("UPDATE KORVA_FIN.ARQUIVO_RETORNO SET PROCESSADO = 1, REJEITADO = 0"
                            " WHERE SEQUENCIAL_RETORNO = :RETORNO%1")
                        .arg(variante->excluiLinhas() ? " AND COALESCE(EXCLUIDO, 0) = 0" : ""));
    linhas.bind("RETORNO", retorno).executa();
    variante->marcaProcessado(retorno);
    reserva->devolve();

    // The file goes into the return with the same commit; it is renamed only once that holds.
    const bool comArquivo =
        conteudoArquivo.has_value() ||
        (!arquivo.trimmed().isEmpty() && arquivo.trimmed() != QLatin1String(".") &&
         QFileInfo(arquivo).isFile());
    if (comArquivo) {
        QByteArray bytes;
        if (conteudoArquivo) {
            bytes = *conteudoArquivo;
        } else {
            QFile f(arquivo);
            if (!f.open(QIODevice::ReadOnly))
                throw Erro("Não foi possível ler o arquivo " + arquivo + ": " + f.errorString());
            bytes = f.readAll();
            if (f.error() != QFileDevice::NoError)
                throw Erro("Não foi possível ler o arquivo " + arquivo + ": " + f.errorString());
        }
        Consulta(
            "UPDATE KORVA_FIN.RETORNO SET ARQUIVO_RETORNO = :ARQUIVO WHERE SEQUENCIAL_RETORNO = "
            ":RETORNO")
            .bind("ARQUIVO", bytes)
            .bind("RETORNO", retorno)
            .executa();
    }

    descartaErrosAnteriores();
    etapa = Etapa::Confirmacao;
    sessao->confirmaTransacao();
    r.situacao = Situacao::Concluido;

    if (comArquivo) {
        const QString bak = NomeArquivoBak(arquivo);
        QFile f(arquivo);
        if (f.rename(bak)) {
            r.arquivoBak = bak;
        } else {
            r.falhaArquivo = "O retorno foi processado, mas o arquivo " + arquivo +
                             " não pôde ser renomeado para " + bak + ": " + f.errorString();
            advertencia(r.falhaArquivo);
        }
    }
    caixa("Processamento concluído!\nForam processadas " + QString::number(r.processadas) +
              " linhas.",
          QStringLiteral(".:: Confirma Processamento Retorno ::."), QMessageBox::Information,
          QMessageBox::Ok);
    return r;
}

ResultadoProcessamento ProcessamentoRetorno::Execucao::rejeita(
    const QList<ResultadoProcessamento::Rejeicao>& falhas) {
    TGlobal_Library::instancia()->desfazTransacao();
    r.recebimentos.clear();
    r.rejeicoes = falhas;
    r.processadas = 0;

    // Outside the undone work: the counts, the rejected marks and why each line failed.
    Transacao t;
    gravaContagem(0, r.rejeitadas, 0);

    LimpaClausulaIn(1);
    for (const auto& f : falhas) InsereClausulaIn(1, static_cast<double>(f.idArquivoRetorno));
    // Marks of an earlier run give way to this run's.
    Consulta(
        "UPDATE KORVA_FIN.ARQUIVO_RETORNO SET SITUACAO = NULL, REJEITADO = 0"
        " WHERE SEQUENCIAL_RETORNO = :RETORNO AND (REJEITADO = 1 OR SITUACAO = 'R')")
        .bind("RETORNO", retorno)
        .executa();
    Consulta(
        "UPDATE KORVA_FIN.ARQUIVO_RETORNO SET SITUACAO = 'R', REJEITADO = 1"
        " WHERE ID_ARQUIVO_RETORNO IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 1)")
        .executa();

    descartaErrosAnteriores();
    Consulta erro(
        "INSERT INTO KORVA_FIN.LOG_RETORNO_ERRO (ID_LOG_RETORNO_ERRO, ID_LOG_RETORNO,"
        " LINHA, MENSAGEM) VALUES (:ID, :LOG, :LINHA, :MENSAGEM)");
    for (const auto& f : falhas)
        erro.bind("ID", static_cast<qlonglong>(ProximoSequencial("KORVA_FIN.SQ_LOG_RETORNO_ERRO")))
            .bind("LOG", logRetorno)
            .bind("LINHA", f.linha)
            .bind("MENSAGEM", f.mensagem.left(4000))
            .executa();
    t.confirma();

    const QString m = "Existe " + QString::number(r.rejeitadas) +
                      " linha(s) com inconsistência no Retorno.\n"
                      "Acerte essas inconsistências e tente processar novamente.";
    caixa(m, QStringLiteral(".:: Inconsistências no Processamento de Retorno ::."),
          QMessageBox::Warning, QMessageBox::Ok);
    return termina(Situacao::Inconsistente, m);
}

QString NomeArquivoBak(const QString& arquivo) {
    const QFileInfo info(arquivo);
    return info.dir().filePath(info.completeBaseName() + ".BAK");
}

}  // namespace cobranca
