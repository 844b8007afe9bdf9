// The skeleton every generator shares, over a small made-up layout.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "frame/mensagem.h"
#include "remessa/gerador.h"
#include "remessa/remessa_teste.h"

using namespace cobranca;

namespace {

QString numeroRegistro(Geracao& g) {
    return QString::number(g.registrosGravados() + 1);
}

const Registro kCabecalho{"cabeçalho",
                          6,
                          {{1, 1, Literal("0")},
                           {2, 4, A("NOME")},
                           {5, 6, PorRegra(numeroRegistro, Montagem::Forma::N)}}};
const Registro kDetalhe{"detalhe",
                        6,
                        {{1, 1, Literal("1")},
                         {2, 4, S("NOME", 3, EmMaiusculas | SemAcentos)},
                         {5, 6, PorRegra(numeroRegistro, Montagem::Forma::N)}}};
const Registro kTrailer{"trailer",
                        6,
                        {{1, 1, Literal("9")},
                         {2, 4, Z("NOME", 2)},
                         {5, 6, PorRegra(numeroRegistro, Montagem::Forma::N)}}};

Gerador gerador(QList<int> aceitos) {
    return {aceitos,
            "Layout \"CNAB240\" não disponível para o Banco Teste.",
            "Layout não disponível para o Banco Teste.",
            &TF_ArquivoRemessaDetalhe::qryRemessaCNAB400,
            "qryRemessaCNAB400",
            [](Geracao& g) { g.escreve(kCabecalho); },
            [](Geracao& g) { g.escreve(kDetalhe); },
            [](Geracao& g) { g.escreve(kTrailer); }};
}

}  // namespace

TEST(Gerador, CabecalhoDetalhesEmOrdemTrailerDaPrimeiraLinha) {
    QTemporaryDir pasta;
    RoteiroMensagens roteiro;
    const QString arquivo = pasta.filePath("r.rem");
    for (const QList<int>& aceitos : {QList<int>{1}, QList<int>{}}) {
        // An empty list: the selector is not read, so 3 passes.
        auto p = teste::pedido({{{"NOME", "ação"}}, {{"NOME", "b"}}, {{"NOME", "Übermuth"}}},
                               arquivo, aceitos.isEmpty() ? 3 : 1);
        GeraRemessa(p, gerador(aceitos));
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // The cut comes before the fill; Ü is not in the accent table and stays (byte DC).
        EXPECT_EQ(f.readAll(), QByteArray("0a\xe7\xe3"
                                          "01\r\n"
                                          "1ACA02\r\n"
                                          "1B  03\r\n"
                                          "1\xdc"
                                          "BE04\r\n"
                                          "90a\xe7"
                                          "05\r\n"));
        EXPECT_TRUE(roteiro.caixas().isEmpty());
        EXPECT_EQ(p.qryRemessaCNAB400.atual, 0);
    }
}

TEST(Gerador, SeletorRecusadoTextoDoZeroEDosOutros) {
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath("r.rem");
    for (int seletor : {0, 2, 3}) {
        RoteiroMensagens roteiro;
        auto p = teste::pedido({{{"NOME", "x"}}}, arquivo, seletor);
        GeraRemessa(p, gerador({1}));
        EXPECT_EQ(QFileInfo(arquivo).size(), 0);
        ASSERT_EQ(roteiro.caixas().size(), 1);
        EXPECT_EQ(roteiro.caixas().first().texto,
                  seletor == 0 ? "Layout \"CNAB240\" não disponível para o Banco Teste."
                               : "Layout não disponível para o Banco Teste.");
    }
}
