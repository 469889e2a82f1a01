#pragma once

// The routes under /test/ that the workstation's tests drive: chosen status codes with chosen
// bodies, timing and transfer forms, and an echo of the request as received.

namespace marketsim {

class HttpServer;

void addTestRoutes(HttpServer& server);

}  // namespace marketsim
