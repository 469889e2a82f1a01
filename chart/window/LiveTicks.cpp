#include "chart/window/LiveTicks.h"

#include "base/MdlCommFunction.h"
#include "chart/window/BarArray.h"
#include "chart/window/ChartTimer.h"
#include "chart/window/ChartWindow.h"
#include "chart/window/PriceGrid.h"
#include "marketdata/QuoteStore.h"
#include "platform/Basic.h"
#include "platform/BasicError.h"
#include "platform/EventPump.h"
#include "settings_store/RobotSettings.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>
#include <utility>

namespace zentor {

namespace {

// Runs one step of the tick; a failure is logged and the next step runs.
template <typename F>
void tickStep(const ChartWindow& window, F&& statement) {
    try {
        std::forward<F>(statement)();
    } catch (const BasicError& e) {
        window.logEvent(AppendTickErrorLine(e.description(), e.number()));
    } catch (const std::exception& e) {
        window.logEvent(AppendTickErrorLine(QString::fromLocal8Bit(e.what()), 5));
    }
}

// One consistent copy of the scrip's quote, taken once per tick.
struct TickQuote {
    double LastPrice = 0;
    std::int32_t LastTradeQty = 0;
    double LastTradeTime = 0;
    double ChangeRs = 0;
    double ChangePct = 0;
    // The trade is the store's newest quote, and the store's minutes may hold trades the chart has
    // not been handed (more than the journal keeps, or a chart without one). A trade of the journal
    // is one of all the chart is handed in turn: the minutes hold later ones it is yet to take.
    bool HoldsStoreMinutes = true;
};

double floorToTick(double value) { return MdlCommFunction::RoundToTickSize(value, 1, 1); }

// The bar just opened at record `rc1` starts from the running values (the Heikin-Ashi open and close
// of the bar before it, unrounded) when it opens on the same day as that bar; its high and low take
// the open in.
void openFromRunningValues(ChartWindow& window, int rc1, double dayBefore, double haOpen, double haClose) {
    ZentorChartX& chart = window.StockChart;
    const QString high = window.PriceSeriesName(".high");
    const QString low = window.PriceSeriesName(".low");
    const double jdN = chart.GetJDate(window.PriceSeriesName(".close"), rc1);
    if (dt::datePart(jdN) != dayBefore) return;
    const double newOpen = floorToTick(basic::roundHalfEven((haOpen + haClose) / 2.0, 2));
    double h2 = chart.GetValue(high, rc1);
    double l2 = chart.GetValue(low, rc1);
    if (h2 < newOpen) h2 = newOpen;
    if (l2 > newOpen) l2 = newOpen;
    chart.EditValue(window.PriceSeriesName(".open"), jdN, newOpen);
    chart.EditValue(high, jdN, h2);
    chart.EditValue(low, jdN, l2);
}

// A closed bar becomes a Heikin-Ashi bar from its own prices and the previous bar's unrounded
// Heikin-Ashi open and close, as a rebuild draws it; the new bar, opened by the tick at `price`,
// starts from the Heikin-Ashi open. The bar's own prices come from what the build and the ticks
// carried: the drawn bar is Heikin-Ashi already (its open from the start, its high and low once the
// chart was built with it), and converting it again would average it twice. Without a carry for it
// (a chart whose build drew no Heikin-Ashi bar) the drawn values stand in.
void completeHeikinAshi(ChartWindow& window, double price) {
    ZentorChartX& chart = window.StockChart;
    const QString open = window.PriceSeriesName(".open");
    const QString high = window.PriceSeriesName(".high");
    const QString low = window.PriceSeriesName(".low");
    const QString close = window.PriceSeriesName(".close");
    const int rc1 = chart.RecordCount();
    const int c = rc1 - 1;
    const int p = rc1 - 2;
    HeikinAshiCarry& carry = window.heikinAshi;
    const bool carried = carry.record == c;
    const HeikinAshiCarry closed = carry;
    // Until it is worked out, the carry describes no record: a failing step leaves the drawn values
    // to the next bar.
    carry = HeikinAshiCarry{};
    const auto carryOn = [&](double previousOpen, double previousClose) {
        carry = HeikinAshiCarry{rc1, previousOpen, previousClose, price, price, price, price};
    };

    if (closed.undrawnSeed > 0) {
        // The seed closed: the bar after it, the chart's first, opens from its prices.
        carryOn(closed.open, closed.close);
        openFromRunningValues(window, rc1, dt::datePart(closed.undrawnSeed), closed.open, closed.close);
        chart.Update();
        return;
    }

    const double jdC = chart.GetJDate(close, c);
    const double dayC = dt::datePart(jdC);
    const double dayP =
        window.look.ChartType == ChartTypes::HeikinAshiDay ? dt::datePart(chart.GetJDate(close, p)) : dayC;
    const double o = carried ? closed.open : chart.GetValue(open, c);
    const double h = carried ? closed.high : chart.GetValue(high, c);
    const double l = carried ? closed.low : chart.GetValue(low, c);
    const double cl = carried ? closed.close : chart.GetValue(close, c);
    if (dayP != dayC) {
        // The first bar of a new day on a day-based chart stays raw and seeds the next.
        carryOn(o, cl);
        return;
    }
    const double pO = carried ? closed.previousOpen : chart.GetValue(open, p);
    const double pC = carried ? closed.previousClose : chart.GetValue(close, p);
    if (pO <= 0 || pC <= 0) {
        carryOn(o, cl);
        return;
    }

    const double haClose = (o + h + l + cl) / 4.0;
    const double haOpen = (pO + pC) / 2.0;
    const double haHigh = std::max({h, haOpen, haClose});
    const double haLow = std::min({l, haOpen, haClose});
    chart.EditValue(open, jdC, floorToTick(haOpen));
    chart.EditValue(high, jdC, floorToTick(haHigh));
    chart.EditValue(low, jdC, floorToTick(haLow));
    chart.EditValue(close, jdC, floorToTick(haClose));
    carryOn(haOpen, haClose);
    openFromRunningValues(window, rc1, dayC, haOpen, haClose);
    chart.Update();
}

// A tick inside the newest bar of a Heikin-Ashi chart: the bar's own prices follow it.
void extendCarry(HeikinAshiCarry& carry, double price) {
    carry.high = std::max(carry.high, price);
    carry.low = std::min(carry.low, price);
    carry.close = price;
}
void extendHeikinAshi(ChartWindow& window, double price) {
    HeikinAshiCarry& carry = window.heikinAshi;
    if (carry.undrawnSeed > 0 || carry.record != window.StockChart.RecordCount()) return;
    extendCarry(carry, price);
}

// A tick at `jd` that belongs to the undrawn first bar of a chart over the whole history goes into
// that bar's prices and not onto the chart, as a rebuild draws the bar not; on a chart that has no
// bar yet, the first tick opens that seed. False when the tick is the chart's.
// The seed's prices take every trade of it from the store's minutes (the feed may bring several
// between two timer runs), also when the tick closes it.
bool tickIntoUndrawnSeed(ChartWindow& window, std::int32_t scripId, const TickQuote& quote, double jd) {
    if (window.look.ChartType != ChartTypes::HeikinAshi) return false;
    ZentorChartX& chart = window.StockChart;
    HeikinAshiCarry& carry = window.heikinAshi;
    const double price = quote.LastPrice;
    const auto holdSeed = [&] {
        if (!quote.HoldsStoreMinutes) return;
        if (const std::optional<ChartBar> bar =
                StoreMinutesBar(window, scripId, quote.LastTradeTime, carry.undrawnSeed)) {
            carry.open = bar->Open;
            carry.high = bar->High;
            carry.low = bar->Low;
            carry.close = bar->Close;
        }
    };
    if (carry.undrawnSeed <= 0) {
        if (chart.RecordCount() > 0) return false;
        carry = HeikinAshiCarry{0, 0, 0, price, price, price, price, chart.TickBarDate(jd)};
        holdSeed();
        return true;
    }
    if (chart.TickOpensBarAfter(jd, carry.undrawnSeed)) {
        holdSeed();
        return false;
    }
    extendCarry(carry, price);
    holdSeed();
    return true;
}

// The bar dated `barDate` as the quote store's minutes make it, as a rebuild groups them: the
// finished candles of its step and the minute the feed is forming (`forming`); none when the store
// holds no minute of it.
std::optional<ChartBar> storeBarOf(ChartWindow& window, const BarList& list, const TickBar& forming, double barDate,
                                   double openDigits) {
    ZentorChartX& chart = window.StockChart;
    const auto dateOf = [&](const TickBar& c) { return window.GetJDate(QString::number(c.BarTime, 'f', 0)); };
    std::size_t from = list.Bars.size();
    while (from > 1 && !chart.TickOpensBarAfter(barDate, dateOf(list.Bars[from - 1]))) --from;
    std::optional<ChartBar> bar;
    const auto take = [&](const TickBar& c) {
        if (IsBeforeMarketOpen(c.BarTime, openDigits)) return;
        const double date = dateOf(c);
        if (chart.TickOpensBarAfter(date, barDate) || chart.TickOpensBarAfter(barDate, date)) return;
        if (!bar) {
            bar = ChartBar{c.BarTime, c.Open, c.High, c.Low, c.Close, c.Volume};
            return;
        }
        bar->High = std::max(bar->High, c.High);
        bar->Low = std::min(bar->Low, c.Low);
        bar->Close = c.Close;
        bar->Volume = basic::checkedAdd32(bar->Volume, c.Volume);
    };
    for (std::size_t i = from; i < list.Bars.size(); ++i) take(list.Bars[i]);
    take(forming);
    return bar;
}

// The chart takes the quote at each run of its timer; the feed may have brought several trades
// since the last, and the quote store's minutes hold them all. The chart's records from `first` to
// the newest take the store's prices and volume, so that the live bar is the one a rebuild draws. A
// Heikin-Ashi chart's bar keeps its open and takes the raw prices into what it completes from.
void holdStoreMinutes(ChartWindow& window, std::int32_t scripId, const TickQuote& quote, int first) {
    ZentorChartX& chart = window.StockChart;
    const bool heikinAshi =
        window.look.ChartType == ChartTypes::HeikinAshi || window.look.ChartType == ChartTypes::HeikinAshiDay;
    HeikinAshiCarry& carry = window.heikinAshi;
    const int rc1 = chart.RecordCount();
    for (int record = std::max(first, 1); record <= rc1; ++record) {
        const double date = chart.GetJDate(window.PriceSeriesName(".close"), record);
        const std::optional<ChartBar> bar = StoreMinutesBar(window, scripId, quote.LastTradeTime, date);
        if (!bar) continue;
        const QString high = window.PriceSeriesName(".high");
        const QString low = window.PriceSeriesName(".low");
        if (heikinAshi) {
            if (carry.undrawnSeed > 0) return;
            // The first bar of a day on a day-based chart stays raw: its open is its first trade's.
            if (window.look.ChartType == ChartTypes::HeikinAshiDay &&
                (record == 1 || dt::datePart(chart.GetJDate(window.PriceSeriesName(".close"), record - 1)) !=
                                    dt::datePart(date)))
                chart.EditValue(window.PriceSeriesName(".open"), date, bar->Open);
            chart.EditValue(high, date, std::max(chart.GetValue(high, record), bar->High));
            chart.EditValue(low, date, std::min(chart.GetValue(low, record), bar->Low));
            if (carry.record == record) {
                carry.open = bar->Open;
                carry.high = bar->High;
                carry.low = bar->Low;
                carry.close = bar->Close;
            }
        } else {
            chart.EditValue(window.PriceSeriesName(".open"), date, bar->Open);
            chart.EditValue(high, date, bar->High);
            chart.EditValue(low, date, bar->Low);
        }
        chart.EditValue(window.PriceSeriesName(".close"), date, bar->Close);
        chart.EditValue(window.PriceSeriesName(".volume"), date, static_cast<double>(bar->Volume));
    }
}

// The newest bar as the strategy last judged it, to see whether the store's minutes change it.
struct DrawnBar {
    double open, high, low, close, volume;
    bool operator==(const DrawnBar&) const = default;
};
DrawnBar drawnBar(const ChartWindow& window, int record) {
    const ZentorChartX& chart = window.StockChart;
    return {chart.GetValue(window.PriceSeriesName(".open"), record),
            chart.GetValue(window.PriceSeriesName(".high"), record),
            chart.GetValue(window.PriceSeriesName(".low"), record),
            chart.GetValue(window.PriceSeriesName(".close"), record),
            chart.GetValue(window.PriceSeriesName(".volume"), record)};
}

// A tick that opens the next bar closes the newest one. When the feed brought the closing bar's
// last trades between two timer runs, the chart has not shown them yet: the bar takes them from the
// store's minutes and the strategy judges the bar's final values while it is still the newest, as
// it does when the timer applies every trade, before the tick opens the next bar. A strategy that
// acts on the bar in progress would otherwise never see the close it was judged on in a rebuild.
void judgeClosingBar(ChartLiveWindow& live, std::int32_t scripId, const TickQuote& quote, double jd, int rc0) {
    if (!quote.HoldsStoreMinutes) return;
    ChartWindow& window = live.window();
    const ZentorChartX& chart = window.StockChart;
    if (rc0 < 1 || !chart.TickOpensBarAfter(jd, chart.GetJDate(window.PriceSeriesName(".close"), rc0))) return;
    const DrawnBar judged = drawnBar(window, rc0);
    holdStoreMinutes(window, scripId, quote, rc0);
    if (rc0 < 2 || drawnBar(window, rc0) == judged) return;
    std::int16_t newest = -1;
    live.GetIndicator_crossover(newest);
}

// A tick of a time-bar chart onto the chart: it extends the newest bar or opens the next one, moves
// the trailing stop-loss line and, on a Heikin-Ashi chart, completes the bar it closed. `rc0` is the
// record count before the tick.
void appendTimeBarTick(ChartLiveWindow& live, std::int32_t scripId, const TickQuote& quote, double jd, int rc0) {
    ChartWindow& window = live.window();
    ZentorChartX& chart = window.StockChart;
    tickStep(window, [&] { judgeClosingBar(live, scripId, quote, jd, rc0); });
    tickStep(window, [&] {
        chart.TickAppend(window.PriceSeriesName(".close"), jd, quote.LastPrice);
        chart.TickAppend(window.PriceSeriesName(".volume"), jd, static_cast<double>(quote.LastTradeQty));
    });
    if (quote.HoldsStoreMinutes)
        tickStep(window, [&] { holdStoreMinutes(window, scripId, quote, chart.RecordCount() > rc0 ? rc0 + 1 : rc0); });
    const RobotSettings* settings = live.services().robotSettings;
    if (settings != nullptr && settings->TrailingStopLossOn) {
        tickStep(window, [&] {
            const QString series = QLatin1String(kTrailingStopLossSeries);
            const double raw = chart.GetValue(series, chart.RecordCount());
            const double v = raw < 0 ? raw : PatternRound(raw, 2);
            const double stop = floorToTick(window.dynamic.TrailSL_Price);
            if (v < 0) {
                chart.AppendValue(series, jd, stop);
            } else {
                chart.EditValue(series, jd, stop);
            }
        });
    }
    tickStep(window, [&] { chart.Update(); });
    const std::int32_t type = window.look.ChartType;
    if (type == ChartTypes::HeikinAshi || type == ChartTypes::HeikinAshiDay) {
        if (chart.RecordCount() > rc0) {
            tickStep(window, [&] { completeHeikinAshi(window, quote.LastPrice); });
        } else {
            extendHeikinAshi(window, quote.LastPrice);
        }
    }
}

}  // namespace

std::optional<ChartBar> StoreMinutesBar(ChartWindow& window, std::int32_t scripId, double tradeTime, double barDate) {
    QuoteStore& store = window.services().quotes;
    const ZentorChartX& chart = window.StockChart;
    const QuoteRecord* q = store.QuoteAt(scripId);
    const BarList* list = store.BarsAt(scripId);
    const SymbolRecord* symbol = store.SymbolAt(scripId);
    // Only where the store's forming minute is that of the trade applied: a chart fed otherwise
    // keeps its ticks as they came.
    if (q == nullptr || list == nullptr || symbol == nullptr || q->BarClose == 0 ||
        q->BarMinuteKey != std::floor(tradeTime / 100) * 100)
        return std::nullopt;
    if (chart.BarInterval() < 1 || chart.BarInterval() >= 1440) return std::nullopt;
    const double openDigits = OpenTimeDigits(window.services().settings, symbol->Exchange == QLatin1String("MCX"));
    return storeBarOf(window, *list, FormingCandle(*q, 0), barDate, openDigits);
}

bool AppendTickValue(ChartLiveWindow& live, std::int32_t scripId, const HeldTrade* journaled, bool newestOfRun) {
    ChartWindow& window = live.window();
    ZentorChartX& chart = window.StockChart;
    ChartEditingState& editing = window.editing;
    LiveTickState& state = live.ticks;

    // 1. Entry.
    if (editing.UserEditing || editing.MouseButtonDown || state.ChartBusy || editing.m_EditingMode) return false;
    editing.m_EditingMode = true;

    const auto scroll = [&] {
        tickStep(window, [&] {
            if (!editing.StopScrollInEndOfCandle) chart.setLastVisibleRecord(chart.RecordCount());
        });
    };

    // 2. Scrip check, with one copy of the quote. A pending change of scrip, no scrip or no price
    // leaves the chart alone; the timer clears the busy flag.
    QuoteStore& store = window.services().quotes;
    TickQuote quote;
    bool known = false;
    tickStep(window, [&] {
        const SymbolRecord* symbol = store.SymbolAt(scripId);
        const QuoteRecord* day = store.QuoteAt(scripId);
        if (symbol == nullptr || day == nullptr) throw BasicError::subscriptOutOfRange();
        quote = {symbol->LastPrice, symbol->LastTradeQty, symbol->LastTradeTime, day->ChangeRs,
                 day->ChangePct};
        if (journaled != nullptr) {
            quote.LastPrice = journaled->Price;
            quote.LastTradeQty = journaled->Qty;
            quote.LastTradeTime = journaled->TradeTime;
            quote.HoldsStoreMinutes = false;
        }
        known = true;
    });
    if (!known) {
        // A symbol outside the store: nothing can be read, so nothing is applied.
        scroll();
        return true;
    }
    if (scripId != ScripNumberOfText(chart.Tag) || scripId <= 0) {
        // A change of scrip pending: the trade is not this chart's to take.
        scroll();
        return false;
    }
    if (quote.LastPrice <= 0) {
        scroll();
        return true;
    }

    // A tick before its day's market open goes into no bar, as the bar array leaves such candles
    // out: otherwise the live chart would hold a bar that a rebuild of it does not. The quote is
    // taken (it is not offered again) and shown in the price box; no strategy runs on it.
    bool preOpen = false;
    tickStep(window, [&] {
        const SymbolRecord* symbol = store.SymbolAt(scripId);
        const bool mcx = symbol != nullptr && symbol->Exchange == QLatin1String("MCX");
        preOpen = IsBeforeMarketOpen(quote.LastTradeTime, OpenTimeDigits(window.services().settings, mcx));
    });

    // 3. Chart data by chart type.
    int rc0 = 0;
    if (preOpen) {
        tickStep(window, [&] { rc0 = chart.RecordCount(); });
    } else if (window.look.ChartType == ChartTypes::Renko) {
        tickStep(window, [&] {
            rc0 = AppendRenkoTick(
                window,
                RenkoTickQuote{quote.LastPrice, quote.LastTradeQty, quote.LastTradeTime,
                               quote.HoldsStoreMinutes ? scripId : 0},
                live.renko, [&live] {
                    std::int16_t newest = -1;
                    live.GetIndicator_crossover(newest);
                });
        });
    } else {
        tickStep(window, [&] { rc0 = chart.RecordCount(); });
        double jd = 0;
        tickStep(window, [&] { jd = window.GetJDate(QString::number(quote.LastTradeTime, 'f', 0)); });
        bool seed = false;
        tickStep(window, [&] { seed = tickIntoUndrawnSeed(window, scripId, quote, jd); });
        if (!seed) appendTimeBarTick(live, scripId, quote, jd, rc0);
    }

    // 4. After-tick work.
    state.LastAppliedPrice = quote.LastPrice;
    state.LastAppliedQty = quote.LastTradeQty;
    state.LastAppliedTradeTime = quote.LastTradeTime;
    // The lines and the price box are drawn for the newest trade of the run only: a trade the run
    // hands over before it is never seen on the screen.
    if (!preOpen && newestOfRun) {
        tickStep(window, [&] {
            if (window.hooks.UpdatePriceLines_Status) window.hooks.UpdatePriceLines_Status(window);
        });
    }
    if (chart.RecordCount() > rc0 && window.grid.PrcGridLine)
        tickStep(window, [&] { DrawPriceGridText(window); });
    if (window.look.PriceFigure && newestOfRun) {
        tickStep(window, [&] {
            const QString change = QString::number(quote.ChangeRs, 'f', 2) + QStringLiteral(" (") +
                                   basic::numberToText(quote.ChangePct) + QStringLiteral("%)");
            const std::uint32_t changeColour =
                quote.ChangeRs > 0 ? chart.appearance.upColor : chart.appearance.downColor;
            window.PaintPriceBox(QString::number(quote.LastPrice, 'f', 2),
                                 chart.SeriesColor(window.PriceSeriesName(".close")), change, changeColour,
                                 window.scrip.TradeManagerID);
        });
    }
    editing.m_EditingMode = false;
    // A Renko chart without live mode had its strategy judge each brick the tick completed, above;
    // its brick in progress is not judged (see JudgesCompletedBricksOnly).
    if (rc0 > 1 && !preOpen && !JudgesCompletedBricksOnly(window)) {
        // The screen and the events have their pass before the strategy's run on the newest trade;
        // one on every trade a run hands over would only repaint what no one sees, at a cost that
        // grows with the feed's pace.
        if (newestOfRun) {
            tickStep(window, [&] {
                if (window.services().pump != nullptr) window.services().pump->pump(0);
            });
        }
        std::int16_t newest = -1;
        live.GetIndicator_crossover(newest);
    }
    if (!preOpen) tickStep(window, [&] { DrawLiveHourlyLines(window, live.hourly, quote.LastTradeTime); });

    // 5. Scroll.
    scroll();
    return true;
}

}  // namespace zentor
