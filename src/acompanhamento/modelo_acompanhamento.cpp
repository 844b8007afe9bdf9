/*
 * Serves the follow-up report to a Qt view as a flat, read-only table, one row per title. The rows
 * come in whole through define(), and every cell, colour and total is worked out from them on
 * request, with nothing cached. The situation text drives both the row's background and the
 * totals.
 */
#include "acompanhamento/modelo_acompanhamento.h"

#include <QLocale>

namespace cobranca {

ModeloAcompanhamento::ModeloAcompanhamento(QObject* pai) : QAbstractTableModel(pai) {}

// The swap sits between the reset calls so that attached views drop their old indexes and read the
// row count again.
void ModeloAcompanhamento::define(std::vector<TituloAcompanhado> titulos) {
    beginResetModel();
    titulos_ = std::move(titulos);
    endResetModel();
}

// A situation with no titles has no key here, rather than a zero, and the keys come out in text
// order.
QMap<QString, int> ModeloAcompanhamento::totais() const {
    QMap<QString, int> m;
    for (const TituloAcompanhado& t : titulos_) ++m[t.situacao];
    return m;
}

// The keys must equal the situation text letter for letter, accents included; any other text gets
// white.
QColor ModeloAcompanhamento::cor(const QString& situacao) {
    static const QMap<QString, QColor> cores{
        {"confirmado", QColor(221, 235, 255)},
        {"rejeitado", QColor(255, 199, 199)},
        {"reenviado", QColor(255, 236, 209)},
        {"liquidado", QColor(211, 244, 211)},
        {"liquidado com diferença", QColor(255, 243, 168)},
        {"baixado", QColor(226, 226, 226)},
        {"sem resposta", QColor(255, 214, 153)},
        {"aguardando", QColor(255, 255, 255)},
        {"sem remessa", QColor(234, 224, 250)},
    };
    return cores.value(situacao, QColor(Qt::white));
}

int ModeloAcompanhamento::rowCount(const QModelIndex& pai) const {
    return pai.isValid() ? 0 : int(titulos_.size());
}

int ModeloAcompanhamento::columnCount(const QModelIndex& pai) const {
    return pai.isValid() ? 0 : Colunas;
}

QVariant ModeloAcompanhamento::data(const QModelIndex& indice, int papel) const {
    if (!indice.isValid() || indice.row() >= rowCount()) return {};
    const TituloAcompanhado& t = titulos_[size_t(indice.row())];
    if (papel == Qt::BackgroundRole) return cor(t.situacao);
    // Fixed black keeps the text readable on these pale backgrounds under a dark palette too.
    if (papel == Qt::ForegroundRole) return QColor(Qt::black);
    if (papel == Qt::TextAlignmentRole)
        return indice.column() == Valor || indice.column() == ValorPago
                   ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter))
                   : QVariant();
    if (papel != Qt::DisplayRole && papel != Qt::EditRole) return {};
    // Display gives Brazilian text, edit gives the raw value: 1234.5 shows as "1.234,50" but is
    // returned as a double, so sorting by the edit role compares numbers and dates, not text.
    const bool exibe = papel == Qt::DisplayRole;
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    auto dinheiro = [&](double v) -> QVariant { return exibe ? QVariant(br.toString(v, 'f', 2)) : QVariant(v); };
    auto data = [&](const QDate& d) -> QVariant {
        if (!d.isValid()) return {};
        return exibe ? QVariant(d.toString("dd/MM/yyyy")) : QVariant(d);
    };
    switch (indice.column()) {
        case Situacao:
            return t.situacao;
        case NumeroTitulo:
            return t.numeroTitulo;
        case ChaveTitulo:
            return t.chaveTitulo > 0 ? QVariant(t.chaveTitulo) : QVariant();
        case NossoNumero:
            return t.nossoNumero;
        case SeuNumero:
            return t.seuNumero;
        case Conta:
            return t.conta;
        case Remessa:
            return t.remessa;
        case DataRemessa:
            return data(t.dataRemessa);
        case Instrucao:
            return t.instrucao;
        case Valor:
            // An answer without a remittance has no sent value, so the cell stays blank instead of
            // showing 0,00.
            return t.remessa.isEmpty() ? QVariant() : dinheiro(t.valor);
        // Occurrence 6 is padded to "06"; trimming removes the space left at the end when the date
        // is invalid.
        case Respostas: {
            QStringList r;
            for (const RespostaBanco& a : t.respostas)
                r << QStringLiteral("%1 %2 %3")
                         .arg(a.ocorrencia, 2, 10, QChar('0'))
                         .arg(a.descricao, a.data.toString("dd/MM/yyyy"))
                         .trimmed();
            return r.join("; ");
        }
        case Motivos: {
            QStringList m;
            // Answers without reasons are skipped, so entries here need not line up with those in
            // the answers column.
            for (const RespostaBanco& a : t.respostas)
                if (!a.motivos.isEmpty()) m << a.motivos;
            return m.join("; ");
        }
        case ValorPago:
            return dinheiro(t.valorPago);
        default:
            return {};
    }
}

QVariant ModeloAcompanhamento::headerData(int secao, Qt::Orientation orientacao, int papel) const {
    if (orientacao != Qt::Horizontal || papel != Qt::DisplayRole) return {};
    // Indexed by column number, so the order must follow the column enum, with one title for each.
    static const char* const titulos[] = {"Situação", "Nº Título",   "Chave Título", "Nosso Nº",
                                          "Seu Nº",   "Conta",       "Remessa",      "Data Remessa",
                                          "Instrução", "Valor",      "Respostas do Banco",
                                          "Motivos",  "Valor Pago"};
    return secao >= 0 && secao < Colunas ? QString::fromUtf8(titulos[secao]) : QVariant();
}

}  // namespace cobranca
