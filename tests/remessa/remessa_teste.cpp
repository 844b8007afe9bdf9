/*
 * Builds the requests that the remittance tests hand to a generator, and takes the written file
 * apart again. A row from one of the two row builders, changed where a test needs it, goes through
 * pedido; after the generator has run, registros splits the file into records and trecho cuts a
 * field out by its layout positions. File problems are reported as gtest failures, not exceptions,
 * so the calling test goes on with whatever could be read.
 */
#include "remessa/remessa_teste.h"

#include <gtest/gtest.h>

#include <QFile>

namespace teste {

cobranca::TF_ArquivoRemessaDetalhe pedido(const QList<QVariantMap>& linhas, const QString& arquivo,
                                          int seletor) {
    cobranca::TF_ArquivoRemessaDetalhe p;
    for (const QVariantMap& l : linhas) p.qryRemessaCNAB400.acrescenta(l);
    p.rgLayout.ItemIndex = seletor;
    p.NomeArquivo = arquivo;
    return p;
}

QList<QByteArray> registros(const QString& arquivo) {
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "não abriu " << arquivo.toStdString();
        return {};
    }
    const QByteArray tudo = f.readAll();
    // An empty file counts as zero records and no failure; without this return the CR LF check
    // below would fail.
    if (tudo.isEmpty()) return {};
    EXPECT_TRUE(tudo.endsWith("\r\n")) << "o último registro não termina em CR LF";
    QList<QByteArray> r = tudo.split('\n');
    // Splitting "a\r\nb\r\n" at the line feed gives "a\r", "b\r" and an empty piece; that last
    // piece is no record.
    r.removeLast();
    for (QByteArray& l : r) {
        EXPECT_TRUE(l.endsWith('\r')) << "registro sem CR: " << l.left(20).toStdString();
        l.chop(1);
    }
    return r;
}

QByteArray trecho(const QByteArray& registro, int de, int ate) {
    // Positions 111 to 117 become mid(110, 7).
    return registro.mid(de - 1, ate - de + 1);
}

QByteArray rep(char c, int n) {
    return QByteArray(n, c);
}

QVariantMap linhaDoVocabulario() {
    using namespace cobranca;
    QVariantMap l;
    for (const ColunaTitulo& c : kColunasTitulo) {
        QString v;
        switch (c.tipo) {
            case TipoColunaTitulo::Texto: v = QStringLiteral("X"); break;
            case TipoColunaTitulo::Digitos:
            case TipoColunaTitulo::Centavos: v = QStringLiteral("1"); break;
            case TipoColunaTitulo::Inteiro:
            case TipoColunaTitulo::Decimal: v = QStringLiteral("0"); break;
            case TipoColunaTitulo::DataDDMMAA:
            // Where a column takes two date forms, the six-digit one is used.
            case TipoColunaTitulo::DataDDMMAAouAAAAMMDD: v = QStringLiteral("020625"); break;
            case TipoColunaTitulo::DataDDMMAAAA: v = QStringLiteral("02062025"); break;
        }
        l.insert(QString::fromLatin1(c.nome), v);
    }
    return l;
}

QVariantMap linhaLegada(const QString& layout) {
    QVariantMap l;
    for (const char* c :
         {"NOME_EMPRESA", "INSCRICAO", "PREFIXO_AGENCIA", "CONTA", "DIGITO_CONTA_CORRENTE",
          "SEQUENCIAL_TITULO_RECEBER", "NUMERO_TITULO_BANCO", "CARTEIRA", "TIPO_CARTEIRA",
          "CODIGO_INSTRUCAO_COBRANCA", "NUMERO_TITULO", "VALOR", "DESCONTO", "TIPO_INSCRICAO",
          "CNPJ", "RAZAO_SOCIAL", "ENDERECO", "BAIRRO", "CEP", "CIDADE", "UF",
          "SEQUENCIAL_LINHA", "TOTAL_LINHAS", "AGENCIA", "CNPJ_EMPRESA", "MORA_DIARIA",
          "ABATIMENTO", "QUEBRA", "MENSAGEM1", "MENSAGEM2", "SEQUENCIAL_LINHA2",
          "QUANTIDADE_TITULOS", "VALOR_TOTAL"})
        l.insert(c, "1");
    for (const char* c : {"DATA_REMESSA", "DATA_VENCIMENTO", "DATA_EMISSAO", "DATA_DESCONTO"})
        l.insert(c, "020625");
    // Replaces the "1" set in the loop above: the header is record 1, so the only title is record
    // 2.
    l["SEQUENCIAL_LINHA"] = "2";
    l["TOTAL_LINHAS"] = layout == QStringLiteral("real") ? "4" : "3";
    return l;
}

}  // namespace teste
