// The return detail window built: toolbar, header and datasets; each panel builds its own part.
#include <QButtonGroup>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "forms/controles.h"
#include "forms/dialogo_arquivo.h"
#include "forms/kv_data_control.h"
#include "forms/pesquisa.h"
#include "forms/rotinas_janela.h"
#include "frame/consulta.h"
#include "frame/erro.h"
#include "frame/formatacao.h"
#include "frame/global_library.h"
#include "frame/mensagem.h"
#include "frame/rotinas_banco.h"
#include "lancamento/processamento_retorno.h"
#include "retorno/campos_retorno.h"
#include "retorno/cobrebemx.h"
#include "retorno_ui/arquivo_retorno.h"
#include "retorno_ui/arquivo_retorno_detalhe.h"
#include "retorno_ui/arquivo_retorno_detalhe_apoio.h"
#include "retorno_ui/grade_retorno.h"

namespace cobranca {

using namespace janela_detalhe;

// Builds the return detail window and ties it to the list that opens it. CriaDetalheRetorno
// constructs the window first and then hands it the list and its dataset, so handlers created
// during construction look CadastroRetorno up when they run. montaJanela assembles toolbar, header
// and stacked panels, gives the datasets their SQL and connects the actions last. The account
// search and field feed ResolveConta, while DefineLayout keeps the layout index and the radio
// buttons in step. ganchos holds one set of hooks shared by every window and created on first use.
TF_ArquivoRetornoDetalhe::Ganchos& TF_ArquivoRetornoDetalhe::ganchos() {
    static Ganchos g;
    return g;
}

// The dataset belongs to the list and is only borrowed here. It is assigned after the constructor
// returns, so nothing run during construction may rely on it. The list's data control also takes
// this window's save and new buttons and its first field.
QDialog* CriaDetalheRetorno(TF_ArquivoRetorno& cadastro, QWidget* dono) {
    auto* d = new TF_ArquivoRetornoDetalhe(dono);
    d->JanelaCadastro = &cadastro;
    d->CadastroRetorno = cadastro.Main_CDS;
    cadastro.kvDataControl->setButtonPost(d->B_Grava);
    cadastro.kvDataControl->setButtonPostInsert(d->B_Novo);
    cadastro.kvDataControl->setFirstTabField(d->DBEContaCorrente);
    return d;
}

// Building the window -------------------------------------------------------------------------

TF_ArquivoRetornoDetalhe::TF_ArquivoRetornoDetalhe(QWidget* pai) : TCF_DetailGrid7(pai) {
    setObjectName("F_ArquivoRetornoDetalhe");
    setWindowTitle(QStringLiteral("Importação do Arquivo Retorno"));
    montaJanela();
}

// Defaulted here, with cobrebemx.h included, so that the component type held by CobreBemX is
// complete when it is destroyed.
TF_ArquivoRetornoDetalhe::~TF_ArquivoRetornoDetalhe() = default;

// The order matters: header and panels create the widgets, the datasets get their SQL, and only
// then are the actions connected.
void TF_ArquivoRetornoDetalhe::montaJanela() {
    B_ImportarArquivo = criaBotao("B_ImportarArquivo", QStringLiteral("&Importar Arquivo"),
                                  QStringLiteral("Importar Arquivo"), QStyle::SP_DialogOpenButton);
    B_ProcessarRetorno = criaBotao("B_ProcessarRetorno", QStringLiteral("&Processar Retorno"),
                                   QStringLiteral("Processar Retorno"), QStyle::SP_MediaPlay);
    for (TSpeedButton* b : {B_ImportarArquivo, B_ProcessarRetorno}) b->setFixedSize(135, 40);
    B_ProcessarRetorno->setEnabled(false);
    if (auto* barra = qobject_cast<QBoxLayout*>(ToolBar1->layout())) {
        const int antes = barra->indexOf(Template_Separator2) + 1;
        // Both buttons go in at the same index, so the second pushes the first to the right. With
        // the separator at 5, B_ProcessarRetorno enters at 6 and moves to 7 when B_ImportarArquivo
        // takes 6, which puts import before processing.
        for (TSpeedButton* b : {B_ProcessarRetorno, B_ImportarArquivo}) {
            b->setParent(ToolBar1);
            barra->insertWidget(antes, b);
        }
        auto* divisor = criaDivisor("Template_Separator3");
        // The index is looked up again because the insertions above have moved the button.
        barra->insertWidget(barra->indexOf(B_ProcessarRetorno) + 1, divisor);
    }
    B_ImportarArquivo->OnClick = [this] { B_ImportarArquivoClick(); };
    B_ProcessarRetorno->OnClick = [this] { B_ProcessarRetornoClick(); };

    auto* principal = new QVBoxLayout(Panel_Client);
    principal->setContentsMargins(6, 6, 6, 6);
    principal->setSpacing(6);

    principal->addWidget(montaCabecalho());

    pnlPaineis = new QStackedWidget(Panel_Client);
    pnlPaineis->setObjectName("pnlPaineis");
    // The order of adding fixes the page numbers: lines are page 0, shown at first, and the
    // service is page 1.
    pnlPaineis->addWidget(montaPainelLinhas());
    pnlPaineis->addWidget(montaPainelServico());
    principal->addWidget(pnlPaineis, 1);

    // Datasets of the window ----------------------------------------------------------------
    cdsLogItem.setObjectName("cdsLogItem");
    // Takes in the items of all the logs of a return, so repeated imports appear together in item
    // order. Only the SQL is set here; the dataset is not opened.
    cdsLogItem.defineSql(QStringLiteral(
        "SELECT I.* FROM KORVA_FIN.LOG_RETORNO_ITEM I JOIN KORVA_FIN.LOG_RETORNO L "
        "ON L.ID_LOG_RETORNO = I.ID_LOG_RETORNO WHERE L.SEQUENCIAL_RETORNO = :SEQUENCIAL_RETORNO "
        "ORDER BY I.ID_LOG_RETORNO_ITEM"));
    qryContaCorrente.setObjectName("qryContaCorrente");
    // :NUMERO and :CHAVE work as switches, where 0 turns the filter off, so the same query serves
    // a typed number and a picked key. Inactive accounts are left out. The ordering makes the
    // first row the lowest key, the one whose name ResolveConta shows when there are several.
    qryContaCorrente.defineSql(QStringLiteral(
        "SELECT C.SEQUENCIAL_CONTA_CORRENTE, C.NUMERO_CONTA, C.DIGITO, C.NOME, A.CODIGO_AGENCIA, "
        "A.DIGITO AS DIGITO_AGENCIA, COALESCE(C.UTILIZA_COBREBEMX, 0) AS UTILIZA_COBREBEMX, "
        "C.LAYOUT_REMESSA, C.LAYOUT_RETORNO, C.TIPO_REMESSA "
        "FROM KORVA_FIN.CONTA_CORRENTE C "
        "JOIN KORVA_FIN.AGENCIA A ON A.SEQUENCIAL_AGENCIA = C.SEQUENCIAL_AGENCIA "
        "WHERE A.CODIGO_BANCO = :BANCO AND C.ATIVA = 'S' "
        "AND (:NUMERO = 0 OR C.NUMERO_CONTA = :NUMERO_CONTA) "
        "AND (:CHAVE = 0 OR C.SEQUENCIAL_CONTA_CORRENTE = :CHAVE_CONTA) "
        "AND (C.CODIGO_EMPRESA = :EMPRESA OR C.CODIGO_EMPRESA IN (SELECT F.CODIGO_EMPRESA "
        "FROM KORVA_FIS.FILIAL F WHERE F.CODIGO_EMPRESA_FILIAL = :MATRIZ)) "
        "ORDER BY C.SEQUENCIAL_CONTA_CORRENTE"));

    ligaAcoesLinhas();
    ligaAcoesServico();

    resize(1120, 720);
}

// Date, bank, file, account, species and layout of the return.
QWidget* TF_ArquivoRetornoDetalhe::montaCabecalho() {
    pnlTopo = new QFrame(Panel_Client);
    pnlTopo->setObjectName("pnlTopo");
    auto* topo = new QGridLayout(pnlTopo);
    topo->setContentsMargins(0, 0, 0, 0);
    topo->setHorizontalSpacing(6);
    auto rotulo = [this](const QString& t) {
        auto* l = new QLabel(t, pnlTopo);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };
    cxDBDateEditDATA = new QDateTimeEdit(pnlTopo);
    cxDBDateEditDATA->setObjectName("cxDBDateEditDATA");
    cxDBDateEditDATA->setDisplayFormat(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    cxDBDateEditDATA->setCalendarPopup(true);
    auto* agora =
        botao("btnAgora", QStringLiteral("Agora"), QStringLiteral("Data e hora atuais"), pnlTopo);
    connect(agora, &QPushButton::clicked, this, [this] {
        // Setting the widget is enough: a changed value fires dateTimeChanged, and the handler
        // below writes it to the row.
        ExecutaProtegido([this] { cxDBDateEditDATA->setDateTime(DataHoraServidor()); });
    });
    connect(cxDBDateEditDATA, &QDateTimeEdit::dateTimeChanged, this, [this](const QDateTime& dt) {
        if (!temRegistro(CadastroRetorno)) return;
        // Filling the widget from the row also fires this signal. Equal values stop here, so
        // merely showing a return does not put it into edit.
        if (CadastroRetorno->valor("DATA").toDateTime() == dt) return;
        // dt is captured by value, as the signal's argument is only a reference.
        ExecutaProtegido([this, dt] {
            if (CadastroRetorno->estado() == ConjuntoDados::Estado::Navegando)
                CadastroRetorno->edita();
            CadastroRetorno->defineValor("DATA", dt);
        });
    });
    DBText1 = new QLabel(pnlTopo);
    DBText1->setObjectName("DBText1");
    DBText1->setStyleSheet(QStringLiteral("color: navy; font-weight: bold;"));
    DBText2 = new RotuloCaminho(pnlTopo);
    DBText2->setObjectName("DBText2");
    DBText2->setTextInteractionFlags(Qt::TextSelectableByMouse);

    pnlConta = new QWidget(pnlTopo);
    pnlConta->setObjectName("pnlConta");
    auto* conta = new QHBoxLayout(pnlConta);
    conta->setContentsMargins(0, 0, 0, 0);
    conta->setSpacing(2);
    DBEContaCorrente = new TkvDBEdit(pnlConta);
    DBEContaCorrente->setObjectName("DBEContaCorrente");
    DBEContaCorrente->QuorvaneOptions()->Number = true;
    DBEContaCorrente->setFixedWidth(110);
    kvPesquisa1 = new TkvPesquisa(pnlConta);
    kvPesquisa1->setObjectName("kvPesquisa1");
    kvPesquisa1->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    kvPesquisa1->setToolTip(QStringLiteral("Pesquisar contas correntes (F3)"));
    kvPesquisa1->Titulo = QStringLiteral("Pesquisa de Contas Correntes");
    Label6 = new QLabel(pnlConta);
    Label6->setObjectName("Label6");
    Label6->setStyleSheet(QStringLiteral("color: navy; font-weight: bold;"));
    conta->addWidget(DBEContaCorrente);
    conta->addWidget(kvPesquisa1);
    conta->addSpacing(6);
    conta->addWidget(Label6, 1);
    TQuorvane* oc = kvPesquisa1->QuorvaneOptions();
    oc->setSQL(QStringLiteral(
        "SELECT C.NUMERO_CONTA \"Conta\", C.NOME \"Nome\", C.SEQUENCIAL_CONTA_CORRENTE \"ID\" "
        "FROM KORVA_FIN.CONTA_CORRENTE C "
        "JOIN KORVA_FIN.AGENCIA A ON A.SEQUENCIAL_AGENCIA = C.SEQUENCIAL_AGENCIA "
        "WHERE C.ATIVA = 'S' AND A.CODIGO_BANCO = :banco AND (C.CODIGO_EMPRESA = :empresa OR "
        "C.CODIGO_EMPRESA IN (SELECT F.CODIGO_EMPRESA FROM KORVA_FIS.FILIAL F "
        "WHERE F.CODIGO_EMPRESA_FILIAL = :matriz))"));
    // Column positions count from 1 here: column 1, the number, goes to the field and column 2,
    // the name, to the label. The key in column 3 is read by OnClick below.
    oc->Result = 1;
    oc->ResultDesc = 2;
    oc->Default = 2;
    oc->MsgNotFound = QStringLiteral("Conta Não Encontrada");
    oc->setReturn(DBEContaCorrente);
    oc->setDescription(Label6);
    // The company is read when the search asks for it, because the dataset is not yet assigned
    // while the window is being built. Without a dataset company 0 is used.
    kvPesquisa1->OnParam = [this] {
        TQuorvane* o = kvPesquisa1->QuorvaneOptions();
        const QVariant empresa =
            CadastroRetorno ? CadastroRetorno->valor("CODIGO_EMPRESA") : QVariant(0);
        o->ParamByName("banco")->Value = CodigoBanco();
        o->ParamByName("empresa")->Value = empresa;
        o->ParamByName("matriz")->Value = empresa;
    };
    kvPesquisa1->OnClick = [this] {
        // A row picked: the account is the one of that row, even when its number repeats.
        const QVariantList escolhida =
            kvPesquisa1->dialogo() && kvPesquisa1->dialogo()->result() == QDialog::Accepted
                ? kvPesquisa1->dialogo()->linhaEscolhida()
                : QVariantList();
        // The list counts from 0, so index 2 is the "ID" column. A cancelled search gives an empty
        // list and therefore 0, and ResolveConta falls back on the number in the field.
        ResolveConta(escolhida.size() >= 3 ? chave(escolhida[2]) : 0);
    };
    // ResolveConta can throw when saving the row, and Qt does not support exceptions leaving a
    // slot, hence the wrapper.
    connect(DBEContaCorrente, &QLineEdit::editingFinished, this,
            [this] { ExecutaProtegido([this] { ResolveConta(); }); });

    rgLayoutGrupo = new QGroupBox(QStringLiteral("Layout do Arquivo"), pnlTopo);
    rgLayoutGrupo->setObjectName("rgLayout");
    auto* grupo = new QGridLayout(rgLayoutGrupo);
    grupo->setContentsMargins(6, 2, 6, 2);
    auto* botoesLayout = new QButtonGroup(rgLayoutGrupo);
    // The index serves as button id, as part of the object name that DefineLayout searches for,
    // and as grid position in two columns: item 3 lands in row 1, column 1. Reordering the items
    // changes what a stored layout number selects.
    for (int i = 0; i < rgLayout.Items.size(); ++i) {
        auto* r = new QRadioButton(rgLayout.Items[i], rgLayoutGrupo);
        r->setObjectName(QStringLiteral("rgLayoutItem%1").arg(i));
        botoesLayout->addButton(r, i);
        grupo->addWidget(r, i / 2, i % 2);
    }
    // idClicked fires for the user's clicks but not for setChecked, so DefineLayout sets ItemIndex
    // itself.
    connect(botoesLayout, &QButtonGroup::idClicked, this,
            [this](int id) { rgLayout.ItemIndex = id; });
    rgLayoutGrupo->setEnabled(false);
    // Called once the buttons exist, so that the initial index shows as checked.
    DefineLayout(rgLayout.ItemIndex);

    pnlEspecieCobranca = new QWidget(pnlTopo);
    pnlEspecieCobranca->setObjectName("pnlEspecieCobranca");
    auto* especie = new QHBoxLayout(pnlEspecieCobranca);
    especie->setContentsMargins(0, 0, 0, 0);
    especie->setSpacing(2);
    Edit2 = new QLineEdit(pnlEspecieCobranca);
    Edit2->setObjectName("Edit2");
    Edit2->setFixedWidth(70);
    kvPesquisa2 = new TkvPesquisa(pnlEspecieCobranca);
    kvPesquisa2->setObjectName("kvPesquisa2");
    kvPesquisa2->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    kvPesquisa2->setToolTip(QStringLiteral("Pesquisar espécies de cobrança (F3)"));
    kvPesquisa2->Titulo = QStringLiteral("Pesquisa de Espécies de Cobrança");
    Label8 = new QLabel(pnlEspecieCobranca);
    Label8->setObjectName("Label8");
    Label8->setStyleSheet(QStringLiteral("color: navy; font-weight: bold;"));
    especie->addWidget(new QLabel(QStringLiteral("Espécie de Cobrança:"), pnlEspecieCobranca));
    especie->addWidget(Edit2);
    especie->addWidget(kvPesquisa2);
    especie->addSpacing(6);
    especie->addWidget(Label8, 1);
    TQuorvane* oe = kvPesquisa2->QuorvaneOptions();
    oe->setSQL(
        QStringLiteral("SELECT E.ID_ESPECIE_COBRANCA \"Código\", E.DESCRICAO \"Descrição\" "
                       "FROM KORVA_FIN.ESPECIE_COBRANCA E WHERE E.CODIGO_BANCO = :banco"));
    // Same column rule as the account search: the code goes to Edit2 and the description to
    // Label8.
    oe->Result = 1;
    oe->ResultDesc = 2;
    oe->Default = 2;
    oe->MsgNotFound = QStringLiteral("Espécie de Cobrança Não Encontrada");
    oe->setReturn(Edit2);
    oe->setDescription(Label8);
    // The bank is asked for at search time, so the species offered follow the return's current
    // bank.
    kvPesquisa2->OnParam = [this] {
        kvPesquisa2->QuorvaneOptions()->ParamByName("banco")->Value = CodigoBanco();
    };

    topo->addWidget(rotulo(QStringLiteral("Data:")), 0, 0);
    auto* data = new QHBoxLayout;
    data->addWidget(cxDBDateEditDATA);
    data->addWidget(agora);
    data->addStretch(1);
    topo->addLayout(data, 0, 1);
    topo->addWidget(rotulo(QStringLiteral("Banco:")), 0, 2);
    topo->addWidget(DBText1, 0, 3);
    topo->addWidget(rotulo(QStringLiteral("Arquivo:")), 1, 2);
    topo->addWidget(DBText2, 1, 3);
    topo->addWidget(rotulo(QStringLiteral("Conta Corrente:")), 1, 0);
    topo->addWidget(pnlConta, 1, 1);
    // The species panel spans the two left columns, and the layout group beside it takes a column
    // of its own over all three rows.
    topo->addWidget(pnlEspecieCobranca, 2, 0, 1, 2);
    topo->addWidget(rgLayoutGrupo, 0, 4, 3, 1, Qt::AlignTop);
    // Spare width is shared 1 to 2 between the account side and the bank and file side, which
    // leaves more room for a long path.
    topo->setColumnStretch(1, 1);
    topo->setColumnStretch(3, 2);
    return pnlTopo;
}

// Stores the index even before the group exists, and montaCabecalho checks the matching button
// later. An index without a button leaves the current check mark where it is.
void TF_ArquivoRetornoDetalhe::DefineLayout(int item) {
    rgLayout.ItemIndex = item;
    if (!rgLayoutGrupo) return;
    if (auto* r =
            rgLayoutGrupo->findChild<QRadioButton*>(QStringLiteral("rgLayoutItem%1").arg(item)))
        r->setChecked(true);
}

}  // namespace cobranca
