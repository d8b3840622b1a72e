/*
 * Database-free tests of u_vorda text helpers: AtivaBlocosSQL block switching, HexParaTexto,
 * ValorAposIgual, SubstituiTexto, isPlainIdentifier and NomeEstacao. The block tests compare
 * against fixed expected strings and check that switching back restores the input. They are also
 * compared with blocksOneByOne, a plain loop that swaps one block at a time, over nested,
 * look-alike and very large inputs.
 */
#include "db/u_vorda.h"

#include <QTest>
#include <QHostInfo>

using namespace station;

class UVordaTextTest : public QObject {
    Q_OBJECT
private slots:
    void blocks_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("blocks");
        QTest::addColumn<bool>("enable");
        QTest::addColumn<QString>("expected");
        QTest::newRow("switch on")
            << "select * from t\n/*ORD(R)\norder by a, ::x\nORD(R)*/"
            << QStringList{"ORD"} << true
            << "select * from t\n/*ORD(I)*/\norder by a, :x\n/*ORD(F)*/";
        QTest::newRow("switch on turns :: into :")
            << "/*B(R) where d = ::d B(R)*/" << QStringList{"B"} << true << "/*B(I)*/ where d = :d /*B(F)*/";
        // Switching off doubles every colon in the body, so :d is hidden again as ::d.
        QTest::newRow("switch off turns : into ::")
            << "/*B(I)*/ where d = :d /*B(F)*/" << QStringList{"B"} << false << "/*B(R) where d = ::d B(R)*/";
        QTest::newRow("already on stays")
            << "a /*B(I)*/ x /*B(F)*/" << QStringList{"B"} << true << "a /*B(I)*/ x /*B(F)*/";
        QTest::newRow("already off stays")
            << "a /*B(R) x B(R)*/" << QStringList{"B"} << false << "a /*B(R) x B(R)*/";
        QTest::newRow("two blocks of one name")
            << "/*B(R)1B(R)*/ and /*B(R)2B(R)*/" << QStringList{"B"} << true
            << "/*B(I)*/1/*B(F)*/ and /*B(I)*/2/*B(F)*/";
        // A start mark without its end mark leaves the text exactly as it was.
        QTest::newRow("missing end marker changes nothing")
            << "x /*B(R) where :a" << QStringList{"B"} << true << "x /*B(R) where :a";
        QTest::newRow("other names untouched")
            << "/*A(R)aA(R)*/ /*B(R)bB(R)*/" << QStringList{"B"} << true << "/*A(R)aA(R)*/ /*B(I)*/b/*B(F)*/";
        QTest::newRow("several names in order")
            << "/*A(I)*/a/*A(F)*/ /*B(I)*/b/*B(F)*/" << QStringList{"A", "B"} << false
            << "/*A(R)aA(R)*/ /*B(R)bB(R)*/";
        // Switching off turns x::int into x::::int; switching on halves it back to x::int, which
        // is how a cast survives the round trip.
        QTest::newRow("round trip keeps casts") << "/*C(I)*/ x::int /*C(F)*/" << QStringList{"C"} << false
                                                << "/*C(R) x::::int C(R)*/";
    }
    void blocks()
    {
        QFETCH(QString, sql);
        QFETCH(QStringList, blocks);
        QFETCH(bool, enable);
        QFETCH(QString, expected);
        QCOMPARE(AtivaBlocosSQL(sql, blocks, enable), expected);
        // Switching back restores the original text.
        if (expected != sql)
            QCOMPARE(AtivaBlocosSQL(expected, blocks, !enable), sql);
    }

    void hexToText_data()
    {
        QTest::addColumn<QString>("hex");
        QTest::addColumn<QString>("expected");
        // Every four hex digits form one 16-bit code unit, low byte first, so 4100 is 0x0041.
        QTest::newRow("A") << "4100" << "A";
        QTest::newRow("two chars") << "41004200" << "AB";
        // Digits that do not make up a whole four-digit unit at the end are dropped, whether one
        // or two remain.
        QTest::newRow("odd last digit ignored") << "41004" << "A";
        QTest::newRow("odd last byte ignored") << "410042" << "A";
        QTest::newRow("non-latin") << "E300" << QString(QChar(0xE3));
        QTest::newRow("empty") << "" << "";
    }
    void hexToText()
    {
        QFETCH(QString, hex);
        QFETCH(QString, expected);
        QCOMPARE(HexParaTexto(hex), expected);
    }

    void valueAfterEquals_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("after first equals") << "NAME=a=b" << "a=b";
        // The value is cut to 22 characters, and text with no = is taken whole as the value.
        QTest::newRow("22 characters at most") << "K=12345678901234567890123456" << "1234567890123456789012";
        QTest::newRow("no equals") << "12345678901234567890123456" << "1234567890123456789012";
        QTest::newRow("empty value") << "K=" << "";
    }
    void valueAfterEquals()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(ValorAposIgual(text), expected);
    }

    void replaceText()
    {
        QCOMPARE(SubstituiTexto("a.b.c", ".", ".."), QString("a..b..c"));
        // Matching is case-sensitive, so Abc is kept.
        QCOMPARE(SubstituiTexto("Abc abc", "abc", "x"), QString("Abc x"));
    }

    void identifiers()
    {
        QVERIFY(isPlainIdentifier("VORDA_FIS.EMPRESA"));
        QVERIFY(isPlainIdentifier("razao_social"));
        QVERIFY(!isPlainIdentifier("empresa; drop table x"));
        // At most two dot-separated parts are allowed, each a plain name; quoted names,
        // parentheses, blanks and empty text fail.
        QVERIFY(!isPlainIdentifier("a.b.c"));
        QVERIFY(!isPlainIdentifier("count(*)"));
        QVERIFY(!isPlainIdentifier(""));
        QVERIFY(!isPlainIdentifier("\"Quoted\""));
    }

    // Only what PostgreSQL reads as an unquoted identifier passes.
    void identifiersAsPostgresReadsThem_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("plain");
        QTest::newRow("underscore first") << "_x1" << true;
        QTest::newRow("dollar inside") << "col$1" << true;
        QTest::newRow("accented letters") << "ação.número" << true;
        // # fails both inside a name and at its end, as do line breaks and a leading blank.
        QTest::newRow("hash is an operator") << "a#b" << false;
        QTest::newRow("hash at the end") << "empresa#" << false;
        QTest::newRow("trailing line break") << "empresa\n" << false;
        QTest::newRow("qualified with line break") << "vorda.empresa\n" << false;
        QTest::newRow("carriage return") << "empresa\r" << false;
        QTest::newRow("leading blank") << " empresa" << false;
        QTest::newRow("digit first") << "1a" << false;
        QTest::newRow("dollar first") << "$1" << false;
        QTest::newRow("empty part") << "vorda." << false;
        QTest::newRow("leading dot") << ".empresa" << false;
        QTest::newRow("non-letter symbol") << "preço€" << false;
    }
    void identifiersAsPostgresReadsThem()
    {
        QFETCH(QString, name);
        QFETCH(bool, plain);
        QCOMPARE(isPlainIdentifier(name), plain);
    }

    // Switching blocks gives what switching them one block at a time, each occurrence from
    // the start of the text, gives (the straightforward reading of the block marks).
    static QString blocksOneByOne(QString text, const QStringList &blocks, bool enable)
    {
        for (const QString &block : blocks) {
            const QString activeStart = "/*" + block + "(I)*/", activeEnd = "/*" + block + "(F)*/";
            const QString restStart = "/*" + block + "(R)", restEnd = block + "(R)*/";
            const QString &findStart = enable ? restStart : activeStart, &findEnd = enable ? restEnd : activeEnd;
            const QString &putStart = enable ? activeStart : restStart, &putEnd = enable ? activeEnd : restEnd;
            for (;;) {
                const qsizetype start = text.indexOf(findStart);
                if (start < 0)
                    break;
                // The end search begins after the start mark, so text inside the start mark cannot
                // serve as its end.
                const qsizetype end = text.indexOf(findEnd, start + findStart.size());
                // With no end mark, this name is finished and the loop moves on to the next name.
                if (end < 0)
                    break;
                QString inner = text.mid(start + findStart.size(), end - start - findStart.size());
                inner = enable ? inner.replace("::", ":") : inner.replace(":", "::");
                // Each pass searches from the start of the text again, so a block nested inside
                // one just swapped is still reached.
                text = text.left(start) + putStart + inner + putEnd + text.mid(end + findEnd.size());
            }
        }
        return text;
    }
    void blocksMatchOneByOne_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("blocks");
        QTest::addColumn<bool>("enable");
        QTest::newRow("nested, both on") << "/*A(R) a ::x /*B(R) b ::y B(R)*/ ::z A(R)*/" << QStringList{"A", "B"} << true;
        // B is switched first and then A, whose body holds B's, so ::::y is halved twice to :y
        // while ::::x is halved once to ::x.
        QTest::newRow("nested, inner first") << "/*A(R) a ::::x /*B(R) b ::::y B(R)*/ A(R)*/" << QStringList{"B", "A"} << true;
        QTest::newRow("nested, both off") << "/*A(I)*/ :a /*B(I)*/ :b /*B(F)*/ /*A(F)*/" << QStringList{"A", "B"} << false;
        QTest::newRow("nested, outer only") << "/*A(I)*/ :a /*B(I)*/ :b /*B(F)*/ /*A(F)*/" << QStringList{"A"} << false;
        QTest::newRow("name ending another's") << "/*BA(R) x BA(R)*/ /*A(R) ::y A(R)*/" << QStringList{"A"} << true;
        QTest::newRow("second start unterminated") << "/*B(R)1B(R)*/ /*B(R) ::2" << QStringList{"B", "C"} << true;
        QTest::newRow("mark-like text") << "/*/*B(R)::x B(R)*/ /* B(R) */" << QStringList{"B"} << true;
        QTest::newRow("name listed twice") << "/*B(I)*/:b/*B(F)*/" << QStringList{"B", "B"} << false;
        QTest::newRow("longer name not a prefix") << "/*BB(R) ::x BB(R)*/" << QStringList{"B"} << true;
        QString many, manyOff;
        QStringList names;
        // Two thousand blocks make a large input; the second row switches only the first thousand
        // names, B0 to B999.
        for (int i = 0; i < 2000; ++i) {
            names << QString("B%1").arg(i);
            many += QString("\n/*B%1(R) and c%1 = ::p%1 B%1(R)*/").arg(i);
        }
        QTest::newRow("two thousand blocks") << many << names << true;
        QTest::newRow("two thousand blocks, every other") << many << names.mid(0, 1000) << true;
    }
    void blocksMatchOneByOne()
    {
        QFETCH(QString, sql);
        QFETCH(QStringList, blocks);
        QFETCH(bool, enable);
        QCOMPARE(AtivaBlocosSQL(sql, blocks, enable), blocksOneByOne(sql, blocks, enable));
    }

    void stationName_data()
    {
        QTest::addColumn<QByteArray>("clientName");
        QTest::addColumn<bool>("usesClientName");
        QTest::newRow("unset") << QByteArray() << false;
        // ClientName is refused when it is Console, a font name, shorter than four characters once
        // blanks are trimmed, or contains ? or ÿ.
        QTest::newRow("Console") << QByteArray("Console") << false;
        QTest::newRow("font name") << QByteArray("MS Sans Serif") << false;
        QTest::newRow("short") << QByteArray("ab1") << false;
        QTest::newRow("blank padded short") << QByteArray("  ab ") << false;
        QTest::newRow("question mark") << QByteArray("PC??01") << false;
        QTest::newRow("y diaeresis") << QString("PC\u00FF01").toUtf8() << false;
        QTest::newRow("client") << QByteArray("balanca02") << true;
        QTest::newRow("four characters") << QByteArray("ab12") << true;
    }
    void stationName()
    {
        QFETCH(QByteArray, clientName);
        QFETCH(bool, usesClientName);
        if (clientName.isNull())
            qunsetenv("ClientName");
        else
            qputenv("ClientName", clientName);
        // Otherwise the station name is the local host name cut to 15 characters; either choice is
        // upper-cased.
        const QString expected = usesClientName ? QString::fromUtf8(clientName).toUpper()
                                                : QHostInfo::localHostName().left(15).toUpper();
        QCOMPARE(NomeEstacao(), expected);
        // ClientName is removed again so later rows start without it.
        qunsetenv("ClientName");
    }
};

QTEST_GUILESS_MAIN(UVordaTextTest)
#include "u_vorda_text_test.moc"
