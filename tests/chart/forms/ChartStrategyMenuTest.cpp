// The chart's strategy menu: what choosing a strategy item sets on the chart and its trade-manager
// entry, the refusal while the chart's robot trades, and "Set as Default".

#include "chart/forms/ChartContextMenu.h"
#include "chart/forms/ChartStrategyMenu.h"

#include "tests/chart/window/ChartWindowFixture.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QAction>
#include <QMenu>
#include <QWidget>

namespace zentor::test {
namespace {

// Fixture for one menu wired to one chart that is bound to trade-manager entry 2. The starting
// values (price style 5, both P/L modes 2, entry strategy 6) serve as markers: a value left alone
// can be told from one that a choice writes. Clicks go through the menu's own actions, and what
// the menu asks of its surroundings lands in the lists below.
class StrategyMenu : public ::testing::Test {
protected:
    StrategyMenu() : menu(&owner) {
        w.scrip.COMP = QStringLiteral("ACME-EQ");
        w.look.ChartType = ChartTypes::Normal;
        w.StockChart.PriceStyle = 5;
        // Three elements: index 0 is the blank one that must stay unwritten, index 2 is the
        // chart's own, and an ID of 3 or more points at nothing.
        f.tradeManager.TradeManagerEntries.resize(3);
        w.scrip.TradeManagerID = 2;
        entry().PLMode = 2;
        entry().PrevPLMode = 2;
        entry().ChartStrategyID = 6;
        // Both callbacks capture this fixture and only record: the page callback keeps page name
        // and mode in parallel lists, the message callback joins its arguments as "title: text",
        // so the expected messages in the tests start with the title.
        ConnectStrategyMenu(menu, w,
                            StrategyMenuServices{[this](const QString& page, std::int32_t mode) {
                                                     pages << page;
                                                     modes.push_back(mode);
                                                 },
                                                 [this](const QString& text, const QString& title) {
                                                     messages << title + QStringLiteral(": ") + text;
                                                 }});
    }

    TradeManagerEntry& entry() { return f.tradeManager.TradeManagerEntries[2]; }
    void click(const char* item) { menu.action(QString::fromLatin1(item))->trigger(); }
    // Collects in menu order the names of the items that carry a check mark. Comparing the whole
    // list with a single name proves both that the item is checked and that the one chosen before
    // it was unchecked.
    QStringList checkedItems() const {
        QStringList out;
        for (const QAction* a : menu.menu(QStringLiteral("mnuStrategy"))->actions()) {
            if (a->isChecked()) out << a->objectName();
        }
        return out;
    }

    ChartWindowFixture f;
    // Must be declared after f: members are initialised in declaration order, and this reference
    // is taken from f's window.
    ChartWindow& w = *f.window;
    QWidget owner;
    ChartContextMenu menu;
    QStringList pages;
    std::vector<std::int32_t> modes;
    QStringList messages;
};

TEST_F(StrategyMenu, ItemsFollowTheMenuOrderWithTheirNumbers) {
    const auto rows = StrategyMenuRows();
    ASSERT_EQ(rows.size(), 31U);
    const QList<QAction*> actions = menu.menu(QStringLiteral("mnuStrategy"))->actions();
    QStringList names;
    for (const QAction* a : actions) names << a->objectName();
    EXPECT_EQ(names.indexOf(QStringLiteral("menuline13")), 3);
    EXPECT_EQ(names.indexOf(QStringLiteral("menuline14")), 10);
    EXPECT_EQ(names.last(), QStringLiteral("mnuSetAsDefaultStrategy"));
    // The number is not the row's position: there are 31 rows, yet one of them has number 32. Code
    // that stores or compares a strategy must use the number, not an index.
    EXPECT_EQ(FindStrategyMenuRow(QStringLiteral("mnuPHLBreakoutStrategy"))->number, 32);
    EXPECT_EQ(FindStrategyMenuRow(QStringLiteral("mnuSetAsDefaultStrategy")), nullptr);
    EXPECT_TRUE(checkedItems().isEmpty());
}

// What one choice sets.
struct ChoiceCase {
    const char* item;
    std::int32_t number;
    const char* text;  // ChartStrategy afterwards ("before" when left alone)
    const char* page;  // "" for none
    std::int32_t plMode;
    // 6 is the entry's value from the fixture, so 6 here means that the entry stays as it was,
    // while 20 and 19 mean that the choice wrote its own number.
    std::int32_t entryNumber;  // the entry's ChartStrategyID afterwards
    std::int32_t chartType;
    int priceStyle;
};

class StrategyChoices : public StrategyMenu, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(StrategyChoices, SetTheChartAndItsEntry) {
    const ChoiceCase& c = GetParam();
    w.signal.ChartStrategy = QStringLiteral("before");
    click("mnuZigZagStrategy");  // some other strategy was checked before
    // Drops what the ZigZag click recorded, so that the list holds the page of the tested item
    // alone.
    pages.clear();
    click(c.item);
    EXPECT_EQ(checkedItems(), QStringList({QString::fromLatin1(c.item)}));
    // An empty text in the case means that the choice leaves the chart's text alone. What is then
    // found is "ZigZag", which the first click wrote over "before".
    EXPECT_EQ(w.signal.ChartStrategy,
              QString::fromLatin1(c.text).isEmpty() ? QStringLiteral("ZigZag") : QString::fromLatin1(c.text));
    EXPECT_EQ(pages, *c.page ? QStringList({QString::fromLatin1(c.page)}) : QStringList());
    EXPECT_EQ(entry().PLMode, c.plMode);
    EXPECT_EQ(entry().PrevPLMode, c.plMode);
    EXPECT_EQ(entry().ChartStrategyID, c.entryNumber);
    EXPECT_EQ(w.look.ChartType, c.chartType);
    // The 0 does not always come from the tested item: Renko and Robot keep the style they find,
    // and they find the 0 that ZigZag set.
    EXPECT_EQ(w.StockChart.PriceStyle, c.priceStyle);
    // The chart takes the number in each of these cases, the entry only in some: Renko gives 4 on
    // the chart while the entry stays at 6, Option Spreads gives 20 on both.
    EXPECT_EQ(w.signal.ChartStrategyID, c.number);
    EXPECT_EQ(w.signal.ChartStrategyPLMode, c.plMode);
    EXPECT_TRUE(w.requests.ReqChartReLoading);
}

// The item name becomes the test name, so an item may appear only once in this list and its name
// must hold only letters, digits and underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(
    Items, StrategyChoices,
    ::testing::Values(
        ChoiceCase{"mnuOptionSpreads", 20, "Option Spreads", "Option Spreads", 1, 20, ChartTypes::Normal, 0},
        ChoiceCase{"mnuRenkoStrategy", 4, "", "Renko Pro", 0, 6, ChartTypes::Renko, 0},
        ChoiceCase{"mnuDynamicStrategy", 6, "", "", 0, 6, ChartTypes::HeikinAshiDay, 0},
        ChoiceCase{"mnuRobotStrategy", 1, "", "", 0, 6, ChartTypes::Normal, 0},
        ChoiceCase{"mnuSupertrendStrategy", 12, "Supertrend +", "Supertrend +", 0, 6, ChartTypes::Normal, 0},
        ChoiceCase{"mnuHLBreakoutStrategy", 7, "H/L Breakout", "H/L Breakout", 1, 6, ChartTypes::Normal, 0},
        ChoiceCase{"mnuHTRTrendReverseStrategy", 19, "HTR Reverse", "", 0, 19, ChartTypes::Normal, 0}),
    [](const auto& info) { return std::string(info.param.item); });

TEST_F(StrategyMenu, RoboticAndBandNFibKeepThePriceStyle) {
    // ZigZag set the price style to 0 before; start again from the trader's style.
    for (const char* item : {"mnuRobotStrategy", "mnuBandNFibBaseStratergy", "mnuRenkoStrategy"}) {
        w.StockChart.PriceStyle = 5;
        click(item);
        EXPECT_EQ(w.StockChart.PriceStyle, 5) << item;
    }
}

// The breakout block starts afresh at a change of strategy, before the page writes it: the page's
// values are what the new strategy finds; the same strategy chosen again keeps the block.
TEST_F(StrategyMenu, AChangeOfStrategyStartsTheBreakoutBlockBeforeThePage) {
    w.signal.ChartStrategyID = 5;  // Open Fire, with its state
    w.openFire.sOpenFire_OpenType = 4;
    w.openFire.sOpenFire_OrderInitiateType = QStringLiteral("BUY");
    std::vector<double> seenByPage;
    // This page callback replaces the fixture's: it notes the block's state at the moment the page
    // runs and then writes a value of its own, which makes the order of reset and page visible.
    const StrategyMenuServices services{[&](const QString&, std::int32_t) {
                                            seenByPage.push_back(w.openFire.sOpenFire_OpenType);
                                            w.openFire.sOpenFire_TgtVal = 80;
                                        },
                                        {}};
    const StrategyMenuRow& hl = *FindStrategyMenuRow(QStringLiteral("mnuHLBreakoutStrategy"));
    ASSERT_EQ(SelectChartStrategy(w, menu, hl, services), StrategyChoice::Selected);
    // The 4 was already gone when the page ran. The 80 checked below is still there afterwards, so
    // no reset follows the page.
    EXPECT_EQ(seenByPage, std::vector<double>{0});
    EXPECT_TRUE(w.openFire.sOpenFire_OrderInitiateType.isEmpty());
    EXPECT_EQ(w.openFire.sOpenFire_TgtVal, 80);
    // The chart's strategy is now 7, the number of this row, so the second call is no change and
    // "SELL" has to survive it.
    w.openFire.sOpenFire_OrderInitiateType = QStringLiteral("SELL");
    ASSERT_EQ(SelectChartStrategy(w, menu, hl, services), StrategyChoice::Selected);
    EXPECT_EQ(w.openFire.sOpenFire_OrderInitiateType, QStringLiteral("SELL"));
}

TEST_F(StrategyMenu, ChoosingTheCheckedItemAgainRepeatsEveryStep) {
    click("mnuEMAStrategy");
    w.requests.ReqChartReLoading = false;
    click("mnuEMAStrategy");
    EXPECT_EQ(pages, QStringList({"EMA", "EMA"}));
    EXPECT_EQ(modes, (std::vector<std::int32_t>{0, 0}));
    EXPECT_EQ(checkedItems(), QStringList({"mnuEMAStrategy"}));
    EXPECT_TRUE(w.requests.ReqChartReLoading);
}

TEST_F(StrategyMenu, AChartWhoseRobotTradesKeepsItsStrategy) {
    click("mnuSwingStrategy");
    w.requests.ReqChartReLoading = false;
    w.signal.ChartStrategy = QStringLiteral("Swing");
    entry().RobotTradeOn = true;
    // Option Spreads would set mode 1 and number 20, so the 2 here and the entry's 6 would reveal
    // a write that slipped past the refusal.
    entry().PLMode = 2;
    pages.clear();

    click("mnuOptionSpreads");
    EXPECT_EQ(checkedItems(), QStringList({"mnuSwingStrategy"}));
    EXPECT_TRUE(pages.isEmpty());
    EXPECT_EQ(w.signal.ChartStrategyID, 3);
    EXPECT_EQ(w.signal.ChartStrategy, QStringLiteral("Swing"));
    EXPECT_EQ(entry().PLMode, 2);
    EXPECT_EQ(entry().ChartStrategyID, 6);
    EXPECT_FALSE(w.requests.ReqChartReLoading);
    EXPECT_EQ(f.eventLog.lines.back(),
              QStringLiteral("ACME-EQ - Strategy change has been blocked, Since robotic system is ON."));
}

// A P/L mode the trader set by hand (2) on an entry that holds a position stays with its saved mode
// when the strategy changes with the robot off; the chart keeps the strategy's own mode to hand
// over later. A flat entry takes the strategy's mode as before.
TEST_F(StrategyMenu, AHandSetModeOfAnOpenPositionSurvivesAStrategyChange) {
    // Long and short both count as a position, so the menu must look for a quantity other than
    // zero, not above it.
    for (const std::int32_t netQty : {50, -50}) {
        entry().PLMode = EntryPLModes::TradeManager;
        entry().PrevPLMode = EntryPLModes::ChartStrategy;
        entry().NetQty = netQty;
        click("mnuDHLReverseStrategy");  // P/L mode 1, the entry takes the number at once
        EXPECT_EQ(entry().PLMode, EntryPLModes::TradeManager) << netQty;
        EXPECT_EQ(entry().PrevPLMode, EntryPLModes::ChartStrategy) << netQty;
        EXPECT_EQ(entry().ChartStrategyID, 16);
        EXPECT_EQ(w.signal.ChartStrategyID, 16);
        EXPECT_EQ(w.signal.ChartStrategyPLMode, 1);
        EXPECT_TRUE(w.requests.ReqChartReLoading);
    }
    entry().NetQty = 0;
    click("mnuZigZagStrategy");
    EXPECT_EQ(entry().PLMode, 0);
    EXPECT_EQ(entry().PrevPLMode, 0);
}

TEST_F(StrategyMenu, AChartWithoutAnEntryNeverWritesTheEmptyElement) {
    // 0 means no entry and 7 lies past the three elements; both have to be treated as unbound.
    for (const std::int32_t unbound : {0, 7}) {
        w.scrip.TradeManagerID = unbound;
        click("mnuDHLReverseStrategy");  // P/L mode 1, the entry takes the number at once
        const TradeManagerEntry& blank = f.tradeManager.TradeManagerEntries[0];
        EXPECT_EQ(blank.PLMode, 0);
        EXPECT_EQ(blank.PrevPLMode, 0);
        EXPECT_EQ(blank.ChartStrategyID, 0);
        EXPECT_EQ(w.signal.ChartStrategyID, 16);
        EXPECT_EQ(w.signal.ChartStrategyPLMode, 1);  // the chart hands it to its entry once bound
        EXPECT_TRUE(w.requests.ReqChartReLoading);
    }
    EXPECT_EQ(f.tradeManager.TradeManagerEntries.size(), 3U);
}

TEST_F(StrategyMenu, SetAsDefaultStoresTheChartsStrategy) {
    w.signal.ChartStrategy = QStringLiteral("Pair: Dynmc");
    w.signal.ChartStrategyID = 20;
    w.signal.ChartStrategyPLMode = 1;
    click("mnuSetAsDefaultStrategy");
    EXPECT_EQ(f.settings.DefaultStrategySetting(0, 0, QString()), QStringLiteral("20"));
    EXPECT_EQ(f.settings.DefaultStrategySetting(0, 1, QString()), QStringLiteral("Pair: Dynmc"));
    EXPECT_EQ(f.settings.DefaultStrategySetting(0, 2, QString()), QStringLiteral("1"));
    EXPECT_EQ(messages, QStringList({"Save Strategy...: Now Pair: Dynmc strategy is default."}));
    EXPECT_FALSE(menu.action(QStringLiteral("mnuSetAsDefaultStrategy"))->isChecked());
}

TEST_F(StrategyMenu, SetAsDefaultThatCannotBeStoredSaysSo) {
    // "Strategy.ini" cannot be written where a folder of that name stands.
    const QString file = f.temp.path(QStringLiteral("\\settings\\Strategy.ini"));
    // The file has to go first: a folder cannot be made where a file of the same name stands.
    QFile::remove(file);
    ASSERT_TRUE(QDir().mkpath(file));
    w.signal.ChartStrategy = QStringLiteral("SuperTrend");
    w.signal.ChartStrategyID = 12;
    click("mnuSetAsDefaultStrategy");
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith("Save Strategy...: The default strategy could not be saved"));
    EXPECT_FALSE(messages[0].contains("is default"));
}

}  // namespace
}  // namespace zentor::test
