/*
 * Builds the field descriptions that bank layouts are written in, checks those tables and keeps
 * the list of registered layouts. The small builders fill a Montagem, and com() and mais() derive
 * one record's fields from another's. RegistraLayout appends to a list shared across the layout
 * files and gives each layout's widths to the catalogue. ColunasDoTituloNoUso later walks that
 * list to learn how many digits the layouts take of a title column, so its first call must come
 * after registration.
 */
#include "remessa/registro.h"

#include <QHash>
#include <algorithm>

#include "cobranca/exportacoes.h"
#include "frame/catalogo_leiautes.h"
#include "remessa/gerador.h"

namespace cobranca {

// The form stays Exato, so nothing fills the text: ConfereRegistro reports a length other than the
// field's.
Montagem Literal(const QString& texto) {
    Montagem m;
    m.texto = texto;
    return m;
}

// An empty literal in form S: the filling alone makes the field, whatever its width.
Montagem Brancos() {
    Montagem m;
    m.forma = Montagem::Forma::S;
    return m;
}

Montagem Zeros() {
    Montagem m;
    m.forma = Montagem::Forma::Z;
    return m;
}

namespace {

Montagem daColuna(const QString& coluna, Montagem::Forma forma, int primeiros, unsigned opcoes) {
    Montagem m;
    m.origem = Montagem::Origem::Coluna;
    m.forma = forma;
    m.texto = coluna;
    m.primeiros = primeiros;
    m.opcoes = opcoes;
    return m;
}

// ColunaDoTitulo for every field of every record: the tables name columns in capitals, found
// by one hash; any other spelling is looked for as ColunaDoTitulo does.
const ColunaTitulo* colunaDoTitulo(const QString& nome) {
    static const QHash<QString, const ColunaTitulo*> porNome = [] {
        QHash<QString, const ColunaTitulo*> h;
        for (const ColunaTitulo& c : kColunasTitulo) h.insert(QString::fromLatin1(c.nome), &c);
        return h;
    }();
    const auto it = porNome.constFind(nome);
    if (it != porNome.cend()) return *it;
    // A capitals-only miss is final, since the hash already holds the table's names; another
    // spelling goes on to the slower search.
    for (QChar c : nome)
        if (c.unicode() >= 0x80 || (c >= u'a' && c <= u'z')) return ColunaDoTitulo(nome);
    return nullptr;
}

QString posicoes(const Campo& c) {
    return QStringLiteral("%1-%2").arg(c.de, 3, 10, QChar(u'0')).arg(c.ate, 3, 10, QChar(u'0'));
}

}  // namespace

Montagem N(const QString& coluna, unsigned opcoes) {
    return daColuna(coluna, Montagem::Forma::N, 0, opcoes);
}

Montagem A(const QString& coluna, unsigned opcoes) {
    return daColuna(coluna, Montagem::Forma::A, 0, opcoes);
}

// Unlike Literal, a text shorter than its field passes ConfereRegistro, because form A brings it
// to the width.
Montagem LiteralA(const QString& texto) {
    Montagem m = Literal(texto);
    m.forma = Montagem::Forma::A;
    return m;
}

Montagem Z(const QString& coluna, int primeiros, unsigned opcoes) {
    return daColuna(coluna, Montagem::Forma::Z, primeiros, opcoes);
}

Montagem S(const QString& coluna, int primeiros, unsigned opcoes) {
    return daColuna(coluna, Montagem::Forma::S, primeiros, opcoes);
}

Montagem ComoVem(const QString& coluna) {
    return daColuna(coluna, Montagem::Forma::Exato, 0, 0);
}

Montagem PorRegra(Regra regra, Montagem::Forma forma, unsigned opcoes) {
    Montagem m;
    m.origem = Montagem::Origem::Regra;
    m.regra = regra;
    m.forma = forma;
    m.opcoes = opcoes;
    return m;
}

// The field still counts in digitosQueCabem, with n as its limit, whereas UltimosDigitos takes it
// out of the count.
Montagem Ultimos(int n, Montagem m) {
    m.ultimos = n;
    return m;
}

Montagem Primeiros(int n, Montagem m) {
    m.primeiros = n;
    return m;
}

Montagem Numero(Montagem m) {
    m.numero = true;
    return m;
}

// The numero mark makes CampoNumerico accept even a text column, and corteDoBanco makes
// digitosQueCabem return 0, so a deliberate cut does not set a column's width.
Montagem UltimosDigitos(int n, Montagem m) {
    m.ultimos = n;
    m.corteDoBanco = true;
    m.numero = true;
    return m;
}

Montagem PrimeirosDigitos(int n, Montagem m) {
    m.primeiros = n;
    m.corteDoBanco = true;
    m.numero = true;
    return m;
}

// The order of the tests is the rule: a literal is no number even when marked, a Numero() mark
// wins over upper case and over a rule, and the form decides last.
bool CampoNumerico(const Montagem& m) {
    if (m.origem == Montagem::Origem::Literal) return false;
    if (m.numero) return true;
    if (m.opcoes & EmMaiusculas) return false;
    // What a rule builds may end in a check letter: a number only where Numero() says so.
    if (m.origem == Montagem::Origem::Regra) return false;
    switch (m.forma) {
        case Montagem::Forma::N:
            return true;
        case Montagem::Forma::Z: {
            // Zero-filled text (a document number) stays text; a column outside the
            // vocabulary (a legacy dataset's) is a number where its table says Numero().
            const ColunaTitulo* col = colunaDoTitulo(m.texto);
            return col && col->tipo != TipoColunaTitulo::Texto;
        }
        case Montagem::Forma::Exato: {
            const ColunaTitulo* col = colunaDoTitulo(m.texto);
            return col && (col->tipo == TipoColunaTitulo::Digitos ||
                           col->tipo == TipoColunaTitulo::Centavos);
        }
        default:
            return false;
    }
}

// Replacing 27-46 by 27-37 and 38-46 removes the old field at the first piece; the second finds
// nothing left to remove. A touched field goes whole, so giving 27-37 alone would leave 38-46
// without a field.
Registro Registro::com(const QString& novoNome, const QList<Campo>& trocas) const {
    Registro r{novoNome, largura, campos};
    for (const Campo& t : trocas) {
        // Whatever the new field touches goes; a field split in two is given as its pieces.
        r.campos.removeIf([&](const Campo& c) { return c.ate >= t.de && c.de <= t.ate; });
        r.campos.append(t);
    }
    // The replacements were appended at the end, and ConfereRegistro reads the fields in list
    // order.
    std::stable_sort(r.campos.begin(), r.campos.end(),
                     [](const Campo& a, const Campo& b) { return a.de < b.de; });
    return r;
}

// The tail is appended as given, unsorted and without an overlap test, so it must start right
// after the last field and end at novaLargura.
Registro Registro::mais(const QString& novoNome, int novaLargura, const QList<Campo>& cauda) const {
    Registro r{novoNome, novaLargura, campos};
    r.campos.append(cauda);
    return r;
}

QStringList ConfereRegistro(const Registro& r) {
    QStringList problemas;
    auto problema = [&](const QString& texto) { problemas << r.nome + ": " + texto; };
    if (r.campos.isEmpty()) {
        problema(QStringLiteral("sem campos"));
        return problemas;
    }
    int esperado = 1;
    for (const Campo& c : r.campos) {
        if (c.ate < c.de) problema(posicoes(c) + QStringLiteral(" termina antes de começar"));
        if (c.de > esperado)
            problema(QStringLiteral("posições %1 a %2 sem campo").arg(esperado).arg(c.de - 1));
        else if (c.de < esperado)
            problema(posicoes(c) + QStringLiteral(" sobrepõe o campo anterior"));
        // The maximum keeps an overlap from moving the mark back: after 1-10 and 5-7 it stays at
        // 11, so a field at 11-20 draws no second message.
        esperado = std::max(esperado, c.ate + 1);

        const Montagem& m = c.montagem;
        if (m.origem == Montagem::Origem::Literal) {
            if (m.forma == Montagem::Forma::Exato && m.texto.size() != c.largura())
                problema(posicoes(c) + QStringLiteral(" constante '%1' de %2 caracteres")
                                           .arg(m.texto)
                                           .arg(m.texto.size()));
            else if (m.texto.size() > c.largura())
                problema(posicoes(c) + QStringLiteral(" constante '%1' não cabe").arg(m.texto));
        }
        if (m.origem == Montagem::Origem::Coluna && m.texto.isEmpty())
            problema(posicoes(c) + QStringLiteral(" sem nome de coluna"));
        if (m.origem == Montagem::Origem::Regra && !m.regra)
            problema(posicoes(c) + QStringLiteral(" sem regra"));
    }
    if (esperado - 1 != r.largura)
        problema(QStringLiteral("os campos vão até a posição %1, o registro tem %2")
                     .arg(esperado - 1)
                     .arg(r.largura));
    return problemas;
}

namespace {
// A static inside a function exists from its first use, so layout files can register in whatever
// order their own statics are initialised.
QList<LayoutRegistrado>& registrados() {
    static QList<LayoutRegistrado> lista;
    return lista;
}
}  // namespace

const QList<LayoutRegistrado>& LayoutsRegistrados() {
    return registrados();
}

namespace {

// How many digits of a column a field takes whole; 0 for a field that takes no number of it.
int digitosQueCabem(const Campo& c, const ColunaTitulo& coluna) {
    const Montagem& m = c.montagem;
    // A bank's own cut takes a longer number on purpose; a field of another kind is no
    // number's use.
    if (m.origem != Montagem::Origem::Coluna || m.corteDoBanco || !CampoNumerico(m) ||
        (coluna.tipo != TipoColunaTitulo::Digitos && coluna.tipo != TipoColunaTitulo::Centavos) ||
        m.texto.compare(QLatin1String(coluna.nome), Qt::CaseInsensitive) != 0)
        return 0;
    // The tightest limit wins: a field 20 wide that keeps the first 11 characters takes 11 digits.
    int cabe = c.largura();
    if (m.primeiros > 0) cabe = std::min(cabe, m.primeiros);
    if (m.ultimos > 0) cabe = std::min(cabe, m.ultimos);
    return cabe;
}

}  // namespace

// Starts from shared widths, the largest of the vocabulary's own and the numeric uses in all
// registered layouts. A column the chosen layout uses as a number then gets that layout's widest
// use instead. If the vocabulary says 10 and two layouts take 11 and 20 digits, the shared width
// is 20 and the first layout gets 11. An unknown leiaute returns the shared widths, with
// pelosCampos all false.
QList<ColunaTitulo> ColunasDoTituloNoUso(const QString& leiaute, QList<bool>* pelosCampos) {
    // Read once, when first asked: by then every layout file has registered its tables.
    static const QList<ColunaTitulo> todas = [] {
        QList<ColunaTitulo> l(std::begin(kColunasTitulo), std::end(kColunasTitulo));
        for (ColunaTitulo& col : l)
            for (const LayoutRegistrado& layout : registrados())
                for (const Registro* r : layout.registros)
                    for (const Campo& c : r->campos)
                        col.largura = std::max(col.largura, digitosQueCabem(c, col));
        return l;
    }();
    QList<ColunaTitulo> colunas = todas;
    if (pelosCampos) *pelosCampos = QList<bool>(colunas.size(), false);
    for (const LayoutRegistrado& layout : registrados()) {
        if (layout.nome != leiaute) continue;
        for (qsizetype i = 0; i < colunas.size(); ++i) {
            int propria = 0;
            for (const Registro* r : layout.registros)
                for (const Campo& c : r->campos)
                    propria = std::max(propria, digitosQueCabem(c, colunas[i]));
            if (propria == 0) continue;
            colunas[i].largura = propria;
            if (pelosCampos) (*pelosCampos)[i] = true;
        }
    }
    return colunas;
}

RegistraLayout::RegistraLayout(const QString& nome, int banco, const QString& nomeBanco,
                               const Gerador& gerador, QList<const Registro*> registros,
                               QStringList conjuntosDoBanco) {
    LeiauteCatalogado c;
    c.sentido = LeiauteCatalogado::Sentido::Remessa;
    c.nome = nome;
    c.exportacao = QString::fromLatin1(kPrefixoGerador.data(), kPrefixoGerador.size()) + nome;
    c.banco = banco;
    c.nomeBanco = nomeBanco;
    // Distinct widths in order of first appearance: records of 400, 400, 444 and 400 give 400 and
    // 444.
    for (const Registro* r : registros)
        if (!c.larguras.contains(r->largura)) c.larguras.append(r->largura);
    c.seletores = gerador.seletoresAceitos;
    CatalogaLeiaute(std::move(c));
    // The list keeps the addresses of the generator and the records, so both must live as long as
    // the program, as function statics do.
    registrados().append({nome, std::move(registros), banco, &gerador, std::move(conjuntosDoBanco)});
}

}  // namespace cobranca
