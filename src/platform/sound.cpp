/*
 * Plays the station's WAV sounds through an external player and falls back to a counted system
 * beep. playSound checks the file's header, builds a player command from the settings or from
 * aplay/paplay, and starts it without waiting; it beeps if the player fails to start or exits
 * badly. systemBeep counts every call, calls the hook on the calling thread and runs the beeper on
 * the application's thread, posting it there when called from another thread. The hook and beeper
 * are swapped under one mutex.
 */
#include "platform/sound.h"

#include "core/settings.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QMutex>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <atomic>

namespace station {

namespace {

// Atomic, because beeps may come from any thread.
std::atomic<int> beeps{0};
QMutex hookMutex;
std::function<void()> beepHook;
std::function<void()> beeper;

QString dataDir()
{
    const QString fallback = QCoreApplication::instance()
        ? QCoreApplication::applicationDirPath() : QString(QStringLiteral("."));
    return Settings::value(QStringLiteral("paths/data"), fallback);
}

// A WAV file starts with "RIFF", four size bytes, then "WAVE"; a file shorter than twelve bytes is
// refused.
bool isWave(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(12);
    return head.size() == 12 && head.startsWith("RIFF") && head.mid(8, 4) == "WAVE";
}

// The player command as program + leading arguments; empty when none is available.
QStringList playerCommand()
{
    // A configured player that cannot be found or run yields no command at all; aplay and paplay
    // are tried only when no player is configured.
    const QString configured = Settings::value(QStringLiteral("sounds/player")).trimmed();
    if (!configured.isEmpty()) {
        // splitCommand keeps quoted words together, so a program path containing spaces can be
        // quoted.
        QStringList parts = QProcess::splitCommand(configured);
        if (!parts.isEmpty()) {
            const QString program = parts.first().contains(QLatin1Char('/'))
                ? parts.first() : QStandardPaths::findExecutable(parts.first());
            if (program.isEmpty() || !QFileInfo(program).isExecutable())
                return {};
            parts[0] = program;
            return parts;
        }
    }
    const QString aplay = QStandardPaths::findExecutable(QStringLiteral("aplay"));
    if (!aplay.isEmpty())
        return {aplay, QStringLiteral("-q")};
    const QString paplay = QStandardPaths::findExecutable(QStringLiteral("paplay"));
    if (!paplay.isEmpty())
        return {paplay};
    return {};
}

} // namespace

void systemBeep()
{
    ++beeps;
    std::function<void()> hook;
    std::function<void()> sound;
    {
        QMutexLocker lock(&hookMutex);
        hook = beepHook;
        sound = beeper;
    }
    if (hook)
        hook();
    QCoreApplication *app = QCoreApplication::instance();
    if (!sound || !app)
        return;
    // On the application thread the beeper runs right away; from another thread it is queued
    // there.
    if (QThread::currentThread() == app->thread())
        sound();
    else
        QMetaObject::invokeMethod(app, sound, Qt::QueuedConnection);
}

void setSystemBeeper(std::function<void()> beep)
{
    QMutexLocker lock(&hookMutex);
    beeper = std::move(beep);
}

int beepCount()
{
    return beeps.load();
}

void resetBeepCount()
{
    beeps = 0;
}

void setBeepHook(std::function<void()> hook)
{
    QMutexLocker lock(&hookMutex);
    beepHook = std::move(hook);
}

QString errorSoundFile()
{
    return Settings::value(QStringLiteral("sounds/error"), dataDir() + QStringLiteral("/Erro.wav"));
}

QString okSoundFile()
{
    return Settings::value(QStringLiteral("sounds/ok"), dataDir() + QStringLiteral("/Ok.wav"));
}

bool playSound(const QString &file)
{
    if (file.isEmpty() || !QFileInfo(file).isFile() || !isWave(file)) {
        systemBeep();
        return false;
    }
    QStringList command = playerCommand();
    // Without an application object the process could have no parent and no event loop to report
    // its end.
    if (command.isEmpty() || !QCoreApplication::instance()) {
        systemBeep();
        return false;
    }
    const QString program = command.takeFirst();
    command << file;

    // The player runs on its own; it is watched only to beep when it fails.
    auto *player = new QProcess(QCoreApplication::instance());
    player->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    player->setStandardOutputFile(QProcess::nullDevice());
    QObject::connect(player, &QProcess::errorOccurred, player, [player](QProcess::ProcessError error) {
        // After FailedToStart no finished signal follows, so this is the only place to beep and
        // delete; a crash also reports finished with CrashExit, which beeps there.
        if (error == QProcess::FailedToStart) {
            systemBeep();
            player->deleteLater();
        }
    });
    QObject::connect(player, &QProcess::finished, player, [player](int code, QProcess::ExitStatus status) {
        if (status != QProcess::NormalExit || code != 0)
            systemBeep();
        player->deleteLater();
    });
    player->start(program, command);
    // true means only that the player was started, not that the sound played.
    return true;
}

void TocaSomErro()
{
    playSound(errorSoundFile());
}

void TocaSomOk()
{
    playSound(okSoundFile());
}

} // namespace station
