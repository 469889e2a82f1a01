#pragma once

// The quantities one scrip has closed since the order tables were last emptied. Every close counts
// its quantity as bought once and sold once, so BuyQty always equals SellQty. One row per scrip
// and kind of close (on paper, or not), created at its first close and then only added to.

#include "orders/NetPosition.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace zentor {

struct PLReport {
    std::int32_t RecordNo = 0;              // the row's own index in the table
    std::int32_t LastRequestNo = 0;         // the last request whose fill closed quantity into the row
    std::int32_t RequestCount = 0;          // last index of RequestLinks
    std::vector<RequestLink> RequestLinks;  // index 0 a blank link
    std::int32_t ScripID = 0;               // the row's key
    QString BuySide;                        // "BUY"
    std::int32_t BuyQty = 0;
    double BuyAvgPrice = 0;  // rupees
    // Turnover is kept unrounded: rounding it to whole rupees at every close drifted the averages
    // and the realised figure away from the trades. Round only where it is shown.
    double BuyValue = 0;
    QString SellSide;  // "SELL"
    std::int32_t SellQty = 0;
    double SellAvgPrice = 0;
    double SellValue = 0;
    QString OptionType;       // of the last closing request
    bool HasRequest = false;  // the last closing request's Queued; readers skip the row while false
    // Its closes were made on paper. A scrip keeps a paper row apart from its row of the broker's
    // closes, so that a figure of the broker's trades never holds a paper trade unsaid.
    bool Paper = false;
};

}  // namespace zentor
