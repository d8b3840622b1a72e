// Values of the server session (user, company, role) are read once per session and read again
// when the session changes them or a new session takes its place.

#include "db/connection.h"
#include "db/data_module.h"
#include "db/u_vorda.h"
#include "support/test_database.h"

#include <QTest>
#include <libpq-fe.h>

using namespace station;

// Each test opens the data module's Database1 as sessao_usuario. The free functions UsuarioAtual
// and EmpresaAtual are checked against that connection's identity and its round-trip count.
class SessionValuesTest : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::TestDatabase> m_db;
    std::unique_ptr<TDataModule_Library> m_dm;

    db::Connection &base() { return m_dm->Database1(); }

private slots:
    // This is set once for the whole run, before init builds any data module.
    void initTestCase() { qputenv("STATION_DATABASE_ROLE", "vorda_user"); }
    void init()
    {
        m_db = std::make_unique<testsupport::TestDatabase>();
        m_db->ensureLoginRole("sessao_usuario", "segredo");
        m_db->ensureLoginRole("sessao_outro", "segredo");
        // Companies 1 and 3 must exist for SetEmpresa(1) and SetEmpresa(3). "on conflict do
        // nothing" keeps the insert from failing when the rows are already there.
        m_db->exec("insert into vorda_fis.empresa (codigo_empresa, razao_social) values (1, 'Um'), (3, 'Três') "
                   "on conflict do nothing");
        m_dm = std::make_unique<TDataModule_Library>();
        base().openWith(m_db->conninfoAs("sessao_usuario", "segredo"));
    }
    void cleanup()
    {
        // The data module, and with it its connection, goes before the test database.
        m_dm.reset();
        m_db.reset();
    }

    // The first reads load the session values. The three further rounds must be answered without
    // any new round trip to the server.
    void readOncePerSession()
    {
        QCOMPARE(UsuarioAtual(), QString("SESSAO_USUARIO"));
        const int empresa = EmpresaAtual();
        const db::SessionIdentity first = base().identity();
        const quint64 trips = base().roundTrips();
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(UsuarioAtual(), QString("SESSAO_USUARIO"));
            QCOMPARE(EmpresaAtual(), empresa);
            QCOMPARE(base().identity().company, first.company);
        }
        QCOMPARE(base().roundTrips(), trips);
    }

    void companyChangesAreSeen_data()
    {
        QTest::addColumn<bool>("bySetting");
        QTest::newRow("SetEmpresa") << true;
        QTest::newRow("set_empresa in a statement") << false;
    }
    // The company is changed either through SetEmpresa or by a statement sent straight to the
    // server. Both must be seen on the next read.
    void companyChangesAreSeen()
    {
        QFETCH(bool, bySetting);
        m_dm->SetEmpresa(1);
        QCOMPARE(EmpresaAtual(), 1);
        QCOMPARE(base().identity().company.toInt(), 1);
        if (bySetting)
            m_dm->SetEmpresa(3);
        else
            base().exec("SELECT pkg_vorda.set_empresa(3)");
        QCOMPARE(EmpresaAtual(), 3);
        QCOMPARE(base().identity().company.toInt(), 3);
    }

    void roleChangesAreSeen()
    {
        // After RESET ROLE the identity reports an empty role; after SET ROLE it reports the
        // role's name.
        base().exec("RESET ROLE");
        QCOMPARE(base().identity().role, QString());
        base().exec("SET ROLE vorda_user");
        QCOMPARE(base().identity().role, QString("vorda_user"));
    }

    // The test opens a libpq handle as another login and lends it to the connection. It takes the
    // handle back with releaseHandle before finishing it itself.
    void anotherSessionIsReadAgain()
    {
        QCOMPARE(UsuarioAtual(), QString("SESSAO_USUARIO"));
        PGconn *host = PQconnectdb(m_db->conninfoAs("sessao_outro", "segredo").toUtf8().constData());
        QCOMPARE(PQstatus(host), CONNECTION_OK);
        base().adopt(host);
        QCOMPARE(UsuarioAtual(), QString("SESSAO_OUTRO"));
        base().releaseHandle();
        PQfinish(host);
    }
};

QTEST_GUILESS_MAIN(SessionValuesTest)
#include "session_values_test.moc"
