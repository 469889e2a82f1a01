#include "marketdata/TickHistory.h"

#include "base/ClsErrorLogs.h"
#include "base/EventLog.h"
#include "marketdata/QuoteStore.h"
#include "platform/Basic.h"
#include "platform/BasicError.h"
#include "platform/Clock.h"
#include "platform/EventPump.h"

#include <QDateTime>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <optional>
#include <array>
#include <utility>
#include <vector>

namespace zentor::MdlStockQuote {

namespace {

constexpr std::array<std::pair<std::int32_t, const char*>, 13> kPeriodCodes{{
    {1, "1d"},
    {7, "7d"},
    {14, "15d"},
    {21, "21d"},
    {30, "1M"},
    {60, "2M"},
    {90, "3M"},
    {180, "6M"},
    {365, "1Y"},
    {730, "2Y"},
    {1095, "3Y"},
    {1825, "5Y"},
    {5000, "10Y"},
}};

void logError(ClsErrorLogs& errorLogs, const Clock& clock, const QString& description) noexcept {
    try {
        errorLogs.AppendDetails(dt::formatDateTime(clock.nowOle()),
                                QStringLiteral(" UpdateTickToinMemery...>: ") + description + u')', 0);
    } catch (...) {
        // The error log is where failures go; when it fails too there is nowhere left to report.
    }
}

QString encoded(const QString& value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); }

}  // namespace

QString PeriodCode(std::int32_t chartPeriod) {
    for (const auto& [days, code] : kPeriodCodes)
        if (days == chartPeriod) return QString::fromLatin1(code);
    return QStringLiteral("5d");
}

QString BuildTickDataUrl(const QString& serverBaseUrl, const QString& mySymbol, const QString& exchange,
                         std::int32_t chartPeriod) {
    return BuildTickDataUrl(serverBaseUrl, mySymbol, exchange, chartPeriod, kHistoryIntervalSeconds / 60);
}

QString BuildTickDataUrl(const QString& serverBaseUrl, const QString& mySymbol, const QString& exchange,
                         std::int32_t chartPeriod, std::int32_t chartInterval) {
    const qint64 seconds = chartInterval > 0 ? chartInterval * 60LL : 60;
    return serverBaseUrl + QStringLiteral("/api/tickdata.asp?scripname=") + encoded(mySymbol) +
           QStringLiteral("&x=") + encoded(exchange) + QStringLiteral("&i=") + QString::number(seconds) +
           QStringLiteral("&p=") + PeriodCode(chartPeriod);
}

namespace {

double minuteOf(double stamp) { return std::floor(stamp / 100) * 100; }

// The feed's minute in progress as the quote record holds it.
void setForming(QuoteRecord& q, const TickBar& c) {
    q.BarMinuteKey = c.BarTime;
    q.BarOpen = c.Open;
    q.BarHigh = c.High;
    q.BarLow = c.Low;
    q.BarClose = c.Close;
    q.BarVolume = c.Volume;
}

// The history `bars` (its last candle cut at `cut`) joined with the feed's trades after the cut:
// the trades of the cut's minute extend that candle, later ones make their own minutes, and the
// last minute becomes the one the feed is forming.
void joinAtCut(QuoteRecord& q, std::vector<TickBar>& bars, double cut, const std::vector<HeldTrade>& trades) {
    std::optional<TickBar> current;
    if (bars.size() > 1 && bars.back().BarTime == minuteOf(cut)) {
        current = bars.back();
        bars.pop_back();
    }
    for (const HeldTrade& t : trades) {
        if (t.TradeTime <= cut) continue;
        const double minute = minuteOf(t.TradeTime);
        if (current && current->BarTime == minute) {
            current->High = std::max(current->High, t.Price);
            current->Low = std::min(current->Low, t.Price);
            current->Close = t.Price;
            std::int32_t sum = 0;
            if (!__builtin_add_overflow(current->Volume, t.Qty, &sum)) current->Volume = sum;
            continue;
        }
        if (current) bars.push_back(*current);
        current = TickBar{0, minute, t.Price, t.Price, t.Price, t.Price, t.Qty};
    }
    for (std::size_t i = 1; i < bars.size(); ++i) bars[i].Seq = static_cast<std::int32_t>(i);
    if (current) {
        setForming(q, *current);
    } else {
        // Neither the history nor the feed has a trade of the minute in progress after the cut.
        q.BarMinuteKey = q.BarOpen = q.BarHigh = q.BarLow = q.BarClose = 0;
        q.BarVolume = 0;
    }
}

}  // namespace

bool UpdateTickToinMemery(QuoteStore& store, ClsErrorLogs& errorLogs, const Clock& clock, std::int32_t n,
                          QStringView answer, double cut) {
    HistoryWatch* watch = store.FindHistoryWatch(n);
    // A watch that already joined an answer (another chart of the symbol asked too) goes on turning
    // away the late trades of its cut; one still awaited ends with this answer, joined or not.
    const bool awaited = watch != nullptr && watch->Cut == 0;
    const auto endWait = [&] {
        if (awaited) store.EndHistoryWatch(n);
    };
    if (answer.size() < 3) {
        endWait();
        return false;
    }
    BarList* list = store.BarsAt(n);
    QuoteRecord* q = store.QuoteAt(n);
    if (!list || !q) {
        logError(errorLogs, clock, BasicError::subscriptOutOfRange().description());
        return false;
    }
    BarList parsed;
    if (!ReadTickHistory(parsed, errorLogs, clock, answer)) {
        endWait();
        return false;
    }
    // The answer is joined at its cut when the feed's trades since before the cut are all known:
    // no trade the feed applied before the watch began lies after the cut, and the watch kept every
    // one since. The server's candles hold the whole history up to the cut, the minute in progress
    // among them, and the feed adds what came after; the feed's own minutes up to the cut (begun
    // when it connected, missing what traded before) give way.
    if (awaited && cut > 0 && !watch->Overflowed && cut >= watch->From) {
        list->Bars = std::move(parsed.Bars);
        joinAtCut(*q, list->Bars, cut, watch->Trades);
        watch->Trades.clear();
        watch->Trades.shrink_to_fit();
        watch->Cut = cut;
        return true;
    }
    endWait();
    list->Bars = std::move(parsed.Bars);
    // Otherwise the minute the feed is forming is the feed's (whole, where an earlier answer was
    // joined): the server cut its candle of that minute when it answered, and the feed stores its
    // own at the minute's close, so with both a chart would count that minute's ticks twice. The
    // history's candles from that minute on give way to the feed's.
    if (q->BarClose != 0 && q->BarMinuteKey > 0) {
        while (list->Bars.size() > 1 && list->Bars.back().BarTime >= q->BarMinuteKey) list->Bars.pop_back();
    }
    return true;
}

double CutOfAnswerDate(const QString& httpDate) {
    // HTTP writes its dates "Sun, 06 Nov 1994 08:49:37 GMT"; Qt reads the zone as a number only.
    QString text = httpDate.trimmed();
    if (text.endsWith(QLatin1String(" GMT")) || text.endsWith(QLatin1String(" UTC")))
        text = text.chopped(4) + QLatin1String(" +0000");
    const QDateTime gmt = QDateTime::fromString(text, Qt::RFC2822Date);
    if (!gmt.isValid()) return 0;
    const QDateTime india = gmt.toUTC().addSecs(kIndiaAheadOfGmtSeconds);
    const QDate d = india.date();
    const QTime t = india.time();
    return static_cast<double>(d.year()) * 1e10 + d.month() * 1e8 + d.day() * 1e6 + t.hour() * 1e4 +
           t.minute() * 100 + t.second();
}

bool ReadTickHistory(BarList& target, ClsErrorLogs& errorLogs, const Clock& clock, QStringView answer) {
    if (answer.size() < 3) return false;
    BarList* list = &target;
    std::vector<TickBar> bars(1);  // element 0 stays empty
    std::array<QStringView, 6> fields;
    qsizetype from = 0;
    // Only parts followed by "|" are records: the text after the last one is never read.
    for (qsizetype bar = answer.indexOf(u'|'); bar >= 0; from = bar + 1, bar = answer.indexOf(u'|', from)) {
        const QStringView record = answer.sliced(from, bar - from);
        std::size_t count = 0;
        qsizetype start = 0;
        for (qsizetype i = 0; i <= record.size() && count <= fields.size(); ++i) {
            if (i < record.size() && record[i] != u',') continue;
            if (count < fields.size()) fields[count] = record.sliced(start, i - start);
            ++count;
            start = i + 1;
        }
        if (count != fields.size()) continue;

        TickBar& b = bars.emplace_back();
        b.Seq = static_cast<std::int32_t>(bars.size() - 1);
        // A field that cannot be held (1e400, a volume beyond 32 bits) leaves its value 0 and writes
        // one error line; the record's other fields are still read.
        const auto read = [&](auto& target, QStringView field, auto convert) {
            try {
                target = convert(basic::checkedLeadingNumber(field));
            } catch (const BasicError& e) {
                logError(errorLogs, clock, e.description());
            }
        };
        const auto asIs = [](double v) { return v; };
        read(b.BarTime, fields[0].trimmed(), asIs);
        read(b.Open, fields[1].trimmed(), asIs);
        read(b.High, fields[2].trimmed(), asIs);
        read(b.Low, fields[3].trimmed(), asIs);
        read(b.Close, fields[4].trimmed(), asIs);
        read(b.Volume, fields[5], [](double v) { return basic::toInt32(v); });
    }
    if (bars.size() <= 2) return false;  // one record or none: the list is kept
    list->Bars = std::move(bars);
    return true;
}

void GetBackFill(const DataBackfillContext& c) {
    c.setMenuEnabled(false);
    if (c.confirm()) {
        for (std::int32_t n = 1; n <= c.store.SymbolCount(); ++n) {
            const SymbolRecord* symbol = c.store.SymbolAt(n);
            if (!symbol || !symbol->SegmentEnabled) continue;
            c.pump.pump(10);
            // The wait runs events: a symbol master load may have re-created the store meanwhile.
            symbol = c.store.SymbolAt(n);
            if (!symbol) break;
            const QString tradingSymbol = symbol->TradingSymbol;
            const QString url = BuildTickDataUrl(c.serverBaseUrl(), symbol->MySymbol, symbol->Exchange,
                                                 c.chartPeriod(), c.historyInterval ? c.historyInterval() : 1);
            const QString text = QStringLiteral("Request to backfill - ") + tradingSymbol + u'.';
            c.setStatusText(text);
            c.eventLog.LogEvent(text, 0);
            c.reqToDownload(url, tradingSymbol);
            c.pump.pump(0);
        }
    }
    c.setMenuEnabled(true);
}

}  // namespace zentor::MdlStockQuote
