/*
 * Imports a bank's return file into the rows of `cdsRetorno`. `ImportaRetorno` first judges the
 * file as a whole (name, kind, binary content, chosen layout, structure) and refuses it with a
 * message and an exception before a row is staged. It then rereads the same open file line by
 * line: the reader hands over parsed lines, these wait in batches, and a `PreparoLinha` turns each
 * into a row by running the layout's own steps or the default ones at the end. From there on a bad
 * line costs only itself: it is recorded as a discard and the loop goes on. The trailers are
 * checked in the same pass and reported last.
 */
#include "retorno/importacao_retorno.h"

#include <QFile>
#include <QFileInfo>

#include "frame/consulta.h"
#include "frame/erro.h"
#include "retorno/campos_retorno.h"
#include "retorno/contrato_importador.h"
#include "retorno/descricao_retorno.h"
#include "verificacao/verificacao_arquivo.h"

namespace cobranca {

namespace {

// Takes the text from `Erro` itself when the exception is one, since `mensagem()` is already a
// `QString`; the `what()` of other exceptions is read as UTF-8 bytes.
QString motivoDe(const std::exception& e) {
    if (const auto* erro = dynamic_cast<const Erro*>(&e)) return erro->mensagem();
    return QString::fromUtf8(e.what());
}

// Shows the text before throwing, because nothing after the throw runs; callers rely on
// `[[noreturn]]` and carry on below the call as if the check had passed.
[[noreturn]] void recusa(ContratoImportador& importacao, const QString& texto) {
    importacao.ExibeMensagem(ContratoImportador::alerta, texto);
    throw AbortoSilencioso(texto);
}

// The layout item that reads a file of the format: item 0 is the CNAB 240 one wherever an
// importer reads both.
int itemQueLe(const LeiauteRetorno& l, int formato) {
    if (formato == 240 && l.layouts[0].tipo == AcaoLayout::Tipo::Le) return 0;
    // Starts at 1 because item 0 was settled above. A CNAB 400 file with reading items 0 and 2
    // gives 2; item 0 is the answer for it only when no later item reads.
    for (int i = 1; i < static_cast<int>(l.layouts.size()); ++i)
        if (l.layouts[i].tipo == AcaoLayout::Tipo::Le) return i;
    return 0;
}

// The company's accounts whose registration names the importer.
QStringList contasComImportador(ContratoImportador& importacao, const QString& exportacao) {
    ConjuntoDados* r = importacao.CadastroRetorno;
    // Stays null when the registration dataset is absent, closed, empty or has no such field, and
    // a null company lifts the company filter in the query below.
    const QVariant empresa =
        r && r->ativo() && !r->vazio() && r->temCampo("CODIGO_EMPRESA") ? r->valor("CODIGO_EMPRESA")
                                                                        : QVariant();
    Consulta q(
        "SELECT C.NUMERO_CONTA, C.DIGITO, C.NOME FROM KORVA_FIN.CONTA_CORRENTE C "
        "WHERE TRIM(C.RETORNO_COBRANCA_ELETRONICA) = :exportacao "
        "AND (:todas = 1 OR C.CODIGO_EMPRESA = :empresa) "
        "ORDER BY C.SEQUENCIAL_CONTA_CORRENTE");
    // With `:todas` at 1 the OR already holds, so the 0 bound for a missing company never
    // restricts the rows.
    q.bind("exportacao", exportacao)
        .bind("todas", empresa.isNull() ? 1 : 0)
        .bind("empresa", empresa.isNull() ? QVariant(0) : empresa)
        .executa();
    QStringList contas;
    while (q.proxima()) {
        const QString digito = q.valor(1).toString().trimmed();
        // Number 1234 with digit 5 gives "1234-5 (name)"; a blank digit drops the hyphen too. The
        // three values go in through one `arg` call, so a percent sign in a name is not taken for
        // a placeholder.
        contas << QStringLiteral("%1%2 (%3)")
                      .arg(q.valor(0).toString(), digito.isEmpty() ? QString() : "-" + digito,
                           q.valor(2).toString().trimmed());
    }
    return contas;
}

// What the file checker makes of a file the import refuses, and which importer reads it: the
// clerk is told where the file belongs, not left to guess. Empty when it would only repeat
// that this importer reads it (a file cut short).
QString IdentificacaoDoRecusado(ContratoImportador& importacao, const LeiauteRetorno& leiaute,
                                QFile& arquivo, bool peloLayout) {
    // The checker ranks by the first records and the last: the start of a huge file will do.
    if (!arquivo.seek(0)) return {};
    const QByteArray inicio = arquivo.read(1 << 20);
    const Identificacao id = IdentificaArquivo(inicio);
    if (!id.reconhecido) {
        // The reason may open with the same statement as the sentence built here, so that prefix
        // is cut to avoid saying it twice.
        const QString prefixo = QStringLiteral("não reconhecido: ");
        return QStringLiteral("O verificador de arquivos não o reconhece: ") +
               (id.motivo.startsWith(prefixo) ? id.motivo.mid(prefixo.size()) : id.motivo) + ".";
    }
    // `first()` needs a non-empty list: this line relies on a recognised file having at least one
    // candidate, the first being the one reported.
    const DescricaoLeiaute& d = *id.candidatos.first().leiaute;
    QString texto = QStringLiteral("O verificador de arquivos o identifica como %1 CNAB %2")
                        .arg(id.sentido)
                        .arg(id.formato);
    // A bank of 0 means none was identified and is left out of the text; others are padded to
    // three digits, so 1 is shown as 001.
    if (id.banco) {
        texto += QStringLiteral(" do banco %1").arg(id.banco, 3, 10, QChar(u'0'));
        if (!id.nomeBanco.isEmpty()) texto += " (" + id.nomeBanco + ")";
    }
    if (d.sentido == DescricaoLeiaute::Sentido::Remessa)
        return texto + QStringLiteral(", layout %1: é um arquivo de remessa, não de retorno.").arg(d.nome);
    // A null result means no importer is registered under that layout name, so the text ends with
    // the identification alone.
    const LeiauteRetorno* quem = LeiauteRetornoPorNome(d.nome);
    if (!quem) return texto + ".";
    const int item = itemQueLe(*quem, id.formato);
    // When the chosen layout item itself caused the refusal (`peloLayout`), the importer and item
    // are named even if they match the current ones. Otherwise a match on both would tell the
    // clerk nothing new.
    if (!peloLayout && quem->exportacao() == leiaute.exportacao() &&
        importacao.rgLayout.ItemIndex == item)
        return {};
    texto += QStringLiteral(".\rQuem o lê: o importador %1, item de layout %2.")
                 .arg(quem->exportacao())
                 .arg(item);
    const QStringList contas = contasComImportador(importacao, quem->exportacao());
    texto += contas.isEmpty()
                 ? QStringLiteral("\rNenhuma conta corrente da empresa indica esse importador.")
                 : QStringLiteral("\rConta(s) corrente(s) da empresa que o indicam: %1.")
                       .arg(contas.join(", "));
    return texto;
}

// The refusal, and after it what the checker says of the file.
[[noreturn]] void recusaComIdentificacao(ContratoImportador& importacao,
                                         const LeiauteRetorno& leiaute, QFile& arquivo,
                                         const QString& texto, bool peloLayout) {
    QString identificacao;
    // Only `Erro` is swallowed, for instance from the account query; an exception of another type
    // would leave here in place of the refusal.
    try {
        identificacao = IdentificacaoDoRecusado(importacao, leiaute, arquivo, peloLayout);
    } catch (const Erro&) {
        // The refusal stands without it.
    }
    recusa(importacao, identificacao.isEmpty() ? texto : texto + "\r\r" + identificacao);
}

// The layout's own step replaces the default one, it does not run in addition to it. With both
// null the step is skipped.
void executa(Etapa propria, Etapa padrao, PreparoLinha& l) {
    if (propria)
        propria(l);
    else if (padrao)
        padrao(l);
}

}  // namespace

void ImportaRetorno(ContratoImportador& importacao, const LeiauteRetorno& leiaute) {
    // A layout with bank 0 serves any bank, so the code comes from the importer. This resolved
    // value, not `leiaute.banco`, is what the title and account lookups below receive.
    const int banco = leiaute.banco != 0 ? leiaute.banco : importacao.CodigoBanco();
    if (!importacao.NomeArquivoPadraoBanco(banco, importacao.ArquivoImportado)) {
        // A layout of any bank names the registration's bank by its code.
        const QString nomeBanco = leiaute.banco != 0 ? leiaute.nomeBanco : QString::number(banco);
        recusa(importacao,
               (leiaute.nomeArquivoForaPadrao.isEmpty()
                    ? "Nome do arquivo fora do padrão para o Banco " + nomeBanco + "."
                    : leiaute.nomeArquivoForaPadrao) +
                   "\r" + leiaute.verifiquePrefixos);
    }

    const QFileInfo info(importacao.ArquivoImportado);
    const QString nome = info.fileName();
    // A FIFO or a device (or a link to one) is no return, and reading it could never end.
    if (info.exists() && !info.isFile())
        recusa(importacao, QString("O arquivo \"%1\" não é um arquivo comum.").arg(nome));
    // A path that does not exist passes the check above and is reported here, with the system's
    // own reason.
    QFile arquivo(importacao.ArquivoImportado);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw Erro(QString("Não foi possível abrir o arquivo %1: %2")
                       .arg(importacao.ArquivoImportado, arquivo.errorString()));
    // One pass to count and judge the file, streamed: a huge file is never held in memory.
    const ExameArquivo exame = ExaminaArquivo(leiaute, arquivo);
    // Tested before the result of the pass is used: a read cut short would leave wrong counts and
    // could refuse a good file for its structure.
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
    // An index outside 0 to 3, such as -1 for no selection, becomes `Ignora` and ends in the abort
    // below instead of indexing out of the array.
    const AcaoLayout acao = item >= 0 && item < 4 ? leiaute.layouts[item] : Ignora();
    if (acao.tipo == AcaoLayout::Tipo::Recusa)
        recusaComIdentificacao(importacao, leiaute, arquivo, acao.mensagem, true);
    if (acao.tipo == AcaoLayout::Tipo::Ignora) throw AbortoSilencioso("Layout sem leitura.");
    // An empty text means the structure was accepted.
    const QString estrutura = ConfereEstrutura(leiaute, exame, nome);
    if (!estrutura.isEmpty()) {
        // With no records there is nothing for the checker to identify, so the plain refusal is
        // enough.
        if (exame.registros == 0) recusa(importacao, estrutura);
        recusaComIdentificacao(importacao, leiaute, arquivo, estrutura, false);
    }

    // The passes share one `QFile` and each leaves its position further on, so this must run
    // before another pass starts; without it the next one would miss the lines already read.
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
        // A false answer ends the import quietly: no exception is thrown and no row has been
        // staged yet.
        if (leiaute.confereArquivo && !leiaute.confereArquivo(importacao, valores)) return;
        // Handed over before the first `le`, so the values are there from the first line on.
        leitor.defineValoresArquivo(std::move(valores));
    }
    volta();
    LeitorLinhas linhas(arquivo);
    // Details are resolved a batch at a time, in order, so that the titles they will ask for
    // are read together first. A line that cannot be resolved is dropped under the number of
    // its first record; anything else dropped waits for the lines before it.
    constexpr std::size_t kLinhasPorLote = 200;
    std::vector<LinhaLida> pendentes;
    pendentes.reserve(kLinhasPorLote);
    auto resolvePendentes = [&] {
        if (pendentes.empty()) return;
        // The read-ahead only saves queries. Without a context the lines are still resolved one by
        // one below.
        if (ContextoImportacao* contexto = importacao.contextoAtual()) {
            std::vector<qint64> titulos;
            titulos.reserve(pendentes.size());
            for (const LinhaLida& lida : pendentes) {
                const QString nosso = lida.valor(QStringLiteral("NOSSO_NUMERO")).toString();
                // Both keys are tried for a line, and a prediction of 0 is left out, so a full
                // batch of 200 lines asks for at most 400 titles.
                for (const char* chave : {"chaveTitulo", "chaveSeuNumero"})
                    if (const qint64 t = contexto->previsaoTitulo(
                            banco, chaveDe(lida.valor(QLatin1String(chave))), nosso))
                        titulos.push_back(t);
            }
            contexto->antecipaTitulos(titulos);
        }
        for (const LinhaLida& lida : pendentes) {
            try {
                // The constructor appends the row, so it is built inside the `try`: a failure
                // there or in a step is undone by `cancela` and the next line starts with a fresh
                // row.
                PreparoLinha(importacao, leiaute, banco, lida).resolve();
            } catch (const std::exception& e) {
                importacao.cdsRetorno.cancela();
                importacao.RegistraDescarte(lida.linha, motivoDe(e));
            }
        }
        pendentes.clear();
    };
    // The reader reports through these two callbacks, one for a parsed line and one for a dropped
    // one. With 450 parsed lines and no drops, batches of 200 run twice from here and the last 50
    // wait for the call after the loop.
    const SaidaLeitura saida{[&](LinhaLida&& lida) {
                                 pendentes.push_back(std::move(lida));
                                 if (pendentes.size() >= kLinhasPorLote) resolvePendentes();
                             },
                             [&](int numero, const QString& motivo) {
                                 resolvePendentes();
                                 importacao.RegistraDescarte(numero, motivo);
                             }};
    // The file checked in the same pass: what its trailers declare against its lines.
    const DescricaoLeiaute descricao = DescreveLeiauteRetorno(leiaute);
    VerificadorArquivo verificador(descricao);
    QByteArray bytes;
    for (int numero = 1; linhas.proxima(bytes); ++numero) {
        importacao.ProgressaoImportacao.avanca();
        const QString texto = DecodificaLinha(bytes, exame.utf8);
        // Runs ahead of the reader, so a line the reader rejects still counts towards what the
        // trailer declares.
        verificador.linha(numero, texto);
        try {
            leitor.le(numero, texto, saida);
        } catch (const std::exception& e) {
            resolvePendentes();
            importacao.RegistraDescarte(numero, motivoDe(e));
        }
    }
    // The reader may still deliver through `saida` here, so the final `resolvePendentes` has to
    // come after it.
    leitor.termina(saida);
    resolvePendentes();
    // The loop also stops when reading fails, which looks like the end of the file, so the status
    // is tested here. Rows resolved before the failure are already in `cdsRetorno` when this
    // throws.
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
        // Only totals and counts outside the sequence field go further; other findings of the
        // checker are passed over.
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

// Opens a new row and fills it with the columns read from the line. The row stays in edit until
// `resolve` posts it, so the steps can read and change it.
PreparoLinha::PreparoLinha(ContratoImportador& importacao, const LeiauteRetorno& leiaute,
                           int banco, const LinhaLida& lida)
    : importacao_(importacao),
      leiaute_(leiaute),
      linha_(importacao.cdsRetorno),
      banco_(banco),
      lida_(lida) {
    linha_.acrescenta();
    // Cleared before the copy, so a value the line itself brings for this column wins.
    linha_.defineValor("CODIGO_EMPRESA_BANCO", QVariant());
    for (auto it = lida.colunas.cbegin(); it != lida.colunas.cend(); ++it)
        linha_.defineValor(it.key(), it.value());
}

// The order matters: the title and account steps store the keys that `EtapaDadosTitulo` reads
// back, and the execution step sets the flag tested before posting. An exception from a step
// leaves the row unposted, for the caller to cancel.
void PreparoLinha::resolve() {
    const EtapasImportacao& e = leiaute_.etapas;
    executa(e.titulo, EtapaTitulo, *this);
    executa(e.conta, EtapaConta, *this);
    executa(e.datas, EtapaDatas, *this);
    executa(e.despesas, nullptr, *this);
    executa(e.motivos, EtapaMotivos, *this);
    executa(e.dadosTitulo, EtapaDadosTitulo, *this);
    executa(e.execucao, EtapaExecucao, *this);
    // A settlement is booked on its movement date: without one the line is not staged (the
    // run would take the credit date for it without a word).
    if (linha_.valor("EXECUTA_MOV_BANCARIO").toInt() == 1 &&
        lida_.colunas.contains(QStringLiteral("DATA_MOVIMENTO")) &&
        !linha_.valor("DATA_MOVIMENTO").toDate().isValid())
        throw Erro(QStringLiteral("a ocorrência %1 liquida o título e a data do movimento está "
                                  "zerada ou em branco.")
                       .arg(linha_.valor("CODIGO_OCORRENCIA").toString()));
    linha_.posta();
    // Runs only once the row is posted, for layouts that define it.
    executa(e.aposPostar, nullptr, *this);
}

// Looks first in the line's parsed values, then in the row, then in the file header. A field that
// exists in the row hides the header's value even when it is null.
QVariant PreparoLinha::valor(const QString& nome) const {
    if (const auto it = lida_.valores.constFind(nome); it != lida_.valores.constEnd()) return *it;
    if (linha_.temCampo(nome)) return linha_.valor(nome);
    return lida_.cabecalho.value(nome);
}

// Writes to the row only. If the parsed values hold the same name, `valor` keeps returning theirs,
// not what was set here.
void PreparoLinha::define(const QString& coluna, const QVariant& v) {
    linha_.defineValor(coluna, v);
}

void EtapaTitulo(PreparoLinha& l) {
    l.define("SEQUENCIAL_TITULO_RECEBER",
             l.importacao().LocalizaSequencialTitulo(l.banco(), l.chave("chaveTitulo"),
                                                     l.texto("NOSSO_NUMERO"), 0));
}

// The account key from the file goes into the lookup as a starting value, and the account, the
// original account and the pledge flag are read back after the call.
void EtapaConta(PreparoLinha& l) {
    qint64 conta = l.chave("chaveConta");
    qint64 original = 0;
    int caucionada = 0;
    // A line without this value passes 0 to the lookup instead of an invalid variant.
    const QVariant carteira = l.valor("carteira");
    l.importacao().LocalizaChaveConta(l.banco(), l.chave("numeroConta"), l.texto("identificacao"),
                                      l.chave("chaveTitulo"), carteira.isValid() ? carteira : 0,
                                      conta, original, caucionada);
    l.defineCaucionada(caucionada);
    l.define("SEQUENCIAL_CONTA_CORRENTE", conta);
    l.define("SEQUENCIAL_CONTA_ORIGINAL", original);
}

// The operation date is taken from the movement date, for layouts without a date step of their
// own.
void EtapaDatas(PreparoLinha& l) {
    l.define("DATA_OPERACAO", l.valor("DATA_MOVIMENTO"));
}

void EtapaMotivos(PreparoLinha& l) {
    // A layout without a reason table leaves `MOTIVO_REJEICAO` as the line brought it.
    if (!l.leiaute().motivos) return;
    l.define("MOTIVO_REJEICAO", l.leiaute().motivos->descreve(l.valor("CODIGO_OCORRENCIA").toInt(),
                                                               l.texto("motivos")));
}

// Takes its three keys from what the title and account steps stored, so it must run after both; a
// null key is passed as 0.
void EtapaDadosTitulo(PreparoLinha& l) {
    l.importacao().BuscaDadosTitulo(l.valor("SEQUENCIAL_CONTA_CORRENTE").toLongLong(),
                                    l.valor("SEQUENCIAL_CONTA_ORIGINAL").toLongLong(),
                                    l.valor("SEQUENCIAL_TITULO_RECEBER").toLongLong());
}

// Flags the instruction for each line, but the bank movement only when the lookup finds the
// occurrence settles the title at this bank. Otherwise that column is not touched, and `resolve`
// demands a movement date only where it is 1.
void EtapaExecucao(PreparoLinha& l) {
    l.define("EXECUTA_RET_INSTRUCAO", 1);
    if (l.importacao().BuscaInstrucaoBancoLiquida(l.valor("CODIGO_OCORRENCIA").toInt(),
                                                  l.banco()) > 0)
        l.define("EXECUTA_MOV_BANCARIO", 1);
}

}  // namespace cobranca
