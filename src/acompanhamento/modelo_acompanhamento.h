#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QMap>
#include <vector>

#include "acompanhamento/acompanhamento.h"

namespace cobranca {

// The follow-up report as a grid: one row per title, coloured by its situation.
class ModeloAcompanhamento : public QAbstractTableModel {
    Q_OBJECT
  public:
    enum Coluna {
        Situacao, NumeroTitulo, ChaveTitulo, NossoNumero, SeuNumero, Conta, Remessa,
        DataRemessa, Instrucao, Valor, Respostas, Motivos, ValorPago, Colunas
    };

    explicit ModeloAcompanhamento(QObject* pai = nullptr);

    void define(std::vector<TituloAcompanhado> titulos);
    const TituloAcompanhado& titulo(int linha) const { return titulos_.at(size_t(linha)); }
    // How many titles are in each situation (only the situations present).
    QMap<QString, int> totais() const;
    static QColor cor(const QString& situacao);

    int rowCount(const QModelIndex& pai = {}) const override;
    int columnCount(const QModelIndex& pai = {}) const override;
    QVariant data(const QModelIndex& indice, int papel) const override;
    QVariant headerData(int secao, Qt::Orientation orientacao, int papel) const override;

  private:
    std::vector<TituloAcompanhado> titulos_;
};

}  // namespace cobranca
