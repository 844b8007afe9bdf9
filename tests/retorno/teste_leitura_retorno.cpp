// Reading return files through their layouts, with no window and no database: the Bradesco
// file read into neutral lines, every registered layout walked, and a bounded fuzz run.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDate>
#include <QRandomGenerator>
#include <set>

#include "cobranca/exportacoes.h"
#include "comum/registros_retorno.h"
#include "frame/catalogo_leiautes.h"
#include "frame/cp1252.h"
#include "retorno/contrato_importador.h"
#include "retorno/importa_retorno_bradesco.h"
#include "retorno/leiaute_retorno.h"

using namespace cobranca;
using teste::registro;

namespace {

QByteArray arquivo(const QStringList& linhas, const char* fim = "\r\n") {
    QByteArray bytes;
    for (const QString& l : linhas) bytes += paraCp1252(l) + fim;
    return bytes;
}

QString cabecalhoBradesco() {
    return registro({{1, "02RETORNO01COBRANCA"}, {77, "237BRADESCO"}, {380, "170125"},
                     {395, "000001"}});
}

// Positions from the bank's table: identification 021-037, seu número 038-062 (account key
// 038-047, title key 048-062), nosso número 071-081, occurrence 109-110, its date 111-116,
// tariff 176-188, other expenses 189-201, paid 254-266, credit date 296-301, reasons 319-338,
// sequence 395-400.
QString detalheBradesco(const QString& sequencia, const QString& motivos = "") {
    return registro({{1, "1"},
                     {21, "00090123400123456"},
                     {38, "0000000010000000000001001"},
                     {71, "00000012345"},
                     {109, "06"},
                     {111, "150125"},
                     {176, "0000000000250"},
                     {189, "0000000000100"},
                     {254, "0000000012000"},
                     {296, "      "},
                     {319, motivos},
                     {395, sequencia}});
}

}  // namespace

TEST(LeituraRetorno, BradescoEmLinhasNeutras) {
    const QString curto = detalheBradesco("000003").left(300);
    const ArquivoLido lido = AnalisaRetorno(
        LeiauteBradesco(), arquivo({cabecalhoBradesco(), detalheBradesco("000002", "0817"), curto,
                                    registro({{1, "X"}}), registro({{1, "9201237"}})}));

    ASSERT_EQ(lido.linhas.size(), 1u);
    const LinhaLida& l = lido.linhas[0];
    EXPECT_EQ(l.linha, 2);
    EXPECT_EQ(l.tipo->nome, "detalhe");
    // Staging columns.
    EXPECT_EQ(l.colunas.value("SEU_NUMERO").toString(), "0000000010000000000001001");
    EXPECT_EQ(l.colunas.value("NOSSO_NUMERO").toString(), "00000012345");
    EXPECT_EQ(l.colunas.value("CODIGO_OCORRENCIA").toLongLong(), 6);
    EXPECT_EQ(l.colunas.value("DATA_MOVIMENTO").toDate(), QDate(2025, 1, 15));
    EXPECT_DOUBLE_EQ(l.colunas.value("VALOR_DESPESA").toDouble(), 2.50);
    EXPECT_DOUBLE_EQ(l.colunas.value("VALOR_PAGO").toDouble(), 120.00);
    EXPECT_EQ(l.colunas.value("LINHA").toLongLong(), 2);
    // Working values are kept apart from the columns.
    EXPECT_FALSE(l.colunas.contains("chaveTitulo"));
    EXPECT_EQ(l.valores.value("chaveConta").toDouble(), 10);
    EXPECT_EQ(l.valores.value("chaveTitulo").toDouble(), 1001);
    EXPECT_EQ(l.valores.value("identificacao").toString(), "00090123400123456");
    EXPECT_DOUBLE_EQ(l.valores.value("outrasDespesas").toDouble(), 1.00);
    EXPECT_EQ(l.valores.value("motivos").toString(), "0817");
    EXPECT_EQ(l.valores.value("dataCredito").toString(), "");
    // What the header left.
    EXPECT_EQ(l.valor("creditoCabecalho").toDate(), QDate(2025, 1, 17));

    ASSERT_EQ(lido.descartadas.size(), 1);
    EXPECT_EQ(lido.descartadas[0].linha, 3);
    EXPECT_EQ(lido.descartadas[0].motivo,
              "registro com 300 posições; o leiaute lê até a posição 400.");
}

TEST(LeituraRetorno, FinsDeLinhaDosBancos) {
    const QStringList linhas{cabecalhoBradesco(), detalheBradesco("000002"),
                             detalheBradesco("000003"), registro({{1, "9"}})};
    for (const char* fim : {"\r\n", "\n", "\r"}) {
        QByteArray bytes = arquivo(linhas, fim);
        bytes.chop(static_cast<qsizetype>(strlen(fim)));  // the last line without its end
        const ArquivoLido lido = AnalisaRetorno(LeiauteBradesco(), bytes);
        ASSERT_EQ(lido.linhas.size(), 2u) << fim;
        EXPECT_EQ(lido.linhas[1].linha, 3);
        EXPECT_TRUE(lido.descartadas.isEmpty());
    }
}

// Every return layout the library registers: a resolvable export in the catalogue, record
// kinds that fit their width, a detail kind, reason tables without a repeated key.
TEST(LeiautesRetorno, CadaLeiauteRegistradoSeSustenta) {
    ASSERT_FALSE(LeiautesRetorno().empty());
    std::set<QString> nomes;
    for (const LeiauteRetorno* l : LeiautesRetorno()) {
        SCOPED_TRACE(l->nome.toStdString());
        EXPECT_TRUE(nomes.insert(l->nome).second) << "layout registrado duas vezes";
        EXPECT_NE(LocalizaImportador(l->exportacao()), nullptr);
        const bool noCatalogo = std::any_of(
            CatalogoLeiautes().begin(), CatalogoLeiautes().end(), [&](const LeiauteCatalogado& c) {
                return c.sentido == LeiauteCatalogado::Sentido::Retorno &&
                       c.exportacao == l->exportacao();
            });
        EXPECT_TRUE(noCatalogo);
        EXPECT_TRUE(std::any_of(l->layouts.begin(), l->layouts.end(),
                                [](const AcaoLayout& a) { return a.tipo == AcaoLayout::Tipo::Le; }));
        bool detalhe = false, pedeComplemento = false, complemento = false;
        for (const TipoRegistro& t : l->registros) {
            pedeComplemento |= t.pedeComplemento;
            complemento |= t.papel == TipoRegistro::Papel::Complemento;
            SCOPED_TRACE(t.nome.toStdString());
            detalhe |= t.papel == TipoRegistro::Papel::Detalhe;
            EXPECT_FALSE(t.marcas.empty());
            for (const Marca& m : t.marcas) {
                EXPECT_GE(m.de, 1);
                EXPECT_EQ(m.ate - m.de + 1, static_cast<int>(strlen(m.texto)));
                EXPECT_LE(m.ate, t.largura);
            }
            for (const CampoRetorno& c : t.campos) {
                EXPECT_GE(c.de, 1) << c.destino.nome;
                EXPECT_LE(c.de, c.ate) << c.destino.nome;
                EXPECT_LE(c.ate, t.larguraLida()) << c.destino.nome;
            }
            // A synthetic record of the kind is recognised as that kind.
            EXPECT_EQ(l->tipoDe(teste::registroSintetico(t, 1)), &t);
        }
        EXPECT_TRUE(detalhe);
        // A file made from the layout's own tables is read whole: the fuzz seeds and the
        // benchmark start from valid files.
        const QByteArray bytes = teste::arquivoSintetico(*l, 30);
        const ArquivoLido sintetico = AnalisaRetorno(*l, bytes);
        EXPECT_TRUE(sintetico.recusa.isEmpty()) << sintetico.recusa.toStdString();
        EXPECT_EQ(sintetico.linhas.size(), 30u);
        EXPECT_TRUE(sintetico.descartadas.isEmpty());
        // The file as transfers deliver it reads the same lines, at the same line numbers.
        for (const teste::VarianteArquivo& v : teste::variantesComBrancos(bytes)) {
            SCOPED_TRACE(v.nome);
            const ArquivoLido lido = AnalisaRetorno(*l, v.bytes);
            EXPECT_TRUE(lido.recusa.isEmpty()) << lido.recusa.toStdString();
            EXPECT_TRUE(lido.descartadas.isEmpty())
                << lido.descartadas.value(0).motivo.toStdString();
            ASSERT_EQ(lido.linhas.size(), sintetico.linhas.size());
            for (size_t i = 0; i < lido.linhas.size(); ++i) {
                EXPECT_EQ(lido.linhas[i].linha, sintetico.linhas[i].linha);
                EXPECT_EQ(lido.linhas[i].colunas, sintetico.linhas[i].colunas);
                EXPECT_EQ(lido.linhas[i].valores, sintetico.linhas[i].valores);
                EXPECT_EQ(lido.linhas[i].cabecalho, sintetico.linhas[i].cabecalho);
            }
        }
        EXPECT_EQ(pedeComplemento, complemento) << "complemento sem detalhe que o peça";
        if (l->motivos) {
            EXPECT_TRUE(l->motivos->repetidos().isEmpty())
                << l->motivos->repetidos().join(", ").toStdString();
        }
    }
}

// Every catalogued export, in both directions, is one the library really exports.
TEST(LeiautesRetorno, CatalogoSoComExportacoesDaTabela) {
    for (const LeiauteCatalogado& c : CatalogoLeiautes()) {
        SCOPED_TRACE(c.exportacao.toStdString());
        auto naTabela = [&](const auto& nomes) {
            return std::any_of(nomes.begin(), nomes.end(), [&](std::string_view n) {
                return c.nome == QLatin1String(n.data(), static_cast<qsizetype>(n.size()));
            });
        };
        const bool tabela =
            (c.sentido == LeiauteCatalogado::Sentido::Remessa ? naTabela(kLayoutsRemessa)
                                                               : naTabela(kLayoutsRetorno)) ||
            c.exportacao == QLatin1String(kImportadorRedFactoring.data(),
                                          static_cast<qsizetype>(kImportadorRedFactoring.size()));
        EXPECT_TRUE(tabela);
        EXPECT_FALSE(c.larguras.isEmpty());
    }
}

// Mutated files never crash the reader and never lose a line: each detail of the file is
// either read or dropped with its reason. The count is fixed so that every run is the same.
TEST(LeiautesRetorno, ArquivosMutadosNuncaDerrubamALeitura) {
    constexpr int kEntradas = 4000;
    QRandomGenerator aleatorio(20261215);
    int executadas = 0, lidos = 0, recusados = 0;
    for (const LeiauteRetorno* l : LeiautesRetorno()) {
        const QByteArray base = teste::arquivoSintetico(*l, 6);
        for (int i = 0; i < kEntradas; ++i) {
            QByteArray b = base;
            const int mutacoes = 1 + static_cast<int>(aleatorio.bounded(8));
            for (int m = 0; m < mutacoes && !b.isEmpty(); ++m) {
                const auto pos = static_cast<qsizetype>(aleatorio.bounded(static_cast<quint32>(b.size())));
                switch (aleatorio.bounded(6)) {
                    case 0: b[pos] = static_cast<char>(aleatorio.bounded(256)); break;
                    case 1: b.insert(pos, static_cast<char>(aleatorio.bounded(256))); break;
                    case 2: b.remove(pos, 1 + aleatorio.bounded(40)); break;
                    case 3: b.truncate(pos); break;
                    case 4: b.insert(pos, "\r\n"); break;
                    default: b.insert(pos, b.mid(pos, aleatorio.bounded(500))); break;
                }
            }
            const ArquivoLido lido = AnalisaRetorno(*l, b);
            ++(lido.recusa.isEmpty() ? lidos : recusados);
            if (!lido.recusa.isEmpty()) {
                ASSERT_TRUE(lido.linhas.empty() && lido.descartadas.isEmpty());
            } else {
                QBuffer origem(&b);
                origem.open(QIODevice::ReadOnly);
                const bool utf8 = ExaminaArquivo(*l, origem).utf8;
                origem.seek(0);
                LeitorLinhas linhas(origem);
                QByteArray linha;
                qsizetype total = 0, detalhes = 0, complementos = 0, cabecalhos = 0;
                while (linhas.proxima(linha)) {
                    ++total;
                    const TipoRegistro* t = l->tipoDe(DecodificaLinha(linha, utf8));
                    detalhes += t && t->papel == TipoRegistro::Papel::Detalhe;
                    complementos += t && t->papel == TipoRegistro::Papel::Complemento;
                    cabecalhos += t && t->papel == TipoRegistro::Papel::Cabecalho;
                }
                // Every detail is read or dropped; a complement only adds to its detail, or
                // is dropped alone; a header that cannot be read is reported too.
                const qsizetype contados =
                    static_cast<qsizetype>(lido.linhas.size()) + lido.descartadas.size();
                ASSERT_GE(contados, detalhes);
                ASSERT_LE(contados, detalhes + complementos + cabecalhos);
                for (const LinhaLida& lida : lido.linhas)
                    ASSERT_TRUE(lida.linha >= 1 && lida.linha <= total);
            }
            ++executadas;
        }
    }
    EXPECT_EQ(executadas, kEntradas * static_cast<int>(LeiautesRetorno().size()));
    // Both paths were exercised: whole files read line by line, and files refused whole.
    EXPECT_GT(lidos, executadas / 10);
    EXPECT_GT(recusados, executadas / 10);
}

// A file that is not a whole return of the layout is refused before any line is read.
TEST(LeituraRetorno, ArquivoQueNaoEUmRetornoInteiro) {
    const QString h = cabecalhoBradesco(), d = detalheBradesco("000002"),
                  t = registro({{1, "9201237"}});
    QByteArray lixo;
    QRandomGenerator aleatorio(7);
    for (int i = 0; i < 200000; ++i) lixo += static_cast<char>(1 + aleatorio.bounded(255));
    struct Caso {
        const char* nome;
        QByteArray bytes;
        const char* recusa;  // the start of the reason; nullptr: read
    };
    const Caso casos[] = {
        {"vazio", QByteArray(), "O arquivo \"(memória)\" está vazio."},
        {"só cabeçalho", arquivo({h}), "O arquivo \"(memória)\" não termina pelo registro de trailer"},
        {"sem trailer", arquivo({h, d, d}), "O arquivo \"(memória)\" não termina pelo registro de trailer"},
        {"sem cabeçalho", arquivo({d, t}), "O arquivo \"(memória)\" não começa pelo registro de cabeçalho"},
        {"lixo", lixo, "O arquivo \"(memória)\" não começa pelo registro de cabeçalho"},
        {"sem detalhe legível", arquivo({h, "1 curto", "lixo", t}),
         "O arquivo \"(memória)\" não tem nenhum registro de detalhe"},
        {"nada hoje", arquivo({h, t}), nullptr},
        {"inteiro", arquivo({h, d, t}), nullptr},
    };
    for (const Caso& c : casos) {
        const ArquivoLido lido = AnalisaRetorno(LeiauteBradesco(), c.bytes);
        if (c.recusa) {
            EXPECT_TRUE(lido.recusa.startsWith(QString::fromUtf8(c.recusa)))
                << c.nome << ": " << lido.recusa.toStdString();
            EXPECT_TRUE(lido.linhas.empty()) << c.nome;
        } else {
            EXPECT_TRUE(lido.recusa.isEmpty()) << c.nome << ": " << lido.recusa.toStdString();
        }
    }
}

// A line is read at its layout's positions or not at all.
TEST(LeituraRetorno, LarguraECodificacaoDaLinha) {
    const QString h = cabecalhoBradesco(), t = registro({{1, "9201237"}});
    // "Ç" in the document number: one character, whether the file is UTF-8 or Windows-1252.
    QString comCedilha = detalheBradesco("000002");
    comCedilha.replace(37, 3, "AÇO");
    for (const bool utf8 : {true, false}) {
        QByteArray bytes;
        for (const QString& l : {h, comCedilha, t})
            bytes += (utf8 ? l.toUtf8() : paraCp1252(l)) + "\r\n";
        const ArquivoLido lido = AnalisaRetorno(LeiauteBradesco(), bytes);
        ASSERT_EQ(lido.linhas.size(), 1u) << utf8;
        EXPECT_EQ(lido.linhas[0].colunas.value("SEU_NUMERO").toString(),
                  "AÇO0000010000000000001001");
        EXPECT_DOUBLE_EQ(lido.linhas[0].colunas.value("VALOR_PAGO").toDouble(), 120.00) << utf8;
    }
    // One character too many, or trailing blanks stripped where a number is read: dropped.
    const ArquivoLido lido = AnalisaRetorno(
        LeiauteBradesco(), arquivo({h, detalheBradesco("000002") + "X",
                                    detalheBradesco("000003").left(394), detalheBradesco("000004"), t}));
    ASSERT_EQ(lido.linhas.size(), 1u);
    EXPECT_EQ(lido.linhas[0].linha, 4);
    ASSERT_EQ(lido.descartadas.size(), 2);
    EXPECT_EQ(lido.descartadas[0].linha, 2);
    EXPECT_EQ(lido.descartadas[0].motivo, "registro com 401 posições; o leiaute tem 400.");
    EXPECT_EQ(lido.descartadas[1].motivo,
              "registro com 394 posições; o leiaute lê até a posição 400.");

    // Where only text is missing (a transfer stripped the blanks), the line is read.
    LeiauteRetorno textoNoFim = LeiauteBradesco();
    textoNoFim.registros[1].campos = {{2, 5, ConversaoRetorno::Numero, Coluna("LINHA")},
                                      {6, 400, ConversaoRetorno::Texto, Coluna("SEU_NUMERO")}};
    const ArquivoLido curto = AnalisaRetorno(textoNoFim, arquivo({h, "10007ABC", t}));
    ASSERT_EQ(curto.linhas.size(), 1u);
    EXPECT_EQ(curto.linhas[0].colunas.value("SEU_NUMERO").toString(), "ABC");
}

// A number, amount or date that does not convert exactly drops the line, naming the field.
TEST(LeituraRetorno, ValoresQueNaoConvertem) {
    const QString h = cabecalhoBradesco(), t = registro({{1, "9201237"}});
    struct Caso {
        int posicao;
        const char* texto;
        const char* motivo;  // nullptr: read
    };
    const Caso casos[] = {
        {254, "00000ABC42391",
         "campo VALOR_PAGO (posições 254 a 266): \"00000ABC42391\" não é um valor em centavos."},
        {254, "-000000423916",
         "campo VALOR_PAGO (posições 254 a 266): \"-000000423916\" não é um valor em centavos."},
        {176, "0000000 00250",
         "campo VALOR_DESPESA (posições 176 a 188): \"0000000 00250\" não é um valor em centavos."},
        {111, "AB1225", "campo DATA_MOVIMENTO (posições 111 a 116): \"AB1225\" não é uma data."},
        {111, "310299", "campo DATA_MOVIMENTO (posições 111 a 116): \"310299\" não é uma data."},
        {109, "AB", "campo CODIGO_OCORRENCIA (posições 109 a 110): \"AB\" não é um número."},
        {111, "000000", nullptr},
        {254, "             ", nullptr},
    };
    for (const Caso& c : casos) {
        QString d = detalheBradesco("000002");
        d.replace(c.posicao - 1, static_cast<qsizetype>(strlen(c.texto)), QString::fromLatin1(c.texto));
        const ArquivoLido lido = AnalisaRetorno(LeiauteBradesco(), arquivo({h, d, t}));
        if (c.motivo) {
            EXPECT_TRUE(lido.linhas.empty()) << c.texto;
            ASSERT_EQ(lido.descartadas.size(), 1) << c.texto;
            EXPECT_EQ(lido.descartadas[0].motivo, QString::fromUtf8(c.motivo));
        } else {
            EXPECT_EQ(lido.linhas.size(), 1u) << c.texto;
        }
    }
}

// Lines of any length arrive whole, however the reads split them.
TEST(LeituraRetorno, LeitorDeLinhasEmPedacos) {
    QByteArray bytes;
    for (int i = 0; i < 3000; ++i) bytes += QByteArray(i % 500, 'a' + i % 26) + (i % 3 ? "\r\n" : i % 2 ? "\r" : "\n");
    bytes += "ultima\x1A";
    QBuffer origem(&bytes);
    origem.open(QIODevice::ReadOnly);
    LeitorLinhas leitor(origem);
    QByteArray linha;
    int i = 0;
    for (; leitor.proxima(linha) && i < 3000; ++i)
        ASSERT_EQ(linha, QByteArray(i % 500, 'a' + i % 26)) << i;
    EXPECT_EQ(i, 3000);
    EXPECT_EQ(linha, "ultima");
    EXPECT_FALSE(leitor.proxima(linha));
}

// Details made of two records (a CNAB 240 segment T and its U): one line, or a report.
TEST(LeituraRetorno, DetalheComComplemento) {
    LeiauteRetorno l;
    l.nome = "pares";
    l.nomeBanco = "Pares";
    l.layouts = {LeArquivo(), Ignora(), Ignora(), Ignora()};
    l.registros = {
        {"cabeçalho", TipoRegistro::Papel::Cabecalho, {{8, 8, "0"}}, {}, 240},
        {"T", TipoRegistro::Papel::Detalhe, {{8, 8, "3"}, {14, 14, "T"}},
         {{38, 57, ConversaoRetorno::Texto, Coluna("NOSSO_NUMERO")}}, 240, true},
        {"U", TipoRegistro::Papel::Complemento, {{8, 8, "3"}, {14, 14, "U"}},
         {{78, 92, ConversaoRetorno::Dinheiro, Coluna("VALOR_PAGO")}}, 240},
        {"trailer", TipoRegistro::Papel::Trailer, {{8, 8, "9"}}, {}, 240},
    };
    auto t = [](const QString& nosso) { return registro({{8, "3"}, {14, "T"}, {38, nosso}}, 240); };
    const QString u = registro({{8, "3"}, {14, "U"}, {78, "000000000012345"}}, 240);
    const QString h = registro({{8, "0"}}, 240), fim = registro({{8, "9"}}, 240);

    const ArquivoLido lido = AnalisaRetorno(l, arquivo({h, t("A1"), u, t("B2"), t("C3"), u, u, t("D4"), fim}));
    ASSERT_EQ(lido.linhas.size(), 2u);
    EXPECT_EQ(lido.linhas[0].linha, 2);
    EXPECT_EQ(lido.linhas[0].colunas.value("NOSSO_NUMERO").toString(), "A1");
    EXPECT_DOUBLE_EQ(lido.linhas[0].colunas.value("VALOR_PAGO").toDouble(), 123.45);
    EXPECT_EQ(lido.linhas[1].linha, 5);
    EXPECT_EQ(lido.linhas[1].colunas.value("NOSSO_NUMERO").toString(), "C3");
    ASSERT_EQ(lido.descartadas.size(), 3);
    EXPECT_EQ(lido.descartadas[0].linha, 4);  // B2: its U never came
    EXPECT_EQ(lido.descartadas[0].motivo, "registro T sem o registro que o completa.");
    EXPECT_EQ(lido.descartadas[1].linha, 7);  // a U with no T before it
    EXPECT_EQ(lido.descartadas[1].motivo, "registro U sem o registro que ele completa.");
    EXPECT_EQ(lido.descartadas[2].linha, 8);  // D4, before the trailer
}
