/*
 * Builds the shared steps from which breakout strategies assemble a run: find the day's first
 * candle, take its high and low as bands, draw them, judge the newest close against them, and hand
 * over to the order manager. A `BreakoutRun` lives for one run; what must last between runs sits
 * in the `sOpenFire_` block, the chart's signal and `BreakoutFamilyState`. `trapped` wraps the run
 * and first drops a signal left from another day. `entryTemplate` then sets the signal,
 * `sideUpdate` keeps target and stop in step with it, and `closingSteps` reads it for the alert
 * before calling the order manager. During `replayDay`, `count()` and `entry()` answer for the
 * replayed bar, so the same steps work on past bars.
 */
#include "strategies/breakout/BreakoutFamily.h"

#include "chart/window/ChartWindow.h"
#include "marketdata/MdlServerClock.h"
#include "marketdata/QuoteStore.h"
#include "platform/Basic.h"
#include "platform/BasicError.h"
#include "platform/Clock.h"
#include "platform/DateTime.h"
#include "settings_store/MdlINIReader.h"
#include "settings_store/RobotSettings.h"
#include "strategies/framework/OrderManager.h"
#include "strategies/framework/ProcedureFrame.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

namespace zentor::breakout {

namespace {

namespace Kind = StrategySignalKind;

// The family state's slot among the strategies' own states; no strategy id is negative.
constexpr std::int32_t kFamilySlot = -100;

constexpr std::chrono::milliseconds kDayQuoteRetry{5000};

const QString kCrLf = QStringLiteral("\r\n");

QString priceText(double value) { return basic::numberToText(Round2(value)); }

}  // namespace

BreakoutFamilyState& FamilyStateOf(ChartStrategyState& state) {
    return state.Own<BreakoutFamilyState>(kFamilySlot);
}

// Assigning a blank state also drops the bar marks, the quote pacing and both day stamps, so
// `dayMovedOn` is true again for the new strategy. The very first run (id 0) only notes its id and
// keeps what the state already holds.
void NoteStrategyRun(StrategyChart& c, std::int32_t strategyId) {
    BreakoutFamilyState& family = FamilyStateOf(c.state);
    if (family.strategyId == strategyId) return;
    if (family.strategyId != 0) family = BreakoutFamilyState{};
    family.strategyId = strategyId;
}

// The file comes first here but third in `ReadIniString`; all four are strings, so a swapped pair
// would still compile.
QString SettingText(const QString& file, const QString& section, const QString& key, const QString& defaultText) {
    return MdlINIReader::ReadIniString(section, key, file, defaultText);
}

double SettingNumber(const QString& file, const QString& section, const QString& key, const QString& defaultText) {
    return basic::leadingNumber(SettingText(file, section, key, defaultText));
}

// Halves go to the even neighbour: "2.5" gives 2 and "3.5" gives 4. A text that is present but has
// no leading number counts as 0, not as the default.
std::int32_t SettingWhole(const QString& file, const QString& section, const QString& key,
                          const QString& defaultText) {
    return basic::toInt32(basic::roundHalfEven(SettingNumber(file, section, key, defaultText)));
}

// For example 0.125 becomes 0.12 and 0.375 becomes 0.38.
double Round2(double value) { return basic::roundHalfEven(value, 2); }

// ---------------------------------------------------------------- the run

BreakoutRun::BreakoutRun(StrategyChart& chart, bool lastRecord, std::int32_t id, QString prefix)
    : c(chart),
      p(chart.window.openFire),
      family(FamilyStateOf(chart.state)),
      signal(chart.window.signal),
      lastRecordOnly(lastRecord),
      strategyId(id),
      logPrefix(std::move(prefix)),
      open(chart.series(".open")),
      high(chart.series(".high")),
      low(chart.series(".low")),
      close(chart.series(".close")) {}

double BreakoutRun::dayOf(int r) const { return dt::datePart(dateOf(r)); }

double BreakoutRun::today() const {
    return dt::datePart(c.window.services().serverClock.ServerClock());
}

// Notes the new day before the caller has rebuilt anything, so a second call in the same run gives
// false. Call it once and keep the answer. The exact comparison works because both values are bare
// date parts.
bool BreakoutRun::dayMovedOn() {
    const double day = today();
    if (family.stateDay == day) return false;
    family.stateDay = day;
    return true;
}

void BreakoutRun::signalDayMovedOn() {
    const double day = today();
    if (family.signalDay == day) return;
    // The day before's signal is no signal of this day: a chart opened today starts without one,
    // and the entry guards refuse a side equal to the chart's signal (the day before's last SELL
    // would hold back today's first). What the order manager remembers of the chart's signals
    // starts afresh with it, as at the build of a chart opened today: the day before's trend would
    // block today's first order of its side, whether or not the strategy builds a day state.
    if (family.signalDay != 0) {
        // Skipped while `signalDay` is 0, so the first run after a start or a strategy switch
        // keeps the signal it finds.
        signal.StockTrend.clear();
        signal.CurrentSignal.clear();
        signal.CurrentSignalRecord = 0;
        p.sOpenFire_OrderInitiateType.clear();
        // Runs after the fields above are cleared, because it is handed the signal and must meet
        // the empty one.
        if (hasEntry()) StartSignalMemoryFromBuild(entry(), signal);
    }
    family.signalDay = day;
}

// The replay's entry comes before the id test, so a chart with a real entry is also kept off it
// during a replay. The scratch entry is blanked at each call: values written to it do not last
// until the next call, and a reference taken earlier sees them vanish.
TradeManagerEntry& BreakoutRun::entry() {
    if (replaying()) return replay_.entry;
    const std::int32_t id = c.scrip().TradeManagerID;
    if (id < 1) {
        family.scratchEntry = TradeManagerEntry{};
        return family.scratchEntry;
    }
    return c.entry(id);
}

QString BreakoutRun::customStrategyIni() const {
    return c.programFile(QStringLiteral("\\settings\\CustomStrategy.ini"));
}

// Both number and date are compared, since after a reload the same record number can belong to
// another bar. The bar is marked as seen whatever the caller does next, so call this last, after
// the other conditions for the step have passed.
bool BreakoutRun::firstCallOnBar(const QString& step) {
    const int n = count();
    const double date = dateOf(n);
    BreakoutFamilyState::BarMark& mark = family.barMarks[step];
    if (mark.record == n && mark.date == date) return false;
    mark.record = n;
    mark.date = date;
    return true;
}

bool BreakoutRun::prologue(bool update) {
    if (count() < 1) return false;
    ChartDynamicState& d = c.dynamic();
    d.TrailSL_Price = 0;
    d.TrailSL_Status = false;
    d.DynamicTGT_Status = false;
    d.DynamicTGT_Price = 0;
    if (update) c.chart.Update();
    return true;
}

// OpenCandle at 0 is what makes `openingCandleLevels` search again. The stops and the armed side
// in the block are left alone.
void BreakoutRun::resetDayState() {
    p.sOpenFire_OpenPrice = 0;
    p.sOpenFire_OpenCandle = 0;
    p.sOpenFire_OpenCandleTime = 0;
    p.sOpenFire_NxtCandleTime = 0;
    p.sOpenFire_HighPrice = 0;
    p.sOpenFire_LowPrice = 0;
}

// Example: with bars of days 4, 4, 5, 5, 5 and today being 5, records 5 and 4 have a neighbour of
// the same day, record 3 follows a bar of day 4, so 3 is returned.
int BreakoutRun::findOpeningCandle(const std::function<void(int record)>& visitToday) {
    const double day = today();
    for (int r = count(); r >= 1; --r) {
        const double date = dayOf(r);
        if (date != day) {
            // Stopping here relies on the records being in date order.
            if (date < day) return 0;  // past today's bars: there is no bar of today before it
            continue;                  // a bar dated after the server's day: not today's
        }
        if (visitToday) visitToday(r);
        // When several bars are all of today, record 1 fails this test and the result is 0,
        // although `visitToday` has by then seen each of them.
        if (r == 1 ? count() == 1 : dayOf(r - 1) != date) return r;
    }
    return 0;
}

// Works in two steps over separate calls: the call that finds the candle returns false, and a
// later one takes its levels. Callers must therefore try again on following runs.
bool BreakoutRun::openingCandleLevels(bool completeWithoutTimeTest) {
    if (p.sOpenFire_OpenCandle == 0) {
        const int r = findOpeningCandle();
        if (r == 0) return false;
        // Without a usable open, OpenCandle stays 0 and the next call searches again, while the
        // two times are already set.
        if (priceOpen(r) > 0) p.sOpenFire_OpenCandle = r;
        p.sOpenFire_OpenCandleTime = dateOf(r);
        p.sOpenFire_NxtCandleTime = dt::addMinutes(p.sOpenFire_OpenCandleTime, c.window.requests.ChartInterval);
        return false;
    }
    const int r = p.sOpenFire_OpenCandle;
    // A later record is needed even when the time test is waived, as the newest bar may still be
    // changing. With the test, a 09:15 candle at interval 5 is complete once the newest bar is
    // dated 09:20 or later; equal seconds pass.
    if (count() < r + 1) return false;
    // Compared to the second, so that a date held as a fraction of a day never misses by a hair.
    if (!completeWithoutTimeTest &&
        std::llround(p.sOpenFire_NxtCandleTime * 86400.0) > std::llround(dateOf(count()) * 86400.0)) {
        return false;
    }
    p.sOpenFire_OpenPrice = priceOpen(r);
    p.sOpenFire_HighPrice = priceHigh(r);
    p.sOpenFire_LowPrice = priceLow(r);
    return true;
}

void BreakoutRun::drawBand(const QString& key, double price, std::int32_t colour, const QString& textKey,
                           int anchor) {
    const int n = count();
    if (!(price > 0)) {
        // A band not set yet is not drawn: a line at 0 would only squash the price scale.
        removeBand(key, textKey);
        return;
    }
    // Keeps `n + 100`, the line's right end, from overflowing.
    if (n > std::numeric_limits<std::int32_t>::max() - 100) return;
    const auto colourOf = static_cast<std::uint32_t>(colour);
    const std::int32_t style = c.window.grid.EmbossOpenType;
    const QString text = basic::numberToText(price);
    const ChartObject* line = c.chart.Object(kLine, key);
    const ChartObject* label = textKey.isEmpty() ? nullptr : c.chart.Object(kStaticText, textKey);
    // The right end moves with the record count, so each new bar redraws the line even at an
    // unchanged price.
    const bool lineSame = line != nullptr && line->value1 == price && line->record2 == n + 100 &&
                          line->color == colourOf && line->lineStyle == style;
    // The text stays where it is anchored while its price and anchor hold: placing it again asks
    // the chart for the pixels of the price scale, which costs a pass over the visible bars.
    const bool textSame = textKey.isEmpty() || (label != nullptr && label->text == text &&
                                                label->record1 == anchor && label->color == colourOf);
    if (lineSame && textSame) return;

    // The line colour is chart-wide drawing state, so it is put back on the normal path and on a
    // throw alike.
    const std::uint32_t saved = c.chart.LineColor();
    c.chart.SetLineColor(colourOf);
    try {
        if (!lineSame) {
            c.chart.RemoveObject(kLine, key);
            c.chart.DrawLineObject(0, price, 0, price, n + 100, key);
            c.chart.SetLineFlag(key, kLine, -1);
            c.chart.ObjectSelectable(kLine, key, false);
            c.chart.ObjectLineStyle(kLine, key, style);
            c.chart.SetLineOption(key, kLine, 0);
        }
        if (!textSame) {
            c.chart.RemoveObject(kStaticText, textKey);
            c.chart.AddStaticText(0, text, textKey, c.chart.LineColor(), false, c.chart.GetXPixel(anchor),
                                  c.chart.GetYPixel(price));
            // The text was placed by pixels; this ties it to a record and a price instead.
            c.chart.SetObjectPosition(kStaticText, textKey, anchor, price, anchor, price);
        }
    } catch (...) {
        c.chart.SetLineColor(saved);
        throw;
    }
    c.chart.SetLineColor(saved);
}

void BreakoutRun::drawBands(bool withText) {
    drawBand(kBandUpKey, p.sOpenFire_HighPrice, p.sOpenFire_BandUpColor, withText ? kBandUpText : QString(),
             p.sOpenFire_OpenCandle);
    drawBand(kBandDownKey, p.sOpenFire_LowPrice, p.sOpenFire_BandDownColor,
             withText ? kBandDownText : QString(), p.sOpenFire_OpenCandle);
}

void BreakoutRun::removeBand(const QString& key, const QString& textKey) {
    c.chart.RemoveObject(kLine, key);
    if (!textKey.isEmpty()) c.chart.RemoveObject(kStaticText, textKey);
}

// Each limit counts only while its own switch is on. With OrderNoOfStoploss at 2, the second stop
// hit already blocks.
bool BreakoutRun::hitLimitReached() {
    const RobotSettings& rs = settings();
    const TradeManagerEntry& e = entry();
    return (rs.OrderStoplossRejected && e.SLHits >= rs.OrderNoOfStoploss) ||
           (rs.OrderTargetRejected && e.TargetHits >= rs.OrderNoOfTarget);
}

// A stopped entry or a reached limit blocks both sides, whatever `testDirections` says. After
// that, directions 2 holds back buys and 1 holds back sells; other values block neither. Any side
// other than Buy is judged as a sell.
bool BreakoutRun::sideBlocked(const QString& side, bool testDirections) {
    const TradeManagerEntry& e = entry();
    if (e.TradingStopped || hitLimitReached()) return true;
    if (!testDirections) return false;
    if (side == Kind::Buy) return e.OrderDirections == 2;
    return e.OrderDirections == 1;
}

// Target and stop are switched separately, and a side whose switch is off keeps the price the
// entry already has.
void BreakoutRun::writeEntryTargetStop(double target, double stop, bool ownSwitch) {
    if (!hasEntry()) return;
    TradeManagerEntry& e = entry();
    if (settings().OrderProfitOn || ownSwitch) {
        e.TargetModified = true;
        e.TargetPrice = target;
    }
    if (settings().OrderRiskOn || ownSwitch) {
        e.StopLossModified = true;
        e.StopLossPrice = stop;
    }
}

QString BreakoutRun::markText(const QString& word, double price, int record) const {
    return word + c.scrip().COMP + QStringLiteral(" @ ") + priceText(price) + kCrLf + QStringLiteral("Date: ") +
           dateText(record);
}

// The signal and the `sOpenFire_` block are the chart's real ones, so what `bar` writes there
// remains after the replay. The blank entry is shared by all replayed bars and carries over from
// one to the next.
void BreakoutRun::replayDay(const std::function<void()>& bar) {
    const int first = findOpeningCandle();
    if (first == 0) return;
    // Must be read before the loop sets `replay_.record`; from then on `count()` gives the
    // replayed bar.
    const int newest = count();
    // The destructor ends the replay even when `bar` throws; otherwise `count()` and `entry()`
    // would go on answering for a past bar.
    struct End {
        Replay& replay;
        ~End() { replay = Replay{}; }
    } end{replay_};
    for (int r = first; r <= newest; ++r) {
        const double o = c.chart.ReadPrice(open, r);
        const double h = c.chart.ReadPrice(high, r);
        const double l = c.chart.ReadPrice(low, r);
        const double cl = c.chart.ReadPrice(close, r);
        const bool rising = cl >= o;
        replay_.record = r;
        replay_.trade = 0;
        // Open 100, high 105, low 98: with close 103 the prices met are 100, 98, 105, 103; with
        // close 99 they are 100, 105, 98, 99. A close equal to the open counts as rising.
        for (const double price : {o, rising ? l : h, rising ? h : l, cl}) {
            replay_.price = price;
            bar();
            ++replay_.trade;
        }
    }
}

double BreakoutRun::replayMoment() const {
    const std::int64_t bar = std::int64_t{60} * std::max(1, c.window.StockChart.BarInterval());
    // On a 5-minute bar (300 s) the four trades fall at 0, 100, 200 and 299 seconds. The last
    // second is held back so that the close does not land on the next bar's start.
    const std::int64_t second = replay_.trade == 0 ? 0 : replay_.trade >= 3 ? bar - 1 : bar * replay_.trade / 3;
    return dt::addSeconds(dateOf(replay_.record), second);
}

void BreakoutRun::placeMarker(const QString& key, double price, int record, const QString& picture,
                              const QString& text) {
    if (replaying()) return;
    const QString file = c.programFile(picture);
    // An unchanged marker is left in place, so callers may ask for it on every tick.
    const ChartObject* now = c.chart.Object(kPictureMarker, key);
    if (now != nullptr && now->record1 == record && now->value1 == price && now->text == text &&
        now->picture == file) {
        return;
    }
    c.chart.RemoveObject(kPictureMarker, key);
    c.chart.AddSymbolObject(0, price, record, file, key, text);
    c.chart.ObjectSelectable(kPictureMarker, key, false);
}

// Does not remove an earlier symbol under the same key; `entryTemplate` does that first when its
// rules say so.
void BreakoutRun::placeSideSymbol(const QString& key, const QString& side, double price, int record) {
    if (replaying()) return;
    const bool buy = side == Kind::Buy;
    const int type = buy ? kBuySymbol : kSellSymbol;
    c.chart.AddBuiltInSymbol(0, price, record, type, key,
                             markText(buy ? QStringLiteral("Buy ") : QStringLiteral("Sell "), price, record));
    c.chart.ObjectSelectable(type, key, false);
}

QString BreakoutRun::nextMarkKey(int type, const QString& prefix) {
    std::int32_t& number = family.markNumbers[prefix];
    // A reload clears the chart's marks (by their numbers from 1 up) and the full run after it marks
    // the bars again: the numbers start again from 1 once the last one given is gone, so that the
    // next clear finds them; numbered on, they would stay through it and stand twice.
    if (number > 0 && !c.chart.HasObject(type, prefix + QString::number(number))) number = 0;
    QString key;
    // Numbers still held by other marks are passed over, so a restart at 1 moves on to 2 if mark 1
    // is there.
    do {
        ++number;
        key = prefix + QString::number(number);
    } while (c.chart.HasObject(type, key));
    return key;
}

// Adopts only when the chart has no signal at all; a signal already given, "EXIT" included, is not
// overwritten.
bool BreakoutRun::restorePosition(const QString& side, double c0, bool testClose, bool removeExit) {
    if (!signal.CurrentSignal.isEmpty() || !signal.StockTrend.isEmpty()) return false;
    const TradeManagerEntry& e = entry();
    if (e.TradingStopped || !e.PositionOpen || e.NetSide != side) return false;
    if (sideBlocked(side)) return false;
    if (testClose) {
        if (side == Kind::Buy && !(c0 > p.sOpenFire_HighPrice)) return false;
        if (side == Kind::Sell && !(c0 < p.sOpenFire_LowPrice)) return false;
    }
    signal.StockTrend = side;
    signal.CurrentSignal = side;
    // One below the newest record, so that `closingSteps` does not raise an alert for a position
    // that was merely adopted.
    signal.CurrentSignalRecord = count() - 1;
    if (removeExit) c.chart.RemoveObject(kPictureMarker, kExitKey);
    return true;
}

QString BreakoutRun::entryTemplate(double c0, const EntryRules& rules) {
    const int r = count();
    if (!(c0 > 0) || !(p.sOpenFire_OpenPrice > 0)) return {};
    // A band at 0 counts as not set and cannot be broken. With bands 105 and 98, a close of 106 is
    // up, 97 is down, and 105 itself is neither. The upward test goes first.
    const bool up = p.sOpenFire_HighPrice != 0 && c0 > p.sOpenFire_HighPrice;
    const bool down = !up && p.sOpenFire_LowPrice != 0 && c0 < p.sOpenFire_LowPrice;
    if (!up && !down) return {};
    const QString side = up ? Kind::Buy : Kind::Sell;
    const QString other = up ? Kind::Sell : Kind::Buy;

    const bool mayTake = !(rules.refuseHeldSide && (signal.StockTrend == side || signal.CurrentSignal == side)) &&
                         !(rules.refuseWhileExit && signal.CurrentSignal == Kind::Exit) &&
                         !(rules.needArmedSide && p.sOpenFire_OrderInitiateType != side) && !sideBlocked(side) &&
                         !entry().PositionOpen;
    if (mayTake) {
        // With upTarget 110 and upStop 100, a close of 106 enters; 111 or 99 is already past a
        // level and leads to the exit marker below. The limits themselves count as outside.
        const bool inside = !rules.window || (up ? (c0 < rules.upTarget && c0 > rules.upStop)
                                                 : (c0 > rules.downTarget && c0 < rules.downStop));
        if (inside) {
            const int type = up ? kBuySymbol : kSellSymbol;
            c.chart.RemoveObject(kPictureMarker, kExitKey);
            if (rules.removeEarlierSymbol) c.chart.RemoveObject(type, side);
            placeSideSymbol(side, side, up ? Round2(rawLow(r)) : Round2(rawHigh(r)), r);
            // Set before `targetStop` is called, so that callback already sees the new side as the
            // signal.
            signal.StockTrend = side;
            signal.CurrentSignal = side;
            signal.CurrentSignalRecord = r;
            signal.MultipleExOnSameTrend = rules.multipleOnEntry;
            const auto [target, stop] = rules.targetStop ? rules.targetStop(side) : std::pair<double, double>{0, 0};
            writeEntryTargetStop(target, stop);
            if (rules.setTargetSLSource && hasEntry()) entry().PLMode = EntryPLModes::ChartStrategy;
            p.sOpenFire_BuySL = up ? stop : 0;
            p.sOpenFire_SellSL = up ? 0 : stop;
            return side;
        }
        placeMarker(kExitKey, c0, r, kExitBuyPicture,
                    markText(up ? QStringLiteral("TRADING STOPPED ON : ") : QStringLiteral("EXIT : "), c0, r));
        // The trend still names the side, so with `refuseHeldSide` a further close beyond the same
        // band does not enter. The other side stays open to entry unless `refuseWhileExit` is set.
        signal.StockTrend = side;
        signal.CurrentSignal = Kind::Exit;
        return Kind::Exit;
    }
    // The side was not taken: adopt an open position of the trade manager after a reload.
    const bool testFirst = rules.restoreCloseTest != 2;
    // With the high band above the low one and both set, a close beyond one band cannot pass the
    // other band's test. Testing both sides thus leaves a held position of the opposite side
    // unadopted; rules 1 and 2 let it through.
    const bool testSecond = rules.restoreCloseTest == 0;
    // An adopted position still returns an empty text, so callers do not take it for a new entry.
    if (!restorePosition(side, c0, testFirst, rules.restoreRemovesExit)) {
        restorePosition(other, c0, testSecond, rules.restoreRemovesExit);
    }
    return {};
}

void BreakoutRun::noFurtherTrading(double c0) {
    const int r = count();
    placeMarker(kExitKey, c0, r, kExitBuyPicture, markText(QStringLiteral("NO FURTHER TRADING ON : "), c0, r));
    // The trend is set to Buy whichever side was last traded. The "EXIT" signal brings
    // `sideUpdate` back here on later runs until an entry or a new day replaces it.
    signal.StockTrend = Kind::Buy;
    signal.CurrentSignal = Kind::Exit;
}

void BreakoutRun::sideUpdate(double c0, const SideRules& rules) {
    if (!(c0 > 0) || !(p.sOpenFire_OpenPrice > 0)) return;
    TradeManagerEntry& e = entry();
    if (signal.CurrentSignal == Kind::Exit || e.TradingStopped || hitLimitReached()) {
        noFurtherTrading(c0);
        if (rules.onNoFurtherTrading) rules.onNoFurtherTrading();
        return;
    }
    if (rules.beforeSide) rules.beforeSide();
    // At most one side can match, as both signal fields must name it.
    for (const QString& side : {Kind::Buy, Kind::Sell}) {
        if (signal.StockTrend != side || signal.CurrentSignal != side) continue;
        // Stays 0 unless the entry holds an open position of this side whose prices are not run by
        // the trade manager; the block's stops below are then written as 0.
        double stop = 0;
        if (e.NetSide == side && e.PositionOpen) {
            if (e.PLMode != EntryPLModes::TradeManager) {
                const auto [target, s] = rules.targetStop ? rules.targetStop(side) : std::pair<double, double>{0, 0};
                stop = s;
                writeEntryTargetStop(target, stop);
                if (hasEntry()) {
                    e.NetSide = side;
                    e.TrendText = side;
                }
            }
        } else if (e.NetSide.isEmpty() && hasEntry()) {
            if (rules.resetLastSignalWhenFlat) e.LastSignalBar = 0;
            if (rules.setTargetSLSource) e.PLMode = EntryPLModes::ChartStrategy;
        }
        p.sOpenFire_BuySL = side == Kind::Buy ? stop : 0;
        p.sOpenFire_SellSL = side == Kind::Sell ? stop : 0;
        return;
    }
    // A callback given here replaces the clearing of prices below; it does not add to it.
    if (rules.withoutSide) {
        rules.withoutSide();
        return;
    }
    // Without a signal pair the chart's own levels go; a held position keeps its protection and
    // the levels the trader fixed stay.
    if (rules.clearPricesWithoutSide && hasEntry() && !e.PositionOpen && e.PLMode != EntryPLModes::TradeManager) {
        e.TargetModified = false;
        e.TargetPrice = 0;
        e.StopLossModified = false;
        e.StopLossPrice = 0;
    }
}

void BreakoutRun::closingSteps(bool asSignalSource, bool alert, bool clearMultipleAfterOrder) {
    c.chart.Update();
    if (asSignalSource) return;
    // An adopted position or an older signal carries a lower record number and so stays silent.
    if (alert && count() == signal.CurrentSignalRecord && !signal.CurrentSignal.isEmpty()) {
        c.live.RaiseSignalAlert(signal.CurrentSignal, QString(), false);
    }
    const std::int32_t id = c.scrip().TradeManagerID;
    if (id < 1) return;
    const TradeManagerEntry& e = c.entry(id);
    if (!e.RobotTradeOn || e.TradingStopped) return;
    OrderManager(c, 0, false, 0);
    // Cleared only after the order manager has run, so that it still meets the permission the
    // entry gave. When the method returns earlier, the flag stays set.
    if (clearMultipleAfterOrder) signal.MultipleExOnSameTrend = false;
}

// The day check runs inside the trap, so a failure in it is handled like one in `body`, and before
// `body`, so that no step judges by another day's signal.
void BreakoutRun::trapped(const std::function<void()>& body) {
    TrapStrategyRun(c, logPrefix, [&] {
        signalDayMovedOn();
        body();
    });
}

double BreakoutRun::dayOpen() {
    const QuoteRecord* quote = dayQuote();
    return quote != nullptr ? quote->Open : 0;
}

const QuoteRecord* BreakoutRun::dayQuote() {
    const std::int32_t symbol = c.scrip().CompCode;
    const QuoteRecord* quote = c.window.services().quotes.QuoteAt(symbol);
    // A snapshot without a date is taken as it is.
    const bool ofToday = quote != nullptr &&
                         (quote->TradeDate == 0 || quote->TradeDate == dt::formatStamp(today()).left(8).toDouble());
    if (ofToday && quote->Open > 0) {
        // Only an answer to a request of this chart is noted; a quote that was already in the
        // store leaves the flag alone.
        if (family.dayQuoteRequested) family.dayQuoteAnswered = true;
        return quote;
    }
    const std::chrono::milliseconds now = c.window.services().clock.monotonic();
    // The first request does not wait. This test comes before the bar mark is taken: if a request
    // went out 1 s before a bar ended, the new bar is refused for 4 s more but keeps its one
    // chance, and asks on a tick after that.
    if (family.dayQuoteRequested && now < family.nextDayQuoteRequest) return nullptr;
    if (!c.services.requestDayQuote) return nullptr;
    // Asked again at most once per bar (and once per 5 s), not on every tick of a bar.
    if (!firstCallOnBar(QStringLiteral("day quote"))) return nullptr;
    // The answer is picked up from the store on a later call; this one returns null in any case.
    c.services.requestDayQuote(symbol);
    family.dayQuoteRequested = true;
    family.nextDayQuoteRequest = now + kDayQuoteRetry;
    return nullptr;
}

}  // namespace zentor::breakout
