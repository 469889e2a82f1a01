#pragma once

// Tick history from the vendor's server: the request address, the answer parser that fills a
// symbol's candle list, and the "&Data Backfill" run that queues a request for every symbol.
//
// A symbol's candle list holds one-minute bars only: the live feed appends its finished minutes to
// it and an intraday chart groups the list into bars of its own interval, so the history that goes
// into it is always asked for at one minute; a 15-minute or daily answer in the list would be drawn
// and extended as if each of its bars were one minute. Daily, weekly and monthly charts ask for
// history at their own interval (years of minutes are more than the server offers) and keep the
// answer in a list of its own (ReadTickHistory), apart from the minutes.
//
// Answer: records "time,open,high,low,close,volume" each followed by "|"; the text after the last
// "|" is never read, records without exactly six fields are passed over. The answer is parsed into
// a new list that replaces the symbol's list only when more than one record was taken, so a short,
// broken or error answer never destroys the candles the symbol holds.

#include <QString>
#include <QStringView>
#include <cstdint>
#include <functional>

namespace zentor {

class ClsErrorLogs;
class Clock;
class EventLog;
class EventPump;
class QuoteStore;
struct BarList;

namespace MdlStockQuote {

// The history length code of the period toolbar's days: 1 "1d", 7 "7d", 14 "15d", 21 "21d",
// 30 "1M", 60 "2M", 90 "3M", 180 "6M", 365 "1Y", 730 "2Y", 1095 "3Y", 1825 "5Y", 5000 "10Y",
// any other "5d".
QString PeriodCode(std::int32_t chartPeriod);

// The seconds of one history bar asked for the candle list: always 60 (see above).
inline constexpr std::int32_t kHistoryIntervalSeconds = 60;

// serverBaseUrl + "/api/tickdata.asp?scripname=" + mySymbol + "&x=" + exchange + "&i=60&p=" +
// PeriodCode(chartPeriod); the symbol and the exchange percent-encoded ("M&M" is "M%26M").
QString BuildTickDataUrl(const QString& serverBaseUrl, const QString& mySymbol, const QString& exchange,
                         std::int32_t chartPeriod);
// The same at a bar interval of `chartInterval` minutes: "&i=" + the interval in seconds (60 when
// the interval is 0 or less; 86400 for a daily chart).
QString BuildTickDataUrl(const QString& serverBaseUrl, const QString& mySymbol, const QString& exchange,
                         std::int32_t chartPeriod, std::int32_t chartInterval);

// Replaces the candle list of symbol n with the bars of the answer (1..c, Seq 1..c, element 0
// empty) when more than c = 1 records were taken, and says so. An answer under 3 characters, one
// with fewer than two good records, or a number outside the store leaves the list as it was and
// gives false. A failing field (a volume beyond 32 bits: that bar's volume is 0) or an unknown
// symbol number writes one error-log line " UpdateTickToinMemery...>: <description>)".
// `cut` is the moment (yyyymmddhhmmss, the exchange's time) the server answered, to the second:
// its last candle holds the trades up to and including that second. When the symbol's history
// watch (QuoteStore::BeginHistoryWatch, begun before the request went) kept every trade the feed
// applied since, the first bar holds the whole minute: the server's candles up to the cut, the
// feed's trades after it, none twice; the minute in progress becomes the feed's forming minute.
// Without a cut (0) or such a watch, the history's candles from the minute the feed is forming on
// are left out: that minute is the feed's. A watch still awaiting an answer ends with this one; one
// that joined an earlier answer goes on (its minute in progress is whole already).
bool UpdateTickToinMemery(QuoteStore& store, ClsErrorLogs& errorLogs, const Clock& clock, std::int32_t n,
                          QStringView answer, double cut = 0);

// The cut of an answer from its HTTP "Date" header (GMT, as HTTP writes it) in the exchanges' time,
// India's, five and a half hours ahead: yyyymmddhhmmss; 0 for an empty or unreadable date.
inline constexpr std::int64_t kIndiaAheadOfGmtSeconds = 5 * 3600 + 30 * 60;
double CutOfAnswerDate(const QString& httpDate);

// The parser of UpdateTickToinMemery on a list of the caller's: replaces `list` with the bars of
// the answer when more than one record was taken, else leaves it and gives false.
bool ReadTickHistory(BarList& list, ClsErrorLogs& errorLogs, const Clock& clock, QStringView answer);

// What "&Data Backfill" needs of the main window and the download manager.
struct DataBackfillContext {
    QuoteStore& store;
    EventLog& eventLog;
    EventPump& pump;
    std::function<QString()> serverBaseUrl;             // ServerBaseUrl
    std::function<std::int32_t()> chartPeriod;          // FrmToolbarPeriod.ChartPeriod
    std::function<bool()> confirm;                      // Yes of the question box
    std::function<void(bool)> setMenuEnabled;           // the "&Data Backfill" item
    std::function<void(const QString&)> setStatusText;  // status bar panel 1
    std::function<bool(const QString& url, const QString& caption)> reqToDownload;  // FrmDownloadManager
    // The minutes of one history bar a chart of the period toolbar's interval asks for (one for an
    // intraday interval); empty: one minute. With the toolbar's period it makes each request the
    // same address as that chart's own, so the chart collects the queued answer.
    std::function<std::int32_t()> historyInterval;
};

// MDIMain.GetBackFill without its windows: disables the menu item, asks, and on Yes queues the
// history (the period toolbar's period, whatever the question names) of every symbol whose segment
// is enabled, in symbol order, 10 ms apart, each announced
// as "Request to backfill - <TradingSymbol>." in the status bar and the event log; the item is
// enabled again at the end. The answers stay queued until a chart of the symbol collects them.
void GetBackFill(const DataBackfillContext& context);

// The question's title and text.
inline constexpr const char* kBackfillQuestionTitle = "Confirmation!";
inline constexpr const char* kBackfillQuestionText = "Are you sure to update one week historical datas?";

}  // namespace MdlStockQuote

}  // namespace zentor
