// cobranca verificar: what a bank file is, and what in it breaks its layout.
#include <QFileInfo>
#include <iostream>

#include "host.h"

namespace host {

namespace {

// Prints the identification part of the text report. For an unrecognised file the reason is all
// there is to show, so it returns before the bank and the candidates.
void imprimeIdentificacao(const QVariantMap& id) {
    if (!id.value("reconhecido").toBool()) {
        std::cout << id.value("motivo").toString().toStdString() << "\n";
        return;
    }
    std::cout << "Arquivo de " << id.value("sentido").toString().toStdString() << " "
              << id.value("formato").toString().toStdString();
    // A missing bank reads as 0 and is left out. Others are padded to the three digits of a bank
    // code, so 1 prints as 001.
    if (id.value("banco").toInt())
        std::cout << ", banco " << QString("%1").arg(id.value("banco").toInt(), 3, 10, QChar('0')).toStdString()
                  << " " << id.value("nomeBanco").toString().toStdString();
    std::cout << "\n";
    for (const QString& aviso : id.value("avisos").toStringList())
        std::cout << "Aviso: " << aviso.toStdString() << "\n";
    std::cout << "Candidatos:\n";
    int i = 0;
    // Candidates are numbered in the order the service gives them; nothing is sorted here.
    for (const QVariant& v : id.value("candidatos").toList()) {
        const QVariantMap c = v.toMap();
        std::cout << "  " << ++i << ". " << c.value("exportacao").toString().toStdString() << " ("
                  << c.value("pontos").toInt() << " pontos): "
                  << c.value("razoes").toStringList().join("; ").toStdString() << "\n";
        // Tested after printing, so the fifth candidate is shown and the list stops there.
        if (i == 5) break;
    }
}

// Exit 0 clean, 1 with findings (or a file no layout recognises), 2 unreadable.
int verificar(Contexto& ctx) {
    if (ctx.posicionais().size() != 1)
        throw ErroUso("uso: cobranca verificar ARQUIVO [--layout NOME] [--formato texto|json]");
    const bool json = querJson(ctx);
    // Made absolute against the current directory, so the service and the JSON output both get a
    // complete path.
    const QString arquivo = QFileInfo(ctx.posicionais().first()).absoluteFilePath();
    // The final false skips the database connection, so the command works without one. An absent
    // --layout goes through as an empty string.
    const QVariantMap r = chamaServico(
        ctx, "verificaArquivo", {{"arquivo", arquivo}, {"layout", ctx.opcao("layout")}}, false);
    // An unreadable file is reported the same way for both formats: a message on standard error,
    // exit code 2 and no JSON.
    if (r.contains("ilegivel")) {
        std::cerr << "cobranca: " << r.value("ilegivel").toString().toStdString() << std::endl;
        return UsoIncorreto;
    }
    if (r.contains("layoutDesconhecido")) throw ErroUso(r.value("layoutDesconhecido").toString());
    const QVariantList achados = r.value("achados").toList();
    // The "layout" member is present only when a check was made, which is what separates a file
    // without problems from one that was never checked.
    const bool verificado = r.contains("layout");
    // An empty list of findings is not enough for exit 0: an unrecognised file has none either,
    // and must give 1.
    const int saida = verificado && achados.isEmpty() ? Feito : Recusado;
    if (json) {
        // Passes the whole service result through and adds the path, so the members listed in the
        // help come from the service and not from this function.
        QVariantMap o = r;
        o.insert("arquivo", arquivo);
        imprimeJson(o);
        return saida;
    }
    imprimeIdentificacao(r.value("identificacao").toMap());
    // Without a layout there are no findings to print, and the identification above has already
    // given the reason.
    if (!verificado) return saida;
    std::cout << "Verificado com o layout " << r.value("exportacao").toString().toStdString()
              << ": ";
    if (achados.isEmpty()) {
        std::cout << "nenhum problema.\n";
        return saida;
    }
    std::cout << achados.size() << " problema(s)\n";
    for (const QVariant& a : achados)
        std::cout << "  " << a.toMap().value("texto").toString().toStdString() << "\n";
    return saida;
}

// Registers the command during static initialisation. The exit codes in the help mirror those
// chosen in verificar, so the two must change together.
Registro r({"verificar",
            "verificar ARQUIVO [--layout NOME] [--formato texto|json]  identifica um arquivo de "
            "remessa ou retorno e confere-o com o seu layout",
            verificar,
            "  ARQUIVO          o arquivo do banco\n"
            "  --layout NOME    confere com este layout: o nome do gerador ou do importador, ou a "
            "exportação inteira (ex_gera_remessa_cobranca_..., ex_importa_retorno_cobranca_...); "
            "um nome dos dois sentidos vale para o sentido que o arquivo mostra. Sem ele, o "
            "primeiro candidato da identificação\n"
            "  --formato json   {arquivo, identificacao {reconhecido, motivo, sentido, formato, "
            "banco, nomeBanco, candidatos, avisos}, layout, exportacao, sentido, achados [{tipo, linha, "
            "de, ate, campo, encontrado, esperado, grave, texto}], graves}\n"
            "Saída 0: nenhum problema; 1: problemas, ou nenhum layout reconhece o arquivo; 2: o "
            "arquivo não pôde ser lido. Não precisa de banco de dados."});

}  // namespace

}  // namespace host
