/*
 * Resolves a layout name against the registered layouts and turns what that layout needs into
 * plain maps: dataset names first, then query rows packed as column and value lists. Every query
 * result goes through the same packing helper. Each public method runs its body inside
 * ServicoHost::protege, so the helpers report trouble simply by throwing Erro. No state is kept
 * between calls; the dataset names from the first call tell the caller which keys to expect from
 * the second.
 */
#include "remessa/servico_remessa.h"

#include <QSqlRecord>
#include <QVariantList>

#include "frame/consulta.h"
#include "frame/erro.h"
#include "frame/rotinas_banco.h"
#include "frame/quadro.h"
#include "frame/servico_host.h"
#include "remessa/gerador.h"
#include "remessa/registro.h"

namespace cobranca {

namespace {

// The factory passes app on as the Qt parent, so the service is destroyed together with it.
RegistroGlobal registro("cobranca.servico.remessa",
                        [](QObject* app) -> QObject* { return new ServicoRemessa(app); });

// The match is exact, letter case included. A missing argument is looked up as an empty name, not
// reported separately.
const LayoutRegistrado& layout(const QVariantMap& argumentos) {
    const QString nome = argumentos.value("layout").toString();
    for (const LayoutRegistrado& l : LayoutsRegistrados())
        if (l.nome == nome) return l;
    throw Erro(QString("layout de remessa desconhecido: '%1'").arg(nome));
}

// The rows of a query as the host hands them back: column names and values.
QVariantMap tabela(Consulta& q, const QString& vazio = {}) {
    QVariantList colunas;
    QVariantList linhas;
    while (q.proxima()) {
        const QSqlRecord r = q.registro();
        // Names come from the first row, so a query without rows leaves both lists empty. Upper
        // case gives callers the same names whether or not the database folds identifiers to lower
        // case, as PostgreSQL does.
        if (colunas.isEmpty())
            for (int i = 0; i < r.count(); ++i) colunas << r.fieldName(i).toUpper();
        QVariantList linha;
        for (int i = 0; i < r.count(); ++i) linha << r.value(i);
        // The QVariant wrapper keeps the row as one nested element; appending the bare list would
        // concatenate its values into linhas and lose the row boundaries.
        linhas << QVariant(linha);
    }
    // Only callers that pass a message treat an empty result as an error; the others get empty
    // lists.
    if (linhas.isEmpty() && !vazio.isEmpty()) throw Erro(vazio);
    return {{"colunas", colunas}, {"linhas", linhas}};
}

}  // namespace

ServicoRemessa::ServicoRemessa(QObject* pai) : QObject(pai) {
    setObjectName("cobranca.servico.remessa");
}

QVariantMap ServicoRemessa::remessaConjuntos(const QVariantMap& argumentos) {
    return ServicoHost::protege([&] {
        const LayoutRegistrado& l = layout(argumentos);
        return QVariantMap{{"conjunto", l.gerador->nomeDados},
                           {"doBanco", QVariant(l.conjuntosDoBanco)}};
    });
}

QVariantMap ServicoRemessa::remessaDadosBanco(const QVariantMap& argumentos) {
    return ServicoHost::protege([&] {
        const LayoutRegistrado& l = layout(argumentos);
        const QVariant empresa = EmpresaAtual();
        QVariantMap r;
        for (const QString& conjunto : l.conjuntosDoBanco) {
            if (conjunto == "Q_BradescoRegistro7") continue;  // asked per CPF/CNPJ
            if (conjunto == "Q_Parametros") {
                Consulta q(
                    "SELECT E.RAZAO_SOCIAL, P.CODIGO_EMPRESA FROM KORVA_FIN.PARAMETROS P "
                    "JOIN KORVA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = P.CODIGO_EMPRESA "
                    "WHERE P.CODIGO_EMPRESA = :empresa");
                q.bind("empresa", empresa).executa();
                r.insert(conjunto,
                         tabela(q, QString("A empresa %1 não tem parâmetros financeiros.")
                                       .arg(empresa.toString())));
            } else if (conjunto == "Q_Banco") {
                Consulta q(
                    "SELECT CODIGO_BANCO, NOME FROM KORVA_FIN.BANCO WHERE CODIGO_BANCO = :banco");
                q.bind("banco", l.banco).executa();
                r.insert(conjunto,
                         tabela(q, QString("O banco %1 não está cadastrado.").arg(l.banco)));
            } else {
                // A layout that declares a dataset without a branch here fails as a whole instead
                // of returning a partial map, so a new dataset name needs its own branch above.
                throw Erro(QString("conjunto desconhecido: %1").arg(conjunto));
            }
        }
        return r;
    });
}

QVariantMap ServicoRemessa::remessaSacadorAvalista(const QVariantMap& argumentos) {
    return ServicoHost::protege([&] {
        // Customers keep their CPF or CNPJ with its punctuation; the titles carry digits.
        Consulta q(
            "SELECT ENDERECO || ' ' || COALESCE(BAIRRO, '') AS ENDERECO, "
            "REPLACE(CEP, '-', '') AS CEP, CIDADE, UF FROM KORVA_FIN.CLIENTE "
            "WHERE REPLACE(REPLACE(REPLACE(CPF_CNPJ, '.', ''), '/', ''), '-', '') = :documento "
            "ORDER BY CODIGO_CLIENTE");
        // Only the stored side loses its punctuation in the query, so the argument must already be
        // bare digits: 12345678000190 finds a customer stored as 12.345.678/0001-90. When several
        // customers share the document, all come back, lowest customer code first.
        q.bind("documento", argumentos.value("cnpj").toString().trimmed()).executa();
        return tabela(q);
    });
}

}  // namespace cobranca
