/*
 * Holds a query's rows in memory, lets them be navigated, filtered, sorted and edited, and writes
 * the changes to one table later. linhas_ has the stored rows, visiveis_ the indexes of those the
 * filter lets through, and cursor_ is a position in visiveis_, not in linhas_. edita or acrescenta
 * opens a change in buffer_ and posta stores it, marking the row; deleted rows move to excluidas_.
 * aplicaAtualizacoes sends these changes inside a transaction and marks the rows Original once it
 * is confirmed. Signals tell views what changed, while function hooks such as antesPostar can step
 * in.
 */
#include "frame/conjunto_dados.h"

#include <QSqlQuery>
#include <algorithm>
#include <optional>

#include "frame/consulta.h"
#include "frame/erro.h"
#include "frame/falha_banco.h"
#include "frame/global_library.h"

namespace cobranca {

// One Consulta for one SQL text, kept in comandos_ so that further rows with the same text only
// bind new values.
struct ConjuntoDados::Comando {
    explicit Comando(const QString& sql) : consulta(sql) {}
    Consulta consulta;
};

ConjuntoDados::ConjuntoDados(QObject* pai) : QObject(pai) {}

ConjuntoDados::~ConjuntoDados() = default;

// Holds back the Qt signals for this object's lifetime; hooks such as aposRolar still run.
// blockSignals returns the earlier setting, so a nested object finds true, restores it and emits
// nothing, and the outermost one sends a single round of signals at the end.
ConjuntoDados::Silencio::Silencio(ConjuntoDados& conjunto)
    : conjunto_(conjunto), antes_(conjunto.blockSignals(true)) {}

ConjuntoDados::Silencio::~Silencio() {
    conjunto_.blockSignals(antes_);
    if (antes_) return;
    Q_EMIT conjunto_.estruturaMudou();
    Q_EMIT conjunto_.estadoMudou();
    Q_EMIT conjunto_.cursorMudou(conjunto_.cursor_);
}

// Both caches go together because insercoes_ holds plain pointers to commands that comandos_ owns.
// An open dataset keeps its rows until it is closed and opened again.
void ConjuntoDados::defineSql(const QString& sql) {
    if (sql_ != sql) {
        comandos_.clear();
        insercoes_.clear();
    }
    sql_ = sql;
    emMemoria_ = false;
}

void ConjuntoDados::defineParametro(const QString& nome, const QVariant& valor) {
    parametros_.insert(nome.startsWith(':') ? nome.mid(1) : nome, valor);
}

QVariant ConjuntoDados::parametro(const QString& nome) const {
    return parametros_.value(nome.startsWith(':') ? nome.mid(1) : nome);
}

// Switches to a dataset without a query: abre then gives an open, empty set with these fields, to
// be filled through acrescenta. Closing first discards rows built for the old fields.
void ConjuntoDados::defineCampos(const QStringList& campos) {
    fecha();
    campos_.clear();
    indices_.clear();
    for (const QString& c : campos) campos_.push_back(Campo{c, c});
    emMemoria_ = true;
}

void ConjuntoDados::abre() {
    if (ativo()) return;
    linhas_.clear();
    excluidas_.clear();
    if (!emMemoria_) {
        std::optional<Consulta> consulta;
        if (conexao_.isValid())
            consulta.emplace(conexao_, sql_);
        else
            consulta.emplace(sql_);
        Consulta& q = *consulta;
        for (auto it = parametros_.cbegin(); it != parametros_.cend(); ++it)
            if (sql_.contains(":" + it.key())) q.bind(it.key(), it.value());
        q.executa();
        QVector<Campo> novos;
        const QSqlRecord estrutura = q.registro();
        for (int i = 0; i < estrutura.count(); ++i) {
            // Field names as the host writes them, whatever case the backend answers in.
            const QString nome = estrutura.fieldName(i).toUpper();
            // Looked up in the old campos_, so flags and required marks set before opening
            // survive, matched by name and not by position. The index cache is cleared once the
            // new list stands.
            const int anterior = indiceCampo(nome);
            novos.push_back(anterior >= 0 ? campos_[anterior] : Campo{nome, nome});
            novos.back().nome = nome;
            novos.back().nomeBanco = estrutura.fieldName(i);
        }
        campos_ = novos;
        indices_.clear();
        while (q.proxima()) {
            Linha l;
            l.valores.reserve(campos_.size());
            for (int i = 0; i < campos_.size(); ++i) l.valores.push_back(q.valor(i));
            // This copy later tells a changed field from an untouched one and finds the row by its
            // old key.
            l.originais = l.valores;
            linhas_.push_back(std::move(l));
        }
    }
    estado_ = Estado::Navegando;
    refazVisiveis();
    cursor_ = visiveis_.empty() ? -1 : 0;
    fim_ = visiveis_.empty();
    Q_EMIT estruturaMudou();
    if (aposAbrir) aposAbrir(*this);
    emiteCursor();
}

// Drops an open edit and unsaved changes without asking; parameters, fields, filter and sort order
// stay for the next abre.
void ConjuntoDados::fecha() {
    if (!ativo()) return;
    estado_ = Estado::Inativo;
    descartaLinhas();
}

void ConjuntoDados::descartaLinhas() {
    linhas_.clear();
    excluidas_.clear();
    visiveis_.clear();
    cursor_ = -1;
    fim_ = true;
    Q_EMIT estruturaMudou();
}

// Unlike fecha, leaves the dataset open. The removed rows are not logged as deletions, so a later
// apply does not delete them from the table.
void ConjuntoDados::esvazia() {
    if (!ativo()) return;
    estado_ = Estado::Navegando;
    descartaLinhas();
    emiteCursor();
}

void ConjuntoDados::atualiza() {
    fecha();
    abre();
}

QStringList ConjuntoDados::nomesCampos() const {
    QStringList nomes;
    for (const auto& c : campos_) nomes << c.nome;
    return nomes;
}

// Ignores case. Hits and misses (-1) are both cached under the spelling asked for, so code that
// replaces campos_ must clear indices_.
int ConjuntoDados::indiceCampo(const QString& nome) const {
    if (const auto it = indices_.constFind(nome); it != indices_.constEnd()) return *it;
    int achado = -1;
    for (int i = 0; i < campos_.size() && achado < 0; ++i)
        if (campos_[i].nome.compare(nome, Qt::CaseInsensitive) == 0) achado = i;
    indices_.insert(nome, achado);
    return achado;
}

int ConjuntoDados::flags(const QString& campo) const {
    const int i = indiceCampo(campo);
    return i < 0 ? 0 : campos_[i].flags;
}

void ConjuntoDados::defineFlags(const QString& campo, int novas) {
    const int i = indiceCampo(campo);
    if (i < 0) throw Erro(QString("Campo '%1' não encontrado.").arg(campo));
    campos_[i].flags = novas;
}

void ConjuntoDados::defineObrigatorio(const QString& campo, bool obrigatorio) {
    const int i = indiceCampo(campo);
    if (i < 0) throw Erro(QString("Campo '%1' não encontrado.").arg(campo));
    campos_[i].obrigatorio = obrigatorio;
}

bool ConjuntoDados::obrigatorio(const QString& campo) const {
    const int i = indiceCampo(campo);
    return i >= 0 && campos_[i].obrigatorio;
}

// Navigation ---------------------------------------------------------------------------------

int ConjuntoDados::linhaAtual() const {
    return cursor_ >= 0 && cursor_ < quantidade() ? visiveis_[cursor_] : -1;
}

void ConjuntoDados::exigeNavegando(const char* operacao) const {
    if (!ativo()) throw Erro(QString("Operação '%1' com o conjunto de dados fechado.").arg(operacao));
}

void ConjuntoDados::emiteCursor() {
    Q_EMIT cursorMudou(cursor_);
    if (aposRolar) aposRolar(*this);
}

// An open edit is posted first, so a move can fail with posta's error. posicao is clamped: with 10
// visible rows, -3 goes to 0 and 50 goes to 9.
void ConjuntoDados::vaiPara(int posicao) {
    exigeNavegando("vaiPara");
    if (estado_ != Estado::Navegando) posta();
    if (visiveis_.empty()) {
        cursor_ = -1;
        fim_ = true;
    } else {
        cursor_ = std::clamp(posicao, 0, quantidade() - 1);
        fim_ = false;
    }
    emiteCursor();
}

void ConjuntoDados::primeiro() { vaiPara(0); }
void ConjuntoDados::ultimo() { vaiPara(quantidade() - 1); }

// On the last row it raises fim_ and leaves the cursor there, without a cursor signal; fim_ is
// what ends a loop that walks the rows.
void ConjuntoDados::proximo() {
    exigeNavegando("proximo");
    if (estado_ != Estado::Navegando) posta();
    if (cursor_ + 1 >= quantidade()) {
        fim_ = true;
        return;
    }
    ++cursor_;
    emiteCursor();
}

void ConjuntoDados::anterior() {
    exigeNavegando("anterior");
    if (cursor_ > 0) vaiPara(cursor_ - 1);
}

// Editing ------------------------------------------------------------------------------------

void ConjuntoDados::acrescenta() {
    exigeNavegando("acrescenta");
    if (estado_ != Estado::Navegando) posta();
    // The new row lives in buffer_ alone until posta, so cancela has no stored row to remove. The
    // state changes before aposInserir runs, so the hook can fill in defaults with defineValor.
    buffer_ = Linha{};
    for (int i = 0; i < campos_.size(); ++i) buffer_.valores.push_back(QVariant());
    buffer_.situacao = Situacao::Inserida;
    linhaEditada_ = -1;
    estado_ = Estado::Inserindo;
    Q_EMIT estadoMudou();
    if (aposInserir) aposInserir(*this);
}

void ConjuntoDados::insere() {
    exigeNavegando("insere");
    const int antes = linhaAtual();
    acrescenta();
    linhaEditada_ = antes;  // insert position in linhas_, -1 = end
}

// Works on a copy, so the stored row changes only in posta. A call during an edit or an insertion
// does nothing.
void ConjuntoDados::edita() {
    exigeNavegando("edita");
    if (estado_ != Estado::Navegando) return;
    const int l = linhaAtual();
    if (l < 0) throw Erro("Não há registro para alterar.");
    buffer_ = linhas_[l];
    linhaEditada_ = l;
    estado_ = Estado::Editando;
    Q_EMIT estadoMudou();
}

// antesPostar runs before the required fields are checked, so it can still fill them. If the hook
// or the check throws, the edit stays open with its values.
void ConjuntoDados::posta() {
    if (estado_ == Estado::Navegando || estado_ == Estado::Inativo) return;
    if (antesPostar) antesPostar(*this);
    for (int i = 0; i < campos_.size(); ++i)
        if (campos_[i].obrigatorio && buffer_.valores[i].isNull())
            throw Erro(QString("O campo '%1' precisa ter um valor.").arg(campos_[i].nome));
    int linha;
    if (estado_ == Estado::Inserindo) {
        if (linhaEditada_ >= 0) {
            linhas_.insert(linhas_.begin() + linhaEditada_, std::move(buffer_));
            linha = linhaEditada_;
        } else {
            linhas_.push_back(std::move(buffer_));
            linha = static_cast<int>(linhas_.size()) - 1;
        }
    } else {
        linha = linhaEditada_;
        Linha& destino = linhas_[linha];
        // Only the values are taken over: originais stays as loaded, and a row not yet in the
        // table stays Inserida, so it is still sent as an INSERT after later edits.
        destino.valores = std::move(buffer_.valores);
        if (destino.situacao == Situacao::Original) destino.situacao = Situacao::Modificada;
    }
    const bool inserida = estado_ == Estado::Inserindo;
    estado_ = Estado::Navegando;
    buffer_ = Linha{};
    linhaEditada_ = -1;
    Q_EMIT estadoMudou();
    if (inserida) {
        // Appending (every importer line) keeps the visible list as it is: no rebuild.
        const bool noFim = linha == static_cast<int>(linhas_.size()) - 1;
        if (!noFim) refazVisiveis();
        else if (passaFiltro(linha)) visiveis_.push_back(linha);
        auto it = visiveis_.end();
        if (!noFim) it = std::find(visiveis_.begin(), visiveis_.end(), linha);
        else if (!visiveis_.empty() && visiveis_.back() == linha) it = visiveis_.end() - 1;
        // A new row that the filter hides is not in visiveis_; the cursor then keeps its place,
        // limited to the list. An appended row stands last even under a sort order, until
        // visiveis_ is next rebuilt.
        cursor_ = it == visiveis_.end() ? std::min(cursor_, quantidade() - 1)
                                        : static_cast<int>(it - visiveis_.begin());
        fim_ = visiveis_.empty();
        Q_EMIT estruturaMudou();
    } else {
        // An edited row keeps its place, even if it no longer passes the filter or fits the sort
        // order, until the list is rebuilt.
        Q_EMIT linhaMudou(cursor_);
    }
    if (aposPostar) aposPostar(*this);
}

void ConjuntoDados::cancela() {
    if (estado_ != Estado::Inserindo && estado_ != Estado::Editando) return;
    estado_ = Estado::Navegando;
    buffer_ = Linha{};
    linhaEditada_ = -1;
    Q_EMIT estadoMudou();
}

// During an insertion this just cancels it, since the row was not stored yet. antesExcluir runs
// before the row is removed and can stop the deletion by throwing.
void ConjuntoDados::exclui() {
    exigeNavegando("exclui");
    if (estado_ == Estado::Inserindo) {
        cancela();
        return;
    }
    cancela();
    const int l = linhaAtual();
    if (l < 0) throw Erro("Não há registro para excluir.");
    if (antesExcluir) antesExcluir(*this);
    // A row that was never sent to the table needs no DELETE. The others keep their originais,
    // from which the key of the DELETE is taken.
    if (linhas_[l].situacao != Situacao::Inserida) excluidas_.push_back(linhas_[l]);
    linhas_.erase(linhas_.begin() + l);
    refazVisiveis();
    // The next row moves up under the cursor. Deleting the last one steps back, and an emptied
    // list gives 0 - 1 = -1, the mark for no row.
    if (cursor_ >= quantidade()) cursor_ = quantidade() - 1;
    fim_ = visiveis_.empty();
    Q_EMIT estruturaMudou();
    if (aposExcluir) aposExcluir(*this);
    emiteCursor();
}

QVariant ConjuntoDados::valor(const QString& campo) const {
    const int i = indiceCampo(campo);
    if (i < 0) throw Erro(QString("Campo '%1' não encontrado.").arg(campo));
    return valor(i);
}

// Reads the buffer during an edit or insertion, so hooks see values not yet posted; with no
// current row the result is null. campo is not checked here and must be a valid index.
QVariant ConjuntoDados::valor(int campo) const {
    if (estado_ == Estado::Inserindo || estado_ == Estado::Editando) return buffer_.valores[campo];
    const int l = linhaAtual();
    return l < 0 ? QVariant() : linhas_[l].valores[campo];
}

void ConjuntoDados::defineValor(const QString& campo, const QVariant& v) {
    const int i = indiceCampo(campo);
    if (i < 0) throw Erro(QString("Campo '%1' não encontrado.").arg(campo));
    defineValor(i, v);
}

void ConjuntoDados::defineValor(int campo, const QVariant& v) {
    if (estado_ != Estado::Inserindo && estado_ != Estado::Editando)
        throw Erro(QString("O conjunto de dados não está em edição (campo '%1').")
                       .arg(campos_[campo].nome));
    buffer_.valores[campo] = v;
    Q_EMIT valorMudou(campo);
}

// While editing, the cursor's position shows the buffer. A row being inserted has no position yet
// and is not returned here.
QVariant ConjuntoDados::valorEm(int posicao, int campo) const {
    if (posicao == cursor_ && (estado_ == Estado::Editando)) return buffer_.valores[campo];
    if (posicao < 0 || posicao >= quantidade()) return QVariant();
    return linhas_[visiveis_[posicao]].valores[campo];
}

// A complete edit for one value, so posta's hooks run on each call. If the row is already being
// edited, its other open values are posted too.
void ConjuntoDados::defineValorEm(int posicao, int campo, const QVariant& v) {
    if (posicao != cursor_) vaiPara(posicao);
    edita();
    defineValor(campo, v);
    posta();
}

// linha counts in linhas_, as does the number a filter receives; it is not a visible position.
QVariant ConjuntoDados::valorLinha(int linha, int campo) const { return linhas_[linha].valores[campo]; }

QVariantList ConjuntoDados::valoresAtuais(int posicao) const {
    if (posicao < 0 || posicao >= quantidade()) return {};
    return linhas_[visiveis_[posicao]].valores;
}

// Filter -------------------------------------------------------------------------------------

void ConjuntoDados::defineFiltro(std::function<bool(const ConjuntoDados&, int)> filtro) {
    filtro_ = std::move(filtro);
    reaplicaFiltro();
}

// The cursor returns to the first visible row, unlike ordena, which stays on the current one.
void ConjuntoDados::reaplicaFiltro() {
    if (!ativo()) return;
    if (estado_ != Estado::Navegando) posta();
    refazVisiveis();
    cursor_ = visiveis_.empty() ? -1 : 0;
    fim_ = visiveis_.empty();
    Q_EMIT estruturaMudou();
    emiteCursor();
}

bool ConjuntoDados::passaFiltro(int linha) const { return !filtro_ || filtro_(*this, linha); }

void ConjuntoDados::refazVisiveis() {
    visiveis_.clear();
    visiveis_.reserve(linhas_.size());
    for (int i = 0; i < static_cast<int>(linhas_.size()); ++i)
        if (passaFiltro(i)) visiveis_.push_back(i);
    // The sort field can outlast the query it was chosen for; an index out of range means no
    // sorting, and the rows keep the order of linhas_.
    if (ordemCampo_ < 0 || ordemCampo_ >= campos_.size()) return;
    const int c = ordemCampo_;
    // The sort is stable and descending order tests r > 0 instead of reversing the list, so equal
    // values keep their stored order both ways. A null against a value gives 0 - 1 = -1: nulls
    // lead when ascending and trail when descending.
    std::stable_sort(visiveis_.begin(), visiveis_.end(), [&](int a, int b) {
        const QVariant& va = linhas_[a].valores[c];
        const QVariant& vb = linhas_[b].valores[c];
        int r;
        if (va.isNull() || vb.isNull())
            r = int(!va.isNull()) - int(!vb.isNull());  // empty values first
        else if (va.typeId() == QMetaType::QString || vb.typeId() == QMetaType::QString)
            r = QString::localeAwareCompare(va.toString(), vb.toString());
        else {
            const auto o = QVariant::compare(va, vb);
            r = o == QPartialOrdering::Less ? -1 : o == QPartialOrdering::Greater ? 1 : 0;
        }
        return ordemCrescente_ ? r < 0 : r > 0;
    });
}

void ConjuntoDados::ordena(int campo, bool crescente) {
    ordemCampo_ = campo;
    ordemCrescente_ = crescente;
    if (!ativo()) return;
    if (estado_ != Estado::Navegando) posta();
    const int atual = linhaAtual();
    refazVisiveis();
    const auto it = std::find(visiveis_.begin(), visiveis_.end(), atual);
    cursor_ = it == visiveis_.end() ? (visiveis_.empty() ? -1 : 0)
                                    : static_cast<int>(it - visiveis_.begin());
    Q_EMIT estruturaMudou();
    emiteCursor();
}

// Change log ---------------------------------------------------------------------------------

int ConjuntoDados::alteracoesPendentes() const {
    int n = static_cast<int>(excluidas_.size());
    for (const auto& l : linhas_)
        if (l.situacao != Situacao::Original) ++n;
    return n;
}

// Accepts the changes without writing them. originais must follow valores, or a later apply would
// compare with, and search by, outdated values.
void ConjuntoDados::mesclaAlteracoes() {
    excluidas_.clear();
    for (auto& l : linhas_) {
        l.situacao = Situacao::Original;
        l.originais = l.valores;
    }
}

// Inserted rows vanish, and deleted rows return at the end of linhas_, not where they stood.
void ConjuntoDados::cancelaAtualizacoes() {
    cancela();
    std::vector<Linha> restauradas;
    for (auto& l : linhas_) {
        if (l.situacao == Situacao::Inserida) continue;
        l.valores = l.originais;
        l.situacao = Situacao::Original;
        restauradas.push_back(std::move(l));
    }
    for (auto& l : excluidas_) {
        l.valores = l.originais;
        l.situacao = Situacao::Original;
        restauradas.push_back(std::move(l));
    }
    excluidas_.clear();
    linhas_ = std::move(restauradas);
    refazVisiveis();
    cursor_ = visiveis_.empty() ? -1 : std::clamp(cursor_, 0, quantidade() - 1);
    fim_ = visiveis_.empty();
    Q_EMIT estruturaMudou();
}

// Writes one change and throws if that fails. For a row whose NOME and VALOR changed, with ID as
// key, the text is UPDATE, the table, then SET NOME = :v0, VALOR = :v1 WHERE ID = :k0.
void ConjuntoDados::aplicaLinha(const Linha& linha, TipoAtualizacao tipo) {
    if (tabela_.isEmpty()) throw ErroBanco("Tabela de atualização não definida.");
    if (tipo == TipoAtualizacao::Insercao) {
        insereLinhas({&linha});
        return;
    }
    QStringList colunas, onde;
    QVariantList valores, chaves;
    for (int i = 0; i < campos_.size(); ++i) {
        const Campo& c = campos_[i];
        // The key comes from originais, so a row whose key field was changed is still found under
        // its old value.
        if (c.flags & pfInKey) {
            onde << c.nome;
            chaves << linha.originais[i];
        }
        // Only what changed is written: another user's change to other fields survives.
        if (tipo == TipoAtualizacao::Modificacao && (c.flags & pfInUpdate) &&
            linha.valores[i] != linha.originais[i]) {
            colunas << c.nome;
            valores << linha.valores[i];
        }
    }
    if (onde.isEmpty())
        throw ErroBanco(QString("Nenhuma chave definida para atualizar %1.").arg(tabela_));
    // A row that differs from its originals in no field marked pfInUpdate counts as applied
    // without a statement.
    if (tipo == TipoAtualizacao::Modificacao && colunas.isEmpty()) return;

    QString sql;
    QStringList marcadores;
    switch (tipo) {
        case TipoAtualizacao::Insercao:
            for (int i = 0; i < colunas.size(); ++i) marcadores << QString(":v%1").arg(i);
            sql = "INSERT INTO " + tabela_ + " (" + colunas.join(", ") + ") VALUES (" +
                  marcadores.join(", ") + ")";
            break;
        case TipoAtualizacao::Modificacao:
            for (int i = 0; i < colunas.size(); ++i) marcadores << QString("%1 = :v%2").arg(colunas[i]).arg(i);
            sql = "UPDATE " + tabela_ + " SET " + marcadores.join(", ");
            break;
        case TipoAtualizacao::Exclusao: sql = "DELETE FROM " + tabela_; break;
    }
    if (tipo != TipoAtualizacao::Insercao) {
        QStringList condicoes;
        for (int i = 0; i < onde.size(); ++i) condicoes << QString("%1 = :k%2").arg(onde[i]).arg(i);
        sql += " WHERE " + condicoes.join(" AND ");
    }
    auto& comando = comandos_[sql];
    if (!comando) comando = std::make_unique<Comando>(sql);
    Consulta& q = comando->consulta;
    for (int i = 0; i < valores.size(); ++i) q.bind(QString("v%1").arg(i), valores[i]);
    for (int i = 0; i < chaves.size(); ++i) q.bind(QString("k%1").arg(i), chaves[i]);
    q.executa();
    // Zero rows means the old key is no longer there; more than one means the key fields do not
    // identify a single row. Both count as a failure.
    if (tipo != TipoAtualizacao::Insercao && q.linhasAfetadas() != 1)
        throw ErroBanco("Registro não encontrado ou alterado por outro usuário.");
}

// The command for this count is reused while fields and table are the same, as flags or tabela_
// may change between applies. Two rows of three fields give (:v0, :v1, :v2), (:v3, :v4, :v5).
ConjuntoDados::Insercao& ConjuntoDados::comandoInsercao(int linhas) {
    // Every inserted row writes the same columns: one statement per count of rows.
    std::vector<int> campos;
    for (int i = 0; i < campos_.size(); ++i)
        if (campos_[i].flags & pfInUpdate) campos.push_back(i);
    Insercao& insercao = insercoes_[linhas];
    if (insercao.comando && insercao.campos == campos && insercao.tabela == tabela_)
        return insercao;
    QStringList colunas;
    for (int c : campos) colunas << campos_[c].nome;
    insercao.marcadores.clear();
    QStringList tuplas;
    for (int l = 0; l < linhas; ++l) {
        QStringList tupla;
        for (size_t c = 0; c < campos.size(); ++c) {
            insercao.marcadores << QString(":v%1").arg(insercao.marcadores.size());
            tupla << insercao.marcadores.back();
        }
        tuplas << "(" + tupla.join(", ") + ")";
    }
    const QString sql =
        "INSERT INTO " + tabela_ + " (" + colunas.join(", ") + ") VALUES " + tuplas.join(", ");
    auto& comando = comandos_[sql];
    if (!comando) comando = std::make_unique<Comando>(sql);
    insercao.comando = comando.get();
    insercao.campos = std::move(campos);
    insercao.tabela = tabela_;
    return insercao;
}

// Binds row by row, in the order the markers were numbered. All rows go in one statement, so an
// error does not tell which row caused it. linhas must not be empty.
void ConjuntoDados::insereLinhas(const std::vector<const Linha*>& linhas) {
    if (tabela_.isEmpty()) throw ErroBanco("Tabela de atualização não definida.");
    Insercao& insercao = comandoInsercao(static_cast<int>(linhas.size()));
    Consulta& q = insercao.comando->consulta;
    qsizetype m = 0;
    for (const Linha* l : linhas)
        for (int c : insercao.campos) q.bind(insercao.marcadores[m++], l->valores[c]);
    q.executa();
}

// Reads the row as the table has it now, by its old key. Fields not read keep their value from
// originais, so achou, not the result, tells whether the row was found; a failed read counts as
// not found.
QVariantList ConjuntoDados::leServidor(const Linha& linha, bool* achou) {
    *achou = false;
    QVariantList servidor = linha.originais;
    QStringList colunas, onde;
    QVector<int> indices;
    QVariantList chaves;
    for (int i = 0; i < campos_.size(); ++i) {
        const Campo& c = campos_[i];
        if (!(c.flags & (pfInUpdate | pfInWhere | pfInKey))) continue;
        colunas << c.nome;
        indices << i;
        if (c.flags & pfInKey) {
            onde << QString("%1 = :k%2").arg(c.nome).arg(chaves.size());
            chaves << linha.originais.value(i);
        }
    }
    if (onde.isEmpty() || tabela_.isEmpty()) return servidor;
    const bool postgres = dialeto().tipo() == Dialeto::Tipo::PostgreSQL;
    QSqlQuery ponto(conexao());
    // A failing read must not poison the apply's transaction on PostgreSQL.
    if (postgres) ponto.exec("SAVEPOINT conjunto_leitura");
    try {
        Consulta q("SELECT " + colunas.join(", ") + " FROM " + tabela_ + " WHERE " +
                   onde.join(" AND "));
        for (int i = 0; i < chaves.size(); ++i) q.bind(QString("k%1").arg(i), chaves[i]);
        if (q.proxima()) {
            *achou = true;
            for (int j = 0; j < indices.size(); ++j) servidor[indices[j]] = q.valor(j);
        }
        if (postgres) ponto.exec("RELEASE SAVEPOINT conjunto_leitura");
    } catch (const Erro&) {
        if (postgres) ponto.exec("ROLLBACK TO SAVEPOINT conjunto_leitura");
        *achou = false;
    }
    return servidor;
}

// For an insertion all fields count as assigned, for a deletion none, and for a change those that
// differ from the originals. servidorAtribuido marks what changed in the table since loading:
// original 100 and server 120 give true. A row not found leaves them false.
FalhaAplicacao ConjuntoDados::descreveFalha(const Linha& linha, TipoAtualizacao tipo,
                                            const QString& erro) {
    FalhaAplicacao f;
    f.tipo = tipo;
    f.erro = erro;
    const int n = campos_.size();
    for (int i = 0; i < n; ++i) {
        f.novos << linha.valores.value(i);
        f.originais << linha.originais.value(i);
        f.novoAtribuido << (tipo == TipoAtualizacao::Insercao ||
                            (tipo == TipoAtualizacao::Modificacao &&
                             linha.valores.value(i) != linha.originais.value(i)));
    }
    bool achou = false;
    f.servidor = tipo == TipoAtualizacao::Insercao ? f.originais : leServidor(linha, &achou);
    for (int i = 0; i < n; ++i)
        f.servidorAtribuido << (achou && f.servidor.value(i) != linha.originais.value(i));
    return f;
}

// Takes effect while erroReconciliacao runs, when falha_ is set; otherwise, or with an index out
// of range, it does nothing. The value reaches the row if the hook answers Corrigir.
void ConjuntoDados::corrigeFalha(int campo, const QVariant& valor) {
    if (!falha_ || campo < 0 || campo >= falha_->novos.size()) return;
    falha_->novos[campo] = valor;
    falha_->novoAtribuido[campo] = true;
}

// Sends deletions first, then the other rows in the order of linhas_, and returns the number of
// failures. A negative maxErros sets no limit; with 0, one failure undoes the apply. The limit is
// tested at the end, so the hook also gets the failures of later rows.
int ConjuntoDados::aplicaAtualizacoes(int maxErros) {
    if (estado_ == Estado::Inserindo || estado_ == Estado::Editando) posta();
    if (alteracoesPendentes() == 0) return 0;
    auto* sessao = TGlobal_Library::instancia();
    const bool postgres = dialeto().tipo() == Dialeto::Tipo::PostgreSQL;
    Transacao transacao;
    QSqlQuery ponto(conexao());
    int erros = 0;
    bool abortado = false;
    std::vector<size_t> excluidasAplicadas;
    std::vector<int> linhasAplicadas;
    std::vector<Decisao> decisoes;

    // Each row in its own savepoint: a failing row must not poison the rest on PostgreSQL.
    auto tenta = [&](Linha& l, TipoAtualizacao tipo, int posicaoVisivel, bool excluida,
                     size_t indice) -> bool {
        if (postgres) ponto.exec("SAVEPOINT conjunto_linha");
        try {
            aplicaLinha(l, tipo);
            if (postgres) ponto.exec("RELEASE SAVEPOINT conjunto_linha");
            return true;
        } catch (const Erro& e) {
            // Not the row's: the whole apply goes, and the caller learns why.
            if (falhaDaTransacao(e)) throw;
            if (postgres) ponto.exec("ROLLBACK TO SAVEPOINT conjunto_linha");
            ++erros;
            ultimoErro_ = e.mensagem();
            AcaoReconciliacao acao = AcaoReconciliacao::Pular;
            if (erroReconciliacao) {
                // The hook finds the failing row as the current one. A deleted row, or one hidden
                // by the filter, has no position and leaves the cursor alone.
                if (posicaoVisivel >= 0) cursor_ = posicaoVisivel;
                FalhaAplicacao f = descreveFalha(l, tipo, e.mensagem());
                // falha_ points at a local, so it must be cleared on both ways out, also when the
                // hook throws.
                falha_ = &f;
                try {
                    acao = erroReconciliacao(*this, e.mensagem(), tipo);
                } catch (...) {
                    falha_ = nullptr;
                    throw;
                }
                falha_ = nullptr;
                // The row takes the corrected values but is not sent again here: it stays pending
                // for the next apply.
                if (acao == AcaoReconciliacao::Corrigir && tipo != TipoAtualizacao::Exclusao)
                    for (int i = 0; i < f.novos.size() && i < l.valores.size(); ++i)
                        if (f.novoAtribuido[i]) l.valores[i] = f.novos[i];
                if (acao == AcaoReconciliacao::Cancelar || acao == AcaoReconciliacao::Atualizar) {
                    bool achou = false;
                    QVariantList servidor;
                    if (acao == AcaoReconciliacao::Atualizar && tipo != TipoAtualizacao::Insercao)
                        servidor = leServidor(l, &achou);
                    // Noted, not carried out: removing rows now would shift the indexes the loops
                    // still use.
                    decisoes.push_back({excluida, indice, acao, servidor, achou});
                }
            }
            if (acao == AcaoReconciliacao::Abortar) abortado = true;
            // Mesclar counts as applied although nothing was written: the row becomes Original, or
            // the deletion leaves the log.
            return acao == AcaoReconciliacao::Mesclar;
        }
    };

    for (size_t i = 0; i < excluidas_.size() && !abortado; ++i)
        if (tenta(excluidas_[i], TipoAtualizacao::Exclusao, -1, true, i))
            excluidasAplicadas.push_back(i);
    std::vector<int> posicaoVisivel(linhas_.size(), -1);
    for (int p = 0; p < quantidade(); ++p) posicaoVisivel[visiveis_[p]] = p;
    // New rows go in blocks, one statement each (in a savepoint of its own on PostgreSQL);
    // a block that fails goes again row by row, so that each failing row is told apart.
    int porBloco = 1;
    for (const Campo& c : campos_)
        if (c.flags & pfInUpdate) ++porBloco;
    // Keeps a block below 30000 bound values and at 100 rows or fewer. 20 written fields give
    // 30000 / 21 = 1428, cut to 100; 400 fields give 30000 / 401 = 74 rows, or 29600 values.
    porBloco = std::clamp(30000 / porBloco, 1, 100);
    auto emBloco = [&](const std::vector<int>& bloco) {
        std::vector<const Linha*> linhas;
        for (int i : bloco) linhas.push_back(&linhas_[i]);
        if (postgres) ponto.exec("SAVEPOINT conjunto_bloco");
        try {
            insereLinhas(linhas);
        } catch (const Erro& e) {
            if (falhaDaTransacao(e)) throw;
            if (postgres) ponto.exec("ROLLBACK TO SAVEPOINT conjunto_bloco");
            return false;
        }
        if (postgres) ponto.exec("RELEASE SAVEPOINT conjunto_bloco");
        return true;
    };
    const int total = static_cast<int>(linhas_.size());
    for (int i = 0; i < total && !abortado;) {
        std::vector<int> bloco;
        int fim = i;
        // Gathers new rows up to the next changed one, so rows are sent in their stored order;
        // unchanged rows are passed over. For new, new, changed, new, rows 0 and 1 go as a block,
        // then 2 alone, then 3 alone.
        while (fim < total && linhas_[fim].situacao != Situacao::Modificada &&
               static_cast<int>(bloco.size()) < porBloco) {
            if (linhas_[fim].situacao == Situacao::Inserida) bloco.push_back(fim);
            ++fim;
        }
        if (bloco.size() > 1 && emBloco(bloco)) {
            linhasAplicadas.insert(linhasAplicadas.end(), bloco.begin(), bloco.end());
            i = fim;
            continue;
        }
        // A changed row at i leaves fim equal to i; without this step the outer loop would stay
        // there.
        if (bloco.empty()) fim = std::max(fim, i + 1);
        for (; i < fim && !abortado; ++i) {
            Linha& l = linhas_[i];
            if (l.situacao == Situacao::Original) continue;
            const int posicao = posicaoVisivel[i];
            const auto tipo = l.situacao == Situacao::Inserida ? TipoAtualizacao::Insercao
                                                               : TipoAtualizacao::Modificacao;
            if (tenta(l, tipo, posicao, false, static_cast<size_t>(i)))
                linhasAplicadas.push_back(i);
        }
    }

    if (abortado || (maxErros >= 0 && erros > maxErros)) {
        // Nothing of this apply stays: the log is kept as it was, for another try.
        if (transacao.propria()) sessao->desfazTransacao();
        // Past the limit, the Cancelar and Atualizar decisions still hold, as they concern rows in
        // memory; their indexes are still right because no deletion has left the log. After an
        // abort they are dropped.
        if (!abortado) resolveDecisoes(decisoes);
        return erros;
    }
    // Rows are marked Original after the commit; if it throws, the log still has them.
    transacao.confirma();
    for (int i : linhasAplicadas) {
        linhas_[i].situacao = Situacao::Original;
        linhas_[i].originais = linhas_[i].valores;
    }
    // Applied deletions leave the log; resolved ones are taken out by resolveDecisoes.
    for (auto& d : decisoes)
        if (d.excluida)
            d.indice -= std::count_if(excluidasAplicadas.begin(), excluidasAplicadas.end(),
                                      [&](size_t a) { return a < d.indice; });
    // With deletions 0 and 2 applied, a decision on index 3 has just become one on index 1.
    // Erasing from the back keeps the smaller indexes valid.
    for (auto it = excluidasAplicadas.rbegin(); it != excluidasAplicadas.rend(); ++it)
        excluidas_.erase(excluidas_.begin() + static_cast<long>(*it));
    resolveDecisoes(decisoes);
    return erros;
}

// Carries out Cancelar (back to originais) and Atualizar (take the table's values); a row that
// remains ends as Original. A new row is dropped, and so is one that Atualizar did not find in the
// table.
void ConjuntoDados::resolveDecisoes(std::vector<Decisao>& decisoes) {
    if (decisoes.empty()) return;
    std::vector<int> removidas;
    std::vector<size_t> excluidasResolvidas;
    std::vector<Linha> restauradas;
    for (const Decisao& d : decisoes) {
        const bool relida = d.acao == AcaoReconciliacao::Atualizar;
        Linha* l;
        if (d.excluida) {
            excluidasResolvidas.push_back(d.indice);
            if (relida && !d.achou) continue;  // gone on the server as well
            restauradas.push_back(excluidas_[d.indice]);
            l = &restauradas.back();
        } else {
            l = &linhas_[d.indice];
            if (l->situacao == Situacao::Inserida || (relida && !d.achou)) {
                removidas.push_back(static_cast<int>(d.indice));
                continue;
            }
        }
        l->valores = relida ? d.servidor : l->originais;
        l->originais = l->valores;
        l->situacao = Situacao::Original;
    }
    // Highest index first, so an erase does not shift those still to come. Restored rows are
    // appended to linhas_ after the removals, for the same reason.
    std::sort(excluidasResolvidas.rbegin(), excluidasResolvidas.rend());
    for (size_t i : excluidasResolvidas)
        excluidas_.erase(excluidas_.begin() + static_cast<long>(i));
    std::sort(removidas.rbegin(), removidas.rend());
    for (int i : removidas) linhas_.erase(linhas_.begin() + i);
    for (auto& l : restauradas) linhas_.push_back(std::move(l));
    refazVisiveis();
    cursor_ = visiveis_.empty() ? -1 : std::clamp(cursor_, 0, quantidade() - 1);
    fim_ = visiveis_.empty();
    Q_EMIT estruturaMudou();
    emiteCursor();
}

}  // namespace cobranca
