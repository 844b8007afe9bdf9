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
    linha_.append("\r\n", 2);
    if (arquivo_.write(linha_) != linha_.size()) falha(QStringLiteral("gravar"));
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
            v = leitor_.texto(m.texto);
            break;
        case Montagem::Origem::Regra:
            v = m.regra(*this);
            break;
    }
    // A line break or tab inside a value would split or shift the record.
    v = SemControles(v);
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

QString Geracao::monta(const Registro& registro) {
    buffer_.clear();
    buffer_.reserve(registro.largura);
    for (const Campo& c : registro.campos) buffer_ += monta(c);
    return buffer_;
}

void Geracao::escreve(const Registro& registro) {
    arquivo_.escreve(monta(registro));
    ++gravados_;
}

void GeraRemessa(TF_ArquivoRemessaDetalhe& pedido, const Gerador& gerador, const char* leiaute) {
    ArquivoRemessa arquivo(pedido.NomeArquivo);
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
    if (gerador.confere) {
        const QString recusa = gerador.confere(geracao);
        if (!recusa.isEmpty()) {
            arquivo.fecha();
            Mensagem(recusa, mtErro);
            return;
        }
    }
    AcompanhamentoRemessa acompanhamento(pedido, dados, QString::fromLatin1(leiaute));
    try {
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
    } catch (const RemessaRecusada& r) {
        arquivo.descarta();
        dados.primeira();
        Mensagem(r.motivo, mtErro);
        return;
    }
    arquivo.fecha();
    acompanhamento.registra(geracao.registrosGravados());
}

}  // namespace cobranca
