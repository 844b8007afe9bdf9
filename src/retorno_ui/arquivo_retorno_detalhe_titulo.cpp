/*
 * Shows one receivable title and its customer in read-only fields. The constructor keeps the two
 * keys, defines the query and builds the form, but reads nothing. Each FormShow binds the keys,
 * opens the query when there is a title, and has the fields filled from the row found. When there
 * is no row, the fields are blank and a red notice tells a line without a title from a title not
 * found in the company.
 */
#include "retorno_ui/arquivo_retorno_detalhe_titulo.h"

#include <QDate>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QVBoxLayout>

namespace cobranca {

namespace {

// Read only, yet focusable by click: the text can be selected and copied with the mouse, while the
// Tab key passes over the field.
QLineEdit* campo(const char* nome, QWidget* pai) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(nome);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::ClickFocus);
    return e;
}

// A null date gives an empty text, and 16 December 2015 gives "16/12/2015".
QString dia(const QVariant& v) {
    return v.isNull() ? QString() : v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
}

}  // namespace

TF_ArquivoRetornoDetalheTitulo::TF_ArquivoRetornoDetalheTitulo(qint64 titulo, int empresa,
                                                               QWidget* pai)
    : TCF_Single_Form7(pai), titulo_(titulo), empresa_(empresa) {
    setObjectName("F_ArquivoRetornoDetalheTitulo");
    setWindowTitle(QStringLiteral("Detalhes do Título"));
    // Closing only hides the window, so whoever created it still owns it and may show it again.
    setAttribute(Qt::WA_DeleteOnClose, false);

    qryTitulo.setObjectName("qryTitulo");
    // The customer's names get aliases of their own to stay apart from the columns of T.*. The
    // LEFT JOIN still finds a title whose customer is missing.
    qryTitulo.defineSql(QStringLiteral(
        "SELECT T.*, C.RAZAO_SOCIAL AS RAZAO_SOCIAL_CLIENTE, "
        "C.NOME_FANTAZIA AS NOME_FANTAZIA_CLIENTE FROM KORVA_FIN.TITULO_RECEBER T "
        "LEFT JOIN KORVA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = T.CODIGO_CLIENTE "
        "WHERE T.SEQUENCIAL_TITULO_RECEBER = :TITULO AND T.CODIGO_EMPRESA = :EMPRESA"));

    auto* principal = new QVBoxLayout(areaCliente());
    principal->setContentsMargins(10, 8, 10, 10);
    lblAviso = new QLabel(areaCliente());
    lblAviso->setObjectName("lblAviso");
    lblAviso->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    lblAviso->hide();
    principal->addWidget(lblAviso);

    auto* titulos = new QFormLayout;
    DBEditNumeroTitulo = campo("DBEditNumeroTitulo", areaCliente());
    DBEditVencimentoOriginal = campo("DBEditVencimentoOriginal", areaCliente());
    DBEditVencimento = campo("DBEditVencimento", areaCliente());
    DBEditValor = campo("DBEditValor", areaCliente());
    DBEditValor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    titulos->addRow(QStringLiteral("N° Titulo"), DBEditNumeroTitulo);
    titulos->addRow(QStringLiteral("Vencimento Original"), DBEditVencimentoOriginal);
    titulos->addRow(QStringLiteral("Vencimento"), DBEditVencimento);
    titulos->addRow(QStringLiteral("Valor"), DBEditValor);
    principal->addLayout(titulos);

    grpCliente = new QGroupBox(QStringLiteral("Cliente"), areaCliente());
    grpCliente->setObjectName("grpCliente");
    auto* cliente = new QFormLayout(grpCliente);
    DBEditRazaoSocial = campo("DBEditRazaoSocial", grpCliente);
    DBEditNomeFantasia = campo("DBEditNomeFantasia", grpCliente);
    cliente->addRow(QStringLiteral("Razão Social"), DBEditRazaoSocial);
    cliente->addRow(QStringLiteral("Nome Fantasia"), DBEditNomeFantasia);
    principal->addWidget(grpCliente);
    principal->addStretch(1);
    resize(460, 280);
}

void TF_ArquivoRetornoDetalheTitulo::FormShow() {
    // Closing first matters when the key is 0: the query then stays closed, and mostra() finds no
    // row left from before.
    qryTitulo.fecha();
    qryTitulo.defineParametro("TITULO", titulo_);
    qryTitulo.defineParametro("EMPRESA", empresa_);
    // A line without a title has nothing to show.
    if (titulo_ > 0) qryTitulo.abre();
    mostra();
}

void TF_ArquivoRetornoDetalheTitulo::mostra() {
    const bool achou = qryTitulo.ativo() && !qryTitulo.vazio();
    // Without a row every column reads as a null value, so the lines below clear the fields with
    // no check of their own.
    auto valor = [&](const char* c) { return achou ? qryTitulo.valor(c) : QVariant(); };
    DBEditNumeroTitulo->setText(valor("NUMERO_TITULO").toString());
    DBEditVencimentoOriginal->setText(dia(valor("DATA_VENCIMENTO_ORIGINAL")));
    DBEditVencimento->setText(dia(valor("DATA_VENCIMENTO")));
    // Null stays blank instead of becoming zero. The Brazilian format is fixed, whatever the
    // computer's locale: 1234.5 shows as "1.234,50".
    const QVariant v = valor("VALOR");
    DBEditValor->setText(
        v.isNull() ? QString()
                   : QLocale(QLocale::Portuguese, QLocale::Brazil).toString(v.toDouble(), 'f', 2));
    DBEditRazaoSocial->setText(valor("RAZAO_SOCIAL_CLIENTE").toString());
    DBEditNomeFantasia->setText(valor("NOME_FANTAZIA_CLIENTE").toString());
    if (achou)
        lblAviso->clear();
    else if (titulo_ <= 0)
        lblAviso->setText(QStringLiteral("Esta linha do retorno não possui título."));
    else
        lblAviso->setText(
            QStringLiteral("Título %1 não encontrado na empresa do retorno.").arg(titulo_));
    lblAviso->setVisible(!achou);
}

}  // namespace cobranca
