// Numeric options and the company of a command: parsed whole and checked before anything is
// done, so that no text or wrapped number reaches the database.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "host/host_teste.h"

namespace {

using teste::Execucao;

class HostOpcoes : public teste::HostBanco {
  protected:
    qlonglong retornos() { return numero("SELECT COUNT(*) FROM KORVA_FIN.RETORNO"); }
};

// A malformed number is a usage error (exit 2) that names the option; nothing is registered.
TEST_P(HostOpcoes, NumeroMalFormadoEErroDeUso) {
    const QStringList novo{"retorno", "novo", "--banco", "237", "--conta", "12345"};
    const QStringList remessa{"remessa", "--layout", "bradesco", "--titles", "t.csv", "--out",
                              "r.rem"};
    struct Caso {
        QStringList argumentos;
        const char* opcao;
    };
    const Caso casos[] = {
        {novo + QStringList{"--empresa", "abc"}, "--empresa"},
        {novo + QStringList{"--empresa", "1';--"}, "--empresa"},
        {novo + QStringList{"--empresa", "-1"}, "--empresa"},
        {novo + QStringList{"--empresa", "0"}, "--empresa"},
        {novo + QStringList{"--empresa", "4294967297"}, "--empresa"},  // 2^32 + 1
        {novo + QStringList{"--empresa", " 1"}, "--empresa"},
        {novo + QStringList{"--empresa", "1.0"}, "--empresa"},
        {novo + QStringList{"--empresa="}, "--empresa"},
        {{"retorno", "novo", "--banco", "4294967533"}, "--banco"},  // 2^32 + 237
        {{"retorno", "novo", "--banco", "237abc"}, "--banco"},
        {{"retorno", "novo", "--banco", "-237"}, "--banco"},
        {{"retorno", "novo", "--banco", "1000"}, "--banco"},
        {{"retorno", "novo", "--banco", "237", "--conta", "12345x"}, "--conta"},
        {{"retorno", "novo", "--banco", "237", "--conta", "99999999999999999999"}, "--conta"},
        {{"retorno", "linhas", "--retorno", "1e3"}, "--retorno"},
        {{"retorno", "importar", "--retorno", "1", "--arquivo", "x.RET", "--layout", "4"},
         "--layout"},
        {{"retorno", "processar", "--retorno", "0"}, "--retorno"},
        {{"retorno", "enviar", "--retorno", "1e3", "--arquivo", "x.RET"}, "--retorno"},
        {{"retorno", "consultar", "--retorno", "-1"}, "--retorno"},
        {remessa + QStringList{"--selector", "1x"}, "--selector"},
        {remessa + QStringList{"--selector", "-1"}, "--selector"},
        {{"info", "--empresa"}, "--empresa"},
    };
    for (const Caso& c : casos) {
        const std::string nome = c.argumentos.join(' ').toStdString();
        const Execucao e = executa(c.argumentos);
        EXPECT_EQ(e.saida, 2) << nome << ": " << e.err.toStdString();
        EXPECT_TRUE(e.err.startsWith(QStringLiteral("cobranca: ") + c.opcao))
            << nome << ": " << e.err.toStdString();
        EXPECT_EQ(e.err.trimmed().count('\n'), 0) << nome << ": " << e.err.toStdString();
        EXPECT_TRUE(e.out.isEmpty()) << nome << ": " << e.out.toStdString();
    }
    EXPECT_EQ(retornos(), 0);
}

// A company that the database does not have, or that its users may not work with (as the
// windows decide), is refused by name; a permitted one is the company of what is registered.
TEST_P(HostOpcoes, EmpresaExistenteEPermitida) {
    altera("DELETE FROM KORVA.EMPRESAS_PERMITIDAS WHERE CODIGO_EMPRESA = 2");
    struct Caso {
        const char* empresa;
        const char* erro;  // empty: accepted
    };
    const Caso casos[] = {
        {"999", "--empresa 999: a empresa 999 não existe neste banco de dados"},
        {"2", "--empresa 2: a empresa 2 não está entre as empresas permitidas"},
        {"1", ""},
    };
    for (const Caso& c : casos) {
        const Execucao e = executa(
            {"retorno", "novo", "--banco", "237", "--conta", "12345", "--empresa", c.empresa});
        if (*c.erro) {
            EXPECT_EQ(e.saida, 1) << c.empresa << ": " << e.err.toStdString();
            EXPECT_TRUE(e.err.startsWith(QStringLiteral("cobranca: ") + c.erro))
                << c.empresa << ": " << e.err.toStdString();
            EXPECT_EQ(e.err.trimmed().count('\n'), 0) << e.err.toStdString();
            EXPECT_TRUE(e.out.isEmpty()) << e.out.toStdString();
            EXPECT_EQ(retornos(), 0) << c.empresa;
        } else {
            ASSERT_EQ(e.saida, 0) << e.err.toStdString();
            EXPECT_EQ(numero("SELECT CODIGO_EMPRESA FROM KORVA_FIN.RETORNO WHERE "
                             "SEQUENCIAL_RETORNO = " +
                             QString::number(e.out.trimmed().toLongLong())),
                      1);
        }
    }
    EXPECT_EQ(retornos(), 1);
    // The info command is held to the same rule.
    const Execucao info = executa({"info", "--empresa", "999"});
    EXPECT_EQ(info.saida, 1);
    EXPECT_TRUE(info.err.contains("--empresa 999")) << info.err.toStdString();
}

INSTANCIA_BACKENDS(HostOpcoes);

}  // namespace
