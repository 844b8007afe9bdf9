// The host's CSV and JSON readers on their own: records, quotes, line ends and the line of each
// record, also where a record straddles the reader's buffer.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>

#include "host.h"
#include "leitor_csv.h"
#include "leitor_json.h"

namespace {

// Writes small and multi-megabyte files to a temporary folder, reads them back through the CSV and
// JSON readers and compares records, starting lines and error texts. le and leJson drain a reader
// into a plain result and turn a host::Falha into text, so good and bad input are checked in the
// same way. Both kinds of test share one fixture, whose grava overwrites the same file, so a
// result must be read in full before the next write.
struct Lido {
    QList<QStringList> registros;
    QList<int> linhas;  // where each record starts
    QString erro;       // what Falha said, if it did
};

// Records read before a failure stay in the result beside erro, so callers look at erro before
// they trust the list.
Lido le(const QString& arquivo) {
    Lido r;
    try {
        host::LeitorCsv leitor(arquivo);
        QVariantList campos;
        while (leitor.proximo(campos)) {
            QStringList textos;
            for (const QVariant& c : campos) textos << c.toString();
            r.registros << textos;
            // Asked right after proximo, as it speaks of the record just read.
            r.linhas << leitor.linhaRegistro();
        }
    } catch (const host::Falha& e) {
        // what() gives bytes; they are decoded as UTF-8 to keep the accents of the messages.
        r.erro = QString::fromUtf8(e.what());
    }
    return r;
}

class LeitorCsv : public ::testing::Test {
  protected:
    // The QFile closes as it goes out of scope, so the content is on disk before the caller opens
    // the path. Truncate drops what an earlier case left.
    QString grava(const QByteArray& conteudo) {
        const QString nome = pasta.filePath("t.csv");
        QFile f(nome);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(conteudo);
        return nome;
    }
    QTemporaryDir pasta;
};

TEST_F(LeitorCsv, RegistrosCamposELinhas) {
    struct Caso {
        const char* nome;
        QByteArray conteudo;
        QList<QStringList> registros;
        QList<int> linhas;
    };
    const Caso casos[] = {
        {"CRLF", "A,B\r\n1,2\r\n", {{"A", "B"}, {"1", "2"}}, {1, 2}},
        {"LF e CRLF misturados", "A,B\n1,2\r\n3,4\n", {{"A", "B"}, {"1", "2"}, {"3", "4"}},
         {1, 2, 3}},
        {"sem a quebra final", "A,B\r\n1,2", {{"A", "B"}, {"1", "2"}}, {1, 2}},
        {"BOM", "\xEF\xBB\xBF" "A,B\r\n1,2\r\n", {{"A", "B"}, {"1", "2"}}, {1, 2}},
        {"separador entre aspas", "A,B\r\n\"x,y\",2\r\n", {{"A", "B"}, {"x,y", "2"}}, {1, 2}},
        {"aspas dobradas", "A\r\n\"di\"\"z\"\"\"\r\n\"\"\"\"\r\n", {{"A"}, {"di\"z\""}, {"\""}},
         {1, 2, 3}},
        {"quebra entre aspas conta a linha", "A,B\r\n\"l1\r\nl2\",2\r\n3,4\r\n",
         {{"A", "B"}, {"l1\r\nl2", "2"}, {"3", "4"}}, {1, 2, 4}},
        {"linhas em branco puladas", "A\r\n\r\n\n\r\nx\r\n\r\n", {{"A"}, {"x"}}, {1, 5}},
        {"campos vazios", "A,B,C\r\n,,\r\n\"\",,\"\"\r\n", {{"A", "B", "C"}, {"", "", ""},
         {"", "", ""}}, {1, 2, 3}},
        {"CR sozinho é texto", "A\nx\ry\n", {{"A"}, {"x\ry"}}, {1, 2}},
        {"UTF-8", "NOME\r\nação,\"Übermuth, \"\"o\"\"\"\r\n",
         {{"NOME"}, {"ação", "Übermuth, \"o\""}},
         {1, 2}},
        {"vazio", "", {}, {}},
        {"só BOM e linhas em branco", "\xEF\xBB\xBF\r\n\r\n", {}, {}},
    };
    for (const Caso& c : casos) {
        const Lido r = le(grava(c.conteudo));
        // Checked apart from the records: a reader that failed after the last good one would still
        // match the lists.
        EXPECT_TRUE(r.erro.isEmpty()) << c.nome << ": " << r.erro.toStdString();
        EXPECT_EQ(r.registros, c.registros) << c.nome;
        EXPECT_EQ(r.linhas, c.linhas) << c.nome;
    }
}

TEST_F(LeitorCsv, EntradaRuimDizALinha) {
    struct Caso {
        QByteArray conteudo;
        QString erro;  // after "<file>"
    };
    const Caso casos[] = {
        {"A\r\nx\r\n\"y\r\n", ", linha 3: aspas sem fechamento; não é um arquivo CSV válido"},
        {"A\r\n\"a\r\nb\"\r\nx\"y\r\n", ", linha 4: aspas no meio de um campo"},
        {"A\r\n\"x\"y\r\n", ", linha 2: texto depois das aspas de fechamento"},
        {"A\r\n\"x\" \r\n", ", linha 2: texto depois das aspas de fechamento"},
        {"A\r\n\xff\xfe\r\n", ": não é um arquivo CSV nem JSON (texto UTF-8)"},
        {QByteArray("A\r\nx\0y\r\n", 8), ": não é um arquivo CSV nem JSON (texto UTF-8)"},
        {"A\r\n\xC0\xAF\r\n", ": não é um arquivo CSV nem JSON"},       // overlong
        {"A\r\n\xED\xA0\x80\r\n", ": não é um arquivo CSV nem JSON"},   // surrogate
        {"A\r\n\xE2\x82\r\n", ": não é um arquivo CSV nem JSON"},       // cut short
        {"A\r\n\xF4\x90\x80\x80\r\n", ": não é um arquivo CSV nem JSON"},  // past U+10FFFF
    };
    for (const Caso& c : casos) {
        const QString arquivo = grava(c.conteudo);
        const Lido r = le(arquivo);
        // A prefix is enough, so some rows leave out the end of the message.
        EXPECT_TRUE(r.erro.startsWith(arquivo + c.erro))
            << c.conteudo.toStdString() << ": " << r.erro.toStdString();
    }
    EXPECT_TRUE(le(pasta.filePath("nao_existe.csv")).erro.startsWith("não foi possível ler"));
}

// Records cut by the end of the buffer at every awkward place: a CR LF, a doubled quote, a
// multi-byte character, a quoted line break; then started over from the top.
TEST_F(LeitorCsv, RegistrosAtravessamOBuffer) {
    QByteArray conteudo = "\xEF\xBB\xBF" "N,T\r\n";
    QList<QStringList> esperados{{"N", "T"}};
    const QByteArray pecas[] = {"\"a\"\"b\"", "\"l1\r\nl2\"", "çã", "x"};
    const QString textos[] = {"a\"b", "l1\r\nl2", "çã", "x"};
    QList<int> inicios{1};  // where each record starts
    int linha = 2;
    // Piece, padding and line end turn in cycles of 4, 7 and 3, so a combination comes back after
    // 84 records.
    for (int i = 0; conteudo.size() < 3 * (1 << 20) + 100; ++i) {
        const int k = i % 4;
        // A varying padding moves each piece across the buffer's ends over the file.
        const QByteArray resto(i % 7, 'p');
        conteudo += QByteArray::number(i) + ',' + pecas[k];
        const bool aspas = k < 2;  // a quoted field ends at its quote
        // Padding after a closing quote would be refused as text after it, so the quoted pieces go
        // without.
        if (!aspas) conteudo += resto;
        conteudo += (i % 3 ? "\r\n" : "\n");
        esperados << QStringList{QString::number(i),
                                 textos[k] + QString::fromLatin1(aspas ? QByteArray() : resto)};
        inicios << linha;
        linha += 1 + (k == 1);
    }
    const QString arquivo = grava(conteudo);
    const Lido r = le(arquivo);
    ASSERT_TRUE(r.erro.isEmpty()) << r.erro.toStdString();
    // The sizes must agree before the loop indexes both lists.
    ASSERT_EQ(r.registros.size(), esperados.size());
    for (qsizetype i = 0; i < esperados.size(); ++i)
        ASSERT_EQ(r.registros[i], esperados[i]) << "registro " << i;
    EXPECT_EQ(r.linhas, inicios);

    // A second reader over the same file, for the byte counts and the restart.
    host::LeitorCsv leitor(arquivo);
    QVariantList campos;
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(leitor.proximo(campos));
    EXPECT_GT(leitor.tamanho(), 3 << 20);
    EXPECT_LE(leitor.lidos(), leitor.tamanho());
    // Starting over must skip the BOM again and count lines from 1, or the header would not
    // compare equal.
    leitor.reinicia();
    ASSERT_TRUE(leitor.proximo(campos));
    EXPECT_EQ(campos, QVariantList({"N", "T"}));
    EXPECT_EQ(leitor.linhaRegistro(), 1);
    while (leitor.proximo(campos)) {
    }
    // At the end the bytes read reach the file's size, trailing line end included.
    EXPECT_EQ(leitor.lidos(), leitor.tamanho());
}

}  // namespace

// The host's JSON list reader: objects one at a time, strings holding braces and brackets,
// objects that straddle the reader's buffer, and each way a list can be malformed.
namespace {

struct LidoJson {
    QList<QJsonObject> objetos;
    QString erro;
};

// Reads the list twice, the second time against the objects of the first. A failure in either pass
// ends up in erro; one in the first pass skips the second.
LidoJson leJson(const QString& arquivo) {
    LidoJson r;
    try {
        host::LeitorJson leitor(arquivo);
        QJsonObject o;
        while (leitor.proximo(o)) r.objetos << o;
        // Started over, the same objects again.
        leitor.reinicia();
        for (const QJsonObject& esperado : std::as_const(r.objetos)) {
            EXPECT_TRUE(leitor.proximo(o));
            EXPECT_EQ(o, esperado);
        }
        // After the last object the restarted reader must report the end, not a further element.
        EXPECT_FALSE(leitor.proximo(o));
    } catch (const host::Falha& e) {
        r.erro = QString::fromUtf8(e.what());
    }
    return r;
}

}  // namespace

TEST_F(LeitorCsv, JsonObjetoAObjeto) {
    // The first string holds braces, brackets and an escaped quote: a reader that counted braces
    // without following strings would end the object at x}.
    const QString arquivo = grava(
        "\xEF\xBB\xBF [ {\"A\": \"x}]{[\\\"\", \"B\": 1},\r\n {\"A\": \"ç\", \"C\": null} ,{}]\n ");
    const LidoJson r = leJson(arquivo);
    ASSERT_TRUE(r.erro.isEmpty()) << r.erro.toStdString();
    ASSERT_EQ(r.objetos.size(), 3);
    EXPECT_EQ(r.objetos[0].value("A").toString(), QString("x}]{[\""));
    EXPECT_EQ(r.objetos[0].value("B").toInt(), 1);
    EXPECT_EQ(r.objetos[1].value("A").toString(), QString::fromUtf8("ç"));
    // A missing key would give an undefined value, for which isNull is false, so this shows that
    // the null was read.
    EXPECT_TRUE(r.objetos[1].value("C").isNull());
    EXPECT_TRUE(r.objetos[2].isEmpty());
    EXPECT_TRUE(leJson(grava(" [ ] ")).objetos.isEmpty());
    // A failed read also leaves objetos empty; the error text tells the two apart.
    EXPECT_TRUE(leJson(grava(" [ ] ")).erro.isEmpty());

    // Three megabytes of objects, each cut somewhere by the buffer's ends.
    QByteArray muitos = "[";
    int n = 0;
    while (muitos.size() < 3 * (1 << 20)) {
        // The comma goes before every object but the first, as one before the closing bracket is
        // malformed.
        if (n) muitos += ",\n";
        muitos += "{\"N\": " + QByteArray::number(n) + ", \"T\": \"" +
                  QByteArray(n % 13, 'p') + "ç}\\\"\"}";
        ++n;
    }
    muitos += "]";
    const LidoJson m = leJson(grava(muitos));
    ASSERT_TRUE(m.erro.isEmpty()) << m.erro.toStdString();
    ASSERT_EQ(m.objetos.size(), n);
    // A sample is enough here; 997 is no multiple of 13, so the padding differs from one sample to
    // the next: 0, 9, then 5 letters.
    for (int i = 0; i < n; i += 997) {
        EXPECT_EQ(m.objetos[i].value("N").toInt(), i);
        EXPECT_EQ(m.objetos[i].value("T").toString(),
                  QString(i % 13, 'p') + QString::fromUtf8("ç}\""));
    }
}

TEST_F(LeitorCsv, JsonMalFormado) {
    struct Caso {
        QByteArray conteudo;
        QString erro;  // after "<file>"
    };
    // Positions are byte offsets from 0, while elements count from 1. In [{"A": 1},] the comma is
    // at 9 and the bracket found in place of an element at 10. An unfinished object is reported
    // where it opens, position 1, and an unfinished list where the text ends, position 9.
    const Caso casos[] = {
        {"{\"A\": 1}", ": o JSON deve ser uma lista de objetos"},
        {"[1, 2]", ": o elemento 1 da lista não é um objeto"},
        {"[{\"A\": 1}, \"x\"]", ": o elemento 2 da lista não é um objeto"},
        {"[{\"A\": 1", ": JSON inválido (o objeto não termina, posição 1)"},
        {"[{\"A\": 1}", ": JSON inválido (a lista não termina, posição 9)"},
        {"[{\"A\": 1},]", ": JSON inválido (elemento que falta, posição 10)"},
        {"[{\"A\": 1} {\"B\": 2}]", ": JSON inválido (esperava ',' ou ']', posição 10)"},
        {"[{\"A\": 1}] x", ": JSON inválido (conteúdo depois do fim da lista, posição 11)"},
        {"[{\"A\" 1}]", ": JSON inválido ("},
        {"[{\"A\": \"\xff\"}]", ": não é um arquivo CSV nem JSON (texto UTF-8)"},
    };
    for (const Caso& c : casos) {
        const QString arquivo = grava(c.conteudo);
        const LidoJson r = leJson(arquivo);
        EXPECT_TRUE(r.erro.startsWith(arquivo + c.erro))
            << c.conteudo.toStdString() << ": " << r.erro.toStdString();
    }
}
