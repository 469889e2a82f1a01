#include "strategies/priceaction/GANNSquare.h"

#include "platform/DateTime.h"
#include "strategies/framework/StrategyContract.h"
#include "strategies/priceaction/PriceActionRun.h"

#include <algorithm>
#include <cmath>

namespace zentor {

namespace {

namespace Kind = StrategySignalKind;
using priceaction::PriceActionRun;

constexpr int kGannLevels = 4;
constexpr double kGannStep = 0.125;
constexpr int kGannLadderTop = 18;  // the usual ladder: 19 steps from the root less one
constexpr int kGannDrawn = 3;       // levels drawn on each side
constexpr std::int32_t kGannGreen = 65280;
constexpr std::int32_t kGannRed = 255;
constexpr int kGannLineReach = 300;
constexpr int kGannWaitSeconds = 15;
const QString kGannOpenKey = QStringLiteral("Entry");

struct GannState final : StrategyMemory {
    QString sGann_Trend;  // "BUY", "SELL", "EXIT" or empty
    std::int32_t sGann_TrendRecord = 0;
    std::int32_t sGann_ChngOfTrend = 0;
    std::int32_t sGann_Level = 0;
    GannLadder ladder;
    bool sGann_LevelsReady = false;
    double sGann_DayOpen = 0;
    std::int32_t sGann_OpenRecord = 0;
    bool sGann_Waiting = false;
    double sGann_WaitExpiry = 0;  // yyyymmddhhmmss
};

double gannStep(double root, int k) {
    const double v = root + k * kGannStep;
    return v * v;
}

class GANNRun : public PriceActionRun {
public:
    GANNRun(StrategyChart& chart, bool lastRecordOnly)
        : PriceActionRun(chart, lastRecordOnly, priceaction::Ids::GANNSquare,
                         QStringLiteral("Chart>>GetGANNSquare... : ")),
          g(chart.state.Own<GannState>(priceaction::Ids::GANNSquare)) {}

    void run(bool asSignalSource) {
        trapped([&] {
            const int n = count();
            if (n < 2) return;
            // A chart kept open over the day change builds the new day's ladder from that day's open,
            // as a chart opened that day does: the day before's open, levels and trend are no base
            // for it.
            const bool rebuild = dayMovedOn() || !lastRecordOnly;
            if (rebuild) {
                signal.StockTrend.clear();
                signal.CurrentSignal.clear();
                signal.CurrentSignalRecord = 0;
                g = GannState{};
            }
            SetTradeSupportStatus(c);
            dynamicExitForThisChart();
            if (rebuild) {
                // The trend and its level come from the day's trades one after another: a full run
                // that only cleared them would take the next trade beyond a level as a first entry.
                replayDay([this] { newestTrade(); });
                if (!lastRecordOnly) return;
            }
            newestTrade();
            tradeSupport(n);
            closing(asSignalSource);
        });
    }

private:
    // The levels of the day once its open is known, the rule and the marks on the newest record's
    // close; that close.
    double newestTrade() {
        const int n = count();
        double cl = 0;
        if (n > 2) {
            cl = priceClose(n);
            if (!(g.sGann_DayOpen != 0 && g.sGann_LevelsReady)) {
                findDayOpen(n);
                if (g.sGann_DayOpen != 0 && !g.sGann_LevelsReady) {
                    g.ladder = GannLevels(g.sGann_DayOpen);
                    g.sGann_LevelsReady = true;
                    drawOpening(n);
                }
            }
        }
        rule(cl, n);
        marks(cl, n);
        return cl;
    }

    double U(int k) const { return g.ladder.up[static_cast<std::size_t>(k)]; }
    double D(int k) const { return g.ladder.down[static_cast<std::size_t>(k)]; }

    // The first bar of the server's day: the newest record before the newest whose predecessor
    // carries another date. The walk stops at the first bar older than today.
    void findDayOpen(int n) {
        const double day = today();
        for (int i = n; i >= 3; --i) {
            const double d1 = dayOf(i - 1);
            if (d1 < day) return;
            if (d1 != day || dayOf(i - 2) == day) continue;
            const double open = priceOpen(i - 1);
            if (!(open > 0)) return;
            g.sGann_DayOpen = open;
            g.sGann_OpenRecord = i - 1;
            return;
        }
    }

    void drawOpening(int n) {
        const int k = g.sGann_OpenRecord;
        const double open = rawOpen(k);
        fixedMark(kGannOpenKey, open, k, QString(), markText(QStringLiteral("Open Price : "), open, k));
        for (int i = 1; i <= kGannDrawn; ++i) {
            levelLine(QStringLiteral("BUY") + QString::number(i), U(i), kGannGreen, i == 1 ? 1 : 0, n);
            levelLine(QStringLiteral("SELL") + QString::number(i), D(i), kGannRed, i == 1 ? 1 : 0, n);
        }
    }

    double rawOpen(int r) const { return c.chart.GetValue(open, r); }

    void levelLine(const QString& key, double level, std::int32_t colour, int style, int n) {
        const double p = breakout::Round2(level);
        const std::uint32_t saved = c.chart.LineColor();
        c.chart.SetLineColor(static_cast<std::uint32_t>(colour));
        try {
            c.chart.RemoveObject(breakout::kLine, key);
            c.chart.DrawLineObject(0, p, 0, p, n + kGannLineReach, key);
            c.chart.ObjectSelectable(breakout::kLine, key, false);
            c.chart.ObjectLineStyle(breakout::kLine, key, style);
            c.chart.SetLineOption(key, breakout::kLine, 0);
        } catch (...) {
            c.chart.SetLineColor(saved);
            throw;
        }
        c.chart.SetLineColor(saved);
    }

    void enter(const QString& side, int k, int n) {
        g.sGann_Level = k;
        g.sGann_Trend = side;
        g.sGann_TrendRecord = n;
        g.sGann_ChngOfTrend = 1;
    }
    void exit(int n) {
        g.sGann_Trend = Kind::Exit;
        g.sGann_TrendRecord = n;
        g.sGann_ChngOfTrend = 1;
    }

    void rule(double cl, int n) {
        const double b = g.ladder.buffer;
        int& level = g.sGann_Level;
        const QString& t = g.sGann_Trend;
        if (t != Kind::Buy && cl > U(1)) {
            for (int k = 1; k <= 3; ++k) {
                if (U(k) < cl && cl < U(k + 1) &&
                    (level == k - 1 || (t == Kind::Exit && level == k && cl > U(k) + b))) {
                    enter(Kind::Buy, k, n);
                    return;
                }
            }
        } else if (t != Kind::Sell && cl < D(1)) {
            for (int k = 1; k <= 3; ++k) {
                if (D(k + 1) < cl && cl < D(k) &&
                    (level == k - 1 || (t == Kind::Exit && level == k && cl < D(k) - b))) {
                    enter(Kind::Sell, k, n);
                    return;
                }
            }
        } else if (t == Kind::Buy || t == Kind::Sell) {
            if (D(1) < cl && cl < U(1)) {
                if (!g.sGann_Waiting) {
                    g.sGann_Waiting = true;
                    g.sGann_WaitExpiry = priceaction::TimeStamp(dt::addSeconds(dateOf(n), kGannWaitSeconds));
                }
                if ((t == Kind::Buy && cl < U(1) - 2 * b) || (t == Kind::Sell && cl > D(1) + 2 * b) ||
                    lastTradeTime() > g.sGann_WaitExpiry) {
                    level = 0;
                    exit(n);
                }
            } else if (t == Kind::Buy) {
                if (cl > U(1)) g.sGann_Waiting = false;
                for (int i = 2; i <= kGannLevels && g.sGann_Trend == Kind::Buy; ++i) {
                    const bool top = i == kGannLevels && cl > U(i);
                    if ((cl < U(i) - b && level == i) || top) {
                        if (top) level = kGannLevels;
                        exit(n);
                    } else if (cl > U(i)) {
                        level = std::max(level, i);
                    }
                }
            } else {
                if (cl < D(1)) g.sGann_Waiting = false;
                for (int i = 2; i <= kGannLevels && g.sGann_Trend == Kind::Sell; ++i) {
                    const bool bottom = i == kGannLevels && cl < D(i);
                    if ((cl > D(i) + b && level == i) || bottom) {
                        if (bottom) level = kGannLevels;
                        exit(n);
                    } else if (cl < D(i)) {
                        level = std::max(level, i);
                    }
                }
            }
        } else if (D(1) < cl && cl < U(1) && t == Kind::Exit && level == kGannLevels) {
            level = 0;
        }
    }

    void marks(double cl, int n) {
        const QString& t = g.sGann_Trend;
        if ((t == Kind::Buy || t == Kind::Sell) && g.sGann_TrendRecord == n && g.sGann_ChngOfTrend == 1) {
            // A replay of the day marks nothing: its marks would stand at the bars' prices, not at
            // those of the moments the live runs marked.
            if (!replaying() && t == Kind::Buy) {
                const double low = rawLow(n);
                fixedMark(Kind::Buy, low, n, breakout::kBtBuyPicture, markText(QStringLiteral("Buy "), low, n));
            } else if (!replaying()) {
                const double high = rawHigh(n);
                fixedMark(Kind::Sell, high, n, breakout::kBtSellPicture, markText(QStringLiteral("Sell "), high, n));
            }
            signal.StockTrend = t;
            signal.CurrentSignal = t;
            signal.CurrentSignalRecord = n;
            g.sGann_ChngOfTrend = 0;
            signal.MultipleExOnSameTrend = true;
        }
        // The exit is marked in the run that makes it, not again on the later quotes of its bar.
        const bool held = signal.StockTrend == Kind::Buy || signal.StockTrend == Kind::Sell;
        if (t == Kind::Exit && g.sGann_TrendRecord == n && g.sGann_ChngOfTrend == 1 && held) {
            if (!replaying())
                fixedMark(breakout::kExitKey, cl, n,
                          signal.StockTrend == Kind::Buy ? breakout::kExitBuyPicture : breakout::kExitSellPicture,
                          markText(QStringLiteral("EXIT "), cl, n));
            signal.CurrentSignal = Kind::Exit;
            signal.CurrentSignalRecord = n;
            signal.MultipleExOnSameTrend = false;
            g.sGann_ChngOfTrend = 0;
        }
    }

    GannState& g;
};

}  // namespace

GannLadder GannLevels(double dayOpen) {
    GannLadder ladder;
    if (!(dayOpen > 0)) return ladder;
    // One step below the root's whole part; an open below 1 starts the ladder at 0.
    const double root = std::max(0.0, std::floor(std::sqrt(dayOpen)) - 1);
    int filled = 0;
    // Upward until four levels lie above the open, past the usual top when the root leaves fewer.
    for (int k = 0; filled < kGannLevels && k <= kGannLadderTop + 8 * kGannLevels + 8; ++k) {
        const double v = gannStep(root, k);
        if (v > dayOpen) ladder.up[static_cast<std::size_t>(++filled)] = v;
    }
    filled = 0;
    for (int k = kGannLadderTop; k >= 0 && filled < kGannLevels; --k) {
        const double v = gannStep(root, k);
        if (v < dayOpen) ladder.down[static_cast<std::size_t>(++filled)] = v;
    }
    if (ladder.up[1] > 0 && ladder.down[1] > 0.5) ladder.buffer = (ladder.up[1] - ladder.down[1]) / 100 * 25;
    return ladder;
}

void GANNSquareStrategy(StrategyChart& c, bool lastRecordOnly, bool asSignalSource) {
    GANNRun(c, lastRecordOnly).run(asSignalSource);
}

}  // namespace zentor
