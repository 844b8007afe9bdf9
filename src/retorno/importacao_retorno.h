#pragma once

#include <QHash>
#include <QString>
#include <QStringView>
#include <QVariant>
#include <QVariantMap>
#include <array>
#include <functional>
#include <span>

#include "retorno/campos_retorno.h"

// The skeleton every return parser follows. A parser is its bank, what each layout item
// does, and a function per record that reads the bank's field table into a staging line and
// calls the shared steps; what the bank does differently stays in short named functions.
namespace cobranca {

class ConjuntoDados;
class TF_ArquivoRetornoDetalhe;

// What an rgLayout item does with the file.
struct AcaoLayout {
    enum class Tipo { Le, Recusa, Ignora };
    Tipo tipo = Tipo::Ignora;
    QString mensagem;  // Recusa: the warning shown
};
AcaoLayout LeArquivo();
AcaoLayout Recusa(const QString& mensagem);
AcaoLayout Ignora();

class LeituraRetorno;

struct LeiauteRetorno {
    int banco = 0;      // bank of the file-name check and the lookups; 0: the registry's
    QString nomeBanco;  // "Nome do arquivo fora do padrão para o Banco " + nomeBanco + "."
    std::array<AcaoLayout, 4> layouts;
    // Called for each line of the file, inside the line's failure guard.
    std::function<void(LeituraRetorno&, QStringView registro)> registro;
};

// File-name check, the file loaded (Windows-1252) and counted for the progress bar, the
// layout item, then every line in its own guard: a line that fails is dropped, recorded
// with its line number and reason (TF_ArquivoRetornoDetalhe::LinhasDescartadas), and the
// import goes on. Refusals end with AbortoSilencioso after their message.
void ImportaRetorno(TF_ArquivoRetornoDetalhe& janela, const LeiauteRetorno& leiaute);

// One file being read.
class LeituraRetorno {
  public:
    LeituraRetorno(TF_ArquivoRetornoDetalhe& janela, int banco) : janela(janela), banco(banco) {}

    TF_ArquivoRetornoDetalhe& janela;
    const int banco;
    int numeroLinha = 0;  // line of the file being handled, from 1

    // Values a header leaves for the details (the credit date of some banks).
    void guarda(QStringView registro, std::span<const CampoRetorno> campos);
    QVariant memoria(const QString& nome) const { return memoria_.value(nome); }

  private:
    QVariantMap memoria_;
};

// The staging line of one detail record: appended with its defaults, then the record read
// through the field table. Upper-case destinations are columns of the line; lower-case ones
// are working values for the steps below (chaveTitulo, chaveConta, numeroConta,
// identificacao, motivos...). A record shorter than the table is refused before anything
// is appended.
class LinhaImportada {
  public:
    LinhaImportada(LeituraRetorno& leitura, QStringView registro,
                   std::span<const CampoRetorno> campos);

    QVariant valor(const QString& nome) const;
    QString texto(const QString& nome) const { return valor(nome).toString(); }
    double numero(const QString& nome) const { return valor(nome).toDouble(); }
    qint64 chave(const QString& nome) const { return chaveDe(numero(nome)); }
    void define(const QString& coluna, const QVariant& v);
    // A field of the record outside the table, converted the same way.
    QVariant le(int de, int ate, ConversaoRetorno conversao) const;

    // SEQUENCIAL_TITULO_RECEBER by chaveTitulo and NOSSO_NUMERO, any account.
    void localizaTitulo();
    // SEQUENCIAL_CONTA_CORRENTE and SEQUENCIAL_CONTA_ORIGINAL by numeroConta, identificacao,
    // chaveTitulo, starting from chaveConta; the secured-billing flag is kept.
    void localizaConta(const QVariant& carteira = 0);
    int caucionada() const { return caucionada_; }
    // MOTIVO_REJEICAO from a reason field and the bank's table.
    void descreveMotivos(const TabelaMotivos& tabela,
                         const QString& campo = QStringLiteral("motivos"));
    // BuscaDadosTitulo with every switch on.
    void buscaDadosTitulo();
    // EXECUTA_RET_INSTRUCAO := 1; EXECUTA_MOV_BANCARIO := 1 when the occurrence settles the title.
    void marcaExecucao();
    void posta();

    LeituraRetorno& leitura() { return leitura_; }

  private:
    LeituraRetorno& leitura_;
    ConjuntoDados& linha_;
    QStringView registro_;
    QHash<QString, QVariant> trabalho_;
    int caucionada_ = 0;
};

}  // namespace cobranca
