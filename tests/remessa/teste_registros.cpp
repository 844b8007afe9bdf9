// Every record table of every layout: fields contiguous from position 1, adding up to the
// record's width; and the check itself catches the faults it is there for.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "cobranca/exportacoes.h"
#include "cobranca/remessa.h"
#include "remessa/gerador.h"
#include "remessa/registro.h"

using namespace cobranca;

TEST(Registros, TodosOsLayoutsTemCamposContiguosQueSomamALargura) {
    const auto& layouts = LayoutsRegistrados();
    ASSERT_FALSE(layouts.isEmpty());
    for (const LayoutRegistrado& l : layouts) {
        EXPECT_FALSE(l.registros.isEmpty()) << l.nome.toStdString();
        for (const Registro* r : l.registros) {
            int soma = 0;
            for (const Campo& c : r->campos) soma += c.largura();
            EXPECT_EQ(soma, r->largura) << l.nome.toStdString() << " " << r->nome.toStdString();
            const QStringList problemas = ConfereRegistro(*r);
            EXPECT_TRUE(problemas.isEmpty())
                << l.nome.toStdString() << ": " << problemas.join("; ").toStdString();
        }
    }
}

TEST(Registros, CadaLayoutRegistradoEUmaExportacao) {
    for (const LayoutRegistrado& l : LayoutsRegistrados()) {
        const std::string nome = l.nome.toStdString();
        EXPECT_NE(std::find(kLayoutsRemessa.begin(), kLayoutsRemessa.end(), nome),
                  kLayoutsRemessa.end())
            << nome;
        const std::string simbolo = std::string(kPrefixoGerador) + nome;
        EXPECT_NE(dlsym(RTLD_DEFAULT, simbolo.c_str()), nullptr) << simbolo;
    }
}

TEST(Registros, AConferenciaApontaCadaFalha) {
    struct Caso {
        const char* nome;
        Registro registro;
        QStringList trechos;  // one per problem expected
    };
    const Caso casos[] = {
        {"certo", {"r", 5, {{1, 1, Literal("1")}, {2, 5, N("X")}}}, {}},
        {"buraco", {"r", 5, {{1, 1, Literal("1")}, {3, 5, N("X")}}}, {"posições 2 a 2 sem campo"}},
        {"sobreposição", {"r", 5, {{1, 2, A("Y")}, {2, 5, N("X")}}}, {"sobrepõe"}},
        {"não começa em 1", {"r", 5, {{2, 5, N("X")}}}, {"posições 1 a 1 sem campo"}},
        {"curto", {"r", 6, {{1, 1, Literal("1")}, {2, 5, N("X")}}}, {"até a posição 5"}},
        {"longo", {"r", 4, {{1, 1, Literal("1")}, {2, 5, N("X")}}}, {"até a posição 5"}},
        {"constante maior", {"r", 2, {{1, 2, Literal("123")}}}, {"constante '123'"}},
        {"constante A que não cabe", {"r", 2, {{1, 2, LiteralA("ABC")}}}, {"não cabe"}},
        {"coluna sem nome", {"r", 2, {{1, 2, N("")}}}, {"sem nome de coluna"}},
        {"regra nula", {"r", 2, {{1, 2, PorRegra(nullptr)}}}, {"sem regra"}},
        {"invertido",
         {"r", 3, {{1, 1, Literal("1")}, {3, 2, N("X")}, {2, 3, N("Y")}}},
         {"termina antes de começar", "posições 2 a 2 sem campo", "sobrepõe"}},
        {"vazio", {"r", 3, {}}, {"sem campos"}},
    };
    for (const Caso& c : casos) {
        const QStringList p = ConfereRegistro(c.registro);
        EXPECT_EQ(p.size(), c.trechos.size()) << c.nome << ": " << p.join("; ").toStdString();
        for (const QString& t : c.trechos)
            EXPECT_TRUE(p.join("; ").contains(t)) << c.nome << ": " << p.join("; ").toStdString();
    }
}

TEST(Registros, DerivarTrocaOsCamposCobertos) {
    const Registro base{
        "base", 10, {{1, 1, Literal("1")}, {2, 4, N("A")}, {5, 7, N("B")}, {8, 10, N("C")}}};
    const Registro r = base.com("derivado", {{2, 7, A("NOVO")}});
    ASSERT_EQ(r.campos.size(), 3);
    EXPECT_EQ(r.campos[1].de, 2);
    EXPECT_EQ(r.campos[1].ate, 7);
    EXPECT_EQ(r.campos[1].montagem.texto, "NOVO");
    EXPECT_TRUE(ConfereRegistro(r).isEmpty());
    // A field given as its pieces: each piece takes the place of the whole field.
    const Registro partes = base.com("partes", {{5, 5, Literal("X")}, {6, 7, Brancos()}});
    ASSERT_EQ(partes.campos.size(), 5);
    EXPECT_EQ(partes.campos[2].de, 5);
    EXPECT_EQ(partes.campos[3].de, 6);
    EXPECT_TRUE(ConfereRegistro(partes).isEmpty());
    // A piece alone leaves the rest of the field it cut uncovered, and the check says so.
    EXPECT_FALSE(ConfereRegistro(base.com("metade", {{5, 5, Literal("X")}})).isEmpty());
    const Registro m = base.mais("mais", 12, {{11, 12, Zeros()}});
    EXPECT_EQ(m.campos.size(), 5);
    EXPECT_TRUE(ConfereRegistro(m).isEmpty());
}

// Every column a layout writes as it reads it is in the titles vocabulary, and a value the
// host's check lets through never lengthens a record: a field that fills without cutting either
// cuts the value first or is at least as wide as the column allows. Free text is always cut;
// a code of digits is blank-filled only where it already has the field's width; a column read
// as a number is never written as it comes.
TEST(Registros, ColunasDosLayoutsEstaoNoVocabularioDosTitulos) {
    using F = Montagem::Forma;
    for (const LayoutRegistrado& l : LayoutsRegistrados()) {
        // The legacy layouts read datasets of their own, with their own column names.
        if (l.gerador->nomeDados != QLatin1String("qryRemessaCNAB400")) continue;
        for (const Registro* r : l.registros) {
            for (const Campo& c : r->campos) {
                const Montagem& m = c.montagem;
                if (m.origem != Montagem::Origem::Coluna) continue;
                const std::string onde = l.nome.toStdString() + " " + r->nome.toStdString() + " " +
                                         m.texto.toStdString();
                const ColunaTitulo* v = ColunaDoTitulo(m.texto);
                ASSERT_NE(v, nullptr) << onde;
                EXPECT_NE(v->tipo, TipoColunaTitulo::Inteiro) << onde;
                EXPECT_NE(v->tipo, TipoColunaTitulo::Decimal) << onde;
                const bool corta = m.forma == F::N || m.forma == F::A ||
                                   (m.primeiros > 0 && m.primeiros <= c.largura()) ||
                                   (m.ultimos > 0 && m.ultimos <= c.largura());
                const bool texto = v->tipo == TipoColunaTitulo::Texto;
                if (!corta) {
                    EXPECT_FALSE(texto) << onde << ": texto sem corte";
                    EXPECT_LE(v->largura, c.largura()) << onde;
                }
                if (!texto && (m.forma == F::A || m.forma == F::S)) {
                    EXPECT_EQ(v->largura, c.largura()) << onde;
                }
            }
        }
    }
}
