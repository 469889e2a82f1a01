#pragma once

// The frame every procedure of the trend, swing and price-action strategies runs through, written
// once. A run goes:
//
//   empty chart -> trade-support switches -> reset of a full run -> bar loop
//     (prices, signal marks, trade support of each visited record)
//   -> closing steps (DYNAMIC TARGET and TRAILING STOPLOSS lines, redraw, end of a signal-source
//      run, the alert of a signal on the newest record, the order manager)
//
// and one trap around it. The closing steps and the trade support are StrategyContract's; the
// frame adds what the procedures share around them: the marker pictures, the prices as the rules
// compare them, the mark texts, fixed and numbered mark keys, the signal members, and the trap.
//
// Fixed rules of the frame (where the older procedures went wrong):
//   - a failure ends the run where it stands, without alert and without the order manager; the
//     chart is redrawn and the failure is logged once per chart, procedure, error and minute; the
//     trader's layout template is never deleted. Steps that only draw or log may run through
//     `goOn`, which logs the same way and lets the run go on;
//   - the trade-manager entry 0 is never written (`entry()` gives a scratch entry);
//   - numbered marks take a key no mark of the chart holds, so an earlier mark is never replaced.

#include "strategies/framework/StrategyChart.h"
#include "strategies/framework/StrategyContract.h"
#include "trademanager/TradeManagerEntry.h"

#include <QString>
#include <array>
#include <cstdint>
#include <functional>

namespace zentor {

// Chart object types the procedures draw.
namespace FrameObjects {
inline constexpr int kSeries = 502;
inline constexpr int kPictureMarker = 505;
inline constexpr int kStaticText = 510;
inline constexpr int kLine = 604;
}  // namespace FrameObjects

// The marker pictures of the "Image" folder under the program folder.
enum class MarkerPicture {
    StBuy,
    BtBuy,
    StSell,
    BtSell,
    ExitBuy,
    ExitSell,
    ExitBuySL,
    ExitSellSL,
    ExitBuyTGT,
    ExitSellTGT,
};

// Where a mark's date text comes from: the close series (most marks) or the open series.
enum class MarkDate { Close, Open };

class ProcedureFrame {
public:
    // `logLabel` names the procedure in the error log ("Chart>>" + label + "... : ").
    ProcedureFrame(StrategyChart& c, bool lastRecordOnly, bool asSignalSource, const QString& logLabel);

    StrategyChart& c;
    ChartSignalState& signal;
    const bool lastRecordOnly;
    const bool asSignalSource;
    const ChartOperations::SeriesRef& open;
    const ChartOperations::SeriesRef& high;
    const ChartOperations::SeriesRef& low;
    const ChartOperations::SeriesRef& close;

    // ---- Empty chart, switches and the full run's reset
    int count() const { return c.chart.RecordCount(); }
    bool empty() const { return count() < 1; }
    // The trade-support switches (every run), then on a full run StockTrend and CurrentSignal are
    // emptied and CurrentSignalRecord set to 0. True on a full run: the caller resets its own state.
    bool begin();

    // ---- Bar loop: the record a loop over records from `firstRecord` starts at; a newest-bar run
    // visits the newest record only.
    int loopStart(int firstRecord) const { return lastRecordOnly ? count() : firstRecord; }

    // ---- Prices: as the chart gives them, and taken to two decimals ("###.00" read back).
    double rawOpen(int r) const { return c.chart.GetValue(open, r); }
    double rawHigh(int r) const { return c.chart.GetValue(high, r); }
    double rawLow(int r) const { return c.chart.GetValue(low, r); }
    double rawClose(int r) const { return c.chart.GetValue(close, r); }
    double priceOpen(int r) const { return c.chart.ReadPrice(open, r); }
    double priceHigh(int r) const { return c.chart.ReadPrice(high, r); }
    double priceLow(int r) const { return c.chart.ReadPrice(low, r); }
    double priceClose(int r) const { return c.chart.ReadPrice(close, r); }
    // The date-time text of a record ("dd/MM/yyyy hh:mm:ss").
    QString dateText(int r, MarkDate from = MarkDate::Close) const;

    // ---- Marks
    const QString& picture(MarkerPicture which);
    // verb + COMP + " @ " + price rounded to 2 decimals (halves to even) + CR LF + "Date: " + the
    // record's date text; no date line when `withDate` is false.
    QString markText(const QString& verb, double price, int r, MarkDate from = MarkDate::Close,
                     bool withDate = true) const;
    // A mark under a fixed key: the chart keeps only the latest mark of that key.
    void markFixed(const QString& key, double price, int r, MarkerPicture which, const QString& text);
    // A mark under a numbered key: `prefix` followed by the chart's count of picture marks plus one,
    // or the next number no mark holds. Returns the key.
    QString markNumbered(const QString& prefix, double price, int r, MarkerPicture which, const QString& text);
    // StockTrend := CurrentSignal := kind; CurrentSignalRecord := r.
    void setSignal(const QString& kind, int r);

    // ---- Trade support of a visited record (automatic trading only); `afterSignalList` runs right
    // after the signal list is kept (the swing levels).
    void tradeSupport(int r, const std::function<void()>& afterSignalList = {});

    // ---- Closing steps: lines, redraw, end of a signal-source run, alert, order manager.
    void finish(const ClosingOptions& options = {});

    // ---- The chart's trade-manager entry; a scratch entry when the chart has none, so that
    // element 0 of the table is never written.
    TradeManagerEntry& entry();
    bool hasEntry() const { return c.scrip().TradeManagerID >= 1; }

    // ---- The trap: runs `body`; a failure ends the run there (no alert, no order manager), redraws
    // the chart and is logged once per chart, procedure, error and minute.
    void trapped(const std::function<void()>& body);
    // A step that only draws or logs: a failure is logged the same way and the run goes on.
    void goOn(const std::function<void()>& step);

private:
    QString logPrefix_;
    std::array<QString, 10> pictures_;
    TradeManagerEntry scratch_;
};

// The log prefix of a procedure: "Chart>>" + label + "... : ".
QString ProcedureLogPrefix(const QString& label);

// The trap of a strategy run, for the frame and the families' skeletons alike: runs `body`; a
// failure ends it, redraws the chart and is logged under `logPrefix` once per chart, prefix, error
// number and minute.
void TrapStrategyRun(StrategyChart& c, const QString& logPrefix, const std::function<void()>& body);
// A failure logged the same way; the caller goes on.
void LogStrategyFailure(StrategyChart& c, const QString& logPrefix, const QString& description, int number);

}  // namespace zentor
