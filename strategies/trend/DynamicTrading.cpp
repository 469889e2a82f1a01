#include "strategies/trend/DynamicTrading.h"

#include "platform/Basic.h"
#include "platform/BasicError.h"
#include "platform/DateTime.h"
#include "strategies/framework/CandleHelpers.h"
#include "strategies/framework/PriceRounding.h"
#include "strategies/framework/StrategyContract.h"
#include "strategies/framework/TradeSupport.h"
#include "strategies/trend/IndicatorSteps.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

namespace zentor {

namespace {

constexpr std::int32_t kStrategyId = 6;
constexpr int kPictureMarker = indicator::kMarker;

constexpr std::int32_t kTrendBuy = 1;
constexpr std::int32_t kTrendSell = 2;

QString seriesName() { return QStringLiteral("DynamicTrend"); }

double trendR2(double x) { return price::roundHalfEven2(x); }

// The series one run reads and writes, looked up once per run rather than once per bar.
struct RunNames {
    explicit RunNames(const StrategyChart& c)
        : high(c.series(".high")),
          low(c.series(".low")),
          close(c.series(".close")),
          trend(seriesName()),
          dates(c.symbolSeries(".close")) {}
    ChartOperations::SeriesRef high, low, close, trend;
    QString dates;
};

struct TrendBar {
    double high = 0, low = 0, close = 0;
};

// Made when the price panel does not carry it; a series of that name on another panel cannot be
// made again, and the run ends there.
void setUpSeries(StrategyChart& c) {
    indicator::AddLineSeries(c, seriesName(), indicator::kYellow, 1, true,
                             [](const std::function<void()>& step) { step(); });
}

class DynamicTradingRun {
public:
    DynamicTradingRun(StrategyChart& c, DynamicTrendState& s, bool lastRecordOnly)
        : c_(c), s_(s), names_(c), lastRecordOnly_(lastRecordOnly) {}

    // Evaluates bar n; `previous` is bar n - 1 (zeros before the first bar).
    void evaluate(std::int32_t n, const TrendBar& bar, const TrendBar& previous) {
        updateDayFlags(n);
        updateAverageTrueRange(n, bar, previous);

        double up = 0;
        double dn = 0;
        if (s_.DynamicTrendATR > 0) {
            const double mid = (bar.high + bar.low) / 2;
            up = trendR2(mid + s_.DynamicTrendATR * s_.DynamicTrendFactor);
            dn = trendR2(mid - s_.DynamicTrendATR * s_.DynamicTrendFactor);
            if (s_.DynamicTrendUpperBand == 0) s_.DynamicTrendUpperBand = up;
            if (s_.DynamicTrendLowerBand == 0) s_.DynamicTrendLowerBand = dn;
        }

        if (bandsSet()) {
            decide(n, bar, previous, up, dn);
            trail(n, up, dn);
        }
        writeSeriesPoint(n, bar);
        markSignal(n, bar);

        if (!lastRecordOnly_) support(n);
    }

    // What a full run gives every record: the trade support, and the developer command's swing
    // lines when n is its record.
    void support(std::int32_t n) {
        RunTradeSupport(c_, n, false, [this] { GetSwingLevels(c_); });
        DrawSwingLevelsAt(c_, n);
    }

    TrendBar read(std::int32_t record) const {
        return TrendBar{c_.chart.GetValue(names_.high, record), c_.chart.GetValue(names_.low, record),
                        c_.chart.GetValue(names_.close, record)};
    }

private:
    bool bandsSet() const { return s_.DynamicTrendUpperBand != 0 && s_.DynamicTrendLowerBand != 0; }

    // The date of a record; a walk asks for each record's date three times in a row, so the last
    // few are kept.
    double dateOf(std::int32_t record) {
        for (const DayOf& d : days_) {
            if (d.record == record) return d.date;
        }
        const double date = dt::datePart(c_.chart.GetJDate(names_.dates, record));
        days_[nextDay_++ % days_.size()] = DayOf{record, date};
        return date;
    }

    // The day-opening window opens on the first bar of a date that follows a date of two or more
    // bars, and closes on the third bar of the date.
    void updateDayFlags(std::int32_t n) {
        if (n <= 2) return;
        UpdateDayFlags(dateOf(n), dateOf(n - 1), dateOf(n - 2), s_.DynamicTrendNewDay, s_.DynamicTrendDayOpening);
    }

    void updateAverageTrueRange(std::int32_t n, const TrendBar& bar, const TrendBar& previous) {
        if (previous.close > 0) {
            const double a = trendR2(std::fabs(bar.high - previous.close));
            const double b = trendR2(std::fabs(bar.low - previous.close));
            s_.DynamicTrendTrueRange = std::max(a, b);
        }
        const double range = trendR2(bar.high - bar.low);
        if (s_.DynamicTrendTrueRange < range) s_.DynamicTrendTrueRange = range;

        const double period = s_.DynamicTrendPeriod;
        if (s_.DynamicTrendATR == 0) {
            s_.DynamicTrendRangeSum = trendR2(s_.DynamicTrendRangeSum + s_.DynamicTrendTrueRange);
            if (n >= s_.DynamicTrendPeriod)
                s_.DynamicTrendATR = trendR2(std::fabs(s_.DynamicTrendRangeSum / period));
        } else {
            s_.DynamicTrendATR =
                trendR2(std::fabs((period - 1) * s_.DynamicTrendATR + s_.DynamicTrendTrueRange) / period);
        }
    }

    void decide(std::int32_t n, const TrendBar& bar, const TrendBar& previous, double up, double dn) {
        if (s_.DynamicTrendNewDay) return;
        const double c = bar.close;
        std::int32_t trigger = 0;
        if (s_.DynamicTrendDayOpening) {
            // The opening bars confirm the trend against the previous bar, or drop it.
            if (s_.DynamicTrendDirection == kTrendBuy) {
                if (c > s_.DynamicTrendLowerBand && c > previous.high) {
                    trigger = kTrendBuy;
                } else if (c < s_.DynamicTrendLowerBand && c < previous.low) {
                    trigger = kTrendSell;
                } else {
                    s_.DynamicTrendDirection = 0;
                }
            } else if (s_.DynamicTrendDirection == kTrendSell) {
                if (c < s_.DynamicTrendUpperBand && c < previous.low) {
                    trigger = kTrendSell;
                } else if (c > s_.DynamicTrendUpperBand && c > previous.high) {
                    trigger = kTrendBuy;
                } else {
                    s_.DynamicTrendDirection = 0;
                }
            }
        } else if (c > s_.DynamicTrendUpperBand && s_.DynamicTrendDirection != kTrendBuy) {
            trigger = kTrendBuy;
        } else if (c < s_.DynamicTrendLowerBand && s_.DynamicTrendDirection != kTrendSell) {
            trigger = kTrendSell;
        }
        if (trigger == 0) return;
        s_.DynamicTrendUpperBand = up;
        s_.DynamicTrendLowerBand = dn;
        s_.DynamicTrendDirection = trigger;
        s_.DynamicTrendSignalRecord = n;
        s_.DynamicTrendSignalPending = true;
    }

    // The stop band of a trend only follows the price; the first bar of a date trails it too.
    void trail(std::int32_t n, double up, double dn) {
        const std::int32_t direction = s_.DynamicTrendDirection;
        if (direction != kTrendBuy && direction != kTrendSell) return;
        if (s_.DynamicTrendSignalRecord != n) s_.DynamicTrendSignalPending = false;
        const bool follow =
            direction == kTrendBuy ? s_.DynamicTrendLowerBand < dn : s_.DynamicTrendUpperBand > up;
        if (follow) {
            s_.DynamicTrendUpperBand = up;
            s_.DynamicTrendLowerBand = dn;
        }
    }

    void writeSeriesPoint(std::int32_t n, const TrendBar& bar) {
        if (c_.state.DynamicTrendDebugRun) return;
        bool write = true;
        if (!bandsSet()) {
            s_.DynamicTrendValue = bar.close;
        } else {
            if (s_.DynamicTrendDirection == kTrendBuy) s_.DynamicTrendValue = s_.DynamicTrendLowerBand;
            if (s_.DynamicTrendDirection == kTrendSell) s_.DynamicTrendValue = s_.DynamicTrendUpperBand;
            write = s_.DynamicTrendValue > 0;
        }
        if (write) {
            c_.chart.AppendValue(names_.trend, c_.chart.GetJDate(names_.dates, n), s_.DynamicTrendValue);
        }
    }

    void markSignal(std::int32_t n, const TrendBar& bar) {
        const std::int32_t direction = s_.DynamicTrendDirection;
        if (!bandsSet() || !s_.DynamicTrendSignalPending || s_.DynamicTrendNewDay) return;
        if (direction != kTrendBuy && direction != kTrendSell) return;

        const bool buy = direction == kTrendBuy;
        const QString key = indicator::NextMarkerName(c_);
        const QString text =
            (buy ? QStringLiteral("ATBuy") : QStringLiteral("ATSell")) + QStringLiteral("\r\n0|0|0|0|0");
        QString& picture = buy ? buyPicture_ : sellPicture_;
        if (picture.isEmpty())
            picture = c_.programFile(buy ? QStringLiteral("\\Image\\BtBuy.bmp") : QStringLiteral("\\Image\\BtSell.bmp"));
        c_.chart.AddSymbolObject(0, buy ? bar.low : bar.high, n, picture, key, text);
        c_.chart.ObjectSelectable(kPictureMarker, key, false);

        ChartSignalState& signal = c_.signal();
        signal.StockTrend = buy ? StrategySignalKind::Buy : StrategySignalKind::Sell;
        signal.CurrentSignal = signal.StockTrend;
        // On the newest-bar run the signal of the bar just closed stands on the newest record, which
        // is what the alert and the order manager act on.
        signal.CurrentSignalRecord = lastRecordOnly_ ? n + 1 : n;
    }

    StrategyChart& c_;
    DynamicTrendState& s_;
    RunNames names_;
    bool lastRecordOnly_;
    // The marker pictures, found once per run.
    QString buyPicture_;
    QString sellPicture_;
    struct DayOf {
        std::int32_t record = -1;
        double date = 0;
    };
    std::array<DayOf, 4> days_{};
    std::size_t nextDay_ = 0;
};

void runDynamicTrading(StrategyChart& c, bool lastRecordOnly, bool asSignalSource) {
    setUpSeries(c);
    DynamicTrendState& s = c.state.Own<DynamicTrendState>(kStrategyId);
    if (!lastRecordOnly) {
        s = DynamicTrendState{};
        c.state.SwingList.assign(1, SwingListEntry{});
    }
    SetTradeSupportStatus(c);

    DynamicTradingRun walk(c, s, lastRecordOnly);
    const std::int32_t count = c.chart.RecordCount();
    if (lastRecordOnly) {
        // Only the bar that has just closed, once; the newest record holds the first tick of the
        // next bar.
        const std::int32_t n = count - 1;
        if (count > s.DynamicTrendLastRecord && n >= 1) {
            s.DynamicTrendLastRecord = count;
            walk.evaluate(n, walk.read(n), n > 1 ? walk.read(n - 1) : TrendBar{});
        }
        RunTradeSupport(c, count, true, [&c] { GetSwingLevels(c); });
    } else {
        TrendBar previous;
        for (std::int32_t i = s.DynamicTrendLastRecord + 1; i <= count; ++i) {
            s.DynamicTrendLastRecord = i;
            if (i == count) {
                // A full run judges the closed bars only: the newest record is still forming, and
                // the first newest-bar run judges it once it has closed, with its final prices.
                // Judged now as well, its true range would enter the average twice and a signal
                // of its first prices would stand beside the one of its last.
                walk.support(i);
                break;
            }
            const TrendBar bar = walk.read(i);
            walk.evaluate(i, bar, previous);
            previous = bar;
        }
    }
    RunClosingSteps(c, asSignalSource, false);
}

}  // namespace

void DynamicTradingStrategy(StrategyChart& c, bool lastRecordOnly, bool asSignalSource) {
    // The first failure ends the run where it stands (closing steps included); the chart is
    // redrawn with what the run got to, and nothing is logged.
    try {
        runDynamicTrading(c, lastRecordOnly, asSignalSource);
    } catch (const BasicError&) {
        c.chart.Update();
    }
}

}  // namespace zentor
