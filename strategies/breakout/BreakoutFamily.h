#pragma once

// The breakout family's shared state and skeleton. Time Breakout, Open Fire, HLR, H/L, G/R, S/R,
// OLY, DHL Breakout and DHL Reverse are built from the same pieces, written once here:
//
//   prologue -> settings step (full recompute) | newest-bar work:
//     opening-candle search -> band drawing -> trade-limit guard -> entry template
//     -> position restore -> side update / no further trading -> closing steps
//   and one trap that ends a failing run without alert and without order.
//
// State. The `sOpenFire_` block is the chart window's `openFire` members (one per chart window;
// the strategy parameters dialog writes them by name). Beside it the family keeps, in the chart's
// live half, what the family itself needs between runs (`BreakoutFamilyState`): which strategy
// last used the block, the per-bar markers of the steps that act once per bar, the day-quote
// request pacing and the numbered-mark counters. When the chart's strategy
// changes, both start afresh, so that no strategy reads values another one left behind.
//
// Fixed rules of the family (where the older procedures went wrong):
//   - a failing step on the path to an order ends the run without alert and order manager, and
//     is logged once per chart, error and minute; the trader's layout template is never deleted;
//   - the trade-manager entry 0 is never written: a chart without an entry works on a scratch
//     entry;
//   - no program-wide setting and no quote-store field is written;
//   - times use real time arithmetic (seconds with carries);
//   - the day-quote request goes out at most once per 5 s per chart until it is answered;
//   - numbered marks take keys no earlier mark of the chart holds.

#include "chart/window/ChartWindowState.h"
#include "strategies/framework/StrategyChart.h"
#include "trademanager/TradeManagerEntry.h"

#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>

namespace zentor {

struct OpenFireParams;
struct QuoteRecord;

namespace breakout {

// ---- Strategy ids of the family (the dispatch table's ids)
namespace Ids {
inline constexpr std::int32_t TimeBreakout = 2;
inline constexpr std::int32_t OpenFire = 5;
inline constexpr std::int32_t HLBreakout = 7;
inline constexpr std::int32_t GRBreakout = 9;
inline constexpr std::int32_t BandNFib = 10;
inline constexpr std::int32_t DHLBreakout = 11;
inline constexpr std::int32_t SRBreakout = 13;
inline constexpr std::int32_t HLRBreakout = 15;
inline constexpr std::int32_t DHLReverse = 16;
inline constexpr std::int32_t OLYBreakout = 17;
inline constexpr std::int32_t PHLBreakout = 32;
}  // namespace Ids

// ---- Chart object types the family draws
inline constexpr int kBuySymbol = 1;
inline constexpr int kSellSymbol = 2;
inline constexpr int kPictureMarker = 505;
inline constexpr int kStaticText = 510;
inline constexpr int kLine = 604;

// ---- Band keys and colours
inline const QString kBandUpKey = QStringLiteral("OPENFIRE-UP");
inline const QString kBandUpText = QStringLiteral("BAND-UP");
inline const QString kBandDownKey = QStringLiteral("OPENFIRE-DOWN");
inline const QString kBandDownText = QStringLiteral("BAND-DOWN");
inline const QString kOpenLineKey = QStringLiteral("OPENFIRE");
inline const QString kOpenLineText = QStringLiteral("BAND-OPEN");
inline const QString kExitKey = QStringLiteral("EXIT");
inline constexpr std::int32_t kGreen = 65280;
inline constexpr std::int32_t kRed = 255;

// ---- Marker pictures under the program folder
inline const QString kExitBuyPicture = QStringLiteral("\\Image\\ExitBuy.bmp");
inline const QString kExitBuyTgtPicture = QStringLiteral("\\Image\\ExitBuyTGT.bmp");
inline const QString kExitSellTgtPicture = QStringLiteral("\\Image\\ExitSellTGT.bmp");
inline const QString kExitSellPicture = QStringLiteral("\\Image\\ExitSell.bmp");
inline const QString kBtBuyPicture = QStringLiteral("\\Image\\BtBuy.bmp");
inline const QString kBtSellPicture = QStringLiteral("\\Image\\BtSell.bmp");

// What the family keeps of one chart window besides the `sOpenFire_` block.
struct BreakoutFamilyState final : StrategyMemory {
    std::int32_t strategyId = 0;  // the strategy that used the block last; 0 none yet

    // Steps that act once per bar: the newest record (its number and date) each step last acted
    // on, by the step's name.
    struct BarMark {
        std::int32_t record = 0;
        double date = 0;
    };
    std::map<QString, BarMark> barMarks;

    // The day-quote request: sent at all, answered, and the monotonic time before which no further
    // request goes out.
    bool dayQuoteRequested = false;
    bool dayQuoteAnswered = false;
    std::chrono::milliseconds nextDayQuoteRequest{0};

    // The server's date the chart's day state (its band, opening candle and levels) was built
    // for; 0 before the first run.
    double stateDay = 0;
    // The server's date of the chart's signal; 0 before the first run.
    double signalDay = 0;

    // Numbered marks: the last number given per key prefix.
    std::map<QString, std::int32_t> markNumbers;

    // Scratch trade-manager entry of a chart without one.
    TradeManagerEntry scratchEntry;
};

// The family state of a chart (made on first use).
BreakoutFamilyState& FamilyStateOf(ChartStrategyState& state);

// Called for every strategy run of a chart (the catalog does this): when the chart's strategy
// is another than the one that ran last, the family state starts afresh. The `sOpenFire_` block
// starts afresh at the switch itself, in the strategy menu, before the new strategy's parameters
// page writes it: a reset here, at the first run, would throw away what the trader applied.
void NoteStrategyRun(StrategyChart& c, std::int32_t strategyId);

// Settings text of a section of a settings file (Strategy.ini, CustomStrategy.ini), with the
// family's conversions: the leading number of the text (0 when none), a whole number rounded
// half to even, a time of day (real date-time; the default's when the text is no time).
QString SettingText(const QString& file, const QString& section, const QString& key, const QString& defaultText);
double SettingNumber(const QString& file, const QString& section, const QString& key, const QString& defaultText);
std::int32_t SettingWhole(const QString& file, const QString& section, const QString& key,
                          const QString& defaultText);

// Rounding of computed levels: two decimals, halves to even.
double Round2(double value);

// One run of a breakout strategy: the chart, its block, the family state, the price series named
// once for the run, the entry and the shared pieces.
class BreakoutRun {
public:
    BreakoutRun(StrategyChart& c, bool lastRecordOnly, std::int32_t strategyId, QString logPrefix);

    StrategyChart& c;
    OpenFireParams& p;  // the `sOpenFire_` block
    BreakoutFamilyState& family;
    ChartSignalState& signal;
    const bool lastRecordOnly;
    const std::int32_t strategyId;
    const QString logPrefix;
    const ChartOperations::SeriesRef open, high, low, close;

    // ---- Bars
    // The newest record: the chart's, or during a replay of the day (`replayDay`) the bar replayed.
    int count() const { return replay_.record > 0 ? replay_.record : c.chart.RecordCount(); }
    // A bar's value as the strategies compare it ("###.00": two decimals).
    double priceOpen(int r) const { return c.chart.ReadPrice(open, r); }
    double priceHigh(int r) const { return c.chart.ReadPrice(high, r); }
    double priceLow(int r) const { return c.chart.ReadPrice(low, r); }
    double priceClose(int r) const { return replayed(r) ? replay_.price : c.chart.ReadPrice(close, r); }
    // The raw close, as the entry template reads it.
    double rawClose(int r) const { return replayed(r) ? replay_.price : c.chart.GetValue(close, r); }
    double rawHigh(int r) const { return c.chart.GetValue(high, r); }
    double rawLow(int r) const { return c.chart.GetValue(low, r); }
    // Date-time of record r; its date part; its text ("dd/MM/yyyy hh:mm:ss").
    double dateOf(int r) const { return c.chart.GetJDate(close.name(), r); }
    double dayOf(int r) const;
    QString dateText(int r) const { return ChartOperations::FromJulianDate(dateOf(r)); }
    // The date part of the server clock: "today".
    double today() const;
    // True at the first run on another server date than the one the chart's day state was built
    // for (a chart kept open over the day change, the first run of a chart), which notes today's.
    // The day state of the day before is no state of this one: a strategy that builds it from the
    // day's open or bars builds it again, as a chart opened today does. The day before's signal is
    // gone by then: every run through `trapped` starts with `signalDayMovedOn`.
    bool dayMovedOn();
    // At the first run on another server date than the chart's signal was of, the signal and what
    // the order manager remembers of it are cleared, as a chart opened today has none.
    void signalDayMovedOn();

    // ---- A full run's replay of the day
    // A strategy that judges the newest bar at every trade keeps what the day's bars made of it (its
    // band, trend and levels); a full run that only cleared it would rebuild it from the bars as they
    // stand at the run, not as the live runs met them, and order otherwise than the chart left
    // alone. `replayDay` runs `bar` over today's bars up to the newest (the one in progress as far as
    // it goes), each met at its open, its low and high (the high first on a falling bar) and its
    // close, as a bar of three trades comes. While it runs, the newest record is the bar replayed
    // and its close the price met; the entry is a blank one of the replay's own, so that nothing of
    // the trade manager's is read or written, no order goes and no mark is drawn.
    void replayDay(const std::function<void()>& bar);
    bool replaying() const { return replay_.record > 0; }
    // The date-time of the trade the replay meets: the bar's open at its start, its close a second
    // before its end, the two between at a third and two thirds of it.
    double replayMoment() const;

    // ---- Program values
    const RobotSettings& settings() const { return c.settings(); }
    // The chart's trade-manager entry; a scratch entry when the chart has none, so that element 0
    // of the table is never written.
    TradeManagerEntry& entry();
    bool hasEntry() const { return c.scrip().TradeManagerID >= 1; }
    // The program folder's settings files.
    QString strategyIni() const { return c.strategyIni(); }
    QString customStrategyIni() const;

    // ---- Steps that act once per bar
    // True on the first call of a run that sees a new newest record for `step` (by its number and
    // date), and marks it seen.
    bool firstCallOnBar(const QString& step);

    // ---- The pieces
    // Prologue: false when the chart has no record (nothing is reset). Otherwise clears the
    // trailing stop and dynamic target of the chart (the family keeps its own target and stop)
    // and redraws the chart when `update`.
    bool prologue(bool update);
    // The day state of the settings step: open price, opening candle and its times, bands.
    void resetDayState();

    // Opening-candle search: from the newest record backwards, the first record whose date is
    // today's and differs from the record before it (record 1 counts only as a
    // one-record chart's: on a chart of today's bars alone the day's first bar is not known).
    // `visitToday` sees every bar of today passed on the way, the opening candle last. Returns the
    // record, 0 when none is found.
    int findOpeningCandle(const std::function<void(int record)>& visitToday = {});
    // The standard search: while no opening candle is known, find it and set OpenCandle (open
    // above 0), OpenCandleTime and NxtCandleTime (that time plus ChartInterval minutes). Then, when
    // the candle is complete (a record after it whose date is at or after NxtCandleTime, unless
    // `completeWithoutTimeTest`), OpenPrice, HighPrice and LowPrice take its open, high and low.
    // True when the levels are set by this call.
    bool openingCandleLevels(bool completeWithoutTimeTest);

    // Band drawing: a horizontal line at `price` from record 0 to RecordCount + 100 in `colour` and
    // the line style EmbossOpenType, not selectable, with the price text anchored at `anchor`
    // (none when `textKey` is empty). Redrawn only when something of it changed; a price not above
    // 0 removes the band instead.
    void drawBand(const QString& key, double price, std::int32_t colour, const QString& textKey, int anchor);
    // Both bands of the block (upper, then lower) anchored at OpenCandle; `withText` false: lines only.
    void drawBands(bool withText = true);
    // Removes a band line and its text.
    void removeBand(const QString& key, const QString& textKey);

    // Trade-limit guard: side "BUY" or "SELL" blocked by a stopped entry, a reached hit limit or
    // (when `testDirections`) the entry's order directions.
    bool sideBlocked(const QString& side, bool testDirections = true);
    bool hitLimitReached();

    // Target and stop of an entry: written to the entry when the program's per-order profit (risk)
    // is on, or `ownSwitch` is set (a strategy that switches them on for its own entry).
    void writeEntryTargetStop(double target, double stop, bool ownSwitch = false);

    // Entry template (the fullest form) on the newest record with close c.
    struct EntryRules {
        // Levels: an upward break needs c < upTarget and c > upStop; a downward one c > downTarget
        // and c < downStop. `window` false: no such window (and no stop markers).
        bool window = true;
        double upTarget = 0, upStop = 0, downTarget = 0, downStop = 0;
        // The entry's target and stop of a side.
        std::function<std::pair<double, double>(const QString& side)> targetStop;
        bool removeEarlierSymbol = true;  // remove "BUY"/"SELL" before placing it again
        bool setTargetSLSource = false;   // the entry's prices come from the chart strategy
        bool refuseWhileExit = false;     // no entry while CurrentSignal is "EXIT"
        bool refuseHeldSide = true;       // no entry while StockTrend or CurrentSignal names the side
        bool needArmedSide = false;       // OrderInitiateType must equal the side
        bool multipleOnEntry = false;     // MultipleExOnSameTrend := True at an entry
        // Position restore after a side was not taken: 0 tests the close against the side's band
        // for both sides, 1 for the first side only, 2 never.
        int restoreCloseTest = 0;
        bool restoreRemovesExit = true;
    };
    // Returns the side taken ("BUY", "SELL"), "EXIT" for a stop marker, or empty.
    QString entryTemplate(double c, const EntryRules& rules);
    // Position restore of one side: adopts the entry's open position as the chart's trend with
    // CurrentSignalRecord one below the newest record. True when restored.
    bool restorePosition(const QString& side, double c, bool testClose, bool removeExit);

    // Side update and no-further-trading step.
    struct SideRules {
        std::function<std::pair<double, double>(const QString& side)> targetStop;
        bool resetLastSignalWhenFlat = true;   // Open Fire, H/L
        bool setTargetSLSource = false;        // H/L, G/R, DHL Breakout
        bool clearPricesWithoutSide = false;   // H/L, G/R, DHL Breakout
        // Without a trend pair of one side, in place of clearing the prices (the DHL breakout variant).
        std::function<void()> withoutSide;
        std::function<void()> beforeSide;      // H/L, G/R: recompute on EditPrice
        std::function<void()> onNoFurtherTrading;  // H/L's extra when both hit counts are 1
    };
    void sideUpdate(double c, const SideRules& rules);
    // The "NO FURTHER TRADING ON : " state: marker (redrawn only when it moves), trend "BUY",
    // signal "EXIT".
    void noFurtherTrading(double c);

    // A picture marker under `key` at (record, price), not selectable, replacing the one there.
    void placeMarker(const QString& key, double price, int record, const QString& picture, const QString& text);
    // A buy or sell symbol (type 1 or 2) with the tooltip "Buy "/"Sell " + COMP + " @ " + price +
    // CR LF + "Date: " + date text.
    void placeSideSymbol(const QString& key, const QString& side, double price, int record);
    // A mark text: word + COMP + " @ " + price to two decimals + CR LF + "Date: " + date text of r.
    QString markText(const QString& word, double price, int record) const;
    // The next key of a numbered mark: prefix followed by a number no mark of that type holds.
    QString nextMarkKey(int type, const QString& prefix);

    // ---- Closing steps: redraw; as a signal source stop there; the alert when the signal is on
    // the newest record (`alert`); the order manager when the chart's entry trades by robot.
    void closingSteps(bool asSignalSource, bool alert, bool clearMultipleAfterOrder = false);

    // ---- The trap: runs `body`; a failure ends the run (no closing steps), redraws the chart and
    // is logged once per chart, error number and minute (TrapStrategyRun).
    void trapped(const std::function<void()>& body);

    // ---- The day quote (the day's official open) of the chart's scrip: the quote store's open
    // when above 0; otherwise a request through the feed, at most once per 5 s and once per bar
    // per chart until the answer is there. The store's open is never written. Returns 0 while
    // there is none, and while the store holds the open of another day than the server's (the day
    // before's, until the feed's snapshot of the new session comes).
    double dayOpen();
    // The quote store's day quote of the chart's scrip when it is today's (its open, its change
    // from the day before's close), asked for as `dayOpen` asks; null while there is none.
    const QuoteRecord* dayQuote();

private:
    struct Replay {
        int record = 0;
        int trade = 0;  // 0 the open, 3 the close
        double price = 0;
        TradeManagerEntry entry;
    };
    Replay replay_;
    bool replayed(int r) const { return replay_.record > 0 && r == replay_.record; }
};

}  // namespace breakout
}  // namespace zentor
