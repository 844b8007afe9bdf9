// The remittance request as a host builds it and hands it, by reference, to a generator:
//   auto gera = reinterpret_cast<cobranca::FnGeraRemessa>(
//       dlsym(biblioteca, "ex_gera_remessa_cobranca_bradesco"));
//   gera(pedido);
// Header-only on purpose: nothing here needs a symbol of the library. A generator reads the
// request and moves the cursors of its datasets; it changes nothing else but `avisos`.
#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <cmath>
#include <functional>
#include <utility>

namespace cobranca {

// A dataset: column names, rows of values in column order, a cursor. Values are read as the
// library needs them (text, number, integer); a row shorter than the column list reads null in
// the missing cells. Column names are matched ignoring case.
// The rows are either held in `linhas`, or pulled one at a time from `fonte` (a host reading a
// large file): then only the first row and the current one are kept, and a walk that goes back
// past the current row has the source start over (`reinicia`) instead of holding every row.
struct TabelaMemoria {
    QStringList colunas;
    QList<QVariantList> linhas;
    qsizetype atual = 0;  // the current row; the row count once past the last
    // The query's parameters as the host opened it (CODIGO_BANCO of the correspondent-bank
    // layouts); empty for a dataset that is no query.
    QVariantMap parametros;
    // The next row, in column order, into its argument; false after the last row.
    std::function<bool(QVariantList&)> fonte;
    // Back to before the first row, so that `fonte` gives it again.
    std::function<void()> reinicia;

    void primeira() {
        atual = 0;
        if (fonte && lidas_ == 0 && !esgotada_) puxa();
    }
    void proxima() {
        if (!fonte) {
            if (atual < linhas.size()) ++atual;
            return;
        }
        if (fim()) return;
        ++atual;
        if (atual < lidas_) {  // behind the source: it reads from the top again
            if (reinicia) reinicia();
            lidas_ = 0;
            esgotada_ = false;
        }
        while (lidas_ <= atual && !esgotada_) puxa();
    }
    bool fim() const {
        if (!fonte) return atual >= linhas.size();
        return atual == 0 ? !temPrimeira_ : atual >= lidas_;
    }
    // The row count; -1 for a source not yet read to its end.
    qsizetype quantidade() const {
        if (!fonte) return linhas.size();
        return esgotada_ ? lidas_ : -1;
    }
    // The current row; null past the last.
    const QVariantList* linhaAtual() const {
        if (!fonte) return atual < linhas.size() ? &linhas[atual] : nullptr;
        if (atual == 0) return temPrimeira_ ? &primeira_ : nullptr;
        return atual == lidas_ - 1 ? &corrente_ : nullptr;
    }
    // The first row, wherever the cursor is; null for an empty dataset (or a source not yet
    // opened by primeira()).
    const QVariantList* primeiraLinha() const {
        if (!fonte) return linhas.isEmpty() ? nullptr : &linhas.first();
        return temPrimeira_ ? &primeira_ : nullptr;
    }

    qsizetype indiceColuna(const QString& nome) const {
        for (qsizetype i = 0; i < colunas.size(); ++i)
            if (colunas[i].compare(nome, Qt::CaseInsensitive) == 0) return i;
        return -1;
    }

    // Appends a row given by column name; a name not yet known becomes a new column.
    void acrescenta(const QVariantMap& valores) {
        QVariantList linha(colunas.size());
        for (auto it = valores.cbegin(); it != valores.cend(); ++it) {
            qsizetype i = indiceColuna(it.key());
            if (i < 0) {
                colunas.append(it.key());
                linha.append(QVariant());
                i = colunas.size() - 1;
            }
            linha[i] = it.value();
        }
        linhas.append(linha);
    }

    // What the cursor keeps of a source; not to be set by hand.
    QVariantList primeira_;
    QVariantList corrente_;
    qsizetype lidas_ = 0;  // rows taken from the source since it last started over
    bool temPrimeira_ = false;
    bool esgotada_ = false;

  private:
    void puxa() {
        if (!fonte(corrente_)) {
            esgotada_ = true;
            return;
        }
        if (lidas_ == 0 && !temPrimeira_) {
            primeira_ = corrente_;
            temPrimeira_ = true;
        }
        ++lidas_;
    }
};

// A dataset with parameters, opened by the generator after it sets them (Q_BradescoRegistro7
// with CNPJ). The host either supplies `consulta`, called with the parameters at each
// abre(), or fills `tabela`, whose rows are then filtered on the columns named like the
// parameters (compared as text). The result is in `dados`.
struct TabelaParametrizada {
    QVariantMap parametros;
    std::function<TabelaMemoria(const QVariantMap&)> consulta;
    TabelaMemoria tabela;
    TabelaMemoria dados;

    void fecha() { dados = TabelaMemoria{}; }
    void abre() {
        if (consulta) {
            dados = consulta(parametros);
        } else {
            dados = TabelaMemoria{};
            dados.colunas = tabela.colunas;
            for (const QVariantList& linha : tabela.linhas) {
                bool confere = true;
                for (auto it = parametros.cbegin(); confere && it != parametros.cend(); ++it) {
                    const qsizetype i = tabela.indiceColuna(it.key());
                    confere =
                        i >= 0 && i < linha.size() && linha[i].toString() == it.value().toString();
                }
                if (confere) dados.linhas.append(linha);
            }
        }
        dados.primeira();
    }
};

// The layout choice of the host's remittance window; generators read ItemIndex.
struct SeletorLayout {
    int ItemIndex = 1;
    QStringList Items{"CNAB240 Febraban", "CNAB 400", "CNAB 444", "CNAB240 Autbank"};
};

// The host's remittance window, as far as the generators see it.
struct TF_ArquivoRemessaDetalhe {
    // One row per instruction, ordered by SEQUENCIAL_LINHA; file-level values on every row.
    TabelaMemoria qryRemessaCNAB400;
    SeletorLayout rgLayout;
    // Full path of the file to write; an existing file is replaced.
    QString NomeArquivo;
    // Legacy Real and Itaú layouts.
    TabelaMemoria Q_ArquivoReal;
    TabelaMemoria Q_ArquivoItau;
    // Drawer-guarantor address by CPF/CNPJ: parameter CNPJ; columns endereco, cep, cidade, uf.
    TabelaParametrizada Q_BradescoRegistro7;
    // RAZAO_SOCIAL and CODIGO_BANCO, for the Rural layout.
    TabelaMemoria Q_Parametros;
    TabelaMemoria Q_Banco;
    // Told now and then how many rows are written, out of how many (-1 while a dataset read
    // from a source is not yet at its end); may stay empty.
    std::function<void(qsizetype feitos, qsizetype total)> progresso;
    // Set by a host with nobody to click: a remittance refused for a row (a value that does not
    // belong in its column, a bank's rule), or for a written file whose records break their
    // layout, is told here instead of in an error box (the file is left empty all the same):
    // the reason, and the written file's findings, one text each.
    std::function<void(const QString& motivo, const QStringList& achados)> recusada;
    // What the check of the written file found that does not stop the bank from reading it.
    QStringList avisos;
};

// The titles dataset (qryRemessaCNAB400), column by column: what each holds and the width of
// the field it feeds. A generator pads and cuts what it is given, so the library checks each
// value against this table as the generator reads it, the width widened to the widest field
// of any layout that writes the column.
enum class TipoColunaTitulo {
    Texto,         // free text; cut to its field like any name
    Digitos,       // a code of digits (agency, CEP, instruction); never longer than its field
    Centavos,      // an amount in cents (a rate in hundredths), digits only, no comma
    Inteiro,       // a number the generator reads (a flag, the record kind); blank reads zero
    Decimal,       // a number with decimals (a percentage such as 0,5); blank reads zero
    DataDDMMAA,    // a real date in six digits
    DataDDMMAAAA,  // a real date in eight digits
    // Six digits DDMMAA, or eight year first (AAAAMMDD) for a bank whose header takes those.
    DataDDMMAAouAAAAMMDD,
};

struct ColunaTitulo {
    const char* nome;
    TipoColunaTitulo tipo;
    int largura;           // of the field it feeds (0: read, never written as it is)
    bool podeFicarVazia;   // blank allowed; for a date also all zeros (no date)
    // How its digits are read, told to whoever fills it wrong; null: the kind's own words.
    const char* forma = nullptr;
};

// A percentage in digits with two implied decimals.
inline constexpr const char kFormaPorcentagem[] = "dígitos com duas casas implícitas, 0010 para 0,10 %";

// clang-format off
inline constexpr ColunaTitulo kColunasTitulo[] = {
    {"SEQUENCIAL_LINHA",              TipoColunaTitulo::Digitos,     6, false},
    {"TOTAL_LINHAS",                  TipoColunaTitulo::Digitos,     6, false},
    {"CODIGO_EMPRESA_BANCO",          TipoColunaTitulo::Digitos,    20, false},
    {"NOME_EMPRESA",                  TipoColunaTitulo::Texto,      30, true},
    {"DATA_REMESSA",                  TipoColunaTitulo::DataDDMMAAouAAAAMMDD, 6, false},
    {"NUMERO_REMESSA",                TipoColunaTitulo::Digitos,     7, false},
    {"CARTEIRA_IMPRESSAO",            TipoColunaTitulo::Digitos,     4, false},
    {"PREFIXO_AGENCIA",               TipoColunaTitulo::Digitos,     5, false},
    {"CONTA_CORRENTE",                TipoColunaTitulo::Digitos,     7, false},
    {"DIGITO_CONTA_CORRENTE",         TipoColunaTitulo::Texto,       1, true},
    {"SEU_NUMERO",                    TipoColunaTitulo::Texto,      25, true},
    {"CODIGO_INSTRUCAO_COBRANCA",     TipoColunaTitulo::Digitos,     2, false},
    {"NUMERO_TITULO",                 TipoColunaTitulo::Texto,      10, true},
    {"NOSSO_NUMERO",                  TipoColunaTitulo::Texto,      12, true},
    {"IMPRIME_BOLETO",                TipoColunaTitulo::Inteiro,     0, true},
    {"DATA_EMISSAO",                  TipoColunaTitulo::DataDDMMAA,  6, false},
    {"DATA_VENCIMENTO",               TipoColunaTitulo::DataDDMMAA,  6, false},
    {"VALOR",                         TipoColunaTitulo::Centavos,   13, false},
    {"ESPECIE_BOLETO",                TipoColunaTitulo::Texto,       2, true},
    {"ACEITE_COBRANCA",               TipoColunaTitulo::Texto,       1, true},
    {"INSTRUCAO_1",                   TipoColunaTitulo::Digitos,     2, false},
    {"INSTRUCAO_2",                   TipoColunaTitulo::Digitos,     2, false},
    {"VALOR_MORA_DIARIA",             TipoColunaTitulo::Centavos,   13, false},
    {"PORCENTAGEM_MULTA_CHAR",        TipoColunaTitulo::Centavos,    4, true},  // blank: no fine
    {"DATA_DESCONTO",                 TipoColunaTitulo::DataDDMMAA,  6, true},
    {"VALOR_DESCONTO",                TipoColunaTitulo::Centavos,   13, false},
    {"VALOR_ABATIMENTO",              TipoColunaTitulo::Centavos,   13, false},
    {"POSSUE_APENAS_INST_ABATIMENTO", TipoColunaTitulo::Inteiro,     0, true},
    {"TIPO_COBRANCA",                 TipoColunaTitulo::Inteiro,     0, true},
    {"TIPO_INSCRICAO_CLIENTE",        TipoColunaTitulo::Digitos,     2, false},
    {"CPF_CNPJ_CLIENTE",              TipoColunaTitulo::Digitos,    14, false},
    {"RAZAO_SOCIAL_CLIENTE",          TipoColunaTitulo::Texto,      40, true},
    {"ENDERECO_CLIENTE",              TipoColunaTitulo::Texto,      25, true},
    {"CIDADE_CLIENTE",                TipoColunaTitulo::Texto,      13, true},
    {"UF_CLIENTE",                    TipoColunaTitulo::Texto,       2, true},
    {"CEP_CLIENTE",                   TipoColunaTitulo::Digitos,     8, false},
    {"IMPRIME_SACADOR_AVALISTA",      TipoColunaTitulo::Inteiro,     0, true},
    {"SACADOR_AVALISTA",              TipoColunaTitulo::Texto,      60, true},
    {"LAYOUT_REMESSA",                TipoColunaTitulo::Inteiro,     0, true},
    {"CHAVE_ACESSO_NFE",              TipoColunaTitulo::Digitos,    44, true},
    // Company, account and bank of the CNAB 240 and the Banco do Brasil and Sicoob layouts.
    {"CODIGO_BANCO_REMESSA",          TipoColunaTitulo::Digitos,     3, true},
    {"NOME_BANCO_REMESSA",            TipoColunaTitulo::Texto,      30, true},
    {"VERSAO_LEIAUTE_ARQUIVO",        TipoColunaTitulo::Digitos,     3, true},
    {"VERSAO_LEIAUTE_LOTE",           TipoColunaTitulo::Digitos,     3, true},
    {"DENSIDADE_GRAVACAO",            TipoColunaTitulo::Digitos,     5, true},
    {"TIPO_INSCRICAO_EMPRESA",        TipoColunaTitulo::Digitos,     2, false},
    {"INSCRICAO_EMPRESA",             TipoColunaTitulo::Digitos,    14, false},
    {"IDENTIFICACAO_EMPRESA_COBRANCA", TipoColunaTitulo::Texto,     20, true},
    {"DIGITO_AGENCIA",                TipoColunaTitulo::Texto,       1, true},
    {"CODIGO_CEDENTE",                TipoColunaTitulo::Digitos,     8, true},
    {"DIGITO_CEDENTE",                TipoColunaTitulo::Texto,       1, true},
    {"TIPO_CNPJ_REMESSA",             TipoColunaTitulo::Texto,       1, true},
    {"TIPO_INSCRICAO_SACADOR3",       TipoColunaTitulo::Digitos,     2, true},
    {"INSCRICAO_EMPRESA_SACADOR",     TipoColunaTitulo::Digitos,    14, true},
    {"DATA_REMESSA_240",              TipoColunaTitulo::DataDDMMAAAA, 8, false},
    {"DATA_HORA_REMESSA_240",         TipoColunaTitulo::Digitos,    14, false},
    {"DIAS_RECEB_APOS_VENCIMENTO",    TipoColunaTitulo::Digitos,     3, true},
    // Title, wallet and payer.
    {"DATA_EMISSAO_240",              TipoColunaTitulo::DataDDMMAAAA, 8, false},
    {"DATA_VENCIMENTO_240",           TipoColunaTitulo::DataDDMMAAAA, 8, false},
    {"DATA_DESCONTO_240",             TipoColunaTitulo::DataDDMMAAAA, 8, true},
    {"VARIACAO_CARTEIRA",             TipoColunaTitulo::Digitos,     3, true},
    {"DIAS_PROTESTO",                 TipoColunaTitulo::Digitos,     2, true},
    {"MOEDA",                         TipoColunaTitulo::Digitos,     2, true},
    {"OBSERVACAO",                    TipoColunaTitulo::Texto,      40, true},
    {"BAIRRO_CLIENTE",                TipoColunaTitulo::Texto,      15, true},
    {"TIPO_INSCRICAO_SAC_AVAL_240",   TipoColunaTitulo::Digitos,     2, true},
    {"CPF_CNPJ_AVALISTA",             TipoColunaTitulo::Digitos,    14, true},
    {"BANCO_CORRESPONDENTE",          TipoColunaTitulo::Digitos,     3, true},
    {"NOSSO_NUMERO_BCOCORRESPONDENTE", TipoColunaTitulo::Texto,     20, true},
    // Interest and fine.
    {"PORCENTAGEM_MORA_DIARIA",       TipoColunaTitulo::Centavos,   13, true, kFormaPorcentagem},
    {"PORCENTAGEM_MORA_MES",          TipoColunaTitulo::Centavos,   15, true, kFormaPorcentagem},
    {"PORCENTAGEM_MULTA",             TipoColunaTitulo::Decimal,     0, true},
    {"PORCENTAGEM_MULTA_2C",          TipoColunaTitulo::Centavos,   15, true},
    {"DATA_MULTA",                    TipoColunaTitulo::DataDDMMAA,  6, true},
    {"DATA_MULTA_240",                TipoColunaTitulo::DataDDMMAAAA, 8, true},
    // Lot totals per collection type: counts and sums in cents.
    {"QTDE_COBRANCA_SIMPLES",         TipoColunaTitulo::Digitos,     6, true},
    {"VALOR_COBRANCA_SIMPLES",        TipoColunaTitulo::Centavos,   17, true},
    {"QTDE_COBRANCA_VINCULADA",       TipoColunaTitulo::Digitos,     6, true},
    {"VALOR_COBRANCA_VINCULADA",      TipoColunaTitulo::Centavos,   17, true},
    {"QTDE_COBRANCA_CAUCIONADA",      TipoColunaTitulo::Digitos,     6, true},
    {"VALOR_COBRANCA_CAUCIONADA",     TipoColunaTitulo::Centavos,   17, true},
    {"QTDE_COBRANCA_DESCONTADA",      TipoColunaTitulo::Digitos,     6, true},
    {"VALOR_COBRANCA_DESCONTADA",     TipoColunaTitulo::Centavos,   17, true},
    // Correspondent banks, the sender's branch, the guarantor's address and the invoice.
    {"CODIGO_BANCO",                  TipoColunaTitulo::Digitos,     3, true},
    {"PARAMETRO_CODIGO_BANCO",        TipoColunaTitulo::Digitos,     3, true},
    {"NOSSO_NUMERO_BRADESCO",         TipoColunaTitulo::Texto,      13, true},
    {"CARTEIRA_REMESSA",              TipoColunaTitulo::Digitos,     3, true},
    {"TIPO_CARTEIRA",                 TipoColunaTitulo::Texto,       1, true},
    {"PORCENTAGEM_MULTA_4C",          TipoColunaTitulo::Centavos,   13, true},
    {"TIPO_INSCRICAO_SACADOR",        TipoColunaTitulo::Digitos,     2, true},
    {"TIPO_INSCRICAO_SACADOR2",       TipoColunaTitulo::Digitos,     2, true},
    {"TIPO_INSCRICAO_AGENCIA",        TipoColunaTitulo::Digitos,     2, true},
    {"INSCRICAO_AGENCIA",             TipoColunaTitulo::Digitos,    14, true},
    {"NOME_BANCO",                    TipoColunaTitulo::Texto,      30, true},
    {"LOGRADOURO_SACADOR",            TipoColunaTitulo::Texto,      45, true},
    {"BAIRRO_SACADOR",                TipoColunaTitulo::Texto,      12, true},
    {"CEP_SACADOR",                   TipoColunaTitulo::Digitos,     8, true},
    {"CIDADE_SACADOR",                TipoColunaTitulo::Texto,      20, true},
    {"ESTADO_SACADOR",                TipoColunaTitulo::Texto,       2, true},
    {"NOTA_SAIDA",                    TipoColunaTitulo::Texto,      15, true},
    {"VALOR_TOTAL_NOTA_FORMATADO",    TipoColunaTitulo::Centavos,   13, true},
    {"DATA_EMISSAO_NOTA",             TipoColunaTitulo::DataDDMMAAAA, 8, true},
    // Caixa, Sicredi, Banestes and Paulista: the title's key (its boleto message), collection
    // and protest flags, fine value, the customer's code.
    {"CHAVE",                         TipoColunaTitulo::Inteiro,     0, true},
    {"COBRANCA_REGISTRADA",           TipoColunaTitulo::Inteiro,     0, true},
    {"PROTESTAR",                     TipoColunaTitulo::Inteiro,     0, true},
    {"VALOR_MULTA_FORMATADO",         TipoColunaTitulo::Centavos,   10, true},
    {"DIAS_DEVOLUCAO",                TipoColunaTitulo::Digitos,     2, true},
    {"DATA_MORA",                     TipoColunaTitulo::DataDDMMAA,  6, true},
    {"CODIGO_CEDENTE_FORMATADO",      TipoColunaTitulo::Texto,       5, true},
    {"DATA_INSTRUCAO",                TipoColunaTitulo::Digitos,     8, true},
    // The customer's key, any length: each layout takes the digits its bank reads (the
    // second Sicredi layout its last five).
    {"CODIGO_CLIENTE",                TipoColunaTitulo::Digitos,    18, true},
    {"SEQUENCIAL_TITULO_RECEBER",     TipoColunaTitulo::Inteiro,     0, true},
    // The parent company of the Itaú 444 header; the bank names of the correspondent layout.
    {"NOME_EMPRESA_MAE",              TipoColunaTitulo::Texto,      30, true},
    {"DESC_BANCO",                    TipoColunaTitulo::Texto,      18, true},
    {"DESC_BANCO_CORRESPONDENTE",     TipoColunaTitulo::Texto,      18, true},
    // Santander, Safra, Daycoval, Sofisa, Prosper and Cruzeiro do Sul.
    {"VALOR_MULTA",                   TipoColunaTitulo::Decimal,     0, true},
    {"VALOR_TOTAL_TITULOS",           TipoColunaTitulo::Decimal,     0, true},
    {"QTD_TITULOS",                   TipoColunaTitulo::Digitos,     8, true},
    {"VALOR_MORA_DIARIA_S_FORMATO",   TipoColunaTitulo::Decimal,     0, true},
    {"VALOR_MULTA_DIARIA",            TipoColunaTitulo::Decimal,     0, true},
    {"USO_BANCO_COBRANCA",            TipoColunaTitulo::Texto,      24, true},
    {"SACADOR_AVALISTA_PREENCHIDO",   TipoColunaTitulo::Texto,      30, true},
    {"NUMERO_TITULO_BANCO",           TipoColunaTitulo::Texto,      13, true},
    {"TIPO_INSCRICAO_SAC_AVALISTA637", TipoColunaTitulo::Digitos,     2, true},
    // Funds and factoring on Bradesco's file: own numbers, invoice, guarantor, phone.
    {"FONE_CLIENTE",                  TipoColunaTitulo::Texto,      25, true},
    {"NOTA_FISCAL",                   TipoColunaTitulo::Texto,      10, true},
    {"TIPO_INSCRICAO_CLIENTE_NA",     TipoColunaTitulo::Digitos,     2, true},
    {"NOSSO_NUMERO_CREDIT_PARTNERS",  TipoColunaTitulo::Texto,      12, true},
    {"IDENTIFICADOR_TITULO_BANCO",    TipoColunaTitulo::Digitos,     8, true},
    {"TIPO_INSCRICAO_SAC_AVALISTA",   TipoColunaTitulo::Digitos,     2, true},
    {"SERIE",                         TipoColunaTitulo::Texto,       3, true},
    {"DATA_EMISSAO_NS",               TipoColunaTitulo::DataDDMMAA,  6, true},
    {"VALOR_ABERTO",                  TipoColunaTitulo::Centavos,   13, true},
    {"CODIGO_CARTEIRA",               TipoColunaTitulo::Digitos,     3, true},
};
// clang-format on

inline const ColunaTitulo* ColunaDoTitulo(const QString& nome) {
    for (const ColunaTitulo& c : kColunasTitulo)
        if (nome.compare(QLatin1String(c.nome), Qt::CaseInsensitive) == 0) return &c;
    return nullptr;
}

// A value as a generator reads it as text; blanks and control characters around it go, as
// the field formatting drops them.
inline QString TextoDoTitulo(const QVariant& valor) {
    QString t;
    if (valor.isNull()) return t;
    switch (valor.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float: {
            const double d = valor.toDouble();
            t = std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e15
                    ? QString::number(static_cast<qint64>(d))
                    : QString::number(d, 'g', 15).replace(u'.', u',');
            break;
        }
        case QMetaType::Bool: t = valor.toBool() ? QStringLiteral("True") : QStringLiteral("False"); break;
        default: t = valor.toString();
    }
    qsizetype inicio = 0;
    qsizetype fim = t.size();
    // Read through at(): a write access would copy the text each time.
    while (inicio < fim && t.at(inicio).unicode() <= 0x20) ++inicio;
    while (fim > inicio && t.at(fim - 1).unicode() <= 0x20) --fim;
    return t.mid(inicio, fim - inicio);
}

// Why a value does not belong in its column: what is wrong ("não é um número válido") and
// what the column takes ("só dígitos, até 13"); both empty when it belongs.
struct ProblemaTitulo {
    QString motivo;
    QString esperado;
    bool vazio() const { return motivo.isEmpty(); }
};

inline ProblemaTitulo ProblemaDoTitulo(const ColunaTitulo& coluna, const QVariant& valor) {
    if (coluna.tipo == TipoColunaTitulo::Texto) return {};
    // A text is looked at where it is, its blanks around left out as TextoDoTitulo does; this
    // runs for every value of every row.
    QString convertido;
    QStringView t;
    if (valor.typeId() == QMetaType::QString) {
        t = *static_cast<const QString*>(valor.constData());
        while (!t.isEmpty() && t.front().unicode() <= 0x20) t = t.sliced(1);
        while (!t.isEmpty() && t.back().unicode() <= 0x20) t.chop(1);
    } else {
        convertido = TextoDoTitulo(valor);
        t = convertido;
    }
    auto todosDigitos = [](QStringView s) {
        for (QChar c : s)
            if (c < u'0' || c > u'9') return false;
        return true;
    };
    auto soDigitos = [&](QStringView s) { return !s.isEmpty() && todosDigitos(s); };
    // Of digits only, already checked.
    auto valorDe = [](QStringView s) {
        int n = 0;
        for (QChar c : s) n = n * 10 + (c.unicode() - u'0');
        return n;
    };
    const auto naoNumero = [] { return QStringLiteral("não é um número válido"); };
    switch (coluna.tipo) {
        case TipoColunaTitulo::Texto:
            return {};
        case TipoColunaTitulo::Digitos:
        case TipoColunaTitulo::Centavos: {
            if (t.isEmpty() && coluna.podeFicarVazia) return {};
            const auto forma = [&] {
                if (coluna.forma) return QString::fromUtf8(coluna.forma);
                return coluna.tipo == TipoColunaTitulo::Centavos
                           ? QStringLiteral("só dígitos, em centavos, sem vírgula")
                           : QStringLiteral("só dígitos");
            };
            if (!soDigitos(t))
                return {naoNumero(), QStringLiteral("%1, até %2").arg(forma()).arg(coluna.largura)};
            // Cut to the field, the number would be another one: refused, never cut. Its
            // leading zeros are no part of its value: they may go ("000000000" fits eight).
            QStringView valor = t;
            while (valor.size() > 1 && valor.front() == u'0') valor = valor.sliced(1);
            if (valor.size() > coluna.largura)
                return {QStringLiteral("não cabe"), QStringLiteral("%1 dígitos, o campo tem %2")
                                                        .arg(valor.size())
                                                        .arg(coluna.largura)};
            return {};
        }
        case TipoColunaTitulo::Inteiro: {
            if (t.isEmpty() && coluna.podeFicarVazia) return {};
            const bool sinal = t.startsWith(u'-') || t.startsWith(u'+');
            if (!soDigitos(QStringView(t).sliced(sinal ? 1 : 0)) || t.size() > 18)
                return {naoNumero(), QStringLiteral("um número inteiro")};
            return {};
        }
        case TipoColunaTitulo::Decimal: {
            if (t.isEmpty() && coluna.podeFicarVazia) return {};
            QStringView n = t;
            if (n.startsWith(u'-') || n.startsWith(u'+')) n = n.sliced(1);
            qsizetype separador = n.indexOf(u',');
            if (separador < 0) separador = n.indexOf(u'.');
            // One separator at most; digits around it.
            const qsizetype digitos = n.size() - (separador >= 0 ? 1 : 0);
            const bool numero =
                separador < 0 ? todosDigitos(n)
                              : todosDigitos(n.first(separador)) &&
                                    todosDigitos(n.sliced(separador + 1));
            if (!numero || digitos == 0 || digitos > 18)
                return {naoNumero(), QStringLiteral("um número, com vírgula ou ponto decimal")};
            return {};
        }
        case TipoColunaTitulo::DataDDMMAA:
        case TipoColunaTitulo::DataDDMMAAAA:
        case TipoColunaTitulo::DataDDMMAAouAAAAMMDD: {
            const bool duas = coluna.tipo == TipoColunaTitulo::DataDDMMAAouAAAAMMDD;
            // The eight-digit form of a column that also takes six is year first.
            const bool curta = coluna.tipo == TipoColunaTitulo::DataDDMMAA ||
                               (duas && t.size() != 8);
            const bool anoPrimeiro = duas && !curta;
            const QString forma = duas ? QStringLiteral("DDMMAA ou AAAAMMDD")
                                  : curta ? QStringLiteral("DDMMAA")
                                          : QStringLiteral("DDMMAAAA");
            const bool noFormato = soDigitos(t) && t.size() == (curta ? 6 : 8);
            if (coluna.podeFicarVazia && (t.isEmpty() || (noFormato && valorDe(t) == 0)))
                return {};
            // A Gregorian date from 1900 on, as QDate tells one, without building it.
            bool valida = false;
            if (noFormato) {
                const int ano = anoPrimeiro ? valorDe(t.left(4)) : (curta ? 2000 : 0) + valorDe(t.mid(4));
                const int mes = anoPrimeiro ? valorDe(t.mid(4, 2)) : valorDe(t.mid(2, 2));
                const int dia = anoPrimeiro ? valorDe(t.mid(6)) : valorDe(t.left(2));
                const bool bissexto = (ano % 4 == 0 && ano % 100 != 0) || ano % 400 == 0;
                static constexpr int kDias[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
                valida = ano >= 1900 && mes >= 1 && mes <= 12 && dia >= 1 &&
                         dia <= kDias[mes - 1] + (mes == 2 && bissexto ? 1 : 0);
            }
            if (!valida)
                return {QStringLiteral("não é uma data válida"),
                        coluna.podeFicarVazia ? forma + QStringLiteral(", ou zeros sem data")
                                              : forma};
            return {};
        }
    }
    return {};
}

// Every ex_gera_remessa_cobranca_* export. Failures (file, missing column, not a number)
// arrive as exceptions derived from std::exception, what() in UTF-8.
using FnGeraRemessa = void (*)(TF_ArquivoRemessaDetalhe&);

}  // namespace cobranca
