#include "marketwatch/OneMinuteAlert.h"

#include "marketdata/QuoteStore.h"
#include "platform/Basic.h"

namespace zentor::OneMinuteAlert {

QString UpText(double changePct) {
    return QStringLiteral("Alerts - Price changes cross UP (+ ") + basic::numberToText(changePct) +
           QStringLiteral(") by very short interval: one-minute");
}

QString DownText(double changePct) {
    return QStringLiteral("Alerts - Price changes cross DOWN (") + basic::numberToText(changePct) +
           QStringLiteral(") by very short interval: one-minute");
}

bool CheckPercentbreakOut(QuoteStore& quotes, ActionWatchLog& actionWatch, std::int32_t symbolNumber) {
    QuoteRecord* quote = quotes.QuoteAt(symbolNumber);
    if (!quote) return false;
    // This minute bar has had its alert, or the bar is older than the last alert.
    if (!(quote->LastAlertMinuteKey < quote->BarMinuteKey)) return false;
    const double change = quote->BarChangePct();
    QString text;
    if (change >= kThresholdPct)
        text = UpText(change);
    else if (change <= -kThresholdPct)
        text = DownText(change);
    else
        return false;  // the same minute may still alert once its change reaches the threshold
    actionWatch.LogEvent(symbolNumber, text);
    quote->LastAlertMinuteKey = quote->BarMinuteKey;
    return true;
}

}  // namespace zentor::OneMinuteAlert
