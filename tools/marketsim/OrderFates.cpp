/*
 * Settles what the simulated exchange makes of an order at its placing, and reads the test queries
 * that arrange it. FateOfQuery checks a query and builds a fate; once that is queued,
 * ExchangeFates::take gives it to the first order it fits and counts down the orders it still has
 * to meet. The queue takes no lock of its own, so callers on several threads must take turns.
 */
#include "OrderFates.h"

#include "SimClock.h"
#include "TickHistory.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace marketsim {

namespace {

// The number must fill the whole text: "12x", "+5", "0", "-3" and a number too large for long long
// are refused. `value` may be overwritten even when the answer is false.
bool positiveWhole(const std::string& text, long long& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value > 0;
}

}  // namespace

// The first refusal adds ", Required:19379.37, Available:1211.53". The remainders keep the
// decimals to two digits: the third refusal's 111 becomes 11.
std::string WithAmounts(const std::string& text, int refusal) {
    char amounts[96];
    std::snprintf(amounts, sizeof amounts, ", Required:%d.%02d, Available:%d.%02d", 18000 + 1379 * refusal,
                  (37 * refusal) % 100, 1000 + 211 * refusal, (53 * refusal) % 100);
    return text + amounts;
}

// For 200 shares in lots of 50 the most is 150: 120 wanted gives 100, 20 gives 50 and 500 gives
// 150.
int WholeLotPart(int wanted, int quantity, int lot) {
    lot = std::max(1, lot);
    const int most = (quantity / lot - 1) * lot;  // all but one lot
    if (wanted <= 0 || most < lot) return 0;
    return std::min(std::max(lot, wanted / lot * lot), most);
}

OrderFateResult ExchangeFates::take(const std::string& side, const std::string& tradingSymbol, int quantity,
                                    int lot, long long placedAt) {
    OrderFateResult result;
    // A fate that does not fit keeps its place, so an order may meet a later one first.
    for (auto it = fates_.begin(); it != fates_.end(); ++it) {
        if (!it->side.empty() && it->side != side) continue;
        if (!it->tradingSymbol.empty() && it->tradingSymbol != tradingSymbol) continue;
        switch (it->kind) {
            case ExchangeFate::Kind::Reject:
                ++it->refused;
                result.rejectText = it->amounts ? WithAmounts(it->text, it->refused) : it->text;
                if (it->seconds > 0) result.workUntil = placedAt + it->seconds;
                break;
            // An order of one lot gets 0 here and goes on as a plain order, yet it uses up the
            // fate.
            case ExchangeFate::Kind::Part: result.partFill = WholeLotPart(it->quantity, quantity, lot); break;
            case ExchangeFate::Kind::Work: result.workUntil = placedAt + it->seconds; break;
            case ExchangeFate::Kind::Cancel:
                result.partFill = it->quantity > 0 ? WholeLotPart(it->quantity, quantity, lot) : 0;
                result.canceled = true;
                break;
            case ExchangeFate::Kind::Unread: result.unreadReads = it->reads; break;
        }
        // Erasing invalidates the iterator, so the loop must be left right after it.
        if (--it->ordersLeft == 0) fates_.erase(it);
        return result;
    }
    return result;
}

// `bad` must come in empty: it is not cleared here, and a text already in it refuses the query.
// The first fault found is the one kept.
std::optional<ExchangeFate> FateOfQuery(const httplib::Request& request, std::string& bad) {
    ExchangeFate fate;
    const std::string next = request.get_param_value("next");
    const std::string fill = request.get_param_value("fill");
    long long value = 0;
    if (next == "reject") {
        fate.kind = ExchangeFate::Kind::Reject;
        fate.text = request.get_param_value("emsg");
        const std::string amounts = request.get_param_value("amounts");
        fate.amounts = amounts == "1";
        if (fate.text.empty()) bad = "emsg";
        if (bad.empty() && !amounts.empty() && amounts != "0" && amounts != "1") bad = "amounts";
        // Refused only after working that long, as a broker whose risk check runs late.
        const std::string seconds = request.get_param_value("seconds");
        if (bad.empty() && !seconds.empty()) {
            if (!positiveWhole(seconds, value))
                bad = "seconds";
            else
                fate.seconds = value;
        }
    } else if (next == "part") {
        fate.kind = ExchangeFate::Kind::Part;
        if (!positiveWhole(fill, value))
            bad = "fill";
        else
            fate.quantity = static_cast<int>(value);
    } else if (next == "cancel") {
        fate.kind = ExchangeFate::Kind::Cancel;
        // positiveWhole refuses 0, so "0" is let through separately; like a missing fill it means
        // a cancel with nothing filled.
        if (!fill.empty() && fill != "0" && !positiveWhole(fill, value))
            bad = "fill";
        else
            fate.quantity = fill.empty() || fill == "0" ? 0 : static_cast<int>(value);
    } else if (next == "work") {
        fate.kind = ExchangeFate::Kind::Work;
        if (!positiveWhole(request.get_param_value("seconds"), value))
            bad = "seconds";
        else
            fate.seconds = value;
    } else if (next == "unread") {
        // The order's own status reads fail at the gateway for a while; the order fills as any.
        fate.kind = ExchangeFate::Kind::Unread;
        if (!positiveWhole(request.get_param_value("reads"), value))
            bad = "reads";
        else
            fate.reads = static_cast<int>(value);
    } else {
        bad = "next";
    }
    const std::string side = request.get_param_value("side");
    const std::string times = request.get_param_value("times");
    if (bad.empty() && !side.empty() && side != "B" && side != "S") bad = "side";
    // `value` can be used again because the branches above have already copied their number into
    // the fate.
    if (bad.empty() && !times.empty() && !positiveWhole(times, value)) bad = "times";
    if (!bad.empty()) return std::nullopt;
    fate.side = side;
    fate.tradingSymbol = request.get_param_value("tsym");
    fate.ordersLeft = times.empty() ? 1 : static_cast<int>(value);
    return fate;
}

std::optional<long long> MomentOfQuery(const httplib::Request& request, long long now) {
    const std::string at = request.get_param_value("at");
    if (at.empty()) return now;
    // A full date and time is tried first; otherwise the date of `now` is put in front, so
    // "10:15:00" on 7 March 2024 is read as "2024-03-07 10:15:00".
    if (const std::optional<CivilTime> whole = SimClock::parse(at)) return civilSeconds(*whole);
    const CivilTime today = civilTimeAt(now);
    char day[16];
    std::snprintf(day, sizeof day, "%04d-%02d-%02d ", today.year, today.month, today.day);
    if (const std::optional<CivilTime> time = SimClock::parse(day + at)) return civilSeconds(*time);
    return std::nullopt;
}

}  // namespace marketsim
