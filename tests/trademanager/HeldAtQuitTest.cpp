// What the broker held at the last quit, kept for a run started again: that day, everything; a
// later day, what the broker carries overnight.

#include "trademanager/HeldAtQuit.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

namespace zentor::test {
namespace {

TEST(HeldAtQuit, KeptForTheDayAndGoneWhenNothingIsHeld) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("AtTheBrokerAtQuit.txt"));
    const QDate day(2026, 12, 14);
    const QStringList held{QStringLiteral("Position at the broker: BUY NIFTY26DECFUT 50 (MIS)"),
                           QStringLiteral("Order working: SELL NIFTY26DECFUT 50 (NRML)")};
    EXPECT_TRUE(HeldAtLastQuit(path, day).isEmpty());  // no file

    RememberHeldAtQuit(path, day, held);
    EXPECT_EQ(HeldAtLastQuit(path, day), held);
    EXPECT_TRUE(HeldAtLastQuit(path, day.addDays(-1)).isEmpty());  // a clock set back reads no later quit

    // A later quit with nothing at the broker leaves nothing to tell.
    RememberHeldAtQuit(path, day, {});
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(HeldAtLastQuit(path, day).isEmpty());

    // A file that is not of this shape tells nothing.
    QFile broken(path);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a day\nPosition at the broker: BUY X 1\n");
    broken.close();
    EXPECT_TRUE(HeldAtLastQuit(path, day).isEmpty());
}

// Read on a later day: an intraday product's position was squared off by the broker and its orders
// ended at the close; a position or order fills of a product carried overnight (or of a line that
// names no product) is still there, marked as carried from the quit's day, and stays so when a
// later quit writes it again.
TEST(HeldAtQuit, ALaterDayKeepsWhatTheBrokerCarriesOvernight) {
    struct Case {
        const char* line;
        const char* nextMorning;  // empty: not named
    };
    const Case cases[] = {
        {"Position at the broker: BUY NIFTY26DECFUT 50 (MIS)", ""},
        {"Order working: SELL NIFTY26DECFUT 50 (MIS)", ""},
        {"Position at the broker: SELL CRUDEOIL26DECFUT 100 (CO)", ""},
        {"Position at the broker: SELL CRUDEOIL26DECFUT 100 (NRML)",
         "Carried from the quit of 2026-12-14: Position at the broker: SELL CRUDEOIL26DECFUT 100 (NRML)"},
        {"Position at the broker: BUY RELIANCE-EQ 10 (CNC)",
         "Carried from the quit of 2026-12-14: Position at the broker: BUY RELIANCE-EQ 10 (CNC)"},
        {"Position at the broker: BUY NIFTY26DECFUT 50",
         "Carried from the quit of 2026-12-14: Position at the broker: BUY NIFTY26DECFUT 50"},
        {"Order on its way to the broker, its answer awaited: SELL NIFTY26DECFUT 50 (MIS)", ""},
        {"Order on its way to the broker, its answer awaited: SELL NIFTY26DECFUT 50 (NRML)",
         "Carried from the quit of 2026-12-14: Order on its way to the broker at that quit (its fate was unknown; it "
         "ended at the day's close, and what it filled is carried): SELL NIFTY26DECFUT 50 (NRML)"},
        {"Order working: BUY NIFTY26DECFUT 25 (of 50, 25 filled) (NRML)",
         "Carried from the quit of 2026-12-14: Order working at that quit (it ended at the day's close; what it "
         "filled is carried): BUY NIFTY26DECFUT 25 (of 50, 25 filled) (NRML)"},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("AtTheBrokerAtQuit.txt"));
    const QDate evening(2026, 12, 14);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        RememberHeldAtQuit(path, evening, {QString::fromUtf8(c.line)});
        const QStringList expected =
            *c.nextMorning ? QStringList{QString::fromUtf8(c.nextMorning)} : QStringList{};
        const QStringList morning = HeldAtLastQuit(path, evening.addDays(1));
        EXPECT_EQ(morning, expected);
        for (const QString& line : morning) EXPECT_TRUE(IsCarriedFromEarlierDay(line));
        // The next day's quit writes it again; a day later it is still the same carried line.
        RememberHeldAtQuit(path, evening.addDays(1), morning);
        EXPECT_EQ(HeldAtLastQuit(path, evening.addDays(3)), expected);
    }
}

}  // namespace
}  // namespace zentor::test
