/*
 * Turns the bank's return files for one account into occurrences with dates as text and amounts as
 * numbers. CarregaArquivosRetorno resolves the configured name to one or more paths and leArquivo
 * decodes each, settles its format once and walks its records from top to bottom. The order of the
 * records matters: the header gives the bank, a CNAB 240 lot header gives a credit date for the
 * titles after it, and a T segment stays pending until its U completes it. A record that raises
 * Erro is noted in ignorados_ and the walk goes on, while an Erro about the file or its layout
 * reaches the caller.
 */
#include "retorno/cobrebemx.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "frame/cp1252.h"
#include "frame/erro.h"
#include "frame/formatacao.h"
#include "retorno/campos_retorno.h"
#include "retorno/importa_retorno_bradesco.h"

namespace cobranca {

namespace {

enum class Formato { Cnab400, Cnab240 };

QString texto(QStringView r, int de, int ate) {
    return TextoRetorno(posicoes(r, de, ate));
}
double dinheiro(QStringView r, int de, int ate) {
    return DinheiroRetorno(posicoes(r, de, ate));
}

// A null date becomes an empty text, which leArquivo tests to know whether a U segment brings its
// own credit date. With the four-digit year, "05032024" gives "05/03/2024".
QString data(QStringView r, int de, int ate, ConversaoRetorno conversao) {
    const QVariant d = DataRetorno(posicoes(r, de, ate), conversao);
    return d.isNull() ? QString() : d.toDate().toString(QStringLiteral("dd/MM/yyyy"));
}

// The component's control field keeps its width: the flow cuts keys out of it by position.
QString controle(QStringView r, int de, int ate) {
    // Only blanks at the end go. Those at the start hold the later characters in their positions,
    // so a full trim would shift each key cut from this text.
    QString s = posicoes(r, de, ate).toString();
    while (!s.isEmpty() && s.back() == u' ') s.chop(1);
    return s;
}

// The part before the first hyphen, digits only: "12345-6" gives "12345". Without a hyphen the
// whole number is kept.
QString digitosConta(const QString& numeroConta) {
    return SomenteDigitos(numeroConta.section(u'-', 0, 0));
}

// Where the bank writes its number of the title in a CNAB 400 detail.
struct PosicaoNossoNumero {
    int banco, de, ate;
};
// A bank that is not listed here is read at positions 63 to 70, the default that leArquivo sets
// before it searches this table.
constexpr PosicaoNossoNumero kNossoNumero400[] = {
    {237, 71, 81},  // without its check digit, as the ledger stores it
    {1, 64, 80},
    {748, 48, 62},
};

// FEBRABAN's reasons for rejected entries and instructions (movements 02, 03, 26, 30).
const QHash<QString, QString>& motivosFebraban() {
    // Built on the first call and shared afterwards. A code that is not in the table still reaches
    // the caller, as "Motivo" and the code.
    static const QHash<QString, QString> tabela{
        {"01", "Código do Banco Inválido"},
        {"02", "Código do Registro Detalhe Inválido"},
        {"03", "Código do Segmento Inválido"},
        {"04", "Código de Movimento Não Permitido para Carteira"},
        {"05", "Código de Movimento Inválido"},
        {"06", "Tipo/Número de Inscrição do Beneficiário Inválidos"},
        {"07", "Agência/Conta/DV Inválido"},
        {"08", "Nosso Número Inválido"},
        {"09", "Nosso Número Duplicado"},
        {"10", "Carteira Inválida"},
        {"16", "Data de Vencimento Inválida"},
        {"20", "Valor do Título Inválido"},
        {"21", "Espécie do Título Inválida"},
        {"24", "Data da Emissão Inválida"},
        {"45", "Nome do Pagador Não Informado"},
        {"46", "Tipo/Número de Inscrição do Pagador Inválidos"},
        {"47", "Endereço do Pagador Não Informado"},
        {"48", "CEP Inválido"},
    };
    return tabela;
}

// Cuts the trimmed field in pairs and gives one entry for each code kept, in the order of the
// field. In CNAB 240, occurrence 3 with "0108" gives the texts of 01 and 08.
QList<MotivoOcorrenciaCobreBemX> motivos(int banco, Formato formato, int ocorrencia,
                                         QStringView campo) {
    QList<MotivoOcorrenciaCobreBemX> lista;
    const QStringView codigos = campo.trimmed();
    for (qsizetype i = 0; i < codigos.size(); i += 2) {
        // The last piece may be a single character when the field has an odd length: "010" gives
        // "01" and then "0". Without the limit the cut would run past the end.
        const QString codigo =
            codigos.sliced(i, std::min<qsizetype>(2, codigos.size() - i)).trimmed().toString();
        // In CNAB 240 a "00" is dropped at once. In CNAB 400 it goes on, because the bank's own
        // table may have a text for it under this occurrence.
        if (codigo.isEmpty() || (formato == Formato::Cnab240 && codigo == QLatin1String("00")))
            continue;
        QString descricao;
        if (formato == Formato::Cnab400 && banco == 237)
            descricao = MotivosBradesco().descricao(ocorrencia, codigo);
        else if (formato == Formato::Cnab240 && QList<int>{2, 3, 26, 30}.contains(ocorrencia))
            descricao = motivosFebraban().value(codigo);
        if (descricao.isEmpty()) {
            if (codigo == QLatin1String("00"))
                continue;  // "no reason", where the bank has no text for it
            descricao = QStringLiteral("Motivo %1").arg(codigo);
        }
        lista.append({codigo, descricao});
    }
    return lista;
}

bool liquida(int ocorrencia) {
    return ocorrencia == 6 || ocorrencia == 15 || ocorrencia == 17;
}

// Passing through a number makes "6" and "06" the same code, "06". A blank field is no number
// either, so it raises Erro and the record is skipped.
QString ocorrenciaDe(QStringView r, int de, int ate) {
    const QString t = texto(r, de, ate);
    bool ok = false;
    const int n = t.toInt(&ok);
    if (!ok) throw Erro(QStringLiteral("código de ocorrência \"%1\" não numérico").arg(t));
    return QStringLiteral("%1").arg(n, 2, 10, QChar(u'0'));
}

}  // namespace

// The list of skipped records starts anew on each call, but OcorrenciasCobranca is not emptied: a
// caller that reuses the object must clear it to avoid mixing two readings.
void ContaCorrenteCobreBemX::CarregaArquivosRetorno() {
    ignorados_.clear();
    const QString nome = ArquivoRetorno.Arquivo.trimmed();
    if (nome.isEmpty())
        throw Erro(QStringLiteral("CobreBemX: nenhum arquivo de retorno informado."));
    QDir pasta(ArquivoRetorno.Diretorio.trimmed().isEmpty() ? QStringLiteral(".")
                                                            : ArquivoRetorno.Diretorio);
    QStringList caminhos;
    if (nome.contains(u'*') || nome.contains(u'?')) {
        // A pattern that matches nothing leaves the list empty and the call ends without an error,
        // whereas a plain name that does not exist fails when it is opened.
        for (const QString& f : pasta.entryList({nome}, QDir::Files, QDir::Name))
            caminhos << pasta.filePath(f);
    } else {
        caminhos << (QFileInfo(nome).isAbsolute() ? nome : pasta.filePath(nome));
    }
    for (const QString& c : caminhos) leArquivo(c);
}

void ContaCorrenteCobreBemX::leArquivo(const QString& caminho) {
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw Erro(QStringLiteral("CobreBemX: não foi possível abrir o arquivo %1: %2")
                       .arg(caminho, arquivo.errorString()));
    // The pair CR LF comes first in the expression so that it counts as one break. Taken as two,
    // it would add blank records and double the line numbers kept in Linha.
    const QStringList registros =
        deCp1252(arquivo.readAll()).split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    arquivo.close();

    const QString layout = ArquivoRetorno.Layout.trimmed().toUpper();
    Formato formato;
    if (layout == QLatin1String("CNAB400")) {
        formato = Formato::Cnab400;
    } else if (layout == QLatin1String("FEBRABAN240") || layout == QLatin1String("SIGCB240")) {
        formato = Formato::Cnab240;
    } else if (layout.isEmpty()) {
        // No layout given: the width of the first record tells.
        const QString primeiro = registros.value(0);
        // An empty file has an empty first record and so falls to CNAB 240, where nothing is read.
        // The limit of 390 still accepts a 400-position record that lost up to ten characters at
        // its end.
        formato = primeiro.size() >= 390 ? Formato::Cnab400 : Formato::Cnab240;
    } else {
        throw Erro(QStringLiteral("CobreBemX: layout de retorno \"%1\" desconhecido.").arg(layout));
    }

    const QString contaPadrao = digitosConta(NumeroContaCorrente);
    int banco = 0;
    QString creditoLote;
    bool aberta = false;  // CNAB 240: a T segment waiting for its U
    OcorrenciaCobrancaCobreBemX atual;
    // Hands the pending occurrence over once: with aberta false a second call does nothing. The
    // moved value is not read again before the next T segment assigns a new one.
    auto fechaAberta = [&] {
        if (!aberta) return;
        OcorrenciasCobranca.Add(std::move(atual));
        aberta = false;
    };

    for (int i = 0; i < registros.size(); ++i) {
        const QStringView r = registros[i];
        if (r.trimmed().isEmpty()) continue;
        // The handler is inside the loop, so a bad record costs only itself.
        try {
            if (formato == Formato::Cnab400) {
                if (r.startsWith(u'0')) {
                    banco = texto(r, 77, 79).toInt();
                    continue;
                }
                if (!r.startsWith(u'1')) continue;
                // Position 301 ends the credit date, the last field read for every bank. The
                // reasons of bank 237 come later and may be cut short.
                if (r.size() < 301)
                    throw Erro(QStringLiteral("registro com %1 posições").arg(r.size()));
                OcorrenciaCobrancaCobreBemX o;
                o.Arquivo = caminho;
                o.Linha = i + 1;
                o.NumeroControle = controle(r, 38, 62);
                PosicaoNossoNumero p{0, 63, 70};
                for (const auto& n : kNossoNumero400)
                    if (n.banco == banco) p = n;
                o.NossoNumero = texto(r, p.de, p.ate);
                o.CodigoOcorrencia = ocorrenciaDe(r, 109, 110);
                o.DataOcorrencia = data(r, 111, 116, ConversaoRetorno::DataDDMMAA);
                o.ValorTaxaCobranca = dinheiro(r, 176, 188);
                o.ValorOutrasDespesas = dinheiro(r, 189, 201);
                o.ValorPago = dinheiro(r, 254, 266);
                o.DataCredito = data(r, 296, 301, ConversaoRetorno::DataDDMMAA);
                const int ocorrencia = o.CodigoOcorrencia.toInt();
                if (banco == 237)
                    o.MotivosOcorrencia =
                        motivos(banco, formato, ocorrencia, posicoes(r, 319, 328));
                o.Pagamento = liquida(ocorrencia);
                if (banco == 237)
                    o.ContaCorrente = InteiroRetorno(posicoes(r, 30, 36)).toString();
                else if (banco == 341)
                    o.ContaCorrente = InteiroRetorno(posicoes(r, 24, 28)).toString();
                else
                    o.ContaCorrente = contaPadrao;
                OcorrenciasCobranca.Add(std::move(o));
                continue;
            }

            // CNAB 240: position 8 is the record type, 14 the segment.
            const QChar tipo = r.size() >= 8 ? r[7] : QChar();
            if (tipo == u'0') {
                banco = texto(r, 1, 3).toInt();
                continue;
            }
            if (tipo == u'1') {
                creditoLote = data(r, 200, 207, ConversaoRetorno::DataDDMMAAAA);
                continue;
            }
            // A trailer closes a T segment that got no U, which is then added with a paid value of
            // zero.
            if (tipo != u'3') {
                fechaAberta();
                continue;
            }
            const QChar segmento = r.size() >= 14 ? r[13] : QChar();
            if (segmento == u'T') {
                // Closes the previous title before this record is checked, so a malformed T does
                // not lose the one before it.
                fechaAberta();
                if (r.size() < 223)
                    throw Erro(QStringLiteral("segmento T com %1 posições").arg(r.size()));
                atual = OcorrenciaCobrancaCobreBemX{};
                atual.Arquivo = caminho;
                atual.Linha = i + 1;
                atual.CodigoOcorrencia = ocorrenciaDe(r, 16, 17);
                const QVariant conta = InteiroRetorno(posicoes(r, 24, 35));
                // A zero or blank account falls back to the configured one; digits too long for an
                // integer come as text and are kept.
                atual.ContaCorrente = chaveDe(conta) > 0 || conta.typeId() == QMetaType::QString
                                          ? conta.toString()
                                          : contaPadrao;
                atual.NossoNumero = texto(r, 38, 57);
                atual.NumeroControle = controle(r, 106, 130);
                atual.ValorTaxaCobranca = dinheiro(r, 199, 213);
                const int ocorrencia = atual.CodigoOcorrencia.toInt();
                atual.MotivosOcorrencia =
                    motivos(banco, formato, ocorrencia, posicoes(r, 214, 223));
                atual.Pagamento = liquida(ocorrencia);
                // The lot's date stands until the U segment gives one of its own.
                atual.DataCredito = creditoLote;
                aberta = true;
            } else if (segmento == u'U') {
                if (!aberta) throw Erro(QStringLiteral("segmento U sem o segmento T"));
                if (r.size() < 153)
                    throw Erro(QStringLiteral("segmento U com %1 posições").arg(r.size()));
                atual.ValorPago = dinheiro(r, 78, 92);
                atual.ValorOutrasDespesas = dinheiro(r, 108, 122);
                atual.DataOcorrencia = data(r, 138, 145, ConversaoRetorno::DataDDMMAAAA);
                const QString credito = data(r, 146, 153, ConversaoRetorno::DataDDMMAAAA);
                if (!credito.isEmpty()) atual.DataCredito = credito;
                fechaAberta();
            }
        } catch (const Erro& e) {
            ignorados_ << QStringLiteral("%1, linha %2: %3")
                              .arg(QFileInfo(caminho).fileName())
                              .arg(i + 1)
                              .arg(e.mensagem());
        }
    }
    // The file may end right after a T segment, with no trailer to close it.
    fechaAberta();
}

}  // namespace cobranca
