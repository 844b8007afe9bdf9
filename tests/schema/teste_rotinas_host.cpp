// The reference host routines, on every backend: the same call gives the same result.
#include <gtest/gtest.h>

#include <QDate>
#include <QStringList>
#include <QTemporaryDir>
#include <optional>

#include "comum/banco_teste.h"
#include "demo.h"
#include "esquema.h"
#include "frame/consulta.h"
#include "frame/global_library.h"
#include "frame/rotinas_banco.h"

using namespace cobranca;

// Failures show texts as text.
static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// SELECT of one host routine with bound arguments.
QVariant chama(const QString& rotinaHost, const QVariantList& argumentos) {
    QStringList marcas;
    for (qsizetype i = 0; i < argumentos.size(); ++i) marcas << QString(":a%1").arg(i);
    Consulta q("SELECT " + dialeto().rotina(rotinaHost) + "(" + marcas.join(", ") + ") AS R");
    for (qsizetype i = 0; i < argumentos.size(); ++i) q.bind(marcas[i], argumentos[i]);
    return q.valorUnico();
}

struct Caso {
    const char* rotina;  // after KORVA_FIN.PKG_REMESSA.
    QVariantList argumentos;
    std::optional<QString> esperado;  // nullopt: null
};

std::string descreve(const Caso& c) {
    QStringList a;
    for (const QVariant& v : c.argumentos) a << (v.isNull() ? "null" : v.toString());
    return std::string(c.rotina) + "(" + a.join(", ").toStdString() + ")";
}

}  // namespace

class RotinasHost : public teste::BancoTeste {};

// Each expected number is worked out from the bank's public rule; the sums are below.
TEST_P(RotinasHost, NumeroImpressoDoTituloPorBanco) {
    const QVariant nulo;
    const Caso casos[] = {
        // Bradesco, modulo 11 weights 2..7 from the right over wallet (2) + number (11).
        // 19|00000000002: 2x2 + 9x7 + 1x2 = 69; 69 % 11 = 3; 11 - 3 = 8 (the bank's example).
        {"NUMERO_TITULO_BRADESCO", {"19", "2"}, "000000000028"},
        // 09|00000000002: 2x2 + 9x7 = 67; 67 % 11 = 1 -> P.
        {"NUMERO_TITULO_BRADESCO", {"09", "2"}, "00000000002P"},
        // 09|00000000010: 1x3 + 9x7 = 66; 66 % 11 = 0 -> 0.
        {"NUMERO_TITULO_BRADESCO", {"09", "10"}, "000000000100"},
        // 09|00000001001: 1x2 + 1x5 + 9x7 = 70; 70 % 11 = 4; 11 - 4 = 7. Wallet "9" is 09 and
        // the stored number's punctuation is ignored.
        {"NUMERO_TITULO_BRADESCO", {"09", "1001"}, "000000010017"},
        {"NUMERO_TITULO_BRADESCO", {"9", "1.001"}, "000000010017"},
        {"NUMERO_TITULO_BRADESCO", {"09", "."}, std::nullopt},
        {"NUMERO_TITULO_BRADESCO", {"09", nulo}, std::nullopt},

        // Banco do Brasil. Agreement of 7 digits: the 17 digits, no check digit.
        {"NUMERO_TITULO_BRASIL", {"12345670000000091", 7}, "12345670000000091"},
        {"NUMERO_TITULO_BRASIL", {"123", 7}, "00000000000000123"},
        // Agreement of 6: 12345600001, weights 9..2 from the right: 1x9 + 6x4 + 5x3 + 4x2 +
        // 3x9 + 2x8 + 1x7 = 106; 106 % 11 = 7 -> 7.
        {"NUMERO_TITULO_BRASIL", {"12345600001", 6}, "123456000017"},
        // 00000000006: 6x9 = 54; 54 % 11 = 10 -> X.
        {"NUMERO_TITULO_BRASIL", {"6", 4}, "00000000006X"},
        {"NUMERO_TITULO_BRASIL", {"0", 6}, "000000000000"},

        // Caixa, wallet (2) + number (15), modulo 11 weights 2..9: 14|000000000000001:
        // 1x2 + 4x9 + 1x2 = 40; 40 % 11 = 7; 11 - 7 = 4.
        {"NUMERO_TITULO_BANCO_CEF", {"14", "1", 0}, "140000000000000014"},
        {"NUMERO_TITULO_BANCO_CEF", {"14", "1", 1}, "14000000000000001"},
        // 14|000000000000003: 3x2 + 4x9 + 1x2 = 44; 44 % 11 = 0; 11 - 0 > 9 -> 0.
        {"NUMERO_TITULO_BANCO_CEF", {"14", "3", 0}, "140000000000000030"},

        // HSBC, 10 digits, weights 2..7: 0x2 + 9x3 + 8x4 + 7x5 + 6x6 + 5x7 + 4x2 + 3x3 + 2x4 +
        // 1x5 = 195; 195 % 11 = 8; 11 - 8 = 3.
        {"NUMERO_TITULO_HSBC", {"1234567890"}, "12345678903"},
        // 1x2 = 2; 11 - 2 = 9.
        {"NUMERO_TITULO_HSBC", {"1"}, "00000000019"},

        // BIC, agency (4) + number (7), weights 2..9: 1234|0000056: 6x2 + 5x3 + 4x9 + 3x2 +
        // 2x3 + 1x4 = 79; 79 % 11 = 2; 11 - 2 = 9.
        {"NUMERO_TITULO_BICBANCO", {1234, "56"}, "00000569"},

        // Unibanco, 10 digits: 3x2 + 2x3 + 1x4 = 16; 16 % 11 = 5; 11 - 5 = 6.
        {"NUMERO_TITULO_UNIBANCO", {"123"}, "00000001236"},

        // Safra, 8 digits: 8x2 + 7x3 + 6x4 + 5x5 + 4x6 + 3x7 + 2x8 + 1x9 = 156; 156 % 11 = 2;
        // 11 - 2 = 9. Remainder 0 gives 1, remainder 1 (6x2 = 12) gives 0.
        {"NUMERO_TITULO_SAFRA", {"12345678"}, "123456789"},
        {"NUMERO_TITULO_SAFRA", {"0"}, "000000001"},
        {"NUMERO_TITULO_SAFRA", {"6"}, "000000060"},

        // Rural, identification digits + number (7): 12345|0000007: 7x2 + 5x9 + 4x2 + 3x3 +
        // 2x4 + 1x5 = 89; 89 % 11 = 1 -> 0.
        {"NUMERO_TITULO_RURAL", {"12.345", "7"}, "00000070"},

        // Citibank, 11 digits: 1x2 + 0x3 + 9x4 + 8x5 + 7x6 + 6x7 + 5x8 + 4x9 + 3x2 + 2x3 +
        // 1x4 = 254; 254 % 11 = 1 -> 0.
        {"NUMERO_TITULO_CITIBANK", {"12345678901"}, "123456789010"},

        // Santander, 7 digits: 7x2 + 6x3 + 5x4 + 4x5 + 3x6 + 2x7 + 1x8 = 112; 112 % 11 = 2;
        // 11 - 2 = 9. 5x2 = 10 -> 11 - 10 = 1.
        {"NUMERO_TITULO_SANTANDER", {"1234567"}, "12345679"},
        {"NUMERO_TITULO_SANTANDER", {"5"}, "00000051"},
        {"NUMERO_TITULO_SANTANDER", {""}, std::nullopt},

        // Sicredi, agency 0710 + post 02 + beneficiary 12345 + number 25200231, weights 2..9
        // from the right: 1x2 3x3 2x4 0x5 0x6 2x7 5x8 2x9 5x2 4x3 3x4 2x5 1x6 2x7 0x8 0x9
        // 1x2 7x3 0x4 = 178; 178 % 11 = 2; 11 - 2 = 9.
        {"NUMERO_TITULO_SICREDI", {710, 2, 12345, "25200231"}, "252002319"},

        // Kobold gives the digit only: modulo 10, weights 2,1 from the right, products
        // counted by their digits. 0057|12345|110|12345678: 7+7+3+5+8+3+4+1+0+1+2+5+8+3+4+1+
        // 5+5+0+0 = 72; 10 - 2 = 8 (the well-known example of this rule).
        {"NUMERO_TITULO_KOBOLD", {"00571234511012345678"}, "8"},
        // 0057|12345|109|88: 7+8+9+0+2+5+8+3+4+1+5+5+0+0 = 57; 10 - 7 = 3.
        {"NUMERO_TITULO_KOBOLD", {"00571234510988"}, "3"},
        {"NUMERO_TITULO_KOBOLD", {"."}, std::nullopt},
    };
    for (const Caso& c : casos) {
        const QVariant r = chama(QString("KORVA_FIN.PKG_REMESSA.") + c.rotina, c.argumentos);
        if (!c.esperado) {
            EXPECT_TRUE(r.isNull()) << descreve(c) << " -> " << r.toString().toStdString();
        } else {
            EXPECT_EQ(r.toString(), *c.esperado) << descreve(c);
        }
    }
}

TEST_P(RotinasHost, SoNumero) {
    const struct {
        QVariant texto;
        std::optional<QString> esperado;
    } casos[] = {
        {"12.345.678/0001-90", "12345678000190"},
        {"00 12", "0012"},
        {"CPF", std::nullopt},  // no digit: null, so that reading it as a number gives null
        {"", std::nullopt},
        {QVariant(), std::nullopt},
    };
    for (const auto& c : casos) {
        const QVariant r = chama("KORVA.SO_NUMERO", {c.texto});
        if (c.esperado) {
            EXPECT_EQ(r.toString(), *c.esperado) << c.texto.toString().toStdString();
        } else {
            EXPECT_TRUE(r.isNull()) << c.texto.toString().toStdString();
        }
    }
}

TEST_P(RotinasHost, DireitosDoUsuarioDaSessao) {
    auto direitos = [] {
        return std::vector<int>{chama("korva.pkg_korva.get_NO_INSERT", {}).toInt(),
                                chama("korva.pkg_korva.get_NO_UPDATE", {}).toInt(),
                                chama("korva.pkg_korva.get_NO_DELETE", {}).toInt()};
    };
    EXPECT_EQ(direitos(), (std::vector<int>{0, 0, 0}));  // no row: every right

    const QString usuario =
        Consulta("SELECT " + dialeto().usuario() + " AS U").valorUnico().toString();
    ASSERT_FALSE(usuario.isEmpty());
    Consulta insere(
        "INSERT INTO KORVA.PERMISSAO_USUARIO (USUARIO, NO_INSERT, NO_UPDATE, NO_DELETE) "
        "VALUES (:u, :i, :a, :e)");
    insere.bind("u", "OUTRO_" + usuario).bind("i", 1).bind("a", 1).bind("e", 1).executa();
    EXPECT_EQ(direitos(), (std::vector<int>{0, 0, 0}));  // another user's row

    // Names compare without case.
    const QString outraCaixa = usuario == usuario.toLower() ? usuario.toUpper() : usuario.toLower();
    insere.bind("u", outraCaixa).bind("i", 1).bind("a", 0).bind("e", 1).executa();
    EXPECT_EQ(direitos(), (std::vector<int>{1, 0, 1}));
}

TEST_P(RotinasHost, ValorAbertoDescontaRecebimentosEAbatimentos) {
    executa(
        "INSERT INTO KORVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, "
        "NUMERO_TITULO, VALOR, VALOR_ABATIMENTO) VALUES (1, 1, 'A', 1000.00, 50.00), "
        "(2, 1, 'B', 250.75, NULL), (3, 1, 'C', 100.00, 0)");
    executa(
        "INSERT INTO KORVA_FIN.RECEBIMENTO_TITULO (ID_RECEBIMENTO_TITULO, "
        "SEQUENCIAL_TITULO_RECEBER, VALOR_BRUTO, VALOR_LIQUIDO) VALUES (1, 1, 300.00, 300.00), "
        "(2, 1, 100.10, 90.00), (3, 3, 150.00, 150.00)");
    executa(
        "INSERT INTO KORVA_FIN.RECEBIMENTO_FATURA (SEQUENCIAL_RECEBIMENTO_FATURA, "
        "SEQUENCIAL_TITULO_RECEBER, VALOR_BRUTO) VALUES (1, 1, 200.00)");
    // Rebates count when booked with a receipt; an instruction alone does not.
    executa(
        "INSERT INTO KORVA_FIN.INSTRUCAO_TITULO (SEQUENCIAL_INSTRUCAO_RECEBER, "
        "SEQUENCIAL_TITULO_RECEBER, CODIGO_INSTRUCAO_COBRANCA, COMPLEMENTO) VALUES "
        "(1, 1, 4, '15,50'), (2, 1, 4, '4.40'), (3, 1, 4, '99.00'), (4, 2, 4, 'abc')");
    executa(
        "INSERT INTO KORVA_FIN.RELAC_ABATIMENTO_COBRANCA (ID_RELAC_ABATIMENTO_COBRANCA, "
        "SEQUENCIAL_INSTRUCAO_RECEBER, ID_RECEBIMENTO_TITULO) VALUES (1, 1, 1), (2, 2, 2), "
        "(3, 4, NULL)");
    const struct {
        int titulo;
        std::optional<qint64> centavos;
    } casos[] = {
        // 1000.00 - 50.00 - 300.00 - 100.10 - 200.00 - 15.50 - 4.40 = 330.00
        {1, 33000},
        // nothing booked; a rebate text that is no amount counts 0
        {2, 25075},
        // more received than owed: never below 0
        {3, 0},
        {999, std::nullopt},
    };
    for (const auto& c : casos) {
        const QVariant r = chama("KORVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO", {c.titulo});
        if (c.centavos) {
            EXPECT_EQ(qRound64(r.toDouble() * 100), *c.centavos) << c.titulo;
        } else {
            EXPECT_TRUE(r.isNull()) << c.titulo;
        }
    }
}

// The ledger marks a title settled, on the date of the receipt that leaves nothing open.
TEST_P(RotinasHost, TituloQuitadoGanhaDataDeBaixa) {
    executa(
        "INSERT INTO KORVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, "
        "NUMERO_TITULO, VALOR, VALOR_ABATIMENTO, DATA_BAIXA) VALUES "
        "(1, 1, 'A', 100.00, 0, NULL), (2, 1, 'B', 100.00, 0, NULL), "
        "(3, 1, 'C', 100.00, 0, NULL), (4, 1, 'D', 100.00, 0, NULL), "
        "(5, 1, 'E', 100.00, 0, NULL), (6, 1, 'F', 100.00, 10.00, NULL), "
        "(7, 1, 'G', 100.00, 0, '2024-02-01')");
    const auto recebe = [&](int id, int titulo, const char* valor, const char* data) {
        executa(QString("INSERT INTO KORVA_FIN.RECEBIMENTO_TITULO (ID_RECEBIMENTO_TITULO, "
                        "SEQUENCIAL_TITULO_RECEBER, DATA, VALOR_BRUTO, VALOR_LIQUIDO) "
                        "VALUES (%1, %2, '%4', %3, %3)")
                    .arg(id)
                    .arg(titulo)
                    .arg(valor, data));
    };
    recebe(1, 1, "100.00", "2024-03-05");
    recebe(2, 2, "40.00", "2024-03-01");
    recebe(3, 2, "60.00", "2024-03-07");
    recebe(4, 3, "40.00", "2024-03-01");
    executa(
        "INSERT INTO KORVA_FIN.RECEBIMENTO_FATURA (SEQUENCIAL_RECEBIMENTO_FATURA, "
        "SEQUENCIAL_TITULO_RECEBER, DATA, VALOR_BRUTO) VALUES (1, 4, '2024-03-02', 100.00)");
    // The rebate booked with a receipt closes what the receipt left open.
    recebe(5, 5, "90.00", "2024-03-03");
    executa(
        "INSERT INTO KORVA_FIN.INSTRUCAO_TITULO (SEQUENCIAL_INSTRUCAO_RECEBER, "
        "SEQUENCIAL_TITULO_RECEBER, CODIGO_INSTRUCAO_COBRANCA, COMPLEMENTO) "
        "VALUES (1, 5, 40, '10,00')");
    executa(
        "INSERT INTO KORVA_FIN.RELAC_ABATIMENTO_COBRANCA (ID_RELAC_ABATIMENTO_COBRANCA, "
        "SEQUENCIAL_INSTRUCAO_RECEBER, ID_RECEBIMENTO_TITULO) VALUES (1, 1, 5)");
    recebe(6, 6, "90.00", "2024-03-04");
    recebe(7, 7, "100.00", "2024-03-05");

    const struct {
        int titulo;
        QDate baixa;  // invalid: still open
    } casos[] = {
        {1, QDate(2024, 3, 5)},  // paid in full
        {2, QDate(2024, 3, 7)},  // the second part closes it
        {3, QDate()},            // paid in part
        {4, QDate(2024, 3, 2)},  // an invoice receipt
        {5, QDate(2024, 3, 3)},  // receipt and rebate
        {6, QDate(2024, 3, 4)},  // the title's own rebate counts
        {7, QDate(2024, 2, 1)},  // settled before: kept
    };
    for (const auto& c : casos) {
        Consulta q(
            "SELECT DATA_BAIXA FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :T");
        const QVariant baixa = q.bind("T", c.titulo).valorUnico();
        if (c.baixa.isValid()) {
            EXPECT_EQ(baixa.toDate(), c.baixa) << c.titulo;
        } else {
            EXPECT_TRUE(baixa.isNull()) << c.titulo << ": " << baixa.toString().toStdString();
        }
    }
}

TEST_P(RotinasHost, ChaveDoLogKorvaVemDoBanco) {
    for (int i = 0; i < 2; ++i)
        executa(
            "INSERT INTO korva.log_korva (usuario, data, form, action, observacao) "
            "VALUES ('U', NULL, 'F_ArquivoRetornoDetalhe', 'update', 'texto')");
    Consulta q(
        "SELECT COUNT(DISTINCT ID_LOG_KORVA) AS N FROM KORVA.LOG_KORVA "
        "WHERE ID_LOG_KORVA IS NOT NULL");
    EXPECT_EQ(q.valorUnico().toInt(), 2);
}

TEST_P(RotinasHost, SequenciasDoRazao) {
    for (const char* nome :
         {"SQ_RETORNO", "SQ_ARQUIVO_RETORNO", "SQ_LOG_RETORNO", "SQ_LOG_RETORNO_ITEM",
          "SQ_LOG_RETORNO_ERRO", "SQ_INSTRUCAO_TITULO", "SQ_MOVIMENTO_BANCARIO", "SQ_RECEB_TITULO",
          "SQ_RECEBIMENTO_FATURA", "SQ_RELAC_ABATIMENTO_COBRANCA"}) {
        EXPECT_EQ(ProximoSequencial(QString("KORVA_FIN.") + nome), 1.0) << nome;
        EXPECT_EQ(ProximoSequencial(QString("KORVA_FIN.") + nome), 2.0) << nome;
    }
}

// The demo's occurrence mapping through the host routine, and whether each settles.
class RotinasHostDemo : public teste::BancoTeste {
  protected:
    void SetUp() override {
        BancoTeste::SetUp();
        ASSERT_TRUE(pasta.isValid());
        esquema::carregaDemo(conexao(), pasta.path());
    }
    QTemporaryDir pasta;
};

TEST_P(RotinasHostDemo, TrocaInstrucaoCobranca) {
    const struct {
        int banco;
        int codigo;
        const char* sentido;
        int instrucao;
        int liquida;  // LIQUIDA_TITULO of the ledger instruction (returns only)
    } casos[] = {
        {237, 2, "RET", 20, 0},
        {237, 3, "RET", 21, 0},
        {237, 6, "RET", 22, 1},
        {237, 9, "RET", 23, 0},
        {237, 10, "RET", 24, 0},
        {237, 15, "RET", 25, 1},
        {237, 16, "RET", 26, 0},
        {237, 17, "RET", 27, 1},
        {237, 28, "RET", 28, 0},
        {341, 16, "RET", 31, 0},
        {104, 21, "RET", 22, 1},
        {1, 2, "ret", 20, 0},
        {237, 99, "RET", 0, 0},  // not mapped
        {999, 2, "RET", 0, 0},   // no such bank
        // The other way: the bank's code of an instruction the ledger sends.
        {237, 2, "REM", 2, 0},
        {237, 20, "REM", 0, 0},
        {237, 2, "XYZ", 0, 0},
    };
    Consulta liquida(
        "SELECT COALESCE(IC.LIQUIDA_TITULO, 0) AS L FROM KORVA_FIN.INSTRUCAO_BANCO IB "
        "JOIN KORVA_FIN.INSTRUCAO_COBRANCA IC ON IC.CODIGO_INSTRUCAO_COBRANCA = "
        "IB.CODIGO_INSTRUCAO_COBRANCA WHERE COALESCE(IC.GERA_REMESSA, 0) = 0 "
        "AND IB.CODIGO_BANCO = :b AND IB.CODIGO_INSTRUCAO = :c");
    for (const auto& c : casos) {
        const QVariant r = chama("Korva_fin.pkg_instrucao_cobranca.Troca_Instrucao_Cobranca",
                                 {c.banco, c.codigo, c.sentido});
        EXPECT_EQ(r.toInt(), c.instrucao) << c.banco << "/" << c.codigo << " " << c.sentido;
        if (QString(c.sentido).toUpper() == "RET" && c.instrucao > 0) {
            EXPECT_EQ(liquida.bind("b", c.banco).bind("c", c.codigo).valorUnico().toInt(),
                      c.liquida)
                << c.banco << "/" << c.codigo;
        }
    }
}

TEST_P(RotinasHostDemo, ContaCorrenteRetorno) {
    const QString sql =
        "SELECT SEQUENCIAL_CONTA_LIQUIDACAO, CODIGO_TIPO_BAIXA, CODIGO_HISTORICO FROM " +
        dialeto().tabelaRotina("KORVA_FIN.PKG_CONTA_CORRENTE.PPL_CONTA_CORRENTE_RETORNO",
                               ":CONTA, :TITULO, :CARTEIRA") +
        " P";
    const struct {
        int conta, titulo, carteira;
        bool linha;
        QVariant liquidacao;
        int tipoBaixa, historico;
    } casos[] = {
        {1, 3, 0, true, QVariant(), 1, 10},    // the account's general row
        {1, 291, 0, true, QVariant(), 7, 12},  // the title's wallet (discounted) is more specific
        {11, 91, 17, true, 4, 1, 11},          // the bank's portfolio 17 settles into account 4
        {11, 91, 0, true, QVariant(), 1, 10},
        {5, 131, 0, false, QVariant(), 0, 0},  // no settings for the account
    };
    for (const auto& c : casos) {
        Consulta q(sql);
        q.bind("CONTA", c.conta).bind("TITULO", c.titulo).bind("CARTEIRA", c.carteira);
        ASSERT_EQ(q.proxima(), c.linha) << c.conta << "/" << c.titulo;
        if (!c.linha) continue;
        EXPECT_EQ(q.valor("SEQUENCIAL_CONTA_LIQUIDACAO").isNull(), c.liquidacao.isNull());
        if (!c.liquidacao.isNull()) {
            EXPECT_EQ(q.valor("SEQUENCIAL_CONTA_LIQUIDACAO").toInt(), c.liquidacao.toInt());
        }
        EXPECT_EQ(q.valor("codigo_tipo_baixa").toInt(), c.tipoBaixa) << c.conta << "/" << c.titulo;
        EXPECT_EQ(q.valor("CODIGO_HISTORICO").toInt(), c.historico) << c.conta << "/" << c.titulo;
        EXPECT_FALSE(q.proxima());
    }
}

TEST_P(RotinasHostDemo, NumeroImpressoDosTitulosDaDemo) {
    // The formatted match of the title lookup: the wallet decides, the bank's function prints.
    Consulta q("SELECT " + dialeto().rotina("KORVA_FIN.PKG_REMESSA.NUMERO_TITULO_BRADESCO") +
               "(C.CARTEIRA_REMESSA, T.NUMERO_TITULO_BANCO) AS N, C.IMPRIME_BOLETO "
               "FROM KORVA_FIN.TITULO_RECEBER T "
               "JOIN KORVA_FIN.ESPECIE_COBRANCA E ON E.ID_ESPECIE_COBRANCA = T.ID_ESPECIE_COBRANCA "
               "JOIN KORVA_FIN.CARTEIRA C ON C.ID_CARTEIRA = E.ID_CARTEIRA "
               "WHERE T.SEQUENCIAL_TITULO_RECEBER = :t");
    // Stored 1003 in wallet 09: 3x2 + 1x5 + 9x7 = 74; 74 % 11 = 8; 11 - 8 = 3.
    q.bind("t", 3).executa();
    ASSERT_TRUE(q.proxima());
    EXPECT_EQ(q.valor("N").toString(), "000000010033");
    EXPECT_EQ(q.valor("IMPRIME_BOLETO").toInt(), 1);
    // Title 1 has no bank number yet (".").
    q.bind("t", 1).executa();
    ASSERT_TRUE(q.proxima());
    EXPECT_TRUE(q.valor("N").isNull());
}

INSTANCIA_BACKENDS(RotinasHost);
INSTANCIA_BACKENDS(RotinasHostDemo);
