// The checks every generator export goes through, as the ERP calls it (dlsym on the library's
// export table): the titles' values against their vocabulary as the layout reads them, and the
// written file against its layout. A refusal is one error box and an empty file.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "cobranca/exportacoes.h"
#include "frame/mensagem.h"
#include "remessa/gerador.h"
#include "remessa/registro.h"
#include "remessa/remessa_teste.h"
#include "verificacao/verificacao_arquivo.h"

using namespace cobranca;

namespace {

// Every vocabulary column filled the way the vocabulary describes it, values any layout takes.
QVariantMap linhaDescrita() {
    QVariantMap l = teste::linhaDoVocabulario();
    const QVariantMap valores{
        {"SEQUENCIAL_LINHA", "000002"},
        {"TOTAL_LINHAS", "000003"},
        {"CODIGO_EMPRESA_BANCO", "0456789"},
        {"IDENTIFICACAO_EMPRESA_COBRANCA", "3381004512"},
        {"NOME_EMPRESA", "Distribuidora Exemplo Ltda"},
        {"DATA_REMESSA", "060625"},
        {"NUMERO_REMESSA", "128"},
        {"CARTEIRA_IMPRESSAO", "9"},
        {"PREFIXO_AGENCIA", "3381"},
        {"CONTA_CORRENTE", "45120"},
        {"DIGITO_CONTA_CORRENTE", "7"},
        {"SEU_NUMERO", "0000000003000000000004100"},
        {"CODIGO_INSTRUCAO_COBRANCA", "01"},
        {"NUMERO_TITULO", "1001-01"},
        {"NOSSO_NUMERO", "0"},
        {"IMPRIME_BOLETO", "0"},
        {"DATA_EMISSAO", "020625"},
        {"DATA_VENCIMENTO", "020725"},
        {"VALOR", "0000000125000"},
        {"ESPECIE_BOLETO", "DM"},
        {"ACEITE_COBRANCA", "S"},
        {"INSTRUCAO_1", "00"},
        {"INSTRUCAO_2", "00"},
        {"VALOR_MORA_DIARIA", "0000000000042"},
        {"PORCENTAGEM_MULTA_CHAR", "0200"},
        {"DATA_DESCONTO", "000000"},
        {"VALOR_DESCONTO", "0000000000000"},
        {"VALOR_ABATIMENTO", "0000000000000"},
        {"TIPO_INSCRICAO_CLIENTE", "02"},
        {"CPF_CNPJ_CLIENTE", "12345678000195"},
        {"RAZAO_SOCIAL_CLIENTE", "Comércio de Peças São João Ltda"},
        {"CEP_CLIENTE", "01310100"},
        {"UF_CLIENTE", "SP"},
        {"LAYOUT_REMESSA", "1"},
        {"CHAVE_ACESSO_NFE", ""},
        {"DATA_REMESSA_240", "06062025"},
        {"DATA_HORA_REMESSA_240", "06062025093000"},
        {"DATA_EMISSAO_240", "02062025"},
        {"DATA_VENCIMENTO_240", "02072025"},
        {"DATA_DESCONTO_240", "00000000"},
        {"MOEDA", "9"},
        {"PORCENTAGEM_MORA_DIARIA", "0010"},
        {"DATA_MORA", "000000"},
        {"TIPO_INSCRICAO_AGENCIA", "02"},
        {"CODIGO_CLIENTE", "12345"},
        {"CHAVE", "00000004100"},
        {"PROTESTAR", "2"},
        // The bank's title identifier or nine zeros.
        {"IDENTIFICADOR_TITULO_BANCO", "000000000"},
    };
    for (auto it = valores.cbegin(); it != valores.cend(); ++it) l[it.key()] = it.value();
    return l;
}

const LayoutRegistrado* registrado(const QString& nome) {
    for (const LayoutRegistrado& l : LayoutsRegistrados())
        if (l.nome == nome) return &l;
    return nullptr;
}

bool legado(const LayoutRegistrado& l) {
    return l.gerador->nomeDados != QStringLiteral("qryRemessaCNAB400");
}

// The request of one layout, over one row, as the ERP fills it.
TF_ArquivoRemessaDetalhe pedidoDe(const LayoutRegistrado& l, const QVariantMap& linha,
                                  const QString& arquivo) {
    TF_ArquivoRemessaDetalhe p;
    (p.*(l.gerador->dados)).acrescenta(linha);
    if (legado(l)) p.qryRemessaCNAB400.acrescenta(linhaDescrita());
    p.Q_Parametros.acrescenta({{"RAZAO_SOCIAL", "X"}});
    p.Q_Banco.acrescenta({{"CODIGO_BANCO", "453"}});
    p.rgLayout.ItemIndex =
        l.gerador->seletoresAceitos.isEmpty() ? 1 : l.gerador->seletoresAceitos.first();
    p.NomeArquivo = arquivo;
    return p;
}

FnGeraRemessa exportacao(std::string_view nome) {
    const std::string simbolo = std::string(kPrefixoGerador) + std::string(nome);
    return reinterpret_cast<FnGeraRemessa>(dlsym(RTLD_DEFAULT, simbolo.c_str()));
}

// The serious findings of a written file read back through its layout's description.
QStringList graves(const QString& layout, const QString& arquivo) {
    const DescricaoLeiaute* d = DescricaoPorNome(layout, DescricaoLeiaute::Sentido::Remessa);
    if (!d) return {QStringLiteral("sem descrição")};
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) return {QStringLiteral("ilegível")};
    QStringList g;
    for (const Achado& a : VerificaArquivo(*d, f))
        if (a.grave()) g << a.texto();
    return g;
}

}  // namespace

// A titles row with every vocabulary column as the vocabulary describes it writes a sound file
// with every generator: no column the layout does not read, no leading zero, no date format
// of another reader stops it.
TEST(Conferencia, TitulosDoVocabularioGravamEmCadaGerador) {
    QTemporaryDir pasta;
    RoteiroMensagens roteiro;
    for (std::string_view nome : kLayoutsRemessa) {
        SCOPED_TRACE(std::string(nome));
        const LayoutRegistrado* l = registrado(QString::fromLatin1(nome.data(), nome.size()));
        ASSERT_NE(l, nullptr);
        auto gera = exportacao(nome);
        ASSERT_NE(gera, nullptr);
        const QString arquivo = pasta.filePath(l->nome + ".rem");
        auto p = pedidoDe(*l, legado(*l) ? teste::linhaLegada(l->nome) : linhaDescrita(), arquivo);
        roteiro.limpa();
        gera(p);
        EXPECT_TRUE(roteiro.caixas().isEmpty()) << roteiro.caixas().first().texto.toStdString();
        EXPECT_GE(teste::registros(arquivo).size(), 3);
        EXPECT_EQ(graves(l->nome, arquivo).join('\n').toStdString(), "");
    }
}

// The values the vocabulary gives that a narrow check refused: each is read, and written, by
// the layout named.
TEST(Conferencia, ValoresDoVocabularioQueOLayoutLe) {
    struct Caso {
        const char* layout;
        QVariantMap mudancas;
        int registro, de, ate;
        QByteArray esperado;  // empty: refused, naming the column of the first change
    };
    const Caso casos[] = {
        // Santander's example account, eight digits.
        {"santander", {{"CONTA_CORRENTE", "12345678"}, {"DIGITO_CONTA_CORRENTE", "9"}}, 1, 383,
         385, "I89"},
        // A seven-digit customer code, of which the second Sicredi layout keeps the last five.
        {"sicrediv1", {{"CODIGO_CLIENTE", "1234567"}, {"IMPRIME_BOLETO", "1"}}, 1, 335, 339,
         "34567"},
        // Sicredi's header date: eight positions, year first.
        {"sicredi", {{"DATA_REMESSA", "20250606"}}, 0, 95, 102, "20250606"},
        {"sicredi", {{"DATA_REMESSA", "20251306"}}, 0, 0, 0, {}},
        // Nine zeros where Credit Partners takes eight positions: the value is zero.
        {"creditpartners", {{"IDENTIFICADOR_TITULO_BANCO", "000000000"}}, 1, 87, 94, "00000000"},
    };
    QTemporaryDir pasta;
    RoteiroMensagens roteiro;
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.layout) + " " + c.mudancas.keys().join(',').toStdString());
        const LayoutRegistrado* l = registrado(c.layout);
        ASSERT_NE(l, nullptr);
        QVariantMap linha = linhaDescrita();
        for (auto it = c.mudancas.cbegin(); it != c.mudancas.cend(); ++it)
            linha[it.key()] = it.value();
        const QString arquivo = pasta.filePath("remessa.rem");
        auto p = pedidoDe(*l, linha, arquivo);
        roteiro.limpa();
        exportacao(c.layout)(p);
        if (c.esperado.isEmpty()) {
            ASSERT_EQ(roteiro.caixas().size(), 1);
            EXPECT_TRUE(roteiro.caixas().first().texto.contains(c.mudancas.firstKey()))
                << roteiro.caixas().first().texto.toStdString();
            EXPECT_EQ(QFileInfo(arquivo).size(), 0);
            continue;
        }
        EXPECT_TRUE(roteiro.caixas().isEmpty()) << roteiro.caixas().first().texto.toStdString();
        const QList<QByteArray> r = teste::registros(arquivo);
        ASSERT_GT(r.size(), c.registro);
        EXPECT_EQ(teste::trecho(r[c.registro], c.de, c.ate), c.esperado);
    }
}

// A value that is no number where the layout reads an amount: every export refuses the row
// with one error box naming value, column and row, and leaves the file empty, whatever the
// file held before.
TEST(Conferencia, CadaGeradorRecusaUmValorQueNaoEhNumero) {
    QTemporaryDir pasta;
    RoteiroMensagens roteiro;
    for (std::string_view nome : kLayoutsRemessa) {
        SCOPED_TRACE(std::string(nome));
        const LayoutRegistrado* l = registrado(QString::fromLatin1(nome.data(), nome.size()));
        ASSERT_NE(l, nullptr);
        QVariantMap linha = legado(*l) ? teste::linhaLegada(l->nome) : linhaDescrita();
        // Kobold writes the open balance where the others write the amount.
        linha["VALOR"] = "abc";
        linha["VALOR_ABERTO"] = "abc";
        const QString arquivo = pasta.filePath(l->nome + ".rem");
        {
            QFile anterior(arquivo);
            ASSERT_TRUE(anterior.open(QIODevice::WriteOnly));
            anterior.write("remessa anterior\r\n");
        }
        auto p = pedidoDe(*l, linha, arquivo);
        roteiro.limpa();
        exportacao(nome)(p);
        ASSERT_EQ(roteiro.caixas().size(), 1);
        const CaixaMostrada& caixa = roteiro.caixas().first();
        EXPECT_EQ(caixa.tipo, mtErro);
        EXPECT_TRUE(caixa.texto.startsWith(QStringLiteral("'abc' não é um número válido no campo "
                                                          "'VALOR")))
            << caixa.texto.toStdString();
        EXPECT_TRUE(caixa.texto.contains(QStringLiteral("(%1, linha 1)").arg(l->gerador->nomeDados)))
            << caixa.texto.toStdString();
        EXPECT_EQ(QFileInfo(arquivo).size(), 0);
    }
}

// Names far longer than any field and Bradesco's twenty-digit company code: a layout that
// writes one whole breaks its record (Pine's header takes the code in eight positions, filled,
// never cut), and the check of the written file refuses it (one error box, the findings, an
// empty file); a layout that cuts them writes a file sound for its layout, one whose field
// takes a number refuses the row. Either way no broken file is left.
TEST(Conferencia, CadaGeradorNaoDeixaRegistroQuebrado) {
    QTemporaryDir pasta;
    RoteiroMensagens roteiro;
    int recusados = 0;
    QString recusadoUm;
    for (std::string_view nome : kLayoutsRemessa) {
        SCOPED_TRACE(std::string(nome));
        const LayoutRegistrado* l = registrado(QString::fromLatin1(nome.data(), nome.size()));
        ASSERT_NE(l, nullptr);
        QVariantMap linha = legado(*l) ? teste::linhaLegada(l->nome) : linhaDescrita();
        const QString longo = QString(500, u'L');
        for (const ColunaTitulo& c : kColunasTitulo)
            if (c.tipo == TipoColunaTitulo::Texto) linha[c.nome] = longo;
        linha["CODIGO_EMPRESA_BANCO"] = "12345678901234567890";
        for (const char* c : {"NOME_EMPRESA", "RAZAO_SOCIAL", "ENDERECO", "BAIRRO", "CIDADE",
                              "MENSAGEM1", "MENSAGEM2"})
            if (legado(*l)) linha[c] = longo;
        const QString arquivo = pasta.filePath(l->nome + ".rem");
        auto p = pedidoDe(*l, linha, arquivo);
        roteiro.limpa();
        exportacao(nome)(p);
        if (!roteiro.caixas().isEmpty()) {
            // Refused by the written file's check, or before, by a field that takes a number.
            ASSERT_EQ(roteiro.caixas().size(), 1);
            const QString texto = roteiro.caixas().first().texto;
            EXPECT_EQ(roteiro.caixas().first().tipo, mtErro);
            EXPECT_EQ(QFileInfo(arquivo).size(), 0);
            if (texto.startsWith("A remessa gravada não confere com o layout " + l->nome)) {
                EXPECT_TRUE(texto.contains("largura")) << texto.toStdString();
                ++recusados;
                recusadoUm = l->nome;
            }
        } else {
            EXPECT_GE(teste::registros(arquivo).size(), 3);
            EXPECT_EQ(graves(l->nome, arquivo).join('\n').toStdString(), "");
        }
    }
    EXPECT_GT(recusados, 0);

    // A host that asked to be told gets the reason and each finding, and no box.
    const LayoutRegistrado* l = registrado(recusadoUm);
    ASSERT_NE(l, nullptr);
    QVariantMap linha = legado(*l) ? teste::linhaLegada(l->nome) : linhaDescrita();
    for (const ColunaTitulo& c : kColunasTitulo)
        if (c.tipo == TipoColunaTitulo::Texto) linha[c.nome] = QString(500, u'L');
    linha["CODIGO_EMPRESA_BANCO"] = "12345678901234567890";
    const QString arquivo = pasta.filePath("contado.rem");
    auto p = pedidoDe(*l, linha, arquivo);
    QString motivo;
    QStringList achados;
    p.recusada = [&](const QString& m, const QStringList& a) {
        motivo = m;
        achados = a;
    };
    roteiro.limpa();
    exportacao(l->nome.toStdString())(p);
    EXPECT_TRUE(roteiro.caixas().isEmpty());
    EXPECT_TRUE(motivo.startsWith("A remessa gravada não confere")) << motivo.toStdString();
    ASSERT_FALSE(achados.isEmpty());
    EXPECT_TRUE(achados.first().contains("largura")) << achados.first().toStdString();
    EXPECT_EQ(QFileInfo(arquivo).size(), 0);
}

// The written file is read as the Windows-1252 it is: a name whose two bytes happen to form
// one UTF-8 letter (× and ®, D7 AE) keeps its record at 400 positions, and the file is kept.
TEST(Conferencia, RegistroEmWindows1252NaoEncurtaComoUtf8) {
    QTemporaryDir pasta;
    RoteiroMensagens roteiro;
    const LayoutRegistrado* l = registrado("bradesco");
    ASSERT_NE(l, nullptr);
    QVariantMap linha = linhaDescrita();
    linha["NUMERO_TITULO"] = QStringLiteral("×®");
    const QString arquivo = pasta.filePath("bradesco.rem");
    auto p = pedidoDe(*l, linha, arquivo);
    exportacao("bradesco")(p);
    EXPECT_TRUE(roteiro.caixas().isEmpty()) << roteiro.caixas().first().texto.toStdString();
    const QList<QByteArray> r = teste::registros(arquivo);
    ASSERT_EQ(r.size(), 3);
    EXPECT_EQ(teste::trecho(r[1], 111, 120), "\xD7\xAE" + QByteArray(8, ' '));
    EXPECT_EQ(r[1].size(), 400);
    // Read back whole or piece by piece, the file checks clean.
    const DescricaoLeiaute* d = DescricaoPorNome("bradesco", DescricaoLeiaute::Sentido::Remessa);
    ASSERT_NE(d, nullptr);
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    for (const Achado& a : VerificaArquivo(*d, bytes)) EXPECT_FALSE(a.grave()) << a.texto().toStdString();
    f.seek(0);
    for (const Achado& a : VerificaArquivo(*d, f)) EXPECT_FALSE(a.grave()) << a.texto().toStdString();
}
