#pragma once

#include <QList>
#include <QMessageBox>
#include <QString>

// Every message box of the library goes through CaixaMensagem, so that one script can answer
// them all: tests, and the host program, which has nobody to click.
namespace cobranca {

enum TipoMensagem : int {
    mtAdvertencia = 0,
    mtErro = 1,
    mtConfirmacao = 2,
    mtInformacao = 3,
};

inline constexpr int kRespostaOK = QMessageBox::Ok;
inline constexpr int kRespostaSim = QMessageBox::Yes;
inline constexpr int kRespostaNao = QMessageBox::No;

inline const QString kTituloAdvertencia = QStringLiteral(".:: Advertência ::.");
inline const QString kTituloErro = QStringLiteral(".:: Erro ::.");
inline const QString kTituloConfirmacao = QStringLiteral(".:: Confirmação ::.");
inline const QString kTituloInformacao = QStringLiteral(".:: Informação ::.");

// The four-kind box; returns the button chosen, or 0 (nothing shown) for an unknown kind.
int Mensagem(const QString& texto, int tipo);

// A box with its own caption, icon and buttons; returns the button chosen.
int CaixaMensagem(const QString& texto, const QString& titulo, QMessageBox::Icon icone,
                  QMessageBox::StandardButtons botoes,
                  QMessageBox::StandardButton padrao = QMessageBox::NoButton);

// Set on the application object by a host that wants the boxes on standard error instead of
// on screen (the command-line host does): qApp->setProperty(kPropriedadeMensagens, "stderr").
inline constexpr char kPropriedadeMensagens[] = "cobranca.mensagens";

// A box as it was shown.
struct CaixaMostrada {
    QString texto;
    QString titulo;
    int tipo = -1;  // the Mensagem kind; -1 for a CaixaMensagem of its own
    QMessageBox::Icon icone = QMessageBox::NoIcon;
    QMessageBox::StandardButtons botoes;
    int resposta = 0;
};

// While one exists, no box reaches the screen: each is recorded and answered from the queue
// of answers, else OK, and Yes for boxes that offer it (unless told otherwise). Installing one
// hides the previous; destroying it brings that one back.
class RoteiroMensagens {
  public:
    enum class Modo {
        Silencioso,  // record only
        Imprime,     // record and print each box on standard error with its caption
    };
    explicit RoteiroMensagens(Modo modo = Modo::Silencioso);
    ~RoteiroMensagens();
    RoteiroMensagens(const RoteiroMensagens&) = delete;
    RoteiroMensagens& operator=(const RoteiroMensagens&) = delete;

    static RoteiroMensagens* atual();

    // The next box (first not yet answered) gets this answer.
    void responde(int resposta);
    // The answer of Yes/No boxes when the queue is empty (kRespostaSim by default).
    void respondeConfirmacoes(int resposta) { confirmacao_ = resposta; }

    const QList<CaixaMostrada>& caixas() const { return caixas_; }
    qsizetype conta(int tipo) const;
    qsizetype conta(int tipo, const QString& texto) const;
    void limpa() { caixas_.clear(); }

    // Used by CaixaMensagem.
    int atende(CaixaMostrada caixa);

  private:
    Modo modo_;
    RoteiroMensagens* anterior_;
    QList<int> respostas_;
    int confirmacao_ = kRespostaSim;
    QList<CaixaMostrada> caixas_;
};

}  // namespace cobranca
