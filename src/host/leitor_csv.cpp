/*
 * Cuts a file into CSV records while holding one block and one record in memory. The unread bytes
 * lie between pos_ and fim_, and enche() replaces the block once they run out. For each record
 * proximo() gathers the unquoted text of the fields in bytes_, with their ends in fins_ and the
 * need for a UTF-8 check in naoAscii_; entrega() then slices that into the caller's list.
 * reinicia() rewinds the file and the line count together, so the same reader can go over the file
 * again.
 */
#include "leitor_csv.h"

#include "host.h"

namespace host {

namespace {

constexpr qsizetype kBuffer = 1 << 20;

}  // namespace

bool utf8Valido(const unsigned char* s, size_t n) {
    size_t i = 0;
    while (i < n) {
        const unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t extra;
        unsigned char min2 = 0x80, max2 = 0xBF;
        // C0 and C1 could only start overlong forms, so they fall through to the refusal with
        // stray continuation bytes and F5 to FF.
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            // Only the second byte has a narrower range: E0 80 80 would be overlong, ED A0 80 the
            // surrogate U+D800, and F4 90 80 80 would be U+110000.
            if (c == 0xE0) min2 = 0xA0;
            if (c == 0xED) max2 = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            if (c == 0xF0) min2 = 0x90;
            if (c == 0xF4) max2 = 0x8F;
        } else {
            return false;
        }
        // Must come before s[i + 1] is read. With n = 3 and a three-byte lead at i = 1, 1 + 2 >= 3
        // and the cut sequence is refused.
        if (i + extra >= n) return false;
        if (s[i + 1] < min2 || s[i + 1] > max2) return false;
        for (size_t k = 2; k <= extra; ++k)
            if (s[i + k] < 0x80 || s[i + k] > 0xBF) return false;
        i += extra + 1;
    }
    return true;
}

ArquivoEmBlocos::ArquivoEmBlocos(const QString& arquivo) : nome_(arquivo), arquivo_(arquivo) {
    if (!arquivo_.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw Falha(
            QStringLiteral("não foi possível ler %1: %2").arg(arquivo, arquivo_.errorString()));
    tamanho_ = arquivo_.size();
    buffer_.resize(kBuffer);
}

void ArquivoEmBlocos::recomeca() {
    arquivo_.seek(0);
    pos_ = fim_ = 0;
    if (enche() && fim_ - pos_ < 3 && !arquivo_.atEnd()) {
        // A BOM split by a short read: keep reading until three bytes are in.
        const qint64 n = arquivo_.read(buffer_.data() + fim_, kBuffer - fim_);
        if (n > 0) fim_ += n;
    }
    // The BOM is skipped in the buffer only, so lidos() still counts its three bytes.
    if (fim_ - pos_ >= 3 && buffer_[0] == '\xEF' && buffer_[1] == '\xBB' && buffer_[2] == '\xBF')
        pos_ = 3;
}

// Overwrites the block from its start: call it only when pos_ has reached fim_, or unread bytes
// are lost. At the end of the file both stay 0, so asking again is harmless.
bool ArquivoEmBlocos::enche() {
    pos_ = fim_ = 0;
    const qint64 n = arquivo_.read(buffer_.data(), kBuffer);
    if (n < 0)
        throw Falha(
            QStringLiteral("não foi possível ler %1: %2").arg(nome_, arquivo_.errorString()));
    fim_ = n;
    return n > 0;
}

LeitorCsv::LeitorCsv(const QString& arquivo) : ArquivoEmBlocos(arquivo) { reinicia(); }

void LeitorCsv::reinicia() {
    recomeca();
    linha_ = linhaRegistro_ = 1;
}

void LeitorCsv::invalido(const QString& motivo, int linha) const {
    throw Falha(QStringLiteral("%1, linha %2: %3; não é um arquivo CSV válido")
                    .arg(nome_)
                    .arg(linha)
                    .arg(motivo));
}

void LeitorCsv::fimDeCampo() {
    fins_.push_back(bytes_.size());
    inicioCampo_ = bytes_.size();
}

// The line ab,,c arrives as bytes_ "abc" with fins_ 2, 2, 3: each field starts where the one
// before ended, and equal ends make an empty field.
bool LeitorCsv::entrega(QVariantList& campos) {
    const qsizetype n = static_cast<qsizetype>(fins_.size());
    // Cells left from the previous record survive the resize, which lets their strings be reused
    // below when the caller passes the same list.
    campos.resize(n);
    size_t inicio = 0;
    for (qsizetype k = 0; k < n; ++k) {
        const size_t fim = fins_[k];
        const auto* bytes = reinterpret_cast<const unsigned char*>(bytes_.data());
        if (naoAscii_[k] && !utf8Valido(bytes + inicio, fim - inicio))
            throw Falha(nome_ + QStringLiteral(": não é um arquivo CSV nem JSON (texto UTF-8)"));
        const char* origem = bytes_.data() + inicio;
        const qsizetype tamanho = qsizetype(fim - inicio);
        inicio = fim;
        QVariant& v = campos[k];
        if (tamanho == 0) {  // an empty field is a null text, as it always was
            v = QString();
            continue;
        }
        if (naoAscii_[k] || v.typeId() != QMetaType::QString) {
            v = QString::fromUtf8(origem, tamanho);
            continue;
        }
        // ASCII over the text the cell already holds: no allocation while it fits. A text
        // someone else still shares is copied first, as any write to it would.
        QString& texto = *static_cast<QString*>(v.data());
        texto.resize(tamanho);
        char16_t* destino = reinterpret_cast<char16_t*>(texto.data());
        for (qsizetype i = 0; i < tamanho; ++i) destino[i] = static_cast<unsigned char>(origem[i]);
    }
    return true;
}

bool LeitorCsv::proximo(QVariantList& campos) {
    bytes_.clear();
    fins_.clear();
    naoAscii_.clear();
    inicioCampo_ = 0;
    bool vazio = true;  // nothing of the record read yet
    bool entreAspas = false;
    bool fechouAspas = false;
    unsigned alto = 0;  // the bytes of the field OR-ed: a high bit means UTF-8 to check
    auto nulo = [this] {
        throw Falha(nome_ + QStringLiteral(": não é um arquivo CSV nem JSON (texto UTF-8)"));
    };
    auto fechaCampo = [&] {
        fimDeCampo();
        naoAscii_.push_back((alto & 0x80) != 0);
        alto = 0;
        fechouAspas = false;
    };
    for (;;) {
        if (pos_ >= fim_ && !enche()) break;
        const char* p = buffer_.data();
        if (entreAspas) {
            qsizetype i = pos_;
            while (i < fim_ && p[i] != '"') {
                const unsigned char b = static_cast<unsigned char>(p[i]);
                if (b == '\n') ++linha_;
                if (b == 0) nulo();
                alto |= b;
                ++i;
            }
            bytes_.append(p + pos_, size_t(i - pos_));
            pos_ = i;
            // The block ended inside the quotes; entreAspas stays set and the next turn goes on
            // with the new block.
            if (pos_ >= fim_) continue;
            ++pos_;  // the quote
            // espia() may refill the buffer, after which p no longer matches pos_; the turn ends
            // here so that both are taken afresh.
            if (espia() == '"') {
                ++pos_;
                bytes_ += '"';
            } else {
                entreAspas = false;
                fechouAspas = true;
            }
            continue;
        }
        const unsigned char c = static_cast<unsigned char>(p[pos_++]);
        // The LF then ends the record on the next turn. A CR without one is kept as text of the
        // field.
        if (c == '\r' && espia() == '\n') continue;
        if (c == '\n') {
            ++linha_;
            if (!vazio) {
                fechaCampo();
                return entrega(campos);
            }
            continue;
        }
        if (vazio) {
            vazio = false;
            // Set at the first byte that is not a line end, so blank lines before the record are
            // not counted as its start: for "\n\na" it is 3.
            linhaRegistro_ = linha_;
        }
        if (c == ',') {
            fechaCampo();
        } else if (fechouAspas) {
            invalido(QStringLiteral("texto depois das aspas de fechamento"), linha_);
        } else if (c == '"') {
            // Quotes may open only a field with no text yet: a"b is refused.
            if (bytes_.size() > inicioCampo_)
                invalido(QStringLiteral("aspas no meio de um campo"), linha_);
            entreAspas = true;
        } else {
            if (c == 0) nulo();
            alto |= c;
            bytes_ += char(c);
            // The rest of a plain field at once.
            const char* q = buffer_.data();
            qsizetype i = pos_;
            while (i < fim_) {
                const unsigned char b = static_cast<unsigned char>(q[i]);
                if (b == ',' || b == '"' || b == '\n' || b == '\r') break;
                if (b == 0) nulo();
                alto |= b;
                ++i;
            }
            bytes_.append(q + pos_, size_t(i - pos_));
            pos_ = i;
        }
    }
    // Names the line where the record starts, since linha_ has by now run on to the end of the
    // file.
    if (entreAspas) invalido(QStringLiteral("aspas sem fechamento"), linhaRegistro_);
    if (vazio) return false;
    // A last record without a line end is still delivered; "a," gives two fields, the second
    // empty.
    fechaCampo();
    return entrega(campos);
}

}  // namespace host
