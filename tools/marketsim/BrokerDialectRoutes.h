#pragma once

// The brokers that speak the jData/jKey dialect (Zebu and B N Rathi under "/NorenWClientTP/",
// Flattrade under "/PiConnectAPI/" with its token exchange "/trade/apitoken"): the credential login,
// order placement, the order history and the limits, on one simulated account. Orders it accepts
// fill at the market's own last price (the price walk the feed reads). Tests switch the answers
// through "/sim/broker/..." (README.md).

#include "FeedMarket.h"

#include <cstdint>
#include <vector>

namespace marketsim {

class HttpServer;
class SimClock;

struct BrokerDialectSetup {
    const SimClock& clock;
    std::uint64_t seed;
    std::vector<FeedSymbol> symbols;  // the scrip master's: the symbols orders may name
};

void addBrokerDialectRoutes(HttpServer& server, const BrokerDialectSetup& setup);

}  // namespace marketsim
