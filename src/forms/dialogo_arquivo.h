#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

class QFileDialog;

namespace cobranca {

enum class ModoArquivo { Abrir, Salvar };

// What a file dialog asks.
struct PedidoArquivo {
    ModoArquivo modo = ModoArquivo::Abrir;
    QString titulo;
    QString filtro;          // "Excel (*.xls)"
    QString extensaoPadrao;  // given to a name typed without one, when saving
    QString pasta;
    QString nome;  // suggested name
};

// Every file choice of the library: the name chosen, or empty when cancelled. While a
// RoteiroArquivos exists no dialog is shown and the script answers instead.
QString EscolheArquivo(const PedidoArquivo& pedido, QWidget* pai = nullptr);

// Answers the file dialogs from a queue (empty answer: cancel; no answer left: cancel) and
// records what each asked. The default extension is applied as the dialog would.
class RoteiroArquivos {
public:
    RoteiroArquivos();
    ~RoteiroArquivos();
    RoteiroArquivos(const RoteiroArquivos&) = delete;
    RoteiroArquivos& operator=(const RoteiroArquivos&) = delete;

    static RoteiroArquivos* atual();
    void responde(const QString& nome) { respostas_ << nome; }
    const QList<PedidoArquivo>& pedidos() const { return pedidos_; }
    QString atende(const PedidoArquivo& pedido);

private:
    RoteiroArquivos* anterior_;
    QStringList respostas_;
    QList<PedidoArquivo> pedidos_;
};

// The dialog as the clerk sees it: files listed with their size, type and date, each of those
// columns as wide as what it shows.
void AjustaDialogoArquivo(QFileDialog& dialogo);

// The name as a save dialog completes it: the default extension when the name has none.
QString completaExtensao(const QString& nome, const QString& extensaoPadrao);

}  // namespace cobranca
