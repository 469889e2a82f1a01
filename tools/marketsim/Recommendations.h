#pragma once

// "/api/at_StockRecommend.asp?Exch=<segment>&pkey=..": the vendor's stock recommendations for a
// segment, drawn from the scrip master so that every recommended name is a scrip the workstation
// knows. The answer is rows of 9 fields joined by ",", each row followed by "|": serial number, the
// simulator's date (dd/MM/yyyy), exchange, "BUY" or "SELL", the scrip name, the price (two
// decimals), target, stop loss and "SIM". "EQUITY" draws from the NSE stocks, "DERIVATIVES" from
// the NFO futures; the same seed gives the same rows. Any other segment is answered "Failed".

#include <cstdint>
#include <memory>
#include <string>

namespace marketsim {

class HttpServer;
class SimClock;

// The answer for one segment, from the master's text (records of 20 fields followed by "|").
std::string recommendationAnswer(const std::string& master, const std::string& segment, std::uint64_t seed,
                                 const std::string& dateText);

// The master's text is shared with the route's handlers, not copied into each.
void addRecommendationRoute(HttpServer& server, const SimClock& clock,
                            std::shared_ptr<const std::string> master, std::uint64_t seed);

}  // namespace marketsim
