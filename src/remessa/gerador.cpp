/*
 * Writes the remittance file from a dataset of titles. GeraRemessa drives it: header, one call of
 * the layout's detail function per row, trailer, close. Geracao formats each record's fields into
 * one reused buffer and hands it to ArquivoRemessa, which converts it to Windows-1252, gathers
 * records into blocks and shows each line to the checker when one was set. A value that does not
 * fit its field throws; such a refusal, or a grave finding after the close, leaves the file empty.
 */
#include "remessa/gerador.h"

#include <algorithm>

#include "acompanhamento/acompanhamento.h"
#include "frame/cp1252.h"
#include "frame/erro.h"
#include "frame/formatacao.h"
#include "frame/mensagem.h"

namespace cobranca {

// Truncate empties an existing file of that name at once, so its old content is lost even when the
// remittance is refused later.
ArquivoRemessa::ArquivoRemessa(const QString& nome) : arquivo_(nome) {
    if (!arquivo_.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Erro(QStringLiteral("Não foi possível criar o arquivo %1: %2")
                       .arg(nome, arquivo_.errorString()));
}

ArquivoRemessa::~ArquivoRemessa() {
    // After an error: keep what was written, quietly.
    if (!arquivo_.isOpen()) return;
    // The result is ignored because a destructor must not throw. After fecha, descarta or falha
    // the file is already closed, and this point is not reached.
    if (!linha_.isEmpty()) arquivo_.write(linha_);
    arquivo_.close();
}

void ArquivoRemessa::falha(const QString& acao) {
    // The reason is read before close(), which resets the device's error text.
    const QString motivo = arquivo_.errorString();
    arquivo_.close();
    throw Erro(
        QStringLiteral("Erro ao %1 o arquivo %2: %3").arg(acao, arquivo_.fileName(), motivo));
}

namespace {

// Records gathered before a write: a few system calls per megabyte.
constexpr qsizetype kBloco = 1 << 18;

}  // namespace

void ArquivoRemessa::escreve(const QString& registro) {
    // Earlier records may still wait in linha_; only the bytes from here on belong to this one.
    const qsizetype inicio_registro = linha_.size();
    acrescentaCp1252(registro, linha_);
    if (verificador_) {
        // The lines a reader of the file will see: a line break inside a record splits it.
        const QByteArrayView bytes = QByteArrayView(linha_).sliced(inicio_registro);
        qsizetype inicio = 0;
        // Runs one step past the end so that the last piece is reported too. With "AB\r\nCD", the
        // '\r' at 2 reports "AB", the '\n' at 3 only moves the start to 4, and i = 6 reports "CD".
        // The pieces are views into linha_, so this must end before the append below, which may
        // move the storage.
        for (qsizetype i = 0; i <= bytes.size(); ++i) {
            if (i < bytes.size() && bytes[i] != '\r' && bytes[i] != '\n') continue;
            if (i < bytes.size() && bytes[i] == '\n' && i > 0 && bytes[i - 1] == '\r') {
                inicio = i + 1;
                continue;
            }
            verificador_->linha(++linhas_, deCp1252(bytes.sliced(inicio, i - inicio)));
            inicio = i + 1;
        }
    }
    linha_.append("\r\n", 2);
    // Tested after the whole record is in, so a block ends between records. Records of 400
    // positions take 402 bytes with the line end: the block goes out after the 653rd, at 262506
    // bytes.
    if (linha_.size() >= kBloco) despeja();
}

void ArquivoRemessa::despeja() {
    if (linha_.isEmpty()) return;
    // A short write counts as a failure. falha closes the file before it throws, so the destructor
    // does not write the same block again.
    if (arquivo_.write(linha_) != linha_.size()) falha(QStringLiteral("gravar"));
    linha_.resize(0);
}

// Must come before the first escreve: records written earlier are not seen by the checker, and its
// line numbers start at 1 here.
void ArquivoRemessa::confereCom(const DescricaoLeiaute& leiaute) {
    verificador_ = std::make_unique<VerificadorArquivo>(leiaute);
    linhas_ = 0;
}

// Gives the findings once: the checker is finished and released, and a second call, like one
// without a checker, returns an empty list.
QList<Achado> ArquivoRemessa::achados() {
    if (!verificador_) return {};
    QList<Achado> a = verificador_->termina();
    verificador_.reset();
    return a;
}

void ArquivoRemessa::fecha() {
    if (!arquivo_.isOpen()) return;
    despeja();
    // QFile buffers too, so a full disk may show only at the flush; the error state after close()
    // covers what fails there. A second call finds the file closed and does nothing.
    if (!arquivo_.flush()) falha(QStringLiteral("gravar"));
    arquivo_.close();
    if (arquivo_.error() != QFileDevice::NoError) falha(QStringLiteral("fechar"));
}

void ArquivoRemessa::descarta() {
    // Pending records go first so that nothing can write them later. Reopening with Truncate also
    // works after fecha has closed the file, which stays on disk with zero bytes.
    linha_.clear();
    if (arquivo_.isOpen()) arquivo_.close();
    if (!arquivo_.open(QIODevice::WriteOnly | QIODevice::Truncate)) falha(QStringLiteral("esvaziar"));
    arquivo_.close();
}

Geracao::Geracao(TF_ArquivoRemessaDetalhe& pedido, TabelaMemoria& dados, const QString& nomeDados,
                 ArquivoRemessa& arquivo)
    : pedido_(pedido), leitor_(dados, nomeDados), arquivo_(arquivo) {}

namespace {

// Blanks and control characters at both ends, as FormataCampo trims.
QStringView apara(QStringView s) {
    while (!s.isEmpty() && s.front().unicode() <= 0x20) s = s.sliced(1);
    while (!s.isEmpty() && s.back().unicode() <= 0x20) s.chop(1);
    return s;
}

// Zero or a negative count adds nothing, so callers pass width minus size without testing it.
void enche(QString& destino, qsizetype quantos, char16_t c) {
    if (quantos > 0) destino.resize(destino.size() + quantos, QChar(c));
}

}  // namespace

QString Geracao::monta(const Campo& campo) {
    QString v;
    anexa(campo, v);
    return v;
}

// The field formatted straight at the end of the record: the same steps as FormataCampo,
// CompletaZeros and CompletaEspacos, without a text of its own for each. Upper case and the
// accents come last, over the field in place: neither changes a length, a blank or a pad.
void Geracao::anexa(const Campo& campo, QString& destino) {
    const Montagem& m = campo.montagem;
    QString bruto;
    switch (m.origem) {
        case Montagem::Origem::Literal:
            bruto = m.texto;
            break;
        case Montagem::Origem::Coluna:
            bruto = leitor_.textoDoCampo(m.texto);
            break;
        case Montagem::Origem::Regra:
            bruto = m.regra(*this);
            break;
    }
    // A line break or tab inside a value would split or shift the record.
    bruto = SemControles(bruto);
    // Numeric fields leave here: they are refused when they do not fit, where the text forms below
    // pad or cut.
    if (CampoNumerico(m)) {
        anexaDigitos(campo, bruto, destino);
        return;
    }
    QStringView v = bruto;
    // The first cut feeds the second: with primeiros 10 and ultimos 4, "ABCDEFGHIJKL" becomes
    // "ABCDEFGHIJ" and then "GHIJ".
    if (m.primeiros > 0 && v.size() > m.primeiros) v = v.first(m.primeiros);
    if (m.ultimos > 0 && v.size() > m.ultimos) v = v.last(m.ultimos);
    const qsizetype inicio = destino.size();
    const int largura = campo.largura();
    // N and A trim and cut to the width, Z and S only pad, and Exato does neither, so for these
    // three the text has to fit already. At width 5, " AB " gives "000AB" in N, "AB   " in A, "0
    // AB " in Z and " AB  " in S.
    switch (m.forma) {
        case Montagem::Forma::Exato:
            destino.append(v);
            break;
        case Montagem::Forma::N:
        case Montagem::Forma::A: {
            const QStringView t = apara(v);
            const qsizetype falta = largura - t.size();
            if (falta > 0 && m.forma == Montagem::Forma::N) enche(destino, falta, u'0');
            destino.append(t.first(std::min<qsizetype>(t.size(), largura)));
            if (falta > 0 && m.forma == Montagem::Forma::A) enche(destino, falta, u' ');
            break;
        }
        case Montagem::Forma::Z:
            enche(destino, largura - v.size(), u'0');
            destino.append(v);
            break;
        case Montagem::Forma::S:
            destino.append(v);
            enche(destino, largura - v.size(), u' ');
            break;
    }
    if (m.opcoes & (EmMaiusculas | SemAcentos)) {
        // Taken after the last append, which may move the storage; from inicio on, only this
        // field's characters are changed.
        QChar* d = destino.data();
        if (m.opcoes & EmMaiusculas) MaiusculasEm(d + inicio, d + destino.size());
        if (m.opcoes & SemAcentos) RemoveAcentosEm(d + inicio, d + destino.size());
    }
}

// Builds the message and always throws: callers go on after it as if the value were good. The
// dataset's line is named only while there is a current row, and the record only while
// montaNoBuffer is at work.
void Geracao::recusa(const Campo& campo, const QString& valor, const QString& motivo,
                     const QString& esperado) const {
    const Montagem& m = campo.montagem;
    const QString posicoes = QStringLiteral("%1-%2")
                                 .arg(campo.de, 3, 10, QChar(u'0'))
                                 .arg(campo.ate, 3, 10, QChar(u'0'));
    const QString onde = m.origem == Montagem::Origem::Coluna
                             ? QStringLiteral("no campo '%1'").arg(m.texto)
                             : QStringLiteral("nas posições %1").arg(posicoes);
    const QString linha = leitor_.dados().fim()
                              ? leitor_.nome()
                              : QStringLiteral("%1, linha %2").arg(leitor_.nome()).arg(
                                    leitor_.numeroLinha());
    QString texto = QStringLiteral("'%1' %2 %3 (%4): %5").arg(valor, motivo, onde, linha, esperado);
    // Fields made by digitos start at 0 and carry no real place, so their positions are left out.
    if (m.origem == Montagem::Origem::Coluna && campo.de > 0)
        texto += QStringLiteral(", posições %1").arg(posicoes);
    if (registro_) texto += QStringLiteral(" do %1").arg(registro_->nome);
    throw RemessaRecusada{texto};
}

void Geracao::anexaDigitos(const Campo& campo, const QString& bruto, QString& destino) const {
    const Montagem& m = campo.montagem;
    const int largura = campo.largura();
    QStringView v = bruto;
    while (!v.isEmpty() && v.front().unicode() <= 0x20) v = v.sliced(1);
    while (!v.isEmpty() && v.back().unicode() <= 0x20) v.chop(1);
    // Only the characters 0 to 9 pass, so signs, separators and digits of other scripts are
    // refused. An empty value passes and ends as zeros.
    for (QChar c : v)
        if (c < u'0' || c > u'9') {
            const ColunaTitulo* coluna =
                m.origem == Montagem::Origem::Coluna ? ColunaDoTitulo(m.texto) : nullptr;
            const QString forma = coluna && coluna->forma ? QString::fromUtf8(coluna->forma)
                                                          : QStringLiteral("só dígitos");
            recusa(campo, v.toString(), QStringLiteral("não é um número válido"),
                   QStringLiteral("%1, até %2").arg(forma).arg(largura));
        }
    // Only with corteDoBanco may a cut drop significant digits. Otherwise the two limits just
    // lower what fits: "0001234" at width 7 with ultimos 5 is kept as it is, with ultimos 3 it is
    // refused, and with corteDoBanco and ultimos 3 it becomes "0000234".
    if (m.corteDoBanco && m.primeiros > 0 && v.size() > m.primeiros) v = v.first(m.primeiros);
    if (m.corteDoBanco && m.ultimos > 0 && v.size() > m.ultimos) v = v.last(m.ultimos);
    // A cut, like the field, may drop leading zeros only: the value stays the value.
    QStringView significativos = v;
    while (!significativos.isEmpty() && significativos.front() == u'0')
        significativos = significativos.sliced(1);
    int cabe = largura;
    if (m.ultimos > 0) cabe = std::min(cabe, m.ultimos);
    if (m.primeiros > 0) cabe = std::min(cabe, m.primeiros);
    if (significativos.size() > cabe)
        recusa(campo, v.toString(), QStringLiteral("não cabe"),
               QStringLiteral("%1 dígitos, o campo tem %2").arg(significativos.size()).arg(cabe));
    // Padding goes to the full width, not to cabe, so the result is exactly as long as the field.
    enche(destino, largura - significativos.size(), u'0');
    destino.append(significativos);
}

QString Geracao::digitosDoCampo(const Campo& campo, const QString& bruto) const {
    QString r;
    anexaDigitos(campo, bruto, r);
    return r;
}

// For rules that need a column's digits inside a larger value: the same checks and padding as a
// field of this width. An ultimos of zero or less sets no limit.
QString Geracao::digitos(const QString& coluna, int largura, int ultimos) {
    // Positions from 0: the field's place is the rule's, not known here.
    Campo campo{0, largura - 1, ultimos > 0 ? UltimosDigitos(ultimos, Z(coluna)) : Numero(Z(coluna))};
    return digitosDoCampo(campo, SemControles(leitor_.texto(coluna)));
}

void Geracao::recusaColuna(const QString& coluna, const QString& motivo, const QString& esperado,
                           int de, int ate) const {
    recusa(Campo{de, ate, Z(coluna)}, leitor_.texto(coluna), motivo, esperado);
}

// One buffer serves all records: the reference holds only until the next call, and a rule run from
// here must not build another record, which would empty the buffer beneath it.
const QString& Geracao::montaNoBuffer(const Registro& registro) {
    registro_ = &registro;
    // Emptied, not freed: the next record reuses the storage.
    buffer_.resize(0);
    buffer_.reserve(registro.largura);
    for (const Campo& c : registro.campos) anexa(c, buffer_);
    registro_ = nullptr;
    return buffer_;
}

QString Geracao::monta(const Registro& registro) {
    return montaNoBuffer(registro);
}

void Geracao::escreve(const Registro& registro) {
    arquivo_.escreve(montaNoBuffer(registro));
    // Counts records, not titles; one title may write several.
    ++gravados_;
}

namespace {

// A refusal of the checks: to the host that asked to be told, else in the error box (with the
// first findings: a box is no list of every record).
void contaRecusa(TF_ArquivoRemessaDetalhe& pedido, const QString& motivo,
                 const QStringList& achados) {
    if (pedido.recusada) {
        pedido.recusada(motivo, achados);
        return;
    }
    constexpr qsizetype kNaCaixa = 10;
    QString texto = motivo;
    // With 25 findings the box shows ten and then "(e mais 15)".
    for (qsizetype i = 0; i < std::min(achados.size(), kNaCaixa); ++i) texto += u'\n' + achados[i];
    if (achados.size() > kNaCaixa)
        texto += QStringLiteral("\n(e mais %1)").arg(achados.size() - kNaCaixa);
    Mensagem(texto, mtErro);
}

}  // namespace

// The order matters: the file is created first, so even a refused selector leaves an empty one,
// and the checker is set before the header so that its line count matches the file.
void GeraRemessa(TF_ArquivoRemessaDetalhe& pedido, const Gerador& gerador, const char* leiaute) {
    ArquivoRemessa arquivo(pedido.NomeArquivo);
    pedido.avisos.clear();
    TabelaMemoria& dados = pedido.*gerador.dados;
    dados.primeira();
    // An empty list accepts any selector.
    if (!gerador.seletoresAceitos.isEmpty()) {
        const int seletor = pedido.rgLayout.ItemIndex;
        if (!gerador.seletoresAceitos.contains(seletor)) {
            arquivo.fecha();
            const QString& texto = seletor == 0 ? gerador.erroCnab240
                                   : seletor == 2 && !gerador.erroCnab444.isEmpty()
                                       ? gerador.erroCnab444
                                       : gerador.erroOutros;
            Mensagem(texto, mtErro);
            return;
        }
    }
    Geracao geracao(pedido, dados, gerador.nomeDados, arquivo);
    const QString nome = QString::fromLatin1(leiaute);
    geracao.confereTitulos(nome);
    // A dataset without rows writes a header and a trailer, as the layouts define it: no
    // title's record to check.
    if (const DescricaoLeiaute* descricao =
            nome.isEmpty() || dados.fim()
                ? nullptr
                : DescricaoPorNome(nome, DescricaoLeiaute::Sentido::Remessa))
        arquivo.confereCom(*descricao);
    AcompanhamentoRemessa acompanhamento(pedido, dados, nome);
    try {
        if (gerador.confere) {
            const QString recusa = gerador.confere(geracao);
            if (!recusa.isEmpty()) {
                arquivo.fecha();
                Mensagem(recusa, mtErro);
                return;
            }
        }
        gerador.cabecalho(geracao);
        // Unknown (-1) for rows that come from a source as they are read.
        const qsizetype total = dados.quantidade();
        // About a hundred calls per file, whatever its size; a source's every few thousand.
        const qsizetype passo = total < 0 ? 4096 : std::max<qsizetype>(1, total / 100);
        for (; !dados.fim(); dados.proxima()) {
            // Told before the detail is written, hence the + 1: the number of the first record
            // this title will take.
            acompanhamento.titulo(geracao.registrosGravados() + 1);
            gerador.detalhe(geracao);
            if (pedido.progresso && (dados.atual + 1) % passo == 0)
                pedido.progresso(dados.atual + 1, total);
        }
        if (pedido.progresso) pedido.progresso(dados.atual, dados.atual);
        // The loop ends past the last row; going back gives the trailer's fields a current row to
        // read.
        dados.primeira();
        gerador.trailer(geracao);
        arquivo.fecha();
    } catch (const TituloRecusado& r) {
        // The file is emptied before the refusal is told, so a host or user who reacts to the
        // message finds no partial remittance.
        arquivo.descarta();
        dados.primeira();
        contaRecusa(pedido, r.motivo, {});
        return;
    } catch (const RemessaRecusada& r) {
        arquivo.descarta();
        dados.primeira();
        contaRecusa(pedido, r.motivo, {});
        return;
    }
    // A file the bank would reject for its widths, order or counts is not left to be sent.
    QStringList graves;
    // Read after the close, when the checker has seen the trailer. Grave findings stop the file;
    // the others go to pedido.avisos and let it stand.
    for (const Achado& a : arquivo.achados()) (a.grave() ? graves : pedido.avisos) << a.texto();
    if (!graves.isEmpty()) {
        arquivo.descarta();
        contaRecusa(pedido,
                    QStringLiteral("A remessa gravada não confere com o layout %1; o arquivo foi "
                                   "esvaziado.")
                        .arg(nome),
                    graves);
        return;
    }
    // Reached only by a file that was kept; each refusal above returns first.
    acompanhamento.registra(geracao.registrosGravados());
}

}  // namespace cobranca
