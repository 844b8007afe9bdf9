/*
 * Keeps the registry of bank returns: lists them by company, bank and period, starts new ones and
 * ignores or deletes those not yet processed. The filter controls become parameters of the query
 * in Main_CDS, whose rows reach the grid through Main_DTS. TkvDataControl drives insertion,
 * editing and deletion on that same dataset, and the hooks set in preparaLista fill new rows and
 * guard deletions. The constructor therefore builds filters, grid and dataset before the data
 * control. A separate count, tied only to the company, decides whether the attention box is
 * visible.
 */
#include "retorno_ui/arquivo_retorno.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include "retorno_ui/acompanhamento_janela.h"
#include "forms/controles.h"
#include "forms/kv_data_control.h"
#include "forms/pesquisa.h"
#include "forms/rotinas_janela.h"
#include "frame/consulta.h"
#include "frame/erro.h"
#include "frame/global_library.h"
#include "frame/mensagem.h"
#include "frame/rotinas_banco.h"
#include "retorno_ui/arquivo_retorno_atencao.h"
#include "retorno_ui/arquivo_retorno_detalhe.h"
#include "retorno_ui/grade_retorno.h"

namespace cobranca {

namespace {

// "< Todas >" (code 0) stands for every company the users of the database may work with.
const QString kCondicaoEmpresa = QStringLiteral(
    "(R.CODIGO_EMPRESA = :EMPRESA OR (:TODAS = 1 AND R.CODIGO_EMPRESA IN "
    "(SELECT P.CODIGO_EMPRESA FROM KORVA.EMPRESAS_PERMITIDAS P)))");

// A return counts as processed as soon as one of its log rows is: flags null, 0 and 1 give 1. With
// no log row the outer join yields nulls, which become 0. The list and the attention count share
// this expression, so they agree on what is pending.
const QString kProcessado = QStringLiteral("COALESCE(MAX(COALESCE(L.PROCESSADO, 0)), 0)");

// One row per return, its log rows summed. The day is compared as a half-open range of
// moments, which both backends answer alike.
const QString kSqlLista =
    "SELECT R.SEQUENCIAL_RETORNO, R.CODIGO_BANCO, R.CODIGO_EMPRESA, R.DATA, R.NOME_ARQUIVO, "
    "R.SEQUENCIAL_CONTA_CORRENTE, R.SITUACAO_PLUGBOLETO, R.TOKEN_RETORNO_PLUGBOLETO, R.EXCLUIDO, "
    "B.NOME AS NOME_BANCO, " +
    kProcessado +
    " AS PROCESSADO, "
    "COALESCE(SUM(L.IMPORTADOS), 0) AS REGISTROS_IMPORTADOS, "
    "COALESCE(SUM(L.REJEITADOS), 0) AS REGISTROS_REJEITADOS, "
    "COALESCE(SUM(COALESCE(L.EXCLUIDO, 0)), 0) AS REGISTROS_EXCLUIDOS, "
    "COALESCE(SUM(COALESCE(L.REJEITADOS, 0) + COALESCE(L.IMPORTADOS, 0) + "
    "COALESCE(L.EXCLUIDO, 0)), 0) AS TOTAL_REGISTROS, "
    "C.NUMERO_CONTA, "
    "CASE WHEN R.EXCLUIDO = 1 THEN 'Excluída' WHEN " +
    kProcessado +
    " = 0 THEN 'Pendente' ELSE 'Processada' END AS SITUACAO "
    "FROM KORVA_FIN.RETORNO R "
    "JOIN KORVA_FIN.BANCO B ON B.CODIGO_BANCO = R.CODIGO_BANCO "
    "LEFT JOIN KORVA_FIN.CONTA_CORRENTE C ON C.SEQUENCIAL_CONTA_CORRENTE = "
    "R.SEQUENCIAL_CONTA_CORRENTE "
    "LEFT JOIN KORVA_FIN.LOG_RETORNO L ON L.SEQUENCIAL_RETORNO = R.SEQUENCIAL_RETORNO "
    "WHERE " +
    kCondicaoEmpresa +
    " AND R.CODIGO_BANCO = :BANCO AND R.DATA >= :DATA_INICIAL AND R.DATA < :DATA_LIMITE "
    "GROUP BY R.SEQUENCIAL_RETORNO, R.CODIGO_BANCO, R.CODIGO_EMPRESA, R.DATA, R.NOME_ARQUIVO, "
    "R.SEQUENCIAL_CONTA_CORRENTE, R.SITUACAO_PLUGBOLETO, R.TOKEN_RETORNO_PLUGBOLETO, R.EXCLUIDO, "
    "B.NOME, C.NUMERO_CONTA "
    "ORDER BY R.DATA DESC, R.SEQUENCIAL_RETORNO DESC";

// Pending returns of the company, any bank, any day, whose account exists.
const QString kSqlAtencao =
    "SELECT COUNT(*) FROM (SELECT R.SEQUENCIAL_RETORNO FROM KORVA_FIN.RETORNO R "
    "JOIN KORVA_FIN.CONTA_CORRENTE C ON C.SEQUENCIAL_CONTA_CORRENTE = R.SEQUENCIAL_CONTA_CORRENTE "
    "LEFT JOIN KORVA_FIN.LOG_RETORNO L ON L.SEQUENCIAL_RETORNO = R.SEQUENCIAL_RETORNO "
    "WHERE " +
    kCondicaoEmpresa +
    " AND (R.EXCLUIDO IS NULL OR R.EXCLUIDO <> 1) "
    "GROUP BY R.SEQUENCIAL_RETORNO HAVING " +
    kProcessado + " = 0) PENDENTES";

// The column order matters: montaFiltros points to the name as column 1 and the code as column 2.
// EXISTS keeps a bank with several matching accounts on a single row, where a join would repeat
// it.
const QString kSqlBancos = QStringLiteral(
    "SELECT B.NOME \"Nome\", B.CODIGO_BANCO \"Código\" FROM KORVA_FIN.BANCO B "
    "WHERE (B.RETORNO_COBRANCA_ELETRONICA IS NOT NULL AND TRIM(B.RETORNO_COBRANCA_ELETRONICA) <> "
    "'') "
    "OR EXISTS (SELECT 1 FROM KORVA_FIN.AGENCIA A JOIN KORVA_FIN.CONTA_CORRENTE C "
    "ON C.SEQUENCIAL_AGENCIA = A.SEQUENCIAL_AGENCIA "
    "WHERE A.CODIGO_BANCO = B.CODIGO_BANCO AND C.UTILIZA_COBREBEMX = 1)");

// Joined and computed columns: the apply step neither writes nor matches on them.
const QStringList kSoLeitura{
    "NOME_BANCO",      "REGISTROS_IMPORTADOS", "REGISTROS_REJEITADOS", "REGISTROS_EXCLUIDOS",
    "TOTAL_REGISTROS", "PROCESSADO",           "NUMERO_CONTA",         "SITUACAO"};

// A null key reads as 0, the same value ReabreLista uses for "no current row".
qint64 chave(const QVariant& v) {
    return v.isNull() ? 0 : v.toLongLong();
}

QLabel* rotulo(const QString& texto, QWidget* pai) {
    auto* l = new QLabel(texto, pai);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

// Only shows the text; stopping the operation is up to the return or throw that follows each call.
void aviso(const QString& texto) {
    Mensagem(texto, mtAdvertencia);
}

}  // namespace

// The window is passed twice: as the registry the dialog works with and as its Qt parent.
void TF_ArquivoRetorno::btnVerAtencaoClick() {
    TF_ArquivoRetornoAtencao janela(*this, this);
    janela.exec();
}

// The order of the steps counts: buttons and actions come first because AtualizaBotoesRetorno
// touches them, and the data control comes last because it is attached to a dataset already
// prepared.
TF_ArquivoRetorno::TF_ArquivoRetorno(QWidget* pai) : TCF_EntryGrid7(pai) {
    setObjectName("F_ArquivoRetorno");
    setWindowTitle(QStringLiteral("Arquivo de Retorno"));

    // btnIgnorado takes the place of the inherited delete button, in the bar and the menu.
    btnIgnorado->setText(QStringLiteral("&Exclui"));
    btnIgnorado->show();
    B_Exclui->hide();
    btnExportaExcel = criaBotao("btnExportaExcel", QStringLiteral("E&xporta"),
                                QStringLiteral("Exportar"), QStyle::SP_DialogSaveButton);
    if (auto* barra = qobject_cast<QBoxLayout*>(ToolBar1->layout())) {
        btnExportaExcel->setParent(ToolBar1);
        barra->insertWidget(barra->indexOf(Template_Separator3), btnExportaExcel);
    }
    // The follow-up of what was sent to this company's bank and what it answered.
    auto* acompanhamento = criaBotao("btnAcompanhamento", QStringLiteral("Acompanhamento"),
                                     QStringLiteral("Acompanhamento de remessas"),
                                     QStyle::SP_FileDialogDetailedView);
    // Inserted before the same separator after the export button, so it lands between the two.
    if (auto* barra = qobject_cast<QBoxLayout*>(ToolBar1->layout())) {
        acompanhamento->setParent(ToolBar1);
        barra->insertWidget(barra->indexOf(Template_Separator3), acompanhamento);
    }
    acompanhamento->OnClick = [this] {
        // Company and bank are read at the moment of the click, so the window follows the filters
        // on screen even if the list was not searched again.
        TF_Acompanhamento janela(CodigoEmpresa(), CodigoBanco(), this);
        janela.exec();
    };
    Exclui1->setVisible(false);
    // Hiding is not the only step: Qt treats a key sequence claimed by two active actions as
    // ambiguous and triggers neither, so the inherited action gives up its shortcuts before
    // Exclui2 takes Ctrl+Delete.
    Exclui1->setShortcuts({});
    Exclui2 = new QAction(QStringLiteral("&Exclui"), Main_PopupMenu);
    Exclui2->setObjectName("Exclui2");
    Exclui2->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    Exclui2->setShortcutContext(Qt::WindowShortcut);
    Main_PopupMenu->insertAction(Exclui1, Exclui2);
    // An action that lives only in a popup menu does not answer its shortcut while the menu is
    // closed; adding it to the window makes the key work there.
    addAction(Exclui2);
    connect(Exclui2, &QAction::triggered, this, [this] {
        // The key goes through the button, so both share one enabled state and one handler.
        if (btnIgnorado->isEnabled()) btnIgnorado->Click();
    });
    // This local action and the inherited Localizar differ only by the case of the first letter;
    // the new one is inserted before the inherited one.
    auto* localizar = new QAction(QStringLiteral("&Localizar"), Main_PopupMenu);
    localizar->setObjectName("Localizar1");
    localizar->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    localizar->setShortcutContext(Qt::WindowShortcut);
    Main_PopupMenu->insertAction(Localizar, localizar);
    addAction(localizar);
    connect(localizar, &QAction::triggered, this, [this] { B_Localiza->Click(); });

    montaFiltros();
    montaGrade();
    preparaLista();

    kvDataControl = new TkvDataControl(this);
    kvDataControl->setObjectName("kvDataControl");
    kvDataControl->MainTable = Main_CDS;
    // The detail window is created through this factory and receives the registry itself, whose
    // filters and dataset it works with; Detalhe() casts it back to its type.
    kvDataControl->FormDetail = [this](QWidget* dono) { return CriaDetalheRetorno(*this, dono); };
    kvDataControl->setButtonEdit(B_Altera);

    B_Novo->OnClick = [this] { B_NovoClick(); };
    B_Localiza->OnClick = [this] { B_LocalizaClick(); };
    btnIgnorado->OnClick = [this] { btnIgnoradoClick(); };
    btnExportaExcel->OnClick = [this] { btnExportaExcelClick(); };
    // The state of the buttons depends on the dataset being open and having rows, so it is
    // computed again whenever the dataset reports a change of structure.
    connect(Main_CDS, &ConjuntoDados::estruturaMudou, this,
            &TF_ArquivoRetorno::AtualizaBotoesRetorno);
    connect(Main_Grid, &QAbstractItemView::doubleClicked, this, [this] {
        // Opening by double click uses the edit button's own path; on a closed or empty list it
        // does nothing.
        if (Main_CDS->ativo() && Main_CDS->quantidade() > 0) B_Altera->Click();
    });
    resize(880, 560);
    AtualizaBotoesRetorno();
}

TF_ArquivoRetorno::~TF_ArquivoRetorno() {
    // The detail window reads this window's controls: it goes first.
    delete kvDataControl;
    // Detalhe() tests this pointer, so during the rest of the teardown it answers null instead of
    // reaching a deleted object.
    kvDataControl = nullptr;
}

void TF_ArquivoRetorno::montaFiltros() {
    auto* filtros = new QFrame(Panel_Client);
    filtros->setObjectName("pnlFiltros");
    auto* g = new QGridLayout(filtros);
    g->setContentsMargins(4, 4, 4, 6);
    g->setHorizontalSpacing(6);

    qryEmpresa = new ConjuntoDados(this);
    qryEmpresa->setObjectName("qryEmpresa");
    comboEmpresas = new QComboBox(filtros);
    comboEmpresas->setObjectName("comboEmpresas");
    comboEmpresas->setMinimumWidth(320);
    comboEmpresas->installEventFilter(this);
    // The activated signal comes only from a choice made by the user. A change made in code, as in
    // SelecionaEmpresa, does not emit it, which is why FormShow refreshes the attention box
    // itself.
    connect(comboEmpresas, &QComboBox::activated, this,
            [this] { ExecutaProtegido([this] { AtualizaAtencao(); }); });

    nedtCodBanco = new TNumEdit(filtros);
    nedtCodBanco->setObjectName("nedtCodBanco");
    nedtCodBanco->setDecimals(0);
    nedtCodBanco->ShowSeparator = false;
    nedtCodBanco->setFixedWidth(60);
    kvPesquisa1 = new TkvPesquisa(filtros);
    kvPesquisa1->setObjectName("kvPesquisa1");
    kvPesquisa1->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    kvPesquisa1->setToolTip(QStringLiteral("Pesquisar bancos (F3)"));
    kvPesquisa1->Titulo = QStringLiteral("Pesquisa de Bancos");
    lblBanco = new QLabel(filtros);
    lblBanco->setObjectName("lblBanco");
    lblBanco->setStyleSheet(QStringLiteral("color: navy; font-weight: bold;"));
    lblBanco->setMinimumWidth(200);
    // "Banco Não Encontrado ou sem Rotina de Retorno cadastrada" is read whole, on two lines.
    lblBanco->setWordWrap(true);
    TQuorvane* o = kvPesquisa1->QuorvaneOptions();
    o->setSQL(kSqlBancos);
    // Positions count from 1 in kSqlBancos: column 2, the code, goes to nedtCodBanco and column 1,
    // the name, to lblBanco. Reordering the SELECT means changing these numbers too.
    o->Result = 2;
    o->ResultDesc = 1;
    o->Default = 1;
    o->MsgNotFound = QStringLiteral("Banco Não Encontrado ou sem Rotina de Retorno cadastrada");
    o->setReturn(nedtCodBanco);
    o->setDescription(lblBanco);

    cxDataInicial = new QDateEdit(filtros);
    cxDataInicial->setObjectName("cxDataInicial");
    cxDataFinal = new QDateEdit(filtros);
    cxDataFinal->setObjectName("cxDataFinal");
    for (QDateEdit* d : {cxDataInicial, cxDataFinal}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    }

    // Only built here; AtualizaAtencao decides whether the box and its contents are visible.
    grpAtencao = new QGroupBox(QStringLiteral(" Atenção "), filtros);
    grpAtencao->setObjectName("grpAtencao");
    auto* ga = new QVBoxLayout(grpAtencao);
    ga->setContentsMargins(8, 4, 8, 4);
    lblAtencao = new QLabel(
        QStringLiteral("Exitem arquivos de retornos pendentes de processamento."), grpAtencao);
    lblAtencao->setObjectName("lblAtencao");
    lblAtencao->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    lblAtencao->setWordWrap(true);
    grpAtencao->setMinimumWidth(250);
    btnVerAtencao = new QPushButton(QStringLiteral("Verificar Casos"), grpAtencao);
    btnVerAtencao->setObjectName("btnVerAtencao");
    ga->addWidget(lblAtencao);
    ga->addWidget(btnVerAtencao, 0, Qt::AlignLeft);
    connect(btnVerAtencao, &QPushButton::clicked, this, [this] {
        ExecutaProtegido([this] { btnVerAtencaoClick(); });
    });

    auto* banco = new QHBoxLayout;
    banco->setSpacing(2);
    banco->addWidget(nedtCodBanco);
    banco->addWidget(kvPesquisa1);
    banco->addSpacing(6);
    banco->addWidget(lblBanco, 1);
    auto* periodo = new QHBoxLayout;
    periodo->addWidget(cxDataInicial);
    periodo->addWidget(new QLabel(QStringLiteral("até"), filtros));
    periodo->addWidget(cxDataFinal);
    periodo->addStretch(1);

    g->addWidget(rotulo(QStringLiteral("Empresa:"), filtros), 0, 0);
    g->addWidget(comboEmpresas, 0, 1, 1, 3);
    g->addWidget(rotulo(QStringLiteral("Banco:"), filtros), 1, 0);
    g->addLayout(banco, 1, 1);
    g->addWidget(rotulo(QStringLiteral("Período:"), filtros), 1, 2);
    g->addLayout(periodo, 1, 3);
    // The box spans both filter rows in column 4. While it is hidden, the stretching columns 1 and
    // 3 take up its width.
    g->addWidget(grpAtencao, 0, 4, 2, 1);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);

    // Panel_Client must already have a vertical layout; index 0 places the filters above the grid.
    auto* l = qobject_cast<QVBoxLayout*>(Panel_Client->layout());
    l->insertWidget(0, filtros);
}

void TF_ArquivoRetorno::montaGrade() {
    auto* delegado = new DelegadoCores(Main_Grid);
    // A path cut in the middle keeps the file name in sight.
    delegado->defineColunaCaminho(2);
    Main_Grid->setItemDelegate(delegado);
    // Other code refers to these columns by position: the path column of the delegate is 2
    // (NOME_ARQUIVO), and the bands below cover 0 to 3 and 4 to 7. Inserting or moving a column
    // requires adjusting them.
    Main_DTS->defineColunas({{"SEQUENCIAL_RETORNO", QStringLiteral("Nº Retorno"), 80},
                             {"DATA", QStringLiteral("Data"), 140},
                             {"NOME_ARQUIVO", QStringLiteral("Nome do Arquivo"), 230},
                             {"SITUACAO", QStringLiteral("Situação"), 90},
                             {"REGISTROS_IMPORTADOS", QStringLiteral("Importados"), 80},
                             {"REGISTROS_REJEITADOS", QStringLiteral("Rejeitados"), 80},
                             {"REGISTROS_EXCLUIDOS", QStringLiteral("Ignorado"), 70},
                             {"TOTAL_REGISTROS", QStringLiteral("Total"), 70}});
    Main_DTS->definePapel([this](const ConjuntoDados& d, int linha, int campo, int papel) {
        return coresLinha(d, linha, campo, papel);
    });
    auto* l = qobject_cast<QVBoxLayout*>(Panel_Client->layout());
    // The grid's position is taken before gradeComBandas wraps it, so that the box can be put in
    // the place the grid had.
    const int indice = l->indexOf(Main_Grid);
    QWidget* caixa = gradeComBandas(Main_Grid, &Bandas, Panel_Client);
    l->insertWidget(indice, caixa, 1);
    Bandas->defineBandas({{QStringLiteral("Retorno"), 0, 3}, {QStringLiteral("Registros"), 4, 7}});
    // The focused row's colour follows the dataset's cursor.
    connect(Main_CDS, &ConjuntoDados::cursorMudou, Main_Grid->viewport(),
            qOverload<>(&QWidget::update));
}

// Answers only the two colour roles; an invalid QVariant leaves the others to their normal
// handling. The focused row wins over the situation: white text on the focus colour, even for a
// pending return.
QVariant TF_ArquivoRetorno::coresLinha(const ConjuntoDados& d, int linha, int, int papel) const {
    if (papel != Qt::ForegroundRole && papel != Qt::BackgroundRole) return {};
    const bool focada = linha == d.posicao();
    if (papel == Qt::BackgroundRole)
        return focada ? QVariant(QBrush(corLinhaFocada())) : QVariant();
    if (focada) return QBrush(Qt::white);
    const int campo = d.indiceCampo("SITUACAO");
    // Three letters are enough to tell the texts of kSqlLista apart: "Excluída" gives EXC (grey),
    // "Pendente" gives PEN (red) and "Processada" gives PRO, which falls to black. A dataset
    // without the column also ends in black.
    const QString situacao =
        campo < 0 ? QString() : d.valorEm(linha, campo).toString().left(3).toUpper();
    if (situacao == QLatin1String("EXC")) return QBrush(corTextoCinza());
    if (situacao == QLatin1String("PEN")) return QBrush(Qt::red);
    return QBrush(Qt::black);
}

void TF_ArquivoRetorno::preparaLista() {
    Main_CDS->defineSql(kSqlLista);
    Main_CDS->defineTabela(QStringLiteral("KORVA_FIN.RETORNO"));
    // Until the first search the parameters match nothing: company and bank are -1, and a
    // half-open range that starts and ends on the same day is empty.
    Main_CDS->defineParametro("EMPRESA", -1);
    Main_CDS->defineParametro("TODAS", 0);
    Main_CDS->defineParametro("BANCO", -1);
    Main_CDS->defineParametro("DATA_INICIAL", QDate(1900, 1, 1));
    Main_CDS->defineParametro("DATA_LIMITE", QDate(1900, 1, 1));
    Main_CDS->aposAbrir = [](ConjuntoDados& c) {
        // The return's number alone identifies a row when changes are applied. The joined columns
        // are checked one by one, so that only those present in the result are flagged.
        SetFlagKey(c, {"SEQUENCIAL_RETORNO"});
        QStringList presentes;
        for (const QString& campo : kSoLeitura)
            if (c.temCampo(campo)) presentes << campo;
        SetFlagField(c, presentes, 0);
    };
    Main_CDS->aposInserir = [this](ConjuntoDados& c) { aposInserir(c); };
    // A return posted without a file name, or with only spaces, is stored with "." in its place.
    Main_CDS->antesPostar = [](ConjuntoDados& c) {
        if (c.valor("NOME_ARQUIVO").toString().trimmed().isEmpty())
            c.defineValor("NOME_ARQUIVO", QStringLiteral("."));
    };
    Main_CDS->antesExcluir = [this](ConjuntoDados& c) { antesExcluir(c); };
}

// Reloads the combo and leaves the selection to the caller, since clear() drops it. The code is
// padded to two digits, 7 becoming "(07)", so that up to 99 sorting by text is also sorting by
// code.
void TF_ArquivoRetorno::carregaEmpresas() {
    qryEmpresa->fecha();
    qryEmpresa->defineSql(SqlEmpresasPermitidas());
    qryEmpresa->abre();
    QList<QPair<QString, int>> itens;
    for (int i = 0; i < qryEmpresa->quantidade(); ++i) {
        const int codigo = qryEmpresa->valorEm(i, 0).toInt();
        itens.append({QStringLiteral("(%1) %2")
                          .arg(codigo, 2, 10, QChar(u'0'))
                          .arg(qryEmpresa->valorEm(i, 1).toString()),
                      codigo});
    }
    std::sort(itens.begin(), itens.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    comboEmpresas->clear();
    // Added after the sort so that it stays at index 0, the entry SelecionaEmpresa falls back to.
    comboEmpresas->addItem(QStringLiteral("< Todas >"), 0);
    for (const auto& [texto, codigo] : itens) comboEmpresas->addItem(texto, codigo);
}

// Returns 0 both for "< Todas >" and for a combo without selection, so whatever needs a real
// company has to refuse 0, as antesInserir does.
int TF_ArquivoRetorno::CodigoEmpresa() const {
    return comboEmpresas->currentIndex() < 0 ? 0 : comboEmpresas->currentData().toInt();
}

// A code that is not among the permitted companies selects "< Todas >".
void TF_ArquivoRetorno::SelecionaEmpresa(int codigo) {
    const int i = comboEmpresas->findData(codigo);
    comboEmpresas->setCurrentIndex(i < 0 ? 0 : i);
}

int TF_ArquivoRetorno::CodigoBanco() const {
    return static_cast<int>(nedtCodBanco->Value());
}

// Changes only the number; nedtCodBancoExit must follow for the name beside it to match.
void TF_ArquivoRetorno::DefineBanco(int codigo) {
    nedtCodBanco->setValue(codigo);
}

void TF_ArquivoRetorno::nedtCodBancoExit() {
    kvPesquisa1->ConsultaDescricao();
}

// Companies are loaded before the current one is selected, and the selection comes before the
// default bank and the attention count, which both depend on it. The list is left closed: rows
// appear only after a search.
void TF_ArquivoRetorno::FormShow() {
    TCF_EntryGrid7::FormShow();
    carregaEmpresas();
    SelecionaEmpresa(EmpresaAtual().toInt());
    const QDate hoje = DataHoraServidor().date();
    cxDataInicial->setDate(hoje);
    cxDataFinal->setDate(hoje);
    Main_CDS->fecha();
    // The default bank is stored per company, so it is not looked up under "< Todas >", and a bank
    // already in the field is kept when the window is shown again.
    if (CodigoBanco() == 0 && CodigoEmpresa() != 0) {
        const QVariant padrao =
            Consulta(QStringLiteral("SELECT BANCO_PADRAO FROM KORVA_FIN.PARAMETROS "
                                    "WHERE CODIGO_EMPRESA = :empresa"))
                .bind("empresa", CodigoEmpresa())
                .valorUnico();
        if (!padrao.isNull() && padrao.toInt() != 0) {
            DefineBanco(padrao.toInt());
            nedtCodBancoExit();
        }
    }
    AtualizaAtencao();
    AtualizaBotoesRetorno();
}

void TF_ArquivoRetorno::AtualizaBotoesRetorno() {
    // The delete right also governs ignoring a return.
    const bool temLinhas = Main_CDS->ativo() && Main_CDS->quantidade() > 0;
    btnIgnorado->setEnabled(temLinhas && !NO_Delete);
    // Copies the button's state instead of repeating the condition, so the menu and its shortcut
    // cannot disagree with the button.
    Exclui2->setEnabled(btnIgnorado->isEnabled());
    btnExportaExcel->setEnabled(temLinhas);
}

// Returns false only when the period is reversed; in that case the list keeps its rows and
// parameters.
bool TF_ArquivoRetorno::B_LocalizaClick() {
    // A date field finishes interpreting typed text when it loses focus, so the focus is moved
    // before the dates are read.
    nedtCodBanco->setFocus();
    const QDate inicial = cxDataInicial->date();
    const QDate final_ = cxDataFinal->date();
    if (final_ < inicial) {
        Mensagem(QStringLiteral("A Data Inicial não poderá ser maior que a Data Final! Por favor, "
                                "verifique! "),
                 mtErro);
        return false;
    }
    Main_CDS->fecha();
    const int empresa = CodigoEmpresa();
    Main_CDS->defineParametro("EMPRESA", empresa);
    // With "< Todas >" the company parameter is 0 and TODAS is 1, which switches the condition to
    // the list of permitted companies.
    Main_CDS->defineParametro("TODAS", empresa == 0 ? 1 : 0);
    Main_CDS->defineParametro("BANCO", CodigoBanco());
    Main_CDS->defineParametro("DATA_INICIAL", inicial);
    // The limit is exclusive: a period from 10 to 12 March binds 13 March, so a return registered
    // at 23:59 on the 12th is included and one at midnight on the 13th is not.
    Main_CDS->defineParametro("DATA_LIMITE", final_.addDays(1));
    Main_CDS->abre();
    AtualizaAtencao();
    return true;
}

// Repeats the last search with the parameters already set, not with the filters now on screen. The
// row is found again by key because its position may have changed; if it is no longer in the
// result, the cursor stays where opening left it.
void TF_ArquivoRetorno::ReabreLista() {
    const qint64 atual =
        Main_CDS->ativo() && !Main_CDS->vazio() ? chave(Main_CDS->valor("SEQUENCIAL_RETORNO")) : 0;
    Main_CDS->fecha();
    Main_CDS->abre();
    for (int i = 0; i < Main_CDS->quantidade(); ++i) {
        if (chave(Main_CDS->valorEm(i, Main_CDS->indiceCampo("SEQUENCIAL_RETORNO"))) == atual) {
            Main_CDS->vaiPara(i);
            break;
        }
    }
}

// Depends on the company alone, so changing the bank or the period does not call for it.
void TF_ArquivoRetorno::AtualizaAtencao() {
    const int empresa = CodigoEmpresa();
    const int pendentes = Consulta(kSqlAtencao)
                              .bind("EMPRESA", empresa)
                              .bind("TODAS", empresa == 0 ? 1 : 0)
                              .valorUnico()
                              .toInt();
    const bool mostra = pendentes > 0;
    // The three pointers have different types, so the list needs its element type spelled out for
    // the loop to compile.
    for (QWidget* w : std::initializer_list<QWidget*>{grpAtencao, lblAtencao, btnVerAtencao}) {
        w->setVisible(mostra);
        w->setEnabled(mostra);
    }
}

bool TF_ArquivoRetorno::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto == comboEmpresas && evento->type() == QEvent::FocusOut) {
        const auto motivo = static_cast<QFocusEvent*>(evento)->reason();
        // Opening the combo's own list or switching to another window also takes the focus away,
        // but the user has not left the field, so the count is not run again. The event still goes
        // on to the base class.
        if (motivo != Qt::PopupFocusReason && motivo != Qt::ActiveWindowFocusReason)
            ExecutaProtegido([this] { AtualizaAtencao(); });
    }
    return TCF_EntryGrid7::eventFilter(objeto, evento);
}

// New return --------------------------------------------------------------------------------

void TF_ArquivoRetorno::B_NovoClick() {
    // antesInserir has to come first: it stores the bank name that aposInserir reads once Insert
    // creates the row.
    if (!antesInserir()) return;
    kvDataControl->Insert(true);
}

// Besides checking company and bank, prepares what the insertion needs: nomeBancoNovo_ and the
// company's return folder. Both are set only when the checks pass.
bool TF_ArquivoRetorno::antesInserir() {
    // "< Todas >" is no company to register a return for.
    if (CodigoEmpresa() == 0) {
        aviso(QStringLiteral("Selecione a empresa do novo retorno."));
        comboEmpresas->setFocus();
        return false;
    }
    const int banco = CodigoBanco();
    const QVariant nome = ConsultaValor("KORVA_FIN.BANCO", "NOME", "CODIGO_BANCO", banco);
    if (nome.isNull()) {
        aviso(QStringLiteral("O Banco informado (%1) não foi localizado !").arg(banco) +
              QStringLiteral("\r\n\r\n") +
              QStringLiteral("Informe um Banco válido para processar um novo retorno."));
        return false;
    }
    // The name comes from a join in the list query, so a row just inserted would have none; it is
    // kept here for aposInserir to fill in.
    nomeBancoNovo_ = nome.toString();
    lblBanco->setText(nomeBancoNovo_);
    CarregaDiretorioRetorno(CodigoEmpresa());
    return true;
}

// Fills the new row as the list query would return it for a return without log rows: not
// processed, counts at 0, situation "Pendente". Those columns exist for display only; the key,
// company, bank, date and EXCLUIDO belong to the table.
void TF_ArquivoRetorno::aposInserir(ConjuntoDados& c) {
    c.defineValor("SEQUENCIAL_RETORNO",
                  static_cast<qint64>(ProximoSequencial("KORVA_FIN.SQ_RETORNO")));
    c.defineValor("CODIGO_EMPRESA", CodigoEmpresa());
    c.defineValor("CODIGO_BANCO", CodigoBanco());
    c.defineValor("NOME_BANCO", nomeBancoNovo_.isEmpty() ? lblBanco->text() : nomeBancoNovo_);
    // Date and time come from the server, as does the default period, so the new return falls
    // within today's search whatever the workstation's clock says.
    c.defineValor("DATA", DataHoraServidor());
    c.defineValor("EXCLUIDO", 0);
    c.defineValor("PROCESSADO", 0);
    for (const char* campo :
         {"REGISTROS_IMPORTADOS", "REGISTROS_REJEITADOS", "REGISTROS_EXCLUIDOS", "TOTAL_REGISTROS"})
        c.defineValor(campo, 0);
    c.defineValor("SITUACAO", QStringLiteral("Pendente"));
}

void TF_ArquivoRetorno::CarregaDiretorioRetorno(int empresa) {
    const QVariant d = Consulta(QStringLiteral("SELECT DIRETORIO_RETORNO FROM KORVA_FIN.PARAMETROS "
                                               "WHERE CODIGO_EMPRESA = :empresa"))
                           .bind("empresa", empresa)
                           .valorUnico();
    // A missing parameter row or a null folder clears the member, so the folder of a previously
    // used company does not carry over.
    DiretorioRetorno = d.isNull() ? QString() : d.toString();
}

void TF_ArquivoRetorno::SalvaDiretorioRetorno(int empresa, const QString& diretorio) {
    // The table and the member receive the same text, with the platform's separators: on Windows
    // "C:/retornos" becomes "C:\retornos".
    const QString pasta = QDir::toNativeSeparators(diretorio);
    Consulta(QStringLiteral("UPDATE KORVA_FIN.PARAMETROS SET DIRETORIO_RETORNO = :pasta "
                            "WHERE CODIGO_EMPRESA = :empresa"))
        .bind("pasta", pasta)
        .bind("empresa", empresa)
        .executa();
    DiretorioRetorno = pasta;
}

// Ignore or delete ----------------------------------------------------------------------------

void TF_ArquivoRetorno::btnIgnoradoClick() {
    // Three conditions stop the operation in turn: already ignored, already processed, or still
    // holding lines not ignored. What remains splits in two: a return whose lines are all ignored
    // is marked and kept, and one without lines is deleted.
    if (!Main_CDS->ativo() || Main_CDS->vazio()) return;
    const QString atencao = QStringLiteral("ATENÇÃO: ");
    if (Main_CDS->valor("EXCLUIDO").toInt() > 0) {
        aviso(atencao + QStringLiteral("Esse Retoro já esta Excluído/Ignorado!"));
        return;
    }
    if (Main_CDS->valor("PROCESSADO").toInt() > 0) {
        aviso(atencao + QStringLiteral("Não é possível excluir um retorno já processado!"));
        return;
    }
    const qint64 retorno = chave(Main_CDS->valor("SEQUENCIAL_RETORNO"));
    // Counts the return's lines, narrowed by the SQL fragment given; an empty fragment counts them
    // all.
    auto conta = [retorno](const QString& condicao) {
        return Consulta(
                   "SELECT COUNT(*) FROM KORVA_FIN.ARQUIVO_RETORNO WHERE SEQUENCIAL_RETORNO = "
                   ":retorno" +
                   condicao)
            .bind("retorno", retorno)
            .valorUnico()
            .toInt();
    };
    // Null and 0 both mean a line still in use. With 10 lines of which 3 are ignored, 7 are found
    // and the return is refused.
    if (conta(QStringLiteral(" AND (EXCLUIDO IS NULL OR EXCLUIDO = 0)")) > 0) {
        aviso(atencao +
              QStringLiteral(
                  "Este retorno não poderá ser excluido enquanto possuir arquivo importado!") +
              QStringLiteral("\r\n") +
              QStringLiteral(
                  "Excluir os itens importados antes de prosseguir com a exclusão desta retorno."));
        return;
    }
    const int ignoradas = conta(QStringLiteral(" AND EXCLUIDO = 1"));
    // The question is asked only when there are ignored lines; any answer other than kRespostaSim
    // leaves the data as it was.
    if (ignoradas > 0 &&
        Mensagem(QStringLiteral("Deseja realmente Ignorar/Excluir esse Retorno?") +
                     QStringLiteral("\r\n\r\n") +
                     QStringLiteral("OBS: ESSE RETORNO SERÁ IGNORADO POR COMPLETO!"),
                 mtConfirmacao) != kRespostaSim)
        return;

    if (conta(QString()) > 0) {
        // Every line is ignored: the return stays, ignored as a whole.
        {
            // The log and the return row change together. With 12 ignored lines and one log row,
            // the log's EXCLUIDO becomes 12, a count, while the return's becomes 1, a flag.
            Transacao transacao;
            Consulta(QStringLiteral("UPDATE KORVA_FIN.LOG_RETORNO SET EXCLUIDO = :ignoradas "
                                    "WHERE SEQUENCIAL_RETORNO = :retorno"))
                .bind("ignoradas", ignoradas)
                .bind("retorno", retorno)
                .executa();
            Main_CDS->edita();
            Main_CDS->defineValor("EXCLUIDO", ignoradas > 0 ? 1 : 0);
            Main_CDS->posta();
            // Errors in applying come back as a count, not as an exception; throwing here leaves
            // the block before confirma().
            if (Main_CDS->aplicaAtualizacoes(0) > 0) throw ErroBanco(Main_CDS->ultimoErro());
            transacao.confirma();
        }
        // The situation and the counts are computed by the query, so the edited row would still
        // show the old ones until the list is read again.
        ReabreLista();
        return;
    }
    // At this point the return has no lines, so the log's count of ignored ones goes to 0; it
    // stays that way if the deletion below is refused.
    Consulta(QStringLiteral("UPDATE KORVA_FIN.LOG_RETORNO SET EXCLUIDO = 0 "
                            "WHERE SEQUENCIAL_RETORNO = :retorno"))
        .bind("retorno", retorno)
        .executa();
    // antesExcluir has already told the user why when it throws AbortoSilencioso, so that
    // exception ends here without a second message. Other exceptions go on to the caller.
    try {
        kvDataControl->Delete();
    } catch (const AbortoSilencioso&) {
    }
    AtualizaAtencao();
}

// Runs as the dataset's before-delete hook, so its checks do not depend on the button having made
// them. Throwing is what stops the deletion; returning normally lets it go on after the dependent
// rows are removed.
void TF_ArquivoRetorno::antesExcluir(ConjuntoDados& c) {
    const QString atencao = QStringLiteral("ATENÇÃO: ");
    if (c.valor("PROCESSADO").toInt() > 0) {
        const QString texto =
            atencao + QStringLiteral("Este retorno já foi processado e não poderá ser excluido!");
        aviso(texto);
        throw AbortoSilencioso(texto);
    }
    const qint64 retorno = chave(c.valor("SEQUENCIAL_RETORNO"));
    // Ignored lines count here too, unlike in the button's first check: a return with any line at
    // all is not deleted.
    const int linhas = Consulta(QStringLiteral("SELECT COUNT(*) FROM KORVA_FIN.ARQUIVO_RETORNO "
                                               "WHERE SEQUENCIAL_RETORNO = :retorno"))
                           .bind("retorno", retorno)
                           .valorUnico()
                           .toInt();
    if (linhas > 0) {
        const QString texto =
            atencao +
            QStringLiteral(
                "Este retorno não poderá ser excluido enquanto possuir arquivo importado!");
        aviso(texto);
        throw AbortoSilencioso(texto);
    }
    // The log rows go, and with them their error rows and items.
    for (const char* tabela : {"KORVA_FIN.LOG_RETORNO_ERRO", "KORVA_FIN.LOG_RETORNO_ITEM"})
        Consulta(
            QStringLiteral("DELETE FROM %1 WHERE ID_LOG_RETORNO IN (SELECT L.ID_LOG_RETORNO "
                           "FROM KORVA_FIN.LOG_RETORNO L WHERE L.SEQUENCIAL_RETORNO = :retorno)")
                .arg(QLatin1String(tabela)))
            .bind("retorno", retorno)
            .executa();
    // Must come last: the error and item rows are found through the log rows, and with those gone
    // the subquery would select nothing.
    Consulta(
        QStringLiteral("DELETE FROM KORVA_FIN.LOG_RETORNO WHERE SEQUENCIAL_RETORNO = :retorno"))
        .bind("retorno", retorno)
        .executa();
}

void TF_ArquivoRetorno::btnExportaExcelClick() {
    if (Main_CDS->ativo() && Main_CDS->quantidade() > 0) ExportaGridExcel(Main_Grid);
}

// Returns null when there is no data control, no detail window, or a window of another type, so
// callers must check the result.
TF_ArquivoRetornoDetalhe* TF_ArquivoRetorno::Detalhe() {
    return kvDataControl ? qobject_cast<TF_ArquivoRetornoDetalhe*>(kvDataControl->janelaDetalhe())
                         : nullptr;
}

}  // namespace cobranca
