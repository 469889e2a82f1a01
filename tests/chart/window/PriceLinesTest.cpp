/*
 * Checks the horizontal lines a chart shows for the last price and for the target and stop loss of
 * its trade. The window holds the ID of a trade manager entry; UpdatePriceLines_Status reads that
 * entry and the chart's last close, then draws or removes lines under three fixed keys. The look
 * passed in supplies the colours and types and the switch for the last price line. Several tests
 * first put a line on the chart, so that a removal can be told from a line that was not there.
 */
#include "chart/window/PriceLines.h"

#include "settings_store/RobotSettings.h"
#include "tests/chart/window/ChartLinesFixture.h"

#include <gtest/gtest.h>
#include <algorithm>

namespace zentor {
namespace {

using test::ChartLinesFixture;

const QString kLtp = QStringLiteral("LTPPRICE");
const QString kTarget = QStringLiteral("TARGET");
const QString kStopLoss = QStringLiteral("STOPLOSS");

// Gives the three lines different colours and types, so that a mix-up between them shows in the
// tests.
TradeLineLook look(bool ltpOn = true) {
    RobotSettings r;
    r.LTPLineColor = 11;
    r.LTPLineType = 1;
    r.TargetLineColor = 22;
    r.TargetLineType = 3;
    r.StopLossLineColor = 33;
    r.StopLossLineType = 4;
    return tradeLineLook(r, ltpOn);
}

class PriceLines : public ::testing::Test, public ChartLinesFixture {
public:
    PriceLines() {
        // Closes rise from 100.5 to 104.5, so the last price is 104.5 at record 5.
        for (int k = 0; k < 5; ++k) bar(2023, 12, 15, 9, 15 + k, 100, 101, 99, 100.5 + k);
        tradeManager.TradeManagerEntries.resize(3);
        // The ID is the index into the entries, so ID 2 needs at least three of them. ID 0 counts
        // as no entry.
        window->scrip.TradeManagerID = 2;
        chart().LineColor = 777;
    }
    TradeManagerEntry& entry() { return tradeManager.TradeManagerEntries[2]; }
};

TEST_F(PriceLines, TargetAndStopLossFollowTheEntry) {
    struct Case {
        const char* what;
        double target;
        bool targetSet;
        double stopLoss;
        bool stopLossSet;
        bool targetDrawn;
        bool stopLossDrawn;
    };
    // A line needs both its flag and a price other than 0. With either one alone, the line left
    // from the earlier call must go.
    const Case cases[] = {
        {"both set", 120, true, 90, true, true, true},
        {"price without its flag", 120, false, 90, true, false, true},
        {"flag without a price", 0, true, 90, false, false, false},
    };
    for (const Case& c : cases) {
        // Lines of an earlier call are there to be removed.
        DrawHorizontalPriceLine(chart(), kTarget, 1, 1, 1, 0, true);
        DrawHorizontalPriceLine(chart(), kStopLoss, 1, 1, 1, 0, true);
        entry().TargetPrice = c.target;
        entry().TargetModified = c.targetSet;
        entry().StopLossPrice = c.stopLoss;
        entry().StopLossModified = c.stopLossSet;
        UpdatePriceLines_Status(*window, look());
        EXPECT_EQ(line(kTarget) != nullptr, c.targetDrawn) << c.what;
        EXPECT_EQ(line(kStopLoss) != nullptr, c.stopLossDrawn) << c.what;
        EXPECT_EQ(chart().LineColor, 777u) << c.what;
    }

    // The last row ended with both lines removed, so the entry is filled again before the
    // attributes are checked.
    entry().TargetPrice = 120;
    entry().TargetModified = true;
    entry().StopLossPrice = 90;
    entry().StopLossModified = true;
    UpdatePriceLines_Status(*window, look());
    const ChartObject* target = line(kTarget);
    const ChartObject* stopLoss = line(kStopLoss);
    ASSERT_NE(target, nullptr);
    ASSERT_NE(stopLoss, nullptr);
    EXPECT_EQ(target->record1, 0);
    EXPECT_EQ(target->record2, 105);  // 100 records beyond the last
    EXPECT_DOUBLE_EQ(target->value1, 120);
    EXPECT_DOUBLE_EQ(target->value2, 120);
    EXPECT_EQ(target->color, 22u);
    EXPECT_EQ(target->lineStyle, 3);
    EXPECT_TRUE(target->selectable);
    EXPECT_EQ(target->attributeA, 1);
    EXPECT_EQ(target->attributeB, 0);
    EXPECT_EQ(stopLoss->color, 33u);
    EXPECT_EQ(stopLoss->lineStyle, 4);
    EXPECT_DOUBLE_EQ(stopLoss->value1, 90);
    // The target is drawn first.
    const auto objects = chart().objects();
    // Both positions are looked up in the same list, so comparing the iterators compares the
    // drawing order.
    const auto at = [&objects](const ChartObject* o) { return std::find(objects.begin(), objects.end(), o); };
    EXPECT_LT(at(target), at(stopLoss));
}

TEST_F(PriceLines, NoEntryOrAnEntryNoLongerThereRemovesBothLines) {
    // 0 is no entry and 9 lies past the three entries. Each round first draws the target with the
    // valid ID 2, so its absence afterwards is the work of the second call.
    for (std::int32_t id : {0, 9}) {
        entry().TargetPrice = 120;
        entry().TargetModified = true;
        window->scrip.TradeManagerID = 2;
        UpdatePriceLines_Status(*window, look());
        ASSERT_NE(line(kTarget), nullptr);
        window->scrip.TradeManagerID = id;
        UpdatePriceLines_Status(*window, look());
        EXPECT_EQ(line(kTarget), nullptr) << id;
        EXPECT_EQ(line(kStopLoss), nullptr) << id;
    }
}

TEST_F(PriceLines, LastPriceLine) {
    UpdatePriceLines_Status(*window, look());
    const ChartObject* ltp = line(kLtp);
    ASSERT_NE(ltp, nullptr);
    EXPECT_DOUBLE_EQ(ltp->value1, 104.5);
    EXPECT_EQ(ltp->record2, 105);
    EXPECT_EQ(ltp->color, 11u);
    EXPECT_EQ(ltp->lineStyle, 1);
    EXPECT_FALSE(ltp->selectable);
    EXPECT_EQ(ltp->attributeA, 1);

    // Switched off, the method leaves the line alone.
    bar(2023, 12, 15, 9, 20, 100, 110, 99, 109);
    // The new bar closes at 109, yet the line must stay at 104.5: with the switch off it is
    // neither moved nor removed.
    UpdatePriceLines_Status(*window, look(false));
    ASSERT_NE(line(kLtp), nullptr);
    EXPECT_DOUBLE_EQ(line(kLtp)->value1, 104.5);

    // A chart without records loses the line.
    chart().ClearAll();
    // Drawn after the clearing, so that the update has a line to remove.
    DrawHorizontalPriceLine(chart(), kLtp, 50, 1, 1, 0, false);
    UpdatePriceLines_Status(*window, look());
    EXPECT_EQ(line(kLtp), nullptr);
}

TEST_F(PriceLines, HorizontalLineAttributeMode) {
    // Apart from the key, the two calls differ only in the fifth argument: 1 is stored as
    // attribute 1, and 0 as -1.
    DrawHorizontalPriceLine(chart(), QStringLiteral("A"), 10, 5, 1, 2, false);
    DrawHorizontalPriceLine(chart(), QStringLiteral("B"), 10, 5, 0, 2, false);
    EXPECT_EQ(line(QStringLiteral("A"))->attributeA, 1);
    EXPECT_EQ(line(QStringLiteral("B"))->attributeA, -1);
    EXPECT_EQ(line(QStringLiteral("B"))->color, 5u);
    EXPECT_EQ(chart().LineColor, 777u);
}

}  // namespace
}  // namespace zentor
