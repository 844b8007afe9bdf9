/*
 * Fetches from the billing service what happened to the titles of one bank return and stores it as
 * rows of ARQUIVO_RETORNO. A protocol must have been saved for the return first; executa uses it
 * to fetch the return document, then asks for each reconciled title separately. Rows and title
 * expenses gather in linhas_ and despesas_, with the account data of ctx_ filled in, and grava
 * writes them in one transaction at the end. Since the service is consulted and the values are
 * parsed before that, an error on the way leaves the rows of an earlier retrieval in place.
 */
#include "plugboleto/consulta_plugboleto.h"

#include <QDate>
#include <QJsonArray>
#include <QRegularExpression>

#include "frame/consulta.h"
#include "frame/formatacao.h"
#include "frame/global_library.h"
#include "frame/rotinas_banco.h"
#include "retorno/contrato_importador.h"

namespace cobranca {

namespace plugboleto {

// A NULL column and a blank text both come back empty, which executa takes to mean that the file
// was not uploaded.
QString protocoloRetorno(qint64 retorno) {
    const QVariant v = Consulta(QStringLiteral("SELECT TOKEN_RETORNO_PLUGBOLETO FROM "
                                               "KORVA_FIN.RETORNO WHERE SEQUENCIAL_RETORNO = :r"))
                           .bind("r", retorno)
                           .valorUnico();
    return v.isNull() ? QString() : v.toString().trimmed();
}

// Must run before ConsultaPlugBoleto::executa for the same return, which refuses to work without a
// protocol. A return key that does not exist updates no row and raises no error here.
void gravaProtocolo(qint64 retorno, const QString& protocolo) {
    Consulta(QStringLiteral("UPDATE KORVA_FIN.RETORNO SET TOKEN_RETORNO_PLUGBOLETO = :p "
                            "WHERE SEQUENCIAL_RETORNO = :r"))
        .bind("p", protocolo)
        .bind("r", retorno)
        .executa();
}

int instrucaoDoMovimento(const QString& codigo) {
    // MIN makes the query give one row in every case: NULL when no instruction carries the
    // occurrence, the lowest code when several do.
    const QVariant v =
        Consulta(QStringLiteral("SELECT MIN(CODIGO_INSTRUCAO_COBRANCA) FROM "
                                "KORVA_FIN.INSTRUCAO_COBRANCA WHERE OCORRENCIA_PLUGBOLETO = :c"))
            .bind("c", codigo.trimmed())
            .valorUnico();
    // An unmapped occurrence stops the whole retrieval, not just its row. It is raised while rows
    // are being built, before grava has deleted anything.
    if (v.isNull())
        throw Erro(QStringLiteral("Verifique em Codigo Instrucao Cobranca, a Ocorrencia do Plug "
                                  "Boleto"));
    return v.toInt();
}

// Exact text match within one company, where the bank may be the title's own or its correspondent.
// When titles share a number the lowest sequence wins, and 0 stands for no title.
qint64 tituloDoNumeroBanco(const QString& numero, int banco, int empresa) {
    const QVariant v = Consulta(QStringLiteral(
                                    "SELECT MIN(SEQUENCIAL_TITULO_RECEBER) FROM "
                                    "KORVA_FIN.TITULO_RECEBER WHERE NUMERO_TITULO_BANCO = :n "
                                    "AND (CODIGO_BANCO = :b OR BANCO_CORRESPONDENTE = :c) "
                                    "AND CODIGO_EMPRESA = :e"))
                           .bind("n", numero)
                           .bind("b", banco)
                           .bind("c", banco)
                           .bind("e", empresa)
                           .valorUnico();
    return v.isNull() ? 0 : v.toLongLong();
}

namespace {

// Digits of a bank number read as a number; -1 when it has none.
qint64 numeroDosDigitos(const QString& texto) {
    const QString d = SomenteDigitos(texto);
    if (d.isEmpty()) return -1;
    bool ok = false;
    // Eighteen digits always fit a qint64, whose maximum has nineteen, so only the rightmost ones
    // count in a longer number. Leading zeros vanish in the conversion, so "000123" and "123"
    // compare equal.
    const qint64 n = d.right(18).toLongLong(&ok);
    return ok ? n : -1;
}

// Compares numbers by value, for cases where the stored text and the service's differ in zeros or
// punctuation. The comparison happens here and not in SQL, so it reads the bank's titles one by
// one until the first match in sequence order. Company is not part of the filter.
qint64 porDigitos(const QString& numero, int banco) {
    const qint64 procurado = numeroDosDigitos(numero);
    // Without this, a number with no digits would give -1 and match any stored number that has
    // none either.
    if (procurado < 0) return 0;
    Consulta q(QStringLiteral("SELECT SEQUENCIAL_TITULO_RECEBER, NUMERO_TITULO_BANCO FROM "
                              "KORVA_FIN.TITULO_RECEBER WHERE NUMERO_TITULO_BANCO IS NOT NULL "
                              "AND (CODIGO_BANCO = :b OR BANCO_CORRESPONDENTE = :c) "
                              "ORDER BY SEQUENCIAL_TITULO_RECEBER"));
    q.bind("b", banco).bind("c", banco).executa();
    while (q.proxima())
        if (numeroDosDigitos(q.valor(1).toString()) == procurado) return q.valor(0).toLongLong();
    return 0;
}

}  // namespace

// Tries from the surest to the loosest source and returns at the first hit: the given title if it
// exists, the digits, the importer's own search, then the exact text. The result is 0 when nothing
// matches. Unlike tituloDoNumeroBanco, it takes no company.
qint64 tituloDoNumeroEBanco(const QString& numero, int banco, qint64 titulo) {
    if (titulo > 0) {
        const QVariant v = Consulta(QStringLiteral("SELECT SEQUENCIAL_TITULO_RECEBER FROM "
                                                   "KORVA_FIN.TITULO_RECEBER WHERE "
                                                   "SEQUENCIAL_TITULO_RECEBER = :t"))
                               .bind("t", titulo)
                               .valorUnico();
        if (!v.isNull()) return v.toLongLong();
    }
    if (const qint64 t = porDigitos(numero, banco)) return t;
    {
        ContratoImportador importacao;
        if (const qint64 t = importacao.LocalizaSequencialTitulo(banco, 0, numero, 0)) return t;
    }
    // For a number without digits porDigitos finds nothing by design, so an exact text match can
    // still succeed here. Only the title's own bank is considered, not the correspondent.
    const QVariant v =
        Consulta(QStringLiteral("SELECT MIN(SEQUENCIAL_TITULO_RECEBER) FROM "
                                "KORVA_FIN.TITULO_RECEBER WHERE NUMERO_TITULO_BANCO = :n "
                                "AND CODIGO_BANCO = :b"))
            .bind("n", numero)
            .bind("b", banco)
            .valorUnico();
    return v.isNull() ? 0 : v.toLongLong();
}

// Reduces a text to 7-bit characters. What RemoveAcentos leaves is decomposed, so a remaining "é"
// becomes "e" plus a combining mark, the mark is dropped and "e" stays. Any other character
// outside ASCII becomes "?". Decomposition can lengthen the text (the ligature "ﬁ" gives "fi"), so
// a length limit must be applied to the result, as linhasConciliadas does.
QString textoAscii(const QString& texto) {
    const QString decomposto =
        RemoveAcentos(texto).normalized(QString::NormalizationForm_KD);
    QString r;
    r.reserve(decomposto.size());
    for (const QChar c : decomposto) {
        if (c.unicode() < 0x80)
            r += c;
        else if (c.category() != QChar::Mark_NonSpacing)
            r += u'?';
    }
    return r;
}

}  // namespace plugboleto

namespace {

// textoMembro gives this same text for a JSON null and for a missing member, so one comparison
// covers both. A member holding the literal text "null" is treated alike.
const QString kNulo = QStringLiteral("null");

QString membro(const QJsonObject& o, const char* nome) {
    return textoMembro(o.value(QLatin1String(nome)));
}

bool vazio(const QString& t) {
    return t.trimmed().isEmpty() || t == kNulo;
}

// Throws a plain Erro, which executa does not catch, so one malformed value ends the retrieval
// before anything is written.
[[noreturn]] void invalido(const char* nome, const QString& valor) {
    throw Erro(QStringLiteral("Valor inválido no documento do serviço de cobrança: %1 = \"%2\"")
                   .arg(QLatin1String(nome), valor));
}

// Money in Brazilian notation ("1.234,56"); a JSON number is taken as it is.
double dinheiro(const QJsonObject& o, const char* nome) {
    const QJsonValue v = o.value(QLatin1String(nome));
    if (v.isDouble()) return v.toDouble();
    const QString t = textoMembro(v).trimmed();
    // Null, missing and blank amounts count as zero; only text that is present but malformed is an
    // error.
    if (vazio(t)) return 0;
    // Thousands need full groups of three, so "1.234,56" and "1234,56" pass, while "1234.56" is
    // refused instead of being read as 123456 once its point is removed.
    static const QRegularExpression formato(
        QStringLiteral("^-?(\\d{1,3}(\\.\\d{3})+|\\d+)(,\\d+)?$"));
    if (!formato.match(t).hasMatch()) invalido(nome, t);
    QString n = t;
    // The order matters: the points go first, then the comma becomes the decimal point. Reversed,
    // "1.234,56" would lose its decimal mark as well and turn into 123456.
    n.remove(u'.').replace(u',', u'.');
    return Arredonda(n.toDouble(), 2);
}

// A date "dd/mm/yyyy", perhaps followed by a time; null when the member is.
QVariant data(const QJsonObject& o, const char* nome) {
    const QString t = membro(o, nome).trimmed();
    if (vazio(t)) return QVariant(QMetaType(QMetaType::QDate));
    const QDate d = QDate::fromString(t.left(10), QStringLiteral("dd/MM/yyyy"));
    // The eleventh character must separate date and time. "05/03/2024 10:20" gives 5 March 2024,
    // while "05/03/20245" is refused instead of being cut to a plausible date. The time itself is
    // not checked.
    if (!d.isValid() || (t.size() > 10 && t.at(10) != u' ' && t.at(10) != u'T')) invalido(nome, t);
    return d;
}

// A whole number written as text ("0123" is 123); null when the member is.
QVariant inteiro(const QJsonObject& o, const char* nome) {
    const QJsonValue v = o.value(QLatin1String(nome));
    if (v.isDouble()) return static_cast<qint64>(v.toDouble());
    const QString t = textoMembro(v).trimmed();
    // The null carries a type, so the value still reaches the database binding as a whole number
    // that is NULL.
    if (vazio(t)) return QVariant(QMetaType(QMetaType::LongLong));
    bool ok = false;
    const qint64 n = t.toLongLong(&ok);
    // toLongLong wants the whole text to be a number in range, so "12a" and a value too large for
    // 64 bits both end here.
    if (!ok) invalido(nome, t);
    return n;
}

// Going through a number and back normalises the text: an account "00123" read by inteiro is
// stored as "123". A null stays null and does not become "0".
QVariant comoTexto(const QVariant& numero) {
    return numero.isNull() ? QVariant(QMetaType(QMetaType::QString))
                           : QVariant(QString::number(numero.toLongLong()));
}

// Only "null" turns into a database NULL. An empty text is passed on as empty, and longer text is
// cut to largura without an error.
QVariant textoOuNulo(const QString& t, int largura) {
    return t == kNulo ? QVariant(QMetaType(QMetaType::QString)) : QVariant(t.left(largura));
}

// A missing member or one of another type gives an empty list, so callers need only test for
// emptiness.
QJsonArray lista(const QJsonObject& o, const char* nome) {
    return o.value(QLatin1String(nome)).toArray();
}

// Uses this machine's date, written in the format data() parses, so it can be put into a document
// in place of a member the service left out.
QString hoje() {
    return QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
}

}  // namespace

ConsultaPlugBoleto::ConsultaPlugBoleto(ClientePlugBoleto& cliente, qint64 retorno)
    : cliente_(cliente), retorno_(retorno) {}

void ConsultaPlugBoleto::leContexto() {
    // The left joins keep the return's row when it has no account or the account has no agency.
    // Those columns are then NULL and are carried into the rows as such, so only an unknown return
    // raises the error below.
    Consulta q(QStringLiteral(
        "SELECT R.CODIGO_EMPRESA, R.CODIGO_BANCO, R.SEQUENCIAL_CONTA_CORRENTE, C.NUMERO_CONTA, "
        "C.DIGITO, A.CODIGO_AGENCIA, A.DIGITO AS DIGITO_AGENCIA FROM KORVA_FIN.RETORNO R "
        "LEFT JOIN KORVA_FIN.CONTA_CORRENTE C ON C.SEQUENCIAL_CONTA_CORRENTE = "
        "R.SEQUENCIAL_CONTA_CORRENTE "
        "LEFT JOIN KORVA_FIN.AGENCIA A ON A.SEQUENCIAL_AGENCIA = C.SEQUENCIAL_AGENCIA "
        "WHERE R.SEQUENCIAL_RETORNO = :r"));
    q.bind("r", retorno_).executa();
    if (!q.proxima()) throw Erro(QStringLiteral("Retorno %1 não encontrado.").arg(retorno_));
    ctx_.empresa = q.valor(0).toInt();
    ctx_.banco = q.valor(1).toInt();
    ctx_.conta = q.valor(2);
    // Keeps NULL as a typed text null, where a plain toString() would turn it into an empty text.
    auto texto = [](const QVariant& v) {
        return v.isNull() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(v.toString());
    };
    ctx_.numeroConta = texto(q.valor(3));
    ctx_.digitoConta = texto(q.valor(4));
    ctx_.agencia = texto(q.valor(5));
    ctx_.digitoAgencia = texto(q.valor(6));
}

// Gathers first and writes last. Both lists are cleared at the start so that the same object can
// run again without storing the previous run's rows. The titles skipped along the way are reported
// in the result.
ResultadoConsultaPlugBoleto ConsultaPlugBoleto::executa(const QString& arquivo) {
    linhas_.clear();
    despesas_.clear();
    leContexto();
    const QString protocolo = plugboleto::protocoloRetorno(retorno_);
    if (protocolo.isEmpty())
        throw Erro(QStringLiteral("Arquivo de Retorno não foi Importado, Verifique!"));

    const QJsonObject dados = cliente_.leRetorno(protocolo).object().value("_dados").toObject();
    const QJsonArray titulos = lista(dados, "titulos");
    const QJsonArray naoConciliados = lista(dados, "titulosNaoConciliados");
    // Having no title of either kind is taken as a failed query, also when "_dados" itself is
    // absent. Stopping here keeps grava from replacing the stored rows with nothing.
    if (titulos.isEmpty() && naoConciliados.isEmpty())
        throw Erro(QStringLiteral("Ocorreu um Erro ao Tentar Consultar o Arquivo ") +
                   membro(dados, "mensagem") + QStringLiteral(" "));

    ResultadoConsultaPlugBoleto resultado;
    for (const QJsonValue& t : titulos) {
        const QString id = membro(t.toObject(), "idIntegracao");
        QJsonObject titulo;
        try {
            // Only an HTTP refusal is tolerated, and it costs just this title. A timeout, a
            // network failure or a body that is not a JSON object is a plain Erro and ends the
            // retrieval. An empty "_dados" list makes at(0) undefined, which becomes an empty
            // object.
            titulo = cliente_.leTitulo(id).object().value("_dados").toArray().at(0).toObject();
        } catch (const ErroHttpPlugBoleto&) {
        }
        // A refused title and an answer without data meet here. The id is kept so the caller can
        // tell which titles have no rows.
        if (titulo.isEmpty()) {
            resultado.titulosIgnorados << id;
            continue;
        }
        linhasConciliadas(titulo);
    }
    // Must follow the reconciled titles, because each entry removes the rows already gathered for
    // its bank number. In the other order both versions would be stored.
    for (const QJsonValue& t : naoConciliados) linhaNaoConciliada(t.toObject());

    grava(arquivo);
    resultado.linhas = static_cast<int>(linhas_.size());
    return resultado;
}

// Produces one row per movement of the title. Values of the title itself are worked out once in
// comum and copied into each row; only the complement, occurrence, description and date of the
// movement differ.
void ConsultaPlugBoleto::linhasConciliadas(const QJsonObject& t) {
    QJsonObject titulo = t;
    // The copy exists for this substitution: with no payment date, today stands in, and so also
    // reaches the operation date and, by fallback, the credit date. A blank text is not replaced
    // and gives a null date.
    if (membro(titulo, "PagamentoData") == kNulo)
        titulo.insert(QStringLiteral("PagamentoData"), hoje());
    const QString nossoNumero = membro(titulo, "TituloNossoNumero");
    // Both signs are required before the row may cause a bank movement. textoMembro makes a JSON
    // true and the text "true" equal, so either form is accepted.
    const bool pago = membro(titulo, "PagamentoRealizado") == QLatin1String("true") &&
                      membro(titulo, "situacao") == QLatin1String("LIQUIDADO");
    // Zero when the title is unknown here. The row is still stored with that zero, but no expense
    // is recorded for it.
    const qint64 chave = plugboleto::tituloDoNumeroBanco(nossoNumero, ctx_.banco, ctx_.empresa);
    const double outrasDespesas = dinheiro(titulo, "PagamentoValorOutrasDespesas");
    const QVariant dataPagamento = data(titulo, "PagamentoData");
    const QVariant credito = membro(titulo, "PagamentoDataCredito") == kNulo
                                 ? dataPagamento
                                 : data(titulo, "PagamentoDataCredito");
    // The keys are column names of ARQUIVO_RETORNO, from which grava builds its INSERT, so a
    // misspelt key fails only when the row is written. The title's amounts repeat on each movement
    // row and must not be summed over them.
    const QVariantMap comum{
        {"CODIGO_EMPRESA_BANCO", QVariant(QMetaType(QMetaType::LongLong))},
        {"EXECUTA_MOV_BANCARIO", pago ? 1 : 0},
        {"EXECUTA_RET_INSTRUCAO", 1},
        {"ATUALIZA_NOSSO_NUMERO", 0},
        {"REJEITADO", 0},
        {"PROCESSADO", 0},
        {"SELECIONA", 0},
        {"VALOR_PAGO", dinheiro(titulo, "PagamentoValorPago")},
        {"VALOR_TITULO", dinheiro(titulo, "TituloValor")},
        {"VALOR_DESPESA", outrasDespesas},
        {"VALOR_ENCARGOS", 0.0},
        {"VALOR_BRUTO", 0.0},
        {"VALOR_ACRESCIMO", dinheiro(titulo, "TituloValorJuros")},
        {"VALOR_DESCONTO", dinheiro(titulo, "TituloValorDesconto")},
        {"SEU_NUMERO", textoOuNulo(membro(titulo, "TituloNossoNumeroImpressao"), 30)},
        {"NOSSO_NUMERO", textoOuNulo(nossoNumero, 30)},
        {"NUMERO_TITULO", textoOuNulo(membro(titulo, "TituloNumeroDocumento"), 20)},
        {"NUMERO_CONTA_CORRENTE", comoTexto(inteiro(titulo, "CedenteConta"))},
        {"DIGITO_CONTA_CORRENTE", comoTexto(inteiro(titulo, "CedenteContaNumeroDV"))},
        {"NUMERO_AGENCIA", comoTexto(inteiro(titulo, "CedenteAgencia"))},
        {"DIGITO_AGENCIA", comoTexto(inteiro(titulo, "CedenteAgenciaDV"))},
        {"SEQUENCIAL_TITULO_RECEBER", chave},
        {"SEQUENCIAL_CONTA_CORRENTE", ctx_.conta},
        {"SEQUENCIAL_CONTA_ORIGINAL", ctx_.conta},
        {"DATA_OPERACAO", dataPagamento},
        {"DATA_CREDITO", credito},
        {"CARTEIRA_TITULO", inteiro(titulo, "CedenteCarteira")},
    };
    const QVariant emissao = data(titulo, "TituloDataEmissao");

    QJsonArray movimentos = lista(titulo, "TituloMovimentos");
    const bool semMovimentos = movimentos.isEmpty();
    // A title without movements still gets one row, as a confirmed entry dated today. Its code
    // goes through the same lookup as real ones, so an instruction must be mapped to occurrence
    // "2".
    if (semMovimentos)
        movimentos.append(QJsonObject{{"codigo", "2"},
                                      {"mensagem", "Entrada Confirmada"},
                                      {"data", hoje()},
                                      {"taxa", "0,00"}});
    for (const QJsonValue& m : movimentos) {
        const QJsonObject mov = m.toObject();
        QVariantMap linha = comum;
        // The fee is kept as text, not parsed as money: "1,50" is stored as "1,50", while "0,00"
        // and a missing fee leave the complement empty.
        const QString taxa = membro(mov, "taxa");
        linha.insert("COMPLEMENTO", taxa == QLatin1String("0,00") || taxa == kNulo
                                        ? QStringLiteral("")
                                        : taxa.left(100));
        linha.insert("CODIGO_OCORRENCIA", plugboleto::instrucaoDoMovimento(membro(mov, "codigo")));
        const QString mensagem = membro(mov, "mensagem");
        linha.insert("DESCRICAO_OCORRENCIA",
                     mensagem == kNulo ? QString() : plugboleto::textoAscii(mensagem).left(200));
        // A movement without a date takes the title's issue date. A date that is present but
        // malformed still raises an error.
        linha.insert("DATA_MOVIMENTO", vazio(membro(mov, "data")) ? emissao : data(mov, "data"));
        linhas_.append(linha);
    }
    // The made-up entry for a title without movements does not count, so it leaves the expenses
    // already on the title alone.
    if (!semMovimentos && chave > 0) despesas_.append({chave, outrasDespesas});
}

// Builds a single row for a title the service could not reconcile, after dropping the rows
// gathered for the same bank number. The loop runs from the end so that removeAt does not shift
// entries still to be visited. When two unreconciled entries share a number, the later one stays.
void ConsultaPlugBoleto::linhaNaoConciliada(const QJsonObject& t) {
    const QString nossoNumero = membro(t, "TituloNossoNumero");
    // The service's newest word on a bank number replaces what this retrieval had for it.
    for (qsizetype i = linhas_.size() - 1; i >= 0; --i)
        if (linhas_[i].value("NOSSO_NUMERO").toString() == nossoNumero) linhas_.removeAt(i);

    const QJsonArray ocorrencias = lista(t, "Ocorrencias");
    QString descricao;
    // Only the first occurrence becomes the description. Text is taken as it is, and an object is
    // kept as compact JSON.
    if (!ocorrencias.isEmpty())
        descricao = ocorrencias.at(0).isString() ? ocorrencias.at(0).toString()
                                                 : textoMembro(ocorrencias.at(0));
    // A missing payment date stays null here, unlike in linhasConciliadas, where today is put in
    // its place. The credit date then falls back to that null.
    const QVariant dataPagamento = data(t, "PagamentoData");
    const QVariant credito =
        membro(t, "PagamentoDataCredito") == kNulo ? dataPagamento : data(t, "PagamentoDataCredito");
    // Account and agency come from ctx_, that is from our own records, where reconciled rows take
    // them from the service's document. CONCILIADO "N" marks the row, and the bank movement
    // depends on PagamentoRealizado alone, without the situation. Title value and wallet are not
    // set, so the INSERT leaves those columns out.
    linhas_.append(QVariantMap{
        {"CODIGO_EMPRESA_BANCO", QVariant(QMetaType(QMetaType::LongLong))},
        {"COMPLEMENTO", QVariant(QMetaType(QMetaType::QString))},
        {"REJEITADO", 0},
        {"PROCESSADO", 0},
        {"SELECIONA", 0},
        {"ATUALIZA_NOSSO_NUMERO", 0},
        {"VALOR_ENCARGOS", 0.0},
        {"VALOR_ACRESCIMO", 0.0},
        {"VALOR_DESCONTO", 0.0},
        {"VALOR_BRUTO", 0.0},
        {"VALOR_PAGO", dinheiro(t, "PagamentoValorPago")},
        {"VALOR_DESPESA", dinheiro(t, "PagamentoValorTaxaCobranca")},
        {"SEU_NUMERO", textoOuNulo(membro(t, "TituloIdentificacaoEmpresa"), 30)},
        {"NOSSO_NUMERO", textoOuNulo(nossoNumero, 30)},
        {"NUMERO_TITULO", textoOuNulo(membro(t, "TituloNumeroDocumento"), 20)},
        {"CODIGO_OCORRENCIA", plugboleto::instrucaoDoMovimento(membro(t, "CodigoMovimento"))},
        {"DESCRICAO_OCORRENCIA", descricao.left(200)},
        {"DATA_MOVIMENTO", dataPagamento},
        {"DATA_OPERACAO", dataPagamento},
        {"DATA_CREDITO", credito},
        {"CONCILIADO", QStringLiteral("N")},
        {"SEQUENCIAL_CONTA_CORRENTE", ctx_.conta},
        {"SEQUENCIAL_CONTA_ORIGINAL", ctx_.conta},
        {"NUMERO_CONTA_CORRENTE", ctx_.numeroConta},
        {"DIGITO_CONTA_CORRENTE", ctx_.digitoConta},
        {"NUMERO_AGENCIA", ctx_.agencia},
        {"DIGITO_AGENCIA", ctx_.digitoAgencia},
        {"SEQUENCIAL_TITULO_RECEBER", plugboleto::tituloDoNumeroEBanco(nossoNumero, ctx_.banco)},
        {"EXECUTA_MOV_BANCARIO", membro(t, "PagamentoRealizado") == QLatin1String("true") ? 1 : 0},
        {"EXECUTA_RET_INSTRUCAO", 1},
    });
}

// Replaces what is stored for the return: deletes its rows, inserts the gathered ones, updates
// title expenses and refreshes the log. It all happens under one Transacao, so the deletion and
// the new rows are confirmed together.
void ConsultaPlugBoleto::grava(const QString& arquivo) {
    Transacao transacao;
    Consulta(QStringLiteral("DELETE FROM KORVA_FIN.ARQUIVO_RETORNO WHERE SEQUENCIAL_RETORNO = :r"))
        .bind("r", retorno_)
        .executa();
    // Numbers the rows from 1 in LINHA and, after the loop, holds the total written to the log as
    // REGISTROS.
    int numero = 0;
    // Each row is taken by value, so the columns added here do not alter linhas_, whose size
    // executa still reads afterwards.
    for (QVariantMap linha : linhas_) {
        linha.insert("ID_ARQUIVO_RETORNO",
                     static_cast<qint64>(ProximoSequencial("KORVA_FIN.SQ_ARQUIVO_RETORNO")));
        linha.insert("SEQUENCIAL_RETORNO", retorno_);
        linha.insert("CODIGO_EMPRESA", ctx_.empresa);
        linha.insert("LINHA", ++numero);
        // Rows carry different columns, so the statement is built for each one. The map keeps its
        // keys sorted, so names and markers line up: keys LINHA and REJEITADO give "(LINHA,
        // REJEITADO) VALUES (:LINHA, :REJEITADO)". The names come from literals in this code, and
        // the service's values are only bound.
        QStringList marcas;
        for (const QString& c : linha.keys()) marcas << QLatin1Char(':') + c;
        Consulta q(QStringLiteral("INSERT INTO KORVA_FIN.ARQUIVO_RETORNO (") +
                   linha.keys().join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
                   marcas.join(QStringLiteral(", ")) + QStringLiteral(")"));
        for (auto it = linha.cbegin(); it != linha.cend(); ++it) q.bind(it.key(), it.value());
        q.executa();
    }
    // The updates run in the order gathered, so if a title occurs twice its last value stands.
    for (const auto& [titulo, valor] : despesas_)
        Consulta(QStringLiteral("UPDATE KORVA_FIN.TITULO_RECEBER SET DESPESAS = :v "
                                "WHERE SEQUENCIAL_TITULO_RECEBER = :t"))
            .bind("v", valor)
            .bind("t", titulo)
            .executa();

    // The log row of the return: one per return, rewritten by each retrieval.
    const QVariant log = Consulta(QStringLiteral("SELECT MIN(ID_LOG_RETORNO) FROM "
                                                 "KORVA_FIN.LOG_RETORNO WHERE SEQUENCIAL_RETORNO = :r"))
                             .bind("r", retorno_)
                             .valorUnico();
    // MIN returns NULL when the return has no log row yet, which selects the insert. Otherwise the
    // lowest id is the row to rewrite.
    if (log.isNull()) {
        Consulta(QStringLiteral(
                     "INSERT INTO KORVA_FIN.LOG_RETORNO (ID_LOG_RETORNO, SEQUENCIAL_RETORNO, DATA, "
                     "ARQUIVO, ESTRUTURA, REGISTROS, IMPORTADOS, REJEITADOS, EXCLUIDO, PROCESSADO) "
                     "VALUES (:id, :r, :d, :a, 'OK', :n, 0, 0, 0, 0)"))
            .bind("id", static_cast<qint64>(ProximoSequencial("KORVA_FIN.SQ_LOG_RETORNO")))
            .bind("r", retorno_)
            .bind("d", DataHoraServidor())
            .bind("a", arquivo)
            .bind("n", numero)
            .executa();
    } else {
        // An empty arquivo keeps the file name already logged. DATA, EXCLUIDO and PROCESSADO are
        // not touched, so they hold what the first retrieval or later work left there.
        Consulta q(QStringLiteral("UPDATE KORVA_FIN.LOG_RETORNO SET ") +
                   (arquivo.isEmpty() ? QString() : QStringLiteral("ARQUIVO = :a, ")) +
                   QStringLiteral("ESTRUTURA = 'OK', REGISTROS = :n, IMPORTADOS = 0, "
                                  "REJEITADOS = 0 WHERE ID_LOG_RETORNO = :id"));
        // The marker :a is in the statement only under this same condition, so the two tests must
        // change together.
        if (!arquivo.isEmpty()) q.bind("a", arquivo);
        q.bind("n", numero).bind("id", log).executa();
    }
    // Must stay last: an exception in any statement above leaves the function before the
    // confirmation.
    transacao.confirma();
}

}  // namespace cobranca
