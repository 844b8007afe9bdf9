// cobranca: loads libcobranca.so as the ERP does and drives it from the command line.
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaObject>
#include <QRegularExpression>
#include <cstdio>
#include <iostream>
#include <limits>
#include <memory>

#include "cobranca/exportacoes.h"
#include "frame/mensagem.h"  // only the name of the application property
#include "host.h"

namespace host {

std::vector<Comando>& comandos() {
    static std::vector<Comando> lista;
    return lista;
}

namespace {

// Options that take a value; the rest are switches.
const QStringList kOpcoesComValor{"db",      "empresa", "layout",  "titulos", "saida",
                                  "seletor", "banco",   "conta",   "retorno", "arquivo",
                                  "formato", "arquivos", "importador", "desde",
                                  "ate",     "dias",    "situacao"};

// The first English names stay as aliases, so that scripts written for them keep working.
const QMap<QString, QString> kSinonimos{
    {"titles", "titulos"}, {"out", "saida"}, {"selector", "seletor"}};

QByteArray paraCp1252(const QString& texto) {
    // The connection text is 8-bit; Latin-1 covers what a database address holds.
    return texto.toLatin1();
}

const char kSaidas[] =
    "Códigos de saída: 0 feito, 1 recusado (o motivo numa linha no erro padrão), 2 uso "
    "incorreto, 3 feito com linhas do arquivo descartadas.\n";

void imprimeUso(std::ostream& saida) {
    saida << "uso: cobranca COMANDO [opções]\n\n";
    for (const auto& c : comandos()) saida << "  cobranca " << c.uso.toStdString() << "\n";
    saida << "\nOpções comuns: --db SERVIDOR (pasta SQLite ou postgresql://...; padrão "
             "$COBRANCA_DB ou ./cobranca-data), --empresa N\n"
             "cobranca COMANDO --help explica as opções do comando; cobranca --version mostra "
             "as versões.\n"
          << kSaidas;
}

void imprimeAjuda(const Comando& c) {
    std::cout << "uso: cobranca " << c.uso.toStdString() << "\n";
    if (!c.ajuda.isEmpty()) std::cout << "\n" << c.ajuda.toStdString() << "\n";
    std::cout << "\nOpções comuns: --db SERVIDOR, --empresa N\n" << kSaidas;
}

int imprimeVersao() {
    std::cout << "cobranca " << COBRANCA_VERSAO << "\n";
    try {
        Contexto ctx({});
        const QVariantMap r = chamaServico(ctx, "versao", {}, false);
        std::cout << "libcobranca " << r.value("versao").toString().toStdString() << std::endl;
    } catch (const std::exception& e) {
        std::cout.flush();
        std::cerr << "cobranca: " << e.what() << std::endl;
        return Recusado;
    }
    return Feito;
}

}  // namespace

Contexto::Contexto(const QStringList& argumentos) {
    for (int i = 0; i < argumentos.size(); ++i) {
        const QString& a = argumentos[i];
        if (a.startsWith("--")) {
            QString nome = a.mid(2);
            const int igual = nome.indexOf('=');
            QString valor;
            if (igual >= 0) {
                valor = nome.mid(igual + 1);
                nome.truncate(igual);
            }
            if (kSinonimos.contains(nome)) {
                digitadas_.insert(kSinonimos.value(nome), nome);
                nome = kSinonimos.value(nome);
            }
            if (igual >= 0) {
                opcoes_.insert(nome, valor);
            } else if (kOpcoesComValor.contains(nome)) {
                if (i + 1 >= argumentos.size())
                    throw ErroUso("--" + digitadas_.value(nome, nome) + ": a opção precisa de um valor");
                opcoes_.insert(nome, argumentos[++i]);
            } else {
                opcoes_.insert(nome, QString());
            }
        } else {
            posicionais_ << a;
        }
    }
}

Contexto::~Contexto() {
    if (biblioteca_) {
        if (auto sair = reinterpret_cast<cobranca::FnLibExit>(dlsym(biblioteca_, "LibExit")))
            sair();
        // Not unloaded: Qt keeps type registrations of the library until the process ends.
    }
}

QString Contexto::opcao(const QString& nome, const QString& padrao) const {
    return opcoes_.value(nome, padrao);
}

bool Contexto::tem(const QString& nome) const { return opcoes_.contains(nome); }

qlonglong Contexto::inteiro(const QString& nome, qlonglong minimo, qlonglong maximo) const {
    const QString valor = opcao(nome);
    static const QRegularExpression kInteiro(QStringLiteral("^-?[0-9]+$"));
    bool ok = kInteiro.match(valor).hasMatch();
    // toLongLong refuses what overflows 64 bits; nothing is ever wrapped or cut.
    const qlonglong n = ok ? valor.toLongLong(&ok) : 0;
    if (!ok)
        throw ErroUso(QStringLiteral("--%1: '%2' não é um número inteiro (de %3 a %4)")
                          .arg(digitadas_.value(nome, nome), valor)
                          .arg(minimo)
                          .arg(maximo));
    if (n < minimo || n > maximo)
        throw ErroUso(QStringLiteral("--%1: %2 fora do intervalo de %3 a %4")
                          .arg(digitadas_.value(nome, nome), valor)
                          .arg(minimo)
                          .arg(maximo));
    return n;
}

QString Contexto::servidor() const {
    QString s = opcao("db");
    if (s.isEmpty()) s = qEnvironmentVariable("COBRANCA_DB");
    if (s.isEmpty()) s = "./cobranca-data";
    return s;
}

void Contexto::carregaBiblioteca() {
    if (biblioteca_) return;
    QString caminho = qEnvironmentVariable("COBRANCA_LIB");
    if (caminho.isEmpty()) {
        // The build tree's lib/ beside bin/, else where an install puts it.
        const QString pasta = QCoreApplication::applicationDirPath();
        caminho = pasta + "/../lib/libcobranca.so";
        const QString instalada = pasta + "/" COBRANCA_LIB_RELATIVA "/libcobranca.so";
        if (!QFileInfo::exists(caminho) && QFileInfo::exists(instalada)) caminho = instalada;
    }
    biblioteca_ = dlopen(QFileInfo(caminho).absoluteFilePath().toLocal8Bit().constData(),
                         RTLD_NOW | RTLD_LOCAL);
    if (!biblioteca_) throw Falha(QString("não foi possível carregar a biblioteca: ") + dlerror());
}

void* Contexto::simbolo(const char* nome) {
    carregaBiblioteca();
    return dlsym(biblioteca_, nome);
}

void Contexto::conecta() {
    if (conectado_) return;
    auto sincroniza = reinterpret_cast<cobranca::FnDBSyncXE>(simbolo("DBSyncXE"));
    if (!sincroniza) throw Falha("a biblioteca não tem DBSyncXE");
    QString texto = "SERVER NAME=" + servidor() + "\n";
    // Credentials for PostgreSQL come from the address or from the settings, never from argv.
    const QString usuario = qEnvironmentVariable("COBRANCA_BANCO_USUARIO");
    const QString senha = qEnvironmentVariable("COBRANCA_BANCO_SENHA");
    if (!usuario.isEmpty()) texto += "USER NAME=" + usuario + "\n";
    if (!senha.isEmpty()) texto += "PASSWORD=" + senha + "\n";
    // Checked before the library sees it: a text or a wrapped number would become company 0.
    const qlonglong empresaPedida =
        tem("empresa") ? inteiro("empresa", 1, std::numeric_limits<int>::max()) : 0;
    if (empresaPedida > 0) texto += "DEFAULT COMPANY=" + QString::number(empresaPedida) + "\n";
    try {
        sincroniza(nullptr, nullptr, paraCp1252(texto).constData());
    } catch (const std::exception& e) {
        throw Falha(e.what());
    }
    conectado_ = true;
    if (!tem("empresa")) {
        // Without --empresa the database's own default company is chosen.
        const QVariantMap r = chamaServico(*this, "empresaPadrao");
        empresa_ = r.value("empresa").toDouble();
        reinterpret_cast<cobranca::FnSetEmpresa>(simbolo("SetEmpresa"))(empresa_);
    } else {
        // Only a company of the database that its users may work with, as the windows offer.
        const QVariantMap r = chamaServico(*this, "confereEmpresa", {{"empresa", empresaPedida}});
        if (!r.value("existe").toBool())
            throw Falha(QStringLiteral("--empresa %1: a empresa %1 não existe neste banco de dados")
                            .arg(empresaPedida));
        if (!r.value("permitida").toBool())
            throw Falha(QStringLiteral("--empresa %1: a empresa %1 não está entre as empresas "
                                       "permitidas aos usuários deste banco de dados")
                            .arg(empresaPedida));
        empresa_ = static_cast<double>(empresaPedida);
    }
}

QVariantMap chamaServico(Contexto& ctx, const char* metodo, const QVariantMap& argumentos,
                         bool conecta) {
    if (conecta)
        ctx.conecta();
    else
        ctx.simbolo("LibExit");  // the library loaded, and with it its services
    // The library's service objects sit beside the application, named "cobranca.servico...";
    // the first one that has the method answers.
    for (QObject* s : QCoreApplication::instance()->children()) {
        if (!s->objectName().startsWith("cobranca.servico")) continue;
        const QByteArray assinatura = QByteArray(metodo) + "(QVariantMap)";
        if (s->metaObject()->indexOfMethod(assinatura.constData()) < 0) continue;
        QVariantMap resposta;
        if (!QMetaObject::invokeMethod(s, metodo, Qt::DirectConnection,
                                       Q_RETURN_ARG(QVariantMap, resposta),
                                       Q_ARG(QVariantMap, argumentos)))
            break;
        if (resposta.contains("erro")) throw Falha(resposta.value("erro").toString());
        return resposta;
    }
    throw Falha(QString("a biblioteca não oferece '%1'").arg(metodo));
}

bool querJson(const Contexto& ctx, const QStringList& outros) {
    const QString formato = ctx.opcao("formato", "texto");
    if (formato == "json") {
        // Standard output is the JSON document's alone: the library's boxes go to standard error.
        if (auto* app = QCoreApplication::instance())
            app->setProperty(cobranca::kPropriedadeMensagens, QStringLiteral("stderr"));
        return true;
    }
    if (formato == "texto" || outros.contains(formato)) return false;
    QStringList aceitos{"texto"};
    aceitos << outros << "json";
    throw ErroUso("--formato: '" + formato + "'; use " + aceitos.join(", "));
}

void imprimeJson(const QVariantMap& objeto) {
    std::cout << QJsonDocument(QJsonObject::fromVariantMap(objeto))
                     .toJson(QJsonDocument::Indented)
                     .toStdString();
    std::cout.flush();
}

}  // namespace host

namespace {

QtMessageHandler g_avisosQt = nullptr;

// The SQL driver's complaints once the server has ended the connection (statements it cannot
// free, a database no longer open) are not the clerk's: the command says in one line what
// happened. COBRANCA_DEPURACAO=1 shows them.
void filtraAvisosDriver(QtMsgType tipo, const QMessageLogContext& contexto, const QString& texto) {
    static const char* const kRuido[] = {"Unable to free statement", "QSqlQuery::", "QPSQL",
                                         "QSqlDatabasePrivate::"};
    if (tipo == QtWarningMsg)
        for (const char* r : kRuido)
            if (texto.startsWith(QLatin1String(r))) return;
    if (g_avisosQt)
        g_avisosQt(tipo, contexto, texto);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(tipo, contexto, texto)));
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIntValue("COBRANCA_DEPURACAO") == 0)
        g_avisosQt = qInstallMessageHandler(filtraAvisosDriver);
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM") && !qEnvironmentVariableIsSet("DISPLAY") &&
        !qEnvironmentVariableIsSet("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")) {
        // Qt wants a private runtime folder; without a desktop session there is none.
        const QByteArray pasta = "/tmp/cobranca-runtime-" + QByteArray::number(getuid());
        mkdir(pasta.constData(), 0700);
        qputenv("XDG_RUNTIME_DIR", pasta);
    }
    // A remittance or a check shows no window and no box (its messages go to standard error):
    // it starts without the GUI, its platform plugin, fonts and image plugins.
    const QByteArray comando = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    std::unique_ptr<QCoreApplication> app;
    if (comando == "remessa" || comando == "verificar")
        app = std::make_unique<QCoreApplication>(argc, argv);
    else
        app = std::make_unique<QApplication>(argc, argv);
    QStringList argumentos = app->arguments().mid(1);

    // The longest command name that the arguments begin with.
    const host::Comando* escolhido = nullptr;
    int palavras = 0;
    for (const auto& c : host::comandos()) {
        const QStringList nome = c.nome.split(' ');
        if (nome.size() > argumentos.size() || nome.size() <= palavras) continue;
        if (argumentos.mid(0, nome.size()) == nome) {
            escolhido = &c;
            palavras = nome.size();
        }
    }
    if (!escolhido) {
        if (argumentos.value(0) == "--version" || argumentos.value(0) == "--versao")
            return host::imprimeVersao();
        const bool pedida = argumentos.isEmpty() || argumentos.first() == "--help" ||
                            argumentos.first() == "-h";
        host::imprimeUso(pedida ? std::cout : std::cerr);
        return pedida ? host::Feito : host::UsoIncorreto;
    }
    const QStringList resto = argumentos.mid(palavras);
    if (resto.contains("--help") || resto.contains("-h")) {
        host::imprimeAjuda(*escolhido);
        return host::Feito;
    }
    try {
        host::Contexto ctx(resto);
        return escolhido->executa(ctx);
    } catch (const host::ErroUso& e) {
        std::fflush(stdout);
        std::cerr << "cobranca: " << e.what() << std::endl;
        return 2;
    } catch (const std::exception& e) {
        std::fflush(stdout);
        // The reason is one line, whatever the database's text ran over.
        std::cerr << "cobranca: " << QString::fromUtf8(e.what()).simplified().toStdString()
                  << std::endl;
        return 1;
    }
}
