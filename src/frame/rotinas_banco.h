#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace cobranca {

// One value by key. tabela, coluna, chaveColuna and condicao come from code only; the key,
// which may come from a user, is bound. The value comes back as text, or null without a row.
QVariant ConsultaValor(const QString& tabela, const QString& coluna, const QString& chaveColuna,
                       const QVariant& chave, const QString& condicao = QString());
QVariant ValorConfiguracao(const QString& coluna);
QVariant EmpresaAtual();
// The companies the users of this database may work with (CODIGO_EMPRESA, RAZAO_SOCIAL): the
// ones the windows offer and the only ones a host may choose.
QString SqlEmpresasPermitidas();
double ProximoSequencial(const QString& sequencia);
QDateTime DataHoraServidor();
void LimpaClausulaIn(int chave);
void InsereClausulaIn(int chave, const QVariant& valor);
QString SubstituiTexto(const QString& texto, const QString& procurado, const QString& novo);

// A value as the host's text conventions show it: decimal comma, dates dd/mm/yyyy.
QString valorComoTexto(const QVariant& valor);

}  // namespace cobranca
