// Finishing a run: commit or rejection, the log's counts, the file's new name.
#include "lancamento/processamento_retorno_execucao.h"

namespace cobranca {

// Closes a run in one of two ways. On success the counts, line marks, the return's own mark and
// the file's bytes are written in the run's transaction, which is committed before the file on
// disk is renamed. On rejection that transaction is undone first, and the counts, marks and error
// rows go into a new one, so they outlive the undone bookings. Both paths update the same log row,
// where PROCESSADO = 1 is what later marks the return as done.
void ProcessamentoRetorno::Execucao::gravaContagem(int importados, int rejeitados, int processado) {
    const bool excluidas = variante->excluiLinhas();
    Consulta log(QString("UPDATE KORVA_FIN.LOG_RETORNO SET IMPORTADOS = :IMPORTADOS,"
                         " REJEITADOS = :REJEITADOS, PROCESSADO = :PROCESSADO%1"
                         " WHERE ID_LOG_RETORNO = :ID")
                     .arg(excluidas ? ", EXCLUIDO = :EXCLUIDO" : ""));
    log.bind("IMPORTADOS", importados)
        .bind("REJEITADOS", rejeitados)
        .bind("PROCESSADO", processado)
        .bind("ID", logRetorno);
    // The placeholder exists only when the clause was added above, so both must hang on the same
    // flag.
    if (excluidas) log.bind("EXCLUIDO", r.ignoradas);
    log.executa();
}

ResultadoProcessamento ProcessamentoRetorno::Execucao::conclui() {
    auto* sessao = TGlobal_Library::instancia();
    gravaContagem(r.processadas, 0, 1);
    // Where the variant excludes lines, those stay unmarked; a null EXCLUIDO counts as not
    // excluded.
    Consulta linhas(QString("UPDATE KORVA_FIN.ARQUIVO_RETORNO SET PROCESSADO = 1, REJEITADO = 0"
                            " WHERE SEQUENCIAL_RETORNO = :RETORNO%1")
                        .arg(variante->excluiLinhas() ? " AND COALESCE(EXCLUIDO, 0) = 0" : ""));
    linhas.bind("RETORNO", retorno).executa();
    variante->marcaProcessado(retorno);
    reserva->devolve();

    // The file goes into the return with the same commit; it is renamed only once that holds.
    const bool comArquivo =
        conteudoArquivo.has_value() ||
        (!arquivo.trimmed().isEmpty() && arquivo.trimmed() != QLatin1String(".") &&
         QFileInfo(arquivo).isFile());
    // The bytes checked against the import's digest are preferred, so what is stored is what was
    // checked. The disk is read only when no digest check kept them, and a read error throws
    // before the commit.
    if (comArquivo) {
        QByteArray bytes;
        if (conteudoArquivo) {
            bytes = *conteudoArquivo;
        } else {
            QFile f(arquivo);
            if (!f.open(QIODevice::ReadOnly))
                throw Erro("Não foi possível ler o arquivo " + arquivo + ": " + f.errorString());
            bytes = f.readAll();
            if (f.error() != QFileDevice::NoError)
                throw Erro("Não foi possível ler o arquivo " + arquivo + ": " + f.errorString());
        }
        Consulta(
            "UPDATE KORVA_FIN.RETORNO SET ARQUIVO_RETORNO = :ARQUIVO WHERE SEQUENCIAL_RETORNO = "
            ":RETORNO")
            .bind("ARQUIVO", bytes)
            .bind("RETORNO", retorno)
            .executa();
    }

    descartaErrosAnteriores();
    // Set just before the commit, so that a failure in it can be told from one in the lines.
    etapa = Etapa::Confirmacao;
    sessao->confirmaTransacao();
    r.situacao = Situacao::Concluido;

    if (comArquivo) {
        const QString bak = NomeArquivoBak(arquivo);
        QFile f(arquivo);
        // QFile::rename does not overwrite, so an existing .BAK makes it fail. The bookings are
        // already committed by then: the failure is only reported and the result stays Concluido.
        if (f.rename(bak)) {
            r.arquivoBak = bak;
        } else {
            r.falhaArquivo = "O retorno foi processado, mas o arquivo " + arquivo +
                             " não pôde ser renomeado para " + bak + ": " + f.errorString();
            advertencia(r.falhaArquivo);
        }
    }
    caixa("Processamento concluído!\nForam processadas " + QString::number(r.processadas) +
              " linhas.",
          QStringLiteral(".:: Confirma Processamento Retorno ::."), QMessageBox::Information,
          QMessageBox::Ok);
    return r;
}

ResultadoProcessamento ProcessamentoRetorno::Execucao::rejeita(
    const QList<ResultadoProcessamento::Rejeicao>& falhas) {
    TGlobal_Library::instancia()->desfazTransacao();
    r.recebimentos.clear();
    r.rejeicoes = falhas;
    r.processadas = 0;

    // Outside the undone work: the counts, the rejected marks and why each line failed.
    Transacao t;
    // PROCESSADO stays 0, so this log row does not block another run of the return.
    gravaContagem(0, r.rejeitadas, 0);

    // The failed ids travel through the CLAUSULA_IN table under key 1, emptied first so that ids
    // left there are not marked too.
    LimpaClausulaIn(1);
    for (const auto& f : falhas) InsereClausulaIn(1, static_cast<double>(f.idArquivoRetorno));
    // Marks of an earlier run give way to this run's.
    Consulta(
        "UPDATE KORVA_FIN.ARQUIVO_RETORNO SET SITUACAO = NULL, REJEITADO = 0"
        " WHERE SEQUENCIAL_RETORNO = :RETORNO AND (REJEITADO = 1 OR SITUACAO = 'R')")
        .bind("RETORNO", retorno)
        .executa();
    // Must follow the reset above, which would otherwise wipe these new marks.
    Consulta(
        "UPDATE KORVA_FIN.ARQUIVO_RETORNO SET SITUACAO = 'R', REJEITADO = 1"
        " WHERE ID_ARQUIVO_RETORNO IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 1)")
        .executa();

    // Runs before the inserts because it deletes the errors of every log row of this return, this
    // run's included.
    descartaErrosAnteriores();
    Consulta erro(
        "INSERT INTO KORVA_FIN.LOG_RETORNO_ERRO (ID_LOG_RETORNO_ERRO, ID_LOG_RETORNO,"
        " LINHA, MENSAGEM) VALUES (:ID, :LOG, :LINHA, :MENSAGEM)");
    for (const auto& f : falhas)
        erro.bind("ID", static_cast<qlonglong>(ProximoSequencial("KORVA_FIN.SQ_LOG_RETORNO_ERRO")))
            .bind("LOG", logRetorno)
            .bind("LINHA", f.linha)
            .bind("MENSAGEM", f.mensagem.left(4000))
            .executa();
    // Committed before the box opens, so this transaction does not stay open while the user reads.
    t.confirma();

    const QString m = "Existe " + QString::number(r.rejeitadas) +
                      " linha(s) com inconsistência no Retorno.\n"
                      "Acerte essas inconsistências e tente processar novamente.";
    caixa(m, QStringLiteral(".:: Inconsistências no Processamento de Retorno ::."),
          QMessageBox::Warning, QMessageBox::Ok);
    return termina(Situacao::Inconsistente, m);
}

// Keeps the folder and replaces only the last extension: "lote.01.ret" becomes "lote.01.BAK".
// Names differing only in that extension give the same result.
QString NomeArquivoBak(const QString& arquivo) {
    const QFileInfo info(arquivo);
    return info.dir().filePath(info.completeBaseName() + ".BAK");
}

}  // namespace cobranca
