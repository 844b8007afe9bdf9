#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "comum/banco_teste.h"
#include "frame/consulta.h"
#include "frame/global_library.h"
#include "frame/quadro.h"
#include "frame/rotinas_banco.h"

using namespace cobranca;

class Sessao : public teste::BancoTeste {
protected:
    void conectaCom(const QByteArray& texto) { conectaSessao(QString::fromLatin1(texto)); }
};

TEST_P(Sessao, EmpresaPadraoDoTextoDeConexao) {
    struct Caso {
        QString texto;
        int empresa;
    };
    const Caso casos[] = {
        {"DEFAULT COMPANY=7", 7},
        {"", 0},                    // key missing
        {"DEFAULT COMPANY=abc", 0}, // not a number
        {"DEFAULT COMPANY=", 0},
    };
    for (const auto& c : casos) {
        conectaSessao("SERVER NAME=" + servidor + "\n" + c.texto + "\n");
        EXPECT_EQ(EmpresaAtual().toInt(), c.empresa) << c.texto.toStdString();
        EXPECT_EQ(TGlobal_Library::instancia()->parametro("DEFAULT COMPANY"),
                  c.texto.section('=', 1));
    }
}

TEST_P(Sessao, SetEmpresaMudaAEmpresaMasNaoOParametro) {
    conectaSessao("SERVER NAME=" + servidor + "\r\nDEFAULT COMPANY=3\r\n");
    TGlobal_Library::instancia()->SetEmpresa(12);
    EXPECT_EQ(EmpresaAtual().toInt(), 12);
    EXPECT_EQ(TGlobal_Library::instancia()->parametro("DEFAULT COMPANY"), "3");
    // A new connection starts again from the connection text's company.
    conectaSessao("SERVER NAME=" + servidor + "\r\nDEFAULT COMPANY=3\r\n");
    EXPECT_EQ(EmpresaAtual().toInt(), 3);
}

TEST_P(Sessao, FalhaDeConexaoFechaAConexaoEDizOQueFalhou) {
    QTemporaryDir vazia;
    const QString destinos[] = {
        vazia.path(),                           // a folder without the database
        vazia.path() + "/nao-existe",           // no folder at all
        "postgresql://ninguem:segredo-123@127.0.0.1:1/nada",  // nothing listens there
    };
    for (const QString& destino : destinos) {
        try {
            conectaSessao("SERVER NAME=" + destino + "\nPASSWORD=outro-segredo\n");
            ADD_FAILURE() << "conectou em " << destino.toStdString();
        } catch (const std::exception& e) {
            const std::string mensagem = e.what();
            EXPECT_FALSE(mensagem.empty());
            EXPECT_EQ(mensagem.find("segredo"), std::string::npos) << mensagem;
        }
        EXPECT_FALSE(TGlobal_Library::instancia()->conectado());
    }
}

INSTANCIA_BACKENDS(Sessao);
