#include "chart/window/LiveRenko.h"

#include "chart/window/ChartWindow.h"
#include "chart/window/LiveTicks.h"
#include "chart/window/Renko.h"
#include "platform/Basic.h"
#include "platform/BasicError.h"
#include "platform/DateTime.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>
#include <cstdlib>
#include <exception>
#include <utility>

namespace zentor {

QString AppendTickErrorLine(const QString& description, int number) {
    return QStringLiteral("AppendTick>>Err.Decr: ") + description + QStringLiteral("Err.No: ") +
           QString::number(number);
}

void LogTickFailure(const ChartWindow& window, const QString& description, int number) {
    window.logEvent(AppendTickErrorLine(description, number));
}

namespace {

// Statements of the live tick, each trapped alone.
class TickStep {
public:
    explicit TickStep(const ChartWindow& window) : window_(window) {}
    template <typename F>
    void operator()(F&& statement) const {
        RunTickStep(window_, std::forward<F>(statement));
    }

private:
    const ChartWindow& window_;
};

qint64 wholeSeconds(double oleDate) { return std::llround(oleDate * 86400.0); }

// The control's Julian date of a date-time's year, month, day, hour, minute and second.
double julianOf(dt::OleDate value) {
    const dt::DateParts p = dt::toParts(value);
    return ZentorChartX::JDateFromParts(p.year, p.month, p.day, p.hour, p.minute, p.second);
}

struct Brick {
    double open = 0;
    double high = 0;
    double low = 0;
    double close = 0;
    std::int32_t vol = 0;
};

// One live evaluation of the bricks against the record before the provisional brick.
class Evaluation {
public:
    Evaluation(ChartWindow& window, const RenkoTickQuote& quote, LiveRenkoState& state, std::int32_t rc0,
               double jdL, double jdNew)
        : w_(window),
          chart_(window.StockChart),
          quote_(quote),
          state_(state),
          step_(window),
          rc0_(rc0),
          jdL_(jdL),
          jdNew_(jdNew) {}

    void run() {
        RenkoParams& renko = w_.renko;
        const bool volumePanel = w_.look.VolumePanel;
        const bool withBarRange = renko.RenkoBrkType == 1;

        // The record before the provisional brick is the last completed brick.
        step_([&] { pO_ = value(".open", rc0_ - 1); });
        step_([&] { pC_ = value(".close", rc0_ - 1); });
        const int previousDirection = pO_ > pC_ ? -1 : (pO_ < pC_ ? 1 : 0);

        step_([&] { cC_ = value(".close", rc0_); });
        if (withBarRange) {
            step_([&] { cH_ = value(".high", rc0_); });
            step_([&] { cL_ = value(".low", rc0_); });
        }
        if (volumePanel) step_([&] { cV_ = basic::toInt32(value(".volume", rc0_)); });

        direction_ = pC_ < cC_ ? 1 : (pC_ > cC_ ? -1 : 0);
        const double box = renko.RenkoBoxSize;
        const double from = renko.RenkoTrndRevIstBrick ? pO_ : pC_;
        const double move = basic::roundHalfEven(std::abs(cC_ - from), 2);

        std::int32_t bricks = 0;
        double fraction = 0;
        if (box > 0) {
            const double q = BoxQuotient(move, box);
            bricks = static_cast<std::int32_t>(std::floor(q));
            fraction = basic::roundHalfEven(q - bricks, 2);
        } else if (!state_.boxFaultLogged) {
            // A box of 0 cannot make a brick; the tick only follows the provisional brick. Said once
            // after each chart build, not on every tick.
            state_.boxFaultLogged = true;
            const BasicError fault = BasicError::divisionByZero();
            w_.logEvent(AppendTickErrorLine(fault.description(), fault.number()));
        }
        box_ = box;
        bricks_ = bricks;

        if (bricks <= 0) {
            renko.RenkoTrndRevIstBrick = false;
            tickIntoProvisional();
            return;
        }

        if (previousDirection == direction_) {
            renko.RenkoTrndRevIstBrick = false;
            for (std::int32_t i = 1; i <= bricks; ++i) {
                const Brick b = nextBrick();
                if (i == 1) {
                    writeAtRecord(b);
                } else {
                    appendAt(jdL_, b, volumePanel);
                }
            }
            newProvisional(fraction);
        } else {
            for (std::int32_t i = 1; i <= bricks; ++i) {
                const Brick b = nextBrick();
                if (i == 1) {
                    // The first box against the last brick only moves the level back over it.
                    renko.RenkoTrndRevIstBrick = !renko.RenkoTrndRevIstBrick;
                    if (bricks == 1) tickIntoProvisional();
                } else {
                    renko.RenkoTrndRevIstBrick = false;
                    if (i == 2) {
                        writeAtRecord(b);
                    } else {
                        appendAt(jdL_, b, volumePanel);
                    }
                }
            }
            if (bricks > 1) newProvisional(fraction);
        }
        step_([&] { chart_.Update(); });
    }

private:
    double value(const char* suffix, int record) const {
        return chart_.GetValue(w_.PriceSeriesName(suffix), record);
    }

    // The brick of the next box from the running level pC, which it moves on.
    Brick nextBrick() {
        Brick b;
        if (direction_ > 0) {
            b.close = pC_ + box_;
            b.open = pC_;
            b.high = b.close;
            b.low = pC_;
            pC_ += box_;
        } else if (direction_ < 0) {
            b.close = pC_ - box_;
            b.open = pC_;
            b.high = pC_;
            b.low = b.close;
            pC_ -= box_;
        }
        if (w_.renko.RenkoBrkType == 1) {
            b.high = cH_;
            b.low = cL_;
        }
        if (w_.look.VolumePanel) {
            step_([&] { vol_ = basic::toInt32(static_cast<double>(cV_) / bricks_); });
        }
        b.vol = vol_;
        return b;
    }

    void tickIntoProvisional() {
        step_([&] { chart_.TickAppend(w_.PriceSeriesName(".close"), jdL_, quote_.LastPrice); });
        step_([&] {
            chart_.TickAppend(w_.PriceSeriesName(".volume"), jdL_, static_cast<double>(quote_.LastTradeQty));
        });
    }

    // The provisional brick becomes a completed brick in its own record.
    void writeAtRecord(const Brick& b) {
        step_([&] { chart_.SetValueAtRecord(w_.PriceSeriesName(".open"), rc0_, b.open); });
        step_([&] { chart_.SetValueAtRecord(w_.PriceSeriesName(".high"), rc0_, b.high); });
        step_([&] { chart_.SetValueAtRecord(w_.PriceSeriesName(".low"), rc0_, b.low); });
        step_([&] { chart_.SetValueAtRecord(w_.PriceSeriesName(".close"), rc0_, b.close); });
        if (w_.look.VolumePanel) {
            step_([&] { chart_.SetValueAtRecord(w_.PriceSeriesName(".volume"), rc0_, b.vol); });
        }
    }

    void appendAt(double jdate, const Brick& b, bool withVolume) {
        step_([&] { chart_.AppendValue(w_.PriceSeriesName(".open"), jdate, b.open); });
        step_([&] { chart_.AppendValue(w_.PriceSeriesName(".high"), jdate, b.high); });
        step_([&] { chart_.AppendValue(w_.PriceSeriesName(".low"), jdate, b.low); });
        step_([&] { chart_.AppendValue(w_.PriceSeriesName(".close"), jdate, b.close); });
        if (withVolume) step_([&] { chart_.AppendValue(w_.PriceSeriesName(".volume"), jdate, b.vol); });
    }

    // The brick still forming after the completed ones, from the level they reached to the tick.
    void newProvisional(double fraction) {
        if (!(fraction > 0)) return;
        const double price = quote_.LastPrice;
        Brick b;
        b.open = pC_;
        b.close = price;
        if (direction_ > 0) {
            b.high = price;
            b.low = pC_;
        } else {
            b.high = pC_;
            b.low = price;
        }
        b.vol = vol_;  // 0 when the volume panel is off
        appendAt(jdNew_, b, true);
    }

    ChartWindow& w_;
    ZentorChartX& chart_;
    const RenkoTickQuote& quote_;
    LiveRenkoState& state_;
    TickStep step_;
    std::int32_t rc0_;
    double jdL_;
    double jdNew_;
    double pO_ = 0;
    double pC_ = 0;
    double cC_ = 0;
    double cH_ = 0;
    double cL_ = 0;
    std::int32_t cV_ = 0;
    int direction_ = 0;
    double box_ = 0;
    std::int32_t bricks_ = 0;
    std::int32_t vol_ = 0;
};

// The brick in progress (record `record`) drawn from the bar it holds.
void drawInProgress(ChartWindow& window, int record, const RenkoBrick& b) {
    ZentorChartX& chart = window.StockChart;
    chart.SetValueAtRecord(window.PriceSeriesName(".open"), record, b.open);
    chart.SetValueAtRecord(window.PriceSeriesName(".high"), record, b.high);
    chart.SetValueAtRecord(window.PriceSeriesName(".low"), record, b.low);
    chart.SetValueAtRecord(window.PriceSeriesName(".close"), record, b.close);
    chart.SetValueAtRecord(window.PriceSeriesName(".volume"), record, b.volume);
}

// A bar's trades as the quote store's minutes hold them, over what the ticks brought.
void holdStoreMinutes(ChartWindow& window, const RenkoTickQuote& quote, ChartBar& bar, double barDate) {
    if (quote.Scrip <= 0) return;
    if (const std::optional<ChartBar> held = StoreMinutesBar(window, quote.Scrip, quote.LastTradeTime, barDate)) {
        bar.Open = held->Open;
        bar.High = held->High;
        bar.Low = held->Low;
        bar.Close = held->Close;
        bar.Volume = held->Volume;
    }
}

// Bricks without live mode: see AppendRenkoTick.
std::int32_t appendBarTick(ChartWindow& window, const RenkoTickQuote& quote, LiveRenkoState& state,
                           const std::function<void()>& judgeNewest) {
    ZentorChartX& chart = window.StockChart;
    RenkoParams& renko = window.renko;
    RenkoBrickState& bricks = window.renkoBricks;
    const TickStep step(window);
    const QString closeSeries = window.PriceSeriesName(".close");
    const double price = quote.LastPrice;
    renko.RenkoTrndRevIstBrick = false;

    std::int32_t rc0 = 0;
    double jdT = 0;
    step([&] { rc0 = chart.RecordCount(); });
    step([&] { jdT = window.GetJDate(QString::number(quote.LastTradeTime, 'f', 0)); });
    const double jdNew = chart.TickBarDate(jdT);
    const ChartBar opened{0, price, price, price, price, quote.LastTradeQty};
    const auto startInProgress = [&](double date) {
        bricks.pending = opened;
        bricks.pendingDate = date;
        holdStoreMinutes(window, quote, bricks.pending, date);
    };
    if (rc0 < 1) {
        startInProgress(jdNew);
        step([&] { AppendRenkoBrick(window, jdNew, RenkoBrickInProgress(bricks.pending, bricks)); });
        step([&] { chart.Update(); });
        return rc0;
    }
    const double jdL = chart.GetJDate(closeSeries, rc0);
    if (bricks.pendingDate != jdL) {
        // A chart whose newest record the build did not leave in progress (drawn otherwise): its
        // newest record is taken as the bar in progress, the record before it as the last brick.
        const auto value = [&](const char* suffix, int record) {
            return chart.GetValue(window.PriceSeriesName(suffix), record);
        };
        bricks = RenkoBrickState{};
        if (rc0 >= 2) {
            bricks.box = renko.RenkoBoxSize;
            bricks.lastBrickOpen = value(".open", rc0 - 1);
            bricks.lastBrickClose = value(".close", rc0 - 1);
        }
        const double volume = value(".volume", rc0);
        bricks.pending = ChartBar{0, value(".open", rc0), value(".high", rc0), value(".low", rc0), value(".close", rc0),
                                  volume > 0 ? basic::toInt32(volume) : 0};
        bricks.pendingDate = jdL;
    }

    if (!chart.TickOpensBarAfter(jdT, jdL)) {
        ChartBar& bar = bricks.pending;
        bar.High = std::max(bar.High, price);
        bar.Low = std::min(bar.Low, price);
        bar.Close = price;
        bar.Volume = basic::checkedAdd32(bar.Volume, quote.LastTradeQty);
        holdStoreMinutes(window, quote, bar, jdL);
        step([&] { drawInProgress(window, rc0, RenkoBrickInProgress(bar, bricks)); });
        step([&] { chart.Update(); });
        return rc0;
    }

    // The bar in progress has closed: its final trades from the store, then its bricks.
    ChartBar closed = bricks.pending;
    holdStoreMinutes(window, quote, closed, jdL);
    std::vector<RenkoBrick> made;
    // While the closed bar's bricks are drawn and judged the chart holds no brick in progress.
    bricks.pendingDate = 0;
    if (!(bricks.box > 0) && !(renko.RenkoBoxSize > 0) && !state.boxFaultLogged) {
        // A box of 0 cannot make a brick; said once after each chart build, not on every bar.
        state.boxFaultLogged = true;
        const BasicError fault = BasicError::divisionByZero();
        window.logEvent(AppendTickErrorLine(fault.description(), fault.number()));
    }
    try {
        made = RenkoBricksOf(renko, closed, bricks);
    } catch (const BasicError&) {
        // The box fault, said above.
    }
    for (std::size_t i = 0; i < made.size(); ++i) {
        if (i == 0) {
            step([&] { drawInProgress(window, rc0, made[i]); });
        } else {
            step([&] { AppendRenkoBrick(window, jdL, made[i]); });
        }
        if (judgeNewest && chart.RecordCount() > 1) judgeNewest();
    }
    startInProgress(jdNew);
    if (made.empty()) {
        step([&] {
            if (!chart.RedateNewestRecord(jdNew)) throw BasicError::invalidProcedureCall();
            drawInProgress(window, rc0, RenkoBrickInProgress(bricks.pending, bricks));
        });
    } else {
        step([&] { AppendRenkoBrick(window, jdNew, RenkoBrickInProgress(bricks.pending, bricks)); });
    }
    step([&] { chart.Update(); });
    return rc0;
}

}  // namespace

bool JudgesCompletedBricksOnly(const ChartWindow& window) {
    return window.look.ChartType == ChartTypes::Renko && window.renko.RenkoIsInLive == 0;
}

bool NewestIsBrickInProgress(const ChartWindow& window) {
    const ZentorChartX& chart = window.StockChart;
    const double pending = window.renkoBricks.pendingDate;
    return JudgesCompletedBricksOnly(window) && pending != 0 && chart.RecordCount() > 0 &&
           chart.GetJDate(window.PriceSeriesName(".close"), chart.RecordCount()) == pending;
}

std::int32_t AppendRenkoTick(ChartWindow& window, const RenkoTickQuote& quote, LiveRenkoState& state,
                             const std::function<void()>& judgeNewest) {
    ZentorChartX& chart = window.StockChart;
    RenkoParams& renko = window.renko;
    const std::int32_t interval = window.requests.ChartInterval;
    const TickStep step(window);
    const QString closeSeries = window.PriceSeriesName(".close");
    const QString volumeSeries = window.PriceSeriesName(".volume");

    // The chart timer starts the state afresh with every build, so a build may say the box fault
    // again.
    if (renko.RenkoIsInLive == 0) return appendBarTick(window, quote, state, judgeNewest);
    // Chart building starts every build with no bucket: the first tick after it may say the box
    // fault again.
    if (renko.RenkoLstBrickTime == 0) state.boxFaultLogged = false;

    std::int32_t rc0 = 0;
    double jdT = 0;
    dt::OleDate tickTime = 0;
    double jdL = 0;
    step([&] { rc0 = chart.RecordCount(); });
    step([&] { jdT = window.GetJDate(QString::number(quote.LastTradeTime, 'f', 0)); });
    step([&] {
        const auto parsed = dt::parseDateTime(ZentorChartX::FromJulianDate(jdT));
        if (!parsed) throw BasicError::typeMismatch();
        tickTime = *parsed;
    });
    step([&] { jdL = chart.GetJDate(closeSeries, rc0); });

    // The time slot the tick falls in.
    dt::OleDate bucketEnd = 0;
    bool fresh = false;
    if (renko.RenkoLstBrickTime == 0) {
        const dt::DateParts p = dt::toParts(tickTime);
        std::int32_t k = 0;
        step([&] {
            if (interval == 0) throw BasicError::divisionByZero();
            k = interval - (p.minute % interval);
        });
        const dt::OleDate start = dt::fromParts(p.year, p.month, p.day, p.hour, p.minute, 0).value_or(0.0);
        bucketEnd = dt::addMinutes(start, k);
        renko.RenkoLstBrickTime = dt::addMinutes(bucketEnd, -std::abs(interval));
        fresh = true;
    } else {
        bucketEnd = dt::addMinutes(renko.RenkoLstBrickTime, interval);
    }

    const bool live = renko.RenkoIsInLive != 0;
    double jdNew = 0;
    if (wholeSeconds(bucketEnd) > wholeSeconds(tickTime) && !live) {
        // Within the slot the provisional brick simply follows the ticks.
        const double jd = fresh ? julianOf(renko.RenkoLstBrickTime) : jdL;
        step([&] { chart.TickAppend(closeSeries, jd, quote.LastPrice); });
        step([&] { chart.TickAppend(volumeSeries, jd, static_cast<double>(quote.LastTradeQty)); });
        step([&] { chart.Update(); });
        return rc0;
    }
    if (live) {
        step([&] { chart.TickAppend(closeSeries, jdL, quote.LastPrice); });
        step([&] { chart.TickAppend(volumeSeries, jdL, static_cast<double>(quote.LastTradeQty)); });
        jdNew = jdT;
    } else {
        // The slot has ended: the bricks are judged on the provisional brick as the earlier ticks
        // left it, and the next brick starts the new slot.
        renko.RenkoLstBrickTime = bucketEnd;
        jdNew = julianOf(renko.RenkoLstBrickTime);
    }

    if (rc0 < 2) {
        // Without a completed brick there is no level to measure from (the record before the
        // provisional brick would read as price 0 and fill the chart with bricks from 0): the tick
        // only follows the provisional brick until a rebuild draws the history's bricks.
        if (!live) {
            step([&] { chart.TickAppend(closeSeries, jdL, quote.LastPrice); });
            step([&] { chart.TickAppend(volumeSeries, jdL, static_cast<double>(quote.LastTradeQty)); });
        }
        step([&] { chart.Update(); });
        return rc0;
    }

    Evaluation(window, quote, state, rc0, jdL, jdNew).run();
    return rc0;
}

}  // namespace zentor
