#include "remessa/gerador.h"

#include <algorithm>

#include "acompanhamento/acompanhamento.h"
#include "frame/cp1252.h"
#include "frame/erro.h"
#include "frame/formatacao.h"
#include "frame/mensagem.h"

namespace cobranca {

ArquivoRemessa::ArquivoRemessa(const QString& nome) : arquivo_(nome) {
    if (!arquivo_.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Erro(QStringLiteral("Não foi possível criar o arquivo %1: %2")
                       .arg(nome, arquivo_.errorString()));
}

ArquivoRemessa::~ArquivoRemessa() {
    // After an error: keep what was written, quietly.
    if (arquivo_.isOpen()) arquivo_.close();
}

void ArquivoRemessa::falha(const QString& acao) {
    const QString motivo = arquivo_.errorString();
    arquivo_.close();
    throw Erro(
        QStringLiteral("Erro ao %1 o arquivo %2: %3").arg(acao, arquivo_.fileName(), motivo));
}

void ArquivoRemessa::escreve(const QString& registro) {
    linha_ = paraCp1252(registro);
    if (verificador_) {
        // The lines a reader of the file will see: a line break inside a record splits it.
        qsizetype inicio = 0;
        for (qsizetype i = 0; i <= linha_.size(); ++i) {
            if (i < linha_.size() && linha_[i] != '\r' && linha_[i] != '\n') continue;
            if (i < linha_.size() && linha_[i] == '\n' && i > 0 && linha_[i - 1] == '\r') {
                inicio = i + 1;
                continue;
            }
            verificador_->linha(++linhas_, deCp1252(QByteArrayView(linha_).sliced(inicio, i - inicio)));
            inicio = i + 1;
        }
    }
    linha_.append("\r\n", 2);
    if (arquivo_.write(linha_) != linha_.size()) falha(QStringLiteral("gravar"));
}

void ArquivoRemessa::confereCom(const DescricaoLeiaute& leiaute) {
    verificador_ = std::make_unique<VerificadorArquivo>(leiaute);
    linhas_ = 0;
}

QList<Achado> ArquivoRemessa::achados() {
    if (!verificador_) return {};
    QList<Achado> a = verificador_->termina();
    verificador_.reset();
    return a;
}

void ArquivoRemessa::fecha() {
    if (!arquivo_.isOpen()) return;
    if (!arquivo_.flush()) falha(QStringLiteral("gravar"));
    arquivo_.close();
    if (arquivo_.error() != QFileDevice::NoError) falha(QStringLiteral("fechar"));
}

void ArquivoRemessa::descarta() {
    if (arquivo_.isOpen()) arquivo_.close();
    if (!arquivo_.open(QIODevice::WriteOnly | QIODevice::Truncate)) falha(QStringLiteral("esvaziar"));
    arquivo_.close();
}

Geracao::Geracao(TF_ArquivoRemessaDetalhe& pedido, TabelaMemoria& dados, const QString& nomeDados,
                 ArquivoRemessa& arquivo)
    : pedido_(pedido), leitor_(dados, nomeDados), arquivo_(arquivo) {}

QString Geracao::monta(const Campo& campo) {
    const Montagem& m = campo.montagem;
    QString v;
    switch (m.origem) {
        case Montagem::Origem::Literal:
            v = m.texto;
            break;
        case Montagem::Origem::Coluna:
            v = leitor_.textoDoCampo(m.texto);
            break;
        case Montagem::Origem::Regra:
            v = m.regra(*this);
            break;
    }
    // A line break or tab inside a value would split or shift the record.
    v = SemControles(v);
    if (CampoNumerico(m)) return digitosDoCampo(campo, v);
    if (m.primeiros > 0 && v.size() > m.primeiros) v.truncate(m.primeiros);
    if (m.ultimos > 0 && v.size() > m.ultimos) v = v.right(m.ultimos);
    if (m.opcoes & EmMaiusculas) v = Maiusculas(v);
    const int largura = campo.largura();
    switch (m.forma) {
        case Montagem::Forma::Exato:
            break;
        case Montagem::Forma::N:
            v = FormataCampo(v, u'N', true, largura);
            break;
        case Montagem::Forma::A:
            v = FormataCampo(v, u'A', true, largura);
            break;
        case Montagem::Forma::Z:
            v = CompletaZeros(v, largura);
            break;
        case Montagem::Forma::S:
            v = CompletaEspacos(v, largura);
            break;
    }
    if (m.opcoes & SemAcentos) v = RemoveAcentos(v);
    return v;
}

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
    if (m.origem == Montagem::Origem::Coluna && campo.de > 0)
        texto += QStringLiteral(", posições %1").arg(posicoes);
    if (registro_) texto += QStringLiteral(" do %1").arg(registro_->nome);
    throw RemessaRecusada{texto};
}

QString Geracao::digitosDoCampo(const Campo& campo, const QString& bruto) const {
    const Montagem& m = campo.montagem;
    const int largura = campo.largura();
    QStringView v = bruto;
    while (!v.isEmpty() && v.front().unicode() <= 0x20) v = v.sliced(1);
    while (!v.isEmpty() && v.back().unicode() <= 0x20) v.chop(1);
    for (QChar c : v)
        if (c < u'0' || c > u'9') {
            const ColunaTitulo* coluna =
                m.origem == Montagem::Origem::Coluna ? ColunaDoTitulo(m.texto) : nullptr;
            const QString forma = coluna && coluna->forma ? QString::fromUtf8(coluna->forma)
                                                          : QStringLiteral("só dígitos");
            recusa(campo, v.toString(), QStringLiteral("não é um número válido"),
                   QStringLiteral("%1, até %2").arg(forma).arg(largura));
        }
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
    QString r(largura, u'0');
    std::copy(significativos.begin(), significativos.end(), r.end() - significativos.size());
    return r;
}

QString Geracao::digitos(const QString& coluna, int largura, int ultimos) {
    // Positions from 0: the field's place is the rule's, not known here.
    Campo campo{0, largura - 1, ultimos > 0 ? UltimosDigitos(ultimos, Z(coluna)) : Numero(Z(coluna))};
    return digitosDoCampo(campo, SemControles(leitor_.texto(coluna)));
}

void Geracao::recusaColuna(const QString& coluna, const QString& motivo, const QString& esperado,
                           int de, int ate) const {
    recusa(Campo{de, ate, Z(coluna)}, leitor_.texto(coluna), motivo, esperado);
}

QString Geracao::monta(const Registro& registro) {
    registro_ = &registro;
    buffer_.clear();
    buffer_.reserve(registro.largura);
    for (const Campo& c : registro.campos) buffer_ += monta(c);
    registro_ = nullptr;
    return buffer_;
}

void Geracao::escreve(const Registro& registro) {
    arquivo_.escreve(monta(registro));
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
    for (qsizetype i = 0; i < std::min(achados.size(), kNaCaixa); ++i) texto += u'\n' + achados[i];
    if (achados.size() > kNaCaixa)
        texto += QStringLiteral("\n(e mais %1)").arg(achados.size() - kNaCaixa);
    Mensagem(texto, mtErro);
}

}  // namespace

void GeraRemessa(TF_ArquivoRemessaDetalhe& pedido, const Gerador& gerador, const char* leiaute) {
    ArquivoRemessa arquivo(pedido.NomeArquivo);
    pedido.avisos.clear();
    TabelaMemoria& dados = pedido.*gerador.dados;
    dados.primeira();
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
            acompanhamento.titulo(geracao.registrosGravados() + 1);
            gerador.detalhe(geracao);
            if (pedido.progresso && (dados.atual + 1) % passo == 0)
                pedido.progresso(dados.atual + 1, total);
        }
        if (pedido.progresso) pedido.progresso(dados.atual, dados.atual);
        dados.primeira();
        gerador.trailer(geracao);
        arquivo.fecha();
    } catch (const TituloRecusado& r) {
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
    acompanhamento.registra(geracao.registrosGravados());
}

}  // namespace cobranca
