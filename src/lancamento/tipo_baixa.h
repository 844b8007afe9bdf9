#pragma once

#include <QChar>
#include <QHash>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

namespace cobranca {

class Consulta;

// What a title of a borderô settles with.
struct BaixaBordero {
    // false: the borderô has neither a factoring company nor a bank, or cannot be read; the
    // caller then books as for a title outside any borderô.
    bool calculada = false;
    int codigoTipoBaixa = 0;
    int insereRecebimentoFatura = 0;
};

// The title's data the borderô rules read.
struct TituloBordero {
    qlonglong sequencialTitulo = 0;
    qlonglong sequencialBordero = 0;  // 0: in no borderô
    int retornadoCarteiraCobranca = 0;
    QVariant codigoEmpresa;   // of the line
    QVariant contaOriginal;   // SEQUENCIAL_CONTA_ORIGINAL of the line
    QVariant carteiraBanco;   // CARTEIRA_BANCO of the line
    QVariant carteiraTitulo;  // CARTEIRA_TITULO of the line
};

// The rules of discounted and factored titles and of instruction complements. Statements are
// prepared on first use and kept for the run.
class RegrasTipoBaixa {
  public:
    RegrasTipoBaixa();
    ~RegrasTipoBaixa();
    RegrasTipoBaixa(const RegrasTipoBaixa&) = delete;
    RegrasTipoBaixa& operator=(const RegrasTipoBaixa&) = delete;

    // Write-off type of a title in a borderô; Erro with the set-up text when none is configured.
    BaixaBordero tipoBaixaBordero(const TituloBordero& titulo);

    // Value for the title's returned-to-portfolio flag after the instruction came back.
    int retornaTitCarteiraCobranca(const QVariant& instrucao, const QVariant& tipoCobranca1,
                                   const QVariant& tipoCobranca2);

    // false when the instruction expects a date or a number that the complement is not.
    bool complementoValido(const QVariant& instrucao, const QVariant& complemento);

    // Called before each statement of the rules (a caller with queued writes sends them).
    std::function<void()> antesDeConsultar;

  private:
    QChar tipoComplemento(const QVariant& instrucao);

    std::unique_ptr<Consulta> bordero_, descontoFactoring_, parametros_, contaRetorno_,
        tipoBaixaFatura_, instrucaoBanco_, instrucaoCobranca_;
    QHash<QString, QChar> tipoComplemento_;
};

// The conversion the database would try on a complement: 'D' a date as dd/mm/yyyy, 'N' a
// number; any other type is not checked. A null or empty complement is "-".
bool complementoConverte(QChar tipo, const QString& complemento);

}  // namespace cobranca
