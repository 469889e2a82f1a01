/*
 * Makes recommendation rows from the scrip master and serves them. For each request the route
 * passes the master, the segment and the simulator's date to recommendationAnswer, which gathers
 * the matching scrip names, lets the seed choose among them and derives side and prices. No rows
 * are kept between requests; they are worked out anew each time.
 */
#include "Recommendations.h"

#include "HttpServer.h"
#include "SimClock.h"
#include "TextFields.h"

#include <cstdio>
#include <string_view>
#include <utility>
#include <vector>

namespace marketsim {

namespace {

constexpr std::size_t kMostRows = 5;

}  // namespace

std::string recommendationAnswer(const std::string& master, const std::string& segment, std::uint64_t seed,
                                 const std::string& dateText) {
    std::string exchange;
    std::string industry;
    if (segment == "EQUITY") {
        exchange = "NSE";
        industry = "STOCK";
    } else if (segment == "DERIVATIVES") {
        exchange = "NFO";
        industry = "FUTURES";
    } else {
        return "Failed";
    }

    std::vector<std::string> names;
    const std::vector<std::string_view> records = splitFields(master, '|');
    // The last piece is skipped: it is what follows the closing "|", not a record.
    for (std::size_t i = 0; i + 1 < records.size(); ++i) {
        const std::vector<std::string_view> fields = splitFields(records[i], ',');
        if (fields.size() != kMasterFields) continue;
        if (fields[kExchange] == exchange && fields[kIndustryName] == industry)
            names.emplace_back(fields[kScripName]);
    }

    // Every name is taken or left by the seed; at least one and at most kMostRows rows are sent.
    std::vector<std::string> chosen;
    for (std::size_t i = 0; i < names.size() && chosen.size() < kMostRows; ++i)
        if (mixSeed(seed, i) % 3 == 0) chosen.push_back(names[i]);
    // With nothing chosen one name is still sent, drawn with an index the loop never uses. A
    // master without matching names gives an empty answer, not "Failed".
    if (chosen.empty() && !names.empty()) chosen.push_back(names[mixSeed(seed, names.size()) % names.size()]);

    std::string answer;
    char row[256];
    for (std::size_t i = 0; i < chosen.size(); ++i) {
        // The altered seed keeps prices apart from the draw of names. Prices run from 100.00 to
        // 4099.99.
        const std::uint64_t r = mixSeed(seed ^ 0x5EC0ull, i);
        const double price = 100.0 + static_cast<double>(r % 400000) / 100.0;
        const bool buy = (r >> 32) % 2 == 0;
        // A buy at 500.00 has target 510.00 and stop loss 495.00; a sell has 490.00 and 505.00.
        const double target = buy ? price * 1.02 : price * 0.98;
        const double stopLoss = buy ? price * 0.99 : price * 1.01;
        std::snprintf(row, sizeof row, "%zu,%s,%s,%s,%s,%.2f,%.2f,%.2f,SIM|", i + 1, dateText.c_str(),
                      exchange.c_str(), buy ? "BUY" : "SELL", chosen[i].c_str(), price, target, stopLoss);
        answer += row;
    }
    return answer;
}

void addRecommendationRoute(HttpServer& server, const SimClock& clock,
                            std::shared_ptr<const std::string> master, std::uint64_t seed) {
    // The clock is held by reference and must outlive the route; the master is kept alive by the
    // handler and must not be null.
    server.route("/api/at_StockRecommend\\.asp", [&clock, master = std::move(master), seed](
                                                     const httplib::Request& request,
                                                     httplib::Response& response, const Connection&) {
        const std::string date = SimClock::formatVendor(clock.now()).substr(0, 10);
        response.status = 200;
        response.set_content(recommendationAnswer(*master, request.get_param_value("Exch"), seed, date),
                             "text/plain");
    });
}

}  // namespace marketsim
