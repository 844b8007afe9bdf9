#pragma once

#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QString>
#include <string>
#include <vector>

namespace teste {

// "sqlite", and "postgresql" when COBRANCA_TESTE_PG holds a server address
// (postgresql://user@host:port/database, a database the tests may fill and empty).
std::vector<std::string> backends();

// A fresh, empty reference database for the backend: its SERVER NAME.
QString bancoNovo(const std::string& backend);

// Drops what the process created (the PostgreSQL database, the SQLite folders); call before
// the application object goes.
void liberaBancos();

// A connection of the test's own to the same database (for fixtures and checks).
QSqlDatabase conexaoDireta(const QString& servidor);

// A table out of reach while this lives: its owner renames it and gives it back, so that a
// test sees how the code takes a database error. On PostgreSQL the database is shared by the
// process's tests, so nothing may be dropped.
class TabelaAusente {
  public:
    TabelaAusente(const QString& servidor, const QString& esquema, const QString& tabela);
    ~TabelaAusente();
    TabelaAusente(const TabelaAusente&) = delete;
    TabelaAusente& operator=(const TabelaAusente&) = delete;

  private:
    void renomeia(const QString& de, const QString& para);
    QString servidor_, esquema_, tabela_;
};

// Parameterised over the backends: each test gets a fresh database with the session
// connected to it (company 1 unless the test connects again).
class BancoTeste : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs statements on the test's own connection (fixture data); fails the test on error.
    void executa(const QString& sql);
    QString servidor;
};

std::string nomeBackend(const ::testing::TestParamInfo<std::string>& info);

}  // namespace teste

#define INSTANCIA_BACKENDS(Suite) \
    INSTANTIATE_TEST_SUITE_P(Backends, Suite, ::testing::ValuesIn(::teste::backends()), \
                             ::teste::nomeBackend)
