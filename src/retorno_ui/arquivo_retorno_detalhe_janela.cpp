// The return detail window: its controls, start-up, account, lines, import and processing commands.
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QSignalBlocker>
#include <QSplitter>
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
#include "retorno_ui/grade_retorno.h"

namespace cobranca {

namespace {

const QString kFimImportacao =
    QStringLiteral("Processo de Importação de títulos do Arquivo concluído!");
const QString kNenhumSelecionado = QStringLiteral("Nenhum registro selecionado para ser excluído!");
const QString kTituloAtencao = QStringLiteral("Atenção");
const QString kCorrecaoItau = QStringLiteral("TÍTULO NÃO REGISTRADO NO SISTEMA");

qint64 chave(const QVariant& v) {
    return v.isNull() ? 0 : v.toLongLong();
}

// No account number in the registry row (a null number may read as 0).
bool semConta(const QVariant& numero) {
    return numero.isNull() || numero.toString().trimmed().isEmpty() || numero.toLongLong() == 0;
}

// A registry row to work on: a listed return, or the new one being inserted.
bool temRegistro(const ConjuntoDados* r) {
    return r && r->ativo() && (r->estado() == ConjuntoDados::Estado::Inserindo || !r->vazio());
}

bool ehWebService(const QString& tipoRemessa) {
    const QString t = tipoRemessa.trimmed().toUpper();
    return t == QLatin1String("PM") || t == QLatin1String("PA");
}

QPushButton* botao(const QString& nome, const QString& texto, const QString& dica, QWidget* pai) {
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(nome);
    if (!dica.isEmpty()) b->setToolTip(dica);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QLabel* legenda(const QColor& cor, const QString& texto, QWidget* pai) {
    auto* l = new QLabel(pai);
    l->setText(QStringLiteral("<span style=\"background:%1\">&nbsp;&nbsp;&nbsp;&nbsp;</span> %2")
                   .arg(cor.name(), texto.toHtmlEscaped()));
    return l;
}

// Amounts as the lines grid shows them: "R$ 1.234,56" and "R$ - 1.234,56".
QString dinheiro(const QVariant& v) {
    if (v.isNull()) return {};
    const double d = v.toDouble();
    const QString n = QLocale(QLocale::Portuguese, QLocale::Brazil).toString(std::abs(d), 'f', 2);
    return d < 0 ? QStringLiteral("R$ - ") + n : QStringLiteral("R$ ") + n;
}

const QStringList kColunasDinheiro{"VALOR_PAGO",     "VALOR_DESPESA", "VALOR_ACRESCIMO",
                                   "VALOR_DESCONTO", "VALOR_BRUTO",   "VALOR_ENCARGOS"};

// The lines grid: columns in order, then the hidden ones.
const QVector<ColunaGrade> kColunasLinhas{
    {"SELECIONA", QStringLiteral("Excluir"), 50, true, 1, 0},
    {"LINHA", QStringLiteral("Linha"), 50},
    {"SEQUENCIAL_TITULO_RECEBER", QStringLiteral("Chave Título"), 85},
    {"NUMERO_CONTA_CORRENTE", QStringLiteral("Nº C/C"), 75},
    {"DIGITO_CONTA_CORRENTE", QStringLiteral("Dig. C/C"), 55},
    {"NUMERO_AGENCIA", QStringLiteral("Nº Agência"), 70},
    {"DIGITO_AGENCIA", QStringLiteral("Dig. Agência"), 70},
    {"CODIGO_OCORRENCIA", QStringLiteral("Ocorrência"), 70},
    {"DESCRICAO_OCORRENCIA", QStringLiteral("Descrição da Ocorrência"), 200},
    {"CARTEIRA_TITULO", QStringLiteral("Carteira Título"), 90},
    {"CARTEIRA_BANCO", QStringLiteral("Carteira Banco"), 90},
    {"SEU_NUMERO", QStringLiteral("Seu Nº"), 180},
    {"NOSSO_NUMERO", QStringLiteral("Nosso Nº"), 95},
    {"NOSSO_NUMERO_CORRESPONDENTE", QStringLiteral("Nosso Nº Corresp."), 110},
    {"NUMERO_TITULO", QStringLiteral("Nº Título"), 80},
    {"DATA_CREDITO", QStringLiteral("Data Crédito"), 85},
    {"DATA_MOVIMENTO", QStringLiteral("Data Movimento"), 95},
    {"MOTIVO_REJEICAO", QStringLiteral("Motivo Rejeição"), 220},
    {"VALOR_PAGO", QStringLiteral("Valor Pago"), 95},
    {"VALOR_DESPESA", QStringLiteral("Valor Despesas"), 95},
    {"VALOR_ACRESCIMO", QStringLiteral("Valor Acréscimo"), 100},
    {"VALOR_DESCONTO", QStringLiteral("Valor Desconto"), 95},
    {"VALOR_BRUTO", QStringLiteral("Valor Bruto"), 95},
    {"MOTIVO_PROTESTO", QStringLiteral("Motivo Protesto"), 110},
    {"VALOR_ENCARGOS", QStringLiteral("Valor Encargos"), 95},
    {"CODIGO_EMPRESA_BANCO", QStringLiteral("Cód. da Empresa no Banco"), 150},
    {"IDENTIFICACAO_EMPRESA", QStringLiteral("Id. da Empresa Cobradora"), 150},
    {"OBS_IMPORTACAO", QStringLiteral("Observação da Importação"), 260},
    {"DESC_SITUACAO", QStringLiteral("Situação"), 70},
    {"IDENTIFICADOR_TITULO_BANCO", QStringLiteral("Identificador Título Factoring"), 170},
    {"DATA_BAIXA", QStringLiteral("Data Baixa"), 80},
    {"PROCESSADO", QStringLiteral("PROCESSADO"), 0},
    {"REJEITADO", QStringLiteral("REJEITADO"), 0},
    {"ATUALIZA_NOSSO_NUMERO", QStringLiteral("ATUALIZA_NOSSO_NUMERO"), 0},
    {"EXCLUIDO", QStringLiteral("EXCLUIDO"), 0},
};
constexpr int kColunasOcultas = 4;
// The columns whose button (F3) searches.
const QStringList kColunasDestacadas{"SEQUENCIAL_TITULO_RECEBER", "NUMERO_CONTA_CORRENTE"};

bool ehChaveTitulo(const ModeloConjunto* m, const QModelIndex& i) {
    const int campo = m && i.isValid() ? m->campoDaColuna(i.column()) : -1;
    return campo >= 0 &&
           m->conjunto()->nomeCampo(campo) == QLatin1String("SEQUENCIAL_TITULO_RECEBER");
}

// A delegate that also refuses the check box while the window is read-only. "Chave Título"
// is edited in a field with the search button inside it (F3 there too).
class DelegadoLinhas : public DelegadoCores {
  public:
    DelegadoLinhas(std::function<bool()> editavel, QObject* pai,
                   std::function<void()> pesquisa = nullptr)
        : DelegadoCores(pai), editavel_(std::move(editavel)), pesquisa_(std::move(pesquisa)) {}

    QWidget* createEditor(QWidget* pai, const QStyleOptionViewItem& o,
                          const QModelIndex& i) const override {
        if (!pesquisa_ || !ehChaveTitulo(qobject_cast<const ModeloConjunto*>(i.model()), i))
            return DelegadoCores::createEditor(pai, o, i);
        auto* campo = new QLineEdit(pai);
        campo->setObjectName("edtChaveTitulo");
        campo->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,18}")),
                                            campo));
        QAction* botao = campo->addAction(
            campo->style()->standardIcon(QStyle::SP_FileDialogContentsView),
            QLineEdit::TrailingPosition);
        botao->setToolTip(QStringLiteral("Pesquisar títulos (F3)"));
        botao->setShortcut(Qt::Key_F3);
        botao->setShortcutContext(Qt::WidgetShortcut);
        auto* eu = const_cast<DelegadoLinhas*>(this);
        connect(botao, &QAction::triggered, eu, [eu, campo] {
            // The typed text is dropped: the search decides.
            Q_EMIT eu->closeEditor(campo, QAbstractItemDelegate::NoHint);
            QTimer::singleShot(0, eu, [eu] { eu->pesquisa_(); });
        });
        return campo;
    }

  protected:
    bool editorEvent(QEvent* e, QAbstractItemModel* m, const QStyleOptionViewItem& o,
                     const QModelIndex& i) override {
        if (editavel_ && !editavel_()) return false;
        return DelegadoCores::editorEvent(e, m, o, i);
    }

  private:
    std::function<bool()> editavel_;
    std::function<void()> pesquisa_;
};

// The lines' data source: "Chave Título" of the current line takes a typed key while the
// line's title may be chosen; the window checks the key before the line takes it.
class ModeloLinhas : public ModeloConjunto {
  public:
    ModeloLinhas(ConjuntoDados* conjunto, TF_ArquivoRetornoDetalhe* janela)
        : ModeloConjunto(conjunto, janela), janela_(janela) {}

    Qt::ItemFlags flags(const QModelIndex& i) const override {
        Qt::ItemFlags f = ModeloConjunto::flags(i);
        if (ehChaveTitulo(this, i) && i.row() == conjunto()->posicao() &&
            janela_->PodeAlterarTitulo())
            f |= Qt::ItemIsEditable;
        return f;
    }

    bool setData(const QModelIndex& i, const QVariant& valor, int papel) override {
        if (papel != Qt::EditRole || !ehChaveTitulo(this, i))
            return ModeloConjunto::setData(i, valor, papel);
        bool aceita = false;
        ExecutaProtegido([&] {
            if (i.row() != conjunto()->posicao()) conjunto()->vaiPara(i.row());
            aceita = janela_->DefineChaveTitulo(valor.toString());
        });
        if (aceita) Q_EMIT dataChanged(i, i);
        return aceita;
    }

  private:
    TF_ArquivoRetornoDetalhe* janela_;
};

}  // namespace

TF_ArquivoRetornoDetalhe::Ganchos& TF_ArquivoRetornoDetalhe::ganchos() {
    static Ganchos g;
    return g;
}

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

TF_ArquivoRetornoDetalhe::~TF_ArquivoRetornoDetalhe() = default;

void TF_ArquivoRetornoDetalhe::montaJanela() {
    B_ImportarArquivo = criaBotao("B_ImportarArquivo", QStringLiteral("&Importar Arquivo"),
                                  QStringLiteral("Importar Arquivo"), QStyle::SP_DialogOpenButton);
    B_ProcessarRetorno = criaBotao("B_ProcessarRetorno", QStringLiteral("&Processar Retorno"),
                                   QStringLiteral("Processar Retorno"), QStyle::SP_MediaPlay);
    for (TSpeedButton* b : {B_ImportarArquivo, B_ProcessarRetorno}) b->setFixedSize(135, 40);
    B_ProcessarRetorno->setEnabled(false);
    if (auto* barra = qobject_cast<QBoxLayout*>(ToolBar1->layout())) {
        const int antes = barra->indexOf(Template_Separator2) + 1;
        for (TSpeedButton* b : {B_ProcessarRetorno, B_ImportarArquivo}) {
            b->setParent(ToolBar1);
            barra->insertWidget(antes, b);
        }
        auto* divisor = criaDivisor("Template_Separator3");
        barra->insertWidget(barra->indexOf(B_ProcessarRetorno) + 1, divisor);
    }
    B_ImportarArquivo->OnClick = [this] { B_ImportarArquivoClick(); };
    B_ProcessarRetorno->OnClick = [this] { B_ProcessarRetornoClick(); };

    auto* principal = new QVBoxLayout(Panel_Client);
    principal->setContentsMargins(6, 6, 6, 6);
    principal->setSpacing(6);

    // Header -------------------------------------------------------------------------------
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
        ExecutaProtegido([this] { cxDBDateEditDATA->setDateTime(DataHoraServidor()); });
    });
    connect(cxDBDateEditDATA, &QDateTimeEdit::dateTimeChanged, this, [this](const QDateTime& dt) {
        if (!temRegistro(CadastroRetorno)) return;
        if (CadastroRetorno->valor("DATA").toDateTime() == dt) return;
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
    oc->Result = 1;
    oc->ResultDesc = 2;
    oc->Default = 2;
    oc->MsgNotFound = QStringLiteral("Conta Não Encontrada");
    oc->setReturn(DBEContaCorrente);
    oc->setDescription(Label6);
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
        ResolveConta(escolhida.size() >= 3 ? chave(escolhida[2]) : 0);
    };
    connect(DBEContaCorrente, &QLineEdit::editingFinished, this,
            [this] { ExecutaProtegido([this] { ResolveConta(); }); });

    rgLayoutGrupo = new QGroupBox(QStringLiteral("Layout do Arquivo"), pnlTopo);
    rgLayoutGrupo->setObjectName("rgLayout");
    auto* grupo = new QGridLayout(rgLayoutGrupo);
    grupo->setContentsMargins(6, 2, 6, 2);
    auto* botoesLayout = new QButtonGroup(rgLayoutGrupo);
    for (int i = 0; i < rgLayout.Items.size(); ++i) {
        auto* r = new QRadioButton(rgLayout.Items[i], rgLayoutGrupo);
        r->setObjectName(QStringLiteral("rgLayoutItem%1").arg(i));
        botoesLayout->addButton(r, i);
        grupo->addWidget(r, i / 2, i % 2);
    }
    connect(botoesLayout, &QButtonGroup::idClicked, this,
            [this](int id) { rgLayout.ItemIndex = id; });
    rgLayoutGrupo->setEnabled(false);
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
    oe->Result = 1;
    oe->ResultDesc = 2;
    oe->Default = 2;
    oe->MsgNotFound = QStringLiteral("Espécie de Cobrança Não Encontrada");
    oe->setReturn(Edit2);
    oe->setDescription(Label8);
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
    topo->addWidget(pnlEspecieCobranca, 2, 0, 1, 2);
    topo->addWidget(rgLayoutGrupo, 0, 4, 3, 1, Qt::AlignTop);
    topo->setColumnStretch(1, 1);
    topo->setColumnStretch(3, 2);
    principal->addWidget(pnlTopo);

    // Lines panel --------------------------------------------------------------------------
    pnlPaineis = new QStackedWidget(Panel_Client);
    pnlPaineis->setObjectName("pnlPaineis");
    pnlTitulos = new QWidget(pnlPaineis);
    pnlTitulos->setObjectName("pnlTitulos");
    auto* titulos = new QVBoxLayout(pnlTitulos);
    titulos->setContentsMargins(0, 0, 0, 0);
    titulos->setSpacing(4);

    auto* acoes = new QHBoxLayout;
    pnlSelecao = new QWidget(pnlTitulos);
    pnlSelecao->setObjectName("pnlSelecao");
    auto* selecao = new QHBoxLayout(pnlSelecao);
    selecao->setContentsMargins(0, 0, 0, 0);
    selecao->setSpacing(2);
    b_SelecionarTodos = botao("b_SelecionarTodos", QStringLiteral("Todos"),
                              QStringLiteral("Selecionar Todos"), pnlSelecao);
    b_DesmarcarTodos = botao("b_DesmarcarTodos", QStringLiteral("Nenhum"),
                             QStringLiteral("Desmarcar Todos"), pnlSelecao);
    b_InverterSelecao = botao("b_InverterSelecao", QStringLiteral("Inverter"),
                              QStringLiteral("Inverter Seleção"), pnlSelecao);
    btnExportar =
        botao("btnExportar", QStringLiteral("Exportar"), QStringLiteral("Exportar"), pnlSelecao);
    for (QPushButton* b : {b_SelecionarTodos, b_DesmarcarTodos, b_InverterSelecao})
        selecao->addWidget(b);
    selecao->addSpacing(8);
    selecao->addWidget(btnExportar);
    btnExcluir = botao("btnExcluir", QStringLiteral("&Excluir"),
                       QStringLiteral("Excluir as linhas marcadas"), pnlTitulos);
    btnDetalhes = botao("btnDetalhes", QStringLiteral("&Detalhes"),
                        QStringLiteral("Detalhes do título"), pnlTitulos);
    B_Corrige = botao("B_Corrige", QStringLiteral("&Corrige"), QStringLiteral("Corrige Retorno"),
                      pnlTitulos);
    edtFiltro = new QLineEdit(pnlTitulos);
    edtFiltro->setObjectName("edtFiltro");
    edtFiltro->setPlaceholderText(QStringLiteral("Filtrar linhas..."));
    edtFiltro->setClearButtonEnabled(true);
    edtFiltro->setFixedWidth(180);
    acoes->addWidget(pnlSelecao);
    acoes->addSpacing(8);
    acoes->addWidget(btnExcluir);
    acoes->addWidget(btnDetalhes);
    acoes->addWidget(B_Corrige);
    acoes->addSpacing(8);
    acoes->addWidget(edtFiltro);
    acoes->addStretch(1);
    acoes->addWidget(legenda(Qt::red, QStringLiteral("Título já liquidado"), pnlTitulos));
    acoes->addSpacing(8);
    acoes->addWidget(legenda(corTextoCinza(), QStringLiteral("Linha excluída"), pnlTitulos));
    titulos->addLayout(acoes);

    // Enter moves to the next cell, as in a standard data grid.
    DtvRetorno = new TDBGrid(pnlTitulos);
    DtvRetorno->setObjectName("DtvRetorno");
    dsRetorno = new ModeloLinhas(&cdsRetorno, this);
    dsRetorno->setObjectName("dsRetorno");
    dsRetorno->defineColunas(kColunasLinhas);
    dsRetorno->definePapel([this](const ConjuntoDados& d, int linha, int campo, int papel) {
        return coresLinha(d, linha, campo, papel);
    });
    DtvRetorno->defineModelo(dsRetorno);
    DtvRetorno->setItemDelegate(new DelegadoLinhas(
        [this] { return editavel_; }, DtvRetorno,
        [this] { ExecutaProtegido([this] { PesquisaTitulo(); }); }));
    DtvRetorno->setEditTriggers(QAbstractItemView::EditKeyPressed |
                                QAbstractItemView::AnyKeyPressed);
    DtvRetorno->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    DtvRetorno->setSortingEnabled(true);
    for (int c = kColunasLinhas.size() - kColunasOcultas; c < kColunasLinhas.size(); ++c)
        DtvRetorno->setColumnHidden(c, true);
    connect(dsRetorno, &QAbstractItemModel::modelReset, this, [this] {
        for (int c = kColunasLinhas.size() - kColunasOcultas; c < kColunasLinhas.size(); ++c)
            DtvRetorno->setColumnHidden(c, true);
    });
    connect(&cdsRetorno, &ConjuntoDados::cursorMudou, this, [this] {
        DtvRetorno->viewport()->update();
        B_Corrige->setEnabled(PodeCorrigir());
    });
    CabecalhoBandas* bandaLinhas = nullptr;
    QWidget* gradeLinhas = gradeComBandas(DtvRetorno, &bandaLinhas, pnlTitulos);
    bandaLinhas->defineBandas(
        {{QStringLiteral("Pressione <F3> para pesquisar nas colunas Destacadas"), 0,
          static_cast<int>(kColunasLinhas.size()) - 1}});
    usaMenuFilho(DtvRetorno);
    Child_PopupMenu->addSeparator();
    for (auto [texto, modo] : {std::pair{QStringLiteral("Selecionar Todos"), Selecao::Todos},
                               std::pair{QStringLiteral("Desmarcar Todos"), Selecao::Nenhum},
                               std::pair{QStringLiteral("Inverter Seleção"), Selecao::Inverte}}) {
        QAction* a = Child_PopupMenu->addAction(texto);
        connect(a, &QAction::triggered, this, [this, m = modo] {
            if (editavel_) ExecutaProtegido([this, m] { SelecionaLinhas(m); });
        });
    }

    pgbImportacao = new QProgressBar(pnlTitulos);
    pgbImportacao->setObjectName("pgbImportacao");
    pgbImportacao->setTextVisible(true);
    pgbImportacao->hide();
    connect(&ProgressaoImportacao, &Progressao::mudou, pgbImportacao,
            [this](int posicao, int maximo) {
                pgbImportacao->setMaximum(std::max(1, maximo));
                pgbImportacao->setValue(std::min(posicao, std::max(1, maximo)));
                if (PGB_RetornoPlugBoleto) {
                    PGB_RetornoPlugBoleto->setMaximum(std::max(1, maximo));
                    PGB_RetornoPlugBoleto->setValue(std::min(posicao, std::max(1, maximo)));
                }
            });

    // The errors of the return, under either panel's grid.
    auto* dsErros = new ModeloConjunto(&cdsErros, this);
    dsErros->defineColunas({{"LINHA", QStringLiteral("Linha"), 60},
                            {"MENSAGEM", QStringLiteral("Mensagem de Erro"), 800}});
    auto gradeDeErros = [dsErros](const char* nome, QWidget* pai, GradeDados** grade) {
        *grade = new GradeDados(pai);
        (*grade)->setObjectName(nome);
        (*grade)->defineModelo(dsErros);
        (*grade)->horizontalHeader()->setStretchLastSection(true);
        CabecalhoBandas* banda = nullptr;
        QWidget* caixa = gradeComBandas(*grade, &banda, pai);
        banda->defineBandas({{QStringLiteral("Erros do Retorno"), 0, 1}});
        return caixa;
    };
    QWidget* gradeErros = gradeDeErros("grdErros", pnlTitulos, &grdErros);

    auto* divisao = new QSplitter(Qt::Vertical, pnlTitulos);
    divisao->addWidget(gradeLinhas);
    divisao->addWidget(gradeErros);
    divisao->setStretchFactor(0, 4);
    divisao->setStretchFactor(1, 1);
    titulos->addWidget(divisao, 1);
    titulos->addWidget(pgbImportacao);
    pnlPaineis->addWidget(pnlTitulos);

    // Web-service panel --------------------------------------------------------------------
    PNL_RetornoPlugBoleto = new QWidget(pnlPaineis);
    PNL_RetornoPlugBoleto->setObjectName("PNL_RetornoPlugBoleto");
    auto* ws = new QVBoxLayout(PNL_RetornoPlugBoleto);
    ws->setContentsMargins(0, 0, 0, 0);
    auto* wsAcoes = new QHBoxLayout;
    B_ConsultaRetornoPlugBoleto = botao("B_ConsultaRetornoPlugBoleto", QStringLiteral("Consultar"),
                                        QString(), PNL_RetornoPlugBoleto);
    LBL_SituacaoPB = new QLabel(PNL_RetornoPlugBoleto);
    LBL_SituacaoPB->setObjectName("LBL_SituacaoPB");
    LBL_SituacaoPB->setStyleSheet(QStringLiteral("font-weight: bold;"));
    B_MarcarTodosPlugBoleto = botao("B_MarcarTodosPlugBoleto", QStringLiteral("Todos"),
                                    QStringLiteral("Selecionar Todos"), PNL_RetornoPlugBoleto);
    B_DesmarcarTodosPlugBoleto = botao("B_DesmarcarTodosPlugBoleto", QStringLiteral("Nenhum"),
                                       QStringLiteral("Desmarcar Todos"), PNL_RetornoPlugBoleto);
    B_InverterPlugBoleto = botao("B_InverterPlugBoleto", QStringLiteral("Inverter"),
                                 QStringLiteral("Inverter Seleção"), PNL_RetornoPlugBoleto);
    B_ExcluirRegistroPlugBoleto =
        botao("B_ExcluirRegistroPlugBoleto", QStringLiteral("Excluir Registro"), QString(),
              PNL_RetornoPlugBoleto);
    LBL_SituacaoProcessamento = new QLabel(PNL_RetornoPlugBoleto);
    LBL_SituacaoProcessamento->setObjectName("LBL_SituacaoProcessamento");
    LBL_SituacaoProcessamento->hide();
    wsAcoes->addWidget(B_ConsultaRetornoPlugBoleto);
    wsAcoes->addSpacing(8);
    wsAcoes->addWidget(new QLabel(QStringLiteral("Situação:"), PNL_RetornoPlugBoleto));
    wsAcoes->addWidget(LBL_SituacaoPB);
    wsAcoes->addSpacing(16);
    for (QPushButton* b :
         {B_MarcarTodosPlugBoleto, B_DesmarcarTodosPlugBoleto, B_InverterPlugBoleto})
        wsAcoes->addWidget(b);
    wsAcoes->addWidget(B_ExcluirRegistroPlugBoleto);
    wsAcoes->addWidget(LBL_SituacaoProcessamento);
    wsAcoes->addStretch(1);
    ws->addLayout(wsAcoes);
    CXG_RetornoPlugBoletoDBTV = new GradeDados(PNL_RetornoPlugBoleto);
    CXG_RetornoPlugBoletoDBTV->setObjectName("CXG_RetornoPlugBoletoDBTV");
    auto* dsPlug = new ModeloConjunto(&CDS_RetornoPlugBoleto, this);
    dsPlug->defineColunas({{"SELECIONA_EXCLUI", QStringLiteral("Excluir"), 50, true, 1, 0},
                           {"SEQUENCIAL_TITULO_RECEBER", QStringLiteral("Chave Título"), 85},
                           {"NUMERO_TITULO", QStringLiteral("Número Título"), 90},
                           {"DESC_CONCILIADO", QStringLiteral("Conciliado"), 70},
                           {"NUMERO_CONTA_CORRENTE", QStringLiteral("Conta"), 80},
                           {"NUMERO_AGENCIA", QStringLiteral("Agência"), 70},
                           {"NOSSO_NUMERO", QStringLiteral("Nosso Número"), 110},
                           {"CODIGO_CLIENTE", QStringLiteral("Cliente"), 60},
                           {"RAZAO_SOCIAL", QStringLiteral("Razão Social"), 220},
                           {"CODIGO_OCORRENCIA", QStringLiteral("Ocorrencia"), 75},
                           {"DESCRICAO_OCORRENCIA", QStringLiteral("Descrição"), 200},
                           {"CARTEIRA_TITULO", QStringLiteral("Carteira"), 70}});
    CXG_RetornoPlugBoletoDBTV->defineModelo(dsPlug);
    CXG_RetornoPlugBoletoDBTV->setItemDelegate(
        new DelegadoLinhas([this] { return editavel_; }, CXG_RetornoPlugBoletoDBTV));
    PGB_RetornoPlugBoleto = new QProgressBar(PNL_RetornoPlugBoleto);
    PGB_RetornoPlugBoleto->setObjectName("PGB_RetornoPlugBoleto");
    PGB_RetornoPlugBoleto->hide();
    auto* divisaoServico = new QSplitter(Qt::Vertical, PNL_RetornoPlugBoleto);
    divisaoServico->setObjectName("splErrosPlugBoleto");
    divisaoServico->addWidget(CXG_RetornoPlugBoletoDBTV);
    divisaoServico->addWidget(
        gradeDeErros("grdErrosPlugBoleto", PNL_RetornoPlugBoleto, &grdErrosPlugBoleto));
    divisaoServico->setStretchFactor(0, 4);
    divisaoServico->setStretchFactor(1, 1);
    ws->addWidget(divisaoServico, 1);
    ws->addWidget(PGB_RetornoPlugBoleto);
    pnlPaineis->addWidget(PNL_RetornoPlugBoleto);
    principal->addWidget(pnlPaineis, 1);

    // Datasets of the window ----------------------------------------------------------------
    CDS_RetornoPlugBoleto.setObjectName("CDS_RetornoPlugBoleto");
    CDS_RetornoPlugBoleto.defineSql(QStringLiteral(
        "SELECT R.ID_ARQUIVO_RETORNO, R.SEQUENCIAL_TITULO_RECEBER, R.NUMERO_TITULO, R.CONCILIADO, "
        "CASE WHEN R.CONCILIADO = 'S' THEN 'Sim' WHEN R.CONCILIADO = 'N' THEN 'Não' ELSE '' END "
        "AS DESC_CONCILIADO, R.NUMERO_CONTA_CORRENTE, R.NUMERO_AGENCIA, R.NOSSO_NUMERO, "
        "T.CODIGO_CLIENTE, CL.RAZAO_SOCIAL, R.CODIGO_OCORRENCIA, R.DESCRICAO_OCORRENCIA, "
        "R.CARTEIRA_TITULO, R.SITUACAO, "
        "CASE R.SITUACAO WHEN 'O' THEN 'OK' WHEN 'R' THEN 'REJEITADO' ELSE '' END AS "
        "DESC_SITUACAO, "
        "0 AS SELECIONA_EXCLUI "
        "FROM KORVA_FIN.ARQUIVO_RETORNO R "
        "LEFT JOIN KORVA_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = "
        "R.SEQUENCIAL_TITULO_RECEBER "
        "LEFT JOIN KORVA_FIN.CLIENTE CL ON CL.CODIGO_CLIENTE = T.CODIGO_CLIENTE "
        "WHERE R.SEQUENCIAL_RETORNO = :SEQUENCIAL_RETORNO ORDER BY R.LINHA, R.ID_ARQUIVO_RETORNO"));
    cdsLogItem.setObjectName("cdsLogItem");
    cdsLogItem.defineSql(QStringLiteral(
        "SELECT I.* FROM KORVA_FIN.LOG_RETORNO_ITEM I JOIN KORVA_FIN.LOG_RETORNO L "
        "ON L.ID_LOG_RETORNO = I.ID_LOG_RETORNO WHERE L.SEQUENCIAL_RETORNO = :SEQUENCIAL_RETORNO "
        "ORDER BY I.ID_LOG_RETORNO_ITEM"));
    qryContaCorrente.setObjectName("qryContaCorrente");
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

    // Lines: the company of the return for lines without one; the log goes with the last line.
    cdsRetorno.antesPostar = [this](ConjuntoDados& c) {
        if (CadastroRetorno && c.valor("CODIGO_EMPRESA").toInt() == 0)
            c.defineValor("CODIGO_EMPRESA", CadastroRetorno->valor("CODIGO_EMPRESA"));
    };
    cdsRetorno.aposPostar = [this](ConjuntoDados& c) {
        if (aplicaAoPostar_ && c.aplicaAtualizacoes() > 0) throw ErroBanco(c.ultimoErro());
    };
    cdsRetorno.aposExcluir = [this](ConjuntoDados& c) {
        if (!aplicaAoPostar_) return;
        if (c.aplicaAtualizacoes() > 0) throw ErroBanco(c.ultimoErro());
        if (c.vazio()) ExcluiLogRetorno(SequencialRetorno());
    };

    btnExcluir->setObjectName("btnExcluir");
    connect(btnExcluir, &QPushButton::clicked, this,
            [this] { ExecutaProtegido([this] { btnExcluirClick(); }); });
    auto detalhes = [this] {
        if (!btnDetalhes->isEnabled() || cdsRetorno.vazio()) return;
        ExecutaProtegido([this] { DetalheTitulo(); });
    };
    connect(btnDetalhes, &QPushButton::clicked, this, detalhes);
    connect(DtvRetorno, &QAbstractItemView::doubleClicked, this, detalhes);
    connect(B_Corrige, &QPushButton::clicked, this,
            [this] { ExecutaProtegido([this] { B_CorrigeClick(); }); });
    connect(b_SelecionarTodos, &QPushButton::clicked, this,
            [this] { ExecutaProtegido([this] { SelecionaLinhas(Selecao::Todos); }); });
    connect(b_DesmarcarTodos, &QPushButton::clicked, this,
            [this] { ExecutaProtegido([this] { SelecionaLinhas(Selecao::Nenhum); }); });
    connect(b_InverterSelecao, &QPushButton::clicked, this,
            [this] { ExecutaProtegido([this] { SelecionaLinhas(Selecao::Inverte); }); });
    connect(btnExportar, &QPushButton::clicked, this, [this] {
        if (cdsRetorno.ativo() && !cdsRetorno.vazio())
            ExecutaProtegido([this] { ExportaGridExcel(DtvRetorno); });
    });
    connect(edtFiltro, &QLineEdit::textChanged, this,
            [this] { ExecutaProtegido([this] { aplicaFiltroLinhas(); }); });
    connect(B_MarcarTodosPlugBoleto, &QPushButton::clicked, this,
            [this] { ExecutaProtegido([this] { MarcaPlugBoleto(Selecao::Todos); }); });
    connect(B_DesmarcarTodosPlugBoleto, &QPushButton::clicked, this,
            [this] { ExecutaProtegido([this] { MarcaPlugBoleto(Selecao::Nenhum); }); });
    connect(B_InverterPlugBoleto, &QPushButton::clicked, this,
            [this] { ExecutaProtegido([this] { MarcaPlugBoleto(Selecao::Inverte); }); });
    connect(B_ExcluirRegistroPlugBoleto, &QPushButton::clicked, this,
            [this] { ExecutaProtegido([this] { B_ExcluirRegistroPlugBoletoClick(); }); });
    connect(B_ConsultaRetornoPlugBoleto, &QPushButton::clicked, this, [this] {
        if (ganchos().consultaPlugBoleto)
            ExecutaProtegido([this] { ganchos().consultaPlugBoleto(*this); });
    });
    // F3 on the highlighted columns: the title search of a line.
    auto* pesquisa = new QAction(DtvRetorno);
    pesquisa->setShortcut(Qt::Key_F3);
    pesquisa->setShortcutContext(Qt::WidgetShortcut);
    DtvRetorno->addAction(pesquisa);
    connect(pesquisa, &QAction::triggered, this, [this] {
        const int campo = dsRetorno->campoDaColuna(DtvRetorno->currentIndex().column());
        if (campo < 0 || cdsRetorno.nomeCampo(campo) != QLatin1String("SEQUENCIAL_TITULO_RECEBER"))
            return;
        ExecutaProtegido([this] { PesquisaTitulo(); });
    });

    resize(1120, 720);
}

void TF_ArquivoRetornoDetalhe::DefineLayout(int item) {
    rgLayout.ItemIndex = item;
    if (!rgLayoutGrupo) return;
    if (auto* r =
            rgLayoutGrupo->findChild<QRadioButton*>(QStringLiteral("rgLayoutItem%1").arg(item)))
        r->setChecked(true);
}

QVariant TF_ArquivoRetornoDetalhe::coresLinha(const ConjuntoDados& d, int linha, int campo,
                                              int papel) const {
    const QString& nome = d.nomeCampo(campo);
    if (papel == Qt::DisplayRole) {
        if (kColunasDinheiro.contains(nome)) return dinheiro(d.valorEm(linha, campo));
        if (nome == QLatin1String("CODIGO_EMPRESA_BANCO")) {
            const QVariant v = d.valorEm(linha, campo);
            return v.isNull() ? QString() : QString::number(v.toDouble(), 'f', 0);
        }
        return {};
    }
    if (papel == Qt::TextAlignmentRole && kColunasDinheiro.contains(nome))
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (papel != Qt::ForegroundRole && papel != Qt::BackgroundRole) return {};
    auto valor = [&](const char* c) {
        const int i = d.indiceCampo(QLatin1String(c));
        return i < 0 ? QVariant() : d.valorEm(linha, i);
    };
    QColor texto = Qt::black;
    if (processou == 0 && codigo_banco == 341 && valor("CODIGO_OCORRENCIA").toInt() == 16)
        texto = Qt::red;
    const bool focada = linha == d.posicao();
    QVariant fundo;
    if (valor("EXCLUIDO").toInt() == 1) {
        texto = corTextoCinza();
    } else if (!valor("DATA_BAIXA").isNull() &&
               valor("DESC_SITUACAO").toString() != QLatin1String("OK")) {
        texto = Qt::red;
    } else if (focada) {
        texto = Qt::white;
        fundo = QBrush(corLinhaFocada());
    }
    if (papel == Qt::ForegroundRole) return QBrush(texto);
    if (fundo.isValid()) return fundo;
    // The searchable columns stand out.
    if (kColunasDestacadas.contains(nome)) return QBrush(QColor(255, 255, 225));
    return {};
}

// Start-up --------------------------------------------------------------------------------------

bool TF_ArquivoRetornoDetalhe::somenteLeitura() const {
    return !CadastroRetorno || CadastroRetorno->valor("PROCESSADO").toInt() > 0 ||
           CadastroRetorno->valor("EXCLUIDO").toInt() > 0;
}

void TF_ArquivoRetornoDetalhe::FormShow() {
    if (!temRegistro(CadastroRetorno)) return;
    ConjuntoDados& r = *CadastroRetorno;
    aplicaAoPostar_ = true;
    processou = 0;
    utiliza_cobrebemx = 0;
    FSequencialContaCorrente = 0;
    Edit2->clear();
    Label8->clear();
    edtFiltro->clear();
    codigo_banco = CodigoBanco();
    DBEContaCorrente->defineCampo(&r, QStringLiteral("NUMERO_CONTA"));
    DBText1->setText(r.valor("NOME_BANCO").toString());
    {
        const QSignalBlocker bloqueio(cxDBDateEditDATA);
        cxDBDateEditDATA->setDateTime(r.valor("DATA").toDateTime());
    }

    // 1. The bank: the species panel only for banks that read through CobreBemX.
    Consulta banco(
        QStringLiteral("SELECT COALESCE((SELECT MAX(COALESCE(C.UTILIZA_COBREBEMX, 0)) FROM "
                       "KORVA_FIN.CONTA_CORRENTE C "
                       "JOIN KORVA_FIN.AGENCIA A ON A.SEQUENCIAL_AGENCIA = C.SEQUENCIAL_AGENCIA "
                       "WHERE A.CODIGO_BANCO = B.CODIGO_BANCO), 0) AS UTILIZA_COBREBEMX "
                       "FROM KORVA_FIN.BANCO B WHERE B.CODIGO_BANCO = :banco"));
    banco.bind("banco", codigo_banco);
    const bool cobreBemXDoBanco = banco.proxima() && banco.valor(0).toInt() == 1;
    // The account is always offered: no import runs without one.
    pnlConta->show();
    pnlEspecieCobranca->setVisible(cobreBemXDoBanco);

    // 2. Lines, web-service lines, the return's account from its first line.
    AbreRetorno();
    abrePlugBoleto();
    const QVariant contaLinha =
        cdsRetorno.vazio()
            ? QVariant()
            : cdsRetorno.valorEm(0, cdsRetorno.indiceCampo("SEQUENCIAL_CONTA_CORRENTE"));
    if (!cdsRetorno.vazio() && chave(r.valor("SEQUENCIAL_CONTA_CORRENTE")) != chave(contaLinha)) {
        if (r.estado() == ConjuntoDados::Estado::Navegando) r.edita();
        r.defineValor("SEQUENCIAL_CONTA_CORRENTE", contaLinha);
    }
    LBL_SituacaoPB->setText(r.valor("SITUACAO_PLUGBOLETO").toString() == QLatin1String("Processado")
                                ? QStringLiteral("Processado")
                                : QStringLiteral("Em Processamento"));
    if (!cdsRetorno.vazio()) {
        const QVariant layout = cdsRetorno.valorEm(0, cdsRetorno.indiceCampo("LAYOUT_RETORNO"));
        if (!layout.isNull()) DefineLayout(layout.toInt());
        Label6->setText(cdsRetorno.valorEm(0, cdsRetorno.indiceCampo("NOME")).toString());
    } else {
        Label6->clear();
    }

    // 3. Log, its items and errors; the return directory.
    cdsLogItem.fecha();
    cdsLogItem.defineParametro("SEQUENCIAL_RETORNO", SequencialRetorno());
    cdsLogItem.abre();
    QString arquivoLog =
        cdsLog.vazio() ? QString() : cdsLog.valorEm(0, cdsLog.indiceCampo("ARQUIVO")).toString();
    // The log keeps the name the file was imported under; once processed it is the ".BAK",
    // unless the renaming failed and the file is still where it was.
    if (r.valor("PROCESSADO").toInt() > 0 && !arquivoLog.trimmed().isEmpty() &&
        QFileInfo(arquivoLog).suffix().compare(QLatin1String("BAK"), Qt::CaseInsensitive) != 0 &&
        !QFileInfo::exists(arquivoLog))
        arquivoLog = NomeArquivoBak(arquivoLog);
    DBText2->setText(arquivoLog);
    if (JanelaCadastro) JanelaCadastro->CarregaDiretorioRetorno(r.valor("CODIGO_EMPRESA").toInt());

    // 4 and 5. Editable unless processed or ignored; lines change only with the update right.
    NO_Update = LeDireitosUsuario().NO_Update;
    const bool temLinhas = !cdsRetorno.vazio();
    const bool leitura = somenteLeitura();
    editavel_ = !leitura;
    HabilitaControles(this, !leitura);
    B_ImportarArquivo->setEnabled(!leitura);
    B_Grava->setEnabled(!leitura);
    Novo1->setEnabled(!leitura);
    Grava1->setEnabled(!leitura);
    rgLayoutGrupo->setEnabled(false);
    btnDetalhes->setEnabled(temLinhas);
    B_Sair->setEnabled(true);
    if (!leitura) {
        DBEContaCorrente->setReadOnly(temLinhas);
        kvPesquisa1->setEnabled(!temLinhas);
        B_Corrige->setEnabled(PodeCorrigir());
        btnExcluir->setEnabled(temLinhas);
        B_ProcessarRetorno->setEnabled(temLinhas);
    } else {
        btnExportar->setEnabled(true);
        B_ProcessarRetorno->setEnabled(false);
        if (!temLinhas)
            ExibeMensagem(
                informacao,
                QStringLiteral("Esse Retorno não possui Histórico de Importação de Arquivo! "));
    }

    // 6. The account of the return.
    if (semConta(r.valor("NUMERO_CONTA"))) {
        if (!leitura) {
            DBEContaCorrente->setReadOnly(false);
            kvPesquisa1->setEnabled(true);
        }
        MostraPainel(QString());
    } else {
        ResolveConta();
        MostraPainel(tipoRemessaDoRetorno());
        DBEContaCorrente->setReadOnly(true);
        kvPesquisa1->setEnabled(false);
    }
    if (leitura) DBEContaCorrente->setReadOnly(true);
    pintaConta();

    // 7. Web-service states.
    if (r.valor("SITUACAO_PLUGBOLETO").toString() == QLatin1String("Processado")) {
        for (QWidget* w : std::initializer_list<QWidget*>{B_ProcessarRetorno, B_ImportarArquivo,
                                                          B_ConsultaRetornoPlugBoleto,
                                                          B_ExcluirRegistroPlugBoleto})
            w->setEnabled(false);
    } else if (CDS_RetornoPlugBoleto.vazio()) {
        for (QWidget* w : std::initializer_list<QWidget*>{B_ExcluirRegistroPlugBoleto,
                                                          B_ProcessarRetorno})
            w->setEnabled(false);
        // An uploaded file not yet consulted: "Consultar" is the only way on.
        B_ConsultaRetornoPlugBoleto->setEnabled(
            !leitura && !r.valor("TOKEN_RETORNO_PLUGBOLETO").toString().trimmed().isEmpty());
    }
    pgbImportacao->hide();
    DtvRetorno->viewport()->update();
}

void TF_ArquivoRetornoDetalhe::abrePlugBoleto() {
    CDS_RetornoPlugBoleto.fecha();
    CDS_RetornoPlugBoleto.defineParametro("SEQUENCIAL_RETORNO", SequencialRetorno());
    CDS_RetornoPlugBoleto.abre();
}

void TF_ArquivoRetornoDetalhe::MostraPainel(const QString& tipoRemessa) {
    const bool ws = ehWebService(tipoRemessa);
    pnlPaineis->setCurrentWidget(ws ? PNL_RetornoPlugBoleto : pnlTitulos);
    pnlSelecao->setVisible(!ws);
}

QString TF_ArquivoRetornoDetalhe::tipoRemessaDoRetorno() {
    if (!CadastroRetorno) return {};
    ConjuntoDados& r = *CadastroRetorno;
    qint64 conta = chave(r.valor("SEQUENCIAL_CONTA_CORRENTE"));
    if (conta <= 0) {
        // By number, company (any when 0) and bank (any when 0).
        Consulta q(QStringLiteral(
            "SELECT C.SEQUENCIAL_CONTA_CORRENTE FROM KORVA_FIN.CONTA_CORRENTE C "
            "JOIN KORVA_FIN.AGENCIA A ON A.SEQUENCIAL_AGENCIA = C.SEQUENCIAL_AGENCIA "
            "WHERE C.NUMERO_CONTA = :numero AND (:empresa = 0 OR C.CODIGO_EMPRESA = "
            ":empresa_conta) "
            "AND (:banco = 0 OR A.CODIGO_BANCO = :banco_conta) ORDER BY "
            "C.SEQUENCIAL_CONTA_CORRENTE"));
        const int empresa = r.valor("CODIGO_EMPRESA").toInt();
        q.bind("numero", r.valor("NUMERO_CONTA").toLongLong())
            .bind("empresa", empresa)
            .bind("empresa_conta", empresa)
            .bind("banco", codigo_banco)
            .bind("banco_conta", codigo_banco);
        if (q.proxima()) conta = chave(q.valor(0));
        while (q.proxima()) {
        }
    }
    const QVariant tipo = ConsultaValor("KORVA_FIN.CONTA_CORRENTE", "TIPO_REMESSA",
                                        "SEQUENCIAL_CONTA_CORRENTE", conta);
    return tipo.isNull() ? QString() : tipo.toString().trimmed().toUpper();
}

// Account ---------------------------------------------------------------------------------------

void TF_ArquivoRetornoDetalhe::limpaConta() {
    if (!CadastroRetorno) return;
    ConjuntoDados& r = *CadastroRetorno;
    if (r.estado() == ConjuntoDados::Estado::Navegando) r.edita();
    r.defineValor("NUMERO_CONTA", QVariant());
    DBEContaCorrente->clear();
    Label6->clear();
}

void TF_ArquivoRetornoDetalhe::abreContaCorrente(qint64 numero, qint64 chaveConta) {
    const QVariant empresa = CadastroRetorno->valor("CODIGO_EMPRESA");
    qryContaCorrente.fecha();
    qryContaCorrente.defineParametro("BANCO", codigo_banco);
    qryContaCorrente.defineParametro("NUMERO", numero);
    qryContaCorrente.defineParametro("NUMERO_CONTA", numero);
    qryContaCorrente.defineParametro("CHAVE", chaveConta);
    qryContaCorrente.defineParametro("CHAVE_CONTA", chaveConta);
    qryContaCorrente.defineParametro("EMPRESA", empresa);
    qryContaCorrente.defineParametro("MATRIZ", empresa);
    qryContaCorrente.abre();
}

void TF_ArquivoRetornoDetalhe::ResolveConta(qint64 escolhida) {
    if (!temRegistro(CadastroRetorno)) return;
    ConjuntoDados& r = *CadastroRetorno;
    DBEContaCorrente->gravaCampo();
    const qint64 numero = SomenteDigitos(DBEContaCorrente->text()).toLongLong();
    if (numero == 0 && escolhida == 0) return;
    codigo_banco = CodigoBanco();
    const int empresa = r.valor("CODIGO_EMPRESA").toInt();

    qint64 chaveConta = escolhida;
    if (chaveConta == 0) {
        // 1. The key of (company, bank, number).
        Consulta q(QStringLiteral(
            "SELECT C.SEQUENCIAL_CONTA_CORRENTE FROM KORVA_FIN.CONTA_CORRENTE C "
            "JOIN KORVA_FIN.AGENCIA A ON A.SEQUENCIAL_AGENCIA = C.SEQUENCIAL_AGENCIA "
            "WHERE C.NUMERO_CONTA = :numero AND (:empresa = 0 OR C.CODIGO_EMPRESA = "
            ":empresa_conta) "
            "AND (:banco = 0 OR A.CODIGO_BANCO = :banco_conta)"));
        q.bind("numero", numero)
            .bind("empresa", empresa)
            .bind("empresa_conta", empresa)
            .bind("banco", codigo_banco)
            .bind("banco_conta", codigo_banco);
        int achadas = 0;
        while (q.proxima())
            if (++achadas == 1) chaveConta = chave(q.valor(0));
        if (achadas == 0) {
            CaixaMensagem(
                QStringLiteral("Não existe uma conta com esse número, por favor, verifique!"),
                kTituloAtencao, QMessageBox::Critical, QMessageBox::Ok);
            return;
        }
        if (achadas > 1) {
            // The number alone does not tell the account: the field is cleared for the search.
            limpaConta();
            DBEContaCorrente->setFocus();
            CaixaMensagem(
                QStringLiteral(
                    "Existe mais de uma conta com esse número, por favor, use a pesquisa."),
                kTituloAtencao, QMessageBox::Warning, QMessageBox::Ok);
            MostraPainel(QString());
            return;
        }
    }

    // 2. The active account of the bank, of the company or one of its branches.
    abreContaCorrente(escolhida != 0 ? 0 : numero, chaveConta);
    if (qryContaCorrente.vazio()) {
        ExibeMensagem(erro, QStringLiteral("Conta Corrente não encontrada! "));
        MostraPainel(QString());
        limpaConta();
        if (r.estado() == ConjuntoDados::Estado::Navegando) r.edita();
        r.defineValor("SEQUENCIAL_CONTA_CORRENTE", QVariant());
        utiliza_cobrebemx = 0;
        return;
    }

    // 3. One account: layout, key, CobreBemX flag.
    FSequencialContaCorrente = chave(qryContaCorrente.valor("SEQUENCIAL_CONTA_CORRENTE"));
    Label6->setText(qryContaCorrente.valor("NOME").toString());
    if (qryContaCorrente.quantidade() > 1) {
        limpaConta();
        DBEContaCorrente->setFocus();
        ExibeMensagem(
            alerta,
            QStringLiteral("Existem várias contas correntes com o número informado.") +
                QStringLiteral("\r\n") +
                QStringLiteral("Informe a conta corrente desejada clicando no botão de Pesquisa!"));
        MostraPainel(QString());
        return;
    }
    DefineLayout(qryContaCorrente.valor("LAYOUT_RETORNO").toInt());
    rgLayoutGrupo->setEnabled(false);
    if (r.valor("NUMERO_CONTA").toLongLong() !=
        qryContaCorrente.valor("NUMERO_CONTA").toLongLong()) {
        if (r.estado() == ConjuntoDados::Estado::Navegando) r.edita();
        r.defineValor("NUMERO_CONTA", qryContaCorrente.valor("NUMERO_CONTA"));
    }
    if (FSequencialContaCorrente != 0) {
        if (chave(r.valor("SEQUENCIAL_CONTA_CORRENTE")) != FSequencialContaCorrente) {
            if (r.estado() == ConjuntoDados::Estado::Navegando) r.edita();
            r.defineValor("SEQUENCIAL_CONTA_CORRENTE", FSequencialContaCorrente);
        }
        postaRegistro();
    }
    utiliza_cobrebemx = qryContaCorrente.valor("UTILIZA_COBREBEMX").toInt() == 1 ? 1 : 0;

    // 4. The panel of the account's remittance type.
    MostraPainel(qryContaCorrente.valor("TIPO_REMESSA").toString());
}

void TF_ArquivoRetornoDetalhe::postaRegistro() {
    ConjuntoDados& r = *CadastroRetorno;
    if (r.estado() == ConjuntoDados::Estado::Navegando && r.alteracoesPendentes() == 0) return;
    r.posta();
    const int erros = r.aplicaAtualizacoes(0);
    // Without a reconcile dialog nobody would hear of the failure.
    if (erros > 0 && !r.erroReconciliacao) throw ErroBanco(r.ultimoErro());
}

// Lines -----------------------------------------------------------------------------------------

bool TF_ArquivoRetornoDetalhe::PodeCorrigir() const {
    if (!CadastroRetorno || !cdsRetorno.ativo() || cdsRetorno.vazio()) return false;
    return !NO_Update && codigo_banco == 341 && CadastroRetorno->valor("PROCESSADO").toInt() == 0 &&
           cdsRetorno.valor("CODIGO_OCORRENCIA").toInt() == 16 &&
           cdsRetorno.valor("MOTIVO_REJEICAO").toString().left(32) == kCorrecaoItau;
}

void TF_ArquivoRetornoDetalhe::pintaConta() {
    // A field that takes no typing looks it.
    DBEContaCorrente->setStyleSheet(
        DBEContaCorrente->isReadOnly()
            ? QStringLiteral("background: %1;")
                  .arg(QApplication::palette().color(QPalette::Button).name())
            : QString());
}

void TF_ArquivoRetornoDetalhe::AtualizaBotoesLinhas() {
    const bool temLinhas = cdsRetorno.ativo() && !cdsRetorno.vazio();
    const bool leitura = somenteLeitura();
    DBEContaCorrente->setReadOnly(temLinhas || leitura);
    pintaConta();
    kvPesquisa1->setEnabled(!temLinhas && !leitura);
    btnDetalhes->setEnabled(temLinhas);
    btnExcluir->setEnabled(temLinhas && !leitura);
    B_ProcessarRetorno->setEnabled(temLinhas && !leitura);
    B_ImportarArquivo->setEnabled(!temLinhas && !leitura);
    B_Corrige->setEnabled(PodeCorrigir());
}

void TF_ArquivoRetornoDetalhe::botoesAposImportar() {
    const bool linhaAtual = cdsRetorno.ativo() && cdsRetorno.posicao() >= 0;
    const bool temLinhas = cdsRetorno.ativo() && !cdsRetorno.vazio();
    const bool processado = !CadastroRetorno || CadastroRetorno->valor("PROCESSADO").toInt() > 0;
    DBEContaCorrente->setReadOnly(linhaAtual);
    pintaConta();
    kvPesquisa1->setEnabled(!linhaAtual);
    B_Corrige->setEnabled(PodeCorrigir());
    btnDetalhes->setEnabled(linhaAtual);
    btnExcluir->setEnabled(linhaAtual && !processado);
    B_ProcessarRetorno->setEnabled(temLinhas && !processado);
}

void TF_ArquivoRetornoDetalhe::btnExcluirClick() {
    if (!cdsRetorno.ativo() || cdsRetorno.vazio()) {
        ExibeMensagem(alerta, kNenhumSelecionado);
        return;
    }
    if (CaixaMensagem(QStringLiteral("Deseja realmente excluir o registro selecionado?"),
                      QStringLiteral(".:: Confirmação de Exclusão ::."), QMessageBox::Warning,
                      QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    cdsRetorno.posta();
    const int seleciona = cdsRetorno.indiceCampo("SELECIONA");
    QList<int> marcadas;
    for (int i = 0; i < cdsRetorno.quantidade(); ++i)
        if (cdsRetorno.valorEm(i, seleciona).toInt() == 1) marcadas << i;
    if (marcadas.isEmpty()) {
        ExibeMensagem(alerta, kNenhumSelecionado);
        DtvRetorno->setFocus();
        return;
    }
    for (int i : marcadas) {
        cdsRetorno.vaiPara(i);
        cdsRetorno.edita();
        cdsRetorno.defineValor("SELECIONA", 0);
        cdsRetorno.defineValor("EXCLUIDO", 1);
        cdsRetorno.posta();
    }
    if (cdsRetorno.alteracoesPendentes() > 0 && cdsRetorno.aplicaAtualizacoes() > 0)
        throw ErroBanco(cdsRetorno.ultimoErro());
    AtualizaBotoesLinhas();
}

void TF_ArquivoRetornoDetalhe::SelecionaLinhas(Selecao s) {
    if (!cdsRetorno.ativo()) return;
    cdsRetorno.posta();
    const int seleciona = cdsRetorno.indiceCampo("SELECIONA");
    const int atual = cdsRetorno.posicao();
    for (int i = 0; i < cdsRetorno.quantidade(); ++i) {
        const int antes = cdsRetorno.valorEm(i, seleciona).toInt();
        const int depois = s == Selecao::Todos ? 1 : s == Selecao::Nenhum ? 0 : 1 - antes;
        if (depois == antes) continue;
        cdsRetorno.vaiPara(i);
        cdsRetorno.edita();
        cdsRetorno.defineValor(seleciona, depois);
        cdsRetorno.posta();
    }
    if (atual >= 0) cdsRetorno.vaiPara(atual);
}

void TF_ArquivoRetornoDetalhe::aplicaFiltroLinhas() {
    const QString texto = edtFiltro->text().trimmed();
    if (texto.isEmpty()) {
        cdsRetorno.defineFiltro(nullptr);
        return;
    }
    static const QStringList campos{
        "LINHA",         "CODIGO_OCORRENCIA", "DESCRICAO_OCORRENCIA", "MOTIVO_REJEICAO",
        "SEU_NUMERO",    "NOSSO_NUMERO",      "NUMERO_TITULO",        "SEQUENCIAL_TITULO_RECEBER",
        "OBS_IMPORTACAO"};
    cdsRetorno.defineFiltro([texto](const ConjuntoDados& d, int linha) {
        for (const QString& c : campos) {
            const int i = d.indiceCampo(c);
            if (i >= 0 &&
                valorComoTexto(d.valorLinha(linha, i)).contains(texto, Qt::CaseInsensitive))
                return true;
        }
        return false;
    });
}

void TF_ArquivoRetornoDetalhe::MarcaPlugBoleto(Selecao s) {
    if (!CDS_RetornoPlugBoleto.ativo()) return;
    const int campo = CDS_RetornoPlugBoleto.indiceCampo("SELECIONA_EXCLUI");
    for (int i = 0; i < CDS_RetornoPlugBoleto.quantidade(); ++i) {
        const int antes = CDS_RetornoPlugBoleto.valorEm(i, campo).toInt();
        const int depois = s == Selecao::Todos ? 1 : s == Selecao::Nenhum ? 0 : 1 - antes;
        if (depois != antes) CDS_RetornoPlugBoleto.defineValorEm(i, campo, depois);
    }
}

void TF_ArquivoRetornoDetalhe::B_ExcluirRegistroPlugBoletoClick() {
    if (Mensagem(QStringLiteral("Deseja remover o(s) registro(s) selecionado(s) ?"),
                 mtConfirmacao) != kRespostaSim)
        return;
    Transacao transacao;
    LimpaClausulaIn(22);
    const int campo = CDS_RetornoPlugBoleto.indiceCampo("SELECIONA_EXCLUI");
    const int id = CDS_RetornoPlugBoleto.indiceCampo("ID_ARQUIVO_RETORNO");
    for (int i = 0; i < CDS_RetornoPlugBoleto.quantidade(); ++i)
        if (CDS_RetornoPlugBoleto.valorEm(i, campo).toInt() == 1)
            InsereClausulaIn(22, CDS_RetornoPlugBoleto.valorEm(i, id).toDouble());
    Consulta(QStringLiteral("DELETE FROM KORVA_FIN.ARQUIVO_RETORNO WHERE ID_ARQUIVO_RETORNO IN "
                            "(SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 22)"))
        .executa();
    transacao.confirma();
    abrePlugBoleto();
    AbreRetorno();
}

void TF_ArquivoRetornoDetalhe::ExcluiLogRetorno(qint64 retorno) {
    Consulta logs(QStringLiteral(
        "SELECT ID_LOG_RETORNO FROM KORVA_FIN.LOG_RETORNO WHERE SEQUENCIAL_RETORNO = :r"));
    logs.bind("r", retorno);
    QList<qint64> ids;
    while (logs.proxima()) ids << chave(logs.valor(0));
    for (qint64 id : ids) {
        Transacao transacao;
        for (const char* tabela :
             {"KORVA_FIN.LOG_RETORNO_ERRO", "KORVA_FIN.LOG_RETORNO_ITEM", "KORVA_FIN.LOG_RETORNO"})
            Consulta(QStringLiteral("DELETE FROM %1 WHERE ID_LOG_RETORNO = :id")
                         .arg(QLatin1String(tabela)))
                .bind("id", id)
                .executa();
        transacao.confirma();
    }
    for (ConjuntoDados* c : {&cdsErros, &cdsLog}) {
        c->fecha();
        c->defineParametro("SEQUENCIAL_RETORNO", retorno);
        c->abre();
    }
}

void TF_ArquivoRetornoDetalhe::closeEvent(QCloseEvent* e) {
    TCF_DetailGrid7::closeEvent(e);
    if (!e->isAccepted() || !cdsRetorno.ativo() || !cdsRetorno.vazio()) return;
    // The return the window was showing: the registry may have moved on after a cancel.
    const qint64 retorno = chave(cdsRetorno.parametro("SEQUENCIAL_RETORNO"));
    if (retorno <= 0) return;
    ExecutaProtegido([this, retorno] {
        const int linhas = Consulta(QStringLiteral("SELECT COUNT(*) FROM KORVA_FIN.ARQUIVO_RETORNO "
                                                   "WHERE SEQUENCIAL_RETORNO = :r"))
                               .bind("r", retorno)
                               .valorUnico()
                               .toInt();
        if (linhas == 0) ExcluiLogRetorno(retorno);
    });
}

// Import ----------------------------------------------------------------------------------------

QString TF_ArquivoRetornoDetalhe::diretorioRetorno() const {
    if (JanelaCadastro) return JanelaCadastro->DiretorioRetorno;
    const QVariant d = Consulta(QStringLiteral("SELECT DIRETORIO_RETORNO FROM KORVA_FIN.PARAMETROS "
                                               "WHERE CODIGO_EMPRESA = :empresa"))
                           .bind("empresa", CadastroRetorno->valor("CODIGO_EMPRESA"))
                           .valorUnico();
    return d.toString();
}

void TF_ArquivoRetornoDetalhe::salvaDiretorio(const QString& arquivo) {
    const QString pasta = QFileInfo(arquivo).absolutePath();
    const int empresa = CadastroRetorno->valor("CODIGO_EMPRESA").toInt();
    if (JanelaCadastro) {
        JanelaCadastro->SalvaDiretorioRetorno(empresa, pasta);
        return;
    }
    Consulta(QStringLiteral("UPDATE KORVA_FIN.PARAMETROS SET DIRETORIO_RETORNO = :pasta "
                            "WHERE CODIGO_EMPRESA = :empresa"))
        .bind("pasta", QDir::toNativeSeparators(pasta))
        .bind("empresa", empresa)
        .executa();
}

void TF_ArquivoRetornoDetalhe::B_ImportarArquivoClick() {
    if (!temRegistro(CadastroRetorno)) return;
    ConjuntoDados& r = *CadastroRetorno;
    // 1.
    if (semConta(r.valor("NUMERO_CONTA"))) {
        ExibeMensagem(erro, QStringLiteral("Cota Corrente não informada! Por favor, verifique! "));
        return;
    }
    // 2. The return is in the database before its lines are.
    if (r.estado() != ConjuntoDados::Estado::Navegando) {
        postaRegistro();
        r.edita();
    }
    // 3.
    processou = 0;
    codigo_banco = CodigoBanco();
    const QString tipoRemessa = tipoRemessaDoRetorno();

    PedidoArquivo pedido;
    pedido.modo = ModoArquivo::Abrir;
    pedido.titulo = QStringLiteral("Arquivo de Retorno");
    pedido.filtro = QStringLiteral("Arquivos de retorno (*.*)");
    pedido.pasta = diretorioRetorno();

    // 4. Web-service accounts: the file goes to the service.
    if (ehWebService(tipoRemessa)) {
        const QString arquivo = EscolheArquivo(pedido, this);
        if (arquivo.isEmpty()) return;  // nothing to send
        ArquivoImportado = arquivo;
        salvaDiretorio(arquivo);
        Consulta(
            QStringLiteral("DELETE FROM KORVA_FIN.ARQUIVO_RETORNO WHERE SEQUENCIAL_RETORNO = :r"))
            .bind("r", SequencialRetorno())
            .executa();
        QFile f(ArquivoImportado);
        if (!f.open(QIODevice::ReadOnly))
            throw Erro(QStringLiteral("Não foi possível abrir o arquivo %1: %2")
                           .arg(ArquivoImportado, f.errorString()));
        const QString texto = QString::fromLatin1(f.readAll());
        f.close();
        if (!ganchos().enviaPlugBoleto)
            throw Erro(
                QStringLiteral("O envio de arquivos ao serviço de cobrança não está disponível."));
        ganchos().enviaPlugBoleto(*this, texto);
        // The registry row already holds the protocol: reloading the list could drop the
        // return being worked (a new one, or one the filters do not list).
        abrePlugBoleto();
        AbreRetorno();
        return;
    }

    // 5.
    if (cdsRetorno.ativo() && !cdsRetorno.vazio() &&
        ExibeMensagem(
            confirmacao,
            QStringLiteral("Deseja realmente sobrepor os registros já carregados?") +
                QStringLiteral("\r\n\r\n") +
                QStringLiteral("OBS: TODOS OS REGISTROS DESSE RETORNO SERÃO APAGADOS!")) !=
            kRespostaSim)
        return;

    // 6 to 9, and the states of 10 whatever happens.
    struct Final {
        TF_ArquivoRetornoDetalhe& j;
        ~Final() {
            j.aplicaAoPostar_ = true;
            j.pgbImportacao->hide();
            j.botoesAposImportar();
            j.DtvRetorno->viewport()->update();
        }
    } final_{*this};
    pgbImportacao->show();
    const QString arquivo = EscolheArquivo(pedido, this);
    bool importou = false;
    if (!arquivo.isEmpty()) {
        ArquivoImportado = arquivo;
        salvaDiretorio(arquivo);
        if (!qryContaCorrente.ativo() && chave(r.valor("SEQUENCIAL_CONTA_CORRENTE")) > 0) {
            abreContaCorrente(0, chave(r.valor("SEQUENCIAL_CONTA_CORRENTE")));
            utiliza_cobrebemx = !qryContaCorrente.vazio() &&
                                        qryContaCorrente.valor("UTILIZA_COBREBEMX").toInt() == 1
                                    ? 1
                                    : 0;
        }
        ExcluiLinhasRetorno();
        aplicaAoPostar_ = false;
        importou = utiliza_cobrebemx == 1 ? ImportaCobreBemX() : ImportaPeloNome();
        aplicaAoPostar_ = true;
        DBText2->setText(ArquivoImportado);
        if (importou) atualizaContagensRegistro();
    }
    botoesAposImportar();
    if (importou && B_ProcessarRetorno->isEnabled() &&
        ExibeMensagem(confirmacao, QStringLiteral("Deseja processar o retorno?")) == kRespostaSim) {
        pgbImportacao->hide();
        B_ProcessarRetornoClick();
    }
}

bool TF_ArquivoRetornoDetalhe::ImportaCobreBemX() {
    LimpaDescartes();
    const int banco = CodigoBanco();
    // 1. The file name, against the bank's prefixes and extensions.
    if (!NomeArquivoPadraoBanco(banco, ArquivoImportado)) {
        const QString nome =
            JanelaCadastro ? JanelaCadastro->lblBanco->text() : CadastroRetorno->valor("NOME_BANCO").toString();
        ExibeMensagem(alerta, QStringLiteral("Nome do arquivo fora do padrão para o ") + nome +
                                  QStringLiteral(".\rVerifique os prefixos e extensões de retorno, "
                                                 "cadastrados no Banco."));
        return false;
    }
    // 2 to 5. The component, fed with the account and the file.
    CobreBemX = std::make_unique<ContaCorrenteCobreBemX>();
    ContaCorrenteCobreBemX& c = *CobreBemX;
    if (!qryContaCorrente.ativo() || qryContaCorrente.vazio())
        abreContaCorrente(0, chave(CadastroRetorno->valor("SEQUENCIAL_CONTA_CORRENTE")));
    if (!qryContaCorrente.vazio()) {
        c.CodigoAgencia = qryContaCorrente.valor("CODIGO_AGENCIA").toString() + "-" +
                          qryContaCorrente.valor("DIGITO_AGENCIA").toString();
        c.NumeroContaCorrente = qryContaCorrente.valor("NUMERO_CONTA").toString() + "-" +
                                qryContaCorrente.valor("DIGITO").toString();
    }
    c.ArquivoRetorno.Diretorio = diretorioRetorno();
    c.ArquivoRetorno.Arquivo = QFileInfo(ArquivoImportado).fileName();
    if (QFileInfo(ArquivoImportado).isAbsolute())
        c.ArquivoRetorno.Diretorio = QFileInfo(ArquivoImportado).absolutePath();
    switch (rgLayout.ItemIndex) {
        case 0:
            c.ArquivoRetorno.Layout =
                banco == 104 ? QStringLiteral("SIGCB240") : QStringLiteral("FEBRABAN240");
            break;
        case 1:
            c.ArquivoRetorno.Layout = QStringLiteral("CNAB400");
            break;
        default:
            break;  // items 2 and 3 set no layout
    }
    c.OcorrenciasCobranca.Clear();
    c.CarregaArquivosRetorno();

    // 6. Occurrences into lines.
    Lote lote(*this);
    const int total = c.OcorrenciasCobranca.Count();
    ProgressaoImportacao.reinicia(total);
    const qint64 contaCaixa =
        qryContaCorrente.vazio() ? 0 : chave(qryContaCorrente.valor("SEQUENCIAL_CONTA_CORRENTE"));
    for (int i = 0; i < total; ++i) {
        ProgressaoImportacao.avanca();
        const OcorrenciaCobrancaCobreBemX& o = c.OcorrenciasCobranca.Item(i);
        try {
            cdsRetorno.acrescenta();
            cdsRetorno.defineValor("CODIGO_EMPRESA_BANCO", QVariant());
            cdsRetorno.defineValor("SEU_NUMERO", o.NumeroControle);
            qint64 contaChave = banco == 104
                                    ? contaCaixa
                                    : chaveDe(InteiroRetorno(o.NumeroControle.mid(0, 10)));
            const qint64 titulo = chaveDe(InteiroRetorno(
                banco == 104 ? o.NumeroControle.mid(0, 11) : o.NumeroControle.mid(10, 15)));
            qint64 original = 0;
            int caucionada = 0;
            LocalizaChaveConta(banco, chaveDe(InteiroRetorno(o.ContaCorrente)), QString(), titulo, 0,
                               contaChave, original, caucionada);
            cdsRetorno.defineValor("SEQUENCIAL_CONTA_CORRENTE", contaChave);
            cdsRetorno.defineValor("SEQUENCIAL_CONTA_ORIGINAL", original);
            cdsRetorno.defineValor("NOSSO_NUMERO", o.NossoNumero);
            qint64 tituloAchado = LocalizaSequencialTitulo(banco, titulo, o.NossoNumero, 0);
            if (banco == 104 && tituloAchado == 0) {
                const QString digitos = SomenteDigitos(o.NossoNumero);
                tituloAchado = LocalizaSequencialTitulo(banco, titulo, digitos.left(10), 0);
                if (tituloAchado == 0)
                    tituloAchado = LocalizaSequencialTitulo(banco, titulo, digitos, 0);
            }
            cdsRetorno.defineValor("SEQUENCIAL_TITULO_RECEBER", tituloAchado);
            cdsRetorno.defineValor("CODIGO_OCORRENCIA",
                                   static_cast<int>(TextoParaNumero(o.CodigoOcorrencia, 0)));
            const QDateTime movimento =
                QDateTime::fromString(o.DataOcorrencia, QStringLiteral("dd/MM/yyyy"));
            cdsRetorno.defineValor("DATA_MOVIMENTO", movimento.isValid()
                                                         ? QVariant(movimento.date())
                                                         : QVariant(QMetaType(QMetaType::QDate)));
            cdsRetorno.defineValor("VALOR_DESPESA",
                                   Arredonda(o.ValorTaxaCobranca + o.ValorOutrasDespesas, 2));
            cdsRetorno.defineValor("VALOR_PAGO", o.ValorPago);
            const QDateTime credito =
                QDateTime::fromString(o.DataCredito, QStringLiteral("dd/MM/yyyy"));
            cdsRetorno.defineValor("DATA_CREDITO", !o.DataCredito.isEmpty() && credito.isValid()
                                                       ? QVariant(credito.date())
                                                       : QVariant(QMetaType(QMetaType::QDate)));
            QStringList motivos;
            for (const auto& m : o.MotivosOcorrencia) motivos << m.Descricao;
            cdsRetorno.defineValor("MOTIVO_REJEICAO", motivos.join(QStringLiteral(", ")));
            BuscaDadosTitulo(chave(cdsRetorno.valor("SEQUENCIAL_CONTA_CORRENTE")),
                             chave(cdsRetorno.valor("SEQUENCIAL_CONTA_ORIGINAL")),
                             chave(cdsRetorno.valor("SEQUENCIAL_TITULO_RECEBER")));
            cdsRetorno.defineValor("LINHA", i + 1);
            cdsRetorno.defineValor("EXECUTA_RET_INSTRUCAO", 1);
            if (o.Pagamento) cdsRetorno.defineValor("EXECUTA_MOV_BANCARIO", 1);
            cdsRetorno.posta();
        } catch (const std::exception& e) {
            cdsRetorno.cancela();
            const auto* erroProprio = dynamic_cast<const Erro*>(&e);
            RegistraDescarte(o.Linha > 0 ? o.Linha : i + 1,
                             erroProprio ? erroProprio->mensagem() : QString::fromUtf8(e.what()));
        }
    }
    try {
        GravaImportacao();
    } catch (const AbortoSilencioso&) {
        AbreRetorno();
        return false;
    }
    ExibeMensagem(informacao, kFimImportacao);
    return true;
}

void TF_ArquivoRetornoDetalhe::atualizaContagensRegistro() {
    // The list's counts and state of this return, without a pending change to save.
    ConjuntoDados& r = *CadastroRetorno;
    Consulta q(QStringLiteral(
        "SELECT COALESCE(MAX(COALESCE(PROCESSADO, 0)), 0), COALESCE(SUM(IMPORTADOS), 0), "
        "COALESCE(SUM(REJEITADOS), 0), COALESCE(SUM(COALESCE(EXCLUIDO, 0)), 0) "
        "FROM KORVA_FIN.LOG_RETORNO WHERE SEQUENCIAL_RETORNO = :r"));
    q.bind("r", SequencialRetorno());
    if (!q.proxima()) return;
    const bool pendente =
        r.estado() != ConjuntoDados::Estado::Navegando || r.alteracoesPendentes() > 0;
    if (r.estado() == ConjuntoDados::Estado::Navegando) r.edita();
    auto define = [&](const char* campo, const QVariant& v) {
        if (r.temCampo(campo)) r.defineValor(campo, v);
    };
    const int processado = q.valor(0).toInt();
    define("PROCESSADO", processado);
    define("REGISTROS_IMPORTADOS", q.valor(1).toInt());
    define("REGISTROS_REJEITADOS", q.valor(2).toInt());
    define("REGISTROS_EXCLUIDOS", q.valor(3).toInt());
    define("TOTAL_REGISTROS", q.valor(1).toInt() + q.valor(2).toInt() + q.valor(3).toInt());
    define("SITUACAO", r.valor("EXCLUIDO").toInt() == 1 ? QStringLiteral("Excluída")
                       : processado == 0                ? QStringLiteral("Pendente")
                                                        : QStringLiteral("Processada"));
    if (!pendente) postaRegistro();
}

// Processing ------------------------------------------------------------------------------------

void TF_ArquivoRetornoDetalhe::B_ProcessarRetornoClick() {
    if (!temRegistro(CadastroRetorno)) return;
    processou = 1;
    if (codigo_banco == 341) {
        cdsErros.fecha();
        cdsErros.abre();
    }
    const qint64 linhaAtual =
        cdsRetorno.vazio() ? 0 : chave(cdsRetorno.valor("ID_ARQUIVO_RETORNO"));
    const bool webService = pnlPaineis->currentWidget() == PNL_RetornoPlugBoleto;
    OpcoesProcessamento opcoes;
    opcoes.sequencialRetorno = SequencialRetorno();
    opcoes.arquivoImportado = ArquivoImportado;
    opcoes.aplicaPendentes = [this] {
        postaRegistro();
        for (ConjuntoDados* c : {&cdsLog, &cdsRetorno, &cdsErros}) {
            if (!c->ativo()) continue;
            c->posta();
            if (c->alteracoesPendentes() > 0 && c->aplicaAtualizacoes() > 0)
                throw ErroBanco(c->ultimoErro());
        }
    };
    opcoes.progresso = [this, webService](int feitas, int total) {
        if (feitas == 0)
            ProgressaoImportacao.reinicia(total);
        else
            ProgressaoImportacao.avanca(feitas - ProgressaoImportacao.posicao());
        (webService ? PGB_RetornoPlugBoleto : pgbImportacao)->show();
        QCoreApplication::processEvents();
    };
    ResultadoProcessamento resultado;
    struct Final {
        TF_ArquivoRetornoDetalhe& j;
        qint64 linha;
        const ResultadoProcessamento& r;
        ~Final() {
            j.pgbImportacao->hide();
            j.PGB_RetornoPlugBoleto->hide();
            try {
                j.AbreRetorno();
                j.abrePlugBoleto();
                j.cdsLogItem.fecha();
                j.cdsLogItem.abre();
                for (int i = 0; i < j.cdsRetorno.quantidade(); ++i)
                    if (chave(j.cdsRetorno.valorEm(
                            i, j.cdsRetorno.indiceCampo("ID_ARQUIVO_RETORNO"))) == linha)
                        j.cdsRetorno.vaiPara(i);
                j.atualizaContagensRegistro();
            } catch (const std::exception&) {
                // The run's own outcome is what the user hears of.
            }
            // The log keeps the name it was imported under; the file now has another.
            if (!r.arquivoBak.isEmpty()) j.DBText2->setText(r.arquivoBak);
            j.DtvRetorno->viewport()->update();
        }
    } final_{*this, linhaAtual, resultado};
    resultado = ProcessamentoRetorno(opcoes).processa();
    if (resultado.situacao == ResultadoProcessamento::Situacao::Concluido) {
        B_ProcessarRetorno->setEnabled(false);
        if (resultado.webService)
            LBL_SituacaoPB->setText(QStringLiteral("Processado"));
        else
            btnExcluir->setEnabled(false);
        B_ImportarArquivo->setEnabled(false);
    }
}

}  // namespace cobranca
