#pragma once
// The independent login: a second libpq connection to the server and database of the shared
// connection, with a typed user name and password, that only tells whether they match. It
// never touches the shared connection, raises nothing, and is closed again right after the
// check. The password is never logged, stored or shown; the typed user name (shown in upper
// case) is the lower-case role name of the server.

#include <QString>

namespace db {
class Connection;
}

namespace station {

// The conninfo of a login as `user` with `password` to the server and database that
// `shared` is connected to (its host, port, database and transport options; never its user,
// password, password file or service). Empty when `shared` is not open.
QString independentLoginConninfo(db::Connection &shared, const QString &user, const QString &password);

// Tries the login on `loginConnection` (closed first and closed again afterwards). False for
// an empty user or password (a password file or the environment must never stand in for
// the typed password), a closed shared connection and any failure to connect.
bool testIndependentLogin(db::Connection &shared, db::Connection &loginConnection,
                          const QString &user, const QString &password);

} // namespace station
