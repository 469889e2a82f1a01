#pragma once

// The order book in miniature: the trade manager's world, the request table and the order-book
// tables, with a helper that appends a filled request and folds it as the order execution does.

#include "orders/OrderBook.h"
#include "tests/trademanager/TradeManagerFixture.h"

#include <gtest/gtest.h>

namespace zentor::test {

class OrderBookFixture : public ::testing::Test {
protected:
    OrderBookFixture() {
        SymbolSetup setup;
        setup.tradingSymbol = QStringLiteral("NIFTY");
        scrip = world.addSymbol(setup);
        entry = world.addEntry(scrip);
    }

    // Appends a request that the broker (or paper) filled, without folding it.
    std::int32_t addFilled(const QString& side, std::int32_t qty, double price, std::int32_t scripId = 0,
                           std::int32_t lotMultiplier = 1) {
        const std::int32_t n = requests.appendRequest();
        OrderRequest& r = requests.request(n);
        r.ScripID = scripId == 0 ? scrip : scripId;
        r.TradingSymbol = QStringLiteral("NIFTY");
        r.Exchange = QStringLiteral("NFO");
        r.InstName = QStringLiteral("FUTIDX");
        r.LotSize = 50;
        r.BuySell = side;
        r.Quantity = qty;
        r.OrderPrice = price;
        r.LotMultiplier = lotMultiplier;
        r.Status = OrderStatuses::Complete;
        r.BrokerOrderNo = 1000 + n;
        r.OrderDate = QStringLiteral("2025-03-03 10:00:0%1").arg(n % 10);
        r.Queued = true;
        return n;
    }

    // Appends a filled request and folds it (mode 2).
    std::int32_t fill(const QString& side, std::int32_t qty, double price, std::int32_t scripId = 0,
                      std::int32_t lotMultiplier = 1) {
        const std::int32_t n = addFilled(side, qty, price, scripId, lotMultiplier);
        api.OrderTransitionsProcess(n, OrderBookModes::Fill);
        return n;
    }

    const NetPosition& pos(std::int32_t p) const { return book.NetPositions.at(static_cast<std::size_t>(p)); }
    const PLReport& row(std::int32_t r) const { return book.PLReports.at(static_cast<std::size_t>(r)); }
    const TradeManagerEntry& tm() { return world.state.at(entry); }

    static std::vector<std::int32_t> linkNumbers(const std::vector<RequestLink>& links) {
        std::vector<std::int32_t> out;
        for (std::size_t i = 1; i < links.size(); ++i) out.push_back(links[i].RequestNo);
        return out;
    }

    TradeManagerWorld world;
    OrderRequestState requests;
    OrderBookState book;
    QString userName = QStringLiteral("trader1");
    QString dealerId = QStringLiteral("DLR7");
    ApiOrderBookTransitions api{world.services, requests, book, userName, dealerId};
    std::int32_t scrip = 0;
    std::int32_t entry = 0;
};

}  // namespace zentor::test
