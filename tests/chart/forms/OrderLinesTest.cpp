// Dropping a chart's lines: the target and stop-loss lines ask to re-place the entry's prices, the
// trader's horizontal and vertical lines are straightened, every release selects, pauses and saves.

#include "chart/forms/OrderLines.h"
#include "settings_store/RobotSettings.h"
#include "tests/chart/window/ChartWindowFixture.h"

#include <gtest/gtest.h>

namespace zentor::test {
namespace {

// Drops lines on a chart of 50 bars with one open BUY entry and checks the entry's prices, the
// redrawn lines, the selection and the saves. The scripted host answers the confirmation, records
// each question and counts the saves. A drop first puts the pointer's record and price into the
// window's editing state, because the release handler takes the position from there. A confirmed
// target or stop-loss drop changes the entry, while a refused one draws the line back at the
// entry's price. The last test goes through the chart's own events, which needs the bind() call in
// the fixture's constructor.
class ScriptedHost final : public OrderLineHost {
public:
    bool ConfirmLineModify(std::int32_t scrip, const QString& side, const QString& line,
                           double price) override {
        // Keeps the question as one text, such as "STOPLOSS BUY 2 @ 101.25". With an empty side
        // two spaces remain after the line's name.
        asks.push_back(line + QLatin1Char(' ') + side + QLatin1Char(' ') + QString::number(scrip) +
                       QStringLiteral(" @ ") + QString::number(price));
        // The bar is only shown (and can only confirm) for an entry with an open side.
        return answer && !side.isEmpty();
    }
    void SaveScripDrawings() override { ++saves; }
    bool answer = true;
    QStringList asks;
    int saves = 0;
};

class OrderLinesTest : public ::testing::Test {
protected:
    OrderLinesTest() {
        settings.TargetLineColor = 0x00AA00;
        settings.TargetLineType = 1;
        settings.StopLossLineColor = 0x0000AA;
        settings.StopLossLineType = 2;
        ZentorChartX& chart = f.window->StockChart;
        chart.Symbol = QStringLiteral("X");
        chart.AddSeries(QStringLiteral("X.close"), ChartSeriesType::Line, chart.AddChartPanel());
        // The minute runs from 15 to 64, so the last bars rely on the date function carrying 9:64
        // over to 10:04.
        for (int i = 0; i < 50; ++i) {
            chart.AppendValue(QStringLiteral("X.close"),
                              ZentorChartX::JDateFromParts(2023, 12, 15, 9, 15 + i, 0), 100 + i);
        }
        // The right end expected of the stop-loss line is worked out from this count.
        EXPECT_EQ(chart.RecordCount(), 50);
        TradeManagerEntry e;
        e.ScripID = 2;
        e.InUse = true;
        e.NetSide = QStringLiteral("BUY");
        e.NetQty = 50;
        e.TargetPrice = 120;
        e.StopLossPrice = 95;
        e.PLMode = EntryPLModes::ChartStrategy;
        // The entry has to land at index 1, which both entry() and the window's TradeManagerID
        // use.
        f.tradeManager.TradeManagerEntries.push_back(e);
        f.window->scrip.CompCode = 2;
        f.window->scrip.TradeManagerID = 1;
        lines.bind();
    }
    TradeManagerEntry& entry() { return f.tradeManager.at(1); }
    // Calls the release handler directly, without the chart's event. The editing state must be set
    // first, or the handler would use the position of the previous drop.
    void drop(const QString& name, int record, double price) {
        f.window->editing.MouseRecord = record;
        f.window->editing.MousePrice = price;
        lines.ObjectReleased(ChartObjectKind::Line, name);
    }
    const ChartObject* line(const QString& name) {
        return f.window->StockChart.object(ChartObjectKind::Line, name);
    }

    // The first three must be declared before lines, which is built from them. The constructor
    // body fills settings only afterwards, so lines has to read the fixture's own object for the
    // colours to show.
    ChartWindowFixture f;
    RobotSettings settings;
    ScriptedHost host;
    OrderLines lines{*f.window, settings, host};
};

TEST_F(OrderLinesTest, AConfirmedStopLossDropRePlacesTheEntryAndKeepsTheFirstSavedMode) {
    drop(QStringLiteral("STOPLOSS"), 30, 101.25);
    ASSERT_EQ(host.asks, QStringList{QStringLiteral("STOPLOSS BUY 2 @ 101.25")});
    EXPECT_DOUBLE_EQ(entry().StopLossPrice, 101.25);
    EXPECT_EQ(entry().PLMode, EntryPLModes::TradeManager);
    // The mode in force before the drop is kept aside when a hand-set price switches the entry to
    // TradeManager.
    EXPECT_EQ(entry().PrevPLMode, EntryPLModes::ChartStrategy);
    const ChartObject* o = line(QStringLiteral("STOPLOSS"));
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->record1, 0);
    // The line spans the chart from record 0 to 25 past the 50 bars, wherever along it the pointer
    // let go; the 30 of the drop plays no part.
    EXPECT_EQ(o->record2, 50 + 25);
    EXPECT_DOUBLE_EQ(o->value1, 101.25);
    EXPECT_DOUBLE_EQ(o->value2, 101.25);
    EXPECT_EQ(o->color, 0x0000AAu);
    EXPECT_EQ(o->lineStyle, 2);
    EXPECT_TRUE(o->selectable);
    EXPECT_EQ(lines.selection.SelectedObjectName, QStringLiteral("STOPLOSS"));
    EXPECT_EQ(lines.selection.SelectedObjectKind, QStringLiteral("604"));
    // The exact comparison works because the fixture's clock does not move between the drop and
    // this check.
    EXPECT_EQ(lines.selection.LiveUpdatePauseUntil, f.clock.monotonic() + std::chrono::seconds(5));
    EXPECT_EQ(host.saves, 1);

    // PLMode is already TradeManager here. Saving it a second time would overwrite ChartStrategy,
    // the mode to remember.
    drop(QStringLiteral("TARGET"), 30, 130);
    EXPECT_DOUBLE_EQ(entry().TargetPrice, 130);
    EXPECT_EQ(entry().PrevPLMode, EntryPLModes::ChartStrategy);  // the mode before the first hand-set price
    EXPECT_EQ(line(QStringLiteral("TARGET"))->record2, 150);
}

TEST_F(OrderLinesTest, ADeclinedDropOrAFlatEntryPutsTheLineBack) {
    host.answer = false;
    drop(QStringLiteral("TARGET"), 10, 90);
    EXPECT_DOUBLE_EQ(entry().TargetPrice, 120);
    EXPECT_EQ(entry().PLMode, EntryPLModes::ChartStrategy);
    // The fixture draws no TARGET line, so this one comes from the refused drop itself, at the
    // entry's 120 and not at the 90 of the pointer.
    ASSERT_NE(line(QStringLiteral("TARGET")), nullptr);
    EXPECT_DOUBLE_EQ(line(QStringLiteral("TARGET"))->value1, 120);

    host.answer = true;
    // An entry without a side gets no confirmation even though the host would say yes, so the
    // price must stay as it was.
    entry().NetSide.clear();
    drop(QStringLiteral("TARGET"), 10, 90);
    EXPECT_EQ(host.asks.back(), QStringLiteral("TARGET  2 @ 90"));
    EXPECT_DOUBLE_EQ(entry().TargetPrice, 120);
    EXPECT_DOUBLE_EQ(line(QStringLiteral("TARGET"))->value1, 120);
    EXPECT_TRUE(f.window->editing.tsWhatIsMove.isEmpty());
}

TEST_F(OrderLinesTest, TheTradersLinesAreStraightenedAndOtherObjectsOnlySelected) {
    ZentorChartX& chart = f.window->StockChart;
    // Starts sloped, from 240 at record 3 to 260 at record 45, so that the straightening shows:
    // both ends take the pointer's 250.55.
    chart.AddLineObject(0, 240, 3, 260, 45, QStringLiteral("Horizontal Line 3"));
    lines.ObjectMoveStarting(QStringLiteral("Horizontal Line 3"));
    EXPECT_EQ(f.window->editing.tsWhatIsMove, QStringLiteral("Horizontal Line 3"));
    drop(QStringLiteral("Horizontal Line 3"), 40, 250.55);
    const ChartObject* h = line(QStringLiteral("Horizontal Line 3"));
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->record1, 0);
    EXPECT_EQ(h->record2, 340);
    EXPECT_DOUBLE_EQ(h->value1, 250.55);
    EXPECT_DOUBLE_EQ(h->value2, 250.55);
    EXPECT_TRUE(f.window->editing.tsWhatIsMove.isEmpty());

    chart.AddLineObject(0, 90, 10, 140, 12, QStringLiteral("Vertical Line 9"));
    // The second end is at record 12, where the pointer is, so the line is left as it was and its
    // first end stays at 10.
    drop(QStringLiteral("Vertical Line 9"), 12, 100);  // already on the pointer's bar
    EXPECT_EQ(line(QStringLiteral("Vertical Line 9"))->record1, 10);
    // On another bar both ends move to record 20, while the second end keeps its price of 140; the
    // pointer's 100 is not used.
    drop(QStringLiteral("Vertical Line 9"), 20, 100);
    EXPECT_EQ(line(QStringLiteral("Vertical Line 9"))->record1, 20);
    EXPECT_EQ(line(QStringLiteral("Vertical Line 9"))->record2, 20);
    EXPECT_DOUBLE_EQ(line(QStringLiteral("Vertical Line 9"))->value2, 140);

    // A name that is neither an order line nor one of the trader's straight lines is not noted as
    // being moved.
    lines.ObjectMoveStarting(QStringLiteral("Trend 1"));
    EXPECT_TRUE(f.window->editing.tsWhatIsMove.isEmpty());
    const int saves = host.saves;
    lines.ObjectReleased(ChartObjectKind::Drawing, QStringLiteral("Text 1"));
    EXPECT_EQ(lines.selection.SelectedObjectKind, QStringLiteral("504"));
    EXPECT_EQ(host.saves, saves + 1);
    // A released picture marker is ignored: the selection stays on "Text 1" and nothing is saved.
    lines.ObjectReleased(ChartObjectKind::PictureMarker, QStringLiteral("Sym"));
    EXPECT_EQ(lines.selection.SelectedObjectName, QStringLiteral("Text 1"));
    EXPECT_EQ(host.saves, saves + 1);
    EXPECT_TRUE(host.asks.isEmpty());
}

TEST_F(OrderLinesTest, TheChartControlsEventsReachTheHandlers) {
    f.window->editing.MouseRecord = 5;
    f.window->editing.MousePrice = 99.5;
    // Goes through the chart's event instead of the handler. The price still comes from the
    // editing state set above, and the host confirms by default.
    f.window->StockChart.events().ObjectReleased(ChartObjectKind::Line, QStringLiteral("STOPLOSS"), 0, 0);
    EXPECT_DOUBLE_EQ(entry().StopLossPrice, 99.5);
    f.window->StockChart.events().ObjectMoveStarting(ChartObjectKind::Line, QStringLiteral("TARGET"), 0, 0);
    EXPECT_EQ(f.window->editing.tsWhatIsMove, QStringLiteral("TARGET"));
}

}  // namespace
}  // namespace zentor::test
