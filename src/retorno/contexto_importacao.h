#pragma once

#include <QDate>
#include <QHash>
#include <QSet>
#include <QString>
#include <QVariant>
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace cobranca {

class Consulta;
class LotePg;
class ReservaSequencial;

// Texts (bank numbers as the titles store or print them) mapped to title keys: built from
// one pass over the titles, then looked up in memory. Each text is kept whole, so a lookup
// is exact; the titles of one text come in key order.
class IndiceNumeros {
  public:
    void acrescenta(QStringView texto, qint64 titulo, qint64 conta = 0,
                    qint64 contaCorrespondente = 0);
    void ordena();
    // The smallest title key under texto; with conta != 0 only titles of that account
    // (or correspondent account). 0 when none.
    qint64 busca(QStringView texto, qint64 conta = 0) const;
    qsizetype quantidade() const { return static_cast<qsizetype>(entradas_.size()); }

  private:
    struct Entrada {
        size_t hash;
        qint64 titulo;
        qint64 conta;
        qint64 contaCorrespondente;
        quint32 inicio;
        quint32 tamanho;
    };
    QStringView textoDe(const Entrada& e) const;

    std::vector<Entrada> entradas_;
    std::vector<char16_t> textos_;
};

// A number as the digits-only comparison reads it: the digits of texto without leading
// zeros ("0" for zeros only); empty when texto has no digit (it then matches nothing).
QString digitosComoNumero(QStringView texto);

// One row of the title lookup (qryLocalizaTitulo): the title, the posting account and the
// company's posting parameters. Title fields are null when the title does not exist.
struct DadosTitulo {
    QVariant titulo;  // SEQUENCIAL_TITULO_RECEBER
    QVariant conta;   // SEQUENCIAL_CONTA_CORRENTE of the posting account
    QVariant codigoEmpresa, codigoEmpresaLocal, numeroTitulo;
    QVariant numeroTituloBanco;  // "." when the title has none
    double valorAberto = 0;
    QVariant valorMoraDiaria, porcentagemMoraDiaria;
    QVariant dataBaixa, dataDesconto, dataVencimento;
    double desconto = 0;
    int qtdRecebimento = 0;
    QVariant carteiraTitulo;
    QVariant numeroConta, digitoConta, codigoAgencia, digitoAgencia;
    QVariant codigoEspecieMovimento, codigoHistorico, codigoTipoBaixa, contaAcrescimo1,
        contaDesconto1;
    QString tipoDescontoCobranca;
    QVariant instrucaoAbatimentoCobranca;
};

// How a payment splits against the open value of its title.
struct ValoresPagamento {
    double titulo = 0, pago = 0, desconto = 0, acrescimo = 0, bruto = 0;
};
ValoresPagamento calculaValores(const DadosTitulo& dados, double pago,
                                const QVariant& dataMovimento);

struct ContaLocalizada {
    qint64 conta = 0;     // posting account (credit account when the account has one)
    qint64 original = 0;  // the account identified from the file
    int caucionada = 0;   // secured billing
};

// What the lookups of one import keep: statements prepared once, small tables read once,
// the bank-number indexes built once. Nothing outlives the import.
class ContextoImportacao {
  public:
    ContextoImportacao();
    ~ContextoImportacao();
    ContextoImportacao(const ContextoImportacao&) = delete;
    ContextoImportacao& operator=(const ContextoImportacao&) = delete;

    bool validaPadraoNomeArquivo(qint64 conta);
    bool nomeArquivoPadraoBanco(int banco, const QString& arquivo, qint64 contaRegistro);
    QString retornoCobrancaConta(int banco, qint64 numeroConta, qint64& conta);
    qint64 localizaSequencialTitulo(int banco, qint64 titulo, const QString& nossoNumero,
                                    qint64 conta);
    qint64 localizaTituloFactoring(int banco, qint64 identificador);
    ContaLocalizada localizaChaveConta(int banco, qint64 numeroConta, const QString& identificacao,
                                       qint64 titulo, const QVariant& carteira,
                                       qint64 contaEntrada);
    std::optional<DadosTitulo> dadosTitulo(qint64 titulo, qint64 conta, qint64 original,
                                           const QVariant& carteira);
    // The title's own part of dadosTitulo for these titles, read a few hundred at a time and
    // kept for the import (it writes no titles): one statement for many lines instead of one
    // per line. Titles already kept are not read again.
    void antecipaTitulos(const std::vector<qint64>& titulos);
    // The title the lookups would find for a line's key and bank number, as far as it is known
    // without a new read and without counting an attempt; 0 when not known.
    qint64 previsaoTitulo(int banco, qint64 titulo, const QString& nossoNumero) const;
    int instrucaoBanco(int ocorrencia, int banco);
    int instrucaoBancoLiquida(int ocorrencia, int banco);
    QVariant descricaoInstrucao(int codigo);
    QVariant dataBaixaTitulo(qint64 titulo);
    // dataBaixaTitulo of each title (titles not found are left out), read in batches.
    QHash<qint64, QVariant> datasBaixaTitulos(const std::vector<qint64>& titulos);

    // Key of the next staged line (ID_ARQUIVO_RETORNO). restantes: the lines still to read,
    // how many keys PostgreSQL may hand out at once; SQLite draws one per line, as always.
    qint64 proximoIdRetorno(int restantes);

    // How often each attempt of the title lookup found the title (1 to 4; 0: not found).
    const std::array<qint64, 5>& tentativas() const { return tentativas_; }

  private:
    struct Conta {
        qint64 chave = 0;
        QVariant contaCredito;
        int caucionada = 0;
        bool ativa = false;
        int banco = 0;
        QVariant numero;  // NUMERO_CONTA
        QString digito;
        QVariant codigoEmpresaBanco;
        QString identificacao;
        QVariant codigoCedente;
        // The same as the per-line comparisons read them, worked out once.
        QString numeroComparado, empresaBancoComparado, identificacaoComoNumero,
            identificacaoDigitos, numeroComDigito, cedenteComparado;
    };
    // What dadosTitulo reads of the title, of the account and of the company's parameters.
    struct ParteTitulo {
        QVariant titulo, codigoEmpresa, codigoEmpresaLocal, numeroTitulo, numeroTituloBanco,
            valorAberto, valorMoraDiaria, porcentagemMoraDiaria, dataBaixa, dataDesconto, desconto,
            dataVencimento, qtdRecebimento, carteiraTitulo;
    };
    struct ParteConta {
        QVariant conta, numeroConta, digitoConta, codigoAgencia, digitoAgencia, codigoEmpresa;
    };
    struct ParteParametros {
        QVariant codigoEspecieMovimento, codigoHistorico, codigoTipoBaixa, contaAcrescimo1,
            contaDesconto1, tipoDescontoCobranca, instrucaoAbatimentoCobranca;
    };
    std::optional<DadosTitulo> dadosTituloPorConsulta(qint64 titulo, qint64 conta, qint64 original,
                                                      const QVariant& carteira);
    const std::optional<ParteConta>& parteConta(qint64 conta);
    const std::optional<ParteParametros>& parteParametros(qint64 empresa);
    Consulta& consulta(const QString& nome, const QString& sql);
    const std::vector<Conta>& contas();
    const IndiceNumeros& indiceDigitos(int banco);
    const IndiceNumeros& indiceImpressos(int banco);
    QString expressaoImpressa(int banco) const;
    bool tituloExiste(qint64 titulo);
    bool temLiquidacao(qint64 conta);

    std::map<QString, std::unique_ptr<Consulta>> consultas_;
    std::optional<std::vector<Conta>> contas_;
    std::map<int, IndiceNumeros> digitos_;
    std::map<int, IndiceNumeros> impressos_;
    QHash<quint64, int> instrucoes_, liquida_;
    QHash<int, QVariant> descricoes_;
    std::array<qint64, 5> tentativas_{};
    std::unique_ptr<LotePg> loteIds_;
    std::unique_ptr<ReservaSequencial> reservaIds_;
    int restantesIds_ = 1;
    std::optional<std::vector<qint64>> chavesTitulos_;
    int consultasTitulo_ = 0;
    std::optional<QSet<qint64>> contasLiquidacao_;
    QHash<qint64, std::optional<ParteTitulo>> partesTitulo_;
    QHash<qint64, std::optional<ParteConta>> partesConta_;
    QHash<qint64, std::optional<ParteParametros>> partesParametros_;
};

}  // namespace cobranca
