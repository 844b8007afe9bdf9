/*
 * Checks bank files of fixed-position records against tables that describe each layout, and ranks
 * the layouts a file may follow. Layout sources register in a shared list, read once into
 * descriptions that later calls point into. A check splits bytes into lines and gives them in
 * order to VerificadorArquivo, whose Estado picks the kind of each record, compares width, order,
 * fixed texts and fields, and carries counters forward; termina adds what can be told only at the
 * end. Identification reads width, direction and bank from the file, then scores each fitting
 * layout with the same recognition and checks on a sample.
 */
#include "verificacao/verificacao_arquivo.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QStringDecoder>
#include <algorithm>
#include <limits>

#include "frame/cp1252.h"

namespace cobranca {

namespace {

using TipoAchado = Achado::Tipo;
using PapelTipo = TipoDescrito::Papel;
using PapelCampo = CampoDescrito::Papel;

// A static inside the function is built on first use, so a source may register from the
// constructor of another file's global object, whatever order those globals are initialized in.
QList<FonteDescricoes>& fontes() {
    static QList<FonteDescricoes> lista;
    return lista;
}

// Read once, when first asked: by then every layout file has registered its tables.
QList<DescricaoLeiaute>& descricoes() {
    // The sources are run on the first call and not again, so one registered later would go
    // unseen. Callers keep pointers to the elements (DescricaoPorNome, Candidato), so the list
    // must not grow or be reordered after this.
    static QList<DescricaoLeiaute> lista = [] {
        QList<DescricaoLeiaute> l;
        for (const FonteDescricoes& f : fontes()) l += f();
        return l;
    }();
    return lista;
}

// Positions are counted from 1 and both ends are included, as in the layout tables. A line too
// short gives what it has: 8 to 12 of a line of 10 is mid(7, 3), three characters; past the end it
// is an empty view. The view points into linha, which must outlive it.
QStringView trecho(const QString& linha, int de, int ate) {
    if (de > linha.size()) return {};
    return QStringView(linha).mid(de - 1, std::min<qsizetype>(ate, linha.size()) - de + 1);
}

// An empty text is not a number here, while soBrancos and soZeros below take an empty text as
// true. Callers rely on the difference: a missing piece fails as digits, and a line with no
// characters counts as blank.
bool soDigitos(QStringView t) {
    for (QChar c : t)
        if (c < u'0' || c > u'9') return false;
    return !t.isEmpty();
}

bool soBrancos(QStringView t) {
    for (QChar c : t)
        if (c != u' ') return false;
    return true;
}

bool soZeros(QStringView t) {
    for (QChar c : t)
        if (c != u'0') return false;
    return true;
}

// A line that ends before the constant does gives a shorter piece, which cannot equal the full
// text, so it counts as a mismatch rather than reading past the end.
bool casa(const QString& linha, const ConstanteDescrita& c) {
    return trecho(linha, c.de, c.ate) == c.texto;
}

bool reconhece(const TipoDescrito& t, const QString& linha) {
    for (const ConstanteDescrita& m : t.marcas)
        if (!casa(linha, m)) return false;
    // A kind whose type position a rule fills is told by its fixed texts, or it would take
    // any line at all.
    if (t.marcas.isEmpty())
        for (const ConstanteDescrita& c : t.constantes)
            if (!casa(linha, c)) return false;
    return true;
}

// The kind a line is: its marks all match; among several, the one of the line's width with
// most of its fixed texts in place.
// familia: 240 for the CNAB 240 records of a layout that has both, 400 for the others, 0 all.
const TipoDescrito* tipoDaLinha(const DescricaoLeiaute& l, const QString& linha, int familia = 0) {
    // The lowest int as the start lets a kind win even with a negative score. Each kind that
    // passes adds up its points, and since only a higher score replaces the best, a tie stays with
    // the kind listed first in the table.
    const TipoDescrito* melhor = nullptr;
    int melhorPontos = std::numeric_limits<int>::min();
    for (const TipoDescrito& t : l.tipos) {
        // Skips the kinds of the other family: 240 keeps the widths of exactly 240, and 400 keeps
        // all the rest, 444 included. Without this a mixed layout could match a record against a
        // kind from the wrong family.
        if (familia && (familia == 240) != (t.largura == 240)) continue;
        if (!reconhece(t, linha)) continue;
        // A bank's variant of a record differs in its fixed texts: the one that contradicts
        // the line least.
        const bool larguraDele = t.largura == linha.size() ||
                                 (linha.size() > t.largura && linha.size() <= t.larguraMaxima);
        // The right width outweighs the texts: it is worth 1000000, a text in place its own
        // length, a text that differs costs 10000. For a line of the right width, a variant with
        // texts of 9 and 2 positions in place scores 1000011; one with the 9 in place and the
        // other wrong scores 990009 and loses.
        int pontos = (larguraDele ? 1000000 : 0);
        for (const ConstanteDescrita& c : t.constantes)
            pontos += casa(linha, c) ? c.ate - c.de + 1 : -10000;
        if (pontos > melhorPontos) {
            melhor = &t;
            melhorPontos = pontos;
        }
    }
    return melhor;
}

// Takes DDMMAA or DDMMAAAA, the year being whatever follows position 4. Blanks or zeros mean no
// date and pass. Digits alone are not enough, the calendar decides: 290224 is 29 February 2024 and
// passes, 290223 does not exist and fails.
bool dataValida(QStringView t, CampoDescrito::Tipo tipo) {
    if (soBrancos(t) || soZeros(t)) return true;  // no date
    if (!soDigitos(t)) return false;
    const int dia = t.mid(0, 2).toInt();
    const int mes = t.mid(2, 2).toInt();
    int ano = t.mid(4).toInt();
    // Two-digit years turn at 70: 69 is read as 2069 and 70 as 1970. It matters for validity only
    // through leap years.
    if (tipo == CampoDescrito::Tipo::DataDDMMAA) ano += ano < 70 ? 2000 : 1900;
    return QDate::isValid(ano, mes, dia);
}

QString papelTexto(PapelTipo p) {
    switch (p) {
        case PapelTipo::Cabecalho: return QStringLiteral("cabeçalho");
        case PapelTipo::CabecalhoLote: return QStringLiteral("cabeçalho de lote");
        case PapelTipo::Detalhe: return QStringLiteral("detalhe");
        case PapelTipo::TrailerLote: return QStringLiteral("trailer de lote");
        case PapelTipo::Trailer: return QStringLiteral("trailer");
    }
    return {};
}

}  // namespace

// What the checks carry from line to line.
class VerificadorArquivo::Estado {
  public:
    // Takes from the table what the order checks need. exigido_ is keyed by the segment asked for
    // and holds the one that asks: a kind of segment P that asks for Q gives Q -> P, so ordem can
    // also catch a Q with no P before it. The layout is held by reference and must outlive this
    // object.
    explicit Estado(const DescricaoLeiaute& l) : l_(l) {
        for (const TipoDescrito& t : l.tipos) {
            temCabecalho_ |= t.papel == PapelTipo::Cabecalho;
            temTrailer_ |= t.papel == PapelTipo::Trailer;
            if (!t.pedeSegmento.isEmpty()) exigido_.insert(t.pedeSegmento, t.segmento);
        }
    }

    // Adds the findings that need the end of the file and gives back the whole list. A file with
    // no records gets the one finding of being empty, since the checks below would only repeat it
    // in other words.
    QList<Achado> termina() {
        if (registro_ == 0) {
            acha(TipoAchado::Ordem, 0, 0, 0, QString(), QStringLiteral("arquivo vazio"),
                 QStringLiteral("cabeçalho, detalhes e trailer"));
            return achados_;
        }
        for (const auto& [linha, nome] : trailers_)
            if (linha != total_)
                acha(TipoAchado::Ordem, linha, 0, 0, nome,
                     QStringLiteral("trailer na linha %1").arg(linha),
                     QStringLiteral("trailer só na última linha (%1)").arg(total_));
        if (loteAberto_)
            acha(TipoAchado::Ordem, total_, 0, 0, QString(),
                 QStringLiteral("lote sem trailer de lote"), QStringLiteral("trailer de lote"));
        if (!pedido_.isEmpty())
            acha(TipoAchado::Ordem, total_, 0, 0, QString(),
                 QStringLiteral("fim do arquivo"), QStringLiteral("segmento ") + pedido_);
        // ultimo_ is null here when the last record was of no known kind, hence the separate text.
        // Layouts whose table has no trailer are exempt.
        if (temTrailer_ && (!ultimo_ || ultimo_->papel != PapelTipo::Trailer))
            acha(TipoAchado::Ordem, total_, 0, 0, QString(),
                 ultimo_ ? papelTexto(ultimo_->papel) : QStringLiteral("registro desconhecido"),
                 QStringLiteral("trailer na última linha"));
        // The findings made just above may speak of earlier lines, such as a misplaced trailer, so
        // they are put back in line order. The sort is stable to keep the findings of one line in
        // the order the checks made them.
        std::stable_sort(achados_.begin(), achados_.end(),
                         [](const Achado& a, const Achado& b) { return a.linha < b.linha; });
        return achados_;
    }

    void linha(int n, const QString& texto) {
        // The importers skip lines of blanks wherever they are, and read a record padded
        // with blanks past its width: a return is checked as they read it. The findings keep
        // the file's line numbers; the counts are of records.
        const bool retorno = l_.sentido == DescricaoLeiaute::Sentido::Retorno;
        if (retorno && soBrancos(texto)) return;
        total_ = n;
        ++registro_;
        // Settled once, on the first record, because the whole file is of one family. It matters
        // just for a layout with kinds of 240 and of other widths; otherwise familia_ stays 0 and
        // no kind is filtered out.
        if (registro_ == 1 && l_.formato() == 240) {
            bool outros = false;
            for (const TipoDescrito& t : l_.tipos) outros |= t.largura != 240;
            // A return's first record may have lost or gained blanks at its end: its kind tells.
            const TipoDescrito* como240 = retorno ? tipoDaLinha(l_, texto, 240) : nullptr;
            if (outros)
                familia_ = texto.size() == 240 || (como240 && como240->papel == PapelTipo::Cabecalho)
                               ? 240
                               : 400;
        }
        const TipoDescrito* t = tipoDaLinha(l_, texto, familia_);
        const int largura = t ? std::max(t->largura, t->larguraMaxima) : 0;
        // Just blanks beyond the widest size of the kind are cut. If anything else is there, the
        // text goes on whole and classificada reports its width.
        if (retorno && t && texto.size() > largura && soBrancos(QStringView(texto).sliced(largura)))
            classificada(n, texto.left(largura), t);
        else
            classificada(n, texto, t);
    }
    void acha(TipoAchado tipo, int linha, int de, int ate, const QString& campo,
              const QString& encontrado, const QString& esperado,
              PapelCampo papel = PapelCampo::Nenhum) {
        achados_.append({tipo, linha, de, ate, campo, encontrado, esperado, papel});
    }

  private:
    // Checks one record in an order that matters: ordem first, because it counts this record and
    // campos compares a trailer's numbers with those counts; ultimo_ last, because ordem still
    // needs the record before this one.
    void classificada(int n, const QString& texto, const TipoDescrito* t) {
        if (!t) {
            QStringList tipos;
            for (const TipoDescrito& x : l_.tipos) {
                QStringList marcas;
                for (const ConstanteDescrita& m : x.marcas)
                    marcas << QStringLiteral("%1-%2 '%3'").arg(m.de).arg(m.ate).arg(m.texto);
                tipos << x.nome + (marcas.isEmpty() ? QString() : " (" + marcas.join(", ") + ")");
            }
            // The finding shows the first 14 positions at most, and as expected text the marks of
            // each kind in the table, so that the reader can see which one the line came near to.
            acha(TipoAchado::TipoDesconhecido, n, 1, std::min<int>(texto.size(), 14), QString(),
                 texto.left(14), tipos.join("; "));
            // It still takes its place in the numbering: one fault, one finding.
            ++sequencia_;
            ++sequenciaLote_;
            if (loteAberto_) ++registrosLote_;
            ultimo_ = nullptr;
            return;
        }
        // Accepts the exact width, or anything above it up to larguraMaxima. With 400 and 444,
        // lines of 400, 420 and 444 pass, while 399 and 445 are reported. A larguraMaxima below
        // the width leaves just the exact width.
        if (texto.size() != t->largura &&
            (texto.size() < t->largura || texto.size() > t->larguraMaxima))
            acha(TipoAchado::Largura, n, 1, texto.size(), t->nome,
                 QStringLiteral("%1 posições").arg(texto.size()),
                 QStringLiteral("%1 posições").arg(t->largura));
        ordem(n, *t);
        bool numerado = false;
        for (const CampoDescrito& c : t->campos) numerado |= c.papel == PapelCampo::Sequencia;
        // A text the line is too short to hold is left out: the width finding already covers it,
        // and a second one would blame the same fault twice.
        for (const ConstanteDescrita& c : t->constantes)
            if (texto.size() >= c.ate && !casa(texto, c))
                acha(TipoAchado::Constante, n, c.de, c.ate, t->nome,
                     trecho(texto, c.de, c.ate).toString(), c.texto);
        campos(n, texto, *t);
        // A record that carries no number of its own leaves the next one nothing to follow.
        if (!numerado) sequenciaConhecida_ = false;
        ultimo_ = t;
    }

    // Checks the place of a record among its neighbours and keeps the batch state. It reads
    // ultimo_ and pedido_ as the previous record left them, and updates the counters that campos
    // will compare with.
    void ordem(int n, const TipoDescrito& t) {
        const QString nome = papelTexto(t.papel);
        if (!pedido_.isEmpty() && t.segmento != pedido_)
            acha(TipoAchado::Ordem, n, 0, 0, t.nome, t.nome, QStringLiteral("segmento ") + pedido_);
        // Replaced whether or not the demand was met, so a missing segment is reported once, at
        // the record that came in its place, and not again further on. Empty when this kind asks
        // for nothing.
        pedido_ = t.pedeSegmento;
        // The other side of the pairing: a segment that some kind asks for must come right after
        // that kind. If P asks for Q, then Q after Q is reported here, though nothing was pending.
        if (!t.segmento.isEmpty() && exigido_.contains(t.segmento) &&
            (!ultimo_ || ultimo_->segmento != exigido_.value(t.segmento)))
            acha(TipoAchado::Ordem, n, 0, 0, t.nome, t.nome,
                 QStringLiteral("logo após o segmento ") + exigido_.value(t.segmento));
        switch (t.papel) {
            case PapelTipo::Cabecalho:
                if (registro_ != 1)
                    acha(TipoAchado::Ordem, n, 0, 0, t.nome, nome + " na linha " + QString::number(n),
                         QStringLiteral("cabeçalho só na primeira linha"));
                break;
            case PapelTipo::CabecalhoLote:
                if (loteAberto_)
                    acha(TipoAchado::Ordem, n, 0, 0, t.nome, nome,
                         QStringLiteral("trailer do lote anterior antes"));
                // A new batch starts its counts afresh even when the previous one was left open,
                // so the fault of one batch does not spoil the numbers of the next.
                loteAberto_ = true;
                registrosLote_ = 0;
                sequenciaLote_ = 0;
                ++lotes_;
                zeraTotais();
                break;
            case PapelTipo::Detalhe:
                ++detalhes_;
                // Batches are a matter of the records of width 240; details of other widths stand
                // directly between header and trailer.
                if (t.largura == 240 && !loteAberto_)
                    acha(TipoAchado::Ordem, n, 0, 0, t.nome, QStringLiteral("detalhe fora de lote"),
                         QStringLiteral("cabeçalho de lote antes"));
                break;
            case PapelTipo::TrailerLote:
                if (!loteAberto_)
                    acha(TipoAchado::Ordem, n, 0, 0, t.nome, QStringLiteral("trailer sem lote"),
                         QStringLiteral("cabeçalho de lote antes"));
                loteAberto_ = false;
                break;
            case PapelTipo::Trailer:
                trailers_.append({n, t.nome});
                break;
        }
        if (registro_ == 1 && temCabecalho_ && t.papel != PapelTipo::Cabecalho)
            acha(TipoAchado::Ordem, n, 0, 0, t.nome, nome, QStringLiteral("cabeçalho na primeira linha"));
        // Done after the switch so that both ends of the batch count: the header has just set
        // loteAberto_, and the trailer, which has just cleared it, is let in by its role. A
        // header, four details and a trailer give 6, the number the batch trailer is compared
        // with.
        if (loteAberto_ || t.papel == PapelTipo::TrailerLote) ++registrosLote_;
    }


    // Clears what a trailer adds up, at each batch header. In a layout without batches this is not
    // called and the totals run over the whole file. nossos_ is left alone, since duplicates are
    // looked for across batches.
    void zeraTotais() {
        titulos_ = 0;
        detalhes_ = 0;
        soma_ = 0;
    }

    // Checks each field of a record by type, then by the part it plays. The locals gather what may
    // be spread over several fields of this one record, declared totals and the title's number,
    // and are judged after the loop, so the order of fields in the table doesn't matter to them.
    void campos(int n, const QString& texto, const TipoDescrito& t) {
        qint64 qtde = 0, total = 0;
        bool temQtde = false, temTotal = false;
        int qtdeDe = 0, qtdeAte = 0, totalDe = 0, totalAte = 0;
        bool contouTitulo = false, porDetalhe = false;
        QString nosso, ocorrencia;
        int nossoDe = 0;
        for (const CampoDescrito& c : t.campos) {
            // A field that runs to the end of a record longer than the usual width ends where
            // the record does.
            const int ate = c.ate > t.largura && t.larguraMaxima > t.largura
                                ? std::max(t.largura, std::min<int>(c.ate, texto.size()))
                                : c.ate;
            if (texto.size() < ate) {  // the width finding says it
                if (c.papel == PapelCampo::Sequencia) ++sequencia_;
                if (c.papel == PapelCampo::SequenciaLote) ++sequenciaLote_;
                continue;
            }
            const QStringView v = trecho(texto, c.de, ate);
            switch (c.tipo) {
                case CampoDescrito::Tipo::Texto:
                    break;
                case CampoDescrito::Tipo::Numero:
                    // In a return, a number left all blank is accepted as not filled in; in a
                    // remittance it is a fault. After a finding the continue goes to the next
                    // field, so a bad value does not get into the sums.
                    if (!soDigitos(v) && !(l_.sentido == DescricaoLeiaute::Sentido::Retorno && soBrancos(v))) {
                        acha(TipoAchado::Numerico, n, c.de, c.ate, c.nome, v.toString(),
                             QStringLiteral("só algarismos"));
                        continue;
                    }
                    break;
                case CampoDescrito::Tipo::DataDDMMAA:
                case CampoDescrito::Tipo::DataDDMMAAAA:
                    if (!dataValida(v, c.tipo)) {
                        acha(TipoAchado::Data, n, c.de, c.ate, c.nome, v.toString(),
                             c.tipo == CampoDescrito::Tipo::DataDDMMAA
                                 ? QStringLiteral("data DDMMAA")
                                 : QStringLiteral("data DDMMAAAA"));
                        continue;
                    }
                    break;
            }
            // Most fields play no part in the counts: nothing more to read in them.
            if (c.papel == PapelCampo::Nenhum) continue;
            // Blanks that got this far read as 0, which adds nothing to a sum. Amounts are whole
            // numbers of cents, so 64-bit integers add them without rounding.
            const qint64 numero = v.trimmed().toLongLong();
            // A count left blank or at zero is one the file does not declare.
            const bool contagem = c.papel == PapelCampo::RegistrosLote ||
                                  c.papel == PapelCampo::RegistrosArquivo ||
                                  c.papel == PapelCampo::LotesArquivo;
            if ((contagem && (soBrancos(v) || soZeros(v))) ||
                (c.papel == PapelCampo::Sequencia && soBrancos(v)))
                continue;
            switch (c.papel) {
                case PapelCampo::Nenhum:
                    break;
                case PapelCampo::Sequencia: {
                    // After a jump the counter follows the number in the file, so one gap gives
                    // one finding: in 1, 2, 4, 5 just the 4 is reported, with 3 expected.
                    const qint64 esperado = sequencia_ + 1;
                    if (sequenciaConhecida_ && numero != esperado)
                        acha(TipoAchado::Sequencia, n, c.de, c.ate, c.nome, v.toString(),
                             QString::number(esperado));
                    sequencia_ = numero;
                    sequenciaConhecida_ = true;
                    // A trailer's own number is also a count of the file's records, itself
                    // included. Numbers 1, 2, 4, 5 are four records, so a trailer numbered 5 is
                    // reported here too, even though it follows the 4. The finding carries the
                    // field's role, which the other findings leave at Nenhum.
                    if (t.papel == PapelTipo::Trailer && numero != registro_)
                        acha(TipoAchado::Contagem, n, c.de, c.ate, c.nome, v.toString(),
                             QStringLiteral("%1 registros no arquivo").arg(registro_), c.papel);
                    break;
                }
                case PapelCampo::SequenciaLote: {
                    // Starts from 0 at each batch header, so the first record with this field must
                    // say 1. As with the file's number, the counter then follows what the record
                    // says.
                    const qint64 esperado = sequenciaLote_ + 1;
                    if (numero != esperado)
                        acha(TipoAchado::Sequencia, n, c.de, c.ate, c.nome, v.toString(),
                             QString::number(esperado));
                    sequenciaLote_ = numero;
                    break;
                }
                case PapelCampo::Valor:
                    // A record counts as one title however many amounts it carries, while each
                    // amount enters the sum: fields of 1000 and 500 in one detail make one title
                    // and 1500 cents.
                    if (!contouTitulo) ++titulos_;
                    contouTitulo = true;
                    soma_ += numero;
                    break;
                case PapelCampo::NossoNumero:
                    nosso = v.trimmed().toString();
                    nossoDe = c.de;
                    break;
                case PapelCampo::Ocorrencia:
                    ocorrencia = v.trimmed().toString();
                    break;
                case PapelCampo::QtdeDetalhes:
                    // Changes what the quantity is held against, records of detail instead of
                    // titles, and then shares the summing below. The two differ when a title takes
                    // more than one detail record.
                    porDetalhe = true;
                    [[fallthrough]];
                case PapelCampo::QtdeTitulos:
                    temQtde = true;
                    // A trailer may split its quantity over several fields, by kind of portfolio
                    // for instance, and only their sum can be compared: 3 and 2 match five titles.
                    // The positions reported run from the start of the first field to the end of
                    // the last.
                    qtde += numero;
                    if (!qtdeDe) qtdeDe = c.de;
                    qtdeAte = c.ate;
                    break;
                case PapelCampo::TotalValor:
                    temTotal = true;
                    total += numero;
                    if (!totalDe) totalDe = c.de;
                    totalAte = c.ate;
                    break;
                case PapelCampo::RegistrosLote:
                    // registrosLote_ already holds this very record, since ordem ran before
                    // campos.
                    if (numero != registrosLote_)
                        acha(TipoAchado::Contagem, n, c.de, c.ate, c.nome, v.toString(),
                             QStringLiteral("%1 registros no lote").arg(registrosLote_));
                    break;
                case PapelCampo::RegistrosArquivo:
                    if (numero != registro_)
                        acha(TipoAchado::Contagem, n, c.de, c.ate, c.nome, v.toString(),
                             QStringLiteral("%1 registros no arquivo").arg(registro_));
                    break;
                case PapelCampo::LotesArquivo:
                    if (numero != lotes_)
                        acha(TipoAchado::Contagem, n, c.de, c.ate, c.nome, v.toString(),
                             QStringLiteral("%1 lotes no arquivo").arg(lotes_));
                    break;
            }
        }
        // A trailer that leaves its totals at zero does not declare them.
        const qint64 contados = porDetalhe ? detalhes_ : titulos_;
        if (temQtde && qtde != 0 && qtde != contados)
            acha(TipoAchado::Total, n, qtdeDe, qtdeAte,
                 porDetalhe ? QStringLiteral("quantidade de registros de detalhe")
                            : QStringLiteral("quantidade de títulos"),
                 QString::number(qtde),
                 porDetalhe ? QStringLiteral("%1 registros de detalhe").arg(contados)
                            : QStringLiteral("%1 títulos nos detalhes").arg(contados));
        // Both sides are in cents, and the comparison is exact: a declared 150000 against details
        // adding up to 149999 is reported.
        if (temTotal && total != 0 && total != soma_)
            acha(TipoAchado::Total, n, totalDe, totalAte, QStringLiteral("valor total (centavos)"),
                 QString::number(total),
                 QStringLiteral("%1 centavos, a soma dos detalhes").arg(soma_));
        if (!nosso.isEmpty() && !soZeros(nosso)) {
            // The number may appear again with another occurrence code, so both make the key. The
            // separator keeps pairs apart that would run together: 12 with 3 and 1 with 23 would
            // both be 123 without it.
            const QString chave = nosso + u'\x1f' + ocorrencia;
            const auto it = nossos_.constFind(chave);
            if (it != nossos_.constEnd())
                acha(TipoAchado::NossoNumeroDuplicado, n, nossoDe, nossoDe + int(nosso.size()) - 1,
                     QStringLiteral("nosso número"), nosso,
                     QStringLiteral("um só por arquivo (já na linha %1)").arg(*it));
            else
                nossos_.insert(chave, n);
        }
    }

    const DescricaoLeiaute& l_;
    QList<Achado> achados_;
    int total_ = 0;     // the line of the last record
    int registro_ = 0;  // records so far
    // 0 while no choice between families was needed, otherwise 240 or 400, as tipoDaLinha takes
    // it.
    int familia_ = 0;
    QList<std::pair<int, QString>> trailers_;
    // The previous record's kind, pointing into l_.tipos. Null before the first record and after
    // one of no known kind.
    const TipoDescrito* ultimo_ = nullptr;
    bool temCabecalho_ = false, temTrailer_ = false;
    bool loteAberto_ = false;
    // True from the start with sequencia_ at 0, so the first numbered record must be 1. Once
    // false, the next number is taken as it comes and becomes the new starting point.
    bool sequenciaConhecida_ = true;
    qint64 sequencia_ = 0, sequenciaLote_ = 0, registrosLote_ = 0, lotes_ = 0;
    qint64 titulos_ = 0, detalhes_ = 0, soma_ = 0;
    // The segment the last recognized record asks to come next; still set at the end of the file,
    // it means the pair was left incomplete.
    QString pedido_;
    QHash<QString, QString> exigido_;
    QHash<QString, int> nossos_;
};

namespace {

// Turns the bytes of a file into lines of text. It is read as UTF-8 only if it has a byte past 127
// and decodes whole without error, otherwise as Latin-1, one character per byte. The choice moves
// positions: an accented letter of two UTF-8 bytes must take one position for the fields after it
// to line up.
QList<QString> decodifica(QByteArrayView bytes) {
    QList<QString> linhas;
    bool utf8 = false;
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) {
            QStringDecoder d(QStringDecoder::Utf8);
            const QString todo = d.decode(bytes);
            utf8 = !d.hasError();
            break;
        }
    for (const QByteArray& b : LinhasArquivo(bytes))
        linhas << (utf8 ? QString::fromUtf8(b) : QString::fromLatin1(b));
    return linhas;
}

}  // namespace

// The layout's nominal width: 240 as soon as one kind has it, otherwise the widest detail. Details
// of 400 and 444 give 444. Headers and trailers don't count, and a layout without details gives 0.
int DescricaoLeiaute::formato() const {
    int largura = 0;
    for (const TipoDescrito& t : tipos) {
        if (t.largura == 240) return 240;
        if (t.papel == TipoDescrito::Papel::Detalhe) largura = std::max(largura, t.largura);
    }
    return largura;
}

// Has to run before the descriptions are first asked for, as they are built once from the sources
// present at that moment.
void RegistraFonteDescricoes(FonteDescricoes fonte) {
    fontes().append(std::move(fonte));
}

const QList<DescricaoLeiaute>& DescricoesLeiautes() {
    return descricoes();
}

// Matches the layout or the export name, ignoring case, within one direction, since the same name
// may exist in both. The first one registered wins; null when there is none. The pointer goes into
// the static list and stays good while the program runs.
const DescricaoLeiaute* DescricaoPorNome(const QString& nome, DescricaoLeiaute::Sentido sentido) {
    for (const DescricaoLeiaute& d : descricoes())
        if (d.sentido == sentido &&
            (d.nome.compare(nome, Qt::CaseInsensitive) == 0 ||
             d.exportacao.compare(nome, Qt::CaseInsensitive) == 0))
            return &d;
    return nullptr;
}

QString NomeTipoAchado(Achado::Tipo tipo) {
    switch (tipo) {
        case TipoAchado::Largura: return QStringLiteral("largura");
        case TipoAchado::TipoDesconhecido: return QStringLiteral("tipo desconhecido");
        case TipoAchado::Ordem: return QStringLiteral("ordem");
        case TipoAchado::Constante: return QStringLiteral("constante");
        case TipoAchado::Numerico: return QStringLiteral("numérico");
        case TipoAchado::Data: return QStringLiteral("data");
        case TipoAchado::Sequencia: return QStringLiteral("sequência");
        case TipoAchado::Contagem: return QStringLiteral("contagem");
        case TipoAchado::Total: return QStringLiteral("total");
        case TipoAchado::NossoNumeroDuplicado: return QStringLiteral("nosso número duplicado");
    }
    return {};
}

QString Achado::texto() const {
    // A line of 0 means the finding is about the whole file, and a de of 0 that it has no
    // positions; each part is left out of the sentence accordingly.
    QString t = linha ? QStringLiteral("linha %1").arg(linha) : QStringLiteral("arquivo");
    if (de) t += QStringLiteral(", posições %1-%2").arg(de).arg(ate);
    if (!campo.isEmpty()) t += QStringLiteral(", %1").arg(campo);
    // The three texts go in with a single arg call on purpose: chained calls would treat a "%2"
    // that came from the file as a place to fill.
    return t + QStringLiteral(": %1: encontrado '%2', esperado %3")
                   .arg(NomeTipoAchado(tipo), encontrado, esperado);
}

// Grave are the faults of structure: width, unknown kind, order and counts. Wrong fixed texts,
// numbers, dates, sequence, totals and repeated numbers are warnings. confereRemessa removes a
// file on the strength of this, so moving a type across changes which files survive.
bool Achado::grave() const {
    return tipo == TipoAchado::Largura || tipo == TipoAchado::TipoDesconhecido ||
           tipo == TipoAchado::Ordem ||
           tipo == TipoAchado::Contagem;
}

// Lines may end in CR LF, CR or LF, even mixed. "A\r\nB\n\rC" gives A, B, an empty line and C: CR
// LF is one ending, LF CR two. An ending at the very end makes no extra line, and a final 0x1A is
// dropped. The pieces are copies, independent of the input.
QList<QByteArray> LinhasArquivo(QByteArrayView bytes) {
    QList<QByteArray> linhas;
    qsizetype inicio = 0;
    const qsizetype n = bytes.size();
    qsizetype fim = n;
    if (fim > 0 && bytes[fim - 1] == '\x1a') --fim;
    for (qsizetype i = 0; i < fim; ++i) {
        const char c = bytes[i];
        if (c != '\r' && c != '\n') continue;
        linhas << bytes.sliced(inicio, i - inicio).toByteArray();
        if (c == '\r' && i + 1 < fim && bytes[i + 1] == '\n') ++i;
        inicio = i + 1;
    }
    if (inicio < fim) linhas << bytes.sliced(inicio, fim - inicio).toByteArray();
    return linhas;
}

VerificadorArquivo::VerificadorArquivo(const DescricaoLeiaute& leiaute)
    : estado_(std::make_unique<Estado>(leiaute)) {}

// Defined here, where Estado is complete: unique_ptr needs the full type to delete it, and the
// header only declares it.
VerificadorArquivo::~VerificadorArquivo() = default;

// Lines are to be given in file order with numbers rising from 1, blank ones included, because
// findings cite these numbers and the order checks depend on the line before.
void VerificadorArquivo::linha(int numero, const QString& texto) {
    estado_->linha(numero, texto);
}

QList<Achado> VerificadorArquivo::termina() {
    return estado_->termina();
}

QList<Achado> VerificaArquivo(const DescricaoLeiaute& leiaute, QByteArrayView bytes) {
    // A remittance is what a generator wrote: Windows-1252, whatever its bytes look like.
    QList<QString> linhas;
    if (leiaute.sentido == DescricaoLeiaute::Sentido::Remessa)
        for (const QByteArray& b : LinhasArquivo(bytes)) linhas << deCp1252(b);
    else
        linhas = decodifica(bytes);
    VerificadorArquivo v(leiaute);
    for (int i = 0; i < linhas.size(); ++i) v.linha(i + 1, linhas[i]);
    return v.termina();
}

// Gives the findings of the version above without holding the file in memory. It reads twice,
// first to settle the encoding and the length, then to split lines, so the device must be able to
// seek back. Memory grows with the longest line and the findings, not with the file.
QList<Achado> VerificaArquivo(const DescricaoLeiaute& leiaute, QIODevice& arquivo) {
    constexpr qint64 kPedaco = 1 << 20;
    const qint64 inicio = arquivo.pos();
    // A remittance is what a generator wrote: Windows-1252, whatever its bytes look like. A
    // return is UTF-8 only when some byte is not ASCII and the whole file decodes as UTF-8.
    const bool remessa = leiaute.sentido == DescricaoLeiaute::Sentido::Remessa;
    // One decoder serves all the pieces because it keeps its state: a character whose bytes fall
    // on both sides of a cut is still read whole. Pieces before the first high byte are plain
    // ASCII, so starting at that piece misses nothing.
    QStringDecoder utf8Decoder(QStringDecoder::Utf8);
    bool alto = false;
    qint64 tamanho = 0;
    char ultimo = 0;
    for (QByteArray b; !(b = arquivo.read(kPedaco)).isEmpty();) {
        tamanho += b.size();
        ultimo = b.back();
        if (!alto && !remessa)
            alto = std::any_of(b.cbegin(), b.cend(),
                               [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
        // Only converting the decoder's result decodes: a discarded one would leave every
        // file with a byte past 127 taken for UTF-8.
        if (alto) {
            const QString decodificado = utf8Decoder.decode(b);
            Q_UNUSED(decodificado);
        }
    }
    const bool utf8 = alto && !utf8Decoder.hasError();
    // A final 0x1A is no line.
    const qint64 fim = tamanho > 0 && ultimo == '\x1a' ? tamanho - 1 : tamanho;
    arquivo.seek(inicio);

    VerificadorArquivo v(leiaute);
    int numero = 0;
    // Gathers the bytes of a line that may span pieces. Text is made from them only when the line
    // is complete, so a multi-byte character is not broken at a cut.
    QByteArray linha;
    bool depoisDeCr = false;  // a LF right after a CR ends no other line
    auto entrega = [&] {
        v.linha(++numero, remessa ? deCp1252(linha)
                          : utf8  ? QString::fromUtf8(linha)
                                  : QString::fromLatin1(linha));
        linha.clear();
    };
    for (qint64 lidos = 0; lidos < fim;) {
        // Asks for no more than what remains before fim, which keeps the final 0x1A out of the
        // last line.
        const QByteArray b = arquivo.read(std::min(kPedaco, fim - lidos));
        if (b.isEmpty()) break;
        lidos += b.size();
        qsizetype desde = 0;
        for (qsizetype i = 0; i < b.size(); ++i) {
            const char c = b[i];
            if (c != '\r' && c != '\n') continue;
            // The flag outlives the piece, so a CR at the end of one and the LF at the start of
            // the next are still one ending. The other conditions make sure nothing stood between
            // them: in "A\rB\n" the LF ends the line B.
            if (c == '\n' && depoisDeCr && i == desde && linha.isEmpty()) {
                depoisDeCr = false;
                desde = i + 1;
                continue;
            }
            linha.append(b.constData() + desde, i - desde);
            entrega();
            depoisDeCr = c == '\r';
            desde = i + 1;
        }
        // What follows the last ending of this piece is the start of a line that goes on in the
        // next.
        if (desde < b.size()) {
            linha.append(b.constData() + desde, b.size() - desde);
            depoisDeCr = false;
        }
    }
    // The last line may have no ending. If it had one, linha is empty and no extra line is made,
    // as in LinhasArquivo.
    if (!linha.isEmpty()) entrega();
    return v.termina();
}

namespace {

// The file's own say: width, direction, bank, from the first record as CNAB lays it out.
struct Indicios {
    int formato = 0;
    QString sentido;
    QStringList razoes;
    int banco = 0;
    QString nomeBanco;
};

bool larguraCnab(int largura) {
    return largura == 240 || largura == 400 || largura == 444;
}

// A line without the blanks at its end.
qsizetype semBrancosFinais(const QString& linha) {
    qsizetype n = linha.size();
    while (n > 0 && linha[n - 1] == u' ') --n;
    return n;
}

// Looks for width, direction and bank, noting a reason for each one found. linhas must not be
// empty, since the first one is read as the header. A formato of 0 in the result means the widths
// fit no CNAB file.
Indicios indicios(const QList<QString>& linhas) {
    Indicios r;
    QHash<int, int> larguras;
    for (const QString& l : linhas) ++larguras[int(l.size())];
    int largura = 0, vezes = 0;
    // Takes the most frequent width, so one damaged line doesn't decide: nine lines of 400 and one
    // of 399 give 400. A tie goes to the narrower, which also makes the result independent of the
    // order the hash is walked in.
    for (auto it = larguras.cbegin(); it != larguras.cend(); ++it)
        if (it.value() > vezes || (it.value() == vezes && it.key() < largura)) {
            largura = it.key();
            vezes = it.value();
        }
    const QString& h = linhas.first();
    if (larguraCnab(largura)) {
        r.formato = largura;
        r.razoes << QStringLiteral("%1 de %2 registros com %3 posições").arg(vezes).arg(linhas.size()).arg(largura);
    } else {
        // Lines whose blanks at the end a transfer stripped, or padded past the width: the
        // narrowest width that holds every line without its final blanks, CNAB 240 when the
        // header is laid out as one.
        qsizetype maior = 0;
        for (const QString& l : linhas) maior = std::max(maior, semBrancosFinais(l));
        // Record type 0 where CNAB puts it in a header: position 8 (CNAB 240) or 1.
        const bool cabecalho240 = trecho(h, 8, 8) == u"0";
        if (!cabecalho240 && trecho(h, 1, 1) != u"0") return r;
        // Some record must still reach past half of the width (a CNAB 400 record's number is at
        // its end): lines all shorter are of no CNAB at all.
        for (int w : {240, 400, 444})
            if (maior <= w && (w != 240 || cabecalho240)) {
                r.formato = w;
                break;
            }
        // With a longest line of 394 and a 0 in position 1, the file is taken as 400. At 200 the
        // loop also picks 400, but 200 is not past 240, and the width is withdrawn. A header of
        // the 240 kind needs a line longer than 120.
        if (maior <= (r.formato == 240 ? 120 : 240)) r.formato = 0;
        if (!r.formato) return r;
        r.razoes << QStringLiteral("registros de até %1 posições sem os brancos finais: lidos como de %2")
                        .arg(maior)
                        .arg(r.formato);
    }
    if (r.formato == 240) {
        const QStringView codigo = trecho(h, 1, 3);
        if (soDigitos(codigo) && trecho(h, 8, 8) == u"0") {
            r.banco = codigo.toInt();
            r.nomeBanco = trecho(h, 103, 132).trimmed().toString();
            r.razoes << QStringLiteral("banco %1 nas posições 1-3 do cabeçalho").arg(codigo);
        }
        const QStringView s = trecho(h, 143, 143);
        // Any other character leaves the direction empty, and the layouts of both directions then
        // compete in IdentificaArquivo.
        if (s == u"1" || s == u"2") {
            r.sentido = s == u"1" ? QStringLiteral("remessa") : QStringLiteral("retorno");
            r.razoes << QStringLiteral("posição 143 do cabeçalho '%1': %2").arg(s, r.sentido);
        }
        return r;
    }
    // The narrow 400 and 444 headers have their own positions for the same facts. Without the
    // record type 0 in position 1 the first line is no header, and nothing is read from it.
    if (trecho(h, 1, 1) == u"0") {
        const QStringView s = trecho(h, 2, 2);
        if (s == u"1" || s == u"2") {
            r.sentido = s == u"1" ? QStringLiteral("remessa") : QStringLiteral("retorno");
            r.razoes << QStringLiteral("posição 2 do cabeçalho '%1': %2").arg(s, r.sentido);
        }
        const QStringView codigo = trecho(h, 77, 79);
        if (soDigitos(codigo)) {
            r.banco = codigo.toInt();
            r.nomeBanco = trecho(h, 80, 94).trimmed().toString();
            r.razoes << QStringLiteral("banco %1 nas posições 77-79 do cabeçalho").arg(codigo);
        }
    }
    return r;
}

// Above what any sample can add up to otherwise.
constexpr int kSemContradicao = 1000000;

bool serve(const DescricaoLeiaute& d, int formato) {
    for (const TipoDescrito& t : d.tipos)
        if (t.largura == formato) return true;
    return false;
}

}  // namespace

// Finds which layouts fit the file and ranks them, best first. The lines are first brought to the
// width indicios found, then each layout of that width and direction is scored on a sample. A
// failure returns early with motivo filled and reconhecido false.
Identificacao IdentificaArquivo(QByteArrayView bytes) {
    Identificacao r;
    if (bytes.contains('\0')) {
        r.motivo = QStringLiteral("não reconhecido: há bytes nulos; não é um arquivo de texto");
        return r;
    }
    QList<QString> todas = decodifica(bytes);
    // Lines of blanks are no records: the importers skip them wherever they are.
    const qsizetype brancas = todas.removeIf([](const QString& l) { return soBrancos(l); });
    if (todas.isEmpty()) {
        r.motivo = QStringLiteral("não reconhecido: arquivo vazio");
        return r;
    }
    const Indicios ind = indicios(todas);
    if (!ind.formato) {
        r.motivo = QStringLiteral("não reconhecido: os registros não têm 240, 400 nem 444 "
                                  "posições (o primeiro tem %1)")
                       .arg(todas.first().size());
        return r;
    }
    if (brancas)
        r.avisos << QStringLiteral("%1 linha(s) em branco, que os importadores ignoram").arg(brancas);
    // Each record at the format's width, as the importers read it: blanks past the width are
    // padding, blanks a transfer stripped are put back. Said, not held against the layouts.
    qsizetype curtas = 0, longas = 0;
    for (QString& l : todas) {
        const qsizetype fim = semBrancosFinais(l);
        // In a file of 444 a line of exactly 400 is left as it is, since such files mix both
        // widths. A shorter one is filled up to 400 if its text ends by there, otherwise to 444:
        // 390 becomes 400, while 410 with text up to 405 becomes 444.
        if (l.size() < ind.formato && !(ind.formato == 444 && l.size() == 400)) {
            ++curtas;
            l = l.leftJustified(ind.formato == 444 && fim <= 400 ? 400 : ind.formato, u' ');
        } else if (l.size() > ind.formato && fim <= ind.formato) {
            ++longas;
            l.truncate(ind.formato);
        }
    }
    if (curtas)
        r.avisos << QStringLiteral("%1 registro(s) com menos de %2 posições: brancos finais "
                                   "retirados na transferência, lidos como se os tivessem")
                        .arg(curtas)
                        .arg(ind.formato);
    if (longas)
        r.avisos << QStringLiteral("%1 registro(s) com brancos além das %2 posições, lidos sem eles")
                        .arg(longas)
                        .arg(ind.formato);
    r.formato = ind.formato;
    r.sentido = ind.sentido;
    r.banco = ind.banco;
    r.nomeBanco = ind.nomeBanco;
    // A sample is enough to rank: the first records and the last.
    QList<QString> amostra = todas.mid(0, 200);
    // The last record is added because it is normally the trailer, a kind the first 200 would not
    // show.
    if (todas.size() > 200) amostra << todas.last();
    QSet<const DescricaoLeiaute*> proprios;
    for (const DescricaoLeiaute& d : descricoes()) {
        if (!serve(d, ind.formato)) continue;
        const QString sentido =
            d.sentido == DescricaoLeiaute::Sentido::Remessa ? QStringLiteral("remessa") : QStringLiteral("retorno");
        // Filters only when the header shows a direction; otherwise both stay in the running.
        if (!ind.sentido.isEmpty() && sentido != ind.sentido) continue;
        Candidato c;
        c.leiaute = &d;
        c.razoes = ind.razoes;
        if (ind.banco && d.banco == ind.banco) {
            c.pontos += 50;
            c.razoes << QStringLiteral("layout do banco %1").arg(d.banco);
        } else if (ind.banco && d.banco != 0) {
            c.pontos -= 50;
        }
        int reconhecidas = 0, constantes = 0, contrarias = 0;
        QStringList vistos;
        for (const QString& linha : amostra) {
            // Layouts with kinds of both families are tried in the file's family only, the same
            // split the verifier makes.
            const TipoDescrito* t = tipoDaLinha(d, linha, ind.formato == 240 ? 240 : 400);
            if (!t) {
                c.pontos -= 5;
                ++contrarias;
                continue;
            }
            ++reconhecidas;
            c.pontos += 2;
            if (t->largura != linha.size() &&
                (linha.size() < t->largura || linha.size() > t->larguraMaxima)) {
                c.pontos -= 2;
                ++contrarias;
            }
            for (const ConstanteDescrita& k : t->constantes) {
                if (casa(linha, k)) {
                    ++c.pontos;
                    ++constantes;
                } else {
                    --c.pontos;
                    ++contrarias;
                }
            }
            if (!vistos.contains(t->nome)) vistos << t->nome;
        }
        // Fields of the wrong kind where the layout reads numbers and dates.
        QByteArray texto;
        // The sample is put back into bytes so that the ordinary check can run on it. Only number
        // and date findings are used: with records missing from the middle, those on counts,
        // sequence and totals would be false alarms.
        for (const QString& l : amostra) texto += l.toLatin1() + "\r\n";
        int erradas = 0;
        for (const Achado& a : VerificaArquivo(d, texto))
            if (a.tipo == TipoAchado::Numerico || a.tipo == TipoAchado::Data) ++erradas;
        c.pontos -= 3 * erradas;
        contrarias += erradas;
        // A layout the file contradicts nowhere outranks any it contradicts somewhere. Among
        // those it fits, more fixed texts in place tell nothing: a variant whose table fills a
        // field where another writes a fixed text fits the other's files just as well.
        if (contrarias == 0) {
            // Replaces the points gathered so far. Ten records give 1000020, or 1000070 for a
            // layout of the bank in the header and 999970 for one of another bank; a generic
            // layout, with banco 0, stays at 1000020.
            c.pontos = kSemContradicao + 2 * reconhecidas;
            if (ind.banco && d.banco == ind.banco) c.pontos += 50;
            else if (ind.banco && d.banco != 0) c.pontos -= 50;
            c.razoes << QStringLiteral("nada no arquivo contradiz o layout");
        }
        c.razoes << QStringLiteral("%1 de %2 registros reconhecidos (%3)")
                        .arg(reconhecidas)
                        .arg(amostra.size())
                        .arg(vistos.join(", "));
        if (constantes) c.razoes << QStringLiteral("%1 textos fixos do layout no lugar").arg(constantes);
        if (erradas) c.razoes << QStringLiteral("%1 campos numéricos ou datas inválidos").arg(erradas);
        // A layout that recognized no record is not a candidate at all, whatever its bank points.
        if (reconhecidas == 0) continue;
        // A return of the bank the header names, every record of it a kind of that bank's
        // own importer: that importer, not one that reads any bank's files.
        if (d.sentido == DescricaoLeiaute::Sentido::Retorno && ind.banco && d.banco == ind.banco &&
            reconhecidas == amostra.size())
            proprios.insert(&d);
        r.candidatos << c;
    }
    // The header names the bank: a layout of that bank's own ranks above the correspondent and
    // generic ones that read any bank's files (they may fit the file just as well).
    auto proprio = [&](const Candidato& c) { return proprios.contains(c.leiaute); };
    std::stable_sort(r.candidatos.begin(), r.candidatos.end(),
                     [&](const Candidato& a, const Candidato& b) {
                         // Being the bank's own importer comes before the points: one that some
                         // fixed text contradicts, at a few hundred points, still ranks above a
                         // generic layout at 1000020. Equal points keep the order of the
                         // descriptions.
                         if (proprio(a) != proprio(b)) return proprio(a);
                         return a.pontos > b.pontos;
                     });
    if (r.candidatos.isEmpty()) {
        r.motivo = QStringLiteral("não reconhecido: nenhum layout %1 %2 da biblioteca reconhece "
                                  "os registros")
                       .arg(r.sentido.isEmpty() ? QStringLiteral("de") : r.sentido)
                       .arg(ind.formato);
        return r;
    }
    r.reconhecido = true;
    // Where the header was silent, direction and bank are taken from the best candidate, so they
    // are then a deduction and not something the file states.
    if (r.sentido.isEmpty())
        r.sentido = r.candidatos.first().leiaute->sentido == DescricaoLeiaute::Sentido::Remessa
                        ? QStringLiteral("remessa")
                        : QStringLiteral("retorno");
    if (!r.banco) r.banco = r.candidatos.first().leiaute->banco;
    // A layout that reads any bank's files names no bank.
    if (r.nomeBanco.isEmpty() && r.candidatos.first().leiaute->banco != 0)
        r.nomeBanco = r.candidatos.first().leiaute->nomeBanco;
    return r;
}

QVariantMap AchadoComoMapa(const Achado& a) {
    return {{"tipo", NomeTipoAchado(a.tipo)}, {"linha", a.linha},   {"de", a.de},
            {"ate", a.ate},                   {"campo", a.campo},   {"encontrado", a.encontrado},
            {"esperado", a.esperado},         {"grave", a.grave()}, {"texto", a.texto()}};
}

// Pointers to layouts become plain names here, so the map holds nothing that refers to the static
// tables. The candidates keep their ranking, and formato is empty when no width was found.
QVariantMap IdentificacaoComoMapa(const Identificacao& i) {
    QVariantList candidatos;
    for (const Candidato& c : i.candidatos)
        candidatos << QVariantMap{
            {"layout", c.leiaute->nome},
            {"exportacao", c.leiaute->exportacao},
            {"sentido", c.leiaute->sentido == DescricaoLeiaute::Sentido::Remessa ? "remessa" : "retorno"},
            {"banco", c.leiaute->banco},
            {"pontos", c.pontos},
            {"razoes", c.razoes}};
    QString formato = i.formato ? QStringLiteral("CNAB %1").arg(i.formato) : QString();
    return {{"reconhecido", i.reconhecido}, {"motivo", i.motivo},   {"sentido", i.sentido},
            {"formato", formato},           {"banco", i.banco},     {"nomeBanco", i.nomeBanco},
            {"candidatos", candidatos},     {"avisos", i.avisos}};
}

}  // namespace cobranca
