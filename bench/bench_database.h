#pragma once
// The database of a benchmark: the test cluster (tests/support/pg_cluster.sh under
// build/pgtest, started when it is not running and stopped again at the end), a fresh
// database of the schema filled by the benchmark's own statements, settings pointing at a
// private folder, and the station's data module connected as the login role bench_etiqueta.

#include "core/settings.h"
#include "db/data_module.h"
#include "support/test_database.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

struct BenchDatabase {
    bool startedCluster = false;
    QTemporaryDir dir;
    std::unique_ptr<testsupport::TestDatabase> db;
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
        db->ensureLoginRole("bench_etiqueta", "segredo");
        db->exec(QString::fromUtf8(fixtureSql));
        dm = std::make_unique<station::TDataModule_Library>();
        dm->Database1().openWith(db->conninfoAs("bench_etiqueta", "segredo"));
    }
    ~BenchDatabase()
    {
        dm.reset();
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
