#pragma once
// What the parts of the return processing run share (processamento_retorno*.cpp).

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

namespace processamento_retorno_apoio {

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

inline const char* const kColunasLinha =
    "ID_ARQUIVO_RETORNO, LINHA, CODIGO_OCORRENCIA, DESCRICAO_OCORRENCIA, MOTIVO_REJEICAO,"
    " OBS_IMPORTACAO, NOSSO_NUMERO, NOSSO_NUMERO_CORRESPONDENTE, NUMERO_TITULO,"
    " IDENTIFICADOR_TITULO_BANCO, SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_CONTA_CORRENTE,"
    " SEQUENCIAL_CONTA_ORIGINAL, CODIGO_EMPRESA, CARTEIRA_BANCO, CARTEIRA_TITULO, TIPO_COBRANCA1,"
    " TIPO_COBRANCA2, DATA_MOVIMENTO, DATA_CREDITO, DATA_OPERACAO, DATA_VENCIMENTO, VENCIDO,"
    " VALOR_PAGO, VALOR_ACRESCIMO, VALOR_DESCONTO, VALOR_BRUTO, VALOR_TITULO, CONTA_ACRESCIMO1,"
    " CONTA_DESCONTO1, CODIGO_TIPO_BAIXA, CODIGO_HISTORICO, CODIGO_ESPECIE_MOVIMENTO, COMPLEMENTO,"
    " EXECUTA_RET_INSTRUCAO, EXECUTA_MOV_BANCARIO, ATUALIZA_NOSSO_NUMERO, EXCLUIDO";

inline QDate dataDe(const QVariant& v) {
    if (v.isNull()) return {};
    if (v.metaType().id() == QMetaType::QDate) return v.toDate();
    // An expression on SQLite has no declared type: ISO text.
    if (v.metaType().id() == QMetaType::QString)
        return QDate::fromString(v.toString().left(10), QStringLiteral("yyyy-MM-dd"));
    return v.toDateTime().date();
}

inline int inteiro(const QVariant& v) {
    return v.isNull() ? 0 : static_cast<int>(std::lround(v.toDouble()));
}
inline qlonglong chave(const QVariant& v) {
    return v.isNull() ? 0 : std::llround(v.toDouble());
}
inline qlonglong emCentavos(double v) {
    return std::llround(v * 100.0);
}
inline QVariant nuloSeVazio(const QVariant& v) {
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

inline QString textoChave(qlonglong k) {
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

// QM: the bank's file; PM, PA: the collection service; any other type is neither.
std::unique_ptr<VarianteProcessamento> varianteDaConta(const QString& tipoRemessa, int banco,
                                                       RegrasTipoBaixa& regras);

}  // namespace processamento_retorno_apoio

using namespace processamento_retorno_apoio;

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

}  // namespace cobranca
