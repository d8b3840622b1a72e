// Finding a scale's serial port: the configured port first, then COM1 to COM20; a port
// found by the search is recorded for the scale item on the server, and only then.

#include "db/connection.h"
#include "platform/com_port.h"
#include "platform/pty_pair.h"
#include "scale/port_routines.h"
#include "support/scripted_prompts.h"
#include "support/test_database.h"

#include <QtTest>
#include <memory>

using namespace station;
using testsupport::PtyPair;
using testsupport::ScriptedPrompts;

// Fixture for the serial-port search: one test database and one connection, and every case works
// on scale item 501 seeded in initTestCase, so each case first resets the stored port it checks.
class PortDetectionTest : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::TestDatabase> m_db;
    // Created after the seed rows exist and reset before m_db in cleanupTestCase, so the
    // connection never outlives the database it points at.
    std::unique_ptr<db::Connection> m_conn;

    // Every COMn points at a device that does not exist, except those a test maps.
    void unmapAll()
    {
        // Points COM1 to COM20, the range the search walks, at paths that cannot open, so only
        // ports mapped by the current case answer; init runs this before every case so mappings
        // from an earlier case do not carry over.
        for (int i = 1; i <= 20; ++i)
            qputenv(QStringLiteral("STATION_PORTS_COM%1").arg(i).toLatin1(),
                    QStringLiteral("/nonexistent/ttyS%1").arg(i).toLatin1());
    }
    // Maps one COM name to the slave side of a pseudo-terminal through its STATION_PORTS_
    // variable; a later call for the same name replaces the earlier mapping.
    void map(const QString &name, const PtyPair &pty)
    {
        qputenv(QStringLiteral("STATION_PORTS_%1").arg(name).toLatin1(), pty.slavePath().toLocal8Bit());
    }
    // Reads the porta column of item 501, which is where the detection routine records a port
    // found by the search.
    QString storedPort()
    {
        return m_conn->exec(QStringLiteral("SELECT porta FROM vorda_pcp.parametro_balanca_item "
                                           "WHERE id_parametro_balanca_item = 501")).value(0, 0).toString();
    }
    // Sets the stored port before a case, because all cases share row 501 and a value left by an
    // earlier case would hide whether this one wrote anything.
    void setStoredPort(const QString &port)
    {
        m_conn->exec(QStringLiteral("UPDATE vorda_pcp.parametro_balanca_item SET porta = :p "
                                    "WHERE id_parametro_balanca_item = 501"),
                     {{QStringLiteral("p"), port}});
    }
    // Parameters that ask for detection on item 501; configured is the port the parameters name,
    // which may differ from the stored row value, and the cases use that difference to tell a
    // write from no write.
    TParametrizacaoPeriferico item(const QString &configured)
    {
        TParametrizacaoPeriferico p;
        p.Parametrizado = true;
        p.PortaComunicacao = configured;
        p.detectar_porta_serial = 1;
        p.id_parametro_balanca_item = QVariant(qint64(501));
        return p;
    }

private slots:
    void initTestCase();
    void cleanupTestCase();
    // Resets all port mappings before each case.
    void init() { unmapAll(); }
    void portFoundBySearchIsRecorded();
    void dataOnTheCurrentPortRecordsNothing();
    void searchFindingTheConfiguredPortRecordsNothing();
    void noScaleAnywhereWarns();
    void itemThatDoesNotAskIsLeftAlone();
    void recordingAPortNeedsAName();
};

// Seeds company 1, scale parameter 500 and its item 501 stored on COM6 with detection on, then
// logs in as the operator role and switches to vorda_user, so the routines run with that role's
// rights rather than the seeding ones.
void PortDetectionTest::initTestCase()
{
    // Set before the database and connection are created, so any temporary folder they resolve
    // lies in the system temp path.
    qputenv("STATION_PATHS_TEMP", QDir::tempPath().toLocal8Bit());
    m_db = std::make_unique<testsupport::TestDatabase>();
    m_db->ensureLoginRole(QStringLiteral("balanca_operador"), QStringLiteral("balanca123"));
    m_db->exec(QStringLiteral(R"SQL(
INSERT INTO vorda_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'Matriz') ON CONFLICT DO NOTHING;
INSERT INTO vorda_pcp.parametro_balanca (id_parametro_balanca, codigo_empresa, estacao, porta)
VALUES (500, 1, 'DETECCAO', 'COM1');
INSERT INTO vorda_pcp.parametro_balanca_item (id_parametro_balanca_item, id_parametro_balanca, padrao,
       comunicacao, porta, detectar_porta_serial)
VALUES (501, 500, 1, 'S', 'COM6', 1);
)SQL"));
    m_conn = std::make_unique<db::Connection>(QStringLiteral("Data_Base"));
    m_conn->openWith(m_db->conninfoAs(QStringLiteral("balanca_operador"), QStringLiteral("balanca123")));
    m_conn->exec(QStringLiteral("SET ROLE vorda_user"));
}

// Closes the connection before dropping the test database it is connected to.
void PortDetectionTest::cleanupTestCase()
{
    m_conn.reset();
    m_db.reset();
}

// Configured COM6 cannot open and the scale answers on COM4: the search moves past COM6, finds
// COM4, records it on the item and leaves the port open there without prompting.
void PortDetectionTest::portFoundBySearchIsRecorded()
{
    ScriptedPrompts prompts;
    setStoredPort(QStringLiteral("COM6"));
    PtyPair scale;
    map(QStringLiteral("COM4"), scale);
    // Sent before detection starts, so the bytes are already waiting when the routine reads COM4.
    scale.send(QByteArray("\x02" "E001234\r"));

    TComPort port;
    port.setPort(QStringLiteral("COM6"));   // the configured port, where nothing answers
    DetectaPortaSerialBalanca(item(QStringLiteral("COM6")), &port);

    QCOMPARE(storedPort(), QStringLiteral("COM4"));
    QVERIFY(port.Connected());                       // left open on the found port
    QCOMPARE(port.Port(), QStringLiteral("COM4"));
    QVERIFY(prompts.isEmpty());
}

// The port object already sits on COM6 where the scale answers, while the item names COM2: the
// scale is found without a search, so the stored COM2 stays and the port stays on COM6.
void PortDetectionTest::dataOnTheCurrentPortRecordsNothing()
{
    ScriptedPrompts prompts;
    setStoredPort(QStringLiteral("COM2"));
    PtyPair scale;
    map(QStringLiteral("COM6"), scale);
    scale.send(QByteArray("\x02" "E001234\r"));

    TComPort port;
    port.setPort(QStringLiteral("COM6"));
    // The record still names another port: finding the scale where the port already is
    // writes nothing to the server.
    DetectaPortaSerialBalanca(item(QStringLiteral("COM2")), &port);
    QCOMPARE(storedPort(), QStringLiteral("COM2"));
    QCOMPARE(port.Port(), QStringLiteral("COM6"));
    QVERIFY(port.Connected());
    QVERIFY(prompts.isEmpty());
}

// The port object starts on COM15, which cannot open, and the scale answers on COM3, the
// configured port; finding it records nothing, and the stored COM9 differs from both names, so any
// write would show.
void PortDetectionTest::searchFindingTheConfiguredPortRecordsNothing()
{
    ScriptedPrompts prompts;
    setStoredPort(QStringLiteral("COM9"));   // a value the routine must not touch
    PtyPair scale;
    map(QStringLiteral("COM3"), scale);
    scale.send(QByteArray("\x02" "E001234\r"));

    TComPort port;
    port.setPort(QStringLiteral("COM15"));
    DetectaPortaSerialBalanca(item(QStringLiteral("COM3")), &port);
    QCOMPARE(port.Port(), QStringLiteral("COM3"));
    QCOMPARE(storedPort(), QStringLiteral("COM9"));
    QVERIFY(prompts.isEmpty());
}

// COM7 exists but sends nothing, and every other COM name cannot open: the routine gives exactly
// one warning and leaves the stored COM6 unchanged.
void PortDetectionTest::noScaleAnywhereWarns()
{
    ScriptedPrompts prompts;
    setStoredPort(QStringLiteral("COM6"));
    PtyPair silent;   // a port that exists but where no scale talks
    map(QStringLiteral("COM7"), silent);
    TComPort port;
    port.setPort(QStringLiteral("COM6"));
    DetectaPortaSerialBalanca(item(QStringLiteral("COM6")), &port);
    QCOMPARE(prompts.count(), 1);
    QCOMPARE(prompts.last().style, PromptStyle::Warning);
    QCOMPARE(prompts.last().text, QStringLiteral("Atenção! Balança não localizada! Verifique se a Balança está "
                                                 "ligada e conectada na Estação de Trabalho!!"));
    QCOMPARE(storedPort(), QStringLiteral("COM6"));
}

// With detectar_porta_serial at 0 the routine neither opens nor moves the port, even though a
// scale answers on COM4.
void PortDetectionTest::itemThatDoesNotAskIsLeftAlone()
{
    ScriptedPrompts prompts;
    PtyPair scale;
    map(QStringLiteral("COM4"), scale);
    scale.send(QByteArray("\x02" "E001234\r"));
    TComPort port;
    port.setPort(QStringLiteral("COM6"));
    TParametrizacaoPeriferico p = item(QStringLiteral("COM6"));
    p.detectar_porta_serial = 0;
    DetectaPortaSerialBalanca(p, &port);
    QVERIFY(!port.Connected());
    QCOMPARE(port.Port(), QStringLiteral("COM6"));
    QVERIFY(prompts.isEmpty());
}

// A name that is only spaces is not recorded and leaves COM6; a real name such as COM11 replaces
// it.
void PortDetectionTest::recordingAPortNeedsAName()
{
    setStoredPort(QStringLiteral("COM6"));
    GravaPortaSerialBalanca(item(QStringLiteral("COM6")), QStringLiteral("  "));
    QCOMPARE(storedPort(), QStringLiteral("COM6"));
    GravaPortaSerialBalanca(item(QStringLiteral("COM6")), QStringLiteral("COM11"));
    QCOMPARE(storedPort(), QStringLiteral("COM11"));
}

QTEST_MAIN(PortDetectionTest)
#include "port_detection_test.moc"
