#pragma once

// Writes what a grid shows (its visible rows and columns, texts, fonts, colours, column alignment
// and merged cells) as one HTML table, so that a scan result or a report opens in a browser. Reads
// the grid's model only.

#include <QString>
#include <cstdint>

namespace zentor::grid {
class FlexGridModel;
}

namespace zentor::MdlFlexGridHTML {

// Replaces the file at `filePath` with the grid as an HTML page (windows-1252 text; a character
// beyond it is written as a numeric character reference). `controlWidthTwips` is the width of the
// grid control on its window, the least width of the table. True once the whole file is written;
// false when it cannot be written, and then nothing is.
bool SaveGridAsHTML(const grid::FlexGridModel& grid, const QString& filePath, int controlWidthTwips = 0);

// A 0x00BBGGRR colour as a quoted attribute value "#RRGGBB"; a system colour is first replaced by
// the colour the desktop currently gives it.
QString ColorToHTML(std::uint32_t colour);

// "&", "<" and ">" as entities (in that order); an empty result is "&nbsp;". Quotes stay.
QString HTMLEncode(const QString& text);

// Digits, commas and at most one point after trimming, a minus sign only first, no plus sign; an
// empty text is numeric.
bool IsNumericText(const QString& text);

// Replaces every occurrence from left to right, the search going on after each replacement; an
// empty search text changes nothing.
void ReplaceAll(QString& text, const QString& search, const QString& replacement);

}  // namespace zentor::MdlFlexGridHTML
