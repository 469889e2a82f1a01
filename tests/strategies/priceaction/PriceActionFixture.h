#pragma once

// A chart of symbol 1 "ACME" in bars of a chosen interval, the price-action strategies run as the
// dispatch runs them (through the catalog: a full run after the load, a newest-bar run after every
// applied quote), and tick scripts: edits of the newest bar, each with the last trade time the
// chart copies from the quote.

#include "chart/window/StrategyDispatch.h"
#include "marketdata/QuoteStore.h"
#include "platform/Basic.h"
#include "platform/DateTime.h"
#include "strategies/StrategyCatalog.h"
#include "tests/strategies/StrategyFixture.h"
#include "trademanager/TradeManagerEntry.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <vector>

namespace zentor::test {

// One quote of a tick script: the newest bar's high, low and close after it, and its trade time
// as hh:mm:ss of the newest bar's day.
struct PaTick {
    double high, low, close;
    const char* time;
};

class PriceActionFixture : public StrategyFixture, public ::testing::Test {
protected:
    PriceActionFixture() { RegisterStrategies(registry, strategies); }

    // `bars` bars of `minutes` minutes on 15 December 2023 (the server's day) from `start`, after
    // `yesterday` bars of the 14th from 09:15; one candle at each bar's start.
    void loadIntervalBars(const std::vector<FixtureBar>& bars, int minutes, QTime start = QTime(9, 15),
                          const std::vector<FixtureBar>& yesterday = {}) {
        symbol(1, QStringLiteral("ACME"));
        if (auto* list = quotes.BarsAt(1)) list->Bars.clear();
        const auto add = [&](const std::vector<FixtureBar>& list, const QDateTime& first) {
            QDateTime t = first;
            for (const FixtureBar& b : list) {
                candle(1, barTime(t), b.open, b.high, b.low, b.close, 10);
                t = t.addSecs(60 * minutes);
            }
        };
        add(yesterday, QDateTime(QDate(2023, 12, 14), QTime(9, 15)));
        add(bars, QDateTime(QDate(2023, 12, 15), start));
        loadChart(minutes);
    }

    // The strategy `id` as the dispatch runs it.
    void run(std::int32_t id, bool lastRecordOnly, bool asSignalSource = false) {
        std::int16_t flag = lastRecordOnly ? -1 : 0;
        (*registry.Find(id))(live, flag, asSignalSource);
    }
    void full(std::int32_t id) { run(id, false); }
    void newest(std::int32_t id) { run(id, true); }

    // A new bar `minutes` after the newest one, with the values of its first quote.
    void openIntervalBar(const FixtureBar& b, int minutes) {
        const double date = stock().GetJDate(QString(), stock().RecordCount()) + minutes / 1440.0;
        const std::pair<const char*, double> fields[] = {
            {".open", b.open}, {".high", b.high}, {".low", b.low}, {".close", b.close}, {".volume", 1}};
        for (const auto& [suffix, value] : fields) stock().AppendValue(window->PriceSeriesName(suffix), date, value);
    }

    // One quote: the newest bar takes the values, the chart copies the trade time, the strategy runs.
    void tick(std::int32_t id, const PaTick& t) {
        const int n = stock().RecordCount();
        const double date = stock().GetJDate(QString(), n);
        stock().EditValue(window->PriceSeriesName(".high"), date, t.high);
        stock().EditValue(window->PriceSeriesName(".low"), date, t.low);
        stock().EditValue(window->PriceSeriesName(".close"), date, t.close);
        live.ticks.LastAppliedTradeTime = stampOn(date, t.time);
        newest(id);
    }
    void script(std::int32_t id, const std::vector<PaTick>& ticks) {
        for (const PaTick& t : ticks) tick(id, t);
    }

    // yyyymmddhhmmss of the time "hh:mm:ss" on the day of a chart date.
    static double stampOn(double chartDate, const char* time) {
        const QDate day = dt::toQDateTime(chartDate).date();
        return barTime(QDateTime(day, QTime::fromString(QLatin1String(time), QStringLiteral("hh:mm:ss"))));
    }

    ZentorChartX& stock() { return window->StockChart; }
    ChartSignalState& signal() { return window->signal; }
    int records() { return stock().RecordCount(); }
    const ChartObject* object(int type, const QString& key) { return stock().object(type, key); }
    int marks() { return stock().GetObjectCount(505); }
    // The picture mark showing `text`; null when there is none.
    const ChartObject* markShowing(const QString& text) {
        for (const ChartObject* o : stock().objects())
            if (o->kind == 505 && o->text == text) return o;
        return nullptr;
    }
    QString barClock(int record) {
        return dt::formatTime(stock().GetJDate(window->PriceSeriesName(".close"), record));
    }
    QString dateText(int record) {
        return ChartOperations::FromJulianDate(stock().GetJDate(window->PriceSeriesName(".close"), record));
    }
    QString markText(const char* word, double price, int record) {
        return QLatin1String(word) + QStringLiteral("ACME @ ") + basic::numberToText(price) +
               QStringLiteral("\r\nDate: ") + dateText(record);
    }
    // Every object of the chart, to compare runs and ticks.
    std::vector<QString> snapshot() {
        std::vector<QString> all;
        for (const ChartObject* o : stock().objects())
            all.push_back(QStringLiteral("%1 %2 %3 %4 %5").arg(o->kind).arg(o->name).arg(o->record1).arg(o->value1).arg(o->text));
        return all;
    }

    StrategyRegistry registry;
};

}  // namespace zentor::test
