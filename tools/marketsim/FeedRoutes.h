#pragma once

// The feed's test routes on the HTTP port: "/sim/feed/drop" closes every feed connection open now,
// so that tests and the demo run can watch the workstation reconnect; "/sim/feed/sent?id=N" tells
// what the feed sent of symbol N, per minute, so a test can tell a tick applied twice or lost.

namespace marketsim {

class FeedServer;
class HttpServer;

// The feed object must outlive the server; once it has stopped, a drop closes nothing.
void addFeedRoutes(HttpServer& server, FeedServer& feed);

}  // namespace marketsim
