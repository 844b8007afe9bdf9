#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// What stands in for the outside billing component "CobreBemX.ContaCorrente": it reads the
// return files of one account itself and hands back its occurrences. It keeps the names the
// import flow reads; it understands CNAB 400 returns and FEBRABAN CNAB 240 returns (segments
// T and U), whatever the bank.
namespace cobranca {

struct MotivoOcorrenciaCobreBemX {
    QString Codigo;
    QString Descricao;
};

// One titled occurrence of a return file. Dates are texts "dd/MM/yyyy" (empty: none), as the
// component hands them over; values are in reais.
struct OcorrenciaCobrancaCobreBemX {
    QString NumeroControle;  // the company's control field, as sent in the remittance
    QString NossoNumero;
    QString CodigoOcorrencia;  // two digits, "06"
    QString DataOcorrencia;
    double ValorTaxaCobranca = 0;
    double ValorOutrasDespesas = 0;
    double ValorPago = 0;
    QString DataCredito;
    QList<MotivoOcorrenciaCobreBemX> MotivosOcorrencia;
    bool Pagamento = false;  // the occurrence settles the title
    QString ContaCorrente;   // account number the occurrence belongs to, digits only
    QString Arquivo;         // file it came from
    int Linha = 0;           // line of that file, from 1
};

class OcorrenciasCobrancaCobreBemX {
  public:
    void Clear() { itens_.clear(); }
    int Count() const { return static_cast<int>(itens_.size()); }
    const OcorrenciaCobrancaCobreBemX& Item(int i) const { return itens_.at(i); }
    const OcorrenciaCobrancaCobreBemX& operator[](int i) const { return itens_.at(i); }
    void Add(OcorrenciaCobrancaCobreBemX o) { itens_.append(std::move(o)); }

  private:
    QList<OcorrenciaCobrancaCobreBemX> itens_;
};

struct ArquivoRetornoCobreBemX {
    QString Diretorio;
    // A file name, or a pattern with * and ? (every matching file of the folder, by name).
    QString Arquivo;
    // "CNAB400", "FEBRABAN240" or "SIGCB240"; empty: told by the width of the first record.
    QString Layout;
};

class ContaCorrenteCobreBemX {
  public:
    static constexpr const char* ProgID = "CobreBemX.ContaCorrente";

    QString CodigoAgencia;        // "1234-5"
    QString NumeroContaCorrente;  // "12345-6"
    ArquivoRetornoCobreBemX ArquivoRetorno;
    OcorrenciasCobrancaCobreBemX OcorrenciasCobranca;

    // Reads the file(s) named by ArquivoRetorno and appends their occurrences. A file that
    // cannot be read, or a layout the component does not know, raises Erro; a record that
    // cannot be understood is skipped and listed in RegistrosIgnorados.
    void CarregaArquivosRetorno();
    const QStringList& RegistrosIgnorados() const { return ignorados_; }

  private:
    void leArquivo(const QString& caminho);
    QStringList ignorados_;
};

}  // namespace cobranca
