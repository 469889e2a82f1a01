/*
 * Fills a scrip's master scan record from the chart's bars and signal history. The bar walk runs
 * from the newest record to the oldest, so index 1 of the minute tables is the newest bar, and
 * hands the current bar to the minute, block, volume, candle and day steps in turn. The newest
 * kBars bars feed the minute figures; the day table follows the whole walk and is written out at
 * its end. The trade pass then opens trades from history entries and updates the newest one when
 * its trend gets another signal.
 */
#include "strategies/variants/MasterScanLoader.h"

#include "chart/window/ChartWindow.h"
#include "marketdata/MasterScan.h"
#include "marketdata/QuoteStore.h"
#include "platform/Basic.h"
#include "platform/DateTime.h"
#include "strategies/framework/StrategyChart.h"

#include <cmath>
#include <exception>
#include <functional>
#include <set>
#include <vector>

namespace zentor {

namespace {

double masterScanRound2(double value) { return price::roundHalfEven2(value); }
double masterScanWhole(double value) { return basic::roundHalfEven(value, 0); }

// One day of the day table while the walk collects it.
struct MasterScanDay {
    DayActivityEntry entry;
    // Number of bars met for the day, the divisor of the newest day's average volume per bar.
    int bars = 0;
};

class MasterScanRun {
public:
    MasterScanRun(StrategyChart& chart, MasterScanRecord& record) : c(chart), r(record) {}

    // n counts from the newest bar while i is the chart record, so with 100 records n = 1 is
    // record 100. minuteTable has to come before blocks, which reads the prices it stores.
    void bars() {
        ChartOperations& chart = c.chart;
        const ChartOperations::SeriesRef& openRef = c.symbolSeriesRef(".open");
        const ChartOperations::SeriesRef& highRef = c.symbolSeriesRef(".high");
        const ChartOperations::SeriesRef& lowRef = c.symbolSeriesRef(".low");
        const ChartOperations::SeriesRef& closeRef = c.symbolSeriesRef(".close");
        const ChartOperations::SeriesRef& volumeRef = c.symbolSeriesRef(".volume");
        const int count = chart.RecordCount();
        int n = 0;
        for (int i = count; i >= 1; --i) {
            ++n;
            read(openRef, i, bar_.open);
            read(highRef, i, bar_.high);
            read(lowRef, i, bar_.low);
            read(closeRef, i, bar_.close);
            read(volumeRef, i, bar_.volume);
            bar_.time = chart.GetJDate(closeRef, i);
            // Record 1 has no bar before it. previousClose then still holds an older reading, so
            // the steps must test hasPrevious before they use it.
            bar_.hasPrevious = i > 1;
            if (bar_.hasPrevious) read(closeRef, i - 1, bar_.previousClose);
            if (n <= MasterScanRecord::kBars) {
                minuteTable(n);
                blocks(n);
                barVolumes(n);
                periodCandles(n);
            }
            // Called outside the kBars limit, so that a day's totals cover its bars beyond the
            // minute tables too.
            day();
        }
        closeDays();
    }

    // Entry 0 of the history is skipped. An entry whose signal equals its trend opens a trade; one
    // with the same trend and another signal, such as EXIT, closes the newest trade. Entries have
    // to come in time order for that pairing to hold.
    void trades() {
        const std::vector<SignalHistoryEntry>& history = c.state.SignalHistory;
        int tradeCount = 0;
        for (std::size_t i = 1; i < history.size(); ++i) {
            const SignalHistoryEntry& e = history[i];
            for (const QString& side : {StrategySignalKind::Buy, StrategySignalKind::Sell}) {
                if (e.Trend != side || tradeCount > 10) continue;
                if (e.Signal == side) {
                    ++tradeCount;
                    openTrade(e, tradeCount);
                } else {
                    closeTrade(e, side == StrategySignalKind::Buy);
                }
            }
        }
    }

private:
    // One Bar is reused for the whole walk, which is what lets a missing value fall back on the
    // reading before it.
    struct Bar {
        double open = 0, high = 0, low = 0, close = 0, volume = 0, previousClose = 0;
        double time = 0;
        bool hasPrevious = false;
    };

    void fail(const QString& description) { c.logEvent(QStringLiteral("LoadMasterScan>>") + description, 0); }

    // read2 of a price series; a value the chart does not hold leaves the one read before and is
    // told once per series and scan.
    void read(const ChartOperations::SeriesRef& series, int record, double& value) {
        // As the walk runs backwards, the value left in place is that of the newer bar, or 0 if
        // the newest bar itself has none. A missing previous close likewise repeats the close read
        // one step earlier, which makes the change 0.
        const double raw = c.chart.GetValue(series, record);
        if (raw == ZentorChartX::NoValue) {
            // insert reports true for the first miss of a series only, which limits the log to one
            // line for each series.
            if (missing_.insert(series.name()).second)
                fail(QStringLiteral("No value of series %1 at record %2").arg(series.name()).arg(record));
            return;
        }
        value = ChartOperations::PriceOf(raw);
    }

    // Round(part / whole * 100, decimals) into `target`; a whole of 0 leaves the target as it was.
    void percent(double& target, double part, double whole, const char* field, bool wholeNumber = false) {
        // Guards the division. A part of 2 with a whole of 250 gives 0.8, or 1 when a whole number
        // is asked for.
        if (whole == 0) {
            fail(QStringLiteral("Division by zero (%1)").arg(QLatin1String(field)));
            return;
        }
        const double value = part / whole * 100;
        target = wholeNumber ? masterScanWhole(value) : masterScanRound2(value);
    }

    void minuteTable(int n) {
        const auto b = static_cast<std::size_t>(n);
        // The bar and its price are stored before the check for a previous bar, so the oldest bar
        // has them too, without a change or trend.
        r.MinuteBars[b] = MinuteBar{bar_.open, bar_.high, bar_.low, bar_.close, bar_.volume, bar_.time};
        r.Price[b] = bar_.close;
        r.CandelTime[b] = bar_.time;
        if (!bar_.hasPrevious) return;  // the chart's oldest bar: no change against a bar before it
        r.Change1Min[b] = masterScanRound2(bar_.close - bar_.previousClose);
        // The percentage is taken from the bar's own close: a move from 100 to 102 gives 2 / 102,
        // or 1.96.
        percent(r.Change1MinPct[b], r.Change1Min[b], bar_.close, "Change1MinPct");
        r.Trend1Min[b] = bar_.close > bar_.previousClose ? 1 : bar_.close < bar_.previousClose ? -1 : 0;
    }

    // Cuts the walk into blocks of 5, 15, 30 and 60 bars and fills a block when its oldest bar is
    // reached. For length 5, n = 5 fills index 1 from prices 5 and 1, and n = 10 fills index 2
    // from prices 10 and 6. A last block that is not full gets no figures.
    void blocks(int n) {
        struct Block {
            int length;
            // A reference into the record, so moving it on sets the next bar count at which a
            // block ends. It must start at the block length, or no block is ever matched.
            std::int32_t& next;
            double* trend;
            double* change;
            double* changePct;
            const char* name;
        };
        const Block all[] = {
            {5, r.Next5Min, r.Trend5Min.data(), r.Change5Min.data(), r.Change5MinPct.data(), "Change5MinPct"},
            {15, r.Next15Min, r.Trend15Min.data(), r.Change15Min.data(), r.Change15MinPct.data(), "Change15MinPct"},
            {30, r.Next30Min, r.Trend30Min.data(), r.Change30Min.data(), r.Change30MinPct.data(), "Change30MinPct"},
            {60, r.Next1Hour, r.Trend1Hour.data(), r.Change1Hour.data(), r.Change1HourPct.data(), "Change1HourPct"},
        };
        for (const Block& block : all) {
            if (n < block.length || n != block.next) continue;
            const auto b = static_cast<std::size_t>(n / block.length);
            const double oldest = r.Price[static_cast<std::size_t>(n)];
            const double newest = r.Price[static_cast<std::size_t>(n - block.length + 1)];
            block.trend[b] = oldest < newest ? 1 : oldest > newest ? -1 : 0;
            block.next += block.length;
            // The change runs from the block's oldest close to its newest and is a percentage of
            // the oldest: 100 to 103 gives 3 and 3 per cent.
            block.change[b] = masterScanRound2(newest - oldest);
            percent(block.changePct[b], block.change[b], oldest, block.name);
        }
    }

    // Each sum grows until its window is full, and the average is written at that bar. With 40
    // bars on the chart the 60-bar sum holds those 40, but its average is not set.
    void barVolumes(int n) {
        if (n == 1) r.AvgVolume1Min = masterScanWhole(bar_.volume);
        struct Window {
            int length;
            double& sum;
            double& average;
        };
        const Window all[] = {{5, r.Volume5Min, r.AvgVolume5Min},
                              {15, r.Volume15Min, r.AvgVolume15Min},
                              {30, r.Volume30Min, r.AvgVolume30Min},
                              {60, r.Volume1Hour, r.AvgVolume1Hour}};
        for (const Window& w : all) {
            if (n <= w.length) w.sum += bar_.volume;
            if (n == w.length) w.average = masterScanWhole(w.sum / w.length);
        }
    }

    // All periods start at the newest bar and grow backwards together. For a period of 5 the close
    // is that of bar 1 and the open that of bar 5.
    void periodCandles(int n) {
        for (int p = 1; p <= MasterScanRecord::kPeriods; ++p) {
            PeriodCandle& P = r.PeriodCandles[static_cast<std::size_t>(p)];
            const int M = P.Minutes;
            if (n == 1) {
                P.Open = bar_.open;
                P.High = bar_.high;
                P.Low = bar_.low;
                P.Close = bar_.close;
                P.Volume = bar_.volume;
                P.Time = bar_.time;
            } else if (n <= M) {
                if (P.High < bar_.high) P.High = bar_.high;
                if (P.Low > bar_.low) P.Low = bar_.low;
                // Volumes of 0 or less are not added, so a negative reading cannot lower the
                // total.
                if (bar_.volume > 0) P.Volume += bar_.volume;
                P.Open = bar_.open;  // the walk runs backwards: the period opens at its oldest bar
                P.Time = bar_.time;
            }
            // The derived figures need the final open, high and low, so they are worked out at the
            // period's oldest bar. A chart shorter than the period leaves them unset.
            if (n == M) completeCandle(P);
            // The gap belongs to the bar and not to a period; the test on p makes it run once for
            // each bar inside this loop.
            if (p == 1 && n <= 5) openingGap(n);
        }
    }

    // The distances come first because the percentages are taken from their rounded values. Those
    // measured from the open, and HL, are related to the open; the ones from the close, and the
    // range, to the close. The range is a whole number: a high of 105.5 and a low of 103 give 2.
    void completeCandle(PeriodCandle& P) {
        P.OC = masterScanRound2(P.Close - P.Open);
        P.OH = masterScanRound2(P.High - P.Open);
        P.OL = masterScanRound2(P.Open - P.Low);
        P.HL = masterScanRound2(P.High - P.Low);
        P.CH = masterScanRound2(P.High - P.Close);
        P.CL = masterScanRound2(P.Close - P.Low);
        percent(P.OCPct, P.OC, P.Open, "OCPct");
        percent(P.OHPct, P.OH, P.Open, "OHPct");
        percent(P.OLPct, P.OL, P.Open, "OLPct");
        percent(P.HLPct, P.HL, P.Open, "HLPct");
        percent(P.CHPct, P.CH, P.Close, "CHPct");
        percent(P.CLPct, P.CL, P.Close, "CLPct");
        P.Range = masterScanWhole(P.High - P.Low);
        percent(P.RangePct, P.Range, P.Close, "RangePct", true);
    }

    // The gap between bar n's open and the close before it (bars 1 to 5).
    void openingGap(int n) {
        // Entry 0 is no period, as the periods start at 1, and serves as the running sum of the
        // gap sizes. Entry 1 takes the largest and the average gap.
        PeriodCandle& first = r.PeriodCandles[1];
        PeriodCandle& sum = r.PeriodCandles[0];
        if (bar_.hasPrevious) {
            const double gap = bar_.open - bar_.previousClose;
            // Here the index is the bar number, not a period: bar 3 stores its gap percentage in
            // entry 3.
            PeriodCandle& own = r.PeriodCandles[static_cast<std::size_t>(n)];
            // Set first, because percent leaves its target alone when the open is 0.
            own.OpenGapPct = 0;
            if (std::fabs(gap) > 0) percent(own.OpenGapPct, gap, bar_.open, "OpenGapPct");
            // The largest gap is compared with its sign, so a downward gap does not replace an
            // upward one, while the sum takes sizes. Gaps of 2, -3, 0, 1 and -1 add up to 7 and
            // average 1.4.
            if (gap > first.MaxOpenGap) {
                first.MaxOpenGap = masterScanRound2(gap);
                percent(first.MaxOpenGapPct, first.MaxOpenGap, bar_.open, "MaxOpenGapPct");
            }
            sum.AvgOpenGap += std::fabs(gap);
        }
        if (n == 5) {
            first.AvgOpenGap = masterScanRound2(sum.AvgOpenGap / 5);
            percent(first.AvgOpenGapPct, sum.AvgOpenGap, bar_.open, "AvgOpenGapPct");
        }
    }

    // Every bar belongs to its day; the newest ten days are kept, each over all of its bars.
    void day() {
        const double date = dt::datePart(bar_.time);
        // Records of one day must stand together, since a change of date is what starts a new day.
        // The first bar met is the day's newest and gives its close.
        if (dayCount_ == 0 || date != lastDay_) {
            ++dayCount_;
            lastDay_ = date;
            // The count and the date have moved on already, so further bars of a day past the
            // limit end in the branch below and days_ does not grow.
            if (dayCount_ > MasterScanRecord::kDays) return;
            MasterScanDay d;
            d.entry.DayID = dayCount_;
            d.entry.Date = date;
            d.entry.High = bar_.high;
            d.entry.Low = bar_.low;
            d.entry.Close = bar_.close;
            days_.push_back(d);
        } else if (dayCount_ > MasterScanRecord::kDays) {
            return;
        }
        // The day being filled is the last one added. A new day's first bar comes through here as
        // well, which adds its volume and counts it.
        MasterScanDay& d = days_.back();
        if (d.entry.High < bar_.high) d.entry.High = bar_.high;
        if (d.entry.Low > bar_.low) d.entry.Low = bar_.low;
        if (bar_.volume > 0) d.entry.Volume += bar_.volume;
        d.entry.Open = bar_.open;  // the walk runs backwards: the day opens at its oldest bar
        ++d.bars;
    }

    // Days are stored by DayID, with 1 as the newest. The 5- and 10-day volumes add up whatever
    // days there are, but their averages stay 0 until the chart holds that many days.
    void closeDays() {
        double sum5 = 0;
        double sum10 = 0;
        for (const MasterScanDay& d : days_) {
            r.DayActivity[static_cast<std::size_t>(d.entry.DayID)] = d.entry;
            if (d.entry.DayID <= 5) sum5 += d.entry.Volume;
            sum10 += d.entry.Volume;
        }
        if (days_.empty()) return;
        const MasterScanDay& newest = days_.front();
        r.Volume1Day = masterScanWhole(newest.entry.Volume);
        // The divisor is at least 1, because a day is counted in the same call that adds it. A
        // volume of 75000 over 375 bars gives 200.
        r.AvgVolume1Day = masterScanWhole(newest.entry.Volume / newest.bars);
        r.Volume5Day = sum5;
        r.Volume10Day = sum10;
        r.AvgVolume5Day = dayCount_ >= 5 ? masterScanWhole(sum5 / 5) : 0;
        r.AvgVolume10Day = dayCount_ >= 10 ? masterScanWhole(sum10 / 10) : 0;
    }

    // Success starts from the trend's extreme and maximum from the entry's high or low; closeTrade
    // may later replace both. The trade is filled completely before it is copied into the record.
    void openTrade(const SignalHistoryEntry& e, int tradeCount) {
        const bool buy = e.Trend == StrategySignalKind::Buy;
        TradeActivityEntry t;
        t.TradeId = tradeCount;
        t.Record = e.SignalRecord;
        t.TradeType = e.Trend;
        t.Time = e.SignalDate;
        t.Price = e.SignalClose;
        t.SLPrice = e.TrailStopLoss;
        reach(t, t.SuccessPrice, t.SuccessPoints, t.SuccessPercent, "SuccessPercent", e.TrendExtreme, buy);
        reach(t, t.MaxPrice, t.MaxPoints, t.MaxPercent, "MaxPercent", buy ? e.HighPrice : e.LowPrice, buy);
        entryBand(t);
        r.TradeActivity.push_back(t);
    }

    // A price the trade reached, with its move from the entry price in points and per cent (a buy
    // moves up, a sell down), so that the three always agree.
    void reach(const TradeActivityEntry& t, double& price, double& points, double& pct, const char* pctField,
               double reached, bool buy) {
        // The move is positive when the trade gains: a sell entered at 200 that reached 190 has 10
        // points and 5 per cent. The percentage uses the unrounded move.
        const double move = buy ? reached - t.Price : t.Price - reached;
        price = reached;
        points = masterScanRound2(move);
        percent(pct, move, t.Price, pctField);
    }

    // The signal bar's high minus its low, each read to two decimals.
    void entryBand(TradeActivityEntry& t) {
        // Reads the chart directly and not through read(), because a missing value must leave the
        // band unset and not repeat an earlier bar's price.
        ChartOperations& chart = c.chart;
        if (t.Record < 1 || t.Record > chart.RecordCount()) {
            fail(QStringLiteral("No bar at record %1 for the entry band").arg(t.Record));
            return;
        }
        const double high = chart.GetValue(c.symbolSeriesRef(".high"), t.Record);
        const double low = chart.GetValue(c.symbolSeriesRef(".low"), t.Record);
        if (high == ZentorChartX::NoValue || low == ZentorChartX::NoValue) {
            fail(QStringLiteral("No high or low at record %1 for the entry band").arg(t.Record));
            return;
        }
        t.EntryBand = ChartOperations::PriceOf(high) - ChartOperations::PriceOf(low);
    }

    // An entry of the trend with another signal ends the newest trade: its success and maximum
    // become the extreme the bars reached (once they reached one), each price with its points and
    // per cent from the entry price.
    void closeTrade(const SignalHistoryEntry& e, bool buySide) {
        if (r.TradeActivity.empty()) {
            fail(QStringLiteral("No trade to close at record %1").arg(e.SignalRecord));
            return;
        }
        const double extreme = buySide ? e.HighPrice : e.LowPrice;
        // An extreme that is not above 0 keeps the figures the trade was opened with.
        if (!(extreme > 0)) return;
        TradeActivityEntry& t = r.TradeActivity.back();
        reach(t, t.MaxPrice, t.MaxPoints, t.MaxPercent, "MaxPercent", extreme, buySide);
        reach(t, t.SuccessPrice, t.SuccessPoints, t.SuccessPercent, "SuccessPercent", extreme, buySide);
    }

    StrategyChart& c;
    MasterScanRecord& r;
    Bar bar_;
    std::set<QString> missing_;
    // Counts the days past the limit as well, so it can be larger than the number of days kept.
    int dayCount_ = 0;
    double lastDay_ = 0;
    std::vector<MasterScanDay> days_;
};

}  // namespace

// A tag that is not a positive whole number ends the call without a log entry, while a number
// without a record is logged.
void LoadMasterScan(StrategyChart& c) {
    bool isNumber = false;
    const std::int32_t id = c.window.Tag.trimmed().toInt(&isNumber);
    if (!isNumber || id <= 0) return;
    MasterScanRecord* record = c.window.services().quotes.MasterScanFor(id);
    if (!record) {
        c.logEvent(QStringLiteral("LoadMasterScan>>No master scan record for scrip %1").arg(id), 0);
        return;
    }
    *record = MasterScanRecord::Fresh(record->ScripName);
    // These first block ends have to be set after the record is renewed and before the walk
    // starts, as blocks() compares the bar count with them.
    record->Next5Min = 5;
    record->Next15Min = 15;
    record->Next30Min = 30;
    record->Next1Hour = 60;
    MasterScanRun run(c, *record);
    // Each phase has its own guard, so a failure in the bar walk is logged and the trades are
    // still loaded. Whatever a phase wrote before it failed stays in the record.
    const auto guarded = [&c](const std::function<void()>& phase) {
        try {
            phase();
        } catch (const std::exception& e) {
            c.logEvent(QStringLiteral("LoadMasterScan>>") + QString::fromUtf8(e.what()), 0);
        }
    };
    guarded([&run] { run.bars(); });
    guarded([&run] { run.trades(); });
}

}  // namespace zentor
