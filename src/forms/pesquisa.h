#pragma once

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariantMap>

#include "forms/controles.h"
#include "forms/modelo_conjunto.h"
#include "frame/conjunto_dados.h"

class QAction;
class QComboBox;
class QRadioButton;

namespace cobranca {

enum TpgStyle { pgSingle = 0, pgWordSearch = 1 };
enum class TOperador {
    Iniciado,
    Finalizado,
    Contendo,
    Igual,
    Menor,
    MenorIgual,
    Maior,
    MaiorIgual,
    Diferente
};

// The operator list of the search dialogs, in TOperador order.
const QStringList& operadoresPesquisa();

// The part of a search condition after the column, with the value it binds as :kv_pesquisa.
struct CondicaoPesquisa {
    QString sql;
    QVariant valor;
};

// What both search dialogs share: toolbar, search panel, grid, keys.
class TPesquisaBase : public QDialog {
    Q_OBJECT
public:
    enum class Caixa { Maiusculas, Minusculas, Identico };

    // The condition part for an operator text and a search text (already in the chosen case).
    // LIKE operators escape the text's own "%" and "_"; glob: SQLite's case-exact match.
    static CondicaoPesquisa Predicado(const QString& operador, const QString& texto,
                                      bool glob = false);

    // The fields in the column list (indexes into the dataset), in list order.
    const QVector<int>& camposDaLista() const { return campos_; }
    // Values of the row accepted with OK (the dataset is closed by then).
    const QVariantList& linhaEscolhida() const { return escolhida_; }
    // Runs the search as F3 does.
    virtual void Localiza() = 0;

    TSpeedButton* B_OK;
    TSpeedButton* B_Cancela;
    TSpeedButton* B_Localiza;
    TSpeedButton* B_Tabela;
    QWidget* Panel1;
    QComboBox* ComboBox1;
    QComboBox* ComboBox2;
    QLineEdit* Word_Search;
    QRadioButton* RadioMaiuscula;
    QRadioButton* RadioMinuscula;
    QRadioButton* RadioIdentico;
    QAction* LocalizarItem;
    ConjuntoDados* cdsPesquisa;
    ModeloConjunto* dsPesquisa;
    GradeDados* Grade;

protected:
    TPesquisaBase(GradeDados* grade, bool rotulos, QWidget* pai);
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;

    Caixa caixa() const;
    QString aplicaCaixa(const QString& texto) const;
    // Column list and operator after an open: the fields (less ROWID) or the given captions.
    void preparaPesquisa(TpgStyle estilo, int operadorPadrao, int colunaPadrao,
                         const QStringList& legendas);
    // The server condition "WHERE <column> <operator part>" for the chosen column; the value
    // is bound as :kv_pesquisa.
    CondicaoPesquisa condicaoServidor(int campo, const QString& coluna) const;
    void aceita();
    // Statement in lines, with the two marker lines, and the section replacements.
    void montaLinhas(const QString& sql, const QString& ordem);
    void trocaWhere(const QString& condicao);
    void trocaOrderBy(const QString& ordem);
    void reabre();
    void ocultaRowid();

    QStringList linhas_;
    QVariantMap parametros_;
    QVector<int> campos_;
    QVector<int> tipos_;  // per field: QMetaType of its values (Int, Double, QDateTime, QString)
    QVariantList escolhida_;
    TpgStyle estilo_ = pgSingle;
};

// The global search: one shared instance, created at load and freed at LibExit.
class TF_PesquisaGlobal7 : public TPesquisaBase {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal7(QWidget* pai = nullptr);
    ~TF_PesquisaGlobal7() override;
    // The shared instance (null before load and after LibExit).
    static TF_PesquisaGlobal7* instancia();

    // The value of column resultado (1-based) of the chosen row, or null when cancelled.
    QVariant Open(const QString& sql, int resultado, const QString& ordem, TpgStyle estilo,
                  int operadorPadrao, int colunaPadrao, const QVariantMap& parametros = {});
    void Localiza() override;
    // Orders by a grid column, ascending.
    void ordenaPor(int coluna);
};

// The grid search of the search button: captions from the statement's quoted aliases.
class TF_PesquisaGlobal_kv : public TPesquisaBase {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal_kv(QWidget* pai = nullptr);

    QVariant Open(const QString& sql, int resultado, const QString& ordem, int pacote,
                  TpgStyle estilo, int operadorPadrao, int colunaPadrao,
                  const QVariantMap& parametros = {});
    void Localiza() override;
    void defineConexao(const QSqlDatabase& db) { cdsPesquisa->defineConexao(db); }
    const QStringList& legendas() const { return legendas_; }

    // Double-quoted names of a statement, each once, and the statement without them.
    static QStringList legendasDe(const QString& sql, QString* semLegendas);

private:
    void filtraLocal();
    QStringList legendas_;
    int pacote_ = -1;
};

// Options of the search button.
struct TParam {
    QString Name;
    QMetaType::Type DataType = QMetaType::UnknownType;
    QVariant Value;
};

class TQuorvane : public QObject {
    Q_OBJECT
public:
    explicit TQuorvane(QObject* pai = nullptr);

    bool Active() const { return false; }
    // True runs the statement once as a test.
    void setActive(bool ativo);
    int PacketRecords = -1;
    QSqlDatabase Connection;  // invalid: the session's
    QString MsgNotFound = QStringLiteral("...Não Encontrado");
    // Checked cast: while the edit is being destroyed it is no longer a QLineEdit.
    QLineEdit* Return() const { return qobject_cast<QLineEdit*>(retorno_.data()); }
    void setReturn(QLineEdit* controle);
    const QString& SQL() const { return sql_; }
    // Rebuilds Params: one entry per marker, in order of appearance.
    void setSQL(const QString& sql);
    int Result = 0;
    int Default = 1;
    TOperador Operator = TOperador::Contendo;
    QLabel* Description() const { return descricao_; }
    void setDescription(QLabel* rotulo) { descricao_ = rotulo; }
    int ResultDesc = 0;
    int Width = 468;
    QVector<TParam> Params;

    TParam* ParamByName(const QString& nome);
    // The values the statement binds (first valued entry of each name; others null).
    QVariantMap valoresParametros() const;
    // Copies SQL, Connection, Default, PacketRecords, Description and Operator.
    void Assign(const TQuorvane& outra);

Q_SIGNALS:
    void retornoMudou(QLineEdit* anterior, QLineEdit* novo);

private:
    QPointer<QObject> retorno_;
    QPointer<QLabel> descricao_;
    QString sql_;
};

// The search button beside an edit: opens the grid search on click or F3, writes the chosen
// code into the edit and the description into a label, and checks a typed code on exit.
class TkvPesquisa : public TSpeedButton {
    Q_OBJECT
public:
    explicit TkvPesquisa(QWidget* pai = nullptr);
    TQuorvane* QuorvaneOptions() const { return opcoes_; }
    // Fired before every use of the statement, so that the owner fills the parameters.
    std::function<void()> OnParam;
    // The dialog's caption: what is being searched.
    QString Titulo = QStringLiteral("Pesquisa");

    void Click() override;
    void Param();
    void ValidaParam();
    // The description of the code typed into the return control, from the database.
    void ConsultaDescricao();
    TF_PesquisaGlobal_kv* dialogo() const { return dialogo_; }

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void escolhe();
    QSqlDatabase conexaoConsulta() const;

    TQuorvane* opcoes_;
    QPointer<TF_PesquisaGlobal_kv> dialogo_;
    bool acabouDeEscolher_ = false;
    QVariant lembrado_;
};

}  // namespace cobranca
