/*
 * Turns rows of an in-memory table into text, numbers and integers by column name, and checks how
 * bad values are refused. A LeitorConjunto is built over a table and follows its cursor, so
 * proxima and primeira on the table decide which row the next read sees. Null and blank cells give
 * an empty text or zero, while unreadable text throws an error naming the column, the dataset and
 * the row. ProblemaDoTitulo judges one value against a column description; confereVocabulario
 * makes a reader apply such rules as it reads, throwing TituloRecusado.
 */
#include <gtest/gtest.h>

#include <QDate>

#include "cobranca/remessa.h"
#include "remessa/leitura.h"

using namespace cobranca;

namespace {

// The rows are uneven on purpose: the second starts with a null cell and the third has one cell
// for three columns, so reads of NUMERO there find nothing stored. "Misto" is in mixed case so
// that lookups in another case are exercised.
TabelaMemoria tabela() {
    TabelaMemoria t;
    t.colunas = {"TEXTO", "NUMERO", "Misto"};
    t.linhas = {{"abc", "0000000001500", 2.5}, {QVariant(), " 12,5 ", 3}, {"x"}};
    return t;
}

}  // namespace

TEST(Leitura, TextoNumeroEInteiroPorNome) {
    TabelaMemoria t = tabela();
    // The reader is built once and the table is moved under it; no call to primeira is needed,
    // since a new table already stands on its first row.
    LeitorConjunto l(t, "qryTeste");
    EXPECT_EQ(l.texto("TEXTO"), "abc");
    EXPECT_EQ(l.texto("texto"), "abc");  // names ignore case
    // Leading zeros do not count: "0000000001500" reads as 1500. On the next row " 12,5 " is
    // trimmed and its comma taken as the decimal point.
    EXPECT_DOUBLE_EQ(l.numero("NUMERO"), 1500);
    EXPECT_EQ(l.texto("MISTO"), "2,5");  // numbers read as text with the decimal comma
    // The half goes up: 2.5 gives 3, where rounding to the even neighbour would give 2.
    EXPECT_EQ(l.inteiro("MISTO"), 3);    // rounded, as a float column reads as integer
    t.proxima();
    EXPECT_EQ(l.texto("TEXTO"), "");
    EXPECT_DOUBLE_EQ(l.numero("TEXTO"), 0);  // null reads as zero
    EXPECT_DOUBLE_EQ(l.numero("NUMERO"), 12.5);
    EXPECT_EQ(l.inteiro("MISTO"), 3);
    t.proxima();
    EXPECT_EQ(l.texto("TEXTO"), "x");
    EXPECT_EQ(l.texto("NUMERO"), "");  // a short row reads null in the missing cells
    t.proxima();
    ASSERT_TRUE(t.fim());
    EXPECT_EQ(l.texto("TEXTO"), "");  // past the end, null
}

// textoDe is static and needs no table. Doubles lose their binary noise, so 0.1 + 0.2, which is
// 0.30000000000000004, becomes "0,3", and a whole double has no decimal part. Dates come out as
// day/month/year, and text passes through with its blanks.
TEST(Leitura, ValoresComoTexto) {
    struct Caso {
        QVariant valor;
        QString texto;
    };
    const Caso casos[] = {
        {QVariant(), ""},        {1500.0, "1500"}, {0.1 + 0.2, "0,3"},
        {qint64(12), "12"},      {true, "True"},   {QDate(2025, 1, 15), "15/01/2025"},
        {QString(" a "), " a "}, {-2.75, "-2,75"},
    };
    for (const Caso& c : casos) EXPECT_EQ(LeitorConjunto::textoDe(c.valor), c.texto);
}

TEST(Leitura, NumerosDeTexto) {
    struct Caso {
        QString texto;
        bool numero;
        double valor;
    };
    const Caso casos[] = {
        {"0250", true, 250}, {"12,5", true, 12.5}, {"12.5", true, 12.5}, {"", true, 0},
        {"   ", true, 0},    {"-3", true, -3},     {"abc", false, 0},    {"1.234,5", false, 0},
        {"12x", false, 0},   {"inf", false, 0},    {"nan", false, 0},
    };
    for (const Caso& c : casos) {
        TabelaMemoria t;
        t.colunas = {"V"};
        t.linhas = {{c.texto}};
        LeitorConjunto l(t, "qry");
        if (c.numero) {
            EXPECT_DOUBLE_EQ(l.numero("V"), c.valor) << c.texto.toStdString();
        } else {
            EXPECT_THROW(l.numero("V"), std::exception) << c.texto.toStdString();
        }
    }
}

TEST(Leitura, ErrosNomeiamConjuntoColunaELinha) {
    TabelaMemoria t = tabela();
    t.proxima();
    LeitorConjunto l(t, "qryRemessaCNAB400");
    // The explicit std::string return copies the text before the exception dies with its handler;
    // a deduced const char* would dangle. When nothing is thrown the fixed text comes back, so the
    // comparison fails instead of passing in silence.
    auto mensagem = [](auto f) -> std::string {
        try {
            f();
        } catch (const std::exception& e) {
            return e.what();
        }
        return "(não falhou)";
    };
    EXPECT_EQ(mensagem([&] { l.texto("FALTA"); }),
              "Campo 'FALTA' não encontrado (qryRemessaCNAB400, linha 2).");
    // The row in the message is the table's current one counted from 1, so after this move the
    // same reader reports row 3.
    t.proxima();
    EXPECT_EQ(mensagem([&] { l.numero("TEXTO"); }),
              "'x' não é um número válido no campo 'TEXTO' (qryRemessaCNAB400, linha 3).");
    EXPECT_EQ(mensagem([&] { l.inteiro("TEXTO"); }),
              "'x' não é um número inteiro válido no campo 'TEXTO' (qryRemessaCNAB400, linha 3).");
    // Clearing linhas leaves colunas in place, which is what lets a known column read empty while
    // an unknown one fails. With no current row the message drops its row part.
    t.linhas.clear();
    t.primeira();
    // No rows: a column that is there reads empty, one that is not still fails.
    EXPECT_EQ(l.texto("TEXTO"), "");
    EXPECT_EQ(mensagem([&] { l.texto("FALTA"); }),
              "Campo 'FALTA' não encontrado (qryRemessaCNAB400).");
}

TEST(Leitura, AcrescentaPorNomeEConjuntoParametrizado) {
    TabelaMemoria t;
    // Columns are created in the order they first appear, and a name differing just in case reuses
    // the existing one: "b" fills column B. The second row has no A, so that cell is null.
    t.acrescenta({{"A", 1}, {"B", "x"}});
    t.acrescenta({{"b", "y"}, {"C", 3}});
    EXPECT_EQ(t.colunas, (QStringList{"A", "B", "C"}));
    ASSERT_EQ(t.linhas.size(), 2);
    EXPECT_EQ(t.linhas[1][1].toString(), "y");
    EXPECT_TRUE(t.linhas[1][0].isNull());

    TabelaParametrizada q;
    q.tabela.acrescenta({{"CNPJ", "111"}, {"endereco", "Rua A"}});
    q.tabela.acrescenta({{"CNPJ", "222"}, {"endereco", "Rua B"}});
    // abre picks the rows of tabela whose column of the same name equals the parameter and leaves
    // them in dados. A changed parameter needs another abre, as the 222 and 333 steps do.
    q.parametros["CNPJ"] = "222";
    q.abre();
    ASSERT_EQ(q.dados.quantidade(), 1);
    EXPECT_EQ(LeitorConjunto(q.dados, "Q_BradescoRegistro7").texto("ENDERECO"), "Rua B");
    q.parametros["CNPJ"] = "333";
    q.abre();
    EXPECT_EQ(q.dados.quantidade(), 0);

    // Once consulta is set, abre takes its result instead of filtering tabela: 333 matches no
    // stored row, yet one row comes back. fecha then empties dados.
    q.consulta = [](const QVariantMap& p) {
        TabelaMemoria r;
        r.acrescenta({{"endereco", "de " + p.value("CNPJ").toString()}});
        return r;
    };
    q.abre();
    EXPECT_EQ(LeitorConjunto(q.dados, "Q").texto("endereco"), "de 333");
    q.fecha();
    EXPECT_EQ(q.dados.quantidade(), 0);
}

// The titles vocabulary, kind by kind: what fits, what is refused and how it is told.
TEST(Leitura, VocabularioDosTitulos) {
    using T = TipoColunaTitulo;
    // The fields are name, kind, width and whether the column may be empty. That last flag
    // separates valor, which refuses "", from chave, which takes both "" and null. For dates it
    // also decides about all zeros: vence refuses "000000", desconto accepts it.
    const ColunaTitulo valor{"VALOR", T::Centavos, 13, false};
    const ColunaTitulo cep{"CEP", T::Digitos, 8, false};
    const ColunaTitulo chave{"CHAVE", T::Digitos, 44, true};
    const ColunaTitulo flag{"FLAG", T::Inteiro, 0, true};
    const ColunaTitulo vence{"VENCE", T::DataDDMMAA, 6, false};
    const ColunaTitulo desconto{"DESCONTO", T::DataDDMMAA, 6, true};
    // The four-digit year makes the calendar exact: 29022000 exists but 29022100 does not, and
    // years start at 1900, so 31121899 is refused.
    const ColunaTitulo longa{"LONGA", T::DataDDMMAAAA, 8, false};
    // The length picks the order. Eight characters are read year first, so "06062025" would be
    // year 0606, month 20, and is refused even though it is a date when read day first.
    const ColunaTitulo remessa{"REMESSA", T::DataDDMMAAouAAAAMMDD, 6, false};
    const ColunaTitulo nome{"NOME", T::Texto, 10, true};
    struct Caso {
        const ColunaTitulo* coluna;
        QVariant valor;
        const char* motivo;  // empty: fits
    };
    // Form is judged before size: "12,50" is not a number here, while a well-formed value with too
    // many significant digits does not fit. A double of 1e15 is refused as a number, not for its
    // width.
    const Caso casos[] = {
        {&valor, "0000000125000", ""},
        {&valor, "125000", ""},
        {&valor, 125000.0, ""},  // a JSON number in cents
        {&valor, " 125000 ", ""},
        {&valor, "abc", "não é um número válido"},
        {&valor, "-125000", "não é um número válido"},
        {&valor, -125000.0, "não é um número válido"},
        {&valor, "1e15", "não é um número válido"},
        {&valor, 1e15, "não é um número válido"},
        {&valor, "12,50", "não é um número válido"},
        {&valor, 12.5, "não é um número válido"},
        {&valor, "", "não é um número válido"},
        {&valor, "1234567890123456", "não cabe"},
        // Leading zeros are no part of the value: fourteen characters, one digit of value.
        {&valor, "00000000000001", ""},
        {&valor, "10000000000000", "não cabe"},
        {&chave, QString(45, u'0'), ""},
        {&cep, "16400000", ""},
        {&cep, "16400-000", "não é um número válido"},
        {&cep, "164000000", "não cabe"},
        {&chave, "", ""},
        {&chave, QVariant(), ""},
        {&chave, QString(45, u'1'), "não cabe"},
        {&flag, "", ""},
        {&flag, "2", ""},
        {&flag, 2.0, ""},
        {&flag, "-1", ""},
        {&flag, "1,5", "não é um número válido"},
        {&flag, "x", "não é um número válido"},
        {&vence, "290224", ""},
        {&vence, "010825", ""},
        {&vence, "290225", "não é uma data válida"},
        {&vence, "310299", "não é uma data válida"},
        {&vence, "abcdef", "não é uma data válida"},
        {&vence, "000000", "não é uma data válida"},
        {&vence, "", "não é uma data válida"},
        {&vence, "1082025", "não é uma data válida"},
        {&vence, "01082025", "não é uma data válida"},
        {&desconto, "000000", ""},
        {&desconto, "", ""},
        {&desconto, "310425", "não é uma data válida"},
        {&longa, "29022024", ""},
        {&longa, "29022100", "não é uma data válida"},
        {&longa, "29022000", ""},
        {&longa, "29021900", "não é uma data válida"},
        {&longa, "01011900", ""},
        {&longa, "31121899", "não é uma data válida"},
        {&longa, "31042025", "não é uma data válida"},
        {&longa, "00012025", "não é uma data válida"},
        {&longa, "01132025", "não é uma data válida"},
        {&longa, "010825", "não é uma data válida"},
        {&longa, "00000000", "não é uma data válida"},
        {&remessa, "060625", ""},
        {&remessa, "20250606", ""},
        {&remessa, "06062025", "não é uma data válida"},
        {&remessa, "20251306", "não é uma data válida"},
        {&remessa, "0606250", "não é uma data válida"},
        {&nome, "\x01 qualquer texto, até longo demais", ""},
    };
    for (const Caso& c : casos) {
        const ProblemaTitulo p = ProblemaDoTitulo(*c.coluna, c.valor);
        EXPECT_EQ(p.motivo, QString::fromUtf8(c.motivo))
            << c.coluna->nome << " " << c.valor.toString().toStdString();
        // Reason and expected form come together: a refusal carries both and an accepted value
        // neither.
        EXPECT_EQ(p.esperado.isEmpty(), p.motivo.isEmpty()) << c.coluna->nome;
    }
}

// A value of the vocabulary is checked when the layout reads it, once per row, and refused
// in one line that names the value, the column and the row; a column never read is never
// checked.
TEST(Leitura, VocabularioConferidoAoLer) {
    TabelaMemoria t;
    t.acrescenta({{"VALOR", "0000000010000"}, {"DATA_VENCIMENTO", "010825"}, {"OUTRA", "x"}});
    t.acrescenta({{"VALOR", "0000000010000"}, {"DATA_VENCIMENTO", "310299"}, {"OUTRA", "y"}});
    t.acrescenta({{"VALOR", "12,50"}, {"DATA_VENCIMENTO", "010825"}});
    // An empty result means the value was read. Just TituloRecusado is caught, so an error of
    // another kind still fails the test.
    auto recusa = [](const LeitorConjunto& l, const QString& coluna) {
        try {
            l.texto(coluna);
        } catch (const TituloRecusado& r) {
            return r.motivo;
        }
        return QString();
    };
    LeitorConjunto l(t, "qryRemessaCNAB400");
    // The check is off until this call. It looks at the column being read and not at the whole
    // row: on row 2 VALOR still reads although the date beside it, 31 February, is bad.
    l.confereVocabulario();
    t.primeira();
    EXPECT_EQ(recusa(l, "VALOR"), "");
    t.proxima();
    EXPECT_EQ(recusa(l, "VALOR"), "");
    EXPECT_EQ(recusa(l, "DATA_VENCIMENTO"),
              "'310299' não é uma data válida no campo 'DATA_VENCIMENTO' "
              "(qryRemessaCNAB400, linha 2): DDMMAA");
    t.proxima();
    // Names ignore case, as the generators read them.
    EXPECT_EQ(recusa(l, "valor"),
              "'12,50' não é um número válido no campo 'VALOR' (qryRemessaCNAB400, linha 3): só "
              "dígitos, em centavos, sem vírgula, até 13");
    // OUTRA is outside the vocabulary, and this row has no value for it; neither is a reason to
    // refuse.
    EXPECT_EQ(recusa(l, "OUTRA"), "");
    // Without the check a value is read as it is.
    LeitorConjunto semConferir(t, "qryRemessaCNAB400");
    EXPECT_EQ(recusa(semConferir, "VALOR"), "");
}
