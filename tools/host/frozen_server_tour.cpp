// The scripted operator's frozen-server step: back on the deboning line, the demo's database
// server stops answering while its connections stay open (its processes stopped where they
// are) just before a box is confirmed. The station waits at most its answer wait, refuses the
// box with the lost connection's words and stays usable; once the server answers again it says
// that the connection is back, and the next weighing issues its box with no new login. The demo
// script names the cluster (STATION_DEMO_PG_SCRIPT, STATION_DEMO_PG_STATE); without them the
// step is skipped.

#include "scripted_operator.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QPushButton>
#include <cstdio>
#include <memory>

namespace {

// pg_cluster.sh freeze|thaw on the demo's cluster; false when it could not be run.
bool cluster(const char *command)
{
    const QString script = QString::fromLocal8Bit(qgetenv("STATION_DEMO_PG_SCRIPT"));
    const QString state = QString::fromLocal8Bit(qgetenv("STATION_DEMO_PG_STATE"));
    if (script.isEmpty() || state.isEmpty())
        return false;
    return QProcess::execute(script, {QString::fromLatin1(command), state}) == 0;
}

} // namespace

void ScriptedOperator::frozenServerTour(QPointer<QWidget> st, KeyFn key, std::function<void()> then)
{
    if (qEnvironmentVariableIsEmpty("STATION_DEMO_PG_SCRIPT") || qEnvironmentVariableIsEmpty("STATION_DEMO_PG_STATE")) {
        std::printf("station-host: the demo's cluster is not named; the frozen-server step is skipped\n");
        then();
        return;
    }
    if (m_watchdog.isActive())
        m_watchdog.start(m_watchdog.remainingTime() + 120000);
    auto focusOr = [st] { return keyTarget(st); };
    auto confirmable = [st] { return canConfirm(st); };
    const int stable = 30000, printed = 30000;
    // A weighed product: its box waits for a stable weight on the scale simulator.
    openProduct(st, key, QStringLiteral("DESOSSA"), QStringLiteral("1001"), [=, this] {
        waitUntil("a stable weight before the server stops answering", stable, confirmable, [=, this] {
            if (!cluster("freeze")) {
                std::fprintf(stderr, "station-host: the demo's server could not be frozen\n");
                m_failed = true;
                then();
                return;
            }
            std::printf("station-host: the database server stops answering (its processes stopped); F5\n");
            auto clock = std::make_shared<QElapsedTimer>();
            clock->start();
            key(focusOr(), Qt::Key_F5);
            // The station's F5 returns once its answer wait is over; its message was looked at
            // and closed meanwhile (every window is).
            QTimer::singleShot(0, this, [=, this] {
                std::printf("station-host: the box was refused after %.1f s; the server answers again\n",
                            double(clock->elapsed()) / 1000.0);
                if (st)
                    screenshot(st);
                if (!cluster("thaw")) {
                    std::fprintf(stderr, "station-host: the demo's server could not be thawed\n");
                    m_failed = true;
                }
                // The station notices on its session timer or its next statement; a new
                // weighing issues the next box.
                waitUntil("a stable weight after the server came back", stable + 15000, confirmable, [=, this] {
                    QTimer::singleShot(6000, this, [=, this] {
                        if (st)
                            screenshot(st);
                        std::printf("station-host: F5 after the server came back\n");
                        key(focusOr(), Qt::Key_F5);
                        // Its last boxes and items to produce, read by the label job right
                        // behind the label's data query, show the new box.
                        waitUntil("the label of the box after the server came back", printed,
                                  [this] { return newLabelPrinted(); }, [=, this] {
                                      QTimer::singleShot(1500, this, [=, this] {
                                          std::printf("station-host: the last boxes and the items to produce "
                                                      "show the new box\n");
                                          if (st)
                                              screenshot(st);
                                          then();
                                      });
                                  });
                    });
                });
            });
        });
    });
}
