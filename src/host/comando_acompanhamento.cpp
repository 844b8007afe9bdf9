// cobranca acompanhamento
#include <QDate>
#include <QLocale>
#include <QStringList>
#include <iostream>

#include "host.h"

namespace host {

namespace {

// An option that was not given returns a null date, which the caller detects with isValid(); a
// malformed one throws, so the two cases cannot be confused.
QDate dataOpcao(const Contexto& ctx, const QString& nome) {
    if (!ctx.tem(nome)) return {};
    const QString texto = ctx.opcao(nome);
    const QDate d = QDate::fromString(texto, "ddMMyyyy");
    // The length is tested apart from the parse, so 5032024 is refused whatever the parser makes
    // of it; 31022024 has eight digits but fails as a date that does not exist.
    if (texto.size() != 8 || !d.isValid())
        throw ErroUso("--" + nome + ": '" + texto + "' não é uma data DDMMAAAA");
    return d;
}

QString dinheiro(double v) {
    // The Brazilian locale groups thousands with a dot and uses a decimal comma: 1234.5 becomes
    // "1.234,50" and, without the dots, "1234,50". In CSV output that comma causes the field to be
    // quoted.
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(v, 'f', 2).remove('.');
}

QString data(const QVariant& v) {
    return v.isNull() ? QString() : v.toDate().toString("dd/MM/yyyy");
}

QVariant iso(const QVariant& v) {
    // A null date stays a null variant instead of turning into empty text, so JSON readers can
    // tell that there is none.
    return v.isNull() ? QVariant() : QVariant(v.toDate().toString(Qt::ISODate));
}

// One field of a CSV line: quoted when it holds the separator, a quote or a line break.
QString campoCsv(QString s) {
    if (!s.contains(',') && !s.contains('"') && !s.contains('\n') && !s.contains('\r')) return s;
    // Inner quotes are doubled before the outer ones are added, so that the outer pair is not
    // doubled too: a "b" becomes "a ""b""".
    return '"' + s.replace('"', "\"\"") + '"';
}

// Checks the options first, so a usage error is raised before the service is called. The reply is
// then written either as one JSON object, with an early return, or as a table on standard output
// followed by a summary.
int acompanhamento(Contexto& ctx) {
    const QString formato = ctx.opcao("formato", "tsv");
    if (formato != "tsv" && formato != "json" && formato != "csv")
        throw ErroUso("--formato: '" + formato + "'; use tsv, json ou csv");
    QVariantMap argumentos{{"dias", ctx.tem("dias") ? ctx.inteiro("dias", 0, 36500) : 3}};
    // The number is turned back into text after the range check, so zero padding typed by the user
    // is not passed on.
    if (ctx.tem("conta"))
        argumentos.insert("conta", QString::number(ctx.inteiro("conta", 1, 999999999999LL)));
    const QDate desde = dataOpcao(ctx, "desde"), ate = dataOpcao(ctx, "ate");
    if (desde.isValid()) argumentos.insert("desde", desde);
    if (ate.isValid()) argumentos.insert("ate", ate);
    // Equal dates pass and ask for a single day. The check applies only when both ends were given.
    if (desde.isValid() && ate.isValid() && ate < desde)
        throw ErroUso("--ate: a data final é anterior a --desde");
    if (ctx.tem("situacao")) {
        static const QStringList situacoes{"confirmado", "rejeitado", "reenviado", "liquidado",
                                           "liquidado com diferença", "baixado", "sem resposta",
                                           "aguardando", "sem remessa"};
        const QString s = ctx.opcao("situacao");
        // The comparison is exact, including case and accents: "Rejeitado" is refused.
        if (!situacoes.contains(s))
            throw ErroUso("--situacao: '" + s + "'; use " + situacoes.join(", "));
        argumentos.insert("situacao", s);
    }
    const QVariantMap r = chamaServico(ctx, "acompanhamento", argumentos);
    const QVariantList titulos = r.value("titulos").toList();

    if (formato == "json") {
        QVariantList lista;
        for (const QVariant& v : titulos) {
            QVariantMap t = v.toMap();
            QVariantList respostas;
            for (const QVariant& rv : t.value("respostas").toList()) {
                QVariantMap m = rv.toMap();
                // The assignment creates the key when it is absent, so each answer carries "data",
                // null if there was no date.
                m["data"] = iso(m.value("data"));
                respostas << m;
            }
            t["respostas"] = respostas;
            t["dataRemessa"] = iso(t.value("dataRemessa"));
            t["vencimento"] = iso(t.value("vencimento"));
            lista << t;
        }
        imprimeJson({{"titulos", lista}, {"resumo", r.value("resumo")}});
        // Returning here skips the summary on standard error, as the counts are already in the
        // object under "resumo".
        return Feito;
    }
    const QStringList cabecalho{"Situação", "Chave Título", "Nº Título",   "Nosso Nº",
                                "Seu Nº",   "Conta",        "Remessa",     "Data Remessa",
                                "Instrução", "Valor",       "Respostas",   "Motivos",
                                "Valor Pago"};
    const bool csv = formato == "csv";
    auto imprime = [&](QStringList campos) {
        for (QString& c : campos) {
            if (csv)
                c = campoCsv(c);
            else
                c.replace('\t', ' ').replace('\r', ' ').replace('\n', ' ');
        }
        std::cout << campos.join(csv ? ',' : '\t').toStdString() << "\n";
    };
    imprime(cabecalho);
    for (const QVariant& v : titulos) {
        const QVariantMap t = v.toMap();
        QStringList respostas, motivos;
        for (const QVariant& rv : t.value("respostas").toList()) {
            const QVariantMap m = rv.toMap();
            // The occurrence code is padded to two digits: 6, "Liquidado" and 5 March 2024 give
            // "06 Liquidado 05/03/2024". Description and date are substituted in one call, so a
            // "%3" inside the description is not taken for a placeholder. Trimming removes the
            // space left by a missing date.
            respostas << QStringLiteral("%1 %2 %3")
                             .arg(m.value("ocorrencia").toInt(), 2, 10, QChar('0'))
                             .arg(m.value("descricao").toString(), data(m.value("data")))
                             .trimmed();
            // Answers without reasons add nothing, so positions in the two joined columns need not
            // correspond.
            if (!m.value("motivos").toString().isEmpty()) motivos << m.value("motivos").toString();
        }
        // A title with no remittance gets a blank "Valor" instead of "0,00"; "Valor Pago" is
        // printed either way.
        const bool enviado = !t.value("remessa").toString().isEmpty();
        // The order must follow cabecalho, since columns are matched by position alone. A key of
        // zero or less is left blank.
        imprime({t.value("situacao").toString(),
                 t.value("chaveTitulo").toLongLong() > 0 ? t.value("chaveTitulo").toString() : QString(),
                 t.value("numeroTitulo").toString(), t.value("nossoNumero").toString(),
                 t.value("seuNumero").toString(), t.value("conta").toString(),
                 t.value("remessa").toString(), data(t.value("dataRemessa")),
                 t.value("instrucao").toString(),
                 enviado ? dinheiro(t.value("valor").toDouble()) : QString(), respostas.join("; "),
                 motivos.join("; "), dinheiro(t.value("valorPago").toDouble())});
    }
    // The summary goes to standard error so that the table stays one table for programs.
    QStringList resumo;
    const QVariantMap contagem = r.value("resumo").toMap();
    // The map iterates in key order, so situations come out sorted by name, and those with a zero
    // count are left out.
    for (auto it = contagem.cbegin(); it != contagem.cend(); ++it)
        if (it.value().toInt() > 0) resumo << QStringLiteral("%1: %2").arg(it.key()).arg(it.value().toInt());
    // Two confirmed titles and one rejected give "3 título(s) — confirmado: 2, rejeitado: 1";
    // without counts the dash is dropped as well.
    std::cerr << titulos.size() << " título(s)"
              << (resumo.isEmpty() ? std::string() : " — " + resumo.join(", ").toStdString())
              << "\n";
    return Feito;
}

Registro r({"acompanhamento",
            "acompanhamento [--conta N] [--desde DDMMAAAA] [--ate DDMMAAAA] [--dias N] "
            "[--situacao S] [--formato tsv|json|csv]  o que foi enviado aos bancos e o que eles "
            "responderam",
            acompanhamento,
            "  --conta N            só a conta corrente de número N\n"
            "  --desde, --ate       período das remessas (e das respostas sem remessa), DDMMAAAA\n"
            "  --dias N             dias sem resposta até um título ficar 'sem resposta' "
            "(padrão 3; antes disso, 'aguardando')\n"
            "  --situacao S         só os títulos nessa situação: confirmado, rejeitado, "
            "reenviado, liquidado, 'liquidado com diferença', baixado, 'sem resposta', "
            "aguardando, 'sem remessa'\n"
            "  --formato tsv|json|csv  tsv (padrão) e csv: um título por linha; json: {titulos: "
            "[{chaveTitulo, nossoNumero, seuNumero, numeroTitulo, conta, remessa, dataRemessa, "
            "instrucao, valor, vencimento, valorPago, respostas: [{retorno, linha, ocorrencia, "
            "descricao, motivos, data, valorPago}], situacao}], resumo: {situacao: quantidade}}\n"
            "Uma linha por título de cada remessa gravada, com as respostas dos retornos "
            "importados em ordem; e as respostas a títulos que nenhuma remessa enviou."});

}  // namespace

}  // namespace host
