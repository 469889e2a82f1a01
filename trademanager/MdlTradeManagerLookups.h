#pragma once

// Lookups over the table of trade-manager entries and over the open chart windows, and the lot
// size of a scrip in the master database. They hold no state; every table scan runs from entry 1
// upward and stops at the first match, so the lowest number wins. 0 means "no entry".

#include <QString>
#include <cstdint>

namespace zentor {
class ChartWindows;
class QuoteStore;
struct SymbolRecord;
struct TaxTableEntry;
class TradeManagerState;
struct TradeManagerServices;
}  // namespace zentor

namespace zentor::MdlTradeManager {

// The lowest entry number whose slot is free; 0 when none (the caller then grows the table).
std::int32_t GetFreeTradeManagerSlot(const TradeManagerState& state);
// True when an entry in use holds the scrip.
bool IsScripInTradeManager(const TradeManagerState& state, std::int32_t scripId);
// The lowest entry in use that holds the scrip; 0 when none.
std::int32_t GetTradeManagerIndex(const TradeManagerState& state, std::int32_t scripId);
// The lowest entry in use with that scrip, exchange, instrument and expiry (texts compared in
// upper case); 0 when none.
std::int32_t FindTradeManagerEntry(const TradeManagerState& state, std::int32_t scripId,
                                   const QString& exchange, const QString& instName, const QString& expiry);
// The scrip of an entry, in use or not; 0 for an id outside the table (element 0 included).
std::int32_t GetTradeManagerScripId(const TradeManagerState& state, std::int32_t tradeManagerId);

// Brings the chart window with that handle to view; nothing when there is none.
void ShowChartPane(ChartWindows& charts, std::int32_t hwnd);
// "BUY" or "SELL" as the chart with that handle shows it; empty for any other trend or window.
QString GetChartStockTrend(ChartWindows& charts, std::int32_t hwnd);

// The lot size of a scrip in the master table Stock_Name: by trading symbol when one is given,
// else by id, scrip name and exchange. 0 when not found (logged for the trader) or on a failure
// (logged in the error log). The symbol texts are bound as parameters, never pasted into the SQL.
std::int32_t GetLotSize(const TradeManagerServices& services, const QString& tradingSymbol,
                        std::int32_t symbolId, const QString& scripName, const QString& exchange);

// The symbol record of a scrip id: element 0 (the blank symbol, no price, segment 0) for id 0 and
// for a symbol the last master dropped (a negative id), else the symbol. Throws BasicError 9 for an
// id above the symbol table.
const SymbolRecord& SymbolOf(const QuoteStore& quotes, std::int32_t scripId);
// The tax-table record of a scrip's segment. Throws BasicError 9 for a scrip outside the symbol
// table or a segment code outside 0 to 4.
const TaxTableEntry& TaxOf(const TradeManagerServices& services, std::int32_t scripId);

}  // namespace zentor::MdlTradeManager
