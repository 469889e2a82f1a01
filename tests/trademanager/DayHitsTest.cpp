// The robot's hits of the day kept for a run started again: the same day takes back the counts, the
// quantity-increase stage they raised (the next entry's size) and the stop they made; a new day,
// and another contract, start from 0.

#include "trademanager/DayHits.h"
#include "trademanager/TradeManagerEntry.h"

#include <gtest/gtest.h>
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
        std::int32_t slHits, targetHits, stage;
        bool stopped;
        std::int32_t stopCode;
    };
    const Case cases[] = {
        {"the same day", day, contract(35001, QStringLiteral("NIFTY26DECFUT")), 1, 2, 1, true,
         StopCodes::StopLossHitLimit},
        {"the same day, hits without a stop", day, contract(35002, QStringLiteral("BANKNIFTY26DECFUT")), 2, 1, 2,
         false, StopCodes::None},
        {"the next day", day.addDays(1), contract(35001, QStringLiteral("NIFTY26DECFUT")), 0, 0, 0, false,
         StopCodes::None},
        {"another contract of the symbol", day, contract(35003, QStringLiteral("NIFTY26DECFUT")), 0, 0, 0, false,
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
        EXPECT_EQ(e.TradingStopped, c.stopped) << c.what;
        EXPECT_EQ(e.StopCode, c.stopCode) << c.what;
    }
}

}  // namespace
}  // namespace zentor::test
