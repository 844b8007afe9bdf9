// Writes a Bradesco remittance from a titles CSV through the installed library's export, linked
// the way an ERP's build links it.
#include <cobranca/exportacoes.h>
#include <cobranca/remessa.h>

#include <QFile>
#include <cstdio>

COBRANCA_EXPORTA void ex_gera_remessa_cobranca_bradesco(cobranca::TF_ArquivoRemessaDetalhe&);

namespace {

// One CSV line: commas, cells in double quotes (a doubled quote inside one).
QVariantList celulas(const QString& linha) {
    QVariantList saida;
    QString atual;
    bool aspas = false;
    for (qsizetype i = 0; i < linha.size(); ++i) {
        const QChar c = linha[i];
        if (aspas && c == u'"' && i + 1 < linha.size() && linha[i + 1] == u'"') {
            atual += c;
            ++i;
        } else if (c == u'"') {
            aspas = !aspas;
        } else if (c == u',' && !aspas) {
            saida << atual;
            atual.clear();
        } else {
            atual += c;
        }
    }
    saida << atual;
    return saida;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "uso: consumidor TITULOS.csv SAIDA.REM\n");
        return 2;
    }
    QFile csv(QString::fromLocal8Bit(argv[1]));
    if (!csv.open(QIODevice::ReadOnly)) return 1;
    cobranca::TF_ArquivoRemessaDetalhe pedido;
    const QStringList linhas = QString::fromUtf8(csv.readAll()).split(u'\n', Qt::SkipEmptyParts);
    for (const QVariant& nome : celulas(linhas.value(0).trimmed()))
        pedido.qryRemessaCNAB400.colunas << nome.toString();
    for (qsizetype i = 1; i < linhas.size(); ++i)
        pedido.qryRemessaCNAB400.linhas << celulas(QString(linhas[i]).remove(u'\r'));
    pedido.NomeArquivo = QString::fromLocal8Bit(argv[2]);
    try {
        ex_gera_remessa_cobranca_bradesco(pedido);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "consumidor: %s\n", e.what());
        return 1;
    }
    return QFile(pedido.NomeArquivo).size() > 0 ? 0 : 1;
}
