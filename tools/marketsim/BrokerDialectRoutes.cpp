#include "BrokerDialectRoutes.h"

#include "Downloads.h"
#include "HttpServer.h"
#include "Json.h"
#include "OrderFates.h"
#include "SimClock.h"
#include "TickHistory.h"
#include "Wait.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace marketsim {

namespace {

// The one account of the simulated brokers.
constexpr std::string_view kUser = "SIMUSER1";
constexpr std::string_view kPassword = "sim-pass-1";
constexpr std::string_view kApiKey = "SIMAPIKEY1";
constexpr std::string_view kApiSecret = "SIMSECRET1";

using Members = JsonMembers;

// What an operation answers next.
// `BookedDrop` and `BookedHang` take the request as `Ok` would (a placement books its order) and then
// lose the answer: the connection is closed unanswered, or held until the client gives up.
// `BookedLate` closes the connection unanswered and the placement reaches the broker `seconds`
// simulated seconds later, as one held up on its way: only then does the book show the order.
// `Http` answers an error status of the gateway in front of the broker (502, 503, 504) with nothing
// taken; `BookedHttp` takes the request first, as a gateway that timed out while the broker booked it.
enum class Answer {
    Ok,
    NotOk,
    Html503,
    List,
    Object,
    Cut,
    Drop,
    Hang,
    BookedDrop,
    BookedHang,
    BookedLate,
    Http,
    BookedHttp,
    PasswordReset,
    RateLimit,
    RateLimit200,
    Filled,
    Rejected
};

std::optional<Answer> answerNamed(std::string_view name) {
    static constexpr std::pair<std::string_view, Answer> kNames[] = {
        {"ok", Answer::Ok},
        {"not-ok", Answer::NotOk},
        {"html-503", Answer::Html503},
        {"list", Answer::List},
        {"object", Answer::Object},
        {"cut", Answer::Cut},
        {"drop", Answer::Drop},
        {"hang", Answer::Hang},
        {"booked-drop", Answer::BookedDrop},
        {"booked-hang", Answer::BookedHang},
        {"booked-late", Answer::BookedLate},
        {"http", Answer::Http},
        {"booked-http", Answer::BookedHttp},
        {"password-reset", Answer::PasswordReset},
        {"rate-limit", Answer::RateLimit},
        {"rate-limit-200", Answer::RateLimit200},
        {"filled", Answer::Filled},
        {"rejected", Answer::Rejected}};
    for (const auto& [n, a] : kNames) {
        if (n == name) return a;
    }
    return std::nullopt;
}

struct Mode {
    Answer answer = Answer::Ok;
    int timesLeft = -1;  // -1: until changed
    std::string emsg;
    bool amounts = false;             // `emsg` names amounts, new for every refusal (WithAmounts)
    int code = 503;                   // the status of `Http` and `BookedHttp`
    std::optional<std::string> body;  // their body; none: the gateway's HTML page
    long long seconds = 0;            // how late `BookedLate` reaches the broker
};

struct Order {
    std::string number;
    Members placed;  // the request's members as sent
    double fillPrice = 0;
    CivilTime placedAt;
    int polls = 0;
    bool canceled = false;
    std::string rejectText;   // not empty: the order is refused at its status read
    int partFill = 0;         // above 0: that much is filled and the rest works until cancelled
    long long workUntil = 0;  // civil seconds before which the order works whatever the polls
    long long arrivesAt = 0;  // civil seconds before which the broker has not got it: no read shows it
    int lot = 1;              // the contract's lot
    int unreadReads = 0;      // its next status reads the gateway answers 503
    mutable bool filled = false;  // read filled once: a fill is final, whatever the tests ask later
};

// The brokers' refusal of a request over their request limit.
constexpr std::string_view kRateLimited = "Rate_Limited: too many requests, retry after backoff";

// What the order-history records say of an order, in the letters the tests ask for.
enum class Letters { Upper, Lower, Title };

std::string inLetters(std::string status, Letters letters) {
    for (std::size_t i = 0; i < status.size(); ++i) {
        const bool upper = letters == Letters::Upper || (letters == Letters::Title && i == 0);
        status[i] = static_cast<char>(upper ? std::toupper(static_cast<unsigned char>(status[i]))
                                            : std::tolower(static_cast<unsigned char>(status[i])));
    }
    return status;
}

std::string member(const Members& members, std::string_view key) {
    for (const auto& [k, v] : members) {
        if (k == key) return v;
    }
    return {};
}

std::string objectText(const Members& members) {
    std::string text = "{";
    for (const auto& [k, v] : members) {
        if (text.size() > 1) text += ',';
        text += jsonString(k) + ':' + jsonString(v);
    }
    return text + '}';
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string urlDecoded(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
                   hexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The values of a form body "a=1&b=2", decoded.
std::map<std::string, std::string> formValues(std::string_view body) {
    std::map<std::string, std::string> values;
    std::size_t start = 0;
    while (start <= body.size()) {
        std::size_t end = body.find('&', start);
        if (end == std::string_view::npos) end = body.size();
        const std::string_view pair = body.substr(start, end - start);
        const std::size_t eq = pair.find('=');
        if (eq != std::string_view::npos)
            values[urlDecoded(pair.substr(0, eq))] = urlDecoded(pair.substr(eq + 1));
        start = end + 1;
    }
    return values;
}

bool isPositiveWhole(const std::string& text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value > 0;
}

std::string twoDigits(int n) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%02d", n);
    return buffer;
}

std::string clockText(const CivilTime& t) {
    return twoDigits(t.hour) + ':' + twoDigits(t.minute) + ':' + twoDigits(t.second);
}

std::string dateText(const CivilTime& t) {
    return twoDigits(t.day) + '-' + twoDigits(t.month) + '-' + std::to_string(t.year);
}

// "hh:mm:ss dd-MM-yyyy", the brokers' request_time.
std::string requestTime(const CivilTime& t) { return clockText(t) + ' ' + dateText(t); }

std::string refusal(const std::string& emsg) { return objectText({{"stat", "Not_Ok"}, {"emsg", emsg}}); }

// A normal answer: the objects it holds and whether they travel as a list.
struct Reply {
    std::vector<std::string> objects;
    bool list = false;
};

Reply one(std::string text) { return {{std::move(text)}, false}; }

class BrokerState {
public:
    explicit BrokerState(const BrokerDialectSetup& setup)
        : clock_(setup.clock), walk_(setup.walk), symbols_(setup.symbols) {}

    // Takes the mode of the operation for one request: the first of its modes for a number of
    // requests (they wait in the order given, so one set later does not overwrite one no request has
    // met yet), else its standing mode; an operation with neither follows the modes set for all.
    // From the moment the broker was healed every request is answered.
    Mode takeMode(const std::string& operation) {
        std::lock_guard lock(mutex_);
        if (healed()) return {};
        std::optional<Mode> mode = modes_.take(operation);
        if (!mode) mode = modes_.take("all");
        if (!mode) return {};
        if (mode->amounts) mode->emsg = WithAmounts(mode->emsg, ++refusals_);
        return *mode;
    }

    // The next placement reaches the broker `seconds` from now.
    void arriveLate(long long seconds) {
        std::lock_guard lock(mutex_);
        arrivingLate_ = seconds;
    }

    // A mode for a number of requests waits behind the operation's earlier ones; a standing one
    // replaces its standing mode, and `ok` until changed puts the operation back to normal.
    void setMode(const std::string& operation, const Mode& mode) {
        std::lock_guard lock(mutex_);
        modes_.set(operation, mode, mode.timesLeft, mode.answer == Answer::Ok);
    }

    // From `at` (civil seconds) on the broker is healthy: every request is answered, no fate or
    // mode set before or after touches an order, and every order working fills, the rest of a part
    // fill too (a market order's rest fills once the market takes it); refused and cancelled orders
    // stay so and expired sessions stay expired.
    void healAt(long long at) {
        std::lock_guard lock(mutex_);
        healedFrom_ = at;
    }

    void setOpenPolls(int polls) {
        std::lock_guard lock(mutex_);
        keepFills();
        openPolls_ = polls;
    }

    // The working status of new reads ("OPEN", "TRIGGER_PENDING"; empty: by the order's price type)
    // and whether a working order fills after its polls or stays working until cancelled.
    void setWorking(const std::string& status, bool stays) {
        std::lock_guard lock(mutex_);
        keepFills();
        working_ = status;
        stays_ = stays;
    }

    void addFate(const ExchangeFate& fate) {
        std::lock_guard lock(mutex_);
        fates_.add(fate);
    }

    long long nowSeconds() const { return civilSeconds(clock_.now()); }

    void setLetters(Letters letters) {
        std::lock_guard lock(mutex_);
        letters_ = letters;
    }

    // Every session token handed out so far stops being accepted; the orders stay.
    void expireSessions() {
        std::lock_guard lock(mutex_);
        tokens_.clear();
    }

    void reset() {
        std::lock_guard lock(mutex_);
        modes_.clear();
        healedFrom_.reset();
        requests_.clear();
        orders_.clear();
        refusedPlacements_.clear();
        fates_.clear();
        openPolls_ = 0;
        working_.clear();
        stays_ = false;
        letters_ = Letters::Upper;
    }

    void record(const std::string& path, const std::string& body) {
        std::lock_guard lock(mutex_);
        requests_.emplace_back(path, body);
    }

    std::string requestsText() {
        std::lock_guard lock(mutex_);
        std::string text = "[";
        for (const auto& [path, body] : requests_) {
            if (text.size() > 1) text += ',';
            text += objectText({{"path", path}, {"body", body}});
        }
        return text + ']';
    }

    Reply quickAuth(const std::map<std::string, std::string>& form, bool passwordReset) {
        const std::optional<Members> data = jData(form);
        if (!data) return one(refusal("Invalid Input : jData is Missing."));
        const std::string uid = member(*data, "uid");
        if (uid != kUser) return one(refusal("Invalid Input : Invalid User"));
        if (member(*data, "pwd") != Downloads::sha256Hex(std::string(kPassword)))
            return one(refusal("Invalid Input : Wrong Password"));
        if (member(*data, "factor2") != kApiSecret)
            return one(refusal("Invalid Input : Wrong PAN/DOB/SecreKey"));
        if (member(*data, "appkey") != Downloads::sha256Hex(uid + '|' + std::string(kApiKey)))
            return one(refusal("Invalid Input : Invalid App Key"));
        if (member(*data, "vc") != uid || member(*data, "source") != "API" ||
            member(*data, "apkversion").empty())
            return one(refusal("Invalid Input : Invalid Vendor code"));
        if (passwordReset) return one(objectText({{"stat", "Ok"}, {"spasswordreset", "Y"}}));
        return one(objectText({{"request_time", requestTime(clock_.now())},
                               {"actid", uid},
                               {"uname", "SIM TRADER"},
                               {"stat", "Ok"},
                               {"susertoken", newToken()},
                               {"spasswordreset", "N"}}));
    }

    Reply apiToken(const std::string& body) {
        const std::optional<Members> data = flatJsonObject(body, false);
        if (!data) return one(refusal("Invalid Input : Invalid request"));
        const std::string key = member(*data, "api_key");
        const std::string code = member(*data, "request_code");
        if (key != kApiKey) return one(refusal("Invalid Input : Invalid App Key"));
        if (member(*data, "api_secret") != Downloads::sha256Hex(key + code + std::string(kApiSecret)))
            return one(refusal("Invalid Input : Wrong PAN/DOB/SecreKey"));
        {
            std::lock_guard lock(mutex_);
            // A code is good once, and only when it is long enough to be one handed out.
            if (code.size() <= 10 || !usedCodes_.insert(code).second)
                return one(refusal("Invalid Input : Invalid request code"));
        }
        return one(objectText({{"request_time", requestTime(clock_.now())},
                               {"stat", "Ok"},
                               {"client", std::string(kUser)},
                               {"token", newToken()}}));
    }

    Reply placeOrder(const std::map<std::string, std::string>& form) {
        std::optional<Members> data;
        if (Reply refused; !session(form, data, refused)) return refused;
        const Members& m = *data;
        if (member(m, "uid") != kUser || member(m, "actid") != kUser)
            return one(refusal("Invalid Input : Invalid User"));
        const FeedSymbol* symbol = findSymbol(member(m, "exch"), member(m, "tsym"));
        if (!symbol) return one(refusal("Invalid Input : Invalid Trading Symbol"));
        static const std::set<std::string> kSides{"B", "S"}, kTypes{"LMT", "MKT", "SL", "SL-MKT"},
            kProducts{"M", "I", "C", "B", "H"};
        if (!kSides.count(member(m, "trantype"))) return one(refusal("Invalid Input : Invalid trantype"));
        if (!kTypes.count(member(m, "prctyp"))) return one(refusal("Invalid Input : Invalid prctyp"));
        if (!kProducts.count(member(m, "prd"))) return one(refusal("Invalid Input : Invalid prd"));
        if (!isPositiveWhole(member(m, "qty"))) return one(refusal("Invalid Input : Invalid qty"));
        if (member(m, "ret") != "DAY") return one(refusal("Invalid Input : Invalid ret"));
        const CivilTime now = clock_.now();
        Order order;
        order.placed = m;
        order.fillPrice = walkPrice(walk_, symbol->mySymbol, civilSeconds(now));
        order.placedAt = now;
        order.lot = symbol->lotSize;
        {
            std::lock_guard lock(mutex_);
            if (arrivingLate_ > 0) order.arrivesAt = civilSeconds(now) + arrivingLate_;
            arrivingLate_ = 0;
            applyFate(order);
            char number[32];
            std::snprintf(number, sizeof number, "%02d%02d%02d%08zu", now.year % 100, now.month, now.day,
                          orders_.size() + 1);
            order.number = number;
            orders_.push_back(order);
        }
        return one(
            objectText({{"request_time", requestTime(now)}, {"stat", "Ok"}, {"norenordno", order.number}}));
    }

    // A status read of an order whose reads the gateway fails for now (its fate): true, one such
    // read taken. A healed broker answers every read.
    bool historyUnread(const std::map<std::string, std::string>& form) {
        const std::optional<Members> data = jData(form);
        if (!data) return false;
        std::lock_guard lock(mutex_);
        if (healed()) return false;
        for (Order& o : orders_) {
            if (o.number != member(*data, "norenordno") || o.unreadReads <= 0) continue;
            --o.unreadReads;
            return true;
        }
        return false;
    }

    // `saysRejected`: the history answers that the order was refused for margin while the order
    // itself stays as it is and fills as any order: an answer the broker's later book contradicts.
    Reply orderHistory(const std::map<std::string, std::string>& form, bool saysRejected = false) {
        std::optional<Members> data;
        if (Reply refused; !session(form, data, refused)) return refused;
        std::lock_guard lock(mutex_);
        Order* order = nullptr;
        for (Order& o : orders_) {
            if (o.number == member(*data, "norenordno") && arrived(o)) order = &o;
        }
        if (!order) return one(refusal("Error Occurred : 5 \"no data\""));
        const std::string status = statusOf(*order);
        const std::string working = workingStatus(*order);
        ++order->polls;
        Reply reply;
        reply.list = true;
        if (saysRejected) {
            Order refused = *order;
            refused.rejectText = "RMS:Margin Exceeds";
            reply.objects.push_back(historyRecord(refused, "REJECTED"));
            reply.objects.push_back(historyRecord(refused, "PENDING"));
            return reply;
        }
        // Newest first, as the brokers list an order's history: the final record, the order open at
        // the exchange (a stop order once triggered), the stop order waiting for its trigger, and
        // the request taken.
        // A refused order worked only where its refusal came late; a part-filled one shows its fill
        // as an OPEN report of type Fill.
        if (status == "REJECTED") {
            reply.objects.push_back(historyRecord(*order, status));
            if (order->workUntil > 0 && working != "PENDING") reply.objects.push_back(historyRecord(*order, working));
            reply.objects.push_back(historyRecord(*order, "PENDING"));
            return reply;
        }
        // Held in the broker's own checks: that is its newest record.
        if (status == working && status != "OPEN" && status != "TRIGGER_PENDING" && status != "PENDING")
            reply.objects.push_back(historyRecord(*order, status));
        if (status == "COMPLETE" || status == "CANCELED")
            reply.objects.push_back(historyRecord(*order, status));
        if (order->partFill > 0 && (status == "OPEN" || status == "CANCELED"))
            reply.objects.push_back(historyRecord(*order, "OPEN", "Fill"));
        const bool wasOpen =
            status == "OPEN" || status == "COMPLETE" || (status == "CANCELED" && working == "OPEN");
        if (wasOpen) reply.objects.push_back(historyRecord(*order, "OPEN"));
        if (working == "TRIGGER_PENDING") reply.objects.push_back(historyRecord(*order, "TRIGGER_PENDING"));
        reply.objects.push_back(historyRecord(*order, "PENDING"));
        return reply;
    }

    // The cancel: a working order becomes CANCELED; a filled, cancelled or unknown one is refused.
    // `filledFirst`: the exchange fills the working order whole in the moment its cancel arrives, so
    // the cancel is refused as for a filled order (a fill and a cancel that cross).
    Reply cancelOrder(const std::map<std::string, std::string>& form, bool filledFirst) {
        std::optional<Members> data;
        if (Reply refused; !session(form, data, refused)) return refused;
        std::lock_guard lock(mutex_);
        const CivilTime now = clock_.now();
        for (Order& order : orders_) {
            if (order.number != member(*data, "norenordno") ||
                member(order.placed, "uid") != member(*data, "uid") || !arrived(order))
                continue;
            std::string status = statusOf(order);
            if (filledFirst && status != "COMPLETE" && status != "CANCELED" && status != "REJECTED") {
                order.filled = true;
                status = statusOf(order);
            }
            if (status == "COMPLETE" || status == "CANCELED" || status == "REJECTED") break;
            order.canceled = true;
            return one(
                objectText({{"request_time", requestTime(now)}, {"stat", "Ok"}, {"result", order.number}}));
        }
        return one(objectText({{"request_time", requestTime(now)},
                               {"stat", "Not_Ok"},
                               {"emsg", "Rejected : ORA:Order not found to Cancel"}}));
    }

    // An order the trader places straight at the broker, not through this system: of the contract,
    // product and account of the newest order of `tradingSymbol`, at the market, without remarks, and
    // filled at once at the walk's price. Its number; empty when no order of the symbol was placed.
    std::string placeByHand(const std::string& tradingSymbol, const std::string& side, const std::string& qty) {
        std::lock_guard lock(mutex_);
        const Order* model = nullptr;
        for (const Order& o : orders_)
            if (member(o.placed, "tsym") == tradingSymbol) model = &o;
        if (!model) return {};
        const CivilTime now = clock_.now();
        Order order;
        for (auto [k, v] : model->placed) {
            if (k == "trantype") v = side;
            if (k == "qty") v = qty;
            if (k == "prctyp") v = "MKT";
            if (k == "prc") v = "0";
            if (k == "remarks") v.clear();
            order.placed.emplace_back(k, v);
        }
        const FeedSymbol* symbol = findSymbol(member(order.placed, "exch"), tradingSymbol);
        order.fillPrice = symbol ? walkPrice(walk_, symbol->mySymbol, civilSeconds(now)) : model->fillPrice;
        order.placedAt = now;
        order.lot = model->lot;
        order.filled = true;
        char number[32];
        std::snprintf(number, sizeof number, "%02d%02d%02d%08zu", now.year % 100, now.month, now.day,
                      orders_.size() + 1);
        order.number = number;
        orders_.push_back(order);
        return order.number;
    }

    // Every order taken, oldest first, as a history read would show it now (without counting as one).
    std::string ordersText() {
        std::lock_guard lock(mutex_);
        std::string text = "[";
        for (const Order& order : orders_) {
            if (!arrived(order)) continue;
            const std::string status = statusOf(order);
            const int filledQty = filledOf(order, status);
            const std::string qty = std::to_string(std::stoi(member(order.placed, "qty")));
            if (text.size() > 1) text += ',';
            text += "{\"norenordno\":" + jsonString(order.number) +
                    ",\"uid\":" + jsonString(member(order.placed, "uid")) +
                    ",\"exch\":" + jsonString(member(order.placed, "exch")) +
                    ",\"tsym\":" + jsonString(member(order.placed, "tsym")) +
                    ",\"trantype\":" + jsonString(member(order.placed, "trantype")) + ",\"qty\":" + qty +
                    ",\"prd\":" + jsonString(member(order.placed, "prd")) +
                    ",\"prctyp\":" + jsonString(member(order.placed, "prctyp")) +
                    ",\"status\":" + jsonString(status) + ",\"fillshares\":" + std::to_string(filledQty) +
                    ",\"avgprc\":" + jsonString(filledQty > 0 ? priceText(order.fillPrice) : "") +
                    ",\"remarks\":" + jsonString(member(order.placed, "remarks")) +
                    ",\"time\":" + jsonString(dateText(order.placedAt) + ' ' + clockText(order.placedAt)) +
                    '}';
        }
        return text + ']';
    }

    // A placement the broker refused (its answer a refusal; one over the request limit refuses no
    // order): nothing is taken, so the list of orders never shows it.
    void noteRefusedPlacement(const std::map<std::string, std::string>& form, const std::string& answer) {
        const std::optional<Members> data = jData(form);
        const CivilTime now = clock_.now();
        const auto of = [&](std::string_view key) { return data ? member(*data, key) : std::string(); };
        std::lock_guard lock(mutex_);
        refusedPlacements_.push_back(objectText({{"tsym", of("tsym")},
                                                 {"trantype", of("trantype")},
                                                 {"qty", of("qty")},
                                                 {"prd", of("prd")},
                                                 {"remarks", of("remarks")},
                                                 {"answer", answer},
                                                 {"time", dateText(now) + ' ' + clockText(now)}}));
    }

    std::string refusedPlacementsText() {
        std::lock_guard lock(mutex_);
        std::string text = "[";
        for (const std::string& o : refusedPlacements_) text += (text.size() > 1 ? "," : "") + o;
        return text + ']';
    }

    // The order book of the day: the newest record of every order of the user, newest order first;
    // the brokers' "no data" refusal when there is none.
    Reply orderBook(const std::map<std::string, std::string>& form) {
        std::optional<Members> data;
        if (Reply refused; !session(form, data, refused)) return refused;
        std::lock_guard lock(mutex_);
        Reply reply;
        reply.list = true;
        for (auto it = orders_.rbegin(); it != orders_.rend(); ++it) {
            if (member(it->placed, "uid") != member(*data, "uid") || !arrived(*it)) continue;
            const std::string status = statusOf(*it);
            const bool partOpen = status == "OPEN" && it->partFill > 0;
            reply.objects.push_back(historyRecord(*it, status, partOpen ? "Fill" : ""));
        }
        if (reply.objects.empty()) return one(refusal("Error Occurred : 5 \"no data\""));
        return reply;
    }

    Reply limits(const std::map<std::string, std::string>& form) {
        std::optional<Members> data;
        if (Reply refused; !session(form, data, refused)) return refused;
        if (member(*data, "uid") != kUser) return one(refusal("Invalid Input : Invalid User"));
        return one(objectText({{"request_time", requestTime(clock_.now())},
                               {"stat", "Ok"},
                               {"prfname", "SIM"},
                               {"cash", "1000000.00"},
                               {"payin", "0.00"},
                               {"marginused", "0.00"}}));
    }

private:
    static std::optional<Members> jData(const std::map<std::string, std::string>& form) {
        const auto it = form.find("jData");
        if (it == form.end()) return std::nullopt;
        return flatJsonObject(it->second, false);
    }

    // The request's members, when it carries a session token that was handed out.
    bool session(const std::map<std::string, std::string>& form, std::optional<Members>& data,
                 Reply& refused) {
        data = jData(form);
        if (!data) {
            refused = one(refusal("Invalid Input : jData is Missing."));
            return false;
        }
        const auto key = form.find("jKey");
        std::lock_guard lock(mutex_);
        if (key == form.end() || !tokens_.count(key->second)) {
            refused = one(refusal("Session Expired :  Invalid Session Key"));
            return false;
        }
        return true;
    }

    std::string newToken() {
        std::lock_guard lock(mutex_);
        const std::string token = Downloads::sha256Hex("session-" + std::to_string(walk_.seed) + '-' +
                                                       std::to_string(++tokensIssued_));
        tokens_.insert(token);
        return token;
    }

    const FeedSymbol* findSymbol(const std::string& exchange, const std::string& tradingSymbol) const {
        for (const FeedSymbol& s : symbols_) {
            if (s.tradingSymbol == tradingSymbol && s.exchange == exchange) return &s;
        }
        return nullptr;
    }

    // What the order is working as until it fills: the tests' choice, else a stop order waits for its
    // trigger and any other order is open (mutex_ held).
    std::string workingStatus(const Order& order) const {
        if (!working_.empty()) return working_;
        const std::string type = member(order.placed, "prctyp");
        return type == "SL" || type == "SL-MKT" ? "TRIGGER_PENDING" : "OPEN";
    }

    // A mode that keeps orders working (or open for more polls) is for the orders still working: an
    // order the broker has filled stays filled, as at a real broker (mutex_ held).
    void keepFills() {
        for (Order& order : orders_) order.filled = order.filled || statusOf(order) == "COMPLETE";
    }

    // The broker has got the order: one held up on its way (`BookedLate`) shows in no read before.
    bool arrived(const Order& order) const {
        return order.arrivesAt == 0 || civilSeconds(clock_.now()) >= order.arrivesAt;
    }

    // An order fills once it has been read working as often as the tests asked, unless they asked
    // it to stay; a cancelled one stays cancelled (mutex_ held).
    std::string statusOf(const Order& order) const {
        // One the exchange refuses later works until then, and never fills.
        if (!order.rejectText.empty() && !order.canceled)
            return civilSeconds(clock_.now()) >= order.workUntil ? "REJECTED" : workingStatus(order);
        if (order.canceled) return "CANCELED";
        if (order.filled) return "COMPLETE";
        if (healed()) {
            order.filled = true;
            return "COMPLETE";
        }
        // A part-filled order is open at the exchange, whatever it waited as before.
        if (order.partFill > 0) return "OPEN";
        const bool working = civilSeconds(clock_.now()) < order.workUntil;
        if (!stays_ && !working && order.polls >= openPolls_) {
            order.filled = true;
            return "COMPLETE";
        }
        return workingStatus(order);
    }

    // The quantity filled of an order in a status (mutex_ held).
    static int filledOf(const Order& order, const std::string& status) {
        if (status == "COMPLETE") return std::stoi(member(order.placed, "qty"));
        if (status == "OPEN" || status == "CANCELED") return order.partFill;
        return 0;
    }

    // Gives a new order the first fate that waits for its side and symbol (mutex_ held); a healed
    // broker's orders meet none.
    void applyFate(Order& order) {
        if (healed()) return;
        const OrderFateResult fate =
            fates_.take(member(order.placed, "trantype"), member(order.placed, "tsym"),
                        std::stoi(member(order.placed, "qty")), order.lot, civilSeconds(order.placedAt));
        order.rejectText = fate.rejectText;
        order.partFill = fate.partFill;
        order.workUntil = fate.workUntil;
        order.canceled = fate.canceled;
        order.unreadReads = fate.unreadReads;
    }

    // The broker has been healed by now (mutex_ held).
    bool healed() const { return healedFrom_ && civilSeconds(clock_.now()) >= *healedFrom_; }

    // One record of the order's history; `report` overrides the report type (an OPEN record of a
    // part fill is a "Fill"), whose filled quantity the record then carries.
    std::string historyRecord(const Order& order, const std::string& status,
                              const std::string& report = {}) const {
        // The report type of each record, as the brokers' order history names it.
        const std::string type = !report.empty()        ? report
                                 : status == "COMPLETE" ? "Fill"
                                 : status == "CANCELED" ? "Canceled"
                                 : status == "REJECTED" ? "Rejected"
                                 : status == "PENDING"  ? "NewAck"
                                                        : "New";
        const std::string price = priceText(order.fillPrice);
        const std::string qty = member(order.placed, "qty");
        const int whole = std::stoi(qty);
        const int filledQty = status == "COMPLETE"                     ? whole
                              : status == "CANCELED" || type == "Fill" ? order.partFill
                                                                       : 0;
        Members record{{"stat", "Ok"},
                       {"norenordno", order.number},
                       {"uid", member(order.placed, "uid")},
                       {"actid", member(order.placed, "actid")},
                       {"exch", member(order.placed, "exch")},
                       {"tsym", member(order.placed, "tsym")},
                       {"qty", qty},
                       {"trantype", member(order.placed, "trantype")},
                       {"prctyp", member(order.placed, "prctyp")},
                       {"ret", "DAY"},
                       {"prd", member(order.placed, "prd")},
                       {"prc", member(order.placed, "prc")},
                       {"status", inLetters(status, letters_)},
                       {"rpt", type},
                       {"fillshares", std::to_string(filledQty)},
                       {"cancelqty", status == "CANCELED" ? std::to_string(whole - filledQty) : "0"},
                       {"avgprc", filledQty > 0 ? price : "0.00"},
                       {"remarks", member(order.placed, "remarks")},
                       {"norentm", requestTime(order.placedAt)}};
        if (status == "REJECTED") record.emplace_back("rejreason", order.rejectText);
        return objectText(record);
    }

    const SimClock& clock_;
    Walk walk_;
    std::vector<FeedSymbol> symbols_;
    std::mutex mutex_;
    AnswerModes<Mode> modes_;
    std::optional<long long> healedFrom_;
    int openPolls_ = 0;
    std::string working_;
    bool stays_ = false;
    Letters letters_ = Letters::Upper;
    std::vector<std::pair<std::string, std::string>> requests_;
    std::set<std::string> tokens_;
    long long tokensIssued_ = 0;
    std::set<std::string> usedCodes_;
    std::vector<Order> orders_;
    std::vector<std::string> refusedPlacements_;
    ExchangeFates fates_;
    long long arrivingLate_ = 0;
    int refusals_ = 0;  // refusals that named amounts
};

// Holds the request until the client leaves or the simulator stops; nothing is ever answered.
void hang(const Connection& connection, const std::stop_token& stop) {
    while (!connection.peerClosed() && sleepUnlessStopped(stop, std::chrono::milliseconds(50))) {
    }
    connection.abandon();
}

void answerJson(httplib::Response& response, const std::string& text) {
    response.status = 200;
    response.set_content(text, "application/json");
}

// The gateway in front of the broker cannot reach it: its own HTML page with 503.
void gatewayUnavailable(httplib::Response& response) {
    response.status = 503;
    response.set_content(
        "<html><head><title>503 Service Temporarily Unavailable</title></head><body>"
        "<h1>Service Temporarily Unavailable</h1></body></html>",
        "text/html");
}

// Sends the answer the mode asks for, the normal one made by `normal` when it is needed.
template <typename Normal>
void answer(BrokerState& state, const std::string& operation, const httplib::Request& request,
            httplib::Response& response, const Connection& connection, const std::stop_token& stop,
            Normal normal) {
    state.record(request.path, request.body);
    const Mode mode = state.takeMode(operation);
    switch (mode.answer) {
        case Answer::BookedDrop:
            normal(Answer::Ok);
            connection.abandon();
            return;
        case Answer::BookedHang:
            normal(Answer::Ok);
            hang(connection, stop);
            return;
        case Answer::BookedLate:
            state.arriveLate(mode.seconds);
            normal(Answer::Ok);
            state.arriveLate(0);
            connection.abandon();
            return;
        case Answer::Drop:
            connection.abandon();
            return;
        case Answer::Hang:
            hang(connection, stop);
            return;
        case Answer::Html503:
            gatewayUnavailable(response);
            return;
        case Answer::BookedHttp:
            normal(Answer::Ok);
            [[fallthrough]];
        case Answer::Http:
            response.status = mode.code;
            if (mode.body) {
                response.set_content(*mode.body, "application/json");
            } else {
                const std::string title = std::to_string(mode.code) + " Gateway Error";
                response.set_content("<html><head><title>" + title + "</title></head><body><h1>" + title +
                                         "</h1></body></html>",
                                     "text/html");
            }
            return;
        case Answer::NotOk:
            answerJson(response,
                       refusal(mode.emsg.empty() ? "Error Occurred : simulated refusal" : mode.emsg));
            return;
        case Answer::RateLimit:
        case Answer::RateLimit200:
            response.status = mode.answer == Answer::RateLimit ? 429 : 200;
            response.set_content(refusal(std::string(kRateLimited)), "application/json");
            return;
        default:
            break;
    }
    const Reply reply = normal(mode.answer);
    std::string text;
    const bool list = mode.answer == Answer::List || (reply.list && mode.answer != Answer::Object);
    if (list) {
        text = "[";
        for (const std::string& o : reply.objects) text += (text.size() > 1 ? "," : "") + o;
        text += ']';
    } else {
        text = reply.objects.empty() ? "{}" : reply.objects.front();
    }
    if (mode.answer == Answer::Cut) text.resize(text.size() / 2);
    answerJson(response, text);
}

}  // namespace

void addBrokerDialectRoutes(HttpServer& server, const BrokerDialectSetup& setup) {
    auto state = std::make_shared<BrokerState>(setup);
    const std::stop_token stop = server.stopToken();
    server.route(
        "/(NorenWClientTP|PiConnectAPI)/(QuickAuth|PlaceOrder|SingleOrdHist|OrderBook|CancelOrder|Limits)",
        [state, stop](const httplib::Request& request, httplib::Response& response,
                      const Connection& connection) {
            const std::string operation = request.matches[2];
            const auto form = formValues(request.body);
            if (operation == "SingleOrdHist" && state->historyUnread(form)) {
                state->record(request.path, request.body);
                gatewayUnavailable(response);
                return;
            }
            answer(*state, operation, request, response, connection, stop, [&](Answer how) {
                if (operation == "QuickAuth") return state->quickAuth(form, how == Answer::PasswordReset);
                if (operation == "PlaceOrder") return state->placeOrder(form);
                if (operation == "SingleOrdHist")
                    return state->orderHistory(form, how == Answer::Rejected);
                if (operation == "CancelOrder") return state->cancelOrder(form, how == Answer::Filled);
                if (operation == "OrderBook") return state->orderBook(form);
                return state->limits(form);
            });
            if (operation == "PlaceOrder" && response.status == 200 &&
                response.body.find("\"Not_Ok\"") != std::string::npos &&
                response.body.find(kRateLimited) == std::string::npos)
                state->noteRefusedPlacement(form, response.body);
        });
    server.route("/trade/apitoken", [state, stop](const httplib::Request& request,
                                                  httplib::Response& response, const Connection& connection) {
        answer(*state, "apitoken", request, response, connection, stop,
               [&](Answer) { return state->apiToken(request.body); });
    });
    server.route("/sim/broker/mode", [state](const httplib::Request& request, httplib::Response& response,
                                             const Connection&) {
        if (request.has_param("open_polls")) {
            const std::string polls = request.get_param_value("open_polls");
            if (polls != "0" && !isPositiveWhole(polls)) {
                response.status = 400;
                response.set_content("bad parameter: open_polls", "text/plain");
                return;
            }
            state->setOpenPolls(std::stoi(polls));
        }
        if (request.has_param("working") || request.has_param("then")) {
            const std::string working = request.get_param_value("working");
            const std::string then = request.has_param("then") ? request.get_param_value("then") : "fill";
            if (!working.empty() && working != "OPEN" && working != "TRIGGER_PENDING" && working != "PENDING" &&
                working != "VALIDATION PENDING") {
                response.status = 400;
                response.set_content("bad parameter: working", "text/plain");
                return;
            }
            if (then != "fill" && then != "stay") {
                response.status = 400;
                response.set_content("bad parameter: then", "text/plain");
                return;
            }
            state->setWorking(working, then == "stay");
        }
        if (request.has_param("next")) {
            std::string bad;
            const std::optional<ExchangeFate> fate = FateOfQuery(request, bad);
            if (!fate) {
                response.status = 400;
                response.set_content("bad parameter: " + bad, "text/plain");
                return;
            }
            state->addFate(*fate);
            answerJson(response, objectText({{"stat", "Ok"}}));
            return;
        }
        if (request.has_param("status_case")) {
            const std::string letters = request.get_param_value("status_case");
            if (letters != "upper" && letters != "lower" && letters != "title") {
                response.status = 400;
                response.set_content("bad parameter: status_case", "text/plain");
                return;
            }
            state->setLetters(letters == "upper"   ? Letters::Upper
                              : letters == "lower" ? Letters::Lower
                                                   : Letters::Title);
        }
        if (request.has_param("answer")) {
            Mode mode;
            const std::optional<Answer> named = answerNamed(request.get_param_value("answer"));
            const std::string times = request.get_param_value("times");
            const std::string code = request.has_param("code") ? request.get_param_value("code") : "503";
            const char* bad = !named                                         ? "answer"
                              : !times.empty() && !isPositiveWhole(times)    ? "times"
                              : code.size() != 3 || !isPositiveWhole(code) ||
                                      std::stoi(code) < 400 || std::stoi(code) > 599 ? "code"
                                                                                     : nullptr;
            if (bad) {
                response.status = 400;
                response.set_content(std::string("bad parameter: ") + bad, "text/plain");
                return;
            }
            mode.answer = *named;
            mode.timesLeft = times.empty() ? -1 : std::stoi(times);
            mode.emsg = request.get_param_value("emsg");
            mode.amounts = request.get_param_value("amounts") == "1";
            mode.code = std::stoi(code);
            const std::string late = request.get_param_value("seconds");
            if (mode.answer == Answer::BookedLate) {
                if (!isPositiveWhole(late)) {
                    response.status = 400;
                    response.set_content("bad parameter: seconds", "text/plain");
                    return;
                }
                mode.seconds = std::stoll(late);
            }
            if (request.has_param("body")) mode.body = request.get_param_value("body");
            const std::string op = request.has_param("op") ? request.get_param_value("op") : "all";
            state->setMode(op, mode);
        }
        answerJson(response, objectText({{"stat", "Ok"}}));
    });
    server.route("/sim/broker/heal", [state](const httplib::Request& request, httplib::Response& response,
                                             const Connection&) {
        const std::optional<long long> at = MomentOfQuery(request, state->nowSeconds());
        if (!at) {
            response.status = 400;
            response.set_content("bad parameter: at", "text/plain");
            return;
        }
        state->healAt(*at);
        answerJson(response, objectText({{"stat", "Ok"}}));
    });
    server.route("/sim/broker/expire",
                 [state](const httplib::Request&, httplib::Response& response, const Connection&) {
                     state->expireSessions();
                     answerJson(response, objectText({{"stat", "Ok"}}));
                 });
    server.route("/sim/broker/requests",
                 [state](const httplib::Request&, httplib::Response& response, const Connection&) {
                     answerJson(response, state->requestsText());
                 });
    server.route("/sim/broker/refused",
                 [state](const httplib::Request&, httplib::Response& response, const Connection&) {
                     answerJson(response, state->refusedPlacementsText());
                 });
    server.route("/sim/broker/orders",
                 [state](const httplib::Request&, httplib::Response& response, const Connection&) {
                     answerJson(response, state->ordersText());
                 });
    server.route("/sim/broker/hand", [state](const httplib::Request& request, httplib::Response& response,
                                             const Connection&) {
        const std::string side = request.get_param_value("side");
        const std::string qty = request.get_param_value("qty");
        const char* bad = side != "B" && side != "S" ? "side" : !isPositiveWhole(qty) ? "qty" : nullptr;
        const std::string number = bad ? std::string() : state->placeByHand(request.get_param_value("tsym"), side, qty);
        if (!bad && number.empty()) bad = "tsym";
        if (bad) {
            response.status = 400;
            response.set_content(std::string("bad parameter: ") + bad, "text/plain");
            return;
        }
        answerJson(response, objectText({{"stat", "Ok"}, {"norenordno", number}}));
    });
    server.route("/sim/broker/reset",
                 [state](const httplib::Request&, httplib::Response& response, const Connection&) {
                     state->reset();
                     answerJson(response, objectText({{"stat", "Ok"}}));
                 });
}

}  // namespace marketsim
