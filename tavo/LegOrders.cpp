// The leg orders: the stage quantities of the portfolios become order requests of the order
// pipeline, in three passes over all portfolios: exits of SWAP legs and reductions of ADJUST legs
// (at any time), then BUY and then SELL entries and additions (only before the NFO stop-new-order
// time). The pipeline sizes every order from the leg's entry.

#include "tavo/PortfolioEngine.h"
#include "tavo/PortfolioEngineRule.h"
#include "trademanager/MdlTradeManagerLookups.h"
#include "trademanager/OrderPort.h"

namespace zentor {

using namespace tavo_engine;

namespace {

// The pass's order for a leg: its side, initiation kind and the initiation type of a pending
// request of the same kind.
struct LegOrder {
    QString side;
    std::int32_t kind = 0;
    std::int32_t pendingType = 0;
};

class LegOrderPasses {
public:
    LegOrderPasses(PortfolioEngineServices& s, const Rule& rule) : s_(s), rule_(rule) {}

    void run() {
        forEachLeg([&](std::int32_t i, std::int32_t leg) { closingPass(i, leg); });
        if (s_.isStopNewOrderTime && s_.isStopNewOrderTime(QStringLiteral("NFO"))) return;
        forEachLeg([&](std::int32_t i, std::int32_t leg) { openingPass(i, leg, TAVOOrderTypes::Buy); });
        forEachLeg([&](std::int32_t i, std::int32_t leg) { openingPass(i, leg, TAVOOrderTypes::Sell); });
    }

private:
    TAVOPortfolio& p(std::int32_t i) { return s_.tavo.tavo.at(i); }

    template <typename F>
    void forEachLeg(F&& pass) {
        for (std::int32_t i = 1; i <= s_.tavo.tavo.upperBound(); ++i) {
            if (!(p(i).Running && p(i).QtyUpdated)) continue;
            // A leg that stops its portfolio ends the portfolio's orders.
            for (std::int32_t leg = 1; leg <= p(i).LegCount && p(i).Running; ++leg) pass(i, leg);
        }
    }

    TradeManagerEntry& entryOf(std::int32_t i, std::int32_t leg) {
        return legEntry(s_.tavo, p(i).legTradeManagerID(leg));
    }
    std::int32_t stageState(std::int32_t i) { return transAt(p(i), p(i).TransCount).OrderState; }

    void closingPass(std::int32_t i, std::int32_t leg) {
        const QString closing =
            p(i).OrderSide == QLatin1String("BUY") ? QStringLiteral("SELL") : QStringLiteral("BUY");
        const bool sides =
            p(i).OrderSideID == TAVOOrderTypes::Buy || p(i).OrderSideID == TAVOOrderTypes::Sell;
        if (p(i).StrikeTypeID == TAVOStrikeTypes::Swap) {
            if (rule_.test([&] {
                    const TradeManagerEntry& e = entryOf(i, leg);
                    return e.NetSide == p(i).OrderSide && e.RobotTradeOn && e.NetQty > 0 && e.PositionOpen &&
                           stageState(i) == TAVOOrderStates::Reported && sides && p(i).PrevOrderSideID == 3;
                }))
                send(i, leg, {closing, OrderKinds::Exit, OrderKinds::Exit});
        } else if (p(i).StrikeTypeID == TAVOStrikeTypes::Adjust) {
            if (rule_.test([&] {
                    const TradeManagerEntry& e = entryOf(i, leg);
                    return e.Quantity < e.NetQty && e.NetSide == p(i).OrderSide && e.RobotTradeOn &&
                           e.NetQty > 0 && e.PositionOpen && stageState(i) == TAVOOrderStates::Due && sides;
                }))
                send(i, leg, {closing, OrderKinds::Average, OrderKinds::PartialExit});
        }
    }

    void openingPass(std::int32_t i, std::int32_t leg, std::int32_t passSide) {
        std::int32_t legQty = 0;
        if (!rule_.test([&] {
                const TAVOPortfolioTrans& t = transAt(p(i), p(i).TransCount);
                if (passSide == TAVOOrderTypes::Buy)
                    legQty = leg == 1 ? t.CallBuyQty : t.PutBuyQty;
                else
                    legQty = leg == 1 ? t.CallSellQty : t.PutSellQty;
                return true;
            }))
            return;
        const QString side = sideText(passSide);
        const auto stageOpenOnPassSide = [&] {
            return stageState(i) == TAVOOrderStates::Due && p(i).OrderSideID == passSide &&
                   p(i).PrevOrderSideID == passSide && legQty > 0;
        };
        if (p(i).StrikeTypeID == TAVOStrikeTypes::Swap) {
            if (rule_.test([&] {
                    const TradeManagerEntry& e = entryOf(i, leg);
                    return e.RobotTradeOn && e.NetQty == 0 && !e.PositionOpen && stageOpenOnPassSide();
                }))
                send(i, leg, {side, OrderKinds::Entry, OrderKinds::Entry});
        } else if (p(i).StrikeTypeID == TAVOStrikeTypes::Adjust) {
            bool flat = false;
            if (rule_.test([&] {
                    const TradeManagerEntry& e = entryOf(i, leg);
                    flat = e.NetQty == 0;
                    return e.RobotTradeOn && (flat || e.NetQty < e.Quantity) && stageOpenOnPassSide();
                })) {
                if (flat)
                    send(i, leg, {side, OrderKinds::Entry, OrderKinds::Entry});
                else
                    send(i, leg, {side, OrderKinds::Average, OrderKinds::Average});
            }
        }
    }

    // One order for the leg. The pipeline places an order on the entry that holds the scrip; it is
    // sent only when that entry is the leg's own, so a leg never trades through another owner's
    // entry. A leg whose option is held elsewhere stops its portfolio.
    void send(std::int32_t i, std::int32_t leg, const LegOrder& order) {
        rule_.act([&] {
            TAVOPortfolio& q = p(i);
            const std::int32_t id = q.legTradeManagerID(leg);
            const std::int32_t scrip = q.legScripId(leg);
            TradeManagerEntry& e = legEntry(s_.tavo, id);
            if (e.ScripID != scrip ||
                MdlTradeManager::GetTradeManagerIndex(s_.tavo.tradeManager, scrip) != id) {
                stopPortfolio(
                    s_.tavo, q,
                    QStringLiteral("Portfolio stopped, the ") +
                        (leg == 1 ? QStringLiteral("CALL") : QStringLiteral("PUT")) +
                        QStringLiteral(" leg's option is not traded through the leg's own entry in ") +
                        q.Underlying);
                return;
            }
            if (s_.orders.GetPrvsOrdRqstIsPending(scrip, order.pendingType)) return;
            // The pipeline prices and values the order from the entry's signal price; left as it
            // was, every later order of the leg would be valued at its first order's price. An
            // option without a price gets no order until it has one.
            const double price = knownLastPrice(s_.trade.quotes, scrip);
            if (price <= 0) {
                sayPriceWait(s_.tavo, q, legName(q, leg));
                return;
            }
            e.TrendText = order.side;
            e.FirstOrderPrice = basic::roundHalfEven(price, 2);
            const std::int32_t request =
                s_.orders.OrderInitiation(scrip, order.side, order.kind, OrderInitiators::System);
            if (request <= 0) return;
            TAVOPortfolioTrans& t = transAt(q, q.TransCount);
            const bool buy = order.side == QLatin1String("BUY");
            if (leg == 1)
                (buy ? t.CallOrderRequest : t.CallOrderRequest2) = request;
            else
                (buy ? t.PutOrderRequest : t.PutOrderRequest2) = request;
        });
    }

    PortfolioEngineServices& s_;
    const Rule& rule_;
};

}  // namespace

void PortfolioEngine::TAVOExecuteOrders() {
    const Rule rule(s_.tavo, "TAVOExecuteOrders");
    LegOrderPasses(s_, rule).run();
}

}  // namespace zentor
