#include "chart/view/TimeAxis.h"

#include "platform/DateTime.h"

#include <algorithm>
#include <iterator>
#include <limits>

namespace zentor {

namespace {

// The steps the time axis may label, finest first; months > 0 counts calendar months.
struct TimeStep {
    qint64 seconds = 0;
    int months = 0;
    qint64 approxSeconds() const { return months > 0 ? months * 30LL * 86400 : seconds; }
};
constexpr qint64 kDay = 86400;
constexpr TimeStep kTimeSteps[] = {{60, 0},   {300, 0},      {900, 0}, {1800, 0}, {3600, 0}, {7200, 0},
                                   {kDay, 0}, {7 * kDay, 0}, {0, 1},   {0, 3},    {0, 12}};
constexpr const char* kMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The step a date falls in: minutes and hours from midnight, weeks from Monday, months and years
// by the calendar.
qint64 bucketOf(double date, const TimeStep& step) {
    if (step.months > 0) {
        const dt::DateParts d = dt::toParts(date);
        return (d.year * 12LL + d.month - 1) / step.months;
    }
    const qint64 seconds = std::llround(date * 86400.0);
    // Day 2 of the date numbering (1 January 1900) is a Monday.
    const qint64 origin = step.seconds == 7 * kDay ? 2 * kDay : 0;
    return static_cast<qint64>(
        std::floor(static_cast<double>(seconds - origin) / static_cast<double>(step.seconds)));
}

// Times of day within a day; the day where a new one begins; months within a year; the year where
// a new one begins.
QString timeLabel(double date, double previousLabel, const TimeStep& step) {
    const dt::DateParts d = dt::toParts(date);
    const auto dayText = [&] {
        return QStringLiteral("%1 %2")
            .arg(d.day, 2, 10, QLatin1Char('0'))
            .arg(QLatin1String(kMonthNames[d.month - 1]));
    };
    if (step.months >= 12) return QString::number(d.year);
    if (step.months > 0) {
        return dt::toParts(previousLabel).year != d.year ? QString::number(d.year)
                                                         : QString::fromLatin1(kMonthNames[d.month - 1]);
    }
    if (step.seconds >= kDay || std::floor(previousLabel) != std::floor(date)) return dayText();
    return QStringLiteral("%1:%2")
        .arg(d.hour, 2, 10, QLatin1Char('0'))
        .arg(d.minute, 2, 10, QLatin1Char('0'));
}

}  // namespace

std::vector<TimeAxisMark> timeAxisMarks(const ZentorChartX& chart, const TimeAxisGeometry& ctx,
                                        int minSpacing) {
    std::vector<TimeAxisMark> marks;
    if (ctx.last <= ctx.first) return marks;
    const int sampleStep = std::max(1, static_cast<int>(1.0 / ctx.recordWidth));
    std::vector<int> samples;
    for (int r = ctx.first; r <= ctx.last; r += sampleStep) samples.push_back(r);
    // The bar period: the usual distance between neighbouring records (nights, weekends and
    // holidays are the exceptions the median looks past).
    std::vector<double> gaps;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        const double gap =
            (chart.GetJDate(QString(), samples[i]) - chart.GetJDate(QString(), samples[i - 1])) * 86400.0 /
            sampleStep;
        if (gap > 0) gaps.push_back(gap);
    }
    if (gaps.empty()) return marks;
    std::nth_element(gaps.begin(), gaps.begin() + static_cast<std::ptrdiff_t>(gaps.size() / 2), gaps.end());
    const double period = std::max(gaps[gaps.size() / 2], 1.0);
    const TimeStep* step = &kTimeSteps[std::size(kTimeSteps) - 1];
    for (const TimeStep& s : kTimeSteps) {
        if (static_cast<double>(s.approxSeconds()) / period * ctx.recordWidth >= minSpacing) {
            step = &s;
            break;
        }
    }
    double previous = chart.GetJDate(QString(), samples.front());
    double lastLabelled = previous;
    int lastX = std::numeric_limits<int>::min() / 2;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        const double date = chart.GetJDate(QString(), samples[i]);
        const bool crossed = bucketOf(date, *step) != bucketOf(previous, *step);
        previous = date;
        if (!crossed) continue;
        const int x = ctx.x(samples[i]);
        if (x - lastX < minSpacing || x + minSpacing / 2 > ctx.plotRight) continue;
        marks.push_back(TimeAxisMark{x, timeLabel(date, lastLabelled, *step)});
        lastX = x;
        lastLabelled = date;
    }
    return marks;
}

}  // namespace zentor
