// cobranca demo, cobranca info
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <iostream>

#include "cobranca/exportacoes.h"
#include "esquema.h"
#include "frame/conexao.h"
#include "host.h"

namespace host {

namespace {

int demo(Contexto& ctx) {
    const QString destino = ctx.posicionais().isEmpty() ? ctx.servidor() : ctx.posicionais().first();
    const bool postgres = cobranca::ehEnderecoPostgres(destino);
    QString pastaArquivos = ctx.opcao("arquivos", postgres ? QString(".") : destino);
    if (!postgres) {
        // The demo replaces a previous demo database in the same folder, nothing else.
        QDir pasta(destino);
        for (const QString& esquema : cobranca::esquemasHost())
            QFile::remove(pasta.filePath(esquema + ".db"));
        QFile::remove(pasta.filePath("cobranca.db"));
    }
    {
        QSqlDatabase db = cobranca::esquema::abre(destino, "demo", true,
                                                  qEnvironmentVariable("COBRANCA_BANCO_USUARIO"),
                                                  qEnvironmentVariable("COBRANCA_BANCO_SENHA"));
        cobranca::esquema::cria(db);
        cobranca::esquema::carregaDemo(db, pastaArquivos);
        db.close();
    }
    QSqlDatabase::removeDatabase("demo");
    std::cout << "Banco de demonstração criado em " << destino.toStdString() << "\n"
              << "Arquivos de retorno de exemplo em " << QDir(pastaArquivos).absolutePath().toStdString()
              << "\n";
    return 0;
}

int info(Contexto& ctx) {
    ctx.conecta();
    const QVariantMap r = chamaServico(ctx, "informacoes");
    std::cout << "Banco de dados:  " << r.value("backend").toString().toStdString() << "\n"
              << "Relógio do servidor: "
              << r.value("relogio").toDateTime().toString("dd/MM/yyyy HH:mm:ss").toStdString() << "\n"
              << "Empresa atual:   " << r.value("empresa").toInt() << "\n";
    auto lista = [&](std::string_view titulo, auto nomes, std::string_view prefixo) {
        int presentes = 0;
        std::string linha;
        for (std::string_view n : nomes) {
            const std::string simbolo = std::string(prefixo) + std::string(n);
            if (!ctx.simbolo(simbolo.c_str())) continue;
            ++presentes;
            linha += (linha.empty() ? "" : " ") + std::string(n);
        }
        std::cout << titulo << " (" << presentes << "): " << (linha.empty() ? "-" : linha) << "\n";
    };
    lista("Exportações do quadro", cobranca::kExportacoesQuadro, "");
    lista("Geradores de remessa", cobranca::kLayoutsRemessa, cobranca::kPrefixoGerador);
    lista("Importadores de retorno", cobranca::kLayoutsRetorno, cobranca::kPrefixoImportador);
    if (ctx.simbolo(std::string(cobranca::kImportadorRedFactoring).c_str()))
        std::cout << "  e " << cobranca::kImportadorRedFactoring << "\n";
    return 0;
}

Registro r1({"demo", "demo [PASTA]            cria o banco de demonstração (SQLite na pasta, ou --db)", demo});
Registro r2({"info", "info                     mostra o banco, o relógio do servidor, a empresa e as exportações", info});

}  // namespace

}  // namespace host
