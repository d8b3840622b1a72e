// The text module on several threads at once: each thread owns its number and date settings,
// so a background job formats and parses with its own separators while the user-interface
// thread changes or uses others.

#include "core/text.h"

#include <QSemaphore>
#include <QThread>
#include <QtTest>
#include <atomic>
#include <memory>
#include <vector>

namespace {

// Runs `work` on a new thread and waits for it (generously: the machine may be loaded).
template <typename Work>
bool runOnThread(Work work)
{
    std::unique_ptr<QThread> t(QThread::create(work));
    t->start();
    return t->wait(QDeadlineTimer(300000));
}

} // namespace

class TextThreadsTest : public QObject {
    Q_OBJECT
private slots:
    void settingsBelongToTheirThread();
    void newThreadStartsWithTheStationSettings();
    void formatAndParseFromSeveralThreadsAtOnce();
};

void TextThreadsTest::settingsBelongToTheirThread()
{
    // A worker switches to "," as decimal separator and holds; this thread, meanwhile, still
    // formats and parses with ".".
    QSemaphore switched, checked;
    QString workerText;
    double workerValue = 0;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        txt::formatSettings().decimalSeparator = QLatin1Char(',');
        txt::formatSettings().thousandSeparator = QLatin1Char('.');
        txt::formatSettings().shortDateFormat = QStringLiteral("yyyy-mm-dd");
        switched.release();
        checked.acquire();
        workerText = txt::formatFloat(QStringLiteral("#,##0.000"), 1234.5) + QLatin1Char(' ')
            + txt::dateToStr(QDate(2024, 3, 9));
        workerValue = txt::strToFloat(QStringLiteral("2,25"));
    }));
    worker->start();
    QVERIFY(switched.tryAcquire(1, 300000));

    QCOMPARE(txt::formatFloat(QStringLiteral("#,##0.000"), 1234.5), QStringLiteral("1,234.500"));
    QCOMPARE(txt::strToFloat(QStringLiteral("2.25")), 2.25);
    QCOMPARE(txt::dateToStr(QDate(2024, 3, 9)), QStringLiteral("09/03/2024"));
    double v = 0;
    QVERIFY(!txt::tryStrToFloat(QStringLiteral("2,25"), v));

    checked.release();
    QVERIFY(worker->wait(QDeadlineTimer(300000)));
    QCOMPARE(workerText, QStringLiteral("1.234,500 2024-03-09"));
    QCOMPARE(workerValue, 2.25);
}

void TextThreadsTest::newThreadStartsWithTheStationSettings()
{
    // A change on this thread does not leak into a thread started afterwards.
    txt::formatSettings().decimalSeparator = QLatin1Char(',');
    QString text;
    QVERIFY(runOnThread([&] { text = txt::formatFloat(QStringLiteral("###0.000"), 1.5); }));
    txt::formatSettings().decimalSeparator = QLatin1Char('.');
    QCOMPARE(text, QStringLiteral("1.500"));
}

void TextThreadsTest::formatAndParseFromSeveralThreadsAtOnce()
{
    // Threads with different separators format weights, dates and integers and read them
    // back, all at the same time; every round trip must give the value it started from.
    constexpr int threads = 6;
    constexpr int rounds = 5000;
    std::atomic<int> ready{0};
    std::vector<int> failures(threads, 0);
    std::vector<QString> firstFailure(threads);
    std::vector<std::unique_ptr<QThread>> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back(QThread::create([&, t] {
            const bool comma = t % 2 == 1;
            txt::formatSettings().decimalSeparator = comma ? QLatin1Char(',') : QLatin1Char('.');
            txt::formatSettings().thousandSeparator = comma ? QLatin1Char('.') : QLatin1Char(',');
            const QString point = comma ? QStringLiteral(",") : QStringLiteral(".");
            // Start together so that the work overlaps.
            ++ready;
            while (ready.load() < threads)
                QThread::yieldCurrentThread();
            for (int i = 0; i < rounds; ++i) {
                const double weight = (i * 7919 % 100000) / 1000.0 + t;
                const QString text = txt::formatFloat(QStringLiteral("###0.000"), weight);
                const QString grouped = txt::formatFloat(QStringLiteral("#,##0.000"), weight * 1000);
                const QDate day = QDate(2020, 1, 1).addDays(i % 1500);
                const QDateTime when(day, QTime(8 + i % 12, i % 60, 0));   // clear of clock changes
                const QString expectText = QString::number(weight, 'f', 3).replace(QLatin1Char('.'), point);
                double back = 0;
                qint64 n = 0;
                const bool ok = text == expectText
                    && txt::tryStrToFloat(text, back) && qAbs(back - weight) < 1e-9
                    && grouped.endsWith(point + QString::number(weight * 1000, 'f', 3).right(3))
                    && txt::strToDateTime(txt::dateTimeToStr(when)) == when
                    && txt::tryStrToInt(QString::number(i), n) && n == i
                    && qAbs(txt::strToFloatDef(txt::floatToStr(weight), -1) - weight) < 1e-9;
                if (!ok && failures[t]++ == 0)
                    firstFailure[t] = QStringLiteral("%1 -> %2 / %3").arg(weight).arg(text, grouped);
            }
        }));
        workers.back()->start();
    }
    for (auto &w : workers)
        QVERIFY(w->wait(QDeadlineTimer(600000)));
    for (int t = 0; t < threads; ++t)
        QVERIFY2(failures[t] == 0, qPrintable(QStringLiteral("thread %1: %2 failures, first %3")
                                                  .arg(t).arg(failures[t]).arg(firstFailure[t])));
}

QTEST_GUILESS_MAIN(TextThreadsTest)
#include "text_threads_test.moc"
