#pragma once

#include <QCommandLineParser>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QMap>
#include <QVariantMap>
#include <functional>
#include <stdexcept>

namespace host {

// What a command gets: the parsed options and the loaded library.
class Contexto {
public:
    explicit Contexto(const QStringList& argumentos);
    ~Contexto();

    QString opcao(const QString& nome, const QString& padrao = QString()) const;
    bool tem(const QString& nome) const;
    // The whole value of --nome as an integer from minimo to maximo; ErroUso naming the option
    // when it is anything else (letters, a sign where none fits, out of range).
    qlonglong inteiro(const QString& nome, qlonglong minimo, qlonglong maximo) const;
    const QStringList& posicionais() const { return posicionais_; }

    QString servidor() const;
    // Loads libcobranca.so (once) and returns a symbol of it, or null.
    void* simbolo(const char* nome);
    // DBSyncXE with the command's database and company; the database's default company
    // unless --empresa is given.
    void conecta();
    double empresa() const { return empresa_; }

private:
    void carregaBiblioteca();

    QStringList posicionais_;
    QMap<QString, QString> opcoes_;
    QMap<QString, QString> digitadas_;  // the name as typed, when an alias was used
    void* biblioteca_ = nullptr;
    double empresa_ = 0;
    bool conectado_ = false;
};

struct Comando {
    QString nome;  // "retorno importar"
    QString uso;   // one line for the help
    std::function<int(Contexto&)> executa;
    QString ajuda;  // what COMANDO --help explains: the options, one per line
};

// Exit codes, the same for every command.
enum Saida : int { Feito = 0, Recusado = 1, UsoIncorreto = 2, FeitoComDescartes = 3 };

// --formato: "texto" (people) or "json" (programs); anything else is a usage error.
bool querJson(const Contexto& ctx, const QStringList& outros = {});
// One JSON object on standard output, indented, members in stable order by name.
void imprimeJson(const QVariantMap& objeto);

// Each command file registers its commands with a static Registro.
std::vector<Comando>& comandos();
struct Registro {
    explicit Registro(Comando c) { comandos().push_back(std::move(c)); }
};

// A failure to show as one line on standard error.
struct Falha : std::runtime_error {
    using std::runtime_error::runtime_error;
    explicit Falha(const QString& m) : std::runtime_error(m.toStdString()) {}
};

// A malformed command line: exit code 2.
struct ErroUso : Falha {
    using Falha::Falha;
};

// Calls "QVariantMap metodo(QVariantMap)" on the service; an "erro" member becomes Falha.
// Connects to the database first unless the call needs none.
QVariantMap chamaServico(Contexto& ctx, const char* metodo, const QVariantMap& argumentos = {},
                         bool conecta = true);

// The layouts of the library ("remessa", "retorno"), one per line, with bank and selectors.
int listaLeiautes(Contexto& ctx, const QString& sentido);

}  // namespace host
