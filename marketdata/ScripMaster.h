#pragma once

// The vendor's scrip master: its download over the HTTP API and the rewrite of the Stock_Name
// table of the master database. The symbol master load (MdlStockQuote) then reads that table.
//
// The answer is plain text: records end with "|" (the part after the last "|" is never read),
// fields are separated by "," with no quoting. A record is kept when it has exactly 20 fields and
// its first field is a number; every field is trimmed of blanks.

#include "marketdata/MdlStockQuote.h"

#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

namespace zentor {

class BlockingFetch;
class EventLog;
namespace db {
class Database;
}

// One record of the answer, in the column order of Stock_Name.
struct ScripMasterRow {
    std::int32_t ID = 0;
    QString ScripType;
    QString ScripName;
    QString MySymbol;
    QString CompanyName;
    QString IndustryName;
    QString Exchange;
    QString InstrumentType;
    QString OptionType;
    QString StrikePrice;
    QString TradingSymbol;
    QString TradingSymbolApi;
    QString ScripExte;
    QString Expiry;
    QString ExpiryDate;
    std::int32_t LotSize = 0;
    std::int32_t LotMultiplier = 0;
    std::int32_t Token = 0;
    std::int32_t PairID = 0;
    QString Status;
};

struct ScripMasterAnswer {
    // The acceptable records, in answer order. Over 100,000 records of a full-size master fill some
    // 50 MB at once, and fresh memory costs a fault per page: huge pages take 512 times fewer.
    std::vector<ScripMasterRow, LargePageAllocator<ScripMasterRow>> rows;
    // A record with more than 20 fields: the server speaks a newer format than this program.
    bool newerFormatSeen = false;
};

// Reads the whole answer, its bytes as Latin-1. Records of fewer than 20 fields, with a first field
// that is not a number, or with a whole-number field beyond 32 bits are passed over.
ScripMasterAnswer ParseScripMasterAnswer(QByteArrayView answer);
// The same of a text of Latin-1 characters (as the blocking fetch's text answer is).
ScripMasterAnswer ParseScripMasterAnswer(const QString& answer);

// The request of the scrip master; the installation identifier is percent-encoded.
QString ScripMasterUrl(const QString& serverBaseUrl, const QString& productId);

// What the download needs of the program; the program object owns each of them.
struct ScripMasterLinks {
    BlockingFetch& fetch;
    db::Database& masterDb;
    EventLog& eventLog;
    // Shows the new-version window modally over the main window.
    std::function<void()> showNewVersionWindow;
    // When set, a download that leaves Stock_Name holding exactly its answer hands the symbols
    // over to the symbol master load that follows (MdlStockQuote::LoadSymbolMaster).
    MdlStockQuote::LoadableMaster* handOver = nullptr;
    // With a hand-over: the store is empty (the login's first load), so the arrays of the new
    // master are made on a worker thread while the table is rewritten, and the load adopts them.
    // A store that holds a master re-creates its own arrays in place instead (no second set).
    bool makeStoreArraysAhead = false;
};

namespace Main {

// Logs "Request to verify scrip master." and answers true: the master is fetched at every login.
bool VerifyScripMaster(EventLog& eventLog);

// Fetches the scrip master and, when the answer holds at least one acceptable record, replaces
// the rows of Stock_Name with those records inside one transaction. True when the table was
// replaced; false when the fetch failed, no record was acceptable or the rewrite failed, and the
// table then keeps its rows. The new-version window opens at most once per call.
//
// The master changes about once a day and the login fetches it every time: when the answer is the
// one the table was last written from (a digest of it is stored with the rows, and any other
// change of Stock_Name drops that digest), the table is left as it is and the download succeeds
// with the same words.
bool DownloadScripMaster(ScripMasterLinks& links, const QString& serverBaseUrl, const QString& productId);

}  // namespace Main

}  // namespace zentor
