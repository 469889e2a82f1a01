// A strategy chosen from the chart's strategy menu, its parameters page applied, and the reload the
// menu asks for: what the trader applied is what the strategy's first run and its newest bars use.
// The whole path runs in the real main window: the chart is loaded from the quote store's minutes,
// its 500 ms timer serves the reload, and live quotes build the newest bars.

#include "chart/forms/ChartCycle.h"
#include "chart/forms/ChartDesk.h"
#include "chart/forms/FrmChart.h"
#include "chart/forms/MdlChart.h"
#include "chart/window/ChartInterval.h"
#include "chart/window/ChartTimer.h"
#include "chart/window/ChartWindow.h"
#include "marketdata/MdlServerClock.h"
#include "marketdata/QuoteStore.h"
#include "platform/Basic.h"
#include "platform/IniFile.h"
#include "program/Program.h"
#include "shell/MDIMain.h"
#include "shell/ShellWindows.h"
#include "strategies/windows/FrmCustomStrategy.h"
#include "tests/shell/NiftyChartFixture.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <chrono>
#include <functional>

using namespace zentor;

namespace {

// The NIFTY chart of the main window, with the strategy menu's pages worked as the trader works them.
struct SwitchFixture : test::NiftyChartFixture {
    using NiftyChartFixture::NiftyChartFixture;
    OpenFireParams& block() { return chart()->openFire; }

    // The trader chooses a strategy item of the chart's menu; `page` works its parameters page.
    void choose(const char* item, const std::function<void(FrmCustomStrategy&)>& page) {
        bool seen = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<FrmCustomStrategy*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            seen = true;
            page(*dialog);
            if (dialog->isVisible()) dialog->reject();
        });
        form()->menu().action(QLatin1String(item))->trigger();
        EXPECT_TRUE(seen) << item;
    }
    static void type(FrmCustomStrategy& d, const char* box, const char* text) {
        auto* edit = d.findChild<QLineEdit*>(QLatin1String(box));
        ASSERT_NE(edit, nullptr) << box;
        edit->selectAll();
        edit->insert(QLatin1String(text));
        Q_EMIT edit->textEdited(edit->text());
    }
    static void pick(FrmCustomStrategy& d, const char* list, int index) {
        auto* combo = d.findChild<QComboBox*>(QLatin1String(list));
        ASSERT_NE(combo, nullptr) << list;
        combo->setCurrentIndex(index);
        Q_EMIT combo->activated(index);
    }
    static void click(FrmCustomStrategy& d, const char* button) {
        auto* b = d.findChild<QPushButton*>(QLatin1String(button));
        ASSERT_NE(b, nullptr) << button;
        b->click();
    }
};

// A strategy's parameters page as a case: the menu item, the "Apply all charts" box, the box a value
// is typed into, the Apply button, the message Apply shows for all charts ("title|text"), the
// chart's member that the value reaches, and a further box the first Apply needs filled (or none).
struct PageCase {
    const char* item;
    const char* box;
    const char* edit;
    const char* apply;
    const char* message;
    std::function<double(ChartWindow&)> value;
    const char* other = nullptr;
};

// H/L and G/R Breakout: the target and stop loss typed in the page, applied to this chart alone,
// are the ones the strategy keeps after its first run, and H/L's levels are worked out from them.
TEST(ChartStrategySwitch, TheBreakoutPageAppliedAtTheSwitchReachesTheFirstRun) {
    const struct {
        const char* item;
        const char* running;
    } cases[] = {{"mnuHLBreakoutStrategy", "H/L Breakout"}, {"mnuGRBreakoutStrategy", "G/R Breakout"}};
    for (const auto& c : cases) {
        SwitchFixture f(true);
        ASSERT_TRUE(f.ready());
        f.choose(c.item, [](FrmCustomStrategy& d) {
            SwitchFixture::type(d, "txtHLtarget", "80");
            SwitchFixture::type(d, "txtHLstoploss", "40");
            SwitchFixture::click(d, "cmdHLapply");
        });
        f.cycle();  // the reload the menu asked for: the strategy's first run
        EXPECT_EQ(f.chart()->signal.ChartStrategy, QLatin1String(c.running));
        EXPECT_DOUBLE_EQ(f.block().sOpenFire_TgtVal, 80) << c.item;
        EXPECT_DOUBLE_EQ(f.block().sOpenFire_SLVal, 40) << c.item;
        if (QLatin1String(c.running) != QLatin1String("H/L Breakout")) continue;

        // The newest bars find today's opening candle, then take its range: the distances are 80 %
        // and 40 % of it.
        for (int i = 0; i < 4 && f.block().sOpenFire_OpenPrice == 0; ++i) f.quote(101, 60);
        ASSERT_GT(f.block().sOpenFire_OpenPrice, 0);
        const double range = f.block().sOpenFire_HighPrice - f.block().sOpenFire_LowPrice;
        ASSERT_GT(range, 0);
        EXPECT_DOUBLE_EQ(f.block().sOpenFire_TgtPrice, basic::roundHalfEven(range / 100 * 80, 2));
        EXPECT_DOUBLE_EQ(f.block().sOpenFire_SLPrice, basic::roundHalfEven(range / 100 * 40, 2));
    }
}

// Open Fire with "Custom Price": the price typed in the page survives the first run, the band is
// laid round it and a close above the band is a BUY.
TEST(ChartStrategySwitch, OpenFireKeepsTheCustomPriceOfThePageAndTradesOnIt) {
    SwitchFixture f;
    ASSERT_TRUE(f.ready());
    f.choose("mnuOpeFireStrategy", [](FrmCustomStrategy& d) {
        SwitchFixture::pick(d, "ComOpenTypeAct", 4);
        SwitchFixture::type(d, "txtOpenPrice", "101.5");
        SwitchFixture::type(d, "txtEntryPrice", "0.5");
        SwitchFixture::type(d, "txtTgtPrice", "5");
        SwitchFixture::type(d, "txtSLPrice", "5");
        SwitchFixture::click(d, "CmdApplyOpenFire");
    });
    EXPECT_TRUE(f.boxes.contains(QStringLiteral("Custom Strategy...|Strategy apply successfully."))) << f.boxes.join(';').toStdString();
    f.cycle();
    EXPECT_EQ(f.block().sOpenFire_OpenType, 4);
    EXPECT_DOUBLE_EQ(f.block().sOpenFire_OpenPrice, 101.5);

    f.quote(101.2, 60);
    EXPECT_DOUBLE_EQ(f.block().sOpenFire_HighPrice, 102);
    EXPECT_DOUBLE_EQ(f.block().sOpenFire_LowPrice, 101);
    EXPECT_TRUE(f.chart()->signal.CurrentSignal.isEmpty());
    f.quote(102.4);
    EXPECT_EQ(f.chart()->signal.CurrentSignal, QLatin1String("BUY"));
    EXPECT_DOUBLE_EQ(f.block().sOpenFire_OpenPrice, 101.5);
}

// PHL Breakout and DHL Reverse read their section of "Strategy.ini" at every reload: their pages
// store every Apply there ("Apply all charts" ticked and locked), so the value reaches the run.
TEST(ChartStrategySwitch, PagesOfStrategiesThatReadTheirSectionAtEveryReloadStoreForAllCharts) {
    const PageCase cases[] = {
        {"mnuPHLBreakoutStrategy", "ChkHLApplyAllcharts", "txtHLtarget", "cmdHLapply",
         "PHL Breakout...|Entry point save successfully.",
         [](ChartWindow& w) { return double(w.openFire.sOpenFire_ThresholdPoint); }},
        {"mnuDHLReverseStrategy", "chkDHLRApplyAll", "txtDHLRReverse", "cmdDHLRapply",
         "...DHL Reverse|Configured successfully.", [](ChartWindow& w) { return w.dhlReverse.DHLRReverse; }},
    };
    for (const auto& c : cases) {
        SwitchFixture f;
        ASSERT_TRUE(f.ready());
        f.choose(c.item, [&](FrmCustomStrategy& d) {
            auto* box = d.findChild<QCheckBox*>(QLatin1String(c.box));
            ASSERT_NE(box, nullptr);
            EXPECT_TRUE(box->isChecked()) << c.item;
            EXPECT_FALSE(box->isEnabled()) << c.item;
            SwitchFixture::type(d, c.edit, "14");
            SwitchFixture::click(d, c.apply);
        });
        EXPECT_TRUE(f.boxes.contains(QLatin1String(c.message))) << f.boxes.join(';').toStdString();
        f.cycle();  // the reload: the strategy reads its section
        EXPECT_DOUBLE_EQ(c.value(*f.chart()), 14) << c.item;
    }
}

// ORG Candle, H/L and G/R Breakout: once "Apply all charts" has stored a value, the page opens with
// the box ticked and that value; a later Apply for this chart alone (box cleared) is the value the
// reload runs, and the page then opens showing that scope and value.
TEST(ChartStrategySwitch, TheValueAppliedForOneChartAfterApplyAllChartsIsTheOneThatRuns) {
    const PageCase cases[] = {
        {"mnuORGCandleStrategy", "ChkOGRApplyAll", "txtORGEntryPoint", "cmdORGApply",
         "ORG Candle...|Entry & Exit save successfully.", [](ChartWindow& w) { return w.ohol.sOHOL_EntryVal; },
         nullptr},
        {"mnuHLBreakoutStrategy", "ChkHLApplyAllcharts", "txtHLtarget", "cmdHLapply",
         "H/L Breakout...|Target & Stoploss save successfully.",
         [](ChartWindow& w) { return w.openFire.sOpenFire_TgtVal; }, "txtHLstoploss"},
        {"mnuGRBreakoutStrategy", "ChkHLApplyAllcharts", "txtHLtarget", "cmdHLapply",
         "G/R Breakout...|Target & Stoploss save successfully.",
         [](ChartWindow& w) { return w.openFire.sOpenFire_TgtVal; }, "txtHLstoploss"},
    };
    for (const auto& c : cases) {
        SwitchFixture f;
        ASSERT_TRUE(f.ready());
        f.choose(c.item, [&](FrmCustomStrategy& d) {
            SwitchFixture::type(d, c.edit, "7");
            if (c.other) SwitchFixture::type(d, c.other, "40");
            auto* box = d.findChild<QCheckBox*>(QLatin1String(c.box));
            ASSERT_NE(box, nullptr);
            if (!box->isChecked()) box->click();
            SwitchFixture::click(d, c.apply);
        });
        EXPECT_TRUE(f.boxes.contains(QLatin1String(c.message))) << c.item << f.boxes.join(';').toStdString();
        f.cycle();
        ASSERT_DOUBLE_EQ(c.value(*f.chart()), 7) << c.item;

        f.boxes.clear();
        f.choose(c.item, [&](FrmCustomStrategy& d) {
            auto* box = d.findChild<QCheckBox*>(QLatin1String(c.box));
            EXPECT_TRUE(box->isChecked()) << c.item << ": the values of all charts are in force";
            EXPECT_EQ(d.findChild<QLineEdit*>(QLatin1String(c.edit))->text(), QStringLiteral("7")) << c.item;
            SwitchFixture::type(d, c.edit, "12");
            if (box->isChecked()) box->click();  // this chart alone
            SwitchFixture::click(d, c.apply);
            EXPECT_FALSE(d.isVisible()) << c.item;
        });
        EXPECT_TRUE(f.boxes.isEmpty()) << c.item << f.boxes.join(';').toStdString();
        f.cycle();  // the reload: the strategy's first run
        EXPECT_DOUBLE_EQ(c.value(*f.chart()), 12) << c.item;
        f.quote(101, 60);
        EXPECT_DOUBLE_EQ(c.value(*f.chart()), 12) << c.item << ": the newest bars";

        f.choose(c.item, [&](FrmCustomStrategy& d) {
            EXPECT_FALSE(d.findChild<QCheckBox*>(QLatin1String(c.box))->isChecked()) << c.item;
            EXPECT_EQ(d.findChild<QLineEdit*>(QLatin1String(c.edit))->text(), QStringLiteral("12")) << c.item;
            d.reject();
        });
        f.cycle();
        EXPECT_DOUBLE_EQ(c.value(*f.chart()), 12) << c.item << ": after the page was cancelled";
    }
}

// Supertrend + with its moving-average filter, then SMA + on the same chart: SMA + runs its own
// stored periods (50 and 200), not the filter's window.
TEST(ChartStrategySwitch, SmaPlusAfterSupertrendRunsItsOwnStoredPeriods) {
    SwitchFixture f;
    ASSERT_TRUE(f.ready());
    IniFile strategies(f.root.path(QStringLiteral("\\settings\\Strategy.ini")));
    strategies.write(QStringLiteral("Supertrend +"), QStringLiteral("MA"), QStringLiteral("1"));
    strategies.write(QStringLiteral("Supertrend +"), QStringLiteral("MAPeriods"), QStringLiteral("30"));
    strategies.write(QStringLiteral("SMA +"), QStringLiteral("Periods"), QStringLiteral("50"));
    strategies.write(QStringLiteral("SMA +"), QStringLiteral("Periods2"), QStringLiteral("200"));

    f.choose("mnuSupertrendStrategy", [](FrmCustomStrategy& d) { d.reject(); });
    f.cycle();
    ASSERT_EQ(f.chart()->indicators.SuperTrendMAPeriod, 30);
    f.quote(101, 60);

    f.choose("mnuSMAStrategy", [](FrmCustomStrategy& d) { d.reject(); });
    f.cycle();
    ASSERT_EQ(f.chart()->signal.ChartStrategy, QLatin1String("SMA +"));
    EXPECT_EQ(f.chart()->indicators.smaPeriod, 50);
    EXPECT_EQ(f.chart()->indicators.smaPeriod2, 200);
    EXPECT_TRUE(f.chart()->StockChart.HasSeries(QStringLiteral("SMA 50")));
    EXPECT_TRUE(f.chart()->StockChart.HasSeries(QStringLiteral("SMA2 200")));
}

// ADX +: a period stored with "Apply all charts" on one chart reaches another chart that switches to
// ADX + and keeps the page as it opened (cancelled).
TEST(ChartStrategySwitch, TheAdxPeriodStoredForAllChartsReachesAnotherChart) {
    SwitchFixture f;
    ASSERT_TRUE(f.ready());
    f.choose("mnuADXStrategy", [](FrmCustomStrategy& d) {
        SwitchFixture::type(d, "txtSuperTrendPeriod", "14");
        d.findChild<QCheckBox*>(QStringLiteral("ChkApplyAllSupertrend"))->click();
        SwitchFixture::click(d, "CmdApplySuperTrend");
    });
    EXPECT_TRUE(f.boxes.contains(QStringLiteral("ADX +...|ADX period save successfully.")))
        << f.boxes.join(';').toStdString();
    f.cycle();
    ASSERT_EQ(f.chart()->indicators.adxPeriod, 14);

    ChartWindow* first = f.chart();
    MdlChart::OpenChartWindow(f.main->chartDesk(), ChartDesk::FormName(), 1, false);
    ASSERT_NE(f.chart(), first);
    for (int i = 0; i < 10 && f.chart()->Tag != QLatin1String("1"); ++i) f.cycle();
    ASSERT_TRUE(f.ready());
    f.choose("mnuADXStrategy", [](FrmCustomStrategy& d) {
        EXPECT_EQ(d.findChild<QLineEdit*>(QStringLiteral("txtSuperTrendPeriod"))->text(), QStringLiteral("14"));
        SwitchFixture::click(d, "cmdCancelSuperTrend");
    });
    f.cycle();
    EXPECT_EQ(f.chart()->indicators.adxPeriod, 14) << f.chart()->signal.ChartStrategy.toStdString() << " "
                                                    << f.chart()->StockChart.RecordCount() << " "
                                                    << f.chart()->requests.ReqChartReLoading;
}

// A 5-minute chart zoomed in on the chart toolbar, then switched to Super Trend +: the rebuild shows
// bars, not only the last-price line until "All".
TEST(ChartStrategySwitch, AZoomedInChartRebuiltForAStrategyStillShowsItsBars) {
    SwitchFixture f;
    ASSERT_TRUE(f.ready());
    if (ShellWindow* toolbar = f.main->windows().Reference(QStringLiteral("FrmToolbarChart"))) toolbar->Show();
    MdlChart::RequestChartInterval(f.chart(), 5, QStringLiteral("5 Minutes"));
    f.cycle();
    ZentorChartX& c = f.chart()->StockChart;
    ASSERT_EQ(c.BarInterval(), 5);
    const int records = c.RecordCount();
    ASSERT_GT(records, 10);
    QAction* zoomIn = f.main->findChild<QAction*>(QStringLiteral("ZoomIn"));
    ASSERT_NE(zoomIn, nullptr);
    for (int i = 0; i < 3; ++i) zoomIn->trigger();
    ASSERT_LE(c.FirstVisibleRecord(), records);

    f.choose("mnuSupertrendStrategy", [](FrmCustomStrategy& d) { SwitchFixture::click(d, "CmdApplySuperTrend"); });
    f.cycle();
    ASSERT_EQ(f.chart()->signal.ChartStrategyID, 12);
    EXPECT_EQ(c.RecordCount(), records);
    EXPECT_LT(c.FirstVisibleRecord(), c.RecordCount()) << "bars in view";
    EXPECT_EQ(c.LastVisibleRecord(), c.RecordCount());
}

}  // namespace
