// The production stop control through the station opened by a real login, against the test
// database: the idle stop after 10 minutes on a simulated clock, the idle time when unset,
// F12 without an active order, closing only with a category and a reason, the open stop
// resumed with the new operator, and the logoff that ends only this user's instances of the
// same executable (dummy programs started by the test).

#include "core/prompts.h"
#include "core/settings.h"
#include "db/u_vorda.h"
#include "login/login_window.h"
#include "platform/process_list.h"
#include "station/plant_fixture.h"
#include "station/station_session.h"
#include "rules/stop_rules.h"
#include "station/station_window.h"
#include "stops/idle_watch.h"
#include "stops/stop_control_window.h"
#include "support/modal_helper.h"
#include "support/scripted_prompts.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace station;

namespace {
const QString kRole = QStringLiteral("estacao_parada");
const QString kPassword = QStringLiteral("parada3");

const char *kStops = R"SQL(
UPDATE vorda_pcp.parametros SET utiliza_controle_paradas = 1, tempo_ocioso_ctrl_paradas = %1;
UPDATE vorda_pcp.parametro_balanca SET nome_alias = 'BALANCA DA DESOSSA';
INSERT INTO vorda_pcp.categoria_parada (id_categoria_parada, descricao) VALUES (1, 'MANUTENCAO'), (2, 'FALTA DE MATERIA PRIMA');
INSERT INTO vorda_pcp.categoria_parada_motivo (id_categoria_parada_motivo, id_categoria_parada, descricao)
VALUES (11, 1, 'QUEBRA DA ESTEIRA'), (12, 1, 'TROCA DE FACA'), (21, 2, 'SEM CARCACAS');
INSERT INTO vorda_ven.produto (sequencial_produto, codigo_produto, descricao) VALUES (501, 1001, 'PICANHA');
)SQL";

const char *kBoxToday = R"SQL(
INSERT INTO vorda_pcp.lote_entrada (id_lote_entrada, numero_caixa, data_producao, sequencial_produto, peso, quantidade,
       id_tabela_pcp, id_linha_producao, nome_terminal)
VALUES (8001, '00008001101', LOCALTIMESTAMP(0), 501, 10, 1, 1001, 1, 'TERMINAL_TESTE');
)SQL";
} // namespace

// Each test gets a fresh Plant and ScriptedPrompts in init and seeds data with setUp. It then logs
// in through openStation and works on the station inside its callback. After the station has
// closed, it checks the rows of controle_parada_producao through the fixture's connection.
class StopControlTest : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::Plant> m_plant;
    // Records the text and style of each message shown and gives the answers queued with answer().
    // Tests compare texts() against the exact messages they expect, in order.
    std::unique_ptr<testsupport::ScriptedPrompts> m_prompts;
    // Holds the config path that is never created, the temp path and the copied dummy executables.
    // It lives as long as the test object.
    QTemporaryDir m_dir;

    // Returns the first column of the first row, for counts and single values.
    QVariant scalar(const QString &sql) { return m_plant->connection->exec(sql).value(0, 0); }
    // Seeds the data before openStation, so the station opened afterwards finds the parameters
    // and, when boxToday is set, the box produced today.
    void setUp(const QString &idleMinutes, bool boxToday)
    {
        // arg pastes idleMinutes into %1 as raw SQL text. So "NULL" and "-5" reach
        // tempo_ocioso_ctrl_paradas unchanged, and "10" gives tempo_ocioso_ctrl_paradas = 10.
        m_plant->db.exec(QString::fromUtf8(kStops).arg(idleMinutes));
        if (boxToday)
            m_plant->db.exec(QString::fromUtf8(kBoxToday));
    }
    // Opens the station; `before` acts on modal windows that come up over it before `inspect`.
    void openStation(const std::function<void(TF_ImpressaoEtiquetas *)> &inspect,
                     const std::function<void(testsupport::ModalHelper &)> &before = {})
    {
        // Windows that appear during the login itself, such as a resumed open stop, can only be
        // handled through `before`, which is passed to the login's expectations.
        testsupport::openStation(kPassword, testsupport::StationLogin().expecting(before), [&](TF_ImpressaoEtiquetas *w) {
            // The control starts once the station has shown.
            QTRY_VERIFY(w->F_ControleParadaProducao && w->F_ControleParadaProducao->TimerOcioso->hooked());
            // inspect runs only once TimerOcioso is hooked, so a test can drive idle() and check()
            // directly.
            inspect(w);
        });
    }
    // Sends F12 to the focused widget when that widget belongs to the station window, and to the
    // station window otherwise. This way the key reaches the station whichever child holds focus.
    static void pressF12(TF_ImpressaoEtiquetas *w)
    {
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(focus && focus->window() == w ? focus : w, Qt::Key_F12);
    }
    static QPushButton *tile(QWidget *grade, const QString &name)
    {
        // Returns null when no tile has that name. Tests rely on this to check whether a reason is
        // listed for the chosen category.
        return grade->findChild<QPushButton *>(name);
    }
    // Chooses a category and a reason and closes the stop.
    static void closeWith(TF_ControleParadaProducao *p, qint64 categoria, qint64 motivo)
    {
        // The category goes first: choosing a category lists its reasons, and choosing another
        // category clears the chosen reason.
        tile(p->grdCategoria, QStringLiteral("tileCategoria_%1").arg(categoria))->click();
        tile(p->grdMotivo, QStringLiteral("tileMotivo_%1").arg(motivo))->click();
        // Closes the stop only because a reason is now chosen. Without one, the window stays open
        // and warns (see closingOnlyWithACategoryAndAReason).
        p->B_Voltar->click();
    }

private slots:
    void initTestCase()
    {
        // Points the configuration at a file that does not exist and the temp files into the test
        // directory. reload() makes these values apply before any test runs.
        qputenv("STATION_CONFIG", m_dir.filePath("none.ini").toLocal8Bit());
        qputenv("STATION_PATHS_TEMP", m_dir.filePath("tmp").toLocal8Bit());
        Settings::reload();
    }
    void init()
    {
        m_plant = std::make_unique<testsupport::Plant>(kRole, kPassword);
        m_prompts = std::make_unique<testsupport::ScriptedPrompts>();
    }
    void cleanup()
    {
        // Destroys the objects in the reverse order of their creation in init.
        m_prompts.reset();
        m_plant.reset();
    }

    void idleTenMinutesOnASimulatedClock()
    {
        setUp(QStringLiteral("10"), true);
        // Arbitrary start for the simulated clock, counted in milliseconds (it advances in steps
        // of 60000 below).
        qint64 relogio = 1000000;
        openStation([&](TF_ImpressaoEtiquetas *w) {
            TF_ControleParadaProducao *p = w->F_ControleParadaProducao;
            QVERIFY(w->pnlParar->isVisible());
            // 10 minutes × 60000 ms = 600000 ms.
            QCOMPARE(p->TimerOcioso->interval(), 600000);
            // From here on the control reads time from relogio, so check() sees only the advances
            // made below and no real waiting is needed.
            p->setRelogio([&] { return relogio; });
            // A key counts as activity; the next idle moment starts the count.
            QTest::keyClick(w, Qt::Key_Shift);
            // The key press counts as activity and resets the count. Only idle() starts it again.
            QVERIFY(!p->TimerOcioso->counting());
            p->TimerOcioso->idle();
            QVERIFY(p->TimerOcioso->counting());
            // 9 × 60000 = 540000 ms, one minute short of the 600000 interval.
            relogio += 9 * 60000;
            p->TimerOcioso->check();   // 9 minutes: nothing yet
            QVERIFY(!p->isVisible());
            QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM vorda_pcp.controle_parada_producao")).toInt(), 0);
            // The elapsed time is now exactly 600000 ms, so the next check() opens the stop
            // window.
            relogio += 60000;
            QString cronometro;
            QVariant minutos;
            // The helper must be queued before check(): the stop window's modal loop blocks
            // check() until the action closes it.
            testsupport::ModalHelper modal(60000);
            modal.next<TF_ControleParadaProducao>([&](TF_ControleParadaProducao *s) {
                cronometro = s->lblCronometro->text();
                // Only the simulated clock advanced, yet the row is expected to have started 10
                // minutes before the database's current time. So the recorded start is backdated
                // by the idle time, and rounding the elapsed minutes gives 10.
                minutos = scalar(QStringLiteral(
                    "SELECT round(extract(epoch FROM LOCALTIMESTAMP(0) - data_hora_inicio) / 60) "
                    "  FROM vorda_pcp.controle_parada_producao WHERE data_hora_final IS NULL"));
                testsupport::saveScreenshot(s, QStringLiteral("stop_control"));
                // Closing with category 1 and reason 12 gives the row checked after openStation.
                closeWith(s, 1, 12);
            });
            p->TimerOcioso->check();
            QVERIFY2(modal.allDone(), qPrintable(modal.report()));
            QCOMPARE(cronometro, QStringLiteral("00:10:00"));
            QCOMPARE(minutos.toInt(), 10);
        });
        // The idle flow is expected to show no message at all. The assertion lists any message
        // that did appear.
        QVERIFY2(m_prompts->isEmpty(), qPrintable(m_prompts->texts().join('|')));
        const db::Result r = m_plant->connection->exec(QStringLiteral(
            "SELECT id_linha_producao, id_tabela_pcp, estacao_trabalho, operador, origem_parada, "
            "       data_hora_final IS NOT NULL, id_categoria_parada_motivo FROM vorda_pcp.controle_parada_producao"));
        QCOMPARE(r.rowCount(), 1);
        QCOMPARE(r.value(0, 0).toInt(), 1);
        QCOMPARE(r.value(0, 1).toInt(), 1001);
        QCOMPARE(r.value(0, 2).toString(), QStringLiteral("TERMINAL_TESTE"));
        QCOMPARE(r.value(0, 3).toString(), kRole.toUpper());
        // An idle-triggered stop is expected to record origem_parada 1.
        QCOMPARE(r.value(0, 4).toInt(), 1);
        QVERIFY(r.value(0, 5).toBool());
        QCOMPARE(r.value(0, 6).toInt(), 12);
    }

    // An unset, zero or negative value falls back to 30000 ms. A positive n gives n × 60000, for
    // example 2 → 120000.
    void idleTimeFromTheParameters_data()
    {
        QTest::addColumn<QString>("minutos");
        QTest::addColumn<int>("intervalo");
        QTest::newRow("unset") << "NULL" << 30000;
        QTest::newRow("zero") << "0" << 30000;
        QTest::newRow("negative") << "-5" << 30000;
        QTest::newRow("two minutes") << "2" << 120000;
    }
    void idleTimeFromTheParameters()
    {
        QFETCH(QString, minutos);
        QFETCH(int, intervalo);
        setUp(minutos, false);
        openStation([&](TF_ImpressaoEtiquetas *w) {
            QCOMPARE(w->F_ControleParadaProducao->TimerOcioso->interval(), intervalo);
        });
        // intervaloOciosoMs is checked against the same table. "NULL" maps to an empty QVariant
        // and every other row to its integer.
        QCOMPARE(intervaloOciosoMs(minutos == QLatin1String("NULL") ? QVariant() : QVariant(minutos.toInt())), intervalo);
    }

    void f12WithoutAnActiveOrder()
    {
        // 600 idle minutes keep the timer from firing during the test. Without today's box there
        // is no active order.
        setUp(QStringLiteral("600"), false);
        openStation([&](TF_ImpressaoEtiquetas *w) {
            pressF12(w);
            QCOMPARE(m_prompts->texts(), QStringList{QStringLiteral("ATENÇÃO! Não existe Ordem de Produção Ativa.")});
            QCOMPARE(m_prompts->last().style, PromptStyle::Warning);
            QVERIFY(!w->F_ControleParadaProducao->isVisible());
        });
        // The refused F12 wrote no stop row.
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM vorda_pcp.controle_parada_producao")).toInt(), 0);
    }

    void closingOnlyWithACategoryAndAReason()
    {
        setUp(QStringLiteral("600"), true);
        openStation([&](TF_ImpressaoEtiquetas *w) {
            testsupport::ModalHelper modal(60000);
            modal.next<TF_ControleParadaProducao>([&](TF_ControleParadaProducao *s) {
                QCOMPARE(s->lblOperador->text(), kRole.toUpper());
                QCOMPARE(s->lblLinhaProducao->text(), QStringLiteral("DESOSSA"));
                QCOMPARE(s->lblEstacaoTrabalho->text(), QStringLiteral("BALANCA DA DESOSSA"));
                // Opened by F12 rather than by idleness, so the chronometer starts at zero.
                QCOMPARE(s->lblCronometro->text(), QStringLiteral("00:00:00"));
                // Categories by description; the reasons of the first one.
                QVERIFY(tile(s->grdCategoria, QStringLiteral("tileCategoria_2")));
                QVERIFY(tile(s->grdMotivo, QStringLiteral("tileMotivo_21")));
                const QString motivo = QStringLiteral("ATENÇÃO! É obrigatório informar o motivo da parada!");
                // First refused closing: no category or reason is chosen yet, which gives warning
                // one.
                s->B_Voltar->click();
                QVERIFY(s->isVisible());
                tile(s->grdCategoria, QStringLiteral("tileCategoria_1"))->click();
                QVERIFY(tile(s->grdMotivo, QStringLiteral("tileMotivo_11")));
                QVERIFY(!tile(s->grdMotivo, QStringLiteral("tileMotivo_21")));
                // Second refused closing: a category is chosen but no reason, which gives warning
                // two.
                s->B_Voltar2->click();
                QVERIFY(s->isVisible());
                tile(s->grdMotivo, QStringLiteral("tileMotivo_11"))->click();
                QCOMPARE(s->vUltimoMotivoParadaSelecioado, qint64(11));
                // Another category clears the reason.
                tile(s->grdCategoria, QStringLiteral("tileCategoria_2"))->click();
                QCOMPARE(s->vUltimoMotivoParadaSelecioado, qint64(0));
                // Third refused closing, through close(): the reason was cleared by the new
                // category, so the window stays open.
                s->close();
                QVERIFY(s->isVisible());
                // One identical warning for each refused closing: B_Voltar, B_Voltar2 and close().
                QCOMPARE(m_prompts->texts(), (QStringList{motivo, motivo, motivo}));
                tile(s->grdMotivo, QStringLiteral("tileMotivo_21"))->click();
                // B_Voltar2 closes just like B_Voltar once a reason is chosen.
                s->B_Voltar2->click();
            });
            pressF12(w);
            QVERIFY2(modal.allDone(), qPrintable(modal.report()));
            QVERIFY(!w->F_ControleParadaProducao->isVisible());
        });
        const db::Result r = m_plant->connection->exec(QStringLiteral(
            "SELECT data_hora_final IS NOT NULL, id_categoria_parada_motivo, id_tabela_pcp FROM vorda_pcp.controle_parada_producao"));
        QCOMPARE(r.rowCount(), 1);
        QVERIFY(r.value(0, 0).toBool());
        QCOMPARE(r.value(0, 1).toInt(), 21);
        // The tabela comes from today's box (id_tabela_pcp 1001).
        QCOMPARE(r.value(0, 2).toInt(), 1001);
    }

    void openStopResumedWithTheNewOperator()
    {
        setUp(QStringLiteral("600"), true);
        // The stop started 1 hour 5 minutes ago, which is 3900 seconds. It has no data_hora_final,
        // so it is still open when the station starts.
        m_plant->db.exec(QStringLiteral(
            "INSERT INTO vorda_pcp.controle_parada_producao (id_controle_parada_producao, id_linha_producao, id_tabela_pcp, "
            "       estacao_trabalho, data_hora_inicio, operador, origem_parada) "
            "VALUES (nextval('vorda_pcp.sq_controle_parada_producao'), 1, 1001, 'TERMINAL_TESTE', "
            "        LOCALTIMESTAMP(0) - interval '1 hour 5 minutes', 'OPERADOR_ANTERIOR', 1)"));
        QString operador, cronometro;
        // The resumed stop opens during the login, before the station is shown. So the step goes
        // through `before`, and inspect does nothing.
        openStation([&](TF_ImpressaoEtiquetas *) {}, [&](testsupport::ModalHelper &modal) {
            modal.next<TF_ControleParadaProducao>([&](TF_ControleParadaProducao *s) {
                operador = s->lblOperador->text();
                cronometro = s->lblCronometro->text();
                closeWith(s, 2, 21);
            });
        });
        QCOMPARE(operador, kRole.toUpper());
        // The chronometer runs from the stop's first start (the login took a few seconds).
        const QStringList hms = cronometro.split(QLatin1Char(':'));
        QCOMPARE(hms.size(), 3);
        // For example, "01:05:03" gives 3600 + 300 + 3 = 3903 seconds.
        const int segundos = hms[0].toInt() * 3600 + hms[1].toInt() * 60 + hms[2].toInt();
        // Allows up to 120 seconds for the login between the insert and the reading.
        QVERIFY2(segundos >= 3900 && segundos < 3900 + 120, qPrintable(cronometro));
        const db::Result r = m_plant->connection->exec(QStringLiteral(
            "SELECT operador, data_hora_final IS NOT NULL, id_categoria_parada_motivo FROM vorda_pcp.controle_parada_producao"));
        // The stop is resumed, not duplicated: it stays a single row, now carrying the current
        // operator.
        QCOMPARE(r.rowCount(), 1);
        QCOMPARE(r.value(0, 0).toString(), kRole.toUpper());
        QVERIFY(r.value(0, 1).toBool());
        QCOMPARE(r.value(0, 2).toInt(), 21);
    }

    void logoffEndsOnlyThisUsersInstancesOfTheSameExecutable()
    {
        // Two copies of one program under the same name: only the host's own file counts.
        QVERIFY(QDir().mkpath(m_dir.filePath("a")) && QDir().mkpath(m_dir.filePath("b")));
        const QString host = m_dir.filePath("a/hostdummy");
        const QString outro = m_dir.filePath("b/hostdummy");
        // Two copies of /bin/sleep under the same file name in different directories.
        QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), host));
        QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), outro));
        // Owner read and execute, so both copies can be started.
        QFile::setPermissions(host, QFile::ReadOwner | QFile::ExeOwner);
        QFile::setPermissions(outro, QFile::ReadOwner | QFile::ExeOwner);
        QProcess instancia, outroPrograma;
        instancia.start(host, {QStringLiteral("300")});
        outroPrograma.start(outro, {QStringLiteral("300")});
        QVERIFY(instancia.waitForStarted() && outroPrograma.waitForStarted());
        // Expects only the process started from host, not the copy in b. QTRY waits until the
        // process list shows it.
        QTRY_COMPARE(outrasInstancias(host), QList<qint64>{instancia.processId()});

        setUp(QStringLiteral("600"), true);
        int encerrou = 0;
        openStation([&](TF_ImpressaoEtiquetas *w) {
            TF_ControleParadaProducao *p = w->F_ControleParadaProducao;
            // Makes host count as the control's own executable. Ending the application only
            // increments a counter, so the logoff does not end the test process.
            p->executavelHost = host;
            p->encerraAplicacao = [&] { ++encerrou; };
            testsupport::ModalHelper modal(60000);
            modal.next<TF_ControleParadaProducao>([&](TF_ControleParadaProducao *s) {
                // Answering No keeps the window open and ends nothing. The second click, answered
                // Yes, goes through.
                m_prompts->answer(PromptAnswer::No);
                s->B_Logoff->click();
                QVERIFY(s->isVisible());
                m_prompts->answer(PromptAnswer::Yes);
                s->B_Logoff->click();
            });
            pressF12(w);
            QVERIFY2(modal.allDone(), qPrintable(modal.report()));
        });
        // Exactly once: only the click answered Yes ends the application.
        QCOMPARE(encerrou, 1);
        QCOMPARE(m_prompts->texts(), (QStringList{QStringLiteral("Confirma o Logoff da Aplicação?"),
                                                  QStringLiteral("Confirma o Logoff da Aplicação?")}));
        // The host's other instance was asked to end; the other program of the same name runs on.
        QVERIFY(instancia.waitForFinished(30000));
        // CrashExit means the process was ended by a signal. sleep 300 would not finish by itself
        // within the 30 s wait.
        QCOMPARE(instancia.exitStatus(), QProcess::CrashExit);
        QCOMPARE(outroPrograma.state(), QProcess::Running);
        // Ends the copy that was left running, so it does not outlive the test.
        outroPrograma.kill();
        outroPrograma.waitForFinished(30000);
        // The stop stays open, to be resumed at the next start.
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM vorda_pcp.controle_parada_producao "
                                       "WHERE data_hora_final IS NULL")).toInt(), 1);
    }
};

// The moc include is needed because Q_OBJECT is declared in this .cpp file.
QTEST_MAIN(StopControlTest)
#include "stop_control_test.moc"
