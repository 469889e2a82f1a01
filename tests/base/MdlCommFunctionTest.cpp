/*
 * Exercises the free helper functions for prices, quantities, text, hex, expiry dates, URLs,
 * saving a grid and timed waits. Bad input is handled in two ways, and the tests pin down which
 * applies: some helpers return a default, such as 50 or an empty text, and others throw a
 * BasicError whose number is checked. A small table model, a recording log and a hand-driven clock
 * replace the screen and real time.
 */
#include "base/EventLog.h"
#include "base/MdlCommFunction.h"
#include "platform/BasicError.h"
#include "platform/Clock.h"
#include "platform/EventPump.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>
#include <QAbstractTableModel>

using namespace zentor;
using namespace zentor::MdlCommFunction;

namespace {

// A fixed 3 x 3 table; row 0 is the heading.
class SmallGrid : public QAbstractTableModel {
public:
    int rowCount(const QModelIndex& = {}) const override { return 3; }
    int columnCount(const QModelIndex& = {}) const override { return 3; }
    QVariant data(const QModelIndex& index, int role) const override {
        // The third column is there to be left out: SaveGridAsText must write only the first two.
        static constexpr const char* kCells[3][3] = {
            {"Time", "Event", "x"}, {"09:15:00", "Login", "y"}, {"09:16:00", "Feed", "z"}};
        // Only the display text is answered, so code that asks for another role gets an empty
        // value.
        if (role != Qt::DisplayRole) return {};
        return QString::fromLatin1(kCells[index.row()][index.column()]);
    }
};

struct RecordingEventLog : EventLog {
    QStringList lines;
    void LogEvent(const QString& d, std::uint32_t colour) override {
        // Text and colour are joined into one line, so a single comparison checks both.
        lines << d + "#" + QString::number(colour);
    }
};

}  // namespace

TEST(RoundToTickSize, AllClassesBothDirections) {
    struct Case {
        double price;
        int cls;
        double down;
        double up;
    };
    // The cases imply a step for each class: 0.05, 0.10, 0.50, 1, 10, 20, 50, 100 and 200 for
    // classes 1 to 9. Down is the multiple at or below the price, and up is one step above that,
    // so 101.25 in class 1 goes up to 101.30 although it is already on a tick. The sign is
    // dropped: -101.23 gives the same results as 101.23.
    const Case cases[] = {
        {101.23, 1, 101.20, 101.25},  {101.25, 1, 101.25, 101.30},
        {-101.23, 1, 101.20, 101.25}, {101.23, 2, 101.20, 101.30},
        {101.77, 3, 101.50, 102.00},  {101.77, 4, 101.00, 102.00},
        {1234, 5, 1230, 1240},        {1240, 5, 1240, 1250},
        {1234, 6, 1220, 1240},        {1234, 7, 1200, 1250},
        {1234, 8, 1200, 1300},        {1234, 9, 1200, 1400},
        {0.04, 1, 0.00, 0.05},        {24567.98, 1, 24567.95, 24568.00},
    };
    for (const auto& c : cases) {
        // Multiples of 0.05 have no exact binary form, so the comparison allows the last few bits
        // to differ.
        EXPECT_DOUBLE_EQ(RoundToTickSize(c.price, c.cls, 1), c.down) << c.price << " class " << c.cls;
        EXPECT_DOUBLE_EQ(RoundToTickSize(c.price, c.cls, 2), c.up) << c.price << " class " << c.cls;
    }
}

TEST(RoundToTickSize, OtherDirectionGivesZeroAndUnknownClassFails) {
    // A direction other than 1 or 2 is no error and gives 0, while a class outside 1 to 9 throws.
    for (int cls = 1; cls <= 9; ++cls) EXPECT_EQ(RoundToTickSize(101.23, cls, 3), 0.0);
    for (int cls : {0, 10, -1}) {
        try {
            RoundToTickSize(101.23, cls, 1);
            FAIL() << "class " << cls << " accepted";
        } catch (const BasicError& e) {
            EXPECT_EQ(e.number(), 11);
        }
    }
}

TEST(GetQtyForAmount, RoundsHalfToEvenAndDefaultsToFifty) {
    RecordingEventLog log;
    // A price of zero or less cannot be divided by, so the default of 50 is returned and nothing
    // is logged.
    EXPECT_EQ(GetQtyForAmount(0, 50000, log), 50);
    EXPECT_EQ(GetQtyForAmount(-5, 50000, log), 50);
    // 50000 / 2400 is 20.83 and rounds to 21. The next two are exact halves that go to the even
    // neighbour: 2.5 becomes 2 and 3.5 becomes 4.
    EXPECT_EQ(GetQtyForAmount(2400, 50000, log), 21);
    EXPECT_EQ(GetQtyForAmount(10, 25, log), 2);
    EXPECT_EQ(GetQtyForAmount(10, 35, log), 4);
    EXPECT_TRUE(log.lines.isEmpty());
    // 50000 / 1e-9 is 5e13, too large for the quantity. The overflow is caught and logged, and the
    // caller still gets 50.
    EXPECT_EQ(GetQtyForAmount(1e-9, 50000, log), 50);
    EXPECT_EQ(log.lines, QStringList{"Overflow, ErrNo: 6#0"});
}

TEST(TextHelpers, GroupsLinesCapitalsAndRemovals) {
    // Fourteen letters split into 6, 6 and 2. An exact multiple, as in the next line, must not end
    // in a dash.
    EXPECT_EQ(FormatInGroups("ABCDEFGHIJKLMN", 6), QStringLiteral("ABCDEF-GHIJKL-MN"));
    EXPECT_EQ(FormatInGroups("ABCDEFGHIJKL", 6), QStringLiteral("ABCDEF-GHIJKL"));
    EXPECT_EQ(FormatInGroups("ABC", 6), QStringLiteral("ABC"));
    // A group size of 0 returns an empty text instead of looping or dividing by zero.
    EXPECT_EQ(FormatInGroups("ABC", 0), QString());

    // The spaces at both ends must not show up in the first and last lines. Lines count from 0,
    // and an index outside them gives an empty text.
    const QString three = "  a\r\nb\r\nc  ";
    EXPECT_EQ(GetTextLine(three, 0), QStringLiteral("a"));
    EXPECT_EQ(GetTextLine(three, 2), QStringLiteral("c"));
    EXPECT_EQ(GetTextLine(three, 3), QString());
    EXPECT_EQ(GetTextLine(three, -1), QString());
    EXPECT_EQ(GetTextLine("   ", 0), QString());

    EXPECT_EQ(GetCapitalLetters("  nifty bank"), QStringLiteral("NIFTYBANK"));
    // Letters are raised to capitals, and spaces and digits are dropped.
    EXPECT_EQ(GetCapitalLetters("Bank Nifty 50"), QStringLiteral("BANKNIFTY"));
    EXPECT_EQ(GetCapitalLetters("123-45"), QString());
    EXPECT_EQ(RemoveDashes("NIFTY-I-24"), QStringLiteral("NIFTYI24"));
    EXPECT_EQ(RemoveAmpersand("&File"), QStringLiteral("File"));
    EXPECT_EQ(AbsValue(-2.5), 2.5);
    EXPECT_EQ(NegAbsValue(2.5), -2.5);
    EXPECT_EQ(NegAbsValue(-2.5), -2.5);
}

TEST(HexText, RoundTripsOneByteTextAndRejectsNonHex) {
    EXPECT_EQ(TextToHex("AB"), QStringLiteral("4142"));
    // Each byte takes two digits, with a leading zero where needed; otherwise the pairs could not
    // be read back.
    EXPECT_EQ(TextToHex(QString(QChar(0x0A))), QStringLiteral("0A"));
    EXPECT_EQ(TextToHex(""), QString());
    // The round trip covers all 256 one-byte values, including NUL, which would cut the text short
    // if it were handled as a C string.
    QString all;
    for (int c = 0; c < 256; ++c) all += QChar(c);
    EXPECT_EQ(HexToText(TextToHex(all)), all);
    EXPECT_EQ(HexToText("4142"), QStringLiteral("AB"));
    // A lone digit is read as a number by itself, so 4 becomes the character with code 4.
    EXPECT_EQ(HexToText("4"), QString(QChar(4)));
    try {
        HexToText("41ZZ");
        FAIL() << "non-hex accepted";
    } catch (const BasicError& e) {
        EXPECT_EQ(e.number(), 13);
    }
}

TEST(ParseDdMmmYyyy, ExpiryTexts) {
    EXPECT_DOUBLE_EQ(ParseDdMmmYyyy("25JAN2024"), *dt::fromParts(2024, 1, 25));
    EXPECT_DOUBLE_EQ(ParseDdMmmYyyy("05dec2026"), *dt::fromParts(2026, 12, 5));
    // An impossible day is rejected with the zero date and does not roll over into March.
    EXPECT_DOUBLE_EQ(ParseDdMmmYyyy("31FEB2024"), dt::kZeroDate);
    EXPECT_DOUBLE_EQ(ParseDdMmmYyyy("XX"), dt::kZeroDate);
    EXPECT_DOUBLE_EQ(ParseDdMmmYyyy(""), dt::kZeroDate);
}

TEST(URLStringToPostValue, KeysOnlyAfterQuestionMarkOrAmpersand) {
    struct Case {
        const char* url;
        const char* key;
        const char* expected;
    };
    // A key counts only as a whole word after ? or &, and in its exact case, so cod, codes and
    // Code find nothing. In the last row the value is what follows the second equals sign.
    const Case cases[] = {
        {"a?x=1&code=AB&y=2", "code", "AB"},
        {"a?x=1&code=AB&y=2", "codes", ""},
        {"a?x=1&code=AB&y=2", "cod", ""},
        {"a?code=AB", "code", "AB"},
        {"code=AB", "code", ""},
        {"x?code=ab12&state=1", "code", "ab12"},
        {"x?Code=ab", "code", ""},
        {"x?code=a=b", "code", "b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(URLStringToPostValue(c.url, c.key), QString::fromUtf8(c.expected)) << c.url << " " << c.key;
}

TEST(SaveGridAsText, WritesFirstTwoColumnsWithoutHeading) {
    test::TempRoot root;
    SmallGrid grid;
    const QString path = root.path("Logs/grid.txt");
    SaveGridAsText(path, grid);
    // The heading row is skipped, the two cells are joined by a bar, and each line ends in CR LF,
    // the last one included.
    EXPECT_EQ(test::TempRoot::readAll(path), QByteArray("09:15:00 | Login\r\n09:16:00 | Feed\r\n"));
    // The folder must exist already; it is not created for the caller.
    EXPECT_THROW(SaveGridAsText(root.path("missing/grid.txt"), grid), BasicError);
}

TEST(WaitMs, PumpsUntilTheDeadlinePassesAndAlwaysOnce) {
    ManualClock clock;
    // The pump moves the manual clock by the sleep it is asked for, so the test takes no real time
    // and the number of passes is exact.
    struct ClockPump : EventPump {
        ManualClock& clock;
        int passes = 0;
        explicit ClockPump(ManualClock& c) : clock(c) {}
        void pump(int sleepMs) override {
            ++passes;
            clock.advance(std::chrono::milliseconds(sleepMs));
        }
    } pump(clock);
    WaitMs(0, clock, pump);
    // Even a wait of 0 ms gives pending events one turn.
    EXPECT_EQ(pump.passes, 1);
    pump.passes = 0;
    WaitMs(20, clock, pump);
    EXPECT_EQ(pump.passes, 5);  // 5, 10, 15, 20 ms are not past the deadline; 25 ms is
}

TEST(RegisterComponent, ReportsWhetherTheFileExists) {
    test::TempRoot root;
    const QString lib = root.path("libZentorHTTP.so");
    EXPECT_FALSE(RegisterComponent(lib, true));
    test::TempRoot::writeAll(lib, "x");
    // Spaces around the path are ignored. The file holds a single letter and is no loadable
    // library, so the result rests on its presence alone.
    EXPECT_TRUE(RegisterComponent("  " + lib + "  ", true));
    EXPECT_TRUE(UnregisterComponent(lib, false));
}
