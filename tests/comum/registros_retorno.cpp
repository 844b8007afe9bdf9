/*
 * Builds fixed-width bank records and whole return files for tests. registro places given texts at
 * given positions, while registroSintetico fills a record from a layout's field table and
 * arquivoSintetico strings such records into header, body and trailer lines. variantesComBrancos
 * then rewrites a finished file with different trailing blanks. Positions count from 1 and include
 * both ends, as in the layout tables.
 */
#include "comum/registros_retorno.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "frame/cp1252.h"

namespace teste {

using namespace cobranca;

namespace {

// Cuts the text to the field, pads it with blanks and stops at the record's end: positions 3 to 6
// with "TX1" set indexes 2 to 5 to "TX1 ".
void escreve(QString& r, int de, int ate, const QString& texto) {
    for (int i = de; i <= ate && i <= r.size(); ++i) {
        const int k = i - de;
        r[i - 1] = k < texto.size() ? texto[k] : QChar(u' ');
    }
}

// Pads with zeros on the left and keeps the lowest digits on overflow: width 2 turns 5 into "05"
// and 137 into "37".
QString digitos(int largura, qint64 valor) {
    return QString::number(valor).rightJustified(largura, u'0').right(largura);
}

}  // namespace

QString registro(std::initializer_list<std::pair<int, QString>> campos, int largura) {
    QString r(largura, u' ');
    for (const auto& [posicao, texto] : campos) {
        // A text running past the width would make replace lengthen the record.
        EXPECT_LE(posicao - 1 + texto.size(), largura) << texto.toStdString();
        r.replace(posicao - 1, texto.size(), texto);
    }
    return r;
}

QString registroSintetico(const TipoRegistro& tipo, int n) {
    QString r(tipo.largura, u' ');
    for (int fase = 0; fase < 2; ++fase) {
        for (const CampoRetorno& c : tipo.campos) {
            const int largura = c.ate - c.de + 1;
            const bool texto = c.conversao == ConversaoRetorno::Texto;
            // The first pass writes text fields only and the second the rest, so where fields
            // overlap the digits win.
            if ((fase == 0) != texto) continue;
            switch (c.conversao) {
                case ConversaoRetorno::Texto:
                    escreve(r, c.de, c.ate, QStringLiteral("TX%1").arg(n).left(largura));
                    break;
                case ConversaoRetorno::Numero:
                case ConversaoRetorno::Chave:
                    escreve(r, c.de, c.ate, digitos(largura, 1 + n % 97));
                    break;
                case ConversaoRetorno::Dinheiro:
                    // Amounts differ from one record to the next: n = 2 gives 1074. The LL suffix
                    // does the sum in 64 bits.
                    escreve(r, c.de, c.ate, digitos(largura, 1000 + 37LL * n));
                    break;
                case ConversaoRetorno::DataDDMMAA:
                    // The day stays between 1 and 28, so the date is valid in any month: n = 27
                    // gives 28 and n = 28 gives 01.
                    escreve(r, c.de, c.ate, digitos(2, 1 + n % 28) + "0125");
                    break;
                case ConversaoRetorno::DataDDMMAAAA:
                    escreve(r, c.de, c.ate, digitos(2, 1 + n % 28) + "012025");
                    break;
            }
        }
    }
    // Marks go last because a field written over them would hide the record's kind.
    for (const Marca& m : tipo.marcas) escreve(r, m.de, m.ate, QString::fromLatin1(m.texto));
    return r;
}

QByteArray arquivoSintetico(const LeiauteRetorno& leiaute, int detalhes) {
    std::vector<const TipoRegistro*> cabecalhos, corpo, trailers;
    for (const TipoRegistro& t : leiaute.registros) {
        if (t.papel == TipoRegistro::Papel::Cabecalho) cabecalhos.push_back(&t);
        if (t.papel == TipoRegistro::Papel::Detalhe || t.papel == TipoRegistro::Papel::Complemento)
            corpo.push_back(&t);
        if (t.papel == TipoRegistro::Papel::Trailer) trailers.push_back(&t);
    }
    QByteArray bytes;
    auto linha = [&](const TipoRegistro& t, int n) {
        bytes += paraCp1252(registroSintetico(t, n));
        bytes += "\r\n";
    };
    for (const TipoRegistro* t : cabecalhos) linha(*t, 0);
    // The body kinds in turn, each detail with the complements listed after it (segments T,
    // U...): `detalhes` lines in all.
    const bool temDetalhe = std::any_of(corpo.begin(), corpo.end(), [](const TipoRegistro* t) {
        return t->papel == TipoRegistro::Papel::Detalhe;
    });
    // k walks the body kinds, and i advances only when the next kind is not a complement. With
    // kinds T and U and detalhes 2, this writes T, U, T, U, each pair sharing one n. Without a
    // detail kind i might never advance, hence the temDetalhe guard.
    for (size_t i = 0, k = 0; temDetalhe && i < static_cast<size_t>(detalhes); ++k) {
        linha(*corpo[k % corpo.size()], static_cast<int>(i) + 1);
        if (corpo[(k + 1) % corpo.size()]->papel != TipoRegistro::Papel::Complemento) ++i;
    }
    for (const TipoRegistro* t : trailers) linha(*t, detalhes + 1);
    return bytes;
}

QList<VarianteArquivo> variantesComBrancos(const QByteArray& arquivo) {
    QByteArray semBrancos, comBrancos;
    for (QByteArray linha : arquivo.split('\n')) {
        // Splitting at the line feed leaves an empty piece after the final one, which must not
        // become a record.
        if (linha.isEmpty()) continue;  // after the last end of line
        if (linha.endsWith('\r')) linha.chop(1);
        // The padded copy is taken before the loop below strips the blanks from the same variable.
        comBrancos += linha + QByteArray(17, ' ') + "\r\n";
        while (linha.endsWith(' ')) linha.chop(1);
        semBrancos += linha + "\r\n";
    }
    return {{"sem os brancos finais", semBrancos},
            {"com brancos além da largura", comBrancos},
            {"linha em branco depois do trailer", arquivo + QByteArray(40, ' ') + "\r\n\r\n"}};
}

}  // namespace teste
