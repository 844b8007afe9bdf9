// Each kind of finding from a small file that has exactly that fault, over two layouts
// described here by hand (one of CNAB 400, one of CNAB 240 with lots and paired segments), so
// that what is expected comes from the positions below and not from any registered table.
#include <gtest/gtest.h>

#include <QStringList>
#include <functional>

#include "comum/registros_retorno.h"
#include "verificacao/verificacao_arquivo.h"

using namespace cobranca;

namespace {

using T = Achado::Tipo;
using TC = CampoDescrito::Tipo;
using PC = CampoDescrito::Papel;
using PT = TipoDescrito::Papel;

// Builds one described field. Positions count from 1 and include both ends, so 395-400 is six
// characters. A field that keeps the default role takes part in no count, total or sequence and is
// there for its type alone.
CampoDescrito campo(int de, int ate, const char* nome, TC tipo, PC papel = PC::Nenhum) {
    return {de, ate, QString::fromLatin1(nome), tipo, papel};
}

// Header 0, detail 1, trailer 9; record number at 395-400; the trailer's count of titles at
// 2-7 and their total at 8-20.
const DescricaoLeiaute& mini400() {
    // Built on the first call and shared afterwards; callers get a reference to the one constant
    // object, so no case can alter the layout for the next.
    static const DescricaoLeiaute d = [] {
        DescricaoLeiaute d;
        d.sentido = DescricaoLeiaute::Sentido::Remessa;
        d.nome = QStringLiteral("mini400");
        // The same field goes into all three record types, so header, details and trailer form one
        // run of numbers. In the trailer it also states how many records the file has, which is
        // why a wrong number there yields two findings.
        const CampoDescrito seq = campo(395, 400, "sequencial", TC::Numero, PC::Sequencia);
        // Position 1 is what tells the record type, while "1REMESSA" is a fixed text apart from
        // it. Damage to that text is therefore a Constante finding on a record still known as the
        // header, not an unknown type.
        TipoDescrito h{"cabeçalho", PT::Cabecalho, 400, {{1, 1, "0"}}, {{2, 9, "1REMESSA"}},
                       {campo(95, 100, "DATA_GRAVACAO", TC::DataDDMMAA), seq}};
        // NOSSO_NUMERO and INSTRUCAO together decide what counts as a repeated title, and VALOR
        // feeds the sum that the trailer's TOTAL must match.
        TipoDescrito x{"detalhe", PT::Detalhe, 400, {{1, 1, "1"}}, {},
                       {campo(71, 82, "NOSSO_NUMERO", TC::Texto, PC::NossoNumero),
                        campo(109, 110, "INSTRUCAO", TC::Numero, PC::Ocorrencia),
                        campo(121, 126, "DATA_VENCIMENTO", TC::DataDDMMAA),
                        campo(127, 139, "VALOR", TC::Numero, PC::Valor), seq}};
        TipoDescrito t{"trailer", PT::Trailer, 400, {{1, 1, "9"}}, {},
                       {campo(2, 7, "QTDE", TC::Numero, PC::QtdeTitulos),
                        campo(8, 20, "TOTAL", TC::Numero, PC::TotalValor), seq}};
        d.tipos = {h, x, t};
        return d;
    }();
    return d;
}

// The clean file: a header, two titles of 100 and 250 cents, the trailer.
QStringList limpo400() {
    return {
        teste::registro({{1, "01REMESSA"}, {95, "150626"}, {395, "000001"}}),
        teste::registro({{1, "1"}, {71, "000000000001"}, {109, "01"}, {121, "300626"},
                         {127, "0000000000100"}, {395, "000002"}}),
        teste::registro({{1, "1"}, {71, "000000000002"}, {109, "01"}, {121, "310726"},
                         {127, "0000000000250"}, {395, "000003"}}),
        teste::registro({{1, "9"}, {2, "000002"}, {8, "0000000000350"}, {395, "000004"}}),
    };
}

// Overwrites in place from a position counted from 1: poe(l, 95, "001326") replaces indexes 94 to
// 99. The record keeps its width as long as the text ends within it; a longer text would lengthen
// the line and add a width fault to the one intended.
void poe(QString& linha, int de, const QString& texto) {
    linha.replace(de - 1, texto.size(), texto);
}

// Ends every record with CR LF, the last one included. Latin-1 gives one byte per character, so
// positions in the strings are also positions in the bytes.
QByteArray junta(const QStringList& linhas) {
    return (linhas.join("\r\n") + "\r\n").toLatin1();
}

// The part of a finding that the tables compare: kind, line and positions, without the wording,
// which has a test of its own. Positions 0-0 stand for a finding about the record's place in the
// file rather than about a field.
struct Esperado {
    T tipo;
    int linha, de, ate;
    bool operator==(const Esperado&) const = default;
};

// Lets gtest print the expected and found lists in readable form when a comparison fails.
std::ostream& operator<<(std::ostream& o, const Esperado& e) {
    return o << NomeTipoAchado(e.tipo).toStdString() << " linha " << e.linha << " " << e.de << "-"
             << e.ate;
}

// Keeps the findings in the order the check returns them, so the expected lists depend on order
// too: on one line Sequencia comes before Contagem.
QList<Esperado> resumo(const QList<Achado>& achados) {
    QList<Esperado> r;
    for (const Achado& a : achados) r.append({a.tipo, a.linha, a.de, a.ate});
    return r;
}

struct Caso {
    const char* nome;
    std::function<void(QStringList&)> estraga;
    QList<Esperado> esperados;
};

}  // namespace

TEST(Achados, Cnab400CadaFalhaNaLinhaENasPosicoesDoCampo) {
    const QList<Caso> casos{
        {"limpo", [](QStringList&) {}, {}},
        {"registro longo", [](QStringList& l) { l[1] += "X"; }, {{T::Largura, 2, 1, 401}}},
        {"registro curto", [](QStringList& l) { l[2].chop(1); }, {{T::Largura, 3, 1, 399}}},
        {"texto fixo trocado", [](QStringList& l) { poe(l[0], 2, "1REMESSX"); },
         {{T::Constante, 1, 2, 9}}},
        {"letra num número", [](QStringList& l) { poe(l[1], 109, "0X"); },
         {{T::Numerico, 2, 109, 110}}},
        {"data que não existe", [](QStringList& l) { poe(l[2], 121, "310226"); },
         {{T::Data, 3, 121, 126}}},
        {"data do cabeçalho", [](QStringList& l) { poe(l[0], 95, "001326"); },
         {{T::Data, 1, 95, 100}}},
        {"número de registro pulado", [](QStringList& l) { poe(l[2], 395, "000004"); },
         {{T::Sequencia, 3, 395, 400}, {T::Sequencia, 4, 395, 400}}},
        {"trailer conta outro número de registros", [](QStringList& l) { poe(l[3], 395, "000005"); },
         {{T::Sequencia, 4, 395, 400}, {T::Contagem, 4, 395, 400}}},
        {"quantidade de títulos", [](QStringList& l) { poe(l[3], 2, "000003"); },
         {{T::Total, 4, 2, 7}}},
        {"valor total", [](QStringList& l) { poe(l[3], 8, "0000000000351"); },
         {{T::Total, 4, 8, 20}}},
        {"nosso número repetido", [](QStringList& l) { poe(l[2], 71, "000000000001"); },
         {{T::NossoNumeroDuplicado, 3, 71, 82}}},
        // Registration and an instruction for one title in the same file are no duplicate.
        {"mesmo título, outra instrução",
         [](QStringList& l) {
             poe(l[2], 71, "000000000001");
             // The differing instruction is what keeps this clean; the same title number with
             // instruction 01 on both lines is the duplicate of the case above.
             poe(l[2], 109, "02");
         },
         {}},
        {"sem cabeçalho",
         [](QStringList& l) {
             l.removeFirst();
             // Renumbers what is left from 000001 to 000003, after the removal so that the indexes
             // are the new ones. Otherwise the trailer would still say 000004 in a file of three
             // records and the missing header would not be the only fault.
             for (int i = 0; i < l.size(); ++i) poe(l[i], 395, QString::number(i + 1).rightJustified(6, '0'));
         },
         {{T::Ordem, 1, 0, 0}}},
        {"sem trailer", [](QStringList& l) { l.removeLast(); }, {{T::Ordem, 3, 0, 0}}},
        {"tipo de registro desconhecido", [](QStringList& l) { poe(l[2], 1, "7"); },
         {{T::TipoDesconhecido, 3, 1, 14}, {T::Total, 4, 2, 7}, {T::Total, 4, 8, 20}}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // A fresh clean file for each case, so that one fault never carries over into the next.
        QStringList linhas = limpo400();
        c.estraga(linhas);
        const QList<Achado> achados = VerificaArquivo(mini400(), junta(linhas));
        QStringList textos;
        for (const Achado& a : achados) textos << a.texto();
        EXPECT_EQ(resumo(achados), c.esperados) << textos.join("\n").toStdString();
    }
}

// Pins the exact wording, one total and one width, and which of the two is grave. The total is
// shown as a number, '351', without the field's leading zeros.
TEST(Achados, OTextoDizLinhaPosicoesCampoEncontradoEEsperado) {
    QStringList linhas = limpo400();
    poe(linhas[3], 8, "0000000000351");
    const QList<Achado> achados = VerificaArquivo(mini400(), junta(linhas));
    // Stops the test here if the count is wrong, since the lines below index the first element.
    ASSERT_EQ(achados.size(), 1);
    EXPECT_EQ(achados[0].texto(),
              "linha 4, posições 8-20, valor total (centavos): total: encontrado '351', esperado "
              "350 centavos, a soma dos detalhes");
    EXPECT_FALSE(achados[0].grave());
    QStringList curto = limpo400();
    curto[1].chop(3);
    const QList<Achado> largura = VerificaArquivo(mini400(), junta(curto));
    ASSERT_EQ(largura.size(), 1);
    EXPECT_EQ(largura[0].texto(),
              "linha 2, posições 1-397, detalhe: largura: encontrado '397 posições', esperado 400 "
              "posições");
    EXPECT_TRUE(largura[0].grave());
}

namespace {

// File header, lot header, segments T (with U after it) and U, lot trailer (records of the
// lot at 18-23, titles at 24-29, their total at 30-46), file trailer (lots at 18-23, records
// at 24-29). The amount of a title at 82-96 of its T.
const DescricaoLeiaute& mini240() {
    static const DescricaoLeiaute d = [] {
        DescricaoLeiaute d;
        d.sentido = DescricaoLeiaute::Sentido::Retorno;
        d.nome = QStringLiteral("mini240");
        // Only the segments carry this number. It starts again at 1 in each lot, and the headers
        // and trailers have none.
        const CampoDescrito seq = campo(9, 13, "sequencial no lote", TC::Numero, PC::SequenciaLote);
        TipoDescrito h{"cabeçalho de arquivo", PT::Cabecalho, 240, {{8, 8, "0"}}, {}, {}};
        TipoDescrito lh{"cabeçalho de lote", PT::CabecalhoLote, 240, {{8, 8, "1"}}, {}, {}};
        // Segments T and U both have "3" at position 8, so position 14 is needed to tell them
        // apart.
        TipoDescrito st{"segmento T", PT::Detalhe, 240, {{8, 8, "3"}, {14, 14, "T"}}, {},
                        {seq, campo(82, 96, "valor nominal", TC::Numero, PC::Valor)}};
        st.segmento = "T";
        // Makes a T incomplete until a U follows it; the U asks for nothing after itself.
        st.pedeSegmento = "U";
        TipoDescrito su{"segmento U", PT::Detalhe, 240, {{8, 8, "3"}, {14, 14, "U"}}, {}, {seq}};
        su.segmento = "U";
        TipoDescrito lt{"trailer de lote", PT::TrailerLote, 240, {{8, 8, "5"}}, {},
                        {campo(18, 23, "registros no lote", TC::Numero, PC::RegistrosLote),
                         campo(24, 29, "títulos", TC::Numero, PC::QtdeTitulos),
                         campo(30, 46, "valor", TC::Numero, PC::TotalValor)}};
        TipoDescrito ft{"trailer de arquivo", PT::Trailer, 240, {{8, 8, "9"}}, {},
                        {campo(18, 23, "lotes", TC::Numero, PC::LotesArquivo),
                         campo(24, 29, "registros", TC::Numero, PC::RegistrosArquivo)}};
        d.tipos = {h, lh, st, su, lt, ft};
        return d;
    }();
    return d;
}

// Pads with zeros on the left, n(1000, 15) giving 000000000001000. A number wider than the field
// is not cut.
QString n(qint64 v, int largura) {
    return QString::number(v).rightJustified(largura, '0');
}

// The records of the kinds given ("H", "L", "T", "U", "l", "F"), numbered and counted as a
// sound file would be; each title of 1000 cents.
QStringList arquivo240(const QStringList& tipos) {
    // Walks the kinds in order and keeps the counts as it goes, so a sequence with a kind missing
    // or misplaced still has trailers that agree with it, and Ordem is the only fault left to
    // find.
    QStringList r;
    int noLote = 0, registrosLote = 0, titulos = 0, lotes = 0;
    for (const QString& t : tipos) {
        const int linha = int(r.size()) + 1;
        Q_UNUSED(linha);
        if (t == "H") r << teste::registro({{1, "00100000"}}, 240);
        if (t == "L") {
            // Numbering, records and titles start over with each lot; the number of lots runs
            // through the whole file.
            noLote = titulos = 0;
            registrosLote = 0;
            ++lotes;
            r << teste::registro({{1, "00100011"}}, 240);
        }
        if (t == "T") {
            ++titulos;
            r << teste::registro({{1, "00100013"}, {9, n(++noLote, 5)}, {14, "T"}, {82, n(1000, 15)}}, 240);
        }
        if (t == "U") r << teste::registro({{1, "00100013"}, {9, n(++noLote, 5)}, {14, "U"}}, 240);
        // The trailer counts itself, hence the + 1, because its own increment comes only at the
        // end of the pass. For L T U T U l that is 5 + 1 = 6 records.
        if (t == "l")
            r << teste::registro({{1, "00100015"}, {18, n(registrosLote + 1, 6)}, {24, n(titulos, 6)},
                                  {30, n(1000 * titulos, 17)}},
                                 240);
        if (t == "F")
            r << teste::registro({{1, "00199999"}, {18, n(lotes, 6)}, {24, n(r.size() + 1, 6)}}, 240);
        // Lot headers and trailers count as records of the lot; the file's header and trailer do
        // not.
        if (t != "H" && t != "F") ++registrosLote;
    }
    return r;
}

// Faults of structure come from the list of kinds, faults of content from the edit made
// afterwards.
struct Caso240 {
    const char* nome;
    QStringList tipos;
    std::function<void(QStringList&)> estraga;
    QList<Esperado> esperados;
};

}  // namespace

TEST(Achados, Cnab240LotesSegmentosPareadosContagensETotais) {
    const QStringList limpo{"H", "L", "T", "U", "T", "U", "l", "F"};
    const auto nada = [](QStringList&) {};
    const QList<Caso240> casos{
        {"limpo", limpo, nada, {}},
        {"dois lotes", {"H", "L", "T", "U", "l", "L", "T", "U", "l", "F"}, nada, {}},
        {"T sem o seu U", {"H", "L", "T", "T", "U", "l", "F"}, nada, {{T::Ordem, 4, 0, 0}}},
        {"U sem o seu T", {"H", "L", "T", "U", "U", "l", "F"}, nada, {{T::Ordem, 5, 0, 0}}},
        {"último T sem U", {"H", "L", "T", "U", "T", "l", "F"}, nada, {{T::Ordem, 6, 0, 0}}},
        {"lote sem trailer", {"H", "L", "T", "U", "F"}, nada, {{T::Ordem, 5, 0, 0}}},
        {"detalhe fora de lote", {"H", "L", "T", "U", "l", "T", "U", "F"}, nada,
         {{T::Ordem, 6, 0, 0}, {T::Ordem, 7, 0, 0}}},
        {"lote aberto dentro de outro", {"H", "L", "T", "U", "L", "T", "U", "l", "F"}, nada,
         {{T::Ordem, 5, 0, 0}}},
        {"sequência no lote", limpo, [](QStringList& l) { poe(l[4], 9, "00004"); },
         {{T::Sequencia, 5, 9, 13}, {T::Sequencia, 6, 9, 13}}},
        {"registros do lote", limpo, [](QStringList& l) { poe(l[6], 18, "000007"); },
         {{T::Contagem, 7, 18, 23}}},
        {"títulos do lote", limpo, [](QStringList& l) { poe(l[6], 24, "000003"); },
         {{T::Total, 7, 24, 29}}},
        {"valor do lote", limpo, [](QStringList& l) { poe(l[6], 30, n(2001, 17)); },
         {{T::Total, 7, 30, 46}}},
        {"lotes do arquivo", limpo, [](QStringList& l) { poe(l[7], 18, "000002"); },
         {{T::Contagem, 8, 18, 23}}},
        {"registros do arquivo", limpo, [](QStringList& l) { poe(l[7], 24, "000009"); },
         {{T::Contagem, 8, 24, 29}}},
        // A count the file leaves blank is not declared, and not wrong.
        {"contagem em branco", limpo, [](QStringList& l) { poe(l[7], 24, "      "); }, {}},
    };
    for (const Caso240& c : casos) {
        SCOPED_TRACE(c.nome);
        QStringList linhas = arquivo240(c.tipos);
        c.estraga(linhas);
        const QList<Achado> achados = VerificaArquivo(mini240(), junta(linhas));
        QStringList textos;
        for (const Achado& a : achados) textos << a.texto();
        EXPECT_EQ(resumo(achados), c.esperados) << textos.join("\n").toStdString();
    }
}

TEST(Achados, ArquivoVazioEFinsDeLinha) {
    // An empty file is itself a finding, not a clean result.
    const QList<Achado> vazio = VerificaArquivo(mini400(), QByteArray());
    ASSERT_EQ(vazio.size(), 1);
    EXPECT_EQ(vazio[0].tipo, T::Ordem);
    // LF only, CR only, no end on the last line, an end-of-file mark: the same four records.
    const QStringList l = limpo400();
    for (const QByteArray& bytes :
         {(l.join("\n")).toLatin1(), (l.join("\r") + "\r").toLatin1(),
          (l.join("\r\n") + "\r\n\x1a").toLatin1()}) {
        // The 0x1A after the last line end must not become a fifth record.
        EXPECT_EQ(LinhasArquivo(bytes).size(), 4);
        EXPECT_TRUE(VerificaArquivo(mini400(), bytes).isEmpty());
    }
}
