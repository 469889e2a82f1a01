#pragma once

// A trade-manager world with the order request tables and `ApiOrderProcess` on top, for the tests
// of order initiation and queue housekeeping.

#include "orders/ApiOrderProcess.h"
#include "orders/OrderRequest.h"
#include "tests/trademanager/TradeManagerFixture.h"

#include <vector>

namespace zentor::test {

class RecordingOrderBookReset final : public OrderBookReset {
public:
    void ClearPositionsAndSummary() override { ++clears; }
    int clears = 0;
};

// A broker that confirms the cancels it is told to and records every one it was asked for.
class ScriptedBrokerCancel final : public BrokerOrderCancel {
public:
    CancelOutcome CancelAtBroker(const OrderRequest& request) override {
        asked.push_back(request.RecordNo);
        return confirm ? CancelOutcome::Cancelled : CancelOutcome::Failed;
    }
    bool confirm = true;
    std::vector<std::int32_t> asked;
};

struct OrderInitiationWorld : TradeManagerWorld {
    OrderInitiationWorld() {
        identity.UserName = QStringLiteral("TRADER1");
        identity.DealerId = QStringLiteral("DL7");
        identity.BrokerUserId = QStringLiteral("FT0042");
        // The program's clock, which stamps the requests, and the server clock shown from it.
        clock.setNow(QDateTime(QDate(2024, 3, 25), QTime(9, 5, 7)));
        serverClock.SetServerClock(QStringLiteral("25/03/2024 09:05:07"));
    }

    // An NFO future with lot size 25 and an entry for it whose quantity is `quantity`.
    std::int32_t addFuture(std::int32_t quantity = 50, double lastPrice = 100) {
        SymbolSetup setup;
        setup.tradingSymbol = QStringLiteral("FUT") + QString::number(specs.size() + 1);
        setup.lotSize = 25;
        setup.lastPrice = lastPrice;
        const std::int32_t scrip = addSymbol(setup);
        const std::int32_t id = addEntry(scrip);
        state.at(id).Quantity = quantity;
        return scrip;
    }
    TradeManagerEntry& entryOf(std::int32_t scrip) {
        for (std::int32_t i = 1; i <= state.upperBound(); ++i)
            if (state.at(i).ScripID == scrip) return state.at(i);
        return state.at(0);
    }

    OrderRequestState orders;
    OrderIdentity identity;
    RecordingOrderBookReset book;
    ScriptedBrokerCancel broker;
    ApiOrderProcess process{orders, services, identity, book, &broker};
};

}  // namespace zentor::test
