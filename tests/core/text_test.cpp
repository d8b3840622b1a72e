/*
 * Tests the txt text helpers: mask-driven number formatting, one-based substring and search
 * functions, parsing of numbers with "." as the only decimal separator, rounding half away from
 * zero, the seconds wording, and date masks and day numbers. Each data-driven slot pairs a `_data`
 * table of named rows with a slot that fetches one row and compares, so a new case is just another
 * `newRow` line.
 */
#include "core/text.h"

#include <QTest>
#include <cmath>
#include <limits>

class TextTest : public QObject {
    Q_OBJECT
private slots:
    void formatFloat_data()
    {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        // In the masks, "0" forces a digit and "#" shows one only when needed: "00000000" pads 42
        // to "00000042", while "#.00" prints 0.5 as ".50" with no integer digit.
        QTest::newRow("weight") << "###0.000" << 12.3456 << "12.346";
        QTest::newRow("weight zero") << "###0.000" << 0.0 << "0.000";
        QTest::newRow("weight negative") << "###0.000" << -1.5 << "-1.500";
        // -0.0004 rounds to zero at three places and then prints without a minus sign.
        QTest::newRow("tiny negative rounds to zero") << "###0.000" << -0.0004 << "0.000";
        QTest::newRow("half away from zero") << "###0.000" << 2.0005 << "2.001";
        QTest::newRow("half away negative") << "###0.000" << -2.0005 << "-2.001";
        // 9.999 rounded to two places carries into the integer part, giving "10.00" rather than
        // "9.100".
        QTest::newRow("carry") << "###0.00" << 9.999 << "10.00";
        QTest::newRow("thousands") << "#,##0.000" << 1234567.891 << "1,234,567.891";
        QTest::newRow("long thousands") << "###,###,###,##0.000" << 1234.5 << "1,234.500";
        QTest::newRow("padded") << "00000000" << 42.0 << "00000042";
        QTest::newRow("lider") << "#000.000" << 5.25 << "005.250";
        QTest::newRow("optional decimals") << "0.##" << 1.5 << "1.5";
        QTest::newRow("no int zero") << "#.00" << 0.5 << ".50";
        QTest::newRow("two decimals") << "#####0.00" << 150.0 << "150.00";
        // With ";" sections, the second formats negatives without their sign; -3.25 rounds half
        // away from zero to 3.3 and is wrapped in parentheses.
        QTest::newRow("sections negative") << "0.0;(0.0)" << -3.25 << "(3.3)";
        // Text in single quotes is copied as it stands, after the digits.
        QTest::newRow("literal suffix") << "0.000' kg'" << 1.0 << "1.000 kg";
    }
    void formatFloat()
    {
        QFETCH(QString, mask);
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(txt::formatFloat(mask, value), expected);
    }

    void onebasedPieces()
    {
        // Positions are one-based: start 2 with count 3 on "ABCDEF" gives "BCD". Start 0 acts as
        // 1, a count past the end is clipped, and a start past the end or a count of 0 gives an
        // empty string.
        QCOMPARE(txt::copy("ABCDEF", 2, 3), QString("BCD"));
        QCOMPARE(txt::copy("ABCDEF", 0, 2), QString("AB"));
        QCOMPARE(txt::copy("ABCDEF", 6, 10), QString("F"));
        QCOMPARE(txt::copy("ABCDEF", 7, 1), QString());
        QCOMPARE(txt::copy("ABCDEF", 2, 0), QString());
        // pos gives the one-based index of the first match, or 0 when there is none, also for an
        // empty needle.
        QCOMPARE(txt::pos("CD", "ABCDEF"), 3);
        QCOMPARE(txt::pos("X", "ABCDEF"), 0);
        QCOMPARE(txt::pos("", "ABCDEF"), 0);
        // The search begins at position 2, so it skips the leading "A" and finds the one at 3.
        QCOMPARE(txt::posEx("A", "ABA", 2), 3);
        // Control characters such as \x02, \x03, \r and \n are stripped along with spaces.
        QCOMPARE(txt::trim(QString("\x02 12.5 \r\n\x03")), QString("12.5"));
        // Replaced text is not searched again, so three "a" become exactly six.
        QCOMPARE(txt::replaceAll("aaa", "a", "aa"), QString("aaaaaa"));
        // Every non-digit goes, the decimal point included.
        QCOMPARE(txt::digitsOnly("ST,GS+012.34kg"), QString("01234"));
    }

    void parsing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("value");
        QTest::newRow("plain") << "12.5" << true << 12.5;
        QTest::newRow("blanks") << "  7 " << true << 7.0;
        // Unlike trim, parsing takes only spaces as blanks, so a tab or a carriage return makes
        // the text invalid.
        QTest::newRow("control characters are not blanks") << "\t7\r" << false << 0.0;
        QTest::newRow("negative") << "-0.250" << true << -0.25;
        QTest::newRow("comma is not the separator") << "12,5" << false << 0.0;
        QTest::newRow("empty") << "" << false << 0.0;
        QTest::newRow("letters") << "12a" << false << 0.0;
    }
    void parsing()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(double, value);
        double v = -1;
        QCOMPARE(txt::tryStrToFloat(text, v), ok);
        if (ok)
            QCOMPARE(v, value);
        // strToFloatDef gives the default exactly when tryStrToFloat fails, and strToFloat then
        // throws ConvertError.
        QCOMPARE(txt::strToFloatDef(text, -9), ok ? value : -9.0);
        if (!ok)
            QVERIFY_THROWS_EXCEPTION(txt::ConvertError, txt::strToFloat(text));
    }

    void integers()
    {
        QCOMPARE(txt::strToIntDef("42", 1), 42);
        QCOMPARE(txt::strToIntDef(" -3 ", 1), -3);
        QCOMPARE(txt::strToIntDef("x", 1), 1);
        // Text with a decimal point is not an integer, even "2.0".
        QCOMPARE(txt::strToIntDef("2.0", 1), 1);
    }

    void roundingHalfAway()
    {
        QCOMPARE(txt::roundTo(1.0005, 3), 1.001);
        QCOMPARE(txt::roundTo(-1.0005, 3), -1.001);
        QCOMPARE(txt::roundTo(12.3444, 3), 12.344);
    }

    void roundingRejectsWhatItCannotRound_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::newRow("negative precision") << 12.5 << -1;
        // INT_MIN is written as -2147483647 - 1 because the literal 2147483648 does not fit in an
        // int.
        QTest::newRow("very negative precision") << 12.5 << -2147483647 - 1;
        // 16 places is rejected, while 15 is accepted in roundingAtTheEdges, so the valid range of
        // decimals is 0 to 15.
        QTest::newRow("more places than a double holds") << 12.5 << 16;
        QTest::newRow("huge precision") << 12.5 << 2147483647;
        QTest::newRow("not a number") << std::nan("") << 3;
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << 3;
        QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity() << 0;
    }
    void roundingRejectsWhatItCannotRound()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QVERIFY_THROWS_EXCEPTION(txt::ConvertError, txt::roundTo(value, decimals));
    }

    void maskRejectsWhatItCannotFormat_data()
    {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<double>("value");
        QTest::newRow("not a number") << "###0.000" << std::nan("");
        QTest::newRow("infinity") << "00000000" << std::numeric_limits<double>::infinity();
        QTest::newRow("minus infinity, sections") << "#,##0.00;(#,##0.00);zero" << -std::numeric_limits<double>::infinity();
    }
    void maskRejectsWhatItCannotFormat()
    {
        QFETCH(QString, mask);
        QFETCH(double, value);
        QVERIFY_THROWS_EXCEPTION(txt::ConvertError, txt::formatFloat(mask, value));
    }

    void roundingAtTheEdges()
    {
        QCOMPARE(txt::roundTo(12.5, 0), 13.0);
        QCOMPARE(txt::roundTo(-12.5, 0), -13.0);
        QCOMPARE(txt::roundTo(0.123456789012345, 15), 0.123456789012345);
        // A value this large comes back unchanged with two places.
        QCOMPARE(txt::roundTo(1e300, 2), 1e300);
    }

    void seconds_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("one") << 1.0 << "1 segundo";
        // The singular is used for 0.5, 1 and 1.5 and the plural for 0, 2 and 30; whole values
        // print without decimals.
        QTest::newRow("a half") << 0.5 << "0.5 segundo";
        QTest::newRow("one and a half") << 1.5 << "1.5 segundo";
        QTest::newRow("two") << 2.0 << "2 segundos";
        QTest::newRow("thirty") << 30.0 << "30 segundos";
        QTest::newRow("zero") << 0.0 << "0 segundos";
    }
    void seconds()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(txt::segundos(value), text);
    }

    void dates()
    {
        const QDateTime dt(QDate(2026, 3, 7), QTime(9, 5, 4));
        QCOMPARE(txt::formatDateTime("dd/mm/yyyy hh:nn:ss", dt), QString("07/03/2026 09:05:04"));
        // After "hh", "mm" means minutes, as "nn" does.
        QCOMPARE(txt::formatDateTime("dd/mm/yyyy hh:mm", dt), QString("07/03/2026 09:05"));
        QCOMPARE(txt::formatDateTime("yyyymmdd", dt), QString("20260307"));
        QCOMPARE(txt::dateToStr(dt.date()), QString("07/03/2026"));
        QCOMPARE(txt::dateTimeToStr(dt), QString("07/03/2026 09:05:04"));
        // A time of exactly midnight is left out, leaving the date alone.
        QCOMPARE(txt::dateTimeToStr(QDateTime(dt.date(), QTime(0, 0))), QString("07/03/2026"));
        QCOMPARE(txt::strToDateTime("07/03/2026 09:05:04"), dt);
        QVERIFY(!txt::strToDateTime("2026-03-07").isValid());
        // 1.25 on 31 Dec 1899 at 06:00 puts day 0 at 30 Dec 1899, with the hours as a fraction: 6
        // / 24 = 0.25.
        QCOMPARE(txt::toDayNumber(QDateTime(QDate(1899, 12, 31), QTime(6, 0))), 1.25);
    }
};

QTEST_GUILESS_MAIN(TextTest)
#include "text_test.moc"
