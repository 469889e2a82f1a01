#pragma once

// The broker API rate limiter: keeps the broker traffic inside the per-second and per-minute order
// limits, the five-minute and daily request limits, the daily order limit and the order-to-trade
// ratio. It holds counters and one block, never calls a broker, never sleeps and never queues: a
// refused request is simply not sent and the caller tries again on a later tick.
//
// Windows and blocks are measured on the monotonic clock, so that a wall clock that is set or that
// jumps cannot stretch or cut a window; the wall clock gives only the calendar day of the daily
// reset and the times shown in the refusal texts.

#include "platform/Clock.h"

#include <QDate>
#include <QString>
#include <chrono>
#include <cstdint>
#include <optional>

namespace zentor {

struct RobotSettings;

// The limits in force. The per-second and per-minute limits and the six switches come from the
// trading settings; the other limits are fixed.
struct ApiLimitConfig {
    std::int32_t PerSecondLimit = 10;
    std::int32_t PerMinuteLimit = 60;
    bool PerSecondOn = true;
    bool PerMinuteOn = true;
    bool DailyOrderOn = false;
    bool FiveMinuteOn = false;
    bool DailyApiOn = false;
    bool OrderTradeRatioOn = false;

    static constexpr std::int32_t DailyOrderLimit = 2000;
    static constexpr std::int32_t FiveMinuteApiLimit = 3000;
    static constexpr std::int32_t DailyApiLimit = 86400;
    static constexpr std::int32_t OrderTradeRatioLimit = 50;

    // The trading settings' limits; 10 and 60 until the limits are first saved.
    static ApiLimitConfig FromSettings(const RobotSettings& settings);
};

// One slot of counters (the table has exactly slot 1). A window start or block of nullopt means
// none opened / no block.
struct ApiLimitCounters {
    using Ms = std::chrono::milliseconds;
    std::int32_t SecondCount = 0;
    std::optional<Ms> SecondStart;
    QDateTime SecondStartWall;  // shown in the look-ahead's per-second refusal
    std::int32_t MinuteCount = 0;
    std::optional<Ms> MinuteStart;
    QDateTime MinuteStartWall;  // shown as the end of a minute block
    std::int32_t FiveMinuteCount = 0;
    std::optional<Ms> FiveMinuteStart;
    std::int32_t FiveMinuteStartSecond = 0;  // the wall clock's second of the minute at the start
    std::int32_t DailyApiCount = 0;
    std::int32_t DailyOrderCount = 0;
    std::int32_t TradeCount = 0;
    std::optional<Ms> BlockUntil;
    QDateTime BlockUntilWall;  // the wall time the block ends, for the refusal texts
    QDate LastResetDate;
};

class ApiBridgeOrderControl {
public:
    // The config is read on every call, so a settings change applies at once.
    ApiBridgeOrderControl(const Clock& clock, const ApiLimitConfig& config);

    // The gate in front of every broker call: "SUCCESS", a refusal text, or the empty text while a
    // block holds. "ORDER", "CANCEL" and "MODIFY" (exact case) count as orders.
    QString ApiRequestAllowed(std::int32_t slot, const QString& kind);
    QString CheckApiLimits(std::int32_t slot, bool isOrder);
    bool CheckFiveMinuteApiLimit(std::int32_t slot);

    // Read-only looks at the order windows; they count nothing.
    QString GetOrderRateStatus(std::int32_t slot);
    QString GetApiLimitStatus(std::int32_t slot);

    void RecordApiTrade(std::int32_t slot);
    void CountApiTrade(std::int32_t slot);
    bool GetOrderTradeRatioOk(std::int32_t slot) const;
    void ResetDailyApiCounters();

    const ApiLimitCounters& Counters(std::int32_t slot) const;

private:
    QString ProcessOrder();
    ApiLimitCounters& slotAt(std::int32_t slot);
    bool blocked() const;
    void blockToMinuteEnd();
    void setBlock(std::chrono::milliseconds length, const QDateTime& wallEnd);
    bool elapsed(const std::optional<std::chrono::milliseconds>& start,
                 std::chrono::milliseconds length) const;

    const Clock& clock_;
    const ApiLimitConfig& config_;
    ApiLimitCounters counters_;
};

}  // namespace zentor
