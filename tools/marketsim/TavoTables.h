#pragma once

// "/api/tavo/tavo_quantity_table.csv": the quantity increment tables of the option-spread portfolio
// engine, one CSV text with CR LF row ends. A heading row, then per table a TYPE row (pattern key,
// table name containing "TYPE", one numeric heading per stage) followed by its "A" and "B" rows
// (the pattern key again, the side, one quantity in lots per stage). The same text every run.

#include <string>

namespace marketsim {

class HttpServer;

std::string tavoQuantityTableAnswer();

void addTavoTableRoute(HttpServer& server);

}  // namespace marketsim
