#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>

namespace host {

// Progress of a long command as a bar on standard error, drawn only when that is a terminal:
// a script reading the output sees nothing of it.
class BarraProgresso : public QObject {
    Q_OBJECT
  public:
    explicit BarraProgresso(QString rotulo);
    ~BarraProgresso() override { termina(); }

    static bool noTerminal();
    void termina();

  public Q_SLOTS:
    void mostra(int posicao, int maximo) { mostra(qint64(posicao), qint64(maximo)); }

  public:
    void mostra(qint64 posicao, qint64 maximo);

  private:
    QString rotulo_;
    QElapsedTimer relogio_;
    int ultimo_ = -1;
    bool desenhada_ = false;
};

}  // namespace host
