/*
 * Keeps one table of portfolios as CSV text in memory and lets clients download or replace it over
 * HTTP. An upload passes through form decoding, the key check and the split into elements before
 * its rows, under a fresh header, become the new table. The table and the last upload body are
 * shared between requests and guarded by one mutex. The default table takes its underlying numbers
 * from the scrip master's text.
 */
#include "TavoPortfolios.h"

#include "HttpServer.h"

#include <optional>
#include <utility>
#include <vector>

namespace marketsim {

namespace {

constexpr int kTavoColumns = 26;

// Empty parts are kept: "a,,b" gives three parts, "a|" gives "a" and an empty one, and an empty
// text gives one empty part. The column count relies on this, since blank columns must count too.
std::vector<std::string> splitOn(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(separator, start);
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return parts;
        start = at + 1;
    }
}

// Gives -1 for a character that is no hex digit, which the decoder tests before it combines the
// two halves.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A form value: "+" is a blank, "%XX" a byte; a broken escape makes the value unreadable.
std::optional<std::string> formDecoded(const std::string& value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%') {
            // Both digits must lie inside the value, so "%4" at its end is unreadable.
            if (i + 2 >= value.size()) return std::nullopt;
            const int high = hexDigit(value[i + 1]);
            const int low = hexDigit(value[i + 2]);
            if (high < 0 || low < 0) return std::nullopt;
            // For "%41" this is 4 * 16 + 1 = 65, the letter A. The index then skips the two
            // digits, and the loop steps past the "%" itself.
            out += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

// The first value of a field of the form; nothing when absent or unreadable.
std::optional<std::string> formField(const std::string& body, const std::string& name) {
    // The body is split before decoding, so an escaped "&" (%26) inside a value does not end the
    // field. Names are compared as sent, without decoding.
    for (const std::string& pair : splitOn(body, '&')) {
        const std::size_t equals = pair.find('=');
        if (equals == std::string::npos || pair.substr(0, equals) != name) continue;
        // The first field of that name decides: when it is unreadable, a later one is not tried.
        return formDecoded(pair.substr(equals + 1));
    }
    return std::nullopt;
}

// The rows of a set of "<root>...</root>" elements; nothing when the set is not made of them, or
// an element does not hold 26 columns on one line.
std::optional<std::vector<std::string>> tavoElements(const std::string& data) {
    static const std::string open = "<root>";
    static const std::string close = "</root>";
    std::vector<std::string> rows;
    std::size_t at = 0;
    // Empty data skips the loop and gives an empty list, not a failure, which is how an upload can
    // empty the table.
    while (at < data.size()) {
        // Each element must start exactly where the one before ended; even a line break between
        // two elements refuses the whole set.
        if (data.compare(at, open.size(), open) != 0) return std::nullopt;
        const std::size_t end = data.find(close, at + open.size());
        if (end == std::string::npos) return std::nullopt;
        std::string row = data.substr(at + open.size(), end - at - open.size());
        // A line break inside a row would split it in the stored CSV. There is no quoting, so
        // every comma separates columns, and the text goes on as it was sent.
        if (row.find_first_of("\r\n") != std::string::npos || splitOn(row, ',').size() != kTavoColumns)
            return std::nullopt;
        rows.push_back(std::move(row));
        at = end + close.size();
    }
    return rows;
}

// The symbol number of the first record of the master's text with that scrip name and an index
// or index-future instrument ("ID,ScripType,ScripName,...,InstrumentType,..." records, each
// followed by "|"); 0 when none.
int tavoUnderlyingId(const std::string& masterText, const std::string& name) {
    for (const std::string& record : splitOn(masterText, '|')) {
        const std::vector<std::string> f = splitOn(record, ',');
        // The size is tested first because field 7 is read below; this also passes over the empty
        // piece after the last "|".
        if (f.size() < 8 || f[2] != name || (f[7] != "INDEX" && f[7] != "FUTIDX")) continue;
        try {
            // A number that cannot be read or does not fit an int throws, and the answer is then 0
            // without a look at later records.
            return std::stoi(f[0]);
        } catch (const std::exception&) {
            return 0;
        }
    }
    return 0;
}

// Refusals go out with status 200 as well, so a client has to read the text to learn the outcome.
void answerTavo(httplib::Response& response, const std::string& text, const char* type = "text/plain") {
    response.status = 200;
    response.set_content(text, type);
}

}  // namespace

TavoPortfolios::TavoPortfolios(std::string productKey, std::string table)
    : productKey_(std::move(productKey)), table_(std::move(table)) {}

std::string TavoPortfolios::table() const {
    // The copy is made under the lock, so the caller can use it while another request replaces the
    // table.
    std::lock_guard lock(mutex_);
    return table_;
}

void TavoPortfolios::setTable(std::string text) {
    std::lock_guard lock(mutex_);
    table_ = std::move(text);
}

std::string TavoPortfolios::lastUpload() const {
    std::lock_guard lock(mutex_);
    return lastUpload_;
}

std::string TavoPortfolios::upload(const std::string& formBody) {
    {
        // Stored before any check, so refused uploads can be looked at too. The block ends the
        // lock before parsing; the mutex is not recursive, and locking it again below while still
        // held would hang.
        std::lock_guard lock(mutex_);
        lastUpload_ = formBody;
    }
    const std::optional<std::string> key = formField(formBody, "pkey");
    // The key is const after construction, so it is read without the lock.
    if (!key || *key != productKey_) return "Not Success: unknown product key";
    const std::optional<std::string> data = formField(formBody, "data");
    if (!data) return "Not Success: no data";
    const std::optional<std::vector<std::string>> rows = tavoElements(*data);
    if (!rows) return "Not Success: malformed data";
    // The new table is built aside and moved in whole under the lock, so a download sees the old
    // set or the new one, never a mixture. Of two uploads at once, the later to take the lock
    // stays.
    std::string table = tavoPortfolioHeader() + "\r\n";
    for (const std::string& row : *rows) table += row + "\r\n";
    std::lock_guard lock(mutex_);
    table_ = std::move(table);
    return "Success: " + std::to_string(rows->size()) + " portfolios saved";
}

// Uploaded rows are stored beneath this header without reordering, so its 26 names fix the column
// order for them and for the default rows.
std::string tavoPortfolioHeader() {
    return "PortfolioID,UnderlyingScripId,Underlying,Moneyness,MoneynessID,StrikeDifference,Strike,"
           "StrikeProcessType,StrikeTypeID,Pattern,PatternID,IncrementalTable,IncrementalTableID,StagePause,"
           "StagePauseType,StagePauseTypeID,StagePLCalc,StagePLCalcID,StageAdjustment,OrderType,OrderTypeID,"
           "BasePrice,OrderSide,PrevOrderSide,LegCount,Active";
}

std::string tavoDefaultPortfolios(const std::string& masterText) {
    // An underlying that the master does not hold is written as 0; the row is still made.
    const std::string nifty = std::to_string(tavoUnderlyingId(masterText, "NIFTY"));
    const std::string bank = std::to_string(tavoUnderlyingId(masterText, "BANKNIFTY"));
    return tavoPortfolioHeader() + "\r\n" + "1," + nifty +
           ",NIFTY,ATM,2,50,0,SWAP,1,QIPL,1,QIPL TYPE 1,1,False,LSP,2,Amnt,1,50,BUY,1,0,0,0,2,True\r\n" + "2," +
           bank + ",BANKNIFTY,OTM,3,100,200,ADJUST,2,QILL,2,QILL TYPE 1,3,True,PSP,1,Qty,2,100,SELL,2,0,0,0,2,True\r\n";
}

// The handlers hold the portfolios by reference, so that object must outlive them.
void addTavoPortfolioRoutes(HttpServer& server, TavoPortfolios& portfolios) {
    server.route("/api/tavo/tavo_data\\.csv",
                 [&portfolios](const httplib::Request&, httplib::Response& response, const Connection&) {
                     answerTavo(response, portfolios.table(), "text/csv");
                 });
    server.route("/api/tavo/tavo_upload\\.asp",
                 [&portfolios](const httplib::Request& request, httplib::Response& response,
                               const Connection& connection) {
                     // Another method is answered before upload() is called, so the last upload
                     // stays as it was.
                     if (connection.sentMethod() != "POST") {
                         answerTavo(response, "Not Success: POST only");
                         return;
                     }
                     answerTavo(response, portfolios.upload(request.body));
                 });
    server.route("/sim/tavo/data",
                 [&portfolios](const httplib::Request& request, httplib::Response& response,
                               const Connection& connection) {
                     // The body is stored without checks, unlike a vendor upload, so a table of
                     // any shape can be served. The answer then reads the table back, so a POST
                     // returns it as well.
                     if (connection.sentMethod() == "POST") portfolios.setTable(request.body);
                     answerTavo(response, portfolios.table(), "text/csv");
                 });
    server.route("/sim/tavo/upload",
                 [&portfolios](const httplib::Request&, httplib::Response& response, const Connection&) {
                     answerTavo(response, portfolios.lastUpload());
                 });
}

}  // namespace marketsim
