// Reading return files through their layouts, with no window and no database: the Bradesco
// file read into neutral lines, every registered layout walked, and a bounded fuzz run.
#include <gtest/gtest.h>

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
    EXPECT_EQ(l.valor("dataCreditoCabecalho").toString(), "170125");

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
        bool detalhe = false;
        for (const TipoRegistro& t : l->registros) {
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
                EXPECT_LE(c.ate, t.largura) << c.destino.nome;
            }
            // A synthetic record of the kind is recognised as that kind.
            EXPECT_EQ(l->tipoDe(teste::registroSintetico(t, 1)), &t);
        }
        EXPECT_TRUE(detalhe);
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
    int executadas = 0;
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
            const LinhasArquivo linhas(b);
            qsizetype detalhes = 0;
            for (qsizetype k = 0; k < linhas.quantidade(); ++k) {
                const TipoRegistro* t = l->tipoDe(linhas.linha(k));
                detalhes += t && t->papel == TipoRegistro::Papel::Detalhe;
            }
            const ArquivoLido lido = AnalisaRetorno(*l, b);
            ASSERT_EQ(static_cast<qsizetype>(lido.linhas.size()) + lido.descartadas.size(),
                      detalhes);
            for (const LinhaLida& lida : lido.linhas)
                ASSERT_TRUE(lida.linha >= 1 && lida.linha <= linhas.quantidade());
            ++executadas;
        }
    }
    EXPECT_EQ(executadas, kEntradas * static_cast<int>(LeiautesRetorno().size()));
}
