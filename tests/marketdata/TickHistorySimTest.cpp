// Tick history against the local simulator: the request the workstation builds, the simulator's
// candles of its price walk, and the parser that puts them into the candle list.

#include "base/ClsErrorLogs.h"
#include "marketdata/QuoteStore.h"
#include "marketdata/TickHistory.h"
#include "platform/Clock.h"
#include "tests/marketdata/SimFetch.h"
#include "tests/support/MarketSim.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>
#include <cmath>

namespace zentor {
namespace {

struct TickHistorySimTest : ::testing::Test {
    void SetUp() override {
        // A Wednesday, 10:00:30: the week's history runs from the Thursday before.
        ASSERT_TRUE(sim.start({"--clock", "2024-03-27 10:00:30", "--seed", "11"}))
            << sim.errorText().toStdString();
        store.Recreate(2);
    }
    QString history(const QString& symbol, const QString& exchange, std::int32_t period) {
        return fetch.GetDownloadURL(MdlStockQuote::BuildTickDataUrl(sim.httpBase(), symbol, exchange, period),
                                    {});
    }

    test::MarketSim sim;
    test::SimFetch fetch;
    test::TempRoot root;
    ClsErrorLogs logs{root.root().root()};
    ManualClock clock;
    QuoteStore store;
};

TEST_F(TickHistorySimTest, MinuteHistoryOfTheSessionsFillsTheList) {
    const QString answer = history(QStringLiteral("NIFTY50"), QStringLiteral("NSE"), 7);
    ASSERT_TRUE(MdlStockQuote::UpdateTickToinMemery(store, logs, clock, 1, answer));
    const std::vector<TickBar>& bars = store.SymbolBars()[1].Bars;

    // Trading days 21, 22, 25, 26 March of 375 minutes each, and 46 minutes of the 27th (09:15-10:00).
    ASSERT_EQ(bars.size(), 1u + 4 * 375 + 46);
    EXPECT_EQ(bars[1].BarTime, 20240321091500.0);
    EXPECT_EQ(bars[375].BarTime, 20240321152900.0);
    EXPECT_EQ(bars[376].BarTime, 20240322091500.0);
    EXPECT_EQ(bars.back().BarTime, 20240327100000.0);
    for (std::size_t i = 1; i < bars.size(); ++i) {
        const TickBar& b = bars[i];
        ASSERT_EQ(b.Seq, static_cast<std::int32_t>(i));
        ASSERT_GE(b.High, std::max(b.Open, b.Close)) << i;
        ASSERT_LE(b.Low, std::min(b.Open, b.Close)) << i;
        ASSERT_GT(b.Low, 0) << i;
        ASSERT_GT(b.Volume, 0) << i;
        // Prices are whole multiples of 0.05.
        ASSERT_NEAR(b.Close * 20, std::round(b.Close * 20), 1e-6) << i;
        if (i > 1) {
            ASSERT_LT(bars[i - 1].BarTime, b.BarTime) << i;
        }
    }
    // The walk moves like a market: neighbouring minutes of a day stay close to each other (the
    // night between two sessions may gap).
    for (std::size_t i = 2; i < bars.size(); ++i) {
        if (std::floor(bars[i].BarTime / 1e6) != std::floor(bars[i - 1].BarTime / 1e6)) continue;
        ASSERT_LT(std::abs(bars[i].Open / bars[i - 1].Close - 1), 0.01) << i;
    }
    EXPECT_TRUE(test::TempRoot::readAll(logs.logsFolder() + "/Error.txt").isEmpty());
}

TEST_F(TickHistorySimTest, TheSameRequestGivesTheSameCandlesAndSymbolsDiffer) {
    const QString nifty = history(QStringLiteral("NIFTY50"), QStringLiteral("NSE"), 1);
    EXPECT_EQ(history(QStringLiteral("NIFTY50"), QStringLiteral("NSE"), 1), nifty);

    // "M&M" reaches the server whole: its walk is not that of a symbol "M".
    const QString mm = history(QStringLiteral("M&M"), QStringLiteral("NSE"), 1);
    const QString m = history(QStringLiteral("M"), QStringLiteral("NSE"), 1);
    ASSERT_FALSE(mm.isEmpty());
    EXPECT_NE(mm, m);
    EXPECT_NE(mm, nifty);
    EXPECT_TRUE(fetch.requests.last().contains(QStringLiteral("scripname=M&x=")));

    // MCX trades from 09:00.
    ASSERT_TRUE(MdlStockQuote::UpdateTickToinMemery(
        store, logs, clock, 2, history(QStringLiteral("CRUDEOIL"), QStringLiteral("MCX"), 1)));
    EXPECT_EQ(store.SymbolBars()[2].Bars[1].BarTime, 20240327090000.0);
    EXPECT_EQ(store.SymbolBars()[2].Bars.size(), 1u + 61);
}

}  // namespace
}  // namespace zentor
