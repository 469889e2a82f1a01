/*
 * Drives the four pane windows as a user would, through key presses, menu items and calls of their
 * event handlers, and checks grids, titles, settings and chart records. Each window gets its
 * surroundings as a set of callbacks, so the tests can answer questions, read messages, change the
 * time or report the feed as down without real dialogs or a network. Most steps build on the ones
 * before: a filter, a current row or a saved setting carries over to the next check. Windows that
 * delete themselves are held by QPointer, and their deferred deletion is carried out by hand, as
 * no event loop runs here.
 */
#include "base/BlockingFetch.h"
#include "monitors/panes/windows/FrmIndexWatch.h"
#include "monitors/panes/windows/FrmMarketStrategy.h"
#include "monitors/panes/windows/FrmSpanMargin.h"
#include "monitors/panes/windows/FrmWeightageChart.h"
#include "platform/BasicError.h"
#include "platform/Clock.h"
#include "platform/grid/FlexGrid.h"
#include "platform/grid/FlexGridModel.h"
#include "settings_store/MdlINIReader.h"
#include "tests/monitors/panes/PanesFixture.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <algorithm>

namespace zentor::test {
namespace {

// Time stands still until a test changes the public member, so a timer handler sees exactly the
// moment that the test has set.
class FixedClock final : public Clock {
public:
    QDateTime now() const override { return at; }
    std::chrono::milliseconds monotonic() const override { return {}; }
    QDateTime at = QDateTime(QDate(2024, 3, 5), QTime(10, 0));
};

// Screenshots of the windows go beside the test program; they are not part of the repository.
void saveShot(QWidget& window, const char* name) {
    window.grab().save(QCoreApplication::applicationDirPath() + QStringLiteral("/") + QString::fromLatin1(name));
}

// Starts at row 1 because row 0 holds the headings; a grid with headings alone gives an empty
// list.
QStringList column(const grid::FlexGridModel& m, int col) {
    QStringList texts;
    for (int r = 1; r < m.rows(); ++r) texts << m.text(r, col);
    return texts;
}

class PaneWindowsTest : public PanesFixture {
protected:
    void SetUp() override {
        PanesFixture::SetUp();
        for (const auto& [name, lot, perLot] : {std::tuple{"RELIANCE", 250, 100000.0}, std::tuple{"ACC", 500, 80000.0},
                                                 std::tuple{"O'NEIL", 100, 50000.0}}) {
            // The rows go in by plain SQL before a window exists, so the window has to find them
            // when it opens. A total of 25 per share at 20 % makes the price cell 125.00.
            exec(QStringLiteral("INSERT INTO SPAN_MARGIN (Symbol, Margin_Lot, TOT_Margin_Prc, TOT_Margin_PerShare, "
                                "TOT_Margin_PerLot) VALUES (?, ?, 20, 25, ?)"),
                 {QString::fromLatin1(name), lot, perLot});
        }
    }

    // The values are matched to the struct's members by position, so their order must follow its
    // declaration. The lambdas capture the fixture, which therefore has to outlive the window that
    // holds them.
    FrmSpanMarginServices spanServices() {
        return {database,
                fetch,
                [] { return QStringLiteral("http://vendor.test"); },
                [] { return QStringLiteral("01/03/2024 09:00:00"); },
                [this](const QString& text) { lastUpdate = text; },
                [] { return QStringLiteral("05/03/2024 10:00:00"); },
                [this](const QString& text, const QString& title) {
                    // The question is noted before the answer is given, so a "No" leaves an entry
                    // in asked as well, and the first "Yes" is found at index 1.
                    asked << title + u':' + text;
                    return answerYes;
                },
                [this](const QString& text, const QString& title) { told << title + u':' + text; }};
    }

    CannedFetch fetch;
    bool answerYes = true;
    QStringList asked;
    QStringList told;
    QString lastUpdate;
};

TEST_F(PaneWindowsTest, SpanMarginFindsFiltersAndUpdates) {
    // The window deletes itself when it closes, so the test must not delete it. QPointer turns
    // null at that moment and lets the end of the test check it.
    QPointer<FrmSpanMargin> window = new FrmSpanMargin(spanServices(), nullptr);
    window->show();
    const grid::FlexGridModel& m = window->grid()->gridModel();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Span Margin! ::01/03/2024 09:00:00"));
    EXPECT_EQ(column(m, 1), (QStringList{"ACC", "O'NEIL", "RELIANCE"}));
    EXPECT_EQ(m.text(1, 2), QStringLiteral("125.00"));

    auto* find = window->findChild<QLineEdit*>(QStringLiteral("TxtFind"));
    find->setFocus();
    // The filter runs while the text is typed; no key or button confirms it.
    QTest::keyClicks(find, QStringLiteral("o'"));
    EXPECT_EQ(find->text(), QStringLiteral("O'"));  // typed letters enter in upper case
    EXPECT_EQ(column(m, 1), QStringList{"O'NEIL"});  // a quote in the find text works

    auto* upper = window->findChild<QLineEdit*>(QStringLiteral("txtFindPrice2"));
    upper->clear();
    // The letter, the minus sign and the point are refused one by one, and the remaining keys 8,
    // 0, 0, 0, 0 make 80000.
    QTest::keyClicks(upper, QStringLiteral("8a-0.000"));
    EXPECT_EQ(upper->text(), QStringLiteral("80000"));
    // ACC appears although the find box still holds O', so a range search takes the place of the
    // name search and does not narrow it. RELIANCE is over the limit with 100000.
    EXPECT_EQ(column(m, 1), (QStringList{"O'NEIL", "ACC"}));  // inclusive, by total margin per lot

    // "No" changes nothing; "Yes" with an error page keeps the rows and says so.
    answerYes = false;
    window->CmdDownload_Click();
    EXPECT_TRUE(told.isEmpty());
    answerYes = true;
    fetch.answer = QStringLiteral("<html><body>Server Error</body></html>");
    window->CmdDownload_Click();
    EXPECT_EQ(told.value(0), QStringLiteral("Span Margin!:Span margin is updated not successful."));
    // After an update the grid is filled by the find box again and no longer by the range, so ACC
    // drops out although its row is still in the table.
    EXPECT_EQ(column(m, 1), QStringList{"O'NEIL"});  // the find box filters what is there
    // The time of the last update is saved for a successful update alone. Saving it here would
    // make old figures look fresh.
    EXPECT_TRUE(lastUpdate.isEmpty());

    fetch.answer = QStringLiteral("ONGC,1925,12,3.5,3.5,15.5,30,250,57750,6737.5,64487.5,x|OBEROI,700,1,2,3,4,5,6,7,8,9,10|");
    find->clear();
    // Both new symbols start with O, so the filter that runs after the update lets them through
    // and the grid shows the whole new table.
    QTest::keyClicks(find, QStringLiteral("O"));
    window->CmdDownload_Click();
    EXPECT_EQ(asked.value(1), QStringLiteral("Update SpanMargin!:Do you want to update span margin?"));
    EXPECT_EQ(told.value(1), QStringLiteral("Span Margin!:2 - Scrip span margin is updated successfully!"));
    EXPECT_EQ(column(m, 1), (QStringList{"OBEROI", "ONGC"}));
    EXPECT_EQ(lastUpdate, QStringLiteral("05/03/2024 10:00:00"));
    // The fixture's callback for the saved time still answers with the old date, and so the title
    // keeps it.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Span Margin! ::01/03/2024 09:00:00"));
    saveShot(*window, "span_margin.png");

    QTest::keyClick(find, Qt::Key_Escape);
    // The pointer is tested first because the window may already be gone by now.
    EXPECT_FALSE(window && window->isVisible());
    // A deferred deletion waits for an event loop, and the test runs none, so the event is
    // delivered by hand. Without this line the window would still exist at the next check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull()) << "Esc unloads the window";
}

TEST_F(PaneWindowsTest, IndexWatchOpensByItsSettingAndExitWritesIt) {
    symbol(1, QStringLiteral("NIFTY 50"), QStringLiteral("NSE"), QStringLiteral("INDEX")).LastPrice = 22150.5;
    quote(1).ChangeRs = 110.25;
    quote(1).ChangePct = 0.5;
    symbol(2, QStringLiteral("IndiaVIX"), QStringLiteral("NSE"), QStringLiteral("INDEX")).LastPrice = 14.2;
    quote(2).ChangeRs = -0.3;
    const QString ini = temp.path(QStringLiteral("settings/Others.ini"));
    bool checked = false;
    // Each block below builds its strip from a new set of services, so the change made for the
    // last one does not reach the others. All of them share the ini file and the checked flag.
    const auto services = [&] {
        return FrmIndexWatchServices{quotes, [] { return std::int32_t{-125}; }, [] { return false; }, ini,
                                     [&checked](bool on) { checked = on; }};
    };

    {
        // No Others.ini: the strip opens and the menu item is checked.
        QPointer<FrmIndexWatch> strip = new FrmIndexWatch(services());
        // The return value tells the caller whether the strip is to stay open; false means that it
        // must not be shown.
        ASSERT_TRUE(strip->Form_Load());
        EXPECT_TRUE(checked);
        strip->show();
        strip->tmrUpdate_Timer();
        // The values are read after a timer call, which takes them from the store and, for the
        // last item checked, from the callback.
        EXPECT_EQ(strip->items()[0].Value, 22150.5);
        EXPECT_EQ(strip->items()[4].Value, -125);
        EXPECT_GT(strip->ContentWidth(), 0);
        // Fitted to its cells, up to the desktop's width (this offscreen desktop is narrower).
        const int desktop = QGuiApplication::primaryScreen()->availableGeometry().width();
        EXPECT_GE(strip->width(), std::min(strip->ContentWidth(), desktop));
        EXPECT_LE(strip->width(), desktop);
        saveShot(*strip, "index_ticker_dark.png");
        strip->HandlePopupCommand(2);
        EXPECT_FALSE(strip->DarkTheme());
        // The timer runs once more so that the picture shows current values in the new theme.
        strip->tmrUpdate_Timer();
        saveShot(*strip, "index_ticker_light.png");
        strip->HandlePopupCommand(5);  // "&Exit"
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(strip.isNull());
        EXPECT_FALSE(checked);
        // This entry is what the next block depends on: its strip finds "False" in the same file.
        EXPECT_EQ(MdlINIReader::ReadIniString(QStringLiteral("IndexWatch"), QStringLiteral("Visible"), ini, {}),
                  QStringLiteral("False"));
    }
    {
        // With "False" it does not stay, and the item ends unchecked.
        checked = true;
        FrmIndexWatch strip(services());
        // The flag was set to true beforehand, so finding it false shows that the load itself
        // cleared the menu item.
        EXPECT_FALSE(strip.Form_Load());
        EXPECT_FALSE(checked);
    }
    {
        // While the program closes, a load does nothing at all.
        checked = false;
        auto halted = services();
        halted.appHalted = [] { return true; };
        // The setting is put back to true, so the refusal that follows can come from the halted
        // program alone. A normal load would now open the strip and check the item.
        MdlINIReader::WriteIniValue(QStringLiteral("IndexWatch"), QStringLiteral("Visible"), true, ini);
        FrmIndexWatch strip(halted);
        EXPECT_FALSE(strip.Form_Load());
        EXPECT_FALSE(checked);
    }
}

TEST_F(PaneWindowsTest, WeightageChartLoadsAGroupAndCountsWhileStarted) {
    const char* names[] = {"ACC", "TCS"};
    for (int i = 0; i < 2; ++i) {
        symbol(i + 1, QString::fromLatin1(names[i]));
        exec(QStringLiteral("INSERT INTO Stock_Name (ID, ScripType, ScripName) VALUES (?, 'EQUITY', ?)"),
             {i + 1, QString::fromLatin1(names[i])});
        // The list has no weights and is not the weighted group, so the chart adds up plain
        // per-cent changes.
        exec(QStringLiteral("INSERT INTO FILTER_STOCKS (FilterType, ScripName) VALUES ('MY LIST', ?)"),
             {QString::fromLatin1(names[i])});
    }
    exec(QStringLiteral("INSERT INTO Group_Master (GroupName) VALUES ('MY LIST')"));
    FixedClock clock;
    bool connected = true;
    dt::OleDate server = dt::fromQDateTime(clock.at);
    // The window reads the time, the server date and the connection through references to the
    // locals above. Changing those steers it later on, and they are declared first so that they
    // outlive it.
    FrmWeightageChart window(FrmWeightageChartServices{database, quotes, clock, [&] { return server; }, [&] { return connected; },
                                                       [] { return false; }, {}, {}});
    window.resize(800, 500);
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Weightage Chart"));
    window.BuildGroupList();
    QStringList groups;
    int myList = 0;
    // The group items share one object name and differ in their index property. Items with an
    // index of 0 or without one are no groups and are passed over.
    for (QAction* a : window.findChildren<QAction*>(QStringLiteral("mnuLoadGroupList")))
        if (a->property("index").toInt() > 0) {
            groups << a->text();
            if (a->text() == QLatin1String("MY LIST")) myList = a->property("index").toInt();
        }
    EXPECT_TRUE(groups.contains(QStringLiteral("MY LIST")));
    // The handler takes the index and not the name, so the right number has to be looked up from
    // the menu first.
    window.mnuLoadGroupList_Click(myList);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Weightage Chart(MY LIST) - 2"));
    EXPECT_TRUE(window.weightageChart().HasSeries(QStringLiteral("MY LIST.PosWeight")));

    quote(1).ChangeRs = 2;
    quote(1).ChangePct = 1.25;
    quote(2).ChangeRs = -1;
    quote(2).ChangePct = -0.5;
    window.timTimer_Timer();
    // The single record is the one that loading the group put in; a counted point would make it
    // two.
    EXPECT_EQ(window.weightageChart().RecordCount(), 1) << "counting is off until \"&Start\"";
    window.item(QStringLiteral("mnuStartWeightage"))->trigger();
    // Counting is on from here, so the missing point can be put down to the connection alone.
    connected = false;
    window.timTimer_Timer();
    EXPECT_EQ(window.weightageChart().RecordCount(), 1) << "nothing while the feed is down";
    connected = true;
    // The local clock and the server date move on by the same five seconds, since the window is
    // given each of them separately.
    clock.at = clock.at.addSecs(5);
    server = dt::fromQDateTime(clock.at);
    window.timTimer_Timer();
    ASSERT_EQ(window.weightageChart().RecordCount(), 2);
    // The net value is 1.25 + (-0.5) = 0.75, and ACC is the one stock that advances.
    EXPECT_EQ(window.weightageChart().GetValue(QStringLiteral("MY LIST.AVG"), 2), 0.75);
    EXPECT_EQ(window.weightageChart().GetValue(QStringLiteral("MY LIST.ADV"), 2), 1);
    saveShot(window, "weightage_chart.png");
}

TEST_F(PaneWindowsTest, MarketStrategyListsTheDayAndHandsARowToTheChart) {
    // The later entry is inserted first, so the grid's order shows that rows are sorted by time.
    // The date is written day first and means 5 March, the same day that the server date callback
    // returns.
    for (const auto& [time, name, code] : {std::tuple{"10:05", "ACC", "7"}, std::tuple{"09:40", "TCS", ""}}) {
        exec(QStringLiteral("INSERT INTO MarketStrategy (ScripName, Action, Price, StopLoss, Target1, Target2, Target3, "
                            "EntryDate, EntryTime, PL, Comments, ScripCode) VALUES (?, 'BUY', 1, 1, 1, 1, 1, '05/03/2024', ?, "
                            "0, '', ?)"),
             {QString::fromLatin1(name), QString::fromLatin1(time), QString::fromLatin1(code)});
    }
    QStringList handed;
    QStringList errors;
    bool chartOpen = false;
    FrmMarketStrategy window(FrmMarketStrategyServices{
        database, [] { return dt::fromParts(2024, 3, 5, 12, 0).value(); }, temp.path(QStringLiteral("settings/Strategy.ini")),
        [&](const QString& symbol, const QString& tag) {
            // The callback fails as a missing chart window would. The window has to catch the
            // error and report it, with the number as title, and not let it leave the handler.
            if (!chartOpen) throw BasicError(91, QStringLiteral("Object variable or With block variable not set"));
            handed << symbol + u'/' + tag;
        },
        [&](const QString& text, const QString& title) { errors << title + u':' + text; }, {}});
    window.resize(900, 400);
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Market Strategies[+]"));
    const grid::FlexGridModel& m = window.grid()->gridModel();
    EXPECT_EQ(m.rows(), 1) << "no rows until the tracker tab is clicked";
    // The rows are loaded by this click. It has to come before the row checks and the double
    // clicks, which would otherwise find nothing but the headings.
    window.tbsStrategy_Click(0);
    EXPECT_EQ(column(m, 1), (QStringList{"TCS", "ACC"}));
    EXPECT_FALSE(window.strategyFrame()->isVisible());

    window.grid()->setCurrentCell(1, 1);
    window.FlxStrategy_DblClick();  // TCS has no scrip code: the chart is not touched
    EXPECT_TRUE(handed.isEmpty());
    EXPECT_TRUE(errors.isEmpty());
    // The handler acts for the row below the current one, which is ACC. ACC has a scrip code, so
    // this time the chart callback is reached and throws.
    window.FlxStrategy_KeyDown(40);  // down to ACC, while no chart window is active
    EXPECT_EQ(errors, QStringList{"91:Object variable or With block variable not set"});
    chartOpen = true;
    // The row is set outright, so the double click does not depend on where the key press left the
    // current cell.
    window.grid()->setCurrentCell(2, 1);
    window.FlxStrategy_DblClick();
    EXPECT_EQ(handed, QStringList{"ACC/7"});
    window.FlxStrategy_KeyDown(40);  // down from the last row: nothing
    // There is no row below ACC, so the count stays at the one from the double click.
    EXPECT_EQ(handed.size(), 1);
}

}  // namespace
}  // namespace zentor::test
