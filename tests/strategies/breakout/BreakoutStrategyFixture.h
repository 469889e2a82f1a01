#pragma once

// The breakout fixture bound to one strategy: yesterday's and today's bars as a test gives them,
// the strategy run as the dispatch runs it (a full recompute, then newest-bar calls as bars open
// and ticks move them), and what the tests read back: marks, lines, texts and every object.

#include "tests/strategies/breakout/BreakoutTestFixture.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <vector>

namespace zentor::test {

using BreakoutProcedure = void (*)(StrategyChart&, bool lastRecordOnly, bool asSignalSource);

class BreakoutStrategyFixture : public BreakoutTestFixture {
protected:
    BreakoutStrategyFixture(BreakoutProcedure procedure, std::int32_t id) : procedure_(procedure), id_(id) {}

    // `yesterday` bars of 14 December from 09:15, then `today` bars of 15 December from 09:15.
    void loadDays(const std::vector<FixtureBar>& yesterday, const std::vector<FixtureBar>& today) {
        if (auto* list = quotes.BarsAt(1)) list->Bars.clear();
        std::vector<FixtureBar> bars = yesterday;
        bars.insert(bars.end(), today.begin(), today.end());
        loadBars(bars, QDateTime(QDate(2023, 12, 14), QTime(9, 15)), static_cast<int>(yesterday.size()));
    }

    // The bars loaded, the chart's entry bound with the program's per-order target and stop loss
    // on, and the strategy run as after a load: a full recompute, then the newest bar.
    TradeManagerEntry& startDay(const std::vector<FixtureBar>& yesterday, const std::vector<FixtureBar>& today) {
        loadDays(yesterday, today);
        TradeManagerEntry& e = bindEntry();
        robot.OrderProfitOn = true;
        robot.OrderRiskOn = true;
        full();
        newest();
        return e;
    }

    // The strategy as the dispatch calls it.
    void full() { BreakoutTestFixture::full(procedure_, id_); }
    void newest() { BreakoutTestFixture::newest(procedure_); }
    // A new bar opens (its values are those of its first tick) and the strategy sees it.
    void bar(const FixtureBar& b) {
        openBar(b);
        newest();
    }
    // A later tick of the newest bar: its values change, and the strategy runs again.
    void tick(double high, double low, double close) {
        const int n = stock().RecordCount();
        const double date = stock().GetJDate(QString(), n);
        stock().EditValue(window->PriceSeriesName(".high"), date, high);
        stock().EditValue(window->PriceSeriesName(".low"), date, low);
        stock().EditValue(window->PriceSeriesName(".close"), date, close);
        newest();
    }

    OpenFireParams& block() { return p(); }
    int records() { return stock().RecordCount(); }
    const ChartObject* object(int type, const QString& key) { return stock().object(type, key); }
    int objectCount(int type) { return stock().GetObjectCount(type); }
    QString dateText(int record) {
        return ChartOperations::FromJulianDate(stock().GetJDate(window->PriceSeriesName(".close"), record));
    }
    QString picture(const QString& relative) { return temp.path(relative); }

    void expectMark(int type, const QString& key, int record, double value, const QString& text) {
        const ChartObject* o = object(type, key);
        ASSERT_NE(o, nullptr) << key.toStdString();
        EXPECT_EQ(o->record1, record) << key.toStdString();
        EXPECT_DOUBLE_EQ(o->value1, value) << key.toStdString();
        EXPECT_EQ(o->text, text + QStringLiteral("\r\nDate: ") + dateText(record)) << key.toStdString();
        EXPECT_FALSE(o->selectable);
    }
    void expectLine(const QString& key, double price, std::uint32_t colour) {
        const ChartObject* o = object(breakout::kLine, key);
        ASSERT_NE(o, nullptr) << key.toStdString();
        EXPECT_DOUBLE_EQ(o->value1, price) << key.toStdString();
        EXPECT_DOUBLE_EQ(o->value2, price) << key.toStdString();
        EXPECT_EQ(o->color, colour) << key.toStdString();
    }
    void expectText(const QString& key, const QString& text) {
        const ChartObject* o = object(breakout::kStaticText, key);
        ASSERT_NE(o, nullptr) << key.toStdString();
        EXPECT_EQ(o->text, text);
    }
    // Every object of the chart: its kind, key, place and text, to compare runs and ticks.
    std::vector<QString> snapshot() {
        std::vector<QString> all;
        for (const ChartObject* o : stock().objects()) {
            all.push_back(QStringLiteral("%1 %2 %3 %4 %5").arg(o->kind).arg(o->name).arg(o->record1).arg(o->value1).arg(o->text));
        }
        return all;
    }

private:
    BreakoutProcedure procedure_;
    std::int32_t id_;
};

}  // namespace zentor::test
