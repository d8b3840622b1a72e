#pragma once
// A PostgreSQL cluster of one test's own (the shared one of the "db" fixture is never stopped
// by a test): started from sql/ like the shared one, stopped at once as a crash would stop it,
// started again, removed at the end. While it lives, TestDatabase creates its databases there.

#include <QString>

namespace testsupport {

class PrivateCluster {
public:
    // `tag` names its folder under the build folder; `durable`: every commit on disk.
    PrivateCluster(const QString &tag, bool durable);
    // A synchronous streaming standby of `primary` (its own socket folder); TestDatabase stays
    // on the primary.
    PrivateCluster(const QString &tag, const PrivateCluster &primary);
    ~PrivateCluster();
    PrivateCluster(const PrivateCluster &) = delete;
    PrivateCluster &operator=(const PrivateCluster &) = delete;

    void halt();      // pg_ctl stop -m immediate
    void restart();   // the server of the halted cluster again
    void promote();   // a standby becomes the primary
    void freeze();    // the server's processes stopped where they are (SIGSTOP): nothing answers
    void thaw();      // and let run again (SIGCONT)
    QString socketDir() const { return m_state + QStringLiteral("/sock"); }
    QString state() const { return m_state; }

private:
    void script(const QStringList &args);
    QString m_state;
    QByteArray m_previousState;
    bool m_standby = false;
    bool m_frozen = false;
};

} // namespace testsupport
