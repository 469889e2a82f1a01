// The Developer menu's chart commands through the real main window: the hand-made tick (and its
// refusal while robots or live trading could act on it), the dips report and the trend-line tool on
// the active chart.

#include "chart/forms/ChartCycle.h"
#include "chart/forms/ChartDesk.h"
#include "chart/forms/FrmChart.h"
#include "chart/window/ChartWindow.h"
#include "marketdata/MdlStockDataPoints.h"
#include "marketdata/MdlStockDips.h"
#include "marketdata/QuoteStore.h"
#include "program/Program.h"
#include "shell/DeveloperCommands.h"
#include "shell/MDIMain.h"
#include "shell/MainMenu.h"
#include "shell/frmMsgBox.h"
#include "strategies/framework/StrategyChart.h"
#include "tests/shell/ProgramFixture.h"
#include "trademanager/TradeManagerEntry.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QTimer>

#include <chrono>
#include <cmath>
#include <functional>

using namespace zentor;

namespace {

// Brings up the real main window over a two-slot quote store with one open chart on record 1, and
// stands in for the user at the input boxes. A test queues `answers`, triggers a menu item and
// then reads `asked`, the store and the chart. When no chart form opens, the constructor stops
// early and `form` stays null, so a test must assert `form` before anything else: by then the
// chart is not filled and the answering timer is not running.
struct DeveloperFixture : test::ProgramFixture {
    std::unique_ptr<MDIMain> main;
    FrmChart* form = nullptr;
    // The input boxes shown (label, title, proposed text) and the answers to give them in turn;
    // nothing: cancel.
    QStringList asked;
    std::vector<std::optional<QString>> answers;
    // Runs while an input box is open, before it is answered.
    std::function<void()> whileAsked;

    DeveloperFixture() {
        QuoteStore& quotes = program->quotes();
        // Two slots make index 1 valid; the tests work on record 1 and leave slot 0 alone.
        quotes.Recreate(2);
        SymbolRecord& nifty = *quotes.SymbolAt(1);
        nifty.ScripName = QStringLiteral("NIFTY");
        // The starting price and quantity are what the tests compare against: 104.8 is the text
        // the price box proposes, and 104.8 with 7 must still stand after a refusal.
        nifty.LastPrice = 104.8;
        nifty.LastTradeQty = 7;
        quotes.DataPointsFor(1)->ScripName = QStringLiteral("NIFTY");
        auto& bars = quotes.BarsAt(1)->Bars;
        // Slot 0 stays an empty placeholder, so that a bar's index equals its number, from 1 to
        // 40.
        bars.resize(1);
        for (int i = 1; i <= 40; ++i) {
            // One sine wave takes about 25 bars, so the 40 bars rise, fall and rise again between
            // about 92 and 108; the wave test needs such turns to get at least one leg.
            const double mid = 100 + 8 * std::sin(i / 4.0);
            // Adding i * 100 moves the yyyyMMddHHmmss stamp by whole minutes: bar 1 is 09:16:00
            // and bar 40 is 09:55:00. This holds only up to bar 44, as bar 45 would give minute
            // 60.
            bars.push_back(TickBar{i, 20261214091500.0 + i * 100, mid - 1, mid + 1.5, mid - 1.5, mid + (i % 2 ? 1 : -0.5), 10});
        }

        main = std::make_unique<MDIMain>(*program);
        main->resize(1200, 800);
        main->show();
        main->menu().action("mnuChart")->trigger();
        form = main->chartDesk().ActiveChartForm();
        if (!form) return;
        ChartWindow& w = form->chartWindow();
        w.scrip.COMP = QStringLiteral("NIFTY");
        ZentorChartX& c = w.StockChart;
        c.Symbol = QStringLiteral("NIFTY");
        // The tag carries the scrip number as text and ties the chart to record 1 of the store;
        // with an empty tag or "0" the commands do nothing.
        c.Tag = QStringLiteral("1");
        const int panel = c.PanelCount() > 0 ? 0 : c.AddChartPanel();
        for (const char* s : {"NIFTY.open", "NIFTY.high", "NIFTY.low", "NIFTY.close"})
            c.AddSeries(QLatin1String(s), ChartSeriesType::Candle, panel);
        // Starts at 1 to skip the placeholder bar. A day is 1.0 in the chart's dates, so i /
        // 1440.0 adds i minutes to 09:15 and gives the same minute as the bar's own stamp.
        for (std::size_t i = 1; i < bars.size(); ++i) {
            const double date = ZentorChartX::JDateFromParts(2026, 12, 14, 9, 15, 0) + i / 1440.0;
            c.AppendValue(QStringLiteral("NIFTY.open"), date, bars[i].Open);
            c.AppendValue(QStringLiteral("NIFTY.high"), date, bars[i].High);
            c.AppendValue(QStringLiteral("NIFTY.low"), date, bars[i].Low);
            c.AppendValue(QStringLiteral("NIFTY.close"), date, bars[i].Close);
        }
        main->chartCycle().liveOf(form);
        QCoreApplication::processEvents();

        auto* timer = new QTimer(main.get());
        // Triggering a menu item does not return until its input box is closed, so the test cannot
        // answer the box itself. This timer fires inside the box's own event loop, every 10 ms,
        // and answers whichever box is visible at that moment.
        QObject::connect(timer, &QTimer::timeout, [this] {
            auto* box = main->findChild<QInputDialog*>(QStringLiteral("InputBox"));
            if (!box || !box->isVisible()) return;
            // Recorded before the answer is set, so the last part is the text the program
            // proposed, for example "LTP Price: |NIFTY|104.8".
            asked << box->labelText() + u'|' + box->windowTitle() + u'|' + box->textValue();
            if (whileAsked) whileAsked();
            // Stays empty when the queue has run out, so an unexpected box is cancelled instead of
            // hanging the test.
            std::optional<QString> answer;
            if (!answers.empty()) {
                answer = answers.front();
                answers.erase(answers.begin());
            }
            // An empty string is still an answer and is accepted as typed; only a missing value
            // presses cancel.
            if (answer) {
                box->setTextValue(*answer);
                box->accept();
            } else {
                box->reject();
            }
        });
        timer->start(10);
    }
    // Without a member number this looks up a single menu item, otherwise one element of a menu
    // array. A number outside the array gives null.
    QAction* item(const char* name, int member = -1) const {
        return member < 0 ? main->menu().action(QLatin1String(name))
                          : main->menu().members(QLatin1String(name)).value(member);
    }
    SymbolRecord& nifty() { return *program->quotes().SymbolAt(1); }
    // The texts of the message box shown last.
    QString messageText() {
        QStringList texts;
        if (main->msgBox().window() == nullptr) return {};
        // Joins the text of all labels, so a test can search for the message without knowing which
        // label holds it.
        for (QLabel* l : main->msgBox().window()->findChildren<QLabel*>()) texts << l->text();
        return texts.join(u' ');
    }
    ZentorChartX& chart() { return form->chartWindow().StockChart; }
};

}  // namespace

TEST(DeveloperMenu, TheChartCommandsAreOfferedWithTheirCaptions) {
    DeveloperFixture f;
    ASSERT_NE(f.form, nullptr);
    ASSERT_NE(f.item("mnuDevAppentTick"), nullptr);
    EXPECT_EQ(f.item("mnuDevAppentTick")->text(), QStringLiteral("&Appent Tick"));
    EXPECT_TRUE(f.item("mnuDevAppentTick")->isEnabled());
    EXPECT_TRUE(f.item("mnuDevGetDataPoint")->isEnabled());
    for (int i = 0; i <= 6; ++i) {
        ASSERT_NE(f.item("mnuDevDrawBand", i), nullptr) << i;
        EXPECT_TRUE(f.item("mnuDevDrawBand", i)->isEnabled()) << i;
    }
}

TEST(DeveloperMenu, AppentTickPutsTheTypedPriceIntoTheQuoteStore) {
    DeveloperFixture f;
    ASSERT_NE(f.form, nullptr);
    f.answers = {QStringLiteral("105.5")};
    f.item("mnuDevAppentTick")->trigger();
    // Stops the test here when no box came up, since the next line reads the first entry.
    ASSERT_EQ(f.asked.size(), 1);
    EXPECT_EQ(f.asked[0], QStringLiteral("LTP Price: |NIFTY|104.8"));
    EXPECT_EQ(f.nifty().LastPrice, 105.5);
    // The accepted tick adds one to the last quantity, 7 to 8, and the next accepted one makes it
    // 9.
    EXPECT_EQ(f.nifty().LastTradeQty, 8);
    EXPECT_EQ(f.nifty().LastTradeTime, f.clock->now().toString(QStringLiteral("yyyyMMddHHmmss")).toDouble());
    // Dividing by 1e6 moves the six time digits behind the decimal point, so the floor leaves the
    // date alone.
    EXPECT_EQ(std::floor(f.nifty().LastTradeTime / 1e6), 20261214.0);

    // A leading number is taken; nothing, a negative, 0 or a cancel change nothing.
    f.clock->advance(std::chrono::seconds(61));
    f.answers = {QStringLiteral("101abc")};
    f.item("mnuDevAppentTick")->trigger();
    EXPECT_EQ(f.nifty().LastPrice, 101);
    EXPECT_EQ(f.nifty().LastTradeQty, 9);
    // The clock has moved on 61 seconds since the first tick, so a stamp left over from that tick
    // would fail here.
    EXPECT_EQ(f.nifty().LastTradeTime, f.clock->now().toString(QStringLiteral("yyyyMMddHHmmss")).toDouble());
    f.answers = {QStringLiteral("0"), QStringLiteral("-3"), QString(), std::nullopt};
    for (int i = 0; i < 4; ++i) f.item("mnuDevAppentTick")->trigger();
    // One box for each of the two accepted ticks and four for these answers: the values are turned
    // down after the box, not before it.
    EXPECT_EQ(f.asked.size(), 6);
    EXPECT_EQ(f.nifty().LastPrice, 101);
    EXPECT_EQ(f.nifty().LastTradeQty, 9);
}

TEST(DeveloperMenu, AppentTickIsRefusedWhileARobotTradesOrTradingIsLive) {
    struct Case {
        const char* what;
        std::function<void(TradeManagerState&)> arrange;
    };
    const Case cases[] = {
        {"a robot trades an entry",
         [](TradeManagerState& s) {
             // Entry 1 is the one put to use, so the list needs two elements.
             s.TradeManagerEntries.resize(2);
             s.TradeManagerEntries[1].InUse = true;
             s.TradeManagerEntries[1].RobotTradeOn = true;
         }},
        {"the live trading service runs",
         [](TradeManagerState& s) {
             s.TradeServiceOn = true;
             s.TradingState = TradingStates::Live;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new fixture for each case keeps one case's trading state and message box out of the
        // next.
        DeveloperFixture f;
        ASSERT_NE(f.form, nullptr);
        c.arrange(f.program->tradeManager());
        f.answers = {QStringLiteral("105.5")};
        f.item("mnuDevAppentTick")->trigger();
        EXPECT_TRUE(f.asked.isEmpty()) << "refused before the input box";
        EXPECT_EQ(f.nifty().LastPrice, 104.8);
        EXPECT_EQ(f.nifty().LastTradeQty, 7);
        ASSERT_NE(f.main->msgBox().window(), nullptr);
        EXPECT_TRUE(f.messageText().contains(QStringLiteral("No tick can be appended while a robot is trading")))
            << f.messageText().toStdString();
    }

    // A paper trading service with no robot running lets the tick in.
    DeveloperFixture f;
    f.program->tradeManager().TradeServiceOn = false;
    f.program->tradeManager().TradingState = TradingStates::Paper;
    f.answers = {QStringLiteral("99.95")};
    f.item("mnuDevAppentTick")->trigger();
    EXPECT_EQ(f.nifty().LastPrice, 99.95);
}

// The refusal has to hold at two moments: before the "Rec:" box opens, and again after it closes,
// because a robot may start while the user is typing. The chart's signal must come through
// unchanged in both.
TEST(DeveloperMenu, TheAnalysisRunIsRefusedWhileARobotTradesOrTradingIsLive) {
    const auto robotTrades = [](TradeManagerState& s) {
        s.TradeManagerEntries.resize(2);
        s.TradeManagerEntries[1].InUse = true;
        s.TradeManagerEntries[1].RobotTradeOn = true;
    };
    const auto liveTrading = [](TradeManagerState& s) {
        s.TradeServiceOn = true;
        s.TradingState = TradingStates::Live;
    };
    struct Case {
        const char* what;
        std::function<void(TradeManagerState&)> arrange;
        bool whileTheBoxIsOpen;  // the state arises while the "Rec:" box is open
    };
    const Case cases[] = {
        {"a robot trades an entry", robotTrades, false},
        {"the live trading service runs", liveTrading, false},
        {"a robot starts while the record is asked", robotTrades, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DeveloperFixture f;
        ASSERT_NE(f.form, nullptr);
        // The active chart holds a trading chart's signal.
        ChartSignalState& signal = f.form->chartWindow().signal;
        // Recognisable values, so that a run which reset or recalculated the signal would show up
        // in the checks below.
        signal.StockTrend = QStringLiteral("BUY");
        signal.CurrentSignal = QStringLiteral("BUY");
        signal.CurrentSignalRecord = 38;
        if (c.whileTheBoxIsOpen) {
            // The hook runs within trigger(), while the box is open, so the references to `f` and
            // `c` are still valid when it is called.
            f.whileAsked = [&f, &c] { c.arrange(f.program->tradeManager()); };
        } else {
            c.arrange(f.program->tradeManager());
        }
        f.answers = {QStringLiteral("24")};
        f.item("mnuDevDrawBand", 6)->trigger();
        // In the third case nothing stands in the way at first, so the box is shown once; in the
        // other two the refusal comes before it.
        EXPECT_EQ(f.asked.size(), c.whileTheBoxIsOpen ? 1 : 0);
        EXPECT_EQ(signal.StockTrend, QLatin1String("BUY"));
        EXPECT_EQ(signal.CurrentSignal, QLatin1String("BUY"));
        EXPECT_EQ(signal.CurrentSignalRecord, 38);
        EXPECT_TRUE(f.messageText().contains(QStringLiteral("No analysis can be run while a robot is trading")))
            << f.messageText().toStdString();
    }
}

TEST(DeveloperMenu, GetDataPointWritesTheDipsReportOfTheActiveChartsScrip) {
    DeveloperFixture f;
    ASSERT_NE(f.form, nullptr);
    const QString file = f.program->root().reportsDir() + QStringLiteral("/NIFTY_DPAllDips.csv");
    f.item("mnuDevGetDataPoint")->trigger();
    ASSERT_TRUE(QFile::exists(file));
    // The whole file is compared, so the report must be the header line alone, ended by CR LF,
    // with no data row.
    EXPECT_EQ(test::TempRoot::readAll(file), (MdlStockDips::DipsReportHeader() + "\r\n").toLatin1());

    // A chart without a scrip number writes nothing, nor draws or reports.
    QFile::remove(file);
    // Both tags give scrip number 0. The report was deleted just before, so finding it afterwards
    // would mean that one of these runs wrote it.
    for (const char* tag : {"", "0"}) {
        f.chart().Tag = QLatin1String(tag);
        f.item("mnuDevGetDataPoint")->trigger();
        // Stops at 5 because member 6 is the analysis run, which asks for a record.
        for (int i = 0; i <= 5; ++i) f.item("mnuDevDrawBand", i)->trigger();
    }
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_FALSE(QFile::exists(f.program->root().reportsDir() + QStringLiteral("/NIFTY_StkDps.csv")));
    EXPECT_EQ(f.chart().GetObjectCount(ChartObjectKind::Line), 0);
}

TEST(DeveloperMenu, TheStockDataPointItemsDrawTheWavesAndRunTheAnalysis) {
    DeveloperFixture f;
    ASSERT_NE(f.form, nullptr);
    // Builds the legs in `Trends1` from the fixture's bars. Element 0 is not a leg, hence the
    // demand for two elements.
    MdlStockDataPoints::FeedCandleList(f.program->quotes(), 1);
    const std::vector<TrendLeg>& legs = f.program->quotes().DataPointsFor(1)->Trends1;
    ASSERT_GE(legs.size(), 2u) << "at least one leg";

    f.item("mnuDevDrawBand", 1)->trigger();
    const ChartObject* t1 = f.chart().object(ChartObjectKind::Line, QStringLiteral("t1"));
    ASSERT_NE(t1, nullptr);
    // Line "t1" belongs to leg 1: it begins at the leg's start record and ends at its extreme
    // price.
    EXPECT_EQ(t1->record1, legs[1].LegStartNo);
    EXPECT_EQ(t1->value2, legs[1].ExtPrice);
    EXPECT_EQ(t1->color, 65535u);
    // The last line carries the last leg's index; with four elements in `legs` that is "t3".
    EXPECT_NE(f.chart().object(ChartObjectKind::Line, QStringLiteral("t%1").arg(legs.size() - 1)), nullptr);

    f.item("mnuDevDrawBand", 0)->trigger();
    EXPECT_TRUE(QFile::exists(f.program->root().reportsDir() + QStringLiteral("/NIFTY_StkDps.csv")));

    // The analysis run asks for the record and leaves the analysis mode off; the run reaches the
    // record typed and clears it.
    ChartLiveWindow* live = f.main->chartCycle().liveOf(f.form);
    ASSERT_NE(live, nullptr);
    f.answers = {QStringLiteral("24")};
    f.item("mnuDevDrawBand", 6)->trigger();
    ASSERT_EQ(f.asked.size(), 1);
    EXPECT_TRUE(f.asked[0].startsWith(QStringLiteral("Rec:|"))) << f.asked[0].toStdString();
    // Nothing after the last separator means the box opens with an empty text.
    EXPECT_TRUE(f.asked[0].endsWith(u'|'));
    // Held by reference, so the check after the cancelled box reads the current state and not a
    // copy.
    const ChartStrategyState& state = StrategyStateOf(*live);
    EXPECT_FALSE(state.DynamicTrendDebugRun);
    EXPECT_EQ(state.SwingLevelRecord, 0);

    // A cancelled box runs nothing.
    f.answers = {std::nullopt};
    f.item("mnuDevDrawBand", 6)->trigger();
    // The count includes the earlier run: the second box did open, and it was the cancel that
    // ended the command.
    EXPECT_EQ(f.asked.size(), 2);
    EXPECT_FALSE(state.DynamicTrendDebugRun);
}

// The leading number counts and the text after it is ignored. Halves go to the even neighbour, so
// 2.5 gives 2 but 3.5 gives 4. Text without a number, and a number too large for 32 bits, give 0,
// while a negative number is passed through as it is.
TEST(DeveloperCommandRules, TheScripNumberOfATag) {
    const std::pair<const char*, std::int32_t> rows[] = {
        {"12", 12}, {" 7 NIFTY", 7}, {"2.5", 2}, {"3.5", 4}, {"", 0}, {"abc", 0}, {"99999999999", 0}, {"-4", -4}};
    for (const auto& [tag, number] : rows)
        EXPECT_EQ(DeveloperCommands::ScripNumberOfTag(QLatin1String(tag)), number) << tag;
}
