#pragma once

#include <QFile>
#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

#include "cobranca/exportacoes.h"
#include "cobranca/remessa.h"
#include "remessa/leitura.h"
#include "remessa/registro.h"
#include "verificacao/verificacao_arquivo.h"

namespace cobranca {

// The output file: created (emptied) at once, records in Windows-1252 each followed by CR LF.
// Any failure to create or write raises Erro with the system's reason; the file is closed
// with what was written when the object goes away.
class ArquivoRemessa {
  public:
    explicit ArquivoRemessa(const QString& nome);
    ~ArquivoRemessa();
    ArquivoRemessa(const ArquivoRemessa&) = delete;
    ArquivoRemessa& operator=(const ArquivoRemessa&) = delete;

    void escreve(const QString& registro);
    void fecha();
    // Throws away what was written: the file is left empty, never a partial remittance.
    void descarta();

    // Each record is checked against the layout as it is written, read back from the bytes
    // that go to the file (Windows-1252): no second reading of the file.
    void confereCom(const DescricaoLeiaute& leiaute);
    // What the check found, once the last record is written; empty without a check.
    QList<Achado> achados();

  private:
    [[noreturn]] void falha(const QString& acao);
    void despeja();

    QFile arquivo_;
    QByteArray linha_;  // records encoded and not yet handed to the file
    std::unique_ptr<VerificadorArquivo> verificador_;
    int linhas_ = 0;
};

// One run of a generator: the request, the current row of its dataset, the file.
class Geracao {
  public:
    Geracao(TF_ArquivoRemessaDetalhe& pedido, TabelaMemoria& dados, const QString& nomeDados,
            ArquivoRemessa& arquivo);

    TF_ArquivoRemessaDetalhe& pedido() { return pedido_; }
    const LeitorConjunto& linha() const { return leitor_; }
    // The titles' values checked against their vocabulary as the layout reads them.
    void confereTitulos(const QString& leiaute) {
        QList<bool> pelosCampos;
        QList<ColunaTitulo> colunas = ColunasDoTituloNoUso(leiaute, &pelosCampos);
        leitor_.confereVocabulario(std::move(colunas), std::move(pelosCampos));
    }
    QString texto(const QString& coluna) const { return leitor_.texto(coluna); }
    double numero(const QString& coluna) const { return leitor_.numero(coluna); }
    qint64 inteiro(const QString& coluna) const { return leitor_.inteiro(coluna); }

    // A column read as a number of largura digits, for a rule: trimmed, zero-filled; refused
    // (RemessaRecusada naming row and column) when it is no number or does not fit. With
    // ultimos, the bank's own rule keeps that many last digits.
    QString digitos(const QString& coluna, int largura, int ultimos = 0);
    // Refuses the current row for a column's value its field cannot take (a rule's product
    // that outgrows the field), naming row, column and, when given, the field's positions.
    [[noreturn]] void recusaColuna(const QString& coluna, const QString& motivo,
                                   const QString& esperado, int de = 0, int ate = 0) const;

    // Builds the record from the current row and writes it.
    void escreve(const Registro& registro);
    // Builds one field, for tests and rules that reuse another field.
    QString monta(const Campo& campo);
    QString monta(const Registro& registro);

    // Records written so far, header included: layouts that number their own records
    // write registrosGravados() + 1.
    int registrosGravados() const { return gravados_; }

    // Values a layout works out once per file (from the first row, from a lookup) and its
    // rules read back while writing the records.
    void guarda(const QString& nome, const QString& valor) { guardados_.insert(nome, valor); }
    QString guardado(const QString& nome) const { return guardados_.value(nome); }

  private:
    // A numeric field's digits, trimmed and zero-filled; RemessaRecusada when they are no
    // number or do not fit.
    QString digitosDoCampo(const Campo& campo, const QString& valor) const;
    void anexaDigitos(const Campo& campo, const QString& valor, QString& destino) const;
    // The field built at the end of destino.
    void anexa(const Campo& campo, QString& destino);
    const QString& montaNoBuffer(const Registro& registro);
    [[noreturn]] void recusa(const Campo& campo, const QString& valor, const QString& motivo,
                             const QString& esperado) const;

    TF_ArquivoRemessaDetalhe& pedido_;
    LeitorConjunto leitor_;
    ArquivoRemessa& arquivo_;
    int gravados_ = 0;
    QString buffer_;
    const Registro* registro_ = nullptr;  // the record being built, for a refusal's text
    QHash<QString, QString> guardados_;
};

// A row the bank's rules refuse in the middle of the file (a rule throws it): the generator
// stops, empties the file and shows the reason as an error box.
struct RemessaRecusada {
    QString motivo;
};

// The skeleton every generator follows: file created first, layout selector checked (a
// rejected value shows the bank's error box and leaves the file empty), header from the first
// row, the detail record(s) of each row in order, trailer from the first row, file closed.
struct Gerador {
    // Selector values the layout accepts; an empty list means the selector is not read.
    QList<int> seletoresAceitos{1};
    QString erroCnab240;  // rejected value 0
    QString erroOutros;   // any other rejected value
    // Which dataset the records come from (the legacy layouts have their own).
    TabelaMemoria TF_ArquivoRemessaDetalhe::*dados = &TF_ArquivoRemessaDetalhe::qryRemessaCNAB400;
    QString nomeDados = QStringLiteral("qryRemessaCNAB400");
    std::function<void(Geracao&)> cabecalho = {};
    std::function<void(Geracao&)> detalhe = {};
    std::function<void(Geracao&)> trailer = {};
    // A first-row check before anything is written (an agreement the layout does not serve):
    // the refusal's text, shown as an error box over an empty file; empty when the row is fine.
    std::function<QString(Geracao&)> confere = {};
    // Rejected value 2, for a bank that names the CNAB 444 layout; empty: erroOutros.
    QString erroCnab444 = {};
};

// leiaute: the generator's name, kept with the remittance's follow-up record.
void GeraRemessa(TF_ArquivoRemessaDetalhe& pedido, const Gerador& gerador,
                 const char* leiaute = "");

// The export of a generator: ex_gera_remessa_cobranca_NOME over the function that returns it.
// Used at file scope, outside the namespace.
#define COBRANCA_GERADOR(nome, gerador)                                  \
    COBRANCA_EXPORTA void ex_gera_remessa_cobranca_##nome(               \
        cobranca::TF_ArquivoRemessaDetalhe& pedido) {                    \
        cobranca::GeraRemessa(pedido, cobranca::gerador(), #nome);       \
    }

}  // namespace cobranca
