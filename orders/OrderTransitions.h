#pragma once

// One row of another terminal's order book, as its import reads it. The synchronisation matches
// rows with order requests by trading symbol and broker order number.

#include <QString>
#include <cstdint>

namespace zentor {

struct OrderTransition {
    std::int32_t ScripID = 0;
    std::int32_t RecordNo = 0;  // where the import wrote the row; moves with the row when sorted
    std::int32_t SymbolNo = 0;  // becomes the request's ScripID
    QString Exchange;
    QString UserId;
    QString AccountId;
    QString OrderType;
    QString ProductType;
    QString BuySell;
    QString TradingSymbol;  // matched against the request's TradingSymbol
    QString ScripName;
    QString Expiry;
    QString InstName;
    QString OptionType;
    QString StrikePrice;
    std::int32_t TotalQty = 0;
    double AveragePrice = 0;
    double Price = 0;  // copy of AveragePrice
    QString Status;    // upper case
    QString RejectionReason;
    double OrderNo = 0;  // the sort key and the match key
    QString Remarks;     // their number becomes the request's RemarkNo
    QString ExchangeUpdateTime;
    bool Taken = false;   // a request matched the row or was made from it
    bool Listed = false;  // true for every imported row; becomes the request's Queued
};

}  // namespace zentor
