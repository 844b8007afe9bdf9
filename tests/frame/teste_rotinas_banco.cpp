#include <gtest/gtest.h>

#include <QDate>

#include "comum/banco_teste.h"
#include "frame/consulta.h"
#include "frame/global_library.h"
#include "frame/rotinas_banco.h"

using namespace cobranca;

class RotinasBanco : public teste::BancoTeste {};

TEST_P(RotinasBanco, ConsultaValorDevolveTextoOuNulo) {
    executa("INSERT INTO KORVA.CONFIG_KORVA (EMPRESA_PADRAO, GERA_LOG_ALTERACAO) VALUES (42, 'S')");
    const QVariant numero = ConsultaValor("KORVA.CONFIG_KORVA", "EMPRESA_PADRAO", "GERA_LOG_ALTERACAO", "S");
    EXPECT_EQ(numero.metaType().id(), QMetaType::QString);
    EXPECT_EQ(numero.toString(), "42");

    const QVariant ausente = ConsultaValor("KORVA.CONFIG_KORVA", "EMPRESA_PADRAO", "GERA_LOG_ALTERACAO", "N");
    EXPECT_TRUE(ausente.isNull());
    EXPECT_FALSE(ausente.isValid());

    // The key is bound: a quote in it is just a value that matches nothing.
    EXPECT_TRUE(ConsultaValor("KORVA.CONFIG_KORVA", "EMPRESA_PADRAO", "GERA_LOG_ALTERACAO",
                              "S' OR '1'='1").isNull());
    // The extra condition is ANDed.
    EXPECT_TRUE(ConsultaValor("KORVA.CONFIG_KORVA", "EMPRESA_PADRAO", "GERA_LOG_ALTERACAO", "S",
                              "EMPRESA_PADRAO > 100").isNull());
}

TEST_P(RotinasBanco, ValorConfiguracao) {
    EXPECT_TRUE(ValorConfiguracao("GERA_LOG_ALTERACAO").isNull());
    executa("INSERT INTO KORVA.CONFIG_KORVA (EMPRESA_PADRAO, GERA_LOG_ALTERACAO) VALUES (5, 'S')");
    EXPECT_EQ(ValorConfiguracao("GERA_LOG_ALTERACAO").toString(), "S");
    EXPECT_EQ(ValorConfiguracao("EMPRESA_PADRAO").toInt(), 5);
}

TEST_P(RotinasBanco, ProximoSequencial) {
    EXPECT_EQ(ProximoSequencial("KORVA_FIN.SQ_ARQUIVO_RETORNO"), 1.0);
    EXPECT_EQ(ProximoSequencial("  KORVA_FIN.SQ_ARQUIVO_RETORNO "), 2.0);
    struct Caso {
        QString nome;
        std::string mensagem;
    };
    const Caso casos[] = {
        {"  KORVA_FIN.SQ_NAO_EXISTE  ", "Sequence KORVA_FIN.SQ_NAO_EXISTE não existe!"},
        {"SQ_SEM_ESQUEMA", "Sequence SQ_SEM_ESQUEMA não existe!"},
        {"X; DROP TABLE KORVA.CONFIG_KORVA", "Sequence X; DROP TABLE KORVA.CONFIG_KORVA não existe!"},
    };
    for (const auto& c : casos) {
        try {
            ProximoSequencial(c.nome);
            ADD_FAILURE() << c.mensagem;
        } catch (const std::exception& e) {
            EXPECT_EQ(std::string(e.what()), c.mensagem);
        }
    }
    EXPECT_TRUE(ValorConfiguracao("EMPRESA_PADRAO").isNull());  // table still there
}

TEST_P(RotinasBanco, InsereClausulaInEscolheAColunaPeloTipo) {
    struct Caso {
        QVariant valor;
        const char* coluna;  // nullptr: refused
    };
    const Caso casos[] = {
        {QVariant(static_cast<short>(3)), "NUMERO"},
        {QVariant(7), "NUMERO"},
        {QVariant(2.5), "NUMERO"},
        {QVariant(static_cast<float>(1.5)), "NUMERO"},
        {QVariant(static_cast<uchar>(9)), "NUMERO"},
        {QVariant(QDate(2026, 12, 15)), "DATA"},
        {QVariant(QString("abc")), "CARACTER"},
        {QVariant(QByteArray("xyz")), "CARACTER"},
        {QVariant(true), nullptr},
        {QVariant(static_cast<qlonglong>(1)), nullptr},
        {QVariant(), nullptr},
    };
    for (const auto& c : casos) {
        LimpaClausulaIn(1);
        if (!c.coluna) {
            try {
                InsereClausulaIn(1, c.valor);
                ADD_FAILURE() << c.valor.typeName();
            } catch (const std::exception& e) {
                EXPECT_STREQ(e.what(), "Tipo de dado inválido!");
            }
            EXPECT_TRUE(Consulta("SELECT COUNT(*) FROM KORVA.CLAUSULA_IN").valorUnico().toInt() == 0);
            continue;
        }
        InsereClausulaIn(1, c.valor);
        Consulta q(QString("SELECT COUNT(*) FROM KORVA.CLAUSULA_IN WHERE CHAVE = 1 AND %1 IS NOT NULL")
                       .arg(c.coluna));
        EXPECT_EQ(q.valorUnico().toInt(), 1) << c.valor.typeName() << " -> " << c.coluna;
    }
    LimpaClausulaIn(1);
    InsereClausulaIn(1, QVariant(QDate(2026, 12, 15)));
    EXPECT_EQ(Consulta("SELECT DATA FROM KORVA.CLAUSULA_IN WHERE CHAVE = 1").valorUnico().toDateTime(),
              QDateTime(QDate(2026, 12, 15), QTime(0, 0)));
}

TEST_P(RotinasBanco, ListaDeChavesEhPrivadaDeCadaSessao) {
    InsereClausulaIn(1, 10);
    InsereClausulaIn(1, 11);
    InsereClausulaIn(22, 12);
    // A second session on the same database (another clerk) sees nothing of ours.
    QSqlDatabase outra = teste::conexaoDireta(servidor);
    {
        Consulta q(outra, "SELECT COUNT(*) FROM KORVA.CLAUSULA_IN_DADOS");
        EXPECT_EQ(q.valorUnico().toInt(), 3);
    }
    outra.close();
    // Reconnecting starts a new session with an empty list.
    TGlobal_Library::instancia()->conecta(servidor, "", "", "1");
    EXPECT_EQ(Consulta("SELECT COUNT(*) FROM KORVA.CLAUSULA_IN").valorUnico().toInt(), 0);
    InsereClausulaIn(1, 5);
    LimpaClausulaIn(1);
    EXPECT_EQ(Consulta("SELECT COUNT(*) FROM KORVA.CLAUSULA_IN_DADOS").valorUnico().toInt(), 3);
}

TEST_P(RotinasBanco, DataHoraServidorEEmpresa) {
    const QDateTime agora = QDateTime::currentDateTime();
    const QDateTime servidorAgora = DataHoraServidor();
    EXPECT_LT(qAbs(servidorAgora.secsTo(agora)), 120);
    EXPECT_EQ(EmpresaAtual().toInt(), 1);
}

INSTANCIA_BACKENDS(RotinasBanco);

TEST(SubstituiTexto, SubstituiSemReexaminar) {
    struct Caso {
        const char *texto, *procurado, *novo, *esperado;
    };
    const Caso casos[] = {
        {"aaa", "a", "aa", "aaaaaa"},
        {"abcabc", "bc", "", "aa"},
        {"abc", "", "x", "abc"},
        {"", "a", "b", ""},
        {"a.b.c", ".", "..", "a..b..c"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(SubstituiTexto(c.texto, c.procurado, c.novo), QString(c.esperado)) << c.texto;
}
