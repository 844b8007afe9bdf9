/*
 * Imports a bank's return file into staged lines of the selected retorno and keeps the log of that
 * import. ImportaPeloNome finds the importer function by its configured name; the importer fills
 * cdsRetorno in memory through the lookup methods, and GravaImportacao then replaces the stored
 * lines and writes the log in one transaction. The lookups share one ContextoImportacao, which a
 * Lote keeps alive for the whole import, so what they have read is reused from line to line. The
 * datasets work on the row that the global CadastroRetorno points to, so a retorno must be
 * selected before they are opened or filled.
 */
#include "retorno/contrato_importador.h"

#include <dlfcn.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <optional>

#include "acompanhamento/acompanhamento.h"
#include "frame/consulta.h"
#include "frame/falha_banco.h"
#include "frame/global_library.h"
#include "frame/mensagem.h"
#include "frame/rotinas_banco.h"
#include "retorno/cadastro_retorno.h"

namespace cobranca {

namespace {

// Columns of ARQUIVO_RETORNO in the order the SELECT of cdsRetorno lists them, each prefixed there
// with the alias R. ColunasArquivoRetorno hands out the same list, so a column added here must
// exist in the table.
const QStringList kColunas{"ID_ARQUIVO_RETORNO",
                           "SEQUENCIAL_RETORNO",
                           "LINHA",
                           "CODIGO_OCORRENCIA",
                           "DESCRICAO_OCORRENCIA",
                           "MOTIVO_REJEICAO",
                           "MOTIVO_PROTESTO",
                           "OBS_IMPORTACAO",
                           "SEU_NUMERO",
                           "NOSSO_NUMERO",
                           "NOSSO_NUMERO_CORRESPONDENTE",
                           "NUMERO_TITULO",
                           "IDENTIFICADOR_TITULO_BANCO",
                           "IDENTIFICACAO_EMPRESA",
                           "CODIGO_EMPRESA_BANCO",
                           "SEQUENCIAL_TITULO_RECEBER",
                           "SEQUENCIAL_CONTA_CORRENTE",
                           "SEQUENCIAL_CONTA_ORIGINAL",
                           "CODIGO_EMPRESA",
                           "NUMERO_CONTA_CORRENTE",
                           "DIGITO_CONTA_CORRENTE",
                           "NUMERO_AGENCIA",
                           "DIGITO_AGENCIA",
                           "CARTEIRA_BANCO",
                           "CARTEIRA_TITULO",
                           "TIPO_COBRANCA1",
                           "TIPO_COBRANCA2",
                           "DATA_MOVIMENTO",
                           "DATA_CREDITO",
                           "DATA_OPERACAO",
                           "DATA_VENCIMENTO",
                           "VENCIDO",
                           "VALOR_PAGO",
                           "VALOR_DESPESA",
                           "VALOR_ENCARGOS",
                           "VALOR_ACRESCIMO",
                           "VALOR_DESCONTO",
                           "VALOR_BRUTO",
                           "VALOR_TITULO",
                           "CONTA_ACRESCIMO1",
                           "CONTA_DESCONTO1",
                           "CODIGO_TIPO_BAIXA",
                           "CODIGO_HISTORICO",
                           "CODIGO_ESPECIE_MOVIMENTO",
                           "COMPLEMENTO",
                           "EXECUTA_RET_INSTRUCAO",
                           "EXECUTA_MOV_BANCARIO",
                           "ATUALIZA_NOSSO_NUMERO",
                           "REJEITADO",
                           "PROCESSADO",
                           "SITUACAO",
                           "SELECIONA",
                           "EXCLUIDO",
                           "CONCILIADO"};

// Joined, computed, or written only by processing: the line's apply leaves them alone.
const QStringList kSoLeitura{"NOME",          "LAYOUT_REMESSA", "LAYOUT_RETORNO", "DATA_BAIXA",
                             "DESC_SITUACAO", "SITUACAO",       "REJEITADO"};

const QString kFimImportacao =
    QStringLiteral("Processo de Importação de títulos do Arquivo concluído!");
const QString kImportadorAusente =
    QStringLiteral("Não foi possível Importar os títulos do arquivo retorno!");

// A null that still carries the date type, unlike a plain QVariant(), which is null with no type
// at all.
QVariant dataNula() {
    return QVariant(QMetaType(QMetaType::QDate));
}

// Reads a null key as 0, the value the lookups use for "no title" and "no account".
qint64 chave(const QVariant& v) {
    return v.isNull() ? 0 : v.toLongLong();
}

// Key field by name, every other field written; the listed ones not at all.
void marcaCampos(ConjuntoDados& c, const QString& chavePrimaria,
                 const QStringList& soLeitura = {}) {
    // The order of the tests matters: a field in soLeitura ends with no flags at all, even if it
    // is also the key, because the reset to 0 comes last.
    for (const QString& campo : c.nomesCampos()) {
        int flags = pfInUpdate | pfInWhere;
        if (campo == chavePrimaria) flags |= pfInKey;
        if (soLeitura.contains(campo)) flags = 0;
        c.defineFlags(campo, flags);
    }
}

// Dates up to and including 30 December 1899 count as empty, just like null or invalid ones; 31
// December 1899 is the first that counts as filled.
bool dataPreenchida(const QVariant& v) {
    const QDate d = v.toDate();
    return d.isValid() && d > QDate(1899, 12, 30);
}

// Shows at most 20 line numbers and counts the rest: 23 discarded lines give 20 numbers followed
// by " e outras 3", while exactly 20 give no suffix.
QString listaLinhas(const QList<LinhaDescartada>& linhas) {
    QStringList numeros;
    for (qsizetype i = 0; i < linhas.size() && i < 20; ++i)
        numeros << QString::number(linhas[i].linha);
    QString texto = numeros.join(", ");
    if (linhas.size() > 20) texto += QStringLiteral(" e outras %1").arg(linhas.size() - 20);
    return texto;
}

}  // namespace

// Progressao ------------------------------------------------------------------------------

void Progressao::reinicia(int maximo) {
    posicao_ = 0;
    maximo_ = maximo;
    Q_EMIT mudou(posicao_, maximo_);
}

// The position is not held to the maximum. The insert handler of cdsRetorno works out the lines
// still to read from both values, so an importer that advances wrongly also changes how many keys
// are asked for.
void Progressao::avanca(int passos) {
    posicao_ += passos;
    Q_EMIT mudou(posicao_, maximo_);
}

// The contract ----------------------------------------------------------------------------

ContratoImportador::ContratoImportador() {
    ProgressaoImportacao.setObjectName("ProgressaoImportacao");
    cdsRetorno.setObjectName("cdsRetorno");
    cdsLog.setObjectName("cdsLog");
    cdsErros.setObjectName("cdsErros");
    preparaConjuntos();
    // The timer must be running before the first lookup, because processaEventos reads its elapsed
    // time without checking that it was started.
    eventos_.start();
}

ContratoImportador::~ContratoImportador() = default;

void ContratoImportador::preparaConjuntos() {
    // Both joins are LEFT so that a line whose account or title was not found still appears. The
    // order by LINHA follows the file, and the key settles lines with the same number.
    cdsRetorno.defineSql(
        "SELECT R." + kColunas.join(", R.") +
        ", C.NOME, C.LAYOUT_REMESSA, C.LAYOUT_RETORNO, T.DATA_BAIXA, "
        "CASE R.SITUACAO WHEN 'O' THEN 'OK' WHEN 'R' THEN 'Rejeitado' ELSE '' END AS DESC_SITUACAO "
        "FROM KORVA_FIN.ARQUIVO_RETORNO R "
        "LEFT JOIN KORVA_FIN.CONTA_CORRENTE C ON C.SEQUENCIAL_CONTA_CORRENTE = "
        "R.SEQUENCIAL_CONTA_CORRENTE "
        "LEFT JOIN KORVA_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = "
        "R.SEQUENCIAL_TITULO_RECEBER "
        "WHERE R.SEQUENCIAL_RETORNO = :SEQUENCIAL_RETORNO ORDER BY R.LINHA, R.ID_ARQUIVO_RETORNO");
    // The SELECT reads three tables, so the one that receives the updates has to be named.
    cdsRetorno.defineTabela("KORVA_FIN.ARQUIVO_RETORNO");
    // The flags are set after opening, when the field names are known, and so again at every
    // reopening.
    cdsRetorno.aposAbrir = [](ConjuntoDados& c) {
        marcaCampos(c, "ID_ARQUIVO_RETORNO", kSoLeitura);
    };
    cdsRetorno.aposInserir = [this](ConjuntoDados& c) {
        // Inside a Lote the context hands out the key and is told how many lines remain, the
        // current one included: with maximo 100 and posicao 40 it gets 61. Without a context each
        // inserted line draws its own value from the sequence.
        c.defineValor("ID_ARQUIVO_RETORNO",
                      contexto_ ? contexto_->proximoIdRetorno(ProgressaoImportacao.maximo() -
                                                              ProgressaoImportacao.posicao() + 1)
                                : static_cast<qint64>(
                                      ProximoSequencial("KORVA_FIN.SQ_ARQUIVO_RETORNO")));
        c.defineValor("SEQUENCIAL_RETORNO", SequencialRetorno());
        for (const char* campo :
             {"EXECUTA_MOV_BANCARIO", "EXECUTA_RET_INSTRUCAO", "ATUALIZA_NOSSO_NUMERO", "REJEITADO",
              "PROCESSADO", "SELECIONA", "EXCLUIDO"})
            c.defineValor(campo, 0);
        for (const char* campo : {"VALOR_PAGO", "VALOR_DESPESA", "VALOR_ENCARGOS",
                                  "VALOR_ACRESCIMO", "VALOR_DESCONTO", "VALOR_BRUTO"})
            c.defineValor(campo, 0.0);
        // These defaults hold until the importer sets something else. DATA_OPERACAO starts null on
        // purpose: BuscaDadosTitulo takes DATA_MOVIMENTO as its reference date only while this
        // field is null.
        c.defineValor("CONCILIADO", QStringLiteral("S"));
        c.defineValor("COMPLEMENTO", QString(""));
        c.defineValor("DATA_OPERACAO", dataNula());
    };

    cdsLog.defineSql(
        "SELECT ID_LOG_RETORNO, SEQUENCIAL_RETORNO, DATA, EXCLUIDO, ARQUIVO, ESTRUTURA, "
        "REGISTROS, IMPORTADOS, REJEITADOS, PROCESSADO FROM KORVA_FIN.LOG_RETORNO "
        "WHERE SEQUENCIAL_RETORNO = :SEQUENCIAL_RETORNO ORDER BY ID_LOG_RETORNO");
    cdsLog.defineTabela("KORVA_FIN.LOG_RETORNO");
    cdsLog.aposAbrir = [](ConjuntoDados& c) { marcaCampos(c, "ID_LOG_RETORNO"); };
    cdsLog.aposInserir = [this](ConjuntoDados& c) {
        c.defineValor("ID_LOG_RETORNO",
                      static_cast<qint64>(ProximoSequencial("KORVA_FIN.SQ_LOG_RETORNO")));
        c.defineValor("SEQUENCIAL_RETORNO", SequencialRetorno());
        c.defineValor("DATA", DataHoraServidor());
        c.defineValor("EXCLUIDO", 0);
    };
    // Posting the log row writes it to the database at once, and GravaLog depends on that: its
    // later UPDATE of the digest finds the row by key. The counts are copied to the retorno first,
    // so they are already there if the write fails and throws.
    cdsLog.aposPostar = [this](ConjuntoDados& c) {
        copiaContagensParaRegistro();
        if (c.aplicaAtualizacoes() > 0) throw ErroBanco(c.ultimoErro());
    };

    // Error rows hang on a log row, not on the retorno itself, so the filter by retorno has to go
    // through LOG_RETORNO.
    cdsErros.defineSql(
        "SELECT E.ID_LOG_RETORNO_ERRO, E.ID_LOG_RETORNO, E.LINHA, E.MENSAGEM "
        "FROM KORVA_FIN.LOG_RETORNO_ERRO E "
        "JOIN KORVA_FIN.LOG_RETORNO L ON L.ID_LOG_RETORNO = E.ID_LOG_RETORNO "
        "WHERE L.SEQUENCIAL_RETORNO = :SEQUENCIAL_RETORNO "
        "ORDER BY E.ID_LOG_RETORNO_ERRO");
    cdsErros.defineTabela("KORVA_FIN.LOG_RETORNO_ERRO");
    cdsErros.aposAbrir = [](ConjuntoDados& c) { marcaCampos(c, "ID_LOG_RETORNO_ERRO"); };
    // The new row is tied to the log row cdsLog stands on, so the log must be posted before errors
    // are added. With the log closed or empty the reference stays null, and the join above would
    // not bring such a row back.
    cdsErros.aposInserir = [this](ConjuntoDados& c) {
        c.defineValor("ID_LOG_RETORNO_ERRO",
                      static_cast<qint64>(ProximoSequencial("KORVA_FIN.SQ_LOG_RETORNO_ERRO")));
        c.defineValor("ID_LOG_RETORNO", cdsLog.ativo() && !cdsLog.vazio()
                                            ? cdsLog.valor("ID_LOG_RETORNO")
                                            : QVariant());
    };
}

// Throws when no retorno is selected, but a selected one whose key is still null gives 0. The
// insert handlers call this too, so inserting a line without a selection fails as well.
qint64 ContratoImportador::SequencialRetorno() const {
    if (!CadastroRetorno) throw Erro("Nenhum retorno selecionado.");
    return chave(CadastroRetorno->valor("SEQUENCIAL_RETORNO"));
}

int ContratoImportador::CodigoBanco() const {
    if (!CadastroRetorno) throw Erro("Nenhum retorno selecionado.");
    return CadastroRetorno->valor("CODIGO_BANCO").toInt();
}

// The parameter is set while the dataset is closed, so that the opening already reads the rows of
// the selected retorno. All three are reopened together because the errors refer to the log and
// the log to the lines' retorno.
void ContratoImportador::AbreRetorno() {
    const qint64 sequencial = SequencialRetorno();
    for (ConjuntoDados* c : {&cdsRetorno, &cdsLog, &cdsErros}) {
        c->fecha();
        c->defineParametro("SEQUENCIAL_RETORNO", sequencial);
        c->abre();
    }
}

// Returns the answer of the message box. The 0 at the end is reached just for a value outside the
// four cases.
int ContratoImportador::ExibeMensagem(TipoAviso tipo, const QString& texto) {
    switch (tipo) {
        case alerta:
            return Mensagem(texto, mtAdvertencia);
        case erro:
            return Mensagem(texto, mtErro);
        case confirmacao:
            return Mensagem(texto, mtConfirmacao);
        case informacao:
            return Mensagem(texto, mtInformacao);
    }
    return 0;
}

// For a line that could not be staged: it is counted in the closing message and logged with its
// line number in the text. RegistraErroImportacao feeds the log alone, with the message as given.
void ContratoImportador::RegistraDescarte(int linha, const QString& motivo) {
    descartadas_.append({linha, motivo});
}

void ContratoImportador::RegistraErroImportacao(int linha, const QString& mensagem) {
    errosImportacao_.append({linha, mensagem});
}

// Lookups ---------------------------------------------------------------------------------

template <typename F>
auto ContratoImportador::comContexto(F&& f) {
    // With an import running, f gets the shared context. Otherwise a temporary one serves this
    // single call and its caches are lost afterwards, so many lookups in a row belong inside a
    // Lote. The auto return type drops references, so a result cannot point into the temporary
    // context; both calls of f must give the same type.
    if (contexto_) return f(*contexto_);
    ContextoImportacao avulso;
    return f(avulso);
}

// Whether this Lote owns the context is decided before one is created. A nested Lote finds
// contexto_ already set and just uses it, as when MarcaTitulosLiquidados runs within an import.
ContratoImportador::Lote::Lote(ContratoImportador& importacao)
    : importacao_(importacao), proprio_(!importacao.contexto_) {
    if (proprio_) importacao_.contexto_ = std::make_unique<ContextoImportacao>();
}

// The owner alone drops the context. If an inner Lote did so, the outer import would lose its
// caches and its reserved keys halfway.
ContratoImportador::Lote::~Lote() {
    if (proprio_) importacao_.contexto_.reset();
}

void ContratoImportador::processaEventos() {
    // The window repaints during long imports; more often than this buys nothing.
    if (eventos_.elapsed() < 50) return;
    // Restarted before the events run, so a handler that comes back into a lookup finds a fresh
    // timer and does not pump events again straight away. The time the handlers take also counts
    // towards the next 50 ms.
    eventos_.restart();
    // A program without a Qt application object has no events to process, and the import must
    // still run there.
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

// The account of the selected retorno goes along with the name; 0 stands for no selection or a
// retorno without an account.
bool ContratoImportador::NomeArquivoPadraoBanco(int codigoBanco, const QString& arquivo) {
    const qint64 conta =
        CadastroRetorno ? chave(CadastroRetorno->valor("SEQUENCIAL_CONTA_CORRENTE")) : 0;
    return comContexto([&](ContextoImportacao& c) {
        return c.nomeArquivoPadraoBanco(codigoBanco, arquivo, conta);
    });
}

bool ContratoImportador::ValidarPadraoNomeArquivo(qint64 chaveConta) {
    return comContexto(
        [&](ContextoImportacao& c) { return c.validaPadraoNomeArquivo(chaveConta); });
}

QString ContratoImportador::BuscaRetornoCobrancaConta(int codigoBanco, qint64 numeroConta,
                                                            qint64& chaveConta) {
    return comContexto([&](ContextoImportacao& c) {
        return c.retornoCobrancaConta(codigoBanco, numeroConta, chaveConta);
    });
}

// Window events may run before this returns, so handlers can act between two lines of the file. A
// caller must not assume that nothing else ran during the call.
qint64 ContratoImportador::LocalizaSequencialTitulo(int codigoBanco, qint64 chaveTitulo,
                                                          const QString& nossoNumero,
                                                          qint64 chaveConta) {
    const qint64 titulo = comContexto([&](ContextoImportacao& c) {
        return c.localizaSequencialTitulo(codigoBanco, chaveTitulo, nossoNumero, chaveConta);
    });
    processaEventos();
    return titulo;
}

qint64 ContratoImportador::LocalizaTituloFactoring(int codigoBanco, qint64 identificador) {
    return comContexto([&](ContextoImportacao& c) {
        return c.localizaTituloFactoring(codigoBanco, identificador);
    });
}

// chaveConta goes in as the account known so far and comes out as the posting account, which may
// be the credit account instead. The account identified from the file comes back in chaveOriginal,
// so a caller that needs its own input value has to copy it first.
void ContratoImportador::LocalizaChaveConta(int codigoBanco, qint64 numeroConta,
                                                  const QString& identificacao, qint64 chaveTitulo,
                                                  const QVariant& carteira, qint64& chaveConta,
                                                  qint64& chaveOriginal, int& caucionada) {
    const ContaLocalizada r = comContexto([&](ContextoImportacao& c) {
        return c.localizaChaveConta(codigoBanco, numeroConta, identificacao, chaveTitulo, carteira,
                                    chaveConta);
    });
    chaveConta = r.conta;
    chaveOriginal = r.original;
    caucionada = r.caucionada;
}

int ContratoImportador::BuscaInstrucaoBanco(int ocorrencia, int codigoBanco) {
    return comContexto(
        [&](ContextoImportacao& c) { return c.instrucaoBanco(ocorrencia, codigoBanco); });
}

int ContratoImportador::BuscaInstrucaoBancoLiquida(int ocorrencia, int codigoBanco) {
    return comContexto(
        [&](ContextoImportacao& c) { return c.instrucaoBancoLiquida(ocorrencia, codigoBanco); });
}

// Completes the current line of cdsRetorno from its title, account and company parameters; the
// flags choose which groups of fields are filled. The line is put in edit and left there, so the
// caller posts it. The result is true when both title and account were found, which does not mean
// every group was filled: a missing bank instruction returns earlier.
bool ContratoImportador::BuscaDadosTitulo(qint64 chaveConta, qint64 chaveOriginal,
                                                qint64 chaveTitulo, bool dadosOcorrencia,
                                                bool parametros, bool valoresPagamento,
                                                bool dadosConta, bool dadosAgencia) {
    ConjuntoDados& l = cdsRetorno;
    l.edita();
    return comContexto([&](ContextoImportacao& ctx) {
        // Two kinds of "not found" are told apart: no row at all leaves d empty, while a row whose
        // title or account is null still carries the other part and is used further down.
        const std::optional<DadosTitulo> d =
            ctx.dadosTitulo(chaveTitulo, chaveConta, chaveOriginal, l.valor("CARTEIRA_BANCO"));
        const bool achou = d && !d->titulo.isNull() && !d->conta.isNull();

        // DATA_MOVIMENTO steps in when DATA_OPERACAO is null, and DATA_CREDITO when the date
        // chosen so far is empty or not after 30 December 1899. A DATA_OPERACAO that is filled
        // with such an old date therefore goes straight to DATA_CREDITO.
        QVariant referencia = l.valor("DATA_OPERACAO");
        if (referencia.isNull()) referencia = l.valor("DATA_MOVIMENTO");
        if (!dataPreenchida(referencia)) referencia = l.valor("DATA_CREDITO");
        const QDate vencimento = d ? d->dataVencimento.toDate() : QDate();
        const QDate dataReferencia = referencia.toDate();
        // Overdue means strictly before the reference date: due on the 10th and paid on the 10th
        // gives 0, paid on the 11th gives 1. If either date is missing the line counts as not
        // overdue.
        l.defineValor("VENCIDO", vencimento.isValid() && dataReferencia.isValid() &&
                                         vencimento < dataReferencia
                                     ? 1
                                     : 0);
        l.defineValor("DATA_VENCIMENTO", vencimento.isValid() ? QVariant(vencimento) : dataNula());
        l.defineValor("CARTEIRA_TITULO", d ? d->carteiraTitulo : QVariant());

        const int ocorrencia = l.valor("CODIGO_OCORRENCIA").toInt();
        const int banco = CodigoBanco();
        // A 0 here means that the occurrence is not registered for this bank, which is tested
        // further down, after the description has been set.
        const int instrucao = ctx.instrucaoBanco(ocorrencia, banco);
        if (dadosOcorrencia)
            l.defineValor("DESCRICAO_OCORRENCIA", ctx.descricaoInstrucao(instrucao));

        const QString titulo = QString::number(chaveTitulo);
        if (!d) {
            l.defineValor("OBS_IMPORTACAO", "Chave Tít(" + titulo + ") Chave Conta Corrente(" +
                                                QString::number(chaveConta) + ") não encontrados!");
            return false;
        }
        // The note is written and the parameters and values are left unfilled, yet the result
        // still tells whether title and account exist. Callers that need the values cannot rely on
        // the result alone.
        if (instrucao == 0) {
            l.defineValor("OBS_IMPORTACAO",
                          "Chave Tít(" + titulo + ") - Código Instrução (" +
                              QString::number(ocorrencia) +
                              ") Não Cadastrado para esse Banco. Por favor Verifique no cadasro de "
                              "Instrução Cobrança, Grade Instrução Banco !");
            return achou;
        }
        // No return here: the note is written and the groups below are still filled with whatever
        // part was found.
        if (!achou) {
            if (d->titulo.isNull())
                l.defineValor("OBS_IMPORTACAO", "Chave Tít(" + titulo + ") não encontrado!");
            else
                l.defineValor(
                    "OBS_IMPORTACAO",
                    "Chave Conta Corrente(" + QString::number(chaveConta) + ") não encontrados!");
        }
        // A company that turns discounts into a rebate instruction must have that instruction
        // configured, with a code above 0. Otherwise the user is told and AbortoSilencioso ends
        // the whole import, not just this line; ImportaPeloNomeUmaVez catches it and returns false
        // without a second message.
        if (d->tipoDescontoCobranca == QLatin1String("I") &&
            (d->instrucaoAbatimentoCobranca.isNull() ||
             d->instrucaoAbatimentoCobranca.toDouble() <= 0)) {
            const QString texto = QStringLiteral(
                "Nos parametros financeiros foi informado que quando houver desconto terá que "
                "gerar "
                "uma instrução de abatimento porém a mesma não foi configurada, por favor, "
                "informe-a na aba \"Cobrança, quadro Arquivos Remessa/Retorno, campo Forma de "
                "Desconto");
            ExibeMensagem(alerta, texto);
            throw AbortoSilencioso(texto);
        }
        if (parametros) {
            l.defineValor("CODIGO_EMPRESA", d->codigoEmpresa);
            l.defineValor("CONTA_ACRESCIMO1", d->contaAcrescimo1);
            l.defineValor("CONTA_DESCONTO1", d->contaDesconto1);
            l.defineValor("CODIGO_TIPO_BAIXA", d->codigoTipoBaixa);
            l.defineValor("CODIGO_HISTORICO", d->codigoHistorico);
            l.defineValor("CODIGO_ESPECIE_MOVIMENTO", d->codigoEspecieMovimento);
            l.defineValor("NUMERO_TITULO", d->numeroTitulo);
            // A title whose bank number is "." has none yet, so the line is marked to bring the
            // number from the file.
            l.defineValor("ATUALIZA_NOSSO_NUMERO",
                          d->numeroTituloBanco.toString() == QLatin1String(".") ? 1 : 0);
        }
        // Without a title the open value would be just its default 0, and splitting the payment
        // against it would mean nothing. VALOR_PAGO is read before it is overwritten with the
        // calculated amount, so a second call on the same line starts from the first call's
        // result.
        if (valoresPagamento && !d->titulo.isNull()) {
            const ValoresPagamento v =
                calculaValores(*d, l.valor("VALOR_PAGO").toDouble(), l.valor("DATA_MOVIMENTO"));
            l.defineValor("VALOR_TITULO", v.titulo);
            l.defineValor("VALOR_DESCONTO", v.desconto);
            l.defineValor("VALOR_ACRESCIMO", v.acrescimo);
            l.defineValor("VALOR_PAGO", v.pago);
            l.defineValor("VALOR_BRUTO", v.bruto);
        }
        // Turns numbers into text but keeps null as null, since toString alone would turn it into
        // an empty text.
        auto texto = [](const QVariant& v) {
            return v.isNull() ? QVariant() : QVariant(v.toString());
        };
        if (dadosConta) {
            l.defineValor("NUMERO_CONTA_CORRENTE", texto(d->numeroConta));
            l.defineValor("DIGITO_CONTA_CORRENTE", d->digitoConta);
        }
        if (dadosAgencia) {
            l.defineValor("NUMERO_AGENCIA", texto(d->codigoAgencia));
            l.defineValor("DIGITO_AGENCIA", d->digitoAgencia);
        }
        return achou;
    });
}

// The import ------------------------------------------------------------------------------

void ContratoImportador::ExcluiLinhasRetorno() {
    // Only the lines in memory go: the stored ones are replaced when the new file has been
    // read in full (GravaImportacao), and stay when it is refused or the import dies.
    AbreRetorno();
    // The log and errors just opened stay loaded; the lines alone are emptied, so the importer
    // starts from nothing while the stored rows are untouched.
    cdsRetorno.esvazia();
}

// Replaces the lines and writes the log within one transaction; any exception before confirma
// leaves the import unconfirmed. TravaRetorno comes first because its answer, whether the retorno
// was already processed, must still hold when the lines are deleted.
void ContratoImportador::GravaImportacao() {
    Transacao transacao;
    if (TravaRetorno(SequencialRetorno())) {
        const QString texto = QStringLiteral("O retorno %1 já foi processado. Nenhuma linha foi "
                                             "importada.")
                                  .arg(SequencialRetorno());
        ExibeMensagem(alerta, texto);
        throw AbortoSilencioso(texto);
    }
    // Has to come before the staged lines are applied: the filter is by retorno, so run afterwards
    // it would delete the new lines too.
    Consulta("DELETE FROM KORVA_FIN.ARQUIVO_RETORNO WHERE SEQUENCIAL_RETORNO = :retorno")
        .bind("retorno", SequencialRetorno())
        .executa();
    if (cdsRetorno.aplicaAtualizacoes() > 0) throw ErroBanco(cdsRetorno.ultimoErro());
    // The log as it is now, under the lock: another import may have written it meanwhile.
    for (ConjuntoDados* c : {&cdsLog, &cdsErros}) {
        c->fecha();
        c->defineParametro("SEQUENCIAL_RETORNO", SequencialRetorno());
        c->abre();
    }
    GravaLog();
    transacao.confirma();
    // Set right after the commit. From here ImportaPeloNome no longer repeats the import, even if
    // a later step fails with a conflict, because the lines are already stored.
    gravada_ = true;
    AcompanhaRetorno(SequencialRetorno());
}

bool ContratoImportador::ImportaPeloNome() {
    // A commit that met another session's transaction (serialization failure, deadlock) left
    // nothing: the file is read again and the whole import done once more.
    for (int execucao = 1;; ++execucao) {
        try {
            return ImportaPeloNomeUmaVez();
        } catch (const std::exception& e) {
            // Repeats solely for a database conflict, before anything was committed and while runs
            // are left. Everything else goes on to the caller with its original type.
            if (gravada_ || execucao >= kExecucoesConflito ||
                tipoFalhaBanco(e) != TipoFalhaBanco::Conflito)
                throw;
            // Lines staged by the failed run are dropped from memory, or the next run would add
            // the same file a second time.
            ExcluiLinhasRetorno();
        }
    }
}

// Does one complete import. True means the lines were committed, even if some lines of the file
// were discarded. False means the user has already been told why nothing was imported; other
// failures leave as exceptions.
bool ContratoImportador::ImportaPeloNomeUmaVez() {
    // Everything a former run collected is cleared, so that a repeated import does not log or
    // count the same lines twice.
    gravada_ = false;
    descartadas_.clear();
    ChaveContaImportador = 0;
    errosImportacao_.clear();
    avisos_.clear();
    // Whatever ends the import early, the window shows the stored lines again.
    struct Restaura {
        // Declared before the Lote and the Silencio, so it is destroyed after them: the datasets
        // are reopened when the import's context is gone and cdsRetorno is no longer silenced.
        ContratoImportador& i;
        bool concluida = false;
        ~Restaura() {
            if (concluida) return;
            try {
                // Failures here are swallowed because this can run while another exception is on
                // its way, and a second one leaving the destructor would end the program.
                i.AbreRetorno();
            } catch (...) {
            }
        }
    } restaura{*this};
    const int banco = CodigoBanco();
    // Reads the importer name set for the bank and, as POR_CONTA, whether at least one account of
    // that bank has a name of its own. Blank names do not count.
    Consulta qb(
        "SELECT B.RETORNO_COBRANCA_ELETRONICA, CASE WHEN EXISTS (SELECT 1 "
        "FROM KORVA_FIN.CONTA_CORRENTE C "
        "JOIN KORVA_FIN.AGENCIA A ON A.SEQUENCIAL_AGENCIA = C.SEQUENCIAL_AGENCIA "
        "WHERE A.CODIGO_BANCO = B.CODIGO_BANCO AND C.RETORNO_COBRANCA_ELETRONICA IS NOT NULL "
        "AND TRIM(C.RETORNO_COBRANCA_ELETRONICA) <> '') THEN 1 ELSE 0 END AS POR_CONTA "
        "FROM KORVA_FIN.BANCO B WHERE B.CODIGO_BANCO = :banco");
    qb.bind("banco", banco).executa();
    QString nome;
    bool porConta = false;
    if (qb.proxima()) {
        nome = qb.valor(0).toString().trimmed();
        porConta = qb.valor(1).toInt() != 0;
    }
    // Reads the result to its end, so the query is not left half-read while the import runs.
    while (qb.proxima()) {
    }
    // One account with its own importer is enough to make the account mandatory for the whole
    // bank. The name found for the account then replaces the bank's, even when it is empty, which
    // ends in the message about the missing importer.
    if (porConta) {
        const QVariant numero = CadastroRetorno->temCampo("NUMERO_CONTA")
                                    ? CadastroRetorno->valor("NUMERO_CONTA")
                                    : QVariant();
        if (numero.isNull() || numero.toLongLong() == 0) {
            ExibeMensagem(alerta, QStringLiteral("Por favor Informe uma Conta Corrente! "));
            return false;
        }
        qint64 contaImportador = 0;
        nome = BuscaRetornoCobrancaConta(banco, numero.toLongLong(), contaImportador);
        ChaveContaImportador = contaImportador;
    }
    const FnImportaRetorno importador = LocalizaImportador(nome);
    if (!importador) {
        ExibeMensagem(erro, kImportadorAusente);
        return false;
    }
    if (QCoreApplication::instance()) QCoreApplication::processEvents();

    Lote lote(*this);
    // Held in an optional so that it can be released before the closing message, not just at the
    // end of the method.
    std::optional<ConjuntoDados::Silencio> silencio(std::in_place, cdsRetorno);
    {
        // SQLite keeps sequences in a table: the import's draws go in one write, committed
        // even when the importer fails, so that no staged key is ever drawn twice.
        std::optional<Transacao> sorteios;
        if (dialeto().tipo() == Dialeto::Tipo::SQLite) sorteios.emplace();
        try {
            importador(*this);
        } catch (const AbortoSilencioso&) {
            // The abandoned lines are gone, but the drawn keys are confirmed anyway, and the
            // transaction is closed before the method returns.
            if (sorteios) sorteios->confirma();
            return false;
        } catch (...) {
            if (sorteios) sorteios->confirma();
            throw;
        }
        if (sorteios) sorteios->confirma();
    }
    try {
        GravaImportacao();
    } catch (const AbortoSilencioso&) {
        return false;
    }
    // The new lines are stored and in memory, so there is nothing to go back to. Set before the
    // settlement dates are filled, so a failure there does not reopen the datasets.
    restaura.concluida = true;
    MarcaTitulosLiquidados();
    silencio.reset();

    if (descartadas_.isEmpty()) {
        ExibeMensagem(informacao, kFimImportacao);
    } else {
        const auto n = descartadas_.size();
        ExibeMensagem(
            alerta,
            kFimImportacao + "\r\n\r\n" +
                (n == 1 ? QStringLiteral("Atenção: 1 linha do arquivo não foi importada: ")
                        : QStringLiteral("Atenção: %1 linhas do arquivo não foram importadas: ")
                              .arg(n)) +
                listaLinhas(descartadas_) + QStringLiteral(". Veja os erros do retorno."));
    }
    return true;
}

// Runs whenever the log row is posted. GravaLog posts both counts as 0, so after an import the
// total is 0 too, while the number of staged lines stands in REGISTROS of the log. The retorno is
// left in edit for its owner to post, and columns its query lacks are skipped.
void ContratoImportador::copiaContagensParaRegistro() {
    if (!CadastroRetorno || !CadastroRetorno->ativo() || CadastroRetorno->vazio()) return;
    ConjuntoDados& r = *CadastroRetorno;
    r.edita();
    const int importados = cdsLog.valor("IMPORTADOS").toInt();
    const int rejeitados = cdsLog.valor("REJEITADOS").toInt();
    auto define = [&](const char* campo, const QVariant& v) {
        if (r.temCampo(campo)) r.defineValor(campo, v);
    };
    define("REGISTROS_IMPORTADOS", importados);
    define("REGISTROS_REJEITADOS", rejeitados);
    define("TOTAL_REGISTROS", importados + rejeitados);
    define("PROCESSADO", cdsLog.valor("PROCESSADO"));
}

// Runs inside the transaction of GravaImportacao, and the order counts: the log row is posted
// first because the digest and the error rows need its key.
void ContratoImportador::GravaLog() {
    if (!cdsLog.ativo()) {
        cdsLog.defineParametro("SEQUENCIAL_RETORNO", SequencialRetorno());
        cdsLog.abre();
    }
    // A retorno keeps one current log row: a repeated import overwrites the first one instead of
    // adding another.
    if (cdsLog.vazio()) {
        cdsLog.acrescenta();
    } else {
        cdsLog.primeiro();
        cdsLog.edita();
    }
    cdsLog.defineValor("ARQUIVO", ArquivoImportado);
    cdsLog.defineValor("ESTRUTURA", QStringLiteral("OK"));
    cdsLog.defineValor("REGISTROS", cdsRetorno.ativo() ? cdsRetorno.quantidade() : 0);
    cdsLog.defineValor("IMPORTADOS", 0);
    cdsLog.defineValor("REJEITADOS", 0);
    cdsLog.posta();

    // The run refuses a file that changed after this import: the digest of the bytes read now.
    QVariant resumo{QMetaType(QMetaType::QString)};
    if (!ArquivoImportado.isEmpty() && QFileInfo(ArquivoImportado).isFile()) {
        QFile arquivo(ArquivoImportado);
        QCryptographicHash hash(QCryptographicHash::Sha256);
        // A file that exists but cannot be read in full throws, and the import is then not
        // committed. Where the name is empty or no such file exists, the digest is stored as null.
        if (!arquivo.open(QIODevice::ReadOnly) || !hash.addData(&arquivo) ||
            arquivo.error() != QFileDevice::NoError)
            throw Erro(QStringLiteral("Não foi possível ler o arquivo %1: %2")
                           .arg(ArquivoImportado, arquivo.errorString()));
        resumo = QString::fromLatin1(hash.result().toHex());
    }
    // RESUMO_ARQUIVO is not among the columns cdsLog selects, so it is written by a statement of
    // its own.
    Consulta(
        "UPDATE KORVA_FIN.LOG_RETORNO SET RESUMO_ARQUIVO = :resumo "
        "WHERE ID_LOG_RETORNO = :log")
        .bind("resumo", resumo)
        .bind("log", chave(cdsLog.valor("ID_LOG_RETORNO")))
        .executa();

    if (CadastroRetorno && CadastroRetorno->temCampo("NOME_ARQUIVO") &&
        !ArquivoImportado.isEmpty()) {
        CadastroRetorno->edita();
        CadastroRetorno->defineValor("NOME_ARQUIVO", QFileInfo(ArquivoImportado).fileName());
    }

    // The log row stands for this import: the error rows of an earlier one go, and each line
    // of the file that could not be staged gets one.
    if (!cdsErros.ativo()) {
        cdsErros.defineParametro("SEQUENCIAL_RETORNO", SequencialRetorno());
        cdsErros.abre();
    }
    const qint64 log = chave(cdsLog.valor("ID_LOG_RETORNO"));
    // Goes backwards because excluding a row moves the later ones up: with row 3 gone, the old row
    // 4 takes its place but was already visited. Going forwards would skip it. Rows of other logs
    // stay.
    for (int i = cdsErros.quantidade() - 1; i >= 0; --i) {
        cdsErros.vaiPara(i);
        if (chave(cdsErros.valor("ID_LOG_RETORNO")) == log) cdsErros.exclui();
    }
    for (const LinhaDescartada& e : errosImportacao_) {
        cdsErros.acrescenta();
        cdsErros.defineValor("LINHA", e.linha);
        // The text is cut to 4000 characters; for discarded lines the cut comes after the prefix
        // is added, so the line number is kept.
        cdsErros.defineValor("MENSAGEM", e.motivo.left(4000));
        cdsErros.posta();
    }
    for (const LinhaDescartada& d : descartadas_) {
        cdsErros.acrescenta();
        cdsErros.defineValor("LINHA", d.linha);
        cdsErros.defineValor("MENSAGEM", QStringLiteral("Linha %1 do arquivo não importada: %2")
                                             .arg(d.linha)
                                             .arg(d.motivo)
                                             .left(4000));
        cdsErros.posta();
    }
    for (const LinhaDescartada& a : avisos_) {
        cdsErros.acrescenta();
        cdsErros.defineValor("LINHA", a.linha);
        cdsErros.defineValor("MENSAGEM", a.motivo.left(4000));
        cdsErros.posta();
    }
    // Unlike the log, the error rows are not written when posted; this single call sends the
    // deletions and the new rows together.
    if (cdsErros.aplicaAtualizacoes() > 0) throw ErroBanco(cdsErros.ultimoErro());
}

// Shows in the staged lines the settlement date of titles already settled. DATA_BAIXA is one of
// the fields in kSoLeitura, so the date is for the lines in memory and the apply does not write
// it.
void ContratoImportador::MarcaTitulosLiquidados() {
    if (!cdsRetorno.ativo()) return;
    // Makes sure contexto_ exists for the batch read below, also when this is called outside an
    // import.
    Lote lote(*this);
    const int excluido = cdsRetorno.indiceCampo("EXCLUIDO");
    const int titulo = cdsRetorno.indiceCampo("SEQUENCIAL_TITULO_RECEBER");
    const int dataBaixa = cdsRetorno.indiceCampo("DATA_BAIXA");
    if (excluido < 0 || titulo < 0 || dataBaixa < 0)
        throw Erro(QStringLiteral("Campo EXCLUIDO, SEQUENCIAL_TITULO_RECEBER ou DATA_BAIXA não "
                                  "encontrado."));
    // A line still in edit, as BuscaDadosTitulo leaves it, is posted before the loops move to
    // other rows.
    cdsRetorno.posta();
    // The settlement dates of the lines' titles read in a few statements, not one per line.
    std::vector<qint64> titulos;
    for (int i = 0; i < cdsRetorno.quantidade(); ++i)
        if (cdsRetorno.valorEm(i, excluido).toInt() != 1)
            titulos.push_back(chave(cdsRetorno.valorEm(i, titulo)));
    const QHash<qint64, QVariant> baixas = contexto_->datasBaixaTitulos(titulos);
    for (int i = 0; i < cdsRetorno.quantidade(); ++i) {
        if (cdsRetorno.valorEm(i, excluido).toInt() == 1) continue;
        const QVariant baixa = baixas.value(chave(cdsRetorno.valorEm(i, titulo)));
        // Titles not found give a null from value() and are skipped, and so are lines that already
        // have a date: an existing one is not replaced.
        if (baixa.isNull() || !cdsRetorno.valorEm(i, dataBaixa).isNull()) continue;
        cdsRetorno.vaiPara(i);
        cdsRetorno.edita();
        cdsRetorno.defineValor(dataBaixa, baixa);
        cdsRetorno.posta();
    }
    if (cdsRetorno.aplicaAtualizacoes() > 0) throw ErroBanco(cdsRetorno.ultimoErro());
    if (!cdsRetorno.vazio()) cdsRetorno.primeiro();
}

// Importers by name -----------------------------------------------------------------------

FnImportaRetorno LocalizaImportador(const QString& nome) {
    // Only the importer families: any other export would be called with the wrong argument.
    const QString n = nome.trimmed();
    // The prefix is also what turns away an empty name, so a bank without a configured importer
    // ends here.
    if (!n.startsWith(QLatin1String("ex_importa_retorno_"))) return nullptr;
    Dl_info proprio{};
    if (!dladdr(reinterpret_cast<void*>(&LocalizaImportador), &proprio) || !proprio.dli_fname)
        return nullptr;
    // This module's own handle; in a program linked with the library's objects, the program.
    void* modulo = dlopen(proprio.dli_fname, RTLD_NOW | RTLD_NOLOAD);
    if (!modulo) modulo = dlopen(nullptr, RTLD_NOW);
    if (!modulo) return nullptr;
    // dlsym also searches the libraries this module depends on, so the symbol found may belong to
    // another one; the check below compares load addresses to rule that out.
    void* simbolo = dlsym(modulo, n.toLatin1().constData());
    // Gives back just the reference taken by dlopen. The module stays loaded, since this very code
    // runs from it, so the function pointer remains valid.
    dlclose(modulo);
    Dl_info achado{};
    if (!simbolo || !dladdr(simbolo, &achado) || achado.dli_fbase != proprio.dli_fbase)
        return nullptr;
    return reinterpret_cast<FnImportaRetorno>(simbolo);
}

// The reference points to a constant of this module, so it may be kept for as long as the module
// is loaded.
const QStringList& ColunasArquivoRetorno() {
    return kColunas;
}

}  // namespace cobranca
