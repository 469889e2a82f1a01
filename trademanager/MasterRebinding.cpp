/*
 * Moves the trade-manager entries from their old symbol numbers to the new ones in two passes over
 * the table. The first hands the renumbering the instruments of symbols that were already dropped;
 * the second rebinds the entries and logs those in use whose symbol has just gone or come back. A
 * negative number marks a dropped symbol, so comparing the number before and after shows the
 * change.
 */
#include "trademanager/MasterRebinding.h"

#include "base/EventLog.h"
#include "marketdata/SymbolRenumbering.h"
#include "platform/Basic.h"
#include "settings_store/RobotSettings.h"
#include "trademanager/TradeManagerEntry.h"
#include "trademanager/TradeManagerServices.h"

namespace zentor::MdlTradeManager {

std::vector<std::int32_t> RebindEntriesToMaster(const TradeManagerServices& services,
                                                SymbolRenumbering& renumbering) {
    TradeManagerState& state = services.state;
    // This pass must end before the first rebinding: an entry's pair scrip may be a dropped symbol
    // whose instrument only a later entry can name.
    for (std::int32_t i = 1; i <= state.upperBound(); ++i) {
        const TradeManagerEntry& e = state.at(i);
        if (SymbolDropped(e.ScripID))
            renumbering.RememberDropped(e.ScripID, SymbolRenumbering::KeyOf(e.Exchange, e.Token, e.TradingSymbol));
    }
    const auto colour = static_cast<std::uint32_t>(services.settings.StopLossTextColor);
    std::vector<std::int32_t> dropped;
    for (std::int32_t i = 1; i <= state.upperBound(); ++i) {
        TradeManagerEntry& e = state.at(i);
        const std::int32_t old = e.ScripID;
        // Done before the test for use, so that free entries do not keep numbers of the old master
        // either.
        e.ScripID = renumbering.Rebound(old);
        e.PairScripID = renumbering.Rebound(e.PairScripID);
        if (!e.InUse) continue;
        // Only a change is told: 120 becoming -3 is logged and returned, -3 staying negative is
        // silent, and -3 becoming 95 is logged as back.
        if (SymbolDropped(e.ScripID) && !SymbolDropped(old)) {
            dropped.push_back(i);
            QString held;
            if (e.PositionOpen && e.NetQty > 0)
                held = QStringLiteral(", holding ") + e.NetSide + QLatin1Char(' ') + QString::number(e.NetQty);
            services.eventLog.LogEvent(
                QStringLiteral("Scrip master: ") + e.TradingSymbol + QStringLiteral(" (") + e.Exchange +
                    QStringLiteral(") is no longer in the master; trade-manager entry ") + QString::number(i) +
                    held + QStringLiteral(", keeps its last price ") +
                    basic::numberToText(basic::roundHalfEven(e.LTP, 2)) +
                    QStringLiteral(" and has no live price until the master has it again."),
                colour);
        } else if (SymbolDropped(old) && !SymbolDropped(e.ScripID)) {
            services.eventLog.LogEvent(QStringLiteral("Scrip master: ") + e.TradingSymbol + QStringLiteral(" (") +
                                           e.Exchange + QStringLiteral(") is in the master again."),
                                       colour);
        }
    }
    // These are positions in the entry table, not symbol numbers, in ascending order.
    return dropped;
}

}  // namespace zentor::MdlTradeManager
