/*
 * Carries a chart's history download forward by one stage per call: queue the request, poll for
 * the answer, or apply it. The stage is kept in the window's ChartBackfillState between calls,
 * while finished and failed attempts are counted in the BackfillBook by symbol and history
 * interval. One-minute answers go into the quote store, longer ones into the book. Failures inside
 * a stage are thrown and end in LoadBackFill as a log line and false.
 */
#include "chart/window/ChartBackfill.h"

#include "base/Main.h"
#include "chart/window/BarArray.h"
#include "chart/window/ChartTimer.h"
#include "chart/window/ChartWindow.h"
#include "marketdata/MdlServerClock.h"
#include "marketdata/QuoteStore.h"
#include "marketdata/TickHistory.h"
#include "platform/BasicError.h"

#include <exception>

namespace zentor {

// The vector grows on demand to SymbolCount + 1 elements, so that n indexes it directly: with 500
// symbols it holds 501. Growing may move the elements, so a returned reference should not be kept
// across a later call.
BackfillProgress& BackfillBook::of(const QuoteStore& store, std::int32_t n) {
    if (!store.IsSymbol(n)) throw BasicError::subscriptOutOfRange();
    const auto size = static_cast<std::size_t>(store.SymbolCount()) + 1;
    if (progress_.size() < size) progress_.resize(size);
    return progress_[static_cast<std::size_t>(n)];
}

// Charts of 5 and 15 minutes share the one-minute progress; one of 1440 has its own entry, created
// with default values at the first lookup.
BackfillProgress& BackfillBook::of(const QuoteStore& store, std::int32_t n, std::int32_t chartInterval) {
    if (!IsLongInterval(chartInterval)) return of(store, n);
    if (!store.IsSymbol(n)) throw BasicError::subscriptOutOfRange();
    return longer_[{n, chartInterval}].progress;
}

// An entry that so far holds progress only also gives a non-null pointer, with Bars still empty,
// so callers check the size too, as LoadData does.
const LongHistory* BackfillBook::longHistory(std::int32_t n, std::int32_t chartInterval) const {
    const auto found = longer_.find({n, chartInterval});
    return found == longer_.end() ? nullptr : &found->second.history;
}

LongHistory& BackfillBook::storeLongHistory(const QuoteStore& store, std::int32_t n, std::int32_t chartInterval) {
    if (!store.IsSymbol(n) || !IsLongInterval(chartInterval)) throw BasicError::subscriptOutOfRange();
    return longer_[{n, chartInterval}].history;
}

namespace {

// A failure that ends the call with its text in the event log.
struct BackfillFailure {
    QString text;
};

// Once a request is queued, scripId is no longer read: polling and applying go by the scrip,
// symbol and interval recorded with the request, even if the chart has moved on meanwhile.
bool step(ChartLiveWindow& chart, std::int32_t scripId) {
    ChartWindow& window = chart.window();
    ChartBackfillState& b = chart.backfill;
    ChartLiveServices& live = chart.services();
    QuoteStore& store = window.services().quotes;

    if (!b.BackfillRequested) {
        const SymbolRecord& symbol = SymbolOf(store, scripId);
        const QString base = live.serverBaseUrl ? live.serverBaseUrl() : QString();
        // A daily, weekly or monthly chart asks at its own interval, any other at one minute.
        const std::int32_t interval = HistoryIntervalOf(window.NextBuildInterval());
        b.BackfillUrl = MdlStockQuote::BuildTickDataUrl(base, symbol.MySymbol, symbol.Exchange,
                                                        window.services().period.ChartPeriod, interval);
        b.BackfillSymbol = symbol.TradingSymbol;
        b.BackfillScripId = scripId;
        b.BackfillInterval = interval;
        b.BackfillReceived = false;
        b.BackfillApplied = false;
        b.BackfillCut = 0;
        // The feed's trades from here on are kept until the answer is joined: the server cuts its
        // candle of the minute in progress no earlier than now.
        if (!IsLongInterval(interval)) store.BeginHistoryWatch(scripId);
        // When the queue does not take the request the flag stays false, and the next call builds
        // and offers it again.
        b.BackfillRequested = live.reqToDownload && live.reqToDownload(b.BackfillUrl, symbol.TradingSymbol);
        if (live.backfill.of(store, scripId, interval).BackfillStep == 0)
            window.logEvent(QLatin1String(kBackfillRequestText) + symbol.TradingSymbol.toUpper());
        return false;
    }

    if (!b.BackfillReceived) {
        // The answer's date is read before it is collected: collecting takes it from the queue.
        b.BackfillCut = live.answerDate ? MdlStockQuote::CutOfAnswerDate(live.answerDate(b.BackfillUrl)) : 0;
        b.BackfillReply = live.getFromDownload ? live.getFromDownload(b.BackfillUrl, b.BackfillSymbol)
                                               : QStringLiteral("-1");
        // "-1" has two characters, so it fails the length test and reaches the failure branch
        // below. "00", an empty reply or any other short one changes no stage and is polled again
        // on the next call.
        if (b.BackfillReply != QLatin1String("00") && b.BackfillReply.size() > 2) {
            b.BackfillReceived = true;
        } else if (b.BackfillReply == QLatin1String("-1")) {
            b.BackfillRequested = false;
            store.EndHistoryWatch(b.BackfillScripId);
            live.backfill.of(store, b.BackfillScripId, b.BackfillInterval).BackfillStep += 1;
            window.requests.ReqChartRefresh = false;
            throw BackfillFailure{QLatin1String(kBackfillDownloadFailedText) + b.BackfillSymbol};
        } else {
            return false;
        }
    }

    const ChartWindowServices& services = window.services();
    if (IsLongInterval(b.BackfillInterval)) {
        // Kept apart from the candle list, which holds one-minute bars only. A short or broken
        // answer leaves the history there was.
        BarList parsed;
        b.BackfillApplied = MdlStockQuote::ReadTickHistory(parsed, services.errorLogs, services.clock,
                                                           b.BackfillReply);
        if (b.BackfillApplied) {
            LongHistory& history = live.backfill.storeLongHistory(store, b.BackfillScripId, b.BackfillInterval);
            history.Bars = std::move(parsed.Bars);
            // LoadData cuts this to the minute: with 10:15:23, candles of the newest period before
            // 10:15:00 count as already in the history, and those from 10:15:00 on extend its last
            // bar.
            history.TakenAt = Main::DateToStamp(services.serverClock.ServerClock());
        }
    } else {
        b.BackfillApplied = MdlStockQuote::UpdateTickToinMemery(store, services.errorLogs, services.clock,
                                                                b.BackfillScripId, b.BackfillReply, b.BackfillCut);
    }
    BackfillProgress& progress = live.backfill.of(store, b.BackfillScripId, b.BackfillInterval);
    if (!b.BackfillApplied) {
        // The answer is kept: a refresh that re-arms the scrip applies it again without a download.
        progress.BackfillStep += 1;
        window.requests.ReqChartRefresh = false;
        throw BackfillFailure{QLatin1String(kBackfillUpdateFailedText) + b.BackfillSymbol +
                              QStringLiteral(" (Database error)")};
    }
    // With both flags cleared the next call starts a new request, and the zeroed count forgets
    // earlier failures.
    b.BackfillReceived = false;
    b.BackfillRequested = false;
    progress.BackfillDone = true;
    progress.BackfillStep = 0;
    window.logEvent(QLatin1String(kBackfillDoneText) + b.BackfillSymbol.toUpper());
    return true;
}

}  // namespace

// Only a BackfillFailure has raised the failure count; the other exceptions are just logged, and
// the next call goes on from the stage the flags show.
bool LoadBackFill(ChartLiveWindow& chart, std::int32_t scripId) {
    try {
        return step(chart, scripId);
    } catch (const BackfillFailure& failure) {
        chart.window().logEvent(failure.text);
    } catch (const BasicError& e) {
        chart.window().logEvent(e.description());
    } catch (const std::exception& e) {
        chart.window().logEvent(QString::fromLocal8Bit(e.what()));
    }
    return false;
}

}  // namespace zentor
