// The trade-manager legs of a portfolio: the call and the put, each an entry of its own.

#include "platform/BasicError.h"
#include "tavo/MdlTAVOPortfolioManager.h"
#include "tavo/TAVOServices.h"
#include "tavo/TAVOState.h"
#include "trademanager/MdlRobotManager.h"
#include "trademanager/TradeManagerEntry.h"

namespace zentor::MdlTAVOPortfolioManager {

namespace {

enum class LegSide { Call, Put };

struct LegView {
    std::int32_t& scripId;
    std::int32_t& tradeManagerId;
    std::int32_t strike;
    const char* words;  // " CALL options." / " PUT options."
};

LegView legOf(TAVOPortfolio& p, LegSide side) {
    if (side == LegSide::Call) return {p.CallScripId, p.CallTradeManagerID, p.CallStrike, " CALL options."};
    return {p.PutScripId, p.PutTradeManagerID, p.PutStrike, " PUT options."};
}

// An entry in use, other than `ownId`, that already trades the scrip: a chart, another portfolio or
// the option-spreads strategy. A leg never takes such an entry over, nor trades beside it.
std::int32_t otherOwnerOf(const TradeManagerState& state, std::int32_t scripId, std::int32_t ownId) {
    for (std::int32_t i = 1; i <= state.upperBound(); ++i) {
        const TradeManagerEntry& e = state.TradeManagerEntries[static_cast<std::size_t>(i)];
        if (i != ownId && e.InUse && e.ScripID == scripId) return i;
    }
    return 0;
}

// The leg's own entry when the portfolio still holds one for that very scrip (a first run that is
// resumed); 0 otherwise.
std::int32_t ownEntryOf(const TradeManagerState& state, std::int32_t scripId, std::int32_t ownId) {
    if (!state.isEntryId(ownId)) return 0;
    const TradeManagerEntry& e = state.TradeManagerEntries[static_cast<std::size_t>(ownId)];
    return e.InUse && e.ScripID == scripId ? ownId : 0;
}

void setUpLeg(TradeManagerEntry& e, const TAVOPortfolio& p, const QString& strategyText) {
    e.InUse = true;
    e.TAVOLeg = 1;  // the trade manager window opens no in-cell editor for a portfolio leg
    e.Quantity = 0;  // the stage quantities come later
    e.PLMode = EntryPLModes::ChartStrategy;
    e.PrevPLMode = EntryPLModes::ChartStrategy;
    e.StockRiskOn = false;
    e.IncrementOn = false;
    e.OrderDirections = p.OrderTypeID;
    e.ChartStrategyID = kTAVOLegStrategyID;
    e.ChartStrategy = strategyText;
    e.ChartHwnd = 0;
    e.ChartPrvInterval = 0;
    e.TradingStopped = false;
    e.StopCode = StopCodes::None;
    e.RobotTradeOn = true;
}

// The pair links of both legs, written once both were handled so each points at the other's
// final entry.
void linkLegs(TradeManagerState& state, const TAVOPortfolio& p) {
    if (state.isEntryId(p.CallTradeManagerID)) {
        TradeManagerEntry& call = state.at(p.CallTradeManagerID);
        call.PairOn = true;
        call.PairMode = 1;
        call.PairTradeManagerID = p.PutTradeManagerID;
        call.PairScripID = p.PutScripId;
        call.PairArmed = false;
    }
    if (state.isEntryId(p.PutTradeManagerID)) {
        TradeManagerEntry& put = state.at(p.PutTradeManagerID);
        put.PairOn = true;
        put.PairMode = 1;
        put.PairTradeManagerID = p.CallTradeManagerID;
        put.PairScripID = p.CallScripId;
        put.PairArmed = false;
    }
}

QString addedStrategyText(const TAVOPortfolio& p) {
    return p.StrikeProcessType + QStringLiteral("|") + p.Pattern + QStringLiteral("|") + p.Moneyness +
           QStringLiteral(";") + QString::number(p.Strike);
}

QString movedStrategyText(const TAVOPortfolio& p) {
    return p.Pattern + QStringLiteral("|") + p.Moneyness + QStringLiteral(";") + QString::number(p.Strike);
}

void logDuplicate(const TAVOServices& services, const TAVOPortfolio& p, const LegView& leg) {
    services.LogNotice(QStringLiteral("Duplicate strike detected in ") + p.Underlying + QStringLiteral(" | ") +
                       QString::number(leg.strike) + QLatin1String(leg.words));
}

// Gives one leg its entry; true when it has one.
bool addLeg(const TAVOServices& services, TAVOPortfolio& p, LegSide side) {
    const LegView leg = legOf(p, side);
    if (leg.scripId <= 0) {
        services.LogNotice(QStringLiteral("Strike price not found in ") + p.Underlying + QStringLiteral(" | ") +
                           QString::number(leg.strike) + QLatin1String(leg.words));
        return false;
    }
    TradeManagerState& state = services.tradeManager;
    if (otherOwnerOf(state, leg.scripId, leg.tradeManagerId) != 0) {
        logDuplicate(services, p, leg);
        return false;
    }
    std::int32_t id = ownEntryOf(state, leg.scripId, leg.tradeManagerId);
    if (id == 0) id = services.robotManager.AddScripToTradeManager(leg.scripId, false);
    if (id < 1) {
        logDuplicate(services, p, leg);
        return false;
    }
    leg.tradeManagerId = id;
    setUpLeg(state.at(id), p, addedStrategyText(p));
    return true;
}

// Re-points one leg's entry at its new option; true when the entry now holds it.
bool moveLeg(const TAVOServices& services, TAVOPortfolio& p, LegSide side) {
    const LegView leg = legOf(p, side);
    TradeManagerState& state = services.tradeManager;
    if (leg.scripId <= 0 || !state.isEntryId(leg.tradeManagerId)) return false;
    if (otherOwnerOf(state, leg.scripId, leg.tradeManagerId) != 0) {
        logDuplicate(services, p, leg);
        return false;
    }
    // No other entry trades the new option, so the leg's own entry may be set up for it again.
    if (services.robotManager.ChangeScripToTradeManager(leg.scripId, leg.tradeManagerId, true) != 1) return false;
    setUpLeg(state.at(leg.tradeManagerId), p, movedStrategyText(p));
    return true;
}

void stopPortfolio(const TAVOServices& services, TAVOPortfolio& p, const QString& why) {
    p.Running = false;
    services.LogAlarm(why + p.Underlying);
}

}  // namespace

bool TAVOAddScripToTradeManager(const TAVOServices& services, std::int32_t index) {
    const QString procedure = QStringLiteral("TAVOAddScripToTradeManager");
    try {
        TAVOPortfolio& p = services.tavo.at(index);
        bool callPlaced = false;
        bool putPlaced = false;
        if (p.OrderTypeID == TAVOOrderTypes::Buy || p.OrderTypeID == TAVOOrderTypes::Sell) {
            callPlaced = addLeg(services, p, LegSide::Call);
            putPlaced = addLeg(services, p, LegSide::Put);
        }
        if (p.CallTradeManagerID >= 1 || p.PutTradeManagerID >= 1) linkLegs(services.tradeManager, p);
        if (callPlaced && putPlaced) {
            services.LogNotice(QStringLiteral("CE/PE Strike price added in ") + p.Underlying);
            return true;
        }
        // A portfolio with a leg missing would trade half a spread, or nothing at all while it
        // looks running: it stops, and a leg already added stays in the trade manager.
        stopPortfolio(services, p, QStringLiteral("Portfolio Stoped,  CE/PE Strike price not found in "));
        return false;
    } catch (const BasicError& error) {
        services.LogFailure(procedure, error.description(), error.number());
        return false;
    }
}

bool TAVOModifyScripToTradeManager(const TAVOServices& services, std::int32_t index) {
    const QString procedure = QStringLiteral("TAVOModifyScripToTradeManager");
    try {
        TAVOPortfolio& p = services.tavo.at(index);
        bool callMoved = false;
        bool putMoved = false;
        if (p.OrderTypeID == TAVOOrderTypes::Buy || p.OrderTypeID == TAVOOrderTypes::Sell) {
            callMoved = moveLeg(services, p, LegSide::Call);
            putMoved = moveLeg(services, p, LegSide::Put);
        }
        if (p.CallTradeManagerID >= 1 || p.PutTradeManagerID >= 1) linkLegs(services.tradeManager, p);
        if (callMoved && putMoved) return true;
        // A leg left on its old option would trade a strike the portfolio no longer holds.
        stopPortfolio(services, p, QStringLiteral("Portfolio Stoped,  CE/PE Strike could not be swapped in "));
        return false;
    } catch (const BasicError& error) {
        services.LogFailure(procedure, error.description(), error.number());
        return false;
    }
}

}  // namespace zentor::MdlTAVOPortfolioManager
