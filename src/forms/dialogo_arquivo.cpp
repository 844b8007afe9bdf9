/*
 * Asks for a file name, either through a Qt dialog or, while a script object exists, from its
 * queue of answers. Both ways use the same request and return an empty name for a cancel, so
 * callers need not know which one answered.
 */
#include "forms/dialogo_arquivo.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QTreeView>

namespace cobranca {

namespace {
RoteiroArquivos* g_roteiro = nullptr;
}

QString completaExtensao(const QString& nome, const QString& extensaoPadrao) {
    // An empty name stays empty, so a cancel is not turned into a file. With "xls", "lista"
    // becomes "lista.xls" and "lista.txt" stays as it is.
    if (nome.isEmpty() || extensaoPadrao.isEmpty() || !QFileInfo(nome).suffix().isEmpty())
        return nome;
    return nome + "." + extensaoPadrao;
}

// Scripts nest: each one remembers the script it replaced and its destructor puts that one back,
// so they must be destroyed in reverse order of creation.
RoteiroArquivos::RoteiroArquivos() : anterior_(g_roteiro) {
    g_roteiro = this;
}

RoteiroArquivos::~RoteiroArquivos() {
    g_roteiro = anterior_;
}

RoteiroArquivos* RoteiroArquivos::atual() {
    return g_roteiro;
}

QString RoteiroArquivos::atende(const PedidoArquivo& pedido) {
    // The request is recorded even when no answer is left.
    pedidos_ << pedido;
    const QString nome = respostas_.isEmpty() ? QString() : respostas_.takeFirst();
    return pedido.modo == ModoArquivo::Salvar ? completaExtensao(nome, pedido.extensaoPadrao)
                                              : nome;
}

void AjustaDialogoArquivo(QFileDialog& dialogo) {
    // A desktop's own dialog has none of these widgets: nothing to do then.
    dialogo.setViewMode(QFileDialog::Detail);
    if (auto* arvore = dialogo.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* cab = arvore->header();
        cab->setStretchLastSection(false);
        // The name column takes the width the others leave.
        cab->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int c = 1; c < cab->count(); ++c)
            cab->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    }
    dialogo.resize(std::max(dialogo.width(), 760), std::max(dialogo.height(), 440));
}

QString EscolheArquivo(const PedidoArquivo& pedido, QWidget* pai) {
    // A script answers before any dialog is built.
    if (g_roteiro) return g_roteiro->atende(pedido);
    QFileDialog dialogo(pai, pedido.titulo, pedido.pasta, pedido.filtro);
    const bool salvar = pedido.modo == ModoArquivo::Salvar;
    dialogo.setAcceptMode(salvar ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialogo.setFileMode(salvar ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The callers ask about replacing a file themselves.
    dialogo.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (!pedido.extensaoPadrao.isEmpty()) dialogo.setDefaultSuffix(pedido.extensaoPadrao);
    if (!pedido.nome.isEmpty()) dialogo.selectFile(pedido.nome);
    AjustaDialogoArquivo(dialogo);
    if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty()) return {};
    return dialogo.selectedFiles().first();
}

}  // namespace cobranca
