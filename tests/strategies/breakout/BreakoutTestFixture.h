#pragma once

// A one-minute chart of symbol 1 "ACME" with yesterday's bars and today's, the program folder's
// Strategy.ini, and the breakout strategies run as the dispatch runs them.

#include "marketdata/QuoteStore.h"
#include "strategies/breakout/BreakoutFamily.h"
#include "tests/strategies/StrategyFixture.h"

#include <gtest/gtest.h>

namespace zentor::test {

class BreakoutTestFixture : public StrategyFixture, public ::testing::Test {
protected:
    using Strategy = void (*)(StrategyChart&, bool, bool);

    BreakoutTestFixture() {
        strategies.requestDayQuote = [this](std::int32_t symbol) {
            dayQuoteRequests.push_back(symbol);
            return true;
        };
    }

    // Two bars of yesterday (15 December 2023 is today), then today's from 09:15.
    void loadDay(const std::vector<FixtureBar>& today) {
        std::vector<FixtureBar> bars{{90, 91, 89, 90}, {90, 91, 89, 90}};
        bars.insert(bars.end(), today.begin(), today.end());
        loadBars(bars, QDateTime(QDate(2023, 12, 14), QTime(9, 15)), 2);
    }

    void writeCustomStrategyIni(const QByteArray& content) {
        TempRoot::writeAll(temp.path(QStringLiteral("\\settings\\CustomStrategy.ini")), content);
    }
    QString errorLog() {
        return QString::fromLatin1(TempRoot::readAll(temp.path(QStringLiteral("\\Logs\\Error.txt"))));
    }

    void full(Strategy s, std::int32_t id) {
        StrategyChart c = chart();
        breakout::NoteStrategyRun(c, id);
        s(c, false, false);
    }
    void newest(Strategy s, bool asSignalSource = false) {
        StrategyChart c = chart();
        s(c, true, asSignalSource);
    }
    // A new bar, then the strategy on it.
    void bar(Strategy s, const FixtureBar& b) {
        openBar(b);
        newest(s);
    }
    // The newest bar's price moves (a tick on the forming bar), then the strategy.
    void tick(Strategy s, double price) {
        const int n = stock().RecordCount();
        const double date = stock().GetJDate(QString(), n);
        stock().EditValue(window->PriceSeriesName(".close"), date, price);
        if (price > stock().GetValue(window->PriceSeriesName(".high"), n))
            stock().EditValue(window->PriceSeriesName(".high"), date, price);
        if (price < stock().GetValue(window->PriceSeriesName(".low"), n))
            stock().EditValue(window->PriceSeriesName(".low"), date, price);
        newest(s);
    }

    OpenFireParams& p() { return window->openFire; }
    ChartSignalState& signal() { return window->signal; }
    const ChartObject* object(int type, const char* key) const { return window->StockChart.object(type, key); }

    std::vector<std::int32_t> dayQuoteRequests;
};

}  // namespace zentor::test
