#pragma once

#include <QString>
#include <stdexcept>

namespace cobranca {

// Every failure the library raises. Derives from std::runtime_error so that a host,
// which sees none of our types, catches it as std::exception. what() is UTF-8.
class Erro : public std::runtime_error {
public:
    explicit Erro(const QString& mensagem)
        : std::runtime_error(mensagem.toStdString()), mensagem_(mensagem) {}
    const QString& mensagem() const { return mensagem_; }

private:
    QString mensagem_;
};

// A database failure; carries the database's own message and, when the database gave one,
// its error code (SQLSTATE on PostgreSQL, the result code on SQLite).
class ErroBanco : public Erro {
public:
    explicit ErroBanco(const QString& mensagem, const QString& codigo = QString())
        : Erro(mensagem), codigo_(codigo) {}
    const QString& codigo() const { return codigo_; }

private:
    QString codigo_;
};

}  // namespace cobranca
