// The importers' field tables as the file checker reads them, with what CNAB puts at fixed
// places and the tables leave unread (record numbers, the trailers' counts and totals).
#include "retorno/descricao_retorno.h"

#include "verificacao/verificacao_arquivo.h"

namespace cobranca {

namespace {

using TipoCampo = CampoDescrito::Tipo;
using PapelCampo = CampoDescrito::Papel;
using PapelTipo = TipoDescrito::Papel;

// Positions are counted from 1 and both ends of a mark are included, hence mid(posicao - m.de, 1):
// a mark over 8 to 8 with text "1" gives "1" for position 8. The first mark covering the position
// decides. With no covering mark, or a text shorter than its range, the result is empty and the
// comparisons below simply fail.
QString marcaEm(const TipoRegistro& t, int posicao) {
    for (const Marca& m : t.marcas)
        if (m.de <= posicao && posicao <= m.ate)
            return QString::fromLatin1(m.texto).mid(posicao - m.de, 1);
    return {};
}

// Money becomes a plain number and a key becomes text, so a key field never blocks a position in
// lido(). The return after the switch covers a value outside the enumerators.
TipoCampo tipoDe(ConversaoRetorno c) {
    switch (c) {
        case ConversaoRetorno::Numero:
        case ConversaoRetorno::Dinheiro: return TipoCampo::Numero;
        case ConversaoRetorno::DataDDMMAA: return TipoCampo::DataDDMMAA;
        case ConversaoRetorno::DataDDMMAAAA: return TipoCampo::DataDDMMAAAA;
        case ConversaoRetorno::Texto:
        case ConversaoRetorno::Chave: return TipoCampo::Texto;
    }
    return TipoCampo::Texto;
}

// Two closed ranges overlap when each starts no later than the other ends: 82-96 meets 90-100, but
// not 97-100. Text fields are passed over, so a number may be added on top of a text that spans
// it.
bool lido(const TipoDescrito& t, int de, int ate) {
    for (const CampoDescrito& c : t.campos)
        if (c.de <= ate && de <= c.ate && c.tipo != TipoCampo::Texto) return true;
    return false;
}

// Adds a numeric field with a role, unless the record is too short or the place is taken. An exact
// numeric match just has its role replaced, so running this twice over the same place adds no
// second field.
void acrescenta(TipoDescrito& t, int de, int ate, const char* nome, PapelCampo papel) {
    if (t.largura < ate) return;
    // A field the table reads at the same place takes the role; another kind there wins.
    for (CampoDescrito& c : t.campos)
        if (c.de == de && c.ate == ate && c.tipo == TipoCampo::Numero) {
            c.papel = papel;
            return;
        }
    if (lido(t, de, ate)) return;
    t.campos << CampoDescrito{de, ate, QString::fromLatin1(nome), TipoCampo::Numero, papel};
}

}  // namespace

DescricaoLeiaute DescreveLeiauteRetorno(const LeiauteRetorno& l) {
    DescricaoLeiaute d;
    d.sentido = DescricaoLeiaute::Sentido::Retorno;
    d.nome = l.nome;
    d.exportacao = l.exportacao();
    d.banco = l.banco;
    d.nomeBanco = l.nomeBanco;
    QString complemento;
    for (const TipoRegistro& t : l.registros)
        if (t.papel == TipoRegistro::Papel::Complemento && complemento.isEmpty())
            complemento = marcaEm(t, 14);
    // Set while the first pass goes over the details and used in the second. A header listed
    // before the details is therefore also numbered, which a single pass would miss.
    bool numera = false;
    for (const TipoRegistro& t : l.registros) {
        const bool cnab240 = t.largura == 240;
        TipoDescrito x;
        x.nome = t.nome;
        x.largura = t.largura;
        x.larguraMaxima = t.larguraMaxima;
        for (const Marca& m : t.marcas)
            x.marcas << ConstanteDescrita{m.de, m.ate, QString::fromLatin1(m.texto)};
        switch (t.papel) {
            case TipoRegistro::Papel::Cabecalho:
                // In CNAB 240, position 8 tells a lot's header ("1") from the file's, and below a
                // lot's trailer ("5") from the file's. Without that mark the record counts as the
                // file's own.
                x.papel = cnab240 && marcaEm(t, 8) == u"1" ? PapelTipo::CabecalhoLote : PapelTipo::Cabecalho;
                break;
            case TipoRegistro::Papel::Trailer:
                x.papel = cnab240 && marcaEm(t, 8) == u"5" ? PapelTipo::TrailerLote : PapelTipo::Trailer;
                break;
            case TipoRegistro::Papel::Detalhe:
            case TipoRegistro::Papel::Complemento:
                x.papel = PapelTipo::Detalhe;
                break;
        }
        if (cnab240 && x.papel == PapelTipo::Detalhe) x.segmento = marcaEm(t, 14);
        // The segment letter demanded comes from the first complement record that has a mark at
        // position 14, found before this loop, so the order of the records doesn't matter.
        if (t.pedeComplemento) x.pedeSegmento = complemento;
        for (const CampoRetorno& c : t.campos) {
            CampoDescrito campo{c.de, c.ate, QString::fromLatin1(c.destino.nome), tipoDe(c.conversao),
                                PapelCampo::Nenhum};
            // Roles go by column name and only for values bound for a column; a working value of
            // the same name gets none.
            const QLatin1StringView nome(c.destino.nome);
            if (c.destino.tipo == Destino::Tipo::Coluna) {
                if (nome == "NOSSO_NUMERO") campo.papel = PapelCampo::NossoNumero;
                if (nome == "CODIGO_OCORRENCIA") campo.papel = PapelCampo::Ocorrencia;
            }
            // The last six places of a detail: with a width of 400, a numeric field starting at
            // 395 and reaching at least 400.
            if (!cnab240 && campo.tipo == TipoCampo::Numero && c.de == t.largura - 5 &&
                c.ate >= t.largura && x.papel == PapelTipo::Detalhe) {
                numera = true;
                campo.papel = PapelCampo::Sequencia;
            }
            x.campos << campo;
        }
        d.tipos << x;
    }
    for (TipoDescrito& t : d.tipos) {
        if (t.largura == 240) {
            // Where FEBRABAN puts the numbers of the lot and of the file, and the lot's totals.
            if (t.papel == PapelTipo::Detalhe) acrescenta(t, 9, 13, "sequencial no lote", PapelCampo::SequenciaLote);
            if (t.segmento == u"T") acrescenta(t, 82, 96, "valor nominal", PapelCampo::Valor);
            if (t.papel == PapelTipo::TrailerLote) {
                acrescenta(t, 18, 23, "registros no lote", PapelCampo::RegistrosLote);
                // Four blocks of 23 columns, a 6-digit count followed by a 17-digit value: 24-29
                // with 30-46, then 47-52 with 53-69, and so on.
                static const struct { int qde, qate, vde, vate; } kCarteiras[] = {
                    {24, 29, 30, 46}, {47, 52, 53, 69}, {70, 75, 76, 92}, {93, 98, 99, 115}};
                for (const auto& k : kCarteiras) {
                    acrescenta(t, k.qde, k.qate, "quantidade de títulos", PapelCampo::QtdeTitulos);
                    acrescenta(t, k.vde, k.vate, "valor dos títulos", PapelCampo::TotalValor);
                }
            }
            if (t.papel == PapelTipo::Trailer) {
                acrescenta(t, 18, 23, "lotes no arquivo", PapelCampo::LotesArquivo);
                acrescenta(t, 24, 29, "registros no arquivo", PapelCampo::RegistrosArquivo);
            }
        } else if (numera) {
            acrescenta(t, t.largura - 5, t.largura, "sequencial do registro", PapelCampo::Sequencia);
        }
    }
    return d;
}

namespace {

// The constant exists for its initializer, which registers the source at load time. The list is
// built inside the callback, so this line doesn't depend on layouts of other source files being
// constructed first, an order C++ leaves open.
const bool kFonte = [] {
    RegistraFonteDescricoes([] {
        QList<DescricaoLeiaute> lista;
        for (const LeiauteRetorno* l : LeiautesRetorno()) lista << DescreveLeiauteRetorno(*l);
        return lista;
    });
    return true;
}();

}  // namespace

}  // namespace cobranca
