/*
 * Table-driven checks of StrToInt and Escaped, run by Qt Test without a GUI. Each _data slot fills
 * rows of input and expected result, and the slot of the same name then runs once per row,
 * fetching columns by their names. For StrToInt an empty optional means the text must be refused
 * with an exception.
 */
#include "text/escaped.h"
#include "text/strtoint.h"

#include <QTest>

#include <optional>
#include <stdexcept>

// Lets the optional be stored as a test data column and fetched back by type.
Q_DECLARE_METATYPE(std::optional<int32_t>)

class TestText : public QObject {
    Q_OBJECT

private slots:
    void strToInt_data();
    void strToInt();
    void escaped_data();
    void escaped();
};

void TestText::strToInt_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<int32_t>>("value"); // none: refused
    const std::optional<int32_t> Refused;
    QTest::newRow("empty") << "" << Refused;
    QTest::newRow("minus alone") << "-" << Refused;
    QTest::newRow("plus alone") << "+" << Refused;
    QTest::newRow("largest") << "2147483647" << std::optional<int32_t>(2147483647);
    QTest::newRow("largest, plus sign") << "+2147483647" << std::optional<int32_t>(2147483647);
    QTest::newRow("one above the largest") << "2147483648" << Refused;
    QTest::newRow("one above, plus sign") << "+2147483648" << Refused;
    QTest::newRow("negated largest") << "-2147483647" << std::optional<int32_t>(-2147483647);
    QTest::newRow("smallest") << "-2147483648" << std::optional<int32_t>(INT32_MIN);
    QTest::newRow("one below the smallest") << "-2147483649" << Refused;
    // The tenth digit already takes the running value to 9999999999, past the limit, so the later
    // digits are not read.
    QTest::newRow("far beyond 64 bits") << "99999999999999999999999" << Refused;
    QTest::newRow("leading zeros")
        << "-0000000000002147483648" << std::optional<int32_t>(INT32_MIN);
    QTest::newRow("minus zero") << "-0" << std::optional<int32_t>(0);
    QTest::newRow("two signs") << "+-1" << Refused;
    // Slash and colon sit directly below '0' and above '9' in character order, so these two rows
    // catch a range check that is off by one.
    QTest::newRow("next to the digits: slash") << "1/" << Refused;
    QTest::newRow("next to the digits: colon") << "1:" << Refused;
    QTest::newRow("space before") << " 1" << Refused;
    QTest::newRow("space after") << "1 " << Refused;
    QTest::newRow("Arabic-Indic digits") << QString::fromUtf8("\u0661\u0662") << Refused;
    QTest::newRow("full-width digit") << QString::fromUtf8("\uff11") << Refused;
    QTest::newRow("superscript two") << QString::fromUtf8("1\u00b2") << Refused;
    // Stored as a surrogate pair, so the parser meets two units, neither of them an ASCII digit.
    QTest::newRow("mathematical digit, outside the BMP")
        << QString::fromUtf8("\U0001d7cf") << Refused;
}

void TestText::strToInt() {
    QFETCH(QString, text);
    QFETCH(std::optional<int32_t>, value);
    std::optional<int32_t> Got;
    QString Said;
    try {
        Got = StrToInt(text);
    } catch (const std::runtime_error& Error) {
        Said = QString::fromUtf8(Error.what());
    }
    // Said stays empty unless StrToInt throws, so this checks both that refusal happens and that
    // the message quotes the input exactly.
    QCOMPARE(Said, value ? QString() : "\"" + text + "\" is an invalid integer");
    // A refused row compares 0 with 0 here; the message check above is what tells it from a real
    // zero.
    QCOMPARE(Got.value_or(0), value.value_or(0));
}

void TestText::escaped_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("plain") << "cmagedeck/101.png" << "cmagedeck/101.png";
    QTest::newRow("other scripts") << QString::fromUtf8("Karten/\u00e4\u00df/\u6f22.png")
                                   << QString::fromUtf8("Karten/\u00e4\u00df/\u6f22.png");
    QTest::newRow("line ends and tab") << "a\r\nb\tc" << "a\\r\\nb\\tc";
    QTest::newRow("terminal escape") << "x\x1b[31mred" << "x\\x1b[31mred";
    // Built from QChars because a NUL inside a plain literal would end the string there.
    QTest::newRow("NUL, DEL and a C1 control")
        << QString("a") + QChar(0) + QChar(0x7f) + QChar(0x9b) + "b" << "a\\x00\\x7f\\x9bb";
    QTest::newRow("line separator") << QString("a") + QChar(0x2028) + "b" << "a\\u2028b";
}

void TestText::escaped() {
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(Escaped(text), shown);
}

QTEST_GUILESS_MAIN(TestText)
#include "test_text.moc"
