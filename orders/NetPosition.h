#pragma once

// The open position of one scrip, as the order-book fold keeps it. A record lives from the fill
// that opens the position until the fill that makes it flat; it is then retired in place
// (HasRequest false, ScripID 0), never removed or reused, and the scrip's next fill opens a new
// record at the end of the table.

#include <QString>
#include <cstdint>
#include <vector>

namespace zentor {

// One request folded into a position or booked into a profit-and-loss row. Index 0 of every link
// array is a blank link that refers to the blank request 0.
struct RequestLink {
    std::int32_t RequestNo = 0;
    bool Active = false;  // true for every link written
};

struct NetPosition {
    std::int32_t RecordNo = 0;              // the record's own index in the table
    std::int32_t LastRequestNo = 0;         // the last request folded in
    std::int32_t RequestCount = 0;          // last index of RequestLinks (link 0 not counted)
    std::vector<RequestLink> RequestLinks;  // oldest first from index 1; element 0 of the table has none
    std::int32_t OpenOrderCount = 0;  // the most recent links on the position's side that make up NetQty
    std::int32_t ScripID = 0;         // the join key to the entry; 0 once flat
    QString BuySell;                  // "BUY", "SELL", empty when flat
    std::int32_t NetQty = 0;          // never negative
    double AvgPrice = 0;              // rupees
    double NetValue = 0;              // NetQty x lot multiplier x AvgPrice, rupees
    QString OptionType;               // of the last request folded in; empty when flat
    bool HasRequest = false;          // the position is open
    // The request whose fill began this position, from flat or across it; 0 once flat. A position
    // turned round without passing flat keeps its links, but it is another position.
    std::int32_t BeganWith = 0;
};

}  // namespace zentor
