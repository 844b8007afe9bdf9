// The remittance request as a host builds it and hands it, by reference, to a generator:
//   auto gera = reinterpret_cast<cobranca::FnGeraRemessa>(
//       dlsym(biblioteca, "ex_gera_remessa_cobranca_bradesco"));
//   gera(pedido);
// Header-only on purpose: nothing here needs a symbol of the library. A generator reads the
// request and moves the cursors of its datasets; it changes nothing else.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <functional>

namespace cobranca {

// A dataset in memory: column names, rows of values in column order, a cursor. Values are
// read as the library needs them (text, number, integer); a row shorter than the column list
// reads null in the missing cells. Column names are matched ignoring case.
struct TabelaMemoria {
    QStringList colunas;
    QList<QVariantList> linhas;
    qsizetype atual = 0;  // the current row; linhas.size() once past the last

    void primeira() { atual = 0; }
    void proxima() {
        if (atual < linhas.size()) ++atual;
    }
    bool fim() const { return atual >= linhas.size(); }
    qsizetype quantidade() const { return linhas.size(); }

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
};

// Every ex_gera_remessa_cobranca_* export. Failures (file, missing column, not a number)
// arrive as exceptions derived from std::exception, what() in UTF-8.
using FnGeraRemessa = void (*)(TF_ArquivoRemessaDetalhe&);

}  // namespace cobranca
