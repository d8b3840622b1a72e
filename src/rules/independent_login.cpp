/*
 * Builds a libpq connection string that points at the server and database of the shared connection
 * but logs in as a typed user, and uses it for a throwaway login test. independentLoginConninfo
 * reads the live options of the shared handle, keeps only a fixed set of keywords, and appends the
 * typed user, the password, a 15-second connect timeout and an application name.
 * testIndependentLogin closes the login connection, opens it with that string, notes whether it
 * opened and closes it again. It swallows every exception, so its only answer is the returned
 * flag.
 */
#include "rules/independent_login.h"

#include "db/connection.h"

#include <QStringList>
#include <libpq-fe.h>

namespace station {

QString independentLoginConninfo(db::Connection &shared, const QString &user, const QString &password)
{
    // A null handle means the shared connection is not live, so there are no options to copy and
    // the result is the empty string.
    PGconn *handle = shared.handle();
    if (!handle)
        return QString();
    // Where the shared connection went and how; who logs in comes from the typed values.
    static const QStringList kept = {
        QStringLiteral("host"), QStringLiteral("hostaddr"), QStringLiteral("port"), QStringLiteral("dbname"),
        QStringLiteral("sslmode"), QStringLiteral("sslrootcert"), QStringLiteral("sslcrl"),
        QStringLiteral("requirepeer"), QStringLiteral("gssencmode"), QStringLiteral("target_session_attrs"),
        QStringLiteral("keepalives"), QStringLiteral("keepalives_idle"), QStringLiteral("keepalives_interval"),
        QStringLiteral("keepalives_count"), QStringLiteral("tcp_user_timeout")};
    QStringList parts;
    PQconninfoOption *options = PQconninfo(handle);
    // The option array ends at an entry whose keyword is null; a null array gives no copied parts.
    for (PQconninfoOption *o = options; o && o->keyword; ++o) {
        const QString keyword = QString::fromLatin1(o->keyword);
        // Options without a value or with an empty value are left out, so libpq's defaults apply
        // to them. Values are quoted because they may hold spaces or quotes.
        if (o->val && *o->val && kept.contains(keyword))
            parts << keyword + QLatin1Char('=') + db::quoteConninfoValue(QString::fromUtf8(o->val));
    }
    // Everything needed has already been copied into QStrings, so the array can be freed here.
    PQconninfoFree(options);
    // The user is trimmed and lower-cased, so " OPER1 " logs in as "oper1". The password is passed
    // exactly as typed.
    parts << QStringLiteral("user=") + db::quoteConninfoValue(user.trimmed().toLower())
          << QStringLiteral("password=") + db::quoteConninfoValue(password)
          << QStringLiteral("connect_timeout=15")
          << QStringLiteral("application_name=") + db::quoteConninfoValue(QStringLiteral("station-login-check"));
    return parts.join(QLatin1Char(' '));
}

bool testIndependentLogin(db::Connection &shared, db::Connection &loginConnection, const QString &user,
                          const QString &password)
{
    try {
        // Drops whatever an earlier check left open, so a stale session cannot answer for this
        // one.
        loginConnection.close();
    } catch (...) {
    }
    if (user.trimmed().isEmpty() || password.isEmpty() || !shared.isOpen())
        return false;
    bool connected = false;
    try {
        loginConnection.openWith(independentLoginConninfo(shared, user, password));
        // The result is whatever the connection reports after the attempt, not whether openWith
        // returned normally.
        connected = loginConnection.isOpen();
    } catch (...) {
        // The reason (wrong password, unknown user, server down) is not reported: the
        // connection state decides, and the server's text could echo what was typed.
        connected = false;
    }
    try {
        // The connection is closed whether or not the login succeeded, so it holds no session for
        // the typed user.
        loginConnection.close();
    } catch (...) {
    }
    return connected;
}

} // namespace station
