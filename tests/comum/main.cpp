/*
 * Runs the tests inside a Qt application, offscreen unless a platform is already set, and frees
 * their databases while that application still exists.
 */
#include <gtest/gtest.h>

#include <QApplication>

#include "comum/banco_teste.h"
#include "frame/quadro.h"

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    cobranca::aoCriarAplicacao();
    ::testing::InitGoogleTest(&argc, argv);
    const int resultado = RUN_ALL_TESTS();
    teste::liberaBancos();
    cobranca::aoLiberar();
    return resultado;
}
