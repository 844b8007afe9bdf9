// The return detail window's lines: their panel and grid, and what the grid's buttons do.
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimer>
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

namespace {

// Builds the panel that shows a return's lines, paints its grid and runs the commands offered on
// it. Everything works on one shared dataset, cdsRetorno: the grid's model and delegate read and
// edit it, the buttons mark or flag its rows, and hooks set on it decide when a posted row goes to
// the database. The widgets must be built by montaPainelLinhas before ligaAcoesLinhas connects
// them. Button states are then recomputed from the dataset, the return's record and the read-only
// state. When the lines are gone, the return's log is deleted too.
const QString kNenhumSelecionado = QStringLiteral("Nenhum registro selecionado para ser excluído!");
// PodeCorrigir compares this text with the first 32 characters of MOTIVO_REJEICAO. It is exactly
// 32 characters long, so changing its length means changing that number too.
const QString kCorrecaoItau = QStringLiteral("TÍTULO NÃO REGISTRADO NO SISTEMA");

// The colour swatch is four non-breaking spaces with a background, which makes the label rich
// text. That is why the caption is escaped before it goes in.
QLabel* legenda(const QColor& cor, const QString& texto, QWidget* pai) {
    auto* l = new QLabel(pai);
    l->setText(QStringLiteral("<span style=\"background:%1\">&nbsp;&nbsp;&nbsp;&nbsp;</span> %2")
                   .arg(cor.name(), texto.toHtmlEscaped()));
    return l;
}

// Amounts as the lines grid shows them: "R$ 1.234,56" and "R$ - 1.234,56".
QString dinheiro(const QVariant& v) {
    // A null amount gives a blank cell, which keeps it distinct from a real zero, shown as "R$
    // 0,00".
    if (v.isNull()) return {};
    const double d = v.toDouble();
    // The number is formatted without its sign, because the minus goes between "R$" and the digits
    // and is added in the next step.
    const QString n = QLocale(QLocale::Portuguese, QLocale::Brazil).toString(std::abs(d), 'f', 2);
    return d < 0 ? QStringLiteral("R$ - ") + n : QStringLiteral("R$ ") + n;
}

// coresLinha looks fields up here by name, both to format them as money and to align them right. A
// new amount column needs its name here as well as in kColunasLinhas.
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
// The hidden columns are found by counting back from the end of kColunasLinhas: with 35 columns,
// indexes 31 to 34 are hidden. A visible column must therefore be added before PROCESSADO, and
// another hidden one at the end means raising this number.
constexpr int kColunasOcultas = 4;
// The columns whose button (F3) searches.
const QStringList kColunasDestacadas{"SEQUENCIAL_TITULO_RECEBER", "NUMERO_CONTA_CORRENTE"};

// Goes from the grid column to the dataset field and compares the field's name, so moving the
// column in the list does not break it. A null model, an invalid index or a column without a field
// gives false.
bool ehChaveTitulo(const ModeloConjunto* m, const QModelIndex& i) {
    const int campo = m && i.isValid() ? m->campoDaColuna(i.column()) : -1;
    return campo >= 0 &&
           m->conjunto()->nomeCampo(campo) == QLatin1String("SEQUENCIAL_TITULO_RECEBER");
}

// A delegate that also refuses the check box while the window is read-only. "Chave Título"
// is edited in a field with the search button inside it (F3 there too).
class DelegadoLinhas : public DelegadoCores {
  public:
    // Both callbacks may be empty. Without editavel nothing is blocked here, and without pesquisa
    // "Chave Título" gets the ordinary editor.
    DelegadoLinhas(std::function<bool()> editavel, QObject* pai,
                   std::function<void()> pesquisa = nullptr)
        : DelegadoCores(pai), editavel_(std::move(editavel)), pesquisa_(std::move(pesquisa)) {}

    QWidget* createEditor(QWidget* pai, const QStyleOptionViewItem& o,
                          const QModelIndex& i) const override {
        if (!pesquisa_ || !ehChaveTitulo(qobject_cast<const ModeloConjunto*>(i.model()), i))
            return DelegadoCores::createEditor(pai, o, i);
        auto* campo = new QLineEdit(pai);
        campo->setObjectName("edtChaveTitulo");
        // Accepts digits alone, or nothing at all. Eighteen digits is the longest length at which
        // every number still fits a signed 64-bit key, whose maximum has nineteen.
        campo->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,18}")),
                                            campo));
        QAction* botao = campo->addAction(
            campo->style()->standardIcon(QStyle::SP_FileDialogContentsView),
            QLineEdit::TrailingPosition);
        botao->setToolTip(QStringLiteral("Pesquisar títulos (F3)"));
        botao->setShortcut(Qt::Key_F3);
        // The shortcut answers while this field has the focus. The grid's own F3 action has the
        // same context, so the two do not compete for the key.
        botao->setShortcutContext(Qt::WidgetShortcut);
        // createEditor is const, but emitting closeEditor and running the search need a non-const
        // delegate. The delegate is also the context of the connection and of the timer, so
        // neither fires after it is destroyed.
        auto* eu = const_cast<DelegadoLinhas*>(this);
        connect(botao, &QAction::triggered, eu, [eu, campo] {
            // The typed text is dropped: the search decides.
            Q_EMIT eu->closeEditor(campo, QAbstractItemDelegate::NoHint);
            // The search waits for the next turn of the event loop, so it does not start inside
            // the signal of a button that belongs to the field being closed. The lambda captures
            // the delegate and not the field, which may be gone by then.
            QTimer::singleShot(0, eu, [eu] { eu->pesquisa_(); });
        });
        return campo;
    }

  protected:
    bool editorEvent(QEvent* e, QAbstractItemModel* m, const QStyleOptionViewItem& o,
                     const QModelIndex& i) override {
        // Check box clicks arrive here and not through createEditor, so the read-only state has to
        // be tested here as well. Returning false leaves the event unhandled and the value
        // unchanged.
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

    // Adds the editable flag to what the base model allows and takes nothing away. The row must be
    // the dataset's current one, because PodeAlterarTitulo takes no row.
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
        // Starts as false, so a check that does not run to its end leaves the typed key refused.
        bool aceita = false;
        ExecutaProtegido([&] {
            // DefineChaveTitulo receives just the text and works on the current line, so the
            // cursor has to be on the edited row first.
            if (i.row() != conjunto()->posicao()) conjunto()->vaiPara(i.row());
            aceita = janela_->DefineChaveTitulo(valor.toString());
        });
        // The view is told of a change when the window took the key. A refused key emits nothing
        // and returns false.
        if (aceita) Q_EMIT dataChanged(i, i);
        return aceita;
    }

  private:
    TF_ArquivoRetornoDetalhe* janela_;
};

}  // namespace

using namespace janela_detalhe;

namespace janela_detalhe {

// DelegadoLinhas lives in the unnamed namespace, so this function is how code outside this source
// file gets one. It passes through the base type and leaves ownership to pai.
QStyledItemDelegate* delegadoLinhas(std::function<bool()> editavel, QObject* pai,
                                    std::function<void()> pesquisa) {
    return new DelegadoLinhas(std::move(editavel), pai, std::move(pesquisa));
}

// Hands back two things: the box to place in a layout, as the result, and the grid inside it,
// through grade, which must not be null.
QWidget* gradeDeErros(ModeloConjunto* erros, const char* nome, QWidget* pai, GradeDados** grade) {
    *grade = new GradeDados(pai);
    (*grade)->setObjectName(nome);
    (*grade)->defineModelo(erros);
    (*grade)->horizontalHeader()->setStretchLastSection(true);
    CabecalhoBandas* banda = nullptr;
    QWidget* caixa = gradeComBandas(*grade, &banda, pai);
    // The band covers columns 0 to 1, so the model passed in is expected to have two columns, as
    // dsErros_ does with LINHA and MENSAGEM.
    banda->defineBandas({{QStringLiteral("Erros do Retorno"), 0, 1}});
    return caixa;
}

}  // namespace janela_detalhe

// The lines panel -------------------------------------------------------------------------

// The lines of the return: selection buttons, the lines grid, the progress bar, the errors.
QWidget* TF_ArquivoRetornoDetalhe::montaPainelLinhas() {
    // pnlPaineis is the parent, so it has to exist before this method runs. The finished panel is
    // returned for the caller to place.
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
    // The model asks coresLinha for text, alignment and colours at painting time, so a change in
    // processou or in the current line shows on the next repaint without touching the data.
    dsRetorno->definePapel([this](const ConjuntoDados& d, int linha, int campo, int papel) {
        return coresLinha(d, linha, campo, papel);
    });
    DtvRetorno->defineModelo(dsRetorno);
    // editavel_ is read at each click and not copied here, so the delegate follows the window when
    // it turns read-only or editable.
    DtvRetorno->setItemDelegate(delegadoLinhas(
        [this] { return editavel_; }, DtvRetorno,
        [this] { ExecutaProtegido([this] { PesquisaTitulo(); }); }));
    // Editing starts from the keyboard alone. Double click is left out because ligaAcoesLinhas
    // uses it to open the title's details.
    DtvRetorno->setEditTriggers(QAbstractItemView::EditKeyPressed |
                                QAbstractItemView::AnyKeyPressed);
    // Turning sorting on sorts at once by the column the indicator shows. Setting it to -1 first
    // keeps the lines in the order they were loaded until the user clicks a heading.
    DtvRetorno->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    DtvRetorno->setSortingEnabled(true);
    for (int c = kColunasLinhas.size() - kColunasOcultas; c < kColunasLinhas.size(); ++c)
        DtvRetorno->setColumnHidden(c, true);
    // The columns are hidden again after each reset, so that they stay out of sight when the
    // header sets up its sections anew.
    connect(dsRetorno, &QAbstractItemModel::modelReset, this, [this] {
        for (int c = kColunasLinhas.size() - kColunasOcultas; c < kColunasLinhas.size(); ++c)
            DtvRetorno->setColumnHidden(c, true);
    });
    // The highlight follows the dataset's cursor, so both the row it left and the row it reached
    // need painting, hence the whole viewport. B_Corrige depends on the current line and is tested
    // again for the same reason.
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
    // The entries go into Child_PopupMenu, so usaMenuFilho has to be called for this grid first.
    for (auto [texto, modo] : {std::pair{QStringLiteral("Selecionar Todos"), Selecao::Todos},
                               std::pair{QStringLiteral("Desmarcar Todos"), Selecao::Nenhum},
                               std::pair{QStringLiteral("Inverter Seleção"), Selecao::Inverte}}) {
        QAction* a = Child_PopupMenu->addAction(texto);
        // The mode is copied into m because a structured binding cannot be captured directly in
        // C++17. The entries stay enabled on a read-only window, so editavel_ is tested when one
        // is chosen.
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
                // A maximum of 0 would turn the bar into a busy indicator, so at least 1 is used:
                // a total of 0 gives 0 of 1. The position is capped as well, so 12 of 10 shows as
                // 10.
                pgbImportacao->setMaximum(std::max(1, maximo));
                pgbImportacao->setValue(std::min(posicao, std::max(1, maximo)));
                // Both bars follow the same progress, and the processing command decides which one
                // is shown. The web service bar is tested because it may not exist when a signal
                // arrives.
                if (PGB_RetornoPlugBoleto) {
                    PGB_RetornoPlugBoleto->setMaximum(std::max(1, maximo));
                    PGB_RetornoPlugBoleto->setValue(std::min(posicao, std::max(1, maximo)));
                }
            });

    // The errors of the return, under either panel's grid.
    dsErros_ = new ModeloConjunto(&cdsErros, this);
    dsErros_->defineColunas({{"LINHA", QStringLiteral("Linha"), 60},
                            {"MENSAGEM", QStringLiteral("Mensagem de Erro"), 800}});
    QWidget* gradeErros = gradeDeErros(dsErros_, "grdErros", pnlTitulos, &grdErros);

    auto* divisao = new QSplitter(Qt::Vertical, pnlTitulos);
    divisao->addWidget(gradeLinhas);
    divisao->addWidget(gradeErros);
    // Spare height is shared four to one between the lines and the errors, and the user can drag
    // the divider.
    divisao->setStretchFactor(0, 4);
    divisao->setStretchFactor(1, 1);
    titulos->addWidget(divisao, 1);
    titulos->addWidget(pgbImportacao);
    return pnlTitulos;
}

// Answers for one cell and one role. An empty QVariant means that this function has nothing to say
// about it.
QVariant TF_ArquivoRetornoDetalhe::coresLinha(const ConjuntoDados& d, int linha, int campo,
                                              int papel) const {
    const QString& nome = d.nomeCampo(campo);
    if (papel == Qt::DisplayRole) {
        if (kColunasDinheiro.contains(nome)) return dinheiro(d.valorEm(linha, campo));
        if (nome == QLatin1String("CODIGO_EMPRESA_BANCO")) {
            const QVariant v = d.valorEm(linha, campo);
            // Fixed notation without decimals keeps long codes readable: 12345678901234 stays as
            // it is and does not become 1.23457e+13.
            return v.isNull() ? QString() : QString::number(v.toDouble(), 'f', 0);
        }
        return {};
    }
    if (papel == Qt::TextAlignmentRole && kColunasDinheiro.contains(nome))
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (papel != Qt::ForegroundRole && papel != Qt::BackgroundRole) return {};
    // A field the dataset lacks reads as null, so the tests below treat it as 0 or as no date and
    // do not fail.
    auto valor = [&](const char* c) {
        const int i = d.indiceCampo(QLatin1String(c));
        return i < 0 ? QVariant() : d.valorEm(linha, i);
    };
    QColor texto = Qt::black;
    // Until processing sets processou to 1, lines of bank 341 with occurrence 16 start out red.
    // The cases below may still replace that colour.
    if (processou == 0 && codigo_banco == 341 && valor("CODIGO_OCORRENCIA").toInt() == 16)
        texto = Qt::red;
    const bool focada = linha == d.posicao();
    QVariant fundo;
    // The first case that matches wins. An excluded line that also has a DATA_BAIXA is grey, not
    // red, and neither of these takes the focus background when it is the current line. A current
    // line that matches neither turns white on the focus colour, even if the test above had made
    // it red.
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
    // The focus background comes before the tint of the highlighted columns, so the current line
    // is painted in one colour across its width.
    if (fundo.isValid()) return fundo;
    // The searchable columns stand out.
    if (kColunasDestacadas.contains(nome)) return QBrush(QColor(255, 255, 225));
    return {};
}

// Sets the dataset's hooks and connects the widgets, so montaPainelLinhas must already have
// created them.
void TF_ArquivoRetornoDetalhe::ligaAcoesLinhas() {
    // Lines: the company of the return for lines without one; the log goes with the last line.
    cdsRetorno.antesPostar = [this](ConjuntoDados& c) {
        // A null company also reads as 0 and is filled in. With no registry at hand the line is
        // posted as it is.
        if (CadastroRetorno && c.valor("CODIGO_EMPRESA").toInt() == 0)
            c.defineValor("CODIGO_EMPRESA", CadastroRetorno->valor("CODIGO_EMPRESA"));
    };
    cdsRetorno.aposPostar = [this](ConjuntoDados& c) {
        // While aplicaAoPostar_ is on, each posted line goes to the database at once, and a result
        // above 0 becomes an exception for whoever posted it. While it is off, the changes stay
        // pending until someone applies them.
        if (aplicaAoPostar_ && c.aplicaAtualizacoes() > 0) throw ErroBanco(c.ultimoErro());
    };
    cdsRetorno.aposExcluir = [this](ConjuntoDados& c) {
        // With the flag off the deletion has not reached the database yet, so the log must stay.
        // It is removed after the deletion was applied and no line is left.
        if (!aplicaAoPostar_) return;
        if (c.aplicaAtualizacoes() > 0) throw ErroBanco(c.ultimoErro());
        if (c.vazio()) ExcluiLogRetorno(SequencialRetorno());
    };

    btnExcluir->setObjectName("btnExcluir");
    connect(btnExcluir, &QPushButton::clicked, this,
            [this] { ExecutaProtegido([this] { btnExcluirClick(); }); });
    auto detalhes = [this] {
        // A double click on the grid comes here too and knows nothing of the button's state, so
        // that state is tested by hand.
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
    // F3 on the highlighted columns: the title search of a line.
    auto* pesquisa = new QAction(DtvRetorno);
    pesquisa->setShortcut(Qt::Key_F3);
    pesquisa->setShortcutContext(Qt::WidgetShortcut);
    DtvRetorno->addAction(pesquisa);
    connect(pesquisa, &QAction::triggered, this, [this] {
        const int campo = dsRetorno->campoDaColuna(DtvRetorno->currentIndex().column());
        // F3 pressed on a column other than SEQUENCIAL_TITULO_RECEBER ends here without a search.
        if (campo < 0 || cdsRetorno.nomeCampo(campo) != QLatin1String("SEQUENCIAL_TITULO_RECEBER"))
            return;
        ExecutaProtegido([this] { PesquisaTitulo(); });
    });
}

// Line actions ----------------------------------------------------------------------------

bool TF_ArquivoRetornoDetalhe::PodeCorrigir() const {
    // The values below are read from the record and from the current line, so both must exist
    // first.
    if (!CadastroRetorno || !cdsRetorno.ativo() || cdsRetorno.vazio()) return false;
    // All of these must hold: updates allowed, bank 341, a return not yet processed, and a current
    // line with occurrence 16 whose rejection reason starts with kCorrecaoItau. Text after those
    // 32 characters does not matter.
    return !NO_Update && codigo_banco == 341 && CadastroRetorno->valor("PROCESSADO").toInt() == 0 &&
           cdsRetorno.valor("CODIGO_OCORRENCIA").toInt() == 16 &&
           cdsRetorno.valor("MOTIVO_REJEICAO").toString().left(32) == kCorrecaoItau;
}

// The buttons split on whether there are lines. An editable return without lines lets the user
// choose the account and import a file; once lines exist, the account is locked, importing is off,
// and deleting and processing become available. Read-only turns all of these off and leaves just
// the details.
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
    // Without a record the return counts as processed, which keeps deleting and processing
    // disabled.
    const bool processado = !CadastroRetorno || CadastroRetorno->valor("PROCESSADO").toInt() > 0;
    DBEContaCorrente->setReadOnly(linhaAtual);
    pintaConta();
    kvPesquisa1->setEnabled(!linhaAtual);
    B_Corrige->setEnabled(PodeCorrigir());
    btnDetalhes->setEnabled(linhaAtual);
    btnExcluir->setEnabled(linhaAtual && !processado);
    B_ProcessarRetorno->setEnabled(temLinhas && !processado);
}

// Lines are not removed here: they get EXCLUIDO = 1 and stay in the grid, in grey. What is deleted
// is the set of checked lines, not the line under the cursor.
void TF_ArquivoRetornoDetalhe::btnExcluirClick() {
    if (!cdsRetorno.ativo() || cdsRetorno.vazio()) {
        ExibeMensagem(alerta, kNenhumSelecionado);
        return;
    }
    if (CaixaMensagem(QStringLiteral("Deseja realmente excluir o registro selecionado?"),
                      QStringLiteral(".:: Confirmação de Exclusão ::."), QMessageBox::Warning,
                      QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    // Closes an edit still open on the current row, so that a box just checked is seen by the loop
    // below.
    cdsRetorno.posta();
    const int seleciona = cdsRetorno.indiceCampo("SELECIONA");
    // The marked rows are listed before the first one is changed. With rows 1 and 3 of five
    // marked, the list is 1, 3, and the next loop visits just those.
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
        // Clearing the mark keeps a later Excluir from picking up the same line again.
        cdsRetorno.defineValor("SELECIONA", 0);
        cdsRetorno.defineValor("EXCLUIDO", 1);
        cdsRetorno.posta();
    }
    // Covers what posting left pending, as happens while aplicaAoPostar_ is off.
    if (cdsRetorno.alteracoesPendentes() > 0 && cdsRetorno.aplicaAtualizacoes() > 0)
        throw ErroBanco(cdsRetorno.ultimoErro());
    AtualizaBotoesLinhas();
}

void TF_ArquivoRetornoDetalhe::SelecionaLinhas(Selecao s) {
    if (!cdsRetorno.ativo()) return;
    cdsRetorno.posta();
    const int seleciona = cdsRetorno.indiceCampo("SELECIONA");
    // The loop moves the cursor to each row it changes, so the user's position is kept here and
    // restored at the end. A negative position means there was no current line to go back to.
    const int atual = cdsRetorno.posicao();
    for (int i = 0; i < cdsRetorno.quantidade(); ++i) {
        const int antes = cdsRetorno.valorEm(i, seleciona).toInt();
        // Inverting relies on the mark being 0 or 1: 1 - 0 gives 1 and 1 - 1 gives 0. A null mark
        // reads as 0.
        const int depois = s == Selecao::Todos ? 1 : s == Selecao::Nenhum ? 0 : 1 - antes;
        // Rows that already have the wanted value are skipped, which spares an edit and a post,
        // and with aplicaAoPostar_ on also a trip to the database.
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
        // Blank text, or spaces alone, removes the filter and brings all lines back.
        cdsRetorno.defineFiltro(nullptr);
        return;
    }
    static const QStringList campos{
        "LINHA",         "CODIGO_OCORRENCIA", "DESCRICAO_OCORRENCIA", "MOTIVO_REJEICAO",
        "SEU_NUMERO",    "NOSSO_NUMERO",      "NUMERO_TITULO",        "SEQUENCIAL_TITULO_RECEBER",
        "OBS_IMPORTACAO"};
    // The text is captured by value because the dataset keeps the filter after this method
    // returns. A line passes when one of the fields contains the text in any letter case: "123"
    // finds a NOSSO_NUMERO of 0012345.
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

void TF_ArquivoRetornoDetalhe::ExcluiLogRetorno(qint64 retorno) {
    Consulta logs(QStringLiteral(
        "SELECT ID_LOG_RETORNO FROM KORVA_FIN.LOG_RETORNO WHERE SEQUENCIAL_RETORNO = :r"));
    logs.bind("r", retorno);
    // The keys are read to the end before anything is deleted, so the query is not still running
    // over rows that the loop removes.
    QList<qint64> ids;
    while (logs.proxima()) ids << chave(logs.valor(0));
    for (qint64 id : ids) {
        // Each log has its own transaction, so its rows in the three tables go together. If a
        // later log fails, those confirmed before it stay deleted.
        Transacao transacao;
        // The order matters: the error and item rows that carry the log's key go before the log
        // row itself.
        for (const char* tabela :
             {"KORVA_FIN.LOG_RETORNO_ERRO", "KORVA_FIN.LOG_RETORNO_ITEM", "KORVA_FIN.LOG_RETORNO"})
            Consulta(QStringLiteral("DELETE FROM %1 WHERE ID_LOG_RETORNO = :id")
                         .arg(QLatin1String(tabela)))
                .bind("id", id)
                .executa();
        transacao.confirma();
    }
    // Both datasets may still show rows that were just deleted, so they are closed, given the
    // return's key and opened again.
    for (ConjuntoDados* c : {&cdsErros, &cdsLog}) {
        c->fecha();
        c->defineParametro("SEQUENCIAL_RETORNO", retorno);
        c->abre();
    }
}

void TF_ArquivoRetornoDetalhe::closeEvent(QCloseEvent* e) {
    TCF_DetailGrid7::closeEvent(e);
    // The base class decides first whether the window may close. The log is considered after an
    // accepted close, with the dataset open and no lines in it.
    if (!e->isAccepted() || !cdsRetorno.ativo() || !cdsRetorno.vazio()) return;
    // The return the window was showing: the registry may have moved on after a cancel.
    const qint64 retorno = chave(cdsRetorno.parametro("SEQUENCIAL_RETORNO"));
    if (retorno <= 0) return;
    ExecutaProtegido([this, retorno] {
        // An empty dataset does not prove that nothing is stored, so the table itself is counted,
        // and the log goes when that count is 0.
        const int linhas = Consulta(QStringLiteral("SELECT COUNT(*) FROM KORVA_FIN.ARQUIVO_RETORNO "
                                                   "WHERE SEQUENCIAL_RETORNO = :r"))
                               .bind("r", retorno)
                               .valorUnico()
                               .toInt();
        if (linhas == 0) ExcluiLogRetorno(retorno);
    });
}

}  // namespace cobranca
