#pragma once

// The chart window's small helpers that need no widgets: the caption text, the conversions of
// date-time texts, the panel boundaries and the content of the price box.

#include "platform/DateTime.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace zentor {

// Scrip + interval label + period name: "NIFTY : 5 Minute | 1Week".
QString ChartCaptionText(const QString& scripText, std::int32_t interval, const QString& periodName);

// The chart control's Julian date of a date-time number text (yyyymmdd followed by a time part
// hhmmss, or hmmss when the time part has five digits) or of a date text ("dd/MM/yyyy hh:mm:ss");
// 0 on any failure, such as a date without a time part.
double JulianDateOfText(const QString& text);

// The date-time of a number text yyyymmddhhmm..., the second dropped; 0 on failure.
dt::OleDate ParseDateTimeText(const QString& text);

// "yyyymmdd..." -> "dd/MMM/yyyy 12:00:01 PM" with the month's upper-case English abbreviation
// ("20231215" -> "15/DEC/2023 12:00:01 PM").
QString MakeDateText(const QString& text);

// The pixel positions of the panel boundaries 1.. for a chart of `panelCount` panels and
// `heightPixels` pixels: the price panel takes the top half and the others share the rest equally;
// with the price panel alone, boundary 1 sits at 80 % of the height. Element 0 is unused.
std::vector<int> PanelBoundaries(int panelCount, double heightPixels);

// Heights of the price box in twips.
inline constexpr std::int32_t kPriceBoxHeight = 1035;
inline constexpr std::int32_t kPriceBoxHeightWithRobot = 1300;

}  // namespace zentor
