/*
 * Shows, for one company and one bank, the titles sent and how each was answered, in a filterable
 * grid with a totals line. The constructor builds the controls and wires the handlers but reads no
 * data; FormShow sets the period and runs the first search. Each search gathers the controls into
 * a FiltroAcompanhamento, passes it to RelatorioAcompanhamento and hands the result to the model,
 * which feeds the grid, the totals and the export. The title detail window is opened from the
 * grid's current row.
 */
#include "retorno_ui/acompanhamento_janela.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

#include "acompanhamento/modelo_acompanhamento.h"
#include "forms/controles.h"
#include "forms/rotinas_janela.h"
#include "frame/mensagem.h"
#include "frame/rotinas_banco.h"
#include "retorno_ui/arquivo_retorno_detalhe_titulo.h"

namespace cobranca {

namespace {

// The label belongs to pai and is right-aligned, so that its text ends next to the field in the
// following grid column.
QLabel* rotulo(const QString& texto, QWidget* pai) {
    auto* l = new QLabel(texto, pai);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

}  // namespace

// No control edits empresa and banco: every search and the detail window use the values given
// here. The return registry passes 0 as empresa while its "< Todas >" entry is selected.
TF_Acompanhamento::TF_Acompanhamento(int empresa, int banco, QWidget* pai)
    : TCF_Single_Form7(pai), empresa_(empresa), banco_(banco) {
    setObjectName("F_Acompanhamento");
    setWindowTitle(QStringLiteral("Acompanhamento de Remessas"));

    B_Localiza = criaBotao("B_Localiza", QStringLiteral("&Localizar"), QStringLiteral("Localizar"),
                           QStyle::SP_FileDialogContentsView);
    btnExportaExcel = criaBotao("btnExportaExcel", QStringLiteral("E&xporta"),
                                QStringLiteral("Exportar"), QStyle::SP_DialogSaveButton);
    // The position of B_Sair is looked up again on each turn because the first insertion moves it;
    // both buttons end up before it, in the order of the list. Without a box layout the cast gives
    // null and they stay where criaBotao left them.
    if (auto* barra = qobject_cast<QBoxLayout*>(ToolBar1->layout())) {
        for (TSpeedButton* b : {B_Localiza, btnExportaExcel}) {
            b->setParent(ToolBar1);
            barra->insertWidget(barra->indexOf(B_Sair), b);
        }
    }

    auto* corpo = new QVBoxLayout(areaCliente());
    auto* filtros = new QGridLayout();
    edtConta = new QLineEdit(areaCliente());
    edtConta->setObjectName("edtConta");
    edtConta->setPlaceholderText(QStringLiteral("todas"));
    cxDataInicial = new QDateEdit(areaCliente());
    cxDataInicial->setObjectName("cxDataInicial");
    cxDataFinal = new QDateEdit(areaCliente());
    cxDataFinal->setObjectName("cxDataFinal");
    for (QDateEdit* d : {cxDataInicial, cxDataFinal}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat("dd/MM/yyyy");
    }
    comboSituacao = new QComboBox(areaCliente());
    comboSituacao->setObjectName("comboSituacao");
    // The search reads the item data, not the visible text, so "< Todas >" reaches the filter as a
    // null QString while the other entries carry their own name.
    comboSituacao->addItem(QStringLiteral("< Todas >"), QString());
    for (const QString& s : SituacoesAcompanhamento()) comboSituacao->addItem(s, s);
    spinDias = new QSpinBox(areaCliente());
    spinDias->setObjectName("spinDias");
    spinDias->setRange(0, 3650);
    spinDias->setValue(3);
    filtros->addWidget(rotulo(QStringLiteral("Conta:"), areaCliente()), 0, 0);
    filtros->addWidget(edtConta, 0, 1);
    filtros->addWidget(rotulo(QStringLiteral("Remessas de:"), areaCliente()), 0, 2);
    filtros->addWidget(cxDataInicial, 0, 3);
    filtros->addWidget(rotulo(QStringLiteral("até:"), areaCliente()), 0, 4);
    filtros->addWidget(cxDataFinal, 0, 5);
    filtros->addWidget(rotulo(QStringLiteral("Situação:"), areaCliente()), 1, 0);
    filtros->addWidget(comboSituacao, 1, 1);
    filtros->addWidget(rotulo(QStringLiteral("Dias sem resposta:"), areaCliente()), 1, 2);
    filtros->addWidget(spinDias, 1, 3);
    // Column 6 holds no widget; it absorbs the spare width and keeps the filters packed to the
    // left.
    filtros->setColumnStretch(6, 1);
    corpo->addLayout(filtros);

    // A view does not take ownership of its model, so the window is made the parent and frees it.
    modelo = new ModeloAcompanhamento(this);
    gridAcompanhamento = new QTableView(areaCliente());
    gridAcompanhamento->setObjectName("gridAcompanhamento");
    gridAcompanhamento->setModel(modelo);
    gridAcompanhamento->setSelectionBehavior(QAbstractItemView::SelectRows);
    gridAcompanhamento->setSelectionMode(QAbstractItemView::SingleSelection);
    gridAcompanhamento->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridAcompanhamento->verticalHeader()->hide();
    gridAcompanhamento->setStyleSheet(QStringLiteral(
        "QTableView { selection-background-color: rgb(10, 36, 106); selection-color: white; }"));
    corpo->addWidget(gridAcompanhamento, 1);
    lblTotais = new QLabel(areaCliente());
    lblTotais->setObjectName("lblTotais");
    // B_LocalizaClick writes HTML into this label, so the format is fixed instead of being guessed
    // from the text.
    lblTotais->setTextFormat(Qt::RichText);
    corpo->addWidget(lblTotais);

    B_Localiza->OnClick = [this] { B_LocalizaClick(); };
    btnExportaExcel->OnClick = [this] { btnExportaExcelClick(); };
    // Qt does not support exceptions leaving a slot, so a failure while opening the detail is
    // turned into a message here.
    connect(gridAcompanhamento, &QAbstractItemView::doubleClicked, this, [this] {
        try {
            DetalheTitulo();
        } catch (const std::exception& e) {
            Mensagem(QString::fromUtf8(e.what()), mtErro);
        }
    });
    resize(1000, 560);
}

// The dates must be set before B_LocalizaClick, which takes the period from the controls.
void TF_Acompanhamento::FormShow() {
    TCF_Single_Form7::FormShow();
    // The last three months up to today, by the server's clock.
    const QDate hoje = DataHoraServidor().date();
    cxDataFinal->setDate(hoje);
    // addMonths stops at the last day of a shorter month: from 31 May 2024 the period starts on 29
    // February 2024.
    cxDataInicial->setDate(hoje.addMonths(-3));
    B_LocalizaClick();
}

void TF_Acompanhamento::B_LocalizaClick() {
    // Equal dates pass and search a single day. A reversed period returns before the model is
    // touched, so the rows of the previous search stay on screen.
    if (cxDataFinal->date() < cxDataInicial->date()) {
        Mensagem(QStringLiteral("A Data Inicial não poderá ser maior que a Data Final! Por favor, "
                                "verifique! "),
                 mtErro);
        return;
    }
    FiltroAcompanhamento f;
    f.empresa = empresa_;
    f.banco = banco_;
    // The placeholder "todas" is not part of text(): a field left blank or holding only spaces
    // gives an empty account.
    f.conta = edtConta->text().trimmed();
    f.desde = cxDataInicial->date();
    f.ate = cxDataFinal->date();
    f.dias = spinDias->value();
    f.situacao = comboSituacao->currentData().toString();
    modelo->define(RelatorioAcompanhamento(f));
    // Widths are computed from the cells, so this has to follow define().
    gridAcompanhamento->resizeColumnsToContents();
    QStringList partes;
    const QMap<QString, int> totais = modelo->totais();
    // Walking the list of situations instead of the map keeps the totals in the same order as the
    // combo; a situation without titles is left out.
    for (const QString& s : SituacoesAcompanhamento())
        if (totais.value(s) > 0)
            partes << QStringLiteral("<span style=\"background-color:%1\">&nbsp;%2: <b>%3</b>&nbsp;</span>")
                          .arg(ModeloAcompanhamento::cor(s).name(), s.toHtmlEscaped())
                          .arg(totais.value(s));
    lblTotais->setText(QStringLiteral("Títulos: <b>%1</b> &nbsp; ").arg(modelo->rowCount()) +
                       partes.join(" "));
}

void TF_Acompanhamento::btnExportaExcelClick() {
    if (modelo->rowCount() == 0) return;
    ExportaGridExcel(gridAcompanhamento);
}

// Works on the current row, whichever way it became current. Without one, or when the row's key is
// 0 or negative, nothing opens; otherwise exec() holds this window until the detail is closed.
void TF_Acompanhamento::DetalheTitulo() {
    const QModelIndex i = gridAcompanhamento->currentIndex();
    if (!i.isValid()) return;
    const qint64 chave = modelo->titulo(i.row()).chaveTitulo;
    if (chave <= 0) return;
    TF_ArquivoRetornoDetalheTitulo janela(chave, empresa_, this);
    janela.exec();
}

}  // namespace cobranca
