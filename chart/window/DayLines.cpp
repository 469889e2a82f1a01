/*
 * Draws a chart's day marks as the grid settings ask: lines at day opens and closes, hour lines,
 * market-open lines, the newest day's price grid and a stepped line through the opens.
 * DrawPriceLines checks the switches and makes one run over the bars, from the newest record to
 * the oldest. At each change of date the run holds two neighbours: b, the last bar of the older
 * day, and f = b + 1, the first bar of the newer one. Colours, line counts and section ends carry
 * over from one step to the next, so they depend on this backward order.
 */
#include "chart/window/DayLines.h"

#include "chart/control/ZentorChartX.h"
#include "chart/window/ChartWindow.h"
#include "chart/window/PriceGrid.h"
#include "chart/window/PriceLines.h"
#include "platform/Basic.h"
#include "platform/DateTime.h"

namespace zentor {

namespace {

// "###.00" and back.
double twoDecimals(double value) { return PatternRound(value, 2); }

// The record number in the key keeps the same kind of line apart from day to day.
QString keyOf(const char* word, int number) { return QLatin1String(word) + QString::number(number); }

// One run over the bars; the working values live as long as the run.
class DayLineRun {
public:
    explicit DayLineRun(ChartWindow& window)
        : window_(window),
          chart_(window.StockChart),
          g_(window.grid),
          close_(chart_.Symbol + QLatin1String(".close")),
          open_(chart_.Symbol + QLatin1String(".open")),
          high_(chart_.Symbol + QLatin1String(".High")),
          n_(chart_.RecordCount()),
          hourStep_(g_.HourlyLineOpt + 1) {}

    // With 150 records in two equal days the steps fall at b = 150, 75 and 1: the first only
    // primes the run, the second draws the newer day from record 76. Record 1 has no older day to
    // differ from, so it forces the last step itself. An empty chart makes no step.
    void run() {
        double lastDate = 0;
        for (int b = n_; b >= 1; --b) {
            const double date = dayOf(b);
            if (date != lastDate || b == 1) {
                dayStep(b);
                lastDate = date;
            }
        }
    }

private:
    dt::DateParts partsOf(int record) const { return dt::toParts(chart_.GetJDate(close_, record)); }
    double dayOf(int record) const {
        const dt::DateParts p = partsOf(record);
        return dt::fromParts(p.year, p.month, p.day).value_or(0);
    }
    int minuteOfDay(int record) const {
        const dt::DateParts p = partsOf(record);
        return p.hour * 60 + p.minute;
    }
    // The top of a vertical line: the highest visible high plus a third of it, read for each line.
    double top() const {
        const double high = chart_.GetVisibleMaxValue(high_);
        return high + high / 3.0;
    }
    void vertical(const QString& key, int record, std::int32_t colour, std::int32_t style) {
        DrawPriceLineObject(chart_, key, static_cast<std::uint32_t>(colour), style, false, -1, record, 0,
                            record, top());
    }
    // A price text placed at the pixels of (record, price) and then tied to that record and price.
    void priceText(const QString& key, double price, std::int32_t colour, int pixelRecord, int record) {
        chart_.AddStaticText(0, basic::numberToText(price), key, static_cast<std::uint32_t>(colour), false,
                             chart_.GetXPixel(pixelRecord), chart_.GetYPixel(price));
        chart_.SetObjectPosition(ChartObjectKind::StaticText, key, record, price, record, price);
    }

    // Joins two days: the open belongs to the day starting at f, the close to the day ending at b.
    void dayStep(int b) {
        const int f = b + 1;
        openPrice_ = twoDecimals(chart_.GetValue(open_, f));
        closePrice_ = twoDecimals(chart_.GetValue(close_, b));
        // The first step is at the newest record, where f lies one past the last bar, so the
        // values just read are dropped and nothing is drawn.
        if (!seen_) {
            seen_ = true;
            return;
        }
        closeLine(b);
        openLine(f);
        if (g_.HourlyLine) hourlyLines(b, f);
        if (g_.EuropeOpen || g_.UsOpen) tradeZones(b, f);
        // The first step that draws is the newest day's, so the price grid is built from that
        // day's open and from no other.
        if (gridDone_ == 0) {
            if (g_.PrcGridLine) DrawPriceGrid(window_, openPrice_);
            ++gridDone_;
        }
        if (g_.EmbossOpenLine) openPulse(b, f);
    }

    // The count starts at 0 and is compared with >, so a CloseGridLineCount of 2 lets three lines
    // through, newest first. A close of 0 is skipped without using up a count or a colour.
    void closeLine(int b) {
        if (!(closePrice_ > 0) || !g_.CloseGridLine || closeCount_ > g_.CloseGridLineCount) return;
        const std::int32_t colour = DayLineColour(g_, true, closeCount_);
        DrawPriceLineObject(chart_, keyOf("CLOSELINE", b), static_cast<std::uint32_t>(colour),
                            g_.CloseGridLineType, false, -1, 0, closePrice_, n_ + 300, closePrice_);
        const QString key = keyOf("CLOSELINEPRICE", b);
        chart_.AddStaticText(0, basic::numberToText(closePrice_), key, static_cast<std::uint32_t>(colour),
                             false, chart_.GetXPixel(b), chart_.GetYPixel(closePrice_));
        priceText(key, closePrice_, colour, n_ - 15, n_ - 15);
        ++closeCount_;
    }

    void openLine(int f) {
        if (!(openPrice_ > 0) || !g_.OpenGridLine) return;
        vertical(keyOf("OPENLINE", f), f, DayLineColour(g_, false, openCount_), g_.OpenGridLineType);
        ++openCount_;
    }

    // A line at every hour step of the day; an hour without a bar ends the day's lines.
    void hourlyLines(int b, int f) {
        // The day's last record is the b of the step before; 0 means no such step yet, so the
        // newest day runs to the last record.
        const int end = hourlyEnd_ == 0 ? n_ : hourlyEnd_;
        // For a day whose first bar is at 9:15, HourlyLineOpt 0 gives marks at 10, 11, 12 and
        // HourlyLineOpt 1 at 11, 13, 15. Moving the mark on after a match limits each hour to its
        // first bar.
        int mark = partsOf(f).hour + hourStep_;
        for (int i = f; i <= end; ++i) {
            const int hour = partsOf(i).hour;
            if (hour == mark) {
                vertical(keyOf("HOURLYLINE", i), i, g_.HourlyLineColor, g_.HourlyLineType);
                mark = hour + hourStep_;
            }
        }
        hourlyEnd_ = b;
    }

    void tradeZones(int b, int f) {
        const int end = zoneEnd_ == 0 ? n_ : zoneEnd_;
        const dt::DateParts europe = dt::toParts(g_.EuropeOpenTime);
        const dt::DateParts us = dt::toParts(g_.UsOpenTime);
        // Only the time of day counts, as minutes: 13:30 becomes 810.
        const int europeMark = europe.hour * 60 + europe.minute;
        const int usMark = us.hour * 60 + us.minute;
        bool europeDrawn = false;
        bool usDrawn = false;
        for (int j = f; j <= end; ++j) {
            const int minute = minuteOfDay(j);
            // A bar takes one line at most, since both markets use the same key for a record; if
            // one bar passes both times, the US line goes to the next bar.
            if (minute >= europeMark && !europeDrawn && g_.EuropeOpen) {
                vertical(keyOf("TRADEZONE", j), j, g_.EuropeOpenColor, g_.EuropeOpenType);
                europeDrawn = true;
            } else if (minute >= usMark && !usDrawn && g_.UsOpen) {
                vertical(keyOf("TRADEZONE", j), j, g_.UsOpenColor, g_.UsOpenType);
                usDrawn = true;
                break;
            }
        }
        zoneEnd_ = b;
    }

    void openPulse(int b, int f) {
        const auto colour = static_cast<std::uint32_t>(g_.EmbossOpenColor);
        // previousOpen_ is the open of the newer day, handled one step earlier. The vertical part
        // joins the two opens at that day's first bar and the horizontal part runs back to f,
        // making a staircase. The newest day has no newer neighbour, so its line runs 300 records
        // past the last bar.
        if (previousOpen_ != 0) {
            DrawPriceLineObject(chart_, keyOf("OPENPULS-V", b), colour, g_.EmbossOpenType, false, 1,
                                previousOpenRecord_, previousOpen_, previousOpenRecord_, openPrice_);
            DrawPriceLineObject(chart_, keyOf("OPENPULS-H", b), colour, g_.EmbossOpenType, false, 1, f,
                                openPrice_, previousOpenRecord_, openPrice_);
        } else {
            DrawPriceLineObject(chart_, keyOf("OPENPULS-H", b), colour, g_.EmbossOpenType, false, 1, f,
                                openPrice_, n_ + 300, openPrice_);
        }
        priceText(keyOf("OPENPULSTEXT", b), openPrice_, g_.EmbossOpenColor, f, f);
        previousOpen_ = openPrice_;
        previousOpenRecord_ = f;
    }

    ChartWindow& window_;
    ZentorChartX& chart_;
    ChartGridLines& g_;
    const QString close_;
    const QString open_;
    const QString high_;
    const int n_;
    const int hourStep_;

    double openPrice_ = 0;
    double closePrice_ = 0;
    bool seen_ = false;
    int closeCount_ = 0;
    int openCount_ = 0;
    int hourlyEnd_ = 0;
    int zoneEnd_ = 0;
    int gridDone_ = 0;
    double previousOpen_ = 0;
    int previousOpenRecord_ = 0;
};

}  // namespace

// Count 0, the newest line, takes entry 5 and count 4 takes entry 1; older lines share the general
// colour.
std::int32_t DayLineColour(const ChartGridLines& grid, bool closeLine, int count) {
    const auto& perDay = closeLine ? grid.CloseGridColors : grid.OpenGridColors;
    if (count >= 0 && count < 5) return perDay[static_cast<std::size_t>(5 - count)];
    return closeLine ? grid.CloseGridColor : grid.OpenGridColor;
}

void DrawPriceLines(ChartWindow& window) {
    const ChartGridLines& g = window.grid;
    // The market-open lines and the price grid do not start a run themselves; they are drawn only
    // when one of these four switches is on.
    if (!g.OpenGridLine && !g.CloseGridLine && !g.HourlyLine && !g.EmbossOpenLine) return;
    DayLineRun(window).run();
}

}  // namespace zentor
