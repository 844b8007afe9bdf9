#pragma once
// A window rendered headless into <build>/screens/<nome>.png, as the windows' tests keep their
// screenshots; the test's target defines COBRANCA_BUILD_DIR.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QSet>
#include <QWidget>

namespace teste {

inline void fotografa(QWidget& w, const QString& nome) {
    QApplication::processEvents();
    const QPixmap foto = w.grab();
    ASSERT_FALSE(foto.isNull()) << nome.toStdString();
    // A blank picture is no picture of the window.
    const QImage imagem = foto.toImage();
    QSet<QRgb> cores;
    for (int y = 0; y < imagem.height(); y += 5)
        for (int x = 0; x < imagem.width(); x += 5) cores.insert(imagem.pixel(x, y));
    EXPECT_GT(cores.size(), 8) << nome.toStdString();
    const QString pasta = QStringLiteral(COBRANCA_BUILD_DIR) + "/screens";
    ASSERT_TRUE(QDir().mkpath(pasta));
    EXPECT_TRUE(foto.save(pasta + "/" + nome + ".png", "PNG")) << nome.toStdString();
}

}  // namespace teste
