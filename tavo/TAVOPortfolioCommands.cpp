/*
 * Starts, stops and deletes portfolios by changing flags in the portfolio records and in the
 * trade-manager entries of their legs. The work is cut into steps that each catch and log a
 * BasicError, so a failure in one leg or row does not keep the next from being handled. A leg is
 * recognised by its entry number and its scrip together, because an entry can be reused for
 * another scrip while the portfolio still remembers its number. Deletion first asks DeleteStepOf,
 * which refuses while the portfolio runs or a leg holds a position.
 */
#include "tavo/TAVOPortfolioCommands.h"

#include "base/ClsErrorLogs.h"
#include "platform/BasicError.h"
#include "tavo/TAVOServices.h"
#include "tavo/TAVOState.h"
#include "trademanager/MdlRobotManager.h"
#include "trademanager/OpenPositionEntries.h"
#include "trademanager/TradeManagerEntry.h"

#include <functional>

namespace zentor {

bool TAVOLegHoldsPosition(const TradeManagerState& state, std::int32_t tradeManagerId, std::int32_t scripId) {
    // The entry number must be valid before it indexes the array. A scrip number below 1 means the
    // leg has no option, and without this test a 0 could match an entry whose own scrip is 0.
    if (!state.isEntryId(tradeManagerId) || scripId < 1) return false;
    const TradeManagerEntry& e = state.TradeManagerEntries[static_cast<std::size_t>(tradeManagerId)];
    return e.ScripID == scripId && HoldsOpenPosition(e);
}

bool TAVOPortfolioHoldsPosition(const TradeManagerState& state, const TAVOPortfolio& p) {
    return TAVOLegHoldsPosition(state, p.CallTradeManagerID, p.CallScripId) ||
           TAVOLegHoldsPosition(state, p.PutTradeManagerID, p.PutScripId);
}

namespace TAVOPortfolioCommands {

namespace {

// One step of a command: a failure is logged under the command's prefix and the next step runs.
void commandStep(const TAVOServices& services, const QString& prefix, const std::function<void()>& step) {
    try {
        step();
    } catch (const BasicError& error) {
        services.errorLogs.LogFailure(services.clock, prefix, error.description(), error.number());
    }
}

// The leg's own entry: a number that names no entry, or an entry that no longer holds the leg's
// option (freed, or taken by another scrip since), is no leg to switch.
TradeManagerEntry& commandLegEntry(TradeManagerState& state, std::int32_t tradeManagerId, std::int32_t scripId) {
    if (!state.isEntryId(tradeManagerId)) throw BasicError::subscriptOutOfRange();
    TradeManagerEntry& e = state.at(tradeManagerId);
    if (e.ScripID != scripId) throw BasicError::subscriptOutOfRange();
    return e;
}

void commandSwitchLegs(const TAVOServices& services, const TAVOPortfolio& p, bool run, const QString& prefix) {
    if (!p.InitLegsDone) return;  // the legs do not exist yet; they start switched on
    const std::int32_t callId = p.CallTradeManagerID;
    const std::int32_t callScrip = p.CallScripId;
    const std::int32_t putId = p.PutTradeManagerID;
    const std::int32_t putScrip = p.PutScripId;
    // Each leg gets a step of its own, so a call entry that is gone is logged and the put is still
    // switched. The errors end here and do not reach the step of the caller.
    commandStep(services, prefix, [&] { commandLegEntry(services.tradeManager, callId, callScrip).RobotTradeOn = run; });
    commandStep(services, prefix, [&] { commandLegEntry(services.tradeManager, putId, putScrip).RobotTradeOn = run; });
}

}  // namespace

void SetRunning(const TAVOServices& services, std::int32_t portfolioId, bool run, const QString& prefix) {
    commandStep(services, prefix, [&] {
        if (portfolioId == 0) throw BasicError::subscriptOutOfRange();  // slot 0 holds no portfolio
        TAVOPortfolio& p = services.tavo.at(portfolioId);
        // The flag is set before the legs are touched, so it keeps its new value even when
        // switching a leg fails.
        p.Running = run;
        commandSwitchLegs(services, p, run, prefix);
    });
}

void SetAllRunning(const TAVOServices& services, const std::vector<std::int32_t>& rowPortfolios, bool run) {
    const QString prefix = QString::fromLatin1(run ? kStartAllPrefix : kStopAllPrefix);
    for (const std::int32_t id : rowPortfolios) {
        // One step per row: a bad number costs one log line and the loop goes on. The return for
        // an inactive portfolio leaves the lambda, not the loop.
        commandStep(services, prefix, [&] {
            if (id == 0) throw BasicError::subscriptOutOfRange();
            TAVOPortfolio& p = services.tavo.at(id);
            if (!p.Active) return;
            p.Running = run;
            commandSwitchLegs(services, p, run, prefix);
        });
    }
}

TAVODeleteStep DeleteStepOf(const TAVOServices& services, std::int32_t portfolioId) {
    if (!services.tavo.isPortfolioId(portfolioId)) return TAVODeleteStep::Nothing;
    const TAVOPortfolio& p = services.tavo.at(portfolioId);
    // Running is tested before the positions, so a running portfolio gives Nothing even when a leg
    // holds a position.
    if (p.Running) return TAVODeleteStep::Nothing;
    if (TAVOPortfolioHoldsPosition(services.tradeManager, p)) return TAVODeleteStep::SquareOffFirst;
    return TAVODeleteStep::Ask;
}

QString SquareOffFirstTitle() { return QStringLiteral("Delete Portfolio!"); }

QString SquareOffFirstText(const TAVOPortfolio& p) {
    return QStringLiteral("A leg of the ") + p.Underlying + QStringLiteral(" portfolio (PortfolioID: ") +
           QString::number(p.PortfolioID) +
           QStringLiteral(") still holds a position. Please square off its CALL and PUT positions first, then "
                          "delete the portfolio.");
}

bool Delete(const TAVOServices& services, std::int32_t portfolioId) {
    // The state is looked at again here, since the portfolio may have been started or a leg may
    // have taken a position while the question was on screen.
    if (DeleteStepOf(services, portfolioId) != TAVODeleteStep::Ask) return false;
    const QString prefix = QString::fromLatin1(kDeletePrefix);
    // These stay 0 if the step below fails before it copies them, and then no leg is removed.
    std::int32_t callId = 0, callScrip = 0, putId = 0, putScrip = 0;
    commandStep(services, prefix, [&] {
        TAVOPortfolio& p = services.tavo.at(portfolioId);
        // The record is emptied in place and not erased, so the numbers of the portfolios after it
        // do not shift.
        p.Active = false;
        p.Underlying.clear();
        p.Moneyness.clear();
        p.Pattern.clear();
        p.IncrementalTable.clear();
        p.UnderlyingScripId = 0;
        callId = p.CallTradeManagerID;
        callScrip = p.CallScripId;
        putId = p.PutTradeManagerID;
        putScrip = p.PutScripId;
    });
    // The legs leave the trade manager; an entry that holds another scrip by now stays.
    if (callId > 0)
        commandStep(services, prefix, [&] { services.robotManager.DeleteScripIdFromTradeManager(callScrip, callId); });
    if (putId > 0)
        commandStep(services, prefix, [&] { services.robotManager.DeleteScripIdFromTradeManager(putScrip, putId); });
    return true;
}

}  // namespace TAVOPortfolioCommands

}  // namespace zentor
