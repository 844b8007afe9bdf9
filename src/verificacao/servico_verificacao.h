#pragma once

#include <QObject>
#include <QVariantMap>

namespace cobranca {

// What the host program asks of the file checker; needs no session.
class ServicoVerificacao : public QObject {
    Q_OBJECT
  public:
    explicit ServicoVerificacao(QObject* pai);

    // {arquivo, layout (optional: a layout or export name), sentido (optional: "remessa" or
    // "retorno"; by default the one the file shows)} ->
    // {identificacao, layout, exportacao, sentido, achados, graves}; a file that cannot be
    // read comes back as {"ilegivel": reason}, an unknown layout as {"layoutDesconhecido": ...}.
    Q_INVOKABLE QVariantMap verificaArquivo(const QVariantMap& argumentos);
    // A remittance just written: {layout, arquivo} -> {recusada, graves, avisos} (texts). A
    // file whose records break their widths, order or counts is refused and removed.
    Q_INVOKABLE QVariantMap confereRemessa(const QVariantMap& argumentos);
};

}  // namespace cobranca
