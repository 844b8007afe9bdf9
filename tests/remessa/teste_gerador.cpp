// The skeleton every generator shares, over a small made-up layout.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "frame/mensagem.h"
#include "remessa/gerador.h"
#include "remessa/remessa_teste.h"

using namespace cobranca;
using namespace Qt::Literals::StringLiterals;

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
        // The cut comes before the fill; Ü loses its diaeresis like any accent.
        EXPECT_EQ(f.readAll(), QByteArray("0a\xe7\xe3"
                                          "01\r\n"
                                          "1ACA02\r\n"
                                          "1B  03\r\n"
                                          "1UBE04\r\n"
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

// A file far longer than what is gathered before a write: every record in its place, in
// order; a refusal after much was written still leaves the file empty.
TEST(Gerador, ArquivoLongoInteiroERecusaDepoisDeGravarEsvazia) {
    const Registro registro{"detalhe", 8, {{1, 1, Literal("1")}, {2, 8, N("NUMERO")}}};
    Gerador g = gerador({1});
    g.detalhe = [&](Geracao& x) { x.escreve(registro); };
    constexpr int kLinhas = 60000;  // about 600 KB of records
    QList<QVariantMap> linhas;
    for (int i = 1; i <= kLinhas; ++i)
        linhas.append({{"NOME", "abc"}, {"NUMERO", QString::number(i)}});
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath("r.rem");
    {
        RoteiroMensagens roteiro;
        auto p = teste::pedido(linhas, arquivo);
        GeraRemessa(p, g);
        EXPECT_TRUE(roteiro.caixas().isEmpty());
        const QList<QByteArray> r = teste::registros(arquivo);
        ASSERT_EQ(r.size(), kLinhas + 2);
        EXPECT_EQ(r.first(), "0abc01");
        for (int i = 1; i <= kLinhas; ++i)
            ASSERT_EQ(r[i], "1" + QByteArray::number(i).rightJustified(7, '0')) << i;
        EXPECT_EQ(r.last(), "90ab" + QByteArray::number(kLinhas + 2).left(2));
    }
    {
        RoteiroMensagens roteiro;
        linhas[kLinhas - 10]["NUMERO"] = "12x";
        auto p = teste::pedido(linhas, arquivo);
        GeraRemessa(p, g);
        EXPECT_EQ(QFileInfo(arquivo).size(), 0);
        ASSERT_EQ(roteiro.caixas().size(), 1);
        EXPECT_TRUE(roteiro.caixas().first().texto.startsWith("'12x' não é um número válido"))
            << roteiro.caixas().first().texto.toStdString();
    }
}

// Whatever the form of the field, a control character in a value becomes a space, one for
// one: a record stays one line of its width.
TEST(Gerador, ControlesViramEspacoEmTodaForma) {
    const Registro registro{"detalhe",
                            36,
                            {{1, 1, Literal("1")},
                             {2, 11, A("TEXTO", EmMaiusculas | SemAcentos)},
                             {12, 21, S("TEXTO", 10)},
                             {22, 31, ComoVem("EXATO")},
                             {32, 36, N("NUMERO")}}};
    Gerador g = gerador({1});
    g.cabecalho = [](Geracao&) {};
    g.trailer = [](Geracao&) {};
    g.detalhe = [&](Geracao& x) { x.escreve(registro); };
    struct Caso {
        QString texto, exato, numero;
        QByteArray registro;  // positions 1-36
    };
    const Caso casos[] = {
        {u"Ana\r\nMaria"_s, u"ab\tcd\x01" "efgh"_s, u"\t12\n"_s,
         "1ANA  MARIAAna  Mariaab cd efgh00012"},
        {u"Lingüiça\x7f"_s, u"\u0085123456789"_s, u"\u009f7"_s,
         "1LINGUICA  Ling\xfci\xe7" "a   12345678900007"},
        {u"\x1b\x1b"_s, QString(10, QChar(0x1f)), u"5"_s, "1" + QByteArray(30, ' ') + "00005"},
    };
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath("r.rem");
    for (const Caso& c : casos) {
        auto p = teste::pedido({{{"TEXTO", c.texto}, {"EXATO", c.exato}, {"NUMERO", c.numero}}},
                               arquivo);
        GeraRemessa(p, g);
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), c.registro + "\r\n") << c.texto.toStdString();
    }
}

// Rows pulled from a source, one at a time: the same file as the rows held, the trailer still
// from the first row, one walk of the source; a second walk has the source start over.
TEST(Gerador, LinhasDeUmaFonteComoAsGuardadas) {
    QTemporaryDir pasta;
    RoteiroMensagens roteiro;
    const QList<QVariantMap> linhas{{{"NOME", "ação"}}, {{"NOME", "b"}}, {{"NOME", "Übermuth"}}};
    auto conteudo = [](const QString& arquivo) {
        QFile f(arquivo);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    for (qsizetype quantas : {3, 1, 0}) {
        SCOPED_TRACE(quantas);
        auto guardadas = teste::pedido(linhas.mid(0, quantas), pasta.filePath("guardadas.rem"));
        guardadas.qryRemessaCNAB400.colunas = {"NOME"};
        GeraRemessa(guardadas, gerador({1}));
        const QByteArray esperado = conteudo(guardadas.NomeArquivo);
        ASSERT_EQ(esperado.count('\n'), quantas + 2);

        auto p = teste::pedido({}, pasta.filePath("fonte.rem"));
        TabelaMemoria& t = p.qryRemessaCNAB400;
        t.colunas = {"NOME"};
        qsizetype proxima = 0, chamadas = 0, recomecos = 0, maisLonga = 0;
        t.fonte = [&](QVariantList& linha) {
            ++chamadas;
            if (proxima >= quantas) return false;
            linha = {linhas[proxima++].value("NOME")};
            return true;
        };
        t.reinicia = [&] {
            ++recomecos;
            proxima = 0;
        };
        qsizetype ultimoFeito = -1, ultimoTotal = 0;
        p.progresso = [&](qsizetype feitos, qsizetype total) {
            ultimoFeito = feitos;
            ultimoTotal = total;
            maisLonga = std::max(maisLonga, t.linhas.size());
        };
        GeraRemessa(p, gerador({1}));
        EXPECT_EQ(conteudo(p.NomeArquivo), esperado);
        // The trailer takes the first row's name, though the last one read was another.
        if (quantas == 3) {
            EXPECT_TRUE(esperado.endsWith("90a\xe7" "05\r\n"));
        }
        EXPECT_EQ(chamadas, quantas + 1);  // each row once, then the end
        EXPECT_EQ(recomecos, 0);
        EXPECT_EQ(maisLonga, 0);  // nothing held
        EXPECT_EQ(ultimoFeito, quantas);
        EXPECT_EQ(ultimoTotal, quantas);
        EXPECT_EQ(t.quantidade(), quantas);
        EXPECT_EQ(t.atual, 0);

        // A second walk over the same dataset reads the source again, from its top.
        if (quantas == 3) {
            GeraRemessa(p, gerador({1}));
            EXPECT_EQ(conteudo(p.NomeArquivo), esperado);
            EXPECT_EQ(recomecos, 1);
        }
    }
    EXPECT_TRUE(roteiro.caixas().isEmpty());
}
