/*
 * Runs a break rule around a base price: a close outside a band above or below that price gives a
 * BUY or SELL, and the band is then rebuilt on the other side to catch the reversal. A full run
 * only loads settings and clears the rule. A newest-bar run goes in fixed order: base price,
 * bands, their drawing, the break test and the closing steps, each using what the one before left
 * in the window's swingReversal members. The swing::Pair functions step in at set points through
 * one SwingReversalLeg, which carries this chart's entry and its linked one.
 */
#include "strategies/swing/SwingReversal.h"

#include "base/MdlCommFunction.h"
#include "platform/Basic.h"
#include "settings_store/MdlINIReader.h"
#include "strategies/swing/SwingReversalPairing.h"
#include "trademanager/TradeManagerEntry.h"

namespace zentor {

namespace {

namespace Kind = StrategySignalKind;
using swing::SwingReversalLeg;

const QString kSwRSection = QStringLiteral("Swing Reversal");
const QString kSwRUpKey = QStringLiteral("SwR-UP");
const QString kSwRDownKey = QStringLiteral("SwR-DOWN");
constexpr std::uint32_t kSwRUpColour = 65280;
constexpr std::uint32_t kSwRDownColour = 255;
constexpr int kSwRLine = FrameObjects::kLine;
constexpr int kSwRText = FrameObjects::kStaticText;
// The band lines reach this many records past the newest one.
constexpr int kSwRLineReach = 100;

// A blank entry for a pair link that names none, so that entry 0 is never written.
struct SwingReversalMemory final : StrategyMemory {
    // Set back to a blank entry at the start of each run, so whatever one run writes there is gone
    // in the next. It lives in the chart's state because the leg holds the pair by reference.
    TradeManagerEntry scratchPair;
};

// The base price's tick: rounded down to a multiple of 0.05.
double swrTick(double price) { return MdlCommFunction::RoundToTickSize(price, 1, 1); }

// Used for percentage distances: 0.5 percent of 201 is 1.005, cut to two decimals before the tick
// rounding in bands().
double swrRound2(double value) { return basic::roundHalfEven(value, 2); }

// Built anew for each call and holding only references, so everything that must last between runs
// sits in the window's parameters, the signal state, the entry or the strategy memory.
class SwingReversalRun {
public:
    explicit SwingReversalRun(ProcedureFrame& frame)
        : f(frame),
          c(frame.c),
          p(frame.c.window.swingReversal),
          signal(frame.signal),
          memory(frame.c.state.Own<SwingReversalMemory>(StrategyIds::SwingReversal)) {}

    void run() {
        ChartDynamicState& d = c.dynamic();
        d.TrailSL_Price = 0;
        d.TrailSL_Status = false;
        d.DynamicTGT_Status = false;
        d.DynamicTGT_Price = 0;
        const int n = f.count();
        const double close = f.priceClose(n);

        // A chart without an entry, and a link that names none, work on blank entries.
        memory.scratchPair = TradeManagerEntry{};
        const std::int32_t ownId = c.scrip().TradeManagerID;
        TradeManagerEntry& own = f.entry();
        const std::int32_t pairId = own.PairTradeManagerID;
        // A link back to the entry itself counts as no link; otherwise the pairing steps would
        // change this chart's own entry twice, once as each leg.
        TradeManagerEntry& pair =
            pairId != ownId && c.tradeManager().isEntryId(pairId) ? c.entry(pairId) : memory.scratchPair;
        SwingReversalLeg leg{f, c, p, own, pair, ownId, n, close};

        // Comes before the full-run branch. On the first full run the settings are not loaded yet
        // and nothing is copied; the copy waits for the run after it.
        copyIncrementSettings(own);
        if (!f.lastRecordOnly) {
            fullRun();
            return;
        }
        basePrice(leg);
        // The bands are rebuilt on each newest-bar run, since the base price may just have moved
        // with the fills. Without a base price the old lines stay untouched.
        if (p.sSwR_EntryPrice > 0 && p.sSwR_BrkProcess != 0) {
            bands(leg);
            drawBand(kSwRUpKey, p.sSwR_HighPrice, kSwRUpColour);
            drawBand(kSwRDownKey, p.sSwR_LowPrice, kSwRDownColour);
        }
        breakTest(leg);
        closingSteps(own, ownId);
    }

private:

    // The order pipeline raises the quantity from one reversal to the next by the pattern that
    // the entry carries; it is copied once the settings are known.
    void copyIncrementSettings(TradeManagerEntry& e) {
        // Type 3 marks an entry that already has these settings, so they are copied once and later
        // runs do not overwrite it. An entry whose pattern already equals the setting is left
        // alone as a whole, order directions included.
        if (p.sSwR_TmLoaded == 0 || e.IncrementType == 3 || e.IncrementPattern == p.sSwR_IncrmntPattern) return;
        e.IncrementOn = true;
        e.IncrementType = 3;
        e.IncrementPattern = p.sSwR_IncrmntPattern;
        e.IncrementStartNo = p.sSwR_IncrmntStartNo;
        e.IncrementMaxStage = p.sSwR_IncrmntMaxNo;
        e.IncrementStopOn = p.sSwR_IncrmntBasedExit != 0;
        e.IncrementStopStage = p.sSwR_IncrmntBasedExitStageNo;
        e.OrderDirections = p.sSwR_OrderDirections;
    }

    void loadSettings() {
        const QString ini = c.strategyIni();
        const auto whole = [&](const char* key, std::int32_t fallback) {
            return MdlINIReader::ReadIniInt(kSwRSection, QLatin1String(key), ini, fallback);
        };
        const auto point = [&](const char* key, const char* fallback) {
            return basic::leadingNumber(
                MdlINIReader::ReadIniString(kSwRSection, QLatin1String(key), ini, QLatin1String(fallback)));
        };
        p.sSwR_EntryType = whole("Entry Type", 0);
        p.sSwR_EntryVal = point("Entry Point", "5");
        p.sSwR_StrategyType = whole("Strategy Type", 0);
        p.sSwR_SLReversalType = whole("SL Reversal Type", 0);
        p.sSwR_SLReversalVal = point("SL Reversal Point", "10");
        p.sSwR_OrderDirections = whole("Order Directions", 0);
        p.sSwR_IncrmntPattern = whole("Incrmnt Pattern", 0);
        p.sSwR_IncrmntStartNo = whole("Incrmnt StartStageNo", 1);
        p.sSwR_IncrmntMaxNo = whole("Incrmnt MaxStageNo", 10);
        p.sSwR_IncrmntBasedExitStageNo = whole("Incrmnt Based Exit StageNo", 15);
        p.sSwR_IncrmntBasedExit = whole("Incrmnt Based Exit", 0);
        p.sSwR_OptionSpread = whole("Option Spread", 0);
        p.sSwR_StrickPriceMode = whole("StrickPrice Mode", 0);
        p.sSwR_StrickPriceType = MdlINIReader::ReadIniString(kSwRSection, QStringLiteral("StrickPrice Type"), ini,
                                                             QStringLiteral("-"));
    }

    // A full run only loads the settings (once per chart window) and returns the rule to "not
    // started"; the trend, the last signal and the trader's base price stay.
    void fullRun() {
        if (p.sSwR_TmLoaded == 0) loadSettings();
        p.sSwR_EntryPrice = 0;
        p.sSwR_EntryCandle = 0;
        p.sSwR_HighPrice = 0;
        p.sSwR_LowPrice = 0;
        p.sSwR_BrkProcess = 0;
        p.sSwR_SignalType.clear();
        p.sSwR_SignalRecord = 0;
        p.sSwR_ChngOfTrend = 0;
        p.sSwR_TmLoaded = -1;
        p.sSwR_MultipleExOnSameTrend = 0;
    }

    void basePrice(SwingReversalLeg& leg) {
        TradeManagerEntry& own = leg.own;
        // A start from nothing: no base price, no position and no armed pair. The base then comes
        // from the pairing or from the trader's price; with neither, it stays 0 and the break test
        // does nothing.
        if (p.sSwR_EntryPrice == 0 && !own.PositionOpen && !own.PairArmed) {
            if (p.sSwR_OptionSpread == 1) {
                swing::PairBalanceStart(leg);
            } else if (p.sSwR_InitiateEntryPrice > 0) {
                p.sSwR_EntryPrice = p.sSwR_InitiateEntryPrice;
                p.sSwR_EntryCandle = leg.n;
                p.sSwR_BrkProcess = -1;
            }
        } else if (own.PositionOpen) {
            // While a position is open the base price is its average price, so the reversal band
            // follows the fills.
            if (!(own.NetPrice > 0)) return;
            // Also kept as the starting price, which a full run does not clear. Once the position
            // is gone, a restarted rule without the option spread begins again from the last
            // average price.
            p.sSwR_InitiateEntryPrice = own.NetPrice;
            p.sSwR_EntryPrice = own.NetPrice;
            // This record anchors the price labels: with a held pair they stay at the signal's
            // bar, otherwise they move along with the newest record.
            p.sSwR_EntryCandle = own.PairHold ? signal.CurrentSignalRecord : leg.n;
            p.sSwR_BrkProcess = -1;
            swing::PairLegWithPosition(leg);
            swing::PairStraddleExit(leg);
        } else if (p.sSwR_StrategyType == 1) {
            swing::PairSwingTakeOver(leg);
        } else if (p.sSwR_StrategyType == 2) {
            swing::PairStraddleFlat(leg);
        }
    }

    bool forcedSignalPending() const { return !p.sSwR_SignalType.isEmpty() || p.sSwR_ChngOfTrend != 0; }

    void bands(SwingReversalLeg& leg) {
        const double base = p.sSwR_EntryPrice;
        // Type 1 reads the value as a percentage of the base, any other type as points. With base
        // 250 and value 2 the distance is 5 for type 1 and 2 otherwise.
        p.sSwR_EntryPoint = p.sSwR_EntryType == 1 ? swrRound2(base / 100 * p.sSwR_EntryVal) : p.sSwR_EntryVal;
        p.sSwR_SLReversalPoint =
            p.sSwR_SLReversalType == 1 ? swrRound2(base / 100 * p.sSwR_SLReversalVal) : p.sSwR_SLReversalVal;
        const TradeManagerEntry& own = leg.own;
        // Before the first signal the bands lie half the entry distance to each side: base 100 and
        // distance 5 give 102.5 and 97.5.
        if (signal.StockTrend.isEmpty() && !own.PositionOpen) {
            p.sSwR_HighPrice = swrTick(base + p.sSwR_EntryPoint / 2);
            p.sSwR_LowPrice = swrTick(base - p.sSwR_EntryPoint / 2);
        } else if (!forcedSignalPending()) {
            // With a side taken only the opposite break matters, so the other band is set to 0,
            // which means off. A BUY with base 100 and reversal distance 10 leaves just a lower
            // band at 90. While a forced signal is pending, the bands keep their earlier values.
            if (signal.StockTrend == Kind::Buy || own.NetSide == Kind::Buy) {
                p.sSwR_HighPrice = 0;
                p.sSwR_LowPrice = swrTick(base - p.sSwR_SLReversalPoint);
            } else if (signal.StockTrend == Kind::Sell || own.NetSide == Kind::Sell) {
                p.sSwR_HighPrice = swrTick(base + p.sSwR_SLReversalPoint);
                p.sSwR_LowPrice = 0;
            }
        }
        // Runs after the bands are set and before they are drawn and tested, so a change made here
        // counts for both.
        swing::PairInactiveLeg(leg);
    }

    // One band: its line and its price label at the base-price record, or neither when the price
    // is 0. A band that cannot be drawn is logged; the rule goes on.
    void drawBand(const QString& key, double price, std::uint32_t colour) {
        const std::uint32_t saved = c.chart.LineColor();
        f.goOn([&] {
            // Line and label share one key and differ by object kind, so both are removed.
            // Removing them first also clears a band whose price has become 0.
            c.chart.RemoveObject(kSwRLine, key);
            c.chart.RemoveObject(kSwRText, key);
            c.chart.SetLineColor(colour);
            if (price != 0) {
                c.chart.DrawLineObject(0, price, 0, price, c.chart.RecordCount() + kSwRLineReach, key);
                c.chart.SetLineFlag(key, kSwRLine, -1);
                c.chart.ObjectSelectable(kSwRLine, key, false);
                c.chart.ObjectLineStyle(kSwRLine, key, c.window.grid.EmbossOpenType);
                c.chart.SetLineOption(key, kSwRLine, 0);
                c.chart.RemoveObject(kSwRText, key);
                const int anchor = p.sSwR_EntryCandle;
                c.chart.AddStaticText(0, basic::numberToText(price), key, c.chart.LineColor(), false,
                                      c.chart.GetXPixel(anchor), c.chart.GetYPixel(price));
                c.chart.SetObjectPosition(kSwRText, key, anchor, price, anchor, price);
            }
        });
        // Stands outside the guarded block so that the chart's line colour is restored even when
        // the drawing breaks off.
        c.chart.SetLineColor(saved);
    }

    bool forced(const QString& side, int n) const {
        // The record must match too: a forced signal set for one bar no longer fires once a newer
        // bar has begun.
        return p.sSwR_SignalType == side && p.sSwR_ChngOfTrend == 1 && p.sSwR_SignalRecord == n;
    }

    void breakTest(SwingReversalLeg& leg) {
        const double x = f.rawClose(leg.n);
        if (!(x > 0) || !(p.sSwR_EntryPrice > 0) || p.sSwR_BrkProcess == 0) return;
        // The comparison is strict, so a close exactly on a band gives nothing: with the lower
        // band at 90, 90 is no break and 89.95 is a SELL. A forced side needs no break.
        const bool up = (p.sSwR_HighPrice != 0 && x > p.sSwR_HighPrice) || forced(Kind::Buy, leg.n);
        const bool down = (p.sSwR_LowPrice != 0 && x < p.sSwR_LowPrice) || forced(Kind::Sell, leg.n);
        if (up) {
            giveSignal(leg, Kind::Buy);
        } else if (down) {
            giveSignal(leg, Kind::Sell);
        } else if (forced(Kind::Exit, leg.n) && leg.own.PositionOpen) {
            swing::PairExitMark(leg);
        }
    }

    void giveSignal(SwingReversalLeg& leg, const QString& side) {
        const TradeManagerEntry& own = leg.own;
        // The side must differ from both the trend and the latest signal, unless a repeat is
        // permitted. Even then, a stopped entry or an open position in the same trend blocks it. A
        // blocked call returns before the clearing below, so the pending fields remain.
        const bool fresh = signal.StockTrend != side && signal.CurrentSignal != side;
        if (!(fresh || p.sSwR_MultipleExOnSameTrend != 0) || own.TradingStopped ||
            (signal.StockTrend == side && own.PositionOpen))
            return;
        const bool buy = side == Kind::Buy;
        const double price = buy ? f.rawLow(leg.n) : f.rawHigh(leg.n);
        f.markNumbered(side, price, leg.n, buy ? MarkerPicture::BtBuy : MarkerPicture::BtSell,
                       f.markText(buy ? QStringLiteral("Buy ") : QStringLiteral("Sell "), price, leg.n));
        f.setSignal(side, leg.n);
        // The permission passes to the signal state before the rule's own copy is cleared, so that
        // it still holds during the closing steps.
        signal.MultipleExOnSameTrend = p.sSwR_MultipleExOnSameTrend != 0;
        swing::PairHandOver(leg, side);
        p.sSwR_SignalType.clear();
        p.sSwR_SignalRecord = 0;
        p.sSwR_ChngOfTrend = 0;
        p.sSwR_MultipleExOnSameTrend = 0;
    }

    // The frame's closing steps without the trend support's lines (this rule keeps no dynamic
    // target nor trailing stop, so they are only removed); after the order manager the permission
    // to repeat a side ends.
    void closingSteps(const TradeManagerEntry& own, std::int32_t ownId) {
        // Taken before finish() because own refers to the live entry, whose fields may differ
        // afterwards.
        const bool handOff = ownId >= 1 && own.RobotTradeOn && !own.TradingStopped;
        f.finish();
        if (handOff) signal.MultipleExOnSameTrend = false;
    }

    ProcedureFrame& f;
    StrategyChart& c;
    SwingReversalParams& p;
    ChartSignalState& signal;
    SwingReversalMemory& memory;
};

}  // namespace

void SwingReversalStrategy(StrategyChart& c, bool lastRecordOnly, bool /*asSignalSource*/) {
    // The frame gets false whatever the caller passes, so this rule runs the same way when called
    // as a signal source.
    ProcedureFrame frame(c, lastRecordOnly, false, QStringLiteral("SwingReversalStrategy"));
    frame.trapped([&] { SwingReversalRun(frame).run(); });
}

}  // namespace zentor
