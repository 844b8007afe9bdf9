#include "retorno/leiaute_retorno.h"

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
    if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9007199254740992.0)
        return QVariant(static_cast<qint64>(d));
    return v;
}

std::vector<const LeiauteRetorno*>& registrados() {
    static std::vector<const LeiauteRetorno*> lista;
    return lista;
}

}  // namespace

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

bool TipoRegistro::reconhece(QStringView linha) const {
    return std::all_of(marcas.begin(), marcas.end(), [&](const Marca& m) {
        return posicoes(linha, m.de, m.ate) == QLatin1String(m.texto);
    });
}

int TipoRegistro::ultimaPosicao() const {
    return cobranca::ultimaPosicao(campos);
}

QString LeiauteRetorno::exportacao() const {
    if (!exportacaoPropria.isEmpty()) return exportacaoPropria;
    return QString::fromLatin1(kPrefixoImportador.data(), kPrefixoImportador.size()) + nome;
}

const TipoRegistro* LeiauteRetorno::tipoDe(QStringView linha) const {
    for (const TipoRegistro& t : registros)
        if (t.reconhece(linha)) return &t;
    return nullptr;
}

QVariant LinhaLida::valor(const QString& nome) const {
    if (const auto it = valores.constFind(nome); it != valores.constEnd()) return *it;
    if (const auto it = colunas.constFind(nome); it != colunas.constEnd()) return *it;
    return cabecalho.value(nome);
}

const QStringList& LeitorRetorno::nomes(const TipoRegistro& tipo) {
    auto it = nomes_.find(&tipo);
    if (it == nomes_.end()) {
        QStringList n;
        for (const CampoRetorno& c : tipo.campos) n << QString::fromLatin1(c.destino.nome);
        it = nomes_.insert(&tipo, n);
    }
    return *it;
}

std::optional<LinhaLida> LeitorRetorno::le(int numero, QStringView linha) {
    const TipoRegistro* tipo = leiaute_.tipoDe(linha);
    if (!tipo || tipo->papel == TipoRegistro::Papel::Trailer) return std::nullopt;
    const QStringList& nome = nomes(*tipo);
    if (tipo->papel == TipoRegistro::Papel::Cabecalho) {
        cabecalho_.clear();
        for (size_t i = 0; i < tipo->campos.size(); ++i)
            cabecalho_.insert(nome[static_cast<qsizetype>(i)], converte(linha, tipo->campos[i]));
        return std::nullopt;
    }
    const int ultima = tipo->ultimaPosicao();
    if (linha.size() < ultima)
        throw Erro(QString("registro com %1 posições; o leiaute lê até a posição %2.")
                       .arg(linha.size())
                       .arg(ultima));
    LinhaLida l;
    l.linha = numero;
    l.tipo = tipo;
    l.cabecalho = cabecalho_;
    for (size_t i = 0; i < tipo->campos.size(); ++i) {
        const CampoRetorno& c = tipo->campos[i];
        const QVariant v = converte(linha, c);
        if (c.destino.tipo == Destino::Tipo::Coluna)
            l.colunas.insert(nome[static_cast<qsizetype>(i)], paraColuna(v));
        else
            l.valores.insert(nome[static_cast<qsizetype>(i)], v);
    }
    return l;
}

LinhasArquivo::LinhasArquivo(QByteArrayView bytes) : bytes_(bytes) {
    qsizetype inicio = 0;
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = bytes[i];
        if (c != '\n' && c != '\r') continue;
        trechos_.push_back({inicio, i - inicio});
        if (c == '\r' && i + 1 < n && bytes[i + 1] == '\n') ++i;
        inicio = i + 1;
    }
    if (inicio < n) trechos_.push_back({inicio, n - inicio});
}

QString LinhasArquivo::linha(qsizetype i) const {
    const Trecho& t = trechos_[static_cast<size_t>(i)];
    return deCp1252(bytes_.sliced(t.inicio, t.tamanho));
}

ArquivoLido AnalisaRetorno(const LeiauteRetorno& leiaute, QByteArrayView bytes) {
    ArquivoLido lido;
    const LinhasArquivo linhas(bytes);
    LeitorRetorno leitor(leiaute);
    for (qsizetype i = 0; i < linhas.quantidade(); ++i) {
        const int numero = static_cast<int>(i) + 1;
        try {
            if (auto l = leitor.le(numero, linhas.linha(i))) lido.linhas.push_back(std::move(*l));
        } catch (const Erro& e) {
            lido.descartadas.append({numero, e.mensagem()});
        }
    }
    return lido;
}

const std::vector<const LeiauteRetorno*>& LeiautesRetorno() {
    return registrados();
}

const LeiauteRetorno* LeiauteRetornoPorNome(QStringView nome) {
    for (const LeiauteRetorno* l : registrados())
        if (l->nome == nome) return l;
    return nullptr;
}

RegistraLeiauteRetorno::RegistraLeiauteRetorno(const LeiauteRetorno& leiaute) {
    registrados().push_back(&leiaute);
    LeiauteCatalogado c;
    c.sentido = LeiauteCatalogado::Sentido::Retorno;
    c.nome = leiaute.nome;
    c.exportacao = leiaute.exportacao();
    c.banco = leiaute.banco;
    c.nomeBanco = leiaute.nomeBanco;
    for (const TipoRegistro& t : leiaute.registros)
        if (!c.larguras.contains(t.largura)) c.larguras.append(t.largura);
    for (int i = 0; i < static_cast<int>(leiaute.layouts.size()); ++i)
        if (leiaute.layouts[i].tipo == AcaoLayout::Tipo::Le) c.seletores.append(i);
    CatalogaLeiaute(std::move(c));
}

}  // namespace cobranca
