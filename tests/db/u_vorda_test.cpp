/*
 * Integration tests of the u_vorda helpers against a fresh test database. Before each test, init
 * adds a login role and two company rows, then opens TDataModule_Library's Database1 as that
 * login. cleanup then destroys the module before the database. The tests cover the session role
 * and company set on connect, session parameters, the server clock, lookups that refuse
 * non-identifier names, configuration values, the clausula_in value list, layout use stamps and
 * block switching on a Query.
 */
#include "core/error.h"
#include "db/data_module.h"
#include "db/query.h"
#include "db/u_vorda.h"
#include "support/test_database.h"

#include <QTest>

using namespace station;

class UVordaTest : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::TestDatabase> m_db;
    // Owns the connection under test; it is reset before m_db in cleanup so that it closes before
    // the database goes away.
    std::unique_ptr<TDataModule_Library> m_dm;

    db::Connection &base() { return m_dm->Database1(); }
    // Reads row 0, column 0 as an int, which suits a single select count(*).
    int count(const QString &sql) { return base().exec(sql).value(0, 0).toInt(); }

private slots:
    // Set once for the whole case, so every connection opened here switches to the vorda_user role
    // after login.
    void initTestCase() { qputenv("STATION_DATABASE_ROLE", "vorda_user"); }
    void init()
    {
        m_db = std::make_unique<testsupport::TestDatabase>();
        m_db->ensureLoginRole("teste_usuario", "segredo");
        // on conflict do nothing lets init run even when the company row already exists.
        m_db->exec("insert into vorda_fis.empresa (codigo_empresa, razao_social) values (1, 'Frigorífico Demo Ltda') "
                   "on conflict do nothing");
        m_db->exec("insert into vorda_fis.empresa (codigo_empresa, razao_social) values (3, 'Filial Três') "
                   "on conflict do nothing");
        m_dm = std::make_unique<TDataModule_Library>();
        // Each test starts connected; afterConnectSetsRoleAndCompany closes this connection and
        // reopens it with its own parameters.
        base().openWith(m_db->conninfoAs("teste_usuario", "segredo"));
    }
    void cleanup()
    {
        m_dm.reset();
        m_db.reset();
    }

    void afterConnectSetsRoleAndCompany_data()
    {
        QTest::addColumn<QString>("company");
        QTest::addColumn<int>("expected");
        QTest::newRow("stored") << "1" << 1;
        QTest::newRow("other") << "3" << 3;
        // A DEFAULT COMPANY value that is not a number, or none at all, falls back to company 1.
        QTest::newRow("not a number") << "x" << 1;
        QTest::newRow("missing") << "" << 1;
    }
    void afterConnectSetsRoleAndCompany()
    {
        QFETCH(QString, company);
        QFETCH(int, expected);
        base().close();
        QStringList params = TDataModule_Library::storedParameters();
        // Any stored DEFAULT COMPANY line is removed first, so only this row's value (or none)
        // reaches setParams.
        params.removeIf([](const QString &l) { return l.startsWith("DEFAULT COMPANY="); });
        if (!company.isEmpty())
            params << "DEFAULT COMPANY=" + company;
        base().setParams(params);
        base().openWith(m_db->conninfoAs("teste_usuario", "segredo"));
        QCOMPARE(EmpresaAtual(), expected);
        // The session runs as the role from STATION_DATABASE_ROLE, yet UsuarioAtual reports the
        // login name upper-cased.
        QCOMPARE(base().exec("select current_user::text").value(0, 0).toString(), QString("vorda_user"));
        QCOMPARE(UsuarioAtual(), QString("TESTE_USUARIO"));
    }

    void sessionParametersAreReadOnce()
    {
        // Only rows whose name starts with *BDE* are session parameters; each *BDE* prefix is
        // stripped from the name and c_value becomes the value.
        base().exec("insert into vorda.vorda_session (name, c_value, n_value) values "
                    "('*BDE*LANGUAGE', '2', 2), ('*BDE*DEFAULT COMPANY', '3', 1), ('OUTRO', 'x', 0), "
                    "('*BDE*USER *BDE*NAME', 'OPERADOR', 3)");
        QCOMPARE(LeParametrosSessao(), QString("DEFAULT COMPANY=3\nLANGUAGE=2\nUSER NAME=OPERADOR\n"));
        // The first call deleted the rows it read, so a second call finds nothing.
        QCOMPARE(LeParametrosSessao(), QString());
        // OUTRO, which has no *BDE* prefix, is the one row that survives.
        QCOMPARE(count("select count(*) from vorda.vorda_session"), 1);
    }

    void serverClockAndCompany()
    {
        const QDateTime server = DataHoraServidor();
        // The server time must be within five seconds of the local clock, with milliseconds cut to
        // zero.
        QVERIFY(qAbs(server.secsTo(QDateTime::currentDateTime())) < 5);
        QCOMPARE(server.time().msec(), 0);
        m_dm->SetEmpresa(3);
        QCOMPARE(EmpresaAtual(), 3);
    }

    void companyName()
    {
        // Names come back upper-cased, and an unknown code gives an empty string.
        QCOMPARE(NomeEmpresa(1), QString("FRIGORÍFICO DEMO LTDA"));
        QCOMPARE(NomeEmpresa(999), QString());
        // No query for "all companies": works even without a connection.
        QCOMPARE(NomeEmpresa(0, "NoSuchConnection"), QString("<Todas>"));
        QCOMPARE(NomeEmpresa(-1, "NoSuchConnection"), QString("<Todas>"));
    }

    void sequences()
    {
        // The name is trimmed and matched regardless of case, so both spellings draw from one
        // sequence and the second value is larger.
        const qint64 a = ProximoSequencial("  vorda_pcp.sq_pallet ");
        const qint64 b = ProximoSequencial("VORDA_PCP.SQ_PALLET");
        QVERIFY(b > a);
        // Both an unknown sequence and a name carrying extra SQL raise Error, and the message
        // quotes the trimmed name.
        for (const QString &bad : {QString(" vorda_pcp.sq_nao_existe "), QString("x'); drop table dual; --")}) {
            try {
                ProximoSequencial(bad);
                QFAIL("no error");
            } catch (const Error &e) {
                QCOMPARE(e.message(), "Sequence " + bad.trimmed() + " não existe!");
            }
        }
        // dual still holds its single row, so the second bad name never ran its drop statement.
        QCOMPARE(count("select count(*) from dual"), 1);
    }

    void lookUpValues()
    {
        // Arguments are table, result column, key column and key value; a key with no matching row
        // gives a null QVariant.
        QCOMPARE(BuscaValor("VORDA_FIS.EMPRESA", "RAZAO_SOCIAL", "CODIGO_EMPRESA", "3").toString(), QString("Filial Três"));
        QVERIFY(BuscaValor("VORDA_FIS.EMPRESA", "RAZAO_SOCIAL", "CODIGO_EMPRESA", "42").isNull());
        // The optional fifth argument is an extra condition the row must also meet; here it
        // excludes company 3.
        QVERIFY(BuscaValor("VORDA_FIS.EMPRESA", "RAZAO_SOCIAL", "CODIGO_EMPRESA", "3", "razao_social like 'X%'").isNull());
        QCOMPARE(BuscaValor("VORDA_FIS.EMPRESA", "RAZAO_SOCIAL", "RAZAO_SOCIAL", "Filial Três", "codigo_empresa > 1").toString(),
                 QString("Filial Três"));
        // The key is a bound value, never SQL.
        QVERIFY(BuscaValor("VORDA_FIS.EMPRESA", "RAZAO_SOCIAL", "RAZAO_SOCIAL", "x' or '1'='1").isNull());
        // Names must be identifiers.
        QVERIFY_THROWS_EXCEPTION(Error, BuscaValor("VORDA_FIS.EMPRESA e, dual", "RAZAO_SOCIAL", "CODIGO_EMPRESA", "1"));
        QVERIFY_THROWS_EXCEPTION(Error, BuscaValor("VORDA_FIS.EMPRESA", "pg_sleep(1)", "CODIGO_EMPRESA", "1"));
        QVERIFY_THROWS_EXCEPTION(Error, BuscaValor("VORDA_FIS.EMPRESA", "RAZAO_SOCIAL", "1=1 --", "1"));
        // A database error passes on unchanged.
        QVERIFY_THROWS_EXCEPTION(db::DbError, BuscaValor("VORDA_FIS.NAO_EXISTE", "X", "Y", "1"));
        // An empty key is null: no row, no conversion error on a number column.
        QVERIFY(BuscaValor("VORDA_FIS.EMPRESA", "RAZAO_SOCIAL", "CODIGO_EMPRESA", "").isNull());
        // Names PostgreSQL would not read as plain identifiers are refused before any query.
        QVERIFY_THROWS_EXCEPTION(Error, BuscaValor("VORDA_FIS.EMPRESA", "RAZAO_SOCIAL", "CODIGO_EMPRESA#", "1"));
        QVERIFY_THROWS_EXCEPTION(Error, BuscaValor("VORDA_FIS.EMPRESA\n", "RAZAO_SOCIAL", "CODIGO_EMPRESA", "1"));
        QVERIFY_THROWS_EXCEPTION(Error, ValorConfiguracao("x#y"));
    }

    void emptyTextBindsAsNull()
    {
        // An empty QString and a null QString both bind as SQL null, while a single blank binds as
        // text.
        const db::Result r = base().exec("select :e::text is null as e, :s::text is null as s, :n::integer is null as n",
                                         {{"e", QString("")}, {"s", QString(" ")}, {"n", QString()}});
        QCOMPARE(r.value(0, "E").toBool(), true);
        QCOMPARE(r.value(0, "S").toBool(), false);
        QCOMPARE(r.value(0, "N").toBool(), true);
    }

    void configuration()
    {
        m_db->exec("delete from vorda.config_vorda");
        QVERIFY(ValorConfiguracao("UTILIZA_WF_PRODUCAO").isNull());
        m_db->exec("insert into vorda.config_vorda (utiliza_wf_producao) values (1)");
        QCOMPARE(ValorConfiguracao("UTILIZA_WF_PRODUCAO").toInt(), 1);
        QVERIFY_THROWS_EXCEPTION(Error, ValorConfiguracao("utiliza_wf_producao from vorda.config_vorda; --"));
    }

    void valueList_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("stored");
        QTest::newRow("int") << QVariant(int(5)) << "numero" << "5";
        QTest::newRow("short") << QVariant::fromValue<short>(-2) << "numero" << "-2";
        QTest::newRow("byte") << QVariant::fromValue<uchar>(200) << "numero" << "200";
        QTest::newRow("double") << QVariant(12.345) << "numero" << "12.345";
        QTest::newRow("float") << QVariant(1.5f) << "numero" << "1.5";
        // A QDate is stored at midnight; the to_char in valueList shows the full timestamp.
        QTest::newRow("date") << QVariant(QDate(2026, 3, 7)) << "data" << "2026-03-07 00:00:00";
        QTest::newRow("date-time") << QVariant(QDateTime(QDate(2026, 3, 7), QTime(8, 9, 10))) << "data" << "2026-03-07 08:09:10";
        QTest::newRow("text") << QVariant(QString("D")) << "caracter" << "D";
        QTest::newRow("text with quote") << QVariant(QString("o'k")) << "caracter" << "o'k";
    }
    void valueList()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, column);
        QFETCH(QString, stored);
        // Clearing key 4 first makes the row count exact even if an earlier row left data behind.
        ApagaClausulaIn(4);
        InsereClausulaIn(4, value);
        const db::Result r = base().exec("select numero::text, to_char(data, 'YYYY-MM-DD HH24:MI:SS') data, caracter "
                                         "from vorda.clausula_in where chave = 4");
        QCOMPARE(r.rowCount(), 1);
        // Each type lands in one column: whole and floating numbers in numero, dates in data, text
        // in caracter.
        QCOMPARE(r.value(0, column).toString(), stored);
        ApagaClausulaIn(4);
        QCOMPARE(count("select count(*) from vorda.clausula_in where chave = 4"), 0);
    }

    void valueListRejectsOtherTypes_data()
    {
        QTest::addColumn<QVariant>("value");
        // Booleans, 64-bit integers, nulls of any type and lists are all refused with the same
        // message.
        QTest::newRow("bool") << QVariant(true);
        QTest::newRow("64-bit") << QVariant(qint64(5));
        QTest::newRow("null") << QVariant();
        QTest::newRow("null text") << QVariant(QMetaType::fromType<QString>());
        QTest::newRow("list") << QVariant(QStringList{"a"});
    }
    void valueListRejectsOtherTypes()
    {
        QFETCH(QVariant, value);
        try {
            InsereClausulaIn(5, value);
            QFAIL("no error");
        } catch (const Error &e) {
            QCOMPARE(e.message(), QString("Tipo de dado inválido!"));
        }
        // Nothing was written under any key, so a refused value leaves no row.
        QCOMPARE(count("select count(*) from vorda.clausula_in"), 0);
    }

    void layoutUseIsRecorded()
    {
        m_db->exec("insert into vorda_ven.layout_exp (id_layout_exp, descricao) values (77, 'Caixa')");
        // Stamps data_utilizacao of layout 77 with about the current time.
        RegistraUsoLayout("Data_Base", 77);
        const db::Result r = base().exec("select data_utilizacao from vorda_ven.layout_exp where id_layout_exp = 77");
        QVERIFY(qAbs(r.value(0, 0).toDateTime().secsTo(QDateTime::currentDateTime())) < 5);
        // Layout 78 has no row, and the call throws.
        QVERIFY_THROWS_EXCEPTION(std::exception, RegistraUsoLayout("Data_Base", 78));
    }

    void sqlTextOnQueries()
    {
        db::Query q;
        // Block X is at rest, so ::p hides a parameter; once AtivaBlocosSQL turns it on, the text
        // holds :p, which setParam can fill.
        q.setSql("select 1 as a\n/*X(R)\n, ::p as b\nX(R)*/\nfrom dual");
        AtivaBlocosSQL(q, {"X"}, true);
        // SubstituiNoSQL edits the query's own text, and sqlText shows the result after open.
        SubstituiNoSQL(q, "dual", "dual d");
        q.setParam("p", 9);
        q.open();
        QCOMPARE(q.field("B").toInt(), 9);
        QVERIFY(q.sqlText().contains("from dual d"));
    }
};

QTEST_GUILESS_MAIN(UVordaTest)
#include "u_vorda_test.moc"
