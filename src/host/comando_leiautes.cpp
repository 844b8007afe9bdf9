// cobranca retorno importadores, cobranca remessa --listar: the library's layout catalogue.
#include <QStringList>
#include <iostream>

#include "host.h"

namespace host {

int listaLeiautes(Contexto& ctx, const QString& sentido) {
    const QVariantMap r = chamaServico(ctx, "leiautes", {{"sentido", sentido}}, false);
    for (const QVariant& v : r.value("leiautes").toList()) {
        const QVariantMap l = v.toMap();
        const int banco = l.value("banco").toInt();
        QStringList seletores;
        for (const QVariant& s : l.value("seletores").toList()) seletores << s.toString();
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

Registro r({"retorno importadores",
            "retorno importadores  lista os importadores de retorno com seus bancos",
            [](Contexto& ctx) { return listaLeiautes(ctx, "retorno"); },
            "Uma linha por importador: a exportação, o banco (código e nome) e os itens de "
            "layout que lê, separados por tabulação. Não precisa de banco de dados."});

}  // namespace

}  // namespace host
