// cobranca retorno processar
#include <unistd.h>

#include <QDate>
#include <QLocale>
#include <QStringList>
#include <iostream>
#include <limits>

#include "host.h"

namespace host {

namespace {

// The locale is fixed rather than taken from the system, so 1234.5 prints as 1.234,50 on any
// machine.
QString dinheiro(double valor) {
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(valor, 'f', 2);
}

void imprimeRecebimentos(const QVariantList& lista, bool todos) {
    double pago = 0;
    for (const QVariant& v : lista) pago += v.toMap().value("valorPago").toDouble();
    std::cout << "Recebimentos lançados: " << lista.size() << ", total pago R$ "
              << dinheiro(pago).toStdString() << "\n";
    if (lista.isEmpty()) return;
    if (!todos && lista.size() > 20) {
        std::cout << "  (use --detalhes para ver cada um)\n";
        return;
    }
    // Widths in characters: the captions carry accents.
    auto linha = [](const QStringList& c) {
        // A positive width aligns to the right and a negative one to the left, so number and date
        // sit left and the amounts right. Longer values are not cut; they push the rest of the
        // row. The lambda reads c[0] to c[8], so callers must pass nine cells.
        std::cout << QString("  %1 %2 %3 %4 %5 %6 %7 %8 %9")
                         .arg(c[0], 6)
                         .arg(c[1], 8)
                         .arg(c[2], -12)
                         .arg(c[3], -10)
                         .arg(c[4], 12)
                         .arg(c[5], 12)
                         .arg(c[6], 10)
                         .arg(c[7], 10)
                         .arg(c[8], 10)
                         .toStdString()
                  << "\n";
    };
    // The captions go through the same lambda as the rows, which keeps them aligned; their order
    // must match the cells below.
    linha({"Linha", "Título", "Número", "Data", "Pago", "Bruto", "Desconto", "Acréscimo",
           "Movimento"});
    for (const QVariant& v : lista) {
        const QVariantMap m = v.toMap();
        // A receipt marked as fatura shows that word in the last column in place of a movement
        // number.
        linha({m.value("linha").toString(), m.value("titulo").toString(),
               m.value("numeroTitulo").toString(), m.value("data").toDate().toString("dd/MM/yyyy"),
               dinheiro(m.value("valorPago").toDouble()),
               dinheiro(m.value("valorBruto").toDouble()), dinheiro(m.value("desconto").toDouble()),
               dinheiro(m.value("acrescimo").toDouble()),
               m.value("fatura").toBool() ? QString("fatura") : m.value("movimento").toString()});
    }
}

// A single service call does the posting; the rest only reports its reply. Nothing here can undo
// it, so the code after the call must not suggest that a posted return was refused.
int processar(Contexto& ctx) {
    if (!ctx.tem("retorno")) throw ErroUso("informe o retorno: --retorno N");
    const qlonglong retorno = ctx.inteiro("retorno", 1, std::numeric_limits<qlonglong>::max());
    const bool json = querJson(ctx);
    // Progress is requested only when standard error is a terminal, which keeps it out of
    // redirected logs.
    const QVariantMap r = chamaServico(ctx, "processarRetorno",
                                       {{"retorno", retorno},
                                        {"naoLiquidados", ctx.tem("nao-liquidados")},
                                        {"progresso", isatty(STDERR_FILENO) == 1}});
    const int processadas = r.value("processadas").toInt();
    const int rejeitadas = r.value("rejeitadas").toInt();
    const int ignoradas = r.value("ignoradas").toInt();
    // Anything but this exact word, a missing key included, counts as not concluded.
    const bool concluido = r.value("situacao").toString() == "concluido";
    if (json) {
        QVariantList recebimentos;
        for (const QVariant& v : r.value("recebimentos").toList()) {
            const QVariantMap m = v.toMap();
            // Amounts stay plain numbers and dates become ISO text, unlike the printed table. For
            // a fatura the movement is an empty QVariant, so the key is still present but carries
            // no number.
            recebimentos << QVariantMap{
                {"linha", m.value("linha").toLongLong()},
                {"titulo", m.value("titulo").toLongLong()},
                {"numeroTitulo", m.value("numeroTitulo").toString()},
                {"data", m.value("data").toDate().toString(Qt::ISODate)},
                {"valorPago", m.value("valorPago").toDouble()},
                {"valorBruto", m.value("valorBruto").toDouble()},
                {"desconto", m.value("desconto").toDouble()},
                {"acrescimo", m.value("acrescimo").toDouble()},
                {"movimento", m.value("fatura").toBool() ? QVariant() : m.value("movimento")},
                {"fatura", m.value("fatura").toBool()}};
        }
        QVariantList rejeicoes;
        for (const QVariant& v : r.value("rejeicoes").toList()) {
            const QVariantMap m = v.toMap();
            rejeicoes << QVariantMap{{"linha", m.value("linha").toLongLong()},
                                     {"mensagem", m.value("mensagem").toString()}};
        }
        // Rejections travel inside the document, and this branch returns a code instead of
        // throwing as the text branch does. The key names are repeated in the help below.
        imprimeJson({{"retorno", retorno},
                     {"processado", concluido},
                     {"processadas", processadas},
                     {"rejeitadas", rejeitadas},
                     {"ignoradas", ignoradas},
                     {"arquivoBak", r.value("arquivoBak").toString()},
                     {"falhaArquivo", r.value("falhaArquivo").toString()},
                     {"recebimentos", recebimentos},
                     {"rejeicoes", rejeicoes}});
        // Success needs both a concluded return and an empty falhaArquivo. Recusado can therefore
        // also mean that the receipts were posted and only the file step failed.
        return concluido && r.value("falhaArquivo").toString().isEmpty() ? Feito : Recusado;
    }
    if (concluido) {
        std::cout << "Retorno " << retorno << " processado: " << processadas
                  << " linha(s) processada(s), " << ignoradas << " ignorada(s).\n";
        if (!r.value("arquivoBak").toString().isEmpty())
            std::cout << "Arquivo guardado no retorno e renomeado para "
                      << r.value("arquivoBak").toString().toStdString() << "\n";
        imprimeRecebimentos(r.value("recebimentos").toList(), ctx.tem("detalhes"));
        // The posting has already succeeded here, so the receipts are listed first and the file
        // problem comes after them, with exit code 1. The flush keeps that order when both streams
        // share a destination.
        if (!r.value("falhaArquivo").toString().isEmpty()) {
            std::cout.flush();
            std::cerr << "cobranca: " << r.value("falhaArquivo").toString().toStdString() << "\n";
            return 1;
        }
        return 0;
    }
    std::cout << "Retorno " << retorno << " não processado: " << rejeitadas
              << " linha(s) com inconsistência, " << ignoradas
              << " ignorada(s); nada foi lançado.\n";
    // The reasons are printed before the throw, since the exception carries only the total.
    for (const QVariant& v : r.value("rejeicoes").toList()) {
        const QVariantMap m = v.toMap();
        std::cout << "  linha " << m.value("linha").toInt() << ": "
                  << m.value("mensagem").toString().toStdString() << "\n";
    }
    // The first arg fills %1 and the second %2: 3 rejected lines in return 57 read as "3 linha(s)
    // com inconsistência no retorno 57".
    throw Falha(
        QString("%1 linha(s) com inconsistência no retorno %2").arg(rejeitadas).arg(retorno));
}

Registro r1({"retorno processar",
             "retorno processar --retorno N [--nao-liquidados] [--detalhes]  lança o retorno no "
             "contas a receber",
             processar,
             "  --retorno N        o retorno importado\n"
             "  --nao-liquidados   não continua se o retorno tiver títulos já liquidados (a "
             "janela pergunta; sem a opção, continua)\n"
             "  --detalhes         lista cada recebimento lançado\n"
             "  --formato json     {retorno, processado, processadas, rejeitadas, ignoradas, "
             "arquivoBak, falhaArquivo, recebimentos: [...], rejeicoes: [{linha, mensagem}]}\n"
             "Tudo numa transação: com uma linha inconsistente nada é lançado e a saída é 1."});

}  // namespace

}  // namespace host
