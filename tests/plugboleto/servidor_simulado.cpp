/*
 * Runs a scripted HTTP service inside the test process, on Qt signals and without a thread of its
 * own, so it answers only while the event loop runs. Bytes from a connection gather on the socket
 * until a request is whole; the request is then logged in pedidos, answered from the scripted
 * replies, and the connection closes. Credentials are checked before the path. A test sets the
 * replies through roteiro or by assigning retorno, envio and titulos directly, and must do so
 * before the request arrives, because the reply is chosen at that moment.
 */
#include "servidor_simulado.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

namespace teste {

namespace {

// Reason phrase for the status line; a status not listed still gets a non-empty word, so a test
// may script any number.
QByteArray razao(int status) {
    switch (status) {
        case 200: return "OK";
        case 401: return "Unauthorized";
        case 404: return "Not Found";
        case 500: return "Internal Server Error";
        case 503: return "Service Unavailable";
        default: return "Status";
    }
}

QJsonObject erro(const QString& texto) {
    return QJsonObject{{"_status", "erro"}, {"_mensagem", texto}};
}

}  // namespace

// Header names compare without case, as HTTP requires, and the first match wins. An absent header
// and one with an empty value both give an empty array.
QByteArray ServidorSimulado::Pedido::cabecalho(const QByteArray& nome) const {
    for (const auto& [n, v] : cabecalhos)
        if (n.compare(nome, Qt::CaseInsensitive) == 0) return v;
    return {};
}

// Order and repeats are kept and only the case is folded, so a test can compare positions with
// indexOf.
QList<QByteArray> ServidorSimulado::Pedido::nomes() const {
    QList<QByteArray> r;
    for (const auto& c : cabecalhos) r << c.first.toLower();
    return r;
}

ServidorSimulado::ServidorSimulado(QObject* pai) : QObject(pai), servidor_(new QTcpServer(this)) {
    connect(servidor_, &QTcpServer::newConnection, this, [this] {
        // One signal may find several connections waiting, so the queue is drained until it
        // returns null.
        while (QTcpSocket* s = servidor_->nextPendingConnection()) {
            // The socket starts as a child of the QTcpServer; from here on it is destroyed with
            // this object unless it disconnects first.
            s->setParent(this);
            connect(s, &QTcpSocket::readyRead, this, [this, s] { atende(s); });
            connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        }
    });
    // Until a script is loaded, a query for any protocol gets a successful document with no titles
    // and this message.
    retorno = documentoRetorno({}, {}, QStringLiteral("Nenhum título para o protocolo."));
}

ServidorSimulado::~ServidorSimulado() = default;

// False when the port cannot be bound. With 0 the system picks the port, so porta() and endereco()
// are meaningful only after this succeeds.
bool ServidorSimulado::inicia(quint16 porta) {
    return servidor_->listen(QHostAddress::LocalHost, porta);
}

quint16 ServidorSimulado::porta() const {
    return servidor_->serverPort();
}

QString ServidorSimulado::endereco() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(porta());
}

// Runs on every readyRead and may see the same request several times in growing pieces; it acts
// only once headers and body are complete.
void ServidorSimulado::atende(QTcpSocket* s) {
    // The request accumulates on the socket until its headers and body are all there.
    QByteArray acumulado = s->property("acumulado").toByteArray() + s->readAll();
    // Stored before the checks below, since both early returns rely on these bytes being there at
    // the next readyRead.
    s->setProperty("acumulado", acumulado);
    const qsizetype fim = acumulado.indexOf("\r\n\r\n");
    if (fim < 0) return;
    // Splitting at the line feed leaves a carriage return on each line, which trimmed() removes.
    const QList<QByteArray> linhas = acumulado.left(fim).split('\n');
    Pedido p;
    // value() gives an empty array past the end, so a short request line yields an empty method or
    // target instead of an out-of-range access.
    const QList<QByteArray> inicio = linhas.value(0).trimmed().split(' ');
    p.metodo = inicio.value(0);
    p.alvo = inicio.value(1);
    qsizetype tamanho = 0;
    for (qsizetype i = 1; i < linhas.size(); ++i) {
        const QByteArray l = linhas[i].trimmed();
        const qsizetype dois = l.indexOf(':');
        // Skips lines without a colon and lines whose name would be empty.
        if (dois <= 0) continue;
        p.cabecalhos.append({l.left(dois).trimmed(), l.mid(dois + 1).trimmed()});
        if (l.left(dois).trimmed().toLower() == "content-length")
            tamanho = l.mid(dois + 1).trimmed().toLongLong();
    }
    // The 4 is the blank-line separator. With fim at 120 and a Content-Length of 50, the request
    // is whole at 174 bytes; without that header tamanho stays 0 and the headers alone suffice.
    if (acumulado.size() < fim + 4 + tamanho) return;
    p.corpo = acumulado.mid(fim + 4, tamanho);
    s->setProperty("acumulado", QByteArray());
    // Logged before any answer is chosen, so requests refused with 401 or abandoned by the client
    // are counted too.
    pedidos.append(p);
    responde(s, p);
}

// Picks the reply by credentials, then method and path, and sends it at once or after its delay.
void ServidorSimulado::responde(QTcpSocket* s, const Pedido& p) {
    Resposta r;
    // The target is cut at the first raw question mark before decoding. An encoded one, as in
    // P%2F1%202%3F%23, therefore stays in the path as part of the protocol.
    const qsizetype interrogacao = p.alvo.indexOf('?');
    const QString caminho =
        QUrl::fromPercentEncoding(interrogacao < 0 ? p.alvo : p.alvo.left(interrogacao));
    const QUrlQuery consulta(interrogacao < 0 ? QString()
                                              : QString::fromLatin1(p.alvo.mid(interrogacao + 1)));
    if (p.cabecalho("cnpj-sh") != cnpjSh || p.cabecalho("token-sh") != tokenSh ||
        p.cabecalho("cnpj-cedente") != cnpjCedente) {
        r = {401, json(erro(QStringLiteral("Credenciais inválidas."))), 0};
    } else if (p.metodo == "POST" && caminho == QLatin1String("/api/v1/retornos")) {
        // Kept even when envio scripts a failure. A body that is not JSON, or lacks the member,
        // leaves an empty array.
        arquivoRecebido = QByteArray::fromBase64(
            QJsonDocument::fromJson(p.corpo).object().value("Arquivo").toString().toLatin1());
        // A status other than 200 is enough to override the default, even without a body; a delay
        // alone is not.
        if (!envio.corpo.isEmpty() || envio.status != 200) {
            r = envio;
        } else {
            // The counter rises only here and is padded to four digits, so the first accepted
            // upload gets PROTO-0001 and the second PROTO-0002.
            const QString protocolo = QStringLiteral("PROTO-%1").arg(++protocolos_, 4, 10, QChar('0'));
            r = {200,
                 json(QJsonObject{{"_status", "sucesso"},
                                  {"_dados", QJsonObject{{"protocolo", protocolo}}}}),
                 0};
        }
    } else if (p.metodo == "GET" && caminho.startsWith(QLatin1String("/api/v1/retornos/")) &&
               caminho.size() > 17) {
        // The prefix is 17 characters long, so a path that ends right after its slash has no
        // protocol and falls through to the 404.
        r = retorno;
    } else if (p.metodo == "GET" && caminho == QLatin1String("/api/v1/boletos") &&
               consulta.hasQueryItem("IdIntegracao")) {
        // FullyDecoded turns NF%2712%26parcela%3D2 into NF'12&parcela=2, the form used as key in
        // titulos; the default decoding may leave some delimiters encoded.
        const QString id = consulta.queryItemValue("IdIntegracao", QUrl::FullyDecoded);
        r = titulos.value(id, Resposta{404, json(erro(QStringLiteral("Título não encontrado."))), 0});
    } else {
        r = {404, json(erro(QStringLiteral("Caminho desconhecido."))), 0};
    }

    // The length is counted in bytes of the encoded body, which is what Content-Length means.
    QByteArray resposta = "HTTP/1.1 " + QByteArray::number(r.status) + ' ' + razao(r.status) +
                          "\r\nContent-Type: application/json\r\nContent-Length: " +
                          QByteArray::number(r.corpo.size()) + "\r\nConnection: close\r\n\r\n" +
                          r.corpo;
    // During a delay the client may give up and the socket delete itself; the guarded pointer then
    // reads null and nothing is written. The reply is captured by value because the lambda
    // outlives this call.
    QPointer<QTcpSocket> socket(s);
    auto envia = [socket, resposta] {
        if (!socket || socket->state() != QAbstractSocket::ConnectedState) return;
        socket->write(resposta);
        // Closes only after the pending bytes are written, so the reply is not cut short.
        socket->disconnectFromHost();
    };
    // With this object as the timer's context, a pending reply is dropped if the server is
    // destroyed first.
    if (r.atrasoMs > 0)
        QTimer::singleShot(r.atrasoMs, this, envia);
    else
        envia();
}

QByteArray ServidorSimulado::json(const QJsonObject& o) {
    const QString texto = QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
    QByteArray r;
    for (const QChar c : texto) {
        if (c.unicode() < 0x80)
            r += static_cast<char>(c.unicode());
        else
            r += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QChar('0')).toLatin1();
    }
    return r;
}

// Here _dados is an object, whereas documentoTitulo wraps its title in an array; a reader must
// treat the two differently.
ServidorSimulado::Resposta ServidorSimulado::documentoRetorno(const QJsonArray& titulos,
                                                              const QJsonArray& naoConciliados,
                                                              const QString& mensagem) {
    return {200,
            json(QJsonObject{{"_status", "sucesso"},
                             {"_dados", QJsonObject{{"titulos", titulos},
                                                    {"titulosNaoConciliados", naoConciliados},
                                                    {"mensagem", mensagem}}}}),
            0};
}

ServidorSimulado::Resposta ServidorSimulado::documentoTitulo(const QJsonObject& titulo) {
    return {200, json(QJsonObject{{"_status", "sucesso"}, {"_dados", QJsonArray{titulo}}}), 0};
}

QJsonObject ServidorSimulado::tituloConciliado(const QString& id, const QString& nossoNumero,
                                               const QJsonArray& movimentos) {
    // Any movement at all makes the title paid, whatever its code. Without one the status, paid
    // value, dates and other expenses change, while the interest stays at 34,56.
    const bool pago = !movimentos.isEmpty();
    // Amounts are text in Brazilian notation, and 1.200,00 plus 34,56 of interest gives the
    // 1.234,56 paid. The document number takes the last four digits: 00000000123 gives NF-0123.
    return QJsonObject{
        {"IdIntegracao", id},
        {"situacao", pago ? "LIQUIDADO" : "EMITIDO"},
        {"PagamentoRealizado", pago ? "true" : "false"},
        {"PagamentoValorPago", pago ? "1.234,56" : "0,00"},
        {"TituloValor", "1.200,00"},
        {"PagamentoValorTaxaCobranca", "2,50"},
        {"TituloValorJuros", "34,56"},
        {"TituloValorDesconto", "0,00"},
        {"TituloNossoNumeroImpressao", nossoNumero + "-4"},
        {"TituloNossoNumero", nossoNumero},
        {"CedenteConta", "0770700"},
        {"CedenteContaNumeroDV", "7"},
        {"CedenteAgencia", "07000"},
        {"CedenteAgenciaDV", "0"},
        {"TituloNumeroDocumento", "NF-" + nossoNumero.right(4)},
        {"PagamentoData", pago ? QJsonValue("14/12/2026 10:20:30") : QJsonValue(QJsonValue::Null)},
        {"PagamentoDataCredito", pago ? QJsonValue("15/12/2026") : QJsonValue(QJsonValue::Null)},
        {"TituloDataEmissao", "01/12/2026"},
        {"CedenteCarteira", "9"},
        {"TituloDocEspecie", "DM"},
        {"PagamentoValorOutrasDespesas", pago ? "3,75" : "0,00"},
        {"TituloMovimentos", movimentos},
    };
}

// The flag changes PagamentoRealizado only; value and payment date are present either way. The
// credit date is null, and the texts hold characters beyond Latin-1 to exercise the decoding.
QJsonObject ServidorSimulado::tituloNaoConciliado(const QString& nossoNumero, bool pago) {
    return QJsonObject{
        {"TituloNossoNumero", nossoNumero},
        {"TituloIdentificacaoEmpresa", QString::fromUtf8("Conceição Łódź")},
        {"TituloNumeroDocumento", "NF-" + nossoNumero.right(4)},
        {"CodigoMovimento", "6"},
        {"Ocorrencias", QJsonArray{QString::fromUtf8("Pagamento em duplicidade – € 10,00")}},
        {"PagamentoData", "12/12/2026"},
        {"PagamentoDataCredito", QJsonValue(QJsonValue::Null)},
        {"PagamentoValorPago", "99,90"},
        {"PagamentoValorTaxaCobranca", "1,10"},
        {"PagamentoRealizado", pago ? "true" : "false"},
    };
}

// roteiro accepts exactly these names, so a new script needs both an entry here and a branch
// there.
QStringList ServidorSimulado::roteiros() {
    return {"demo",  "conciliado", "nao_conciliado", "vazio",
            "erro",  "malformado", "lento",          "ignorado"};
}

bool ServidorSimulado::roteiro(const QString& nome) {
    // An unknown name leaves the previous script untouched.
    if (!roteiros().contains(nome)) return false;
    // Only titulos and retorno are replaced; envio, the logged requests and the protocol counter
    // carry over between scripts.
    titulos.clear();
    const QJsonArray tresMovimentos{
        QJsonObject{{"codigo", "2"}, {"mensagem", "Entrada confirmada"}, {"data", "01/12/2026"},
                    {"taxa", "0,00"}},
        QJsonObject{{"codigo", "6"},
                    {"mensagem", QString::fromUtf8("Liquidação de cobrança")},
                    {"data", "14/12/2026"},
                    {"taxa", "1,25"}},
        QJsonObject{{"codigo", "28"}, {"mensagem", QString::fromUtf8("Débito de tarifas")},
                    {"data", ""}, {"taxa", "2,50"}},
    };
    titulos.insert("ID-1", documentoTitulo(tituloConciliado("ID-1", "00000000123", tresMovimentos)));
    titulos.insert("ID-2", documentoTitulo(tituloConciliado("ID-2", "00000000124", {})));
    // The list spells the member idIntegracao, while the title documents spell it IdIntegracao.
    const QJsonArray conciliados{QJsonObject{{"idIntegracao", "ID-1"}},
                                 QJsonObject{{"idIntegracao", "ID-2"}}};
    if (nome == "demo") {
        // Open titles of the demo at Bradesco, company 1, that the demo's bank file leaves
        // alone: 23 (document 1008, instalment 2) paid at its value, 24 (instalment 3) entered.
        // Values: 5000 + k * 104729 % 495000 cents.
        auto demo = [](const QString& id, qint64 chave, int parcela, const QString& valor,
                       const QJsonArray& movimentos) {
            QJsonObject t = tituloConciliado(id, QString::number(1000 + chave), movimentos);
            t.insert("TituloNumeroDocumento", QStringLiteral("001008-%1").arg(parcela));
            t.insert("TituloNossoNumeroImpressao", QStringLiteral("09/%1-4").arg(1000 + chave));
            t.insert("TituloValor", valor);
            t.insert("TituloValorJuros", "0,00");
            // Paid exactly at its value; a title without movements keeps the 0,00 it was built
            // with.
            if (!movimentos.isEmpty()) t.insert("PagamentoValorPago", valor);
            return documentoTitulo(t);
        };
        titulos.clear();
        titulos.insert("DEMO-23",
                       demo("DEMO-23", 23, 2, "4.337,67",
                            QJsonArray{QJsonObject{{"codigo", "2"},
                                                   {"mensagem", "Entrada confirmada"},
                                                   {"data", "01/12/2026"},
                                                   {"taxa", "0,00"}},
                                       QJsonObject{{"codigo", "6"},
                                                   {"mensagem",
                                                    QString::fromUtf8("Liquidação de cobrança")},
                                                   {"data", "14/12/2026"},
                                                   {"taxa", "1,25"}}}));
        titulos.insert("DEMO-24", demo("DEMO-24", 24, 3, "434,96", {}));
        retorno = documentoRetorno(QJsonArray{QJsonObject{{"idIntegracao", "DEMO-23"}},
                                              QJsonObject{{"idIntegracao", "DEMO-24"}}},
                                   {});
    } else if (nome == "conciliado") {
        retorno = documentoRetorno(conciliados, {});
    } else if (nome == "nao_conciliado") {
        // The first is unpaid and the second paid, which is the only difference between them
        // besides the number.
        retorno = documentoRetorno({}, QJsonArray{tituloNaoConciliado("00000000125", false),
                                                  tituloNaoConciliado("00000000126", true)});
    } else if (nome == "vazio") {
        retorno = documentoRetorno({}, {}, QString::fromUtf8("Protocolo ainda em processamento"));
    } else if (nome == "erro") {
        retorno = {503, json(erro(QStringLiteral("Serviço indisponível."))), 0};
    } else if (nome == "malformado") {
        // Cut off before its closing brackets but sent with status 200, so the failure shows up in
        // parsing and not in the HTTP status.
        retorno = {200, R"({"_dados": {"titulos": [ {"idIntegracao": "ID-1"} )", 0};
    } else if (nome == "lento") {
        retorno = documentoRetorno(conciliados, {});
        // Tests also read this delay to decide whether to shorten the client's deadline.
        retorno.atrasoMs = 5000;
    } else if (nome == "ignorado") {
        // ID-9 is listed but has no entry in titulos, so asking for it gives a 404.
        retorno = documentoRetorno(
            QJsonArray{QJsonObject{{"idIntegracao", "ID-1"}}, QJsonObject{{"idIntegracao", "ID-9"}}},
            {});
    }
    return true;
}

}  // namespace teste
