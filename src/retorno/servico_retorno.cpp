/*
 * Answers requests about a bank return with variant maps: creating one, importing a file into it
 * and reading back its stored lines. Each operation runs its whole body inside
 * ServicoHost::protege and reports a refusal by throwing from there. Import and reading first open
 * the return's record through the same check, so an unknown number stops them before anything else
 * happens. The import then hands that record to a ContratoImportador, which both sides share until
 * the method ends. Database failures during the import are turned into messages that say whether
 * the lines were kept.
 */
#include "retorno/servico_retorno.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QVariantList>

#include "frame/conjunto_dados.h"
#include "frame/consulta.h"
#include "frame/erro.h"
#include "frame/falha_banco.h"
#include "frame/mensagem.h"
#include "frame/quadro.h"
#include "frame/servico_host.h"
#include "retorno/contrato_importador.h"
#include "retorno/cadastro_retorno.h"

namespace cobranca {

namespace {

// Constructed during static initialisation, before main runs, so the lambda only describes how to
// build the service. The object is created later with app as its QObject parent, which then owns
// it.
RegistroGlobal registro("cobranca.servico.retorno",
                        [](QObject* app) -> QObject* { return new ServicoRetorno(app); });

// Leaves cadastro open on the requested return, so callers can read its fields straight
// afterwards. An empty result means that the number does not exist.
void exigeRetorno(ConjuntoDados& cadastro, qint64 sequencial) {
    AbreCadastroRetorno(cadastro, sequencial);
    if (cadastro.vazio()) throw Erro(QString("Retorno %1 não encontrado.").arg(sequencial));
}

// What the clerk is told when the server, not the file, ended the import: nothing of it stays.
QString falhaImportacao(const std::exception& e, qint64 sequencial, bool gravada) {
    // Only a lost connection needs gravada, because the link can drop after the lines were
    // committed. There is no default label: Outra leaves the switch and falls back to the
    // exception's own text.
    switch (tipoFalhaBanco(e)) {
        case TipoFalhaBanco::ConexaoPerdida:
            if (gravada)
                return QString(
                           "A conexão com o servidor caiu depois que as linhas do retorno %1 "
                           "foram gravadas; importe o arquivo de novo para concluir.")
                    .arg(sequencial);
            return QStringLiteral(
                "A conexão com o servidor caiu durante a importação; nenhuma linha foi gravada.");
        case TipoFalhaBanco::TravaOcupada:
            return QString(
                       "O retorno %1 está sendo processado ou importado por outro usuário; "
                       "nenhuma linha foi gravada. Tente de novo quando ele terminar.")
                .arg(sequencial);
        case TipoFalhaBanco::TempoEsgotado:
            return QString(
                       "Um comando da importação passou do limite de %1 s "
                       "(banco/limite_comando); nenhuma linha foi gravada.")
                .arg(limiteComando());
        case TipoFalhaBanco::Conflito:
            return QString(
                       "A importação do retorno %1 esbarrou %2 vezes seguidas na de outro "
                       "usuário; nenhuma linha foi gravada. Tente de novo.")
                .arg(sequencial)
                .arg(kExecucoesConflito);
        case TipoFalhaBanco::Outra:
            break;
    }
    return QString::fromUtf8(e.what());
}

// The return's last import read a file with these very bytes.
bool mesmoArquivo(qint64 sequencial, const QString& arquivo) {
    Consulta q(
        "SELECT RESUMO_ARQUIVO FROM KORVA_FIN.LOG_RETORNO WHERE SEQUENCIAL_RETORNO = :retorno"
        " ORDER BY ID_LOG_RETORNO DESC");
    // The newest log row comes first, so an older import of the same file does not count once
    // another has followed it.
    const QString resumo = q.bind("retorno", sequencial).valorUnico().toString().trimmed();
    // Without a recorded digest nothing can be proved equal, so the file is not even opened.
    if (resumo.isEmpty()) return false;
    QFile f(arquivo);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // An unreadable file counts as different, which sends the caller on to its refusal to
    // overwrite.
    if (!f.open(QIODevice::ReadOnly) || !hash.addData(&f)) return false;
    // toHex gives lowercase digits; ignoring case lets a digest stored in uppercase match too.
    return resumo.compare(QString::fromLatin1(hash.result().toHex()), Qt::CaseInsensitive) == 0;
}

}  // namespace

ServicoRetorno::ServicoRetorno(QObject* pai) : QObject(pai) {
    setObjectName("cobranca.servico.retorno");
}

QVariantMap ServicoRetorno::retornoNovo(const QVariantMap& argumentos) {
    return ServicoHost::protege([&] {
        const qint64 sequencial =
            NovoRetorno(argumentos.value("banco").toInt(), argumentos.value("conta").toLongLong());
        return QVariantMap{{"retorno", sequencial}};
    });
}

// Checks run from cheap to costly, and all refusals come before ExcluiLinhasRetorno. A refused
// request therefore leaves the existing lines alone.
QVariantMap ServicoRetorno::retornoImportar(const QVariantMap& argumentos) {
    return ServicoHost::protege([&]() -> QVariantMap {
        // Nobody is there to answer: every box goes to standard error, and a question is a No.
        RoteiroMensagens roteiro(RoteiroMensagens::Modo::Imprime);
        roteiro.respondeConfirmacoes(kRespostaNao);

        const qint64 sequencial = argumentos.value("retorno").toLongLong();
        const QString arquivo =
            QFileInfo(argumentos.value("arquivo").toString()).absoluteFilePath();
        ConjuntoDados cadastro;
        exigeRetorno(cadastro, sequencial);
        if (cadastro.valor("EXCLUIDO").toInt() == 1)
            throw Erro(QString("O retorno %1 foi excluído/ignorado.").arg(sequencial));
        if (cadastro.valor("PROCESSADO").toInt() > 0)
            throw Erro(QString("O retorno %1 já foi processado.").arg(sequencial));
        // isFile also turns down a directory, not just a missing path.
        if (!QFileInfo(arquivo).isFile())
            throw Erro(QString("Arquivo não encontrado: %1").arg(arquivo));

        // Declared after cadastro on purpose: locals are destroyed in reverse order, so the record
        // outlives the importer that holds a pointer to it.
        ContratoImportador importacao;
        importacao.CadastroRetorno = &cadastro;
        connect(&importacao.ProgressaoImportacao, &Progressao::mudou, this, &ServicoRetorno::progresso);
        QVariantMap resposta{{"retorno", sequencial}, {"importado", false}, {"linhas", 0}};

        // This case answers instead of throwing: the caller gets importado false and zero lines,
        // and the reason goes out through the message box.
        if (cadastro.valor("NUMERO_CONTA").isNull()) {
            importacao.ExibeMensagem(
                ContratoImportador::erro,
                QStringLiteral("Cota Corrente não informada! Por favor, verifique! "));
            return resposta;
        }
        Consulta conta(
            "SELECT TIPO_REMESSA, COALESCE(UTILIZA_COBREBEMX, 0) AS UTILIZA_COBREBEMX, "
            "LAYOUT_RETORNO FROM KORVA_FIN.CONTA_CORRENTE "
            "WHERE SEQUENCIAL_CONTA_CORRENTE = :conta");
        conta.bind("conta", cadastro.valor("SEQUENCIAL_CONTA_CORRENTE")).executa();
        QVariant layoutConta;
        // If no account row is found, both refusals below are skipped and layoutConta stays null,
        // which later selects layout 1.
        if (conta.proxima()) {
            // Trimming and uppercasing make a padded or lowercase code such as "pm " match "PM".
            const QString tipo = conta.valor(0).toString().trimmed().toUpper();
            if (tipo == "PM" || tipo == "PA")
                throw Erro(
                    "A conta do retorno troca os títulos pelo serviço de cobrança "
                    "(PlugBoleto): não há arquivo a importar.");
            if (conta.valor(1).toInt() == 1)
                throw Erro(
                    "A conta do retorno lê os arquivos pelo componente CobreBemX, "
                    "que este programa não oferece.");
            layoutConta = conta.valor(2);
            // Only the first row decides; the rest are read and ignored.
            while (conta.proxima()) {
            }
        }

        importacao.AbreRetorno();
        // A missing sobrepor converts to false, so replacing existing lines has to be requested
        // explicitly.
        if (!importacao.cdsRetorno.vazio() && !argumentos.value("sobrepor").toBool()) {
            // This very file was imported (its commit went through and the answer was lost):
            // the same command again finds it done, and leaves the lines as they are.
            if (mesmoArquivo(sequencial, arquivo)) {
                resposta["importado"] = true;
                resposta["jaImportado"] = true;
                resposta["linhas"] = importacao.cdsRetorno.quantidade();
                resposta["descartadas"] = QVariantList();
                return resposta;
            }
            throw Erro(QString("O retorno %1 já tem %2 linha(s) importada(s); use --sobrepor para "
                               "substituí-las.")
                           .arg(sequencial)
                           .arg(importacao.cdsRetorno.quantidade()));
        }
        const int layout = argumentos.value("layout", -1).toInt();
        // An explicit layout wins, and 0 counts as explicit because absence is marked by -1. With
        // no argument and an account layout of 3 the result is 3; with a null account layout it is
        // 1.
        importacao.rgLayout.ItemIndex = layout >= 0            ? layout
                                    : layoutConta.isNull() ? 1
                                                           : layoutConta.toInt();
        importacao.ArquivoImportado = arquivo;

        // The layout and path must be set by now, since ImportaPeloNome takes no arguments.
        importacao.ExcluiLinhasRetorno();
        bool importado = false;
        try {
            importado = importacao.ImportaPeloNome();
        } catch (const std::exception& e) {
            // ImportacaoGravada is asked at the moment of failure, so the message can tell a drop
            // after the commit from one before it.
            throw Erro(falhaImportacao(e, sequencial, importacao.ImportacaoGravada()));
        }
        // The importer works on this same record, so edits still pending or left in an open edit
        // state are written here. A result above zero is treated as failure.
        if (cadastro.alteracoesPendentes() > 0 ||
            cadastro.estado() != ConjuntoDados::Estado::Navegando)
            if (cadastro.aplicaAtualizacoes() > 0) throw ErroBanco(cadastro.ultimoErro());

        QVariantList descartadas;
        for (const LinhaDescartada& d : importacao.LinhasDescartadas())
            descartadas << QVariantMap{{"linha", d.linha}, {"motivo", d.motivo}};
        // ImportaPeloNome can return false without throwing; the reply then carries that false
        // along with the line count and discarded lines.
        resposta["importado"] = importado;
        resposta["linhas"] = importacao.cdsRetorno.quantidade();
        resposta["descartadas"] = descartadas;
        return resposta;
    });
}

QVariantMap ServicoRetorno::retornoLinhas(const QVariantMap& argumentos) {
    return ServicoHost::protege([&] {
        const qint64 sequencial = argumentos.value("retorno").toLongLong();
        ConjuntoDados cadastro;
        exigeRetorno(cadastro, sequencial);
        const QStringList& colunas = ColunasArquivoRetorno();
        // Columns are selected in the order of colunas, so position i in each row matches name i
        // in the reply. ID_ARQUIVO_RETORNO settles the order when LINHA repeats.
        Consulta q("SELECT " + colunas.join(", ") +
                   " FROM KORVA_FIN.ARQUIVO_RETORNO WHERE SEQUENCIAL_RETORNO = :retorno "
                   "ORDER BY LINHA, ID_ARQUIVO_RETORNO");
        q.bind("retorno", sequencial).executa();
        QVariantList linhas;
        while (q.proxima()) {
            QVariantList linha;
            linha.reserve(colunas.size());
            for (int i = 0; i < colunas.size(); ++i) linha << q.valor(i);
            // The QVariant wrapper keeps each row as one nested element; appending the bare list
            // would join its values into one flat list.
            linhas << QVariant(linha);
        }
        return QVariantMap{{"retorno", sequencial}, {"colunas", colunas}, {"linhas", linhas}};
    });
}

}  // namespace cobranca
