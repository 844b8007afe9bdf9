#pragma once

#include <QString>
#include <QVariant>

#include "cobranca/exportacoes.h"
#include "retorno/leiaute_retorno.h"

// The one staging pipeline every return layout goes through: the file read through the
// layout (leiaute_retorno.h), each detail line resolved against the database by the steps
// of EtapasImportacao (the layout's own where it has them) and appended to cdsRetorno.
namespace cobranca {

class ConjuntoDados;
class ContratoImportador;

// File-name check, the file loaded and counted for the progress bar, the layout item, then
// every line in its own guard: a line that cannot be read or resolved is dropped, recorded
// with its line number and reason (ContratoImportador::LinhasDescartadas), and the import
// goes on. Refusals end with AbortoSilencioso after their message.
void ImportaRetorno(ContratoImportador& importacao, const LeiauteRetorno& leiaute);

// The export of an importer: ex_importa_retorno_cobranca_NOME over the function that returns its
// layout. Used at file scope, outside the namespace; needs retorno/contrato_importador.h.
#define COBRANCA_IMPORTADOR(nome, leiaute)                                       \
    COBRANCA_IMPORTADOR_SIMBOLO(ex_importa_retorno_cobranca_##nome, leiaute)
// The same under a symbol of its own, for the one importer outside the family's names.
#define COBRANCA_IMPORTADOR_SIMBOLO(simbolo, leiaute)                            \
    COBRANCA_EXPORTA void simbolo(cobranca::ContratoImportador& importacao) {    \
        cobranca::ImportaRetorno(importacao, cobranca::leiaute());               \
    }

// A detail line being resolved: the parsed line, its staging row (appended with its defaults
// and the parsed columns), and the lookups of the import.
class PreparoLinha {
  public:
    PreparoLinha(ContratoImportador& importacao, const LeiauteRetorno& leiaute, int banco,
                 const LinhaLida& lida);
    PreparoLinha(const PreparoLinha&) = delete;
    PreparoLinha& operator=(const PreparoLinha&) = delete;

    // Runs the layout's steps (or the default ones) and posts the row.
    void resolve();

    // A working value of the line, else the staging row's column, else the header's value.
    QVariant valor(const QString& nome) const;
    QString texto(const QString& nome) const { return valor(nome).toString(); }
    double numero(const QString& nome) const { return valor(nome).toDouble(); }
    qint64 chave(const QString& nome) const { return chaveDe(valor(nome)); }
    void define(const QString& coluna, const QVariant& v);

    const LinhaLida& lida() const { return lida_; }
    const LeiauteRetorno& leiaute() const { return leiaute_; }
    ContratoImportador& importacao() { return importacao_; }
    int banco() const { return banco_; }
    // Secured billing of the account the conta step found.
    int caucionada() const { return caucionada_; }
    void defineCaucionada(int c) { caucionada_ = c; }

  private:
    ContratoImportador& importacao_;
    const LeiauteRetorno& leiaute_;
    ConjuntoDados& linha_;
    const int banco_;
    const LinhaLida& lida_;
    int caucionada_ = 0;
};

// The default steps, for layouts that do a little more than one of them.
// SEQUENCIAL_TITULO_RECEBER by the working value chaveTitulo and NOSSO_NUMERO, any account.
void EtapaTitulo(PreparoLinha& l);
// SEQUENCIAL_CONTA_CORRENTE and SEQUENCIAL_CONTA_ORIGINAL by numeroConta, identificacao,
// chaveTitulo, starting from chaveConta; CARTEIRA_BANCO feeds the liquidation-account rule.
void EtapaConta(PreparoLinha& l);
// DATA_OPERACAO := DATA_MOVIMENTO.
void EtapaDatas(PreparoLinha& l);
// MOTIVO_REJEICAO from the working value motivos and the layout's reason table.
void EtapaMotivos(PreparoLinha& l);
// BuscaDadosTitulo with every switch on.
void EtapaDadosTitulo(PreparoLinha& l);
// EXECUTA_RET_INSTRUCAO := 1; EXECUTA_MOV_BANCARIO := 1 when the occurrence settles the title.
void EtapaExecucao(PreparoLinha& l);

}  // namespace cobranca
