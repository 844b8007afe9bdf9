#pragma once

#include <QObject>
#include <QVariantMap>

namespace cobranca {

// The return commands of the host program (cobranca retorno ...), through the meta-object:
// a return registered, a file imported into it without a display, its lines listed.
class ServicoRetorno : public QObject {
    Q_OBJECT
  public:
    explicit ServicoRetorno(QObject* pai);

    // banco, conta (account number, 0: none) -> retorno
    Q_INVOKABLE QVariantMap retornoNovo(const QVariantMap& argumentos);
    // retorno, arquivo, layout (-1: the account's), sobrepor -> importado, linhas, descartadas
    Q_INVOKABLE QVariantMap retornoImportar(const QVariantMap& argumentos);
    // retorno -> colunas, linhas (the rows of KORVA_FIN.ARQUIVO_RETORNO, in line order)
    Q_INVOKABLE QVariantMap retornoLinhas(const QVariantMap& argumentos);

  Q_SIGNALS:
    void progresso(int posicao, int maximo);
};

}  // namespace cobranca
