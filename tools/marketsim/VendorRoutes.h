#pragma once

// The vendor's web server as the workstation calls it under "/api/": the server clock, the login,
// the scrip master, the update check and the account requests. Answers are one line of plain text
// (the release notes excepted); request values are read URL-decoded.

#include "TickHistory.h"

namespace marketsim {

class Account;
class HttpServer;
class SimClock;
enum class MasterMode;

struct VendorSetup {
    const SimClock& clock;
    Account& account;
    Walk walk;  // its seed also fixes the scrip master and the recommendations
    Calendar calendar;
    MasterMode master;
};

void addVendorRoutes(HttpServer& server, const VendorSetup& setup);

}  // namespace marketsim
