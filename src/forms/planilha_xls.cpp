/*
 * Turns rows of QVariants into the bytes of an .xls workbook, wholly in memory, and then saves
 * them to disk. montaXls cuts the rows into parts that fit a sheet, and montaFolha writes a record
 * stream for each part while collecting its texts in one TabelaTextos shared by the workbook.
 * montaGlobais has to run after that, because it writes the finished text table and patches in
 * where each sheet stream will start. The sheet streams are then appended in that same order, and
 * montaArquivoComposto wraps the result in sectors.
 */
#include "forms/planilha_xls.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QHash>
#include <algorithm>
#include <cstring>

#include "frame/erro.h"

namespace cobranca {

namespace {

// Limits of the file format.
constexpr int kLinhasPorFolha = 65536;
constexpr int kColunas = 256;
// montaFolha cuts longer texts to this many characters, which also keeps the length within the 16
// bits that escreveTextos writes for it.
constexpr int kTextoMaximo = 32767;
constexpr int kCorpoMaximo = 8224;  // data bytes of one record

// Cell formats (indexes of the XF records written below).
constexpr quint16 xfGeral = 15, xfTitulo = 16, xfValor = 17, xfData = 18, xfDataHora = 19;

// Byte buffer whose calls chain in writing order. Wider values are broken down to u8, low byte
// first, so the output does not depend on the byte order of the machine: u16(0x0809) appends 09
// 08.
class Bytes {
  public:
    Bytes& u8(quint8 v) {
        b.append(char(v));
        return *this;
    }
    Bytes& u16(quint16 v) { return u8(v & 0xFF).u8(v >> 8); }
    Bytes& u32(quint32 v) { return u16(v & 0xFFFF).u16(v >> 16); }
    Bytes& f64(double v) {
        quint64 bits;
        std::memcpy(&bits, &v, sizeof bits);
        return u32(quint32(bits)).u32(quint32(bits >> 32));
    }
    Bytes& utf16(const QString& s) {
        for (QChar c : s) u16(c.unicode());
        return *this;
    }
    Bytes& zeros(int n) {
        b.append(QByteArray(n, '\0'));
        return *this;
    }
    // Text with an 8-bit length, always stored as UTF-16.
    Bytes& texto8(const QString& s) { return u8(quint8(s.size())).u8(1).utf16(s); }
    // Text with a 16-bit length, always stored as UTF-16.
    Bytes& texto16(const QString& s) { return u16(quint16(s.size())).u8(1).utf16(s); }
    QByteArray b;
};

// Appends a record: type, body length, body. The length has 16 bits and nothing is split here, so
// a body that may pass kCorpoMaximo has to be divided by the caller, as escreveTextos does.
void registro(QByteArray& fluxo, quint16 tipo, const QByteArray& corpo) {
    Bytes cab;
    cab.u16(tipo).u16(quint16(corpo.size()));
    fluxo += cab.b;
    fluxo += corpo;
}

// Days since 30/12/1899, the day count spreadsheets keep dates in.
double serialData(const QDateTime& dt) {
    // The whole part counts days and the fraction is the time of day: 01/03/1900 at noon gives 61
    // + 43200000 / 86400000 = 61.5.
    static const QDate base(1899, 12, 30);
    return double(base.daysTo(dt.date())) + dt.time().msecsSinceStartOfDay() / 86400000.0;
}

// Stores each distinct text once; cells refer to it by its position in textos, so entries must not
// be reordered or removed once an index was handed out. referencias counts the repeats too: "SP"
// in three cells gives one text and three references, and the table header needs both totals.
class TabelaTextos {
  public:
    quint32 indice(const QString& s) {
        ++referencias;
        auto it = mapa.constFind(s);
        if (it != mapa.constEnd()) return *it;
        const quint32 i = quint32(textos.size());
        mapa.insert(s, i);
        textos << s;
        return i;
    }
    QHash<QString, quint32> mapa;
    QStringList textos;
    quint32 referencias = 0;
};

// Replaces forbidden characters, falls back to a default for a blank name and numbers the
// continuation sheets. The name is cut to 26 before the suffix goes on, so that the final cut to
// 31 does not take the number off a long name. "Jan/Fev" with parte 1 becomes "Jan_Fev (2)".
QString nomeFolha(QString nome, int parte) {
    static const QString proibidos = "[]:*?/\\";
    for (QChar& c : nome)
        if (proibidos.contains(c)) c = '_';
    if (nome.trimmed().isEmpty()) nome = "Plan1";
    if (parte > 0) nome = nome.left(26) + QString(" (%1)").arg(parte + 1);
    return nome.left(31);
}

QByteArray bof(quint16 tipo) {
    Bytes c;
    c.u16(0x0600).u16(tipo).u16(0x0DBB).u16(0x07CC).u32(0).u32(0x00000006);
    return c.b;
}

struct Folha {
    QString nome;
    QByteArray fluxo;
};

// Writes rows inicio (included) to fim (excluded) of p as one sheet, with the titles repeated on
// top. Texts go to sst and the sheet keeps only their indexes, so the same sst must serve all
// sheets of the workbook.
Folha montaFolha(const PlanilhaXls& p, int inicio, int fim, int parte, bool primeira,
                 TabelaTextos& sst) {
    Folha f;
    f.nome = nomeFolha(p.nome, parte);
    QByteArray& s = f.fluxo;
    registro(s, 0x0809, bof(0x0010));
    const int colunas = std::min<int>(kColunas, p.titulos.size());

    // Column widths: given, or wide enough for the longest text of the column.
    for (int c = 0; c < colunas; ++c) {
        // A given width is used as it is. Otherwise texts and the title count by their length and
        // other non-null values as at least 12; the result gets 2 more and stays within 8 to 60. A
        // longest text of 20 gives 22.
        int largura = c < p.larguras.size() ? p.larguras[c] : 0;
        if (largura <= 0) {
            largura = p.titulos[c].size();
            for (int l = inicio; l < fim; ++l) {
                const QVariant& v = c < p.linhas[l].size() ? p.linhas[l][c] : QVariant();
                if (v.typeId() == QMetaType::QString)
                    largura = std::max<int>(largura, v.toString().size());
                else if (!v.isNull())
                    largura = std::max(largura, 12);
            }
            largura = std::clamp(largura + 2, 8, 60);
        }
        Bytes ci;
        // The width is stored in 1/256 of a character; the limit of 255 keeps the product at 65280
        // or less, inside 16 bits.
        ci.u16(quint16(c))
            .u16(quint16(c))
            .u16(quint16(std::min(largura, 255) * 256))
            .u16(xfGeral)
            .u16(0)
            .u16(0);
        registro(s, 0x007D, ci.b);
    }

    // The row and column ends are exclusive, and the 1 added to the row count is the header: 10
    // data rows give 11.
    Bytes dim;
    dim.u32(0).u32(quint32(fim - inicio + 1)).u16(0).u16(quint16(colunas)).u16(0);
    registro(s, 0x0200, dim.b);

    auto texto = [&](int linha, int coluna, quint16 xf, const QString& t) {
        Bytes c;
        c.u16(quint16(linha)).u16(quint16(coluna)).u16(xf).u32(sst.indice(t.left(kTextoMaximo)));
        registro(s, 0x00FD, c.b);
    };
    auto numero = [&](int linha, int coluna, quint16 xf, double v) {
        Bytes c;
        c.u16(quint16(linha)).u16(quint16(coluna)).u16(xf).f64(v);
        registro(s, 0x0203, c.b);
    };

    for (int c = 0; c < colunas; ++c) texto(0, c, xfTitulo, p.titulos[c]);
    for (int l = inicio; l < fim; ++l) {
        // Rows restart on each sheet below the header: with inicio 65535, data row 65535 lands on
        // sheet row 1.
        const int linha = l - inicio + 1;
        const QVariantList& valores = p.linhas[l];
        for (int c = 0; c < colunas && c < valores.size(); ++c) {
            const QVariant& v = valores[c];
            if (v.isNull()) continue;
            switch (v.typeId()) {
                case QMetaType::Bool: {
                    Bytes b;
                    b.u16(quint16(linha)).u16(quint16(c)).u16(xfGeral).u8(v.toBool() ? 1 : 0).u8(0);
                    registro(s, 0x0205, b.b);
                    break;
                }
                case QMetaType::Int:
                case QMetaType::UInt:
                case QMetaType::LongLong:
                case QMetaType::ULongLong:
                case QMetaType::Short:
                case QMetaType::UShort:
                    numero(linha, c, xfGeral, v.toDouble());
                    break;
                case QMetaType::Double:
                case QMetaType::Float:
                    numero(linha, c, xfValor, v.toDouble());
                    break;
                case QMetaType::QDate:
                    numero(linha, c, xfData, serialData(QDateTime(v.toDate(), QTime())));
                    break;
                case QMetaType::QDateTime: {
                    const QDateTime dt = v.toDateTime();
                    // A time of exactly midnight is taken as a plain date and shown without hours;
                    // the stored number is the same kind in both cases.
                    numero(linha, c, dt.time() == QTime(0, 0) ? xfData : xfDataHora,
                           serialData(dt));
                    break;
                }
                // Any other type, strings included, is stored as the text QVariant makes of it.
                default:
                    texto(linha, c, xfGeral, v.toString());
                    break;
            }
        }
    }

    Bytes janela;
    // The first sheet of the whole workbook, not of each PlanilhaXls, differs from the others by
    // the bit 0x0200.
    janela.u16(primeira ? 0x06B6 : 0x04B6).u16(0).u16(0).u16(64).u16(0).u16(0).u16(0).u32(0);
    registro(s, 0x023E, janela.b);
    registro(s, 0x000A, {});
    return f;
}

// The shared text table, split over CONTINUE records as the format wants, and its index.
void escreveTextos(QByteArray& fluxo, const TabelaTextos& sst) {
    // The index gets one entry per group of texts. Groups hold at least 8 and grow with the table
    // so that there are at most 128 of them: 2000 texts give (2000 + 127) / 128 = 16 per group and
    // 125 entries.
    const quint16 porGrupo = quint16(std::max<qsizetype>(8, (sst.textos.size() + 127) / 128));
    Bytes indice;
    indice.u16(porGrupo);

    QByteArray corpo;
    Bytes inicio;
    inicio.u32(sst.referencias).u32(quint32(sst.textos.size()));
    corpo = inicio.b;
    quint16 tipoAtual = 0x00FC;
    int inicioRegistro = fluxo.size();  // where the record being filled will start
    // Writes the body gathered so far and starts an empty one. Only the first record carries the
    // table's own type; those after it are continuations.
    auto fechaRegistro = [&]() {
        registro(fluxo, tipoAtual, corpo);
        corpo.clear();
        tipoAtual = 0x003C;
        inicioRegistro = fluxo.size();
    };
    for (int i = 0; i < sst.textos.size(); ++i) {
        const QString& t = sst.textos[i];
        // The 3-byte head of a text must not be split, and room for one character is wanted after
        // it, hence 5 bytes.
        if (kCorpoMaximo - corpo.size() < 5) fechaRegistro();
        // An entry holds the place of the text in the stream and inside its record, both counting
        // the 4 bytes of record head. For the first text the latter is 4 + 8 = 12. The stream
        // place is right only because fluxo starts at the beginning of the workbook stream.
        if (i % porGrupo == 0)
            indice.u32(quint32(inicioRegistro + 4 + corpo.size()))
                .u16(quint16(4 + corpo.size()))
                .u16(0);
        Bytes cab;
        cab.u16(quint16(t.size())).u8(1);
        corpo += cab.b;
        int feito = 0;
        while (true) {
            // Whole characters only, so an odd byte may stay unused. A first text of 10000
            // characters starts at byte 11 and is spread as 4106, 4111 and 1783 characters. An
            // empty text takes one pass with n = 0 and leaves the loop.
            const int cabem = (kCorpoMaximo - corpo.size()) / 2;
            const int n = std::min<int>(cabem, t.size() - feito);
            Bytes parte;
            parte.utf16(t.mid(feito, n));
            corpo += parte.b;
            feito += n;
            if (feito >= t.size()) break;
            fechaRegistro();
            corpo.append(char(1));  // the rest of the text is UTF-16 as well
        }
    }
    fechaRegistro();
    registro(fluxo, 0x00FF, indice.b);
}

// Writes the workbook-wide records that precede the sheets. The sheet positions are not known
// until the text table is in place, so they are written as zero and filled in at the end.
QByteArray montaGlobais(const QVector<Folha>& folhas, const TabelaTextos& sst,
                        QVector<int>& posicoesFolha) {
    QByteArray g;
    registro(g, 0x0809, bof(0x0005));
    registro(g, 0x00E1, Bytes().u16(0x04B0).b);  // INTERFACEHDR
    registro(g, 0x00C1, Bytes().u16(0).b);       // MMS
    registro(g, 0x00E2, {});                     // INTERFACEEND
    registro(g, 0x0042, Bytes().u16(0x04B0).b);  // CODEPAGE: UTF-16
    registro(g, 0x0161, Bytes().u16(0).b);       // DSF
    Bytes tabid;
    for (int i = 0; i < folhas.size(); ++i) tabid.u16(quint16(i + 1));
    registro(g, 0x013D, tabid.b);
    registro(g, 0x0019, Bytes().u16(0).b);  // WINDOWPROTECT
    registro(g, 0x0012, Bytes().u16(0).b);  // PROTECT
    registro(g, 0x0013, Bytes().u16(0).b);  // PASSWORD
    registro(g, 0x003D,
             Bytes()
                 .u16(0x0168)
                 .u16(0x001E)
                 .u16(0x4000)
                 .u16(0x2000)
                 .u16(0x0038)
                 .u16(0)
                 .u16(0)
                 .u16(1)
                 .u16(0x0258)
                 .b);                       // WINDOW1
    registro(g, 0x0040, Bytes().u16(0).b);  // BACKUP
    registro(g, 0x008D, Bytes().u16(0).b);  // HIDEOBJ
    registro(g, 0x0022, Bytes().u16(0).b);  // DATEMODE: 1900
    registro(g, 0x000E, Bytes().u16(1).b);  // PRECISION
    registro(g, 0x00DA, Bytes().u16(0).b);  // BOOKBOOL

    // Fonts 0 to 3 plain, 5 bold (index 4 does not exist in this format).
    auto fonte = [&](bool negrito) {
        Bytes f;
        f.u16(200)
            .u16(0)
            .u16(0x7FFF)
            .u16(negrito ? 700 : 400)
            .u16(0)
            .u8(0)
            .u8(0)
            .u8(0)
            .u8(0)
            .texto8("Arial");
        registro(g, 0x0031, f.b);
    };
    for (int i = 0; i < 4; ++i) fonte(false);
    fonte(true);

    // The numbers 164 and 165 are the ones the date formats below refer to.
    registro(g, 0x041E, Bytes().u16(164).texto16("dd/mm/yyyy").b);
    registro(g, 0x041E, Bytes().u16(165).texto16("dd/mm/yyyy hh:mm:ss").b);

    auto xf = [&](quint16 fonteXf, quint16 formato, bool estilo) {
        Bytes x;
        x.u16(fonteXf)
            .u16(formato)
            .u16(estilo ? 0xFFF5 : 0x0001)
            .u8(0x20)
            .u8(0)
            .u8(0)
            .u8(estilo ? 0x00 : 0xF8)
            .u32(0)
            .u32(0)
            .u16(0x20C0);
        registro(g, 0x00E0, x.b);
    };
    // A cell format is known by its order of writing, so these 15 come first and the next five
    // must match xfGeral to xfDataHora. A new format belongs at the end, with its own constant.
    for (int i = 0; i < 15; ++i) xf(0, 0, true);                // the style records
    xf(0, 0, false);                                            // 15: general
    xf(5, 0, false);                                            // 16: header
    xf(0, 4, false);                                            // 17: #,##0.00
    xf(0, 164, false);                                          // 18: date
    xf(0, 165, false);                                          // 19: date and time
    registro(g, 0x0293, Bytes().u16(0x8000).u8(0).u8(0xFF).b);  // STYLE: Normal

    QVector<int> campos;
    for (const Folha& f : folhas) {
        // The position field is the first of the record, right after the 4-byte head.
        campos << g.size() + 4;
        registro(g, 0x0085, Bytes().u32(0).u16(0).texto8(f.nome).b);
    }
    registro(g, 0x008C, Bytes().u16(55).u16(55).b);  // COUNTRY: Brazil
    escreveTextos(g, sst);
    registro(g, 0x000A, {});

    // Now the sheets' places in the stream are known.
    int pos = g.size();
    for (int i = 0; i < folhas.size(); ++i) {
        posicoesFolha << pos;
        const quint32 p = quint32(pos);
        // Overwrites the zero in place, low byte first as u32 writes it, so that g keeps its size
        // and the positions already computed stay valid.
        for (int b = 0; b < 4; ++b) g[campos[i] + b] = char((p >> (8 * b)) & 0xFF);
        pos += folhas[i].fluxo.size();
    }
    return g;
}

// The compound file around the "Workbook" stream (512-byte sectors, no mini stream: the
// stream is padded past the mini-stream limit).
QByteArray montaArquivoComposto(QByteArray fluxo) {
    constexpr quint32 kFim = 0xFFFFFFFE, kLivre = 0xFFFFFFFF, kSetorFat = 0xFFFFFFFD,
                      kSetorDifat = 0xFFFFFFFC, kSem = 0xFFFFFFFF;
    // This padding comes before the size is taken, so it counts as part of the stream; the filling
    // up to a whole sector below does not.
    if (fluxo.size() < 4096) fluxo.append(QByteArray(4096 - fluxo.size(), '\0'));
    const quint32 tamanhoFluxo = quint32(fluxo.size());
    if (fluxo.size() % 512) fluxo.append(QByteArray(512 - fluxo.size() % 512, '\0'));
    const quint32 setoresFluxo = quint32(fluxo.size() / 512);

    // The allocation table also describes its own sectors, so its size is found by repeating until
    // it stops changing. A stream of 200 sectors begins with 1, finds 202 in total and needs 2;
    // the next pass finds 203, still 2, and ends.
    quint32 setoresFat = 1, setoresDifat = 0;
    while (true) {
        const quint32 difat = setoresFat > 109 ? (setoresFat - 109 + 126) / 127 : 0;
        const quint32 total = setoresFluxo + 1 + setoresFat + difat;
        const quint32 fat = (total + 127) / 128;
        if (fat == setoresFat && difat == setoresDifat) break;
        setoresFat = std::max(fat, setoresFat);
        setoresDifat = difat;
    }
    // Sectors are numbered from 0 after the header: stream, directory, allocation table, then its
    // extra list. The concatenation at the end must follow this order.
    const quint32 setorDiretorio = setoresFluxo;
    const quint32 primeiroFat = setorDiretorio + 1;
    const quint32 primeiroDifat = primeiroFat + setoresFat;

    QVector<quint32> fat(setoresFat * 128, kLivre);
    // Each stream sector points to the next one, and the last holds the end mark.
    for (quint32 i = 0; i < setoresFluxo; ++i) fat[i] = i + 1 < setoresFluxo ? i + 1 : kFim;
    fat[setorDiretorio] = kFim;
    for (quint32 i = 0; i < setoresFat; ++i) fat[primeiroFat + i] = kSetorFat;
    for (quint32 i = 0; i < setoresDifat; ++i) fat[primeiroDifat + i] = kSetorDifat;

    Bytes cab;
    cab.u32(0xE011CFD0)
        .u32(0xE11AB1A1)
        .zeros(16)
        .u16(0x003E)
        .u16(0x0003)
        .u16(0xFFFE)
        .u16(9)
        .u16(6)
        .zeros(6)
        .u32(0)
        .u32(setoresFat)
        .u32(setorDiretorio)
        .u32(0)
        .u32(4096)
        .u32(kFim)
        .u32(0)
        .u32(setoresDifat ? primeiroDifat : kFim)
        .u32(setoresDifat);
    // The header has room for 109 table sectors, which brings it to exactly 76 + 436 = 512 bytes;
    // the rest go to the extra list.
    for (quint32 i = 0; i < 109; ++i) cab.u32(i < setoresFat ? primeiroFat + i : kLivre);

    // Appends a directory entry of 128 bytes. The name fills 64 of them, padded with zeros, and
    // its stored length is in bytes with the terminator: "Workbook" gives (8 + 1) * 2 = 18.
    auto entrada = [](Bytes& d, const QString& nome, quint8 tipo, quint32 filho, quint32 inicio,
                      quint32 tamanho) {
        Bytes n;
        n.utf16(nome);
        d.b += n.b;
        d.zeros(64 - n.b.size());
        d.u16(nome.isEmpty() ? 0 : quint16((nome.size() + 1) * 2))
            .u8(tipo)
            .u8(tipo ? 1 : 0)
            .u32(kSem)
            .u32(kSem)
            .u32(filho)
            .zeros(16)
            .u32(0)
            .zeros(16)
            .u32(inicio)
            .u32(tamanho)
            .u32(0);
    };
    Bytes dir;
    entrada(dir, "Root Entry", 5, 1, kFim, 0);
    entrada(dir, "Workbook", 2, kSem, 0, tamanhoFluxo);
    // Two unused entries complete the four that fill the directory sector.
    entrada(dir, QString(), 0, kSem, 0, 0);
    entrada(dir, QString(), 0, kSem, 0, 0);

    Bytes tabela;
    for (quint32 v : fat) tabela.u32(v);
    Bytes difat;
    // Each extra sector lists 127 table sectors, from the 110th on, and ends with the number of
    // the next such sector or the end mark.
    for (quint32 s = 0; s < setoresDifat; ++s) {
        for (quint32 i = 0; i < 127; ++i) {
            const quint32 k = 109 + s * 127 + i;
            difat.u32(k < setoresFat ? primeiroFat + k : kLivre);
        }
        difat.u32(s + 1 < setoresDifat ? primeiroDifat + s + 1 : kFim);
    }
    return cab.b + fluxo + dir.b + tabela.b + difat.b;
}

}  // namespace

QByteArray montaXls(const QVector<PlanilhaXls>& planilhas) {
    TabelaTextos sst;
    QVector<Folha> folhas;
    for (const PlanilhaXls& p : planilhas) {
        const int porFolha = kLinhasPorFolha - 1;  // the header takes a row
        int parte = 0;
        // The test on parte gives a PlanilhaXls without rows one sheet with its titles. 70000 rows
        // become two sheets, of 65535 and 4465 rows.
        for (int inicio = 0; inicio < p.linhas.size() || parte == 0; inicio += porFolha, ++parte) {
            const int fim = std::min<int>(p.linhas.size(), inicio + porFolha);
            folhas << montaFolha(p, inicio, fim, parte, folhas.isEmpty(), sst);
        }
    }
    QVector<int> posicoes;
    QByteArray fluxo = montaGlobais(folhas, sst, posicoes);
    for (const Folha& f : folhas) fluxo += f.fluxo;
    return montaArquivoComposto(fluxo);
}

void EscreveXls(const QString& arquivo, const QVector<PlanilhaXls>& planilhas) {
    // The bytes are built before the file is opened, since opening it truncates what was there.
    const QByteArray dados = montaXls(planilhas);
    QFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(dados) != dados.size())
        throw Erro(
            QString("Não foi possível gravar o arquivo %1: %2").arg(arquivo, f.errorString()));
}

}  // namespace cobranca
