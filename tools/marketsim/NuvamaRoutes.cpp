#include "NuvamaRoutes.h"

#include "FeedMarket.h"
#include "HttpServer.h"
#include "Json.h"
#include "OrderFates.h"
#include "Options.h"
#include "ScripMaster.h"
#include "SimClock.h"
#include "TickHistory.h"
#include "Wait.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace marketsim {

namespace {

// The steps whose answers can be switched, and whose last request is kept.
const std::set<std::string> kSteps{"login", "vendor", "logindata", "place", "status", "limits", "cancel", "book",
                                   "commbook"};

const std::set<std::string> kAnswers{"ok",          "error",       "envelope",    "empty", "http",
                                     "booked-http", "booked-drop", "booked-none", "cut",   "none",
                                     "drop",        "open",        "reject",      "trigger", "stay",
                                     "rate-limit"};

struct NuvamaMode {
    std::string answer = "ok";
    std::string code;  // the broker's error code, or the HTTP status of "http" and "booked-http"
    std::string message;
    std::optional<std::string> body;  // the body of "http" and "booked-http"; none: an HTML page
    int polls = 0;  // "open", "trigger": status polls that answer working before the order completes
    int times = -1;  // the requests the answer holds for; -1: until changed
};

struct Recorded {
    std::string method;
    std::string path;
    std::string query;
    std::string body;
    httplib::Headers headers;
};

// A contract of the master as the broker knows it by its exchange token.
struct NuvamaContract {
    std::string walkSymbol;  // the price walk's symbol
    int lot = 1;
};

struct NuvamaOrder {
    std::string id;
    std::string userId;
    std::map<std::string, std::string> fields;  // the order object as sent
    bool known = false;                         // the symbol is one of the market's
    double fillPrice = 0;
    CivilTime placedAt;
    int polls = 0;
    bool canceled = false;
    OrderFateResult fate;  // what the exchange makes of it
    std::string ended;  // "COMPLETE" or "REJECTED" once read so: an order's end is final
    std::string endReason;
};

// A product code in the jData brokers' letters, as their order list gives it ("M" NRML, "I" MIS,
// "C" CNC, "B" bracket, "H" cover).
// "dd-MM-yyyy hh:mm:ss", the time the simulator's lists of orders give.
std::string listTime(const CivilTime& t) {
    char time[32];
    std::snprintf(time, sizeof time, "%02d-%02d-%04d %02d:%02d:%02d", t.day, t.month, t.year, t.hour, t.minute,
                  t.second);
    return time;
}

std::string dialectProduct(const std::string& code) {
    if (code == "NRML") return "M";
    if (code == "MIS") return "I";
    if (code == "CNC") return "C";
    return code;
}

// The members of a body the bridge sends (a flat JSON object of strings, numbers and literals) by
// name; nullopt for anything else.
std::optional<std::map<std::string, std::string>> bodyFields(std::string_view body) {
    const std::optional<JsonMembers> members = flatJsonObject(body, true);
    if (!members) return std::nullopt;
    std::map<std::string, std::string> fields;
    for (const auto& [key, value] : *members) fields[key] = value;
    return fields;
}

// The master's records by their exchange token (field 18), which the order's "sym" names, to the
// symbol of the price walk (field 4) and the lot (field 16).
std::map<std::string, NuvamaContract> tokenSymbols(const std::string& master) {
    std::map<std::string, NuvamaContract> symbols;
    std::size_t start = 0;
    while (start < master.size()) {
        std::size_t end = master.find('|', start);
        if (end == std::string::npos) end = master.size();
        std::vector<std::string> fields;
        std::size_t at = start;
        while (at <= end) {
            const std::size_t comma = std::min(master.find(',', at), end);
            fields.push_back(master.substr(at, comma - at));
            at = comma + 1;
        }
        if (fields.size() >= 18 && !fields[17].empty())
            symbols.emplace(fields[17], NuvamaContract{fields[3], std::max(1, std::atoi(fields[15].c_str()))});
        start = end + 1;
    }
    return symbols;
}

std::string headerValue(const httplib::Headers& headers, const std::string& name) {
    const auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
}

std::string recordedJson(const Recorded& r) {
    std::string headers = "{";
    for (auto it = r.headers.begin(); it != r.headers.end();) {
        const auto last = r.headers.upper_bound(it->first);
        std::string value;
        for (auto same = it; same != last; ++same) value += (same == it ? "" : ", ") + same->second;
        if (headers.size() > 1) headers += ',';
        headers += jsonString(it->first) + ':' + jsonString(value);
        it = last;
    }
    headers += '}';
    return "{\"method\":" + jsonString(r.method) + ",\"path\":" + jsonString(r.path) +
           ",\"query\":" + jsonString(r.query) + ",\"headers\":" + headers +
           ",\"body\":" + jsonString(r.body) + "}";
}

std::string errorObject(const std::string& code, const std::string& message) {
    return "{\"errCd\":" + jsonString(code) + ",\"errMsg\":" + jsonString(message) + "}";
}

// The broker: its sessions, its orders and the switched answers, shared by the serving threads.
class NuvamaBroker {
public:
    NuvamaBroker(const SimClock& clock, const Walk& walk, std::stop_token stop)
        : clock_(clock),
          walk_(walk),
          stop_(std::move(stop)),
          walkSymbols_(tokenSymbols(scripMasterAnswer(walk.seed, clock.start(), MasterMode::Full))) {}

    // One step's request: recorded, then answered by its mode.
    template <typename Answer>
    void serve(const std::string& step, const httplib::Request& request, httplib::Response& response,
               const Connection& connection, Answer&& answerOk) {
        NuvamaMode mode;
        {
            std::lock_guard lock(mutex_);
            record(step, request, connection);
            mode = takeMode(step);
        }
        if (mode.answer == "booked-drop" || mode.answer == "booked-none") {
            // The broker takes the request (a placement books its order) and the answer is lost.
            if (step != "login") answerOk(mode);
            mode.answer = mode.answer == "booked-drop" ? "drop" : "none";
        }
        if (mode.answer == "drop") {
            connection.abandon();
            return;
        }
        if (mode.answer == "none") {
            while (!connection.peerClosed() && sleepUnlessStopped(stop_, std::chrono::milliseconds(50))) {
            }
            connection.abandon();
            return;
        }
        if (mode.answer == "rate-limit") {
            // The broker's refusal over its request limit: HTTP 429 with its error.
            std::string body;
            {
                std::lock_guard lock(mutex_);
                body = envelope("\"error\":" + errorObject("NU_ERR_0", "Too Many Requests"));
            }
            response.status = 429;
            response.set_content(body, "application/json");
            return;
        }
        if (mode.answer == "http" || mode.answer == "booked-http") {
            // "booked-http": the broker takes the request (a placement books its order) and the
            // gateway in front of it answers the error status all the same.
            if (mode.answer == "booked-http" && step != "login") answerOk(mode);
            const int status = mode.code.empty() ? 503 : std::atoi(mode.code.c_str());
            response.status = status >= 100 && status <= 599 ? status : 503;
            if (mode.body) {
                response.set_content(*mode.body, "application/json");
                return;
            }
            response.set_content("<html><head><title>" + std::to_string(response.status) +
                                     "</title></head><body><h1>Service Unavailable</h1></body></html>",
                                 "text/html");
            return;
        }
        std::string body;
        if (step == "login") {
            answerOk(mode);  // the page answers with its redirect
            return;
        }
        if (mode.answer == "error") {
            body = step == "vendor" ? errorObject(code(mode, "EGN0008"), message(mode, "Invalid AppID Key"))
                                    : envelope("\"error\":" + errorObject(code(mode, "EGN0019"),
                                                                          message(mode, "Not authorised")));
        } else if (mode.answer == "envelope") {
            body = "{\"srvTm\":0,\"msgID\":\"\",\"errCd\":" + jsonString(code(mode, "EGN0001")) +
                   ",\"errMsg\":" + jsonString(message(mode, "Something went wrong")) + "}";
        } else if (mode.answer == "empty") {
            body = step == "vendor"
                       ? "{\"msg\":\"  \",\"errCd\":" + jsonString(code(mode, "EGN0002")) +
                             ",\"errMsg\":" + jsonString(message(mode, "Invalid Request Params")) + "}"
                       : envelope("\"data\":{}");
        } else {
            body = answerOk(mode);
        }
        if (mode.answer == "cut") body.resize(body.size() / 2);
        response.status = 200;
        response.set_content(body, "application/json");
    }

    // A mode for a number of requests waits behind the step's earlier ones, so one set later does
    // not overwrite one no request has met yet; a standing mode replaces the standing one, and `ok`
    // until changed puts the step back to normal.
    void setMode(const std::string& step, NuvamaMode mode) {
        std::lock_guard lock(mutex_);
        const int times = mode.times;
        const bool normal = mode.answer == "ok";
        modes_.set(step, std::move(mode), times, normal);
    }
    void reset() {
        std::lock_guard lock(mutex_);
        modes_.clear();
        fates_.clear();
        healedFrom_.reset();
    }
    void addFate(const ExchangeFate& fate) {
        std::lock_guard lock(mutex_);
        fates_.add(fate);
    }
    // From `at` (civil seconds) on the broker is healthy: every request is answered, fates and the
    // status step's modes are passed over, and every working order fills (the rest of a part fill
    // too); refused and cancelled orders stay so and expired sessions stay expired.
    void healAt(long long at) {
        std::lock_guard lock(mutex_);
        healedFrom_ = at;
    }
    long long nowSeconds() const { return civilSeconds(clock_.now()); }
    std::optional<std::string> last(const std::string& step) {
        std::lock_guard lock(mutex_);
        const auto it = recorded_.find(step);
        if (it == recorded_.end()) return std::nullopt;
        return recordedJson(it->second);
    }

    // The login page: returns at once with a new request id (or without one, when switched to error).
    std::string loginReturn(const NuvamaMode& mode) {
        if (mode.answer == "error") return "/api-connect/return?status=failed";
        std::lock_guard lock(mutex_);
        const std::string id = "RQ" + std::to_string(++counter_);
        requestIds_.insert(id);
        return "/api-connect/return?request_id=" + id + "&status=success";
    }

    std::string vendor(const std::string& apiKey, const httplib::Request& request,
                       const Connection& connection) {
        const httplib::Headers& headers = connection.sentHeaders();
        if (headerValue(headers, "AppIdKey").empty()) return errorObject("EGN0008", "Invalid AppID Key");
        auto body = bodyFields(request.body);
        if (!body || headerValue(headers, "Source") != apiKey || apiKey.empty() || (*body)["pwd"].empty())
            return errorObject("EGN0002", "Invalid Request Params");
        std::lock_guard lock(mutex_);
        const std::string token = "VT" + std::to_string(++counter_) + "-" + apiKey;
        vendorTokens_[token] = apiKey;
        return "{\"msg\":" + jsonString(token) + ",\"srvTm\":" + serverTime() + ",\"msgID\":\"" +
               messageId() + "\"}";
    }

    std::string loginData(const httplib::Request& request, const Connection& connection) {
        const httplib::Headers& headers = connection.sentHeaders();
        auto body = bodyFields(request.body);
        std::lock_guard lock(mutex_);
        if (headerValue(headers, "AppIdKey").empty())
            return envelope("\"error\":" + errorObject("EGN0008", "Invalid AppID Key"));
        const auto vendor = vendorTokens_.find(headerValue(headers, "SourceToken"));
        if (vendor == vendorTokens_.end())
            return envelope("\"error\":" + errorObject("ETRD00036", "Invalid Source Token"));
        if (!body || !requestIds_.erase((*body)["reqId"]))
            return envelope("\"error\":" + errorObject("EGN0002", "Invalid Request Params"));
        const std::string auth = "AU" + std::to_string(++counter_) + "-" + vendor->second;
        sessions_[auth] = {vendor->first, vendor->second};
        return envelope("\"data\":{\"auth\":" + jsonString(auth) + ",\"msg\":\"Login successful\"}");
    }

    std::string place(const std::string& userId, const httplib::Request& request,
                      const Connection& connection) {
        auto body = bodyFields(request.body);
        std::lock_guard lock(mutex_);
        if (const std::string refusal = sessionRefusal(connection.sentHeaders()); !refusal.empty())
            return refusal;
        if (!body) return envelope("\"error\":" + errorObject("EGN0002", "Invalid Request Params"));
        NuvamaOrder order;
        order.id = std::to_string(240000 + ++counter_);
        order.userId = userId;
        order.fields = *body;
        const std::string sym = order.fields["sym"];
        const auto symbol = walkSymbols_.find(sym.substr(0, sym.find('_')));
        order.placedAt = clock_.now();
        if (symbol != walkSymbols_.end()) {
            order.known = true;
            order.fillPrice = walkPrice(walk_, symbol->second.walkSymbol, civilSeconds(order.placedAt));
            if (!healed())
                order.fate = fates_.take(order.fields["action"] == "SELL" ? "S" : "B", order.fields["trdSym"],
                                         std::atoi(order.fields["qty"].c_str()), symbol->second.lot,
                                         civilSeconds(order.placedAt));
            order.canceled = order.fate.canceled;
        }
        orders_[order.id] = order;
        return envelope("\"data\":{\"oid\":" + jsonString(order.id) + ",\"msg\":\"Order placed\"}");
    }

    // A status read of an order whose reads the gateway fails for now (its fate): recorded as any
    // read, and true with one such read taken. A healed broker answers every read.
    bool statusUnread(const httplib::Request& request, const Connection& connection) {
        std::lock_guard lock(mutex_);
        const auto it = orders_.find(request.get_param_value("nOID"));
        if (healed() || it == orders_.end() || it->second.fate.unreadReads <= 0) return false;
        record("status", request, connection);
        --it->second.fate.unreadReads;
        return true;
    }

    std::string status(const std::string& userId, const httplib::Request& request,
                       const Connection& connection, const NuvamaMode& mode) {
        std::lock_guard lock(mutex_);
        if (const std::string refusal = sessionRefusal(connection.sentHeaders()); !refusal.empty())
            return refusal;
        const auto it = orders_.find(request.get_param_value("nOID"));
        if (it == orders_.end() || it->second.userId != userId)
            return envelope("\"error\":" + errorObject("EGN0009", "No data available"));
        NuvamaOrder& order = it->second;
        std::string reason;
        const std::string status = stateOf(order, mode, reason);
        ++order.polls;
        return envelope("\"data\":{\"ord\":[" + orderRecord(order, status, reason) + "]}");
    }

    // The order books of the day, one per segment: the equity book
    // ("/edelmw-eq/eq/order/book/<user>/v1") holds every order of the user outside the commodity
    // segment, the commodity book ("/edelmw-comm/comm/orderbook/<user>?rTyp=COMFNO") its MCX orders;
    // newest first, each as its details read would show it now (without counting as a read); the
    // broker's "No data available" when there is none.
    std::string book(const std::string& userId, const Connection& connection, bool commodity) {
        std::lock_guard lock(mutex_);
        if (const std::string refusal = sessionRefusal(connection.sentHeaders()); !refusal.empty())
            return refusal;
        std::vector<const NuvamaOrder*> mine;
        for (const auto& [id, order] : orders_)
            if (order.userId == userId && (order.fields.at("exc") == "MCX") == commodity) mine.push_back(&order);
        if (mine.empty()) return envelope("\"error\":" + errorObject("EGN0009", "No data available"));
        std::sort(mine.begin(), mine.end(), [](const NuvamaOrder* a, const NuvamaOrder* b) {
            return std::stoll(a->id) > std::stoll(b->id);
        });
        std::string records;
        for (const NuvamaOrder* o : mine) {
            NuvamaOrder& order = orders_[o->id];
            std::string reason;
            const std::string status = stateOf(order, statusMode(), reason);
            records += (records.empty() ? "" : ",") + orderRecord(order, status, reason);
        }
        return envelope("\"data\":{\"type\":\"OrderBookDao\",\"ord\":[" + records + "]}");
    }

    // An order the trader places straight at the broker, not through this system: of the contract,
    // product and account of the newest order of `tradingSymbol`, at the market, without remarks, and
    // filled at once at the walk's price. Its id; empty when no order of the symbol was placed.
    std::string placeByHand(const std::string& tradingSymbol, const std::string& side, const std::string& qty) {
        std::lock_guard lock(mutex_);
        const NuvamaOrder* model = nullptr;
        for (const auto& [id, o] : orders_)
            if (o.known && o.fields.at("trdSym") == tradingSymbol && (!model || std::stoll(id) > std::stoll(model->id)))
                model = &o;
        if (!model) return {};
        NuvamaOrder order = *model;
        order.id = std::to_string(240000 + ++counter_);
        order.fields["action"] = side == "S" ? "SELL" : "BUY";
        order.fields["qty"] = qty;
        order.fields["ordTyp"] = "MKT";
        order.fields["rmk"].clear();
        order.placedAt = clock_.now();
        const std::string sym = order.fields["sym"];
        const auto symbol = walkSymbols_.find(sym.substr(0, sym.find('_')));
        if (symbol != walkSymbols_.end())
            order.fillPrice = walkPrice(walk_, symbol->second.walkSymbol, civilSeconds(order.placedAt));
        order.polls = 0;
        order.canceled = false;
        order.fate = {};
        order.ended = "COMPLETE";
        order.endReason.clear();
        orders_[order.id] = order;
        return order.id;
    }

    // Every order taken, oldest first, in the shape of "/sim/broker/orders" (the dialect brokers'
    // list) so a test reads both alike: "norenordno" the order id, "tsym" its trading symbol as
    // sent (the bridge's own spelling), "token" the exchange token its "sym" names,
    // "trantype" B or S, "prd" its product in their letters, "remarks" its "rmk", "status" as a
    // details read would say it now.
    // A placement the broker refused (its answer an error; one over the request limit refuses no
    // order): nothing is taken, so the list of orders never shows it.
    void noteRefusedPlacement(const std::string& requestBody, const std::string& answer) {
        auto fields = bodyFields(requestBody).value_or(std::map<std::string, std::string>{});
        std::lock_guard lock(mutex_);
        refusedPlacements_.push_back(
            "{\"tsym\":" + jsonString(fields["trdSym"]) + ",\"exch\":" + jsonString(fields["exc"]) +
            ",\"token\":" + jsonString(fields["sym"].substr(0, fields["sym"].find('_'))) +
            ",\"trantype\":" + jsonString(fields["action"] == "SELL" ? "S" : "B") +
            ",\"qty\":" + jsonString(fields["qty"]) + ",\"prd\":" + jsonString(dialectProduct(fields["prdCode"])) +
            ",\"remarks\":" + jsonString(fields["rmk"]) +
            ",\"answer\":" + jsonString(answer) + ",\"time\":" + jsonString(listTime(clock_.now())) + "}");
    }

    std::string refusedPlacementsText() {
        std::lock_guard lock(mutex_);
        std::string text = "[";
        for (const std::string& o : refusedPlacements_) text += (text.size() > 1 ? "," : "") + o;
        return text + "]";
    }

    std::string ordersText() {
        std::lock_guard lock(mutex_);
        std::vector<NuvamaOrder*> all;
        for (auto& [id, order] : orders_) all.push_back(&order);
        std::sort(all.begin(), all.end(),
                  [](const NuvamaOrder* a, const NuvamaOrder* b) { return std::stoll(a->id) < std::stoll(b->id); });
        std::string text = "[";
        for (NuvamaOrder* order : all) {
            std::string reason;
            const std::string status = stateOf(*order, statusMode(), reason);
            const int filled = filledOf(*order, status);
            if (text.size() > 1) text += ',';
            text += "{\"norenordno\":" + jsonString(order->id) + ",\"uid\":" + jsonString(order->userId) +
                    ",\"exch\":" + jsonString(order->fields["exc"]) +
                    ",\"tsym\":" + jsonString(order->fields["trdSym"]) +
                    ",\"token\":" + jsonString(order->fields["sym"].substr(0, order->fields["sym"].find('_'))) +
                    ",\"trantype\":" + jsonString(order->fields["action"] == "SELL" ? "S" : "B") +
                    ",\"qty\":" + std::to_string(std::atoi(order->fields["qty"].c_str())) +
                    ",\"prd\":" + jsonString(dialectProduct(order->fields["prdCode"])) +
                    ",\"prctyp\":" + jsonString(order->fields["ordTyp"]) + ",\"status\":" + jsonString(status) +
                    ",\"fillshares\":" + std::to_string(filled) +
                    ",\"avgprc\":" + jsonString(filled > 0 ? priceText(order->fillPrice) : "") +
                    ",\"remarks\":" + jsonString(order->fields["rmk"]) +
                    ",\"time\":" + jsonString(listTime(order->placedAt)) + "}";
        }
        return text + "]";
    }

    // The cancel: a working order becomes CANCELLED; a finished or unknown one is refused.
    std::string cancel(const std::string& userId, const httplib::Request& request, const Connection& connection) {
        auto body = bodyFields(request.body);
        std::lock_guard lock(mutex_);
        if (const std::string refusal = sessionRefusal(connection.sentHeaders()); !refusal.empty())
            return refusal;
        if (!body) return envelope("\"error\":" + errorObject("EGN0002", "Invalid Request Params"));
        const auto it = orders_.find((*body)["nstOID"]);
        if (it == orders_.end() || it->second.userId != userId)
            return envelope("\"error\":" + errorObject("EGN0009", "No data available"));
        NuvamaOrder& order = it->second;
        if ((*body)["exc"] != order.fields["exc"] || (*body)["prdCode"] != order.fields["prdCode"] ||
            (*body)["ordTyp"] != order.fields["ordTyp"])
            return envelope("\"error\":" + errorObject("EGN0002", "Invalid Request Params"));
        std::string reason;
        const std::string status = stateOf(order, statusMode(), reason);
        if (status != "OPEN" && status != "TRIGGER PENDING")
            return envelope("\"error\":" + errorObject("ETRD0010", "Order is not open: " + status));
        order.canceled = true;
        return envelope("\"data\":{\"oid\":" + jsonString(order.id) + ",\"msg\":\"Order cancelled\"}");
    }

    // Every session handed out so far stops being accepted; the orders stay.
    void expireSessions() {
        std::lock_guard lock(mutex_);
        sessions_.clear();
    }

    std::string refusal(const std::string& code, const std::string& message) {
        std::lock_guard lock(mutex_);
        return envelope("\"error\":" + errorObject(code, message));
    }

    std::string limits(const Connection& connection) {
        std::lock_guard lock(mutex_);
        if (const std::string refusal = sessionRefusal(connection.sentHeaders()); !refusal.empty())
            return refusal;
        return envelope("\"data\":{\"cshAvl\":\"100000.00\",\"mrgUtd\":\"0.00\"}");
    }

private:
    // The order's state for a status read under the status step's mode (mutex_ held).
    // Once an order was read filled or refused it stays so, whatever the tests ask of later reads.
    std::string stateOf(NuvamaOrder& order, const NuvamaMode& mode, std::string& reason) {
        if (!order.ended.empty()) {
            reason = order.endReason;
            return order.ended;
        }
        const int quantity = std::atoi(order.fields["qty"].c_str());
        if (order.canceled) return "CANCELLED";
        const auto end = [&](const char* state, std::string why) {
            order.ended = state;
            order.endReason = std::move(why);
            reason = order.endReason;
            return order.ended;
        };
        if (!order.known || quantity <= 0) return end("REJECTED", order.known ? "RMS: invalid quantity" : "RMS: scrip not found");
        // One the exchange refuses later works until then, and never fills.
        if (!order.fate.rejectText.empty()) {
            if (civilSeconds(clock_.now()) < order.fate.workUntil) return "OPEN";
            return end("REJECTED", order.fate.rejectText);
        }
        if (healed() && order.known && quantity > 0) return end("COMPLETE", std::string());
        // A part-filled order works at the exchange with its rest; one the exchange keeps working
        // does until its time is up, whatever the polls.
        if (order.known && (order.fate.partFill > 0 || civilSeconds(clock_.now()) < order.fate.workUntil))
            return "OPEN";
        if (mode.answer == "reject") return end("REJECTED", message(mode, "RMS: margin exceeds"));
        if (mode.answer == "stay") return "OPEN";
        if (mode.answer == "open" && order.polls < mode.polls) return "OPEN";
        if (mode.answer == "trigger" && order.polls < mode.polls) return "TRIGGER PENDING";
        return end("COMPLETE", std::string());
    }

    // The quantity filled of an order in a status (mutex_ held).
    static int filledOf(const NuvamaOrder& order, const std::string& status) {
        if (status == "COMPLETE") return std::atoi(order.fields.at("qty").c_str());
        if (status == "OPEN" || status == "CANCELLED") return order.fate.partFill;
        return 0;
    }

    // One record of "ord" as the details read and the order book give it (mutex_ held).
    std::string orderRecord(NuvamaOrder& order, const std::string& status, const std::string& reason) {
        const int filled = filledOf(order, status);
        const int quantity = std::atoi(order.fields["qty"].c_str());
        const CivilTime& t = order.placedAt;
        char time[32];
        std::snprintf(time, sizeof time, "%02d/%02d/%04d %02d:%02d:%02d", t.day, t.month, t.year, t.hour, t.minute,
                      t.second);
        const bool working = status == "OPEN" || status == "TRIGGER PENDING";
        return "{\"ordID\":" + jsonString(order.id) + ",\"exc\":" + jsonString(order.fields["exc"]) +
               ",\"trdSym\":" + jsonString(order.fields["trdSym"]) + ",\"sym\":" + jsonString(order.fields["sym"]) +
               ",\"sts\":" + jsonString(status) + ",\"prdCode\":" + jsonString(order.fields["prdCode"]) +
               ",\"trsTyp\":" + jsonString(order.fields["action"]) +
               ",\"ordTyp\":" + jsonString(order.fields["ordTyp"]) +
               ",\"avgPrc\":" + jsonString(filled > 0 ? priceText(order.fillPrice) : "0.00") +
               ",\"qtyTF\":" + jsonString(order.fields["qty"]) + ",\"flQty\":" + jsonString(std::to_string(filled)) +
               ",\"pdQty\":" + jsonString(std::to_string(working ? quantity - filled : 0)) +
               ",\"rmk\":" + jsonString(order.fields["rmk"]) + ",\"txt\":" + jsonString(reason) +
               ",\"rjRsn\":" + jsonString(status == "REJECTED" ? reason : std::string()) +
               ",\"ordTim\":" + jsonString(time) + "}";
    }

    bool healed() const { return healedFrom_ && civilSeconds(clock_.now()) >= *healedFrom_; }

    // The step's mode for one request: its first mode for a number of requests, else its standing
    // mode; every request is answered once the broker is healed (mutex_ held).
    NuvamaMode takeMode(const std::string& step) {
        if (healed()) return {};
        return modes_.take(step).value_or(NuvamaMode{});
    }
    // The status step's mode until changed, for a read that is not a status read (mutex_ held).
    NuvamaMode statusMode() const { return modes_.standing("status").value_or(NuvamaMode{}); }

    static std::string code(const NuvamaMode& mode, const char* fallback) {
        return mode.code.empty() ? fallback : mode.code;
    }
    static std::string message(const NuvamaMode& mode, const char* fallback) {
        return mode.message.empty() ? fallback : mode.message;
    }

    // The server time in milliseconds since 1970 and a message id around the answer's members.
    std::string envelope(const std::string& members) {
        return "{\"srvTm\":" + serverTime() + ",\"msgID\":\"" + messageId() + "\"," + members + "}";
    }
    std::string serverTime() const { return std::to_string(civilSeconds(clock_.now()) * 1000); }
    std::string messageId() { return "sim-" + std::to_string(++messages_); }

    // Empty when the three session headers belong to one session; else the broker's refusal.
    std::string sessionRefusal(const httplib::Headers& headers) {
        if (headerValue(headers, "AppIdKey").empty())
            return envelope("\"error\":" + errorObject("EGN0008", "Invalid AppID Key"));
        const std::string auth = headerValue(headers, "Authorization");
        if (auth.empty()) return envelope("\"error\":" + errorObject("ETRD0009", "No Auth Header Found"));
        const auto it = sessions_.find(auth);
        if (it == sessions_.end() || it->second.vendorToken != headerValue(headers, "SourceToken") ||
            it->second.apiKey != headerValue(headers, "Source"))
            return envelope("\"error\":" + errorObject("ETRD00036", "Invalid Source Token. Session Expired"));
        return {};
    }

    void record(const std::string& step, const httplib::Request& request, const Connection& connection) {
        const std::size_t question = request.target.find('?');
        Recorded& r = recorded_[step];
        r.method = connection.sentMethod();
        r.path = request.target.substr(0, question);
        r.query = question == std::string::npos ? std::string() : request.target.substr(question + 1);
        r.body = request.body;
        r.headers = connection.sentHeaders();
    }

    struct Session {
        std::string vendorToken;
        std::string apiKey;
    };

    const SimClock& clock_;
    Walk walk_;
    std::stop_token stop_;
    std::map<std::string, NuvamaContract> walkSymbols_;  // exchange token -> its contract

    std::mutex mutex_;
    AnswerModes<NuvamaMode> modes_;
    ExchangeFates fates_;
    std::optional<long long> healedFrom_;
    std::map<std::string, Recorded> recorded_;
    std::map<std::string, std::string> vendorTokens_;  // vendor token -> API key
    std::set<std::string> requestIds_;
    std::map<std::string, Session> sessions_;  // session token -> its vendor session
    std::map<std::string, NuvamaOrder> orders_;
    std::vector<std::string> refusedPlacements_;
    long long counter_ = 0;
    long long messages_ = 0;
};

void nuvamaAnswerJson(httplib::Response& response, int status, const std::string& body) {
    response.status = status;
    response.set_content(body, "application/json");
}

std::optional<NuvamaMode> readMode(const httplib::Request& request, std::string& fault) {
    NuvamaMode mode;
    mode.answer = request.has_param("answer") ? request.get_param_value("answer") : "ok";
    if (!kAnswers.count(mode.answer)) {
        fault = "answer";
        return std::nullopt;
    }
    mode.code = request.get_param_value("code");
    mode.message = request.get_param_value("msg");
    if (request.has_param("body")) mode.body = request.get_param_value("body");
    if (request.has_param("times")) {
        const std::string text = request.get_param_value("times");
        const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), mode.times);
        if (ec != std::errc() || ptr != text.data() + text.size() || mode.times < 1) {
            fault = "times";
            return std::nullopt;
        }
    }
    if (request.has_param("polls")) {
        const std::string text = request.get_param_value("polls");
        const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), mode.polls);
        if (ec != std::errc() || ptr != text.data() + text.size() || mode.polls < 0) {
            fault = "polls";
            return std::nullopt;
        }
    }
    return mode;
}

}  // namespace

void addNuvamaRoutes(HttpServer& server, const NuvamaSetup& setup) {
    auto broker = std::make_shared<NuvamaBroker>(setup.clock, setup.walk, server.stopToken());

    server.route("/api-connect/login", [broker](const httplib::Request& request, httplib::Response& response,
                                                const Connection& connection) {
        broker->serve("login", request, response, connection, [&](const NuvamaMode& mode) {
            response.set_redirect(broker->loginReturn(mode));
            return std::string();
        });
    });
    server.route(
        "/api-connect/return", [](const httplib::Request&, httplib::Response& response, const Connection&) {
            response.status = 200;
            response.set_content(
                "<html><body><p>Login complete. You may close this window.</p></body></html>", "text/html");
        });
    server.route(
        "/edelmw-login/login/accounts/loginvendor/([^/]*)",
        [broker](const httplib::Request& request, httplib::Response& response, const Connection& connection) {
            broker->serve("vendor", request, response, connection, [&](const NuvamaMode&) {
                return broker->vendor(request.matches[1], request, connection);
            });
        });
    server.route(
        "/edelmw-login/login/accounts/logindata",
        [broker](const httplib::Request& request, httplib::Response& response, const Connection& connection) {
            broker->serve("logindata", request, response, connection,
                          [&](const NuvamaMode&) { return broker->loginData(request, connection); });
        });
    const auto place = [broker](const httplib::Request& request, httplib::Response& response,
                                const Connection& connection) {
        broker->serve("place", request, response, connection,
                      [&](const NuvamaMode&) { return broker->place(request.matches[1], request, connection); });
        if (response.body.find("\"error\":{") != std::string::npos &&
            response.body.find("NU_ERR_0") == std::string::npos)
            broker->noteRefusedPlacement(request.body, response.body);
    };
    server.route("/edelmw-eq/eq/trade/placetrade/v1/([^/]*)", place);
    server.route("/edelmw-comm/comm/trade/placetrade/([^/]*)", place);
    const auto status = [broker](const httplib::Request& request, httplib::Response& response,
                                 const Connection& connection) {
        if (broker->statusUnread(request, connection)) {
            response.status = 503;
            response.set_content("<html><head><title>503</title></head><body><h1>Service Unavailable</h1></body></html>",
                                 "text/html");
            return;
        }
        broker->serve("status", request, response, connection, [&](const NuvamaMode& mode) {
            return broker->status(request.matches[1], request, connection, mode);
        });
    };
    server.route("/edelmw-eq/eq/order/details/([^/]*)", status);
    server.route("/edelmw-comm/comm/orderdetails/([^/]*)", status);
    const auto cancel = [broker](const httplib::Request& request, httplib::Response& response,
                                 const Connection& connection) {
        broker->serve("cancel", request, response, connection,
                      [&](const NuvamaMode&) { return broker->cancel(request.matches[1], request, connection); });
    };
    server.route("/edelmw-eq/eq/trade/canceltrade/v1/([^/]*)", cancel);
    server.route("/edelmw-comm/comm/trade/canceltrade/v1/([^/]*)", cancel);
    server.route(
        "/edelmw-eq/eq/order/book/([^/]*)/v1",
        [broker](const httplib::Request& request, httplib::Response& response, const Connection& connection) {
            broker->serve("book", request, response, connection,
                          [&](const NuvamaMode&) { return broker->book(request.matches[1], connection, false); });
        });
    server.route(
        "/edelmw-comm/comm/orderbook/([^/]*)",
        [broker](const httplib::Request& request, httplib::Response& response, const Connection& connection) {
            broker->serve("commbook", request, response, connection, [&](const NuvamaMode&) {
                if (request.get_param_value("rTyp") != "COMFNO")
                    return broker->refusal("EGN0002", "Invalid Request Params");
                return broker->book(request.matches[1], connection, true);
            });
        });
    server.route("/sim/nuvama/orders", [broker](const httplib::Request&, httplib::Response& response,
                                                const Connection&) {
        nuvamaAnswerJson(response, 200, broker->ordersText());
    });
    server.route("/sim/nuvama/refused", [broker](const httplib::Request&, httplib::Response& response,
                                                 const Connection&) {
        nuvamaAnswerJson(response, 200, broker->refusedPlacementsText());
    });
    server.route("/sim/nuvama/hand", [broker](const httplib::Request& request, httplib::Response& response,
                                              const Connection&) {
        const std::string side = request.get_param_value("side");
        const std::string qty = request.get_param_value("qty");
        int value = 0;
        const auto [end, error] = std::from_chars(qty.data(), qty.data() + qty.size(), value);
        const bool wholeQty = error == std::errc() && end == qty.data() + qty.size() && value > 0;
        const char* bad = side != "B" && side != "S" ? "side" : !wholeQty ? "qty" : nullptr;
        const std::string id = bad ? std::string() : broker->placeByHand(request.get_param_value("tsym"), side, qty);
        if (!bad && id.empty()) bad = "tsym";
        if (bad) {
            nuvamaAnswerJson(response, 400, "{\"error\":" + jsonString(std::string("bad parameter: ") + bad) + "}");
            return;
        }
        nuvamaAnswerJson(response, 200, "{\"ok\":true,\"oid\":" + jsonString(id) + "}");
    });
    server.route("/sim/nuvama/heal", [broker](const httplib::Request& request, httplib::Response& response,
                                              const Connection&) {
        const std::optional<long long> at = MomentOfQuery(request, broker->nowSeconds());
        if (!at) {
            nuvamaAnswerJson(response, 400, "{\"error\":\"bad parameter: at\"}");
            return;
        }
        broker->healAt(*at);
        nuvamaAnswerJson(response, 200, "{\"ok\":true}");
    });
    server.route("/sim/nuvama/expire",
                 [broker](const httplib::Request&, httplib::Response& response, const Connection&) {
                     broker->expireSessions();
                     nuvamaAnswerJson(response, 200, "{\"ok\":true}");
                 });
    server.route(
        "/edelmw-eq/eq/limits/rmssublimits/([^/]*)",
        [broker](const httplib::Request& request, httplib::Response& response, const Connection& connection) {
            broker->serve("limits", request, response, connection,
                          [&](const NuvamaMode&) { return broker->limits(connection); });
        });

    // Test routes: POST /sim/nuvama/mode?step=place&answer=error&code=EGN0019&msg=...&polls=2,
    // POST /sim/nuvama/reset, GET /sim/nuvama/last?step=place.
    server.route("/sim/nuvama/mode", [broker](const httplib::Request& request, httplib::Response& response,
                                              const Connection&) {
        if (request.has_param("next")) {
            std::string bad;
            const std::optional<ExchangeFate> fate = FateOfQuery(request, bad);
            if (!fate) {
                nuvamaAnswerJson(response, 400, "{\"error\":" + jsonString("bad parameter: " + bad) + "}");
                return;
            }
            broker->addFate(*fate);
            nuvamaAnswerJson(response, 200, "{\"ok\":true}");
            return;
        }
        const std::string step = request.get_param_value("step");
        std::string fault;
        const std::optional<NuvamaMode> mode = readMode(request, fault);
        if (!kSteps.count(step)) fault = "step";
        if (!fault.empty() || !mode) {
            nuvamaAnswerJson(response, 400, "{\"error\":" + jsonString("bad parameter: " + fault) + "}");
            return;
        }
        broker->setMode(step, *mode);
        nuvamaAnswerJson(response, 200, "{\"ok\":true}");
    });
    server.route("/sim/nuvama/reset",
                 [broker](const httplib::Request&, httplib::Response& response, const Connection&) {
                     broker->reset();
                     nuvamaAnswerJson(response, 200, "{\"ok\":true}");
                 });
    server.route("/sim/nuvama/last",
                 [broker](const httplib::Request& request, httplib::Response& response, const Connection&) {
                     const std::optional<std::string> last = broker->last(request.get_param_value("step"));
                     if (!last) {
                         nuvamaAnswerJson(response, 404, "{\"error\":\"no request of that step yet\"}");
                         return;
                     }
                     nuvamaAnswerJson(response, 200, *last);
                 });
}

}  // namespace marketsim
