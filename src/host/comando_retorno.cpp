// cobranca retorno novo, cobranca retorno importar, cobranca retorno linhas
#include <unistd.h>

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QObject>
#include <cstdio>
#include <iostream>
#include <limits>

#include "host.h"
#include "progresso.h"

namespace host {

namespace {

// Keys and account numbers: positive, within 64 bits.
constexpr qlonglong kMaiorChave = std::numeric_limits<qlonglong>::max();
// A bank is its three-digit code in every bank file.
constexpr qlonglong kMaiorBanco = 999;

// Raises ErroUso with the text in uso when the option is absent, and otherwise leaves the range
// check to ctx.inteiro. The minimum is 1, so a typed 0 or negative number is refused; novo relies
// on that to use 0 for "no account".
qlonglong numeroObrigatorio(Contexto& ctx, const char* opcao, const char* uso,
                            qlonglong maximo = kMaiorChave) {
    if (!ctx.tem(opcao)) throw ErroUso(QString("informe %1").arg(uso));
    return ctx.inteiro(opcao, 1, maximo);
}

// Finds the service by its object name among the direct children of the application object, which
// must already exist. Returns null when no child has that name, so the caller has to test the
// result.
QObject* servicoRetorno() {
    for (QObject* s : QCoreApplication::instance()->children())
        if (s->objectName() == QLatin1String("cobranca.servico.retorno")) return s;
    return nullptr;
}

// Checks the options first and calls the service afterwards, so a malformed command line fails
// before chamaServico connects to the database.
int novo(Contexto& ctx) {
    const qlonglong banco = numeroObrigatorio(ctx, "banco", "o banco: --banco N", kMaiorBanco);
    // Stays 0 when --conta is absent. The user cannot type that value, so it reaches the service
    // only as "no account given".
    qlonglong conta = 0;
    if (ctx.tem("conta"))
        conta = numeroObrigatorio(ctx, "conta", "o número da conta: --conta NUMERO");
    const QVariantMap r = chamaServico(ctx, "retornoNovo", {{"banco", banco}, {"conta", conta}});
    // Prints the bare number and nothing else, so a script can pass it straight to --retorno of
    // the other commands.
    std::cout << r.value("retorno").toLongLong() << "\n";
    return 0;
}

// Works in a fixed order: validate the options, connect, attach the progress bar, import, then
// report as JSON or as text. Discarded lines do not make the import fail; they change the exit
// code from Feito to FeitoComDescartes.
int importar(Contexto& ctx) {
    const qlonglong retorno = numeroObrigatorio(ctx, "retorno", "o retorno: --retorno N");
    const QString arquivo = ctx.opcao("arquivo");
    if (arquivo.isEmpty()) throw ErroUso("informe o arquivo: --arquivo ARQUIVO");
    // Read before the import, so a bad --formato stops the command while nothing has been changed.
    const bool json = querJson(ctx);
    // -1 tells the service that no layout was chosen. 0 cannot serve for that because it is a real
    // choice, CNAB240 Febraban.
    int layout = -1;
    if (ctx.tem("layout")) {
        // The error from ctx.inteiro names the option but not what the numbers mean, so it is
        // caught and thrown again with the four layouts appended. It stays an ErroUso, which keeps
        // exit code 2.
        try {
            layout = static_cast<int>(ctx.inteiro("layout", 0, 3));
        } catch (const ErroUso& e) {
            throw ErroUso(QString::fromUtf8(e.what()) +
                          " (0 CNAB240 Febraban, 1 CNAB 400, 2 CNAB 444, 3 CNAB240 Autbank)");
        }
    }
    // chamaServico would connect too, but only after servicoRetorno has looked for the service
    // object. Connecting here puts the connection ahead of that lookup.
    ctx.conecta();
    BarraProgresso barra(QStringLiteral("Importando"));
    // The bar is wired up only on a terminal, and a missing service object merely means no
    // progress is shown. The service is known here only as a QObject, so the connection uses the
    // SIGNAL and SLOT strings; Qt matches them at run time, and a changed signature would still
    // compile but stop the progress.
    if (BarraProgresso::noTerminal())
        if (QObject* servico = servicoRetorno())
            QObject::connect(servico, SIGNAL(progresso(int, int)), &barra, SLOT(mostra(int, int)));
    const QVariantMap r = chamaServico(ctx, "retornoImportar",
                                       {{"retorno", retorno},
                                        {"arquivo", arquivo},
                                        {"layout", layout},
                                        {"sobrepor", ctx.tem("sobrepor")}});
    // Ends the bar before the result is examined, so the report and the Falha below both come
    // after it.
    barra.termina();
    // A result without "importado" also reads as false and ends here.
    if (!r.value("importado").toBool())
        throw Falha(QString("nada foi importado no retorno %1").arg(retorno));
    const QVariantList descartadas = r.value("descartadas").toList();
    if (json) {
        // Copies just linha and motivo from each entry, so the JSON keeps the members promised in
        // the help even if the service returns more.
        QVariantList lista;
        for (const QVariant& v : descartadas) {
            const QVariantMap d = v.toMap();
            lista << QVariantMap{{"linha", d.value("linha").toInt()},
                                 {"motivo", d.value("motivo").toString()}};
        }
        imprimeJson({{"retorno", retorno},
                     {"arquivo", arquivo},
                     {"importadas", r.value("linhas").toInt()},
                     {"descartadas", lista}});
        return descartadas.isEmpty() ? Feito : FeitoComDescartes;
    }
    // Importing the same file again counts as success. The text report returns here without
    // listing discarded lines.
    if (r.value("jaImportado").toBool()) {
        std::cout << "Retorno " << retorno << ": as " << r.value("linhas").toInt()
                  << " linha(s) de " << arquivo.toStdString() << " já estavam importadas.\n";
        return Feito;
    }
    std::cout << "Retorno " << retorno << ": " << r.value("linhas").toInt()
              << " linha(s) importada(s) de " << arquivo.toStdString() << "\n";
    if (descartadas.isEmpty()) return Feito;
    std::cout << descartadas.size() << " linha(s) do arquivo não importada(s):\n";
    for (const QVariant& v : descartadas) {
        const QVariantMap d = v.toMap();
        std::cout << "  linha " << d.value("linha").toInt() << ": "
                  << d.value("motivo").toString().toStdString() << "\n";
    }
    // Pushes the list out before the summary goes to standard error, so the order holds when both
    // streams reach the same terminal.
    std::cout.flush();
    // Repeats the count on standard error, where it is still seen when standard output goes to a
    // file.
    std::cerr << "cobranca: " << descartadas.size() << " linha(s) do arquivo não importada(s)"
              << std::endl;
    return FeitoComDescartes;
}

// Formats one value for the TSV output. Null becomes an empty cell, and a date with time loses its
// time.
QString celula(const QVariant& v) {
    if (v.isNull()) return {};
    switch (v.metaType().id()) {
        case QMetaType::QDate:
        case QMetaType::QDateTime:
            return v.toDate().toString("dd/MM/yyyy");
        case QMetaType::Double:
            // The Brazilian locale writes a decimal comma and groups thousands with dots, so
            // removing the dots touches the grouping only: 1234.5 becomes "1.234,50" and then
            // "1234,50".
            return QLocale(QLocale::Portuguese, QLocale::Brazil)
                .toString(v.toDouble(), 'f', 2)
                .remove('.');
        default: {
            // A tab or line break inside a text would split the cell or the row, so each one
            // becomes a space.
            QString s = v.toString();
            return s.replace('\t', ' ').replace('\r', ' ').replace('\n', ' ');
        }
    }
}

// The counterpart of celula for programs: null stays null, dates are written year first, and
// numbers remain JSON numbers without rounding to two decimals.
QJsonValue json(const QVariant& v) {
    if (v.isNull()) return QJsonValue::Null;
    switch (v.metaType().id()) {
        case QMetaType::QDate:
        case QMetaType::QDateTime:
            return v.toDate().toString("yyyy-MM-dd");
        case QMetaType::Double:
            return v.toDouble();
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
            return v.toLongLong();
        default:
            return v.toString();
    }
}

int linhas(Contexto& ctx) {
    const qlonglong retorno = numeroObrigatorio(ctx, "retorno", "o retorno: --retorno N");
    const QString formato = ctx.opcao("formato", "tsv");
    // Checked here instead of through querJson because this command offers tsv, not texto, as its
    // alternative to json.
    if (formato != "tsv" && formato != "json") throw ErroUso("--formato é tsv ou json");
    const QVariantMap r = chamaServico(ctx, "retornoLinhas", {{"retorno", retorno}});
    // Column names and row values are matched by position: valores[i] belongs to colunas[i].
    const QStringList colunas = r.value("colunas").toStringList();
    const QVariantList dados = r.value("linhas").toList();
    if (formato == "json") {
        QJsonArray lista;
        for (const QVariant& l : dados) {
            const QVariantList valores = l.toList();
            QJsonObject objeto;
            // Stops at the shorter of the two lists, so a short row yields an object without the
            // trailing members.
            for (int i = 0; i < colunas.size() && i < valores.size(); ++i)
                objeto.insert(colunas[i], json(valores[i]));
            lista.append(objeto);
        }
        std::cout << QJsonDocument(lista).toJson(QJsonDocument::Indented).toStdString();
        return 0;
    }
    // Pairs each column name of the result with its printed heading. The order here is the order
    // of the output, whatever order the service uses.
    static const QList<QPair<QString, QString>> kTsv{
        {"LINHA", "Linha"},
        {"CODIGO_OCORRENCIA", "Ocorrência"},
        {"DESCRICAO_OCORRENCIA", "Descrição da Ocorrência"},
        {"MOTIVO_REJEICAO", "Motivo Rejeição"},
        {"SEQUENCIAL_TITULO_RECEBER", "Chave Título"},
        {"NUMERO_TITULO", "Nº Título"},
        {"SEU_NUMERO", "Seu Nº"},
        {"NOSSO_NUMERO", "Nosso Nº"},
        {"DATA_MOVIMENTO", "Data Movimento"},
        {"DATA_CREDITO", "Data Crédito"},
        {"VALOR_TITULO", "Valor Título"},
        {"VALOR_PAGO", "Valor Pago"},
        {"VALOR_DESPESA", "Valor Despesas"},
        {"VALOR_ACRESCIMO", "Valor Acréscimo"},
        {"VALOR_DESCONTO", "Valor Desconto"},
        {"VALOR_BRUTO", "Valor Bruto"},
        {"OBS_IMPORTACAO", "Observação da Importação"},
    };
    QStringList cabecalho;
    QList<int> indices;
    for (const auto& [coluna, titulo] : kTsv) {
        cabecalho << titulo;
        // indexOf gives -1 for a column the result lacks. With colunas {NUMERO_TITULO, LINHA},
        // LINHA gets 1, CODIGO_OCORRENCIA gets -1 and NUMERO_TITULO gets 0.
        indices << colunas.indexOf(coluna);
    }
    std::cout << cabecalho.join('\t').toStdString() << "\n";
    for (const QVariant& l : dados) {
        const QVariantList valores = l.toList();
        QStringList campos;
        // An index of -1 or one past the end of a short row gives an empty cell, so each row has
        // as many fields as the heading.
        for (int i : indices)
            campos << (i >= 0 && i < valores.size() ? celula(valores[i]) : QString());
        std::cout << campos.join('\t').toStdString() << "\n";
    }
    return 0;
}

// Constructing this static object adds the command to comandos() before main runs. The handlers
// have internal linkage, so this entry is how the rest of the program reaches them.
Registro r1({"retorno novo",
             "retorno novo --banco N [--conta NUMERO]    registra um retorno e mostra seu número",
             novo,
             "  --banco N        código do banco (1 a 999)\n"
             "  --conta NUMERO   número da conta corrente do banco; sem ela, o retorno é do "
             "banco\n"
             "Mostra o número do retorno registrado, para --retorno dos outros comandos."});
// The layout numbers are written out here, in the error text of importar and in its 0 to 3 range
// check; a new layout has to change all three.
Registro r2({"retorno importar",
             "retorno importar --retorno N --arquivo ARQUIVO [--layout 0..3] [--sobrepor] "
             "[--formato texto|json]    importa um arquivo de retorno",
             importar,
             "  --retorno N        o retorno registrado por 'retorno novo'\n"
             "  --arquivo ARQUIVO  o arquivo do banco\n"
             "  --layout 0..3      o item de layout: 0 CNAB240 Febraban, 1 CNAB 400, 2 CNAB 444, "
             "3 CNAB240 Autbank (padrão: o do banco)\n"
             "  --sobrepor         substitui as linhas de uma importação anterior\n"
             "  --formato json     {retorno, arquivo, importadas, descartadas: [{linha, "
             "motivo}]}\n"
             "O importador é o que a conta ou o banco do retorno indicam. Linhas que não puderam "
             "ser lidas são listadas e a saída é 3."});
// The TSV columns are the fixed set in kTsv, while JSON carries the columns the service returns.
Registro r3({"retorno linhas",
             "retorno linhas --retorno N [--formato tsv|json]    lista as linhas importadas",
             linhas,
             "  --retorno N          o retorno\n"
             "  --formato tsv|json   tsv (padrão): colunas da grade, separadas por tabulação; "
             "json: uma lista de objetos com todas as colunas da linha"});

}  // namespace

}  // namespace host

