/*
 * Runs a PostgreSQL cluster for one test by calling pg_cluster.sh with a subcommand and the
 * cluster's state folder under the build folder. The primary constructor starts the cluster and
 * then points STATION_PG_STATE at it, keeping the old value; the standby constructor leaves the
 * variable alone. The destructor thaws a frozen server, stops it and, for a primary, restores the
 * variable. Every step goes through script, which throws on failure with the script's output.
 */
#include "support/private_cluster.h"

#include <QProcess>
#include <QStringList>
#include <stdexcept>

namespace testsupport {

PrivateCluster::PrivateCluster(const QString &tag, bool durable)
    : m_state(QStringLiteral(STATION_BINARY_DIR "/pgtest-") + tag), m_previousState(qgetenv("STATION_PG_STATE"))
{
    QStringList args{QStringLiteral("start"), m_state, QStringLiteral(STATION_SOURCE_DIR "/sql")};
    if (durable)
        args << QStringLiteral("--durable");
    script(args);
    // Set only after the start succeeded; if script throws, the constructor fails and the variable
    // is never changed.
    qputenv("STATION_PG_STATE", m_state.toLocal8Bit());
}

PrivateCluster::PrivateCluster(const QString &tag, const PrivateCluster &primary)
    : m_state(QStringLiteral(STATION_BINARY_DIR "/pgtest-") + tag), m_standby(true)
{
    script({QStringLiteral("standby"), m_state, primary.m_state});
}

PrivateCluster::~PrivateCluster()
{
    try {
        // A server left frozen by a failed test would not stop.
        if (m_frozen)
            script({QStringLiteral("thaw"), m_state});
    } catch (...) {
    }
    try {
        script({QStringLiteral("stop"), m_state});
    } catch (...) {
    }
    if (m_standby)
        return;
    // An empty saved value unsets the variable, so one that was set but empty ends up unset.
    if (m_previousState.isEmpty())
        qunsetenv("STATION_PG_STATE");
    else
        qputenv("STATION_PG_STATE", m_previousState);
}

void PrivateCluster::halt()
{
    script({QStringLiteral("halt"), m_state});
}

void PrivateCluster::promote()
{
    script({QStringLiteral("promote"), m_state});
}

void PrivateCluster::freeze()
{
    script({QStringLiteral("freeze"), m_state});
    // The flag is set only once the freeze succeeded, so the destructor thaws only what was really
    // frozen.
    m_frozen = true;
}

void PrivateCluster::thaw()
{
    script({QStringLiteral("thaw"), m_state});
    m_frozen = false;
}

void PrivateCluster::restart()
{
    script({QStringLiteral("restart"), m_state});
}

void PrivateCluster::script(const QStringList &args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(STATION_SOURCE_DIR "/tests/support/pg_cluster.sh"), args);
    // A timeout of 300000 ms (five minutes), a crash or a nonzero exit all throw; stdout and
    // stderr are merged, so the message carries everything the script printed.
    if (!p.waitForFinished(300000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw std::runtime_error("pg_cluster.sh " + args.join(' ').toStdString() + " failed: "
                                 + p.readAll().toStdString());
}

} // namespace testsupport
