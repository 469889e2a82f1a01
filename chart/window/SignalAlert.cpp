/*
 * Tells the trader about a strategy signal. One function maps an alert kind to its two texts and
 * two colours and touches no chart, while another puts the scrip and strategy in front of the
 * event-log text. The raising function gathers the time and the newest price, asks for the texts,
 * and stops if the signal was already sent. Otherwise it passes them to the action watch, the
 * event log and the popup in that order, and finally stores the signal and its record, which is
 * what the next call compares against.
 */
#include "chart/window/SignalAlert.h"

#include "base/EventLog.h"
#include "base/Trapped.h"
#include "chart/window/ChartTimer.h"
#include "chart/window/ChartWindow.h"
#include "marketdata/MdlServerClock.h"
#include "platform/Basic.h"
#include "settings_store/RobotSettings.h"

#include <QStringList>

namespace zentor {

namespace {

// Red sits in the lowest byte, then green, then blue: 33023 is 0x0080FF, which is red 255, green
// 128 and blue 0.
constexpr std::uint32_t kYellow = 65535;
constexpr std::uint32_t kWhite = 16777215;
constexpr std::uint32_t kOrange = 33023;
constexpr std::uint32_t kBrown = 32938;

// The member pointer lets each alert kind name its settings field while the null check stays in
// one place. The cast keeps the bits of the signed setting as they are.
std::uint32_t colourOf(const RobotSettings* settings, std::int32_t RobotSettings::*field) {
    return settings == nullptr ? 0u : static_cast<std::uint32_t>(settings->*field);
}

}  // namespace

// The time goes into the popup message only; the log message leaves it out. Kinds are matched
// whole after the change to upper case, so a kind with a space around it finds no alert.
std::optional<SignalAlertTexts> SignalAlertFor(const QString& kind, const QString& comp,
                                               const QString& timeText, const QString& priceText,
                                               const QString& text, const RobotSettings* colours) {
    const QString k = kind.toUpper();
    const QString at = timeText + QStringLiteral(": ");
    if (k == QLatin1String("DLTNTRL")) {
        return SignalAlertTexts{at + QStringLiteral("Market is currently neutral for ") + comp +
                                    QStringLiteral(", with no strong bullish or bearish momentum detected."),
                                QStringLiteral("Neutral Signal - No trade setup; ") + text, kYellow,
                                kGreyTextColour};
    }
    if (k == QLatin1String("BUY")) {
        return SignalAlertTexts{
            at + QStringLiteral("Bullish breakout detected on ") + comp + QStringLiteral(" at price ") +
                priceText + QStringLiteral(". Consider entering a long position."),
            QStringLiteral("BUY @ ") + priceText + QStringLiteral(" - Bullish momentum confirmed; ") + text,
            colourOf(colours, &RobotSettings::PositiveTextColor), kWhite};
    }
    if (k == QLatin1String("SELL")) {
        return SignalAlertTexts{
            at + QStringLiteral("Bearish breakdown detected on ") + comp + QStringLiteral(" at price ") +
                priceText + QStringLiteral(". Consider entering a short position."),
            QStringLiteral("SELL @ ") + priceText + QStringLiteral(" - Bearish momentum confirmed; ") + text,
            colourOf(colours, &RobotSettings::NegativeTextColor), kWhite};
    }
    // Both volatility kinds share one alert, and the price is not quoted in it.
    if (k == QLatin1String("SHORTVOLATILITY") || k == QLatin1String("LONGVOLATILITY")) {
        return SignalAlertTexts{at + QStringLiteral("High volatility observed in ") + comp +
                                    QStringLiteral(". Price movement is unstable; trade with caution."),
                                QStringLiteral("Volatility Alert - High risk market; ") + text, kYellow,
                                kGreyTextColour};
    }
    if (k == QLatin1String("TARGET")) {
        return SignalAlertTexts{
            at + QStringLiteral("Target achieved for ") + comp + QStringLiteral(" at price ") + priceText +
                QStringLiteral(". Profit booking opportunity."),
            QStringLiteral("TARGET HIT @ ") + priceText + QStringLiteral(" - Book profits; ") + text,
            colourOf(colours, &RobotSettings::TargetLineColor), kGreyTextColour};
    }
    if (k == QLatin1String("STOPLOSS")) {
        return SignalAlertTexts{
            at + QStringLiteral("Stoploss triggered for ") + comp + QStringLiteral(" at price ") + priceText +
                QStringLiteral(". Risk management executed."),
            QStringLiteral("STOPLOSS HIT @ ") + priceText + QStringLiteral(" - Exit to limit loss; ") + text,
            colourOf(colours, &RobotSettings::StopLossLineColor), kWhite};
    }
    if (k == QLatin1String("EXIT")) {
        return SignalAlertTexts{
            at + QStringLiteral("Exit signal generated for ") + comp + QStringLiteral(" at price ") +
                priceText + QStringLiteral(". Position closed."),
            QStringLiteral("EXIT @ ") + priceText + QStringLiteral(" - Trade closed; ") + text, kOrange,
            kWhite};
    }
    // An adjustment has no wording of its own: the caller's text is the whole log message, and the
    // popup adds only the time.
    if (k == QLatin1String("ADJUSTMENT")) return SignalAlertTexts{at + text, text, kBrown, kWhite};
    return std::nullopt;
}

QString SignalEventLine(const ChartWindow& window, const QString& alertText) {
    // Either part may be missing. With only a strategy the line starts "(Dynamic): ", and with
    // neither the alert text stands alone, without a stray colon.
    QStringList source;
    if (!window.scrip.COMP.isEmpty()) source << window.scrip.COMP;
    if (!window.signal.ChartStrategy.isEmpty()) source << QLatin1Char('(') + window.signal.ChartStrategy + QLatin1Char(')');
    return source.isEmpty() ? alertText : source.join(QLatin1Char(' ')) + QStringLiteral(": ") + alertText;
}

void RaiseSignalAlert(ChartLiveWindow& chart, QString& kind, const QString& text, bool force) {
    ChartWindow& window = chart.window();
    const ChartWindowServices& services = window.services();
    ChartLiveServices& live = chart.services();

    // The time, price and alert are declared outside the trapped blocks with harmless starting
    // values. If a block ends before its assignment, the text has an empty time or a price of 0,
    // or there is no alert at all.
    QString timeText;
    RunTrapped([&] { timeText = dt::formatTime(services.serverClock.ServerClock()); });
    double price = 0;
    RunTrapped([&] {
        // The newest close the chart holds: a bar whose close is not in yet must not make the alert
        // quote a price of 0.
        const ZentorChartX& chart = window.StockChart;
        const QString closeName = window.PriceSeriesName(".close");
        // Records count from 1, and the search runs backwards to the first close that is present.
        // If record 3 has no value and record 2 holds 101.456, the alert quotes 101.46. A chart
        // without any close leaves the price at 0.
        for (int record = chart.RecordCount(); record >= 1; --record) {
            const double close = chart.GetValue(closeName, record);
            if (close == ZentorChartX::NoValue) continue;
            price = close < 0 ? 0 : basic::roundHalfEven(close, 2);
            break;
        }
    });
    std::optional<SignalAlertTexts> alert;
    RunTrapped([&] {
        alert = SignalAlertFor(kind, window.scrip.COMP, timeText, basic::numberToText(price), text,
                               live.robotSettings);
    });

    ChartSignalState& signal = window.signal;
    // The comparison uses the chart's current signal and record, not `kind`. After an alert on
    // record 40, the same signal on record 41 is sent, and so is a different signal on record 40.
    // A second kind raised under the same signal and record is held back unless forced.
    const bool repeated = signal.CurrentSignal == signal.LastAlertSignal &&
                          signal.CurrentSignalRecord == signal.LastAlertRecord && !force;
    // Leaving here skips the two assignments at the end, so a call that sent nothing does not
    // count as an alert.
    if (repeated || !alert || alert->popupMessage.isEmpty()) return;

    RunTrapped([&] {
        if (live.actionWatch) {
            live.actionWatch(ScripNumberOfText(window.StockChart.Tag), alert->logMessage);
        }
    });
    RunTrapped([&] { services.eventLog.LogEvent(SignalEventLine(window, alert->logMessage), alert->colour); });
    // The popup's hide interval, transparency and theme switch keep the defaults of SignalPopup;
    // only colours and texts vary by alert.
    RunTrapped([&] {
        if (!live.popup) return;
        SignalPopup popup;
        popup.BackColor = alert->colour;
        popup.TextColor = alert->textColour;
        popup.MessageTitle = window.scrip.COMP;
        popup.Message = alert->popupMessage;
        live.popup(popup);
    });
    // Stored even when no action watch or popup is connected, and after a forced alert too, so a
    // later unforced call for the same signal stays quiet.
    signal.LastAlertRecord = signal.CurrentSignalRecord;
    signal.LastAlertSignal = signal.CurrentSignal;
}

}  // namespace zentor
