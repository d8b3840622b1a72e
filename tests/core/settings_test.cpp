// Installation settings: the private temporary folder (created for the user alone, refused
// when someone else could have made or changed it), port device paths, and reading the file
// from several threads while it is reloaded.

#include "core/error.h"
#include "core/settings.h"

#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <atomic>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using station::Settings;

namespace {

// Mode bits of a path (the link itself for a symbolic link); -1 when missing.
int modeOf(const QString &path)
{
    // lstat rather than stat, so a symbolic link reports its own mode, not its target's.
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    // Keeps the permission, setuid, setgid and sticky bits and drops the file-type bits, so a
    // sticky shared folder reads back as 01777.
    return int(st.st_mode & 07777);
}

bool makeDir(const QString &path, int mode)
{
    // mkpath alone is subject to the umask, so chmod then sets the exact mode. Returns false if
    // either step fails.
    return QDir().mkpath(path) && ::chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0;
}

// Restores an environment variable when it goes out of scope.
class EnvGuard {
public:
    // Records whether the variable was set at all, so a variable that was unset is unset again
    // instead of being restored as empty.
    explicit EnvGuard(const char *name) : m_name(name), m_set(qEnvironmentVariableIsSet(name)), m_value(qgetenv(name)) {}
    ~EnvGuard()
    {
        if (m_set)
            qputenv(m_name, m_value);
        else
            qunsetenv(m_name);
    }

private:
    const char *m_name;
    bool m_set;
    QByteArray m_value;
};

} // namespace

// m_dir is removed with the test object, taking every folder and file the cases create with it.
class SettingsTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_ini;

private slots:
    void initTestCase();
    void init();
    void privateTempFolder_data();
    void privateTempFolder();
    void folderOfAnotherUserIsRefused();
    void defaultTempFolderIsPerUser();
    void devicePaths_data();
    void devicePaths();
    void readFromSeveralThreadsWhileReloaded();
};

void SettingsTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_ini = m_dir.filePath(QStringLiteral("station.ini"));
    // Points Settings at a file inside the temporary directory for all cases; each case rewrites
    // or removes it.
    qputenv("STATION_CONFIG", QFile::encodeName(m_ini));
}

void SettingsTest::init()
{
    // Each case starts with no settings file and no temp-folder override, and the reload drops any
    // values cached by an earlier case.
    QFile::remove(m_ini);
    qunsetenv("STATION_PATHS_TEMP");
    Settings::reload();
}

void SettingsTest::privateTempFolder_data()
{
    QTest::addColumn<QString>("setup");     // what is at the configured path beforehand
    QTest::addColumn<QString>("refusal");   // empty: accepted

    QTest::newRow("missing: created for the user alone") << "missing" << "";
    QTest::newRow("missing with missing parents") << "missing-parents" << "";
    QTest::newRow("existing private folder") << "0700" << "";
    QTest::newRow("readable by others, writable by the user only") << "0755" << "";
    QTest::newRow("writable by the group") << "0770" << "outros usuários podem alterá-la";
    QTest::newRow("writable by everyone") << "0777" << "outros usuários podem alterá-la";
    // World-writable with the sticky bit is still refused.
    QTest::newRow("shared like the system's temporary folder") << "1777" << "outros usuários podem alterá-la";
    QTest::newRow("symbolic link to a private folder") << "symlink" << "é um link simbólico";
    QTest::newRow("a file") << "file" << "não é uma pasta";
}

void SettingsTest::privateTempFolder()
{
    QFETCH(QString, setup);
    QFETCH(QString, refusal);

    // Each row gets its own base folder, named from a hash of its data tag, and removes it first
    // so a rerun starts empty.
    const QString base = m_dir.filePath(QStringLiteral("case-") + QString::number(qHash(QByteArray(QTest::currentDataTag()))));
    QDir(base).removeRecursively();
    QString path = base + QStringLiteral("/temp");
    if (setup == QLatin1String("missing-parents")) {
        path = base + QStringLiteral("/a/b/temp");
    } else if (setup == QLatin1String("symlink")) {
        QVERIFY(makeDir(base + QStringLiteral("/target"), 0700));
        QVERIFY(QFile::link(base + QStringLiteral("/target"), path));
    } else if (setup == QLatin1String("file")) {
        QVERIFY(makeDir(base, 0700));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
    } else if (setup != QLatin1String("missing")) {
        // The setup string is read as an octal mode: "0755" becomes 0755.
        QVERIFY(makeDir(path, setup.toInt(nullptr, 8)));
    }
    const int modeBefore = modeOf(path);
    // The trailing slash checks that tempDir returns the path without it.
    qputenv("STATION_PATHS_TEMP", QFile::encodeName(path + QLatin1Char('/')));

    if (refusal.isEmpty()) {
        QCOMPARE(Settings::tempDir(), path);
        // A folder that tempDir had to create must be mode 0700, missing parents included.
        if (setup.startsWith(QLatin1String("missing")))
            QCOMPARE(modeOf(path), 0700);
        else
            QCOMPARE(modeOf(path), modeBefore);   // an accepted folder is left as it is
        return;
    }
    try {
        Settings::tempDir();
        QFAIL("the folder was accepted");
    } catch (const station::Error &e) {
        // The refusal message must name both the path and the reason.
        QVERIFY2(e.message().contains(path), qPrintable(e.message()));
        QVERIFY2(e.message().contains(refusal), qPrintable(e.message()));
    }
    // The mode is unchanged, so tempDir neither repairs nor removes a folder it refuses.
    QCOMPARE(modeOf(path), modeBefore);   // a refused folder is not touched
}

void SettingsTest::folderOfAnotherUserIsRefused()
{
    if (::geteuid() != 0)
        QSKIP("giving a folder to another user needs root");
    const QString path = m_dir.filePath(QStringLiteral("someone-else"));
    QVERIFY(makeDir(path, 0700));
    // Only the owner is wrong here, since the mode stays 0700.
    QCOMPARE(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
    qputenv("STATION_PATHS_TEMP", QFile::encodeName(path));
    try {
        Settings::tempDir();
        QFAIL("the folder was accepted");
    } catch (const station::Error &e) {
        QVERIFY2(e.message().contains(QStringLiteral("pertence a outro usuário")), qPrintable(e.message()));
    }
}

void SettingsTest::defaultTempFolderIsPerUser()
{
    // Both variables are restored when the case ends, whatever it changed.
    EnvGuard runtime("XDG_RUNTIME_DIR");
    EnvGuard tmp("TMPDIR");
    const QString uid = QString::number(::geteuid());

    // With a session runtime folder: a folder in it.
    const QString run = m_dir.filePath(QStringLiteral("run-") + uid);
    QVERIFY(makeDir(run, 0700));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(run));
    // With a runtime folder, the default is a fixed-name folder inside it, created with mode 0700.
    QCOMPARE(Settings::tempDir(), run + QStringLiteral("/saida-producao"));
    QCOMPARE(modeOf(run + QStringLiteral("/saida-producao")), 0700);

    // Without one: a folder of the user's own in the system's temporary folder; an empty
    // setting counts as none.
    qunsetenv("XDG_RUNTIME_DIR");
    const QString systemTemp = m_dir.filePath(QStringLiteral("tmp"));
    QVERIFY(makeDir(systemTemp, 01777));
    qputenv("TMPDIR", QFile::encodeName(systemTemp));
    // An empty STATION_PATHS_TEMP must fall back to the default exactly like an unset one.
    qputenv("STATION_PATHS_TEMP", QByteArray(""));
    QCOMPARE(Settings::tempDir(), systemTemp + QStringLiteral("/saida-producao-") + uid);
    QCOMPARE(modeOf(systemTemp + QStringLiteral("/saida-producao-") + uid), 0700);

    // The same name made beforehand writable by everyone (as another user of the machine
    // could) is refused rather than used.
    const QString planted = systemTemp + QStringLiteral("/saida-producao-") + uid;
    // makeDir chmods the folder tempDir just created to 0777, as if someone else had made it that
    // way.
    QVERIFY(makeDir(planted, 0777));
    QVERIFY_THROWS_EXCEPTION(station::Error, Settings::tempDir());
}

void SettingsTest::devicePaths_data()
{
    QTest::addColumn<QString>("ini");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");

    QTest::newRow("COM1 by default") << "" << "COM1" << "/dev/ttyS0";
    // Case and a trailing colon are ignored, and numbering starts at zero: COM3 maps to ttyS2.
    QTest::newRow("lower case with a colon") << "" << "com3:" << "/dev/ttyS2";
    QTest::newRow("LPT2 by default") << "" << "LPT2" << "/dev/usb/lp1";
    QTest::newRow("mapped in the file") << "[ports]\nCOM4=/dev/ttyUSB0\n" << "COM4" << "/dev/ttyUSB0";
    // Surrounding spaces are trimmed, and a device path passes through unchanged.
    QTest::newRow("a device path as it is") << "" << " /dev/pts/7 " << "/dev/pts/7";
    QTest::newRow("not a port name") << "" << "COMX" << "";
    QTest::newRow("no number") << "" << "COM" << "";
    // U+0661 is an Arabic-Indic digit one; only ASCII digits make a port number.
    QTest::newRow("digits of another script") << "" << QStringLiteral("COM\u0661") << "";
}

void SettingsTest::devicePaths()
{
    QFETCH(QString, ini);
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QFile f(m_ini);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Rows with an empty ini write an empty file, leaving the built-in mappings.
    f.write(ini.toUtf8());
    f.close();
    // The file is reloaded, so Settings sees the contents just written.
    Settings::reload();
    QCOMPARE(Settings::devicePath(name), expected);
}

void SettingsTest::readFromSeveralThreadsWhileReloaded()
{
    QFile f(m_ini);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[sounds]\nerror=/data/Erro.wav\n[ports]\nCOM2=/dev/ttyUSB1\n");
    f.close();
    Settings::reload();

    constexpr int threads = 4;
    std::atomic<bool> stop{false};
    std::atomic<int> reads{0};
    // Each thread counts mismatches in its own slot, so the vector needs no lock; the slots are
    // read only after the threads are joined.
    std::vector<int> wrong(threads, 0);
    std::vector<std::unique_ptr<QThread>> readers;
    for (int t = 0; t < threads; ++t) {
        readers.emplace_back(QThread::create([&, t] {
            while (!stop.load()) {
                // Checks a section value, a mapped port and a missing key's default; any wrong
                // answer seen during a reload counts.
                if (Settings::value(QStringLiteral("sounds/error")) != QLatin1String("/data/Erro.wav")
                    || Settings::devicePath(QStringLiteral("COM2")) != QLatin1String("/dev/ttyUSB1")
                    || Settings::value(QStringLiteral("sounds/missing"), QStringLiteral("x")) != QLatin1String("x"))
                    ++wrong[t];
                ++reads;
            }
        }));
        readers.back()->start();
    }
    // Reload while they read, until every reader has read many times.
    QDeadlineTimer deadline(300000);
    // The main thread reloads continuously until the readers have made 20000 reads between them.
    while (reads.load() < 20000 && !deadline.hasExpired())
        Settings::reload();
    // Readers finish their current iteration and leave their loops.
    stop = true;
    for (auto &r : readers)
        QVERIFY(r->wait(QDeadlineTimer(300000)));
    // Fails if the deadline, rather than the read count, ended the reloads.
    QVERIFY(reads.load() >= 20000);
    // Every reader must have seen only correct values throughout.
    for (int t = 0; t < threads; ++t)
        QCOMPARE(wrong[t], 0);
}

QTEST_GUILESS_MAIN(SettingsTest)
#include "settings_test.moc"
