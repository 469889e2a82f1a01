#pragma once

// The Nuvama broker's web API as the workstation's Nuvama bridge calls it: the login page that
// returns with a "request_id", the vendor session, the login data, order placement (equity and
// commodity paths), the order details and the limits read that checks a session. Orders it accepts
// fill at the market's own last price (the feed's price walk).
//
// Test routes under /sim/nuvama/ switch each step's answer (ok, a broker error, a refused
// envelope, an empty "data", an HTML status page, cut JSON, no answer, a dropped connection, an
// order that stays OPEN for some polls, a rejection) and show the last request of each step as
// received.

#include "TickHistory.h"

namespace marketsim {

class HttpServer;
class SimClock;

struct NuvamaSetup {
    const SimClock& clock;
    Walk walk;  // its seed also fixes the scrip master the orders are checked against
};

void addNuvamaRoutes(HttpServer& server, const NuvamaSetup& setup);

}  // namespace marketsim
