/*
 * Derives a table of margins from the text of the scrip master and serves it on one route. The
 * handler chooses by mode between an empty body, an error page and the derived table, which it
 * builds anew for each request from the shared master and the seed. The figures therefore repeat
 * from request to request, while the date follows the simulated clock.
 */
#include "SpanMargin.h"

#include "HttpServer.h"
#include "SimClock.h"
#include "TextFields.h"

#include <cstdio>
#include <string_view>
#include <vector>

namespace marketsim {

namespace {

constexpr const char* kErrorPage =
    "<html><head><title>500 - Internal server error.</title></head><body><h2>500 - Internal server "
    "error.</h2><p>There is a problem with the resource you are looking for, and it cannot be "
    "displayed.</p></body></html>";

}  // namespace

std::string spanMarginAnswer(const std::string& master, std::uint64_t seed, const std::string& dateText) {
    std::string answer;
    const std::vector<std::string_view> records = splitFields(master, '|');
    std::uint64_t n = 0;
    // The piece after the last "|" is no record and is left out; adding to i avoids the wrap that
    // size() - 1 would have at zero.
    for (std::size_t i = 0; i + 1 < records.size(); ++i) {
        const std::vector<std::string_view> fields = splitFields(records[i], ',');
        if (fields.size() != kMasterFields || fields[kExchange] != "NSE" || fields[kIndustryName] != "STOCK")
            continue;
        // The counter moves on for matching stocks alone, so other records between them do not
        // shift their figures.
        const std::uint64_t r = mixSeed(seed ^ 0x5BA4ull, n++);
        // Ranges: price 100.00 to 3099.99, lot 25 to 1500 in steps of 25, span 10.00 to 19.99 %.
        const double price = 100.0 + static_cast<double>(r % 300000) / 100.0;
        const int lot = 25 * static_cast<int>(1 + (r >> 20) % 60);
        const double spanPct = 10.0 + static_cast<double>((r >> 32) % 1000) / 100.0;
        const double expPct = 3.5;
        const double spanShare = price * spanPct / 100;
        const double expShare = price * expPct / 100;
        char row[320];
        // The name is a view without a closing null, hence the explicit length. Lot figures use
        // unrounded shares: price 1000, span 12 % and lot 50 give 120 per share and 6000 per lot,
        // exposure 35 and 1750, total 7750.
        std::snprintf(row, sizeof row, "%.*s,%d,%.2f,%.2f,%.2f,%.2f,%.2f,%.2f,%.2f,%.2f,%.2f,%s|",
                      static_cast<int>(fields[kScripName].size()), fields[kScripName].data(), lot, spanPct,
                      expShare, expPct, spanPct + expPct, spanShare, price, spanShare * lot, expShare * lot,
                      (spanShare + expShare) * lot, dateText.c_str());
        answer += row;
    }
    return answer;
}

void addSpanMarginRoute(HttpServer& server, const SimClock& clock, std::shared_ptr<const std::string> master,
                        std::uint64_t seed, SpanMarginMode mode) {
    // The handler shares ownership of the master but holds the clock by reference, so the clock
    // must outlive it.
    server.route("/api/spanMargin\\.asp", [&clock, master = std::move(master), seed, mode](
                                              const httplib::Request&, httplib::Response& response,
                                              const Connection&) {
        response.status = 200;
        switch (mode) {
            case SpanMarginMode::Empty:
                response.set_content("", "text/plain");
                return;
            case SpanMarginMode::Html:
                response.set_content(kErrorPage, "text/html");
                return;
            case SpanMarginMode::Good:
                break;
        }
        const std::string date = SimClock::formatVendor(clock.now()).substr(0, 10);
        response.set_content(spanMarginAnswer(*master, seed, date), "text/plain");
    });
}

}  // namespace marketsim
