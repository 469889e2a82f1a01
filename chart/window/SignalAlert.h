#pragma once

// The signal alert of a chart window (RaiseSignalAlert): a strategy's signal told to the trader in
// three places at once, the signal log (action watch), the event log and a desktop popup, each
// signal of a bar only once.

#include <QString>
#include <cstdint>
#include <optional>

namespace zentor {

class ChartLiveWindow;
class ChartWindow;
struct RobotSettings;

// What the alert sets on the program's popup object before it shows it; the popup's AutoHide is
// its own.
struct SignalPopup {
    std::uint32_t BackColor = 0;
    std::uint32_t TextColor = 0;
    std::int32_t HideIntravel = 5000;
    std::int32_t Transparency = 250;
    QString MessageTitle;
    QString Message;
    bool UserTheams = true;
};

// The system colour of disabled text.
inline constexpr std::uint32_t kGreyTextColour = 0x80000011u;

// The texts and colours of one alert kind.
struct SignalAlertTexts {
    QString popupMessage;
    QString logMessage;
    std::uint32_t colour = 0;      // event-log line and popup background
    std::uint32_t textColour = 0;  // popup text
};

// The alert of a kind (compared in upper case) for the scrip `comp`, the time text and the price
// text, with the caller's text; nothing for a kind that sends no alert. The BUY, SELL, TARGET and
// STOPLOSS colours come from the alert colours of the trading settings (0 without them).
std::optional<SignalAlertTexts> SignalAlertFor(const QString& kind, const QString& comp,
                                               const QString& timeText, const QString& priceText,
                                               const QString& text, const RobotSettings* colours);

// The event log's line of an alert: among the lines of every chart and of the orders it names the
// chart's scrip and strategy before the alert's text ("NIFTY26DECFUT (Dynamic): BUY @ ...").
QString SignalEventLine(const ChartWindow& window, const QString& alertText);

// Sends the alert of `kind` for the chart unless the chart's current signal on the current signal
// record was already sent (force sends it again). A kind without an alert sends nothing and leaves
// the remembered signal as it was.
void RaiseSignalAlert(ChartLiveWindow& chart, QString& kind, const QString& text, bool force);

}  // namespace zentor
