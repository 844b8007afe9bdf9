// cobranca remessa: writes a remittance file from a titles file, through the layout's export.
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QHash>
#include <QStringDecoder>
#include <algorithm>
#include <memory>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "cobranca/exportacoes.h"
#include "cobranca/remessa.h"
#include "frame/mensagem.h"  // only the name of the application property
#include "host.h"
#include "leitor_csv.h"
#include "leitor_json.h"
#include "progresso.h"

namespace host {

namespace {

using cobranca::TabelaMemoria;

void confereCabecalho(const QStringList& colunas, const QString& arquivo) {
    if (colunas.isEmpty()) throw Falha(arquivo + ": sem nomes de coluna");
    for (qsizetype i = 0; i < colunas.size(); ++i) {
        if (colunas[i].trimmed().isEmpty())
            throw Falha(QStringLiteral("%1: a coluna %2 não tem nome").arg(arquivo).arg(i + 1));
        for (qsizetype j = 0; j < i; ++j)
            if (colunas[j].compare(colunas[i], Qt::CaseInsensitive) == 0)
                throw Falha(
                    QStringLiteral("%1: a coluna %2 aparece duas vezes").arg(arquivo, colunas[i]));
    }
}

// The titles as the generator walks them: one row at a time, counted and added up the first
// time it is read (the library checks the values the layout reads). A second walk reads the
// file again instead of holding it.
class FonteTitulos {
  public:
    explicit FonteTitulos(QString arquivo) : arquivo_(std::move(arquivo)) {}
    virtual ~FonteTitulos() = default;
    FonteTitulos(const FonteTitulos&) = delete;
    FonteTitulos& operator=(const FonteTitulos&) = delete;

    QStringList colunas;

    // Makes `dados` read its rows from here.
    void liga(TabelaMemoria& dados) {
        valor_ = -1;
        for (qsizetype i = 0; i < colunas.size() && valor_ < 0; ++i)
            if (colunas[i].compare(u"VALOR", Qt::CaseInsensitive) == 0) valor_ = i;
        dados = TabelaMemoria{};
        dados.colunas = colunas;
        dados.fonte = [this](QVariantList& linha) { return proxima(linha); };
        dados.reinicia = [this] {
            volta();
            numero_ = 0;
            esgotada_ = false;
        };
    }
    // Reads what no walk reached, so that the count and the sum cover the file.
    void termina() {
        QVariantList linha;
        while (!esgotada_ && proxima(linha)) {
        }
    }
    qsizetype titulos() const { return contados_; }
    // The titles' amounts (VALOR, in cents) added up: what the ERP compares with its selection.
    qint64 totalCentavos() const { return centavos_; }
    // How far the reading is, in a unit of its own (bytes of the file).
    virtual qint64 lidos() const = 0;
    virtual qint64 tamanho() const = 0;

  protected:
    virtual bool le(QVariantList& linha) = 0;
    virtual void volta() = 0;
    const QString arquivo_;

  private:
    bool proxima(QVariantList& linha) {
        if (!le(linha)) {
            esgotada_ = true;
            return false;
        }
        ++numero_;
        if (numero_ > contados_) {
            contados_ = numero_;
            if (valor_ >= 0 && valor_ < linha.size()) {
                const QVariant& v = linha[valor_];
                centavos_ += v.typeId() == QMetaType::QString
                                 ? QStringView(*static_cast<const QString*>(v.constData()))
                                       .trimmed()
                                       .toLongLong()
                                 : v.toString().trimmed().toLongLong();
            }
        }
        return true;
    }

    qsizetype valor_ = -1;
    qsizetype numero_ = 0;    // rows given since the file was last started over
    qsizetype contados_ = 0;  // rows ever given
    qint64 centavos_ = 0;
    bool esgotada_ = false;
};

class FonteCsv : public FonteTitulos {
  public:
    explicit FonteCsv(const QString& arquivo) : FonteTitulos(arquivo), leitor_(arquivo) {
        QVariantList cabecalho;
        if (!leitor_.proximo(cabecalho)) throw Falha(arquivo + ": arquivo vazio");
        for (const QVariant& c : cabecalho) colunas << c.toString().trimmed();
        confereCabecalho(colunas, arquivo);
    }
    qint64 lidos() const override { return leitor_.lidos(); }
    qint64 tamanho() const override { return leitor_.tamanho(); }

  protected:
    bool le(QVariantList& linha) override {
        if (!leitor_.proximo(linha)) return false;
        if (linha.size() != colunas.size())
            throw Falha(QStringLiteral("%1, linha %2: %3 campos, o cabeçalho tem %4")
                            .arg(arquivo_)
                            .arg(leitor_.linhaRegistro())
                            .arg(linha.size())
                            .arg(colunas.size()));
        return true;
    }
    void volta() override {
        leitor_.reinicia();
        QVariantList cabecalho;
        leitor_.proximo(cabecalho);
    }

  private:
    LeitorCsv leitor_;
};

// An array of objects; member names are the columns, in the order they first appear (the same
// name in another case is the same column). A first pass over the file finds the columns, then
// the rows are read as the generator takes them: one object in memory at a time.
class FonteJson : public FonteTitulos {
  public:
    explicit FonteJson(const QString& arquivo) : FonteTitulos(arquivo), leitor_(arquivo) {
        QJsonObject o;
        while (leitor_.proximo(o)) {
            for (auto it = o.begin(); it != o.end(); ++it) {
                if (it.value().isArray() || it.value().isObject())
                    throw Falha(
                        QStringLiteral("%1: o campo %2 do elemento %3 não é texto nem número")
                            .arg(arquivo, it.key())
                            .arg(leitor_.elemento()));
                const QString chave = it.key().toCaseFolded();
                if (!indices_.contains(chave)) {
                    indices_.insert(chave, colunas.size());
                    colunas << it.key();
                }
            }
        }
        leitor_.reinicia();
    }
    qint64 lidos() const override { return leitor_.lidos(); }
    qint64 tamanho() const override { return leitor_.tamanho(); }

  protected:
    bool le(QVariantList& linha) override {
        QJsonObject o;
        if (!leitor_.proximo(o)) return false;
        linha.clear();
        linha.resize(colunas.size());
        for (auto it = o.begin(); it != o.end(); ++it) {
            const QJsonValue v = it.value();
            linha[indices_.value(it.key().toCaseFolded())] =
                v.isNull() ? QVariant() : v.toVariant();
        }
        return true;
    }
    void volta() override { leitor_.reinicia(); }

  private:
    LeitorJson leitor_;
    QHash<QString, qsizetype> indices_;
};

// CSV or JSON (first character past blanks '[' or '{'), both read as they go.
std::unique_ptr<FonteTitulos> leTitulos(const QString& arquivo) {
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        throw Falha(QStringLiteral("não foi possível ler %1: %2").arg(arquivo, f.errorString()));
    char inicio = 0;
    bool primeiro = true;
    for (;;) {
        QByteArray pedaco = f.read(1 << 16);
        if (pedaco.isEmpty()) break;
        if (primeiro && pedaco.startsWith("\xEF\xBB\xBF")) pedaco.remove(0, 3);
        primeiro = false;
        const auto it = std::find_if(pedaco.cbegin(), pedaco.cend(), [](char c) {
            return !(c == ' ' || (c >= '\t' && c <= '\r'));
        });
        if (it != pedaco.cend()) {
            inicio = *it;
            break;
        }
    }
    f.close();
    if (inicio != '[' && inicio != '{') return std::make_unique<FonteCsv>(arquivo);
    return std::make_unique<FonteJson>(arquivo);
}

// The file is written beside the destination and renamed over it: a FIFO, a device or a
// symbolic link there (even one to a regular file) would be replaced, not written into.
void confereDestino(const QString& saida) {
    struct stat info {};
    if (::lstat(QFile::encodeName(saida).constData(), &info) != 0) {
        if (errno == ENOENT) return;
        throw Falha(QStringLiteral("--saida %1: %2")
                        .arg(saida, QString::fromLocal8Bit(std::strerror(errno))));
    }
    if (S_ISREG(info.st_mode)) return;
    const QString tipo = S_ISDIR(info.st_mode)    ? QStringLiteral("uma pasta")
                         : S_ISLNK(info.st_mode)  ? QStringLiteral("um link simbólico")
                         : S_ISFIFO(info.st_mode) ? QStringLiteral("um FIFO")
                         : S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)
                             ? QStringLiteral("um dispositivo")
                             : QStringLiteral("um arquivo especial");
    throw Falha(QStringLiteral("--saida %1: já existe e é %2, não um arquivo comum; nada foi gravado")
                    .arg(saida, tipo));
}

QString layoutsDisponiveis(Contexto& ctx) {
    QStringList nomes;
    for (std::string_view n : cobranca::kLayoutsRemessa) {
        const std::string simbolo = std::string(cobranca::kPrefixoGerador) + std::string(n);
        if (ctx.simbolo(simbolo.c_str())) nomes << QString::fromUtf8(n.data(), n.size());
    }
    return nomes.isEmpty() ? QStringLiteral("nenhum") : nomes.join(", ");
}

// Records are lines; a final end-of-file character is not one.
qint64 contaRegistros(const QString& caminho) {
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) return 0;
    qint64 registros = 0;
    bool conteudo = false;
    char c;
    while (f.getChar(&c)) {
        if (c == '\n') {
            ++registros;
            conteudo = false;
        } else if (c != '\r' && c != '\x1a') {
            conteudo = true;
        }
    }
    return registros + (conteudo ? 1 : 0);
}

int remessa(Contexto& ctx) {
    if (ctx.tem("listar")) return listaLeiautes(ctx, "remessa");
    const QString layout = ctx.opcao("layout");
    const QString titulos = ctx.opcao("titulos");
    const QString saida = ctx.opcao("saida");
    if (layout.isEmpty() || titulos.isEmpty() || saida.isEmpty())
        throw ErroUso(
            "uso: cobranca remessa --layout NOME --titulos ARQUIVO --saida ARQUIVO [--seletor N]");
    const bool json = querJson(ctx);
    int seletor = 1;
    if (ctx.tem("seletor")) {
        try {
            seletor = static_cast<int>(ctx.inteiro("seletor", 0, 3));
        } catch (const ErroUso& e) {
            throw ErroUso(QString::fromUtf8(e.what()) +
                          ": 0 CNAB240 Febraban, 1 CNAB 400, 2 CNAB 444, 3 CNAB240 Autbank");
        }
    }
    // Before anything is read or written: the destination is a regular file or nothing.
    confereDestino(saida);

    const QByteArray simbolo =
        QByteArray(cobranca::kPrefixoGerador.data(), cobranca::kPrefixoGerador.size()) +
        layout.toUtf8();
    auto gera = reinterpret_cast<cobranca::FnGeraRemessa>(ctx.simbolo(simbolo.constData()));
    if (!gera)
        throw Falha(QStringLiteral("layout de remessa desconhecido: '%1'. Disponíveis: %2")
                        .arg(layout, layoutsDisponiveis(ctx)));

    // Boleto texts come from the database (templates, stored messages) when one is named.
    if (ctx.tem("db") || !qEnvironmentVariable("COBRANCA_DB").isEmpty()) ctx.conecta();

    cobranca::TF_ArquivoRemessaDetalhe pedido;
    // The legacy layouts read their own dataset: the file fills the one the generator reads.
    const QVariantMap conjuntos =
        chamaServico(ctx, "remessaConjuntos", {{"layout", layout}}, false);
    const QString conjunto = conjuntos.value("conjunto").toString();
    TabelaMemoria& dados = conjunto == "Q_ArquivoItau"   ? pedido.Q_ArquivoItau
                           : conjunto == "Q_ArquivoReal" ? pedido.Q_ArquivoReal
                                                         : pedido.qryRemessaCNAB400;
    // Read as the generator walks it: memory stays flat whatever the file's size. The library
    // checks each value its layout reads; a bad one stops the generator and no file is left.
    const std::unique_ptr<FonteTitulos> fonte = leTitulos(titulos);
    fonte->liga(dados);
    dados.primeira();
    if (dados.fim()) throw Falha(titulos + ": nenhum título");
    // What the ERP reads from its database (the company's name, the bank) comes from it here.
    if (!conjuntos.value("doBanco").toStringList().isEmpty()) {
        const QVariantMap doBanco = chamaServico(ctx, "remessaDadosBanco", {{"layout", layout}});
        auto preenche = [&](TabelaMemoria& t, const QString& nome) {
            const QVariantMap m = doBanco.value(nome).toMap();
            t.colunas = m.value("colunas").toStringList();
            for (const QVariant& linha : m.value("linhas").toList()) t.linhas << linha.toList();
        };
        preenche(pedido.Q_Parametros, "Q_Parametros");
        preenche(pedido.Q_Banco, "Q_Banco");
        if (conjuntos.value("doBanco").toStringList().contains("Q_BradescoRegistro7"))
            // Opened by the generator with the guarantor's CPF or CNPJ as its parameter.
            pedido.Q_BradescoRegistro7.consulta = [&ctx](const QVariantMap& parametros) {
                const QVariantMap m = chamaServico(ctx, "remessaSacadorAvalista",
                                                   {{"cnpj", parametros.value("CNPJ")}});
                TabelaMemoria t;
                t.colunas = m.value("colunas").toStringList();
                for (const QVariant& linha : m.value("linhas").toList()) t.linhas << linha.toList();
                return t;
            };
    }
    pedido.rgLayout.ItemIndex = seletor;

    // The generator writes a hidden name beside the destination; only a finished file takes
    // the destination's name, so a failure never leaves a half-written file there.
    const QFileInfo destino(saida);
    const QString pasta = destino.absolutePath();
    if (!QFileInfo(pasta).isDir()) throw Falha("a pasta de saída não existe: " + pasta);
    if (!QFileInfo(pasta).isWritable()) throw Falha("sem permissão de escrita na pasta " + pasta);
    const QString parcial = QDir(pasta).filePath(
        QStringLiteral(".%1.%2.parcial").arg(destino.fileName()).arg(::getpid()));
    pedido.NomeArquivo = parcial;
    // A file that never takes the destination's name leaves no follow-up record either.
    struct Esquece {
        Contexto& ctx;
        const QString& arquivo;
        bool gravado = false;
        ~Esquece() {
            if (gravado) return;
            try {
                chamaServico(ctx, "acompanhamentoDescarta", {{"arquivo", arquivo}}, false);
            } catch (...) {
            }
        }
    } esquece{ctx, parcial};
    BarraProgresso barra(QStringLiteral("Gravando"));
    if (BarraProgresso::noTerminal())
        // The row count is not known before the end: the part of the file read.
        pedido.progresso = [&barra, f = fonte.get()](qsizetype feitos, qsizetype total) {
            if (feitos == total)
                barra.mostra(f->tamanho(), f->tamanho());
            else
                barra.mostra(f->lidos(), f->tamanho());
        };

    // Nobody to click: the library prints its boxes on standard error, with their caption,
    // and tells its checks' refusals here, for the host to say them in its own words.
    qApp->setProperty(cobranca::kPropriedadeMensagens, QStringLiteral("stderr"));
    bool recusada = false;
    QString motivo;
    QStringList graves;
    pedido.recusada = [&](const QString& m, const QStringList& achados) {
        recusada = true;
        motivo = m;
        graves = achados;
    };
    try {
        gera(pedido);
        if (!recusada) fonte->termina();
    } catch (const std::exception& e) {
        barra.termina();
        QFile::remove(parcial);
        throw Falha(e.what());
    }
    barra.termina();
    if (recusada) {
        QFile::remove(parcial);
        // A row refused (a value that does not belong in its column, a bank's rule): the file
        // and the reason.
        if (graves.isEmpty()) throw Falha(titulos + ": " + motivo);
        // A written file the bank would reject for its widths, order or counts.
        for (const QString& a : graves) std::cerr << "cobranca: " << a.toStdString() << "\n";
        throw Falha(QStringLiteral("a remessa não confere com o layout %1; %2 não foi gerado")
                        .arg(layout, saida));
    }
    if (QFileInfo(parcial).size() == 0) {
        QFile::remove(parcial);
        throw Falha("nenhum registro gravado; " + saida + " não foi gerado");
    }
    try {
        confereDestino(saida);
    } catch (...) {
        QFile::remove(parcial);
        throw;
    }
    if (std::rename(QFile::encodeName(parcial).constData(),
                    QFile::encodeName(destino.absoluteFilePath()).constData()) != 0) {
        const int erro = errno;
        QFile::remove(parcial);
        throw Falha(QStringLiteral("não foi possível gravar %1: %2")
                        .arg(saida, QString::fromLocal8Bit(std::strerror(erro))));
    }
    const QString caminho = destino.absoluteFilePath();
    esquece.gravado = true;
    chamaServico(ctx, "acompanhamentoRenomeia", {{"de", parcial}, {"para", caminho}}, false);
    if (json) {
        imprimeJson({{"layout", layout},
                     {"seletor", seletor},
                     {"arquivo", caminho},
                     {"bytes", QFileInfo(caminho).size()},
                     {"registros", contaRegistros(caminho)},
                     {"titulos", fonte->titulos()},
                     {"totalCentavos", fonte->totalCentavos()},
                     {"avisos", pedido.avisos}});
        return Feito;
    }
    std::cout << "Remessa " << layout.toStdString() << " gravada em " << caminho.toStdString()
              << " (" << fonte->titulos() << " títulos, "
              << QFileInfo(caminho).size() << " bytes)\n";
    // What the check found that does not stop the bank from reading the file.
    for (const QString& a : pedido.avisos) std::cout << "Aviso: " << a.toStdString() << "\n";
    return Feito;
}

Registro r({"remessa",
            "remessa --layout NOME --titulos ARQUIVO --saida ARQUIVO [--seletor N] [--formato "
            "texto|json]  grava a remessa do layout a partir de títulos em CSV ou JSON; remessa "
            "--listar  os layouts",
            remessa,
            "  --layout NOME      o gerador ex_gera_remessa_cobranca_NOME (veja --listar)\n"
            "  --titulos ARQUIVO  os títulos: CSV com cabeçalho, ou JSON (lista de objetos), "
            "com as colunas do conjunto de títulos\n"
            "  --saida ARQUIVO    o arquivo a gravar; só um arquivo completo recebe este nome\n"
            "  --seletor N        a escolha de layout do ERP: 0 CNAB240 Febraban, 1 CNAB 400 "
            "(padrão), 2 CNAB 444, 3 CNAB240 Autbank\n"
            "  --formato json     {layout, seletor, arquivo, bytes, registros, titulos, "
            "totalCentavos, avisos}\n"
            "O arquivo gravado é conferido com o seu layout: larguras, ordem ou contagens que "
            "não conferem recusam-no (nada é gravado); o resto sai como aviso.\n"
            "  --listar           cada gerador com seu banco e os seletores que aceita\n"
            "Sinônimos aceitos: --titles, --out, --selector."});

}  // namespace

}  // namespace host
