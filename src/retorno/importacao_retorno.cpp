#include "retorno/importacao_retorno.h"

#include <QFile>
#include <QFileInfo>

#include "frame/erro.h"
#include "frame/verificacao_arquivo.h"
#include "retorno/contrato_importador.h"
#include "retorno/descricao_retorno.h"

namespace cobranca {

namespace {

QString motivoDe(const std::exception& e) {
    if (const auto* erro = dynamic_cast<const Erro*>(&e)) return erro->mensagem();
    return QString::fromUtf8(e.what());
}

[[noreturn]] void recusa(ContratoImportador& importacao, const QString& texto) {
    importacao.ExibeMensagem(ContratoImportador::alerta, texto);
    throw AbortoSilencioso(texto);
}

void executa(Etapa propria, Etapa padrao, PreparoLinha& l) {
    if (propria)
        propria(l);
    else if (padrao)
        padrao(l);
}

}  // namespace

void ImportaRetorno(ContratoImportador& importacao, const LeiauteRetorno& leiaute) {
    const int banco = leiaute.banco != 0 ? leiaute.banco : importacao.CodigoBanco();
    if (!importacao.NomeArquivoPadraoBanco(banco, importacao.ArquivoImportado))
        recusa(importacao,
               (leiaute.nomeArquivoForaPadrao.isEmpty()
                    ? "Nome do arquivo fora do padrão para o Banco " + leiaute.nomeBanco + "."
                    : leiaute.nomeArquivoForaPadrao) +
                   "\rVerifique os prefixos e extensões de retorno, cadastrados no Banco.");

    const QFileInfo info(importacao.ArquivoImportado);
    const QString nome = info.fileName();
    // A FIFO or a device (or a link to one) is no return, and reading it could never end.
    if (info.exists() && !info.isFile())
        recusa(importacao, QString("O arquivo \"%1\" não é um arquivo comum.").arg(nome));
    QFile arquivo(importacao.ArquivoImportado);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw Erro(QString("Não foi possível abrir o arquivo %1: %2")
                       .arg(importacao.ArquivoImportado, arquivo.errorString()));
    // One pass to count and judge the file, streamed: a huge file is never held in memory.
    const ExameArquivo exame = ExaminaArquivo(leiaute, arquivo);
    if (arquivo.error() != QFileDevice::NoError)
        throw Erro(QString("Não foi possível ler o arquivo %1: %2")
                       .arg(importacao.ArquivoImportado, arquivo.errorString()));
    // A bank return is text; a byte 0 never occurs in one.
    if (exame.binario)
        recusa(importacao,
               QString("O arquivo \"%1\" não é um arquivo de retorno: contém dados binários.")
                   .arg(nome));
    importacao.ProgressaoImportacao.reinicia(static_cast<int>(exame.linhas));

    const int item = importacao.rgLayout.ItemIndex;
    const AcaoLayout acao = item >= 0 && item < 4 ? leiaute.layouts[item] : Ignora();
    if (acao.tipo == AcaoLayout::Tipo::Recusa) recusa(importacao, acao.mensagem);
    if (acao.tipo == AcaoLayout::Tipo::Ignora) throw AbortoSilencioso("Layout sem leitura.");
    const QString estrutura = ConfereEstrutura(leiaute, exame, nome);
    if (!estrutura.isEmpty()) recusa(importacao, estrutura);

    auto volta = [&] {
        if (!arquivo.seek(0))
            throw Erro(QString("Não foi possível ler o arquivo %1: %2")
                           .arg(importacao.ArquivoImportado, arquivo.errorString()));
    };
    LeitorRetorno leitor(leiaute);
    if (leiaute.valoresDoArquivo || leiaute.confereArquivo) {
        QVariantHash valores;
        if (leiaute.valoresDoArquivo) {
            volta();
            valores = ValoresDoArquivo(leiaute, arquivo, exame.utf8);
        }
        if (leiaute.confereArquivo && !leiaute.confereArquivo(importacao, valores)) return;
        leitor.defineValoresArquivo(std::move(valores));
    }
    volta();
    LeitorLinhas linhas(arquivo);
    // A line that cannot be resolved is dropped under the number of its first record.
    const SaidaLeitura saida{
        [&](LinhaLida&& lida) {
            try {
                PreparoLinha(importacao, leiaute, banco, lida).resolve();
            } catch (const std::exception& e) {
                importacao.cdsRetorno.cancela();
                importacao.RegistraDescarte(lida.linha, motivoDe(e));
            }
        },
        [&](int numero, const QString& motivo) { importacao.RegistraDescarte(numero, motivo); }};
    // The file checked in the same pass: what its trailers declare against its lines.
    const DescricaoLeiaute descricao = DescreveLeiauteRetorno(leiaute);
    VerificadorArquivo verificador(descricao);
    QByteArray bytes;
    for (int numero = 1; linhas.proxima(bytes); ++numero) {
        importacao.ProgressaoImportacao.avanca();
        const QString texto = DecodificaLinha(bytes, exame.utf8);
        verificador.linha(numero, texto);
        try {
            leitor.le(numero, texto, saida);
        } catch (const std::exception& e) {
            importacao.RegistraDescarte(numero, motivoDe(e));
        }
    }
    leitor.termina(saida);
    if (arquivo.error() != QFileDevice::NoError)
        throw Erro(QString("Não foi possível ler o arquivo %1: %2")
                       .arg(importacao.ArquivoImportado, arquivo.errorString()));
    // Shown and kept with the return's errors; the import goes on as the layout reads it.
    QStringList divergencias;
    for (const Achado& a : verificador.termina()) {
        // A CNAB 400 trailer's own number is no count the importers' tables declare.
        const bool conta = a.tipo == Achado::Tipo::Total ||
                           (a.tipo == Achado::Tipo::Contagem &&
                            a.papel != CampoDescrito::Papel::Sequencia);
        if (!conta) continue;
        divergencias << a.texto();
        importacao.RegistraAviso(a.linha, QStringLiteral("Trailer não confere com o arquivo: ") + a.texto());
    }
    if (!divergencias.isEmpty())
        importacao.ExibeMensagem(ContratoImportador::alerta,
                                 QStringLiteral("O trailer do arquivo \"%1\" não confere com as suas "
                                                "linhas:\r")
                                         .arg(nome) +
                                     divergencias.join(u'\r'));
}

PreparoLinha::PreparoLinha(ContratoImportador& importacao, const LeiauteRetorno& leiaute,
                           int banco, const LinhaLida& lida)
    : importacao_(importacao),
      leiaute_(leiaute),
      linha_(importacao.cdsRetorno),
      banco_(banco),
      lida_(lida) {
    linha_.acrescenta();
    linha_.defineValor("CODIGO_EMPRESA_BANCO", QVariant());
    for (auto it = lida.colunas.cbegin(); it != lida.colunas.cend(); ++it)
        linha_.defineValor(it.key(), it.value());
}

void PreparoLinha::resolve() {
    const EtapasImportacao& e = leiaute_.etapas;
    executa(e.titulo, EtapaTitulo, *this);
    executa(e.conta, EtapaConta, *this);
    executa(e.datas, EtapaDatas, *this);
    executa(e.despesas, nullptr, *this);
    executa(e.motivos, EtapaMotivos, *this);
    executa(e.dadosTitulo, EtapaDadosTitulo, *this);
    executa(e.execucao, EtapaExecucao, *this);
    linha_.posta();
    executa(e.aposPostar, nullptr, *this);
}

QVariant PreparoLinha::valor(const QString& nome) const {
    if (const auto it = lida_.valores.constFind(nome); it != lida_.valores.constEnd()) return *it;
    if (linha_.temCampo(nome)) return linha_.valor(nome);
    return lida_.cabecalho.value(nome);
}

void PreparoLinha::define(const QString& coluna, const QVariant& v) {
    linha_.defineValor(coluna, v);
}

void EtapaTitulo(PreparoLinha& l) {
    l.define("SEQUENCIAL_TITULO_RECEBER",
             l.importacao().LocalizaSequencialTitulo(l.banco(), l.chave("chaveTitulo"),
                                                     l.texto("NOSSO_NUMERO"), 0));
}

void EtapaConta(PreparoLinha& l) {
    qint64 conta = l.chave("chaveConta");
    qint64 original = 0;
    int caucionada = 0;
    const QVariant carteira = l.valor("carteira");
    l.importacao().LocalizaChaveConta(l.banco(), l.numero("numeroConta"), l.texto("identificacao"),
                                      l.chave("chaveTitulo"), carteira.isValid() ? carteira : 0,
                                      conta, original, caucionada);
    l.defineCaucionada(caucionada);
    l.define("SEQUENCIAL_CONTA_CORRENTE", conta);
    l.define("SEQUENCIAL_CONTA_ORIGINAL", original);
}

void EtapaDatas(PreparoLinha& l) {
    l.define("DATA_OPERACAO", l.valor("DATA_MOVIMENTO"));
}

void EtapaMotivos(PreparoLinha& l) {
    if (!l.leiaute().motivos) return;
    l.define("MOTIVO_REJEICAO", l.leiaute().motivos->descreve(l.valor("CODIGO_OCORRENCIA").toInt(),
                                                               l.texto("motivos")));
}

void EtapaDadosTitulo(PreparoLinha& l) {
    l.importacao().BuscaDadosTitulo(l.valor("SEQUENCIAL_CONTA_CORRENTE").toLongLong(),
                                    l.valor("SEQUENCIAL_CONTA_ORIGINAL").toLongLong(),
                                    l.valor("SEQUENCIAL_TITULO_RECEBER").toLongLong());
}

void EtapaExecucao(PreparoLinha& l) {
    l.define("EXECUTA_RET_INSTRUCAO", 1);
    if (l.importacao().BuscaInstrucaoBancoLiquida(l.valor("CODIGO_OCORRENCIA").toInt(),
                                                  l.banco()) > 0)
        l.define("EXECUTA_MOV_BANCARIO", 1);
}

}  // namespace cobranca
