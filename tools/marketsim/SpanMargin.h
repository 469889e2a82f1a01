#pragma once

// "/api/spanMargin.asp": the exchange margins of one lot of each NSE stock of the scrip master.
// Records of 12 fields joined by ",", each followed by "|": scrip name, lot quantity, span margin
// %, exposure margin per share, exposure margin %, total margin %, span margin per share, the
// price, span margin per lot, exposure margin per lot, total margin per lot and the simulator's
// date (dd/MM/yyyy). Figures have two decimals and follow from the price: per share = price x % /
// 100, per lot = per share x lot, total = span + exposure. The same seed gives the same answer.
// `--span-margin` chooses the answer: `good` (default), `empty` (an empty body) or `html` (an
// HTML error page of the server, with status 200).

#include "Options.h"

#include <cstdint>
#include <memory>
#include <string>

namespace marketsim {

class HttpServer;
class SimClock;

// The good answer from the master's text (records of 20 fields followed by "|").
std::string spanMarginAnswer(const std::string& master, std::uint64_t seed, const std::string& dateText);

void addSpanMarginRoute(HttpServer& server, const SimClock& clock, std::shared_ptr<const std::string> master,
                        std::uint64_t seed, SpanMarginMode mode);

}  // namespace marketsim
