// The client against the stand-in: what goes on the wire and how answers are read.
#include <QHostAddress>
#include <QTcpServer>
#include <QJsonArray>
#include <QJsonObject>

#include "plugboleto/cliente_plugboleto.h"
#include "plugboleto_teste.h"

using namespace cobranca;

namespace {

// Gives each test a client configured from the environment, which the fixture points at the
// simulated service.
class Cliente : public teste::PlugBoletoTeste {
  protected:
    // The configuration is read again on each call, so a change to the environment inside a test
    // takes effect with the next client.
    ClientePlugBoleto cliente(int prazoMs = 10000) {
        ConfiguracaoPlugBoleto c = ConfiguracaoPlugBoleto::le();
        c.prazoMs = prazoMs;
        return ClientePlugBoleto(c);
    }
};

}  // namespace

TEST_P(Cliente, ConfiguracaoDoAmbiente) {
    const ConfiguracaoPlugBoleto c = ConfiguracaoPlugBoleto::le();
    EXPECT_EQ(c.endereco, servico.endereco());  // the trailing slash dropped
    EXPECT_EQ(c.cnpjSh, QString::fromLatin1(servico.cnpjSh));
    EXPECT_EQ(c.cnpjCedente, QString::fromLatin1(servico.cnpjCedente));
    EXPECT_EQ(c.prazoMs, 10000);
    // With the variable gone, the built-in deadline of 30000 ms must apply in place of the
    // fixture's 10000.
    qunsetenv("COBRANCA_PLUGBOLETO_PRAZO");
    EXPECT_EQ(ConfiguracaoPlugBoleto::le().prazoMs, 30000);
}

TEST_P(Cliente, EnvioLevaOArquivoEmBase64ComOsCabecalhosEmOrdem) {
    // The byte e9 is an accented letter in Latin-1 but not valid UTF-8 in this position, so an
    // upload encoded as UTF-8 would arrive with different bytes.
    const QByteArray bytes = "02RETORNO01COBRANCA\r\n1 d\xe9tail\r\n9\r\n";
    // The number is the first one the service's counter hands out, so no other upload may come
    // before it.
    EXPECT_EQ(cliente().enviaRetorno(QString::fromLatin1(bytes)), "PROTO-0001");
    // Fatal on purpose, since the next line indexes the list.
    ASSERT_EQ(servico.pedidos.size(), 1);
    const auto& p = servico.pedidos[0];
    EXPECT_EQ(p.metodo, "POST");
    EXPECT_EQ(p.alvo, "/api/v1/retornos");
    EXPECT_EQ(p.cabecalho("cnpj-sh"), servico.cnpjSh);
    EXPECT_EQ(p.cabecalho("token-sh"), servico.tokenSh);
    EXPECT_EQ(p.cabecalho("cnpj-cedente"), servico.cnpjCedente);
    EXPECT_EQ(p.cabecalho("content-type"), "application/json");
    const QList<QByteArray> nomes = p.nomes();
    const qsizetype sh = nomes.indexOf("cnpj-sh"), token = nomes.indexOf("token-sh"),
                    cedente = nomes.indexOf("cnpj-cedente"), tipo = nomes.indexOf("content-type");
    // Only the first position needs a presence check: the three comparisons below demand rising
    // positions, and a missing header would give -1 and fail one of them.
    ASSERT_GE(sh, 0);
    EXPECT_LT(sh, token);
    EXPECT_LT(token, cedente);
    EXPECT_LT(cedente, tipo);
    // The body is plain JSON with one member; the file arrives byte for byte.
    const QJsonObject corpo = QJsonDocument::fromJson(p.corpo).object();
    EXPECT_EQ(corpo.keys(), QStringList{"Arquivo"});
    // Compares the base64 text itself, while the next check compares the bytes after the service
    // has decoded them.
    EXPECT_EQ(corpo.value("Arquivo").toString(), QString::fromLatin1(bytes.toBase64()));
    EXPECT_EQ(servico.arquivoRecebido, bytes);
}

// The id keeps its apostrophe; it and every other delimiter travel percent-encoded, and the
// service's \u escapes are read once, characters beyond U+00FF included.
TEST_P(Cliente, IdEProtocoloCodificadosEEscapesLidosUmaVez) {
    // Each delimiter would break the query if sent raw: the ampersand would start a second
    // parameter and the space would end the target in the request line.
    const QString id = QStringLiteral("NF'12&parcela=2 /x");
    // The end of this text is a literal backslash followed by u0041. On the wire the backslash is
    // itself escaped; a reader that decoded twice would turn the sequence into the letter A.
    const QString nome = QString::fromUtf8("Conceição Łódź € \\u0041");
    servico.titulos.insert(id, teste::ServidorSimulado::documentoTitulo(
                                   QJsonObject{{"TituloNossoNumeroImpressao", nome}}));
    const QJsonDocument d = cliente().leTitulo(id);
    ASSERT_EQ(servico.pedidos.size(), 1);
    EXPECT_EQ(servico.pedidos[0].alvo,
              "/api/v1/boletos?IdIntegracao=NF%2712%26parcela%3D2%20%2Fx");
    // On the wire the text was all escapes: "ç" as \u00e7, "Ł" as \u0141, "€" as \u20ac.
    EXPECT_TRUE(servico.titulos[id].corpo.contains("Concei\\u00e7\\u00e3o \\u0141\\u00f3d\\u017a"));
    EXPECT_TRUE(servico.titulos[id].corpo.contains("\\u20ac"));
    // A title's _dados is an array holding one object, hence the at(0).
    EXPECT_EQ(d.object().value("_dados").toArray().at(0).toObject().value(
                  "TituloNossoNumeroImpressao").toString(),
              nome);

    servico.retorno = teste::ServidorSimulado::documentoRetorno({}, {}, QString::fromUtf8("ç"));
    // Both the slash and the question mark belong to the protocol; raw, one would add a path
    // segment and the other would start a query.
    const QJsonDocument r = cliente().leRetorno(QStringLiteral("P/1 2?#"));
    // Taken from the end of the list because the title request above is already logged.
    EXPECT_EQ(servico.pedidos.last().alvo, "/api/v1/retornos/P%2F1%202%3F%23");
    EXPECT_EQ(r.object().value("_dados").toObject().value("mensagem").toString(),
              QString::fromUtf8("ç"));
}

// A null member and an absent one both read as the word null, so a caller cannot tell them apart
// from the text. A whole number prints without decimals.
TEST_P(Cliente, TextoDosMembros) {
    const QJsonObject o{{"a", "x"}, {"b", QJsonValue::Null}, {"c", true},
                        {"d", QJsonArray{}},  {"e", 12}};
    EXPECT_EQ(textoMembro(o.value("a")), "x");
    EXPECT_EQ(textoMembro(o.value("b")), "null");
    EXPECT_EQ(textoMembro(o.value("ausente")), "null");
    EXPECT_EQ(textoMembro(o.value("c")), "true");
    EXPECT_EQ(textoMembro(o.value("d")), "[]");
    EXPECT_EQ(textoMembro(o.value("e")), "12");
}

// Each failure is an error the caller can show; none carries the credential.
TEST_P(Cliente, FalhasComMensagemClara) {
    // Nothing listens on this port any more.
    quint16 fechada = 0;
    {
        // Listening on port 0 gets a port that is free, and leaving the block closes it again. The
        // number must be read before that, while the server still listens.
        QTcpServer s;
        ASSERT_TRUE(s.listen(QHostAddress::LocalHost, 0));
        fechada = s.serverPort();
    }
    // The status picks the expected kind of exception: non-zero for ErroHttpPlugBoleto, 0 for a
    // plain Erro. The cases run in turn against the same service.
    struct Caso {
        const char* roteiro;
        bool tokenErrado;
        int status;  // of an HTTP error; 0 for another failure
        const char* trecho;
        const char* orientacao;  // what the clerk is told to do
        bool semServico = false;
    } casos[] = {
        {"erro", false, 503,
         "O serviço de cobrança PlugBoleto recusou o pedido ao consultar o retorno do protocolo "
         "PROTO-0001: serviço indisponível (HTTP 503). Mensagem do serviço: Serviço "
         "indisponível.",
         "Tente novamente em alguns minutos"},
        {"conciliado", true, 401, "acesso não autorizado (HTTP 401)",
         "Verifique as credenciais do serviço nas configurações"},
        {"malformado", false, 0, "documento inválido", ""},
        {"lento", false, 0,
         "O serviço de cobrança PlugBoleto não respondeu em 0.4 segundo(s) ao consultar o "
         "retorno do protocolo PROTO-0001.",
         "aumente o prazo (plugboleto/prazo)"},
        {"conciliado", false, 0,
         "Não foi possível falar com o serviço de cobrança PlugBoleto (127.0.0.1:", 
         "Verifique o endereço do serviço nas configurações (plugboleto/endereco)", true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.roteiro);
        ASSERT_TRUE(servico.roteiro(c.roteiro));
        ConfiguracaoPlugBoleto conf = ConfiguracaoPlugBoleto::le();
        // The slow script waits 5000 ms, so 400 ms is sure to expire and appears in the message as
        // 0.4 segundo(s). The other cases keep a deadline they should not reach.
        conf.prazoMs = servico.retorno.atrasoMs > 0 ? 400 : 10000;
        if (c.semServico) conf.endereco = QStringLiteral("http://127.0.0.1:%1").arg(fechada);
        // Changed on the client's side only, so the service still expects its own token and
        // answers 401.
        if (c.tokenErrado) conf.tokenSh = QStringLiteral("ffffffffffffffffffffffffffffffff");
        ClientePlugBoleto cli(conf);
        try {
            cli.leRetorno(QStringLiteral("PROTO-0001"));
            // Reached only when the call returns normally. It records the failure and lets the
            // remaining cases run.
            ADD_FAILURE() << "sem erro";
        } catch (const ErroHttpPlugBoleto& e) {
            // A case that expects another kind of failure has status 0, so an HTTP error arriving
            // there fails this comparison.
            EXPECT_EQ(e.status(), c.status);
            EXPECT_TRUE(e.mensagem().contains(QString::fromUtf8(c.trecho)))
                << e.mensagem().toStdString();
            EXPECT_TRUE(e.mensagem().contains(QString::fromUtf8(c.orientacao)))
                << e.mensagem().toStdString();
            EXPECT_FALSE(e.mensagem().contains(QString::fromLatin1(servico.tokenSh)));
            // These words come from the error text Qt builds for an HTTP failure; finding them
            // would mean it had been passed on unchanged.
            EXPECT_FALSE(e.mensagem().contains("server replied")) << e.mensagem().toStdString();
        } catch (const Erro& e) {
            // Fails when a case that expected an HTTP status got an error without one.
            EXPECT_EQ(c.status, 0) << e.mensagem().toStdString();
            EXPECT_TRUE(e.mensagem().contains(QString::fromUtf8(c.trecho)))
                << e.mensagem().toStdString();
            EXPECT_TRUE(e.mensagem().contains(QString::fromUtf8(c.orientacao)))
                << e.mensagem().toStdString();
            EXPECT_FALSE(e.mensagem().contains(QString::fromLatin1(servico.tokenSh)));
            // Qt's own English texts never reach the clerk.
            EXPECT_FALSE(e.mensagem().contains("refused")) << e.mensagem().toStdString();
        }

    }
}

// The missing address must be reported by an Erro that names the setting, and before anything is
// sent: the service's log stays empty.
TEST_P(Cliente, SemEnderecoNadaEEnviado) {
    qputenv("COBRANCA_PLUGBOLETO_ENDERECO", "");
    try {
        ClientePlugBoleto(ConfiguracaoPlugBoleto::le()).leRetorno("X");
        ADD_FAILURE() << "sem erro";
    } catch (const Erro& e) {
        EXPECT_TRUE(e.mensagem().contains("plugboleto/endereco")) << e.mensagem().toStdString();
    }
    EXPECT_TRUE(servico.pedidos.isEmpty());
}

// Google Test runs TEST_P cases only for an instantiated suite, so this line is what makes the
// tests above run.
INSTANCIA_BACKENDS(Cliente);
