// The robot's hits of the day kept for a run started again: the same day takes back the counts, the
// quantity-increase stage they raised (the next entry's size), the stop they made and the neutral
// exits shown beside them; a new day, and another contract, start from 0. A line written before the
// stage or the neutral exits were kept reads 0 for what it lacks.

#include "trademanager/DayHits.h"
#include "trademanager/TradeManagerEntry.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

namespace zentor::test {
namespace {

TradeManagerEntry contract(std::int32_t token, const QString& symbol) {
    TradeManagerEntry e;
    e.Exchange = QStringLiteral("NFO");
    e.Token = token;
    e.TradingSymbol = symbol;
    return e;
}

TEST(DayHits, AStartAgainTheSameDayTakesBackTheHitsTheirStageAndStopAndANewDayStartsFromNothing) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("DayHits.txt"));
    const QDate day(2026, 12, 14);
    {
        DayHits firstRun;
        firstRun.KeepIn(path);
        TradeManagerEntry nifty = contract(35001, QStringLiteral("NIFTY26DECFUT"));
        nifty.SLHits = 1;
        nifty.TargetHits = 2;
        nifty.IncrementStage = 1;
        nifty.NeutralExits = 3;
        nifty.TradingStopped = true;
        nifty.StopCode = StopCodes::StopLossHitLimit;
        ASSERT_TRUE(firstRun.Remember(day, nifty));
        TradeManagerEntry bank = contract(35002, QStringLiteral("BANKNIFTY26DECFUT"));
        bank.TargetHits = 1;
        bank.SLHits = 2;
        bank.IncrementStage = 2;
        ASSERT_TRUE(firstRun.Remember(day, bank));
    }
    struct Case {
        const char* what;
        QDate on;
        TradeManagerEntry entry;
        std::int32_t slHits, targetHits, stage, neutral;
        bool stopped;
        std::int32_t stopCode;
    };
    const Case cases[] = {
        {"the same day", day, contract(35001, QStringLiteral("NIFTY26DECFUT")), 1, 2, 1, 3, true,
         StopCodes::StopLossHitLimit},
        {"the same day, hits without a stop", day, contract(35002, QStringLiteral("BANKNIFTY26DECFUT")), 2, 1, 2, 0,
         false, StopCodes::None},
        {"the next day", day.addDays(1), contract(35001, QStringLiteral("NIFTY26DECFUT")), 0, 0, 0, 0, false,
         StopCodes::None},
        {"another contract of the symbol", day, contract(35003, QStringLiteral("NIFTY26DECFUT")), 0, 0, 0, 0, false,
         StopCodes::None},
    };
    for (const Case& c : cases) {
        DayHits startedAgain;
        startedAgain.KeepIn(path);
        TradeManagerEntry e = c.entry;
        startedAgain.TakeBack(c.on, e);
        EXPECT_EQ(e.SLHits, c.slHits) << c.what;
        EXPECT_EQ(e.TargetHits, c.targetHits) << c.what;
        EXPECT_EQ(e.IncrementStage, c.stage) << c.what;
        EXPECT_EQ(e.NeutralExits, c.neutral) << c.what;
        EXPECT_EQ(e.TradingStopped, c.stopped) << c.what;
        EXPECT_EQ(e.StopCode, c.stopCode) << c.what;
    }
}

// A file written earlier that day by a run that kept no neutral exits (seven fields) or no stage
// either (six): its hits, stage and stop come back and the neutral exits read 0. The neutral exits
// counted after the start again are kept with them.
TEST(DayHits, ALineOfEarlierThatDayWithoutTheNeutralExitsReadsNone) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("DayHits.txt"));
    const QDate day(2026, 12, 14);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Text));
        file.write("2026-12-14\n"
                   "NFO\t35001\tNIFTY26DECFUT\t1\t2\t0\t1\n"
                   "NFO\t35002\tBANKNIFTY26DECFUT\t2\t0\t" +
                   QByteArray::number(StopCodes::StopLossHitLimit) + "\n");
    }
    DayHits startedAgain;
    startedAgain.KeepIn(path);
    TradeManagerEntry nifty = contract(35001, QStringLiteral("NIFTY26DECFUT"));
    TradeManagerEntry bank = contract(35002, QStringLiteral("BANKNIFTY26DECFUT"));
    startedAgain.TakeBack(day, nifty);
    startedAgain.TakeBack(day, bank);
    EXPECT_EQ(nifty.SLHits, 1);
    EXPECT_EQ(nifty.TargetHits, 2);
    EXPECT_EQ(nifty.IncrementStage, 1);
    EXPECT_EQ(nifty.NeutralExits, 0);
    EXPECT_EQ(bank.SLHits, 2);
    EXPECT_EQ(bank.StopCode, StopCodes::StopLossHitLimit);
    EXPECT_EQ(bank.NeutralExits, 0);

    nifty.NeutralExits = 1;
    ASSERT_TRUE(startedAgain.Remember(day, nifty));
    DayHits thirdRun;
    thirdRun.KeepIn(path);
    TradeManagerEntry again = contract(35001, QStringLiteral("NIFTY26DECFUT"));
    thirdRun.TakeBack(day, again);
    EXPECT_EQ(again.NeutralExits, 1);
    EXPECT_EQ(again.SLHits, 1);
    EXPECT_EQ(again.TargetHits, 2);
}

}  // namespace
}  // namespace zentor::test
