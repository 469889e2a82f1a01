/*
 * Builds by hand the state that the trade views read, so they can be tested without running orders
 * through the pipeline. Symbols come first, because requests copy their contract data from the
 * symbol, and positions and realised rows each add a request and refer to it by number. Records
 * are numbered by their index in the vector they are appended to, so nothing may be removed or
 * reordered afterwards. The world, requests and book filled this way are what sources() hands to a
 * view, and layOut() prepares the grid beside them.
 */
#pragma once

// A trade manager world with the order pipeline's tables and a grid in memory, for the views'
// tests: add symbols, entries, requests, positions and realised rows, lay the grid out, load.

#include "orders/OrderBook.h"
#include "orders/OrderRequest.h"
#include "tests/trademanager/TradeManagerFixture.h"
#include "tradewindow/views/GridLayouts.h"
#include "tradewindow/views/TradeViews.h"

#include <gtest/gtest.h>

namespace zentor::test {

// Distinct colours, so a test can tell which rule coloured a cell.
namespace Colours {
// OLE colours keep red in the lowest byte, so 0x0000C0 is a red and 0x00A000 a green. The other
// values only need to differ from each other.
inline constexpr views::OleColour Positive = 0x00A000;
inline constexpr views::OleColour Negative = 0x0000C0;
inline constexpr views::OleColour StartRobot = 0x11;
inline constexpr views::OleColour StopRobot = 0x22;
inline constexpr views::OleColour OpenRobot = 0x33;
inline constexpr views::OleColour Rejected = 0x44;
inline constexpr views::OleColour Warning = 0x55;
inline constexpr views::OleColour IndividualTGT = 0x66;
inline constexpr views::OleColour IndividualSL = 0x77;
}  // namespace Colours

class TradeViewTest : public ::testing::Test {
protected:
    TradeViewTest() {
        RobotSettings& r = world.robot;
        r.PositiveTextColor = Colours::Positive;
        r.NegativeTextColor = Colours::Negative;
        r.StartRobotColor = Colours::StartRobot;
        r.StopRobotColor = Colours::StopRobot;
        r.OpenRobotColor = Colours::OpenRobot;
        r.RejectedColor = Colours::Rejected;
        r.WarningColor = Colours::Warning;
        r.IndividualTGTColor = Colours::IndividualTGT;
        r.IndividualSLColor = Colours::IndividualSL;
    }

    // The values are matched by position, so their order has to follow the members of
    // TradeViewSources.
    views::TradeViewSources sources() { return {world.services, requests, book, true}; }

    // Lays the grid out as the window would (headers only; widths are the layouts' own tests).
    void layOut(views::GridLayoutKind kind) {
        // The tax switch is read at this moment, so a test that wants tax columns must set
        // NetTaxOn before laying out the grid. One-click is always on here.
        const views::GridLayout layout = views::DesignLayout(kind, {20000, true, world.robot.NetTaxOn});
        std::vector<QString> headers;
        for (const auto& c : layout.columns) headers.push_back(c.header);
        grid.layOut(headers);
    }

    std::int32_t addSymbol(double lastPrice, std::int32_t segment = 2, std::int32_t lotSize = 1,
                           std::int32_t multiplier = 1) {
        SymbolSetup s;
        s.tradingSymbol = QStringLiteral("SYM%1").arg(world.specs.size() + 1);
        s.lastPrice = lastPrice;
        s.segment = segment;
        s.lotSize = lotSize;
        s.lotMultiplier = multiplier;
        return world.addSymbol(s);
    }

    // A request for the scrip as the pipeline would have made it; gives its number.
    std::int32_t addRequest(std::int32_t scripId, const QString& side, std::int32_t qty, double price,
                            const QString& status = QStringLiteral("COMPLETE")) {
        // The scrip must already have been added as a symbol, because the result is used without a
        // check.
        const SymbolRecord& s = *world.quotes.SymbolAt(scripId);
        OrderRequest o;
        // Taken before the append, so the number equals the index the request is about to get.
        o.RecordNo = static_cast<std::int32_t>(requests.OrderRequests.size());
        o.OrderDate = QStringLiteral("13/12/2026 10:15:30");
        o.ScripID = scripId;
        o.ScripName = s.ScripName;
        o.Exchange = s.Exchange;
        o.InstName = s.InstrumentType;
        o.ExpiryDate = s.Expiry;
        o.OptionType = s.OptionType;
        o.StrikePrice = s.StrikePrice;
        o.LotSize = s.LotSize;
        o.LotMultiplier = s.LotMultiplier;
        o.BuySell = side;
        o.Quantity = qty;
        o.OrderPrice = price;
        o.Status = status;
        o.InitiationType = 1;
        o.InitiatedBy = 1;
        requests.OrderRequests.push_back(o);
        return o.RecordNo;
    }

    // An open position folded from one request; gives its row.
    std::int32_t addPosition(std::int32_t scripId, const QString& side, std::int32_t qty, double avg,
                             std::int32_t openOrders = 1) {
        // The position's average price becomes the price of its request, so the two records agree.
        const std::int32_t req = addRequest(scripId, side, qty, avg);
        NetPosition p;
        p.RecordNo = static_cast<std::int32_t>(book.NetPositions.size());
        p.LastRequestNo = req;
        p.RequestCount = 1;
        // Links count from 1: slot 0 is a filler and the only real link sits at index 1, matching
        // the RequestCount of 1.
        p.RequestLinks = {RequestLink{}, RequestLink{req, true}};
        p.OpenOrderCount = openOrders;
        p.ScripID = scripId;
        p.BuySell = side;
        p.NetQty = qty;
        p.AvgPrice = avg;
        p.HasRequest = true;
        book.NetPositions.push_back(p);
        return p.RecordNo;
    }

    // A position that went flat: retired in place.
    void addClosedPosition() {
        // The row holds no scrip or quantity but still uses up a number: if it takes 3, the next
        // position becomes 4.
        NetPosition p;
        p.RecordNo = static_cast<std::int32_t>(book.NetPositions.size());
        p.RequestLinks = {RequestLink{}};
        book.NetPositions.push_back(p);
    }

    std::int32_t addRealised(std::int32_t scripId, std::int32_t buyQty, double buyAvg, std::int32_t sellQty,
                             double sellAvg, std::int32_t requestCount = 2) {
        // The last request is always a sell with the sell quantity and price. Only this one
        // request is added; requestCount is merely stored and does not create more.
        const std::int32_t req = addRequest(scripId, QStringLiteral("SELL"), sellQty, sellAvg);
        PLReport p;
        p.RecordNo = static_cast<std::int32_t>(book.PLReports.size());
        p.LastRequestNo = req;
        p.RequestCount = requestCount;
        p.ScripID = scripId;
        p.BuyQty = buyQty;
        p.BuyAvgPrice = buyAvg;
        p.SellQty = sellQty;
        p.SellAvgPrice = sellAvg;
        p.HasRequest = true;
        book.PLReports.push_back(p);
        return p.RecordNo;
    }

    // Works per segment, so it reaches every symbol of that segment; symbols added without a
    // segment are in 2.
    void setTax(std::int32_t segment, std::int16_t scheme, double taxPercent, double brokerage) {
        TaxTableEntry& t = world.taxTable[segment];
        t.Scheme = scheme;
        t.TaxPercent = taxPercent;
        t.Brokerage = brokerage;
    }

    TradeManagerWorld world;
    OrderRequestState requests;
    OrderBookState book;
    views::MemoryTradeGrid grid{1, 0};
};

}  // namespace zentor::test
