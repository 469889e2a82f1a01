// The strike swap and stage adjustment: after a break has closed a stage, a SWAP portfolio closes
// both legs, chooses new strikes around the stage's base price, moves its legs to them and opens the
// next stage with new quantities; an ADJUST portfolio opens the next stage at once on the same
// strikes and the leg orders resize the positions. While a stage is open, a leg whose position
// differs from the stage quantity asks for orders.

#include "tavo/MdlTAVOPortfolioManager.h"
#include "tavo/PortfolioEngine.h"
#include "tavo/PortfolioEngineRule.h"

namespace zentor {

using namespace tavo_engine;
namespace Manager = MdlTAVOPortfolioManager;

namespace {

// The quantities the legs must hold on the portfolio's side: (call, put).
struct SwitchWanted {
    std::int32_t call = 0;
    std::int32_t put = 0;
};

SwitchWanted switchWantedOf(const TAVOPortfolioTrans& t, std::int32_t side) {
    if (side == TAVOOrderTypes::Buy) return {t.CallBuyQty, t.PutBuyQty};
    return {t.CallSellQty, t.PutSellQty};
}

class SwitchRow {
public:
    SwitchRow(PortfolioEngineServices& s, const Rule& rule, std::int32_t index)
        : s_(s), rule_(rule), i_(index) {}

    void run() {
        if (!rule_.test([&] {
                const TAVOPortfolio& q = p();
                return q.Running && q.Active && q.InitLegsDone && q.QtyUpdated && q.OrderSideID != 0 &&
                       q.PrevOrderSideID != 0;
            }))
            return;
        TAVOPortfolio& q = p();
        const std::int32_t side = q.OrderSideID;
        const std::int32_t phase = q.PrevOrderSideID;
        std::int32_t stageState = 0;
        SwitchWanted want;
        // A stage that cannot be read is left alone.
        if (!rule_.test([&] {
                const TAVOPortfolioTrans& t = transAt(q, q.TransCount);
                stageState = t.OrderState;
                want = switchWantedOf(t, side);
                return true;
            }))
            return;
        if (!(q.BasePrice > 0 && (side == TAVOOrderTypes::Buy || side == TAVOOrderTypes::Sell) &&
              q.CallTradeManagerID >= 1 && q.PutTradeManagerID >= 1))
            return;

        if (stageState == TAVOOrderStates::Due) {
            if (legNeedsOrders(q.CallTradeManagerID, want.call) ||
                legNeedsOrders(q.PutTradeManagerID, want.put)) {
                s_.tavo.tavo.TAVOOrdersPending = true;
                return;
            }
        }

        const bool closedAtBreak = stageState == TAVOOrderStates::Reported && q.PLReportDone;
        if (q.StrikeTypeID == TAVOStrikeTypes::Swap) {
            if (closedAtBreak && phase != 3 && aLegHolds(want)) {
                startClosing(side);
            } else if (closedAtBreak && phase == 3 && bothLegsFlat()) {
                newStrike();
            }
        } else if (q.StrikeTypeID == TAVOStrikeTypes::Adjust) {
            if (closedAtBreak && phase != 3 && aLegHolds(want)) adjust();
        }
    }

private:
    TAVOPortfolio& p() { return s_.tavo.tavo.at(i_); }

    bool legNeedsOrders(std::int32_t id, std::int32_t wanted) {
        return rule_.test([&] {
            const TradeManagerEntry& e = legEntry(s_.tavo, id);
            return wanted > 0 && wanted != e.NetQty && e.RobotTradeOn && !e.TradingStopped;
        });
    }
    bool aLegHolds(const SwitchWanted& want) {
        return rule_.test([&] {
            const TAVOPortfolio& q = p();
            return (want.call > 0 && want.call == legEntry(s_.tavo, q.CallTradeManagerID).NetQty) ||
                   (want.put > 0 && want.put == legEntry(s_.tavo, q.PutTradeManagerID).NetQty);
        });
    }
    bool bothLegsFlat() {
        return rule_.test([&] {
            const TAVOPortfolio& q = p();
            return legEntry(s_.tavo, q.CallTradeManagerID).NetQty == 0 &&
                   legEntry(s_.tavo, q.PutTradeManagerID).NetQty == 0;
        });
    }

    // The closing side's quantities become the held ones, and the legs are closed.
    void startClosing(std::int32_t side) {
        TAVOPortfolio& q = p();
        rule_.act([&] {
            TAVOPortfolioTrans& t = transAt(q, q.TransCount);
            if (side == TAVOOrderTypes::Buy) {
                t.CallSellQty = t.CallBuyQty;
                t.PutSellQty = t.PutBuyQty;
            } else {
                t.CallBuyQty = t.CallSellQty;
                t.PutBuyQty = t.PutSellQty;
            }
        });
        q.PrevOrderSideID = 3;
        s_.tavo.tavo.TAVOOrdersPending = true;
    }

    // Both legs are flat: new strikes around the base price, a new transaction, the legs moved to
    // the new options, the new quantities, and the stage opened. A step that fails stops the
    // portfolio before the stage opens; a later start of the portfolio runs the swap again.
    void newStrike() {
        TAVOPortfolio& q = p();
        if (q.BasePrice > 0) {
            q.InitStrikesDone = false;
            const bool found = Manager::TAVOStrickeSelection(s_.tavo, i_, q.BasePrice);
            // Cleared only for the selection: the portfolio stays out of its first run either way.
            q.InitStrikesDone = true;
            if (!found) {
                stopPortfolio(s_.tavo, q,
                              QStringLiteral("Portfolio stopped, the strikes could not be selected in ") +
                                  q.Underlying);
                return;
            }
        }
        if (!appendStage()) return;
        if (!Manager::TAVOModifyScripToTradeManager(s_.tavo, i_)) {
            abandonStage(
                QStringLiteral("Portfolio stopped, the legs could not be moved to the new strikes in ") +
                q.Underlying);
            return;
        }
        q.InitLegsDone = true;
        s_.tavo.LogNotice(QStringLiteral("Swapped to the new strike in the Trade Manager."));
        rule_.act([&] {
            s_.tavo.LogNotice(PortfolioEngineText::LegsLine(q, lastPriceOf(s_.trade.quotes, q.CallScripId),
                                                            lastPriceOf(s_.trade.quotes, q.PutScripId)));
        });
        if (!takeStageQuantities()) return;
        openStage();
    }

    // ADJUST: the next stage on the same strikes; the leg orders reduce or add to the positions.
    void adjust() {
        if (!appendStage()) return;
        if (!takeStageQuantities()) return;
        openStage();
    }

    bool appendStage() {
        TAVOPortfolio& q = p();
        if (q.PortfolioID < 1 || !Manager::TAVOAddPortfolioTrans(s_.tavo, i_)) {
            stopPortfolio(
                s_.tavo, q,
                QStringLiteral("Portfolio stopped, the next stage transaction could not be added in ") +
                    q.Underlying);
            return false;
        }
        q.InitTransDone = true;
        s_.tavo.LogNotice(QStringLiteral("Add the new transaction with Portfolio Manager"));
        return true;
    }

    bool takeStageQuantities() {
        TAVOPortfolio& q = p();
        if (!q.Running) return false;
        if (!Manager::TAVOAddIncrmntTableQty(s_.tavo, i_, q.StageState)) {
            abandonStage(
                QStringLiteral("Portfolio stopped, the stage quantities could not be taken from the table ") +
                q.IncrementalTable + QStringLiteral(" in ") + q.Underlying);
            return false;
        }
        q.QtyUpdated = true;
        s_.tavo.LogNotice(QStringLiteral("Update the table with new incremental quantity details"));
        return true;
    }

    // The new transaction was appended but its stage cannot open: it is taken back, so the closed
    // stage is the current one again and the portfolio waits at the break, and the portfolio
    // stops. A later start runs the swap or the adjustment again from there; a transaction that
    // never opened would stay in the stage history (and in the extend sums and report) for good.
    void abandonStage(const QString& text) {
        TAVOPortfolio& q = p();
        rule_.act([&] {
            if (q.TransCount >= 2 && q.TransCount == q.transactionsUpperBound() &&
                transAt(q, q.TransCount).OrderState == TAVOOrderStates::New) {
                q.Transactions.pop_back();
                q.TransCount = q.transactionsUpperBound();
            } else {
                transAt(q, q.TransCount).OrderState = TAVOOrderStates::Reported;
            }
        });
        stopPortfolio(s_.tavo, q, text);
    }

    void openStage() {
        TAVOPortfolio& q = p();
        rule_.act([&] { transAt(q, q.TransCount).OrderState = TAVOOrderStates::Due; });
        q.PrevOrderSideID = q.OrderTypeID;
        q.PrevOrderSide = sideText(q.OrderTypeID);
        q.PLReportDone = false;
        s_.tavo.tavo.TAVOOrdersPending = true;
    }

    PortfolioEngineServices& s_;
    const Rule& rule_;
    std::int32_t i_;
};

}  // namespace

void PortfolioEngine::TAVOExcuiteOrderProcess() {
    const Rule rule(s_.tavo, "TAVOExcuiteOrderProcess");
    for (std::int32_t i = 1; i <= s_.tavo.tavo.upperBound(); ++i) SwitchRow(s_, rule, i).run();
}

}  // namespace zentor
