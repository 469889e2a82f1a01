/*
 * Two handlers that let HTTP callers act on and ask about the running feed; the feed's own thread
 * does the closing, and the drop handler waits for its answer.
 */
#include "FeedRoutes.h"

#include "FeedServer.h"
#include "HttpServer.h"

#include <exception>
#include <string>

namespace marketsim {

void addFeedRoutes(HttpServer& server, FeedServer& feed) {
    server.route(
        "/sim/feed/drop", [&feed](const httplib::Request&, httplib::Response& response, const Connection&) {
            response.status = 200;
            response.set_content("{\"dropped\":" + std::to_string(feed.dropAll()) + "}", "application/json");
        });
    server.route("/sim/feed/sent",
                 [&feed](const httplib::Request& request, httplib::Response& response, const Connection&) {
                     int id = 0;
                     try {
                         // A missing or non-numeric id makes stoi throw and ends in the 400; an id
                         // the feed never sent is no error and gives an empty list.
                         id = std::stoi(request.get_param_value("id"));
                     } catch (const std::exception&) {
                         response.status = 400;
                         response.set_content("bad parameter: id", "text/plain");
                         return;
                     }
                     response.status = 200;
                     response.set_content(feed.sentJson(id), "application/json");
                 });
}

}  // namespace marketsim
