/*
 * Carries a two-level price band through completed bars and turns closes beyond it into marked BUY
 * and SELL signals. For each bar the run class refreshes the day flags, lets ScalpBandStep start
 * or move the band and perhaps raise a signal, plots the resulting levels, and lets
 * ScalpMarkSignal turn the raised signal into a chart mark and the chart's trend. That order
 * matters, because the band step reads the flags and the mark step reads what the band step
 * raised. The state outlives the run, so a newest-bar run continues from the band the last one
 * left.
 */
#include "strategies/swing/ZivazeraZaz.h"

#include "chart/window/StrategyDispatch.h"
#include "platform/Basic.h"
#include "platform/BasicError.h"
#include "platform/DateTime.h"
#include "strategies/framework/CandleHelpers.h"
#include "strategies/framework/ProcedureFrame.h"
#include "strategies/framework/TradeSupport.h"

#include <cmath>
#include <utility>

namespace zentor {

namespace {

struct ScalpBandSeries {
    const char* name;
    std::uint32_t line;
    std::uint32_t up;
    std::uint32_t down;
};
// Colours keep red in the lowest byte and green in the next, so yellow is 255 + 65280 = 65535.
constexpr std::uint32_t kScalpYellow = 65535;
constexpr std::uint32_t kScalpWhite = 16777215;
constexpr std::uint32_t kScalpGreen = 65280;
constexpr std::uint32_t kScalpRed = 255;
constexpr ScalpBandSeries kScalpBands[] = {
    {"Scalping-Up", kScalpYellow, kScalpGreen, kScalpRed},
    {"Scalping-Down", kScalpWhite, kScalpRed, kScalpGreen},
};

// A band series is made when the price panel does not carry it.
void ensureScalpBands(ChartOperations& chart) {
    for (const ScalpBandSeries& band : kScalpBands) {
        const QString name = QLatin1String(band.name);
        if (chart.GetPanelBySeriesName(name) == 0) continue;
        chart.AddSeries(name, FrameObjects::kSeries, 0);
        chart.ObjectSelectable(FrameObjects::kSeries, name, false);
        chart.SetSeriesColor(name, band.line);
        chart.SetDisplaySwitches(name, true);
        chart.ObjectSelectable(FrameObjects::kSeries, name, true);
        chart.SeriesUpDownColors(name, band.up, band.down);
    }
}

// The chart control's Tag as the scrip number; a Tag that is no whole number fails.
std::int32_t scripNumberOf(const ChartOperations& chart) {
    const std::optional<std::int32_t> n = basic::strictWholeNumber(chart.Tag());
    // Leaves the run as a BasicError through the trapped call in ZivazeraZazStrategy.
    if (!n) throw BasicError::typeMismatch();
    return *n;
}

// ---------------------------------------------------------------- the band, shared

void scalpStartFrom(ZivazeraZazState& s, double o, double cl) {
    s.sScalp_LevelA = o;
    s.sScalp_LevelB = cl;
    s.sScalp_Direction = ScalpDirections::Waiting;
    s.sScalp_State = QStringLiteral("INIT");
}

// The day's band start; false when the band rules are not applied to this record.
bool scalpStartBand(ZivazeraZazState& s, ChartSignalState& signal, int r, double o, double cl) {
    if (r == 1) {
        scalpStartFrom(s, o, cl);
        return false;
    }
    if (s.sScalp_NewDay) {
        // With the trend emptied, a BUY today is marked even if yesterday also ended on BUY.
        signal.StockTrend.clear();
        signal.CurrentSignal.clear();
        // scalpBandRules recognises the day's first signal by this text, and scalpRaise overwrites
        // it.
        s.sScalp_SignalText = StrategySignalKind::Exit;
        s.sScalp_SignalPending = 0;
        // The starting bar cannot break its own band, since its close is level B. Without a body
        // the two levels would coincide, so the band is put off; NoBand matches no branch of the
        // band rules, and the old levels stay as they are.
        if (o != cl) {
            scalpStartFrom(s, o, cl);
        } else {
            s.sScalp_Direction = ScalpDirections::NoBand;
        }
    } else if (s.sScalp_DayOpening && s.sScalp_Direction == ScalpDirections::NoBand) {
        scalpStartFrom(s, o, cl);
    }
    return true;
}

// Only records the signal; the chart and its trend change later, in ScalpMarkSignal, which needs
// the record to match.
void scalpRaise(ZivazeraZazState& s, const QString& signal, int r) {
    s.sScalp_SignalText = signal;
    s.sScalp_SignalRecord = r;
    s.sScalp_SignalPending = 1;
}

void scalpRule(ZivazeraZazState& s, const char* code, double a, double b, std::int16_t direction) {
    s.sScalp_LevelA = a;
    s.sScalp_LevelB = b;
    s.sScalp_Direction = direction;
    s.sScalp_State = QLatin1String(code);
}

// A is the lower level, B the upper; the first rule that holds applies.
void scalpUpRule(ZivazeraZazState& s, double o, double c) {
    const double a = s.sScalp_LevelA;
    const double b = s.sScalp_LevelB;
    constexpr std::int16_t up = ScalpDirections::Up;
    constexpr std::int16_t wait = ScalpDirections::Waiting;
    if (a <= o && o <= b && a <= c && c <= b) return scalpRule(s, "UIS", a, b, up);
    if (o < c && o < a && c > b) return scalpRule(s, "UEBB", o, c, up);
    // Opening above the band moves A up to the old B: with A 100 and B 105, a bar from 106 to 108
    // gives 105 and 108.
    if (o < c && o > b && c > b) return scalpRule(s, "UEOS", b, c, up);
    // With A 100 and B 105, a bar from 104 to 108 gives 104 and 108, so the lower level trails the
    // move.
    if (o < c && o >= a && c > b) return scalpRule(s, "UECO", o, c, up);
    if (o < c && o < a && c <= b) return scalpRule(s, "UEOO", o, b, up);
    // With A 100 and B 105, a bar from 107 down to 103 gives 100 and 107 and waits: a later close
    // below 100 reverses, one above 107 resumes the rise.
    if (o > c && o > b && c >= a) return scalpRule(s, "UROO", a, o, wait);
    if (o > c && o > b && c < a) return scalpRule(s, "URBB", c, o, wait);
    if (o > c && o <= b && c < a) return scalpRule(s, "URCO", c, b, wait);
    // Reached by a bar without a body that lies outside the band; the levels stay.
    scalpRule(s, "UNP", a, b, up);
}

// A is the upper level, B the lower.
void scalpDownRule(ZivazeraZazState& s, double o, double c) {
    const double a = s.sScalp_LevelA;
    const double b = s.sScalp_LevelB;
    constexpr std::int16_t down = ScalpDirections::Down;
    constexpr std::int16_t wait = ScalpDirections::Waiting;
    if (b <= o && o <= a && b <= c && c <= a) return scalpRule(s, "DIS", a, b, down);
    if (o > c && o > a && c < b) return scalpRule(s, "DEBB", o, c, down);
    if (o > c && o < b && c < b) return scalpRule(s, "DEOS", b, c, down);
    if (o > c && o <= a && c < b) return scalpRule(s, "DECO", o, c, down);
    if (o > c && o > a && c >= b) return scalpRule(s, "DEOO", o, b, down);
    if (o < c && o < b && c <= a) return scalpRule(s, "DROO", a, o, wait);
    if (o < c && o < b && c > a) return scalpRule(s, "DRBB", c, o, wait);
    if (o < c && o >= b && c > a) return scalpRule(s, "DRCO", c, b, wait);
    scalpRule(s, "DNP", a, b, down);
}

void scalpBandRules(ZivazeraZazState& s, int r, double o, double cl) {
    // References into the state, so the swaps and direction changes below are already stored when
    // the up or down rule reads them.
    double& a = s.sScalp_LevelA;
    double& b = s.sScalp_LevelB;
    std::int16_t& direction = s.sScalp_Direction;
    if (direction == ScalpDirections::Waiting) {
        const bool firstOfDay = s.sScalp_SignalText == StrategySignalKind::Exit;
        // A below B means the band last pointed up, so a close under A is the reversal. The swap
        // restores the order the down rules expect.
        if (a < b) {
            if (cl < a) {
                direction = ScalpDirections::Down;
                std::swap(a, b);
                scalpRaise(s, StrategySignalKind::Sell, r);
            } else if (cl > b) {
                direction = ScalpDirections::Up;
                // A break in the band's own direction after a pullback resumes the trend without a
                // new signal, unless the day has had none.
                if (firstOfDay) scalpRaise(s, StrategySignalKind::Buy, r);
            }
        } else if (a > b) {
            if (cl > a) {
                direction = ScalpDirections::Up;
                std::swap(a, b);
                scalpRaise(s, StrategySignalKind::Buy, r);
            } else if (cl < b) {
                direction = ScalpDirections::Down;
                if (firstOfDay) scalpRaise(s, StrategySignalKind::Sell, r);
            }
        }
    }
    // Not an else branch: the bar that breaks the band also moves it. With A 100 and B 105
    // waiting, a bar from 103 to 98 raises SELL, swaps to 105 and 100, then DECO leaves 103 and
    // 98.
    if (direction == ScalpDirections::Up) {
        scalpUpRule(s, o, cl);
    } else if (direction == ScalpDirections::Down) {
        scalpDownRule(s, o, cl);
    }
}

class ZivazeraZazRun {
public:
    ZivazeraZazRun(ProcedureFrame& f, ZivazeraZazState& s)
        : f_(f), s_(s), c_(f.c), up_(QStringLiteral("Scalping-Up")), down_(QStringLiteral("Scalping-Down")),
          dates_(c_.symbolSeriesRef(".close")) {}

    void run() {
        ensureScalpBands(c_.chart);
        if (!f_.lastRecordOnly) {
            f_.begin();
            s_ = ZivazeraZazState{};
            // The swing record restarts with a single blank entry.
            c_.state.SwingList.assign(1, SwingListEntry{});
            // The Tag is read only when the service is set, so without it a Tag that is no number
            // does not matter here.
            if (c_.services.initDataStatus) c_.services.initDataStatus(scripNumberOf(c_.chart));
        } else {
            SetTradeSupportStatus(c_);
        }

        const int count = f_.count();
        if (f_.lastRecordOnly) {
            // The bar that has just closed, once.
            if (count >= 1 && s_.sScalp_LastIndex < count) {
                s_.sScalp_LastIndex = count;
                evaluate(count - 1, count);
            }
        } else {
            // Completed bars only: the newest is still forming and is evaluated when it closes.
            for (int r = 1; r < count; ++r) evaluate(r, r);
            s_.sScalp_LastIndex = count;
        }

        // The loop of a full run stops before the newest record, so that record gets its trade
        // support here, on both kinds of run.
        f_.tradeSupport(f_.count(), [this] { GetSwingLevels(c_); });
        ClosingOptions options;
        options.handOffAllowed = [](const TradeManagerEntry& e) {
            return e.ChartStrategyID != StrategyIds::OptionSpreads;
        };
        f_.finish(options);
    }

private:
    // Record r, reached at loop index i (i is the newest record on a newest-bar run).
    void evaluate(int r, int i) {
        if (r < 1) return;
        const double o = f_.rawOpen(r);
        const double h = f_.rawHigh(r);
        const double l = f_.rawLow(r);
        const double cl = f_.rawClose(r);
        updateDayFlags(r);
        feedDataStatus(r, o, h, l, cl);
        ScalpBandStep(s_, f_.signal, r, o, cl);
        // After the band step, so the plotted point shows the levels this bar left behind.
        appendBandPoints(r);
        ScalpMarkSignal(f_, s_, r, i, h, l);
        // A newest-bar run skips this because run() gives the support once, for the newest record.
        if (!f_.lastRecordOnly) {
            f_.tradeSupport(r, [this] { GetSwingLevels(c_); });
            DrawSwingLevelsAt(c_, r);
        }
    }

    double dayOf(int r) const { return dt::datePart(c_.chart.GetJDate(dates_, r)); }

    void updateDayFlags(int r) {
        // The day test looks two records back, so the first two records leave the flags as they
        // were, false after a full run's reset.
        if (r <= 2) return;
        UpdateDayFlags(dayOf(r), dayOf(r - 1), dayOf(r - 2), s_.sScalp_NewDay, s_.sScalp_DayOpening);
    }

    void feedDataStatus(int r, double o, double h, double l, double cl) {
        if (c_.chart.BarInterval() != 1 || !c_.services.updateDataStatus) return;
        DataStatusBar bar;
        bar.Open = o;
        bar.Close = cl;
        bar.High = h;
        bar.Low = l;
        bar.Record = r;
        // To the minute, as the status keeps its windows.
        bar.BarTime = std::floor(c_.chart.GetJDate(dates_, r) * 1440.0 + 1e-7) / 1440.0;
        c_.services.updateDataStatus(scripNumberOf(c_.chart), bar);
    }

    void appendBandPoints(int r) {
        // A level of 0 means that no band has been started yet.
        if (c_.state.DynamicTrendDebugRun || s_.sScalp_LevelA == 0 || s_.sScalp_LevelB == 0) return;
        const double date = c_.chart.GetJDate(dates_, r);
        c_.chart.AppendValue(up_, date, s_.sScalp_LevelA);
        c_.chart.AppendValue(down_, date, s_.sScalp_LevelB);
    }

    // Declaration order is initialisation order: c_ is taken from f_, and dates_ from c_, so both
    // must stay above what uses them.
    ProcedureFrame& f_;
    ZivazeraZazState& s_;
    StrategyChart& c_;
    const ChartOperations::SeriesRef up_;
    const ChartOperations::SeriesRef down_;
    const ChartOperations::SeriesRef& dates_;
};

}  // namespace

void ScalpBandStep(ZivazeraZazState& s, ChartSignalState& signal, int r, double open, double close) {
    if (scalpStartBand(s, signal, r, open, close)) scalpBandRules(s, r, open, close);
}

void ScalpMarkSignal(ProcedureFrame& f, ZivazeraZazState& s, int r, int i, double high, double low) {
    // A signal left unmarked on its own bar lapses, because later bars no longer match its record.
    if (s.sScalp_SignalPending != 1 || s.sScalp_SignalRecord != r) return;
    ChartSignalState& signal = f.signal;
    const bool buy = s.sScalp_SignalText == StrategySignalKind::Buy;
    const bool sell = s.sScalp_SignalText == StrategySignalKind::Sell;
    // A signal that repeats the current trend draws no second mark and leaves CurrentSignalRecord
    // alone.
    if (buy && signal.StockTrend != StrategySignalKind::Buy) {
        s.sScalp_SignalPending = 0;
        f.markNumbered(QStringLiteral("USER"), low, r, MarkerPicture::BtBuy, f.markText(QStringLiteral("Buy "), low, r));
        signal.StockTrend = signal.CurrentSignal = StrategySignalKind::Buy;
    } else if (sell && signal.StockTrend != StrategySignalKind::Sell) {
        s.sScalp_SignalPending = 0;
        f.markNumbered(QStringLiteral("USER"), high, r, MarkerPicture::BtSell,
                       f.markText(QStringLiteral("Sell "), high, r));
        signal.StockTrend = signal.CurrentSignal = StrategySignalKind::Sell;
    } else {
        return;
    }
    // On a newest-bar run the mark of the bar just closed is the newest record's signal.
    signal.CurrentSignalRecord = f.lastRecordOnly && i > r ? i : r;
}

void ZivazeraZazStrategy(StrategyChart& c, bool lastRecordOnly, bool asSignalSource) {
    ProcedureFrame f(c, lastRecordOnly, asSignalSource, QStringLiteral("ScalpingProStrategy"));
    f.trapped([&] {
        ZivazeraZazRun(f, c.state.Own<ZivazeraZazState>(StrategyIds::ZivazeraZaz)).run();
    });
}

}  // namespace zentor
