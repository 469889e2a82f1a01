/*
 * Trades the break of a band built around the bar at a chosen time of day. Each step on the newest
 * bar first looks for that opening candle; once it is known, the chosen breakout type shapes the
 * band and arms its sides, then the band is drawn and the price is tested against it. Progress
 * lives in the chart's OpenFireParams, so it carries over from call to call although the run
 * object does not. A full run loads the settings, clears that progress and rebuilds it by
 * replaying the day without drawing, leaving its marks for the next live run.
 */
#include "strategies/breakout/TimeBreakout.h"

#include "marketdata/QuoteStore.h"
#include "platform/Basic.h"
#include "platform/DateTime.h"
#include "strategies/breakout/BreakoutFamily.h"
#include "strategies/breakout/BreakoutTexts.h"
#include "strategies/breakout/OpeningRangeBand.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace zentor {

namespace T = TimeBreakoutTypes;

double RoundToTickSize(double price, std::int32_t tickClass, std::int32_t direction) {
    static constexpr double kTicks[] = {0, 0.05, 0.1, 0.5, 1, 10, 20, 50, 100, 200};
    // A class outside 1 to 9 gets a zero tick, which the division below has to avoid; the price
    // then comes back at two decimals for directions 1 and 2.
    const double tick = tickClass >= 1 && tickClass <= 9 ? kTicks[tickClass] : 0;
    const double value = std::abs(price);
    const double whole = std::trunc(value);
    const double fraction = basic::roundHalfEven(value - whole, 2);
    // Rounding the quotient absorbs binary error, so that a fraction lying on a tick does not
    // count as just under it and lose a whole tick.
    const double n = tick != 0 ? basic::roundHalfEven(fraction / tick, 2) : 0;
    const double remainder = basic::roundHalfEven(tick * (n - std::trunc(n)), 2);
    if (direction == 1) return whole + fraction - remainder;
    if (direction == 2) return whole + tick + fraction - remainder;
    return 0;
}

std::int64_t DelaySeconds(const QString& text) {
    const QStringList parts = text.trimmed().split(QLatin1Char(':'));
    std::int64_t seconds = 0;
    // Each part shifts the sum by a factor of 60, so the number of parts decides the unit:
    // "00:00:15" is 15, "1:30" is 90 and a plain "5" is 5 seconds. A negative total becomes zero.
    for (const QString& part : parts) seconds = seconds * 60 + std::int64_t(basic::leadingNumber(part));
    return std::max<std::int64_t>(seconds, 0);
}

namespace {

using breakout::BreakoutRun;
using breakout::Round2;
namespace Kind = StrategySignalKind;

const QString kTbkSection = QStringLiteral("Time Breakout");
using breakout::kEntryMarker;
const QString kMarketOpenMarker = QStringLiteral("MktOpen");

// Dates are counted in days, so a time of day is a binary fraction. Rounding to the nearest second
// before the division in minuteOf() keeps a bar stamped on a full minute from falling into the
// minute before.
std::int64_t secondsOf(double date) { return std::llround(date * 86400.0); }
std::int64_t minuteOf(double date) { return secondsOf(date) / 60; }

// The open and entry marks a full run's replay of the day made, by key, for the next live run to draw.
struct TimeBreakoutMarks final : StrategyMemory {
    struct Mark {
        // The pointer is not owned. The callers pass string literals, which outlive the run that
        // stored them; a temporary string's data would dangle by the time the mark is drawn.
        const char* word;
        double price;
        int record;
    };
    // One mark is kept per key, so a later mark of the replay replaces an earlier one with the
    // same key.
    std::map<QString, Mark> owed;
};

// Works for a single call. The parameters and owed marks it refers to are kept with the chart, so
// what one trade arms is still there at the next.
class TimeBreakoutRun {
public:
    TimeBreakoutRun(StrategyChart& c, bool lastRecordOnly)
        : run_(c, lastRecordOnly, breakout::Ids::TimeBreakout, QStringLiteral("Chart>>TimeBreakoutStrategy : ")),
          p_(run_.p),
          c_(c),
          marks_(c.state.Own<TimeBreakoutMarks>(breakout::Ids::TimeBreakout)) {}

    void go(bool asSignalSource) {
        run_.trapped([&] {
            if (!run_.prologue(true)) return;
            // A chart kept open over the day change builds the new day's band as a chart opened
            // that day does: the day before's open, band and break are no base for it.
            const bool newDay = run_.dayMovedOn();
            // A live run that meets a new day takes the full-run path first and then carries on as
            // a live run, while a plain full run stops after the replay.
            if (!run_.lastRecordOnly || newDay) {
                settingsStep();
                // The day's band, the sides armed and the break taken are what the live runs made
                // of the day's trades: a full run that only cleared them would take the day's break
                // again at its next trade. It meets the day's bars again, marking and ordering
                // nothing.
                marks_.owed.clear();
                run_.replayDay([&] { newestBar(); });
                if (!run_.lastRecordOnly) return;
            }
            // The map is emptied before drawing, so an owed mark is drawn by one live run and not
            // again by the next.
            const auto owed = std::exchange(marks_.owed, {});
            for (const auto& [key, mark] : owed) entryMarker(key, mark.word, mark.price, mark.record);
            newestBar();
            run_.closingSteps(asSignalSource, true, true);
        });
    }

private:
    // The steps of one trade on the newest bar.
    void newestBar() {
        n_ = run_.count();
        // A zero open means the opening candle is still being sought. The call that finds it skips
        // the type step but goes on to the band and the signal, so types that bandStep() arms can
        // signal at once.
        if (p_.sOpenFire_OpenPrice == 0) {
            openingCandleStep();
        } else {
            typeStep();
        }
        if (p_.sOpenFire_OpenPrice > 0) bandStep();
        signalStep();
    }

    // ---------------------------------------------------------------- settings

    void settingsStep() {
        const QString setDefault = breakout::SettingText(
            run_.strategyIni(), kTbkSection, QStringLiteral("Set Default"), QStringLiteral("False"));
        // Either the word True or a non-zero number selects the section shared by all scrips;
        // otherwise the values come from the custom file, in a section named after the scrip's ID.
        const bool fromDefault = setDefault.trimmed().compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 ||
                                 basic::leadingNumber(setDefault) != 0;
        const QString file = fromDefault ? run_.strategyIni() : run_.customStrategyIni();
        const QString section = fromDefault
                                    ? kTbkSection
                                    : QStringLiteral("Time Breakout:") + QString::number(c_.scrip().ScripID);
        const auto text = [&](const char* key, const char* def) {
            return breakout::SettingText(file, section, QLatin1String(key), QLatin1String(def));
        };
        const auto whole = [&](const char* key, const char* def) {
            // Text is read as a number and rounded with halves to even, so "2.5" gives 2.
            return basic::toInt32(basic::roundHalfEven(basic::leadingNumber(text(key, def))));
        };
        p_.sOpenFire_BreakOutType = whole("BreakOutType", "0");
        p_.sOpenFire_EntryType = whole("EntryType", "0");
        // The type has to be settled before the value below, whose fallback depends on it: 0.05 as
        // a percentage for type 1, otherwise 10 price points.
        if (p_.sOpenFire_EntryType < 0) p_.sOpenFire_EntryType = 1;
        p_.sOpenFire_EntryVal = basic::leadingNumber(text("Entry", "1"));
        if (!(p_.sOpenFire_EntryVal > 0)) p_.sOpenFire_EntryVal = p_.sOpenFire_EntryType == 1 ? 0.05 : 10;
        // Text that cannot be parsed falls back to 9:16 AM, the same time used when the key has no
        // value.
        p_.sOpenFire_EntryTime = dt::parseTime(text("EntryTime", "9:16 AM"))
                                     .value_or(dt::parseTime(QStringLiteral("9:16 AM")).value_or(0));
        // Held as a fraction of a day, like the other times; 15 seconds become 15 / 86400.
        // candleORB() turns it back into seconds.
        p_.sOpenFire_DelayTime = double(DelaySeconds(text("DelayTime", "00:00:15"))) / 86400.0;
        p_.sOpenFire_BasePriceType = whole("BasePriceType", "0");
        // A negative choice selects the candle's close as the base price, and the one below
        // selects breaks by completed bars.
        if (p_.sOpenFire_BasePriceType < 0) p_.sOpenFire_BasePriceType = 4;
        p_.sOpenFire_BandBreakType = whole("BandBreakType", "0");
        if (p_.sOpenFire_BandBreakType < 0) p_.sOpenFire_BandBreakType = 1;
        p_.sOpenFire_MultipleExOnSameTrend = basic::leadingNumber(text("MultipleOrderInSameTrend", "0")) != 0 ? -1 : 0;

        // What follows drops the day's progress. It must come before the replay in go(), which
        // would otherwise build on the old band, armed sides and stage counters.
        run_.resetDayState();
        p_.sOpenFire_SwpHighPrice = p_.sOpenFire_SwpLowPrice = 0;
        p_.sOpenFire_BandLowPrice = p_.sOpenFire_BandHighPrice = p_.sOpenFire_BandPrice = 0;
        disarmUp();
        disarmDown();
        p_.sOpenFire_CandleBrk = p_.sOpenFire_CandleBrkRejected = p_.sOpenFire_CandleBrkProcess = 0;
        p_.sOpenFire_Req2MktOpenPrice = 0;
        p_.sOpenFire_Req2WatingTime = 0;
        p_.sOpenFire_CandleBrkCounts = 0;
        p_.sOpenFire_CandleBrkType.clear();
        p_.sOpenFire_DayGapPrice = 0;
        p_.sOpenFire_ThresholdEntryTime = 0;
        p_.sOpenFire_ThresholdDirection = p_.sOpenFire_ThresholdBrkDirection = 0;
        p_.sOpenFire_ThresholdBreak = 0;
        p_.sOpenFire_BandUpColor = breakout::kGreen;
        p_.sOpenFire_BandDownColor = breakout::kRed;
        p_.sOpenFire_TmLoaded = -1;
    }

    // ---------------------------------------------------------------- helpers

    double H() const { return p_.sOpenFire_HighPrice; }
    // The working band. A zero edge means there is none, which is why the comparisons with it test
    // for zero first.
    double L() const { return p_.sOpenFire_LowPrice; }
    // Arming copies the current band edge, so the band must be set before this call. Outside the
    // inside-band type, signalStep() gives no signal for a side whose break price is zero.
    void armUp() {
        p_.sOpenFire_CandleBrkHighPrice = p_.sOpenFire_HighPrice;
        p_.sOpenFire_CandleBrkHighRcrd = p_.sOpenFire_OpenCandle;
    }
    void armDown() {
        p_.sOpenFire_CandleBrkLowPrice = p_.sOpenFire_LowPrice;
        p_.sOpenFire_CandleBrkLowRcrd = p_.sOpenFire_OpenCandle;
    }
    void disarmUp() { p_.sOpenFire_CandleBrkHighPrice = 0, p_.sOpenFire_CandleBrkHighRcrd = 0; }
    void disarmDown() { p_.sOpenFire_CandleBrkLowPrice = 0, p_.sOpenFire_CandleBrkLowRcrd = 0; }
    bool bothArmed() const { return p_.sOpenFire_CandleBrkHighPrice != 0 && p_.sOpenFire_CandleBrkLowPrice != 0; }
    // Prices and records are tested separately because some types fill them at different moments:
    // candleO2T() notes the records while it is still searching and sets the prices only at the
    // end.
    bool bothRecords() const { return p_.sOpenFire_CandleBrkHighRcrd != 0 && p_.sOpenFire_CandleBrkLowRcrd != 0; }
    // The meaning depends on the type: the base price has been taken, past bars have been tested,
    // or a side has been armed. Types with such a preparatory stage use it to tell that stage from
    // the later ones.
    bool process() const { return p_.sOpenFire_CandleBrkProcess != 0; }
    void setProcess(bool on) { p_.sOpenFire_CandleBrkProcess = on ? -1 : 0; }

    double distance(double base) const {
        // For type 1 the value is a percentage of the base: 0.5 on a base of 250 gives 1.25. For
        // other types it is used directly as price points.
        return p_.sOpenFire_EntryType == 1 ? Round2(base / 100 * p_.sOpenFire_EntryVal) : p_.sOpenFire_EntryVal;
    }

    void entryMarker(const QString& key, const char* word, double price, int record) {
        if (run_.replaying()) {
            // A full run draws nothing: the next live run draws the mark, which stands at a bar's
            // price, where the live run that made it put it.
            marks_.owed[key] = {word, price, record};
            return;
        }
        // The old mark is removed first, so a second call with the same key moves the mark.
        run_.c.chart.RemoveObject(breakout::kPictureMarker, key);
        run_.placeMarker(key, price, record, breakout::kExitSellTgtPicture,
                         run_.markText(QLatin1String(word), price, record));
    }

    // The time of the trade the chart applied last, the one being judged, as a date-time; the
    // newest bar's time when none is known. A timer run hands the chart several trades, so the
    // store's newest trade may be later than this one, and would end a confirmation delay early.
    double lastTradeTime() const {
        if (run_.replaying()) return run_.replayMoment();
        const double applied = c_.live.ticks.LastAppliedTradeTime;
        if (applied > 0) {
            // The stamp is held as a number. Fixed notation without decimals gives the parser
            // plain digits, where the default format could switch to an exponent for a value this
            // long.
            if (const auto t = dt::parseStamp(QString::number(applied, 'f', 0))) return *t;
        }
        return run_.dateOf(n_);
    }

    // ---------------------------------------------------------------- opening candle

    void openingCandleStep() {
        // The value 1 acts as a flag that a band has been handed in ready made; the newest bar
        // then serves as the opening candle. If that bar has no open yet, the search by time below
        // still runs.
        if (p_.sOpenFire_BandPrice == 1) {
            p_.sOpenFire_HighPrice = p_.sOpenFire_BandHighPrice;
            p_.sOpenFire_LowPrice = p_.sOpenFire_BandLowPrice;
            p_.sOpenFire_OpenCandle = n_;
            p_.sOpenFire_OpenPrice = run_.priceOpen(n_);
            p_.sOpenFire_ClosePrice = run_.priceClose(n_);
            if (p_.sOpenFire_OpenPrice != 0) return;
        }
        const double today = run_.today();
        const std::int64_t entryMinute = minuteOf(today) + dt::secondsOfDay(p_.sOpenFire_EntryTime) / 60;
        // The bar before the newest must have reached the entry minute. With five-minute bars
        // stamped 9:15, 9:20 and 9:25 and an entry at 9:16, nothing is found until the 9:25 bar
        // exists; the search then returns the 9:15 bar.
        if (n_ < 2 || entryMinute > minuteOf(run_.dateOf(n_ - 1))) return;
        int found = 0;
        // Going backwards, the first match is the latest of today's bars at or before the entry
        // minute. An older date ends the search, and the next call tries again.
        for (int r = n_; r >= 1; --r) {
            const double date = run_.dateOf(r);
            if (dt::datePart(date) == today && minuteOf(date) <= entryMinute) {
                found = r;
                break;
            }
            if (dt::datePart(date) < today) break;
        }
        if (found == 0) return;
        p_.sOpenFire_OpenCandleTime = run_.dateOf(found);
        const double open = run_.priceOpen(found);
        // Leaving the open at zero keeps the chart in the search state, so the candle is looked up
        // again on the next call.
        if (!(open > 0)) return;
        p_.sOpenFire_OpenCandle = found;
        p_.sOpenFire_OpenPrice = open;
        const std::int32_t type = p_.sOpenFire_BreakOutType;
        // The band type takes its edges and its mark from basePrice(), measured from a base that
        // may not be this candle's open.
        if (type != T::BandBreakout) {
            p_.sOpenFire_HighPrice = run_.priceHigh(found);
            p_.sOpenFire_LowPrice = run_.priceLow(found);
            p_.sOpenFire_ClosePrice = run_.priceClose(found);
            entryMarker(kEntryMarker, "Open Price : ", open, found);
        }
        if (type == T::CandleHLORB && p_.sOpenFire_EntryType == 2) {
            // With entry type 2 the switching band replaces the candle just taken, if it names a
            // record. The second mark uses the same key and so replaces the first.
            const auto band = BandSwitchingForORB_Momentum(c_, false);
            if (band && (*band)[0] > 0) {
                takeBand(*band);
                entryMarker(kEntryMarker, "Open Price : ", p_.sOpenFire_OpenPrice, p_.sOpenFire_OpenCandle);
            }
        }
    }

    void takeBand(const OrbBandResult& band) {
        // The result holds, in this order, record number, open, high and low. Both callers check
        // that the record number is positive before they hand it over.
        p_.sOpenFire_OpenCandle = basic::toInt32(band[0]);
        p_.sOpenFire_OpenPrice = band[1];
        p_.sOpenFire_HighPrice = band[2];
        p_.sOpenFire_LowPrice = band[3];
    }

    // ---------------------------------------------------------------- type step

    void typeStep() {
        // The forming bar's close and the last completed bar's open and close are read once here;
        // the types differ in which of them may confirm a break.
        const double c = run_.rawClose(n_);
        const double c1 = run_.rawClose(n_ - 1);
        const double o1 = run_.c.chart.GetValue(run_.open, n_ - 1);
        switch (p_.sOpenFire_BreakOutType) {
        case T::BandBreakout:
            bandBreakout(c1);
            break;
        case T::InsideBand:
            insideBand();
            break;
        case T::CandleHL:
            if (!bothArmed()) armUp(), armDown();
            break;
        case T::CandleHLPro:
            candleHLPro();
            break;
        case T::CandleHLCB:
            candleHLCB(c);
            break;
        case T::CandleO2T:
            candleO2T();
            break;
        case T::CandleO2CPro:
            candleO2CPro(c);
            break;
        case T::CandleO2CC:
        case T::CandleO2COC:
            candleBody(o1, c1, p_.sOpenFire_BreakOutType == T::CandleO2COC);
            break;
        case T::BreakoutC2C:
            breakoutC2C(c1);
            break;
        case T::CandleHLORB:
            // The delay is measured from bar to bar: the step acts on the first call of each bar.
            if (run_.firstCallOnBar(QStringLiteral("orb"))) candleORB(c, c1);
            break;
        case T::CandleOHL:
            // Runs until both sides are armed. The band spans the close and the extreme in the
            // candle's own direction: open 100, high 104, low 97 and close 98 give 98 over 97,
            // while a close of 102 gives 104 over 102.
            if (p_.sOpenFire_OpenPrice > 0 && (p_.sOpenFire_CandleBrkHighPrice == 0 || p_.sOpenFire_CandleBrkLowPrice == 0)) {
                if (p_.sOpenFire_OpenPrice >= p_.sOpenFire_ClosePrice) {
                    p_.sOpenFire_HighPrice = p_.sOpenFire_ClosePrice;
                } else {
                    p_.sOpenFire_LowPrice = p_.sOpenFire_ClosePrice;
                }
                armUp();
                armDown();
                setProcess(true);
            }
            break;
        // A type without a case arms no side, so signalStep() stays silent for it.
        default:
            break;
        }
    }

    void bandBreakout(double c1) {
        // When basePrice() arms both sides at once, there is nothing left to do here. With breaks
        // by completed bars only one side is armed at a time, so this step goes on and can turn
        // the direction.
        if (bothRecords()) return;
        if (!process()) {
            basePrice();
            return;
        }
        if (p_.sOpenFire_BandBreakType != 1) return;
        // A completed close above the band arms the buy and withdraws the sell. The record test
        // keeps this from repeating on each trade while the side stays armed.
        if (H() != 0 && c1 > H() && p_.sOpenFire_CandleBrkHighRcrd == 0) {
            armUp();
            p_.sOpenFire_OrderInitiateType = Kind::Buy;
            disarmDown();
        }
        if (L() != 0 && c1 < L() && p_.sOpenFire_CandleBrkLowPrice == 0) {
            armDown();
            p_.sOpenFire_OrderInitiateType = Kind::Sell;
            disarmUp();
        }
    }

    void basePrice() {
        const int r = p_.sOpenFire_OpenCandle;
        const std::int32_t kind = p_.sOpenFire_BasePriceType;
        if (kind == 1) {
            p_.sOpenFire_OpenPrice = run_.priceOpen(r);
            setProcess(true);
        } else if (kind == 0) {
            // The day's open may not be known yet. The base is then left unset, and the next call
            // asks again.
            const double o = run_.dayOpen();
            p_.sOpenFire_Req2MktOpenPrice = run_.family.dayQuoteRequested ? -1 : 0;
            if (o > 0) {
                p_.sOpenFire_OpenPrice = o;
                setProcess(true);
            }
        } else if (kind >= 2 && kind <= 5 && r < n_) {
            // These prices are taken only once a newer bar exists, because the high, low and close
            // of a forming bar can still change.
            const double high = run_.priceHigh(r), low = run_.priceLow(r), close = run_.priceClose(r);
            const double base = kind == 2 ? high : kind == 3 ? low : kind == 4 ? close
                                                                 : basic::roundHalfEven((high + low + close) / 3, 1);
            // The base replaces the candle's open, since bandStep() measures the distance and
            // draws the open line from this field.
            p_.sOpenFire_OpenPrice = base;
            if (base > 0) setProcess(true);
        }
        if (!process()) return;
        const double base = p_.sOpenFire_OpenPrice;
        p_.sOpenFire_EntryPrice = distance(base);
        // With a base of 200 and an entry of 0.5 percent the distance is 1, which puts the edges
        // at 201 and 199.
        p_.sOpenFire_HighPrice = base + p_.sOpenFire_EntryPrice;
        p_.sOpenFire_LowPrice = base - p_.sOpenFire_EntryPrice;
        // Break type 0 lets the live price break either side at once; type 1 leaves the arming to
        // a completed bar's close in bandBreakout().
        if (p_.sOpenFire_BandBreakType == 0) armUp(), armDown();
        entryMarker(kEntryMarker, "Entry Price : ", base, r);
    }

    void insideBand() {
        const double d = distance(p_.sOpenFire_OpenPrice);
        p_.sOpenFire_EntryPrice = d;
        // Both edges are rounded down to a tick of 0.05. An open of 101.37 with a distance of 1
        // gives 102.35 and 100.35. The open itself is not changed, so repeating this step gives
        // the same band.
        p_.sOpenFire_HighPrice = RoundToTickSize(p_.sOpenFire_OpenPrice + d, 1, 1);
        p_.sOpenFire_LowPrice = RoundToTickSize(p_.sOpenFire_OpenPrice - d, 1, 1);
    }

    void candleHLPro() {
        const int oc = p_.sOpenFire_OpenCandle;
        // At least one bar after the opening candle must have closed before there is anything to
        // test.
        if (n_ <= oc + 1 || bothRecords()) return;
        const auto test = [&](int i) {
            if (!(p_.sOpenFire_OpenPrice > 0)) return;
            const double close = run_.rawClose(i);
            if (H() != 0 && close > H() && p_.sOpenFire_CandleBrkHighPrice == 0) {
                // The level moves out to the extreme of the bar that broke it: with a high of 110,
                // a bar closing at 111 with a high of 112 sets both band and break price to 112.
                // The zero test lets each side move once.
                p_.sOpenFire_HighPrice = p_.sOpenFire_CandleBrkHighPrice = run_.rawHigh(i);
                p_.sOpenFire_CandleBrkHighRcrd = i;
            } else if (L() != 0 && close < L() && p_.sOpenFire_CandleBrkLowPrice == 0) {
                p_.sOpenFire_LowPrice = p_.sOpenFire_CandleBrkLowPrice = run_.rawLow(i);
                p_.sOpenFire_CandleBrkLowRcrd = i;
            }
        };
        // The first pass catches up on the bars closed since the opening candle, oldest first;
        // afterwards only the bar that has just closed needs testing.
        if (!process()) {
            // Completed bars only: the forming bar is tested once it has closed.
            for (int i = oc + 1; i <= n_ - 1; ++i) test(i);
            setProcess(true);
        } else if (run_.firstCallOnBar(QStringLiteral("hl pro"))) {
            test(n_ - 1);
        }
    }

    void candleHLCB(double c) {
        if (!(p_.sOpenFire_OpenPrice > 0)) return;
        const int oc = p_.sOpenFire_OpenCandle;
        const double entry = p_.sOpenFire_EntryVal;
        if (!process()) {
            // Only the bar directly after the candidate candle may break it. The count set below
            // then blocks further attempts during that bar.
            if (n_ == oc + 1) {
                if (p_.sOpenFire_CandleBrkCounts != 0) return;  // a break seen this bar that did not proceed
                p_.sOpenFire_HighPrice = run_.priceHigh(oc);
                p_.sOpenFire_LowPrice = run_.priceLow(oc);
                if (c > H()) {
                    p_.sOpenFire_CandleBrkCounts = 1;
                    p_.sOpenFire_CandleBrkType = Kind::Buy;
                } else if (c < L()) {
                    p_.sOpenFire_CandleBrkCounts = 1;
                    p_.sOpenFire_CandleBrkType = Kind::Sell;
                } else {
                    return;
                }
                bool proceed = true;
                // A candle wider than the entry value is not armed. With high 110, low 100, entry
                // 6 and price 111, the capped high is 106, which is not above 111; the sell side
                // mirrors this.
                if (H() - L() > entry) {
                    if (p_.sOpenFire_CandleBrkType == Kind::Buy) {
                        p_.sOpenFire_HighPrice = L() + entry;
                        proceed = L() + entry > c;
                    } else {
                        p_.sOpenFire_LowPrice = H() - entry;
                        proceed = H() - entry < c;
                    }
                }
                if (proceed) {
                    armUp();
                    armDown();
                    p_.sOpenFire_CandleBrkCounts = 2;
                    setProcess(true);
                }
            } else if (n_ > oc + 1) {
                p_.sOpenFire_CandleBrkCounts = 0;
                p_.sOpenFire_CandleBrkType.clear();
                // The bar passed without arming, so the candidate moves on to the last completed
                // bar, which the next call tests against the forming one.
                p_.sOpenFire_OpenCandle = n_ - 1;
            }
            return;
        }
        if (!bothArmed() || !run_.hasEntry()) return;
        TradeManagerEntry& e = run_.entry();
        const bool buy = p_.sOpenFire_CandleBrkType == Kind::Buy;
        // Stage 2 waits for the order to become a position, then hands it a target and a stop
        // once. A buy at 100 with a distance of 10 gets a target of 120 and the previous bar's low
        // as its stop.
        if (p_.sOpenFire_CandleBrkCounts == 2 && e.PositionOpen) {
            e.PLMode = EntryPLModes::TradeManager;
            e.TargetModified = true;
            e.StopLossModified = true;
            e.TargetPrice = buy ? e.NetPrice + 2 * p_.sOpenFire_EntryPrice : e.NetPrice - 2 * p_.sOpenFire_EntryPrice;
            e.StopLossPrice = buy ? run_.rawLow(n_ - 1) : run_.rawHigh(n_ - 1);
            p_.sOpenFire_CandleBrkCounts = 3;
            // Own copies are kept because stage 3 compares the price with them after the position
            // has closed.
            p_.sOpenFire_TgtPrice = e.TargetPrice;
            p_.sOpenFire_SLPrice = e.StopLossPrice;
        } else if (p_.sOpenFire_CandleBrkCounts == 3 && !e.PositionOpen) {
            const bool reached = buy ? (c >= p_.sOpenFire_TgtPrice || c <= p_.sOpenFire_SLPrice)
                                     : (c <= p_.sOpenFire_TgtPrice || c >= p_.sOpenFire_SLPrice);
            // The search starts again from the current bar only when the position is closed and
            // the price is at or beyond the target or the stop. A position closed between the two
            // leaves the stage as it is.
            if (reached) {
                setProcess(false);
                p_.sOpenFire_CandleBrkCounts = 0;
                p_.sOpenFire_CandleBrkType.clear();
                p_.sOpenFire_OpenCandle = n_;
            }
        }
    }

    void candleO2T() {
        const int oc = p_.sOpenFire_OpenCandle;
        if (oc < 1 || bothRecords()) return;
        const double t = run_.dateOf(oc);
        const double day = dt::datePart(t);
        const bool today = day == run_.today();
        int b = oc;
        // The day's first bar: its predecessor is of an earlier date (record 1 of today counts).
        while (b >= 1) {
            // The walk ends only within today's date. If the opening candle is of another day, no
            // bar qualifies, the index runs down to zero and the step returns without arming.
            const bool first = today && (b == 1 || run_.dayOf(b - 1) < day);
            if (first) break;
            // Equality counts, so among equal highs the earliest bar walked gives the record.
            if (run_.priceHigh(b) >= H()) {
                p_.sOpenFire_HighPrice = run_.priceHigh(b);
                p_.sOpenFire_CandleBrkHighRcrd = b;
            }
            if (L() == 0 || run_.priceLow(b) <= L()) {
                p_.sOpenFire_LowPrice = run_.priceLow(b);
                p_.sOpenFire_CandleBrkLowRcrd = b;
            }
            --b;
        }
        if (b < 1) return;
        p_.sOpenFire_OpenCandleTime = run_.dateOf(b);
        const double open = run_.priceOpen(b);
        // The anchor moves to the day's first bar, while the open price stays that of the
        // entry-time bar. With bars 1 to 3 ranging 99-104, 102-107 and 101-105 and the entry at
        // bar 3, the band becomes 107 from bar 2 and 99 from bar 1.
        if (open > 0) p_.sOpenFire_OpenCandle = b;
        if (run_.priceHigh(b) > H()) {
            p_.sOpenFire_HighPrice = run_.priceHigh(b);
            p_.sOpenFire_CandleBrkHighRcrd = b;
        }
        if (run_.priceLow(b) < L()) {
            p_.sOpenFire_LowPrice = run_.priceLow(b);
            p_.sOpenFire_CandleBrkLowRcrd = b;
        }
        p_.sOpenFire_CandleBrkHighPrice = H();
        p_.sOpenFire_CandleBrkLowPrice = L();
        // A key of its own lets this mark stand beside the entry-time mark.
        entryMarker(kMarketOpenMarker, "Open Price : ", open, b);
    }

    void candleO2CPro(double c) {
        const double top = std::max(p_.sOpenFire_OpenPrice, p_.sOpenFire_ClosePrice);
        const double bottom = std::min(p_.sOpenFire_OpenPrice, p_.sOpenFire_ClosePrice);
        // The references write straight into the chart's parameters, so stage and direction
        // survive until the next trade. Stage 0 arms the candle's body; later stages only move the
        // band edges.
        std::int32_t& stage = p_.sOpenFire_CandleBrkCounts;
        QString& dir = p_.sOpenFire_CandleBrkType;
        if (stage == 0) {
            if (p_.sOpenFire_OpenPrice > 0 && !bothArmed() && !process()) {
                p_.sOpenFire_HighPrice = top;
                p_.sOpenFire_LowPrice = bottom;
                armUp();
                armDown();
                setProcess(true);
                stage = 1;
                dir.clear();
            }
            return;
        }
        if (!bothArmed() || !(p_.sOpenFire_OpenPrice > 0) || !process()) return;
        // The break prices still hold the original body after the band edges have been moved, so
        // the midpoint and extension below are measured from a fixed base.
        const double u = p_.sOpenFire_CandleBrkHighPrice, d = p_.sOpenFire_CandleBrkLowPrice;
        if (stage == 1 || stage == 2) {
            if (!run_.entry().PositionOpen) return;
            // With a body of 100 to 104, a buy moves the lower edge to 102 and switches the upper
            // one off. Once the price passes 106, half a body beyond the break, the lower edge
            // rises to 104.
            const double m = Round2((u + d) / 2);
            if (stage == 1) {
                if (H() != 0 && c > H()) {
                    p_.sOpenFire_LowPrice = m, p_.sOpenFire_HighPrice = 0, stage = 2, dir = Kind::Buy;
                } else if (L() != 0 && c < L()) {
                    p_.sOpenFire_HighPrice = m, p_.sOpenFire_LowPrice = 0, stage = 2, dir = Kind::Sell;
                }
                return;
            }
            if (dir == Kind::Buy && c > u + (u - d) / 2) {
                p_.sOpenFire_LowPrice = u, stage = 3;
            } else if (dir == Kind::Sell && c < d - (u - d) / 2) {
                p_.sOpenFire_HighPrice = d, stage = 3;
            } else if (dir == Kind::Sell && H() != 0 && c > H()) {
                // The price has come back through the moved edge, so the direction turns and the
                // forming bar's extreme becomes the opposite edge. Both sides stay armed, which
                // lets signalStep() signal the turn.
                p_.sOpenFire_LowPrice = run_.rawLow(n_), stage = 3, dir = Kind::Buy;
            } else if (dir == Kind::Buy && L() != 0 && c < L()) {
                p_.sOpenFire_HighPrice = run_.rawHigh(n_), stage = 3, dir = Kind::Sell;
            }
            return;
        }
        // From stage 3 on, only a cross of the opposite edge matters, and each one turns the
        // direction again.
        if (dir == Kind::Sell && H() != 0 && c > H()) {
            p_.sOpenFire_LowPrice = run_.rawLow(n_), stage = 4, dir = Kind::Buy;
        } else if (dir == Kind::Buy && L() != 0 && c < L()) {
            p_.sOpenFire_HighPrice = run_.rawHigh(n_), stage = 4, dir = Kind::Sell;
        }
    }

    void candleBody(double o1, double c1, bool needOpen) {
        if (bothArmed()) return;
        p_.sOpenFire_HighPrice = std::max(p_.sOpenFire_OpenPrice, p_.sOpenFire_ClosePrice);
        p_.sOpenFire_LowPrice = std::min(p_.sOpenFire_OpenPrice, p_.sOpenFire_ClosePrice);
        // With a body of 100 to 104, a completed bar that opened at 103 and closed at 105 arms the
        // buy side; when the open is needed too, it does not, because 103 is not above 104.
        if (p_.sOpenFire_CandleBrkHighPrice == 0 && c1 > H() && (!needOpen || o1 > H())) {
            armUp();
            disarmDown();
            setProcess(true);
        } else if (p_.sOpenFire_CandleBrkLowPrice == 0 && c1 < L() && (!needOpen || o1 < L())) {
            armDown();
            disarmUp();
            setProcess(true);
        }
    }

    void breakoutC2C(double c1) {
        const double close = p_.sOpenFire_ClosePrice;
        if (H() != 0 && c1 > H() && p_.sOpenFire_CandleBrkHighRcrd == 0) {
            // Both edges collapse onto the opening candle's close, which becomes the break price.
            // With a close of 250, a completed bar at 251 arms the buy at 250, and a later one at
            // 249 turns it into a sell at 250.
            p_.sOpenFire_HighPrice = p_.sOpenFire_LowPrice = close;
            p_.sOpenFire_CandleBrkHighPrice = close;
            p_.sOpenFire_CandleBrkHighRcrd = p_.sOpenFire_OpenCandle;
            p_.sOpenFire_OrderInitiateType = Kind::Buy;
            disarmDown();
            setProcess(true);
        }
        if (L() != 0 && c1 < L() && p_.sOpenFire_CandleBrkLowPrice == 0) {
            p_.sOpenFire_LowPrice = p_.sOpenFire_HighPrice = close;
            p_.sOpenFire_CandleBrkLowPrice = close;
            p_.sOpenFire_CandleBrkLowRcrd = p_.sOpenFire_OpenCandle;
            p_.sOpenFire_OrderInitiateType = Kind::Sell;
            disarmUp();
            setProcess(true);
        }
        // Until a side is armed the band is a single price, so the next completed close on either
        // side of it counts as a break.
        if (!process()) p_.sOpenFire_HighPrice = p_.sOpenFire_LowPrice = close;
    }

    // ---- Candle - H/L ORB: sides armed after a confirmation delay, with the day-gap rule.

    void startDelay(double t, std::int64_t d) {
        p_.sOpenFire_ThresholdEntryTime = t + double(d) / 86400.0;
        p_.sOpenFire_ThresholdBreak = -1;
    }
    bool delayPassed(double t) const {
        // The end must lie strictly before the trade, in whole seconds: a delay of 15 started at
        // 9:20:00 passes from 9:20:16. A length of -10 ends in the past and so passes at once.
        return p_.sOpenFire_ThresholdBreak != 0 && secondsOf(p_.sOpenFire_ThresholdEntryTime) < secondsOf(t);
    }
    bool delayRuns() const { return p_.sOpenFire_ThresholdBreak != 0; }

    void candleORB(double c, double c1) {
        if (!(p_.sOpenFire_OpenPrice > 0)) return;
        if (p_.sOpenFire_CandleBrkHighPrice != 0 && p_.sOpenFire_CandleBrkLowPrice != 0) return;
        // The entry distance is also the limit for the day gap. The gap is read until the quote
        // shows a change other than zero and is then kept; entry type 2 does not read it here.
        if (p_.sOpenFire_EntryType != 2) {
            if (p_.sOpenFire_EntryType == 0) p_.sOpenFire_EntryPrice = p_.sOpenFire_EntryVal;
            if (p_.sOpenFire_EntryType == 1) p_.sOpenFire_EntryPrice = Round2(p_.sOpenFire_ClosePrice / 100 * p_.sOpenFire_EntryVal);
            // The store's change is the day before's until the feed's snapshot of this session comes.
            const QuoteRecord* q = p_.sOpenFire_DayGapPrice == 0 ? run_.dayQuote() : nullptr;
            if (q != nullptr && std::abs(q->ChangeRs) > 0) {
                p_.sOpenFire_DayGapPrice = q->ChangeRs;
            }
        }
        const bool onComplete = p_.sOpenFire_BandBreakType == 1;
        const double price = onComplete ? c1 : c;
        // Real seconds; a completed bar's close confirms in the same call.
        const std::int64_t d = onComplete ? -10 : std::int64_t(dt::secondsOfDay(p_.sOpenFire_DelayTime));
        const double t = lastTradeTime();
        if (p_.sOpenFire_EntryType == 2) {
            const auto band = BandSwitchingForORB_Momentum(c_, true);
            if (band) {
                // A band on another record replaces the current one. A result without a record
                // clears both edges, which stops the tests below, and no result at all leaves the
                // band as it was.
                if ((*band)[0] > 0 && basic::toInt32((*band)[0]) != p_.sOpenFire_OpenCandle) {
                    takeBand(*band);
                } else if (!((*band)[0] > 0)) {
                    p_.sOpenFire_HighPrice = p_.sOpenFire_LowPrice = 0;
                }
            }
        }
        std::int32_t& dir = p_.sOpenFire_ThresholdDirection;
        std::int32_t& kind = p_.sOpenFire_ThresholdBrkDirection;
        const double gap = std::abs(p_.sOpenFire_DayGapPrice);
        // A gap within the entry distance trades a break in its own direction: with a distance of
        // 10, a change of 8 comes here and a change of 12 goes on to the gap rule below.
        if (!(gap > p_.sOpenFire_EntryPrice) || p_.sOpenFire_DayGapPrice == 0) {
            if (H() != 0 && price > H()) {
                // A change of direction starts the delay afresh and withdraws the side until it
                // has passed, so a price that merely touches the zone does not arm it.
                if (!(delayRuns() && dir == 1)) dir = 1, startDelay(t, d), disarmUp();
                if (delayPassed(t) && dir == 1) {
                    armUp();
                    p_.sOpenFire_OrderInitiateType = Kind::Buy;
                    kind = 1;
                    p_.sOpenFire_ThresholdBreak = 0;
                    disarmDown();
                }
            } else if (L() != 0 && price < L()) {
                if (!(delayRuns() && dir == 2)) dir = 2, startDelay(t, d), disarmDown();
                if (delayPassed(t) && dir == 2) {
                    armDown();
                    p_.sOpenFire_OrderInitiateType = Kind::Sell;
                    kind = 2;
                    p_.sOpenFire_ThresholdBreak = 0;
                    disarmUp();
                }
            } else if (H() != 0 && L() != 0 && H() > price && price > L()) {
                // Back inside the band, the side last chosen is armed again after its delay, ready
                // for the next break. Without an earlier choice nothing is armed.
                if (!(delayRuns() && dir == 3)) dir = 3, startDelay(t, d);
                if (delayPassed(t) && dir == 3) {
                    kind = 3;
                    p_.sOpenFire_ThresholdBreak = 0;
                    if (p_.sOpenFire_OrderInitiateType == Kind::Buy) armUp(), disarmDown();
                    if (p_.sOpenFire_OrderInitiateType == Kind::Sell) armDown(), disarmUp();
                }
            }
            return;
        }
        if (H() == 0 || L() == 0) return;
        // After swapBand() the lower field holds the former high, so this comparison tells whether
        // the exchange has taken place.
        const bool swapped = L() > H();
        if ((!swapped && price > H()) || (swapped && price > L())) {
            if (!(delayRuns() && kind == 3)) startDelay(t, d), kind = 3, disarmDown();
            if (delayPassed(t)) {
                // On a gap day a confirmed move beyond the band only notes the opposite direction:
                // above the high it notes 2, the sell. Arming waits until the price has come back
                // inside.
                if (dir != 2 && !swapped) {
                    dir = 2, kind = 2, p_.sOpenFire_ThresholdBreak = 0;
                } else if (dir == 2 && swapped) {
                    kind = 3, p_.sOpenFire_ThresholdBreak = 0;
                    // With the edges exchanged, the sell is armed again at the former high while
                    // the price is above it, so that a fall back through that level can signal.
                    p_.sOpenFire_CandleBrkLowPrice = L();
                    p_.sOpenFire_CandleBrkLowRcrd = p_.sOpenFire_OpenCandle;
                }
            }
        } else if ((!swapped && price < L()) || (swapped && price < H())) {
            if (!(delayRuns() && kind == 3)) startDelay(t, d), kind = 3, disarmUp();
            if (delayPassed(t)) {
                if (dir != 1 && !swapped) {
                    dir = 1, kind = 1, p_.sOpenFire_ThresholdBreak = 0;
                } else if (dir == 1 && swapped) {
                    kind = 3, p_.sOpenFire_ThresholdBreak = 0;
                    p_.sOpenFire_CandleBrkHighPrice = H();
                    p_.sOpenFire_CandleBrkHighRcrd = p_.sOpenFire_OpenCandle;
                }
            }
        } else if (dir == 1 || dir == 2) {
            const std::int32_t want = dir;
            if (!(delayRuns() && kind == want)) startDelay(t, d), kind = want, want == 1 ? disarmUp() : disarmDown();
            if (delayPassed(t)) {
                // The exchange must come before arming, which copies the edges. With a band of 110
                // over 100, a move to 112 and a return to 108 make the lower field 110; the sell
                // is armed there, and 108 is already below it.
                swapBand();
                if (want == 1) {
                    armUp(), disarmDown();
                    p_.sOpenFire_OrderInitiateType = Kind::Buy;
                } else {
                    armDown(), disarmUp();
                    p_.sOpenFire_OrderInitiateType = Kind::Sell;
                }
                kind = want;
                p_.sOpenFire_ThresholdBreak = 0;
            }
        }
    }

    void swapBand() {
        // The original edges are saved once and the exchange is made from the saved values, so a
        // second call does not turn the band back.
        if (p_.sOpenFire_SwpHighPrice == 0) p_.sOpenFire_SwpHighPrice = H();
        if (p_.sOpenFire_SwpLowPrice == 0) p_.sOpenFire_SwpLowPrice = L();
        if (p_.sOpenFire_SwpHighPrice != 0) p_.sOpenFire_HighPrice = p_.sOpenFire_SwpLowPrice;
        if (p_.sOpenFire_SwpLowPrice != 0) p_.sOpenFire_LowPrice = p_.sOpenFire_SwpHighPrice;
    }

    // ---------------------------------------------------------------- band step

    void bandStep() {
        const std::int32_t type = p_.sOpenFire_BreakOutType;
        p_.sOpenFire_EntryPrice = distance(p_.sOpenFire_OpenPrice);
        if (type == T::InsideBand) insideBand();
        // These two types need no confirmation, so both sides are armed again at the current edges
        // on each call.
        if (type == T::InsideBand || type == T::CandleHL) armUp(), armDown();
        if (run_.replaying()) return;

        const bool yellowWhenIdle = (type == T::BandBreakout && !process()) || (type >= 3 && type <= 11);
        // The inside band sells at its upper edge and buys at its lower one, so the colours change
        // places.
        std::int32_t upColour = type == T::InsideBand ? p_.sOpenFire_BandDownColor : p_.sOpenFire_BandUpColor;
        std::int32_t downColour = type == T::InsideBand ? p_.sOpenFire_BandUpColor : p_.sOpenFire_BandDownColor;
        // Yellow marks an edge that is not armed yet and therefore cannot give a signal.
        if (yellowWhenIdle && p_.sOpenFire_CandleBrkHighPrice == 0) upColour = breakout::kYellow;
        if (yellowWhenIdle && p_.sOpenFire_CandleBrkLowPrice == 0) downColour = breakout::kYellow;
        const int anchor = p_.sOpenFire_OpenCandle;
        run_.drawBand(breakout::kBandUpKey, H(), upColour, breakout::kBandUpText, anchor);
        run_.drawBand(breakout::kBandDownKey, L(), downColour, breakout::kBandDownText, anchor);
        if (type == T::BreakoutC2C && process()) {
            // The side that is not armed loses its line; its text stays.
            if (p_.sOpenFire_CandleBrkHighPrice == 0) run_.c.chart.RemoveObject(breakout::kLine, breakout::kBandUpKey);
            if (p_.sOpenFire_CandleBrkLowPrice == 0) run_.c.chart.RemoveObject(breakout::kLine, breakout::kBandDownKey);
        }
        const bool openLine = (type == T::BandBreakout && process()) || type == T::InsideBand || type == T::CandleHLCB;
        if (openLine) {
            run_.drawBand(breakout::kOpenLineKey, p_.sOpenFire_OpenPrice, c_.window.grid.EmbossOpenColor,
                          breakout::kOpenLineText, anchor);
        } else {
            // Types without an open line remove it, so none stays behind from an earlier state of
            // the chart.
            run_.removeBand(breakout::kOpenLineKey, breakout::kOpenLineText);
        }
    }

    // ---------------------------------------------------------------- signal step

    bool blocked(const QString& side) {
        const ChartSignalState& s = run_.signal;
        // Without repeats, a side that is already the trend or the signal is refused. With repeats
        // it may come again, but not while a position is open in that trend.
        if ((s.StockTrend == side || s.CurrentSignal == side) && p_.sOpenFire_MultipleExOnSameTrend == 0) return true;
        return s.StockTrend == side && run_.entry().PositionOpen;
    }

    void signal(const QString& side, bool removeEarlier) {
        const bool buy = side == Kind::Buy;
        const double price = Round2(buy ? run_.rawLow(n_) : run_.rawHigh(n_));
        if (removeEarlier && !run_.replaying()) run_.c.chart.RemoveObject(buy ? breakout::kBuySymbol : breakout::kSellSymbol, side);
        // The key is the side itself, without a number. A buy mark stands at the bar's low and a
        // sell mark at its high.
        run_.placeSideSymbol(side, side, price, n_);
        ChartSignalState& s = run_.signal;
        s.StockTrend = side;
        s.CurrentSignal = side;
        s.CurrentSignalRecord = n_;
        s.MultipleExOnSameTrend = p_.sOpenFire_MultipleExOnSameTrend != 0;
    }

    void signalStep() {
        const double c = run_.rawClose(n_);
        if (!(c > 0) || !(p_.sOpenFire_OpenPrice > 0)) return;
        if (p_.sOpenFire_BreakOutType == T::InsideBand) {
            // Reaching the edge is enough here, and the trade goes against the move: with an upper
            // edge of 102.35, a price of 102.35 sells.
            if (H() != 0 && c >= H()) {
                if (!blocked(Kind::Sell)) signal(Kind::Sell, true);
            } else if (L() != 0 && c <= L()) {
                if (!blocked(Kind::Buy)) signal(Kind::Buy, true);
            }
            return;
        }
        // The other types need a price strictly beyond an armed edge. The test for arming also
        // keeps an exchanged gap band working: the price may lie above the upper field there, but
        // that side is disarmed, so the sell is tested next.
        if (H() != 0 && c > H() && p_.sOpenFire_CandleBrkHighPrice != 0) {
            if (!blocked(Kind::Buy)) signal(Kind::Buy, false);
        } else if (L() != 0 && c < L() && p_.sOpenFire_CandleBrkLowPrice != 0) {
            if (!blocked(Kind::Sell)) signal(Kind::Sell, false);
        }
    }

    // Must stay declared before the parameter reference, which is bound to a member of this
    // object; members are initialised in the order of declaration.
    BreakoutRun run_;
    OpenFireParams& p_;
    StrategyChart& c_;
    TimeBreakoutMarks& marks_;
    // The newest record's number, read at the start of each step; the type, band and signal code
    // rely on it, so newestBar() has to set it first.
    int n_ = 0;
};

}  // namespace

void TimeBreakoutStrategy(StrategyChart& c, bool lastRecordOnly, bool asSignalSource) {
    TimeBreakoutRun(c, lastRecordOnly).go(asSignalSource);
}

}  // namespace zentor
