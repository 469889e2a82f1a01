/*
 * Turns one timer tick into work: prices first, then the steps, then two passes over all
 * portfolios. Steps and passes talk through flags in the shared TAVOState. A step raises
 * TAVOOrderProcessPending, which starts the swap and adjustment pass; TAVOOrdersPending starts the
 * leg orders and is cleared by the tick once they have run.
 */
#include "tavo/PortfolioEngine.h"

#include "tavo/PortfolioEngineRule.h"
#include "tavo/PortfolioStep.h"

namespace zentor {

using namespace tavo_engine;

namespace PortfolioEngineText {

QString LegsLine(const TAVOPortfolio& p, double callPrice, double putPrice) {
    return QStringLiteral("( PortfolioID: ") + number(std::int64_t{p.PortfolioID}) +
           QStringLiteral("; CALL: ") + number(std::int64_t{p.CallStrike}) + QStringLiteral(" @ ") +
           price2(callPrice) + QStringLiteral(" | PUT: ") + number(std::int64_t{p.PutStrike}) +
           QStringLiteral(" @ ") + price2(putPrice) + QLatin1Char(')');
}

}  // namespace PortfolioEngineText

std::int32_t PortfolioEngine::Tick(const std::function<void(std::int32_t)>& refreshRow) {
    if (s_.appHalted && s_.appHalted()) return 0;
    TAVOState& tavo = s_.tavo.tavo;
    std::int32_t runs = 0;
    for (std::int32_t i = 1; i <= tavo.upperBound(); ++i) {
        {
            TAVOPortfolio& p = tavo.at(i);
            if (p.Active) {
                p.UnderlyingLtp = knownLastPrice(s_.trade.quotes, p.UnderlyingScripId);
                p.CallLtp = knownLastPrice(s_.trade.quotes, p.CallScripId);
                p.PutLtp = knownLastPrice(s_.trade.quotes, p.PutScripId);
            }
        }
        if (refreshRow) refreshRow(i);
        // The step may change the record; it is addressed again by position.
        // A portfolio whose underlying the symbol master dropped has no price to step on.
        if (tavo.TAVONfoSessionOpen && tavo.at(i).Running && tavo.at(i).Active && tavo.at(i).UnderlyingScripId >= 0) {
            TAVOOptionSpreedProcess(i);
            ++runs;
        }
    }
    // The passes follow the loop so that a stage closed by a step is handled in the same tick. The
    // order flag is read after the swap pass, so orders made due there need not wait.
    if (tavo.TAVONfoSessionOpen) {
        if (tavo.TAVOOrderProcessPending) TAVOExcuiteOrderProcess();
        if (tavo.TAVOOrdersPending) {
            TAVOExecuteOrders();
            tavo.TAVOOrdersPending = false;
        }
    } else if (s_.isTradingTime) {
        // The loop above is already past, so the first steps run on the next tick.
        tavo.TAVONfoSessionOpen = s_.isTradingTime(QStringLiteral("NFO"));
    }
    return runs;
}

void PortfolioEngine::TAVOOptionSpreedProcess(std::int32_t portfolioId) {
    if (s_.appHalted && s_.appHalted()) return;
    if (portfolioId > s_.tavo.tavo.upperBound() || portfolioId < 1) return;
    PortfolioStep(s_, portfolioId).run();
}

}  // namespace zentor
