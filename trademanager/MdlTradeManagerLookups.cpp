/*
 * Looks up trade-manager entries by scrip, and reads symbol, lot-size and tax data for a scrip.
 * The entry lookups scan the shared entry array from slot 1, so 0 is free to mean "none" and
 * callers must test for it before indexing. Nothing here changes an entry. Failures take two
 * routes: the lot-size lookup logs them and returns 0, while the symbol and tax lookups throw to
 * the caller.
 */
#include "trademanager/MdlTradeManagerLookups.h"

#include "base/EventLog.h"
#include "marketdata/QuoteStore.h"
#include "platform/Basic.h"
#include "platform/BasicError.h"
#include "platform/db/Database.h"
#include "settings_store/TaxTable.h"
#include "trademanager/TradeManagerEntry.h"
#include "trademanager/TradeManagerPorts.h"
#include "trademanager/TradeManagerServices.h"

#include <QSqlQuery>
#include <QVariant>

namespace zentor::MdlTradeManager {

// The lowest free slot wins: with 1 and 3 in use and 2 free, the result is 2. A result of 0 means
// that no existing slot is free.
std::int32_t GetFreeTradeManagerSlot(const TradeManagerState& state) {
    for (std::int32_t i = 1; i <= state.upperBound(); ++i) {
        if (!state.TradeManagerEntries[static_cast<std::size_t>(i)].InUse) return i;
    }
    return 0;
}

// Entries not in use are skipped, as a freed slot may still carry a ScripID. If several entries
// hold the scrip, the lowest slot is returned.
std::int32_t GetTradeManagerIndex(const TradeManagerState& state, std::int32_t scripId) {
    for (std::int32_t i = 1; i <= state.upperBound(); ++i) {
        const TradeManagerEntry& e = state.TradeManagerEntries[static_cast<std::size_t>(i)];
        if (e.InUse && e.ScripID == scripId) return i;
    }
    return 0;
}

bool IsScripInTradeManager(const TradeManagerState& state, std::int32_t scripId) {
    return GetTradeManagerIndex(state, scripId) != 0;
}

// Stricter than GetTradeManagerIndex: the entry's exchange, instrument and expiry must match as
// well, ignoring case, so an entry with the right ScripID but another expiry is passed over.
std::int32_t FindTradeManagerEntry(const TradeManagerState& state, std::int32_t scripId,
                                   const QString& exchange, const QString& instName, const QString& expiry) {
    const QString ex = exchange.toUpper();
    const QString inst = instName.toUpper();
    const QString exp = expiry.toUpper();
    for (std::int32_t i = 1; i <= state.upperBound(); ++i) {
        const TradeManagerEntry& e = state.TradeManagerEntries[static_cast<std::size_t>(i)];
        if (e.InUse && e.ScripID == scripId && e.Exchange.toUpper() == ex && e.InstName.toUpper() == inst &&
            e.Expiry.toUpper() == exp)
            return i;
    }
    return 0;
}

// InUse is not checked here: a valid id of an unused slot returns whatever ScripID it stores.
std::int32_t GetTradeManagerScripId(const TradeManagerState& state, std::int32_t tradeManagerId) {
    if (!state.isEntryId(tradeManagerId)) return 0;
    return state.TradeManagerEntries[static_cast<std::size_t>(tradeManagerId)].ScripID;
}

void ShowChartPane(ChartWindows& charts, std::int32_t hwnd) { charts.ShowChartPane(hwnd); }

QString GetChartStockTrend(ChartWindows& charts, std::int32_t hwnd) {
    const QString trend = charts.StockTrend(hwnd);
    // The match is exact and case-sensitive; any other trend text becomes a null string.
    if (trend == QLatin1String("BUY") || trend == QLatin1String("SELL")) return trend;
    return QString();
}

std::int32_t GetLotSize(const TradeManagerServices& services, const QString& tradingSymbol,
                        std::int32_t symbolId, const QString& scripName, const QString& exchange) {
    std::int32_t result = 0;
    try {
        QSqlQuery query;
        // The trading symbol takes precedence; the id, name and exchange are used only when it is
        // empty.
        if (!tradingSymbol.isEmpty()) {
            query = services.masterDb.run(
                QStringLiteral("SELECT LotSize FROM Stock_Name WHERE TradingSymbol = ?"),
                {tradingSymbol.toUpper()});
        } else if (symbolId <= 0) {
            return 0;
        } else {
            query = services.masterDb.run(
                QStringLiteral(
                    "SELECT LotSize FROM Stock_Name WHERE Id = ? AND ScripName = ? AND Exchange = ?"),
                {symbolId, scripName.toUpper(), exchange.toUpper()});
        }
        // Checked before next(), so that a failed query is reported as an error and not as a
        // missing symbol.
        if (!query.isActive()) throw BasicError(3001, services.masterDb.lastError());
        if (!query.next()) {
            services.eventLog.LogEvent(scripName + QStringLiteral(": ") +
                                           QStringLiteral(" Trade LotSize not found, Update Master details."),
                                       0);
            return 0;
        }
        const QVariant value = query.value(0);
        const auto number = basic::strictNumber(value.toString());
        if (!number) throw BasicError::typeMismatch();
        result = basic::toInt32(*number);
    } catch (const BasicError& e) {
        // The result is still 0 here, since it is assigned only after the conversion succeeds.
        services.LogFailure(QStringLiteral("GetLotSize"), e.description(), e.number());
    }
    return result;
}

const SymbolRecord& SymbolOf(const QuoteStore& quotes, std::int32_t scripId) {
    const auto symbols = quotes.Symbols();
    // A symbol the master no longer has (a negative number) reads as the blank symbol: it has no
    // price, and is never another symbol's.
    const std::size_t index = scripId < 0 ? 0 : static_cast<std::size_t>(scripId);
    // Also covers an empty symbol table, where even index 0 is out of range.
    if (index >= symbols.size()) throw BasicError::subscriptOutOfRange();
    return symbols[index];
}

// A negative scripId takes the tax entry of the blank symbol's segment; one past the table throws
// from SymbolOf.
const TaxTableEntry& TaxOf(const TradeManagerServices& services, std::int32_t scripId) {
    return services.taxTable[SymbolOf(services.quotes, scripId).SegmentCode];
}

}  // namespace zentor::MdlTradeManager
