// cobranca demo, cobranca info
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QUrl>
#include <iostream>

#include "cobranca/exportacoes.h"
#include "esquema.h"
#include "frame/conexao.h"
#include "host.h"

namespace host {

namespace {

// The address as it may be shown: never the password.
QString semSenha(const QString& servidor) {
    // Only the password is dropped: user, host, port and path stay, so with user ana, password x
    // and host srv the text still shows ana@srv. An address that is not PostgreSQL is returned as
    // it came.
    return cobranca::ehEnderecoPostgres(servidor)
               ? QUrl(servidor).toString(QUrl::RemovePassword)
               : servidor;
}

// Works in a fixed order: choose the destination, probe it if it is a server, refuse it if it
// holds data, then wipe, create and load. The refusals written here stand before apaga, so keep
// any new check above that call.
int demo(Contexto& ctx) {
    // A folder or address given as an argument wins over ctx.servidor(), which is used only when
    // there is none.
    const QString destino = ctx.posicionais().isEmpty() ? ctx.servidor() : ctx.posicionais().first();
    const bool postgres = cobranca::ehEnderecoPostgres(destino);
    // On a server the sample files go where the SQLite demo keeps them, for the same walk-through.
    QString pastaArquivos = ctx.opcao("arquivos", postgres ? QStringLiteral("cobranca-data") : destino);
    // The credentials come from the environment, not the command line, and the same pair goes to
    // each esquema call below. An unset variable gives an empty string.
    const QString usuario = qEnvironmentVariable("COBRANCA_BANCO_USUARIO");
    const QString senha = qEnvironmentVariable("COBRANCA_BANCO_SENHA");
    // The demo makes schemas and tables, not the database: one that cannot be reached is said
    // so at once, not behind advice about --recriar.
    if (postgres) {
        // The probe runs under its own connection name, apart from the "demo" one used for
        // loading. Its handle lives inside the try block because Qt wants no QSqlDatabase copy
        // alive when a connection is removed.
        try {
            QSqlDatabase db = cobranca::esquema::abre(destino, "demo_conexao", false, usuario, senha);
            db.close();
        } catch (const std::exception& e) {
            // Unwinding has already destroyed db here, so the name can be released before the
            // error is rethrown as a Falha.
            QSqlDatabase::removeDatabase("demo_conexao");
            const QUrl url(destino);
            // The first arg call fills %1 and %2 together, the next ones %3 and %4. A URL without
            // a port shows 5432, and mid(1) drops the leading slash of the path: "/cob" becomes
            // "cob" in the createdb example.
            throw Falha(QStringLiteral("%1. O banco de dados precisa existir e aceitar esse "
                                       "usuário antes de cobranca demo, que cria nele os esquemas e "
                                       "as tabelas: crie-o, por exemplo, com createdb -h %2 -p %3 "
                                       "-U USUARIO %4, e rode o comando de novo")
                            .arg(QString::fromUtf8(e.what()), url.host())
                            .arg(url.port(5432))
                            .arg(url.path().mid(1)));
        }
        // The success path releases the name too, once the try block has ended and db is gone.
        QSqlDatabase::removeDatabase("demo_conexao");
    }
    // A database in use is never emptied by accident: only --recriar replaces one with data.
    if (!ctx.tem("recriar")) {
        // With --recriar this whole check is skipped, so tabelasComDados is not even asked.
        QStringList comDados;
        try {
            // Failing to look is not taken as "empty": the exception becomes a refusal, since the
            // next step would erase the destination.
            comDados = cobranca::esquema::tabelasComDados(destino, usuario, senha);
        } catch (const std::exception& e) {
            throw Falha(QStringLiteral("não foi possível ver se o banco de dados em %1 já tem "
                                       "dados (%2); nada foi alterado. Para apagá-lo e criar o de "
                                       "demonstração: cobranca demo --recriar")
                            .arg(semSenha(destino), QString::fromUtf8(e.what())));
        }
        // The message gives the full count but at most three names: five filled tables read as "5
        // tabela(s)" followed by the first three.
        if (!comDados.isEmpty())
            throw Falha(QStringLiteral("o banco de dados em %1 já tem dados (%2 tabela(s) com "
                                       "linhas, entre elas %3); nada foi alterado. Para apagá-lo "
                                       "e criar o de demonstração: cobranca demo --recriar")
                            .arg(semSenha(destino))
                            .arg(comDados.size())
                            .arg(comDados.mid(0, 3).join(", ")));
    }
    // What is left is empty or may go: the demo starts from a new schema.
    cobranca::esquema::apaga(destino, usuario, senha);
    {
        // The inner block ends the life of db before removeDatabase below, as in the probe. The
        // schema has to exist before carregaDemo puts rows in it.
        QSqlDatabase db = cobranca::esquema::abre(destino, "demo", true, usuario, senha);
        cobranca::esquema::cria(db);
        cobranca::esquema::carregaDemo(db, pastaArquivos);
        db.close();
    }
    QSqlDatabase::removeDatabase("demo");
    std::cout << "Banco de demonstração criado em " << semSenha(destino).toStdString() << "\n"
              << "Arquivos de retorno de exemplo em " << QDir(pastaArquivos).absolutePath().toStdString()
              << "\n";
    return 0;
}

// The names of a family of exports that the loaded library really carries.
QStringList presentes(Contexto& ctx, auto nomes, std::string_view prefixo) {
    QStringList lista;
    for (std::string_view n : nomes) {
        // The joined name is built as a std::string because the lookup needs a terminated C
        // string, which a string_view does not promise.
        const std::string simbolo = std::string(prefixo) + std::string(n);
        // The list keeps the bare name, without the prefix, in the order of nomes.
        if (ctx.simbolo(simbolo.c_str())) lista << QString::fromUtf8(n.data(), qsizetype(n.size()));
    }
    return lista;
}

int info(Contexto& ctx) {
    const bool json = querJson(ctx);
    ctx.conecta();
    const QVariantMap r = chamaServico(ctx, "informacoes");
    if (json) {
        // The Red Factoring importer is a whole symbol name outside kLayoutsRetorno, so it is
        // looked up without the prefix and appended last under its full name.
        QStringList importadores =
            presentes(ctx, cobranca::kLayoutsRetorno, cobranca::kPrefixoImportador);
        if (ctx.simbolo(std::string(cobranca::kImportadorRedFactoring).c_str()))
            importadores << QString::fromUtf8(cobranca::kImportadorRedFactoring.data(),
                                              qsizetype(cobranca::kImportadorRedFactoring.size()));
        // The address goes through semSenha here as well, because this output may end up in logs.
        // The clock is in ISO form for programs, while the text output below uses day/month/year.
        imprimeJson({{"banco", r.value("backend").toString()},
                     {"servidor", semSenha(ctx.servidor())},
                     {"relogio", r.value("relogio").toDateTime().toString(Qt::ISODate)},
                     {"empresa", r.value("empresa").toInt()},
                     {"versao", chamaServico(ctx, "versao", {}, false).value("versao")},
                     {"exportacoes", presentes(ctx, cobranca::kExportacoesQuadro, "")},
                     {"geradores", presentes(ctx, cobranca::kLayoutsRemessa,
                                             cobranca::kPrefixoGerador)},
                     {"importadores", importadores}});
        return Feito;
    }
    std::cout << "Banco de dados:  " << r.value("backend").toString().toStdString() << "\n"
              << "Relógio do servidor: "
              << r.value("relogio").toDateTime().toString("dd/MM/yyyy HH:mm:ss").toStdString() << "\n"
              << "Empresa atual:   " << r.value("empresa").toInt() << "\n";
    // Prints one family as title, count and names. A family with nothing loaded shows "(0): -"
    // rather than a blank.
    auto lista = [&](std::string_view titulo, auto nomes, std::string_view prefixo) {
        const QStringList nomesPresentes = presentes(ctx, nomes, prefixo);
        std::cout << titulo << " (" << nomesPresentes.size() << "): "
                  << (nomesPresentes.isEmpty() ? QStringLiteral("-") : nomesPresentes.join(' '))
                         .toStdString()
                  << "\n";
    };
    lista("Exportações do quadro", cobranca::kExportacoesQuadro, "");
    lista("Geradores de remessa", cobranca::kLayoutsRemessa, cobranca::kPrefixoGerador);
    lista("Importadores de retorno", cobranca::kLayoutsRetorno, cobranca::kPrefixoImportador);
    if (ctx.simbolo(std::string(cobranca::kImportadorRedFactoring).c_str()))
        std::cout << "  e " << cobranca::kImportadorRedFactoring << "\n";
    return 0;
}

Registro r1({"demo",
             "demo [PASTA] [--recriar]  cria o banco de demonstração (SQLite na pasta, ou --db); "
             "um banco com dados só com --recriar, que o apaga",
             demo,
             "  PASTA             pasta dos bancos SQLite (padrão: --db)\n"
             "  --recriar         apaga o banco que já tem dados e cria o de demonstração\n"
             "  --arquivos PASTA  onde gravar o arquivo de retorno de exemplo (padrão: PASTA)\n"
             "Um banco que já tem dados nunca é apagado sem --recriar."});
// The key list in this help repeats the keys that info passes to imprimeJson, so a change to one
// needs the other.
Registro r2({"info",
             "info [--formato texto|json]  mostra o banco, o relógio do servidor, a empresa e as "
             "exportações",
             info,
             "  --formato json  {banco, servidor, relogio, empresa, versao, exportacoes, "
             "geradores, importadores}"});

}  // namespace

}  // namespace host
