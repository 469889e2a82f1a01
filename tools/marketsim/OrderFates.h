#pragma once

// What the exchange makes of the next orders a simulated broker takes, and the moment from which
// the broker is healthy again; shared by every broker's routes so a test sets a fate the same way
// whichever broker the program trades with.
//
// A fate waits in a queue until an order of its side and trading symbol (either left out: any)
// meets it; fates meet orders in the order they were given. An exchange fills derivatives in whole
// lots, so a part fill is a whole number of the contract's lots (at least one, at most all but one
// of the order's; an order of one lot cannot be filled in part).

#include "HttpServer.h"

#include <deque>
#include <map>
#include <optional>
#include <string>

namespace marketsim {

struct ExchangeFate {
    enum class Kind { Reject, Part, Work, Cancel, Unread } kind = Kind::Reject;
    std::string side;           // "B", "S"; empty: either
    std::string tradingSymbol;  // empty: any
    std::string text;           // a refusal's reason
    bool amounts = false;       // the reason names amounts, new for every order it refuses
    int refused = 0;            // orders this fate refused
    int quantity = 0;           // a part fill's quantity (shares), or what a cancel leaves filled
    long long seconds = 0;      // how long `Work` keeps the order working, or `Reject` before its refusal
    int reads = 0;              // `Unread`: the order's first status reads the gateway answers 503
    int ordersLeft = 1;
};

// What became of one order at its placing.
struct OrderFateResult {
    std::string rejectText;   // not empty: refused at its first status read from `workUntil` on
    int partFill = 0;         // above 0: that much filled at once, the rest working until cancelled
    long long workUntil = 0;  // civil seconds before which the order works whatever the polls
    bool canceled = false;    // cancelled by the exchange at once (`partFill` filled before)
    int unreadReads = 0;      // its next status reads the gateway in front of the broker answers 503;
                              // the order itself fills as any order, and the book shows it
};

// A refusal's words naming amounts, as a broker's margin refusal names what the order needs and what
// the account has: `text` followed by ", Required:R, Available:A", amounts new for every `refusal`
// (counted from 1).
std::string WithAmounts(const std::string& text, int refusal);

// `wanted` shares of an order of `quantity` in whole lots of `lot`: rounded down to whole lots, at
// least one lot, at most all but one lot; 0 when the order is a single lot.
int WholeLotPart(int wanted, int quantity, int lot);

class ExchangeFates {
public:
    void add(ExchangeFate fate) { fates_.push_back(std::move(fate)); }
    void clear() { fates_.clear(); }
    // The first waiting fate of the side and trading symbol, taken for one order placed at
    // `placedAt` (civil seconds); nothing waiting: a plain order.
    OrderFateResult take(const std::string& side, const std::string& tradingSymbol, int quantity, int lot,
                         long long placedAt);

private:
    std::deque<ExchangeFate> fates_;
};

// The answers a test route set for the operations of a broker: modes for a number of requests wait
// in the order given (one set later does not overwrite one no request has met yet); behind them
// stands a mode until changed. Setting the normal answer until changed puts the operation back.
template <typename Mode>
class AnswerModes {
public:
    // `times` above 0: the mode holds for that many requests; else until changed.
    void set(const std::string& operation, Mode mode, int times, bool normal) {
        if (times > 0) {
            queued_[operation].push_back({std::move(mode), times});
        } else if (normal) {
            standing_.erase(operation);
            queued_.erase(operation);
        } else {
            standing_[operation] = std::move(mode);
        }
    }
    // The mode of the operation for one request; nothing when none was set.
    std::optional<Mode> take(const std::string& operation) {
        auto queued = queued_.find(operation);
        if (queued != queued_.end() && !queued->second.empty()) {
            Held& first = queued->second.front();
            const Mode mode = first.mode;
            if (--first.left <= 0) queued->second.pop_front();
            return mode;
        }
        return standing(operation);
    }
    // The operation's mode until changed, without taking one for a request.
    std::optional<Mode> standing(const std::string& operation) const {
        const auto it = standing_.find(operation);
        if (it == standing_.end()) return std::nullopt;
        return it->second;
    }
    void clear() {
        standing_.clear();
        queued_.clear();
    }

private:
    struct Held {
        Mode mode;
        int left;
    };
    std::map<std::string, Mode> standing_;
    std::map<std::string, std::deque<Held>> queued_;
};

// The fate a test route's query names ("next=reject&emsg=..[&amounts=1][&seconds=N]", "next=part&fill=N",
// "next=work&seconds=N", "next=cancel[&fill=N]", "next=unread&reads=N", with "side", "tsym", "times"); nothing, with the
// name of the bad parameter in `bad`, when it names none.
std::optional<ExchangeFate> FateOfQuery(const httplib::Request& request, std::string& bad);

// The civil second a test route's "at" names: "yyyy-MM-dd hh:mm:ss" or "hh:mm:ss" of the clock's
// current day; empty: now. Nothing for a text that is neither.
std::optional<long long> MomentOfQuery(const httplib::Request& request, long long now);

}  // namespace marketsim
