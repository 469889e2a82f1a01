// The paper day's file: written whole and atomically at every fill, read back the same day to the
// last bit of every price, never taken in on another day, and a damaged file or line named while
// nothing else of it is lost.

#include "orders/PaperDay.h"
#include "tests/support/PrintQString.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace zentor::test {
namespace {

const QDate kPaperToday(2026, 12, 14);

PaperFill paperFillOf(const QString& side, std::int32_t qty, double price,
                      const QString& symbol = "NIFTY26DECFUT") {
    PaperFill f;
    f.Contract = HeldContract{QStringLiteral("NFO"), 35012, symbol};
    f.BuySell = side;
    f.Quantity = qty;
    f.Price = price;
    f.ProductType = QStringLiteral("NRML");
    f.InitiationType = 1;
    f.InitiatedBy = 2;
    f.OrderDate = QStringLiteral("14/12/2026 10:02:31");
    f.OrderStamp = 20261214100231.0;
    return f;
}

// Fills as the file writes them: the same text is the same fill, every price to the last bit (the
// text is the shortest that reads back to the same double).
std::vector<QString> paperLinesOf(const std::vector<PaperFill>& fills) {
    std::vector<QString> lines;
    for (const PaperFill& f : fills) lines.push_back(PaperDay::LineOf(f));
    return lines;
}

class PaperDayFile : public ::testing::Test {
protected:
    QString path() const { return root.path(QStringLiteral("\\Data\\PaperDay.txt")); }
    QString text() const { return QString::fromUtf8(TempRoot::readAll(path())); }
    void write(const QString& content) { TempRoot::writeAll(path(), content.toUtf8()); }
    QStringList dataFiles() const {
        return QDir(root.path(QStringLiteral("\\Data"))).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    TempRoot root;
};

// Every fill rewrites the whole file through a rename (nothing else is left in the folder), and the
// next start of the same day reads the fills back in their order, each price the very double it was:
// an exact average and a price a binary double cannot hold as written.
TEST_F(PaperDayFile, EachFillIsWrittenAsBookedAndTheSameDayReadsThemBackExactly) {
    PaperDay day(path());
    std::vector<PaperFill> fills = {paperFillOf("BUY", 50, 22339.75), paperFillOf("BUY", 50, 22307.5),
                                    paperFillOf("SELL", 25, 22323.625000000004)};
    fills[2].Points = -16.125;
    fills[2].InitiationType = 2;
    fills[2].InitiatedBy = 1;
    for (std::size_t i = 0; i < fills.size(); ++i) {
        ASSERT_TRUE(day.Record(kPaperToday, fills[i], {}));
        EXPECT_EQ(dataFiles(), QStringList{QStringLiteral("PaperDay.txt")}) << "after fill " << i;
        EXPECT_EQ(text().count(u'\n'), static_cast<int>(i) + 2)
            << text().toStdString();  // the day, then a line a fill
    }
    EXPECT_TRUE(text().startsWith(QStringLiteral("2026-12-14\n"))) << text().toStdString();

    PaperDay again(path());
    const PaperDay::Taken taken = again.TakeDay(kPaperToday);
    EXPECT_EQ(paperLinesOf(taken.fills), paperLinesOf(fills));
    EXPECT_TRUE(taken.damaged.isEmpty());
    EXPECT_FALSE(taken.otherDay);
    EXPECT_EQ(again.Day(), kPaperToday);

    // The next fill of the run started again writes the fills taken back before itself.
    ASSERT_TRUE(again.Record(kPaperToday, paperFillOf("SELL", 75, 22350.05), {}));
    fills.push_back(paperFillOf("SELL", 75, 22350.05));
    EXPECT_EQ(paperLinesOf(PaperDay(path()).TakeDay(kPaperToday).fills), paperLinesOf(fills));
}

struct OtherDayCase {
    const char* name;
    QDate fileDay;
    friend void PrintTo(const OtherDayCase& c, std::ostream* os) { *os << c.name; }
};

class PaperDayOfAnotherDay : public PaperDayFile, public ::testing::WithParamInterface<OtherDayCase> {};

// A file of another day is not taken in, and it stays as it is until the day's first fill replaces it.
TEST_P(PaperDayOfAnotherDay, IsNotTakenInAndTheDaysFirstFillReplacesIt) {
    {
        PaperDay earlier(path());
        ASSERT_TRUE(earlier.Record(GetParam().fileDay, paperFillOf("SELL", 50, 22339.75), {}));
    }
    const QString before = text();
    PaperDay day(path());
    const PaperDay::Taken taken = day.TakeDay(kPaperToday);
    EXPECT_TRUE(taken.fills.empty());
    EXPECT_TRUE(taken.otherDay);
    EXPECT_TRUE(taken.damaged.isEmpty());
    EXPECT_TRUE(day.Day().isNull());
    EXPECT_EQ(text(), before);

    ASSERT_TRUE(day.Record(kPaperToday, paperFillOf("BUY", 25, 22400), {}));
    const PaperDay::Taken next = PaperDay(path()).TakeDay(kPaperToday);
    EXPECT_EQ(paperLinesOf(next.fills), paperLinesOf({paperFillOf("BUY", 25, 22400)}));
}

INSTANTIATE_TEST_SUITE_P(Days, PaperDayOfAnotherDay,
                         ::testing::Values(OtherDayCase{"Yesterday", kPaperToday.addDays(-1)},
                                           OtherDayCase{"LastYear", kPaperToday.addYears(-1)},
                                           OtherDayCase{"Tomorrow", kPaperToday.addDays(1)}),
                         [](const ::testing::TestParamInfo<OtherDayCase>& info) {
                             return std::string(info.param.name);
                         });

// A line that cannot be read is named with its number; the lines around it are taken in, and the
// file written at the next fill still holds it as it stood, so nothing of it is lost.
TEST_F(PaperDayFile, ADamagedLineIsNamedAndKeptAndTheRestIsTakenIn) {
    const QString good1 = PaperDay::LineOf(paperFillOf("BUY", 50, 22339.75));
    const QString good2 = PaperDay::LineOf(paperFillOf("SELL", 50, 22345.1));
    const QString broken = QStringLiteral("{\"exchange\":\"NFO\",\"token\":35012,\"symbol\":\"NIFTY26D");
    write(QStringLiteral("2026-12-14\n") + good1 + u'\n' + broken + u'\n' + good2 + u'\n');

    PaperDay day(path());
    const PaperDay::Taken taken = day.TakeDay(kPaperToday);
    EXPECT_EQ(paperLinesOf(taken.fills),
              paperLinesOf({paperFillOf("BUY", 50, 22339.75), paperFillOf("SELL", 50, 22345.1)}));
    EXPECT_EQ(taken.damaged, QStringList{QStringLiteral("line 3: ") + broken});
    EXPECT_FALSE(taken.unreadable);

    ASSERT_TRUE(day.Record(kPaperToday, paperFillOf("BUY", 25, 22350), {}));
    EXPECT_EQ(text(), QStringLiteral("2026-12-14\n") + good1 + u'\n' + broken + u'\n' + good2 + u'\n' +
                          PaperDay::LineOf(paperFillOf("BUY", 25, 22350)) + u'\n');
}

// A file whose day cannot be read is taken in not at all: it is moved aside whole, and the run's
// fills go to a file of their own beside it.
TEST_F(PaperDayFile, AFileWhoseDayCannotBeReadIsKeptAsideWhole) {
    const QString damaged =
        QStringLiteral("14-12-2026 garbled\n") + PaperDay::LineOf(paperFillOf("SELL", 50, 22339.75)) + u'\n';
    write(damaged);
    PaperDay day(path());
    const PaperDay::Taken taken = day.TakeDay(kPaperToday);
    EXPECT_TRUE(taken.unreadable);
    EXPECT_TRUE(taken.fills.empty());
    EXPECT_EQ(taken.damaged, QStringList{QStringLiteral("its first line names no day")});
    ASSERT_FALSE(taken.keptAside.isEmpty());
    EXPECT_EQ(QString::fromUtf8(TempRoot::readAll(taken.keptAside)), damaged);
    EXPECT_FALSE(QFile::exists(path()));

    ASSERT_TRUE(day.Record(kPaperToday, paperFillOf("BUY", 25, 22400), {}));
    EXPECT_EQ(paperLinesOf(PaperDay(path()).TakeDay(kPaperToday).fills),
              paperLinesOf({paperFillOf("BUY", 25, 22400)}));
    EXPECT_EQ(QString::fromUtf8(TempRoot::readAll(taken.keptAside)), damaged);
    EXPECT_EQ(dataFiles(),
              (QStringList{QStringLiteral("PaperDay.txt"), QStringLiteral("PaperDay.unread.txt")}));
}

// The first fill of a new day (a run left going over midnight) starts that day's file with the
// positions held on paper, marked as carried, and then the fill.
TEST_F(PaperDayFile, TheFirstFillOfANewDayStartsItsFileWithWhatIsHeld) {
    PaperDay day(path());
    ASSERT_TRUE(day.Record(kPaperToday, paperFillOf("BUY", 50, 22339.75), {}));
    PaperFill held = paperFillOf("BUY", 50, 22339.75);
    ASSERT_TRUE(day.Record(kPaperToday.addDays(1), paperFillOf("SELL", 25, 22400), {held}));
    held.Carried = true;
    EXPECT_EQ(paperLinesOf(PaperDay(path()).TakeDay(kPaperToday.addDays(1)).fills),
              paperLinesOf({held, paperFillOf("SELL", 25, 22400)}));
    EXPECT_TRUE(PaperDay(path()).TakeDay(kPaperToday).otherDay);
}

// Where the file cannot be written the store says so, and deleting all orders leaves no file.
TEST_F(PaperDayFile, AWriteThatFailsIsToldAndForgetRemovesTheFile) {
    PaperDay nowhere(root.path(QStringLiteral("\\Data\\missing folder\\PaperDay.txt")));
    EXPECT_FALSE(nowhere.Record(kPaperToday, paperFillOf("BUY", 50, 22339.75), {}));
    EXPECT_TRUE(nowhere.WriteFailed());

    PaperDay day(path());
    ASSERT_TRUE(day.Record(kPaperToday, paperFillOf("BUY", 50, 22339.75), {}));
    EXPECT_FALSE(day.WriteFailed());
    day.Forget();
    EXPECT_FALSE(QFile::exists(path()));
    EXPECT_TRUE(PaperDay(path()).TakeDay(kPaperToday).fills.empty());
}

struct UnreadLineCase {
    const char* name;
    const char* key;
    QJsonValue value;  // null: the key is left out
    friend void PrintTo(const UnreadLineCase& c, std::ostream* os) { *os << c.name; }
};

class PaperDayLine : public ::testing::TestWithParam<UnreadLineCase> {};

// A line is read only whole: each field that is missing or wrong makes it a damaged line.
TEST_P(PaperDayLine, IsReadOnlyWhole) {
    const QString good = PaperDay::LineOf(paperFillOf("SELL", 50, 22339.75));
    ASSERT_TRUE(PaperDay::FillOf(good).has_value());
    QJsonObject o = QJsonDocument::fromJson(good.toUtf8()).object();
    if (GetParam().value.isNull()) {
        o.remove(QLatin1String(GetParam().key));
    } else {
        o.insert(QLatin1String(GetParam().key), GetParam().value);
    }
    EXPECT_FALSE(
        PaperDay::FillOf(QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact))).has_value());
}

INSTANTIATE_TEST_SUITE_P(
    Fields, PaperDayLine,
    ::testing::Values(
        UnreadLineCase{"NoSide", "side", QJsonValue()}, UnreadLineCase{"SideHold", "side", "HOLD"},
        UnreadLineCase{"NoQuantity", "qty", QJsonValue()}, UnreadLineCase{"QuantityZero", "qty", 0},
        UnreadLineCase{"QuantityPart", "qty", 2.5}, UnreadLineCase{"PriceWord", "price", "abc"},
        UnreadLineCase{"PriceNegative", "price", "-1"}, UnreadLineCase{"PriceAsNumber", "price", 100.5},
        UnreadLineCase{"NoSymbol", "symbol", QJsonValue()}, UnreadLineCase{"NoExchange", "exchange", ""},
        UnreadLineCase{"TokenPart", "token", 1.5}, UnreadLineCase{"NoStamp", "stamp", QJsonValue()}),
    [](const ::testing::TestParamInfo<UnreadLineCase>& info) { return std::string(info.param.name); });

TEST(PaperDayLineText, NotAnObjectIsNoLine) {
    EXPECT_FALSE(PaperDay::FillOf(QStringLiteral("SELL NIFTY26DECFUT 50 @ 22339.75")).has_value());
    EXPECT_FALSE(PaperDay::FillOf(QStringLiteral("[1,2]")).has_value());
}

}  // namespace
}  // namespace zentor::test
