/*
 * Checks that db::parseNamedParams turns :name markers into PostgreSQL $n placeholders and returns
 * the distinct names in the order they first appear. convert_data supplies SQL, expected text and
 * expected names for each row, and convert runs the parser once per row and compares both outputs.
 */
#include "db/sql_params.h"

#include <QTest>

class SqlParamsTest : public QObject {
    Q_OBJECT
private slots:
    void convert_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        // Names come back upper-cased, one entry per distinct name, so a name that repeats in any
        // letter case reuses its first number.
        QTest::addColumn<QStringList>("names");
        QTest::newRow("one") << "select * from t where a = :a" << "select * from t where a = $1" << QStringList{"A"};
        QTest::newRow("repeated, case-insensitive") << "where a = :Id or b = :ID and c = :x"
                                                    << "where a = $1 or b = $1 and c = $2" << QStringList{"ID", "X"};
        // An all-digit name is numbered by position like any other, not by its own digits.
        QTest::newRow("numeric name") << "select f(:1) from dual" << "select f($1) from dual" << QStringList{"1"};
        QTest::newRow("cast") << "select :v::numeric, a::text" << "select $1::numeric, a::text" << QStringList{"V"};
        // Single-quoted text is copied unchanged, including a doubled '' inside it, so only the
        // :yes outside the quotes is replaced.
        QTest::newRow("literal") << "select ':no', 'it''s :no' || :yes" << "select ':no', 'it''s :no' || $1"
                                 << QStringList{"YES"};
        // In an E'' string a backslash escapes the next quote, so the literal continues past \'
        // and :no stays inside it.
        QTest::newRow("escape literal") << "select E'\\' :no', :yes" << "select E'\\' :no', $1" << QStringList{"YES"};
        QTest::newRow("quoted identifier") << "select 1 \":no\" from t where x = :y"
                                           << "select 1 \":no\" from t where x = $1" << QStringList{"Y"};
        QTest::newRow("line comment") << "select 1 -- :no\n, :yes" << "select 1 -- :no\n, $1" << QStringList{"YES"};
        QTest::newRow("block comment") << "select /* :no /* :nested */ :still */ :yes"
                                       << "select /* :no /* :nested */ :still */ $1" << QStringList{"YES"};
        QTest::newRow("dollar quote") << "select $f$ :no $f$, $$ :no $$, :yes"
                                      << "select $f$ :no $f$, $$ :no $$, $1" << QStringList{"YES"};
        // A colon followed by = or by a second colon does not start a name.
        QTest::newRow("assignment is not a name") << "x := :v" << "x := $1" << QStringList{"V"};
        QTest::newRow("time literal") << "select '10:30' , :h" << "select '10:30' , $1" << QStringList{"H"};
        // A colon with nothing after it, or a quote that is never closed, leaves the text
        // unchanged and yields no names.
        QTest::newRow("lone colon at end") << "select :" << "select :" << QStringList{};
        QTest::newRow("unterminated literal") << "select ':x" << "select ':x" << QStringList{};
        // Letters outside ASCII count as name characters and are upper-cased as well.
        QTest::newRow("accented name") << "where c = :código" << "where c = $1" << QStringList{"CÓDIGO"};
    }
    void convert()
    {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        QFETCH(QStringList, names);
        const db::ParsedSql p = db::parseNamedParams(sql);
        QCOMPARE(p.text, expected);
        QCOMPARE(p.names, names);
    }
};

QTEST_GUILESS_MAIN(SqlParamsTest)
#include "sql_params_test.moc"
