#pragma once

// The vendor's web server as the workstation calls it under "/api/": the server clock, the login,
// the scrip master, the update check, the account requests and the option-spread tables. Answers are one line of plain text
// (the release notes excepted); request values are read URL-decoded.

#include "Options.h"
#include "TickHistory.h"

#include <memory>
#include <string>

namespace marketsim {

class Account;
class HttpServer;
class SimClock;
class TavoPortfolios;
enum class MasterMode;

struct VendorSetup {
    const SimClock& clock;
    Account& account;
    Walk walk;  // its seed also fixes the scrip master and the recommendations
    Calendar calendar;
    MasterMode master;
    int masterSize = 0;  // contracts of the full master; 0: the small master
    // The master's text when the caller made it already (it is the same for the same seed, day,
    // mode and size); null: made here.
    std::shared_ptr<const std::string> masterText;
    SpanMarginMode spanMargin = SpanMarginMode::Good;
    // The installation's default set of option-spread portfolios, shared by the HTTP and HTTPS
    // sites; null: the portfolio table is not served.
    TavoPortfolios* tavoPortfolios = nullptr;
};

void addVendorRoutes(HttpServer& server, const VendorSetup& setup);

}  // namespace marketsim
