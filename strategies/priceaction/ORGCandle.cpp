/*
 * Follows the forming candle's close against its open and turns changes of trend into marks and
 * signals. On a newest-bar run detect() first moves the trend by price alone, without looking at
 * the clock; newestBar() then decides from the time window and the entry count whether that trend
 * becomes a signal, the limit mark or an exit. The two meet in sOHOL_Trend, its record, and
 * sOHOL_ChngOfTrend, which is 1 while a change awaits its mark. The settings are loaded on a full
 * run only, and newest-bar runs work with what the chart then holds.
 */
#include "strategies/priceaction/ORGCandle.h"

#include "platform/Basic.h"
#include "platform/BasicError.h"
#include "platform/DateTime.h"
#include "strategies/framework/StrategyContract.h"
#include "strategies/priceaction/PriceActionRun.h"

namespace zentor {

namespace {

namespace Kind = StrategySignalKind;
using priceaction::CandleTrendState;
using priceaction::PriceActionRun;

const QString kOrgSection = QStringLiteral("ORG Candle");
const QString kOrgBuyKey = QStringLiteral("BUY");
const QString kOrgSellKey = QStringLiteral("SELL");
const QString kOrgExitKey = QStringLiteral("EXIT");

// What ORG Candle keeps besides the candle trend: the records of the trade-limit mark and lines
// already written, so that none is written again on the next quote.
struct OrgCandleMarks final : StrategyMemory {
    std::int32_t limitMarkRecord = 0;
    std::int32_t limitLineRecord = 0;
};

class ORGRun : public PriceActionRun {
public:
    ORGRun(StrategyChart& chart, bool lastRecordOnly)
        : PriceActionRun(chart, lastRecordOnly, priceaction::Ids::ORGCandle,
                         QStringLiteral("Chart>>ORGCandleStrategy... : ")),
          t(priceaction::CandleTrendOf(chart, priceaction::Ids::ORGCandle)),
          s(chart.window.ohol),
          marks(chart.state.Own<OrgCandleMarks>(priceaction::Ids::ORGCandle)) {}

    void run(bool asSignalSource) {
        trapped([&] {
            // This comes before the record test, so a new day drops the old trend even while the
            // chart has fewer than two records.
            candleTrendDayMovedOn(t);
            if (count() < 2) return;
            if (!lastRecordOnly) {
                signal.StockTrend.clear();
                signal.CurrentSignal.clear();
                signal.CurrentSignalRecord = 0;
                t.sOHOL_TrendRecord = 0;
                s.sOHOL_NoOfTradeExcut = 0;
                marks = OrgCandleMarks{};
                loadSettings();
            }
            SetTradeSupportStatus(c);
            dynamicExitForThisChart();
            if (!lastRecordOnly) return;
            newestBar(asSignalSource);
        });
    }

private:
    void loadSettings() { priceaction::LoadOrgCandleSettings(c, logPrefix, true); }

    double distance(int type, double value, double open) const {
        return priceaction::OrgCandleDistance(type, value, open);
    }

    // The close must lie strictly between the two distances. With an open of 100 and distances 10
    // and 20, a close of 115 buys, 85 sells, and 125 does neither. The side already held gives no
    // new entry, so the same side can enter again only after the trend has turned to EXIT or to
    // the other side.
    void detect(double o, double cl, double e, double th, int r) {
        const bool buy = t.sOHOL_Trend != Kind::Buy && o + e < cl && cl < o + th;
        const bool sell = !buy && t.sOHOL_Trend != Kind::Sell && cl < o - e && o - th < cl;
        if (buy || sell) {
            // An entry adds one when the trend last changed in this same candle and otherwise
            // starts the count at 1. An exit moves the record too, so BUY, EXIT, BUY within one
            // candle counts 2.
            s.sOHOL_NoOfTradeExcut = t.sOHOL_TrendRecord == r ? s.sOHOL_NoOfTradeExcut + 1 : 1;
            t.sOHOL_Trend = buy ? Kind::Buy : Kind::Sell;
            t.sOHOL_TrendRecord = r;
            // The change stays pending until newestBar() marks it. A turn found before the window
            // opens is therefore marked once it opens, as long as the trend and the candle are
            // still the same.
            s.sOHOL_ChngOfTrend = 1;
            return;
        }
        if (t.sOHOL_Trend != Kind::Buy && t.sOHOL_Trend != Kind::Sell) return;
        const bool held = t.sOHOL_Trend == Kind::Buy;
        bool exit = false;
        const bool smallCounterMove = held ? (o > cl && cl > o - e) : (o < cl && cl < o + e);
        // Exit type 1 uses the small counter-move only in the candle of the entry. For a BUY with
        // an open of 100 and an entry distance of 10, that is a close between 90 and 100, such as
        // 95.
        if (s.sOHOL_ExitType == 0 || (s.sOHOL_ExitType == 1 && t.sOHOL_TrendRecord == r)) {
            exit = smallCounterMove;
        } else if (s.sOHOL_ExitType == 1 && t.sOHOL_TrendRecord < r) {
            // In a later candle the close must pass the full entry distance. With an open of 100
            // and distances 10 and 20, a close of 85 has already turned a held BUY into SELL
            // above, so this exit is met at 80 or lower.
            exit = held ? cl < o - e : cl > o + e;
        }
        if (!exit) return;
        t.sOHOL_Trend = Kind::Exit;
        t.sOHOL_TrendRecord = r;
        s.sOHOL_ChngOfTrend = 1;
    }

    void newestBar(bool asSignalSource) {
        const int r = count();
        const double o = priceOpen(r);
        const double cl = priceClose(r);
        const double candle = dateOf(r);
        // With both settings at 00:01:00, a 15-minute candle stamped 09:15 takes entries after
        // 09:16:00 and before 09:29:00, the latter being 900 less 60 seconds from its start.
        const double entryMoment = dt::addSeconds(candle, priceaction::OrgMinuteSeconds(s.sOHOL_EntryTime));
        const double exitMoment =
            dt::addSeconds(candle, static_cast<qint64>(barMinutes()) * 60 - priceaction::OrgMinuteSeconds(s.sOHOL_ExitTime));
        const double entryStamp = priceaction::TimeStamp(entryMoment);
        const double exitStamp = priceaction::TimeStamp(exitMoment);
        const double now = lastTradeTime();

        if (exitStamp != s.sOHOL_ExitTimestamp) {
            s.sOHOL_ExitTimestamp = exitStamp;
            const auto stampText = [](double v) { return basic::numberToText(static_cast<std::int64_t>(v)); };
            c.logEvent(QStringLiteral("Candle Time: ") + dt::formatDateTime(candle), 0);
            c.logEvent(QStringLiteral("FinalEntry: ") + dt::formatDateTime(entryMoment), 0);
            c.logEvent(QStringLiteral("FinalExit: ") + dt::formatDateTime(exitMoment), 0);
            c.logEvent(QStringLiteral("ThresholdEntryTime: ") + stampText(entryStamp), 0);
            c.logEvent(QStringLiteral("ThresholdExitTime: ") + stampText(exitStamp), 0);
        }

        const double e = distance(s.sOHOL_EntryType, s.sOHOL_EntryVal, o);
        const double th = distance(s.sOHOL_EntryThresholdType, s.sOHOL_EntryThresholdVal, o);
        detect(o, cl, e, th, r);

        // detect() has already counted this entry, hence the limit is inclusive: with a limit of 5
        // the fifth entry has count 5 and passes, while the sixth goes to the limit branch.
        if (t.sOHOL_Trend != Kind::Exit && entryStamp < now && now < exitStamp &&
            s.sOHOL_NoOfTradeExcut <= s.sOHOL_NoOfTrade && t.sOHOL_TrendRecord == r && now > 0 &&
            s.sOHOL_ChngOfTrend == 1) {
            if (t.sOHOL_Trend == Kind::Buy) {
                const double low = rawLow(r);
                fixedMark(kOrgBuyKey, low, r, breakout::kBtBuyPicture, markText(QStringLiteral("Buy "), low, r));
            } else if (t.sOHOL_Trend == Kind::Sell) {
                const double high = rawHigh(r);
                fixedMark(kOrgSellKey, high, r, breakout::kBtSellPicture, markText(QStringLiteral("Sell "), high, r));
            }
            if (t.sOHOL_Trend == Kind::Buy || t.sOHOL_Trend == Kind::Sell) {
                signal.StockTrend = t.sOHOL_Trend;
                signal.CurrentSignal = t.sOHOL_Trend;
                signal.CurrentSignalRecord = r;
                // Cleared once marked, or each further quote in the window would mark and signal
                // the same change again.
                s.sOHOL_ChngOfTrend = 0;
                signal.MultipleExOnSameTrend = true;
            }
        } else if (s.sOHOL_NoOfTradeExcut > s.sOHOL_NoOfTrade && t.sOHOL_TrendRecord == r) {
            // The limit of this candle: one mark, and one line once the exit moment has passed.
            if (marks.limitMarkRecord != r) {
                marks.limitMarkRecord = r;
                fixedMark(kOrgExitKey, cl, r, breakout::kExitBuyTgtPicture,
                          QStringLiteral("In this candle, The maximum trading value is reached"));
                signal.CurrentSignal = Kind::Exit;
                signal.CurrentSignalRecord = r;
            }
            if (exitStamp < now && marks.limitLineRecord != r) {
                marks.limitLineRecord = r;
                c.logEvent(QStringLiteral("The ORG Candle trade limit (") +
                               basic::numberToText(static_cast<std::int64_t>(s.sOHOL_NoOfTrade)) +
                               QStringLiteral(") has been reached."),
                           0);
            }
        }

        // The exit of a held signal. The strategy's own trend is reset on every such evaluation, so
        // that the next candle may enter on the side last detected; the mark, the signal and the
        // line come once: a chart already out of it (after an exit or the trade-limit mark) waits
        // for the next entry.
        const bool held = signal.StockTrend == Kind::Buy || signal.StockTrend == Kind::Sell;
        // StockTrend keeps its side after an exit, so `held` stays true; the test on CurrentSignal
        // below is what stops a second exit mark.
        const bool exits =
            held && ((t.sOHOL_Trend == Kind::Exit && t.sOHOL_TrendRecord == r) || (s.sOHOL_ExitType == 0 && exitStamp < now));
        if (exits) {
            t.sOHOL_Trend = Kind::Exit;
            t.sOHOL_TrendRecord = r;
        }
        if (exits && signal.CurrentSignal != Kind::Exit) {
            fixedMark(kOrgExitKey, cl, r,
                      signal.StockTrend == Kind::Buy ? breakout::kExitBuyPicture : breakout::kExitSellPicture,
                      markText(QStringLiteral("EXIT "), cl, r));
            signal.CurrentSignal = Kind::Exit;
            signal.CurrentSignalRecord = r;
            signal.MultipleExOnSameTrend = false;
            if (exitStamp < now) {
                c.logEvent(QStringLiteral("Exit time for the ORG Candle has been reached - ") +
                               dt::formatDateTime(exitMoment),
                           0);
            }
        }

        tradeSupport(r);
        closing(asSignalSource);
    }

    // These refer to state the chart keeps, so what one run writes is there for the next run
    // object.
    CandleTrendState& t;
    OhOlParams& s;
    OrgCandleMarks& marks;
};

}  // namespace

namespace priceaction {

void LoadOrgCandleSettings(StrategyChart& c, const QString& logPrefix, bool withTradeCount) {
    OhOlParams& s = c.window.ohol;
    const QString file = c.strategyIni();
    const auto text = [&](const char* key, const char* defaultText) {
        return breakout::SettingText(file, kOrgSection, QLatin1String(key), QLatin1String(defaultText));
    };
    const auto whole = [&](const char* key, const char* defaultText) {
        return basic::toInt32(basic::roundHalfEven(basic::leadingNumber(text(key, defaultText))));
    };
    const auto time = [&](const char* key, dt::OleDate& member) {
        if (const auto parsed = dt::parseTime(text(key, "00:01:00"))) {
            member = *parsed;
        } else {
            c.logError(logPrefix, QStringLiteral("Type mismatch"), 13);
        }
    };
    const QString setDefault = text("Set Default", "False");
    const bool fromFile = setDefault.trimmed().compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 ||
                          basic::leadingNumber(setDefault) != 0;
    // An entry distance of 0 stands for settings not yet read. If the file itself gives 0, the
    // next full run reads them again.
    if (!(s.sOHOL_EntryVal == 0 || fromFile)) return;
    s.sOHOL_EntryType = whole("Entry Type", "0");
    s.sOHOL_EntryVal = basic::leadingNumber(text("Entry Point", "10"));
    if (withTradeCount) s.sOHOL_NoOfTrade = whole("No Of Trade", "5");
    s.sOHOL_EntryThresholdType = whole("Entry Threshold Type", "0");
    s.sOHOL_EntryThresholdVal = basic::leadingNumber(text("Entry Threshold Point", "20"));
    time("EntryTime", s.sOHOL_EntryTime);
    time("ExitTime", s.sOHOL_ExitTime);
    s.sOHOL_ExitType = whole("Exit Type", "0");
}

// A setting of 01:02:30 gives 150 seconds, as the whole hour is dropped.
int OrgMinuteSeconds(dt::OleDate time) { return dt::secondsOfDay(time) % 3600; }

// With type 1, a value of 0.5 on an open of 250 gives 1.25; with another type it is 0.5 itself.
double OrgCandleDistance(std::int32_t type, double value, double open) {
    return type == 1 ? breakout::Round2(open / 100 * value) : value;
}

}  // namespace priceaction

void ORGCandleStrategy(StrategyChart& c, bool lastRecordOnly, bool asSignalSource) {
    ORGRun(c, lastRecordOnly).run(asSignalSource);
}

}  // namespace zentor
