// Reading the return before the run, and locking its titles.
#include "lancamento/processamento_retorno_execucao.h"

namespace cobranca {

bool ProcessamentoRetorno::Execucao::processado() {
    Consulta q(
        "SELECT COUNT(*) FROM KORVA_FIN.LOG_RETORNO"
        " WHERE SEQUENCIAL_RETORNO = :RETORNO AND PROCESSADO = 1");
    if (q.bind("RETORNO", retorno).valorUnico().toInt() > 0) return true;
    return variante->processadoNoRetorno(retorno);
}

void ProcessamentoRetorno::Execucao::preparaLog(int linhas) {
    Consulta q(
        "SELECT ID_LOG_RETORNO, ARQUIVO FROM KORVA_FIN.LOG_RETORNO"
        " WHERE SEQUENCIAL_RETORNO = :RETORNO ORDER BY ID_LOG_RETORNO DESC");
    q.bind("RETORNO", retorno);
    const QSqlRecord log = primeiraLinha(q);
    Transacao t;
    if (log.isEmpty()) {
        // Lines staged without an import log (none should be): the run needs one for its counts.
        logRetorno = static_cast<qlonglong>(ProximoSequencial("KORVA_FIN.SQ_LOG_RETORNO"));
        Consulta(
            "INSERT INTO KORVA_FIN.LOG_RETORNO (ID_LOG_RETORNO, SEQUENCIAL_RETORNO, DATA,"
            " EXCLUIDO, ARQUIVO, ESTRUTURA, REGISTROS, IMPORTADOS, REJEITADOS, PROCESSADO)"
            " SELECT :ID, SEQUENCIAL_RETORNO, " +
            dialeto().agora() +
            ", 0, NULLIF(NOME_ARQUIVO, '.'), 'OK', :REGISTROS, 0, 0, 0"
            " FROM KORVA_FIN.RETORNO WHERE SEQUENCIAL_RETORNO = :RETORNO")
            .bind("ID", logRetorno)
            .bind("REGISTROS", linhas)
            .bind("RETORNO", retorno)
            .executa();
        Consulta a("SELECT ARQUIVO FROM KORVA_FIN.LOG_RETORNO WHERE ID_LOG_RETORNO = :ID");
        arquivo = a.bind("ID", logRetorno).valorUnico().toString();
    } else {
        logRetorno = chave(log.value(0));
        arquivo = log.value(1).toString();
        if (!arquivo.trimmed().isEmpty())
            Consulta(
                "UPDATE KORVA_FIN.RETORNO SET NOME_ARQUIVO = :ARQUIVO"
                " WHERE SEQUENCIAL_RETORNO = :RETORNO")
                .bind("ARQUIVO", arquivo.left(255))
                .bind("RETORNO", retorno)
                .executa();
    }
    t.confirma();
    if (!opcoes.arquivoImportado.isEmpty()) arquivo = opcoes.arquivoImportado;
}

std::optional<QString> ProcessamentoRetorno::Execucao::confereArquivo() {
    // Read under the run's lock: a new import meanwhile records its own digest.
    Consulta q("SELECT RESUMO_ARQUIVO FROM KORVA_FIN.LOG_RETORNO WHERE ID_LOG_RETORNO = :ID");
    const QString resumo = q.bind("ID", logRetorno).valorUnico().toString().trimmed();
    if (resumo.isEmpty()) return std::nullopt;
    const QString nome = arquivo.trimmed();
    if (nome.isEmpty() || nome == QLatin1String(".") || !QFileInfo(nome).isFile())
        return QString(
                   "O arquivo %1 do retorno %2 não foi encontrado. Nenhum lançamento foi "
                   "feito.")
            .arg(nome, QString::number(retorno));
    QFile f(nome);
    if (!f.open(QIODevice::ReadOnly))
        throw Erro("Não foi possível ler o arquivo " + nome + ": " + f.errorString());
    QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw Erro("Não foi possível ler o arquivo " + nome + ": " + f.errorString());
    const QString atual =
        QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    if (atual.compare(resumo, Qt::CaseInsensitive) != 0)
        return QString(
                   "O arquivo %1 foi alterado depois da importação do retorno %2. Nenhum "
                   "lançamento foi feito; importe o arquivo novamente.")
            .arg(nome, QString::number(retorno));
    conteudoArquivo = std::move(bytes);
    return std::nullopt;
}

void ProcessamentoRetorno::Execucao::travaTitulos() {
    // Another run (of another return) may be settling the same titles: they are locked here,
    // in key order so that two runs never wait on each other, and each line then reads the
    // title as that run left it. SQLite's immediate transaction already serialises the runs.
    // The same read keeps what the lines need of their titles.
    const bool postgres = dialeto().tipo() == Dialeto::Tipo::PostgreSQL;
    auto le = [&](const char* trava) {
        titulos.clear();
        LeituraEmMassa q(
            QString("SELECT T.SEQUENCIAL_TITULO_RECEBER, T.DATA_BAIXA, T.SEQUENCIAL_BORDERO,"
                    " T.RETORNADO_CARTEIRA_COBRANCA FROM KORVA_FIN.TITULO_RECEBER T"
                    " WHERE T.SEQUENCIAL_TITULO_RECEBER IN (SELECT A.SEQUENCIAL_TITULO_RECEBER"
                    " FROM KORVA_FIN.ARQUIVO_RETORNO A WHERE A.SEQUENCIAL_RETORNO = :RETORNO)"
                    " ORDER BY T.SEQUENCIAL_TITULO_RECEBER%1")
                .arg(QLatin1String(trava)),
            {{"RETORNO", retorno}});
        while (q.proxima()) titulos.insert(chave(q.valor(0)), q.registro());
    };
    if (!postgres) return le("");
    // Held by another run: the clerk is told, and the run waits for it longer than for an
    // ordinary lock (banco/espera_titulos).
    auto texto = [](const QString& sql) {
        QSqlQuery q(conexao());
        if (!q.exec(sql))
            throw ErroBanco(q.lastError().databaseText().trimmed(),
                            q.lastError().nativeErrorCode());
    };
    auto espera = [](int segundos) {
        Consulta("SELECT set_config('lock_timeout', :ESPERA, true)")
            .bind("ESPERA", QString::number(segundos * 1000))
            .executa();
    };
    texto("SAVEPOINT TRAVA_TITULOS");
    try {
        le(" FOR UPDATE NOWAIT");
    } catch (const ErroBanco& e) {
        if (e.codigo() != QLatin1String("55P03")) throw;
        texto("ROLLBACK TO SAVEPOINT TRAVA_TITULOS");
        if (opcoes.aviso)
            opcoes.aviso(QString("O retorno %1 espera outro processamento que prende os mesmos "
                                 "títulos (até %2 s).")
                             .arg(retorno)
                             .arg(esperaTitulos()));
        espera(esperaTitulos());
        le(" FOR UPDATE");
        espera(esperaTrava());
    }
    texto("RELEASE SAVEPOINT TRAVA_TITULOS");
}

}  // namespace cobranca
