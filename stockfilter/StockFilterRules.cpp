/*
 * Turns the texts and clock of the stock filter window into time ranges, checked search values and
 * display strings. ApplyPeriod chains PeriodEnd and PeriodStart, then adjusts their range for the
 * opening-hour tab. CheckSearch parses the boxes of one tab, and ResultCells formats a result row
 * into the columns that GridHeaders and GridWidths lay out. The functions keep no state between
 * calls, and period, unit and scan texts are matched exactly, case included.
 */
#include "stockfilter/StockFilterRules.h"

#include "platform/Basic.h"

#include <QDate>
#include <cmath>

namespace zentor::stockfilter {

namespace {

constexpr int kSecondsPerDay = 24 * 60 * 60;
constexpr int kNineOClock = 9 * 60 * 60;
constexpr int kLatestEnd = 23 * 60 * 60 + 55 * 60;

// The time part of day is dropped first, so seconds count from midnight and any clock value can be
// passed as the day.
dt::OleDate periodAt(dt::OleDate day, int seconds) { return dt::addSeconds(dt::datePart(day), seconds); }

// The minutes of a period taken from the time of day ("5 Min" to "6 Hour"); 0 for a period counted
// in days or a text that is no period.
int periodMinutes(const QString& period) {
    // "1 Hour" gives 59 here, so a range ending at 10:30 starts at 09:31. No entry is 0, which
    // lets callers use 0 as no match.
    static constexpr struct {
        const char* name;
        int minutes;
    } kMinutes[] = {{"5 Min", 5},   {"10 Min", 10}, {"15 Min", 15}, {"20 Min", 20}, {"25 Min", 25},
                    {"30 Min", 30}, {"45 Min", 45}, {"1 Hour", 59}, {"2 Hour", 120}, {"3 Hour", 180},
                    {"4 Hour", 240}, {"5 Hour", 300}, {"6 Hour", 360}};
    for (const auto& entry : kMinutes)
        if (period == QLatin1String(entry.name)) return entry.minutes;
    return 0;
}

int periodDays(const QString& period) {
    // Fixed day counts, not calendar steps: "OneMonth" before 31 March is 1 March.
    static constexpr struct {
        const char* name;
        int days;
    } kDays[] = {{"1 Day", 1},     {"OneWeek", 7},   {"OneMonth", 30},  {"ThreeMonth", 90},
                 {"SixMonth", 180}, {"OneYear", 364}, {"TwoYear", 725}, {"ThreeYear", 1090}};
    for (const auto& entry : kDays)
        if (period == QLatin1String(entry.name)) return entry.days;
    return 0;
}

// The opening-hour periods of the "OH-OL Stock" tab in minutes after 09:00 ("1 Hour" is a full hour
// here); 0 for any longer period.
int openingHourMinutes(const QString& period) {
    // Tested before the table, whose 59 would fail the limit of 45 below and give 0.
    if (period == QLatin1String("1 Hour")) return 60;
    const int minutes = periodMinutes(period);
    return minutes <= 45 ? minutes : 0;
}

// A box passes when its trimmed text is a number.
std::optional<double> boxNumber(const QString& text) { return basic::strictNumber(text.trimmed()); }

QString unitOf(UnitBox box) {
    switch (box) {
    case UnitBox::PriceChange: return QStringLiteral("Enter Rate");
    case UnitBox::OpenHigh: return QStringLiteral("Enter Rate HO");
    case UnitBox::OpenLow: return QStringLiteral("Enter Rate OL");
    }
    return {};
}

QString optionalFixed(const std::optional<double>& value) { return value ? FixedTwo(*value) : QString(); }

}  // namespace

dt::OleDate PeriodEnd(dt::OleDate serverClock) {
    const int weekday = dt::toQDateTime(serverClock).date().dayOfWeek();  // 1 Monday .. 7 Sunday
    const int seconds = dt::secondsOfDay(serverClock);
    const dt::OleDate day = dt::datePart(serverClock);
    // The weekend tests come before the time tests, so a Saturday or Sunday clock gives Friday
    // 23:55 at whatever hour.
    if (weekday == 6) return periodAt(day - 1, kLatestEnd);
    if (weekday == 7) return periodAt(day - 2, kLatestEnd);
    if (seconds >= kLatestEnd) return periodAt(day, kLatestEnd);
    if (seconds >= kNineOClock) return serverClock;
    // Before 09:00 the previous weekday counts: Monday goes back 3 days to Friday, Tuesday 1 day
    // to Monday.
    return periodAt(day - (weekday == 1 ? 3 : 1), kLatestEnd);
}

std::optional<dt::OleDate> PeriodStart(const QString& period, dt::OleDate to) {
    // Minutes are taken off the time of day of the end. With an end from PeriodEnd, which is 09:00
    // or later, even "6 Hour" stays on the same day: 09:00 gives 03:00.
    if (const int minutes = periodMinutes(period))
        return periodAt(to, dt::secondsOfDay(to) - minutes * 60);
    if (const int days = periodDays(period)) return to - days;
    return std::nullopt;
}

PeriodRange ApplyPeriod(dt::OleDate serverClock, const QString& period, bool openingHourTab, dt::OleDate fromBefore) {
    PeriodRange range;
    range.To = PeriodEnd(serverClock);
    range.From = fromBefore;
    const std::optional<dt::OleDate> from = PeriodStart(period, range.To);
    // An unknown text leaves before the opening-hour step, so a 0 from openingHourMinutes below
    // can only mean a period longer than an hour.
    if (!from) return range;
    range.From = *from;
    range.FromSet = true;
    if (!openingHourTab) return range;
    range.From = periodAt(serverClock, kNineOClock);
    if (const int minutes = openingHourMinutes(period)) {
        range.To = dt::addMinutes(range.From, minutes);
    } else {
        range.AboveOneHour = true;
    }
    return range;
}

std::optional<QString> RateLabelFor(UnitBox box, const QString& unit) {
    if (unit == QLatin1String("%")) return unitOf(box) + QStringLiteral(" (%)");
    if (unit == QLatin1String("Rs")) return unitOf(box) + QStringLiteral(" (Rs.)");
    return std::nullopt;
}

std::optional<QString> ErrorTooltip(UnitBox box, const QString& unit, const QString& errorText) {
    // A box other than OpenHigh takes the OL wording, with a minus before the value: "0.5" in "%"
    // reads "OL Error value in (-0.5%)".
    const bool high = box == UnitBox::OpenHigh;
    const QString head = high ? QStringLiteral("OH Error value in (") : QStringLiteral("OL Error value in (");
    if (unit == QLatin1String("Rs")) return head + (high ? QStringLiteral("Rs.") : QStringLiteral("Rs.-")) + errorText + u')';
    if (unit == QLatin1String("%")) return head + (high ? QString() : QStringLiteral("-")) + errorText + QStringLiteral("%)");
    return std::nullopt;
}

QString RateTooltip(UnitBox box, const QString& rateText, const QString& unit) {
    if (box == UnitBox::OpenHigh)
        return QStringLiteral("Enter Rate OH (Open = [High - Err.Price] And Prv.Close < ") + rateText + unit + u')';
    return QStringLiteral("Enter Rate OL (Open = [Low + Err.Price] And Prv.Close > -") + rateText + unit + u')';
}

SearchCheck CheckSearch(int tab, const SearchTexts& texts) {
    SearchCheck check;
    // Hands back a copy of check with ok still false. Each case stores its numbers only after its
    // tests pass, so a failed check carries zeros.
    const auto fail = [&check](const QString& message, int box) {
        check.message = message;
        check.failingBox = box;
        return check;
    };
    switch (tab) {
    case kIncrease:
    case kDecrease: {
        // The tab index doubles as the box index for these two tabs, and a value of 0 is accepted.
        const std::optional<double> value = boxNumber(texts.value[static_cast<std::size_t>(tab)]);
        if (!value)
            return fail(tab == kIncrease ? QStringLiteral("Decrease Rate should not be empty!")
                                         : QStringLiteral("Increase Rate should not be empty!"),
                        tab);
        check.scanValue = basic::roundHalfEven(*value);
        break;
    }
    case kPriceBase: {
        const std::optional<double> low = boxNumber(texts.value[2]);
        const std::optional<double> high = boxNumber(texts.price2);
        // Either box failing points at TxtPrice2. A low price of 0 passes; only the high one must
        // differ from 0.
        if (!low || !high || *high == 0) return fail(QStringLiteral("Price Range should not be empty! or Zero"), kPrice2Box);
        check.scanValue = basic::roundHalfEven(*low, 2);
        check.priceTo = basic::roundHalfEven(*high, 2);
        break;
    }
    case kPriceChanges: {
        const std::optional<double> rate = boxNumber(texts.value[3]);
        if (!rate || *rate == 0)
            return fail(QStringLiteral("Enter Rate(") + texts.changeUnit + QStringLiteral(") should not be empty! or Zero"), 3);
        check.scanValue = basic::roundHalfEven(*rate, 2);
        break;
    }
    case kOpenHighLow: {
        // OH is tested in full before OL, so two bad boxes report OH alone.
        const std::optional<double> oh = boxNumber(texts.value[4]);
        if (!oh || *oh == 0)
            return fail(QStringLiteral("Enter Rate OH (") + texts.ohUnit + QStringLiteral(") should not be empty! or Zero"), 4);
        const std::optional<double> ol = boxNumber(texts.value[5]);
        if (!ol || *ol == 0)
            return fail(QStringLiteral("Enter Rate OL (") + texts.olUnit + QStringLiteral(") should not be empty! or Zero"), 5);
        check.scanValue = basic::roundHalfEven(*oh, 2);
        check.scanValueOL = basic::roundHalfEven(*ol, 2);
        break;
    }
    default: return fail(QStringLiteral("No scan on this tab"), 0);
    }
    check.ok = true;
    return check;
}

QString FixedTwo(double value) {
    if (!std::isfinite(value)) return basic::numberToText(value);
    // 1.005 * 100 comes out just under 100.5 and would round to 1.00; the push lifts it over the
    // half, giving 1.01. Being relative, it scales with the value.
    const double scaled = value * 100.0;
    // Binary noise must not take a half below: a tiny push away from zero before rounding.
    const double pushed = scaled + std::copysign(std::fabs(scaled) * 1e-12, scaled);
    const double rounded = std::round(pushed) / 100.0;
    const QString text = QString::number(rounded, 'f', 2);
    // A small negative such as -0.001 rounds to negative zero, which would print with its sign.
    return text == QLatin1String("-0.00") ? QStringLiteral("0.00") : text;
}

QStringList GridHeaders(int tab) {
    QStringList headers;
    // Column 4, "Change(P.O)", exists on the OH-OL tab alone. GridWidths and ResultCells follow
    // the same rule; if one of them differed, the later columns would shift.
    for (std::size_t c = 0; c < kOpenHighLowHeaders.size(); ++c)
        if (tab == kOpenHighLow || c != 4) headers << QString::fromLatin1(kOpenHighLowHeaders[c]);
    return headers;
}

std::vector<int> GridWidths(int tab) {
    std::vector<int> widths;
    for (std::size_t c = 0; c < kOpenHighLowWidths.size(); ++c)
        if (tab == kOpenHighLow || c != 4) widths.push_back(kOpenHighLowWidths[c]);
    return widths;
}

ResultLine ResultCells(int tab, int r, const ScanRow& row) {
    ResultLine line;
    line.cells << QString::number(r) << row.ScripName << FixedTwo(row.ChangeRs) << FixedTwo(row.ChangePrc) + u'%';
    if (tab == kOpenHighLow) {
        // Stays empty when either price is missing or the previous close is 0, yet the cell is
        // still added so the later ones keep their columns.
        QString openChange;
        if (row.Open_Price && row.Prve_Close) {
            if (*row.Prve_Close == 0) {
                line.openChangeUndefined = true;
            } else {
                const double pct = basic::roundHalfEven((*row.Open_Price - *row.Prve_Close) / *row.Prve_Close * 100, 2);
                openChange = FixedTwo(pct) + u'%';
            }
        }
        line.cells << openChange;
    }
    line.cells << optionalFixed(row.Prve_Close) << FixedTwo(row.Close_Price) << optionalFixed(row.Open_Price)
               << optionalFixed(row.High_Price) << optionalFixed(row.Low_Price);
    // The sign of ChangeRs decides first; Equal needs both changes at 0, so a row with 0 rupees
    // but a nonzero percentage keeps None.
    if (row.ChangeRs > 0) {
        line.mark = RowMark::High;
    } else if (row.ChangeRs < 0) {
        line.mark = RowMark::Low;
    } else if (row.ChangePrc == 0) {
        line.mark = RowMark::Equal;
    }
    return line;
}

Notice EmptyResultNotice(const QString& scanType) {
    const QString price = QStringLiteral("No Stocks Found... Please Select Deferent Date Or Change Price Range(Rs.)");
    if (scanType == QLatin1String("HIGH"))
        return {QStringLiteral("Increse Stock"),
                QStringLiteral("No Stocks Found... Please Select Deferent Date Or Enter No.Decress value")};
    if (scanType == QLatin1String("LOW"))
        return {QStringLiteral("Decrese Stock"),
                QStringLiteral("No Stocks Found... Please Select Deferent Date Or Enter No.Incress value")};
    if (scanType == QLatin1String("PRICE")) return {QStringLiteral("Price Stock"), price};
    if (scanType == QLatin1String("CHANGE")) return {QStringLiteral("Price Changes Stock"), price};
    return {QStringLiteral("OH-OL Stock"), price};
}

QString PercentText(int done, int total) {
    if (total <= 0) return QStringLiteral("0%");
    // The cast avoids integer division, which would give 0 until done reaches total. 1 of 8 is
    // 12.5 and shows "12%".
    return QString::number(basic::roundHalfEven(static_cast<double>(done) / total * 100)) + u'%';
}

}  // namespace zentor::stockfilter
