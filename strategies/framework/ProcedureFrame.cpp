/*
 * Carries out the steps a strategy procedure shares on one chart: clearing the signal, drawing
 * marks, keeping the signal, and catching failures. A caller runs begin() before its bar loop and
 * finish() after it, normally inside trapped(). The signal members are a reference to the chart's
 * own state, so what setSignal() writes is what OrderManager later reads. Both trapped() and
 * goOn() pass through runLogged(), whose log memory lives in the chart's state and so outlasts a
 * single frame.
 */
#include "strategies/framework/ProcedureFrame.h"

#include "platform/Basic.h"
#include "platform/BasicError.h"
#include "platform/Clock.h"
#include "strategies/framework/PriceRounding.h"
#include "strategies/framework/TradeSupport.h"

#include <chrono>
#include <map>
#include <utility>

namespace zentor {

namespace {

// The frame's own memory of a chart window: the minute each procedure's error was last logged.
struct ProcedureFrameMemory final : StrategyMemory {
    // Keyed by log prefix and error number; the value is the monotonic minute of the last logged
    // line.
    std::map<std::pair<QString, int>, std::int64_t> loggedMinutes;
};
// Slot of that memory among the strategies' own states (strategy ids are positive).
constexpr std::int32_t kProcedureFrameSlot = -101;

// Indexed by the MarkerPicture value, so the order must follow that enum: ExitBuy is 4 and takes
// the fifth path. A new picture also needs a larger pictures_ array.
const char* const kPictureFiles[] = {
    "\\Image\\StBuy.bmp",     "\\Image\\BtBuy.bmp",      "\\Image\\StSell.bmp",
    "\\Image\\BtSell.bmp",    "\\Image\\ExitBuy.bmp",    "\\Image\\ExitSell.bmp",
    "\\Image\\ExitBuySL.bmp", "\\Image\\ExitSellSL.bmp", "\\Image\\ExitBuyTGT.bmp",
    "\\Image\\ExitSellTGT.bmp",
};

}  // namespace

QString ProcedureLogPrefix(const QString& label) {
    return QStringLiteral("Chart>>") + label + QStringLiteral("... : ");
}

ProcedureFrame::ProcedureFrame(StrategyChart& chart, bool lastRecord, bool signalSource, const QString& logLabel)
    : c(chart),
      signal(chart.signal()),
      lastRecordOnly(lastRecord),
      asSignalSource(signalSource),
      open(chart.seriesRef(".open")),
      high(chart.seriesRef(".high")),
      low(chart.seriesRef(".low")),
      close(chart.seriesRef(".close")),
      logPrefix_(ProcedureLogPrefix(logLabel)) {}

bool ProcedureFrame::begin() {
    SetTradeSupportStatus(c);
    // A newest-bar run keeps the signal left by the run before it; clearing it here would lose a
    // signal the loop does not visit again.
    if (lastRecordOnly) return false;
    signal.StockTrend.clear();
    signal.CurrentSignal.clear();
    signal.CurrentSignalRecord = 0;
    return true;
}

QString ProcedureFrame::dateText(int r, MarkDate from) const {
    return ChartOperations::FromJulianDate(c.chart.GetJDate(from == MarkDate::Open ? open : close, r));
}

const QString& ProcedureFrame::picture(MarkerPicture which) {
    const auto i = static_cast<std::size_t>(which);
    QString& path = pictures_[i];
    // An empty slot means the path was not built yet; later marks of this frame reuse it.
    if (path.isEmpty()) path = c.programFile(QLatin1String(kPictureFiles[i]));
    return path;
}

QString ProcedureFrame::markText(const QString& verb, double price, int r, MarkDate from, bool withDate) const {
    // A price on an exact half cent goes to the even cent: 100.125 shows as 100.12, 100.375 as
    // 100.38.
    QString text = verb + c.scrip().COMP + QStringLiteral(" @ ") + basic::numberToText(price::roundHalfEven2(price));
    if (withDate) text += QStringLiteral("\r\nDate: ") + dateText(r, from);
    return text;
}

void ProcedureFrame::markFixed(const QString& key, double price, int r, MarkerPicture which, const QString& text) {
    c.chart.RemoveObject(FrameObjects::kPictureMarker, key);
    c.chart.AddSymbolObject(0, price, r, picture(which), key, text);
    c.chart.ObjectSelectable(FrameObjects::kPictureMarker, key, false);
}

QString ProcedureFrame::markNumbered(const QString& prefix, double price, int r, MarkerPicture which,
                                     const QString& text) {
    // The chart's count of marks plus one, as the marks are numbered; a mark removed earlier could
    // leave that number taken, and the next free one is used then.
    std::int32_t number = c.chart.GetObjectCount(FrameObjects::kPictureMarker) + 1;
    // The count spans picture marks of every prefix. With marks 1, 3 and 4 left it gives 4, which
    // is taken if the prefix matches, so 5 is used.
    QString key = prefix + QString::number(number);
    while (c.chart.HasObject(FrameObjects::kPictureMarker, key)) key = prefix + QString::number(++number);
    c.chart.AddSymbolObject(0, price, r, picture(which), key, text);
    c.chart.ObjectSelectable(FrameObjects::kPictureMarker, key, false);
    return key;
}

void ProcedureFrame::setSignal(const QString& kind, int r) {
    signal.StockTrend = kind;
    signal.CurrentSignal = kind;
    // OrderManager takes a signal as new only if this record equals the chart's record count; an
    // older record leads to the exit checks instead.
    signal.CurrentSignalRecord = r;
}

void ProcedureFrame::tradeSupport(int r, const std::function<void()>& afterSignalList) {
    RunTradeSupport(c, r, lastRecordOnly, afterSignalList);
}

void ProcedureFrame::finish(const ClosingOptions& options) { RunClosingSteps(c, asSignalSource, options); }

// Callers may write to the result without testing hasEntry(); what lands in the scratch entry is
// lost with the frame.
TradeManagerEntry& ProcedureFrame::entry() {
    // The scratch entry starts blank with every run.
    if (!hasEntry()) return scratch_;
    return c.entry(c.scrip().TradeManagerID);
}

void LogStrategyFailure(StrategyChart& c, const QString& logPrefix, const QString& description, int number) {
    ProcedureFrameMemory& memory = c.state.Own<ProcedureFrameMemory>(kProcedureFrameSlot);
    // Whole minutes of a monotonic clock, not a sliding window: failures at seconds 59 and 61 fall
    // in minutes 0 and 1 and are both logged.
    const std::int64_t minute =
        std::chrono::duration_cast<std::chrono::minutes>(c.window.services().clock.monotonic()).count();
    // The description is not part of the key, so a different text with the same number in that
    // minute is dropped.
    const auto key = std::make_pair(logPrefix, number);
    const auto found = memory.loggedMinutes.find(key);
    if (found != memory.loggedMinutes.end() && found->second == minute) return;
    memory.loggedMinutes[key] = minute;
    c.logError(logPrefix, description, number);
}

namespace {

// Runs `step`; a failure is logged and false returned.
bool runLogged(StrategyChart& c, const QString& logPrefix, const std::function<void()>& step) {
    try {
        step();
        return true;
    } catch (const BasicError& e) {
        LogStrategyFailure(c, logPrefix, e.description(), e.number());
    } catch (const std::exception& e) {
        // Every such exception shares number 5, so two different ones under one prefix within a
        // minute give one line.
        LogStrategyFailure(c, logPrefix, QString::fromLocal8Bit(e.what()), 5);
    }
    return false;
}

}  // namespace

void TrapStrategyRun(StrategyChart& c, const QString& logPrefix, const std::function<void()>& body) {
    if (runLogged(c, logPrefix, body)) return;
    // The chart shows what the run got to; the trader's layout template stays whatever failed.
    try {
        c.chart.Update();
    } catch (...) {
    }
}

void ProcedureFrame::trapped(const std::function<void()>& body) { TrapStrategyRun(c, logPrefix_, body); }

void ProcedureFrame::goOn(const std::function<void()>& step) { runLogged(c, logPrefix_, step); }

}  // namespace zentor
