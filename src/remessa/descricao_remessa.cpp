// The generators' record tables as the file checker reads them: fixed texts, the kind of each
// field, and the fields whose values the checks add up or count.
#include "cobranca/exportacoes.h"
#include "cobranca/remessa.h"
#include "frame/catalogo_leiautes.h"
#include "frame/formatacao.h"
#include "remessa/gerador.h"
#include "remessa/registro.h"
#include "verificacao/verificacao_arquivo.h"

namespace cobranca {

namespace {

using F = Montagem::Forma;
using TipoCampo = CampoDescrito::Tipo;
using PapelCampo = CampoDescrito::Papel;
using PapelTipo = TipoDescrito::Papel;

// A literal as the writer formats it.
QString textoLiteral(const Campo& c) {
    const Montagem& m = c.montagem;
    QString v = m.texto;
    if (m.primeiros > 0 && v.size() > m.primeiros) v.truncate(m.primeiros);
    if (m.ultimos > 0 && v.size() > m.ultimos) v = v.right(m.ultimos);
    if (m.opcoes & EmMaiusculas) v = Maiusculas(v);
    switch (m.forma) {
        case F::Exato: break;
        case F::N: v = FormataCampo(v, u'N', true, c.largura()); break;
        case F::A: v = FormataCampo(v, u'A', true, c.largura()); break;
        case F::Z: v = CompletaZeros(v, c.largura()); break;
        case F::S: v = CompletaEspacos(v, c.largura()); break;
    }
    if (m.opcoes & SemAcentos) v = RemoveAcentos(v);
    return v;
}

bool digitos(const QString& t) {
    for (QChar c : t)
        if (!c.isDigit()) return false;
    return !t.isEmpty();
}

// The kind of a field that is not a literal.
TipoCampo tipoDe(const Campo& c) {
    const Montagem& m = c.montagem;
    if (m.origem == Montagem::Origem::Coluna) {
        const ColunaTitulo* col = ColunaDoTitulo(m.texto);
        if (col &&
            (col->tipo == TipoColunaTitulo::DataDDMMAA ||
             col->tipo == TipoColunaTitulo::DataDDMMAAouAAAAMMDD) &&
            c.largura() == 6 && m.forma != F::Exato)
            return TipoCampo::DataDDMMAA;
        if (col && col->tipo == TipoColunaTitulo::DataDDMMAAAA && c.largura() == 8 && m.forma != F::Exato)
            return TipoCampo::DataDDMMAAAA;
        if ((m.forma == F::N || m.forma == F::Z) && col &&
            (col->tipo == TipoColunaTitulo::Digitos || col->tipo == TipoColunaTitulo::Centavos ||
             col->tipo == TipoColunaTitulo::Inteiro))
            return TipoCampo::Numero;
        return TipoCampo::Texto;
    }
    // What a rule builds is not known here: a check digit may be an X.
    return TipoCampo::Texto;
}

// The position that tells a record's kind, and the kind it tells.
PapelTipo papelPelaMarca(bool cnab240, const QString& marca) {
    if (cnab240) {
        if (marca == u"0") return PapelTipo::Cabecalho;
        if (marca == u"1") return PapelTipo::CabecalhoLote;
        if (marca == u"5") return PapelTipo::TrailerLote;
        if (marca == u"9") return PapelTipo::Trailer;
        return PapelTipo::Detalhe;
    }
    if (marca == u"0") return PapelTipo::Cabecalho;
    if (marca == u"9") return PapelTipo::Trailer;
    return PapelTipo::Detalhe;
}

// Where a CNAB 400 record carries its number: its last six positions, or 395-400 of a 444
// record that extends a 400 one.
bool posicaoDoNumero(const Campo& c, int largura) {
    return c.ate - c.de == 5 && (c.ate == largura || (largura == 444 && c.ate == 400));
}

// The role a numeric field plays by where CNAB puts it, or by the column it comes from. The
// trailer's quantities are delivered as detail records (three segments a title), not titles.
PapelCampo papelDe(const Campo& c, bool cnab240, PapelTipo tipo, int largura, bool numeraRegistros) {
    if (cnab240) {
        if (tipo == PapelTipo::Detalhe && c.de == 9 && c.ate == 13) return PapelCampo::SequenciaLote;
        if (tipo == PapelTipo::TrailerLote && c.de == 18 && c.ate == 23) return PapelCampo::RegistrosLote;
        if (tipo == PapelTipo::Trailer && c.de == 18 && c.ate == 23) return PapelCampo::LotesArquivo;
        if (tipo == PapelTipo::Trailer && c.de == 24 && c.ate == 29) return PapelCampo::RegistrosArquivo;
    } else if (numeraRegistros && posicaoDoNumero(c, largura)) {
        return PapelCampo::Sequencia;
    }
    if (c.montagem.origem != Montagem::Origem::Coluna) return PapelCampo::Nenhum;
    const QString& col = c.montagem.texto;
    if (tipo == PapelTipo::Detalhe) {
        if (col == u"VALOR") return PapelCampo::Valor;
        if (col == u"NOSSO_NUMERO") return PapelCampo::NossoNumero;
        if (col == u"CODIGO_INSTRUCAO_COBRANCA") return PapelCampo::Ocorrencia;
    }
    if (tipo == PapelTipo::Trailer || tipo == PapelTipo::TrailerLote) {
        if (col == u"QUANTIDADE_TITULOS") return PapelCampo::QtdeTitulos;
        if (col.startsWith(u"QTDE") || col.startsWith(u"QUANTIDADE")) return PapelCampo::QtdeDetalhes;
        if (col.startsWith(u"VALOR")) return PapelCampo::TotalValor;
    }
    return PapelCampo::Nenhum;
}

bool numerico(const Campo& c) {
    if (c.montagem.origem == Montagem::Origem::Literal) return digitos(textoLiteral(c));
    return tipoDe(c) == TipoCampo::Numero ||
           (c.montagem.origem == Montagem::Origem::Regra &&
            (c.montagem.forma == F::Z || c.montagem.forma == F::N));
}

DescricaoLeiaute descreve(const LayoutRegistrado& l) {
    DescricaoLeiaute d;
    d.sentido = DescricaoLeiaute::Sentido::Remessa;
    d.nome = l.nome;
    d.exportacao = QString::fromLatin1(kPrefixoGerador.data(), kPrefixoGerador.size()) + l.nome;
    d.banco = l.banco;
    for (const LeiauteCatalogado& c : CatalogoLeiautes())
        if (c.sentido == LeiauteCatalogado::Sentido::Remessa && c.nome == l.nome) d.nomeBanco = c.nomeBanco;
    // CNAB 400/444 numbers its records in the last six positions when the details do.
    bool numera = false;
    for (const Registro* r : l.registros)
        for (const Campo& c : r->campos)
            if (r->largura != 240 && posicaoDoNumero(c, r->largura) &&
                c.montagem.origem != Montagem::Origem::Literal && numerico(c))
                numera = true;
    for (qsizetype i = 0; i < l.registros.size(); ++i) {
        const Registro& r = *l.registros[i];
        // A layout may write CNAB 240 under one selector and CNAB 400 under another.
        const bool cnab240 = r.largura == 240;
        const int posicaoTipo = cnab240 ? 8 : 1;
        TipoDescrito t;
        t.nome = r.nome;
        t.largura = r.largura;
        QString marca;
        for (const Campo& c : r.campos) {
            if (c.montagem.origem != Montagem::Origem::Literal || c.montagem.forma != F::Exato) continue;
            const QString texto = textoLiteral(c);
            if (c.de <= posicaoTipo && posicaoTipo <= c.ate) {
                marca = texto.mid(posicaoTipo - c.de, 1);
                t.marcas << ConstanteDescrita{posicaoTipo, posicaoTipo, marca};
            }
            if (cnab240 && c.de <= 14 && 14 <= c.ate && marca == u"3") {
                t.segmento = texto.mid(14 - c.de, 1);
                t.marcas << ConstanteDescrita{14, 14, t.segmento};
            }
        }
        if (marca.isEmpty())
            t.papel = i == 0 ? PapelTipo::Cabecalho
                      : i == l.registros.size() - 1 ? PapelTipo::Trailer
                                                    : PapelTipo::Detalhe;
        else
            t.papel = papelPelaMarca(cnab240, marca);
        for (const Campo& c : r.campos) {
            const PapelCampo papel = numerico(c) ? papelDe(c, cnab240, t.papel, r.largura, numera)
                                                 : papelDe(c, cnab240, t.papel, r.largura, false);
            const bool literal = c.montagem.origem == Montagem::Origem::Literal;
            if (literal && papel == PapelCampo::Nenhum) {
                t.constantes << ConstanteDescrita{c.de, c.ate, textoLiteral(c)};
                continue;
            }
            CampoDescrito campo;
            campo.de = c.de;
            campo.ate = c.ate;
            campo.nome = c.montagem.origem == Montagem::Origem::Coluna
                             ? c.montagem.texto
                             : QStringLiteral("%1-%2").arg(c.de).arg(c.ate);
            campo.tipo = literal || papel != PapelCampo::Nenhum ? (numerico(c) ? TipoCampo::Numero : tipoDe(c))
                                                               : tipoDe(c);
            campo.papel = papel;
            t.campos << campo;
        }
        d.tipos << t;
    }
    // A CNAB 240 title starts at P and goes on with Q when the layout writes one.
    {
        bool temQ = false;
        for (const TipoDescrito& t : d.tipos) temQ |= t.segmento == u"Q";
        for (TipoDescrito& t : d.tipos)
            if (t.segmento == u"P" && temQ) t.pedeSegmento = QStringLiteral("Q");
    }
    return d;
}

const bool kFonte = [] {
    RegistraFonteDescricoes([] {
        QList<DescricaoLeiaute> lista;
        for (const LayoutRegistrado& l : LayoutsRegistrados()) lista << descreve(l);
        return lista;
    });
    return true;
}();

}  // namespace

}  // namespace cobranca
