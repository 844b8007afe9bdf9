#pragma once

#include <QHash>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <map>
#include <memory>

namespace cobranca {

// Provider flags of a field: what the apply step writes and how it finds the row.
enum FlagProvedor { pfInUpdate = 1, pfInWhere = 2, pfInKey = 4 };

enum class TipoAtualizacao { Insercao, Modificacao, Exclusao };
enum class AcaoReconciliacao { Pular, Abortar, Mesclar, Corrigir, Cancelar, Atualizar };

// The row whose apply failed, as the reconcile step sees it: per field the value to be written
// (unassigned when the update leaves it), the value as read, and the server's current value
// (assigned only where another user changed it).
struct FalhaAplicacao {
    TipoAtualizacao tipo = TipoAtualizacao::Modificacao;
    QString erro;
    QVariantList novos, originais, servidor;
    QVector<bool> novoAtribuido, servidorAtribuido;
};

// The client dataset: rows read by a statement (or defined in memory), a cursor, an edit buffer,
// a change log, and the apply step that writes the changes to one table by key with bound values.
// Grids see it through ModeloConjunto. Events are plain callbacks: a handler may throw to refuse.
class ConjuntoDados : public QObject {
    Q_OBJECT
public:
    enum class Estado { Inativo, Navegando, Inserindo, Editando };

    explicit ConjuntoDados(QObject* pai = nullptr);
    ~ConjuntoDados() override;

    // The query (Main_QRY): statement with named parameters, on the session's connection.
    void defineSql(const QString& sql);
    const QString& sql() const { return sql_; }
    void defineParametro(const QString& nome, const QVariant& valor);
    QVariant parametro(const QString& nome) const;
    // Another connection than the session's for the statement (search dialogs may name one).
    void defineConexao(const QSqlDatabase& db) { conexao_ = db; }
    // The table the apply step writes to.
    void defineTabela(const QString& tabela) { tabela_ = tabela; }
    const QString& tabela() const { return tabela_; }
    // An in-memory dataset: fields without a statement.
    void defineCampos(const QStringList& campos);

    void abre();
    void fecha();
    // Reads the rows again; pending changes are dropped.
    void atualiza();
    // Keeps the fields and drops every row with its pending changes: whoever calls it
    // replaces the rows on the server by other means.
    void esvazia();
    bool ativo() const { return estado_ != Estado::Inativo; }
    Estado estado() const { return estado_; }

    // Fields.
    int numeroCampos() const { return campos_.size(); }
    const QString& nomeCampo(int i) const { return campos_[i].nome; }
    // The name as the backend answered it (statements built on the dataset quote this one).
    const QString& nomeCampoBanco(int i) const { return campos_[i].nomeBanco; }
    QStringList nomesCampos() const;
    int indiceCampo(const QString& nome) const;  // case-insensitive; -1 when missing
    bool temCampo(const QString& nome) const { return indiceCampo(nome) >= 0; }
    int flags(const QString& campo) const;
    void defineFlags(const QString& campo, int flags);
    void defineObrigatorio(const QString& campo, bool obrigatorio);
    bool obrigatorio(const QString& campo) const;

    // Navigation over the rows that pass the filter.
    int quantidade() const { return static_cast<int>(visiveis_.size()); }
    int posicao() const { return cursor_; }  // -1 when empty
    void vaiPara(int posicao);
    void primeiro();
    void proximo();
    void anterior();
    void ultimo();
    bool fim() const { return fim_; }
    bool vazio() const { return visiveis_.empty(); }

    // Editing of the current row.
    void acrescenta();  // a new row at the end, Inserindo
    void insere();      // a new row before the current one, Inserindo
    void edita();
    void posta();
    void cancela();
    void exclui();
    QVariant valor(const QString& campo) const;
    QVariant valor(int campo) const;
    void defineValor(const QString& campo, const QVariant& valor);
    void defineValor(int campo, const QVariant& valor);
    // A visible row's value without moving the cursor (grids).
    QVariant valorEm(int posicao, int campo) const;
    void defineValorEm(int posicao, int campo, const QVariant& valor);

    // Change log.
    int alteracoesPendentes() const;
    // Writes the changes (in one transaction when none is open); returns the number of errors.
    // More errors than maxErros (−1: no limit) undoes the transaction and keeps the log.
    int aplicaAtualizacoes(int maxErros = 0);
    // Message of the last row that failed to apply.
    const QString& ultimoErro() const { return ultimoErro_; }
    // While erroReconciliacao runs: the failing row. Corrigir keeps the row pending with the
    // values given here; Cancelar undoes the row's change; Atualizar also reads it again.
    const FalhaAplicacao* falha() const { return falha_; }
    void corrigeFalha(int campo, const QVariant& valor);
    void cancelaAtualizacoes();
    void mesclaAlteracoes();  // forget the log, keep the rows as they are

    // Local filter; null shows every row.
    void defineFiltro(std::function<bool(const ConjuntoDados&, int linha)> filtro);
    void reaplicaFiltro();
    // Value of a field in a row of the underlying store (filters use it).
    QVariant valorLinha(int linha, int campo) const;

    // Local order of the rows by one field (-1: as read).
    void ordena(int campo, bool crescente = true);
    int campoOrdem() const { return ordemCampo_; }
    bool ordemCrescente() const { return ordemCrescente_; }

    // Events.
    std::function<void(ConjuntoDados&)> aposAbrir, aposInserir, antesPostar, aposPostar,
        antesExcluir, aposExcluir, aposRolar;
    std::function<AcaoReconciliacao(ConjuntoDados&, const QString& erro, TipoAtualizacao)>
        erroReconciliacao;

    // While one lives the dataset's signals are held back (a long import stages thousands of
    // rows); when it goes, the views are told once that everything may have changed.
    class Silencio {
      public:
        explicit Silencio(ConjuntoDados& conjunto);
        ~Silencio();
        Silencio(const Silencio&) = delete;
        Silencio& operator=(const Silencio&) = delete;

      private:
        ConjuntoDados& conjunto_;
        bool antes_;
    };

    // Row at a visible position, for the reconcile dialog and grids: the values as they
    // are now and as they were read.
    QVariantList valoresAtuais(int posicao) const;

Q_SIGNALS:
    void estruturaMudou();     // opened, closed, filtered, reloaded
    void linhaMudou(int posicao);
    void linhaInserida(int posicao);
    void linhaRemovida(int posicao);
    void cursorMudou(int posicao);
    void estadoMudou();          // browse, insert, edit
    void valorMudou(int campo);  // a field of the edit buffer

private:
    struct Campo {
        QString nome;
        QString nomeBanco;
        int flags = pfInUpdate | pfInWhere;
        bool obrigatorio = false;
    };
    enum class Situacao { Original, Inserida, Modificada };
    struct Linha {
        QVariantList valores;
        QVariantList originais;
        Situacao situacao = Situacao::Original;
    };
    struct Comando;
    // What the user chose for a failed row, carried out once the apply is over.
    struct Decisao {
        bool excluida;
        size_t indice;  // in excluidas_ or linhas_
        AcaoReconciliacao acao;
        QVariantList servidor;
        bool achou;
    };
    void resolveDecisoes(std::vector<Decisao>& decisoes);

    int linhaAtual() const;  // index in linhas_, -1 when none
    void exigeNavegando(const char* operacao) const;
    void refazVisiveis();
    void aplicaLinha(const Linha& linha, TipoAtualizacao tipo);
    FalhaAplicacao descreveFalha(const Linha& linha, TipoAtualizacao tipo, const QString& erro);
    QVariantList leServidor(const Linha& linha, bool* achou);
    void emiteCursor();
    bool passaFiltro(int linha) const;

    QString sql_;
    QString tabela_;
    QSqlDatabase conexao_;
    QVariantMap parametros_;
    QVector<Campo> campos_;
    void descartaLinhas();

    std::vector<Linha> linhas_;
    std::vector<Linha> excluidas_;  // originals of deleted rows, pending
    std::vector<int> visiveis_;
    int cursor_ = -1;
    bool fim_ = true;
    Estado estado_ = Estado::Inativo;
    bool emMemoria_ = false;
    Linha buffer_;        // the row being inserted or edited
    int linhaEditada_ = -1;
    std::function<bool(const ConjuntoDados&, int)> filtro_;
    std::map<QString, std::unique_ptr<Comando>> comandos_;  // prepared once per statement text
    // Field positions by the name asked (any case); rebuilt when the fields change.
    mutable QHash<QString, int> indices_;
    // The insert of a number of rows: its columns, statement and placeholders' names.
    struct Insercao {
        std::vector<int> campos;
        QString tabela;
        Comando* comando = nullptr;
        QStringList marcadores;
    };
    std::map<int, Insercao> insercoes_;
    Insercao& comandoInsercao(int linhas);
    void insereLinhas(const std::vector<const Linha*>& linhas);
    int ordemCampo_ = -1;
    bool ordemCrescente_ = true;
    QString ultimoErro_;
    FalhaAplicacao* falha_ = nullptr;
};

}  // namespace cobranca
