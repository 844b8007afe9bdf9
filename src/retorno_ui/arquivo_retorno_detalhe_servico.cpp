// The return detail window's web-service panel: the lines the billing service returned.
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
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
#include "retorno_ui/arquivo_retorno_detalhe_apoio.h"
#include "retorno_ui/grade_retorno.h"

namespace cobranca {

using namespace janela_detalhe;

// The lines the billing web service gave back, for accounts served by it.
QWidget* TF_ArquivoRetornoDetalhe::montaPainelServico() {
    // Builds the web-service page without loading it: the widgets and the query text are set up
    // here, and rows arrive only when abrePlugBoleto runs. The page is a child of pnlPaineis, and
    // MostraPainel later makes it the current one.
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
    // The model works on the member dataset through a pointer, so what abrePlugBoleto loads and
    // MarcaPlugBoleto writes is what the grid is bound to. The column names below must match names
    // or aliases in the SELECT further down; renaming one side alone breaks the link.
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
    // The delegate gets a function, not the present value of editavel_, so a later change of that
    // flag is seen whenever the delegate asks again.
    CXG_RetornoPlugBoletoDBTV->setItemDelegate(
        delegadoLinhas([this] { return editavel_; }, CXG_RetornoPlugBoletoDBTV));
    PGB_RetornoPlugBoleto = new QProgressBar(PNL_RetornoPlugBoleto);
    PGB_RetornoPlugBoleto->setObjectName("PGB_RetornoPlugBoleto");
    PGB_RetornoPlugBoleto->hide();
    // The returned lines share the page with an error grid fed by dsErros_. The stretch factors 4
    // and 1 favour the lines: of 500 extra pixels of height, about 400 go to them and 100 to the
    // errors.
    auto* divisaoServico = new QSplitter(Qt::Vertical, PNL_RetornoPlugBoleto);
    divisaoServico->setObjectName("splErrosPlugBoleto");
    divisaoServico->addWidget(CXG_RetornoPlugBoletoDBTV);
    divisaoServico->addWidget(
        gradeDeErros(dsErros_, "grdErrosPlugBoleto", PNL_RetornoPlugBoleto, &grdErrosPlugBoleto));
    divisaoServico->setStretchFactor(0, 4);
    divisaoServico->setStretchFactor(1, 1);
    // Only the splitter has a stretch, so it takes the spare height while the button row and the
    // progress bar keep their own.
    ws->addWidget(divisaoServico, 1);
    ws->addWidget(PGB_RetornoPlugBoleto);

    CDS_RetornoPlugBoleto.setObjectName("CDS_RetornoPlugBoleto");
    // The LEFT JOINs keep lines whose title or customer is not found; their customer columns are
    // then null. SELECIONA_EXCLUI is a constant 0 rather than a table column, so the ticks live
    // only in the dataset and each reopening starts with no row marked. ID_ARQUIVO_RETORNO has no
    // grid column but must stay in the list, since the deletion reads it. It also breaks ties in
    // the order when two rows share the same LINHA.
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
    return PNL_RetornoPlugBoleto;
}

void TF_ArquivoRetornoDetalhe::ligaAcoesServico() {
    // The three marking buttons share MarcaPlugBoleto and differ only in the mode they pass.
    connect(B_MarcarTodosPlugBoleto, &QPushButton::clicked, this,
            [this] { ExecutaProtegido([this] { MarcaPlugBoleto(Selecao::Todos); }); });
    connect(B_DesmarcarTodosPlugBoleto, &QPushButton::clicked, this,
            [this] { ExecutaProtegido([this] { MarcaPlugBoleto(Selecao::Nenhum); }); });
    connect(B_InverterPlugBoleto, &QPushButton::clicked, this,
            [this] { ExecutaProtegido([this] { MarcaPlugBoleto(Selecao::Inverte); }); });
    connect(B_ExcluirRegistroPlugBoleto, &QPushButton::clicked, this,
            [this] { ExecutaProtegido([this] { B_ExcluirRegistroPlugBoletoClick(); }); });
    // The hook is looked up at each click, not when the signal is connected, so it may be set
    // after the window is built. With no hook set, the click does nothing.
    connect(B_ConsultaRetornoPlugBoleto, &QPushButton::clicked, this, [this] {
        if (ganchos().consultaPlugBoleto)
            ExecutaProtegido([this] { ganchos().consultaPlugBoleto(*this); });
    });
}

void TF_ArquivoRetornoDetalhe::abrePlugBoleto() {
    // Closed first, so that opening runs the query again with the return key in force now.
    // Reopening also drops any ticks, because the query gives 0 for them.
    CDS_RetornoPlugBoleto.fecha();
    CDS_RetornoPlugBoleto.defineParametro("SEQUENCIAL_RETORNO", SequencialRetorno());
    CDS_RetornoPlugBoleto.abre();
}

void TF_ArquivoRetornoDetalhe::MostraPainel(const QString& tipoRemessa) {
    // The type of remittance picks the page. pnlSelecao goes only with the titles page, as the
    // service page has marking buttons of its own.
    const bool ws = ehWebService(tipoRemessa);
    pnlPaineis->setCurrentWidget(ws ? PNL_RetornoPlugBoleto : pnlTitulos);
    pnlSelecao->setVisible(!ws);
}

void TF_ArquivoRetornoDetalhe::MarcaPlugBoleto(Selecao s) {
    // Before the first abrePlugBoleto there are no rows to mark, and the click is ignored.
    if (!CDS_RetornoPlugBoleto.ativo()) return;
    const int campo = CDS_RetornoPlugBoleto.indiceCampo("SELECIONA_EXCLUI");
    for (int i = 0; i < CDS_RetornoPlugBoleto.quantidade(); ++i) {
        const int antes = CDS_RetornoPlugBoleto.valorEm(i, campo).toInt();
        // Inverting relies on the mark being 0 or 1: 1 - 0 gives 1 and 1 - 1 gives 0. A null mark
        // reads as 0.
        const int depois = s == Selecao::Todos ? 1 : s == Selecao::Nenhum ? 0 : 1 - antes;
        if (depois != antes) CDS_RetornoPlugBoleto.defineValorEm(i, campo, depois);
    }
}

void TF_ArquivoRetornoDetalhe::B_ExcluirRegistroPlugBoletoClick() {
    // Any answer but yes leaves here, before the transaction starts and before the list of ids is
    // changed.
    if (Mensagem(QStringLiteral("Deseja remover o(s) registro(s) selecionado(s) ?"),
                 mtConfirmacao) != kRespostaSim)
        return;
    // The id list and the DELETE belong to one transaction, confirmed only after both have run. An
    // exception on the way skips confirma().
    Transacao transacao;
    // The DELETE takes every id stored under key 22, so ids left by an earlier use must go first
    // or their rows would be removed too. The number must be the same here, in the insertion and
    // in the DELETE.
    LimpaClausulaIn(22);
    const int campo = CDS_RetornoPlugBoleto.indiceCampo("SELECIONA_EXCLUI");
    const int id = CDS_RetornoPlugBoleto.indiceCampo("ID_ARQUIVO_RETORNO");
    // Only marked rows enter the list: ids 501, 502 and 503 with marks 1, 0, 1 put in 501 and 503.
    // With nothing marked the list stays empty, and an IN over no rows deletes nothing.
    for (int i = 0; i < CDS_RetornoPlugBoleto.quantidade(); ++i)
        if (CDS_RetornoPlugBoleto.valorEm(i, campo).toInt() == 1)
            InsereClausulaIn(22, CDS_RetornoPlugBoleto.valorEm(i, id).toDouble());
    Consulta(QStringLiteral("DELETE FROM KORVA_FIN.ARQUIVO_RETORNO WHERE ID_ARQUIVO_RETORNO IN "
                            "(SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 22)"))
        .executa();
    transacao.confirma();
    // Reloaded only after the confirmation, so the grid no longer holds the deleted rows.
    // AbreRetorno then follows, with the deletion already in the database.
    abrePlugBoleto();
    AbreRetorno();
}

}  // namespace cobranca
