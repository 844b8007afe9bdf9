#pragma once

#include <QString>
#include <QVariantMap>

namespace cobranca {

// One row of the audit log (korva.log_korva) when the configuration has it switched on
// (ATIVA_LOG_AUDITORIA = 0). The three texts are stored cut to 50 characters. False when the
// audit is off or the row could not be written: the audit never stops what it records.
bool GravaLogAuditoria(const QString& janela, const QString& acao, const QString& texto);

// The titles a line of a return may be booked against: of the return's company, at its bank
// (or with the bank as correspondent), still open. Columns are the search dialog's captions;
// the first is the key. Parameters: ParametrosTitulosRetorno.
QString SqlTitulosRetorno();
QVariantMap ParametrosTitulosRetorno(int empresa, int banco);
// Whether a key is one of those titles.
bool TituloDoRetorno(qint64 titulo, int empresa, int banco);

// The remark of a line whose title was chosen in the window (it may be chosen again).
inline const QString kObsTituloCorrigido = QStringLiteral("Título informado na correção.");

// The audit text of a title change of a return line.
QString TextoAuditoriaTitulo(const QString& arquivo, const QVariant& linha, const QVariant& antiga,
                             const QVariant& nova);

}  // namespace cobranca
