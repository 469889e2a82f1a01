#include "VendorRoutes.h"

#include "Account.h"
#include "HttpServer.h"
#include "Recommendations.h"
#include "ScripMaster.h"
#include "SimClock.h"
#include "SpanMargin.h"
#include "TavoPortfolios.h"
#include "TavoTables.h"
#include "TickHistory.h"

#include <charconv>
#include <memory>
#include <cstdio>
#include <optional>
#include <string_view>

namespace marketsim {

namespace {

void answerText(httplib::Response& response, const std::string& text) {
    response.status = 200;
    response.set_content(text, "text/plain");
}

// A whole positive number and nothing else.
std::optional<int> positiveNumber(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value <= 0) return std::nullopt;
    return value;
}

// The history length of a period code: a number of days ("5d"), months of 30 days ("1M") or years
// of 365 days ("2Y"), at most ten years.
std::optional<int> periodDays(std::string_view code) {
    if (code.size() < 2) return std::nullopt;
    const std::optional<int> count = positiveNumber(code.substr(0, code.size() - 1));
    if (!count || *count > 3650) return std::nullopt;
    switch (code.back()) {
        case 'd':
            return *count;
        case 'M':
            return *count <= 120 ? std::optional<int>(*count * 30) : std::nullopt;
        case 'Y':
            return *count <= 10 ? std::optional<int>(*count * 365) : std::nullopt;
        default:
            return std::nullopt;
    }
}

// "/api/tickdata.asp": the candles of the price walk, "yyyymmddhhmmss,open,high,low,close,volume|"
// each; an empty answer for a missing symbol, interval or period.
std::string tickDataAnswer(const Walk& walk, const Calendar& calendar, const CivilTime& now,
                           const httplib::Request& request) {
    const std::string symbol = request.get_param_value("scripname");
    const std::optional<int> interval = positiveNumber(request.get_param_value("i"));
    const std::optional<int> days = periodDays(request.get_param_value("p"));
    if (symbol.empty() || !interval || !days) return {};
    std::string answer;
    char record[160];
    for (const WalkCandle& c :
         historyCandles(walk, calendar, symbol, request.get_param_value("x"), now, *days, *interval)) {
        std::snprintf(record, sizeof record, "%s,%.2f,%.2f,%.2f,%.2f,%lld|", stampText(c.start).c_str(),
                      c.open, c.high, c.low, c.close, static_cast<long long>(c.volume));
        answer += record;
    }
    return answer;
}

// HTTP's "Date" of an answer made at the simulator's `now`: the vendor's server keeps India's
// time (five and a half hours ahead of GMT), and HTTP gives the moment in GMT. The history's last
// candle is cut at that second (it holds that second's trade), so the workstation knows which of
// the feed's trades of the minute in progress the candle already holds.
std::string httpDate(const CivilTime& now) {
    constexpr std::int64_t kIndiaAheadOfGmt = 5 * 3600 + 30 * 60;
    static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const CivilTime gmt = civilTimeAt(civilSeconds(now) - kIndiaAheadOfGmt);
    char text[40];
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[SimClock::weekday(gmt)], gmt.day,
                  kMonths[gmt.month - 1], gmt.year, gmt.hour, gmt.minute, gmt.second);
    return text;
}

}  // namespace

void addVendorRoutes(HttpServer& server, const VendorSetup& setup) {
    const SimClock& clock = setup.clock;
    Account& account = setup.account;
    server.route("/api/GetDate\\.asp",
                 [&clock](const httplib::Request&, httplib::Response& response, const Connection&) {
                     answerText(response, SimClock::formatVendor(clock.now()));
                 });
    server.route("/api/at_login_v2\\.asp",
                 [&account](const httplib::Request& request, httplib::Response& response, const Connection&) {
                     answerText(response, account.loginAnswer(request.get_param_value("userid")));
                 });
    // The master is worked out once: the same text for every request of the run.
    // Held once and shared by the handlers: the server keeps a copy of a handler for every method,
    // and a master of the exchanges' size is some 20 MB.
    const auto master = setup.masterText
                            ? setup.masterText
                            : std::make_shared<const std::string>(scripMasterAnswer(
                                  setup.walk.seed, clock.start(), setup.master,
                                  static_cast<std::size_t>(setup.masterSize)));
    server.route("/api/at_ScripMaster_v1\\.asp",
                 [master](const httplib::Request&, httplib::Response& response, const Connection&) {
                     answerText(response, *master);
                 });
    addRecommendationRoute(server, clock, master, setup.walk.seed);
    addSpanMarginRoute(server, clock, master, setup.walk.seed, setup.spanMargin);
    addTavoTableRoute(server);
    if (setup.tavoPortfolios) addTavoPortfolioRoutes(server, *setup.tavoPortfolios);
    server.route("/api/at_newupdates\\.asp",
                 [&account](const httplib::Request&, httplib::Response& response, const Connection&) {
                     answerText(response, account.updateAnswer());
                 });
    server.route("/api/at_WhatIsNew\\.txt",
                 [&account](const httplib::Request&, httplib::Response& response, const Connection&) {
                     answerText(response, account.whatIsNew());
                 });
    server.route("/api/at_ChangePassword\\.asp",
                 [&account](const httplib::Request& request, httplib::Response& response, const Connection&) {
                     answerText(response, account.changePassword(request.get_param_value("UserName"),
                                                                 request.get_param_value("Password")));
                 });
    server.route("/api/at_ForgotPassword\\.asp",
                 [&account](const httplib::Request& request, httplib::Response& response, const Connection&) {
                     answerText(response, account.forgotPassword(request.get_param_value("PhoneNo"),
                                                                 request.get_param_value("EmailId")));
                 });
    server.route("/api/at_SendSms\\.asp",
                 [&account](const httplib::Request& request, httplib::Response& response, const Connection&) {
                     answerText(response, account.sendSms(request.get_param_value("Pkey"),
                                                          request.get_param_value("Acctype"),
                                                          request.get_param_value("Message")));
                 });
    server.route("/api/tickdata\\.asp",
                 [&clock, walk = setup.walk, calendar = setup.calendar](
                     const httplib::Request& request, httplib::Response& response, const Connection&) {
                     const CivilTime now = clock.now();
                     response.set_header("Date", httpDate(now));
                     answerText(response, tickDataAnswer(walk, calendar, now, request));
                 });
}

}  // namespace marketsim
