// Every registered generator and importer: a file of its own is identified as its layout and
// (for a generator) checks clean; a line taken out is found. Unknown files are told apart,
// and the remittance check refuses a file whose layout is broken on purpose here.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "cobranca/remessa.h"
#include "comum/registros_retorno.h"
#include "frame/mensagem.h"
#include "remessa/gerador.h"
#include "remessa/registro.h"
#include "remessa/remessa_teste.h"
#include "retorno/descricao_retorno.h"
#include "retorno/leiaute_retorno.h"
#include "verificacao/servico_verificacao.h"
#include "verificacao/verificacao_arquivo.h"

using namespace cobranca;

namespace {

// Layouts of this test only, broken or sound on purpose: the walks below leave them out.
const QString kPrefixoTeste = QStringLiteral("teste_verificacao_");

const Registro& cabecalhoTeste() {
    static const Registro r{"cabeçalho", 400, {
        {1, 9, Literal("01REMESSA")},
        {10, 394, Brancos()},
        {395, 400, Literal("000001")},
    }};
    return r;
}

const Registro& detalheTeste() {
    static const Registro r{"detalhe", 400, {
        {1, 1, Literal("1")},
        {2, 394, Brancos()},
        {395, 400, N("SEQUENCIAL_LINHA")},
    }};
    return r;
}

const Registro& trailerTeste() {
    static const Registro r{"trailer", 400, {
        {1, 1, Literal("9")},
        {2, 394, Brancos()},
        {395, 400, N("TOTAL_LINHAS")},
    }};
    return r;
}

// The same records; one generator forgets its trailer, the other writes it.
const Gerador& geradorTeste(bool comTrailer) {
    static const auto cria = [](bool trailer) {
        Gerador g;
        g.cabecalho = [](Geracao& x) { x.escreve(cabecalhoTeste()); };
        g.detalhe = [](Geracao& x) { x.escreve(detalheTeste()); };
        g.trailer = [trailer](Geracao& x) {
            if (trailer) x.escreve(trailerTeste());
        };
        return g;
    };
    static const Gerador sem = cria(false), com = cria(true);
    return comTrailer ? com : sem;
}

const RegistraLayout kSemTrailer(kPrefixoTeste + "sem_trailer", 999, "Banco de teste",
                                 geradorTeste(false),
                                 {&cabecalhoTeste(), &detalheTeste(), &trailerTeste()});
const RegistraLayout kComTrailer(kPrefixoTeste + "com_trailer", 999, "Banco de teste",
                                 geradorTeste(true),
                                 {&cabecalhoTeste(), &detalheTeste(), &trailerTeste()});

bool doTeste(const QString& nome) {
    return nome.startsWith(kPrefixoTeste);
}

constexpr int kTitulos = 3;

// A row with every column of the titles vocabulary, numbered and summed as the ERP delivers it.
QVariantMap titulo(int i) {
    QVariantMap l = teste::linhaDoVocabulario();
    qint64 soma = 0;
    for (int k = 0; k < kTitulos; ++k) soma += 12345 * (k + 1);
    // A 7-digit agreement whose value fits the 6-digit company codes; numbers where the layouts
    // write numbers.
    l["CODIGO_EMPRESA_BANCO"] = "0123456";
    l["IDENTIFICACAO_EMPRESA_COBRANCA"] = "1";
    l["NUMERO_TITULO_BANCO"] = "1";
    l["CODIGO_INSTRUCAO_COBRANCA"] = "01";
    l["SEQUENCIAL_LINHA"] = QString::number(i + 2).rightJustified(6, '0');
    l["TOTAL_LINHAS"] = QString::number(kTitulos + 2).rightJustified(6, '0');
    l["NOSSO_NUMERO"] = QStringLiteral("%1").arg(i + 1) + "0000001";
    l["VALOR"] = QString::number(12345 * (i + 1)).rightJustified(13, '0');
    // The records per title differ between layouts: the quantities are left undeclared.
    for (const char* q : {"QTDE_COBRANCA_SIMPLES", "QTDE_COBRANCA_VINCULADA",
                          "QTDE_COBRANCA_CAUCIONADA", "QTDE_COBRANCA_DESCONTADA",
                          "VALOR_COBRANCA_VINCULADA", "VALOR_COBRANCA_CAUCIONADA",
                          "VALOR_COBRANCA_DESCONTADA"})
        l[q] = "0";
    l["VALOR_COBRANCA_SIMPLES"] = QString::number(soma);
    l["LAYOUT_REMESSA"] = i == 1 ? "2" : "1";  // the second title in a 444 record where there is one
    return l;
}

// The columns the legacy layouts read from their own datasets, outside the titles vocabulary.
void colunasLegadas(QVariantMap& t) {
    for (const char* c :
         {"NOME_EMPRESA", "INSCRICAO", "PREFIXO_AGENCIA", "CONTA", "DIGITO_CONTA_CORRENTE",
          "SEQUENCIAL_TITULO_RECEBER", "NUMERO_TITULO_BANCO", "CARTEIRA", "TIPO_CARTEIRA",
          "NUMERO_TITULO", "DESCONTO", "TIPO_INSCRICAO", "CNPJ", "RAZAO_SOCIAL", "ENDERECO",
          "BAIRRO", "CEP", "CIDADE", "UF", "AGENCIA", "CNPJ_EMPRESA", "MORA_DIARIA", "ABATIMENTO",
          "QUEBRA", "MENSAGEM1", "MENSAGEM2"})
        if (!t.contains(c)) t.insert(c, "1");
    for (const char* c : {"DATA_REMESSA", "DATA_VENCIMENTO", "DATA_EMISSAO", "DATA_DESCONTO"})
        if (!t.contains(c)) t.insert(c, "020625");
}

QByteArray geraComNumeros(const LayoutRegistrado& l, const QString& arquivo, int porTitulo,
                          int total) {
    const bool legado = l.gerador->nomeDados != QStringLiteral("qryRemessaCNAB400");
    TabelaMemoria titulos;
    for (int i = 0; i < kTitulos; ++i) {
        QVariantMap t = titulo(i);
        t["SEQUENCIAL_LINHA"] = QString::number(2 + i * porTitulo).rightJustified(6, '0');
        t["TOTAL_LINHAS"] = QString::number(total).rightJustified(6, '0');
        if (legado) {
            colunasLegadas(t);
            t["SEQUENCIAL_LINHA2"] = QString::number(3 + i * porTitulo).rightJustified(6, '0');
            t["QUANTIDADE_TITULOS"] = QString::number(kTitulos);
            t["VALOR_TOTAL"] = t["VALOR_COBRANCA_SIMPLES"];
        }
        titulos.acrescenta(t);
    }
    TF_ArquivoRemessaDetalhe pedido;
    pedido.*(l.gerador->dados) = titulos;
    if (l.conjuntosDoBanco.contains(QStringLiteral("Q_Parametros")))
        pedido.Q_Parametros.acrescenta({{"RAZAO_SOCIAL", "X"}});
    if (l.conjuntosDoBanco.contains(QStringLiteral("Q_Banco")))
        pedido.Q_Banco.acrescenta({{"CODIGO_BANCO", QString::number(l.banco)}});
    const QList<int>& aceitos = l.gerador->seletoresAceitos;
    pedido.rgLayout.ItemIndex = aceitos.isEmpty() || aceitos.contains(1) ? 1 : aceitos.first();
    pedido.NomeArquivo = arquivo;
    GeraRemessa(pedido, *l.gerador);
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The ERP numbers the records as the layout writes them: a first file tells how many records
// a title takes, the second carries those numbers.
QByteArray gera(const LayoutRegistrado& l, const QString& arquivo) {
    const qsizetype linhas =
        LinhasArquivo(geraComNumeros(l, arquivo, 1, kTitulos + 2)).size();
    const int porTitulo = std::max<int>(1, int(linhas - 2) / kTitulos);
    return geraComNumeros(l, arquivo, porTitulo, int(linhas));
}

// The layout ranked first, or tied for first with layouts the file's content cannot tell
// apart from it (variants that differ only in what the titles fill in).
void confereIdentificacao(const Identificacao& id, const DescricaoLeiaute* esperado) {
    ASSERT_TRUE(id.reconhecido) << id.motivo.toStdString();
    ASSERT_NE(esperado, nullptr);
    ASSERT_FALSE(id.candidatos.isEmpty());
    const Candidato& primeiro = id.candidatos.first();
    if (primeiro.leiaute == esperado) return;
    const Candidato* dele = nullptr;
    for (const Candidato& c : id.candidatos)
        if (c.leiaute == esperado) dele = &c;
    ASSERT_NE(dele, nullptr) << "fora dos candidatos; primeiro: "
                             << primeiro.leiaute->exportacao.toStdString();
    EXPECT_EQ(dele->pontos, primeiro.pontos)
        << "primeiro: " << primeiro.leiaute->exportacao.toStdString() << " ("
        << primeiro.razoes.join("; ").toStdString() << "); o esperado: "
        << dele->razoes.join("; ").toStdString();
}

QStringList textos(const QList<Achado>& achados) {
    QStringList t;
    for (const Achado& a : achados) t << a.texto();
    return t;
}

bool declaraContagem(const DescricaoLeiaute& d) {
    for (const TipoDescrito& t : d.tipos)
        for (const CampoDescrito& c : t.campos)
            if (c.papel == CampoDescrito::Papel::RegistrosLote ||
                c.papel == CampoDescrito::Papel::RegistrosArquivo ||
                (t.papel == TipoDescrito::Papel::Trailer && c.papel == CampoDescrito::Papel::Sequencia))
                return true;
    return false;
}

}  // namespace

TEST(Verificacao, CadaGeradorRegistradoIdentificadoESemAchadosNoSeuArquivo) {
    QTemporaryDir pasta;
    RoteiroMensagens roteiro;
    int vistos = 0;
    for (const LayoutRegistrado& l : LayoutsRegistrados()) {
        if (doTeste(l.nome)) continue;
        SCOPED_TRACE(l.nome.toStdString());
        ++vistos;
        roteiro.limpa();
        const QByteArray bytes = gera(l, pasta.filePath(l.nome + ".rem"));
        ASSERT_TRUE(roteiro.caixas().isEmpty()) << roteiro.caixas().first().texto.toStdString();
        ASSERT_FALSE(bytes.isEmpty());
        const DescricaoLeiaute* d = DescricaoPorNome(l.nome, DescricaoLeiaute::Sentido::Remessa);
        const Identificacao id = IdentificaArquivo(bytes);
        EXPECT_EQ(id.sentido, "remessa");
        confereIdentificacao(id, d);
        ASSERT_NE(d, nullptr);
        const QStringList achados = textos(VerificaArquivo(*d, bytes));
        EXPECT_TRUE(achados.isEmpty()) << achados.join('\n').toStdString();
        // A detail record taken out of the middle: the counts no longer add up.
        QList<QByteArray> linhas = LinhasArquivo(bytes);
        ASSERT_GE(linhas.size(), 4);
        if (!declaraContagem(*d)) continue;
        linhas.removeAt(linhas.size() / 2);
        bool contagem = false;
        for (const Achado& a : VerificaArquivo(*d, linhas.join("\r\n") + "\r\n"))
            contagem |= a.tipo == Achado::Tipo::Contagem || a.tipo == Achado::Tipo::Ordem;
        EXPECT_TRUE(contagem) << "uma linha a menos passou despercebida";
    }
    EXPECT_GT(vistos, 0);
}

TEST(Verificacao, CadaImportadorRegistradoIdentificadoNoSeuRetorno) {
    int vistos = 0;
    for (const LeiauteRetorno* l : LeiautesRetorno()) {
        // A layout that reads both CNAB 240 and 400 gets a file of each.
        for (bool cnab240 : {false, true}) {
            LeiauteRetorno familia = *l;
            std::erase_if(familia.registros,
                          [&](const TipoRegistro& t) { return (t.largura == 240) != cnab240; });
            if (familia.registros.empty()) continue;
            SCOPED_TRACE(l->exportacao().toStdString() + (cnab240 ? " CNAB 240" : " CNAB 400"));
            ++vistos;
            const QByteArray bytes = teste::arquivoSintetico(familia, 4);
            const DescricaoLeiaute* d = DescricaoPorNome(l->nome, DescricaoLeiaute::Sentido::Retorno);
            confereIdentificacao(IdentificaArquivo(bytes), d);
            // What the importer reads, the checker identifies, saying what it read past.
            for (const teste::VarianteArquivo& v : teste::variantesComBrancos(bytes)) {
                SCOPED_TRACE(v.nome);
                const Identificacao id = IdentificaArquivo(v.bytes);
                confereIdentificacao(id, d);
                EXPECT_FALSE(id.avisos.isEmpty());
                for (const Achado& a : VerificaArquivo(*d, v.bytes))
                    EXPECT_TRUE(a.tipo != Achado::Tipo::TipoDesconhecido && a.tipo != Achado::Tipo::Ordem)
                        << a.texto().toStdString();
            }
            ASSERT_NE(d, nullptr);
            // Its own records read at their widths, numbers and dates where the table has them.
            for (const Achado& a : VerificaArquivo(*d, bytes))
                EXPECT_TRUE(a.tipo != Achado::Tipo::Largura && a.tipo != Achado::Tipo::TipoDesconhecido &&
                            a.tipo != Achado::Tipo::Numerico && a.tipo != Achado::Tipo::Data)
                    << a.texto().toStdString();
        }
    }
    EXPECT_GT(vistos, 0);
}

// Files as banks really send them, which their importers read: identified as the importer's,
// what the importer reads past said, not held against it.
TEST(Verificacao, ArquivosQueOImportadorLeSaoIdentificados) {
    using teste::registro;
    enum Brancos { comoSao, semOsFinais, alemDaLargura };
    auto arquivo = [](const QStringList& linhas, Brancos brancos) {
        QByteArray b;
        for (QString l : linhas) {
            if (brancos == semOsFinais)
                while (l.endsWith(u' ')) l.chop(1);
            if (brancos == alemDaLargura) l += QString(20, u' ');
            b += l.toLatin1() + "\r\n";
        }
        return b;
    };
    // Sicredi (748), 400 positions: header, details (nosso número 48-62, occurrence 109-110
    // and its date 111-116, seu número 117-126, amounts 176-188, 241-253 and 254-266, credit
    // date 329-336 year first), trailer with the beneficiary code at 6-10.
    auto detalheSicredi = [](const char* sequencia) {
        return registro({{1, "1"}, {48, "252000017"}, {109, "06"}, {111, "100225"},
                         {117, "0000002001"}, {176, "0000000000100"}, {241, "0000000000000"},
                         {254, "0000000009900"}, {329, "20250211"}, {395, sequencia}});
    };
    const QStringList sicredi{
        registro({{1, "02RETORNO01COBRANCA"}, {27, "98765"}, {77, "748SICREDI"}, {395, "000001"}}),
        detalheSicredi("000002"), detalheSicredi("000003"),
        registro({{1, "91748"}, {6, "98765"}, {395, "000004"}})};
    // Banco do Brasil (001) CNAB 240 return, every record without its final blanks (the file
    // header keeps 191 positions): file and lot headers, segments T and U, lot and file trailers.
    const QStringList brasil240{
        registro({{1, "00100000"}, {143, "2"}, {144, "17012025"}, {172, "BANCO DO BRASIL 0001"}},
                 240),
        registro({{1, "00100011T"}, {200, "17012025"}}, 240),
        registro({{1, "0010001300001T 06"}, {38, "00000000000000012345"}, {106, "0000000010000000000001001"}},
                 240),
        registro({{1, "0010001300002U"}, {78, "000000000012000"}, {138, "1501202516012025"}}, 240),
        registro({{1, "00100015"}, {18, "000004"}}, 240),
        registro({{1, "00199999"}, {18, "000001"}, {24, "000006"}}, 240)};
    const struct {
        const char* nome;
        QByteArray bytes;
        const char* leiaute;
        int formato;
        int banco;
        bool aviso;
    } casos[] = {
        {"Sicredi CNAB 400", arquivo(sicredi, comoSao), "sicredi", 400, 748, false},
        {"Sicredi com brancos além da largura", arquivo(sicredi, alemDaLargura), "sicredi", 400, 748,
         true},
        {"Banco do Brasil CNAB 240 sem os brancos finais", arquivo(brasil240, semOsFinais), "cnab240",
         240, 1, true},
    };
    ASSERT_EQ(arquivo(brasil240, semOsFinais).indexOf("\r\n"), 191);
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const Identificacao id = IdentificaArquivo(c.bytes);
        ASSERT_TRUE(id.reconhecido) << id.motivo.toStdString();
        EXPECT_EQ(id.sentido, "retorno");
        EXPECT_EQ(id.formato, c.formato);
        EXPECT_EQ(id.banco, c.banco);
        EXPECT_EQ(id.candidatos.first().leiaute->nome, c.leiaute)
            << id.candidatos.first().razoes.join("; ").toStdString();
        EXPECT_EQ(!id.avisos.isEmpty(), c.aviso) << id.avisos.join("; ").toStdString();
        const DescricaoLeiaute* d = DescricaoPorNome(c.leiaute, DescricaoLeiaute::Sentido::Retorno);
        ASSERT_NE(d, nullptr);
        for (const Achado& a : VerificaArquivo(*d, c.bytes))
            EXPECT_TRUE(a.tipo != Achado::Tipo::TipoDesconhecido && a.tipo != Achado::Tipo::Ordem)
                << a.texto().toStdString();
    }
}

TEST(Verificacao, ArquivoNaoReconhecidoDizPorque) {
    const struct {
        const char* nome;
        QByteArray bytes;
        const char* motivo;
    } casos[] = {
        {"vazio", QByteArray(), "arquivo vazio"},
        {"binário", QByteArray("0\0" "1", 3) + QByteArray(397, ' '), "bytes nulos"},
        {"largura de nenhum CNAB", QByteArray(100, 'A') + "\r\n" + QByteArray(100, 'A'),
         "não têm 240, 400 nem 444 posições (o primeiro tem 100)"},
        {"400 posições sem registro de layout algum",
         QByteArray(400, '#') + "\r\n" + QByteArray(400, '#') + "\r\n", "nenhum layout"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const Identificacao id = IdentificaArquivo(c.bytes);
        EXPECT_FALSE(id.reconhecido);
        EXPECT_TRUE(id.candidatos.isEmpty());
        EXPECT_TRUE(id.motivo.startsWith("não reconhecido: ")) << id.motivo.toStdString();
        EXPECT_TRUE(id.motivo.contains(QString::fromUtf8(c.motivo))) << id.motivo.toStdString();
    }
}

// The check the remittance command runs on the file it has just written.
TEST(Verificacao, RemessaQueNaoConfereComOLayoutERecusadaERemovida) {
    QTemporaryDir pasta;
    ServicoVerificacao servico(nullptr);
    const struct {
        const char* layout;
        const char* totalLinhas;
        bool recusada;
        const char* grave;
    } casos[] = {
        {"sem_trailer", "000005", true, "ordem: encontrado 'detalhe', esperado trailer na última linha"},
        {"com_trailer", "000009", true,
         "linha 5, posições 395-400, TOTAL_LINHAS: contagem: encontrado '000009', esperado 5 "
         "registros no arquivo"},
        {"com_trailer", "000005", false, ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.layout) + " " + c.totalLinhas);
        const QString nome = kPrefixoTeste + c.layout;
        const LayoutRegistrado* l = nullptr;
        for (const LayoutRegistrado& x : LayoutsRegistrados())
            if (x.nome == nome) l = &x;
        ASSERT_NE(l, nullptr);
        TabelaMemoria titulos;
        for (int i = 0; i < kTitulos; ++i) {
            QVariantMap t = titulo(i);
            t["TOTAL_LINHAS"] = c.totalLinhas;
            titulos.acrescenta(t);
        }
        const QString arquivo = pasta.filePath("remessa.rem");
        TF_ArquivoRemessaDetalhe pedido;
        pedido.qryRemessaCNAB400 = titulos;
        pedido.NomeArquivo = arquivo;
        GeraRemessa(pedido, *l->gerador);
        ASSERT_TRUE(QFileInfo(arquivo).size() > 0);
        const QVariantMap r = servico.confereRemessa({{"layout", nome}, {"arquivo", arquivo}});
        EXPECT_EQ(r.value("recusada").toBool(), c.recusada);
        EXPECT_EQ(QFileInfo::exists(arquivo), !c.recusada);
        const QStringList graves = r.value("graves").toStringList();
        if (c.recusada)
            EXPECT_TRUE(graves.join('\n').contains(QString::fromUtf8(c.grave))) << graves.join('\n').toStdString();
        else
            EXPECT_TRUE(graves.isEmpty()) << graves.join('\n').toStdString();
        if (!c.recusada) {
            EXPECT_TRUE(r.value("avisos").toStringList().isEmpty());
        }
    }
}

// The file read a piece at a time finds what its bytes held in memory find: the same lines
// (whatever their ends, one cut by a piece's end, a final 0x1A) in the same encoding.
TEST(Verificacao, ArquivoLidoAosPedacosAchaOQueOsBytesAcham) {
    QTemporaryDir pasta;
    RoteiroMensagens roteiro;
    const LayoutRegistrado* l = nullptr;
    for (const LayoutRegistrado& x : LayoutsRegistrados())
        if (x.nome == u"bradesco") l = &x;
    ASSERT_NE(l, nullptr);
    const DescricaoLeiaute* d = DescricaoPorNome(l->nome, DescricaoLeiaute::Sentido::Remessa);
    ASSERT_NE(d, nullptr);
    const QByteArray certo = gera(*l, pasta.filePath("base.rem"));
    QList<QByteArray> linhas = LinhasArquivo(certo);
    ASSERT_GE(linhas.size(), 4);
    QList<QByteArray> semUma = linhas;
    semUma.removeAt(2);
    QByteArray acentuada = linhas[1];
    acentuada.replace(0, 2, "\xC3\xA7");  // one UTF-8 letter: a record a position short
    // A byte no UTF-8 text has, elsewhere in the file: the file is not UTF-8 at all.
    QByteArray latina = linhas[2];
    latina.replace(0, 1, "\xE9");
    // The CR of a CR LF as the last byte of the first piece read.
    const QByteArray longa = QByteArray((1 << 20) - 1, 'x') + "\r\n";
    const struct {
        QByteArray bytes;
        bool achados;  // the file is wrong somewhere: the comparison compares findings
    } casos[] = {
        {certo, false},
        {linhas.join('\n') + '\n', false},
        {linhas.join('\r'), false},
        {certo + "\x1a", false},
        {semUma.join("\r\n") + "\r\n", true},
        {linhas[0] + "\r\n" + acentuada + "\r\n" + linhas.mid(2).join("\r\n"), true},
        {linhas[0] + "\r\n" + acentuada + "\r\n" + latina + "\r\n" + linhas.mid(3).join("\r\n"),
         true},
        {linhas[0] + "\r\n" + linhas[1] + "\r\r\n\n" + linhas.mid(2).join("\r\n") + "\r\n", true},
        {longa + certo, true},
        {linhas[0] + "\r" + QByteArray((1 << 20) - linhas[0].size() - 1, 'y') + "\r\n" + certo,
         true},
    };
    int i = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(i++);
        const QString nome = pasta.filePath("caso.rem");
        QFile f(nome);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        f.close();
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QStringList esperados = textos(VerificaArquivo(*d, c.bytes));
        EXPECT_EQ(esperados.isEmpty(), !c.achados) << esperados.join('\n').toStdString();
        EXPECT_EQ(textos(VerificaArquivo(*d, f)), esperados);
    }
}
