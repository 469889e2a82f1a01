#pragma once

#include "chart/forms/ChartCycle.h"
#include "chart/forms/ChartDesk.h"
#include "chart/forms/FrmChart.h"
#include "chart/forms/MdlChart.h"
#include "chart/window/ChartTimer.h"
#include "chart/window/ChartWindow.h"
#include "marketdata/MdlServerClock.h"
#include "marketdata/QuoteStore.h"
#include "platform/IniFile.h"
#include "shell/MDIMain.h"
#include "tests/shell/ProgramFixture.h"

#include <QDateTime>
#include <QStringList>
#include <chrono>
#include <memory>

namespace zentor::test {

// A NIFTY chart in the main window over today's minutes from 09:15 to 10:44 (the first one from
// 100 to 104, then quiet between 100.5 and 101.5), after the last three minutes of the trading day
// before when `withPreviousDay`; the clock at 10:45.
struct NiftyChartFixture : ProgramFixture {
    std::unique_ptr<MDIMain> main;
    QStringList boxes;  // the message boxes answered: "title|text"
    double tradeTime = 20261214104500.0;

    explicit NiftyChartFixture(bool withPreviousDay = false) {
        clock->advance(std::chrono::minutes(105));
        program->serverClock().SetServerClock(QStringLiteral("14/12/2026 10:45:00"));
        QuoteStore& quotes = program->quotes();
        quotes.Recreate(1);
        SymbolRecord& nifty = *quotes.SymbolAt(1);
        nifty.ScripName = nifty.TradingSymbol = QStringLiteral("NIFTY");
        nifty.Exchange = QStringLiteral("NSE");
        nifty.SegmentEnabled = true;
        nifty.SegmentCode = 1;
        auto& bars = quotes.BarsAt(1)->Bars;
        bars.assign(1, TickBar{});
        std::int32_t seq = 0;
        for (int m = 27; withPreviousDay && m < 30; ++m)
            bars.push_back(TickBar{++seq, 20261211150000.0 + m * 100, 100, 100.5, 99.5, 100, 10});
        bars.push_back(TickBar{++seq, 20261214091500.0, 101, 104, 100, 101, 10});
        for (int m = 16; m < 105; ++m) {
            const double c = m % 2 ? 101 : 100.8;
            bars.push_back(TickBar{++seq, 20261214090000.0 + (m / 60) * 10000 + (m % 60) * 100, c, 101.5, 100.5, c, 10});
        }

        // Candle charts of one-minute bars, as the trader's "Charts.ini" has them.
        IniFile charts(root.path(QStringLiteral("\\settings\\Charts.ini")));
        charts.write(QStringLiteral("CHART PROPERTIES"), QStringLiteral("ChartType"), QStringLiteral("1"));
        charts.write(QStringLiteral("TOOLBAR PERIOD"), QStringLiteral("ToolBarChartIntravel"), QStringLiteral("1"));

        main = std::make_unique<MDIMain>(*program);
        main->resize(1200, 800);
        main->show();
        main->chartLive().backfill.of(quotes, 1).BackfillDone = true;
        test::answerMessageBoxes(*main, boxes);
        MdlChart::OpenChartWindow(main->chartDesk(), ChartDesk::FormName(), 1, false);
        for (int i = 0; i < 10 && chart() && chart()->Tag != QLatin1String("1"); ++i) cycle();
    }

    FrmChart* form() { return main->chartDesk().ActiveChartForm(); }
    ChartWindow* chart() { return form() ? &form()->chartWindow() : nullptr; }
    bool ready() { return chart() && chart()->Tag == QLatin1String("1") && chart()->StockChart.RecordCount() > 2; }

    // One tick of the active chart's timer.
    void cycle() { main->chartCycle().liveOf(form())->timTimer_Timer(); }

    // A live quote of NIFTY `seconds` after the last one, and the chart's timer on it.
    void quote(double price, int seconds = 20) {
        SymbolRecord& nifty = *program->quotes().SymbolAt(1);
        const QDateTime at =
            QDateTime::fromString(QString::number(tradeTime, 'f', 0), QStringLiteral("yyyyMMddHHmmss")).addSecs(seconds);
        tradeTime = at.toString(QStringLiteral("yyyyMMddHHmmss")).toDouble();
        clock->advance(std::chrono::seconds(seconds));
        nifty.LastPrice = price;
        nifty.LastTradeQty += 1;
        nifty.LastTradeTime = tradeTime;
        cycle();
    }
    double value(const char* suffix, int record) {
        return chart()->StockChart.GetValue(chart()->PriceSeriesName(suffix), record);
    }
};

}  // namespace zentor::test
