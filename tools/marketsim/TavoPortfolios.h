#pragma once

// "/api/tavo/tavo_data.csv" and "/api/tavo/tavo_upload.asp": the installation's default set of
// option-spread portfolios. The table is CSV text with CR LF row ends: a header row, then one row
// of 26 columns per portfolio (running number, underlying's symbol number, underlying, moneyness
// and its code, strike step, strike, strike process type and code, pattern and code, increment
// table and its number, stage pause, its type and code, P/L calculation and code, stage interval,
// order type and code, base price, order side, previous order side, leg count, active).
//
// An upload is a form ("application/x-www-form-urlencoded") of the product key "pkey" and the set
// "data", "<root>" + 26 columns + "</root>" per portfolio. A set from the demo installation's key
// whose elements all hold 26 columns replaces the table (an empty set empties it) and is answered
// "Success: <n> portfolios saved"; anything else is answered "Not Success: <why>" and changes
// nothing. A later download returns what was kept.

#include <mutex>
#include <string>

namespace marketsim {

class HttpServer;

class TavoPortfolios {
public:
    TavoPortfolios(std::string productKey, std::string table);

    std::string table() const;
    // Replaces the table by this text exactly (the test route).
    void setTable(std::string text);
    // The answer to an upload's form body.
    std::string upload(const std::string& formBody);
    // The last upload's body as received (empty before the first).
    std::string lastUpload() const;

private:
    const std::string productKey_;
    mutable std::mutex mutex_;
    std::string table_;
    std::string lastUpload_;
};

// The header row of the table (without its CR LF).
std::string tavoPortfolioHeader();
// The set a fresh run serves: a NIFTY ATM SWAP portfolio on "QIPL TYPE 1" and a BANKNIFTY OTM 200
// ADJUST portfolio on "QILL TYPE 1", their underlyings numbered as in the scrip master's text.
std::string tavoDefaultPortfolios(const std::string& masterText);

// The two vendor routes, and the test routes "/sim/tavo/data" (GET: the table; POST: the body
// becomes the table exactly) and "/sim/tavo/upload" (the last upload's body as received).
void addTavoPortfolioRoutes(HttpServer& server, TavoPortfolios& portfolios);

}  // namespace marketsim
