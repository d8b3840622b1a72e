// label-station: one terminal's worth of label jobs in a process of its own (the job lock is
// per process, so terminals on one server are processes). Logs in with a conninfo, then
// issues BOXES label jobs of one box each, one after the other as a station does: checks, box
// number, box row, shelf slot (product shelves, general ones when those are full) and the
// label bytes at a file port. Prints the time of each job in milliseconds, one line
// "ms <value>" per box, and "done <boxes>" at the end.
//
//   label-station --conninfo CONNINFO --terminal NAME --port FILE [--boxes N] [--product SEQ]
//
// What it issues is set up by the caller (bench/n_terminals.cpp): company 1, line 1, order 41
// item 42 of product 501 (code 1001), lot 1, layout 1.

#include "core/settings.h"
#include "db/data_module.h"
#include "label_plant.h"
#include "labels/label_job.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>

using namespace labels;


int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser cli;
    cli.setApplicationDescription(QStringLiteral("One station process issuing label jobs."));
    cli.addHelpOption();
    cli.addOption({QStringLiteral("conninfo"), QStringLiteral("libpq connection string."), QStringLiteral("conninfo")});
    cli.addOption({QStringLiteral("terminal"), QStringLiteral("Terminal name."), QStringLiteral("name"), QStringLiteral("TERMINAL")});
    cli.addOption({QStringLiteral("port"), QStringLiteral("Printer port (a file)."), QStringLiteral("file")});
    cli.addOption({QStringLiteral("boxes"), QStringLiteral("Boxes to issue."), QStringLiteral("n"), QStringLiteral("100")});
    cli.process(app);
    if (!cli.isSet(QStringLiteral("conninfo")) || !cli.isSet(QStringLiteral("port"))) {
        std::fprintf(stderr, "label-station: --conninfo and --port are required\n");
        return 2;
    }
    QTemporaryDir dir;
    qputenv("STATION_CONFIG", dir.filePath(QStringLiteral("none.ini")).toLocal8Bit());
    qputenv("STATION_PATHS_TEMP", dir.filePath(QStringLiteral("tmp")).toLocal8Bit());
    qputenv("ClientName", cli.value(QStringLiteral("terminal")).toLocal8Bit());
    station::Settings::reload();
    setConfirmacaoMs(0);
    try {
        station::TDataModule_Library dm;
        dm.Database1().openWith(cli.value(QStringLiteral("conninfo")));
        const TEtiqueta e = benchplant::labelRequest(cli.value(QStringLiteral("terminal")), cli.value(QStringLiteral("port")));
        const int boxes = cli.value(QStringLiteral("boxes")).toInt();
        for (int i = 0; i < boxes; ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            TGeraEtiquetaTesteira::CriarEtq(e).Aguardar();
            const std::chrono::duration<double, std::milli> d = std::chrono::steady_clock::now() - t0;
            std::printf("ms %.3f\n", d.count());
        }
        TGeraEtiquetaTesteira::liberaConexao();
        std::printf("done %d\n", boxes);
    } catch (const std::exception &ex) {
        std::fprintf(stderr, "label-station: %s\n", ex.what());
        return 1;
    }
    return 0;
}
