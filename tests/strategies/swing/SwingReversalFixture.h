#pragma once

// Swing Reversal charts as the dispatch runs them: a one-minute chart of symbol 1 "NIFTYCE" (the
// fixture's own window) and, for the option pairing, a second chart window of symbol 2 "NIFTYPE"
// over the same quote store and the same trade-manager table. Each chart runs the strategy as
// the dispatch does: a full run after the load, then newest-bar runs as ticks move the newest bar
// or open a new one. The two charts meet only in their trade-manager entries.

#include "strategies/swing/SwingReversal.h"
#include "tests/strategies/StrategyFixture.h"
#include "trademanager/TradeManagerEntry.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <memory>

namespace zentor::test {

class SwingReversalFixture : public StrategyFixture {
public:
    // One chart window with its live half.
    struct SwrLeg {
        ChartWindow* window;
        ChartLiveWindow* live;
        std::int32_t symbolNo;
    };

    SwingReversalFixture() {
        legA = {window.get(), &live, 1};
        secondWindow = std::make_unique<ChartWindow>(ChartWindowServices{
            temp.root(), clock, serverClock, quotes, tradeManager, settings, eventLog, errorLogs, period});
        secondLive = std::make_unique<ChartLiveWindow>(*secondWindow, services);
        legB = {secondWindow.get(), secondLive.get(), 2};
    }

    void writeSwrIni(const QByteArray& content) {
        TempRoot::writeAll(temp.path(QStringLiteral("\\settings\\Strategy.ini")), content);
    }
    QString swrErrorLog() {
        return QString::fromLatin1(TempRoot::readAll(temp.path(QStringLiteral("\\Logs\\Error.txt"))));
    }

    // `count` flat one-minute bars at `price` from 09:15, loaded into the leg's chart.
    void loadSwrLeg(SwrLeg& leg, const QString& name, double price, int count = 3) {
        symbol(leg.symbolNo, name, QStringLiteral("NFO"), QStringLiteral("OPTIDX"));
        for (int i = 0; i < count; ++i) {
            const QDateTime t(QDate(2023, 12, 15), QTime(9, 15).addSecs(60 * i));
            candle(leg.symbolNo, barTime(t), price, price, price, price, 10);
        }
        ChartWindow& w = *leg.window;
        period.ChartInterval = 1;
        period.ChartPeriod = 5;
        w.look.ChartType = ChartTypes::Normal;
        w.requests.ChartReqInterval = 1;
        w.requests.ChartPrvInterval = 1;
        w.StockChart.Tag = QString::number(leg.symbolNo);
        w.LoadData(leg.symbolNo);
        w.LoadChart(name);
        w.Tag = QString::number(leg.symbolNo);
        w.scrip.CompCode = leg.symbolNo;
        w.scrip.ScripID = leg.symbolNo;
        w.signal.ChartStrategyID = StrategyIds::SwingReversal;
        quotes.SymbolAt(leg.symbolNo)->LastPrice = price;
    }

    // Entry `id` of the table for the leg's scrip, bound to its chart.
    TradeManagerEntry& bindSwrEntry(SwrLeg& leg, std::int32_t id, bool robot = false) {
        if (tradeManager.upperBound() < id) tradeManager.TradeManagerEntries.resize(static_cast<std::size_t>(id) + 1);
        TradeManagerEntry& e = tradeManager.at(id);
        e.ScripID = leg.symbolNo;
        e.TradingSymbol = leg.window->scrip.COMP;
        e.Exchange = QStringLiteral("NFO");
        e.InstName = QStringLiteral("OPTIDX");
        e.InUse = true;
        e.RobotTradeOn = robot;
        e.Quantity = 50;
        leg.window->scrip.TradeManagerID = id;
        return e;
    }

    StrategyChart swrChart(SwrLeg& leg) { return StrategyChart(*leg.live, strategies); }
    void swrFull(SwrLeg& leg) {
        StrategyChart c = swrChart(leg);
        SwingReversalStrategy(c, false, false);
    }
    void swrNewest(SwrLeg& leg) {
        StrategyChart c = swrChart(leg);
        SwingReversalStrategy(c, true, false);
    }
    // A tick moves the newest bar's close (its high and low follow), then the strategy runs.
    void swrTick(SwrLeg& leg, double price) {
        ZentorChartX& s = leg.window->StockChart;
        const int n = s.RecordCount();
        const double date = s.GetJDate(QString(), n);
        s.EditValue(leg.window->PriceSeriesName(".close"), date, price);
        if (price > s.GetValue(leg.window->PriceSeriesName(".high"), n))
            s.EditValue(leg.window->PriceSeriesName(".high"), date, price);
        if (price < s.GetValue(leg.window->PriceSeriesName(".low"), n))
            s.EditValue(leg.window->PriceSeriesName(".low"), date, price);
        quotes.SymbolAt(leg.symbolNo)->LastPrice = price;
        swrNewest(leg);
    }
    // A new bar opens at `open` and its first tick is `price`, then the strategy runs.
    void swrBar(SwrLeg& leg, double open, double price) {
        ZentorChartX& s = leg.window->StockChart;
        const double date = s.GetJDate(QString(), s.RecordCount()) + 1.0 / 1440;
        const std::pair<const char*, double> fields[] = {{".open", open},
                                                         {".high", std::max(open, price)},
                                                         {".low", std::min(open, price)},
                                                         {".close", price},
                                                         {".volume", 1}};
        for (const auto& [suffix, value] : fields) s.AppendValue(leg.window->PriceSeriesName(suffix), date, value);
        quotes.SymbolAt(leg.symbolNo)->LastPrice = price;
        swrNewest(leg);
    }

    SwingReversalParams& swr(SwrLeg& leg) { return leg.window->swingReversal; }
    ChartSignalState& swrSignal(SwrLeg& leg) { return leg.window->signal; }
    const ChartObject* swrObject(SwrLeg& leg, int type, const QString& key) {
        return leg.window->StockChart.object(type, key);
    }
    QString swrDate(SwrLeg& leg, int record) {
        return ChartOperations::FromJulianDate(
            leg.window->StockChart.GetJDate(leg.window->PriceSeriesName(".close"), record));
    }
    int swrRecords(SwrLeg& leg) { return leg.window->StockChart.RecordCount(); }

    // The band line and its label under `key` at `price`, or neither when `price` is 0.
    void expectSwrBand(SwrLeg& leg, const char* key, double price, std::uint32_t colour) {
        const QString k = QLatin1String(key);
        const ChartObject* line = swrObject(leg, 604, k);
        const ChartObject* label = swrObject(leg, 510, k);
        if (price == 0) {
            EXPECT_EQ(line, nullptr) << key;
            EXPECT_EQ(label, nullptr) << key;
            return;
        }
        ASSERT_NE(line, nullptr) << key;
        ASSERT_NE(label, nullptr) << key;
        EXPECT_DOUBLE_EQ(line->value1, price) << key;
        EXPECT_DOUBLE_EQ(line->value2, price) << key;
        EXPECT_EQ(line->record2, swrRecords(leg) + 100) << key;
        EXPECT_EQ(line->color, colour) << key;
        EXPECT_FALSE(line->selectable) << key;
        EXPECT_EQ(label->text, QString::number(price)) << key;
        EXPECT_EQ(label->color, colour) << key;
        EXPECT_EQ(label->record1, leg.window->swingReversal.sSwR_EntryCandle) << key;
    }
    // A signal mark under `key`: record, price and text.
    void expectSwrMark(SwrLeg& leg, const QString& key, int record, double price, const QString& text) {
        const ChartObject* o = swrObject(leg, 505, key);
        ASSERT_NE(o, nullptr) << key.toStdString();
        EXPECT_EQ(o->record1, record) << key.toStdString();
        EXPECT_DOUBLE_EQ(o->value1, price) << key.toStdString();
        EXPECT_EQ(o->text, text + QStringLiteral("\r\nDate: ") + swrDate(leg, record)) << key.toStdString();
        EXPECT_FALSE(o->selectable) << key.toStdString();
    }
    void expectSwrSignal(SwrLeg& leg, const char* trend, const char* current, int record) {
        EXPECT_EQ(swrSignal(leg).StockTrend, QLatin1String(trend));
        EXPECT_EQ(swrSignal(leg).CurrentSignal, QLatin1String(current));
        EXPECT_EQ(swrSignal(leg).CurrentSignalRecord, record);
    }

    std::unique_ptr<ChartWindow> secondWindow;
    std::unique_ptr<ChartLiveWindow> secondLive;
    SwrLeg legA{};
    SwrLeg legB{};
};

}  // namespace zentor::test
