#pragma once
// The database of a benchmark: the test cluster (tests/support/pg_cluster.sh under
// build/pgtest, started when it is not running and stopped again at the end), a fresh
// database of the schema filled by the benchmark's own statements, settings pointing at a
// private folder, and the station's data module connected as the login role bench_etiqueta.
// The server runs durable while the benchmark runs (DurableServer).

#include "core/settings.h"
#include "db/connection.h"
#include "db/data_module.h"
#include "support/test_database.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>
#include <memory>

// The benchmarks' server runs durable while they run: fsync, full_page_writes and
// synchronous_commit on (ALTER SYSTEM on the test cluster, reloaded; the tests keep their
// fast settings, which come back when the benchmark ends). The settings in force, as a new
// session of the cluster reads them, go to the benchmark's context ("database").
struct DurableServer {
    DurableServer()
    {
        set(true);
        const QString shown = settings();
        benchmark::AddCustomContext("database", shown.toStdString());
        if (!shown.contains(QLatin1String("fsync=on synchronous_commit=on")))
            qFatal("the benchmark's server did not become durable: %s", qPrintable(shown));
    }
    ~DurableServer()
    {
        try {
            set(false);
        } catch (...) {
        }
    }
    static void set(bool durable)
    {
        db::Connection admin(QStringLiteral("bench_admin"));
        admin.openWith(testsupport::TestDatabase::adminConninfo(QStringLiteral("postgres")));
        for (const char *name : {"fsync", "full_page_writes", "synchronous_commit"})
            admin.exec(durable ? QStringLiteral("ALTER SYSTEM SET %1 = on").arg(QLatin1String(name))
                               : QStringLiteral("ALTER SYSTEM RESET %1").arg(QLatin1String(name)));
        admin.exec(QStringLiteral("SELECT pg_reload_conf()"));
        // The postmaster reloads asynchronously: wait until a new session sees the change.
        for (int i = 0; i < 100 && durable && !settings().contains(QLatin1String("fsync=on synchronous_commit=on")); ++i)
            QThread::msleep(20);
    }
    // "fsync=on synchronous_commit=on full_page_writes=on" as a new session sees them.
    static QString settings()
    {
        db::Connection c(QStringLiteral("bench_settings"));
        c.openWith(testsupport::TestDatabase::adminConninfo(QStringLiteral("postgres")));
        const db::Result r = c.exec(QStringLiteral(
            "SELECT current_setting('fsync'), current_setting('synchronous_commit'), current_setting('full_page_writes')"));
        return QStringLiteral("fsync=%1 synchronous_commit=%2 full_page_writes=%3")
            .arg(r.value(0, 0).toString(), r.value(0, 1).toString(), r.value(0, 2).toString());
    }
};

struct BenchDatabase {
    bool startedCluster = false;
    QTemporaryDir dir;
    std::unique_ptr<testsupport::TestDatabase> db;
    std::unique_ptr<DurableServer> durable;
    std::unique_ptr<station::TDataModule_Library> dm;

    explicit BenchDatabase(const char *fixtureSql)
    {
        qputenv("STATION_CONFIG", dir.filePath("none.ini").toLocal8Bit());
        qputenv("STATION_PATHS_TEMP", dir.filePath("tmp").toLocal8Bit());
        qputenv("STATION_DATABASE_ROLE", "vorda_user");
        qputenv("ClientName", "TERMINALBENCH");
        station::Settings::reload();
        try {
            db = std::make_unique<testsupport::TestDatabase>();
        } catch (const std::exception &) {
            cluster(QStringLiteral("start"));
            startedCluster = true;
            db = std::make_unique<testsupport::TestDatabase>();
        }
        durable = std::make_unique<DurableServer>();
        db->ensureLoginRole("bench_etiqueta", "segredo");
        db->exec(QString::fromUtf8(fixtureSql));
        dm = std::make_unique<station::TDataModule_Library>();
        dm->Database1().openWith(db->conninfoAs("bench_etiqueta", "segredo"));
    }
    ~BenchDatabase()
    {
        dm.reset();
        durable.reset();
        db.reset();
        if (startedCluster)
            cluster(QStringLiteral("stop"));
    }
    static void cluster(const QString &command)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList args{QStringLiteral(STATION_SOURCE_DIR "/tests/support/pg_cluster.sh"), command,
                         QStringLiteral(STATION_PG_STATE)};
        if (command == QLatin1String("start"))
            args << QStringLiteral(STATION_SOURCE_DIR "/sql");
        p.start(QStringLiteral("bash"), args);
        p.waitForFinished(600000);
    }
};

// A benchmark program's main: `env` points at an Env (a BenchDatabase) while the benchmarks run.
template <class Env>
int runBenchmarks(int argc, char **argv, Env *&env)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Env e;
    env = &e;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    env = nullptr;
    return 0;
}
