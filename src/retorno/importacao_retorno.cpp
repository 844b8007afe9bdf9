#include "retorno/importacao_retorno.h"

#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <vector>

#include "frame/cp1252.h"
#include "frame/erro.h"
#include "retorno/arquivo_retorno_detalhe.h"

namespace cobranca {

namespace {

struct Trecho {
    qsizetype inicio;
    qsizetype tamanho;
};

// Lines as a text file has them: CR LF, LF or CR end a line; a last line without an end
// still counts.
std::vector<Trecho> divideLinhas(const QByteArray& bytes) {
    std::vector<Trecho> linhas;
    qsizetype inicio = 0;
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = bytes[i];
        if (c != '\n' && c != '\r') continue;
        linhas.push_back({inicio, i - inicio});
        if (c == '\r' && i + 1 < n && bytes[i + 1] == '\n') ++i;
        inicio = i + 1;
    }
    if (inicio < n) linhas.push_back({inicio, n - inicio});
    return linhas;
}

QString motivoDe(const std::exception& e) {
    if (const auto* erro = dynamic_cast<const Erro*>(&e)) return erro->mensagem();
    return QString::fromUtf8(e.what());
}

[[noreturn]] void recusa(TF_ArquivoRetornoDetalhe& janela, const QString& texto) {
    janela.ExibeMensagem(TF_ArquivoRetornoDetalhe::alerta, texto);
    throw AbortoSilencioso(texto);
}

bool ehColuna(const char* destino) {
    return destino[0] >= 'A' && destino[0] <= 'Z';
}

// Whole numbers go to the line as integers (codes, line numbers); the rest as they are.
QVariant paraColuna(const QVariant& v) {
    if (v.metaType().id() != QMetaType::Double) return v;
    const double d = v.toDouble();
    if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9007199254740992.0)
        return QVariant(static_cast<qint64>(d));
    return v;
}

}  // namespace

AcaoLayout LeArquivo() {
    return {AcaoLayout::Tipo::Le, {}};
}
AcaoLayout Recusa(const QString& mensagem) {
    return {AcaoLayout::Tipo::Recusa, mensagem};
}
AcaoLayout Ignora() {
    return {AcaoLayout::Tipo::Ignora, {}};
}

void ImportaRetorno(TF_ArquivoRetornoDetalhe& janela, const LeiauteRetorno& leiaute) {
    const int banco = leiaute.banco != 0 ? leiaute.banco : janela.CodigoBanco();
    if (!janela.NomeArquivoPadraoBanco(banco, janela.ArquivoImportado))
        recusa(janela,
               "Nome do arquivo fora do padrão para o Banco " + leiaute.nomeBanco +
                   ".\rVerifique os prefixos e extensões de retorno, cadastrados no Banco.");

    QFile arquivo(janela.ArquivoImportado);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw Erro(QString("Não foi possível abrir o arquivo %1: %2")
                       .arg(janela.ArquivoImportado, arquivo.errorString()));
    const QByteArray bytes = arquivo.readAll();
    if (arquivo.error() != QFileDevice::NoError)
        throw Erro(QString("Não foi possível ler o arquivo %1: %2")
                       .arg(janela.ArquivoImportado, arquivo.errorString()));
    arquivo.close();
    // A bank return is text; a byte 0 never occurs in one.
    if (bytes.contains('\0'))
        recusa(janela,
               QString("O arquivo \"%1\" não é um arquivo de retorno: contém dados binários.")
                   .arg(QFileInfo(janela.ArquivoImportado).fileName()));
    const std::vector<Trecho> linhas = divideLinhas(bytes);
    janela.ProgressaoImportacao.reinicia(static_cast<int>(linhas.size()));

    const int item = janela.rgLayout.ItemIndex;
    const AcaoLayout acao = item >= 0 && item < 4 ? leiaute.layouts[item] : Ignora();
    if (acao.tipo == AcaoLayout::Tipo::Recusa) recusa(janela, acao.mensagem);
    if (acao.tipo == AcaoLayout::Tipo::Ignora) throw AbortoSilencioso("Layout sem leitura.");

    LeituraRetorno leitura(janela, banco);
    for (size_t i = 0; i < linhas.size(); ++i) {
        janela.ProgressaoImportacao.avanca();
        leitura.numeroLinha = static_cast<int>(i) + 1;
        const QString registro =
            deCp1252(QByteArrayView(bytes.constData() + linhas[i].inicio, linhas[i].tamanho));
        try {
            leiaute.registro(leitura, registro);
        } catch (const std::exception& e) {
            janela.cdsRetorno.cancela();
            janela.RegistraDescarte(leitura.numeroLinha, motivoDe(e));
        }
    }
}

void LeituraRetorno::guarda(QStringView registro, std::span<const CampoRetorno> campos) {
    for (const CampoRetorno& c : campos)
        memoria_.insert(QString::fromLatin1(c.destino), converte(registro, c));
}

LinhaImportada::LinhaImportada(LeituraRetorno& leitura, QStringView registro,
                               std::span<const CampoRetorno> campos)
    : leitura_(leitura), linha_(leitura.janela.cdsRetorno), registro_(registro) {
    const int ultima = ultimaPosicao(campos);
    if (registro.size() < ultima)
        throw Erro(QString("registro com %1 posições; o leiaute lê até a posição %2.")
                       .arg(registro.size())
                       .arg(ultima));
    linha_.acrescenta();
    linha_.defineValor("CODIGO_EMPRESA_BANCO", QVariant());
    for (const CampoRetorno& c : campos) {
        const QVariant v = converte(registro, c);
        if (ehColuna(c.destino))
            linha_.defineValor(QString::fromLatin1(c.destino), paraColuna(v));
        else
            trabalho_.insert(QString::fromLatin1(c.destino), v);
    }
}

QVariant LinhaImportada::valor(const QString& nome) const {
    if (const auto it = trabalho_.constFind(nome); it != trabalho_.constEnd()) return *it;
    return linha_.valor(nome);
}

void LinhaImportada::define(const QString& coluna, const QVariant& v) {
    linha_.defineValor(coluna, v);
}

QVariant LinhaImportada::le(int de, int ate, ConversaoRetorno conversao) const {
    return converte(registro_, CampoRetorno{de, ate, conversao, ""});
}

void LinhaImportada::localizaTitulo() {
    define("SEQUENCIAL_TITULO_RECEBER",
           leitura_.janela.LocalizaSequencialTitulo(leitura_.banco, chave("chaveTitulo"),
                                                    texto("NOSSO_NUMERO"), 0));
}

void LinhaImportada::localizaConta(const QVariant& carteira) {
    qint64 conta = chave("chaveConta");
    qint64 original = 0;
    leitura_.janela.LocalizaChaveConta(leitura_.banco, numero("numeroConta"),
                                       texto("identificacao"), chave("chaveTitulo"), carteira,
                                       conta, original, caucionada_);
    define("SEQUENCIAL_CONTA_CORRENTE", conta);
    define("SEQUENCIAL_CONTA_ORIGINAL", original);
}

void LinhaImportada::descreveMotivos(const TabelaMotivos& tabela, const QString& campo) {
    define("MOTIVO_REJEICAO", tabela.descreve(valor("CODIGO_OCORRENCIA").toInt(), texto(campo)));
}

void LinhaImportada::buscaDadosTitulo() {
    leitura_.janela.BuscaDadosTitulo(valor("SEQUENCIAL_CONTA_CORRENTE").toLongLong(),
                                     valor("SEQUENCIAL_CONTA_ORIGINAL").toLongLong(),
                                     valor("SEQUENCIAL_TITULO_RECEBER").toLongLong());
}

void LinhaImportada::marcaExecucao() {
    define("EXECUTA_RET_INSTRUCAO", 1);
    if (leitura_.janela.BuscaInstrucaoBancoLiquida(valor("CODIGO_OCORRENCIA").toInt(),
                                                   leitura_.banco) > 0)
        define("EXECUTA_MOV_BANCARIO", 1);
}

void LinhaImportada::posta() {
    linha_.posta();
}

}  // namespace cobranca
