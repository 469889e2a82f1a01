#pragma once

// What the movers' rules need of a grid, its colours and its number texts. The rules work on
// `MoversGrid`, the few cell operations of the grid control they use; the movers window hands them
// its two grids' models (FlexGridModel) through it, and the tests a table of their own.

#include <QString>
#include <cstdint>

namespace zentor {

// The change marks of columns 4 and 5: a picture at the cell's left edge (vertically centred) and
// a text colour.
enum class MoverMark { Rise, Fall, NoChange };

inline constexpr std::uint32_t kMarkRiseText = 0x8000;  // green
inline constexpr std::uint32_t kMarkFallText = 0xC0;    // dark red
inline constexpr std::uint32_t kMarkEqualText = 0x0;    // black
// The system colour of button shadows: the shaded header cell.
inline constexpr std::uint32_t kHeaderShade = 0x80000010u;

class MoversGrid {
public:
    virtual ~MoversGrid() = default;
    // The row count, the header row 0 included; rows past a new count are dropped, new ones empty.
    virtual int rows() const = 0;
    virtual void setRows(int count) = 0;
    virtual QString text(int row, int col) const = 0;
    virtual void setText(int row, int col, const QString& text) = 0;
    virtual void setBackColor(int row, int col, std::uint32_t colour) = 0;
    virtual void setForeColor(int row, int col, std::uint32_t colour) = 0;
    virtual void setMark(int row, int col, MoverMark mark) = 0;
};

// The movers window's colour values: decimal texts of colour numbers (&HBBGGRR), set when it loads.
struct MoversColours {
    QString bgcDayHigh = QStringLiteral("4255804");  // &H40F03C
    QString bgcDayLow = QStringLiteral("4873209");   // &H4A5BF9
    QString bgcDayNewHigh = QStringLiteral("32768");  // &H8000
    QString bgcDayNewLow = QStringLiteral("137170");  // &H217D2
};

// The colour number a colour text holds (its leading number; 0 when it holds none).
std::uint32_t MoversColourOf(const QString& text);

namespace MoversText {
// "####0.00" and "########0.00": two decimals (a half away from zero), at least one whole digit,
// no grouping, a leading minus when negative; a value that rounds to zero is "0.00".
QString Fixed(double value);
// The per-cent text: Fixed and "%".
QString Percent(double value);
// The general form: the shortest text that gives the value back, up to 15 significant digits.
QString General(double value);
}  // namespace MoversText

}  // namespace zentor
