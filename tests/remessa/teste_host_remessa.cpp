// The cobranca program writing a remittance file, as a user runs it: the built binary loading
// the built library. Expected fields come from the Bradesco layout table.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QSqlError>
#include <QSqlQuery>
#include <QRegularExpression>
#include <QTemporaryDir>
#include "comum/banco_teste.h"
#include "comum/programa.h"
#include "frame/mensagem.h"

#include "remessa/gerador.h"
#include "remessa/registro.h"

namespace {

using teste::Execucao;

// Puts the "remessa" subcommand in front of the options a test gives. It passes no database
// folder, so tests whose layout reads the database call teste::executaPrograma themselves, with
// the folder as second argument.
Execucao executa(const QStringList& argumentos) {
    return teste::executaPrograma(QStringList{"remessa"} + argumentos);
}

// Reads a written file back as records without their line ends. A file that cannot be opened gives
// an empty list, so it is the caller's check on the number of records that reports it.
QList<QByteArray> registros(const QString& arquivo) {
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QList<QByteArray> r = f.readAll().split('\n');
    // A file ending in CR LF leaves one empty piece after the last split, which is dropped. Only
    // one is dropped: a further blank line would stay as a record and fail the CR check below.
    if (!r.isEmpty() && r.last().isEmpty()) r.removeLast();
    for (QByteArray& l : r) {
        // EXPECT and not ASSERT, because a googletest ASSERT can only be used in a function
        // returning void. A record without its CR is reported, and the loop goes on to the others.
        EXPECT_TRUE(l.endsWith('\r'));
        l.chop(1);
    }
    return r;
}

// Cuts by layout positions, which count from 1 and include both ends, while mid() counts from 0
// and takes a length. Positions 127 to 139 become mid(126, 13). A record that is too short gives a
// shorter piece, so the comparison fails instead of reading past the end.
QByteArray trecho(const QByteArray& r, int de, int ate) {
    return r.mid(de - 1, ate - de + 1);
}

// One title with every column the Bradesco layout reads.
QVariantMap titulo() {
    // The counters describe a file of two titles: SEQUENCIAL_LINHA is 2 because the header is
    // record 1, and TOTAL_LINHAS is 4 for header, two details and trailer. Tests that expect a
    // file with one title set TOTAL_LINHAS to 3, and a second title needs SEQUENCIAL_LINHA 3.
    return {
        {"CODIGO_EMPRESA_BANCO", "4567890"},
        {"NOME_EMPRESA", "Empresa Teste"},
        {"DATA_REMESSA", "010725"},
        {"NUMERO_REMESSA", "7"},
        {"CARTEIRA_IMPRESSAO", "9"},
        {"PREFIXO_AGENCIA", "1234"},
        {"CONTA_CORRENTE", "98765"},
        {"DIGITO_CONTA_CORRENTE", "4"},
        {"SEU_NUMERO", "0000000001000000000000055"},
        {"PORCENTAGEM_MULTA_CHAR", "0200"},
        {"NOSSO_NUMERO", "090000000555"},
        {"IMPRIME_BOLETO", "1"},
        {"CODIGO_INSTRUCAO_COBRANCA", "01"},
        {"NUMERO_TITULO", "555-01"},
        {"DATA_VENCIMENTO", "010825"},
        {"VALOR", "0000000010000"},
        {"ESPECIE_BOLETO", "DM"},
        {"ACEITE_COBRANCA", "S"},
        {"DATA_EMISSAO", "010725"},
        {"INSTRUCAO_1", "00"},
        {"INSTRUCAO_2", "00"},
        {"VALOR_MORA_DIARIA", "0000000000010"},
        {"DATA_DESCONTO", "000000"},
        {"POSSUE_APENAS_INST_ABATIMENTO", "0"},
        {"TIPO_COBRANCA", "0"},
        {"VALOR_DESCONTO", "0000000000000"},
        {"VALOR_ABATIMENTO", "0000000000000"},
        {"TIPO_INSCRICAO_CLIENTE", "02"},
        {"CPF_CNPJ_CLIENTE", "12345678000195"},
        {"RAZAO_SOCIAL_CLIENTE", "Cliente, \"o Bom\""},
        {"ENDERECO_CLIENTE", "Rua A, 1"},
        {"CIDADE_CLIENTE", "Lins"},
        {"UF_CLIENTE", "SP"},
        {"CEP_CLIENTE", "16400000"},
        {"IMPRIME_SACADOR_AVALISTA", "0"},
        {"SACADOR_AVALISTA", ""},
        {"SEQUENCIAL_LINHA", "2"},
        {"LAYOUT_REMESSA", "1"},
        {"CHAVE_ACESSO_NFE", ""},
        {"TOTAL_LINHAS", "4"},
    };
}

// Writes the rows under a header made from the keys of titulo(), in the map's sorted order. A key
// that a row adds beyond those is not written, and one it lacks becomes an empty field. With no
// rows the header is still written, which gives the case of a valid file without titles. Columns
// in semColunas vanish from header and rows alike.
QByteArray csv(const QList<QVariantMap>& linhas, const QStringList& semColunas = {}) {
    QStringList colunas = titulo().keys();
    for (const QString& c : semColunas) colunas.removeAll(c);
    // Quotes a field only when it holds a comma, a quote or a line feed, doubling the inner
    // quotes: Cliente, "o Bom" is written as "Cliente, ""o Bom""". The value is taken by copy
    // because replace() changes it in place.
    auto campo = [](QString v) {
        if (v.contains(',') || v.contains('"') || v.contains('\n'))
            v = '"' + v.replace("\"", "\"\"") + '"';
        return v;
    };
    QString texto = colunas.join(',') + "\r\n";
    for (const QVariantMap& l : linhas) {
        QStringList valores;
        for (const QString& c : colunas) valores << campo(l.value(c).toString());
        texto += valores.join(',') + "\r\n";
    }
    return texto.toUtf8();
}

// googletest builds a new fixture for each test, so each one works in its own temporary folder,
// which is removed with the fixture. Files of the same name in different tests never meet.
class HostRemessa : public ::testing::Test {
  protected:
    QString caminho(const QString& nome) const { return pasta.filePath(nome); }
    // Replaces the content of a file already there, since WriteOnly truncates. The QFile is closed
    // when the function returns, so the bytes are on disk before the program is started on the
    // returned path.
    QString grava(const QString& nome, const QByteArray& conteudo) const {
        QFile f(caminho(nome));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(conteudo);
        return caminho(nome);
    }
    // Nothing half-written: neither the destination nor a partial file is left behind.
    void semRestos(const QString& destino) const {
        EXPECT_FALSE(QFile::exists(destino));
        // Without QDir::Hidden the listing would pass over names beginning with a dot, and a
        // partial file named that way would go unnoticed.
        const QStringList restos =
            QDir(pasta.path()).entryList({"*.parcial"}, QDir::Files | QDir::Hidden);
        EXPECT_TRUE(restos.isEmpty()) << restos.join(' ').toStdString();
    }
    QTemporaryDir pasta;
};

}  // namespace

TEST_F(HostRemessa, TitulosDeDemonstracaoEmCsv) {
    const QString saida = caminho("CB060601.REM");
    const Execucao e =
        executa({"--layout", "bradesco", "--titles", COBRANCA_DEMO_TITULOS, "--out", saida});
    ASSERT_EQ(e.saida, 0) << e.err.toStdString();
    EXPECT_TRUE(e.out.contains(saida)) << e.out.toStdString();
    EXPECT_TRUE(e.err.isEmpty()) << e.err.toStdString();
    const auto r = registros(saida);
    // Ten titles plus header and trailer, so r[0] is the header, r[1] to r[10] are the details and
    // r[11] is the trailer. The third title is therefore r[3].
    ASSERT_EQ(r.size(), 12);
    EXPECT_EQ(trecho(r[0], 1, 26), "01REMESSA01COBRANCA       ");
    EXPECT_EQ(trecho(r[0], 77, 94), "237BRADESCO       ");
    EXPECT_EQ(trecho(r[0], 111, 117), "0000128");
    // Third title: the bank prints the boleto, number "0", no fine, promissory note.
    EXPECT_EQ(trecho(r[3], 66, 82), "00000" + QByteArray(12, '0'));
    EXPECT_EQ(trecho(r[3], 93, 93), "1");
    EXPECT_EQ(trecho(r[3], 148, 150), "02N");
    EXPECT_EQ(trecho(r[3], 235, 274), "JOSE ANTONIO D AVILA" + QByteArray(20, ' '));
    // Fourth: 444 with its access key; fifth: 444 without one.
    EXPECT_EQ(r[4].size(), 444);
    // mid() counts from 0, so 400 is the first byte after the usual 400 positions. The 44 digits
    // of the key fill positions 401 to 444, and a title without a key has zeros there.
    EXPECT_EQ(r[4].mid(400), "35250611222333000181550010000012341000012345");
    EXPECT_EQ(r[5].size(), 444);
    EXPECT_EQ(r[5].mid(400), QByteArray(44, '0'));
    // Seventh: discounted collection with a rebate: 1000 + 500 cents in the discount.
    EXPECT_EQ(trecho(r[7], 180, 218), "0000000001500" + QByteArray(26, '0'));
    // The header is record 1, so detail i carries i + 1 in its last six positions: the first has
    // 000002 and the tenth 000011. The trailer then closes the sequence with 000012.
    for (int i = 1; i <= 10; ++i)
        EXPECT_EQ(trecho(r[i], 395, 400), QByteArray::number(i + 1).rightJustified(6, '0'));
    EXPECT_EQ(r[11], "9" + QByteArray(393, ' ') + "000012");
}

// The one demo titles file serves every registered generator, under every selector it takes.
// The legacy layouts read their own dataset from the demo file beside it, and a layout that
// reads the database's datasets reads the demo database.
TEST_F(HostRemessa, CadaGeradorGravaOArquivoDosTitulosDeDemonstracao) {
    const QDir demo = QFileInfo(COBRANCA_DEMO_TITULOS).dir();
    // Maps the dataset a generator reads to the file that feeds it and the fewest records its
    // output may have. It is a lower bound because a layout may write more than one record for a
    // title.
    const QMap<QString, std::pair<QString, int>> arquivos{
        {"qryRemessaCNAB400", {COBRANCA_DEMO_TITULOS, 12}},  // ten titles, header, trailer
        {"Q_ArquivoItau", {demo.filePath("arquivo_itau.csv"), 4}},
        {"Q_ArquivoReal", {demo.filePath("arquivo_real.csv"), 6}}};
    QTemporaryDir banco;
    // The demo database is built once, at the first layout that needs it, and shared by the later
    // ones.
    bool bancoCriado = false;
    for (const cobranca::LayoutRegistrado& l : cobranca::LayoutsRegistrados()) {
        // The record widths the layout itself declares. Lines of the output are measured against
        // this list after their CR LF is removed, so a layout with records of several widths
        // passes with each of them.
        QList<int> larguras;
        for (const cobranca::Registro* r : l.registros) larguras << r->largura;
        // A generator registered with a dataset name missing from the map stops the test here.
        // Adding one means adding its titles file above as well.
        ASSERT_TRUE(arquivos.contains(l.gerador->nomeDados)) << l.nome.toStdString();
        const auto [titulos, minimo] = arquivos.value(l.gerador->nomeDados);
        QString servidor;
        if (!l.conjuntosDoBanco.isEmpty()) {
            if (!bancoCriado) {
                const Execucao d = teste::executaPrograma({"demo", banco.path()});
                ASSERT_EQ(d.saida, 0) << d.err.toStdString();
                bancoCriado = true;
            }
            servidor = banco.path();
        }
        // A generator that lists no selectors is still run once, with selector 1.
        const QList<int> seletores =
            l.gerador->seletoresAceitos.isEmpty() ? QList<int>{1} : l.gerador->seletoresAceitos;
        for (int seletor : seletores) {
            SCOPED_TRACE(l.nome.toStdString() + " seletor " + std::to_string(seletor));
            // Layout name and selector both go into the file name, so a run never finds the output
            // of an earlier one at its destination.
            const QString saida = caminho(l.nome + QString::number(seletor) + ".rem");
            const Execucao e = teste::executaPrograma(
                {"remessa", "--layout", l.nome, "--titles", titulos, "--out", saida,
                 "--selector", QString::number(seletor)},
                servidor);
            ASSERT_EQ(e.saida, 0) << e.err.toStdString();
            EXPECT_TRUE(e.err.isEmpty()) << e.err.toStdString();
            const auto r = registros(saida);
            EXPECT_GE(r.size(), minimo);
            for (const QByteArray& x : r)
                EXPECT_TRUE(larguras.contains(x.size()))
                    << x.size() << ": " << x.left(20).toStdString();
        }
    }
}

// A protest term the Banco do Brasil refuses: one error, and neither the destination nor a
// part of it is left behind; an accepted term writes the file.
TEST_F(HostRemessa, ProtestoRecusadoPeloBancoDoBrasilNaoDeixaArquivo) {
    QVariantMap l;
    // Builds a row from the column table itself, so a column added there gets a value here too.
    // Date columns get 2 June 2025 in the form their width asks for, 020625 for six positions and
    // 02062025 otherwise, and the rest get "0". The columns that need a particular value are set
    // after the loop.
    for (const cobranca::ColunaTitulo& c : cobranca::kColunasTitulo) {
        const bool data = c.tipo == cobranca::TipoColunaTitulo::DataDDMMAA ||
                          c.tipo == cobranca::TipoColunaTitulo::DataDDMMAAouAAAAMMDD ||
                          c.tipo == cobranca::TipoColunaTitulo::DataDDMMAAAA;
        l.insert(c.nome, data ? (c.largura == 6 ? "020625" : "02062025") : "0");
    }
    l["CODIGO_EMPRESA_BANCO"] = "1234567";
    l["CODIGO_INSTRUCAO_COBRANCA"] = "01";
    l["INSTRUCAO_1"] = "06";
    l["NUMERO_TITULO"] = "555-01";
    // The refused term has to come first. Both runs use the same destination, and semRestos()
    // requires that no file is there, which would fail if the run with 29 had already written it.
    for (const char* dias : {"30", "29"}) {
        SCOPED_TRACE(dias);
        l["DIAS_PROTESTO"] = dias;
        const QString titulos = grava(
            "titulos.json", QJsonDocument(QJsonArray{QJsonObject::fromVariantMap(l)}).toJson());
        const QString saida = caminho("CB060601.REM");
        const Execucao e = executa({"--layout", "brasil", "--titles", titulos, "--out", saida});
        // Wrapped in QByteArray to compare the text; comparing two const char* would compare
        // addresses.
        if (QByteArray(dias) == "30") {
            EXPECT_NE(e.saida, 0);
            EXPECT_TRUE(e.err.contains("Dias Protesto Permitido: 6 a 29, 35 ou 40"))
                << e.err.toStdString();
            semRestos(saida);
        } else {
            ASSERT_EQ(e.saida, 0) << e.err.toStdString();
            const auto r = registros(saida);
            ASSERT_EQ(r.size(), 4);
            EXPECT_EQ(trecho(r[1], 392, 393), "29");
        }
    }
}

TEST_F(HostRemessa, TitulosEmJsonECsvComAspas) {
    QVariantMap l1 = titulo();
    QVariantMap l2 = titulo();
    l2["SEQUENCIAL_LINHA"] = "3";
    l2["TIPO_COBRANCA"] = 2;  // a number in JSON
    l2["VALOR_DESCONTO"] = "0000000001000";
    l2["VALOR_ABATIMENTO"] = "0000000000500";
    l2["LAYOUT_REMESSA"] = 2;
    QJsonArray lista{QJsonObject::fromVariantMap(l1), QJsonObject::fromVariantMap(l2)};
    const QString json = grava("titulos.json", QJsonDocument(lista).toJson());
    const QString csvArq = grava("titulos.csv", csv({l1, l2}));
    // Both files hold the same two titles, so one set of expectations serves both readers. The
    // output is removed before each run so that the second pass cannot be satisfied by the file of
    // the first.
    for (const QString& entrada : {json, csvArq}) {
        const QString saida = caminho("saida.rem");
        QFile::remove(saida);
        const Execucao e = executa({"--layout", "bradesco", "--titles", entrada, "--out", saida});
        ASSERT_EQ(e.saida, 0) << e.err.toStdString();
        const auto r = registros(saida);
        ASSERT_EQ(r.size(), 4) << entrada.toStdString();
        // The two quotes in the name come out as spaces: the one before "o" adds to the space
        // after the comma, giving two, and the last one leaves a space before the padding. That is
        // 16 characters and 24 spaces for the 40 positions.
        EXPECT_EQ(trecho(r[1], 235, 274), "CLIENTE,  O BOM " + QByteArray(24, ' '));
        EXPECT_EQ(trecho(r[1], 180, 218), QByteArray(39, '0'));
        // The second title has a discount of 1000 and a rebate of 500. They are written as one
        // sum, 1500, in the first 13 digits, and the other 26 positions stay zero. The first title
        // has neither, so all 39 are zeros.
        EXPECT_EQ(trecho(r[2], 180, 218), "0000000001500" + QByteArray(26, '0'));
        EXPECT_EQ(r[2].size(), 444);
        EXPECT_EQ(r[3], "9" + QByteArray(393, ' ') + "000004");
    }
}

TEST_F(HostRemessa, EntradaRuimUmaLinhaDeErroESemArquivo) {
    QVariantMap ruim = titulo();
    ruim["PORCENTAGEM_MULTA_CHAR"] = "dois";
    // One bad input and a fragment of the error it must cause. The fragment is searched for in the
    // error output, so it need not be the whole message.
    struct Caso {
        const char* nome;
        QByteArray conteudo;     // of the titles file; empty: no titles file written
        QStringList argumentos;  // besides --titles and --out
        QString noErro;
    };
    const Caso casos[] = {
        {"binário",
         QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16),
         {},
         "não é um arquivo CSV nem JSON"},
        {"UTF-8 inválido", "A,B\r\n\xff\xfe,1\r\n", {}, "não é um arquivo CSV nem JSON"},
        {"JSON quebrado", "[{\"A\": 1", {}, "JSON inválido"},
        {"JSON que não é lista", "{\"A\": 1}", {}, "lista de objetos"},
        {"JSON com lista de números", "[1, 2]", {}, "não é um objeto"},
        {"CSV com aspas abertas", "A,B\r\n\"x,1\r\n", {}, "aspas sem fechamento"},
        {"CSV com aspas no meio", "A,B\r\nx\"y,1\r\n", {}, "aspas no meio"},
        {"CSV com campos a mais", "A,B\r\n1,2,3\r\n", {}, "linha 2: 3 campos, o cabeçalho tem 2"},
        {"coluna que falta", csv({titulo()}, {"NOME_EMPRESA"}), {}, "NOME_EMPRESA"},
        {"texto onde se lê número",
         csv({titulo(), ruim}),
         {},
         "'dois' não é um número válido no campo 'PORCENTAGEM_MULTA_CHAR' (qryRemessaCNAB400, "
         "linha 2)"},
        {"sem títulos", csv({}), {}, "nenhum título"},
        {"arquivo de títulos que não existe", "", {}, "não foi possível ler"},
        {"layout desconhecido",
         csv({titulo()}),
         {"--layout", "banco_imaginario"},
         "layout de remessa desconhecido: 'banco_imaginario'. Disponíveis: "},
        {"seletor que não é número", csv({titulo()}), {"--selector", "dois"}, "--selector"},
        {"seletor 0",
         csv({titulo()}),
         {"--selector", "0"},
         ".:: Erro ::. Layout \"CNAB240\" não disponível para o Banco Bradesco."},
        {"seletor 3",
         csv({titulo()}),
         {"--selector", "3"},
         ".:: Erro ::. Layout não disponível para o Banco Bradesco."},
    };
    for (const Caso& c : casos) {
        const QString titulos = caminho("titulos.txt");
        // The case of the missing titles file depends on this removal, since grava() is skipped
        // for it and the file of the previous case would otherwise be read.
        QFile::remove(titulos);
        if (!c.conteudo.isEmpty()) grava("titulos.txt", c.conteudo);
        const QString saida = caminho("saida.rem");
        QStringList args{"--titles", titulos, "--out", saida};
        // The default layout is added only when the case brings none, so the option is not given
        // twice.
        if (!c.argumentos.contains("--layout"))
            args << "--layout"
                 << "bradesco";
        const Execucao e = executa(args + c.argumentos);
        EXPECT_NE(e.saida, 0) << c.nome;
        EXPECT_TRUE(e.err.contains(c.noErro)) << c.nome << ": " << e.err.toStdString();
        const QStringList linhas = e.err.trimmed().split('\n');
        // Exactly one line may begin with the program's prefix. Other lines on the error output
        // are tolerated here, which is why the lines are filtered and not just counted.
        EXPECT_EQ(linhas.filter(QRegularExpression("^cobranca: ")).size(), 1)
            << c.nome << ": " << e.err.toStdString();
        EXPECT_TRUE(e.out.isEmpty()) << c.nome;
        if (c.argumentos.contains("--layout")) {
            // The underscore counts as a word character, so \b makes this match the layout
            // bradesco itself and not a longer name such as bradesco_sacador_registro7.
            EXPECT_TRUE(e.err.contains(QRegularExpression("Disponíveis: .*\\bbradesco\\b")));
        }
        semRestos(saida);
    }
}

TEST_F(HostRemessa, PastaDeSaidaInexistenteEArquivoAnteriorPreservado) {
    const QString titulos = grava("titulos.csv", csv({titulo()}));
    const QString semPasta = caminho("nao-existe/saida.rem");
    Execucao e = executa({"--layout", "bradesco", "--titles", titulos, "--out", semPasta});
    EXPECT_NE(e.saida, 0);
    EXPECT_TRUE(e.err.contains("a pasta de saída não existe")) << e.err.toStdString();
    // The program must refuse the path and not create the missing folder.
    EXPECT_FALSE(QDir(caminho("nao-existe")).exists());

    // A failed run leaves the previous file of that name as it was.
    QVariantMap ruim = titulo();
    ruim["LAYOUT_REMESSA"] = "x";
    const QString ruins = grava("ruins.csv", csv({ruim}));
    const QString saida = grava("saida.rem", "remessa anterior\r\n");
    e = executa({"--layout", "bradesco", "--titles", ruins, "--out", saida});
    EXPECT_NE(e.saida, 0);
    EXPECT_TRUE(e.err.contains("LAYOUT_REMESSA")) << e.err.toStdString();
    QFile f(saida);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "remessa anterior\r\n");
}

TEST_F(HostRemessa, PastaSemPermissaoDeEscrita) {
    // Permission bits do not stop root from writing, so the refusal could not be provoked.
    if (::geteuid() == 0) GTEST_SKIP() << "root escreve em qualquer pasta";
    const QString titulos = grava("titulos.csv", csv({titulo()}));
    QDir(pasta.path()).mkdir("fechada");
    // Read and execute without write: the folder can be listed and entered, but no file can be
    // created in it.
    QFile::setPermissions(caminho("fechada"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const Execucao e = executa(
        {"--layout", "bradesco", "--titles", titulos, "--out", caminho("fechada/saida.rem")});
    // Write permission is given back before the checks, so that the temporary folder can be
    // emptied at the end whatever the run left in it.
    QFile::setPermissions(caminho("fechada"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_NE(e.saida, 0);
    EXPECT_TRUE(e.err.contains("sem permissão de escrita")) << e.err.toStdString();
}

// A titles file whose values do not fit their columns: refused before anything is written,
// naming the value, the column and the title. The generator would have cut or padded them.
TEST_F(HostRemessa, TitulosForaDoVocabularioSaoRecusados) {
    struct Caso {
        const char* coluna;
        QVariant valor;  // a text goes through CSV, a number through JSON
        QString noErro;
    };
    // Builds the expected message for the second title, since the file always has a good title
    // first and the bad one after it. Cases with more detail append it, as in ": 16 dígitos, o
    // campo tem 13". The three texts go to a single arg() call, so a value is not searched for
    // further place markers.
    auto nao = [](const char* v, const char* c, const char* resto = "não é um número válido") {
        return QStringLiteral("'%1' %2 no campo '%3' (qryRemessaCNAB400, linha 2)")
            .arg(QString::fromUtf8(v), QString::fromUtf8(resto), QString::fromUtf8(c));
    };
    // The same quantity can fail for different reasons. The text "1e15" is not a number at all,
    // while the number 1e15 reaches the program through JSON as 1000000000000000 and is refused
    // for its 16 digits. Zeros are refused as DATA_EMISSAO but pass as DATA_DESCONTO, where
    // titulo() uses them for no date. 310299 has the right shape but is 31 February.
    const Caso casos[] = {
        {"VALOR", "abc", nao("abc", "VALOR")},
        {"VALOR", "-125000", nao("-125000", "VALOR")},
        {"VALOR", "1e15", nao("1e15", "VALOR")},
        {"VALOR", "12,50", nao("12,50", "VALOR")},
        {"VALOR", "1234567890123456",
         nao("1234567890123456", "VALOR", "não cabe") + ": 16 dígitos, o campo tem 13"},
        {"VALOR", 12.5, nao("12,5", "VALOR")},
        {"VALOR", 1e15, nao("1000000000000000", "VALOR", "não cabe")},  // JSON keeps integers
        {"VALOR_DESCONTO", "", nao("", "VALOR_DESCONTO")},
        {"DATA_VENCIMENTO", "310299",
         nao("310299", "DATA_VENCIMENTO", "não é uma data válida") + ": DDMMAA"},
        {"DATA_VENCIMENTO", "abcdef", nao("abcdef", "DATA_VENCIMENTO", "não é uma data válida")},
        {"DATA_EMISSAO", "000000", nao("000000", "DATA_EMISSAO", "não é uma data válida")},
        {"DATA_DESCONTO", "320125",
         nao("320125", "DATA_DESCONTO", "não é uma data válida") + ": DDMMAA, ou zeros sem data"},
        {"CEP_CLIENTE", "16400-000", nao("16400-000", "CEP_CLIENTE")},
        {"CPF_CNPJ_CLIENTE", "123456780001950",
         nao("123456780001950", "CPF_CNPJ_CLIENTE", "não cabe")},
        {"LAYOUT_REMESSA", "1,5", nao("1,5", "LAYOUT_REMESSA")},
    };
    for (const Caso& c : casos) {
        QVariantMap ruim = titulo();
        ruim[c.coluna] = c.valor;
        // Only the values written above as C++ doubles have this type. Sent through CSV they would
        // become text, and the reading of JSON numbers would not be tested.
        const bool json = c.valor.typeId() == QMetaType::Double;
        const QString titulos =
            json ? grava("titulos.json",
                         QJsonDocument(QJsonArray{QJsonObject::fromVariantMap(titulo()),
                                                  QJsonObject::fromVariantMap(ruim)})
                             .toJson())
                 : grava("titulos.csv", csv({titulo(), ruim}));
        const QString saida = caminho("saida.rem");
        const Execucao e = executa({"--layout", "bradesco", "--titles", titulos, "--out", saida});
        // Several cases share a column, so the value is added to tell them apart in a failure.
        const std::string nome = std::string(c.coluna) + " " + c.valor.toString().toStdString();
        EXPECT_NE(e.saida, 0) << nome;
        // The message must start its complaint with the path of the titles file, so the user knows
        // which file to correct.
        EXPECT_TRUE(e.err.contains(titulos + ": " + c.noErro))
            << nome << ": " << e.err.toStdString();
        EXPECT_EQ(e.err.trimmed().count('\n'), 0) << nome << ": " << e.err.toStdString();
        EXPECT_TRUE(e.out.isEmpty()) << nome;
        semRestos(saida);
    }
}

// What the vocabulary takes is written at the field's positions: a short amount is padded
// with zeros, no discount date is zeros.
TEST_F(HostRemessa, ValoresQueCabemSaoGravadosNasPosicoes) {
    QVariantMap t = titulo();
    t["TOTAL_LINHAS"] = "3";  // one title: header, detail, trailer
    t["VALOR"] = "125000";
    // 29 February exists in year 24, a leap year, so the date check has to accept it.
    t["DATA_VENCIMENTO"] = "290224";
    // An empty discount date is accepted and written as six zeros, the same as the explicit
    // "000000" in titulo(). An empty amount, such as VALOR_DESCONTO, is refused instead.
    t["DATA_DESCONTO"] = "";
    const QString titulos = grava("titulos.csv", csv({t}));
    const QString saida = caminho("saida.rem");
    const Execucao e = executa({"--layout", "bradesco", "--titles", titulos, "--out", saida});
    ASSERT_EQ(e.saida, 0) << e.err.toStdString();
    const auto r = registros(saida);
    ASSERT_EQ(r.size(), 3);
    EXPECT_EQ(trecho(r[1], 121, 126), "290224");
    EXPECT_EQ(trecho(r[1], 127, 139), "0000000125000");
    EXPECT_EQ(trecho(r[1], 174, 179), "000000");
}

// Control characters in a name (a line break in a quoted CSV field, a tab, 0x01, DEL) become
// spaces, and Ü/ü lose the diaeresis: each record stays one line of 400 positions.
TEST_F(HostRemessa, NomesSemControlesNemTrema) {
    QVariantMap t = titulo();
    t["TOTAL_LINHAS"] = "3";  // one title: header, detail, trailer
    t["NOME_EMPRESA"] = "Lingüiça\tLtda";
    // CR and LF become one space each, hence the two spaces in "ANA  MARIA". The tab and 0x01 give
    // one space each, and the final DEL becomes a space that merges with the padding. That leaves
    // 19 characters and 21 spaces in the 40 positions.
    t["RAZAO_SOCIAL_CLIENTE"] = "Ana\r\nMaria\tda\x01Silva\x7f";
    t["ENDERECO_CLIENTE"] = "Rua da Lingüiça";
    const QString titulos = grava("titulos.csv", csv({t}));
    const QString saida = caminho("saida.rem");
    const Execucao e = executa({"--layout", "bradesco", "--titles", titulos, "--out", saida});
    ASSERT_EQ(e.saida, 0) << e.err.toStdString();
    const auto r = registros(saida);
    ASSERT_EQ(r.size(), 3);
    // A line break that survived in a name would split its record, changing both the number of
    // records and their width.
    for (const QByteArray& registro : r) EXPECT_EQ(registro.size(), 400);
    EXPECT_EQ(trecho(r[0], 47, 76), "LINGUICA LTDA" + QByteArray(17, ' '));
    EXPECT_EQ(trecho(r[1], 235, 274), "ANA  MARIA DA SILVA" + QByteArray(21, ' '));
    EXPECT_EQ(trecho(r[1], 275, 299), "RUA DA LINGUICA" + QByteArray(10, ' '));
}

// --out naming a FIFO, a device or a symbolic link (even to a regular file): refused before
// anything is written, and the node is left as it was.
TEST_F(HostRemessa, DestinoQueNaoEArquivoComum) {
    const QString titulos = grava("titulos.csv", csv({titulo()}));
    const QString alvo = grava("alvo.rem", "remessa anterior\r\n");
    // The POSIX calls need the path as bytes in the file system's encoding. The temporary
    // QByteArray lives until the end of the full expression, so its constData() stays valid during
    // the call it is passed to.
    auto bytes = [](const QString& s) { return QFile::encodeName(s); };
    struct Caso {
        const char* nome;
        QString caminho;
        bool criado;
    };
    // The nodes are created while the list is being filled, and criado keeps whether that worked.
    // The loop asserts it, so a node that could not be made fails the test instead of letting the
    // run write an ordinary file.
    QList<Caso> casos{
        {"FIFO", caminho("fila.rem"), ::mkfifo(bytes(caminho("fila.rem")).constData(), 0600) == 0},
        {"link para arquivo comum", caminho("link.rem"), QFile::link(alvo, caminho("link.rem"))},
        {"link quebrado", caminho("quebrado.rem"),
         QFile::link(caminho("nao-existe.rem"), caminho("quebrado.rem"))},
        {"pasta", caminho("pasta.rem"), QDir(pasta.path()).mkdir("pasta.rem")},
    };
    // A device node needs the right to make one (root); a copy of /dev/null in the folder.
    if (::mknod(bytes(caminho("nulo.rem")).constData(), S_IFCHR | 0600, makedev(1, 3)) == 0)
        casos.append({"dispositivo", caminho("nulo.rem"), true});
    // lstat() describes the link itself, where stat() would follow it to the target. A node that
    // has disappeared gives -1, so deletion shows up as a change of type.
    auto tipo = [&](const QString& c) {
        struct stat info {};
        return ::lstat(bytes(c).constData(), &info) == 0 ? int(info.st_mode & S_IFMT) : -1;
    };
    // Taken after the nodes exist and before the first run. QDir::System is needed for the FIFO,
    // the device and the broken link to be listed at all.
    const QStringList antes =
        QDir(pasta.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const Caso& c : casos) {
        ASSERT_TRUE(c.criado) << c.nome;
        const int tipoAntes = tipo(c.caminho);
        // The type alone would not reveal a link that was replaced by one pointing elsewhere, so
        // its target is compared too.
        const QString destinoLink = QFileInfo(c.caminho).symLinkTarget();
        const Execucao e =
            executa({"--layout", "bradesco", "--titles", titulos, "--out", c.caminho});
        EXPECT_NE(e.saida, 0) << c.nome;
        // The message calls the option --saida although the run passes --out.
        EXPECT_TRUE(e.err.contains("--saida " + c.caminho + ": já existe e é "))
            << c.nome << ": " << e.err.toStdString();
        EXPECT_TRUE(e.err.contains("não um arquivo comum"))
            << c.nome << ": " << e.err.toStdString();
        EXPECT_EQ(e.err.trimmed().count('\n'), 0) << c.nome;
        EXPECT_TRUE(e.out.isEmpty()) << c.nome << ": " << e.out.toStdString();
        EXPECT_EQ(tipo(c.caminho), tipoAntes) << c.nome;
        EXPECT_EQ(QFileInfo(c.caminho).symLinkTarget(), destinoLink) << c.nome;
    }
    EXPECT_EQ(QDir(pasta.path())
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              antes);
    // The link case points at this file, so its content shows that nothing was written through the
    // link.
    QFile f(alvo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "remessa anterior\r\n");
}

// Rural's header takes the company's name from its parameters and the bank code from the bank
// row, both read from the database as the ERP reads them.
TEST_F(HostRemessa, RuralLeEmpresaEBancoDoBancoDeDados) {
    QTemporaryDir banco;
    // The demo command fills the folder with a database, and the next run receives the same folder
    // as its second argument. It has to succeed first, or the layout would have nothing to read.
    const Execucao d = teste::executaPrograma({"demo", banco.path()});
    ASSERT_EQ(d.saida, 0) << d.err.toStdString();
    const QString saida = caminho("RURAL.REM");
    const Execucao e = teste::executaPrograma(
        {"remessa", "--layout", "rural", "--titles", COBRANCA_DEMO_TITULOS, "--out", saida},
        banco.path());
    ASSERT_EQ(e.saida, 0) << e.err.toStdString();
    const auto r = registros(saida);
    ASSERT_EQ(r.size(), 12);
    // Positions 47 to 76 hold the company's name, 23 characters padded to 30, and 77 to 79 the
    // bank code. The detail checked next repeats that code.
    EXPECT_EQ(trecho(r[0], 47, 79), "KORVA DEMONSTRACAO LTDA       453");
    EXPECT_EQ(trecho(r[1], 140, 142), "453");
}

// Record 7 carries the drawer-guarantor's address as the database knows it, looked up by the
// CPF or CNPJ the titles give; nobody with that number, no record 7.
TEST_F(HostRemessa, Registro7ComOEnderecoDoAvalistaDoBancoDeDados) {
    QTemporaryDir banco;
    const Execucao d = teste::executaPrograma({"demo", banco.path()});
    ASSERT_EQ(d.saida, 0) << d.err.toStdString();
    // Runs the same layout on the same titles each time, so the two outputs differ only by what
    // the database holds. It uses the option names --titulos and --saida.
    auto gera = [&](const QString& nome) {
        const QString saida = caminho(nome);
        const Execucao e = teste::executaPrograma({"remessa", "--layout",
                                                   "bradesco_sacador_registro7", "--titulos",
                                                   COBRANCA_DEMO_TITULOS, "--saida", saida},
                                                  banco.path());
        EXPECT_EQ(e.saida, 0) << e.err.toStdString();
        return registros(saida);
    };
    auto tipo7 = [](const QList<QByteArray>& r) {
        QList<QByteArray> sete;
        for (const QByteArray& l : r)
            if (l.startsWith('7')) sete << l;
        return sete;
    };
    // This run has to come before the insertion below: it shows that the titles alone produce no
    // record 7.
    EXPECT_TRUE(tipo7(gera("SEM7.REM")).isEmpty());

    {
        // The block limits the life of the query and the connection, and the database is closed at
        // its end, before the program opens it again for the second run.
        QSqlDatabase db = teste::conexaoDireta(banco.path());
        QSqlQuery q(db);
        // The postal code is stored with its hyphen, 11010-000, and is expected in the record as
        // eight digits. The street and the district are separate columns here and come out joined
        // by a space in positions 2 to 46.
        ASSERT_TRUE(q.exec("INSERT INTO KORVA_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, CPF_CNPJ, "
                           "ENDERECO, BAIRRO, CEP, CIDADE, UF) VALUES (900, 'AVALISTA EXEMPLO "
                           "LTDA', '61.234.567/0001-17', 'RUA DO AVALISTA, 10', 'CENTRO', "
                           "'11010-000', 'SANTOS', 'SP')"))
            << q.lastError().text().toStdString();
        db.close();
    }
    const QList<QByteArray> r = gera("COM7.REM");
    const QList<QByteArray> sete = tipo7(r);
    ASSERT_EQ(sete.size(), 10);  // one after each title's detail
    // Guards the r[2] below. After the header r[0] and the first detail r[1], the first record 7
    // must follow at once and not be gathered at the end.
    ASSERT_GE(r.size(), 3);
    EXPECT_TRUE(r[2].startsWith('7'));
    EXPECT_EQ(trecho(sete[0], 2, 46), QByteArray("RUA DO AVALISTA, 10 CENTRO").leftJustified(45, ' '));
    EXPECT_EQ(trecho(sete[0], 47, 54), "11010000");
    EXPECT_EQ(trecho(sete[0], 55, 74), QByteArray("SANTOS").leftJustified(20, ' '));
    EXPECT_EQ(trecho(sete[0], 75, 76), "SP");
}

namespace {

// The rows of a small CSV file, by column name: the test's own plain reading of it.
QList<QVariantMap> linhasDoCsv(const QString& arquivo) {
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QString texto = QString::fromUtf8(f.readAll());
    QList<QStringList> registros{{}};
    QString campo;
    bool aspas = false;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto[i];
        // A doubled quote inside a quoted field stands for one quote, and the second is skipped.
        // This has to be tested before the plain quote below, which would otherwise close the
        // field and open it again, losing the character.
        if (aspas && c == u'"' && i + 1 < texto.size() && texto[i + 1] == u'"') {
            campo += c;
            ++i;
        } else if (c == u'"') {
            aspas = !aspas;
        } else if (!aspas && (c == u',' || c == u'\n')) {
            if (campo.endsWith(u'\r')) campo.chop(1);
            registros.last() << campo;
            campo.clear();
            if (c == u'\n') registros.append(QStringList{});
        } else {
            campo += c;
        }
    }
    // Keeps the last field of a file that does not end in a line feed. When it does end in one, an
    // empty row has already been opened, and the loop below passes over it.
    if (!campo.isEmpty()) registros.last() << campo;
    QList<QVariantMap> linhas;
    for (qsizetype r = 1; r < registros.size(); ++r) {
        if (registros[r].isEmpty()) continue;
        QVariantMap m;
        // Rows are matched to the header by position, so a row must not have more fields than the
        // header. A shorter one just lacks the last columns.
        for (qsizetype c = 0; c < registros[r].size(); ++c) m[registros[0][c]] = registros[r][c];
        linhas << m;
    }
    return linhas;
}

}  // namespace

// The host reads the titles file a row at a time; the library given the same rows held in
// memory writes the same bytes, for every layout that needs no database (the header and
// trailer values of the first row included).
TEST_F(HostRemessa, TitulosLidosAosPoucosComoGuardados) {
    const QDir demo = QFileInfo(COBRANCA_DEMO_TITULOS).dir();
    const QMap<QString, QString> arquivos{{"qryRemessaCNAB400", COBRANCA_DEMO_TITULOS},
                                          {"Q_ArquivoItau", demo.filePath("arquivo_itau.csv")},
                                          {"Q_ArquivoReal", demo.filePath("arquivo_real.csv")}};
    // Created before the library is called in this process and kept through the loop, so that its
    // list of boxes, checked at the end, covers all the layouts compared.
    cobranca::RoteiroMensagens roteiro;
    int comparados = 0;
    for (const cobranca::LayoutRegistrado& l : cobranca::LayoutsRegistrados()) {
        if (!l.conjuntosDoBanco.isEmpty()) continue;
        SCOPED_TRACE(l.nome.toStdString());
        const QString titulos = arquivos.value(l.gerador->nomeDados);
        const QList<QVariantMap> linhas = linhasDoCsv(titulos);
        // With a single row, an error in moving on to the next one could not show.
        ASSERT_GE(linhas.size(), 2);
        const int seletor =
            l.gerador->seletoresAceitos.isEmpty() ? 1 : l.gerador->seletoresAceitos.first();
        const QString saida = caminho(l.nome + ".rem");
        const Execucao e = executa({"--layout", l.nome, "--titles", titulos, "--out", saida,
                                    "--selector", QString::number(seletor)});
        ASSERT_EQ(e.saida, 0) << e.err.toStdString();

        cobranca::TF_ArquivoRemessaDetalhe pedido;
        // dados is a pointer to a member, the dataset of the request that this generator reads. It
        // lets one loop fill the right dataset whatever the layout.
        for (const QVariantMap& m : linhas) (pedido.*(l.gerador->dados)).acrescenta(m);
        pedido.rgLayout.ItemIndex = seletor;
        // Another extension keeps the library's file from overwriting the one the program has just
        // written, since both are compared below.
        pedido.NomeArquivo = caminho(l.nome + ".memoria");
        cobranca::GeraRemessa(pedido, *l.gerador);
        QFile host(saida), memoria(pedido.NomeArquivo);
        ASSERT_TRUE(host.open(QIODevice::ReadOnly));
        ASSERT_TRUE(memoria.open(QIODevice::ReadOnly));
        const QByteArray esperado = memoria.readAll();
        // Two outputs that were both empty or cut short would compare equal, so the file must
        // first have more lines than there are titles.
        EXPECT_GT(esperado.count('\n'), linhas.size());
        EXPECT_EQ(host.readAll(), esperado);
        ++comparados;
    }
    // Layouts that use the database are skipped, so this makes sure the loop has really compared a
    // good number of them.
    EXPECT_GT(comparados, 10);
    EXPECT_TRUE(roteiro.caixas().isEmpty());
}

// A row that does not match the header, after a quoted field that spans lines, is told by the
// line of the file where it starts; the rows before it were streamed to the generator, and
// still nothing is left behind.
TEST_F(HostRemessa, LinhaIrregularDepoisDeMuitosTitulosDizALinha) {
    QVariantMap t = titulo();
    // The break makes the field quoted, so each title takes two lines of the file but is one row.
    // Counting rows would put the bad one at 3002, while counting lines gives 1 + 3000 × 2 + 1 =
    // 6002.
    t["ENDERECO_CLIENTE"] = "Rua A,\r\n1";
    // The file also begins with the UTF-8 byte order mark, which must neither stop it being read
    // as CSV nor shift the line count.
    QByteArray conteudo = "\xEF\xBB\xBF" + csv(QList<QVariantMap>(3000, t));
    conteudo += "a,b\r\n";
    const QString titulos = grava("titulos.csv", conteudo);
    const QString saida = caminho("saida.rem");
    const Execucao e = executa({"--layout", "bradesco", "--titles", titulos, "--out", saida});
    EXPECT_NE(e.saida, 0);
    // Header on line 1, each title on two lines: the bad row starts on line 6002.
    EXPECT_TRUE(e.err.contains(titulos + ", linha 6002: 2 campos, o cabeçalho tem " +
                               QString::number(titulo().size())))
        << e.err.toStdString();
    EXPECT_EQ(e.err.trimmed().count('\n'), 0) << e.err.toStdString();
    semRestos(saida);
}
