#include "strategies/swing/ZivazeraZaz.h"

#include "chart/window/StrategyDispatch.h"
#include "platform/Basic.h"
#include "platform/BasicError.h"
#include "platform/DateTime.h"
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
    if (!n) throw BasicError::typeMismatch();
    return *n;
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
            c_.state.SwingList.assign(1, SwingListEntry{});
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
        if (startBand(r, o, cl)) applyBandRules(r, o, cl);
        appendBandPoints(r);
        markSignal(r, i, h, l);
        if (!f_.lastRecordOnly) {
            f_.tradeSupport(r, [this] { GetSwingLevels(c_); });
            DrawSwingLevelsAt(c_, r);
        }
    }

    double dayOf(int r) const { return dt::datePart(c_.chart.GetJDate(dates_, r)); }

    void updateDayFlags(int r) {
        if (r <= 2) return;
        const double d0 = dayOf(r);
        const double d1 = dayOf(r - 1);
        const double d2 = dayOf(r - 2);
        s_.sScalp_NewDay = d0 != d1;
        if (d0 != d1 && d1 == d2) s_.sScalp_DayOpening = true;
        if (d0 == d1 && d1 == d2) s_.sScalp_DayOpening = false;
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

    void startFrom(double o, double cl) {
        s_.sScalp_LevelA = o;
        s_.sScalp_LevelB = cl;
        s_.sScalp_Direction = ScalpDirections::Waiting;
        s_.sScalp_State = QStringLiteral("INIT");
    }

    // The day's band start; false when the band rules are not applied to this record.
    bool startBand(int r, double o, double cl) {
        if (r == 1) {
            startFrom(o, cl);
            return false;
        }
        if (s_.sScalp_NewDay) {
            f_.signal.StockTrend.clear();
            f_.signal.CurrentSignal.clear();
            s_.sScalp_SignalText = StrategySignalKind::Exit;
            s_.sScalp_SignalPending = 0;
            if (o != cl) {
                startFrom(o, cl);
            } else {
                s_.sScalp_Direction = ScalpDirections::NoBand;
            }
        } else if (s_.sScalp_DayOpening && s_.sScalp_Direction == ScalpDirections::NoBand) {
            startFrom(o, cl);
        }
        return true;
    }

    void raise(const QString& signal, int r) {
        s_.sScalp_SignalText = signal;
        s_.sScalp_SignalRecord = r;
        s_.sScalp_SignalPending = 1;
    }

    void applyBandRules(int r, double o, double cl) {
        double& a = s_.sScalp_LevelA;
        double& b = s_.sScalp_LevelB;
        std::int16_t& direction = s_.sScalp_Direction;
        if (direction == ScalpDirections::Waiting) {
            const bool firstOfDay = s_.sScalp_SignalText == StrategySignalKind::Exit;
            if (a < b) {
                if (cl < a) {
                    direction = ScalpDirections::Down;
                    std::swap(a, b);
                    raise(StrategySignalKind::Sell, r);
                } else if (cl > b) {
                    direction = ScalpDirections::Up;
                    if (firstOfDay) raise(StrategySignalKind::Buy, r);
                }
            } else if (a > b) {
                if (cl > a) {
                    direction = ScalpDirections::Up;
                    std::swap(a, b);
                    raise(StrategySignalKind::Buy, r);
                } else if (cl < b) {
                    direction = ScalpDirections::Down;
                    if (firstOfDay) raise(StrategySignalKind::Sell, r);
                }
            }
        }
        if (direction == ScalpDirections::Up) {
            applyUpRule(o, cl);
        } else if (direction == ScalpDirections::Down) {
            applyDownRule(o, cl);
        }
    }

    void rule(const char* code, double a, double b, std::int16_t direction) {
        s_.sScalp_LevelA = a;
        s_.sScalp_LevelB = b;
        s_.sScalp_Direction = direction;
        s_.sScalp_State = QLatin1String(code);
    }

    // A is the lower level, B the upper; the first rule that holds applies.
    void applyUpRule(double o, double c) {
        const double a = s_.sScalp_LevelA;
        const double b = s_.sScalp_LevelB;
        constexpr std::int16_t up = ScalpDirections::Up;
        constexpr std::int16_t wait = ScalpDirections::Waiting;
        if (a <= o && o <= b && a <= c && c <= b) return rule("UIS", a, b, up);
        if (o < c && o < a && c > b) return rule("UEBB", o, c, up);
        if (o < c && o > b && c > b) return rule("UEOS", b, c, up);
        if (o < c && o >= a && c > b) return rule("UECO", o, c, up);
        if (o < c && o < a && c <= b) return rule("UEOO", o, b, up);
        if (o > c && o > b && c >= a) return rule("UROO", a, o, wait);
        if (o > c && o > b && c < a) return rule("URBB", c, o, wait);
        if (o > c && o <= b && c < a) return rule("URCO", c, b, wait);
        rule("UNP", a, b, up);
    }

    // A is the upper level, B the lower.
    void applyDownRule(double o, double c) {
        const double a = s_.sScalp_LevelA;
        const double b = s_.sScalp_LevelB;
        constexpr std::int16_t down = ScalpDirections::Down;
        constexpr std::int16_t wait = ScalpDirections::Waiting;
        if (b <= o && o <= a && b <= c && c <= a) return rule("DIS", a, b, down);
        if (o > c && o > a && c < b) return rule("DEBB", o, c, down);
        if (o > c && o < b && c < b) return rule("DEOS", b, c, down);
        if (o > c && o <= a && c < b) return rule("DECO", o, c, down);
        if (o > c && o > a && c >= b) return rule("DEOO", o, b, down);
        if (o < c && o < b && c <= a) return rule("DROO", a, o, wait);
        if (o < c && o < b && c > a) return rule("DRBB", c, o, wait);
        if (o < c && o >= b && c > a) return rule("DRCO", c, b, wait);
        rule("DNP", a, b, down);
    }

    void appendBandPoints(int r) {
        if (c_.state.DynamicTrendDebugRun || s_.sScalp_LevelA == 0 || s_.sScalp_LevelB == 0) return;
        const double date = c_.chart.GetJDate(dates_, r);
        c_.chart.AppendValue(up_, date, s_.sScalp_LevelA);
        c_.chart.AppendValue(down_, date, s_.sScalp_LevelB);
    }

    void markSignal(int r, int i, double h, double l) {
        if (s_.sScalp_SignalPending != 1 || s_.sScalp_SignalRecord != r) return;
        ChartSignalState& signal = f_.signal;
        const bool buy = s_.sScalp_SignalText == StrategySignalKind::Buy;
        const bool sell = s_.sScalp_SignalText == StrategySignalKind::Sell;
        if (buy && signal.StockTrend != StrategySignalKind::Buy) {
            s_.sScalp_SignalPending = 0;
            f_.markNumbered(QStringLiteral("USER"), l, r, MarkerPicture::BtBuy,
                            f_.markText(QStringLiteral("Buy "), l, r));
            signal.StockTrend = signal.CurrentSignal = StrategySignalKind::Buy;
        } else if (sell && signal.StockTrend != StrategySignalKind::Sell) {
            s_.sScalp_SignalPending = 0;
            f_.markNumbered(QStringLiteral("USER"), h, r, MarkerPicture::BtSell,
                            f_.markText(QStringLiteral("Sell "), h, r));
            signal.StockTrend = signal.CurrentSignal = StrategySignalKind::Sell;
        } else {
            return;
        }
        // On a newest-bar run the mark of the bar just closed is the newest record's signal.
        signal.CurrentSignalRecord = f_.lastRecordOnly && i > r ? i : r;
    }

    ProcedureFrame& f_;
    ZivazeraZazState& s_;
    StrategyChart& c_;
    const ChartOperations::SeriesRef up_;
    const ChartOperations::SeriesRef down_;
    const ChartOperations::SeriesRef& dates_;
};

}  // namespace

void ZivazeraZazStrategy(StrategyChart& c, bool lastRecordOnly, bool asSignalSource) {
    ProcedureFrame f(c, lastRecordOnly, asSignalSource, QStringLiteral("ScalpingProStrategy"));
    f.trapped([&] {
        ZivazeraZazRun(f, c.state.Own<ZivazeraZazState>(StrategyIds::ZivazeraZaz)).run();
    });
}

}  // namespace zentor
