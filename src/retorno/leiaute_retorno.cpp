/*
 * Turns the bytes of a bank return into neutral lines, guided by a layout's tables, and keeps the
 * registry of those layouts. AnalisaRetorno shows the order of work: ExaminaArquivo judges
 * encoding and shape, ConfereEstrutura refuses the file or lets it through, ValoresDoArquivo runs
 * if the layout asks for it, then LeitorLinhas cuts the lines that LeitorRetorno reads.
 * LeitorRetorno carries state between lines (last header, waiting detail, detail count), so lines
 * must arrive in file order and termina must close the run. Each pass needs the device at its
 * start and a fresh LeitorLinhas.
 */
#include "retorno/leiaute_retorno.h"

#include <QBuffer>
#include <algorithm>
#include <cmath>

#include "cobranca/exportacoes.h"
#include "frame/catalogo_leiautes.h"
#include "frame/cp1252.h"
#include "frame/erro.h"

namespace cobranca {

namespace {

// Whole numbers go to the line as integers (codes, line numbers); the rest as they are.
QVariant paraColuna(const QVariant& v) {
    if (v.metaType().id() != QMetaType::Double) return v;
    const double d = v.toDouble();
    // 237.0 goes on as the integer 237, while 12.5 stays a double. The limit is 2^53, below which
    // a double holds every whole number exactly; it also keeps the cast to qint64 in range.
    if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9007199254740992.0)
        return QVariant(static_cast<qint64>(d));
    return v;
}

// True for an empty line too. Only the space counts as blank: a line holding a tab is a record.
bool soBrancos(QStringView linha) {
    return std::all_of(linha.begin(), linha.end(), [](QChar c) { return c == u' '; });
}

// A function-local static is built on first use, so the registering statics of other source files
// can add to it whatever order they are initialised in.
std::vector<const LeiauteRetorno*>& registrados() {
    static std::vector<const LeiauteRetorno*> lista;
    return lista;
}

}  // namespace

// Needed as a real function because a null step in EtapasImportacao selects the default one.
void PulaEtapa(PreparoLinha&) {}

AcaoLayout LeArquivo() {
    return {AcaoLayout::Tipo::Le, {}};
}
AcaoLayout Recusa(const QString& mensagem) {
    return {AcaoLayout::Tipo::Recusa, mensagem};
}
AcaoLayout Ignora() {
    return {AcaoLayout::Tipo::Ignora, {}};
}

// A kind without marks matches any line, so it can only stand last in registros.
bool TipoRegistro::reconhece(QStringView linha) const {
    return std::all_of(marcas.begin(), marcas.end(), [&](const Marca& m) {
        return posicoes(linha, m.de, m.ate) == QLatin1String(m.texto);
    });
}

int TipoRegistro::ultimaPosicao() const {
    // The qualification is required: inside the member, the plain name would find the member
    // itself.
    return cobranca::ultimaPosicao(campos);
}

int TipoRegistro::larguraLida() const {
    return std::max(largura, larguraMaxima);
}

bool TipoRegistro::aceitaLargura(qsizetype n) const {
    if (n > larguraLida()) return false;
    // A field that runs past the usual width (a number to the end of the record) needs only
    // the part inside it.
    return std::all_of(campos.begin(), campos.end(), [&](const CampoRetorno& c) {
        // With largura 400 and a line of 380, a number ending at 375 passes, one ending at 394
        // refuses the line, and a text field ending at 400 is accepted.
        return std::min(c.ate, largura) <= n || c.conversao == ConversaoRetorno::Texto;
    });
}

QStringView TipoRegistro::semBrancosAlem(QStringView linha) const {
    const int lida = larguraLida();
    // With a width of 400, a 402-character line ending in two blanks is cut to 400. If anything
    // else stands there the line comes back whole, and its length then gets it refused. The result
    // is a view into the argument and must not outlive it.
    if (linha.size() > lida && soBrancos(linha.sliced(lida))) return linha.first(lida);
    return linha;
}

QString LeiauteRetorno::exportacao() const {
    if (!exportacaoPropria.isEmpty()) return exportacaoPropria;
    return QString::fromLatin1(kPrefixoImportador.data(), kPrefixoImportador.size()) + nome;
}

// The first match wins, so a kind with more specific marks must precede a broader one. The pointer
// leads into registros and doubles as the key of nomes_, so that vector must not change while a
// file is read.
const TipoRegistro* LeiauteRetorno::tipoDe(QStringView linha) const {
    for (const TipoRegistro& t : registros)
        if (t.reconhece(linha)) return &t;
    return nullptr;
}

// Presence decides, not content: a name stored with an empty value still hides the same name
// further down.
QVariant LinhaLida::valor(const QString& nome) const {
    if (const auto it = valores.constFind(nome); it != valores.constEnd()) return *it;
    if (const auto it = colunas.constFind(nome); it != colunas.constEnd()) return *it;
    return cabecalho.value(nome);
}

// The reference points into nomes_, so it is to be used before another kind's names are inserted.
const QStringList& LeitorRetorno::nomes(const TipoRegistro& tipo) {
    auto it = nomes_.find(&tipo);
    if (it == nomes_.end()) {
        QStringList n;
        for (const CampoRetorno& c : tipo.campos) n << QString::fromLatin1(c.destino.nome);
        it = nomes_.insert(&tipo, n);
    }
    return *it;
}

void LeitorRetorno::leCampos(const TipoRegistro& tipo, QStringView linha, LinhaLida& l) {
    const QStringList& nome = nomes(tipo);
    for (size_t i = 0; i < tipo.campos.size(); ++i) {
        const CampoRetorno& c = tipo.campos[i];
        // converte may raise Erro halfway through the fields; the callers fill a local line, so a
        // half-read one is never handed on.
        const QVariant v = converte(linha, c);
        if (c.destino.tipo == Destino::Tipo::Coluna)
            l.colunas.insert(nome[static_cast<qsizetype>(i)], paraColuna(v));
        else
            l.valores.insert(nome[static_cast<qsizetype>(i)], v);
    }
}

void LeitorRetorno::largaPendente(const SaidaLeitura& saida) {
    if (!pendente_) return;
    // The detail is taken out before the callback runs, so the reader is already free for the next
    // one. It is reported under its own line number, not that of the record that ended its wait.
    const LinhaLida l = std::move(*pendente_);
    pendente_.reset();
    saida.descarte(l.linha, QString("registro %1 sem o registro que o completa.").arg(l.tipo->nome));
}

void LeitorRetorno::termina(const SaidaLeitura& saida) {
    largaPendente(saida);
}

void LeitorRetorno::le(int numero, QStringView linha, const SaidaLeitura& saida) {
    // A line of blanks (a transfer's padding, an end after the trailer) is no record at all.
    if (soBrancos(linha)) return;
    const TipoRegistro* tipo = leiaute_.tipoDe(linha);
    // Whatever comes after a detail that asks for a complement, other than it, ends its wait.
    if (pendente_ && (!tipo || tipo->papel != TipoRegistro::Papel::Complemento))
        largaPendente(saida);
    // Unknown kinds and trailers leave before the width checks, so they never raise an error here.
    if (!tipo || tipo->papel == TipoRegistro::Papel::Trailer) return;
    if (tipo->papel == TipoRegistro::Papel::Cabecalho) {
        // Cleared first so that nothing of an earlier header survives into the details of this
        // one.
        cabecalho_.clear();
        const QStringList& nome = nomes(*tipo);
        for (size_t i = 0; i < tipo->campos.size(); ++i)
            cabecalho_.insert(nome[static_cast<qsizetype>(i)], converte(linha, tipo->campos[i]));
        return;
    }
    // Every detail of the file takes its number, read or not.
    const int ordem = tipo->papel == TipoRegistro::Papel::Detalhe ? ++detalhes_ : 0;
    // Blanks past the width are padding; a record of another width is read at shifted
    // positions: never read.
    linha = tipo->semBrancosAlem(linha);
    if (linha.size() > tipo->larguraLida())
        throw Erro(QString("registro com %1 posições; o leiaute tem %2.")
                       .arg(linha.size())
                       .arg(tipo->larguraLida()));
    // Longer records were refused just above, so what fails here is too short for a field that is
    // not text.
    if (!tipo->aceitaLargura(linha.size()))
        throw Erro(QString("registro com %1 posições; o leiaute lê até a posição %2.")
                       .arg(linha.size())
                       .arg(tipo->ultimaPosicao()));
    if (tipo->papel == TipoRegistro::Papel::Complemento) {
        if (!pendente_)
            throw Erro(QString("registro %1 sem o registro que ele completa.").arg(tipo->nome));
        // Emptied before the complement's fields are read: if one of them fails, the detail goes
        // with it and cannot pair with a later complement. A complement field named like one of
        // the detail's replaces its value.
        LinhaLida l = std::move(*pendente_);
        pendente_.reset();
        leCampos(*tipo, linha, l);
        saida.linha(std::move(l));
        return;
    }
    LinhaLida l;
    l.linha = numero;
    l.ordem = ordem;
    l.tipo = tipo;
    l.cabecalho = cabecalho_;
    // Inserted after the header's copy, so a value of the whole file replaces the header value of
    // the same name.
    for (auto it = arquivo_.cbegin(); it != arquivo_.cend(); ++it) l.cabecalho.insert(it.key(), *it);
    leCampos(*tipo, linha, l);
    // Nothing can be overwritten here, since a detail still waiting was dropped at the top when
    // this one arrived.
    if (tipo->pedeComplemento)
        pendente_ = std::move(l);
    else
        saida.linha(std::move(l));
}

bool LeitorLinhas::enche() {
    if (fim_) return false;
    // Dropping the consumed bytes moves the rest to the front, so any index held by the caller is
    // stale and must be taken again from pos_.
    buffer_.remove(0, pos_);
    pos_ = 0;
    const QByteArray mais = origem_.read(64 * 1024);
    if (mais.isEmpty()) {
        fim_ = true;
        return false;
    }
    buffer_ += mais;
    return true;
}

// A line may span several reads; its pieces gather in linha up to kMaximoLinha. Of a 5000-byte
// line the first 4096 are kept, and the next call still starts after its real end.
bool LeitorLinhas::proxima(QByteArray& linha) {
    linha.clear();
    bool longa = false;
    for (;;) {
        qsizetype i = pos_;
        while (i < buffer_.size() && buffer_[i] != '\n' && buffer_[i] != '\r') ++i;
        if (i < buffer_.size()) {
            if (!longa)
                linha.append(buffer_.constData() + pos_,
                             std::min(i - pos_, kMaximoLinha - linha.size()));
            if (buffer_[i] == '\r') {
                // A CR LF may straddle two reads.
                if (i + 1 >= buffer_.size()) {
                    // pos_ is left on the CR so that enche keeps it, and i is then taken anew.
                    // Without this the LF arriving with the next read would count as an empty line
                    // and shift the numbering.
                    pos_ = i;
                    enche();
                    i = pos_;
                }
                if (i + 1 < buffer_.size() && buffer_[i + 1] == '\n') ++i;
            }
            pos_ = i + 1;
            return true;
        }
        // No end in what was read: keep the start of the line and read on.
        if (!longa) {
            linha.append(buffer_.constData() + pos_,
                         std::min(buffer_.size() - pos_, kMaximoLinha - linha.size()));
            longa = linha.size() >= kMaximoLinha;
        }
        pos_ = buffer_.size();
        if (!enche()) {
            // The last line, without an end; an end-of-file mark alone is no line.
            if (linha.endsWith('\x1A')) linha.chop(1);
            return !linha.isEmpty();
        }
    }
}

QString DecodificaLinha(QByteArrayView bytes, bool utf8) {
    return utf8 ? QString::fromUtf8(bytes) : deCp1252(bytes);
}

namespace {

// Valid UTF-8 (no overlong forms, no surrogates), and whether it has any multi-byte character.
bool utf8Valido(QByteArrayView b, bool& multibyte) {
    // multibyte is only ever set, never cleared, so it adds up over the lines of a file. As an
    // example, C3 A7 gives 0x03 shifted by six bits plus 0x27, which is E7.
    for (qsizetype i = 0; i < b.size();) {
        const auto c = static_cast<unsigned char>(b[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        int seguem = 0;
        char32_t cp = 0;
        if (c >= 0xC2 && c <= 0xDF) {
            seguem = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            seguem = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            seguem = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (i + seguem >= b.size()) return false;
        for (int k = 1; k <= seguem; ++k) {
            const auto d = static_cast<unsigned char>(b[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        // Smallest value for each length: E0 80 AF would decode to 2F, which fits in one byte, so
        // it is overlong and refused.
        if ((seguem == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
            (seguem == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
            return false;
        multibyte = true;
        i += seguem + 1;
    }
    return true;
}

QString nomeBanco(const LeiauteRetorno& leiaute) {
    return leiaute.nomeBanco.isEmpty() ? leiaute.nome : leiaute.nomeBanco;
}

}  // namespace

ExameArquivo ExaminaArquivo(const LeiauteRetorno& leiaute, QIODevice& origem) {
    ExameArquivo e;
    LeitorLinhas leitor(origem);
    QByteArray linha;
    bool valido = true, multibyte = false;
    std::vector<QByteArray> detalhes;  // kept only to be judged once the encoding is known
    QByteArray primeira, ultima;
    while (leitor.proxima(linha)) {
        ++e.linhas;
        if (linha.contains('\0')) e.binario = true;
        if (valido) valido = utf8Valido(linha, multibyte);
        // Lines of blanks are no records: the first and last records are the others.
        if (std::all_of(linha.cbegin(), linha.cend(), [](char c) { return c == ' '; })) continue;
        if (++e.registros == 1) primeira = linha;
        ultima = linha;
        // The encoding is not known yet, so the line is recognised provisionally from its first
        // 256 bytes, one character per byte. The lines kept are judged again below with the right
        // decoding, where an accented character no longer takes two positions.
        const TipoRegistro* t = leiaute.tipoDe(deCp1252(linha.left(256)));
        if (t && t->papel == TipoRegistro::Papel::Detalhe && detalhes.size() < 16)
            detalhes.push_back(linha);
    }
    // Pure ASCII reads the same both ways, so it does not count as UTF-8; one invalid line sends
    // the whole file to Windows-1252.
    e.utf8 = valido && multibyte;
    e.primeira = DecodificaLinha(primeira, e.utf8);
    e.ultima = DecodificaLinha(ultima, e.utf8);
    for (const QByteArray& d : detalhes) {
        const QString texto = DecodificaLinha(d, e.utf8);
        const TipoRegistro* t = leiaute.tipoDe(texto);
        if (t && t->aceitaLargura(t->semBrancosAlem(texto).size())) ++e.detalhes;
    }
    return e;
}

QString ConfereEstrutura(const LeiauteRetorno& leiaute, const ExameArquivo& exame,
                         const QString& nomeArquivo) {
    auto papel = [&](const QString& linha, TipoRegistro::Papel p) {
        const TipoRegistro* t = leiaute.tipoDe(linha);
        return t && t->papel == p;
    };
    auto tem = [&](TipoRegistro::Papel p) {
        return std::any_of(leiaute.registros.begin(), leiaute.registros.end(),
                           [&](const TipoRegistro& t) { return t.papel == p; });
    };
    const QString arquivo = "O arquivo \"" + nomeArquivo + "\"";
    if (exame.registros == 0) return arquivo + " está vazio.";
    if (tem(TipoRegistro::Papel::Cabecalho) && !papel(exame.primeira, TipoRegistro::Papel::Cabecalho))
        return arquivo + " não começa pelo registro de cabeçalho do retorno " + nomeBanco(leiaute) +
               ".";
    // One record cannot serve as both header and trailer, hence the minimum of two.
    if (tem(TipoRegistro::Papel::Trailer) &&
        (exame.registros < 2 || !papel(exame.ultima, TipoRegistro::Papel::Trailer)))
        return arquivo + " não termina pelo registro de trailer do retorno " + nomeBanco(leiaute) +
               ": está incompleto.";
    if (exame.registros > 2 && exame.detalhes == 0)
        return arquivo + " não tem nenhum registro de detalhe do retorno " + nomeBanco(leiaute) +
               " que se possa ler.";
    return {};
}

QVariantHash ValoresDoArquivo(const LeiauteRetorno& leiaute, QIODevice& origem, bool utf8) {
    QVariantHash valores;
    LeitorLinhas linhas(origem);
    QByteArray bytes;
    while (linhas.proxima(bytes)) {
        const QString linha = DecodificaLinha(bytes, utf8);
        if (soBrancos(linha)) continue;
        const TipoRegistro* tipo = leiaute.tipoDe(linha);
        if (!tipo || (tipo->papel != TipoRegistro::Papel::Cabecalho &&
                      tipo->papel != TipoRegistro::Papel::Trailer))
            continue;
        // Filled apart and merged only when every field has converted, so a record that fails
        // halfway leaves the values of earlier ones untouched.
        QVariantHash deste;
        try {
            for (const CampoRetorno& c : tipo->campos)
                deste.insert(QString::fromLatin1(c.destino.nome), converte(linha, c));
        } catch (const Erro&) {
            continue;
        }
        for (auto it = deste.cbegin(); it != deste.cend(); ++it) valores.insert(it.key(), *it);
    }
    return valores;
}

ArquivoLido AnalisaRetorno(const LeiauteRetorno& leiaute, QByteArrayView bytes) {
    ArquivoLido lido;
    // QBuffer works on this array without copying it, so the array must outlive the buffer.
    QByteArray copia = bytes.toByteArray();
    QBuffer origem(&copia);
    origem.open(QIODevice::ReadOnly);
    const ExameArquivo exame = ExaminaArquivo(leiaute, origem);
    lido.recusa = ConfereEstrutura(leiaute, exame, QStringLiteral("(memória)"));
    if (!lido.recusa.isEmpty()) return lido;
    LeitorRetorno leitor(leiaute);
    if (leiaute.valoresDoArquivo) {
        origem.seek(0);
        leitor.defineValoresArquivo(ValoresDoArquivo(leiaute, origem, exame.utf8));
    }
    origem.seek(0);
    LeitorLinhas linhas(origem);
    const SaidaLeitura saida{
        [&](LinhaLida&& l) { lido.linhas.push_back(std::move(l)); },
        [&](int n, const QString& motivo) { lido.descartadas.append({n, motivo}); }};
    QByteArray linha;
    // Blank and refused lines are numbered too, so the number matches the line in the bank's file.
    for (int numero = 1; linhas.proxima(linha); ++numero) {
        try {
            leitor.le(numero, DecodificaLinha(linha, exame.utf8), saida);
        } catch (const Erro& e) {
            lido.descartadas.append({numero, e.mensagem()});
        }
    }
    leitor.termina(saida);
    return lido;
}

const std::vector<const LeiauteRetorno*>& LeiautesRetorno() {
    return registrados();
}

// The comparison is exact, case included; null when no layout has the name.
const LeiauteRetorno* LeiauteRetornoPorNome(QStringView nome) {
    for (const LeiauteRetorno* l : registrados())
        if (l->nome == nome) return l;
    return nullptr;
}

RegistraLeiauteRetorno::RegistraLeiauteRetorno(const LeiauteRetorno& leiaute) {
    // Only the address is kept, so the layout must live as long as the registry, as a static does.
    registrados().push_back(&leiaute);
    LeiauteCatalogado c;
    c.sentido = LeiauteCatalogado::Sentido::Retorno;
    c.nome = leiaute.nome;
    c.exportacao = leiaute.exportacao();
    c.banco = leiaute.banco;
    c.nomeBanco = leiaute.nomeBanco;
    for (const TipoRegistro& t : leiaute.registros)
        if (!c.larguras.contains(t.largura)) c.larguras.append(t.largura);
    // The selector is the position in layouts: with Recusa, Le, Ignora, Le the catalogue gets 1
    // and 3.
    for (int i = 0; i < static_cast<int>(leiaute.layouts.size()); ++i)
        if (leiaute.layouts[i].tipo == AcaoLayout::Tipo::Le) c.seletores.append(i);
    CatalogaLeiaute(std::move(c));
}

}  // namespace cobranca
