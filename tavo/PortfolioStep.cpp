/*
 * Takes one portfolio through one step, which follows one of four paths: finish the
 * initialisation, wait for a price, close the stage on a break of its band, or restart a closed
 * stage whose legs are flat. On a break the methods hand their results on through members:
 * openBreak sets cur_ and qtyIdentical_, the result goes into stageValue_, and the pause rules
 * turn it into newStage_ and newPause_, which tableEndAndCommit writes to the portfolio and its
 * newest transaction. Orders are not sent from these methods; they set order states, sides and a
 * pending flag that the engine's later passes read.
 */
#include "tavo/PortfolioStep.h"

#include "tavo/MdlTAVOPortfolioManager.h"
#include "trademanager/MdlTradeManagerProfitAndLoss.h"
#include "trademanager/TradeManagerServices.h"

#include <algorithm>

namespace zentor {

using namespace tavo_engine;
namespace Manager = MdlTAVOPortfolioManager;

namespace {

const QString kPortfolioOpen = QStringLiteral("( PortfolioID: ");

// The portfolio's settings as the first pass logs them.
QString settingsLine(const TAVOPortfolio& p) {
    return kPortfolioOpen + number(std::int64_t{p.PortfolioID}) + QStringLiteral("; Underlying: ") +
           p.Underlying + QStringLiteral("; Moneyness: ") + p.Moneyness + QStringLiteral("; Strike: ") +
           number(std::int64_t{p.Strike}) + QStringLiteral("; Pattern: ") + p.Pattern +
           QStringLiteral("; QtyIncTable: ") + p.IncrementalTable + QStringLiteral("; Stage Pause: ") +
           (p.StagePause ? QStringLiteral("True") : QStringLiteral("False")) +
           QStringLiteral("; Stage Pause Type: ") + p.StagePauseType +
           QStringLiteral("; Stage Adj.Intrvl: ") + number(std::int64_t{p.StageAdjustment}) +
           QStringLiteral("; BUY/SELL: ") + p.OrderType + QLatin1Char(')');
}

// The stage's net quantity for "Qty" (extend false) and "Extnd" (extend true), by order type and
// the direction of the break.
std::int32_t stageNetQuantity(const TAVOPortfolioTrans& t, std::int32_t orderTypeId, const QString& direction,
                              bool extend) {
    // Subtracts through a checked add. The second quantity is widened to 64 bits before it is
    // negated, because the negative of the smallest 32-bit number does not fit 32 bits.
    const auto diff = [](std::int32_t a, std::int32_t b) { return basic::checkedAdd32(a, -std::int64_t{b}); };
    const bool up = direction == QLatin1String("UP");
    const bool down = direction == QLatin1String("DOWN");
    // For a buyer the result is positive when the leg that gains from the move is the larger one.
    // With 150 calls and 75 puts bought, UP gives 75 and DOWN gives -75. Without a direction "Qty"
    // falls back to call minus put, while "Extnd" counts nothing.
    if (orderTypeId == TAVOOrderTypes::Buy) {
        if (up) return diff(t.CallBuyQty, t.PutBuyQty);
        if (down) return diff(t.PutBuyQty, t.CallBuyQty);
        return extend ? 0 : diff(t.CallBuyQty, t.PutBuyQty);
    }
    // A seller gains on the opposite leg, so the differences are turned round: on a rise the put
    // sold is the winner and is counted positive.
    if (orderTypeId == TAVOOrderTypes::Sell) {
        if (up) return diff(t.PutSellQty, t.CallSellQty);
        if (down) return diff(t.CallSellQty, t.PutSellQty);
        return extend ? 0 : diff(t.CallSellQty, t.PutSellQty);
    }
    return 0;
}

// The leg that takes side A at the next stage for "Qty" and "Extnd": 1 the call, 2 the put, 0 no
// preference; -1 for an order type that writes none.
std::int32_t legRoleByDirection(std::int32_t patternId, std::int32_t orderTypeId, const QString& direction) {
    if (orderTypeId != TAVOOrderTypes::Buy && orderTypeId != TAVOOrderTypes::Sell) return -1;
    // QIPL buying and QILL selling give the call side A on a rise; the other two the put.
    const bool callOnRise = (patternId == TAVOPatterns::QIPL) == (orderTypeId == TAVOOrderTypes::Buy);
    // QIPL buying on UP gives 1 and on DOWN gives 2; QILL buying gives 2 and 1. An empty direction
    // ends in 0.
    if (direction == QLatin1String("UP")) return callOnRise ? 1 : 2;
    if (direction == QLatin1String("DOWN")) return callOnRise ? 2 : 1;
    return 0;
}

// The leg that takes side A for "Amnt": QIPL gives it to the leg with the larger amount, QILL to
// the smaller.
std::int32_t legRoleByAmount(std::int32_t patternId, double callPL, double putPL) {
    // With the call at -500 and the put at 200 the put is larger, so QIPL gives 2 and QILL gives
    // 1. Equal amounts favour neither leg.
    if (callPL == putPL) return 0;
    const bool callLarger = callPL > putPL;
    if (patternId == TAVOPatterns::QIPL) return callLarger ? 1 : 2;
    return callLarger ? 2 : 1;
}

// The zero test is needed because a floating-point division by 0 does not throw by itself. The
// sign is kept: -150 in lots of 75 is -2.
std::int32_t lotsOf(std::int32_t quantity, std::int32_t lotSize) {
    if (lotSize == 0) throw BasicError::divisionByZero();
    return basic::toInt32(static_cast<double>(quantity) / lotSize);
}

// Unlike lotsOf this keeps the fraction, so a quantity that is not a whole number of lots shows in
// the report: 90 in lots of 60 reads 1.5.
QString lotRatio(std::int32_t quantity, std::int32_t lotSize) {
    if (lotSize == 0) throw BasicError::divisionByZero();
    return number(static_cast<double>(quantity) / lotSize);
}

}  // namespace

// Failures in all methods of the step are logged under the one procedure name given here,
// whichever method they happen in.
PortfolioStep::PortfolioStep(PortfolioEngineServices& services, std::int32_t portfolioId)
    : s_(services), rule_(services.tavo, "TAVOOptionSpreedProcess"), id_(portfolioId) {}

// Writes its text only if the portfolio still runs. When a called procedure has already stopped it
// with a reason of its own, this more general text is dropped.
void PortfolioStep::stop(const QString& text) { stopPortfolio(s_.tavo, p(), text); }

void PortfolioStep::run() {
    {
        // A first run that stopped before its first quantities (the legs were placed, the table
        // could not be read) resumes there when the portfolio is started again: without the
        // quantities the stage never opens and the portfolio would show running and do nothing.
        const TAVOPortfolio& q = p();
        // These flags are also the order of the work. The break test is not reached in the step
        // that completes them, so a new band is first judged on the next step.
        if (!q.InitPricesDone || !q.InitStrikesDone || !q.InitTransDone || !q.InitLegsDone || !q.QtyUpdated) {
            initialise();
            return;
        }
    }
    // Comes before both the break test and the restart, so a missing price holds back either one.
    if (waitsForPrice()) return;
    if (breakDue()) {
        openBreak();
        const std::int32_t pattern = p().PatternID;
        if (pattern == TAVOPatterns::QIPL || pattern == TAVOPatterns::QILL) {
            // The order matters: the pause rules judge the stageValue_ that stageResult leaves,
            // and the report needs that value together with the profit and loss figures refreshed
            // there. The report must also come before closeStage marks the stage as reported.
            stageResult();
            pauseOrAdvanceQty();
            report();
        } else if (pattern == TAVOPatterns::CQIAB || pattern == TAVOPatterns::CQIBA) {
            // The combined patterns work out their result inside this call and write no report
            // lines.
            pauseOrAdvanceCombined();
        }
        closeStage();
        // Asks for the swap and adjustment pass, which the engine runs after it has stepped all
        // portfolios, still within the same tick.
        s_.tavo.tavo.TAVOOrderProcessPending = true;
        return;
    }
    restart();
}

// ---- Initialisation ----

void PortfolioStep::initialise() {
    // Works through the stages of the set-up in order, each behind its own flag, and falls through
    // from one to the next, so one step can do them all. A stage that fails stops the portfolio
    // and returns with its flag clear; a later start resumes at that point and does not repeat the
    // finished ones.
    TAVOPortfolio& q = p();
    if (!q.InitPricesDone && q.UnderlyingLtp > 0) {
        rule_.act([&] {
            // The base is a whole number, so the band is built on whole prices. The flag is set
            // last: if the conversion fails it stays clear and the next step tries again.
            const std::int32_t price = basic::toInt32(q.UnderlyingLtp);
            q.LastUnderlyingPrice = price;
            q.BasePrice = price;
            q.InitPricesDone = true;
        });
        if (q.InitPricesDone) {
            log(QStringLiteral("Initializing underlying price for algorithm execution @ ") +
                number(std::int64_t{q.BasePrice}));
            log(settingsLine(q));
        }
    }

    if (q.InitPricesDone && !q.InitStrikesDone && q.LastUnderlyingPrice > 0) {
        // The selection stops the portfolio itself when it finds no options and says so.
        if (!Manager::TAVOStrickeSelection(s_.tavo, id_, q.LastUnderlyingPrice) || !q.InitStrikesDone) {
            stop(QStringLiteral("Portfolio stopped, the strikes could not be selected in ") + q.Underlying);
            return;
        }
    }

    if (q.InitPricesDone && q.InitStrikesDone && !q.InitTransDone && id_ != 0 && q.PortfolioID >= 1) {
        if (!Manager::TAVOAddPortfolioTrans(s_.tavo, id_)) {
            stop(QStringLiteral("Portfolio stopped, the first stage transaction could not be added in ") +
                 q.Underlying);
            return;
        }
        // StageState 0 means no preference from an earlier result; the first stage then gives side
        // A of the table to the call.
        q.InitTransDone = true;
        q.StageState = 0;
    }

    // The newest transaction must be the last one in the list, or the count and the list disagree
    // and later writes would go to the wrong stage. Running is tested again because the calls
    // above can stop the portfolio.
    if (q.InitPricesDone && q.InitStrikesDone && q.InitTransDone && !q.InitLegsDone && q.Running &&
        q.transactionsUpperBound() == q.TransCount) {
        // A portfolio whose legs could not both be placed stops (the procedure says why); it is
        // never left running without legs.
        if (!Manager::TAVOAddScripToTradeManager(s_.tavo, id_)) {
            stop(QStringLiteral("Portfolio Stoped,  CE/PE Strike price not found in ") + q.Underlying);
            return;
        }
        q.InitLegsDone = true;
        log(QStringLiteral("Automatically add stocks from the portfolio list to the Trade Manager"));
        // This line reads prices with the reader that throws for an unknown symbol. Wrapped on its
        // own, a failure costs the log line and not the initialisation.
        rule_.act([&] {
            log(PortfolioEngineText::LegsLine(q, lastPriceOf(s_.trade.quotes, q.CallScripId),
                                              lastPriceOf(s_.trade.quotes, q.PutScripId)));
        });
    }

    if (q.InitLegsDone && q.Running && q.transactionsUpperBound() == q.TransCount) {
        if (!Manager::TAVOAddIncrmntTableQty(s_.tavo, id_, 0)) {
            stop(
                QStringLiteral("Portfolio stopped, the stage quantities could not be taken from the table ") +
                q.IncrementalTable + QStringLiteral(" in ") + q.Underlying);
            return;
        }
        // The leg orders skip a portfolio until this flag is set, so nothing is ordered before the
        // quantities are in the entries.
        q.QtyUpdated = true;
        log(QStringLiteral("Update the table with new incremental quantity details"));
    }

    // Reached by each pass that did not return early, even one still waiting for its first price.
    // The pass that sets QtyUpdated also ends here, so the sides and the band are written from the
    // real base price before the break test sees them.
    cur_ = q.TransCount;
    q.OrderSide = sideText(q.OrderTypeID);
    q.OrderSideID = q.OrderTypeID;
    // Entries are sent only when the current and the previous side both equal the side of the
    // pass, so the first stage needs the two set alike. A previous side of 3 is what the exit
    // orders of a SWAP portfolio require instead.
    q.PrevOrderSideID = q.OrderSideID;
    q.PrevOrderSide = q.OrderSide;
    rule_.act([&] { current().OrderState = TAVOOrderStates::Due; });
    // A base of 22500 and an interval of 50 give a band from 22450 to 22550. The edges are
    // computed as separate actions, so an overflow at one does not keep the other from being set.
    rule_.act([&] { q.UpperBreakPrice = basic::checkedAdd32(q.BasePrice, q.StageAdjustment); });
    rule_.act(
        [&] { q.LowerBreakPrice = basic::checkedAdd32(q.BasePrice, -std::int64_t{q.StageAdjustment}); });
    s_.tavo.tavo.TAVOOrderProcessPending = true;
}

// ---- No price, no step ----

// A running portfolio is stepped only on prices it has. An underlying that reads 0 (before its
// first tick, or after a master load that could not keep its quote) would break the band
// downwards, close the stage and re-base the band at 0, where no break is ever seen again; a leg
// that holds a position and reads 0 would value the stage's result at 0. Both wait for a price.
// A flat leg without a price holds nothing back here: its order waits (LegOrders).
bool PortfolioStep::waitsForPrice() {
    TAVOPortfolio& q = p();
    QuoteStore& quotes = s_.trade.quotes;
    // Both prices are tested because both are used: the break test reads the copied UnderlyingLtp,
    // while closeStage takes the new base from the quote store.
    if (q.UnderlyingLtp <= 0 || knownLastPrice(quotes, q.UnderlyingScripId) <= 0) {
        sayPriceWait(s_.tavo, q, QStringLiteral("the underlying ") + q.Underlying);
        return true;
    }
    QString flatLegWaits;
    for (const std::int32_t n : {1, 2}) {
        if (knownLastPrice(quotes, q.legScripId(n)) > 0) continue;
        // A leg entry that cannot be read counts as holding a position.
        const bool flat = rule_.test([&] {
            const TradeManagerEntry& e = leg(q.legTradeManagerID(n));
            return e.NetQty == 0 && !e.PositionOpen;
        });
        if (!flat) {
            sayPriceWait(s_.tavo, q, legName(q, n));
            return true;
        }
        // Only the first flat leg without a price is named. A fixed choice keeps the text the same
        // from tick to tick, and sayPriceWait stays silent while its text does not change.
        if (flatLegWaits.isEmpty()) flatLegWaits = legName(q, n);
    }
    // With all prices present the remembered cause is cleared, so that a later wait for the same
    // symbol is announced again. A flat leg's wait is announced but does not hold back the step.
    if (flatLegWaits.isEmpty())
        q.PriceWait.clear();
    else
        sayPriceWait(s_.tavo, q, flatLegWaits);
    return false;
}

// ---- The break ----

bool PortfolioStep::breakDue() {
    return rule_.test([&] {
        TAVOPortfolio& q = p();
        // The comparison is strict: with a band from 22450 to 22550 a price of 22550 is still
        // inside, and 22550.05 breaks it.
        const bool up = q.UnderlyingLtp > static_cast<double>(q.UpperBreakPrice) && q.UpperBreakPrice != 0;
        const bool down = q.UnderlyingLtp < static_cast<double>(q.LowerBreakPrice) && q.LowerBreakPrice != 0;
        // PLReportDone and the Due state make a break count once, since closeStage changes both.
        // The transaction is looked up last, so a missing one is logged only when the price has
        // really left the band.
        return (up || down) && q.BasePrice != 0 && !q.PLReportDone &&
               transAt(q, q.TransCount).OrderState == TAVOOrderStates::Due;
    });
}

void PortfolioStep::openBreak() {
    TAVOPortfolio& q = p();
    cur_ = q.TransCount;
    const double ltp = q.UnderlyingLtp;
    // The two directions can differ. StartDirection compares with LastUnderlyingPrice, which
    // closing a stage does not move; BreakDirection compares with the band, which is re-based.
    // With 22500 as the last underlying price, a base of 22600 and an interval of 50, a price of
    // 22540 gives UP for the start and DOWN for the break. A price equal to LastUnderlyingPrice
    // leaves StartDirection as it was.
    if (static_cast<double>(q.LastUnderlyingPrice) < ltp)
        q.StartDirection = QStringLiteral("UP");
    else if (static_cast<double>(q.LastUnderlyingPrice) > ltp)
        q.StartDirection = QStringLiteral("DOWN");

    // The same sides as the break test: a break price of 0 is switched off here too.
    if (q.UpperBreakPrice != 0 && static_cast<double>(q.UpperBreakPrice) < ltp)
        q.BreakDirection = QStringLiteral("UP");
    else if (q.LowerBreakPrice != 0 && static_cast<double>(q.LowerBreakPrice) > ltp)
        q.BreakDirection = QStringLiteral("DOWN");

    rule_.act([&] {
        if (q.BreakDirection == QLatin1String("DOWN")) {
            const double last = lastPriceOf(s_.trade.quotes, q.UnderlyingScripId);
            log(QStringLiteral("BreakDown of the underlying price (") +
                number(std::int64_t{q.LowerBreakPrice}) + QStringLiteral(") - LTP: ") + number(last));
        } else if (q.BreakDirection == QLatin1String("UP")) {
            const double last = lastPriceOf(s_.trade.quotes, q.UnderlyingScripId);
            log(QStringLiteral("BreakUp of the underlying price (") +
                number(std::int64_t{q.UpperBreakPrice}) + QStringLiteral(") - LTP: ") + number(last));
        }
    });

    qtyIdentical_ = false;
    // Only stage 0 is examined, against row 0 of the table. Results in money, or summed over
    // stages, need not be 0 when the legs are equal, so the pause rules need this flag to let such
    // a stage advance.
    if (q.StageNo == 0) {
        std::int32_t sideA = 0;
        std::int32_t sideB = 0;
        rule_.act([&] { sideA = sideAt(tableOf(s_.tavo.tavo, q).QtyA, 0); });
        rule_.act([&] { sideB = sideAt(tableOf(s_.tavo.tavo, q).QtyB, 0); });
        // A side that could not be read stays 0. Requiring more than 0 keeps two unread or empty
        // sides from passing as identical.
        if (sideA == sideB && sideA > 0) {
            qtyIdentical_ = true;
            log(QStringLiteral(
                "Since the quantities of call and put are identical, no stage pause is required"));
        }
    }
}

// ---- Close, re-base and restart ----

void PortfolioStep::closeStage() {
    // Setting PLReportDone and the Reported state closes the stage to further breaks. Reported is
    // also one of the conditions for the exit orders of a SWAP portfolio.
    TAVOPortfolio& q = p();
    q.PLReportDone = true;
    rule_.act([&] { current().OrderState = TAVOOrderStates::Reported; });
    // The base must be taken before the edges are computed from it. A last price of 22561 with an
    // interval of 50 gives a band from 22511 to 22611; if the price cannot be read, the band is
    // rebuilt round the old base.
    rule_.act([&] { q.BasePrice = basic::toInt32(lastPriceOf(s_.trade.quotes, q.UnderlyingScripId)); });
    rule_.act([&] { q.UpperBreakPrice = basic::checkedAdd32(q.BasePrice, q.StageAdjustment); });
    rule_.act(
        [&] { q.LowerBreakPrice = basic::checkedAdd32(q.BasePrice, -std::int64_t{q.StageAdjustment}); });
}

void PortfolioStep::restart() {
    // Waits until both legs are flat after the exits, so new entries do not meet a position still
    // being closed. A leg entry that cannot be read makes the test false, and the restart is tried
    // again on the next step.
    const bool due = rule_.test([&] {
        TAVOPortfolio& q = p();
        return !q.PLReportDone && q.PrevOrderSideID == 3 &&
               transAt(q, q.TransCount).OrderState == TAVOOrderStates::Reported && q.BasePrice > 0 &&
               leg(q.CallTradeManagerID).NetQty == 0 && leg(q.PutTradeManagerID).NetQty == 0;
    });
    if (!due) return;
    TAVOPortfolio& q = p();
    // Replacing the previous side of 3 and returning the transaction to Due opens the way for
    // entry orders. It also makes the test above false, so one closed stage is restarted once.
    q.OrderSide = sideText(q.OrderTypeID);
    q.OrderSideID = q.OrderTypeID;
    q.PrevOrderSideID = q.OrderTypeID;
    q.PrevOrderSide = q.OrderSide;
    rule_.act([&] { transAt(q, q.TransCount).OrderState = TAVOOrderStates::Due; });
    s_.tavo.tavo.TAVOOrderProcessPending = true;
}

// ---- The stage's result (QIPL, QILL) ----

void PortfolioStep::stageResult() {
    TAVOPortfolio& q = p();
    // The live figures of both entries are refreshed before they are copied into the transaction;
    // otherwise the stage would be judged on the values of an earlier refresh.
    rule_.act([&] { MdlTradeManager::GetLiveNetPLDetails(s_.trade, true, q.CallTradeManagerID); });
    rule_.act([&] { MdlTradeManager::GetLiveNetPLDetails(s_.trade, true, q.PutTradeManagerID); });
    rule_.act([&] { current().CallLegPL = leg(q.CallTradeManagerID).NetMtoM; });
    rule_.act([&] { current().PutLegPL = leg(q.PutTradeManagerID).NetMtoM; });
    rule_.act([&] { current().StagePLValue = current().CallLegPL + current().PutLegPL; });
    // Starts at 0 so that a result that cannot be computed counts as neither profit nor loss and
    // causes no pause.
    stageValue_ = 0;

    switch (q.StagePLCalcID) {
        case TAVOStagePLCalcs::Amount:
            // A call at 1200 and a put at -900 give a stage value of 300. The larger leg is the
            // call, so StageState becomes 1 for QIPL and 2 for QILL.
            rule_.act([&] { stageValue_ = basic::toInt32(current().StagePLValue); });
            rule_.act([&] {
                TAVOPortfolioTrans& t = current();
                t.StageState = legRoleByAmount(q.PatternID, t.CallLegPL, t.PutLegPL);
            });
            // The result is in money, so this stage adds nothing to a sum of stage quantities.
            rule_.act([&] { current().StageNetQty = 0; });
            break;
        case TAVOStagePLCalcs::Quantity:
            rule_.act([&] {
                const std::int32_t role = legRoleByDirection(q.PatternID, q.OrderTypeID, q.BreakDirection);
                // A role of -1 means the order type is neither buy nor sell, and the StageState
                // already in the transaction is kept.
                if (role >= 0) current().StageState = role;
            });
            rule_.act(
                [&] { stageValue_ = stageNetQuantity(current(), q.OrderTypeID, q.BreakDirection, false); });
            rule_.act([&] { current().StageNetQty = stageValue_; });
            // A result of 0 leaves stageLots_ untouched. With 150 against 75 and a lot size of 75,
            // the value is 75 and the lots are 1.
            if (stageValue_ != 0) rule_.act([&] { stageLots_ = lotsOf(stageValue_, q.LotSize); });
            break;
        case TAVOStagePLCalcs::Extend:
            rule_.act(
                [&] { stageValue_ = stageNetQuantity(current(), q.OrderTypeID, q.BreakDirection, true); });
            rule_.act([&] {
                // The role follows the move since the start, while the quantity above follows the
                // break of the current band.
                const std::int32_t role = legRoleByDirection(q.PatternID, q.OrderTypeID, q.StartDirection);
                if (role >= 0) current().StageState = role;
            });
            // Must be stored before the sum is taken, because the sum runs over the transactions
            // including this one. With 75 from an earlier stage and -25 now, stageValue_ becomes
            // 50 and StageNetQty stays -25, so the pause is judged on the total and not on this
            // stage alone.
            rule_.act([&] { current().StageNetQty = stageValue_; });
            stageValue_ = Manager::TAVOQtyExtendSumOfStageQty(s_.tavo, id_);
            if (stageValue_ != 0) rule_.act([&] { stageLots_ = lotsOf(stageValue_, q.LotSize); });
            break;
        default:
            break;
    }
}

// ---- Pause or advance ----

void PortfolioStep::pauseLine(bool profit, bool amount) {
    const QString kind = profit ? QStringLiteral("profit") : QStringLiteral("loss");
    const QString pause = profit ? QStringLiteral("'PROFIT'") : QStringLiteral("'LOSS'");
    const QString tail = QStringLiteral(") has been generated, a ") + pause +
                         QStringLiteral(" stage pause has been implemented");
    if (amount)
        log(QStringLiteral("Since a ") + kind + QStringLiteral(" amount (") +
            number(std::int64_t{stageValue_}) + tail);
    else
        log(QStringLiteral("Since a ") + kind + QStringLiteral(" quantity of ") +
            number(std::int64_t{stageValue_}) + QLatin1Char('(') + number(std::int64_t{stageLots_}) + tail);
}

void PortfolioStep::pauseOrAdvanceQty() {
    TAVOPortfolio& q = p();
    // Advancing by one stage with a pause count of 0 is the normal outcome; the rules below
    // override it. Since an advance resets the count, it counts pauses in a row.
    rule_.act([&] { newStage_ = basic::checkedAdd32(q.StageNo, 1); });
    newPause_ = 0;
    if (q.StagePause && !qtyIdentical_) {
        const std::int32_t type = q.StagePauseTypeID;
        // The PSP types react to a positive result and the LSP types to a negative one. A result
        // of 0 satisfies neither, so the stage advances.
        const bool profit =
            (type == TAVOStagePauseTypes::PSP || type == TAVOStagePauseTypes::PSPDesc) && stageValue_ > 0;
        const bool loss =
            (type == TAVOStagePauseTypes::LSP || type == TAVOStagePauseTypes::LSPAsc) && stageValue_ < 0;
        if (profit || loss) {
            rule_.act([&] { newPause_ = basic::checkedAdd32(q.StagePauseCount, 1); });
            if (type == TAVOStagePauseTypes::PSP || type == TAVOStagePauseTypes::LSP) {
                // The plain types go back to the first row of the table and drop the leg
                // preference, which gives side A to the call again. The other two types keep the
                // StageState found by stageResult.
                newStage_ = 0;
                rule_.act([&] { current().StageState = 0; });
            } else if (type == TAVOStagePauseTypes::PSPDesc) {
                // Goes back one row per pause and holds at the first: stage 3 becomes 2, and stage
                // 0 stays 0.
                newStage_ = std::max(q.StageNo - 1, 0);
            } else {
                // The stage follows the number of pauses in a row, capped at the end of the table.
                // With two pauses counted before, the third selects stage 3, or stage 2 if that is
                // the last. If the table cannot be read, the normal next stage stands.
                rule_.act([&] { newStage_ = std::min(newPause_, tableOf(s_.tavo.tavo, q).LastStage); });
            }
            const std::int32_t calc = q.StagePLCalcID;
            if (calc == TAVOStagePLCalcs::Amount)
                pauseLine(profit, true);
            else if (calc == TAVOStagePLCalcs::Quantity || calc == TAVOStagePLCalcs::Extend)
                pauseLine(profit, false);
        }
    }
    tableEndAndCommit(false);
}

void PortfolioStep::pauseOrAdvanceCombined() {
    TAVOPortfolio& q = p();
    // These patterns take no leg preference from the result, so side A stays with the call
    // whatever the legs earned.
    rule_.act([&] { current().StageState = 0; });
    q.StageState = 0;
    rule_.act([&] { MdlTradeManager::GetLiveNetPLDetails(s_.trade, true, q.CallTradeManagerID); });
    rule_.act([&] { MdlTradeManager::GetLiveNetPLDetails(s_.trade, true, q.PutTradeManagerID); });
    // Reads MtoM, whereas stageResult reads NetMtoM; the two kinds of pattern are judged on
    // different figures.
    rule_.act([&] { current().CallLegPL = leg(q.CallTradeManagerID).MtoM; });
    rule_.act([&] { current().PutLegPL = leg(q.PutTradeManagerID).MtoM; });
    rule_.act([&] { stageValue_ = basic::toInt32(current().CallLegPL + current().PutLegPL); });

    rule_.act([&] { newStage_ = basic::checkedAdd32(q.StageNo, 1); });
    newPause_ = 0;
    if (q.StagePause && !qtyIdentical_) {
        // Only the plain PSP and LSP types pause here; with another type the stage advances. A
        // call at 800 and a put at -1000 give -200, which pauses under LSP and advances under PSP.
        const bool profit = q.StagePauseTypeID == TAVOStagePauseTypes::PSP && stageValue_ > 0;
        const bool loss = q.StagePauseTypeID == TAVOStagePauseTypes::LSP && stageValue_ < 0;
        if (profit || loss) {
            newStage_ = 0;
            rule_.act([&] { newPause_ = basic::checkedAdd32(q.StagePauseCount, 1); });
            rule_.act([&] { current().StageState = 0; });
            pauseLine(profit, true);
        }
    }
    tableEndAndCommit(true);
}

// Last part of both pause paths: checks the chosen stage against the table and then writes it.
// storeNetPL is true for the combined patterns, whose total is not yet in the transaction;
// stageResult has already stored it for the others.
void PortfolioStep::tableEndAndCommit(bool storeNetPL) {
    TAVOPortfolio& q = p();
    // A table that cannot be read does not send the portfolio back to the first row: the next
    // stage's quantities then fail and stop it.
    std::int32_t lastStage = 0;
    if (rule_.test([&] {
            lastStage = tableOf(s_.tavo.tavo, q).LastStage;
            // The last stage itself is still allowed. With LastStage 4, going on from stage 4 asks
            // for 5 and wraps to 0. The wrap counts as a pause, so the count rises by one and is
            // not reset.
            return lastStage < newStage_;
        })) {
        newStage_ = 0;
        rule_.act([&] { newPause_ = basic::checkedAdd32(q.StagePauseCount, 1); });
        rule_.act([&] { current().StageState = 0; });
        log(QStringLiteral("It has reached the maximum table stage (") + number(std::int64_t{lastStage}) +
            QStringLiteral(") , and a stage pause has been implemented"));
    }
    // The stage number written is the one to open next, not the one that has just ended. Portfolio
    // and transaction get the same values.
    q.StageNo = newStage_;
    q.StagePauseCount = newPause_;
    rule_.act([&] { current().StageNo = newStage_; });
    rule_.act([&] { current().StagePauseCount = newPause_; });
    if (storeNetPL) rule_.act([&] { current().StagePLValue = stageValue_; });
    // Copied last, after all resets of the transaction's StageState, so that the portfolio carries
    // the final choice of leg into the next stage.
    rule_.act([&] { q.StageState = current().StageState; });
}

// ---- The report (QIPL, QILL) ----

void PortfolioStep::report() {
    TAVOPortfolio& q = p();
    std::int32_t unrealised = 0;
    std::int32_t realised = 0;
    // Each total is an action of its own. If an entry cannot be read or the sum overflows, that
    // total stays 0 and the other lines are still written.
    rule_.act([&] {
        unrealised = basic::checkedAdd32(leg(q.CallTradeManagerID).NetMtoM, leg(q.PutTradeManagerID).NetMtoM);
    });
    rule_.act([&] {
        realised =
            basic::checkedAdd32(leg(q.CallTradeManagerID).BookedNetPL, leg(q.PutTradeManagerID).BookedNetPL);
    });
    const QString open = kPortfolioOpen + number(std::int64_t{q.PortfolioID});
    const auto n = [](std::int64_t v) { return number(v); };

    // The line builders are passed to the rule one by one. Each text is complete before it is
    // logged, so a failure drops a whole line and never leaves half of one.
    const auto legsLine = [&] {
        const TradeManagerEntry& c = leg(q.CallTradeManagerID);
        const TradeManagerEntry& u = leg(q.PutTradeManagerID);
        log(open + QStringLiteral("; CALL ") + n(q.CallStrike) + QLatin1Char(' ') + q.OrderType +
            QLatin1Char(' ') + n(c.NetQty) + QStringLiteral(" @ ") + number(c.NetPrice) +
            QStringLiteral(" (Ltp: ") + price2(lastPriceOf(s_.trade.quotes, q.CallScripId)) +
            QLatin1Char(')') + QStringLiteral("; PUT ") + n(q.PutStrike) + QLatin1Char(' ') + q.OrderType +
            QLatin1Char(' ') + n(u.NetQty) + QStringLiteral(" @ ") + number(u.NetPrice) +
            QStringLiteral(" (Ltp: ") + price2(lastPriceOf(s_.trade.quotes, q.PutScripId)) +
            QLatin1Char(')') + QLatin1Char(')'));
    };
    const auto totalsLine = [&] {
        log(open + QStringLiteral(";  Unrealised Net P/L: ") + n(unrealised) +
            QStringLiteral(";  Realised Net P/L: ") + n(realised) + QStringLiteral("; Total P/L: ") +
            n(basic::checkedAdd32(unrealised, realised)) + QLatin1Char(')'));
    };
    // Up to "; Net Quantity: ".
    const auto quantityHead = [&]() -> QString {
        // Gives an unfinished line; the caller adds the net quantity and the closing bracket. Lots
        // come from the entries' own lot sizes.
        const TradeManagerEntry& c = leg(q.CallTradeManagerID);
        const TradeManagerEntry& u = leg(q.PutTradeManagerID);
        return open + QStringLiteral("; CALL Quantity: ") + n(c.NetQty) + QStringLiteral(" (") +
               lotRatio(c.NetQty, c.LotSize) + QLatin1Char(')') + QStringLiteral("; PUT Quantity: ") +
               n(u.NetQty) + QStringLiteral(" (") + lotRatio(u.NetQty, u.LotSize) + QLatin1Char(')') +
               QStringLiteral("; Net Quantity: ");
    };

    switch (q.StagePLCalcID) {
        case TAVOStagePLCalcs::Amount:
            rule_.act(legsLine);
            rule_.act([&] {
                log(open + QStringLiteral("; Unrealised Call P/L: ") + n(leg(q.CallTradeManagerID).NetMtoM) +
                    QStringLiteral("; Unrealised  Put P/L: ") + n(leg(q.PutTradeManagerID).NetMtoM) +
                    QStringLiteral("; Net P/L: ") + n(unrealised) + QLatin1Char(')'));
            });
            rule_.act([&] {
                log(open + QStringLiteral(";  Realised  Call P/L: ") +
                    n(leg(q.CallTradeManagerID).BookedNetPL) + QStringLiteral(";  Realised Put P/L: ") +
                    n(leg(q.PutTradeManagerID).BookedNetPL) + QStringLiteral(";  Net P/L: ") + n(realised) +
                    QLatin1Char(')'));
            });
            rule_.act(totalsLine);
            break;
        case TAVOStagePLCalcs::Quantity:
            rule_.act(legsLine);
            rule_.act([&] {
                log(quantityHead() + n(stageValue_) + QStringLiteral(" (") + n(stageLots_) +
                    QLatin1Char(')') + QLatin1Char(')'));
            });
            rule_.act(totalsLine);
            break;
        case TAVOStagePLCalcs::Extend:
            rule_.act(legsLine);
            rule_.act([&] {
                // By now stageValue_ holds the sum over the stages, so this stage's own quantity
                // is read back from the transaction and shown beside the sum.
                const std::int32_t result = current().StageNetQty;
                log(quantityHead() + n(result) + QStringLiteral(" (") + lotRatio(result, q.LotSize) +
                    QLatin1Char(')') + QStringLiteral("; Sum of Stage Quantity: ") + n(stageValue_) +
                    QStringLiteral(" (") + n(stageLots_) + QLatin1Char(')') + QLatin1Char(')'));
            });
            rule_.act([&] {
                log(open + QStringLiteral("; Stage Report: ") +
                    Manager::TAVOQtyExtendReportStageQty(s_.tavo, id_) + QLatin1Char(')'));
            });
            rule_.act(totalsLine);
            break;
        default:
            break;
    }
}

}  // namespace zentor
