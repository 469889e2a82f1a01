// The period toolbar: its members from and back to "Charts.ini", the interval and period choices
// and what they ask of the active chart window.

#include "chart/forms/FrmToolbarPeriod.h"

#include "tests/chart/window/ChartWindowFixture.h"

#include <gtest/gtest.h>
#include <QAction>

#include <memory>

namespace zentor::test {
namespace {

// Drives the period toolbar through its click handlers against a fixture chart window, then checks
// the button states, the shared period selection, the window's requests and the event log. The
// toolbar is built on the first call of toolbar(), so a test can write the ini file or change the
// window beforehand. Destroying it saves its members, and the next toolbar() call reads them back.
// The callbacks read the fixture's members at the time of the call, so a later change of the
// active window also reaches an existing toolbar. The parameterised suites run each list item on a
// fresh fixture.
class PeriodToolbar : public ::testing::Test {
protected:
    PeriodToolbar() {
        w.StockChart.Symbol = QStringLiteral("ACME-EQ");
        // Both intervals stand at 5 minutes, so the chart counts as showing "5M"; a click on that
        // button must then ask for nothing.
        w.requests.ChartPrvInterval = 5;
        w.requests.ChartReqInterval = 5;
    }

    // The first call reads "Charts.ini", so a test that needs stored values has to write them
    // before it.
    FrmToolbarPeriod& toolbar() {
        if (!toolbar_) {
            toolbar_ = std::make_unique<FrmToolbarPeriod>(
                PeriodToolbarServices{f.temp.root(), f.eventLog, f.period, [this] { return active; },
                                      [this](bool checked) { menuChecked = checked; }});
        }
        return *toolbar_;
    }
    // Destroying the toolbar is what writes the ini file. Nothing is rebuilt until toolbar() is
    // called again, which lets a test read the file or reset the selection in between. References
    // taken from the old toolbar dangle after this.
    void reopen() { toolbar_.reset(); }
    // Passes the handler the toolbar's own menu item, as a pick from the list would. A failed
    // ASSERT leaves only this helper, so the calling test runs on.
    void choose(int position, const char* key) {
        const QAction* item = toolbar().buttonMenuItem(position, QString::fromLatin1(key));
        ASSERT_NE(item, nullptr) << key;
        toolbar().Toolbar1_ButtonMenuClick(item);
    }
    const FrmToolbarPeriod::Button& period() { return toolbar().button(FrmToolbarPeriod::kPeriodButton); }
    const FrmToolbarPeriod::Button& intervalList() {
        return toolbar().button(FrmToolbarPeriod::kIntervalButton);
    }

    // The order of the members matters: w refers into f, active points at w, and toolbar_ comes
    // last so that it is destroyed first, while the log, the selection and the folder it saves to
    // still exist.
    ChartWindowFixture f;
    ChartWindow& w = *f.window;
    ChartWindow* active = &w;
    bool menuChecked = false;
    std::unique_ptr<FrmToolbarPeriod> toolbar_;
};

TEST_F(PeriodToolbar, FirstStartTakesTheDefaultsAndAPeriodClickRefreshes) {
    FrmToolbarPeriod& t = toolbar();
    EXPECT_EQ(t.windowTitle(), QStringLiteral("Chart Period"));
    EXPECT_EQ(f.period.ChartInterval, 5);
    EXPECT_EQ(f.period.ChartPeriod, 7);
    EXPECT_EQ(f.period.ChartPeriodName, QStringLiteral("1Week"));
    EXPECT_EQ(t.ChartPeriodImg, 26);
    EXPECT_EQ(period().Image, 26);
    EXPECT_EQ(period().ToolTipText, QStringLiteral("Chart period for 1Week..."));
    EXPECT_EQ(t.ButtonCount(), 12);

    t.Toolbar1_ButtonClick(FrmToolbarPeriod::kPeriodButton);
    EXPECT_EQ(f.period.ChartPeriod, 7);  // "1Week" is no period tag
    EXPECT_EQ(f.period.ChartPeriodName, QStringLiteral("1Week"));
    EXPECT_TRUE(w.requests.ReqChartRefresh);
    // A click on the button itself turns on the MixedState highlight but not Value; a choice from
    // the interval list turns on both.
    EXPECT_TRUE(period().MixedState);
    EXPECT_FALSE(period().Value);
    EXPECT_EQ(f.eventLog.lines, QStringList({"Request to load ACME-EQ 1Week chart data..."}));
}

TEST_F(PeriodToolbar, StoredValuesAreReadAndAnEmptyNameBecomesTheDefault) {
    // Written before the first toolbar() call, since the constructor does the reading. The
    // interval 15 is usable; the period 0 and the empty name are not and fall back.
    f.writeChartsIni(
        "[TOOLBAR PERIOD]\r\nToolBarChartIntravel=15\r\nToolBarChartPeriod=0\r\nToolBarChartPeriodName=\r\n"
        "ToolBarChartPeriodImg=99\r\n");
    FrmToolbarPeriod& t = toolbar();
    EXPECT_EQ(f.period.ChartInterval, 15);
    EXPECT_EQ(f.period.ChartPeriod, 7);
    // The fallback for an empty stored name is spelled "1week", while a start with nothing stored
    // gives "1Week".
    EXPECT_EQ(f.period.ChartPeriodName, QStringLiteral("1week"));
    EXPECT_EQ(t.ChartPeriodImg, 99);
    EXPECT_EQ(period().Image, 26);  // not a picture of the list: the design picture stays
    reopen();
    const QByteArray saved = TempRoot::readAll(f.temp.path(QStringLiteral("\\settings\\Charts.ini")));
    // The member keeps the number it read, so saving writes 99 back and not the 26 that the button
    // shows.
    EXPECT_TRUE(saved.contains("ToolBarChartPeriodImg=99"));
}

TEST_F(PeriodToolbar, ChoicesAreSavedOnUnloadAndComeBack) {
    choose(FrmToolbarPeriod::kPeriodButton, "2W");
    toolbar().Toolbar1_ButtonClick(7);  // "15M"
    reopen();
    const QByteArray saved = TempRoot::readAll(f.temp.path(QStringLiteral("\\settings\\Charts.ini")));
    for (const char* line : {"ToolBarChartIntravel=15", "ToolBarChartPeriod=14", "ToolBarChartPeriodName=2W",
                             "ToolBarChartPeriodImg=27"}) {
        EXPECT_TRUE(saved.contains(line)) << line;
    }
    // Clears what the first toolbar left in the shared selection, so the values checked below can
    // only come from the file.
    f.period = ChartPeriodSelection{};
    toolbar();
    EXPECT_EQ(f.period.ChartInterval, 15);
    EXPECT_EQ(f.period.ChartPeriodName, QStringLiteral("2W"));
    EXPECT_EQ(period().Image, 27);
    // The tag is restored as well as the picture, so a click on the button after a restart can
    // repeat "2W".
    EXPECT_EQ(period().Tag, QStringLiteral("2W"));
}

// Items of the interval list.
struct IntervalCase {
    const char* key;
    int image;
    const char* toolTip;
    std::int32_t minutes;
    // The part of the log line between the symbol and "chart interval."; it may differ from the
    // key, as "8M" is logged as "8 Minutes" but "2H" as "2H".
    const char* requestName;
};

class IntervalList : public PeriodToolbar, public ::testing::WithParamInterface<IntervalCase> {};

TEST_P(IntervalList, SetsTheDropDownButtonAndRequestsTheInterval) {
    const IntervalCase& c = GetParam();
    choose(FrmToolbarPeriod::kIntervalButton, c.key);
    EXPECT_EQ(intervalList().Image, c.image);
    EXPECT_EQ(intervalList().ToolTipText, QString::fromLatin1(c.toolTip));
    EXPECT_EQ(intervalList().Tag, QString::fromLatin1(c.key));
    EXPECT_TRUE(intervalList().Value);
    EXPECT_TRUE(intervalList().MixedState);
    EXPECT_EQ(f.period.ChartInterval, c.minutes);
    // The minutes go both to the shared selection and to the window's request: "2H" puts 120 in
    // each. No case uses 5, the interval already shown, because that would request nothing.
    EXPECT_EQ(w.requests.ChartReqInterval, c.minutes);
    EXPECT_EQ(f.eventLog.lines,
              QStringList({QStringLiteral("Request to ACME-EQ - ") + c.requestName + " chart interval."}));
}

// The minutes of the long candles are whole days: 1440 is 24 x 60, and 43200 is 30 x 1440.
INSTANTIATE_TEST_SUITE_P(Items, IntervalList,
                         ::testing::Values(IntervalCase{"8M", 8, "8 Minutes", 8, "8 Minutes"},
                                           IntervalCase{"2H", 19, "2 Hour", 120, "2H"},
                                           IntervalCase{"D", 22, "Daily Candle", 1440, "D"},
                                           IntervalCase{"M", 24, "Monthly Candle", 43200, " Minutes"}));

// Items of the period list, and the period button repeating its tag.
struct PeriodCase {
    // The key finds the menu item and appears in the log; the tag goes on the button and becomes
    // the period's name. They can differ: "6M" gives the tag "6Months".
    const char* key;
    const char* tag;
    int image;
    const char* toolTip;
    std::int32_t days;
};

class PeriodList : public PeriodToolbar, public ::testing::WithParamInterface<PeriodCase> {};

TEST_P(PeriodList, SetsThePeriodButtonAndRefreshesAndItsClickRepeatsThePeriod) {
    const PeriodCase& c = GetParam();
    choose(FrmToolbarPeriod::kPeriodButton, c.key);
    EXPECT_EQ(period().Tag, QString::fromLatin1(c.tag));
    EXPECT_EQ(period().Image, c.image);
    EXPECT_EQ(period().ToolTipText, QString::fromLatin1(c.toolTip));
    EXPECT_EQ(f.period.ChartPeriod, c.days);
    EXPECT_EQ(f.period.ChartPeriodName, QString::fromLatin1(c.tag));
    EXPECT_EQ(toolbar().ChartPeriodImg, c.image);
    EXPECT_TRUE(w.requests.ReqChartRefresh);
    EXPECT_EQ(f.eventLog.lines,
              QStringList({QStringLiteral("Request to load ACME-EQ ") + c.key + " chart data..."}));

    // Puts in another number of days so that the click has something to restore: with the tag "2Y"
    // the period goes from 1 back to 730.
    f.period.ChartPeriod = 1;
    toolbar().Toolbar1_ButtonClick(FrmToolbarPeriod::kPeriodButton);
    // "6Months" is not a tag the button click knows, so the 1 stays. The QLatin1String makes this
    // a comparison of text and not of pointers.
    EXPECT_EQ(f.period.ChartPeriod, c.tag == QLatin1String("6Months") ? 1 : c.days);
}

INSTANTIATE_TEST_SUITE_P(
    Items, PeriodList,
    ::testing::Values(PeriodCase{"6M", "6Months", 31, "Chart period for 6 month...", 180},
                      PeriodCase{"MxYear", "MxY", 36, "Maximum available datas...", 5000},
                      PeriodCase{"2Y", "2Y", 33, "Chart period for 2 years...", 730},
                      PeriodCase{"1D", "1D", 25, "Chart period for 1 day...", 1}));

TEST_F(PeriodToolbar, IntervalButtonsSetTheIntervalAndTheHighlight) {
    FrmToolbarPeriod& t = toolbar();
    // Highlights the period button first, so that the interval click below has a highlight to
    // clear.
    choose(FrmToolbarPeriod::kPeriodButton, "1M");
    t.Toolbar1_ButtonClick(9);  // "45M"
    EXPECT_EQ(f.period.ChartInterval, 45);
    EXPECT_EQ(f.eventLog.lines.back(), QStringLiteral("Request to ACME-EQ - 45 Minutes chart interval."));
    EXPECT_TRUE(t.button(9).Value && t.button(9).MixedState);
    EXPECT_FALSE(period().MixedState);  // an interval clears every highlight first

    // The drop-down button repeats its tag: "1H" until something is chosen from its list.
    t.Toolbar1_ButtonClick(FrmToolbarPeriod::kIntervalButton);
    EXPECT_EQ(f.period.ChartInterval, 60);
    EXPECT_EQ(f.eventLog.lines.back(), QStringLiteral("Request to ACME-EQ - 1H chart interval."));
    // The click on the drop-down button moves the highlight here from "45M" but leaves Value off,
    // as no list item was chosen.
    EXPECT_FALSE(intervalList().Value);
    EXPECT_TRUE(intervalList().MixedState);
    EXPECT_FALSE(t.button(9).MixedState);

    // A period leaves the interval's highlight alone.
    choose(FrmToolbarPeriod::kPeriodButton, "3W");
    EXPECT_TRUE(intervalList().MixedState);
}

TEST_F(PeriodToolbar, TheIntervalShownAsksForNothing) {
    // The highlight still moves to the button; only the reload request and the log line are left
    // out.
    toolbar().Toolbar1_ButtonClick(5);  // "5M", what the chart shows
    EXPECT_EQ(f.period.ChartInterval, 5);
    EXPECT_TRUE(toolbar().button(5).MixedState);
    EXPECT_FALSE(w.requests.ReqChartReLoading);
    EXPECT_TRUE(f.eventLog.lines.isEmpty());
}

TEST_F(PeriodToolbar, WithoutAnActiveChartOnlyTheToolbarChanges) {
    // The toolbar is not built yet, but the order is free: it asks for the active window through
    // the callback.
    active = nullptr;
    choose(FrmToolbarPeriod::kPeriodButton, "3Y");
    toolbar().Toolbar1_ButtonClick(1);
    // Three years count as 3 x 365 = 1095 days, and the shared selection takes them without any
    // window.
    EXPECT_EQ(f.period.ChartPeriod, 1095);
    EXPECT_EQ(f.period.ChartPeriodName, QStringLiteral("3Y"));
    EXPECT_EQ(f.period.ChartInterval, 1);
    EXPECT_TRUE(toolbar().button(1).MixedState);
    EXPECT_TRUE(f.eventLog.lines.isEmpty());
    EXPECT_FALSE(w.requests.ReqChartRefresh);
}

// While the robot trades the active chart's entry the chart refuses a new interval or period; the
// request still goes to it (its cycle logs the refusal) and the buttons keep showing its own.
TEST_F(PeriodToolbar, AChoiceTheRobotsChartRefusesLeavesTheButtonsOnTheChartsOwn) {
    FrmToolbarPeriod& t = toolbar();
    t.Toolbar1_ButtonClick(5);  // "5M", what the chart shows
    // The window refers to its entry by index, so index 1 needs two elements. The entry in use,
    // its robot flag and the window's TradeManagerID together make this a chart the robot trades.
    f.tradeManager.TradeManagerEntries.resize(2);
    f.tradeManager.TradeManagerEntries[1].InUse = true;
    f.tradeManager.TradeManagerEntries[1].RobotTradeOn = true;
    w.scrip.TradeManagerID = 1;
    const std::int32_t periodDays = f.period.ChartPeriod;

    t.Toolbar1_ButtonClick(9);  // "45M"
    EXPECT_TRUE(w.requests.ReqChartReLoading) << "asked, for the chart to refuse";
    EXPECT_EQ(f.period.ChartInterval, 5);
    // The click on "45M" must not leave its highlight behind: the buttons go on showing the 5
    // minutes the chart kept.
    EXPECT_TRUE(t.button(5).MixedState);
    EXPECT_FALSE(t.button(9).MixedState);
    // The same refusal has to hold for a choice from the list, which takes another handler than
    // the button click.
    choose(FrmToolbarPeriod::kIntervalButton, "2H");
    EXPECT_EQ(f.period.ChartInterval, 5);
    EXPECT_TRUE(t.button(5).MixedState);
    choose(FrmToolbarPeriod::kPeriodButton, "3Y");
    EXPECT_EQ(f.period.ChartPeriod, periodDays);

    // Robot off: the choice is taken.
    f.tradeManager.TradeManagerEntries[1].RobotTradeOn = false;
    t.Toolbar1_ButtonClick(9);
    EXPECT_EQ(f.period.ChartInterval, 45);
    EXPECT_TRUE(t.button(9).MixedState);
}

TEST_F(PeriodToolbar, ThePaneTicksTheMenuItem) {
    // The pane's handlers are called directly; each reports its state through the callback that
    // stores it in menuChecked.
    toolbar().FDPane1_OnShown();
    EXPECT_TRUE(menuChecked);
    toolbar().FDPane1_OnHidden();
    EXPECT_FALSE(menuChecked);
}

}  // namespace
}  // namespace zentor::test
