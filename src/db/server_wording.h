#pragma once
// The operator's words for the database server's errors: one table from an SQLSTATE (its
// exact code, else its class) to a Portuguese text. The server's own text (often English:
// "canceling statement due to statement timeout", "sorry, too many clients already") is kept
// beside it as the technical text of the error (db::DbError::serverText), for the error
// window's "Copiar informações técnicas".
//
// Left to the server: constraint violations (class 23, worded by pkg_erro.mensagem_erro from
// the constraint's name) and the refusals the station's own server routines raise in
// Portuguese (class P0 and the codes they choose), which are shown as they come.

#include <QString>

namespace db {

// The Portuguese text for an error of `sqlState`; empty when the server's text is the one to
// show.
QString serverErrorWording(const QString &sqlState);

// The SQLSTATE a failed login stands for, read from libpq's text (a login that fails reports
// no SQLSTATE): "53300" too many connections, "57P03" a server starting up or shutting down,
// "28P01" a password refused, "08001" anything else.
QString loginFailureState(const QString &libpqMessage);

// The server's text on one line (libpq's continuation lines, tabs and the severity prefix
// folded), for the technical text.
QString serverTextLine(const QString &text);

} // namespace db
