/*
 * Shows the returns still to be processed for the company chosen in the registry, and carries a
 * double-clicked one back into the registry's search. The constructor fixes the query, the columns
 * and the handlers, but opens nothing. FormShow binds the registry's current company and opens the
 * list. Choosing a row overwrites the registry's bank and period filters, runs its search and
 * closes this window. The registry is held by reference, so it must outlive the window.
 */
#include "retorno_ui/arquivo_retorno_atencao.h"

#include <QAction>
#include <QDateEdit>

#include "forms/rotinas_janela.h"
#include "retorno_ui/arquivo_retorno.h"

namespace cobranca {

namespace {

// Pending returns as the registry's attention box counts them: of the company (every
// permitted one for "< Todas >"), any bank and day, with an existing account.
const QString kSqlPendentes = QStringLiteral(
    "SELECT R.SEQUENCIAL_RETORNO, R.CODIGO_BANCO, B.NOME AS DESCRICAO_BANCO, C.NUMERO_CONTA, "
    "R.DATA AS DATA_RETORNO "
    "FROM KORVA_FIN.RETORNO R "
    "JOIN KORVA_FIN.BANCO B ON B.CODIGO_BANCO = R.CODIGO_BANCO "
    "JOIN KORVA_FIN.CONTA_CORRENTE C ON C.SEQUENCIAL_CONTA_CORRENTE = R.SEQUENCIAL_CONTA_CORRENTE "
    "LEFT JOIN KORVA_FIN.LOG_RETORNO L ON L.SEQUENCIAL_RETORNO = R.SEQUENCIAL_RETORNO "
    "WHERE (R.CODIGO_EMPRESA = :EMPRESA OR (:TODAS = 1 AND R.CODIGO_EMPRESA IN "
    "(SELECT P.CODIGO_EMPRESA FROM KORVA.EMPRESAS_PERMITIDAS P))) "
    "AND (R.EXCLUIDO IS NULL OR R.EXCLUIDO <> 1) "
    "GROUP BY R.SEQUENCIAL_RETORNO, R.CODIGO_BANCO, B.NOME, C.NUMERO_CONTA, R.DATA "
    "HAVING COALESCE(MAX(COALESCE(L.PROCESSADO, 0)), 0) = 0 "
    "ORDER BY R.DATA, R.SEQUENCIAL_RETORNO");

}  // namespace

TF_ArquivoRetornoAtencao::TF_ArquivoRetornoAtencao(TF_ArquivoRetorno& cadastro, QWidget* pai)
    : TCF_EntryGrid7(pai), cadastro_(cadastro) {
    setObjectName("F_ArquivoRetornoAtencao");
    setWindowTitle(QStringLiteral("Arquivo de Retorno Atenção"));
    setWindowModality(Qt::ApplicationModal);
    // A list to look at and leave: only "&Sair" stays.
    for (QWidget* w : std::initializer_list<QWidget*>{B_Novo, B_Altera, btnIgnorado, B_Exclui,
                                                      Template_Separator2, B_Localiza, B_Print,
                                                      Template_Separator3})
        w->hide();
    for (QAction* a : {Novo1, Altera1, Exclui1, Imprime1}) a->setVisible(false);

    // A return without log rows counts as pending, because the left join gives a null maximum that
    // becomes 0. One processed log row is enough to take it off: rows with 0 and 1 give a maximum
    // of 1.
    Main_CDS->defineSql(kSqlPendentes);
    // Company 5 binds EMPRESA 5 and TODAS 0, which keeps only that company; 0 binds TODAS 1, which
    // opens the branch of the permitted companies.
    Main_CDS->defineParametro("EMPRESA", cadastro_.CodigoEmpresa());
    Main_CDS->defineParametro("TODAS", cadastro_.CodigoEmpresa() == 0 ? 1 : 0);
    Main_DTS->defineColunas({{"CODIGO_BANCO", QStringLiteral("Banco"), 60},
                             {"DESCRICAO_BANCO", QStringLiteral("Nome Banco"), 180},
                             {"NUMERO_CONTA", QStringLiteral("Número Conta"), 100},
                             {"SEQUENCIAL_RETORNO", QStringLiteral("Número Retorno"), 100},
                             {"DATA_RETORNO", QStringLiteral("Data"), 90}});
    // The day of the return, without its time.
    Main_DTS->definePapel([](const ConjuntoDados& d, int linha, int campo, int papel) {
        if (papel != Qt::DisplayRole || d.nomeCampo(campo) != QLatin1String("DATA_RETORNO"))
            return QVariant();
        // A null date gives a valid but empty text, unlike the invalid QVariant returned for the
        // other columns and roles. A value of 5 March 2024 14:30 shows as 05/03/2024.
        const QVariant v = d.valorEm(linha, campo);
        return v.isNull() ? QVariant(QString())
                          : QVariant(v.toDateTime().date().toString(QStringLiteral("dd/MM/yyyy")));
    });
    Main_Grid->setAlternatingRowColors(true);
    Main_Grid->setStyleSheet(
        QStringLiteral("QTableView { alternate-background-color: rgb(244, 244, 236); "
                       "selection-background-color: rgb(10, 36, 106); selection-color: white; }"));
    connect(Main_Grid, &QAbstractItemView::doubleClicked, this,
            [this] { ExecutaProtegido([this] { EscolheRetorno(); }); });
    resize(560, 340);
}

void TF_ArquivoRetornoAtencao::FormShow() {
    TCF_EntryGrid7::FormShow();
    const int empresa = cadastro_.CodigoEmpresa();
    // Closed and opened again so that the list follows the company the registry has now, which may
    // differ from the one bound in the constructor.
    Main_CDS->fecha();
    Main_CDS->defineParametro("EMPRESA", empresa);
    Main_CDS->defineParametro("TODAS", empresa == 0 ? 1 : 0);
    Main_CDS->abre();
    Main_Grid->ajustaColunas();
    AtualizaBotoes();
}

void TF_ArquivoRetornoAtencao::EscolheRetorno() {
    if (!Main_CDS->ativo() || Main_CDS->vazio()) return;
    const QDate dia = Main_CDS->valor("DATA_RETORNO").toDateTime().date();
    cadastro_.DefineBanco(Main_CDS->valor("CODIGO_BANCO").toInt());
    // Both ends get the same day, so the search covers just the day of this return.
    cadastro_.cxDataInicial->setDate(dia);
    cadastro_.cxDataFinal->setDate(dia);
    // The bank code was set from here, without the user leaving the field, so its exit handler is
    // called by hand to bring the bank's name up to date before the search runs.
    cadastro_.nedtCodBancoExit();
    cadastro_.B_LocalizaClick();
    close();
}

}  // namespace cobranca
