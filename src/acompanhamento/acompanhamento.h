#pragma once
// The follow-up of what was sent to the banks: every remittance written whole leaves its
// title rows in the library's own schema; every imported return line is matched to the row it
// answers; the report puts both side by side, one row per title sent.

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>
#include <vector>

#include "cobranca/remessa.h"

namespace cobranca {

class Transacao;
class Consulta;

// Creates the schema's tables when the database was made before them. false: no session.
bool GaranteAcompanhamento();

// One remittance being written: the generator hands it each row as the row's records begin;
// nothing is kept unless registra() is reached, which is after the file is whole.
class AcompanhamentoRemessa {
  public:
    // Inactive (records nothing, says nothing) when no database is connected.
    AcompanhamentoRemessa(const TF_ArquivoRemessaDetalhe& pedido, const TabelaMemoria& dados,
                          QString leiaute);
    ~AcompanhamentoRemessa();
    AcompanhamentoRemessa(const AcompanhamentoRemessa&) = delete;
    AcompanhamentoRemessa& operator=(const AcompanhamentoRemessa&) = delete;

    // The current row of the dataset; its first record is number registro of the file.
    void titulo(int registro);
    // The file is whole: the remittance and its rows are stored together.
    void registra(int registros);

  private:
    void inicia();
    void guarda(int registro);
    void grava();
    void guardaRemessa(int registros);
    // Stops recording (what was staged is undone) and keeps the reason for the warning.
    void desiste(const QString& motivo);
    QVariant coluna(const QString& nome) const;

    const TF_ArquivoRemessaDetalhe& pedido_;
    const TabelaMemoria& dados_;
    QString leiaute_;
    bool ativo_ = false;
    bool iniciado_ = false;
    QString falha_;
    std::unique_ptr<Transacao> transacao_;
    qint64 id_ = 0;
    mutable QHash<QString, qsizetype> indices_;
    // Values of the whole file, read from its first row.
    QVariant empresa_, banco_, correspondente_, conta_, numeroConta_;
    QDate dataRemessa_;
    qint64 titulos_ = 0;
    qint64 totalCentavos_ = 0;
    std::vector<QVariantList> pendentes_;
};

// Matches every line of a return to the title row it answers and keeps the match (done again
// on each call: corrected lines are matched anew). Nothing when no database is connected.
void CasaRespostasRetorno(qint64 retorno);
// The same after an import or a processing run that has committed: a failure here must not
// undo them, and the next import or run matches the lines again.
void AcompanhaRetorno(qint64 retorno) noexcept;

// The report --------------------------------------------------------------------------------

struct RespostaBanco {
    qint64 retorno = 0;
    int linha = 0;
    int ocorrencia = 0;
    QString descricao;
    QString motivos;
    QDate data;
    double valorPago = 0;
    double desconto = 0;
    double acrescimo = 0;
    bool liquida = false;
};

struct TituloAcompanhado {
    qint64 chaveTitulo = 0;
    QString nossoNumero;
    QString seuNumero;
    QString numeroTitulo;
    QString conta;
    QString remessa;  // file name; empty for an answer no remittance sent
    QDate dataRemessa;
    QString instrucao;
    double valor = 0;
    QDate vencimento;
    QList<RespostaBanco> respostas;
    QString situacao;
    double valorPago = 0;  // sum of the settlements
};

struct FiltroAcompanhamento {
    int empresa = 0;  // 0: the session's company
    int banco = 0;    // 0: every bank
    QString conta;    // account number; empty: every account
    QDate desde, ate;
    int dias = 3;
    QString situacao;  // empty: every one
    QDate hoje;        // invalid: the server's date
};

// The situations, in the order the summaries list them.
const QStringList& SituacoesAcompanhamento();

std::vector<TituloAcompanhado> RelatorioAcompanhamento(const FiltroAcompanhamento& filtro);

// What one title's answers make of it (no answer: "sem resposta" or "aguardando").
QString SituacaoTitulo(const TituloAcompanhado& t, bool reenviado, int dias, const QDate& hoje);

}  // namespace cobranca
