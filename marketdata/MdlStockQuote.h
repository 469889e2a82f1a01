#pragma once

// The symbol master load: turns the Stock_Name table of the master database into the quote store,
// and the one lookup of a symbol number by its names.

#include "marketdata/QuoteStore.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <span>

namespace zentor {

class EventLog;
class QuoteStore;
namespace db {
class Database;
}

namespace MdlStockQuote {

// The symbols of a master as the load would read them back from Stock_Name: the typed rows in ID
// order, symbol n with ID n. The scrip master download sets it when the table holds exactly the
// answer it just read, so the load that follows fills the store from that answer instead of reading
// over 100,000 rows back through QtSql; the load takes it and leaves it empty. The symbols are
// written straight into the store's array (element n for symbol n): a second array of the
// exchanges' size would cost tens of megabytes of fresh memory and a move of every record.
struct LoadableMaster {
    std::int32_t count = 0;
    // Fills symbols 1..count of an array of count + 1 empty records.
    std::function<void(std::span<SymbolRecord>)> fill;
    // When set, the store's arrays for count symbols made ahead (it waits until they are made);
    // the load adopts them instead of re-creating its own.
    std::function<QuoteStoreArrays()> takeArrays;
    bool ready = false;
};

// Segment class of a symbol from the exact ScripType and IndustryName: 1 equity, 2 futures,
// 3 options, 4 commodity, 0 other (not enabled).
std::int32_t SegmentClass(const QString& scripType, const QString& industryName);

// Re-creates the store from the rows of Stock_Name whose ScripType is not empty, in ID order: the
// n-th row becomes symbol n. Every symbol number elsewhere in the program is the row's ID, so the
// IDs must run 1..N; otherwise, or when the table cannot be read, the load is refused: the store
// stays as it was, a line in red tells the trader why, and the result is false. On success the
// event log gets "<count> Stock load successfully" and the result is true.
// With a ready hand-over from the download, the store is filled from it and the table is not read.
// A symbol the new master keeps (same number, exchange, trading symbol and token) keeps its last
// trade and its day quote with the forming candle; everything else starts empty.
bool LoadSymbolMaster(QuoteStore& store, db::Database& masterDb, EventLog& eventLog,
                      LoadableMaster* fromDownload = nullptr);

// The fields the load works out of the stored ones: active from the status, the segment class and
// whether the segment is enabled.
void SetDerivedFields(SymbolRecord& symbol, const QString& scripType, const QString& status);

// The words of the refusal of IDs that do not run 1..N: symbol `expected` carries ID `id`.
QString IdOrderRefusal(std::int32_t expected, std::int32_t id);

// Why LoadSymbolMaster would refuse Stock_Name as it stands (the words of its red line); empty when
// it would load it. The scrip master download asks it before it commits a new table.
QString SymbolMasterRefusal(db::Database& masterDb);

// The first symbol number whose IndustryName (trimmed), Exchange and ScripName equal the trimmed
// arguments, all compared in upper case; 0 when none does.
std::int32_t FindSymbolIndex(const QuoteStore& store, const QString& exchange, const QString& scripName,
                             const QString& industryName);

}  // namespace MdlStockQuote

}  // namespace zentor
