#pragma once

#include <QStringList>
#include <QTemporaryDir>
#include <initializer_list>
#include <memory>
#include <utility>

#include "comum/banco_teste.h"
#include "comum/registros_retorno.h"
#include "frame/conjunto_dados.h"
#include "frame/mensagem.h"
#include "retorno/contrato_importador.h"

namespace teste {

// The ledger of the return tests, on both backends:
//   bank 237 (prefix CB, extension RET, importer ex_importa_retorno_cobranca_bradesco),
//   bank 748, bank 341 (one account with its own importer);
//   accounts 10 (237, nº 12345-6, company code 4567890, checks file names),
//            11 (237, nº 22222, credits account 10), 12 (237, nº 33333, secured billing,
//            identification "0009.1234/5", own prefix BRAD/TXT, liquidation account 10),
//            13 (237, inactive, nº 44444), 20 (748, nº 55555, beneficiary 98765),
//            30 and 31 (341);
//   titles 1001-1011 of bank 237 and 2001 of bank 748 (see retorno_teste.cpp);
//   occurrences of 237: 2 -> 61 "ENTRADA CONFIRMADA", 6 -> 60 "LIQUIDAÇÃO NORMAL" (settles),
//   9 -> 62 "BAIXADO", 1 -> an instruction sent to banks only.
class RetornoTeste : public BancoTeste {
  protected:
    void SetUp() override;
    void TearDown() override;

    // A return registered for the bank and account number, opened as the registry row.
    void novoRetorno(int banco, qint64 numeroConta);
    // A file in the test's folder, Windows-1252, CR LF after each line.
    QString arquivo(const QString& nome, const QStringList& linhas);
    QString arquivoBytes(const QString& nome, const QByteArray& bytes);
    // ArquivoImportado, rgLayout, the old lines deleted, then the import by name.
    bool importa(const QString& caminho, int layout = 1);
    // A staging line appended to cdsRetorno for the lookups that write into it.
    void linhaEmEdicao(const QVariantMap& valores);
    QVariant consultaUm(const QString& sql);
    // Warnings of a refused import with this text: alone, or followed after a blank line by
    // what the file checker says of the refused file.
    qsizetype recusas(const QString& texto) const;

    std::unique_ptr<cobranca::RoteiroMensagens> roteiro;
    std::unique_ptr<cobranca::ConjuntoDados> cadastroRetorno;
    std::unique_ptr<cobranca::ContratoImportador> importacao;
    QTemporaryDir pasta;
};

}  // namespace teste
