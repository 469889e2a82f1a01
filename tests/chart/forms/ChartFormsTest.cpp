// The chart windows on their own: the context menu, Form load, opening and closing through the
// chart module, the active chart, full screen through the pane, Deactivate and the trade manager's
// view of the charts.

#include "chart/forms/ChartContextMenu.h"
#include "chart/forms/MdlChart.h"
#include "chart/view/ChartView.h"
#include "tests/chart/forms/ChartFormsFixture.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QMenu>
#include <QTimer>

namespace zentor::test {
namespace {

using MdlChart::CloseChartWindow;
using MdlChart::OpenChartWindow;

// Lists the menu from top to bottom with a dash for each separator, so positions in the list count
// the separators too.
QStringList captionsOf(const QMenu* menu) {
    QStringList out;
    for (const QAction* a : menu->actions()) out << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
}

// Checks a sample of the tree item by item, then the shape of the strategy menu and the interval
// numbers. The menu is built without a chart, so this is its state before a window changes it.
TEST(ChartContextMenu, TreeHasTheItemsCaptionsKeysAndStates) {
    QWidget owner;
    ChartContextMenu menu(&owner);
    EXPECT_EQ(menu.mnuGetMenu()->objectName(), QStringLiteral("mnuGetMenu"));
    EXPECT_TRUE(menu.mnuGetMenu()->title().isEmpty());

    // An index of -1 marks an item that is alone under its name; the others are members of an
    // array of items sharing one name.
    struct Item {
        const char* name;
        int index;
        const char* caption;
        const char* keys;
        bool visible;
        bool enabled;
    };
    const Item items[] = {
        {"mnuCloseChart", -1, "&Close Chart", "", true, true},
        {"mnuBuyOrder", -1, "&Buy Order", "F1", true, true},
        {"mnuSellOrder", -1, "&Sell Order", "F2", true, true},
        {"mnuRefresh", -1, "&Refresh", "F5", true, true},
        {"mnuFullScreen", -1, "&Full Screen", "Ctrl+F", true, true},
        {"mnuStrategy", -1, "Buy && Sell Strategy", "", true, true},
        {"mnuChartTypes", -1, "Chart &Type", "", false, true},
        {"mnuChartType", 3, "&Candle", "", true, true},
        {"mnuPriceStyles", -1, "Price &Styles", "", false, false},
        {"mnuBarInterval", 5, "&5 Minute", "Ctrl+I", true, true},
        {"mnuBarInterval", 8, "&7  Minute", "", true, true},
        {"mnuBarInterval", 23, "&Monthly", "Ctrl+M", true, true},
        {"mnuVolumPanel", -1, "&Volum Panel", "Ctrl+V", true, true},
        {"mnuDelete", -1, "&Delete", "Del", true, true},
        {"mnuRemoveTemplate", -1, "&Remove Template", "", true, true},
        {"mnuTemplateList", 0, "", "", false, true},
        {"mnuImportExports", 2, "&Print...", "", true, true},
        {"mnuExpTickData", -1, "&Export Data", "", true, true},
        {"mnusendsms", -1, "&Send SMS", "", false, false},
    };
    for (const Item& it : items) {
        SCOPED_TRACE(it.name);
        const QAction* a = menu.action(QString::fromLatin1(it.name), it.index);
        ASSERT_NE(a, nullptr);
        if (*it.caption) {
            EXPECT_EQ(a->text(), QString::fromLatin1(it.caption));
        }
        EXPECT_EQ(a->shortcut(), QKeySequence(QString::fromLatin1(it.keys)));
        EXPECT_EQ(a->isVisible(), it.visible);
        // A hidden action also reads disabled.
        if (it.visible) {
            EXPECT_EQ(a->isEnabled(), it.enabled);
        }
    }

    // 31 strategies with separators after the third and the ninth, then "Set as Default".
    const QStringList strategies = captionsOf(menu.menu(QStringLiteral("mnuStrategy")));
    // The four extra lines are the two separators inside the list, one before the last line, and
    // that line itself: 31 strategies make 35 lines. Three strategies put the first separator at
    // position 3; six more follow at 4 to 9, which puts the second at 10.
    ASSERT_EQ(strategies.size(), 31 + 4);
    EXPECT_EQ(strategies.mid(0, 5),
              (QStringList{"&Option Spreads", "&Time Breakout", "&Renko Pro", "-", "&Dynamic Trading v1.0"}));
    EXPECT_EQ(strategies.at(10), QStringLiteral("-"));
    EXPECT_EQ(strategies.at(11), QStringLiteral("&Robotic"));
    EXPECT_EQ(strategies.mid(strategies.size() - 3), (QStringList{"&GANN Square +", "-", "Set as Default"}));
    EXPECT_EQ(menu.action(QStringLiteral("mnuPHLBreakoutStrategy"))->text(),
              QStringLiteral("PHL - Breakout"));

    // The interval items: minutes by member, separators at 6, 15 and 20.
    const std::pair<int, int> minutes[] = {{1, 1},     {5, 5},      {6, 0},      {7, 6},
                                           {11, 10},   {14, 45},    {16, 60},    {19, 240},
                                           {21, 1440}, {22, 10080}, {23, 43200}, {24, 0}};
    // The separator at 6 and the index 24 past Monthly both give 0. The long intervals are in
    // minutes too: 21 gives 1440 for a day, 22 gives 7 x 1440 = 10080, and 23 counts a month as 30
    // days, 43200.
    for (const auto& [index, expected] : minutes)
        EXPECT_EQ(ChartContextMenu::BarIntervalMinutes(index), expected) << index;
    EXPECT_TRUE(menu.action(QStringLiteral("mnuBarInterval"), 15)->isSeparator());
}

TEST(ChartContextMenu, IconsGoByCaptionAndAMissingPictureIsSkipped) {
    QWidget owner;
    ChartContextMenu menu(&owner);
    QStringList asked;
    menu.AttachMenuIcons([&](const QString& key) {
        asked << key;
        if (key == QLatin1String("REFRESH")) throw BasicError(35601, QStringLiteral("Element not found"));
        QPixmap p(16, 16);
        p.fill(key == QLatin1String("DELETE") ? Qt::red : Qt::blue);
        return QIcon(p);
    });
    // The failed lookup is counted too, since the key is noted before the throw; 19 includes the
    // bindings that were still tried after it.
    EXPECT_EQ(asked.size(), 19);
    EXPECT_TRUE(menu.action(QStringLiteral("mnuRefresh"))->icon().isNull());
    // Both items with the "DELETE" picture have it, and the bindings after the failed one ran.
    EXPECT_FALSE(menu.action(QStringLiteral("mnuDelete"))->icon().isNull());
    EXPECT_FALSE(menu.action(QStringLiteral("mnuRemoveTemplate"))->icon().isNull());
    EXPECT_FALSE(menu.action(QStringLiteral("mnuImportExports"), 2)->icon().isNull());
    EXPECT_TRUE(menu.action(QStringLiteral("mnuMarketDepth"))->icon().isNull());
}

TEST(FrmChart, LoadMakesTheWindowActiveWithItsControlsAndDefaults) {
    ChartDeskWorld w;
    FrmChart* first = qobject_cast<FrmChart*>(w.desk->CreateForm());
    ASSERT_NE(first, nullptr);
    // The form was created without load(), so its record is added by hand. The record makes the
    // form findable and lets the world's destructor delete it.
    w.windows.push_back({first, w.nextHandle++, true, std::make_unique<FakePane>()});
    EXPECT_EQ(w.desk->ActiveChartForm(), first);
    FrmChart* second = qobject_cast<FrmChart*>(w.desk->CreateForm());
    w.windows.push_back({second, w.nextHandle++, false, std::make_unique<FakePane>()});
    // Active before it was ever activated; the handle follows later.
    EXPECT_EQ(w.desk->ActiveChartForm(), second);
    EXPECT_EQ(w.desk->ActiveChartControl(), &second->chartWindow().StockChart);
    EXPECT_EQ(w.desk->ActiveChartHwnd(), 0u);

    EXPECT_EQ(second->windowTitle(), QStringLiteral("Chart"));
    for (const char* name :
         {"FraChart", "StockChart", "picPriceBox", "picLoadingProcess", "txApidata", "txtText"})
        EXPECT_NE(second->findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
    EXPECT_EQ(second->StockChart()->parentWidget(), second->FraChart());
    // The window has not been shown, so isVisible() would be false for each child. isVisibleTo()
    // asks whether the banner would appear along with its window.
    EXPECT_FALSE(second->picLoadingProcess()->isVisibleTo(second));
    ASSERT_NE(second->findChild<QTimer*>(QStringLiteral("timTimer")), nullptr);
    EXPECT_EQ(second->timTimer()->interval(), 500);
    EXPECT_TRUE(second->timTimer()->isActive());

    // No Charts.ini and no Strategy.ini: the volume panel is wanted and the strategy is "0".
    const ChartWindow& c = second->chartWindow();
    EXPECT_TRUE(c.look.VolumePanel);
    EXPECT_EQ(c.signal.ChartStrategyID, 0);
    EXPECT_EQ(c.signal.ChartStrategy, QStringLiteral("0"));
    EXPECT_FALSE(c.requests.ReqChartReLoading);
}

// The expected sizes follow from the window's 600 x 400: the frame starts 5 above the top and is 5
// taller, and the chart is 5 smaller each way and starts at 2, 7. The banner keeps its own size
// and is centred, at 187, 177.
TEST(FrmChart, ResizeLaysOutFrameChartAndBanner) {
    ChartDeskWorld w;
    auto* f = qobject_cast<FrmChart*>(w.desk->CreateForm());
    w.windows.push_back({f, w.nextHandle++, true, std::make_unique<FakePane>()});
    f->resize(600, 400);
    // Called directly because Qt holds back the resize event of a widget that has not been shown.
    f->Form_Resize();
    EXPECT_EQ(f->FraChart()->geometry(), QRect(0, -5, 600, 405));
    EXPECT_EQ(f->StockChart()->geometry(), QRect(2, 7, 595, 395));
    const QRect banner = f->picLoadingProcess()->geometry();
    EXPECT_EQ(banner.size(), QSize(226, 46));
    EXPECT_EQ(banner.topLeft(), QPoint((600 - 226) / 2, (400 - 46) / 2));
}

TEST(MdlChart, FirstChartGoesIntoTheMainWindowAndFurtherOnesDockAgainstIt) {
    ChartDeskWorld w;
    OpenChartWindow(*w.desk, ChartDesk::FormName(), 5, false);
    ASSERT_EQ(w.windows.size(), 1u);
    FrmChart* main = w.form(1);
    ASSERT_NE(main, nullptr);
    FakePane* mainPane = w.paneOf(main);
    // This is the control's Tag, the scrip that was asked for. The window's own Tag is a separate
    // value; the unload test sets it to stand for a loaded scrip.
    EXPECT_EQ(main->chartWindow().StockChart.Tag, QStringLiteral("5"));
    EXPECT_EQ(mainPane->dockStyle, ChartPane::DockToTop);
    EXPECT_EQ(mainPane->reference, QStringLiteral("FrmMarketWatch"));
    EXPECT_EQ(mainPane->dockSize, 1000);
    EXPECT_EQ(mainPane->PinState(), ChartPane::Pinned);
    EXPECT_TRUE(mainPane->PaneVisible());
    ASSERT_EQ(w.entries.size(), 1u);
    EXPECT_EQ(w.entries[0].index, 1);
    EXPECT_EQ(w.entries[0].tag, QStringLiteral("1"));
    EXPECT_EQ(w.entries[0].caption, QStringLiteral("&New REVaduv"));
    EXPECT_TRUE(w.fileSepVisible);
    EXPECT_EQ(w.calls.filter(QStringLiteral("attach")).size(), 1);
    // Showing the pane recorded the window as the one shown.
    EXPECT_EQ(w.desk->ShownChartHwnd, 1u);

    // Gives the first chart a known height, since the next open trims it by fixed amounts: 31 off
    // the control leaves 419, and 21 off the frame leaves 429.
    main->resize(600, 450);
    OpenChartWindow(*w.desk, ChartDesk::FormName(), 0, false);
    ASSERT_EQ(w.windows.size(), 2u);
    FrmChart* second = w.form(2);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(w.desk->ActiveChartForm(), second);
    EXPECT_EQ(second->chartWindow().StockChart.Tag, QStringLiteral("0"));
    EXPECT_EQ(second->chartWindow().openFire.sOpenFire_TmLoaded, 0);
    FakePane* pane = w.paneOf(second);
    EXPECT_EQ(pane->dockStyle, ChartPane::DockToNone);
    EXPECT_EQ(pane->reference, QStringLiteral("FrmChart"));
    EXPECT_TRUE(pane->PaneVisible());
    ASSERT_EQ(w.entries.size(), 2u);
    EXPECT_EQ(w.entries[1].index, 2);
    EXPECT_EQ(w.entries[1].tag, QStringLiteral("2"));
    // The second entry shrinks the main window's chart and frame.
    EXPECT_EQ(main->StockChart()->height(), 450 - 31);
    EXPECT_EQ(main->FraChart()->height(), 450 - 21);

    // Closing the first chart frees its index only at the top: the next chart gets entry 3.
    CloseChartWindow(*w.desk, 1);
    OpenChartWindow(*w.desk, ChartDesk::FormName(), 0, false);
    ASSERT_EQ(w.entries.size(), 2u);
    EXPECT_EQ(w.entries.back().index, 3);
}

TEST(MdlChart, OpeningHiddenListsADisabledEntryWithoutShowingAnything) {
    ChartDeskWorld w;
    // At 15 twips to a pixel, 3000 pixels are 45000 twips, above the 32767 that a signed 16-bit
    // value can hold. The open has to get past that and still add the menu entry.
    w.mainWidth = 3000;  // 45000 twips do not fit the pane's 16-bit dock size
    OpenChartWindow(*w.desk, ChartDesk::FormName(), 9, true);
    FrmChart* main = w.form(1);
    ASSERT_NE(main, nullptr);
    FakePane* pane = w.paneOf(main);
    EXPECT_FALSE(pane->PaneVisible());
    // An empty reference was passed in, while (unset) would mean no call. The dock size below
    // still has its start value of -1, so the pane was never given one.
    EXPECT_EQ(pane->reference, QString());
    EXPECT_EQ(pane->dockSize, -1);
    ASSERT_EQ(w.entries.size(), 1u);
    EXPECT_FALSE(w.entries[0].enabled);
    EXPECT_FALSE(w.fileSepVisible);
}

TEST(MdlChart, CloseRemovesTheEntryFirstAndReportsItsCaption) {
    ChartDeskWorld w;
    OpenChartWindow(*w.desk, ChartDesk::FormName(), 0, false);
    OpenChartWindow(*w.desk, ChartDesk::FormName(), 0, false);
    w.calls.clear();
    CloseChartWindow(*w.desk, 2);
    // The trailing 1 is the removal mode. The entry goes while the window still exists, and the
    // unload that follows adds no second menu call.
    EXPECT_EQ(w.calls, (QStringList{"menu 2 &New REVaduv 1", "close 2"}));
    EXPECT_EQ(w.desk->FormByHandle(2), nullptr);
    EXPECT_EQ(w.entries.size(), 1u);
    // The ampersand shows that this is the menu entry's caption. The entry is gone by now, so its
    // text has to be read before the removal.
    EXPECT_EQ(w.panelTexts[1], QStringLiteral("&New REVaduv closed successfully."));
    ASSERT_FALSE(w.world.eventLog.lines.empty());
    EXPECT_EQ(w.world.eventLog.lines.back().text, QStringLiteral("&New REVaduv closed successfully."));
    EXPECT_EQ(w.world.eventLog.lines.back().colour, 12345u);

    // A handle no loaded window has: nothing at all.
    w.calls.clear();
    const std::size_t lines = w.world.eventLog.lines.size();
    CloseChartWindow(*w.desk, 77);
    EXPECT_TRUE(w.calls.isEmpty());
    EXPECT_EQ(w.world.eventLog.lines.size(), lines);
}

// Unloads a window with a scrip and one without, and checks that the second leaves the menu and
// the trade manager alone. The two differ in the window's Tag, where 0 stands for no scrip.
TEST(FrmChart, UnloadReleasesMenuEntryAndTradeManagerEntryOnlyAfterAScrip) {
    ChartDeskWorld w;
    const std::int32_t scrip = w.world.addSymbol({QStringLiteral("NIFTY25MARFUT")});
    OpenChartWindow(*w.desk, ChartDesk::FormName(), scrip, false);
    OpenChartWindow(*w.desk, ChartDesk::FormName(), 0, false);
    FrmChart* loaded = w.form(1);
    FrmChart* empty = w.form(2);

    // Window 1 showed the scrip: its entry is bound to a trade-manager entry.
    loaded->chartWindow().Tag = QString::number(scrip);
    loaded->chartWindow().Caption = QStringLiteral("NIFTY25MARFUT : 5 Minute | 1Week");
    w.robotManager->AttachChartsToTradeManager();
    const std::int32_t tm = loaded->chartWindow().scrip.TradeManagerID;
    ASSERT_GT(tm, 0);
    ASSERT_TRUE(w.world.state.at(tm).InUse);
    // The window that never loaded a scrip was given the Tag "0".
    EXPECT_EQ(empty->chartWindow().Tag, QStringLiteral("0"));

    w.calls.clear();
    // The record's QPointer turns null here, so the world does not delete the form again at the
    // end.
    delete empty;  // as the main window's close-all unloads a window
    EXPECT_TRUE(w.calls.isEmpty()) << w.calls.join(u'|').toStdString();
    EXPECT_TRUE(w.world.state.at(tm).InUse);

    loaded->chartWindow().scrip.COMP = QStringLiteral("NIFTY25MARFUT");
    // Called directly so that the form is still there to look at afterwards. The world deletes it
    // later, and a second unload must then release nothing again.
    loaded->Form_Unload();
    EXPECT_EQ(w.calls, (QStringList{"menu 1 NIFTY25MARFUT : 5 Minute | 1Week 1"}));
    EXPECT_FALSE(w.world.state.at(tm).InUse);
    EXPECT_EQ(loaded->chartWindow().scrip.TradeManagerID, 0);
    EXPECT_TRUE(loaded->chartWindow().scrip.COMP.isEmpty());
    // Unloading runs once.
    w.calls.clear();
    loaded->Form_Unload();
    EXPECT_TRUE(w.calls.isEmpty());
}

// Takes the menu item through its states with the pane's hide and show signals. The word Click in
// the item's Tag is a mark left by a trigger: the next hide clears it and, while the mark is
// there, does not count as leaving full screen.
TEST(FrmChart, FullScreenPinsAndUnpinsThroughThePane) {
    ChartDeskWorld w;
    OpenChartWindow(*w.desk, ChartDesk::FormName(), 0, false);
    FrmChart* f = w.form(1);
    FakePane* pane = w.paneOf(f);
    QAction* item = f->menu().action(QStringLiteral("mnuFullScreen"));
    w.calls.clear();

    struct State {
        const char* caption;
        bool checked;
        const char* tag;
        std::int32_t pin;
        bool visible;
    };
    const auto expect = [&](const State& s, const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(item->text(), QString::fromLatin1(s.caption));
        EXPECT_EQ(item->isChecked(), s.checked);
        EXPECT_EQ(item->property("Tag").toString(), QString::fromLatin1(s.tag));
        EXPECT_EQ(pane->PinState(), s.pin);
        EXPECT_EQ(pane->PaneVisible(), s.visible);
    };

    item->trigger();
    expect({"&Normal Screen", true, "Click", ChartPane::UnPinned, true}, "full screen");
    // The hide that the unpinning brings only consumes the mark.
    pane->PaneVisible(false);
    expect({"&Normal Screen", true, "", ChartPane::UnPinned, false}, "first hide");
    // The pane signals changes of state only, so it has to be shown before it can be hidden again.
    pane->PaneVisible(true);
    pane->PaneVisible(false);
    // With the mark gone, hiding the unpinned chart means leaving full screen: the pane is pinned
    // again and brought back into view, which is why visible is true right after
    // PaneVisible(false).
    expect({"&Full Screen", false, "", ChartPane::Pinned, true}, "second hide");
    EXPECT_EQ(w.calls, (QStringList{"mnuChart 0", "mnuChart 1", "mnuChart 0", "mnuChart 1"}));

    // "&Normal Screen" pins back at once.
    item->trigger();
    item->trigger();
    expect({"&Full Screen", false, "Click", ChartPane::Pinned, true}, "normal screen");
    // A hide of a pinned chart only clears the mark.
    pane->PaneVisible(false);
    expect({"&Full Screen", false, "", ChartPane::Pinned, false}, "hide when pinned");
}

TEST(FrmChart, ActivateRecordsTheShownChartAndDeactivateEndsEditing) {
    ChartDeskWorld w;
    OpenChartWindow(*w.desk, ChartDesk::FormName(), 0, false);
    OpenChartWindow(*w.desk, ChartDesk::FormName(), 0, false);
    FrmChart* f = w.form(1);
    w.calls.clear();

    f->Form_Activate();
    EXPECT_EQ(w.desk->ShownChartHwnd, 1u);

    ChartWindow& c = f->chartWindow();
    c.editing.UserEditing = true;
    f->Form_Deactivate();
    EXPECT_FALSE(c.editing.UserEditing);
    EXPECT_TRUE(w.calls.isEmpty());  // the interval did not change: the period toolbar is left alone

    c.editing.UserEditing = true;
    // This flag is what makes the deactivation call the period toolbar's hook. It is cleared along
    // the way, so one change of interval is reported once.
    c.requests.ChartPeriodYes = true;
    f->Form_Deactivate();
    EXPECT_FALSE(c.editing.UserEditing);
    EXPECT_FALSE(c.requests.ChartPeriodYes);
    EXPECT_EQ(w.calls, QStringList{"mixed state"});

    // The keyboard focus entering the window activates it; leaving it deactivates it.
    FrmChart* g = w.form(2);
    g->show();
    // Focus changes may arrive through the event loop, so the events are processed before the
    // shown handle is read. The assertion first makes sure that the focus really went into the
    // window; without it the checks after it would say nothing about the handlers.
    QApplication::setActiveWindow(g);
    g->StockChart()->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(g->isAncestorOf(QApplication::focusWidget()));
    EXPECT_EQ(w.desk->ShownChartHwnd, 2u);
    g->chartWindow().editing.UserEditing = true;
    f->show();
    QApplication::setActiveWindow(f);
    f->StockChart()->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(g->chartWindow().editing.UserEditing);
    EXPECT_EQ(w.desk->ShownChartHwnd, 1u);
}

// Moves the active chart from window to window and checks both sides of a move: what the new chart
// sets and what the old one gives up. The charts differ in type to cover a new type, the type
// already shown and type 0.
TEST(ChartDesk, SetActiveChartMovesTheReferencesAndResetsTheChartLeft) {
    ChartDeskWorld w;
    OpenChartWindow(*w.desk, ChartDesk::FormName(), 0, false);
    OpenChartWindow(*w.desk, ChartDesk::FormName(), 0, false);
    OpenChartWindow(*w.desk, ChartDesk::FormName(), 0, false);
    FrmChart* a = w.form(1);
    FrmChart* b = w.form(2);
    FrmChart* c = w.form(3);
    a->chartWindow().Caption = QStringLiteral("NIFTY : 5 Minute | 1Week");
    a->chartWindow().look.ChartType = 3;
    b->chartWindow().look.ChartType = 2;
    c->chartWindow().look.ChartType = 0;  // an empty chart, captioned "Chart"
    // Starts at 2 so that the move to chart 1, which has type 3, must write the button. A value of
    // 0 would mean no toolbar.
    w.chartTypeButton = 2;

    w.desk->SetActiveChart(1);
    EXPECT_EQ(w.desk->ActiveChartForm(), a);
    EXPECT_EQ(w.desk->ActiveChartHwnd(), 1u);
    EXPECT_EQ(w.chartTypeButton, 3);
    EXPECT_EQ(w.panelTexts[1],
              QStringLiteral("NIFTY : 5 Minute | 1Week chart activated to perform further analysis."));

    // A repeat changes nothing, not even the status text.
    w.panelTexts.clear();
    w.desk->SetActiveChart(1);
    EXPECT_TRUE(w.panelTexts.empty());

    ZentorChartX& ca = a->chartWindow().StockChart;
    ZentorChartX& cb = b->chartWindow().StockChart;
    ca.CrossHairs = true;
    ca.MousePointer = 2;
    a->chartWindow().editing.UserEditing = true;
    cb.CrossHairs = true;
    b->chartWindow().editing.UserEditing = true;
    // Now equal to the type of chart 2, so the next move has nothing to write. Clearing calls
    // makes a needless write show up.
    w.chartTypeButton = 2;
    w.calls.clear();
    w.desk->SetActiveChart(2);
    EXPECT_EQ(w.desk->ActiveChartControl(), &cb);
    EXPECT_FALSE(ca.CrossHairs);
    EXPECT_EQ(ca.MousePointer, 0);
    EXPECT_FALSE(a->chartWindow().editing.UserEditing);
    EXPECT_TRUE(cb.CrossHairs);
    EXPECT_TRUE(b->chartWindow().editing.UserEditing);
    EXPECT_TRUE(w.calls.filter(QStringLiteral("type button")).isEmpty());  // already showing 2
    EXPECT_TRUE(w.panelTexts.empty());                                     // "Chart" says nothing

    // Type 0 leaves the button as it is.
    w.desk->SetActiveChart(3);
    EXPECT_EQ(w.desk->ActiveChartForm(), c);
    EXPECT_EQ(w.chartTypeButton, 2);

    // A closed chart's handle changes nothing, and the status timer keeps asking.
    CloseChartWindow(*w.desk, 1);
    // ShownChartHwnd holds the chart to move to, and AppStatusStep is the poll that makes the
    // move. Here it names a window that is gone, so the active chart stays at 3.
    w.desk->ShownChartHwnd = 1;
    w.desk->AppStatusStep();
    EXPECT_EQ(w.desk->ActiveChartForm(), c);
    EXPECT_EQ(w.desk->ActiveChartHwnd(), 3u);

    // The status timer follows the shown chart; nothing moves once shutdown began.
    w.desk->ShownChartHwnd = 2;
    w.appHalted = true;
    w.desk->AppStatusStep();
    EXPECT_EQ(w.desk->ActiveChartHwnd(), 3u);
    w.appHalted = false;
    w.desk->AppStatusStep();
    EXPECT_EQ(w.desk->ActiveChartForm(), b);
    EXPECT_EQ(w.desk->ActiveChartHwnd(), 2u);
}

TEST(ChartDesk, TradeManagerPortReadsAndWritesTheCharts) {
    ChartDeskWorld w;
    OpenChartWindow(*w.desk, ChartDesk::FormName(), 4, false);
    FrmChart* f = w.form(1);
    ChartWindow& c = f->chartWindow();
    c.signal.ChartStrategy = QStringLiteral("Dynamic");
    c.signal.ChartStrategyID = 6;
    c.signal.ChartStrategyPLMode = 1;
    c.requests.ChartPrvInterval = 15;
    c.signal.StockTrend = QStringLiteral("BUY");

    const std::vector<ChartWindowInfo> charts = w.desk->OpenCharts();
    ASSERT_EQ(charts.size(), 1u);
    EXPECT_EQ(charts[0].Hwnd, 1);
    EXPECT_EQ(charts[0].StockChartTag, QStringLiteral("4"));
    EXPECT_EQ(charts[0].ChartStrategy, QStringLiteral("Dynamic"));
    // The port gives the strategy number out as text, though the chart holds it as a number.
    EXPECT_EQ(charts[0].ChartStrategyID, QStringLiteral("6"));
    EXPECT_EQ(charts[0].ChartPrvInterval, 15);
    EXPECT_EQ(charts[0].ChartStrategyPLMode, 1);

    w.desk->SetChartTag(1, QStringLiteral("4"));
    w.desk->SetTradeManagerID(1, 3);
    EXPECT_EQ(c.Tag, QStringLiteral("4"));
    EXPECT_EQ(c.scrip.TradeManagerID, 3);
    EXPECT_EQ(w.desk->StockTrend(1), QStringLiteral("BUY"));
    // No window has handle 9: the read gives an empty string here, and ShowChartPane gives false
    // below.
    EXPECT_EQ(w.desk->StockTrend(9), QString());

    w.desk->PreparePriceBox(1);
    EXPECT_TRUE(c.priceBox.robotMark);
    EXPECT_EQ(c.priceBox.height, 1300);

    // Hidden first, so that the pane's return to view must come from ShowChartPane.
    w.paneOf(f)->PaneVisible(false);
    EXPECT_TRUE(w.desk->ShowChartPane(1));
    EXPECT_TRUE(w.paneOf(f)->PaneVisible());
    EXPECT_FALSE(w.desk->ShowChartPane(9));
}

// Blanks are replaced one for one, with no trimming or joining, so the result is as long as the
// input: one blank before x and two after it give one plus before and two after.
TEST(MainText, SpaceToPlusReplacesEveryBlank) {
    EXPECT_EQ(Main::SpaceToPlus(QStringLiteral("a b c")), QStringLiteral("a+b+c"));
    EXPECT_EQ(Main::SpaceToPlus(QStringLiteral(" x  ")), QStringLiteral("+x++"));
    EXPECT_EQ(Main::SpaceToPlus(QStringLiteral("none")), QStringLiteral("none"));
}

}  // namespace
}  // namespace zentor::test
