// cobranca janela: the return registry window, opened through Ex_F_ArquivoRetorno as the ERP does.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <iostream>

#include "cobranca/exportacoes.h"
#include "host.h"

namespace host {

namespace {

bool semTela() {
    const QString plataforma = QGuiApplication::platformName();
    return plataforma == QLatin1String("offscreen") || plataforma == QLatin1String("minimal");
}

// The library's registry window once it is up: the modal one, or the top-level one it opened.
QWidget* janelaAberta() {
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == QLatin1String("F_ArquivoRetorno")) return w;
    return nullptr;
}

int janela(Contexto& ctx) {
    // --foto=ARQUIVO.png, or --foto ARQUIVO.png
    QString foto = ctx.opcao("foto");
    if (ctx.tem("foto") && foto.isEmpty()) foto = ctx.posicionais().value(0);
    if (ctx.tem("foto") && foto.isEmpty()) throw Falha("informe o arquivo: --foto ARQUIVO.png");
    const bool modal = !ctx.tem("nao-modal");
    if (foto.isEmpty() && semTela())
        throw Falha(
            "a janela precisa de uma tela: defina DISPLAY ou WAYLAND_DISPLAY, ou use "
            "--foto ARQUIVO.png");
    ctx.conecta();
    auto abre = reinterpret_cast<cobranca::FnExFArquivoRetorno>(ctx.simbolo("Ex_F_ArquivoRetorno"));
    if (!abre) throw Falha("a biblioteca não tem Ex_F_ArquivoRetorno");

    // --foto: the window is drawn into a PNG file as soon as it is up, then closed.
    bool fotografada = false;
    QTimer relogio;
    if (!foto.isEmpty()) {
        relogio.setInterval(50);
        QObject::connect(&relogio, &QTimer::timeout, [&] {
            QPointer<QWidget> w = janelaAberta();
            if (!w) return;
            relogio.stop();
            QApplication::processEvents();
            if (!w) return;
            const QString destino = QFileInfo(foto).absoluteFilePath();
            QDir().mkpath(QFileInfo(destino).absolutePath());
            fotografada = w->grab().save(destino, "PNG");
            std::cout << (fotografada ? "Janela gravada em " : "Não foi possível gravar ")
                      << QDir::toNativeSeparators(destino).toStdString() << "\n";
            w->close();
        });
        relogio.start();
    }
    try {
        abre(nullptr, modal);
    } catch (const std::exception& e) {
        throw Falha(e.what());
    }
    if (!modal && janelaAberta()) {
        // Not modal: the window lives in this program's event loop until it is closed.
        QApplication::setQuitOnLastWindowClosed(true);
        QApplication::exec();
    }
    if (!foto.isEmpty() && !fotografada) throw Falha("a janela de retornos não foi aberta");
    return 0;
}

Registro r1({"janela",
             "janela [--nao-modal] [--foto ARQUIVO.png]    abre a janela de arquivos de retorno",
             janela,
             "  --nao-modal           abre a janela sem esperar que seja fechada\n"
             "  --foto ARQUIVO.png    desenha a janela num PNG em vez de mostrá-la (sem tela)\n"
             "Abre a janela pela exportação Ex_F_ArquivoRetorno, como o ERP; precisa de uma tela "
             "(DISPLAY) quando não há --foto."});

}  // namespace

}  // namespace host
