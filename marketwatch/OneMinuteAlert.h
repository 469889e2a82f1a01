#pragma once

// The one-minute percent break-out alert (FrmMarketWatch.CheckPercentbreakOut): when a symbol's
// price has moved by half a percent or more within its current one-minute bar, one line goes to the
// action watch, at most once per minute bar per symbol. The quote store keeps the minute of the
// last alert (QuoteRecord::LastAlertMinuteKey); this check is its only writer.

#include <QString>
#include <cstdint>

namespace zentor {

class QuoteStore;

// The action watch of the market monitors (FrmActionWatch.LogEvent): adds a row with the server
// time, the symbol's trading symbol, last price and change percent, and the description. The
// window creates itself on first use.
class ActionWatchLog {
public:
    virtual ~ActionWatchLog() = default;
    virtual void LogEvent(std::int32_t symbolNumber, const QString& description) = 0;
};

namespace OneMinuteAlert {

inline constexpr double kThresholdPct = 0.5;

// The alert texts; the change percent in its shortest decimal form ("0.52", "-0.75").
QString UpText(double changePct);
QString DownText(double changePct);

// Checks one symbol: logs the up or down text and notes the bar's minute when the bar's change is
// at least +0.5 % or at most -0.5 % and the bar's minute has had no alert yet. A symbol number
// outside the store does nothing. True when an alert was raised.
bool CheckPercentbreakOut(QuoteStore& quotes, ActionWatchLog& actionWatch, std::int32_t symbolNumber);

}  // namespace OneMinuteAlert

}  // namespace zentor
