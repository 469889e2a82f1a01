#pragma once

// The vendor's web server as the workstation calls it: for now the server clock ("/api/GetDate.asp"),
// which the login's server discovery reads.

namespace marketsim {

class HttpServer;
class SimClock;

void addVendorRoutes(HttpServer& server, const SimClock& clock);

}  // namespace marketsim
