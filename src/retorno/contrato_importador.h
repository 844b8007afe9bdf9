#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <memory>

#include "cobranca/remessa.h"
#include "frame/conjunto_dados.h"
#include "frame/erro.h"
#include "retorno/contexto_importacao.h"
#include "retorno/leiaute_retorno.h"

namespace cobranca {

// Ends the action quietly: whoever raised it has already told the user.
class AbortoSilencioso : public Erro {
  public:
    using Erro::Erro;
};

// The import's progress bar: position and maximum; whoever draws it listens to mudou.
class Progressao : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;
    int posicao() const { return posicao_; }
    int maximo() const { return maximo_; }
    void reinicia(int maximo);
    void avanca(int passos = 1);

  Q_SIGNALS:
    void mudou(int posicao, int maximo);

  private:
    int posicao_ = 0;
    int maximo_ = 0;
};

// What every importer sees of the return being imported: the file, the layout item, the
// progress, the staging, log and error datasets, the lookups and the message box. The detail
// window is one (it derives from this); the host program imports through a bare one, with
// no widget at all.
class ContratoImportador {
  public:
    enum TipoAviso { alerta, erro, confirmacao, informacao };

    ContratoImportador();
    virtual ~ContratoImportador();
    ContratoImportador(const ContratoImportador&) = delete;
    ContratoImportador& operator=(const ContratoImportador&) = delete;

    // The registration's row (KORVA_FIN.RETORNO, positioned on the return being worked);
    // owned by the registry window, or by whoever drives the import without it.
    ConjuntoDados* CadastroRetorno = nullptr;

    QString ArquivoImportado;
    SeletorLayout rgLayout;
    // The account whose importer was chosen by account number (0 when chosen by the bank).
    qint64 ChaveContaImportador = 0;
    Progressao ProgressaoImportacao;
    // Lines (KORVA_FIN.ARQUIVO_RETORNO), log (LOG_RETORNO) and error rows (LOG_RETORNO_ERRO)
    // of the return.
    ConjuntoDados cdsRetorno;
    ConjuntoDados cdsLog;
    ConjuntoDados cdsErros;

    // Opens the three datasets for the registration's return.
    void AbreRetorno();
    qint64 SequencialRetorno() const;
    int CodigoBanco() const;

    int ExibeMensagem(TipoAviso tipo, const QString& texto);

    // Lookups of the importers.
    bool NomeArquivoPadraoBanco(int codigoBanco, const QString& arquivo);
    bool ValidarPadraoNomeArquivo(qint64 chaveConta);
    QString BuscaRetornoCobrancaConta(int codigoBanco, qint64 numeroConta, qint64& chaveConta);
    qint64 LocalizaSequencialTitulo(int codigoBanco, qint64 chaveTitulo, const QString& nossoNumero,
                                    qint64 chaveConta);
    qint64 LocalizaTituloFactoring(int codigoBanco, qint64 identificador);
    // chaveConta: the starting key on entry, the posting account on return.
    void LocalizaChaveConta(int codigoBanco, qint64 numeroConta, const QString& identificacao,
                            qint64 chaveTitulo, const QVariant& carteira, qint64& chaveConta,
                            qint64& chaveOriginal, int& caucionada);
    // Fills the current staging row; true when both title and account were found.
    bool BuscaDadosTitulo(qint64 chaveConta, qint64 chaveOriginal, qint64 chaveTitulo,
                          bool dadosOcorrencia = true, bool parametros = true,
                          bool valoresPagamento = true, bool dadosConta = true,
                          bool dadosAgencia = true);
    int BuscaInstrucaoBanco(int ocorrencia, int codigoBanco);
    int BuscaInstrucaoBancoLiquida(int ocorrencia, int codigoBanco);

    // The core of "Importar Arquivo": the lines in memory are dropped; then the importer
    // named by the bank (or the account) runs, the stored lines are replaced by the new ones
    // with the log, and lines of settled titles are marked. False when nothing was imported
    // (the reason was shown; the stored lines are as they were).
    void ExcluiLinhasRetorno();
    bool ImportaPeloNome();
    // In one transaction, under the registration's lock: the stored lines replaced by the
    // staged ones, and the log. Refused (AbortoSilencioso, after its message) when the
    // return has been processed meanwhile.
    void GravaImportacao();
    // The last import's lines and log were committed (whatever failed after that).
    bool ImportacaoGravada() const { return gravada_; }
    void GravaLog();
    void MarcaTitulosLiquidados();

    // Lines of the file dropped by the last import.
    const QList<LinhaDescartada>& LinhasDescartadas() const { return descartadas_; }
    void RegistraDescarte(int linha, const QString& motivo);
    void LimpaDescartes() {
        descartadas_.clear();
        avisos_.clear();
    }
    // What the file's own check found (a trailer that disagrees with the lines): kept with the
    // return's errors, the line imported all the same.
    const QList<LinhaDescartada>& AvisosArquivo() const { return avisos_; }
    void RegistraAviso(int linha, const QString& texto) { avisos_.append({linha, texto}); }
    // Error rows an importer raises for lines it staged (a rejected instruction). They are
    // written with the import's log row, in the transaction that stores the lines, so that
    // the first import of a return shows them too.
    void RegistraErroImportacao(int linha, const QString& mensagem);
    const QList<LinhaDescartada>& ErrosImportacao() const { return errosImportacao_; }

    // The lookups of one run (an import, a processing run) share one context: statements
    // prepared once, bank-number indexes built once. Outside a run each lookup has its own.
    class Lote {
      public:
        explicit Lote(ContratoImportador& importacao);
        ~Lote();
        Lote(const Lote&) = delete;
        Lote& operator=(const Lote&) = delete;

      private:
        ContratoImportador& importacao_;
        bool proprio_;
    };
    ContextoImportacao* contextoAtual() const { return contexto_.get(); }

  protected:
    // Lets a shown window repaint during long imports.
    void processaEventos();

  private:
    template <typename F>
    auto comContexto(F&& f);
    bool ImportaPeloNomeUmaVez();
    void preparaConjuntos();
    void copiaContagensParaRegistro();

    std::unique_ptr<ContextoImportacao> contexto_;
    QList<LinhaDescartada> descartadas_;
    bool gravada_ = false;
    QList<LinhaDescartada> errosImportacao_;
    QList<LinhaDescartada> avisos_;
    QElapsedTimer eventos_;
};

// Every ex_importa_retorno_* export.
using FnImportaRetorno = void (*)(ContratoImportador&);

// An importer of this library found by its exported name; null for any other name.
FnImportaRetorno LocalizaImportador(const QString& nome);

// The columns of KORVA_FIN.ARQUIVO_RETORNO, in table order.
const QStringList& ColunasArquivoRetorno();

}  // namespace cobranca
