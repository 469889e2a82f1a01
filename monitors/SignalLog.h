#pragma once

// The signal log (the action watch): the rows the charts' signal alerts, the market watch's
// one-minute alert and the intraday scanner add, newest first; their filing under the tabs by the
// first character of the alert text, their colour and picture.
//
// The grid shows the newest kScreenRows rows; older rows leave the log. The saved report is the
// grid's (the grid reports of the main window).

#include <QString>
#include <QStringList>
#include <cstdint>
#include <deque>
#include <vector>

class QTime;

namespace zentor {

class QuoteStore;

enum class SignalPicture { High, Low, Alert };

struct SignalLook {
    std::uint32_t Colour = 0;  // &HBBGGRR of columns 0-4
    SignalPicture Picture = SignalPicture::Alert;
};

// The look of a row from its alert text: exactly "New High" or a first character "B" is green
// with the up arrowhead; else exactly "New Low" or a first character "S" red with the down
// arrowhead; anything else black with the bell. Case-sensitive.
SignalLook SignalLookOf(const QString& text);

// The filter letter of a tab key ("All" → "ALL", "Buy" → "B", "Sell" → "S", "Volatile" → "V",
// "ScanAlerts" → "A"); empty for any other key.
QString SignalFilterLetter(const QString& tabKey);
// Whether a row with this alert text shows under a filter letter ("ALL" shows every row).
bool SignalRowVisible(const QString& letter, const QString& text);

// One row: the six column texts of the grid.
struct SignalRow {
    QString Time;        // time of day of the server clock
    QString ScripName;   // TradingSymbol
    QString Price;       // "########0.00"
    QString ChangePct;   // ChangePct followed by "%"
    QString Comments;    // the alert text
    QString ScripCode;   // the symbol number
    QStringList cells() const { return {Time, ScripName, Price, ChangePct, Comments, ScripCode}; }
};

// The header texts of the six columns and their widths in twips.
inline constexpr const char* kSignalHeaders[6] = {"Time", "Scrip Name", "Price", "Change(%)", "Comments",
                                                  "ScripCode"};
inline constexpr int kSignalWidths[6] = {1500, 3000, 1500, 1500, 4000, 0};

// The row LogEvent adds for a symbol number: a number outside the store leaves the scrip's
// columns empty (the row is still added, as the failing steps of the design leave their cells).
SignalRow MakeSignalRow(const QuoteStore& quotes, std::int32_t symbolNumber, const QString& text,
                        const QTime& serverTime);

class SignalLog {
public:
    static constexpr int kScreenRows = 5000;

    // Adds a row on top. True when the oldest screen row left the screen to make room.
    bool Add(SignalRow row);

    // The rows on screen, newest first (at most kScreenRows).
    const std::deque<SignalRow>& Screen() const { return screen_; }
    // Every row added, oldest first: what the report holds.
    const std::vector<SignalRow>& All() const { return all_; }

private:
    std::deque<SignalRow> screen_;
    std::vector<SignalRow> all_;
};

}  // namespace zentor
