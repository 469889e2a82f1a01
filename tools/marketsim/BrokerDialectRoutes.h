#pragma once

// The brokers that speak the jData/jKey dialect (Zebu and B N Rathi under "/NorenWClientTP/",
// Flattrade under "/PiConnectAPI/" with its token exchange "/trade/apitoken"): the credential login,
// order placement, the order history and the limits, on one simulated account. Orders it accepts
// fill at the market's own last price (the price walk the feed reads). Tests switch the answers
// and read the orders taken through "/sim/broker/..." (README.md).

#include "FeedMarket.h"
#include "TickHistory.h"

#include <vector>

namespace marketsim {

class HttpServer;
class SimClock;

struct BrokerDialectSetup {
    const SimClock& clock;
    Walk walk;                        // the market the orders fill in; its seed also makes the tokens
    std::vector<FeedSymbol> symbols;  // the scrip master's: the symbols orders may name
};

void addBrokerDialectRoutes(HttpServer& server, const BrokerDialectSetup& setup);

}  // namespace marketsim
