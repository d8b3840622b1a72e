#pragma once
// The one exception type of the database layer.

#include <QString>
#include <stdexcept>

namespace db {

class DbError : public std::runtime_error {
public:
    explicit DbError(const QString &message, const QString &sqlState = QString(),
                     const QString &detail = QString(), const QString &serverText = QString());

    // A server error in the operator's words (server_wording.h) when its SQLSTATE has them,
    // the server's own text kept as serverText(); otherwise the server's text as it came.
    static DbError fromServer(const QString &serverMessage, const QString &sqlState,
                              const QString &detail = QString());

    // What the operator reads (Portuguese where the layer words the error).
    QString message() const { return m_message; }
    QString sqlState() const { return m_sqlState; }
    QString detail() const { return m_detail; }
    // The server's (or libpq's) own text when message() words it differently; empty otherwise.
    // Technical: for the error window's technical text, never for the operator.
    QString serverText() const { return m_serverText; }

private:
    QString m_message;
    QString m_sqlState;
    QString m_detail;
    QString m_serverText;
};

} // namespace db
