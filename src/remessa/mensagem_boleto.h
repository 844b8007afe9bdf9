#pragma once

#include <QString>
#include <QStringList>

// The boleto text a bank prints for a title: its bank's template (KORVA_FIN.BANCO) with the
// title's invoice, order, customer and agent, and the rebate, put in its placeholders.
namespace cobranca {

// The text as the template gives it, line breaks included. A database failure raises
// RemessaRecusada: a remittance whose boletos lose their text is not written. Without a
// session (no database at all) the template is empty.
QString MensagemBoleto(int codigoBanco, qint64 chaveTitulo, double abatimentoCentavos);

// The rebate sentence: empty for no rebate; the amount, in cents, written in reais.
QString TextoAbatimento(double abatimentoCentavos);

// The message as fixed-width text: control characters (line breaks included) become blanks
// first, then the text is cut or blank-filled to largura.
QString MensagemCorrida(const QString& mensagem, int largura);

// Word wrap by characters: line breaks start a line, a line breaks at the last blank that
// keeps it within largura (a longer word is cut), lines blank after trimming are dropped.
QStringList QuebraLinhas(const QString& mensagem, int largura);

}  // namespace cobranca
