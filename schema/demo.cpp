// The demo data set: one company with a branch, the banks with their accounts, wallets and
// occurrence mappings, customers, a few hundred open titles, and the Bradesco return files for
// some of them. Everything here is made up; check digits follow the public rules.
//
// The rows are data: schema/demo/tabelas/, one CSV per table, embedded in the library and
// loaded in the order of the files' names (NN-schema.table.csv). What is written here is only
// what the rows cannot hold: the bank files made from them.

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <memory>
#include <vector>

#include "demo.h"
#include "esquema.h"
#include "frame/erro.h"

namespace cobranca::esquema {

namespace {

const QString kPastaTabelas = QStringLiteral(":/esquema/demo/tabelas");

bool ehSqlite(const QSqlDatabase& db) {
    return db.driverName() == "QSQLITE";
}

void executa(QSqlDatabase& db, const QString& sql, const QVariantList& valores = {}) {
    QSqlQuery q(db);
    if (!q.prepare(sql)) throw ErroBanco(sql + ": " + q.lastError().text());
    for (qsizetype i = 0; i < valores.size(); ++i) q.bindValue(static_cast<int>(i), valores[i]);
    if (!q.exec()) throw ErroBanco(sql + ": " + q.lastError().text());
}

// Keys taken by the demo are no longer offered by the sequence.
void avancaSequencia(QSqlDatabase& db, const QString& esquema, const QString& nome, int valor) {
    if (ehSqlite(db))
        executa(db, QString("UPDATE %1.SEQUENCIA SET VALOR = ? WHERE NOME = ?").arg(esquema),
                {valor, nome});
    else
        executa(db, "SELECT setval(CAST(? AS regclass), ?)",
                {(esquema + "." + nome).toLower(), valor});
}

int maiorChave(QSqlDatabase& db, const QString& tabela, const QString& coluna) {
    QSqlQuery q(db);
    if (!q.exec(QString("SELECT COALESCE(MAX(%1), 0) FROM %2").arg(coluna, tabela)) || !q.next())
        throw ErroBanco(tabela + ": " + q.lastError().text());
    return q.value(0).toInt();
}

// The demo's tables ---------------------------------------------------------------------

// One field of a row: its text, and whether it was left empty (not inserted).
struct Campo {
    QString texto;
    bool vazio = true;
};

// The fields of one record. A quoted field may hold commas and doubled quotes; "" is an empty
// text, an unquoted empty field no value at all. Within quotes \r, \n and \\ are a carriage
// return, a line feed and a backslash.
std::vector<Campo> campos(const QString& linha, const QString& origem) {
    std::vector<Campo> lista;
    Campo atual;
    bool aspas = false;
    bool citado = false;
    for (qsizetype i = 0; i < linha.size(); ++i) {
        const QChar c = linha[i];
        if (aspas) {
            if (c == u'"' && i + 1 < linha.size() && linha[i + 1] == u'"') {
                atual.texto += c;
                ++i;
            } else if (c == u'"') {
                aspas = false;
            } else if (c == u'\\' && i + 1 < linha.size()) {
                const QChar s = linha[++i];
                atual.texto += s == u'r' ? QChar(u'\r') : s == u'n' ? QChar(u'\n') : s;
            } else {
                atual.texto += c;
            }
        } else if (c == u'"' && atual.texto.isEmpty() && !citado) {
            aspas = citado = true;
        } else if (c == u',') {
            atual.vazio = atual.texto.isEmpty() && !citado;
            lista.push_back(atual);
            atual = Campo();
            citado = false;
        } else {
            atual.texto += c;
        }
    }
    if (aspas) throw Erro(origem + ": aspas sem fechamento.");
    atual.vazio = atual.texto.isEmpty() && !citado;
    lista.push_back(atual);
    return lista;
}

// Loads one table's file: each row inserts the columns it fills, one prepared INSERT per set
// of columns. ${PASTA_ARQUIVOS} stands for the files folder.
void carregaTabela(QSqlDatabase& db, const QString& arquivo, const QString& pastaArquivos) {
    const QString nome = QFileInfo(arquivo).completeBaseName();
    const QString tabela = nome.section(u'-', 1).toUpper();
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        throw Erro("Dados de demonstração ausentes: " + arquivo);
    const QStringList texto = QString::fromUtf8(f.readAll()).split(u'\n');
    QStringList colunas;
    QHash<QString, std::shared_ptr<QSqlQuery>> insercoes;
    for (qsizetype n = 0; n < texto.size(); ++n) {
        const QString linha = texto[n];
        if (linha.trimmed().isEmpty() || linha.startsWith(u'#')) continue;
        const QString origem = QString("%1, linha %2").arg(nome).arg(n + 1);
        const std::vector<Campo> lidos = campos(linha, origem);
        if (colunas.isEmpty()) {
            for (const Campo& c : lidos) colunas << c.texto.trimmed();
            continue;
        }
        if (static_cast<qsizetype>(lidos.size()) != colunas.size())
            throw Erro(QString("%1: %2 campos, o cabeçalho tem %3.")
                           .arg(origem)
                           .arg(lidos.size())
                           .arg(colunas.size()));
        QStringList usadas;
        QVariantList valores;
        for (qsizetype i = 0; i < colunas.size(); ++i) {
            if (lidos[i].vazio) continue;
            usadas << colunas[i];
            QString v = lidos[i].texto;
            // A quoted empty field is an empty text; a null string would be bound as NULL.
            if (v.isNull()) v = QString("");
            v.replace(QStringLiteral("${PASTA_ARQUIVOS}"), QDir(pastaArquivos).absolutePath());
            valores << v;
        }
        std::shared_ptr<QSqlQuery>& q = insercoes[usadas.join(u',')];
        if (!q) {
            q = std::make_shared<QSqlQuery>(db);
            QStringList marcas;
            for (qsizetype i = 0; i < usadas.size(); ++i) marcas << "?";
            if (!q->prepare(QString("INSERT INTO %1 (%2) VALUES (%3)")
                                .arg(tabela, usadas.join(", "), marcas.join(", "))))
                throw ErroBanco(origem + ": " + q->lastError().text());
        }
        for (qsizetype i = 0; i < valores.size(); ++i)
            q->bindValue(static_cast<int>(i), valores[i]);
        if (!q->exec()) throw ErroBanco(origem + ": " + q->lastError().text());
    }
}

// The titles the return files answer ------------------------------------------------------

struct Titulo {
    int chave = 0;
    int conta = 0;
    QString numeroTitulo;
    QDate vencimento;
    qint64 valor = 0;  // cents
};

std::vector<Titulo> titulosRespondidos(QSqlDatabase& db, int ate) {
    QSqlQuery q(db);
    if (!q.prepare("SELECT SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_CONTA_CORRENTE, NUMERO_TITULO, "
                   "DATA_VENCIMENTO, VALOR FROM KORVA_FIN.TITULO_RECEBER "
                   "WHERE SEQUENCIAL_TITULO_RECEBER <= ? ORDER BY SEQUENCIAL_TITULO_RECEBER"))
        throw ErroBanco(q.lastError().text());
    q.bindValue(0, ate);
    if (!q.exec()) throw ErroBanco(q.lastError().text());
    std::vector<Titulo> lista;
    while (q.next())
        lista.push_back({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toString(),
                         q.value(3).toDate(), qRound64(q.value(4).toDouble() * 100)});
    if (static_cast<int>(lista.size()) != ate)
        throw Erro("Dados de demonstração sem os títulos do arquivo de retorno.");
    return lista;
}

QString zeros(qint64 n, int largura) {
    return QString("%1").arg(n, largura, 10, QChar('0'));
}

// The Bradesco return file ----------------------------------------------------------

// A fixed-width record built field by field; each field states where it starts and ends.
class Registro {
  public:
    Registro& campo(int inicio, int fim, const QString& valor) {
        if (inicio != texto_.size() + 1 || valor.size() != fim - inicio + 1)
            throw Erro(QString("Campo %1-%2 fora de posição no registro de retorno.")
                           .arg(inicio)
                           .arg(fim));
        texto_ += valor;
        return *this;
    }
    QByteArray linha() const {
        if (texto_.size() != 400) throw Erro("Registro de retorno sem 400 posições.");
        return texto_.toLatin1() + "\r\n";
    }

  private:
    QString texto_;
};

QString brancos(int n) {
    return QString(n, ' ');
}
QString texto(const QString& s, int n) {
    return s.left(n).leftJustified(n, ' ');
}
QString data6(const QDate& d) {
    return d.toString("ddMMyy");
}

// Bradesco's printed number: 11 digits and the digit of modulo 11 (weights 2 to 7 over
// wallet and number; remainder 0 gives 0, 1 gives P).
QString nossoNumeroBradesco(const QString& carteira, qint64 numero) {
    const QString n = zeros(numero, 11);
    const QString base = carteira + n;
    int soma = 0;
    int peso = 2;
    for (qsizetype i = base.size() - 1; i >= 0; --i) {
        soma += (base[i].unicode() - '0') * peso;
        peso = peso == 7 ? 2 : peso + 1;
    }
    const int r = soma % 11;
    return n + (r == 0 ? QString("0") : r == 1 ? QString("P") : QString::number(11 - r));
}

struct Ocorrencia {
    int chave;
    int codigo;
    qint64 numeroBanco;
    qint64 tarifa;
    qint64 pago;
    qint64 juros;
    qint64 desconto;
    QString motivos;
};

// One detail record of the Bradesco CNAB 400 return; a settlement (06) carries the paying bank
// and agency and the credit date.
struct DetalheBradesco {
    QString controle;     // 38-62: the company's control number, as the remittance sent it
    QString nossoNumero;  // 71-82: number and check digit
    int codigo = 0;
    QDate ocorrencia;
    QString numeroTitulo;
    QDate vencimento;
    qint64 valor = 0;
    qint64 tarifa = 0;
    qint64 desconto = 0;
    qint64 pago = 0;
    qint64 juros = 0;
    QDate credito;
    QString motivos;
    // 21-37: zero, wallet, agency, account and digit the bank keeps the company under
    QString identificacao = QStringLiteral("00090123400123455");
};

QByteArray registroDetalheBradesco(const DetalheBradesco& d, int sequencia) {
    const bool liquidacao = d.codigo == 6;
    Registro r;
    r.campo(1, 1, "1")
        .campo(2, 3, "02")
        .campo(4, 17, "11222333000181")
        .campo(18, 20, "000")
        .campo(21, 37, d.identificacao)
        .campo(38, 62, d.controle)
        .campo(63, 70, zeros(0, 8))
        .campo(71, 82, d.nossoNumero)
        .campo(83, 92, zeros(0, 10))
        .campo(93, 104, zeros(0, 12))
        .campo(105, 105, " ")
        .campo(106, 107, "00")
        .campo(108, 108, "9")
        .campo(109, 110, zeros(d.codigo, 2))
        .campo(111, 116, data6(d.ocorrencia))
        .campo(117, 126, texto(d.numeroTitulo, 10))
        .campo(127, 146, QString(8, '0') + d.nossoNumero)
        .campo(147, 152, data6(d.vencimento))
        .campo(153, 165, zeros(d.valor, 13))
        .campo(166, 168, liquidacao ? "237" : "000")
        .campo(169, 173, liquidacao ? zeros(demo::kAgenciaBradesco, 5) : zeros(0, 5))
        .campo(174, 175, brancos(2))
        .campo(176, 188, zeros(d.tarifa, 13))
        .campo(189, 201, zeros(0, 13))
        .campo(202, 214, zeros(0, 13))
        .campo(215, 227, zeros(0, 13))
        .campo(228, 240, zeros(0, 13))
        .campo(241, 253, zeros(d.desconto, 13))
        .campo(254, 266, zeros(d.pago, 13))
        .campo(267, 279, zeros(d.juros, 13))
        .campo(280, 292, zeros(0, 13))
        .campo(293, 294, brancos(2))
        .campo(295, 295, " ")
        .campo(296, 301, liquidacao ? data6(d.credito) : zeros(0, 6))
        .campo(302, 304, brancos(3))
        .campo(305, 314, brancos(10))
        .campo(315, 318, brancos(4))
        .campo(319, 328, texto(d.motivos, 10))
        .campo(329, 368, brancos(40))
        .campo(369, 370, brancos(2))
        .campo(371, 380, brancos(10))
        .campo(381, 394, brancos(14))
        .campo(395, 400, zeros(sequencia, 6));
    return r.linha();
}

// Header, details and trailer (counts and totals of entries and settlements) of one file.
void gravaRetornoBradesco(const QString& pasta, const QString& nome, const QDate& arquivo,
                          const QDate& credito, int numeroAviso,
                          const std::vector<DetalheBradesco>& detalhes) {
    QByteArray conteudo;
    Registro cabecalho;
    cabecalho.campo(1, 1, "0")
        .campo(2, 2, "2")
        .campo(3, 9, "RETORNO")
        .campo(10, 11, "01")
        .campo(12, 26, texto("COBRANCA", 15))
        .campo(27, 46, zeros(4567890, 20))
        .campo(47, 76, texto("KORVA DEMONSTRACAO LTDA", 30))
        .campo(77, 79, "237")
        .campo(80, 94, texto("BRADESCO", 15))
        .campo(95, 100, data6(arquivo))
        .campo(101, 108, "01600000")
        .campo(109, 113, zeros(numeroAviso, 5))
        .campo(114, 379, brancos(266))
        .campo(380, 385, data6(credito))
        .campo(386, 394, brancos(9))
        .campo(395, 400, zeros(1, 6));
    conteudo += cabecalho.linha();

    int sequencia = 1;
    int quantidade02 = 0, quantidade06 = 0;
    qint64 valor02 = 0, valor06 = 0, valorTotal = 0;
    for (const DetalheBradesco& d : detalhes) {
        conteudo += registroDetalheBradesco(d, ++sequencia);
        valorTotal += d.valor;
        if (d.codigo == 2) ++quantidade02, valor02 += d.valor;
        if (d.codigo == 6) ++quantidade06, valor06 += d.pago;
    }

    Registro trailer;
    trailer.campo(1, 1, "9")
        .campo(2, 2, "2")
        .campo(3, 4, "01")
        .campo(5, 7, "237")
        .campo(8, 17, brancos(10))
        .campo(18, 25, zeros(static_cast<qint64>(detalhes.size()), 8))
        .campo(26, 39, zeros(valorTotal, 14))
        .campo(40, 47, zeros(numeroAviso, 8))
        .campo(48, 57, brancos(10))
        .campo(58, 62, zeros(quantidade02, 5))
        .campo(63, 74, zeros(valor02, 12))
        .campo(75, 86, zeros(valor06, 12))
        .campo(87, 91, zeros(quantidade06, 5))
        .campo(92, 103, zeros(valor06, 12))
        .campo(104, 108, zeros(0, 5))
        .campo(109, 120, zeros(0, 12))
        .campo(121, 125, zeros(0, 5))
        .campo(126, 137, zeros(0, 12))
        .campo(138, 142, zeros(0, 5))
        .campo(143, 154, zeros(0, 12))
        .campo(155, 159, zeros(0, 5))
        .campo(160, 171, zeros(0, 12))
        .campo(172, 176, zeros(0, 5))
        .campo(177, 188, zeros(0, 12))
        .campo(189, 362, brancos(174))
        .campo(363, 377, zeros(0, 15))
        .campo(378, 385, zeros(0, 8))
        .campo(386, 394, brancos(9))
        .campo(395, 400, zeros(++sequencia, 6));
    conteudo += trailer.linha();

    if (!QDir().mkpath(pasta)) throw Erro("Não foi possível criar a pasta " + pasta);
    QFile f(QDir(pasta).filePath(nome));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(conteudo) != conteudo.size())
        throw Erro("Não foi possível gravar " + f.fileName() + ": " + f.errorString());
}

void escreveRetornoBradesco(QSqlDatabase& db, const QString& pasta) {
    const QDate arquivo(2025, 12, 15);
    const QDate credito(2025, 12, 16);
    const std::vector<Titulo> lista = titulosRespondidos(db, 7);
    auto valorDe = [&](int chave) { return lista[chave - 1].valor; };
    // Titles 1 and 2 are confirmed with the numbers the bank gave them; 4 to 6 are settled
    // (exact value, with interest, with a discount); the entry of 7 is refused.
    const Ocorrencia ocorrencias[] = {
        {1, 2, 1001, 0, 0, 0, 0, "00"},
        {2, 2, 1002, 0, 0, 0, 0, "00"},
        {3, 2, 1003, 0, 0, 0, 0, "00"},
        {4, 6, 1004, 195, valorDe(4), 0, 0, "00"},
        {5, 6, 1005, 195, valorDe(5) + 321, 321, 0, "00"},
        {6, 6, 1006, 195, valorDe(6) - 500, 0, 500, "00"},
        {7, 3, 1007, 0, 0, 0, 0, "0810"},
    };
    std::vector<DetalheBradesco> detalhes;
    for (const Ocorrencia& o : ocorrencias) {
        const Titulo& t = lista[o.chave - 1];
        detalhes.push_back({zeros(t.conta, 10) + zeros(t.chave, 15),
                            nossoNumeroBradesco("09", o.numeroBanco), o.codigo, arquivo,
                            t.numeroTitulo, t.vencimento, t.valor, o.tarifa, o.desconto, o.pago,
                            o.juros, credito, o.motivos});
    }
    gravaRetornoBradesco(pasta, demo::kArquivoRetornoBradesco, arquivo, credito, 1, detalhes);
}

// The bank's answer to the remittance written from schema/demo/titulos.csv (account 45120-7
// of agency 3381, wallet 09, the ledger's titles 4100 ..): each detail echoes the control
// number and the bank number that the remittance sent. Three entries confirmed, one refused with its reasons, a write-off
// done, two titles settled, one settled for less than it was sent for; two instructions (the
// rebate of 0987-03 and the new due date of 0961-02) left unanswered.
void escreveRetornoAcompanhamento(const QString& pasta) {
    const QDate arquivo(2025, 6, 12);
    const QDate credito(2025, 6, 13);
    struct Enviado {
        int final;               // the last digits of the control number (title key 41xx)
        const char* nosso;       // as sent, number and check digit; null: the bank numbers it
        const char* documento;
        QDate vencimento;
        qint64 valor;            // cents
    };
    const Enviado t[] = {
        {4100, "090000010012", "1001-01", QDate(2025, 7, 2), 125000},
        {4101, "090000010020", "1001-02", QDate(2025, 8, 2), 125000},
        {4102, nullptr, "1002-01", QDate(2025, 7, 3), 89990},
        {4103, "090000010039", "1003-01", QDate(2025, 7, 18), 432150},
        {4104, "090000010047", "1004-01", QDate(2025, 7, 4), 56000},
        {4105, nullptr, "1005-01", QDate(2025, 7, 20), 1500000},
        {4107, "090000009504", "0950-01", QDate(2025, 5, 15), 210000},
        {4109, "090000010063", "1006-01", QDate(2025, 7, 5), 99900},
    };
    auto detalhe = [&](const Enviado& e, int codigo, qint64 pago, const char* motivos) {
        const QString nosso = e.nosso ? QString::fromLatin1(e.nosso)
                                      : nossoNumeroBradesco("09", 10000 + e.final);
        return DetalheBradesco{zeros(demo::kContaRemessaExemplo, 10) + zeros(e.final, 15),
                               nosso, codigo, arquivo, e.documento, e.vencimento, e.valor,
                               codigo == 6 ? 195 : 0, 0, pago, 0, credito, motivos,
                               QStringLiteral("00090338100451207")};
    };
    const std::vector<DetalheBradesco> detalhes = {
        detalhe(t[0], 2, 0, "00"),
        detalhe(t[1], 2, 0, "00"),
        detalhe(t[2], 2, 0, "00"),
        detalhe(t[4], 3, 0, "1620"),        // due date and value refused
        detalhe(t[3], 6, 432150, "00"),
        detalhe(t[5], 6, 1500000, "00"),
        detalhe(t[7], 6, 95000, "00"),      // paid 950,00 of 999,00
        detalhe(t[6], 10, 0, "00"),         // written off as the remittance asked
    };
    gravaRetornoBradesco(pasta, demo::kArquivoRetornoAcompanhamento, arquivo, credito, 2, detalhes);
}

}  // namespace

void carregaDemo(QSqlDatabase& db, const QString& pastaArquivos) {
    const QStringList arquivos = QDir(kPastaTabelas).entryList({"*.csv"}, QDir::Files, QDir::Name);
    if (arquivos.isEmpty()) throw Erro("Dados de demonstração ausentes: " + kPastaTabelas);
    if (!db.transaction()) throw ErroBanco(db.lastError().text());
    try {
        for (const QString& a : arquivos)
            carregaTabela(db, QDir(kPastaTabelas).filePath(a), pastaArquivos);
        avancaSequencia(db, "KORVA_FIN", "SQ_MOVIMENTO_BANCARIO",
                        maiorChave(db, "KORVA_FIN.MOVIMENTO_BANCARIO",
                                   "SEQUENCIAL_MOVIMENTO_BANCARIO"));
        avancaSequencia(db, "KORVA_FIN", "SQ_RECEB_TITULO",
                        maiorChave(db, "KORVA_FIN.RECEBIMENTO_TITULO", "ID_RECEBIMENTO_TITULO"));
        if (!db.commit()) throw ErroBanco(db.lastError().text());
    } catch (...) {
        db.rollback();
        throw;
    }
    escreveRetornoBradesco(db, pastaArquivos);
    escreveRetornoAcompanhamento(pastaArquivos);
}

}  // namespace cobranca::esquema
