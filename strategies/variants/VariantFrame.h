#pragma once

// The frame every strategy variant runs through: the further versions of the study, scalping,
// band, wave, breakout, HTR and pattern strategies that no strategy menu item and no dispatch id
// reaches (the catalog lists them, strategies/StrategyCatalog.h). It is the procedure frame of
// the menu strategies (ProcedureFrame) with the shape the variants share:
//
//   fewer records than the variant's minimum: nothing at all
//   -> set-up (the variant's series and studies) -> trade-support switches
//   -> full run: the published signal and the variant's own members afresh
//   -> before the loop (a replay, the feeding of the data points)
//   -> bar loop: the record a pass evaluates (each record, or completed bars only), each record once
//      where the variant keeps a last-processed member, the trade support of the evaluated record
//   -> the trade support of the record count after the loop
//   -> after the loop (the variant's own tidying)
//   -> closing steps (DYNAMIC TARGET and TRAILING STOPLOSS lines, redraw, alert, order manager)
//
// One rule for failures, whatever way the variant once trapped them: a failure on the way to an
// order ends the run where it stands, without alert and without the order manager; the chart is
// redrawn and the failure logged once per chart, variant, error and minute ("Chart>>" + label +
// "... : "). A step that only draws or logs runs through `goOn`: its failure is logged the same way
// and the run goes on (a mark that cannot be drawn leaves the signal standing). The trader's layout
// template is never deleted. Element 0 of the trade-manager entries is never written: a chart
// without an entry works on a scratch entry (`entry()`).

#include "strategies/framework/ProcedureFrame.h"

#include <QString>
#include <cstdint>
#include <functional>

namespace zentor {

// Where the variants keep their own members among the chart's strategy states
// (ChartStrategyState::Own): apart from the strategy ids (positive) and the frame's own slot. The
// scalping variant keeps Zivazera Zaz's members (its slot is that strategy's id).
namespace VariantSlots {
inline constexpr std::int32_t BandInOut = -201;
inline constexpr std::int32_t Wave = -202;  // both wave variants
inline constexpr std::int32_t Study = -203;
inline constexpr std::int32_t ScalpingSwingLegs = -204;
inline constexpr std::int32_t DHLBreakout = -205;
inline constexpr std::int32_t HTRSequence = -206;
inline constexpr std::int32_t HTRTrendReverse = -207;
inline constexpr std::int32_t CandlePattern = -208;
inline constexpr std::int32_t DynamicPattern = -209;
inline constexpr std::int32_t PatternSwingLegs = -210;
inline constexpr std::int32_t BandTrend = -221;
inline constexpr std::int32_t DynamicBand = -222;  // both ATR-band dynamic variants
// The ATR parameters the dynamic trend variants share (sDyn_), and the Dynamic system strategy.
inline constexpr std::int32_t DynamicAtr = -231;
inline constexpr std::int32_t DynamicSys = -232;
// Both candle-attribute dynamic strategies (CandleState and the candle and band helpers).
inline constexpr std::int32_t CandleAttribute = -241;
}  // namespace VariantSlots

// When the trade support of a record runs.
enum class VariantSupport { Never, FullRunOnly, NewestOnly, BothModes };

// Which record a pass of the bar loop evaluates.
enum class VariantRecords {
    // Record i itself, the forming record included.
    EachRecord,
    // Completed bars only: a full run evaluates records 1 to count - 1 (the forming record is
    // evaluated once it has closed), a newest-bar run the bar that has just closed (count - 1).
    CompletedBars,
};

// The shape of one variant.
struct VariantShape {
    QString logLabel;         // the variant in the error log
    int minimumRecords = 1;   // fewer records: the run does nothing at all
    int firstRecord = 1;      // the loop's first index in a full run
    VariantRecords records = VariantRecords::EachRecord;
    // A newest-bar run with a last-processed member evaluates every index above it, not only the
    // newest: bars appended since the last run are not skipped.
    bool newestCatchesUp = false;
    bool tradeSupportSwitches = true;  // TrailSL_Status and DynamicTGT_Status in automatic trading
    bool resetsSignal = true;          // a full run empties StockTrend and CurrentSignal
    VariantSupport loopSupport = VariantSupport::BothModes;   // for each evaluated record
    VariantSupport afterSupport = VariantSupport::Never;      // for the record count, after the loop
    ClosingOptions closing;
};

// The shape of a variant that gives no trade support: completed bars, each once, a newest-bar run
// catching up every bar completed since the run before; no trade-support switches and no price lines.
VariantShape CompletedBarsShape(const QString& logLabel);

// The steps a variant gives the frame; any may be empty.
struct VariantSteps {
    std::function<void()> setUp;       // every run: the variant's series and studies
    std::function<void()> reset;       // full run: the variant's own members afresh
    std::function<void()> beforeLoop;  // every run, after the reset
    // One record: r the record evaluated, i the loop index (the newest record on a newest-bar run).
    std::function<void(int r, int i)> evaluate;
    std::function<void()> afterLoop;   // before the closing steps
    // The variant's last-processed member: a loop index at or below it is not evaluated again.
    // Null: every pass evaluates.
    std::int32_t* lastProcessed = nullptr;
    // Runs right after the signal list of each trade support the frame runs (the swing levels).
    std::function<void()> afterSignalList;
};

// A line series a variant draws in the price panel.
struct VariantSeries {
    const char* name;
    std::uint32_t colour;
    std::uint32_t up;
    std::uint32_t down;
};

class VariantFrame : public ProcedureFrame {
public:
    VariantFrame(StrategyChart& c, bool lastRecordOnly, bool asSignalSource, VariantShape shape);

    const VariantShape& shape() const { return shape_; }

    // The whole run under the one rule for failures.
    void run(const VariantSteps& steps);

    // Whether the trade support of a record runs in this mode.
    bool supportRuns(VariantSupport when) const;

    // The calendar date of a record (the date part of its date-time in the close series).
    double dayOf(int r) const;

    // A BUY or SELL mark under the next "USER" key: "\Image\BtBuy.bmp" or "\Image\BtSell.bmp",
    // "Buy " or "Sell " + COMP + " @ " + price + CR LF + "Date: " + the record's date-time. Returns
    // the key.
    QString markSignal(const QString& kind, double price, int r);

    // Adds the series to the price panel, not selectable, in its colours, line width 1, when the
    // price panel does not carry it yet.
    void ensureSeries(const VariantSeries& series);

private:
    void visit(const VariantSteps& steps, int i, int count);

    VariantShape shape_;
};

}  // namespace zentor
