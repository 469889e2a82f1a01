// The chart's pointer, key, drawing and selection handlers without widgets: the key and pointer
// tables, the right-click's choice between the context menu and the grid-line dialog, the held
// button, the pen lines, the scale drags, the status text, the chained drawings, the object list,
// the value-scale marks and the Clear Signals numbering.

#include "chart/forms/ChartDrawingEvents.h"
#include "chart/forms/ChartPointerEvents.h"
#include "chart/forms/OrderLines.h"
#include "chart/window/ChartTimer.h"
#include "settings_store/RobotSettings.h"
#include "tests/chart/window/ChartWindowFixture.h"

#include <QFile>
#include <gtest/gtest.h>

namespace zentor::test {
namespace {

// Drives the chart's event handlers through the chart object itself and checks what they leave
// behind. A test adds known bars, sets the editing state or selection by hand, and raises an event
// through chart().events() or calls a handler directly. The handlers, bound in the fixture's
// constructor, then change the chart, the shared editing state and selection, or call the host.
// RecordingHost stands in for the window around the chart: it logs commands in call order, so
// tests can check sequence as well as presence, and keeps the status text and the option-spreads
// flag as plain values.
class RecordingHost final : public ChartPointerHost {
public:
    explicit RecordingHost(ChartWindow& w) : window(w) {}
    void FillTemplateMenus() override { calls << QStringLiteral("templates"); }
    void SetOptionSpreadsAvailable(bool available) override { optionSpreads = available; }
    void EnableDelete() override { calls << QStringLiteral("delete on"); }
    void ShowContextMenu() override {
        // The ticks wait while the menu is open.
        calls << (window.editing.MouseButtonDown ? QStringLiteral("menu (held)") : QStringLiteral("menu"));
    }
    void ShowGridNotes() override { calls << QStringLiteral("grid"); }
    void RunDeleteCommand() override { calls << QStringLiteral("delete"); }
    void SetStatusText(const QString& text) override { status = text; }
    // Read back from a plain field, so a test can begin a shutdown between two pointer moves.
    bool AppHalted() const override { return halted; }

    ChartWindow& window;
    QStringList calls;
    bool optionSpreads = false;
    // Starts as a visible marker rather than empty, so a status that was never written differs
    // from one that was cleared.
    QString status = QStringLiteral("(none)");
    bool halted = false;
};

// Holds one chart window with its handlers wired up but no bars, so each test chooses how many
// records it needs by calling bars() first. The selection, the robot settings and the tick pause
// live here because the handlers share them and the tests inspect or preset them between events.
class ChartInteractionTest : public ::testing::Test {
protected:
    // The symbol has to match the "X." prefix of the series that bars() adds, and it also shows up
    // in the saved drawings' file name, X.zvc. Without the bind() calls the events raised on the
    // chart would not reach these handlers.
    ChartInteractionTest() {
        f.window->scrip.COMP = QStringLiteral("X");
        chart().Symbol = QStringLiteral("X");
        chart().BooleanSettings[0] = true;
        drawing.bind();
        pointer.bind();
    }
    ZentorChartX& chart() { return f.window->StockChart; }
    ChartEditingState& editing() { return f.window->editing; }

    // n bars rising from 100: open i, high i + 2, low i - 1, close i + 1, volume 10 * i.
    void bars(int n) {
        ZentorChartX& c = chart();
        const int price = c.AddChartPanel();
        for (const char* s : {"X.open", "X.high", "X.low", "X.close"})
            c.AddSeries(QLatin1String(s), ChartSeriesType::Line, price);
        c.AddSeries(QStringLiteral("X.volume"), ChartSeriesType::Volume, c.AddChartPanel());
        for (int i = 1; i <= n; ++i) {
            // One record per minute: a day is 1.0 in these dates, so a minute is 1/1440.
            const double date = ZentorChartX::JDateFromParts(2023, 1, 1, 0, 0, 0) + i / 1440.0;
            const double p = 100 + i;
            c.AppendValue(QStringLiteral("X.open"), date, p);
            c.AppendValue(QStringLiteral("X.high"), date, p + 2);
            c.AppendValue(QStringLiteral("X.low"), date, p - 1);
            c.AppendValue(QStringLiteral("X.close"), date, p + 1);
            c.AppendValue(QStringLiteral("X.volume"), date, 10.0 * i);
        }
        // A failed ASSERT in a helper leaves only the helper, not the test that called it, so
        // later failures in the same test may just follow from this one.
        ASSERT_EQ(c.RecordCount(), n);
    }
    // Sets the visible range and proves it took effect, so a wrong range after an event can be
    // blamed on the handler and not on the starting point.
    void view(int first, int last) {
        chart().ZoomToRange(first, last);
        ASSERT_EQ(chart().FirstVisibleRecord(), first);
        ASSERT_EQ(chart().LastVisibleRecord(), last);
    }
    // Presets the selection directly, without a click on the chart. Kind and name are separate
    // because several tests need a kind whose name is empty.
    void select(const QString& kind, const QString& name) {
        selection.SelectedObjectKind = kind;
        selection.SelectedObjectName = name;
    }

    // Members are built in this order and destroyed in reverse. The window, selection, settings
    // and pause must come before the handlers that receive references or pointers to them, and
    // drawing must come before pointer, which takes it as an argument.
    ChartWindowFixture f;
    RobotSettings robot;
    ChartObjectSelection selection;
    std::chrono::milliseconds tickPause{0};
    RecordingHost host{*f.window};
    ChartDrawingEvents drawing{*f.window, selection, &robot, &tickPause};
    ChartPointerEvents pointer{*f.window, selection, drawing, host};
};

// ---- Keys

TEST_F(ChartInteractionTest, NavigationKeysFollowTheirTableAndTheScrollSetting) {
    bars(5000);
    struct Case {
        int code;
        int first, last;  // the view before
        int wantFirst, wantLast;
    };
    // Left and Right move both ends of the view by this number: 4000 to 4100 becomes 3980 to 4080,
    // or 4020 to 4120.
    f.writeChartsIni("[CHART PROPERTIES]\nScrollRecord=20\n");
    const Case cases[] = {
        {35, 1, 50, 100, 5000},     // End: 100 to the last record, not RecordCount - 100
        {36, 4000, 5000, 1, 100},   // Home
        {37, 4000, 4100, 3980, 4080},  // Left by "ScrollRecord"
        {39, 4000, 4100, 4020, 4120},  // Right
        {40, 4000, 4100, 4000, 4100},  // a code no row names
    };
    for (const Case& c : cases) {
        view(c.first, c.last);
        chart().events().NavigationKey(c.code);
        EXPECT_EQ(chart().FirstVisibleRecord(), c.wantFirst) << c.code;
        EXPECT_EQ(chart().LastVisibleRecord(), c.wantLast) << c.code;
    }
    // The window's own first visible record is not the navigation keys' business.
    EXPECT_EQ(f.window->look.FirstVisibleRecord, 0);
}

TEST_F(ChartInteractionTest, HomeShowsAHundredRecordsEvenOnAShortChartAndScrollDefaultsToThirty) {
    bars(50);
    chart().events().NavigationKey(36);
    EXPECT_EQ(chart().FirstVisibleRecord(), 1);
    // The range is fixed at 1 to 100 and not cut to the record count, so the view runs 50 records
    // past the data.
    EXPECT_EQ(chart().LastVisibleRecord(), 100);
    view(21, 50);
    chart().events().NavigationKey(37);  // no Charts.ini: 30
    // 21 less the default 30 would be -9, so the first record is held at 1.
    EXPECT_EQ(chart().FirstVisibleRecord(), 1);
}

TEST_F(ChartInteractionTest, ZoomKeysFollowTheirTable) {
    bars(1000);
    struct Case {
        const char* ini;
        int code;
        int first, last;
        int wantFirst, wantLast;
        int wantKept;  // the window's FirstVisibleRecord afterwards
    };
    // Plus moves only the left edge, by "ZoomRecord", and takes 5 more when 60 or fewer records
    // would remain: 900 + 40 = 940 leaves 60, giving 945, while 900 + 39 = 939 leaves 61 and
    // stays. Minus goes the other way, 500 - 30 = 470. Ctrl+Z and Ctrl+X page by "VisibleRecord":
    // 40 - 100 is held at 1, and 40 + 100 gives 140. In each row that matches a key, the last
    // record ends at 1000.
    const Case cases[] = {
        {"ZoomRecord=30", 187, 1, 1000, 31, 1000, 31},        // plus: one step
        {"ZoomRecord=40", 107, 900, 1000, 945, 1000, 945},    // 60 left in view: 5 more
        {"ZoomRecord=39", 43, 900, 1000, 939, 1000, 939},     // 61 left: no second step
        {"ZoomRecord=30", 189, 500, 1000, 470, 1000, 470},    // minus
        {"ZoomRecord=30", 90, 500, 700, 1, 1000, 1},          // Z: reset
        {"VisibleRecord=100", 88, 500, 700, 900, 1000, 0},    // X: the newest "VisibleRecord", not kept
        {"VisibleRecord=100", 26, 40, 700, 1, 1000, 1},       // Ctrl+Z from 40: never below 1
        {"VisibleRecord=100", 24, 40, 700, 140, 1000, 140},   // Ctrl+X pages forward
        {"VisibleRecord=100", 50, 40, 700, 40, 700, 0},       // no row
    };
    for (const Case& c : cases) {
        // Rewritten for each row while the same window stays open, so the handler has to pick up
        // the current setting when the key arrives.
        f.writeChartsIni(QByteArray("[CHART PROPERTIES]\n") + c.ini + "\n");
        // Zeroed before each key, so a 0 afterwards shows that the key did not store its first
        // record.
        f.window->look.FirstVisibleRecord = 0;
        view(c.first, c.last);
        chart().events().ZoomKey(c.code);
        EXPECT_EQ(chart().FirstVisibleRecord(), c.wantFirst) << c.code << ' ' << c.ini;
        EXPECT_EQ(chart().LastVisibleRecord(), c.wantLast) << c.code << ' ' << c.ini;
        EXPECT_EQ(f.window->look.FirstVisibleRecord, c.wantKept) << c.code << ' ' << c.ini;
    }
}

TEST_F(ChartInteractionTest, XOnAChartShorterThanTheVisibleSettingOnlyMovesTheLastRecord) {
    bars(50);  // "VisibleRecord" falls back to 100
    view(10, 30);
    // 120 is the lower-case x, where the table above uses 88 for the capital. Going back 100 from
    // record 50 would start before the data, so the first record stays at 10 and only the last
    // moves to 50.
    chart().events().ZoomKey(120);
    EXPECT_EQ(chart().FirstVisibleRecord(), 10);
    EXPECT_EQ(chart().LastVisibleRecord(), 50);
}

TEST_F(ChartInteractionTest, DeleteAndTheContextMenuKeyActOnAPresentSelectionOnly) {
    bars(10);
    chart().events().NavigationKey(46);
    select(QStringLiteral("604"), QString());  // a kind without a name is no selection
    chart().events().NavigationKey(46);
    EXPECT_TRUE(host.calls.isEmpty());
    // With only a kind left over, the menu opens without Delete being enabled, and the stale kind
    // is wiped on the way.
    chart().events().NavigationKey(93);
    EXPECT_EQ(host.calls, QStringList{QStringLiteral("menu")});
    EXPECT_TRUE(selection.SelectedObjectKind.isEmpty());

    host.calls.clear();
    select(QStringLiteral("604"), QStringLiteral("Trend Line"));
    chart().events().NavigationKey(46);
    chart().events().NavigationKey(93);
    // The host only logs the delete, so the selection survives it and the next key still finds an
    // object to enable Delete for.
    EXPECT_EQ(host.calls, (QStringList{"delete", "delete on", "menu"}));
}

// ---- Right-click

TEST_F(ChartInteractionTest, TheRightClickOpensTheMenuOverTheBarsAndTheGridDialogBeyondThem) {
    bars(100);  // the position just right of the last bar is 101
    struct Case {
        int record;
        bool selected;
        const char* expected;
        bool kindKept;
    };
    // A selected object extends the menu's reach to record 101, just right of the last bar, but
    // not to 150. Without a selection 101 already leads to the grid dialog. The leftover kind is
    // cleared only on the way to a menu with nothing selected; the grid path leaves it alone. The
    // templates are filled first in every row.
    const Case cases[] = {
        {50, true, "templates,delete on,menu (held)", true},
        {50, false, "templates,menu (held)", false},
        {101, true, "templates,delete on,menu (held)", true},
        {101, false, "templates,grid", true},
        {150, true, "templates,grid", true},
        {0, false, "templates,menu (held)", false},  // before any pointer move
    };
    for (const Case& c : cases) {
        host.calls.clear();
        select(QStringLiteral("604"), c.selected ? QStringLiteral("Trend Line") : QString());
        editing().MouseRecord = c.record;
        // The press raises MouseButtonDown and the menu opens on the release, with the flag still
        // up; that is what "menu (held)" records. The flag must be down again once the release has
        // been handled.
        chart().events().RightButtonDown();
        chart().events().RightButtonUp();
        EXPECT_EQ(host.calls.join(QLatin1Char(',')), QLatin1String(c.expected)) << c.record << c.selected;
        EXPECT_EQ(selection.SelectedObjectKind.isEmpty(), !c.kindKept) << c.record << c.selected;
        EXPECT_FALSE(editing().MouseButtonDown) << c.record;
    }
}

TEST_F(ChartInteractionTest, OptionSpreadsIsOfferedOnTheFourIndexChartsOnly) {
    bars(10);
    struct Case {
        const char* industry;
        const char* name;
        bool offered;
    };
    // Both the industry and the name have to match, and the name is compared with its case:
    // "nifty" is refused.
    const Case cases[] = {{"INDEX", "NIFTY BANK", true}, {"INDEX", "NIFTY", true}, {"INDEX", "FINNIFTY", false},
                          {"STOCK", "NIFTY", false},     {"INDEX", "nifty", false}};
    for (const Case& c : cases) {
        SymbolRecord& s = f.symbol(2, QStringLiteral("S"));
        s.IndustryName = QLatin1String(c.industry);
        s.ScripName = QLatin1String(c.name);
        f.window->scrip.CompCode = 2;
        // Starts from the opposite answer, so a handler that never reported a value would fail on
        // every row.
        host.optionSpreads = !c.offered;
        pointer.RightClick();
        EXPECT_EQ(host.optionSpreads, c.offered) << c.name;
    }
    // With no company code there is no symbol to look up, yet the option must still be switched
    // off actively, hence the preset true.
    f.window->scrip.CompCode = 0;  // an empty chart
    host.optionSpreads = true;
    pointer.RightClick();
    EXPECT_FALSE(host.optionSpreads);
}

// ---- Buttons

TEST_F(ChartInteractionTest, AHeldButtonHoldsTheTicksUntilAnyReleaseAndArmsTheScaleDragBeyondTheBars) {
    bars(100);
    // The left press at record 50 only holds the ticks. At 102, two past the last of 100 bars, the
    // same press also arms the price-scale drag.
    editing().ShiftXYScale = true;
    editing().MouseRecord = 50;
    chart().events().LeftButtonDown();
    EXPECT_TRUE(editing().MouseButtonDown);
    EXPECT_FALSE(editing().ShiftPriceScale);
    editing().MouseRecord = 102;
    chart().events().LeftButtonDown();
    EXPECT_TRUE(editing().ShiftPriceScale);
    // A release the chart never reports (outside it): the window's host still ends the hold.
    pointer.ButtonsReleased();
    EXPECT_FALSE(editing().MouseButtonDown);
    EXPECT_FALSE(editing().ShiftPriceScale);

    chart().events().RightButtonDown();
    EXPECT_TRUE(editing().MouseButtonDown);
    pointer.ButtonsReleased();
    EXPECT_FALSE(editing().MouseButtonDown);
}

TEST_F(ChartInteractionTest, PenLinesEndAfterOneLineAndAreSaved) {
    bars(2000);
    editing().mStudieButtonName = QStringLiteral("Pen_Horizontal");
    // A non-zero pointer shape stands for drawing mode, so the 0 checked below proves that
    // finishing the line restored it.
    chart().MousePointer = 2;
    editing().MouseRecord = 1234;
    editing().MousePrice = 251.37;
    chart().events().LeftButtonDown();
    chart().events().LeftButtonUp();
    const ChartObject* h = chart().object(ChartObjectKind::Line, QStringLiteral("Horizontal Line 1234"));
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->record1, 0);
    // The line starts at record 0 and ends 300 past the 2000 bars, so it also crosses the empty
    // space on the right.
    EXPECT_EQ(h->record2, 2300);
    EXPECT_DOUBLE_EQ(h->value1, 251.37);
    EXPECT_DOUBLE_EQ(h->value2, 251.37);
    EXPECT_TRUE(editing().mStudieButtonName.isEmpty());
    EXPECT_EQ(chart().MousePointer, 0);
    EXPECT_FALSE(editing().MouseButtonDown);
    // Saving happens within the release itself; no separate save call is made here.
    EXPECT_TRUE(QFile::exists(f.temp.path(QStringLiteral("\\Template\\X.zvc"))));

    editing().mStudieButtonName = QStringLiteral("Pen_Vertical");
    editing().MouseRecord = 10;
    // No press comes first: the release alone draws the line, at the record and price last stored
    // in the editing state.
    chart().events().LeftButtonUp();
    const ChartObject* v = chart().object(ChartObjectKind::Line, QStringLiteral("Vertical Line 10"));
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->record1, 10);
    EXPECT_EQ(v->record2, 10);
    // Taken over all the bars: 2000 + 102 is the last high, and 101 - 1 is the first low.
    EXPECT_DOUBLE_EQ(v->value1, 2102);  // the highest high of the chart
    EXPECT_DOUBLE_EQ(v->value2, 100);   // the lowest low

    editing().mStudieButtonName = QStringLiteral("Crosshairs");
    // The same release path switches the chart's crosshair on instead of adding a line.
    chart().events().LeftButtonUp();
    EXPECT_TRUE(chart().CrossHairs);
}

// ---- Pointer

TEST_F(ChartInteractionTest, TheStatusTextShowsTheBarUnderTheCrosshairWithItsRangeAsAShareOfTheClose) {
    bars(20);
    editing().mStudieButtonName = QStringLiteral("Crosshairs");
    chart().events().PointerMoved(10, 20, 5);
    EXPECT_EQ(editing().MouseRecord, 5);
    // Record 5: open 105, high 107, low 104, close 106, volume 50; range 3 is 2.83 % of 106.
    EXPECT_EQ(host.status, pointer.pointer.PointerBarTime +
                               QStringLiteral(" | C:106.00 | O:105.00 | H:107.00 | L:104.00 | V:50 | Cng:3.00 [2.83%]"));
    // Off the data: the close reads 0 and the text stays.
    chart().events().PointerMoved(10, 20, 40);
    EXPECT_EQ(editing().MouseRecord, 40);
    EXPECT_TRUE(host.status.contains(QLatin1String("C:106.00")));
    // Without the crosshair nothing is written.
    editing().mStudieButtonName.clear();
    host.status.clear();
    chart().events().PointerMoved(10, 20, 3);
    EXPECT_TRUE(host.status.isEmpty());
    // Once shutdown has begun the pointer is not followed.
    host.halted = true;
    chart().events().PointerMoved(10, 20, 7);
    // The record stays at 3 from the move before, so a halted application changes nothing here,
    // not even the stored position.
    EXPECT_EQ(editing().MouseRecord, 3);
}

TEST_F(ChartInteractionTest, StatusFiguresDropTheLeadingZeroOfPricesOnly) {
    ChartPointerState bar;
    bar.PointerBarTime = QStringLiteral("T");
    bar.PointerClose = 0.5;
    bar.PointerOpen = 0.25;
    bar.PointerHigh = 1;
    bar.PointerLow = 0.5;
    bar.PointerVolume = 7;
    // The range is 1 - 0.5 = 0.5, which is 100 % of the close of 0.5. The range keeps its leading
    // zero while the prices are written as .50 and .25.
    EXPECT_EQ(ChartPointerStatusText(bar), QStringLiteral("T | C:.50 | O:.25 | H:1.00 | L:.50 | V:7 | Cng:0.50 [100.00%]"));
}

TEST_F(ChartInteractionTest, APriceScaleDragStretchesTheFixedScaleButNeverHidesTheBars) {
    bars(100);
    view(1, 100);
    // The drag is set up by hand instead of through a left press: scale shifting on, price drag
    // armed, button held.
    editing().ShiftXYScale = true;
    editing().ShiftPriceScale = true;
    editing().MouseButtonDown = true;
    editing().yaxMaxPrice = 150;
    editing().yaxMinPrice = 100;
    chart().FixValueScale(0, 150, 100);
    // Visible bars 110..140: a view whose highs and lows stay inside the fixed scale.
    view(10, 37);
    // Bar 37 has the high 137 + 2 = 139, and bar 10 the low 110 - 1 = 109, both inside 100 to 150.
    const double visibleHigh = chart().GetVisibleMaxValue(QStringLiteral("X.High"));
    // The previous position gives the drag its direction: going from 300 to 290 is a move up.
    pointer.pointer.PointerY = 300;
    chart().events().PointerMoved(700, 290, 150);  // up
    EXPECT_DOUBLE_EQ(editing().yaxMaxPrice, 150.5);
    EXPECT_DOUBLE_EQ(editing().yaxMinPrice, 99.5);
    // The band is the room kept above the highest visible bar, here 150.5 - 139 = 11.5. ScaleRefit
    // uses it later to rebuild the scale around other bars.
    EXPECT_DOUBLE_EQ(editing().yaxBandPrice, 150.5 - visibleHigh);
    EXPECT_TRUE(chart().valueScaleFixed(0));

    // Narrowed past the bars: the scale snaps to them.
    editing().yaxMaxPrice = 140;
    // A scale of 139 to 140 would cut off nearly all the visible bars, so the top is put back to
    // their high of 139.
    editing().yaxMinPrice = 139;
    chart().events().PointerMoved(700, 300, 150);  // down
    EXPECT_DOUBLE_EQ(editing().yaxMaxPrice, visibleHigh);

    // Before the toolbar set a scale: released, nothing else.
    editing().yaxMaxPrice = 0;
    editing().yaxMinPrice = 0;
    editing().yaxBandPrice = 7;
    chart().events().PointerMoved(700, 280, 150);
    EXPECT_FALSE(chart().valueScaleFixed(0));
    // With both limits at 0 there is nothing to stretch: the fixed scale is let go and the band is
    // left untouched.
    EXPECT_DOUBLE_EQ(editing().yaxBandPrice, 7);
}

TEST_F(ChartInteractionTest, ATimeAxisDragZoomsByATwentiethOrPansByOneRecord) {
    bars(1000);
    editing().ShiftXYScale = true;
    editing().MouseButtonDown = true;
    view(900, 990);
    pointer.pointer.PointerX = 100;
    chart().events().PointerMoved(110, 50, 500);  // moved right: k = 5
    // The view spans 90 records, and a twentieth of that comes out as a step of 5: 900 - 5 = 895.
    // The last record jumps to the end of the data instead of moving along.
    EXPECT_EQ(chart().FirstVisibleRecord(), 895);
    EXPECT_EQ(chart().LastVisibleRecord(), 1000);
    EXPECT_EQ(f.window->look.FirstVisibleRecord, 895);
    view(995, 1000);
    pointer.pointer.PointerX = 120;
    chart().events().PointerMoved(100, 50, 500);  // moved left with no room: N - k - 5
    // Even this tiny view gives a step of 1, so the first record becomes 1000 - 1 - 5 = 994, which
    // keeps a few bars on screen.
    EXPECT_EQ(chart().FirstVisibleRecord(), 1000 - 1 - 5);

    // With this flag set the drag no longer zooms: both ends move by one record and the width
    // stays the same.
    editing().StopScrollInEndOfCandle = true;
    view(500, 600);
    pointer.pointer.PointerX = 100;
    chart().events().PointerMoved(90, 50, 500);  // moved left: pan one forward
    EXPECT_EQ(chart().FirstVisibleRecord(), 501);
    EXPECT_EQ(chart().LastVisibleRecord(), 601);
}

// ---- Drawings and selection

TEST_F(ChartInteractionTest, ATriangleChainsTwoMoreSidesThenEndsTheDrawingMode) {
    bars(10);
    editing().mStudieButtonName = QStringLiteral("Triangle");
    // The count includes the side being drawn. The first two finishes bring it to 2 and then 1,
    // each arming another trend line; the third finds none left and ends the mode.
    editing().mStudieButtonCount = 3;
    editing().UserEditing = true;
    chart().MousePointer = 2;
    const QString drawings = f.temp.path(QStringLiteral("\\Template\\X.zvc"));
    for (int side = 1; side <= 2; ++side) {
        // Cleared before each event, so a tool found afterwards was armed by this event and not by
        // an earlier one.
        chart().clearPendingUserTool();
        chart().events().DrawingFinished(QStringLiteral("Trend Line"), -1);
        EXPECT_EQ(chart().pendingUserTool(), QStringLiteral("Trend Line")) << side;
        EXPECT_EQ(editing().mStudieButtonCount, 3 - side);
        EXPECT_TRUE(editing().UserEditing);
        EXPECT_TRUE(QFile::exists(drawings));
        // Removed so that the next check proves a new save, not the file from the previous side.
        QFile::remove(drawings);
    }
    chart().clearPendingUserTool();
    chart().events().DrawingFinished(QStringLiteral("Trend Line 3"), -1);
    EXPECT_TRUE(chart().pendingUserTool().isEmpty());
    EXPECT_EQ(chart().MousePointer, 0);
    EXPECT_FALSE(editing().UserEditing);
    EXPECT_TRUE(QFile::exists(drawings));
}

TEST_F(ChartInteractionTest, ThePenKeepsDrawingAndTheSolidRectangleGoesBehindTheBars) {
    bars(10);
    // No side count is set: the pen arms its next line after each finish for as long as its button
    // name stays in place.
    editing().mStudieButtonName = QStringLiteral("Pen");
    for (int i = 0; i < 3; ++i) {
        chart().clearPendingUserTool();
        chart().events().DrawingFinished(QStringLiteral("Line"), -1);
        EXPECT_EQ(chart().pendingUserTool(), QStringLiteral("Line"));
    }
    // With no button name the rectangle must not arm another tool, which the last check of this
    // test confirms.
    editing().mStudieButtonName.clear();
    chart().clearPendingUserTool();
    const QString rectangle = QStringLiteral("Test z-Order Back");
    chart().AddLineObject(0, 1, 1, 2, 2, rectangle);
    chart().events().DrawingFinished(rectangle, 1);
    const ChartObject* o = chart().object(ChartObjectKind::Line, rectangle);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->attributeB, 1);
    EXPECT_EQ(o->attributeA, -1);
    EXPECT_TRUE(chart().pendingUserTool().isEmpty());
}

TEST_F(ChartInteractionTest, ASelectedSeriesIsTheSelectionAndPausesTheTicksForFiveSeconds) {
    chart().events().SeriesSelected(QStringLiteral("RSI"));
    EXPECT_EQ(selection.SelectedObjectKind, QStringLiteral("497"));
    EXPECT_EQ(selection.SelectedObjectName, QStringLiteral("RSI"));
    // The pause is stored as a point on the monotonic clock, not as a length: the current reading
    // plus five seconds.
    EXPECT_EQ(tickPause, f.clock.monotonic() + std::chrono::seconds(5));
}

TEST_F(ChartInteractionTest, TheObjectListKeepsTheKindItIsAskedFor) {
    ChartObjectListState& list = f.window->objectList;
    // The list is filled by one event per object, and the filter is applied as each arrives. Of
    // the four below only the two of kind 497 are kept.
    list.ChartObjectFilter = 497;
    chart().events().ObjectEnumerated(QStringLiteral("X.close"), 0, 502);
    chart().events().ObjectEnumerated(QStringLiteral("RSI"), 1, 497);
    chart().events().ObjectEnumerated(QStringLiteral("Trend Line"), 0, 604);
    chart().events().ObjectEnumerated(QStringLiteral("MACD"), 2, 497);
    ASSERT_EQ(list.ChartObjectCount, 2);
    // Entries start at index 1 and slot 0 is not counted, so the size is one more than
    // ChartObjectCount. Loops over this list must run from 1 to the count.
    ASSERT_EQ(list.ChartObjectList.size(), 3u);
    EXPECT_EQ(list.ChartObjectList[1].Name, QStringLiteral("RSI"));
    EXPECT_EQ(list.ChartObjectList[1].Detail, 1);
    EXPECT_EQ(list.ChartObjectList[2].Name, QStringLiteral("MACD"));
    EXPECT_EQ(list.ChartObjectList[2].ObjectType, 497);
    list.ChartObjectFilter = 0;
    chart().events().ObjectEnumerated(QStringLiteral("Trend Line"), 0, 604);
    // Filter 0 lets the 604 through that was dropped before. It is added after the existing two,
    // so a new enumeration does not reset the count by itself.
    EXPECT_EQ(list.ChartObjectCount, 3);
}

TEST_F(ChartInteractionTest, ThePriceScaleMarksFollowTheChartAndTheTradeManager) {
    bars(100);
    // Reads the marks and then clears them, so each expectation below sees only what its own call
    // added. The comparison covers the order too.
    const auto marks = [this] {
        std::vector<double> values;
        for (const auto& [value, series] : chart().valueScaleMarks(0)) values.push_back(value);
        chart().ClearValueScaleMarks(0);
        return values;
    };
    view(60, 100);  // 41 displayed: the last bar's high and low too
    drawing.ValueScaleMarks(0);
    // In order: the last bar's high 202 and low 199, the visible high 202 and low 159 (bar 60),
    // and the last close 201. With all 100 bars shown, the first two drop out.
    EXPECT_EQ(marks(), (std::vector<double>{202, 199, 202, 159, 201}));

    view(1, 100);
    f.tradeManager.TradingType = TradingTypes::Manual;
    f.window->dynamic.TrailSL_Status = true;
    f.window->dynamic.TrailSL_Price = 150;
    TradeManagerEntry e;
    e.InUse = true;
    e.TargetPrice = 210;
    e.StopLossPrice = 0;  // none
    f.tradeManager.TradeManagerEntries.push_back(e);
    f.window->scrip.TradeManagerID = 1;
    drawing.ValueScaleMarks(0);
    // Under manual trading the entry's target of 210 is marked. Its stop loss of 0 counts as none,
    // and the trailing stop of 150 is not shown although it is switched on.
    EXPECT_EQ(marks(), (std::vector<double>{202, 100, 201, 210}));

    f.tradeManager.TradingType = TradingTypes::Automatic;
    f.window->scrip.TradeManagerID = 0;
    editing().mStudieButtonName = QStringLiteral("Crosshairs");
    editing().MousePrice = 175.5;
    drawing.ValueScaleMarks(0);
    // Under automatic trading the trailing stop is marked instead, and the crosshair adds the
    // price under the pointer as the last mark.
    EXPECT_EQ(marks(), (std::vector<double>{202, 100, 201, 150, 175.5}));

    drawing.ValueScaleMarks(1);
    ASSERT_EQ(chart().valueScaleMarks(1).size(), 1u);
    // The volume panel gets a single mark, the last bar's volume: 10 * 100.
    EXPECT_DOUBLE_EQ(chart().valueScaleMarks(1)[0].first, 1000);
}

TEST_F(ChartInteractionTest, TheScaleResetNeedsThePointerTwoPastTheLastBarAndTheRefitKeepsTheBand) {
    bars(100);
    view(1, 100);
    editing().ShiftXYScale = true;
    editing().yaxBandPrice = 4;
    chart().FixValueScale(0, 300, 50);
    // One past the last bar is still too close: neither the fixed scale nor the band may change.
    // At 102 the scale is released, the limits are refilled from the visible bars and the band is
    // dropped.
    editing().MouseRecord = 101;
    chart().events().ScaleReset();
    EXPECT_TRUE(chart().valueScaleFixed(0));
    EXPECT_DOUBLE_EQ(editing().yaxBandPrice, 4);
    editing().MouseRecord = 102;
    chart().events().ScaleReset();
    EXPECT_FALSE(chart().valueScaleFixed(0));
    EXPECT_DOUBLE_EQ(editing().yaxMaxPrice, 202);
    EXPECT_DOUBLE_EQ(editing().yaxMinPrice, 100);
    EXPECT_DOUBLE_EQ(editing().yaxBandPrice, 0);

    chart().events().ScaleRefit();  // no band: the scale stays automatic
    EXPECT_FALSE(chart().valueScaleFixed(0));
    // Visible high 105 and low 100 with a band of 2.5: 107.5 to 97.5.
    view(1, 3);
    editing().yaxBandPrice = 2.5;
    ASSERT_DOUBLE_EQ(chart().GetVisibleMaxValue(QStringLiteral("X.High")), 105);
    ASSERT_DOUBLE_EQ(chart().GetVisibleMinValue(QStringLiteral("X.Low")), 100);
    chart().events().ScaleRefit();
    // The range comes back as minimum, then maximum: 100 - 2.5 and 105 + 2.5. The band is applied
    // on both sides.
    EXPECT_EQ(chart().panelValueRange(0), std::make_pair(97.5, 107.5));
}

// ---- Clear Signals

TEST_F(ChartInteractionTest, ClearSignalsRemovesTheMarksNumberedOneToTheirCount) {
    bars(10);
    for (const char* name : {"USER1", "USER2"})
        chart().AddSymbolObject(0, 100, 1, QString(), QLatin1String(name), QString());
    // The gap in the numbering is deliberate: three buy marks mean that the names BUY1 to BUY3 are
    // tried, so BUY7 is never reached.
    for (const char* name : {"BUY1", "BUY2", "BUY7"})
        chart().AddBuiltInSymbol(0, 100, 1, ChartObjectKind::BuySymbol, QLatin1String(name), QString());
    chart().AddBuiltInSymbol(0, 100, 1, ChartObjectKind::SellSymbol, QStringLiteral("SELL1"), QString());
    chart().AddBuiltInSymbol(0, 100, 1, ChartObjectKind::ExitSymbol, QStringLiteral("EXIT1"), QString());
    ChartLiveServices services;
    ChartLiveWindow live(*f.window, services);
    live.mnuClearSignals_Click();
    EXPECT_EQ(chart().GetObjectCount(ChartObjectKind::PictureMarker), 0);
    EXPECT_EQ(chart().GetObjectCount(ChartObjectKind::SellSymbol), 0);
    EXPECT_EQ(chart().GetObjectCount(ChartObjectKind::ExitSymbol), 0);
    // Only the numbers 1 to 3 are tried.
    EXPECT_EQ(chart().GetObjectCount(ChartObjectKind::BuySymbol), 1);
    EXPECT_NE(chart().object(ChartObjectKind::BuySymbol, QStringLiteral("BUY7")), nullptr);
}

}  // namespace
}  // namespace zentor::test
