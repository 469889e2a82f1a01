/*
 * Turns intervals and date-time texts into what the chart window shows and calculates with, and
 * sets its panel heights and price box. The free functions keep no state of their own; the
 * ChartWindow methods pass them the window's interval, panel count and height and store or apply
 * the results. The caption, banner and price box methods write the window's fields first and then
 * call an optional hook, so a listener reads the new values. The two conversions to a date cut the
 * text into parts and answer 0 for one they cannot read.
 */
#include "chart/window/ChartCaption.h"

#include "chart/control/ZentorChartX.h"
#include "chart/window/ChartWindow.h"
#include "platform/Basic.h"
#include "trademanager/TradeManagerEntry.h"

#include <QDate>
#include <array>
#include <cmath>
#include <optional>

namespace zentor {

// The interval is in minutes, and just the listed values get a name of their own: 60 reads "1
// Hour", while 300 falls to the default and reads "300 Minute". The label ends with the bar at
// which ExportNamesOf cuts a caption, so a change here also changes the names an export proposes.
QString ChartCaptionText(const QString& scripText, std::int32_t interval, const QString& periodName) {
    QString label;
    switch (interval) {
        case 60:
            label = QStringLiteral(" : 1 Hour | ");
            break;
        case 120:
            label = QStringLiteral(" : 2 Hours | ");
            break;
        case 180:
            label = QStringLiteral(" : 3 Hours | ");
            break;
        case 240:
            label = QStringLiteral(" : 4 Hours | ");
            break;
        case 1440:
            label = QStringLiteral(" : Daily | ");
            break;
        case 10080:
            label = QStringLiteral(" : Weekly | ");
            break;
        case 43200:
            label = QStringLiteral(" : Monthly | ");
            break;
        default:
            label = QStringLiteral(" : ") + QString::number(interval) + QStringLiteral(" Minute | ");
            break;
    }
    return scripText + label + periodName;
}

namespace {

// One part of a date-time number text as a whole number; nothing for an empty or non-numeric part.
std::optional<int> wholePart(const QString& part) {
    if (part.trimmed().isEmpty()) return std::nullopt;
    const auto value = basic::strictNumber(part);
    // The bound is tested before the cast below, so an overlong run of digits is refused and
    // cannot overflow the int.
    if (!value || std::fabs(*value) > 32767.0) return std::nullopt;
    return static_cast<int>(basic::roundHalfEven(*value));
}

// The decimal text with 15 significant digits and back, as the control hands its dates over.
double throughText(double value) { return QString::number(value, 'g', 15).toDouble(); }

}  // namespace

double JulianDateOfText(const QString& text) {
    std::array<std::optional<int>, 6> parts;
    // A numeric text goes this way even when it is too short: "20231215" leaves the time parts
    // empty, and the check after the branches turns that into 0.
    if (basic::strictNumber(text)) {
        const QString digits = text.trimmed();
        parts[0] = wholePart(digits.mid(0, 4));
        parts[1] = wholePart(digits.mid(4, 2));
        parts[2] = wholePart(digits.mid(6, 2));
        const QString time = digits.mid(8);
        QString rest;
        // An hour without its leading zero leaves five digits: "91500" is cut as 9, 15 and 00. The
        // two-digit cut would read it as hour 91.
        if (time.size() == 5) {
            parts[3] = wholePart(time.left(1));
            rest = time.mid(1);
        } else {
            parts[3] = wholePart(time.left(2));
            rest = time.mid(2);
        }
        parts[4] = wholePart(rest.left(2));
        parts[5] = wholePart(rest.mid(2));
    } else if (const auto date = dt::parseDateTime(text)) {
        const dt::DateParts p = dt::toParts(*date);
        parts = {p.year, p.month, p.day, p.hour, p.minute, p.second};
    } else {
        return 0;
    }
    for (const auto& part : parts) {
        if (!part) return 0;
    }
    // With a seven-digit day number, 15 significant digits leave eight decimals, so the time of
    // day is kept to about a millisecond.
    return throughText(
        ZentorChartX::JDateFromParts(*parts[0], *parts[1], *parts[2], *parts[3], *parts[4], *parts[5]));
}

// The cuts sit at fixed places, so the hour needs two digits: "202312150915" gives 09:15, while
// "2023121591500" gives hour 91 and therefore 0. A text that ends before the minute also gives 0.
dt::OleDate ParseDateTimeText(const QString& text) {
    const auto year = wholePart(text.mid(0, 4));
    const auto month = wholePart(text.mid(4, 2));
    const auto day = wholePart(text.mid(6, 2));
    const auto hour = wholePart(text.mid(8, 2));
    const auto minute = wholePart(text.mid(10, 2));
    if (!year || !month || !day || !hour || !minute) return 0;
    // The date and the time are read as texts, so a part out of its range is refused, not rolled.
    if (!QDate::isValid(*year, *month, *day) || *hour < 0 || *hour > 23 || *minute < 0 || *minute > 59)
        return 0;
    return dt::fromParts(*year, *month, *day, *hour, *minute, 0).value_or(0.0);
}

QString MakeDateText(const QString& text) {
    static constexpr std::array<const char*, 12> kMonths = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                            "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    // A month that is unreadable or outside 1 to 12 is left blank and does not fail the call:
    // "20231315" gives "15//2023 12:00:01 PM".
    const QString year = text.left(4);
    const auto month = wholePart(text.mid(4, 2));
    const QString monthName = month && *month >= 1 && *month <= 12
                                  ? QLatin1String(kMonths[static_cast<std::size_t>(*month - 1)])
                                  : QString();
    return text.mid(6) + QLatin1Char('/') + monthName + QLatin1Char('/') + year +
           QStringLiteral(" 12:00:01 PM");
}

std::vector<int> PanelBoundaries(int panelCount, double heightPixels) {
    const auto round = [](double v) { return static_cast<int>(basic::roundHalfEven(v)); };
    // At least two elements, so that boundary 1 can be written even for a count of 0 or 1.
    std::vector<int> positions(static_cast<std::size_t>(std::max(panelCount, 2)), 0);
    if (panelCount <= 1) {
        positions[1] = round(0.8 * heightPixels);
        return positions;
    }
    positions[1] = round(0.5 * heightPixels);
    for (int k = 2; k <= panelCount - 1; ++k) {
        const auto at = static_cast<std::size_t>(k);
        // The part below the price panel is as high as positions[1], so that value is what the
        // other panels share. Four panels on 600 pixels give 300, then 300 / 3 + 300 = 400, then
        // 500.
        positions[at] = round(static_cast<double>(positions[1]) / (panelCount - 1) + positions[at - 1]);
    }
    return positions;
}

// ---------------------------------------------------------------- the window's helpers

void ChartWindow::SetChartCaption(const QString& scripText) {
    // BuildInterval also sets the interval LoadChart builds the bars in, so the caption and the
    // bars draw on the same source.
    Caption = ChartCaptionText(scripText, BuildInterval(), services_.period.ChartPeriodName);
    if (hooks.CaptionChanged) hooks.CaptionChanged();
}

void ChartWindow::ShowLoadingBanner(bool show) {
    LoadingBannerVisible = show;
    if (hooks.LoadingBannerChanged) hooks.LoadingBannerChanged();
}

void ChartWindow::PaintPriceBox(const QString& text1, std::uint32_t colour1, const QString& text2,
                                std::uint32_t colour2, std::int32_t entry) {
    priceBox.text1 = text1;
    priceBox.colour1 = colour1;
    priceBox.text2 = text2;
    priceBox.colour2 = colour2;
    const TradeManagerState& table = services_.tradeManager;
    // The id is checked before it is used as an index; an entry of 0 or an unknown id gives the
    // lower box without the robot mark.
    priceBox.robotMark = entry > 0 && table.isEntryId(entry) &&
                         table.TradeManagerEntries[static_cast<std::size_t>(entry)].RobotTradeOn;
    priceBox.height = priceBox.robotMark ? kPriceBoxHeightWithRobot : kPriceBoxHeight;
    if (hooks.PriceBoxChanged) hooks.PriceBoxChanged();
}

// LoadChart calls this when the panel count has changed or no earlier position was kept. In the
// first case, with at most two panels and no kept position, it then moves boundary 1 to 70 % of
// the height.
void ChartWindow::ArrangePanelHeights() {
    const int count = StockChart.PanelCount();
    const std::vector<int> positions = PanelBoundaries(count, StockChart.Height);
    for (int k = 1; k < static_cast<int>(positions.size()); ++k)
        StockChart.setPanelTop(k, positions[static_cast<std::size_t>(k)]);
}

double ChartWindow::GetJDate(const QString& text) const { return JulianDateOfText(text); }

}  // namespace zentor
