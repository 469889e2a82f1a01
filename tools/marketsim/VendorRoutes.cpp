#include "VendorRoutes.h"

#include "HttpServer.h"
#include "SimClock.h"

namespace marketsim {

void addVendorRoutes(HttpServer& server, const SimClock& clock) {
    server.route("/api/GetDate\\.asp",
                 [&clock](const httplib::Request&, httplib::Response& response, const Connection&) {
                     response.status = 200;
                     response.set_content(SimClock::formatVendor(clock.now()), "text/plain");
                 });
}

}  // namespace marketsim
