// The standard message window (for real and through the scripted prompt service), the error
// sound with its beep fallback, and the handler guard.

#include "core/abort.h"
#include "db/db_error.h"
#include "forms/guard.h"
#include "forms/message_window.h"
#include "forms/modal_result.h"
#include "forms/prompts.h"
#include "platform/sound.h"
#include "support/modal_helper.h"
#include "support/scripted_prompts.h"

#include <QAbstractButton>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace station;

namespace {

// Writes bytes to name inside dir and returns the full path. It returns an empty string if the
// file cannot be opened. executable adds the owner and user execute bits.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes,
                  bool executable = false)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return QString();
    f.write(bytes);
    f.close();
    if (executable)
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    return path;
}

// Builds 44 bytes: the "RIFF" and "WAVEfmt " markers, a size field and zero padding. The "played"
// row shows this is enough for the sound code to treat the file as a WAV.
QByteArray waveBytes()
{
    QByteArray b("RIFF");
    b.append("\x24\x00\x00\x00", 4);
    b.append("WAVEfmt ");
    b.append(QByteArray(28, '\0'));
    return b;
}

// Points the settings at a sound file and a player for one test.
struct SoundSettings {
    // Sets the two environment variables for this object's lifetime. The destructor removes them,
    // so the next test starts without them.
    SoundSettings(const QString &errorFile, const QString &player)
    {
        qputenv("STATION_SOUNDS_ERROR", errorFile.toLocal8Bit());
        qputenv("STATION_SOUNDS_PLAYER", player.toLocal8Bit());
    }
    ~SoundSettings()
    {
        qunsetenv("STATION_SOUNDS_ERROR");
        qunsetenv("STATION_SOUNDS_PLAYER");
    }
};

} // namespace

class MessageWindowTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs init before every test function, so each test counts beeps from zero.
    void init() { resetBeepCount(); }

    void standardMessageWindow_data();
    void standardMessageWindow();
    void scriptedPromptsRecordTheMessage();
    void soundFallsBackToOneBeep_data();
    void soundFallsBackToOneBeep();
    void failingPlayerBeepsOnce();
    void guardSwallowsSilentAbort();
    void stationMessageGoesToItsWindow();
    void guardReportsOtherErrors();
    void messageBoxesBreakLinesAtCarriageReturns();
};

void MessageWindowTest::standardMessageWindow_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("sound");
    QTest::addColumn<int>("beeps");
    // In the first row, spaces, a tab and a line ending surround the text, and the window must
    // trim them. The second row asks for the sound, but Erro.wav is never written, so one beep
    // stands in.
    QTest::newRow("trimmed, no sound") << "  \tProduto sem ordem de produção \r\n" << 15 << false << 0;
    QTest::newRow("sound file missing: one beep") << "Peso fora da faixa" << 27 << true << 1;
}

void MessageWindowTest::standardMessageWindow()
{
    QFETCH(QString, text);
    QFETCH(int, size);
    QFETCH(bool, sound);
    QFETCH(int, beeps);
    QTemporaryDir dir;
    // The sound path is only built, never written, so the sound file is missing in every row.
    // /bin/true serves as the player.
    SoundSettings settings(dir.filePath(QStringLiteral("Erro.wav")), QStringLiteral("/bin/true"));

    testsupport::ModalHelper modal;
    modal.next<TF_MensagemPadrao>([&](TF_MensagemPadrao *w) {
        QCOMPARE(w->windowTitle(), QStringLiteral("Mensagem"));
        QCOMPARE(w->size(), QSize(710, 295));
        QVERIFY(w->windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(w->lblMsg->text(), text.trimmed());
        QCOMPARE(w->lblMsg->font().pointSize(), size);
        QVERIFY(w->lblMsg->font().bold());
        QCOMPARE(w->lblMsg->palette().color(QPalette::WindowText), QColor(Qt::red));
        QVERIFY(w->btnOk->isVisible());
        QVERIFY(w->btnOk->isDefault());
        QVERIFY(!w->btnSim->isVisible());
        QVERIFY(!w->btnNao->isVisible());
        QCOMPARE(w->DisparaSomErro, sound);
        // The beep has already happened while the window is up. The check after the window closes
        // shows that no further beep is added.
        QCOMPARE(beepCount(), beeps);
        testsupport::saveScreenshot(w, QStringLiteral("tf_mensagempadrao_%1").arg(size));
        QTest::keyClick(w->btnOk, Qt::Key_Return);   // Enter: the default button "Ok"
    });
    MostraMensagemPadrao(text, size, sound);
    QVERIFY2(modal.allDone(), qPrintable(modal.report()));
    QCOMPARE(beepCount(), beeps);
}

void MessageWindowTest::scriptedPromptsRecordTheMessage()
{
    testsupport::ScriptedPrompts prompts;
    // With scripted prompts in place, the text is recorded trimmed along with the size and the
    // sound flag, and nothing is shown or played.
    MostraMensagemPadrao(QStringLiteral("  Caixa já estornada  "), 20, true);
    QCOMPARE(prompts.count(), 1);
    QCOMPARE(prompts.count(PromptStyle::StandardMessage), 1);
    QCOMPARE(prompts.last().style, PromptStyle::StandardMessage);
    QCOMPARE(prompts.last().text, QStringLiteral("Caixa já estornada"));
    QCOMPARE(prompts.last().fontSize, 20);
    QVERIFY(prompts.last().sound);
    QCOMPARE(beepCount(), 0);   // the scripted service shows nothing and plays nothing
}

void MessageWindowTest::soundFallsBackToOneBeep_data()
{
    QTest::addColumn<QString>("file");     // "missing", "not-wav", "wav"
    QTest::addColumn<QString>("player");   // "none", "ok"
    QTest::addColumn<int>("beeps");
    QTest::newRow("missing file") << "missing" << "ok" << 1;
    QTest::newRow("not a WAV") << "not-wav" << "ok" << 1;
    QTest::newRow("no player") << "wav" << "none" << 1;
    QTest::newRow("played") << "wav" << "ok" << 0;
}

void MessageWindowTest::soundFallsBackToOneBeep()
{
    QFETCH(QString, file);
    QFETCH(QString, player);
    QFETCH(int, beeps);
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("Erro.wav"));
    // "missing" keeps a path that is never written, "not-wav" writes plain text, and "wav" writes
    // the header bytes.
    if (file == QStringLiteral("not-wav"))
        path = writeFile(dir, QStringLiteral("Erro.wav"), "not a sound");
    else if (file == QStringLiteral("wav"))
        path = writeFile(dir, QStringLiteral("Erro.wav"), waveBytes());
    const QString played = dir.filePath(QStringLiteral("played"));
    // The script writes the path it was given into "played", so the test can confirm which file
    // the player received.
    const QString script = writeFile(dir, QStringLiteral("player.sh"),
                                     QStringLiteral("#!/bin/sh\necho \"$1\" > '%1'\n").arg(played).toUtf8(), true);
    // Run through the shell, so that a temporary folder mounted without execution still works.
    SoundSettings settings(path, player == QStringLiteral("ok") ? QStringLiteral("sh \"%1\"").arg(script)
                                                                 : dir.filePath(QStringLiteral("absent-player")));

    TocaSomErro();
    QCOMPARE(beepCount(), beeps);
    if (beeps == 0) {
        // The check polls because the file may only appear after TocaSomErro has returned.
        QTRY_VERIFY(QFile::exists(played));
        QFile f(played);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(f.readAll()).trimmed(), path);
        QCOMPARE(beepCount(), 0);
    }
}

void MessageWindowTest::failingPlayerBeepsOnce()
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("Erro.wav"), waveBytes());
    const QString done = dir.filePath(QStringLiteral("done"));
    const QString script = writeFile(dir, QStringLiteral("player.sh"),
                                     QStringLiteral("#!/bin/sh\ntouch '%1'\nexit 1\n").arg(done).toUtf8(), true);
    SoundSettings settings(path, QStringLiteral("sh \"%1\"").arg(script));
    int hooked = 0;
    setBeepHook([&] { ++hooked; });
    // playSound returns true once the player starts. The player's failing exit then brings exactly
    // one beep, and the installed hook is called for that beep.
    QVERIFY(playSound(path));
    QTRY_COMPARE(beepCount(), 1);
    QCOMPARE(hooked, 1);
    // Clears the hook so it no longer refers to the local counter.
    setBeepHook({});
}

void MessageWindowTest::guardSwallowsSilentAbort()
{
    testsupport::ScriptedPrompts prompts;
    bool after = false;
    // guard returns false when the handler aborts. The handler stops at Abort(), so after stays
    // false, and no prompt is shown. A handler that finishes makes guard return true.
    QVERIFY(!guard(nullptr, [&] {
        Abort();
        after = true;
    }));
    QVERIFY(!after);
    QVERIFY(prompts.isEmpty());
    QVERIFY(guard(nullptr, [] {}));
}

void MessageWindowTest::guardReportsOtherErrors()
{
    // Without an error window, errors reach a plain error box.
    testsupport::ScriptedPrompts prompts;
    QVERIFY(!guard(nullptr, [] { throw std::runtime_error("Falha na leitura"); }));
    QVERIFY(!guard(nullptr, [] {
        throw db::DbError(QStringLiteral("duplicate key value violates unique constraint \"pk_x\""),
                          QStringLiteral("23505"), QStringLiteral("Key (id)=(1) already exists."));
    }));
    QCOMPARE(prompts.count(), 2);
    QCOMPARE(prompts.prompts().at(0).style, PromptStyle::Error);
    QCOMPARE(prompts.prompts().at(0).text, QStringLiteral("Falha na leitura"));
    // A DbError's box text is its message followed by a "DETAIL:" line and a "SQLSTATE:" line.
    QCOMPARE(prompts.prompts().at(1).text,
             QStringLiteral("duplicate key value violates unique constraint \"pk_x\"\n"
                            "DETAIL: Key (id)=(1) already exists.\nSQLSTATE: 23505"));
}

void MessageWindowTest::stationMessageGoesToItsWindow()
{
    QStringList shown;
    // The installed window receives the prompt, and ask() returns its answer. The window is
    // removed again before the check.
    setStationMessageWindow([&](const Prompt &p) {
        shown << p.text + QLatin1Char('|') + p.buttons.join(QLatin1Char(','));
        return PromptAnswer::No;
    });
    Prompt p;
    p.style = PromptStyle::StationMessage;
    p.text = QStringLiteral("Deseja estornar a caixa?");
    p.buttons = QStringList{QStringLiteral("&Sim"), QStringLiteral("&Não")};
    QCOMPARE(PromptService::instance().ask(p), PromptAnswer::No);
    setStationMessageWindow({});
    QCOMPARE(shown, QStringList{QStringLiteral("Deseja estornar a caixa?|&Sim,&Não")});

    // Without it, a plain box with the same buttons stands in.
    testsupport::ModalHelper modal;
    // Clicks the "&Sim" button of whichever box opens, and ask() reports that as Yes.
    modal.next([](QWidget *w) {
        for (QAbstractButton *b : w->findChildren<QAbstractButton *>())
            if (b->text() == QStringLiteral("&Sim"))
                b->click();
    });
    QCOMPARE(PromptService::instance().ask(p), PromptAnswer::Yes);
    QVERIFY2(modal.allDone(), qPrintable(modal.report()));
}

void MessageWindowTest::messageBoxesBreakLinesAtCarriageReturns()
{
    QString text, title;
    testsupport::ModalHelper modal;
    modal.next([&](QWidget *w) {
        if (auto *box = qobject_cast<QMessageBox *>(w)) {
            text = box->text();
            title = box->windowTitle();
            box->accept();
        }
    });
    showWarning(QStringLiteral("Dispositivo desconhecido.\rEntre em contato\r\ncom o suporte."), advertenciaCaption());
    QVERIFY2(modal.allDone(), qPrintable(modal.report()));
    // A lone \r and a \r\n both become a single \n.
    QCOMPARE(text, QStringLiteral("Dispositivo desconhecido.\nEntre em contato\ncom o suporte."));
    QCOMPARE(title, QStringLiteral(".:: Advertência ::."));
}

QTEST_MAIN(MessageWindowTest)
#include "message_window_test.moc"
