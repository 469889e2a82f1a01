#pragma once

// The valuation of the trade manager's positions: the live mark-to-market of open positions once a
// second, and the booked profit and loss of closed trades after order activity.

#include <QString>
#include <cstdint>
#include <span>

namespace zentor {
struct TradeManagerEntry;
struct TradeManagerServices;
class TradeManagerState;
}

namespace zentor::MdlTradeManager {

// One realised profit-and-loss row of the order pipeline, with the fields of the order request it
// links to (the last request of the row).
struct RealisedRow {
    bool HasRequest = false;  // false: no linked request, the row is passed over
    std::int32_t ScripID = 0;
    std::int32_t BuyQty = 0;
    double BuyAvgPrice = 0;
    std::int32_t SellQty = 0;
    double SellAvgPrice = 0;
    std::int32_t RequestCount = 0;
    // Closes made on paper beside the broker's trades: booked to their entry apart from the
    // broker's (PaperBookedPL), and left out of the day's figure (FixedNetPL), which is the
    // broker's alone.
    bool Paper = false;
    // Of the linked request.
    QString Exchange;
    QString InstName;
    QString ExpiryDate;
    std::int32_t LotSize = 0;
    std::int32_t LotMultiplier = 0;
};

// Marks open positions to the last price. With `onlyOne` false every entry is valued and the
// totals (LiveNetPL, the open-position counts, the managed count), the managing-limit notice and
// status panels 7 and 8 are updated; with `onlyOne` true only entry `tradeManagerId` is valued and
// nothing else changes. Failures are logged and end the pass; totals not yet stored keep their
// values.
void GetLiveNetPLDetails(const TradeManagerServices& services, bool onlyOne, std::int32_t tradeManagerId);

// An amount of money in paise, halves to even: the binary noise of a product or a sum (-977.50 +
// -977.50 lies a hair off -1955) is gone, so that sums of paise are exact and round once.
std::int64_t PaiseOf(double rupees);

// Whole rupees of an amount in paise, halves to even (592.50 is 592, 1072.50 is 1072, -2137.50 is
// -2138); BasicError 6 beyond 32 bits.
std::int32_t RupeesOfPaise(std::int64_t paise);

// An amount of money in whole rupees as the broker states it: to the paisa first, then to the
// rupee, halves to even.
std::int32_t WholeRupeesOf(double amount);

// The mark of `units` held on `side` ("BUY" or "SELL") at the exact average price, valued at
// `price`, in paise: the two values are each taken to the paisa and their difference is exact, so
// a half rupee stays a half and rounds to even, not by the noise of the subtraction.
std::int64_t MarkPaise(bool buy, double units, double average, double price);

// Books the realised rows (rows 1 to n of the order pipeline's table, in order) into the booked
// figures of their entries and into FixedNetPL, each the exact sum of its rows rounded once
// (WholeRupeesOf). Failures are logged and end the pass.
void GetFixedNetPLDetails(const TradeManagerServices& services, std::span<const RealisedRow> rows);

// The figure a scrip's own profit and risk limits read: the trips booked in the place its position
// is held in, and the position's mark (net of charges with `netTax`). A position at the broker reads
// the broker's trips alone; a paper position beside the broker's trades reads the paper trips. A
// paper loss is no loss at the broker, nor a paper profit a cushion there.
std::int64_t StockPL(const TradeManagerState& state, const TradeManagerEntry& e, bool netTax);

}  // namespace zentor::MdlTradeManager
