#pragma once

#include <QIODevice>

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>

// A bank file checked against what the library knows of its layouts, before anyone trusts it:
// which layout it is, and what in it breaks that layout. The layouts come described in one
// neutral shape, made from the generators' record tables and the importers' field tables by
// the remittance and return sides, which register a source of descriptions here; nothing in
// this file knows a bank.
namespace cobranca {

struct CampoDescrito {
    enum class Tipo { Texto, Numero, DataDDMMAA, DataDDMMAAAA };
    // What the checks need to know of a field beyond its kind.
    enum class Papel {
        Nenhum,
        Sequencia,         // the record's number in the file (CNAB 400/444)
        SequenciaLote,     // the record's number in its lot (CNAB 240)
        Valor,             // a title's amount, in cents
        NossoNumero,
        Ocorrencia,        // the occurrence or instruction code next to it
        QtdeTitulos,       // a trailer's count of titles
        QtdeDetalhes,      // a trailer's count of detail records (segments)
        TotalValor,        // a trailer's total of the amounts, in cents
        RegistrosLote,     // a lot trailer's count of the lot's records
        RegistrosArquivo,  // a file trailer's count of records
        LotesArquivo,      // a file trailer's count of lots
    };
    int de = 0;
    int ate = 0;
    QString nome;
    Tipo tipo = Tipo::Texto;
    Papel papel = Papel::Nenhum;
};

struct ConstanteDescrita {
    int de = 0;
    int ate = 0;
    QString texto;
};

struct TipoDescrito {
    enum class Papel { Cabecalho, CabecalhoLote, Detalhe, TrailerLote, Trailer };
    QString nome;
    Papel papel = Papel::Detalhe;
    int largura = 400;
    QList<ConstanteDescrita> marcas;      // what tells the kind of record: every one must match
    QList<ConstanteDescrita> constantes;  // the other fixed texts of the table
    QList<CampoDescrito> campos;
    // A record whose last field runs to its end may be this much longer (0: never).
    int larguraMaxima = 0;
    QString segmento = {};      // CNAB 240: the segment letter of a detail
    QString pedeSegmento = {};  // the segment that must come right after this one
};

struct DescricaoLeiaute {
    enum class Sentido { Remessa, Retorno };
    Sentido sentido = Sentido::Remessa;
    QString nome;
    QString exportacao;
    int banco = 0;  // 0: the bank of the account that uses it
    QString nomeBanco;
    QList<TipoDescrito> tipos;

    // 240 when it has CNAB 240 records (it may have CNAB 400 ones too); else the width of its
    // widest detail (400 or 444).
    int formato() const;
};

// A source of descriptions (the registered layouts of one side), asked for them when first
// needed, so that every layout registered by then is described.
using FonteDescricoes = std::function<QList<DescricaoLeiaute>()>;
void RegistraFonteDescricoes(FonteDescricoes fonte);
const QList<DescricaoLeiaute>& DescricoesLeiautes();
const DescricaoLeiaute* DescricaoPorNome(const QString& nome,
                                         DescricaoLeiaute::Sentido sentido);

// One thing a file does wrong.
struct Achado {
    enum class Tipo {
        Largura,            // a record not of its width
        TipoDesconhecido,   // a record of no kind of the layout
        Ordem,              // header not first, trailer not last, a segment out of its lot...
        Constante,          // a fixed text of the table changed
        Numerico,           // a number with something else in it
        Data,               // a date that is no date
        Sequencia,          // record numbers not consecutive
        Contagem,           // a trailer's count of records not the records there
        Total,              // a trailer's count of titles or total of amounts not the details'
        NossoNumeroDuplicado,
    };
    Tipo tipo;
    int linha = 0;  // from 1; 0: the file as a whole
    int de = 0;
    int ate = 0;
    QString campo;
    QString encontrado;
    QString esperado;
    // The field's role: a count told by a record's own number, or one the trailer declares.
    CampoDescrito::Papel papel = CampoDescrito::Papel::Nenhum;

    QString texto() const;
    // Findings that make a remittance unfit to send at all: width, order, record counts.
    bool grave() const;
};
QString NomeTipoAchado(Achado::Tipo tipo);

// A layout that the file could be, and why.
struct Candidato {
    const DescricaoLeiaute* leiaute = nullptr;
    int pontos = 0;
    QStringList razoes;
};

struct Identificacao {
    bool reconhecido = false;
    QString motivo;                  // why it is not recognised
    QString sentido;                 // "remessa" or "retorno"
    int formato = 0;                 // 240, 400 or 444
    int banco = 0;
    QString nomeBanco;
    QList<Candidato> candidatos;     // best first
    // What the file does that the importers read past (blank lines, blanks stripped or added
    // at the ends of records): it is identified all the same.
    QStringList avisos;
};

// The file's lines, without their ends (CR LF, LF or CR; a final 0x1A is no line).
QList<QByteArray> LinhasArquivo(QByteArrayView bytes);

Identificacao IdentificaArquivo(QByteArrayView bytes);

// The checks fed one line at a time, for a reader that streams the file.
class VerificadorArquivo {
  public:
    explicit VerificadorArquivo(const DescricaoLeiaute& leiaute);
    ~VerificadorArquivo();
    void linha(int numero, const QString& texto);  // numero from 1, the line without its end
    // The end of the file: what only the whole file tells, then every finding in line order.
    QList<Achado> termina();

  private:
    class Estado;
    std::unique_ptr<Estado> estado_;
};
// Every finding of the file read through the layout, in line order. A remittance is read as
// Windows-1252, as the generators write it; a return as UTF-8 when all of it decodes so.
QList<Achado> VerificaArquivo(const DescricaoLeiaute& leiaute, QByteArrayView bytes);
// The same over an open, seekable file read a piece at a time: the memory is the checks', not
// the file's. Lines and their encoding are told as from the whole file's bytes.
QList<Achado> VerificaArquivo(const DescricaoLeiaute& leiaute, QIODevice& arquivo);

// Both as maps, for the host program's output.
QVariantMap IdentificacaoComoMapa(const Identificacao& identificacao);
QVariantMap AchadoComoMapa(const Achado& achado);

}  // namespace cobranca
