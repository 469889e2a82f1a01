/*
 * Decides whether an API request or an order may go out, by counting against daily, five-minute,
 * per-minute and per-second limits. ApiRequestAllowed starts a new day if the date has changed;
 * CheckApiLimits then tests the request caps and sends orders on to ProcessOrder. All methods
 * share one set of counters, which is slot 1; another slot number raises a BasicError. Window
 * lengths and blocks are measured on the monotonic clock, so a changed system time does not
 * stretch them, while wall times are kept for the texts and the date. The two status methods count
 * nothing but can start a block.
 */
#include "orders/ApiBridgeOrderControl.h"

#include "platform/Basic.h"
#include "platform/BasicError.h"
#include "settings_store/RobotSettings.h"

namespace zentor {

using namespace std::chrono_literals;

namespace {

// Whole seconds, cut rather than rounded, so a time never shows a second that has not begun.
QString timeOf(const QDateTime& wall) {
    return wall.isValid() ? wall.time().toString(QStringLiteral("HH:mm:ss")) : QStringLiteral("00:00:00");
}

QString orderLimitText(std::int32_t count, const QDateTime& until) {
    return QStringLiteral("ERROR: API order limits exceeded (") + QString::number(count) +
           QStringLiteral("). Requests blocked until ") + timeOf(until);
}

}  // namespace

// With no saved limits, the numbers stay at the config's own defaults and the per-second and
// per-minute checks are on whatever their switches say. The other four switches are taken as they
// are, saved or not.
ApiLimitConfig ApiLimitConfig::FromSettings(const RobotSettings& settings) {
    ApiLimitConfig config;
    if (settings.ApiLimitsSaved) {
        config.PerSecondLimit = settings.ApiLimitPerSecond;
        config.PerMinuteLimit = settings.ApiLimitPerMinute;
    }
    config.PerSecondOn = settings.ApiLimitPerSecondOn || !settings.ApiLimitsSaved;
    config.PerMinuteOn = settings.ApiLimitPerMinuteOn || !settings.ApiLimitsSaved;
    // Each daily cap has its own switch: "API LimiteAct Day" the orders, "API LimiteAct Api Day"
    // the requests.
    config.DailyOrderOn = settings.ApiLimitOrdersPerDayOn;
    config.DailyApiOn = settings.ApiLimitPerDayOn;
    config.FiveMinuteOn = settings.ApiLimitPer5MinutesOn;
    config.OrderTradeRatioOn = settings.ApiLimitOTROn;
    return config;
}

ApiBridgeOrderControl::ApiBridgeOrderControl(const Clock& clock, const ApiLimitConfig& config)
    : clock_(clock), config_(config) {}

ApiLimitCounters& ApiBridgeOrderControl::slotAt(std::int32_t slot) {
    if (slot != 1) throw BasicError::subscriptOutOfRange();
    return counters_;
}

const ApiLimitCounters& ApiBridgeOrderControl::Counters(std::int32_t slot) const {
    if (slot != 1) throw BasicError::subscriptOutOfRange();
    return counters_;
}

// A block ends by itself when its time is reached; BlockUntil may then still hold the old value.
bool ApiBridgeOrderControl::blocked() const {
    return counters_.BlockUntil && clock_.monotonic() < *counters_.BlockUntil;
}

// The monotonic time decides when the block ends, the wall time is what the texts show; both must
// describe the same moment.
void ApiBridgeOrderControl::setBlock(std::chrono::milliseconds length, const QDateTime& wallEnd) {
    counters_.BlockUntil = clock_.monotonic() + length;
    counters_.BlockUntilWall = wallEnd;
}

// A window that was never opened counts as elapsed, so the first order opens it. The end is
// included: a 1 s window is over at exactly 1000 ms.
bool ApiBridgeOrderControl::elapsed(const std::optional<std::chrono::milliseconds>& start,
                                    std::chrono::milliseconds length) const {
    return !start || clock_.monotonic() - *start >= length;
}

// Any change of date resets, and it lifts a running block too: a 24-hour block set at 15:00 ends
// with the first request after midnight. The second, minute and five-minute windows run on across
// the change.
void ApiBridgeOrderControl::ResetDailyApiCounters() {
    const QDate today = clock_.now().date();
    if (today == counters_.LastResetDate) return;
    counters_.DailyOrderCount = 0;
    counters_.DailyApiCount = 0;
    counters_.TradeCount = 0;
    counters_.BlockUntil.reset();
    counters_.BlockUntilWall = QDateTime();
    counters_.LastResetDate = today;
}

QString ApiBridgeOrderControl::ApiRequestAllowed(std::int32_t slot, const QString& kind) {
    // Called for its range check alone, so a wrong slot fails before any counter is touched.
    slotAt(slot);
    ResetDailyApiCounters();
    // Cancels and modifications use up the order limits like new orders. The match is exact, upper
    // case included; any other kind counts as a plain request.
    const bool isOrder =
        kind == QLatin1String("ORDER") || kind == QLatin1String("CANCEL") || kind == QLatin1String("MODIFY");
    return CheckApiLimits(slot, isOrder);
}

QString ApiBridgeOrderControl::CheckApiLimits(std::int32_t slot, bool isOrder) {
    ApiLimitCounters& c = slotAt(slot);
    ResetDailyApiCounters();
    // The empty answer stands for a block still running. Requests made meanwhile are not counted.
    if (blocked()) return {};
    // Tested before counting: with a cap of N, request N still passes and the next one starts the
    // block.
    if (c.DailyApiCount >= ApiLimitConfig::DailyApiLimit && config_.DailyApiOn) {
        setBlock(24h, clock_.now().addDays(1));
        return QStringLiteral(
            "ERROR: The daily API limit has been exceeded. Further requests are not allowed today.");
    }
    // The call must stay on the left of the &&: it also counts the request, and with the switch
    // first the window would stop counting while the check is off.
    if (!CheckFiveMinuteApiLimit(slot) && config_.FiveMinuteOn) {
        setBlock(1min, clock_.now().addSecs(60));
        return QStringLiteral(
            "ERROR: The API 5-minute limit has been exceeded. Requests are temporarily blocked");
    }
    // Counted before the order checks, so an order that ProcessOrder refuses still uses up one
    // request of the day.
    c.DailyApiCount = basic::checkedAdd32(c.DailyApiCount, 1);
    if (!isOrder) return QStringLiteral("SUCCESS");
    const QString answer = ProcessOrder();
    return answer == QLatin1String("ORDER ACCEPTED") ? QStringLiteral("SUCCESS") : answer;
}

bool ApiBridgeOrderControl::CheckFiveMinuteApiLimit(std::int32_t slot) {
    ApiLimitCounters& c = slotAt(slot);
    const auto now = clock_.monotonic();
    // The window ends when the clock's minute has moved on five times since its start, seconds
    // ignored: between four minutes one second and five minutes.
    const bool expired = c.FiveMinuteStart &&
                         (std::chrono::duration_cast<std::chrono::seconds>(now - *c.FiveMinuteStart).count() +
                          c.FiveMinuteStartSecond) /
                                 60 >=
                             5;
    if (!c.FiveMinuteStart || expired) {
        c.FiveMinuteStart = now;
        // The second within the minute is kept for the test above. A window opened at second 50
        // ends after 250 s, as (250 + 50) / 60 = 5; one opened at second 0 needs the full 300 s.
        c.FiveMinuteStartSecond = clock_.now().time().second();
        c.FiveMinuteCount = 0;
    }
    // Requests over the limit are counted as well. With a limit of N, request N is still allowed
    // and N + 1 is not.
    c.FiveMinuteCount = basic::checkedAdd32(c.FiveMinuteCount, 1);
    return c.FiveMinuteCount <= ApiLimitConfig::FiveMinuteApiLimit;
}

// Tests the day, the minute and then the second, and counts an order for the minute and the day
// only once these have passed. An order refused by the per-second limit therefore costs nothing in
// the longer windows. A BasicError becomes a refusal text instead of leaving the method.
QString ApiBridgeOrderControl::ProcessOrder() {
    ApiLimitCounters& c = counters_;
    try {
        if (c.DailyOrderCount >= ApiLimitConfig::DailyOrderLimit && config_.DailyOrderOn)
            return QStringLiteral(
                "ERROR: The daily order limit has been exceeded. No further orders are allowed today");
        if (elapsed(c.MinuteStart, 60s)) {
            c.MinuteCount = 0;
            c.MinuteStart = clock_.monotonic();
            c.MinuteStartWall = clock_.now();
        }
        if (c.MinuteCount >= config_.PerMinuteLimit && config_.PerMinuteOn)
            return orderLimitText(c.MinuteCount, c.BlockUntilWall);
        if (elapsed(c.SecondStart, 1s)) {
            c.SecondCount = 0;
            c.SecondStart = clock_.monotonic();
            c.SecondStartWall = clock_.now();
        }
        // Counted first and compared with >, so with a limit of 10 the tenth order in the second
        // passes and the eleventh is refused.
        c.SecondCount = basic::checkedAdd32(c.SecondCount, 1);
        if (c.SecondCount > config_.PerSecondLimit && config_.PerSecondOn)
            return QStringLiteral(
                       "ERROR: Order rate limit per second has been exceeded. No further orders are allowed "
                       "this "
                       "second - ") +
                   timeOf(clock_.now());
        c.MinuteCount = basic::checkedAdd32(c.MinuteCount, 1);
        c.DailyOrderCount = basic::checkedAdd32(c.DailyOrderCount, 1);
        // The ratio is tested with this order already counted, and an order refused here stays in
        // the counts.
        if (!GetOrderTradeRatioOk(1) && config_.OrderTradeRatioOn)
            return QStringLiteral("ERROR: The OTR limit has been breached. Further requests are not allowed");
        return QStringLiteral("ORDER ACCEPTED");
    } catch (const BasicError& e) {
        return QStringLiteral("ERROR: ProcessOrder Exception - ") + e.description();
    }
}

// Tells whether one more order would pass, without counting it. The comparison is >= because that
// order is not in the count yet: at 10 of 10 the next is refused, the same bound as in
// ProcessOrder.
QString ApiBridgeOrderControl::GetOrderRateStatus(std::int32_t slot) {
    ApiLimitCounters& c = slotAt(slot);
    if (blocked()) return {};
    // Only the count is cleared; the next order that reaches the per-second check in ProcessOrder
    // opens the new window.
    if (elapsed(c.SecondStart, 1s)) c.SecondCount = 0;
    if (c.SecondCount >= config_.PerSecondLimit && config_.PerSecondOn) {
        const QString start = c.SecondStartWall.isValid()
                                  ? c.SecondStartWall.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"))
                                  : QStringLiteral("00:00:00");
        return QStringLiteral("ERROR: API order limits exceeded (") + QString::number(c.SecondCount) +
               QStringLiteral("). Requests are not allowed during this second - ") + start;
    }
    if (elapsed(c.MinuteStart, 60s)) c.MinuteCount = 0;
    if (c.MinuteCount >= config_.PerMinuteLimit && config_.PerMinuteOn) {
        // Has to come before the text, which prints the end time set here.
        blockToMinuteEnd();
        return orderLimitText(c.MinuteCount, c.BlockUntilWall);
    }
    return QStringLiteral("SUCCESS");
}

// The short form of GetOrderRateStatus: three orders in the current second under a limit of 10
// give "3 of 10". A full minute starts the same block as there.
QString ApiBridgeOrderControl::GetApiLimitStatus(std::int32_t slot) {
    ApiLimitCounters& c = slotAt(slot);
    if (blocked()) return QStringLiteral("BLOCKED");
    if (elapsed(c.SecondStart, 1s)) c.SecondCount = 0;
    if (c.SecondCount >= config_.PerSecondLimit && config_.PerSecondOn) return QStringLiteral("WATING");
    const QString text =
        QString::number(c.SecondCount) + QStringLiteral(" of ") + QString::number(config_.PerSecondLimit);
    if (elapsed(c.MinuteStart, 60s)) c.MinuteCount = 0;
    if (c.MinuteCount >= config_.PerMinuteLimit && config_.PerMinuteOn) {
        blockToMinuteEnd();
        return QStringLiteral("WATING");
    }
    return text;
}

void ApiBridgeOrderControl::blockToMinuteEnd() {
    // The block ends with the current minute window; with no window opened yet (a limit of 0) there
    // is no window to wait out, so nothing is blocked and the look-ahead alone refuses.
    ApiLimitCounters& c = counters_;
    if (!c.MinuteStart) return;
    // Counted from the window's start, not from now: a window opened 40 s ago blocks for 20 s
    // more.
    c.BlockUntil = *c.MinuteStart + 60s;
    c.BlockUntilWall = c.MinuteStartWall.addSecs(60);
}

void ApiBridgeOrderControl::RecordApiTrade(std::int32_t slot) { CountApiTrade(slot); }

void ApiBridgeOrderControl::CountApiTrade(std::int32_t slot) {
    ApiLimitCounters& c = slotAt(slot);
    c.TradeCount = basic::checkedAdd32(c.TradeCount, 1);
}

// Integer division cuts the ratio: with a limit of 10, 99 orders on 10 trades give 9 and pass, 100
// give 10 and fail. Before the day's first trade there is no ratio, so the answer is yes and
// nothing is divided by 0.
bool ApiBridgeOrderControl::GetOrderTradeRatioOk(std::int32_t slot) const {
    const ApiLimitCounters& c = Counters(slot);
    if (c.TradeCount == 0) return true;
    return c.DailyOrderCount / c.TradeCount < ApiLimitConfig::OrderTradeRatioLimit;
}

}  // namespace zentor
