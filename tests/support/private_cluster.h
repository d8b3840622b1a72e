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
    ~PrivateCluster();
    PrivateCluster(const PrivateCluster &) = delete;
    PrivateCluster &operator=(const PrivateCluster &) = delete;

    void halt();      // pg_ctl stop -m immediate
    void restart();   // the server of the halted cluster again
    QString state() const { return m_state; }

private:
    void script(const QStringList &args);
    QString m_state;
    QByteArray m_previousState;
};

} // namespace testsupport
