#pragma once
// The library's start step, its singletons and release. The exports (saida_producao.h) call
// into these.

#include <QDateTime>
#include <QPointer>
#include <QWidget>
#include <functional>

typedef struct pg_conn PGconn;

namespace station {

class TDataModule_Library;

class Library {
public:
    // Runs the start step once: the application object (the host's, or one of our own), the
    // singletons in their order, the date format. Every export calls it first.
    static void ensureStarted();
    static bool isStarted();

    static void DBSync(PGconn *handle);
    static void ExLogin(bool modal);
    static void LibExit();

    // The login window while it exists.
    static QWidget *loginWindow();

    // The local clock (replaceable in tests).
    static void setLocalClock(std::function<QDateTime()> clock);
    static QDateTime localNow();
    // True when the two clocks differ by three hours or less, either way.
    static bool clocksAgree(const QDateTime &server, const QDateTime &local);
    static inline const QString kClockWarning =
        QStringLiteral("Data/hora do servidor é muito diferente do computador local.");
};

} // namespace station
