/*
 * Walks a JSON list and yields its objects one by one. reinicia() consumes the opening bracket,
 * and proximo() takes the separator, copies the bytes of one object by counting brackets, checks
 * them as UTF-8 and has Qt parse them. terminou_ is set only when nothing but blanks follows the
 * closing bracket, and from then on proximo() returns false.
 */
#include "leitor_json.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include "host.h"

namespace host {

namespace {

bool branco(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

}  // namespace

LeitorJson::LeitorJson(const QString& arquivo) : ArquivoEmBlocos(arquivo) { reinicia(); }

void LeitorJson::reinicia() {
    recomeca();
    elemento_ = 0;
    terminou_ = false;
    pulaBrancos();
    const int c = toma();
    if (c == '{') throw Falha(nome_ + ": o JSON deve ser uma lista de objetos");
    if (c != '[') invalido(QStringLiteral("a lista não começa com '['"), lidos() - 1);
    pulaBrancos();
    // An empty list ends here, because proximo() looks for a closing bracket only after a first
    // element.
    if (espia() == ']') {
        toma();
        fimDaLista();
    }
}

// espia() refills the block before each step and gives -1 at the end of the file, which is not a
// blank, so the loop stops there.
void LeitorJson::pulaBrancos() {
    while (branco(espia())) ++pos_;
}

void LeitorJson::fimDaLista() {
    pulaBrancos();
    if (espia() >= 0) invalido(QStringLiteral("conteúdo depois do fim da lista"), lidos());
    terminou_ = true;
}

void LeitorJson::invalido(const QString& motivo, qint64 posicao) const {
    throw Falha(QStringLiteral("%1: JSON inválido (%2, posição %3)")
                    .arg(nome_, motivo)
                    .arg(posicao));
}

bool LeitorJson::proximo(QJsonObject& objeto) {
    if (terminou_) return false;
    if (elemento_ > 0) {
        pulaBrancos();
        const int c = toma();
        if (c == ']') {
            fimDaLista();
            return false;
        }
        // toma() has already passed the wrong character, hence one back; at the end of the file
        // nothing was taken.
        if (c != ',')
            invalido(c < 0 ? QStringLiteral("a lista não termina")
                           : QStringLiteral("esperava ',' ou ']'"),
                     lidos() - (c < 0 ? 0 : 1));
        pulaBrancos();
    }
    const qint64 inicio = lidos();
    const int primeiro = espia();
    if (primeiro < 0) invalido(QStringLiteral("a lista não termina"), inicio);
    // Catches a comma with no object after it, as in [{},] or [{},,{}].
    if (primeiro == ']' || primeiro == ',')
        invalido(QStringLiteral("elemento que falta"), inicio);
    if (primeiro != '{')
        throw Falha(QStringLiteral("%1: o elemento %2 da lista não é um objeto")
                        .arg(nome_)
                        .arg(elemento_ + 1));

    // The object's bytes up to its closing brace, skipping what sits inside strings.
    objeto_.clear();
    // Both bracket kinds share one count, so {"a":[1]} goes 1, 2, 1, 0. A mismatched pair such as
    // {] also reaches 0 and is left for the parser to refuse.
    int profundidade = 0;
    // Kept outside the loop because a string, or a backslash and the character it escapes, may be
    // split between two blocks.
    bool emTexto = false, escape = false;
    do {
        if (pos_ >= fim_ && !enche()) invalido(QStringLiteral("o objeto não termina"), inicio);
        qsizetype i = pos_;
        const char* p = buffer_.data();
        for (; i < fim_; ++i) {
            const char b = p[i];
            if (emTexto) {
                if (escape)
                    escape = false;
                else if (b == '\\')
                    escape = true;
                else if (b == '"')
                    emTexto = false;
            } else if (b == '"') {
                emTexto = true;
            } else if (b == '{' || b == '[') {
                ++profundidade;
            } else if (b == '}' || b == ']') {
                if (--profundidade == 0) {
                    ++i;
                    break;
                }
            }
        }
        objeto_.append(p + pos_, i - pos_);
        pos_ = i;
    } while (profundidade > 0);

    if (objeto_.contains('\0') ||
        !utf8Valido(reinterpret_cast<const unsigned char*>(objeto_.constData()),
                    size_t(objeto_.size())))
        throw Falha(nome_ + ": não é um arquivo CSV nem JSON (texto UTF-8)");
    QJsonParseError erro;
    const QJsonDocument d = QJsonDocument::fromJson(objeto_, &erro);
    // The parser counts from the start of the object; adding inicio gives the position in the
    // file.
    if (erro.error != QJsonParseError::NoError) invalido(erro.errorString(), inicio + erro.offset);
    objeto = d.object();
    ++elemento_;
    return true;
}

}  // namespace host
