// What a query holds in memory: a result's columns by name (without case, a reported name
// before another column's server spelling, the first of equal names; the same whether or not a
// column has a non-ASCII name), and a query's text as its lines are edited.

#include "db/query.h"
#include "db/result.h"

#include <QTest>

class ResultTest : public QObject {
    Q_OBJECT

private slots:
    void columnsByName_data()
    {
        QTest::addColumn<bool>("nonAscii");   // a column named "PEÇA" after the others
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("index");
        for (const bool nonAscii : {false, true}) {
            const QString tag = nonAscii ? QStringLiteral(" (with a non-ASCII column)") : QString();
            const auto row = [&](const char *what, const QString &name, int index) {
                QTest::newRow(qPrintable(QLatin1String(what) + tag)) << nonAscii << name << index;
            };
            row("reported name", "CODIGO", 0);
            row("another case", "codigo", 0);
            row("quoted, any case", "mixedcase", 1);
            row("first of equal names", "Valor", 2);
            row("reported before an earlier column's server spelling", "apelido", 5);
            row("server spelling", "nome real", 6);
            row("single letter", "y", 4);
            row("absent", "NADA", -1);
            row("empty", "", -1);
        }
        QTest::newRow("non-ASCII name") << true << QString::fromUtf8("peça") << 7;
    }
    void columnsByName()
    {
        QFETCH(bool, nonAscii);
        QFETCH(QString, name);
        QFETCH(int, index);
        QVector<db::Column> columns;
        const QList<std::pair<QString, QString>> names = {
            {"CODIGO", "codigo"}, {"MixedCase", "MixedCase"}, {"VALOR", "valor"}, {"VALOR", "valor"},
            {"Y", "apelido"}, {"APELIDO", "apelido"}, {"NOME", "nome real"}};
        for (const auto &n : names)
            columns.append(db::Column{n.first, n.second, db::ColumnKind::Text, 25});
        if (nonAscii)
            columns.append(db::Column{QString::fromUtf8("PEÇA"), QString::fromUtf8("peça"), db::ColumnKind::Text, 25});
        db::Result r;
        r.setColumns(columns);
        QCOMPARE(r.columnIndex(name), index);
    }

    // The text is the lines joined, also after a line was edited in place (as the search
    // dialog and the SQL blocks do), lines were added or removed, or the same text set again.
    void queryTextFollowsItsLines()
    {
        db::Query q(QStringLiteral("no_connection"));
        QCOMPARE(q.sqlText(), QString());
        q.setSql(QStringLiteral("SELECT 1\nFROM dual"));
        QCOMPARE(q.sqlText(), QStringLiteral("SELECT 1\nFROM dual"));
        q.sql()[0] = QStringLiteral("SELECT 2");
        QCOMPARE(q.sqlText(), QStringLiteral("SELECT 2\nFROM dual"));
        q.sql() << QStringLiteral("WHERE 1 = 1");
        QCOMPARE(q.sqlText(), QStringLiteral("SELECT 2\nFROM dual\nWHERE 1 = 1"));
        q.sql().removeLast();
        QCOMPARE(q.sqlText(), QStringLiteral("SELECT 2\nFROM dual"));
        q.setSql(QStringLiteral("SELECT 2\nFROM dual"));
        QCOMPARE(q.sqlText(), QStringLiteral("SELECT 2\nFROM dual"));
        q.sql().clear();
        QCOMPARE(q.sqlText(), QString());
    }
};

QTEST_GUILESS_MAIN(ResultTest)
#include "result_test.moc"
