/*
 * Shows the user a row update that failed and returns what to do about it. The constructor turns
 * the failure into one text record per field and decides from its kind, and from whether the
 * server sent values, which columns and actions exist. mostraValores rebuilds the grid from those
 * records whenever the action or a filter changes, and typed cells go back into the records, so
 * edits outlive a rebuild. HandleReconcileError runs the dialog modally and hands the corrections
 * to the dataset before it returns the action.
 */
#include "forms/reconcilie.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

#include "forms/rotinas_janela.h"
#include "frame/rotinas_banco.h"

namespace cobranca {

namespace {

// Stands for a field without an assigned value. The filters and the grid recognise such fields by
// comparing with this text, so it must be the same wherever it is used.
const QString kInalterado = QStringLiteral("<Inalterado>");

// Also used in the title of the new value column, as in "Alteração do Valor".
QString textoTipo(TipoAtualizacao tipo) {
    switch (tipo) {
        case TipoAtualizacao::Modificacao:
            return "Alteração";
        case TipoAtualizacao::Insercao:
            return "Inclusão";
        case TipoAtualizacao::Exclusao:
            return "Exclusão";
    }
    return {};
}

struct Acao {
    const char* legenda;
    AcaoReconciliacao acao;
};
// The order here is the order of the buttons, and the first entry is the one checked at the start.
const Acao kAcoes[] = {{"Pular", AcaoReconciliacao::Pular},
                       {"Cancelar", AcaoReconciliacao::Cancelar},
                       {"Corrigir", AcaoReconciliacao::Corrigir},
                       {"Atualizar", AcaoReconciliacao::Atualizar},
                       {"Juntar", AcaoReconciliacao::Mesclar}};

}  // namespace

// Assignment is tested before null, because the two mean different things: an unassigned field
// gives the marker, a field set to null gives an empty text.
QString TReconcileErrorForm::textoValor(const QVariant& valor, bool atribuido) {
    if (!atribuido) return kInalterado;
    if (valor.isNull()) return {};
    if (valor.typeId() == QMetaType::QByteArray) return "(Binary)";
    return valorComoTexto(valor);
}

// Fills the records first, since the buttons and columns below depend on whether any field has a
// conflict. The grid itself stays empty until the dialog is shown.
TReconcileErrorForm::TReconcileErrorForm(const QString& nomeConjunto, const QStringList& campos,
                                         const FalhaAplicacao& falha, const QString& contexto,
                                         QWidget* pai)
    : QDialog(pai), falha_(falha) {
    setObjectName("ReconcileErrorForm");
    setWindowTitle(QString("Erro na Atualização - %1").arg(nomeConjunto));
    setModal(true);
    setFixedSize(527, 311);

    // Per-field records.
    bool conflito = false;
    for (int i = 0; i < campos.size(); ++i) {
        Registro r;
        r.campo = i;
        r.nome = campos[i];
        // A deletion has no new values and an insertion no original ones, so those texts stay
        // empty. value() returns a default for an index that is not there, so a failure without
        // server values reads as unassigned.
        if (falha.tipo != TipoAtualizacao::Exclusao)
            r.novo = textoValor(falha.novos.value(i), falha.novoAtribuido.value(i));
        r.conflito = textoValor(falha.servidor.value(i), falha.servidorAtribuido.value(i));
        if (falha.tipo != TipoAtualizacao::Insercao)
            r.original = textoValor(falha.originais.value(i), true);
        // One field with a server value is enough to offer the conflict column and the two actions
        // that need it.
        conflito = conflito || falha.servidorAtribuido.value(i);
        registros_ << r;
    }

    // Widgets.
    auto* icone = new QLabel(this);
    icone->setObjectName("IconImage");
    icone->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(32, 32));
    auto* rotuloTipo = new QLabel("Tipo de Atualização:", this);
    UpdateType = new QLabel(textoTipo(falha.tipo), this);
    UpdateType->setObjectName("UpdateType");
    QFont negrito = UpdateType->font();
    negrito.setBold(true);
    UpdateType->setFont(negrito);
    auto* rotuloErro = new QLabel("Mensagem de Erro:", this);
    ErrorMsg = new QPlainTextEdit(this);
    ErrorMsg->setObjectName("ErrorMsg");
    ErrorMsg->setReadOnly(true);
    ErrorMsg->setPlainText(contexto.isEmpty() ? falha.erro : falha.erro + "\n" + contexto);
    ErrorMsg->setFixedHeight(48);

    ActionGroup = new QGroupBox("Ação", this);
    ActionGroup->setObjectName("ActionGroup");
    acoes_ = new QButtonGroup(this);
    auto* layoutAcoes = new QGridLayout(ActionGroup);
    layoutAcoes->setContentsMargins(6, 2, 6, 2);
    layoutAcoes->setSpacing(2);
    int n = 0;
    for (const Acao& a : kAcoes) {
        const bool soComConflito =
            a.acao == AcaoReconciliacao::Atualizar || a.acao == AcaoReconciliacao::Mesclar;
        if (soComConflito && !conflito) continue;
        auto* r = new QRadioButton(a.legenda, ActionGroup);
        // The button id is the action itself, which acaoAtual casts back.
        acoes_->addButton(r, static_cast<int>(a.acao));
        // Fills columns of three from top to bottom: with all five offered, Pular, Cancelar and
        // Corrigir stand in the first column, Atualizar and Juntar in the second.
        layoutAcoes->addWidget(r, n % 3, n / 3);
        ++n;
    }
    // With one button checked from the start, checkedId returns a real action and not -1.
    acoes_->buttons().first()->setChecked(true);

    UpdateData = new QTableWidget(this);
    UpdateData->setObjectName("UpdateData");
    UpdateData->verticalHeader()->hide();
    UpdateData->setSelectionMode(QAbstractItemView::SingleSelection);
    UpdateData->verticalHeader()->setDefaultSectionSize(
        fontMetrics().boundingRect("SWgjp").height() + 7);
    UpdateData->setEditTriggers(QAbstractItemView::AllEditTriggers);

    // Column places depend on the case, so each is noted as its title is added; the rest of the
    // class tests them with >= 0. A modification with a conflict gives name 0, new 1, conflicting
    // 2, original 3; a deletion without one gives name 0, original 1.
    QStringList titulos{"Nome do Campo"};
    if (falha.tipo == TipoAtualizacao::Exclusao) {
        colOriginal_ = titulos.size();
        titulos << "Valor Original";
    } else {
        colNovo_ = titulos.size();
        titulos << textoTipo(falha.tipo) + " do Valor";
    }
    if (conflito) {
        colConflito_ = titulos.size();
        titulos << "Valor Conflitante";
    }
    if (falha.tipo == TipoAtualizacao::Modificacao) {
        colOriginal_ = titulos.size();
        titulos << "Valor Original";
    }
    UpdateData->setColumnCount(titulos.size());
    UpdateData->setHorizontalHeaderLabels(titulos);
    UpdateData->setColumnWidth(0, 120);

    ConflictsOnly = new QCheckBox("Mostrar somente campos conflitantes", this);
    ConflictsOnly->setObjectName("ConflictsOnly");
    ConflictsOnly->setEnabled(colConflito_ >= 0);
    // When there is a conflict, the dialog opens with the conflicting fields alone.
    ConflictsOnly->setChecked(colConflito_ >= 0);
    ChangedOnly = new QCheckBox("Mostrar todos campos alterados", this);
    ChangedOnly->setObjectName("ChangedOnly");
    ChangedOnly->setEnabled(colNovo_ >= 0);

    OKBtn = new QPushButton("OK", this);
    OKBtn->setObjectName("OKBtn");
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton("Cancelar", this);
    CancelBtn->setObjectName("CancelBtn");
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    auto* topo = new QGridLayout;
    topo->addWidget(icone, 0, 0, 2, 1, Qt::AlignTop);
    topo->addWidget(rotuloTipo, 0, 1);
    topo->addWidget(UpdateType, 0, 2);
    topo->addWidget(rotuloErro, 1, 1, Qt::AlignTop);
    topo->addWidget(ErrorMsg, 1, 2);
    topo->addWidget(ActionGroup, 0, 3, 2, 1);
    topo->setColumnStretch(2, 1);
    auto* baixo = new QHBoxLayout;
    auto* marcas = new QVBoxLayout;
    marcas->addWidget(ConflictsOnly);
    marcas->addWidget(ChangedOnly);
    baixo->addLayout(marcas);
    baixo->addStretch();
    baixo->addWidget(OKBtn);
    baixo->addWidget(CancelBtn);
    auto* principal = new QVBoxLayout(this);
    principal->setContentsMargins(8, 8, 8, 8);
    principal->addLayout(topo);
    principal->addWidget(UpdateData, 1);
    principal->addLayout(baixo);

    // These signals come from user clicks and not from setChecked, which is why escolheAcao
    // refreshes the grid itself.
    connect(acoes_, &QButtonGroup::idClicked, this, [this] { mostraValores(); });
    connect(ConflictsOnly, &QCheckBox::clicked, this, [this] { mostraValores(); });
    connect(ChangedOnly, &QCheckBox::clicked, this, [this] { mostraValores(); });
    connect(UpdateData, &QTableWidget::currentCellChanged, this,
            [this](int l, int c) { celulaAtual(l, c); });
    connect(UpdateData, &QTableWidget::itemChanged, this, &TReconcileErrorForm::celulaEditada);
}

AcaoReconciliacao TReconcileErrorForm::acaoAtual() const {
    return static_cast<AcaoReconciliacao>(acoes_->checkedId());
}

// Cancelling or closing the dialog gives Abortar, whichever button is checked.
AcaoReconciliacao TReconcileErrorForm::acaoEscolhida() const {
    return result() == QDialog::Accepted ? acaoAtual() : AcaoReconciliacao::Abortar;
}

QStringList TReconcileErrorForm::titulosColunas() const {
    QStringList t;
    for (int c = 0; c < UpdateData->columnCount(); ++c)
        t << UpdateData->horizontalHeaderItem(c)->text();
    return t;
}

QStringList TReconcileErrorForm::acoesOferecidas() const {
    QStringList t;
    for (QAbstractButton* b : acoes_->buttons()) t << b->text();
    return t;
}

// Does from code what a click on the button does. The caption must match exactly; one that is not
// offered changes nothing.
void TReconcileErrorForm::escolheAcao(const QString& legenda) {
    for (QAbstractButton* b : acoes_->buttons())
        if (b->text() == legenda) {
            b->setChecked(true);
            mostraValores();
        }
}

// The first fill happens here, because mostraValores returns at once while the dialog is hidden.
void TReconcileErrorForm::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    mostraValores();
}

// Rebuilds the grid from the records for the chosen action and filters. atualizandoGrade_ is set
// meanwhile so that celulaEditada does not take the filled cells for typed corrections.
void TReconcileErrorForm::mostraValores() {
    if (!isVisible()) return;
    atualizandoGrade_ = true;
    const AcaoReconciliacao acao = acaoAtual();
    const int colunas = UpdateData->columnCount();
    UpdateData->setRowCount(0);
    auto celula = [&](int linha, int coluna, const QString& texto, int registro, bool editavel) {
        auto* item = new QTableWidgetItem(texto);
        // The filters skip records, so the grid row is not the record index; the cell carries the
        // index for celulaEditada.
        item->setData(Qt::UserRole, registro);
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (editavel) f |= Qt::ItemIsEditable;
        item->setFlags(f);
        UpdateData->setItem(linha, coluna, item);
    };
    for (int i = 0; i < registros_.size(); ++i) {
        const Registro& r = registros_[i];
        if (ConflictsOnly->isChecked() && r.conflito == kInalterado) continue;
        if (ChangedOnly->isChecked() && r.novo == kInalterado) continue;
        const int linha = UpdateData->rowCount();
        UpdateData->insertRow(linha);
        celula(linha, 0, r.nome, i, false);
        if (colNovo_ >= 0) {
            // Previews the outcome. Typed text appears under Corrigir alone, though it is kept
            // when another action is chosen; Cancelar and Atualizar drop the new value, and the
            // other cases show it as it was sent.
            QString t = r.novo;
            if (acao == AcaoReconciliacao::Corrigir && r.foiEditado)
                t = r.editado;
            else if (acao == AcaoReconciliacao::Cancelar || acao == AcaoReconciliacao::Atualizar)
                t = kInalterado;
            celula(linha, colNovo_, t, i, acao == AcaoReconciliacao::Corrigir);
        }
        if (colConflito_ >= 0) celula(linha, colConflito_, r.conflito, i, false);
        if (colOriginal_ >= 0) {
            // Juntar and Atualizar take the server value as the new original where there is one.
            // With original 10, server 12 and new 15, Juntar shows 15 and 12, Atualizar shows the
            // marker and 12.
            const bool doServidor =
                acao == AcaoReconciliacao::Mesclar || acao == AcaoReconciliacao::Atualizar;
            celula(linha, colOriginal_,
                   doServidor && r.conflito != kInalterado ? r.conflito : r.original, i, false);
        }
    }
    // If the filters leave nothing, a notice row keeps a cell to select; its index -1 belongs to
    // no record.
    if (UpdateData->rowCount() == 0) {
        UpdateData->insertRow(0);
        celula(0, 0, "<Sem Registros>", -1, false);
        for (int c = 1; c < colunas; ++c) celula(0, c, QString(), -1, false);
    }
    // Selecting the cell makes celulaAtual run and set the edit triggers for the action now
    // chosen.
    UpdateData->setCurrentCell(0, std::min(1, colunas - 1));
    // Shares what the name column leaves: 500 pixels with a name of 120 and four columns give 380
    // / 3 - 1 = 125 each. Below 40 the minimum applies.
    const int largura =
        colunas > 1
            ? (UpdateData->viewport()->width() - UpdateData->columnWidth(0)) / (colunas - 1) - 1
            : 0;
    for (int c = 1; c < colunas; ++c) UpdateData->setColumnWidth(c, std::max(40, largura));
    atualizandoGrade_ = false;
}

// Edit triggers belong to the whole table, so they are switched as the current cell moves: on in
// the new value column under Corrigir, off elsewhere.
void TReconcileErrorForm::celulaAtual(int, int coluna) {
    const bool editavel = coluna == colNovo_ && acaoAtual() == AcaoReconciliacao::Corrigir;
    UpdateData->setEditTriggers(editavel ? QAbstractItemView::AllEditTriggers
                                         : QAbstractItemView::NoEditTriggers);
}

// Keeps the typed text as it is; turning it into a value waits until correcoes.
void TReconcileErrorForm::celulaEditada(QTableWidgetItem* item) {
    if (atualizandoGrade_ || item->column() != colNovo_) return;
    const int i = item->data(Qt::UserRole).toInt();
    if (i < 0 || i >= registros_.size()) return;
    registros_[i].editado = item->text();
    registros_[i].foiEditado = true;
}

// Returns field index and value for the edited fields, whatever the action, so the caller must
// check for Corrigir. The new value, or the original when that is null, serves as the model for
// converting the text.
QVector<QPair<int, QVariant>> TReconcileErrorForm::correcoes() const {
    QVector<QPair<int, QVariant>> lista;
    for (const Registro& r : registros_) {
        if (!r.foiEditado) continue;
        QVariant modelo = falha_.novos.value(r.campo);
        if (modelo.isNull()) modelo = falha_.originais.value(r.campo);
        lista << qMakePair(r.campo, textoParaValor(r.editado, modelo));
    }
    return lista;
}

AcaoReconciliacao HandleReconcileError(ConjuntoDados& conjunto, TipoAtualizacao tipo,
                                       const QString& erro, const QString& contexto) {
    FalhaAplicacao vazia;
    vazia.tipo = tipo;
    vazia.erro = erro;
    const FalhaAplicacao* falha = conjunto.falha() ? conjunto.falha() : &vazia;
    TReconcileErrorForm dialogo(conjunto.objectName(), conjunto.nomesCampos(), *falha, contexto,
                                QApplication::activeWindow());
    dialogo.exec();
    const AcaoReconciliacao acao = dialogo.acaoEscolhida();
    // The corrections enter the dataset before the action is returned, so they are in place when
    // the caller acts on it.
    if (acao == AcaoReconciliacao::Corrigir)
        for (const auto& [campo, valor] : dialogo.correcoes()) conjunto.corrigeFalha(campo, valor);
    return acao;
}

}  // namespace cobranca
