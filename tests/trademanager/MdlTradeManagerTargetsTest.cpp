#include "tests/trademanager/TradeManagerFixture.h"
#include "trademanager/MdlTradeManagerTargets.h"

#include <gtest/gtest.h>

namespace zentor::test {
namespace {

using MdlTradeManager::GetNetOrderTargetAndSL;

struct TargetCase {
    const char* name;
    const char* side;
    std::int32_t netQty;
    double netPrice;
    std::int32_t profitType;  // 0 rupees, 1 percent
    double profit;
    std::int32_t riskType;
    double risk;
    bool netTax;
    std::int32_t storedTarget;  // TgtHistory.ini
    std::int32_t storedRisk;    // RiskHistory.ini
    bool increase;              // quantity increase on (settings and entry)
    std::int32_t quantity;      // the entry's configured quantity
    std::int32_t pairBooked;    // the pair's booked result (both legs); 0 no pair
    double target;
    double stopLoss;
    bool individualTarget;
    // The segment's tax record (only read with Net Tax on).
    std::int16_t scheme = TaxScheme::Turnover;
    double brokerage = 0.01;
    double taxPercent = 0.025;
    std::int32_t positionOrders = 0;
};

constexpr std::uint32_t kTgtColour = 0x00AA00;
constexpr std::uint32_t kSlColour = 0x0000AA;

const TargetCase kCases[] = {
    // The worked example: turnover scheme, Net Tax on, both sides. The tax of 3.5 rupees rounds to 4,
    // 0.08 a unit: 120.08 and 90.08 round down to the tick.
    {"worked example BUY", "BUY", 50, 100.00, 0, 1000, 0, 500, true, 0, 0, false, 50, 0, 120.05, 90.05,
     false},
    {"worked example SELL", "SELL", 50, 100.00, 0, 1000, 0, 500, true, 0, 0, false, 50, 0, 79.90, 109.90,
     false},
    // The tax estimate is whole rupees. 0.07 rupees of tax on one unit is 0: the distances stay 10
    // and 5 (with 0.07 a unit the target would reach 110.05 and the stop loss 95.05).
    {"tax under half a rupee is none", "BUY", 1, 100.00, 0, 10, 0, 5, true, 0, 0, false, 1, 0, 110.00,
     95.00, false},
    {"tax under half a rupee SELL", "SELL", 1, 100.00, 0, 10, 0, 5, true, 0, 0, false, 1, 0, 90.00, 105.00,
     false},
    // 2.5 rupees of tax rounds to the even 2, 0.04 a unit: 120.04 and 90.04 round down to 120.00
    // and 90.00 (2.5 would give 120.05 and 90.05, 3 would give 120.05 and 90.05).
    {"half a rupee of tax goes to the even rupee", "BUY", 50, 100.00, 0, 1000, 0, 500, true, 0, 0, false,
     50, 0, 120.00, 90.00, false, TaxScheme::Turnover, 0, 0.025},
    // Lot scheme: one lot, 2 x 20 brokerage and 2.5 tax, 42.5 rounds to 42, 0.84 a unit.
    {"lot fee and tax round together", "BUY", 50, 100.00, 0, 1000, 0, 500, true, 0, 0, false, 50, 0,
     120.80, 90.80, false, TaxScheme::Lot, 20, 0.025},
    // Order scheme: (2 orders + 1) x 15 brokerage and 2.5 tax, 47.5 rounds to 48, 0.96 a unit.
    {"order fee and tax round together", "SELL", 50, 100.00, 0, 1000, 0, 500, true, 0, 0, false, 50, 0,
     79.00, 109.00, false, TaxScheme::Order, 15, 0.025, 2},
    // Net Tax off: the tax table plays no part.
    {"net tax off", "BUY", 50, 100.00, 0, 1000, 0, 500, false, 0, 0, false, 50, 0, 120.00, 90.00, false,
     TaxScheme::Lot, 20, 0.025},
    {"individual amounts", "BUY", 50, 100.00, 0, 1000, 0, 500, false, 1500, 250, false, 50, 0, 130.00, 95.00,
     true},
    {"percent of the net price", "BUY", 50, 250.00, 1, 2, 1, 1, false, 0, 0, false, 50, 0, 255.00, 247.50,
     false},
    {"percent with individual amount", "SELL", 50, 250.00, 1, 2, 1, 1, false, 500, 0, false, 25, 0, 230.00,
     252.50, true},
    {"increase divides by the quantity", "BUY", 50, 100.00, 0, 1000, 0, 500, false, 0, 0, true, 25, 0, 140.00,
     80.00, false},
    // The pair has booked -900 with 30 units open: the rupee target moves out by 30, the percent
    // target in by 30; the stop loss stays where it was.
    {"pair loss widens rupee target", "BUY", 30, 100.00, 0, 600, 0, 300, false, 0, 0, false, 30, -900, 150.00,
     90.00, false},
    {"pair loss widens rupee target SELL", "SELL", 30, 100.00, 0, 600, 0, 300, false, 0, 0, false, 30, -900,
     50.00, 110.00, false},
    {"pair loss narrows percent target", "BUY", 30, 2000.00, 1, 2, 1, 1, false, 0, 0, false, 30, -900,
     2010.00, 1980.00, false},
    {"pair loss narrows percent target SELL", "SELL", 30, 2000.00, 1, 2, 1, 1, false, 0, 0, false, 30, -900,
     1990.00, 2020.00, false},
    // With Net Tax on the loss is the pair's net result (-900 less 60 of charges on each leg, 34 a
    // unit) and the tax still moves the target out: tax 42 on 30 x 2000 at 0.035 % twice, 1.40 a
    // unit, so 40 + 1.40 - 34.
    {"pair net loss in percent after the tax", "BUY", 30, 2000.00, 1, 2, 1, 1, true, 0, 0, false, 30, -900,
     2007.40, 1981.40, false},
    // A loss larger than the distance would put the target on the losing side: it stays at the
    // entry price.
    {"pair loss floors percent target at the entry", "BUY", 30, 100.00, 1, 2, 1, 1, false, 0, 0, false, 30,
     -900, 100.00, 99.00, false},
    {"pair loss floors percent target at the entry SELL", "SELL", 30, 100.00, 1, 2, 1, 1, false, 0, 0,
     false, 30, -900, 100.00, 101.00, false},
    {"pair profit changes nothing", "BUY", 30, 100.00, 0, 600, 0, 300, false, 0, 0, false, 30, 900, 120.00,
     90.00, false},
    {"pair profit changes nothing in percent", "BUY", 30, 2000.00, 1, 2, 1, 1, false, 0, 0, false, 30, 900,
     2040.00, 1980.00, false},
    {"tick rounding is downward", "BUY", 3, 100.00, 0, 1, 0, 1, false, 0, 0, false, 3, 0, 100.30, 99.65,
     false},
};

class TargetsTest : public ::testing::TestWithParam<TargetCase> {
protected:
    void SetUp() override {
        scrip = w.addSymbol({QStringLiteral("NIFTY25MARFUT")});
        partnerScrip = w.addSymbol({QStringLiteral("BANKNIFTY25MARFUT")});
        w.taxTable[2].Scheme = TaxScheme::Turnover;
        w.taxTable[2].Brokerage = 0.01;
        w.taxTable[2].TaxPercent = 0.025;
        w.robot.IndividualTGTColor = kTgtColour;
        w.robot.IndividualSLColor = kSlColour;
        w.robot.OrderProfitOn = true;
        w.robot.OrderRiskOn = true;
        id = w.addEntry(scrip);
        partner = w.addEntry(partnerScrip);
    }
    TradeManagerWorld w;
    std::int32_t scrip = 0;
    std::int32_t partnerScrip = 0;
    std::int32_t id = 0;
    std::int32_t partner = 0;
};

TEST_P(TargetsTest, PricesOfTheNetPosition) {
    const TargetCase& c = GetParam();
    w.robot.OrderProfitType = c.profitType;
    w.robot.OrderProfitAmount = c.profit;
    w.robot.OrderRiskType = c.riskType;
    w.robot.OrderRiskAmount = c.risk;
    w.robot.NetTaxOn = c.netTax;
    w.robot.OrderQtyIncreaseOn = c.increase;
    w.taxTable[2].Scheme = c.scheme;
    w.taxTable[2].Brokerage = c.brokerage;
    w.taxTable[2].TaxPercent = c.taxPercent;
    if (c.storedTarget) w.settingsStore.TgtHistoryValue(QStringLiteral("NFO"), scrip, 1, c.storedTarget);
    if (c.storedRisk) w.settingsStore.RiskHistoryValue(QStringLiteral("NFO"), scrip, 1, c.storedRisk);
    TradeManagerEntry& e = w.state.at(id);
    e.IncrementOn = c.increase;
    e.Quantity = c.quantity;
    e.OpenOrderCount = c.positionOrders;
    if (c.pairBooked != 0) {
        e.PairOn = true;
        e.PairMode = 1;
        e.PairTradeManagerID = partner;
        TradeManagerEntry& other = w.state.at(partner);
        e.BookedPL = c.pairBooked / 3;
        other.BookedPL = c.pairBooked - c.pairBooked / 3;
        e.BookedNetPL = e.BookedPL - 60;
        other.BookedNetPL = other.BookedPL - 60;
    }
    w.openPosition(id, QString::fromLatin1(c.side), c.netQty, c.netPrice);

    GetNetOrderTargetAndSL(w.services, id);

    EXPECT_DOUBLE_EQ(e.TargetPrice, c.target);
    EXPECT_DOUBLE_EQ(e.TargetBasePrice, c.target);
    EXPECT_DOUBLE_EQ(e.StopLossPrice, c.stopLoss);
    EXPECT_DOUBLE_EQ(e.StopLossBasePrice, c.stopLoss);
    EXPECT_TRUE(e.TargetModified);
    EXPECT_TRUE(e.StopLossModified);
    EXPECT_EQ(e.LastOrderNo, c.netQty);
    EXPECT_EQ(e.StopLossQty, c.netQty);
    EXPECT_EQ(e.TargetColour, c.individualTarget ? static_cast<std::int32_t>(kTgtColour) : 0);
    EXPECT_TRUE(w.errorLogText().isEmpty()) << w.errorLogText().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, TargetsTest, ::testing::ValuesIn(kCases), CaseName{});

class TargetLifecycleTest : public TargetsTest {};

TEST_F(TargetLifecycleTest, FixedPricesStayWhileOpenAndClearWhenFlat) {
    w.robot.OrderProfitAmount = 1000;
    w.robot.OrderRiskAmount = 500;
    TradeManagerEntry& e = w.state.at(id);
    w.openPosition(id, QStringLiteral("BUY"), 50, 100);
    e.PLMode = EntryPLModes::TradeManager;
    e.TargetPrice = 111;
    e.TargetModified = true;
    e.StopLossPrice = 99;
    e.StopLossModified = true;
    e.OrderSLLevel = 2;
    e.TargetColour = 5;

    GetNetOrderTargetAndSL(w.services, id);
    EXPECT_DOUBLE_EQ(e.TargetPrice, 111);
    EXPECT_DOUBLE_EQ(e.StopLossPrice, 99);
    EXPECT_EQ(e.OrderSLLevel, 2);

    w.openPosition(id, QString(), 0, 0);
    GetNetOrderTargetAndSL(w.services, id);
    EXPECT_FALSE(e.TargetModified);
    EXPECT_FALSE(e.StopLossModified);
    EXPECT_EQ(e.TargetPrice, 0);
    EXPECT_EQ(e.StopLossPrice, 0);
    EXPECT_EQ(e.StopLossBasePrice, 0);
    EXPECT_EQ(e.OrderSLLevel, 0);
    EXPECT_EQ(e.TargetColour, 5);  // the colour keeps its value
    EXPECT_EQ(e.PLMode, EntryPLModes::TradeManager);
}

TEST_F(TargetLifecycleTest, UnknownKindKeepsThePriceAndZeroMultiplierIsLogged) {
    w.robot.OrderProfitType = -1;
    w.robot.OrderRiskType = -1;
    TradeManagerEntry& e = w.state.at(id);
    e.TargetPrice = 7;
    e.StopLossPrice = 3;
    w.openPosition(id, QStringLiteral("BUY"), 50, 100);
    GetNetOrderTargetAndSL(w.services, id);
    EXPECT_TRUE(e.TargetModified);
    EXPECT_DOUBLE_EQ(e.TargetPrice, 7);
    EXPECT_DOUBLE_EQ(e.StopLossPrice, 3);

    w.robot.OrderProfitType = 0;
    e.LotMultiplier = 0;
    GetNetOrderTargetAndSL(w.services, id);
    EXPECT_TRUE(w.errorLogText().contains(QStringLiteral("GetNetOrderTargetAndSL>> : ")));
    GetNetOrderTargetAndSL(w.services, 0);  // no entry: nothing at all
}

}  // namespace
}  // namespace zentor::test
