// The demo data set: one company with a branch, the banks with their accounts, wallets and
// occurrence mappings, customers, a few hundred open titles, and a Bradesco return file for
// some of them. Everything here is made up; check digits follow the public rules.

#include <QDate>
#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <vector>

#include "demo.h"
#include "esquema.h"
#include "frame/erro.h"

namespace cobranca::esquema {

namespace {

// Banco do Brasil's billing account; key 3 belongs to the account the sample remittance
// names in its control numbers.
constexpr int kContaBrasil = 11;

bool ehSqlite(const QSqlDatabase& db) {
    return db.driverName() == "QSQLITE";
}

// One prepared INSERT, run once per row with positional parameters.
class Insercao {
  public:
    Insercao(QSqlDatabase& db, const QString& tabela, const QStringList& colunas)
        : q_(db), sqlite_(ehSqlite(db)), tabela_(tabela) {
        QStringList marcas;
        for (qsizetype i = 0; i < colunas.size(); ++i) marcas << "?";
        if (!q_.prepare(QString("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(tabela, colunas.join(", "), marcas.join(", "))))
            throw ErroBanco(tabela + ": " + q_.lastError().text());
    }

    void operator()(const QVariantList& valores) {
        for (qsizetype i = 0; i < valores.size(); ++i)
            q_.bindValue(static_cast<int>(i), paraBanco(valores[i]));
        if (!q_.exec()) throw ErroBanco(tabela_ + ": " + q_.lastError().text());
    }

  private:
    // SQLite keeps dates as ISO text, in the form the library binds them.
    QVariant paraBanco(const QVariant& v) const {
        if (!sqlite_ || v.isNull()) return v;
        if (v.metaType().id() == QMetaType::QDate) return v.toDate().toString("yyyy-MM-dd");
        if (v.metaType().id() == QMetaType::QDateTime)
            return v.toDateTime().toString("yyyy-MM-dd HH:mm:ss");
        return v;
    }

    QSqlQuery q_;
    bool sqlite_;
    QString tabela_;
};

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

QVariant nulo() {
    return QVariant();
}

// Money is kept in cents here and written with two decimals.
QString reais(qint64 centavos) {
    return QString("%1%2.%3")
        .arg(centavos < 0 ? "-" : "")
        .arg(qAbs(centavos) / 100)
        .arg(qAbs(centavos) % 100, 2, 10, QChar('0'));
}

// Registration numbers ------------------------------------------------------------------

int dvRegistro(const QString& d, int pesoInicial) {
    int soma = 0;
    int peso = pesoInicial;
    for (const QChar c : d) {
        soma += (c.unicode() - '0') * peso;
        peso = peso == 2 ? 9 : peso - 1;
    }
    const int r = soma % 11;
    return r < 2 ? 0 : 11 - r;
}

// 12 digits (root and branch) completed with the two digits of the public rule.
QString cnpj(const QString& doze) {
    QString d = doze + QString::number(dvRegistro(doze, 5));
    d += QString::number(dvRegistro(d, 6));
    return QString("%1.%2.%3/%4-%5")
        .arg(d.mid(0, 2), d.mid(2, 3), d.mid(5, 3), d.mid(8, 4), d.mid(12, 2));
}

QString cpf(const QString& nove) {
    auto dv = [](const QString& d) {
        int soma = 0;
        for (qsizetype i = 0; i < d.size(); ++i)
            soma += (d[i].unicode() - '0') * static_cast<int>(d.size() + 1 - i);
        const int r = soma % 11;
        return r < 2 ? 0 : 11 - r;
    };
    QString d = nove + QString::number(dv(nove));
    d += QString::number(dv(d));
    return QString("%1.%2.%3-%4").arg(d.mid(0, 3), d.mid(3, 3), d.mid(6, 3), d.mid(9, 2));
}

QString soDigitos(const QString& s) {
    QString d;
    for (const QChar c : s)
        if (c.isDigit()) d += c;
    return d;
}

// Set-up ------------------------------------------------------------------------------

void empresas(QSqlDatabase& db) {
    Insercao empresa(db, "KORVA_FIS.EMPRESA",
                     {"CODIGO_EMPRESA", "RAZAO_SOCIAL", "NOME_FANTASIA", "TIPO_INSCRICAO", "CNPJ",
                      "ENDERECO", "BAIRRO", "CEP", "CIDADE", "UF"});
    empresa({demo::kEmpresa, "KORVA DEMONSTRAÇÃO LTDA", "KORVA DEMO", "02", "11222333000181",
             "AV. PAULISTA, 1000", "BELA VISTA", "01310100", "SÃO PAULO", "SP"});
    empresa({demo::kFilial, "KORVA DEMONSTRAÇÃO LTDA - FILIAL CAMPINAS", "KORVA CAMPINAS", "02",
             soDigitos(cnpj("112223330002")), "RUA BARÃO DE JAGUARA, 500", "CENTRO", "13015000",
             "CAMPINAS", "SP"});
    Insercao(db, "KORVA_FIS.FILIAL",
             {"CODIGO_EMPRESA", "CODIGO_EMPRESA_FILIAL"})({demo::kFilial, demo::kEmpresa});
    Insercao permitida(db, "KORVA.EMPRESAS_PERMITIDAS", {"CODIGO_EMPRESA"});
    permitida({demo::kEmpresa});
    permitida({demo::kFilial});
    // Audit on (0), field-change log on.
    Insercao(
        db, "KORVA.CONFIG_KORVA",
        {"EMPRESA_PADRAO", "GERA_LOG_ALTERACAO", "ATIVA_LOG_AUDITORIA"})({demo::kEmpresa, "S", 0});
    // A read-only user, to see the windows without their write buttons.
    Insercao(db, "KORVA.PERMISSAO_USUARIO",
             {"USUARIO", "NO_INSERT", "NO_UPDATE", "NO_DELETE"})({"CONSULTA", 1, 1, 1});
}

void bancos(QSqlDatabase& db) {
    Insercao banco(db, "KORVA_FIN.BANCO",
                   {"CODIGO_BANCO", "NOME", "DIGITO", "RETORNO_COBRANCA_ELETRONICA",
                    "PREFIXO_RETORNO", "EXTENSAO_RETORNO", "OBSERVACAO_BOLETO"});
    const QString mensagem =
        "Referente à NF <numero nota>, pedido <numero pedido>, cliente <codigo cliente>."
        "<valor abatimento>";
    banco({237, "Bradesco", "2", "ex_importa_retorno_cobranca_bradesco", "CB", "RET", nulo()});
    banco({1, "do Brasil", "9", "ex_importa_retorno_cobranca_brasil", "IEDCBR", "RET", nulo()});
    banco({341, "Itaú", "7", "ex_importa_retorno_cobranca_itau_jan00", "CN", "RET", nulo()});
    banco({33, "Santander", "7", "ex_importa_retorno_cobranca_santander", "COB", "RET", nulo()});
    banco({104, "Caixa", "0", "ex_importa_retorno_cobranca_caixa", "CX", "RET", mensagem});
    banco({748, "Sicredi", "X", "ex_importa_retorno_cobranca_sicredi", "12345", "CRT", mensagem});
    banco({756, "Sicoob", "0", "ex_importa_retorno_cobranca_sicoob", "CBR", "RET", nulo()});

    Insercao agencia(db, "KORVA_FIN.AGENCIA",
                     {"SEQUENCIAL_AGENCIA", "CODIGO_BANCO", "CODIGO_AGENCIA", "DIGITO", "NOME"});
    agencia({1, 237, demo::kAgenciaBradesco, "3", "PAULISTA"});
    agencia({2, 1, 3064, "3", "AVENIDA PAULISTA"});
    agencia({3, 341, 57, "", "PAULISTA"});
    agencia({4, 33, 4321, "", "CONSOLAÇÃO"});
    agencia({5, 104, 123, "", "SÉ"});
    agencia({6, 748, 710, "", "COOPERATIVA CENTRO"});
    agencia({7, 756, 4327, "", "COOPERATIVA PAULISTA"});
    agencia({8, 237, 3381, "0", "CENTRO"});

    Insercao conta(db, "KORVA_FIN.CONTA_CORRENTE",
                   {"SEQUENCIAL_CONTA_CORRENTE", "CODIGO_EMPRESA", "SEQUENCIAL_AGENCIA",
                    "NUMERO_CONTA", "DIGITO", "NOME", "ATIVA", "CODIGO_EMPRESA_BANCO",
                    "IDENTIFICACAO_EMPRESA_COBRANCA", "CODIGO_CEDENTE", "POSTO_AGENCIA",
                    "TIPO_REMESSA", "LAYOUT_REMESSA", "LAYOUT_RETORNO", "PREFIXO_RETORNO",
                    "EXTENSAO_RETORNO", "VALIDA_PREFIXO_EXT_RETORNO", "RETORNO_DATA_BAIXA_TITULO"});
    // Bradesco's company identification: 0, wallet 009, agency 01234, account 0012345-5.
    conta({demo::kContaBradesco, demo::kEmpresa, 1, demo::kNumeroContaBradesco, "5",
           "BRADESCO COBRANÇA", "S", 4567890, "00090123400123455", nulo(), nulo(), "QM", 1, 1, "CB",
           "RET", 1, "C"});
    conta({2, demo::kFilial, 1, 54321, "7", "BRADESCO FILIAL CAMPINAS", "S", 4567891,
           "00090123400543217", nulo(), nulo(), "QM", 1, 1, "CB", "RET", 0, "M"});
    conta({kContaBrasil, demo::kEmpresa, 2, 11223, "2", "BANCO DO BRASIL COBRANÇA", "S", 1234567,
           "1234567", nulo(), nulo(), "QM", 1, 1, "IEDCBR", "RET", 0, "C"});
    // The account of the sample remittance: same company code as the main Bradesco account.
    conta({demo::kContaRemessaExemplo, demo::kEmpresa, 8, demo::kNumeroContaRemessaExemplo, "7",
           "BRADESCO COBRANÇA (REMESSA DE EXEMPLO)", "S", 4567890, "00090338100451207", nulo(),
           nulo(), "QM", 1, 1, "CB", "RET", 1, "C"});
    conta({4, demo::kEmpresa, 2, 99887, "0", "BANCO DO BRASIL MOVIMENTO", "S", nulo(), nulo(),
           nulo(), nulo(), "QM", 1, 1, nulo(), nulo(), 0, "M"});
    conta({5, demo::kEmpresa, 3, 23456, "9", "ITAÚ COBRANÇA", "S", nulo(), nulo(), nulo(), nulo(),
           "QM", 1, 1, "CN", "RET", 0, "M"});
    conta({6, demo::kEmpresa, 4, 13000456, "7", "SANTANDER COBRANÇA", "S", qlonglong(4321000123456),
           "4321000123456", 1234567, nulo(), "QM", 1, 1, "COB", "RET", 0, "M"});
    conta({7, demo::kEmpresa, 5, 3001, "4", "CAIXA COBRANÇA", "S", 654321, "654321", nulo(), nulo(),
           "QM", 1, 1, "CX", "RET", 0, "M"});
    conta({8, demo::kEmpresa, 6, 65432, "1", "SICREDI COBRANÇA", "S", nulo(), "12345", 12345, 2,
           "QM", 1, 1, "12345", "CRT", 0, "C"});
    conta({9, demo::kEmpresa, 7, 98765, "3", "SICOOB COBRANÇA", "S", nulo(), "123456", 123456,
           nulo(), "QM", 1, 1, "CBR", "RET", 0, "M"});
    conta({10, demo::kEmpresa, 1, 77777, "3", "BRADESCO (ENCERRADA)", "N", nulo(), nulo(), nulo(),
           nulo(), "QM", 1, 1, nulo(), nulo(), 0, "M"});
    // Accounts whose own importer name picks the return layout: Banco do Brasil and the FIDCS
    // EXODUS file on bank 1, Sicoob's own and the FEBRABAN CNAB 240 one on bank 756.
    Insercao contaImportador(
        db, "KORVA_FIN.CONTA_CORRENTE",
        {"SEQUENCIAL_CONTA_CORRENTE", "CODIGO_EMPRESA", "SEQUENCIAL_AGENCIA", "NUMERO_CONTA",
         "DIGITO", "NOME", "ATIVA", "VALIDA_PREFIXO_EXT_RETORNO", "RETORNO_COBRANCA_ELETRONICA"});
    contaImportador({41, demo::kEmpresa, 2, 22334, "5", "BANCO DO BRASIL RETORNO", "S", 0,
                     "ex_importa_retorno_cobranca_brasil"});
    contaImportador({42, demo::kEmpresa, 2, 33445, "6", "FIDCS EXODUS", "S", 0,
                     "ex_importa_retorno_cobranca_fidcs_exodus"});
    contaImportador({43, demo::kEmpresa, 7, 44556, "7", "SICOOB RETORNO", "S", 0,
                     "ex_importa_retorno_cobranca_sicoob"});
    contaImportador({44, demo::kEmpresa, 7, 55667, "8", "SICOOB CNAB 240", "S", 0,
                     "ex_importa_retorno_cobranca_cnab240"});

    // Liquidation settings: BB's wallet 17 settles into the movement account 4; Bradesco's
    // discounted wallet (8) writes off with type 7.
    Insercao retorno(
        db, "KORVA_FIN.CONTA_CORRENTE_RETORNO",
        {"ID_CONTA_CORRENTE_RETORNO", "SEQUENCIAL_CONTA_CORRENTE", "CARTEIRA_BANCO", "ID_CARTEIRA",
         "SEQUENCIAL_CONTA_LIQUIDACAO", "CODIGO_TIPO_BAIXA", "CODIGO_HISTORICO"});
    retorno({1, demo::kContaBradesco, nulo(), nulo(), nulo(), 1, 10});
    retorno({2, demo::kContaBradesco, nulo(), 8, nulo(), 7, 12});
    retorno({3, kContaBrasil, nulo(), nulo(), nulo(), 1, 10});
    retorno({4, kContaBrasil, 17, nulo(), 4, 1, 11});
    retorno({5, demo::kContaRemessaExemplo, nulo(), nulo(), nulo(), 1, 10});
}

// Accounts on the Banco do Brasil agency whose own importer name reaches each return layout
// of the smaller banks, for a return registered on bank 1 with the account's number.
void contasPequenosBancos(QSqlDatabase& db) {
    Insercao conta(
        db, "KORVA_FIN.CONTA_CORRENTE",
        {"SEQUENCIAL_CONTA_CORRENTE", "CODIGO_EMPRESA", "SEQUENCIAL_AGENCIA", "NUMERO_CONTA",
         "DIGITO", "NOME", "ATIVA", "VALIDA_PREFIXO_EXT_RETORNO", "RETORNO_COBRANCA_ELETRONICA"});
    const struct {
        const char* importador;
        const char* nome;
    } contas[] = {
        {"banestes", "RETORNO BANESTES"},
        {"industrial_brasil", "RETORNO INDUSTRIAL DO BRASIL"},
        {"paulista", "RETORNO PAULISTA"},
        {"rendimento", "RETORNO RENDIMENTO"},
        {"sofisa", "RETORNO SOFISA"},
        {"sofisa_v2", "RETORNO SOFISA VERSÃO 2"},
        {"prosper", "RETORNO PROSPER"},
        {"cruzeirodosul", "RETORNO CRUZEIRO DO SUL"},
        {"bic", "RETORNO BIC"},
        {"voiter", "RETORNO VOITER"},
        {"indusval", "RETORNO INDUSVAL"},
        {"rural", "RETORNO RURAL"},
    };
    // Keys 600.., numbers 60001..
    int k = 0;
    for (const auto& c : contas) {
        conta({600 + k, demo::kEmpresa, 2, 60001 + k, QString::number((k + 1) % 10), c.nome, "S",
               0, QString("ex_importa_retorno_cobranca_") + c.importador});
        ++k;
    }
}

// Itaú's pledge portfolio (UBS Pactual) and the older banks: bank rows naming their return
// importers, one agency, account, wallet and species each. Rural's remittance reads this
// bank row and the company's parameters.
void bancosItauLegados(QSqlDatabase& db) {
    Insercao banco(db, "KORVA_FIN.BANCO",
                   {"CODIGO_BANCO", "NOME", "DIGITO", "RETORNO_COBRANCA_ELETRONICA",
                    "PREFIXO_RETORNO", "EXTENSAO_RETORNO"});
    banco({208, "UBS Pactual", "1", "ex_importa_retorno_cobranca_ubspactual", "UBS", "RET"});
    banco({356, "Real", "5", nulo(), nulo(), nulo()});
    banco({453, "Rural", "0", "ex_importa_retorno_cobranca_rural", "RUR", "RET"});
    banco({409, "Unibanco", "0", "ex_importa_retorno_cobranca_unibanco", "UNI", "RET"});
    banco({745, "Citibank", "5", "ex_importa_retorno_cobranca_citibank", "CIT", "RET"});
    banco({399, "HSBC", "9", "ex_importa_retorno_cobranca_hsbc", "HSBC", "RET"});

    struct Conta {
        int id;
        int banco;
        int agencia;
        qint64 numero;
        const char* digito;
        const char* nome;
        const char* identificacao;
    };
    const Conta contas[] = {
        {201, 208, 1, 13579, "2", "UBS PACTUAL COBRANÇA", "00011357902"},
        {202, 356, 401, 123456, "7", "REAL COBRANÇA", "0401012345607"},
        {203, 453, 12, 86420, "3", "RURAL COBRANÇA", "00120008642030"},
        {204, 409, 350, 246810, "4", "UNIBANCO COBRANÇA", "03502468104"},
        {205, 745, 1, 1122334, "5", "CITIBANK COBRANÇA", "00011122334"},
        {206, 399, 57, 12345, "6", "HSBC COBRANÇA", "00571234506"},
    };
    Insercao agencia(db, "KORVA_FIN.AGENCIA",
                     {"SEQUENCIAL_AGENCIA", "CODIGO_BANCO", "CODIGO_AGENCIA", "DIGITO", "NOME"});
    Insercao conta(db, "KORVA_FIN.CONTA_CORRENTE",
                   {"SEQUENCIAL_CONTA_CORRENTE", "CODIGO_EMPRESA", "SEQUENCIAL_AGENCIA",
                    "NUMERO_CONTA", "DIGITO", "NOME", "ATIVA", "IDENTIFICACAO_EMPRESA_COBRANCA",
                    "VALIDA_PREFIXO_EXT_RETORNO", "RETORNO_COBRANCA_ELETRONICA"});
    Insercao carteira(db, "KORVA_FIN.CARTEIRA",
                      {"ID_CARTEIRA", "CODIGO_BANCO", "DESCRICAO", "CARTEIRA_REMESSA",
                       "CARTEIRA_IMPRESSAO", "TIPO_CARTEIRA", "IMPRIME_BOLETO", "TIPO_COBRANCA"});
    Insercao especie(db, "KORVA_FIN.ESPECIE_COBRANCA",
                     {"ID_ESPECIE_COBRANCA", "DESCRICAO", "CODIGO_BANCO", "ID_CARTEIRA",
                      "ESPECIE_BOLETO", "ACEITE_COBRANCA"});
    for (const Conta& c : contas) {
        agencia({c.id, c.banco, c.agencia, "", "CENTRO"});
        conta({c.id, demo::kEmpresa, c.id, c.numero, c.digito, c.nome, "S", c.identificacao, 0,
               nulo()});
        carteira({c.id, c.banco, "COBRANÇA SIMPLES", "1", "1", "D", 1, 0});
        especie({c.id, "DUPLICATA MERCANTIL", c.banco, c.id, "DM", "N"});
    }
    // Itaú's pledged receivables come back in the UBS Pactual file.
    conta({200, demo::kEmpresa, 3, 24680, "1", "ITAÚ CAUÇÃO (UBS PACTUAL)", "S", nulo(), 0,
           "ex_importa_retorno_cobranca_ubspactual"});
}

// Safra, Daycoval, Sofisa, Prosper and Cruzeiro do Sul, with accounts whose importer name
// picks the other returns of these families: Banespa on Santander's agency; ABC Brasil and
// the AutBank correspondent on Daycoval's, the bank that collects through a correspondent.
void bancosVersionados(QSqlDatabase& db) {
    Insercao banco(db, "KORVA_FIN.BANCO",
                   {"CODIGO_BANCO", "NOME", "DIGITO", "RETORNO_COBRANCA_ELETRONICA",
                    "PREFIXO_RETORNO", "EXTENSAO_RETORNO"});
    banco({422, "Safra", "7", "ex_importa_retorno_cobranca_safra", "SF", "RET"});
    banco({707, "Daycoval", "2", "ex_importa_retorno_cobranca_daycoval", "DY", "RET"});
    banco({637, "Sofisa", "6", "ex_importa_retorno_cobranca_sofisa", "SO", "RET"});
    banco({638, "Prosper", "4", "ex_importa_retorno_cobranca_prosper", "PR", "RET"});
    banco({229, "Cruzeiro do Sul", "1", "ex_importa_retorno_cobranca_cruzeirodosul", "CS", "RET"});

    Insercao agencia(db, "KORVA_FIN.AGENCIA",
                     {"SEQUENCIAL_AGENCIA", "CODIGO_BANCO", "CODIGO_AGENCIA", "DIGITO", "NOME"});
    agencia({500, 422, 1, "", "PAULISTA"});
    agencia({501, 707, 19, "", "PAULISTA"});
    agencia({502, 637, 1, "", "PAULISTA"});
    agencia({503, 638, 1, "", "CENTRO"});
    agencia({504, 229, 1, "", "CENTRO"});

    Insercao conta(db, "KORVA_FIN.CONTA_CORRENTE",
                   {"SEQUENCIAL_CONTA_CORRENTE", "CODIGO_EMPRESA", "SEQUENCIAL_AGENCIA",
                    "NUMERO_CONTA", "DIGITO", "NOME", "ATIVA", "IDENTIFICACAO_EMPRESA_COBRANCA",
                    "TIPO_REMESSA", "LAYOUT_REMESSA", "LAYOUT_RETORNO", "PREFIXO_RETORNO",
                    "EXTENSAO_RETORNO", "VALIDA_PREFIXO_EXT_RETORNO", "RETORNO_DATA_BAIXA_TITULO"});
    conta({500, demo::kEmpresa, 500, 422001, "5", "SAFRA COBRANÇA", "S", "00100000422001", "QM", 1,
           1, "SF", "RET", 0, "M"});
    conta({501, demo::kEmpresa, 501, 707001, "3", "DAYCOVAL COBRANÇA", "S",
           "00190000000707001000", "QM", 1, 1, "DY", "RET", 0, "M"});
    conta({502, demo::kEmpresa, 502, 637001, "8", "SOFISA COBRANÇA", "S", "00010000000637001000",
           "QM", 1, 1, "SO", "RET", 0, "M"});
    conta({503, demo::kEmpresa, 503, 638001, "1", "PROSPER COBRANÇA", "S", "000638001", "QM", 1, 1,
           "PR", "RET", 0, "M"});
    conta({504, demo::kEmpresa, 504, 229001, "2", "CRUZEIRO DO SUL COBRANÇA", "S", "000229001",
           "QM", 1, 1, "CS", "RET", 0, "M"});

    Insercao contaImportador(
        db, "KORVA_FIN.CONTA_CORRENTE",
        {"SEQUENCIAL_CONTA_CORRENTE", "CODIGO_EMPRESA", "SEQUENCIAL_AGENCIA", "NUMERO_CONTA",
         "DIGITO", "NOME", "ATIVA", "VALIDA_PREFIXO_EXT_RETORNO", "RETORNO_COBRANCA_ELETRONICA"});
    contaImportador({505, demo::kEmpresa, 4, 13000789, "4", "BANESPA RETORNO", "S", 0,
                     "ex_importa_retorno_cobranca_banespa"});
    contaImportador({506, demo::kEmpresa, 500, 422002, "3", "SAFRA RETORNO V1", "S", 0,
                     "ex_importa_retorno_cobranca_safrav1"});
    contaImportador({507, demo::kEmpresa, 501, 707002, "1", "DAYCOVAL RETORNO 10/2018", "S", 0,
                     "ex_importa_retorno_cobranca_daycoval_102018"});
    contaImportador({508, demo::kEmpresa, 501, 707003, "0", "ABC BRASIL RETORNO", "S", 0,
                     "ex_importa_retorno_cobranca_abc_brasil"});
    contaImportador({509, demo::kEmpresa, 501, 707004, "9", "CORRESPONDENTE AUTBANK", "S", 0,
                     "ex_importa_retorno_cobranca_correspondente_autbank"});

    Insercao carteira(
        db, "KORVA_FIN.CARTEIRA",
        {"ID_CARTEIRA", "CODIGO_BANCO", "DESCRICAO", "CARTEIRA_REMESSA", "CARTEIRA_IMPRESSAO",
         "VARIACAO", "TIPO_CARTEIRA", "IMPRIME_BOLETO", "TIPO_COBRANCA", "DIAS_PROTESTO"});
    Insercao especie(db, "KORVA_FIN.ESPECIE_COBRANCA",
                     {"ID_ESPECIE_COBRANCA", "DESCRICAO", "CODIGO_BANCO", "ID_CARTEIRA",
                      "ESPECIE_BOLETO", "ACEITE_COBRANCA"});
    const struct {
        int id;
        int banco;
        const char* carteira;
    } carteiras[] = {{500, 422, "1"}, {501, 707, "1"}, {502, 637, "1"}, {503, 638, "09"},
                     {504, 229, "09"}};
    for (const auto& c : carteiras) {
        carteira({c.id, c.banco, "COBRANÇA SIMPLES", c.carteira, c.carteira, nulo(), "D", 1, 0, 0});
        especie({c.id, "DUPLICATA MERCANTIL", c.banco, c.id, "DM", "N"});
    }
}

// Funds, factoring companies and small banks on Bradesco's file and their own: a bank row
// for each bank of its own (whose importer name is its default), and on banks shared with
// others an account whose importer name picks the layout. Keys from 100 to 199.
void demoFamiliaBradesco(QSqlDatabase& db) {
    Insercao banco(db, "KORVA_FIN.BANCO",
                   {"CODIGO_BANCO", "NOME", "DIGITO", "RETORNO_COBRANCA_ELETRONICA",
                    "PREFIXO_RETORNO", "EXTENSAO_RETORNO"});
    struct Banco {
        int codigo;
        const char* nome;
        const char* importador;  // null: no return of its own
        const char* prefixo;
        bool bancoDeOutro = false;  // the bank row is Voiter's, the bank's present name
    };
    const Banco bancos[] = {
        {655, "Votorantim", "ex_importa_retorno_cobranca_votorantim", "VT"},
        {320, "BIC", "ex_importa_retorno_cobranca_bic", "BIC"},
        {107, "Bocom BBM", "ex_importa_retorno_cobranca_bocombbm", "BBM"},
        {653, "Indusval", "ex_importa_retorno_cobranca_indusval", "IND", true},
        {630, "Intercap", nullptr, "ITC"},
        {329, "QI SCD", "ex_importa_retorno_cobranca_qi_quata", "QI"},
        {457, "UY3", "ex_importa_retorno_cobranca_uy3", "UY3"},
        {94, "Finaxis", "ex_importa_retorno_cobranca_finaxis", "FNX"},
        {348, "Sifra/Opinião", "ex_importa_retorno_cobranca_sifra_opiniao", "SFR"},
    };
    Insercao agencia(db, "KORVA_FIN.AGENCIA",
                     {"SEQUENCIAL_AGENCIA", "CODIGO_BANCO", "CODIGO_AGENCIA", "DIGITO", "NOME"});
    Insercao conta(db, "KORVA_FIN.CONTA_CORRENTE",
                   {"SEQUENCIAL_CONTA_CORRENTE", "CODIGO_EMPRESA", "SEQUENCIAL_AGENCIA",
                    "NUMERO_CONTA", "DIGITO", "NOME", "ATIVA", "CODIGO_EMPRESA_BANCO",
                    "IDENTIFICACAO_EMPRESA_COBRANCA", "TIPO_REMESSA", "LAYOUT_REMESSA",
                    "LAYOUT_RETORNO", "VALIDA_PREFIXO_EXT_RETORNO", "RETORNO_COBRANCA_ELETRONICA"});
    Insercao carteira(db, "KORVA_FIN.CARTEIRA",
                      {"ID_CARTEIRA", "CODIGO_BANCO", "DESCRICAO", "CARTEIRA_REMESSA",
                       "CARTEIRA_IMPRESSAO", "TIPO_CARTEIRA", "IMPRIME_BOLETO", "TIPO_COBRANCA",
                       "DIAS_PROTESTO"});
    Insercao especie(db, "KORVA_FIN.ESPECIE_COBRANCA",
                     {"ID_ESPECIE_COBRANCA", "DESCRICAO", "CODIGO_BANCO", "ID_CARTEIRA",
                      "ESPECIE_BOLETO", "ACEITE_COBRANCA"});
    int chave = 100;
    for (const Banco& b : bancos) {
        if (!b.bancoDeOutro)
            banco({b.codigo, b.nome, "0", b.importador ? QVariant(b.importador) : nulo(),
                   b.prefixo, "RET"});
        agencia({chave, b.codigo, 1000 + chave, "0", QString("%1 CENTRO").arg(b.nome).toUpper()});
        conta({chave, demo::kEmpresa, chave, 700000 + chave, "1",
               QString("%1 COBRANÇA").arg(b.nome).toUpper(), "S", 4567890, "4567890", "QM", 1, 1,
               0, b.bancoDeOutro ? QVariant(b.importador) : nulo()});
        carteira({chave, b.codigo, "COBRANÇA SIMPLES", "09", "09", "D", 1, 0, 0});
        especie({chave, "DUPLICATA MERCANTIL", b.codigo, chave, "DM", "N"});
        ++chave;
    }

    // Funds and factoring companies that read Bradesco's (237) or Itaú's (341) file: an
    // agency of their own on that bank, an account per importer.
    agencia({120, 237, 4100, "0", "FUNDOS E FACTORING"});
    agencia({121, 341, 4200, "0", "FACTORING KOBOLD"});
    struct ContaImportador {
        int agencia;
        const char* nome;
        const char* importador;
    };
    const ContaImportador contas[] = {
        {120, "ATHENA", "ex_importa_retorno_cobranca_athena"},
        {120, "SUL INVEST", "ex_importa_retorno_cobranca_sulinvest"},
        {120, "VALE CRED", "ex_importa_retorno_cobranca_vale_cred"},
        {120, "RED FACTORING", "ex_importa_retorno_RedFactoring"},
        {120, "FACTORING NA", "ex_importa_retorno_cobranca_factoring_na"},
        {120, "TRENDBANK", "ex_importa_retorno_cobranca_trend_bank"},
        {120, "CREDIT PARTNERS", "ex_importa_retorno_cobranca_creditpartners"},
        {121, "FACTORING KOBOLD", "ex_importa_retorno_cobranca_kobold"},
    };
    chave = 120;
    for (const ContaImportador& c : contas) {
        conta({chave, demo::kEmpresa, c.agencia, 800000 + chave, "1", c.nome, "S", 4567890,
               "4567890", "QM", 1, 1, 0, c.importador});
        ++chave;
    }
}

void carteiras(QSqlDatabase& db) {
    Insercao carteira(
        db, "KORVA_FIN.CARTEIRA",
        {"ID_CARTEIRA", "CODIGO_BANCO", "DESCRICAO", "CARTEIRA_REMESSA", "CARTEIRA_IMPRESSAO",
         "VARIACAO", "TIPO_CARTEIRA", "IMPRIME_BOLETO", "TIPO_COBRANCA", "DIAS_PROTESTO"});
    carteira({1, 237, "COBRANÇA SIMPLES 09", "09", "09", nulo(), "D", 1, 0, 0});
    carteira({2, 1, "COBRANÇA SIMPLES 17", "17", "17", "019", "D", 1, 0, 0});
    carteira({3, 341, "COBRANÇA 109", "109", "109", nulo(), "D", 1, 0, 5});
    carteira({4, 33, "COBRANÇA SIMPLES 101", "101", "101", nulo(), "D", 1, 0, 0});
    carteira({5, 104, "REGISTRADA EMISSÃO BENEFICIÁRIO", "14", "14", nulo(), "D", 1, 0, 0});
    carteira({6, 748, "COBRANÇA SIMPLES", "1", "1", nulo(), "D", 1, 0, 0});
    carteira({7, 756, "COBRANÇA SIMPLES", "1", "1", nulo(), "D", 1, 0, 0});
    carteira({8, 237, "COBRANÇA DESCONTADA 09", "09", "09", nulo(), "D", 1, 2, 0});

    Insercao especie(db, "KORVA_FIN.ESPECIE_COBRANCA",
                     {"ID_ESPECIE_COBRANCA", "DESCRICAO", "CODIGO_BANCO", "ID_CARTEIRA",
                      "ESPECIE_BOLETO", "ACEITE_COBRANCA"});
    const int bancoDaCarteira[] = {237, 1, 341, 33, 104, 748, 756, 237};
    for (int i = 1; i <= 8; ++i)
        especie({i, i == 8 ? "DUPLICATA MERCANTIL DESCONTADA" : "DUPLICATA MERCANTIL",
                 bancoDaCarteira[i - 1], i, "DM", "N"});
}

// Ledger instructions and each bank's codes for them.
void instrucoes(QSqlDatabase& db) {
    struct Instrucao {
        int codigo;
        const char* descricao;
        int geraRemessa;
        int liquida;
        const char* complemento;
        const char* plugBoleto;
    };
    const Instrucao lista[] = {
        {1, "ENTRADA DE TÍTULO", 1, 0, nullptr, nullptr},
        {2, "PEDIDO DE BAIXA", 1, 0, nullptr, nullptr},
        {4, "CONCESSÃO DE ABATIMENTO", 1, 0, "N", nullptr},
        {5, "CANCELAMENTO DE ABATIMENTO", 1, 0, nullptr, nullptr},
        {6, "ALTERAÇÃO DE VENCIMENTO", 1, 0, "D", nullptr},
        {9, "PEDIDO DE PROTESTO", 1, 0, nullptr, nullptr},
        {20, "ENTRADA CONFIRMADA", 0, 0, nullptr, "2"},
        {21, "ENTRADA REJEITADA", 0, 0, nullptr, "3"},
        {22, "LIQUIDAÇÃO NORMAL", 0, 1, nullptr, "6"},
        {23, "BAIXA AUTOMÁTICA", 0, 0, nullptr, "9"},
        {24, "BAIXA CONFORME INSTRUÇÃO", 0, 0, nullptr, "10"},
        {25, "LIQUIDAÇÃO EM CARTÓRIO", 0, 1, nullptr, "15"},
        {26, "TÍTULO PAGO EM CHEQUE - VINCULADO", 0, 0, nullptr, nullptr},
        {27, "LIQUIDAÇÃO APÓS BAIXA OU TÍTULO NÃO REGISTRADO", 0, 1, nullptr, "17"},
        {28, "DÉBITO DE TARIFAS/CUSTAS", 0, 0, nullptr, "28"},
        {29, "ABATIMENTO CONCEDIDO", 0, 0, nullptr, "12"},
        {30, "VENCIMENTO ALTERADO", 0, 0, "D", "14"},
        {31, "INSTRUÇÃO REJEITADA", 0, 0, nullptr, nullptr},
        {32, "BAIXA REJEITADA", 0, 0, nullptr, nullptr},
        {33, "ALTERAÇÃO DE DADOS REJEITADA", 0, 0, nullptr, nullptr},
        {34, "CONFIRMAÇÃO DE PEDIDO DE PROTESTO", 0, 0, nullptr, nullptr},
    };
    Insercao instrucao(db, "KORVA_FIN.INSTRUCAO_COBRANCA",
                       {"CODIGO_INSTRUCAO_COBRANCA", "DESCRICAO", "GERA_REMESSA", "LIQUIDA_TITULO",
                        "TIPO_COMPLEMENTO", "OCORRENCIA_PLUGBOLETO"});
    auto texto = [](const char* s) { return s ? QVariant(QString::fromUtf8(s)) : QVariant(); };
    for (const auto& i : lista)
        instrucao({i.codigo, QString::fromUtf8(i.descricao), i.geraRemessa, i.liquida,
                   texto(i.complemento), texto(i.plugBoleto)});

    // bank, then pairs (bank's occurrence code, ledger instruction) of what returns report.
    struct Mapa {
        int banco;
        std::vector<std::pair<int, int>> ocorrencias;
    };
    const Mapa retornos[] = {
        {237,
         {{2, 20},
          {3, 21},
          {6, 22},
          {9, 23},
          {10, 24},
          {12, 29},
          {14, 30},
          {15, 25},
          {16, 26},
          {17, 27},
          {19, 34},
          {24, 21},
          {27, 32},
          {28, 28},
          {30, 33},
          {32, 31}}},
        {1,
         {{2, 20},
          {3, 21},
          {5, 22},
          {6, 22},
          {7, 22},
          {8, 22},
          {9, 23},
          {10, 24},
          {12, 29},
          {14, 30},
          {15, 25},
          {28, 28}}},
        {341,
         {{2, 20},
          {3, 21},
          {6, 22},
          {8, 25},
          {9, 23},
          {10, 24},
          {12, 29},
          {14, 30},
          {15, 32},
          {16, 31},
          {17, 33},
          {28, 28}}},
        {33,
         {{2, 20},
          {3, 21},
          {6, 22},
          {7, 22},
          {8, 22},
          {9, 23},
          {10, 24},
          {12, 29},
          {14, 30},
          {17, 25}}},
        {104, {{1, 20}, {2, 24}, {3, 29}, {5, 30}, {21, 22}, {22, 25}, {23, 23}, {99, 21}}},
        {748,
         {{2, 20},
          {3, 21},
          {6, 22},
          {9, 23},
          {10, 24},
          {12, 29},
          {14, 30},
          {15, 25},
          {17, 27},
          {24, 21},
          {27, 32},
          {28, 28},
          {30, 33}}},
        {756, {{2, 20}, {3, 21}, {5, 22}, {6, 22}, {9, 23}, {10, 24}, {14, 30}, {15, 25}}},
    };
    Insercao banco(db, "KORVA_FIN.INSTRUCAO_BANCO",
                   {"ID_INSTRUCAO_BANCO", "CODIGO_BANCO", "CODIGO_INSTRUCAO",
                    "CODIGO_INSTRUCAO_COBRANCA", "RETORNA_TIT_CARTEIRA_COBRANCA"});
    int id = 0;
    for (const auto& m : retornos) {
        // What is sent: the same codes at every bank of the demo.
        for (const int codigo : {1, 2, 4, 5, 6, 9}) banco({++id, m.banco, codigo, codigo, 0});
        for (const auto& [ocorrencia, instrucao] : m.ocorrencias)
            banco({++id, m.banco, ocorrencia, instrucao, instrucao == 24 ? 1 : 0});
    }

    Insercao tipo(db, "KORVA_FIN.TIPO_BAIXA", {"CODIGO_TIPO_BAIXA", "DESCRICAO", "TIPO"});
    tipo({1, "LIQUIDAÇÃO POR COBRANÇA BANCÁRIA", "B"});
    tipo({7, "BAIXA DE TÍTULO DESCONTADO", "N"});
    tipo({8, "BAIXA DE TÍTULO NEGOCIADO COM FACTORING", "N"});
}

void parametros(QSqlDatabase& db, const QString& pastaArquivos) {
    Insercao parametro(
        db, "KORVA_FIN.PARAMETROS",
        {"ID_PARAMETRO", "CODIGO_EMPRESA", "DIRETORIO_RETORNO", "BANCO_PADRAO",
         "TIPO_DESCONTO_COBRANCA", "TIPO_ACRESCIMO_COBRANCA", "INSTRUCAO_ABATIMENTO_COBRANCA",
         "TIPO_BAIXA_DESCONTO_DUPLICATA", "CONTA_ACRESCIMO1", "CONTA_DESCONTO1",
         "CODIGO_TIPO_BAIXA", "CODIGO_HISTORICO", "CODIGO_ESPECIE_MOVIMENTO"});
    const QString pasta = QDir(pastaArquivos).absolutePath();
    parametro({1, demo::kEmpresa, pasta, 237, "D", "A", 4, 7, 3101, 4101, 1, 10, "REC"});
    parametro({2, demo::kFilial, pasta, 237, "D", "A", 4, 7, 3101, 4101, 1, 10, "REC"});

    Insercao(db, "KORVA_FIN.FACTORING", {"CODIGO_FACTORING", "RAZAO_SOCIAL", "CNPJ"})(
        {1, "ALFA FOMENTO MERCANTIL LTDA", soDigitos(cnpj("334455660001"))});
    Insercao(db, "KORVA_FIN.DESCONTO_DUPLICATA_FACTORING",
             {"ID_DESCONTO_DUPLICATA_FACTORING", "ID_PARAMETRO", "CODIGO_FACTORING", "TIPO_BAIXA"})(
        {1, 1, 1, 8});
    Insercao bordero(
        db, "KORVA_FIN.BORDERO",
        {"SEQUENCIAL_BORDERO", "CODIGO_EMPRESA", "DATA", "CODIGO_FACTORING", "CODIGO_BANCO"});
    bordero({1, demo::kEmpresa, QDate(2025, 11, 20), 1, nulo()});
    bordero({2, demo::kEmpresa, QDate(2025, 11, 20), nulo(), 237});
}

void clientes(QSqlDatabase& db) {
    const char* const empresas[] = {"COMERCIAL ALVORADA LTDA",
                                    "DISTRIBUIDORA BOA VISTA LTDA",
                                    "PADARIA SÃO JOÃO LTDA",
                                    "MERCADO CENTRAL EIRELI",
                                    "AUTO PEÇAS IPIRANGA LTDA",
                                    "FERRAGENS PARANÁ LTDA",
                                    "CONFECÇÕES MARIA BONITA LTDA",
                                    "FARMÁCIA SAÚDE E VIDA LTDA",
                                    "MATERIAIS DE CONSTRUÇÃO RIO BRANCO LTDA",
                                    "TRANSPORTADORA CAMINHO DO SUL LTDA",
                                    "PAPELARIA ESTRELA LTDA",
                                    "SUPERMERCADO FAMÍLIA LTDA",
                                    "ÓTICA VISÃO CLARA LTDA",
                                    "RESTAURANTE SABOR MINEIRO LTDA",
                                    "LIVRARIA LETRAS LTDA",
                                    "ELETRÔNICA CIRCUITO LTDA",
                                    "MADEIREIRA SERRA AZUL LTDA",
                                    "AÇOUGUE BOI NA BRASA LTDA",
                                    "METALÚRGICA AÇO FORTE S.A.",
                                    "CALÇADOS PASSO CERTO LTDA",
                                    "HORTIFRUTI VERDE VALE LTDA",
                                    "PET SHOP AMIGO FIEL LTDA",
                                    "GRÁFICA IMPRESSÃO RÁPIDA LTDA",
                                    "VIDRAÇARIA CRISTAL LTDA",
                                    "TINTAS ARCO-ÍRIS LTDA",
                                    "COOPERATIVA AGRÍCOLA VALE DO RIO",
                                    "CLÍNICA BEM ESTAR LTDA",
                                    "ACADEMIA CORPO SÃO LTDA",
                                    "ESCOLA PEQUENO PRÍNCIPE LTDA",
                                    "HOTEL RECANTO DAS ÁGUAS LTDA"};
    const char* const pessoas[] = {
        "JOÃO DA SILVA",          "MARIA APARECIDA SOUZA",     "JOSÉ CARLOS PEREIRA",
        "ANA PAULA OLIVEIRA",     "FRANCISCO DAS CHAGAS LIMA", "ANTÔNIO MARCOS COSTA",
        "LUCIANA FERREIRA ALVES", "PEDRO HENRIQUE RIBEIRO",    "FERNANDA GOMES MARTINS",
        "CARLOS EDUARDO ROCHA"};
    struct Cidade {
        const char* nome;
        const char* uf;
        const char* cep;
        const char* ddd;
    };
    const Cidade cidades[] = {
        {"SÃO PAULO", "SP", "01", "11"},      {"CAMPINAS", "SP", "13", "19"},
        {"RIO DE JANEIRO", "RJ", "20", "21"}, {"BELO HORIZONTE", "MG", "30", "31"},
        {"CURITIBA", "PR", "80", "41"},       {"PORTO ALEGRE", "RS", "90", "51"},
        {"SALVADOR", "BA", "40", "71"},       {"RECIFE", "PE", "50", "81"},
        {"GOIÂNIA", "GO", "74", "62"},        {"FLORIANÓPOLIS", "SC", "88", "48"}};
    const char* const ruas[] = {"RUA DAS FLORES", "AV. BRASIL", "RUA XV DE NOVEMBRO",
                                "RUA SETE DE SETEMBRO", "AV. GETÚLIO VARGAS"};

    Insercao cliente(db, "KORVA_FIN.CLIENTE",
                     {"CODIGO_CLIENTE", "RAZAO_SOCIAL", "NOME_FANTAZIA", "TIPO_INSCRICAO",
                      "CPF_CNPJ", "ENDERECO", "BAIRRO", "CEP", "CIDADE", "UF", "FONE", "EMAIL"});
    for (int i = 1; i <= 40; ++i) {
        const bool pessoa = i > 30;
        const QString nome = QString::fromUtf8(pessoa ? pessoas[i - 31] : empresas[i - 1]);
        const Cidade& c = cidades[i % 10];
        const QString documento = pessoa ? cpf(QString::number(100000000 + i * 7654321 % 899999999))
                                         : cnpj(QString::number(10000000 + i * 135791) + "0001");
        const QString fantasia = pessoa ? nome : nome.section(' ', 0, 1);
        cliente({i, nome, fantasia, pessoa ? "01" : "02", documento,
                 QString("%1, %2").arg(QString::fromUtf8(ruas[i % 5])).arg(100 + i * 17), "CENTRO",
                 QString("%1%2-%3").arg(c.cep).arg(100 + i, 3, 10, QChar('0')).arg("000"),
                 QString::fromUtf8(c.nome), c.uf,
                 QString("(%1) 3%2").arg(c.ddd).arg(1000000 + i * 4321, 7, 10, QChar('0')),
                 QString("financeiro%1@exemplo.com.br").arg(i)});
    }
}

// Titles ----------------------------------------------------------------------------

struct Titulo {
    int chave = 0;
    int empresa = demo::kEmpresa;
    int banco = 0;
    int conta = 0;
    int especie = 0;
    QString numeroBanco;  // as stored; "." while the bank gave none
    int documento = 0;
    int parcela = 0;
    QDate emissao;
    QDate vencimento;
    qint64 valor = 0;  // cents
    int cliente = 0;
    int bordero = 0;
    QDate baixa;

    QString numeroTitulo() const {
        return QString("%1-%2").arg(documento, 6, 10, QChar('0')).arg(parcela);
    }
};

QString zeros(qint64 n, int largura) {
    return QString("%1").arg(n, largura, 10, QChar('0'));
}

std::vector<Titulo> geraTitulos() {
    std::vector<Titulo> lista;
    for (int i = 1; i <= demo::kTitulosAbertos + 5; ++i) {
        Titulo t;
        t.chave = i;
        t.documento = 1000 + (i + 2) / 3;
        t.parcela = (i - 1) % 3 + 1;
        t.emissao = QDate(2025, 11, 3).addDays(t.documento % 25);
        t.vencimento = t.emissao.addDays(30 * t.parcela);
        t.valor = 5000 + static_cast<qint64>(i) * 104729 % 495000;
        t.cliente = t.documento % 40 + 1;
        if (i <= 80 || i > demo::kTitulosAbertos) {
            t.banco = 237, t.conta = demo::kContaBradesco, t.especie = 1;
            // The bank has not given numbers to the first two titles yet.
            t.numeroBanco = i <= 2 ? "." : QString::number(1000 + i);
        } else if (i <= 90) {
            t.empresa = demo::kFilial;
            t.banco = 237, t.conta = 2, t.especie = 1;
            t.numeroBanco = QString::number(5000 + i);
        } else if (i <= 130) {
            // Agreement of 7 digits followed by a 10-digit sequence.
            t.banco = 1, t.conta = kContaBrasil, t.especie = 2;
            t.numeroBanco = "1234567" + zeros(i, 10);
        } else if (i <= 170) {
            t.banco = 341, t.conta = 5, t.especie = 3;
            t.numeroBanco = QString::number(10000000 + i);
        } else if (i <= 200) {
            t.banco = 33, t.conta = 6, t.especie = 4;
            t.numeroBanco = QString::number(1000000 + i);
        } else if (i <= 230) {
            t.banco = 104, t.conta = 7, t.especie = 5;
            t.numeroBanco = QString::number(i);
        } else if (i <= 260) {
            // Year 25, generator byte 2, sequence.
            t.banco = 748, t.conta = 8, t.especie = 6;
            t.numeroBanco = "252" + zeros(i, 5);
        } else if (i <= 290) {
            t.banco = 756, t.conta = 9, t.especie = 7;
            t.numeroBanco = QString::number(i);
        } else {
            // Discounted with the bank (borderô 2) or sold to the factoring company (1).
            t.banco = 237, t.conta = demo::kContaBradesco, t.especie = 8;
            t.numeroBanco = QString::number(9000 + i);
            t.bordero = i <= 295 ? 2 : 1;
        }
        if (i > demo::kTitulosAbertos) t.baixa = QDate(2025, 12, 5);
        lista.push_back(t);
    }
    return lista;
}

void titulos(QSqlDatabase& db, const std::vector<Titulo>& lista) {
    Insercao nota(
        db, "KORVA_MAT.NOTA_SAIDA",
        {"SEQUENCIAL_NOTA_SAIDA", "CODIGO_EMPRESA", "NOTA_SAIDA", "SERIE", "DATA_EMISSAO"});
    Insercao pedido(db, "korva_ven.PEDIDO",
                    {"SEQUENCIAL_PEDIDO", "CODIGO_EMPRESA", "NUMERO_PEDIDO", "DATA_PEDIDO"});
    Insercao titulo(db, "KORVA_FIN.TITULO_RECEBER",
                    {"SEQUENCIAL_TITULO_RECEBER",
                     "CODIGO_EMPRESA",
                     "CODIGO_EMPRESA_LOCAL",
                     "CODIGO_CLIENTE",
                     "CODIGO_REPRESENTANTE",
                     "NUMERO_TITULO",
                     "PARCELA",
                     "DATA_EMISSAO",
                     "DATA_VENCIMENTO_ORIGINAL",
                     "DATA_VENCIMENTO",
                     "VALOR",
                     "VALOR_ABATIMENTO",
                     "VALOR_MORA_DIARIA",
                     "PORCENTAGEM_MORA_DIARIA",
                     "PORCENTAGEM_MULTA",
                     "DESCONTO",
                     "DATA_DESCONTO",
                     "ID_ESPECIE_COBRANCA",
                     "CODIGO_BANCO",
                     "SEQUENCIAL_CONTA_CORRENTE",
                     "NUMERO_TITULO_BANCO",
                     "SEQUENCIAL_BORDERO",
                     "DATA_BAIXA"});
    Insercao relacao(db, "KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER",
                     {"ID_RELACIONAMENTO_TITULO_RECEBER", "SEQUENCIAL_TITULO_RECEBER",
                      "SEQUENCIAL_NOTA_SAIDA", "SEQUENCIAL_PEDIDO"});
    Insercao movimento(db, "KORVA_FIN.MOVIMENTO_BANCARIO",
                       {"SEQUENCIAL_MOVIMENTO_BANCARIO", "ORIGEM", "CODIGO_HISTORICO", "VALOR",
                        "SEQUENCIAL_CONTA_CORRENTE", "DATA", "DOCUMENTO",
                        "CODIGO_ESPECIE_MOVIMENTO", "CODIGO_EMPRESA"});
    Insercao recebimento(db, "KORVA_FIN.RECEBIMENTO_TITULO",
                         {"ID_RECEBIMENTO_TITULO", "SEQUENCIAL_TITULO_RECEBER",
                          "SEQUENCIAL_MOVIMENTO_BANCARIO", "CODIGO_TIPO_BAIXA", "DATA",
                          "VALOR_BRUTO", "VALOR_LIQUIDO", "ACRESCIMO1", "DESCONTO1", "USUARIO"});

    int ultimoDocumento = 0;
    int recebimentos = 0;
    auto recebe = [&](const Titulo& t, qint64 valor, const QDate& data) {
        ++recebimentos;
        movimento({recebimentos, "R", 10, reais(valor), t.conta, data, t.numeroTitulo(), "REC",
                   t.empresa});
        recebimento({recebimentos, t.chave, recebimentos, 1, data, reais(valor), reais(valor),
                     reais(0), reais(0), "KORVA"});
    };
    for (const Titulo& t : lista) {
        if (t.documento != ultimoDocumento) {
            ultimoDocumento = t.documento;
            nota({t.documento, t.empresa, 4000 + t.documento, "1", t.emissao});
            pedido({t.documento, t.empresa, 70000 + t.documento, t.emissao.addDays(-2)});
        }
        const bool comDesconto = t.chave % 10 == 0;
        // Title 12 carries a rebate granted by the company.
        titulo({t.chave,
                t.empresa,
                t.empresa,
                t.cliente,
                t.chave % 5 + 1,
                t.numeroTitulo(),
                zeros(t.parcela, 2),
                t.emissao,
                t.vencimento,
                t.vencimento,
                reais(t.valor),
                reais(t.chave == 12 ? 1000 : 0),
                reais((t.valor * 333 + 500000) / 1000000),
                "0.0333",
                "2.0000",
                comDesconto ? QVariant("2.0000") : nulo(),
                comDesconto ? QVariant(t.vencimento.addDays(-5)) : nulo(),
                t.especie,
                t.banco,
                t.conta,
                t.numeroBanco,
                t.bordero ? QVariant(t.bordero) : nulo(),
                t.baixa.isValid() ? QVariant(t.baixa) : nulo()});
        relacao({t.chave, t.chave, t.documento, t.documento});
        if (t.baixa.isValid()) recebe(t, t.valor, t.baixa);
        // Title 11 was paid in part.
        if (t.chave == 11) recebe(t, t.valor * 2 / 5, QDate(2025, 12, 1));
    }
    avancaSequencia(db, "KORVA_FIN", "SQ_MOVIMENTO_BANCARIO", recebimentos);
    avancaSequencia(db, "KORVA_FIN", "SQ_RECEB_TITULO", recebimentos);

    Insercao boleto(db, "KORVA_FIN.TITULO_RECEBER_BOLETO",
                    {"ID_TITULO_RECEBER_BOLETO", "SEQUENCIAL_TITULO_RECEBER", "DATA_CRIACAO",
                     "MENSAGEM_COMPLETA", "LINHA_INSTRUCAO_1", "LINHA_INSTRUCAO_2"});
    boleto({1, 231, QDateTime(QDate(2025, 11, 10), QTime(9, 30)),
            "Não receber após 30 dias do vencimento.\r\nMulta de 2% após o vencimento.",
            "Não receber após 30 dias do vencimento.", "Multa de 2% após o vencimento."});
    boleto({2, 232, QDateTime(QDate(2025, 11, 10), QTime(9, 31)), "Cobrar juros de 0,033% ao dia.",
            "Cobrar juros de 0,033% ao dia.", nulo()});
}

// The titles schema/demo/titulos.csv sends to Bradesco, open in the ledger under the keys its
// control numbers carry, with that file's customers, numbers, values and dates.
void titulosRemessaExemplo(QSqlDatabase& db) {
    struct Exemplo {
        const char* numero;
        const char* nosso;  // as sent, without the check digit; null: the bank numbers it
        QDate emissao;
        QDate vencimento;
        qint64 valor;  // cents
        qint64 mora;
        qint64 abatimento;
        const char* cliente;
        const char* documento;
        const char* cidade;
        const char* cep;
    };
    const Exemplo exemplos[] = {
        {"1001-01", "9000001001", QDate(2025, 6, 2), QDate(2025, 7, 2), 125000, 42, 0,
         "Comércio de Peças São João Ltda", "12345678000195", "São Paulo", "01310100"},
        {"1001-02", "9000001002", QDate(2025, 6, 2), QDate(2025, 8, 2), 125000, 42, 0,
         "Comércio de Peças São João Ltda", "12345678000195", "São Paulo", "01310100"},
        {"1002-01", nullptr, QDate(2025, 6, 3), QDate(2025, 7, 3), 89990, 30, 0,
         "José Antônio D'Ávila", "52998224725", "Santana de Parnaíba", "06501001"},
        {"1003-01", "9000001003", QDate(2025, 6, 3), QDate(2025, 7, 18), 432150, 144, 0,
         "Indústria Química Ômega S/A", "11222333000181", "Jundiaí", "13212000"},
        {"1004-01", "9000001004", QDate(2025, 6, 4), QDate(2025, 7, 4), 56000, 19, 0,
         "Açougue e Mercearia Três Irmãos", "33444555000150", "Campinas", "13015010"},
        {"1005-01", nullptr, QDate(2025, 6, 4), QDate(2025, 7, 20), 1500000, 500, 0,
         "Distribuidora Guaraná & Cia", "44555666000119", "Sumaré", "13181900"},
        {"0987-03", "9000000987", QDate(2025, 5, 1), QDate(2025, 7, 1), 78000, 26, 500,
         "Padaria Pão Quente Ltda ME", "55666777000164", "Ribeirão Preto", "14010020"},
        {"0950-01", "9000000950", QDate(2025, 4, 15), QDate(2025, 5, 15), 210000, 70, 0,
         "Construtora Horizonte Ltda", "66777888000108", "São Paulo", "01310200"},
        {"0961-02", "9000000961", QDate(2025, 4, 20), QDate(2025, 7, 30), 33000, 11, 0,
         "Maria da Conceição Gonçalves", "11144477735", "São José dos Campos", "12210000"},
        {"1006-01", "9000001006", QDate(2025, 6, 5), QDate(2025, 7, 5), 99900, 33, 0,
         "Farmácia Saúde & Vida Ltda", "77888999000197", "Campinas", "13015002"},
    };
    Insercao cliente(db, "KORVA_FIN.CLIENTE",
                     {"CODIGO_CLIENTE", "RAZAO_SOCIAL", "NOME_FANTAZIA", "TIPO_INSCRICAO",
                      "CPF_CNPJ", "CIDADE", "UF", "CEP"});
    Insercao titulo(db, "KORVA_FIN.TITULO_RECEBER",
                    {"SEQUENCIAL_TITULO_RECEBER", "CODIGO_EMPRESA", "CODIGO_EMPRESA_LOCAL",
                     "CODIGO_CLIENTE", "NUMERO_TITULO", "PARCELA", "DATA_EMISSAO",
                     "DATA_VENCIMENTO_ORIGINAL", "DATA_VENCIMENTO", "VALOR", "VALOR_ABATIMENTO",
                     "VALOR_MORA_DIARIA", "PORCENTAGEM_MORA_DIARIA", "PORCENTAGEM_MULTA",
                     "ID_ESPECIE_COBRANCA", "CODIGO_BANCO", "SEQUENCIAL_CONTA_CORRENTE",
                     "NUMERO_TITULO_BANCO"});
    // The file's customer codes 100 .. 109 follow its rows.
    int i = 0;
    for (const Exemplo& e : exemplos) {
        const int codigoCliente = 100 + i;
        const QString documento = QString::fromLatin1(e.documento);
        const QString nome = QString::fromUtf8(e.cliente).toUpper();
        cliente({codigoCliente, nome, nome.section(' ', 0, 1), documento.size() == 11 ? "01" : "02",
                 documento, QString::fromUtf8(e.cidade).toUpper(), "SP", e.cep});
        titulo({demo::kPrimeiroTituloRemessaExemplo + i, demo::kEmpresa, demo::kEmpresa,
                codigoCliente, e.numero, QString(e.numero).section('-', 1), e.emissao,
                e.vencimento, e.vencimento, reais(e.valor), reais(e.abatimento), reais(e.mora),
                "0.0333", "2.0000", 1, 237, demo::kContaRemessaExemplo,
                e.nosso ? QString::fromLatin1(e.nosso) : QString(".")});
        ++i;
    }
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

void escreveRetornoBradesco(const QString& pasta, const std::vector<Titulo>& lista) {
    const QDate arquivo(2025, 12, 15);
    const QDate credito(2025, 12, 16);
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
                            t.numeroTitulo(), t.vencimento, t.valor, o.tarifa, o.desconto, o.pago,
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

// Fibra and the banks whose layouts are told from it, with accounts that pick the Fibra
// return versions and the HSBC, Citibank and Unibanco returns.
void demoFamiliaFibra(QSqlDatabase& db) {
    Insercao banco(db, "KORVA_FIN.BANCO",
                   {"CODIGO_BANCO", "NOME", "DIGITO", "RETORNO_COBRANCA_ELETRONICA",
                    "PREFIXO_RETORNO", "EXTENSAO_RETORNO"});
    banco({224, "Fibra", "2", "ex_importa_retorno_cobranca_fibra", "FB", "RET"});
    banco({643, "Pine S/A", "0", "ex_importa_retorno_cobranca_pine", "PN", "RET"});
    banco({4, "do Nordeste", "3", "ex_importa_retorno_cobranca_banconordeste", "BN", "RET"});
    banco({604, "Industrial do Brasil", "1", "ex_importa_retorno_cobranca_industrial_brasil",
           "BI", "RET"});
    banco({633, "Rendimento", "8", "ex_importa_retorno_cobranca_rendimento", "RD", "RET"});
    banco({653, "Voiter", "0", "ex_importa_retorno_cobranca_voiter", "VT", "RET"});
    banco({246, "ABC Brasil", "1", "ex_importa_retorno_cobranca_abc_brasil", "ABC", "RET"});

    Insercao agencia(db, "KORVA_FIN.AGENCIA",
                     {"SEQUENCIAL_AGENCIA", "CODIGO_BANCO", "CODIGO_AGENCIA", "DIGITO", "NOME"});
    agencia({400, 224, 1, "", "FIBRA SÃO PAULO"});
    agencia({401, 643, 1, "", "PINE SÃO PAULO"});
    agencia({402, 4, 25, "", "NORDESTE FORTALEZA"});
    agencia({403, 604, 1, "", "INDUSTRIAL SÃO PAULO"});
    agencia({404, 633, 1, "", "RENDIMENTO SÃO PAULO"});
    agencia({405, 653, 1, "", "VOITER SÃO PAULO"});
    agencia({406, 246, 1, "", "ABC BRASIL SÃO PAULO"});
    agencia({407, 237, 4070, "1", "PAULISTA (RETORNOS ANTIGOS)"});

    Insercao conta(db, "KORVA_FIN.CONTA_CORRENTE",
                   {"SEQUENCIAL_CONTA_CORRENTE", "CODIGO_EMPRESA", "SEQUENCIAL_AGENCIA",
                    "NUMERO_CONTA", "DIGITO", "NOME", "ATIVA", "IDENTIFICACAO_EMPRESA_COBRANCA",
                    "VALIDA_PREFIXO_EXT_RETORNO", "RETORNO_COBRANCA_ELETRONICA"});
    conta({400, demo::kEmpresa, 400, 224001, "1", "FIBRA COBRANÇA", "S", "000012345678", 0,
           nulo()});
    conta({401, demo::kEmpresa, 400, 224003, "3", "FIBRA COBRANÇA V3", "S",
           "00000000000012345678", 0, "ex_importa_retorno_cobranca_fibrav3"});
    conta({402, demo::kEmpresa, 400, 224004, "4", "FIBRA COBRANÇA V4", "S",
           "00000000000087654321", 0, "ex_importa_retorno_cobranca_fibrav4"});
    conta({403, demo::kEmpresa, 401, 643001, "1", "PINE COBRANÇA", "S", "12345678", 0, nulo()});
    conta({404, demo::kEmpresa, 402, 4001, "1", "NORDESTE COBRANÇA", "S", "12345678901234", 0,
           nulo()});
    conta({405, demo::kEmpresa, 403, 604001, "1", "INDUSTRIAL COBRANÇA", "S", nulo(), 0, nulo()});
    conta({406, demo::kEmpresa, 404, 633001, "1", "RENDIMENTO COBRANÇA", "S", nulo(), 0, nulo()});
    conta({407, demo::kEmpresa, 405, 653001, "1", "VOITER COBRANÇA", "S", nulo(), 0, nulo()});
    conta({408, demo::kEmpresa, 406, 246001, "1", "ABC BRASIL COBRANÇA", "S", nulo(), 0, nulo()});
    conta({409, demo::kEmpresa, 407, 399001, "1", "HSBC RETORNO", "S", nulo(), 0,
           "ex_importa_retorno_cobranca_hsbc"});
    conta({410, demo::kEmpresa, 407, 745001, "1", "CITIBANK RETORNO", "S", nulo(), 0,
           "ex_importa_retorno_cobranca_citibank"});
    conta({411, demo::kEmpresa, 407, 409001, "1", "UNIBANCO RETORNO", "S", nulo(), 0,
           "ex_importa_retorno_cobranca_unibanco"});
}

}  // namespace

// Banestes and Banco Paulista, with an account, wallet and species each; a Caixa account
// whose returns the second Caixa importer reads.
void demoFamiliaMensagens(QSqlDatabase& db) {
    Insercao banco(db, "KORVA_FIN.BANCO",
                   {"CODIGO_BANCO", "NOME", "DIGITO", "RETORNO_COBRANCA_ELETRONICA",
                    "PREFIXO_RETORNO", "EXTENSAO_RETORNO", "OBSERVACAO_BOLETO"});
    banco({21, "Banestes", "3", "ex_importa_retorno_cobranca_banestes", "BNT", "RET", nulo()});
    banco({611, "Paulista", "1", "ex_importa_retorno_cobranca_paulista", "BPA", "RET", nulo()});

    Insercao agencia(db, "KORVA_FIN.AGENCIA",
                     {"SEQUENCIAL_AGENCIA", "CODIGO_BANCO", "CODIGO_AGENCIA", "DIGITO", "NOME"});
    agencia({300, 21, 101, "", "VITÓRIA CENTRO"});
    agencia({301, 611, 1, "", "PAULISTA"});

    Insercao conta(db, "KORVA_FIN.CONTA_CORRENTE",
                   {"SEQUENCIAL_CONTA_CORRENTE", "CODIGO_EMPRESA", "SEQUENCIAL_AGENCIA",
                    "NUMERO_CONTA", "DIGITO", "NOME", "ATIVA", "CODIGO_EMPRESA_BANCO",
                    "IDENTIFICACAO_EMPRESA_COBRANCA", "CODIGO_CEDENTE", "POSTO_AGENCIA",
                    "TIPO_REMESSA", "LAYOUT_REMESSA", "LAYOUT_RETORNO", "PREFIXO_RETORNO",
                    "EXTENSAO_RETORNO", "VALIDA_PREFIXO_EXT_RETORNO", "RETORNO_DATA_BAIXA_TITULO"});
    conta({300, demo::kEmpresa, 300, 1234567, "8", "BANESTES COBRANÇA", "S", qlonglong(12345678901),
           "12345678901", nulo(), nulo(), "QM", 1, 1, "BNT", "RET", 0, "M"});
    conta({301, demo::kEmpresa, 301, 76543, "2", "PAULISTA COBRANÇA", "S", 7654321, "7654321",
           nulo(), nulo(), "QM", 1, 1, "BPA", "RET", 0, "M"});
    Insercao contaImportador(
        db, "KORVA_FIN.CONTA_CORRENTE",
        {"SEQUENCIAL_CONTA_CORRENTE", "CODIGO_EMPRESA", "SEQUENCIAL_AGENCIA", "NUMERO_CONTA",
         "DIGITO", "NOME", "ATIVA", "VALIDA_PREFIXO_EXT_RETORNO", "RETORNO_COBRANCA_ELETRONICA"});
    contaImportador({302, demo::kEmpresa, 5, 3002, "5", "CAIXA COBRANÇA (CÓDIGO DE 7)", "S", 0,
                     "ex_importa_retorno_cobranca_caixav2"});

    Insercao carteira(
        db, "KORVA_FIN.CARTEIRA",
        {"ID_CARTEIRA", "CODIGO_BANCO", "DESCRICAO", "CARTEIRA_REMESSA", "CARTEIRA_IMPRESSAO",
         "VARIACAO", "TIPO_CARTEIRA", "IMPRIME_BOLETO", "TIPO_COBRANCA", "DIAS_PROTESTO"});
    carteira({300, 21, "COBRANÇA SIMPLES", "1", "1", nulo(), "D", 1, 0, 0});
    carteira({301, 611, "COBRANÇA SIMPLES 09", "9", "09", nulo(), "D", 1, 0, 0});
    Insercao especie(db, "KORVA_FIN.ESPECIE_COBRANCA",
                     {"ID_ESPECIE_COBRANCA", "DESCRICAO", "CODIGO_BANCO", "ID_CARTEIRA",
                      "ESPECIE_BOLETO", "ACEITE_COBRANCA"});
    especie({300, "DUPLICATA MERCANTIL", 21, 300, "DM", "N"});
    especie({301, "DUPLICATA MERCANTIL", 611, 301, "DM", "N"});
}

// An account whose returns go through the billing web service (remittance type 'PM'):
// the file is uploaded, its outcome fetched back ("cobranca retorno enviar / consultar").
// The service's movement codes are mapped in instrucoes() (OCORRENCIA_PLUGBOLETO).
void demoServicoCobranca(QSqlDatabase& db) {
    Insercao agencia(db, "KORVA_FIN.AGENCIA",
                     {"SEQUENCIAL_AGENCIA", "CODIGO_BANCO", "CODIGO_AGENCIA", "DIGITO", "NOME"});
    Insercao conta(db, "KORVA_FIN.CONTA_CORRENTE",
                   {"SEQUENCIAL_CONTA_CORRENTE", "CODIGO_EMPRESA", "SEQUENCIAL_AGENCIA",
                    "NUMERO_CONTA", "DIGITO", "NOME", "ATIVA", "CODIGO_EMPRESA_BANCO",
                    "IDENTIFICACAO_EMPRESA_COBRANCA", "TIPO_REMESSA", "LAYOUT_REMESSA",
                    "LAYOUT_RETORNO", "VALIDA_PREFIXO_EXT_RETORNO"});
    agencia({700, 237, 7000, "0", "BRADESCO SERVIÇO DE COBRANÇA"});
    conta({700, demo::kEmpresa, 700, 770700, "7", "BRADESCO COBRANÇA PELO SERVIÇO", "S", 4567890,
           "4567890", "PM", 1, 1, 0});
}

void carregaDemo(QSqlDatabase& db, const QString& pastaArquivos) {
    const std::vector<Titulo> lista = geraTitulos();
    if (!db.transaction()) throw ErroBanco(db.lastError().text());
    try {
        empresas(db);
        bancos(db);
        contasPequenosBancos(db);
        demoFamiliaFibra(db);
        bancosVersionados(db);
        demoFamiliaBradesco(db);
        bancosItauLegados(db);
        carteiras(db);
        instrucoes(db);
        parametros(db, pastaArquivos);
        clientes(db);
        titulos(db, lista);
        titulosRemessaExemplo(db);
        demoFamiliaMensagens(db);
        demoServicoCobranca(db);
        if (!db.commit()) throw ErroBanco(db.lastError().text());
    } catch (...) {
        db.rollback();
        throw;
    }
    escreveRetornoBradesco(pastaArquivos, lista);
    escreveRetornoAcompanhamento(pastaArquivos);
}

}  // namespace cobranca::esquema
