// cobranca retorno importadores, cobranca remessa --listar: the library's layout catalogue.
#include <QMap>
#include <QStringList>
#include <string_view>
#include <iostream>

#include "cobranca/exportacoes.h"
#include "host.h"

namespace host {

// Stands outside the unnamed namespace because the remessa command calls it for --listar. The
// value of sentido picks the catalogue asked for and also the wording of the bank and selector
// columns.
int listaLeiautes(Contexto& ctx, const QString& sentido) {
    const QVariantMap r = chamaServico(ctx, "leiautes", {{"sentido", sentido}}, false);
    for (const QVariant& v : r.value("leiautes").toList()) {
        const QVariantMap l = v.toMap();
        const int banco = l.value("banco").toInt();
        QStringList seletores;
        for (const QVariant& s : l.value("seletores").toList()) seletores << s.toString();
        // Bank codes are padded to three digits, so 1 prints as 001 and 33 as 033. Zero means the
        // layout is not tied to one bank, and the text then says where the bank comes from.
        std::cout << l.value("exportacao").toString().toStdString() << "\t"
                  << (banco != 0 ? QString("%1").arg(banco, 3, 10, QChar('0')).toStdString()
                                 : std::string(sentido == "remessa" ? "(banco da conta)"
                                                                    : "(banco do retorno)"))
                  << "\t" << l.value("nomeBanco").toString().toStdString() << "\t"
                  << (sentido == "remessa" ? "seletores " : "itens de layout ")
                  << seletores.join(",").toStdString() << "\n";
    }
    return 0;
}

namespace {

// Same padding and same meaning of zero as in listaLeiautes, with the wording for returns fixed.
QString codigoBanco(int banco) {
    return banco != 0 ? QString("%1").arg(banco, 3, 10, QChar('0')) : QString("(banco do retorno)");
}

// Every importer of the export table in the table's order, as the host finds it (dlsym), with
// the bank its layout serves; a name the library lacks is listed as such, not left out.
int listaImportadores(Contexto& ctx) {
    const QVariantMap r = chamaServico(ctx, "leiautes", {{"sentido", "retorno"}}, false);
    // The catalogue is indexed by export name so that the loop below can follow the export table's
    // order instead. If two entries shared a name, the later one would replace the earlier.
    QMap<QString, QVariantMap> catalogo;
    for (const QVariant& v : r.value("leiautes").toList())
        catalogo.insert(v.toMap().value("exportacao").toString(), v.toMap());
    QStringList nomes;
    for (std::string_view n : cobranca::kLayoutsRetorno)
        nomes << QString::fromLatin1(cobranca::kPrefixoImportador.data(),
                                     static_cast<qsizetype>(cobranca::kPrefixoImportador.size())) +
                     QString::fromLatin1(n.data(), static_cast<qsizetype>(n.size()));
    // This name is already complete, so it takes no prefix and comes after the table's names.
    nomes << QString::fromLatin1(cobranca::kImportadorRedFactoring.data(),
                                 static_cast<qsizetype>(cobranca::kImportadorRedFactoring.size()));
    int ausentes = 0;
    for (const QString& nome : nomes) {
        std::cout << nome.toStdString() << "\t";
        // A line ends in one of three ways: no symbol in the library, a symbol without a catalogue
        // entry, or a full entry. Only the first adds to ausentes; an uncatalogued importer still
        // counts as present.
        if (!ctx.simbolo(nome.toLatin1().constData())) {
            ++ausentes;
            std::cout << "-\tausente da biblioteca\n";
            continue;
        }
        const auto it = catalogo.constFind(nome);
        if (it == catalogo.constEnd()) {
            std::cout << "-\tsem leiaute catalogado\n";
            continue;
        }
        QStringList itens;
        for (const QVariant& s : it->value("seletores").toList()) itens << s.toString();
        std::cout << codigoBanco(it->value("banco").toInt()).toStdString() << "\t"
                  << it->value("nomeBanco").toString().toStdString() << "\titens de layout "
                  << itens.join(",").toStdString() << "\n";
    }
    // The listing is out before the count, whatever the two streams are joined to.
    std::cout << std::flush;
    // The totals go to standard error, so standard output holds nothing but the tab-separated
    // lines. With 40 names and 2 absent it reports 40 and 38, and the command still returns 0.
    std::cerr << nomes.size() << " importador(es) na tabela de exportação, "
              << nomes.size() - ausentes << " na biblioteca." << std::endl;
    return 0;
}

Registro r({"retorno importadores",
            "retorno importadores  lista os importadores da tabela de exportação com seus bancos",
            listaImportadores,
            "Uma linha por importador da tabela de exportação: a exportação, o banco (código e "
            "nome) e os itens de layout que lê, separados por tabulação; um nome que a biblioteca "
            "não tem aparece como ausente. Não precisa de banco de dados."});

}  // namespace

}  // namespace host
