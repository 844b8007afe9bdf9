#pragma once

#include <QApplication>
#include <QColor>
#include <QDateTime>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <memory>

#include "comum/banco_teste.h"
#include "comum/modal.h"
#include "forms/dialogo_arquivo.h"
#include "frame/mensagem.h"

// Readable failures: texts as texts.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QColor& c, std::ostream* os) {
    *os << (c.isValid() ? c.name().toStdString() : std::string("(sem cor)"));
}

namespace cobranca {
class TF_ArquivoRetorno;
class TF_ArquivoRetornoDetalhe;
}  // namespace cobranca

namespace teste {

// The window tests: the demo data set (companies 1 and 2, Bradesco account 1 nº 12345,
// titles 1-300 open, 301-305 settled, CB151201.RET in pasta), with every message box and
// file dialog answered by script.
class JanelasTeste : public BancoTeste {
  protected:
    void SetUp() override;
    void TearDown() override;

    // A return row of KORVA_FIN.RETORNO, created directly (keys from 9001 on).
    qint64 retorno(int empresa, int banco, const QDateTime& data, const QVariant& conta,
                   int excluido = 0, const QString& arquivo = QString());
    // A staging line of the return.
    void linha(qint64 retorno, int numero, int excluido = 0, const QVariantMap& valores = {});
    // A log row of the return, with an error row and an item.
    qint64 log(qint64 retorno, int processado, const QString& arquivo = "CB151201.RET",
               int importados = 2, int rejeitados = 0, int ignorados = 0);
    QVariant um(const QString& sql);
    // The user's missing rights.
    void direitos(int noInsert, int noDelete, int noUpdate = 0);
    QDateTime agora() const { return agora_; }
    // The demo's return file.
    QString demo() const { return pasta.filePath("CB151201.RET"); }
    // A new return opened from the registry in its detail window, on account 12345, with the
    // demo's file imported (every confirmation answered no); null when no window opens.
    cobranca::TF_ArquivoRetornoDetalhe* novoRetornoComDemo(cobranca::TF_ArquivoRetorno& registro);

    std::unique_ptr<cobranca::RoteiroMensagens> roteiro;
    std::unique_ptr<cobranca::RoteiroArquivos> arquivos;
    QTemporaryDir pasta;

  private:
    qint64 proximoRetorno_ = 9001;
    qint64 proximaLinha_ = 90001;
    qint64 proximoLog_ = 9001;
    QDateTime agora_;
};

}  // namespace teste
