#pragma once

// The portfolio grid's layout and the portfolio window's 500 ms tick, without widgets.
//
// Row i of the grid shows portfolio i: a deleted portfolio keeps its row, hidden. Every action of
// the window still finds a row's portfolio through the number in the row's "ID" cell, never through
// the row number, so nothing a row shows can point an action at another portfolio.
//
// The tick refreshes each active portfolio's row (texts, the last prices copied into the record,
// the colours of a running, stopped or waiting portfolio, the prices and P/L coloured by their move,
// the Start/Stop picture), hides the rows of deleted ones, and, once the NFO session has been found
// open, steps every running portfolio and runs the engine's order phases (PortfolioEngine::Tick).
// The grid is reached through `TAVOGridSink`: the window's grid, or a table in tests.

#include <QString>
#include <cstdint>
#include <functional>

namespace zentor {

class PortfolioEngine;
struct TAVOPortfolio;
struct TAVOServices;

namespace TAVOGrid {

inline constexpr int kCols = 23;
inline constexpr int kEmptyRows = 25;      // the header and 24 empty rows
inline constexpr int kHeaderHeight = 300;  // twips
inline constexpr int kRowHeight = 360;
inline constexpr std::uint32_t kCyan = 0x00FFFF00;    // red 0, green 255, blue 255 (&HBBGGRR)
inline constexpr std::uint32_t kYellow = 0x0000FFFF;  // red 255, green 255, blue 0

enum Col : int {
    ID = 0,
    Code,
    Underlying,
    Moneyness,
    Strike,
    StrikeType,
    Pattern,
    IncmtTable,
    StagePause,
    StagePauseType,
    StageAdjustment,
    StagePLCalc,
    BuySell,
    CallStrike,
    IntPrice,
    PutStrike,
    StageNo,
    StagePauses,
    LtpPrice,
    CallLtp,
    PutLtp,
    PL,
    StartStop,
};

enum class Align { Left, Centre, Right };
enum class DataType { Whole, Real, Text, Picture };

struct Column {
    const char* header;
    int designExtra;  // twips added to the design unit
    int resizeExtra;  // twips added to the resize unit
    Align align;
    DataType type;
};
// Column `col` (0 to 22) of the layout.
const Column& ColumnAt(int col);

// The design unit: the window's outer width in twips / 20; the resize unit: / 23; both rounded
// half to even. A column width is its unit plus the column's extra.
int DesignUnit(int windowWidthTwips);
int ResizeUnit(int windowWidthTwips);

// The portfolio of a row from the text of its "ID" cell: the number the text starts with, rounded
// to a whole number; 0 for an empty cell or one that holds no number.
std::int32_t PortfolioOfCell(const QString& idText);

// The grid's row count for the list's upper bound: the empty grid with no portfolio, else one row
// per position.
int RowCountFor(std::int32_t upperBound);

}  // namespace TAVOGrid

// The grid as the tick writes it.
class TAVOGridSink {
public:
    virtual ~TAVOGridSink() = default;
    virtual int rows() const = 0;
    virtual void setRows(int count) = 0;
    virtual QString text(int row, int col) const = 0;
    virtual void setText(int row, int col, const QString& text) = 0;
    virtual std::uint32_t backColor(int row, int col) const = 0;
    virtual void setBackColor(int row, int col, std::uint32_t colour) = 0;
    virtual void setRowHeight(int row, int twips) = 0;
    virtual void setRowHidden(int row, bool hidden) = 0;
    // The Start/Stop cell: the running or the stopped picture, centred; assigned only when the
    // cell does not show that picture already.
    virtual void showRunPicture(int row, bool running) = 0;
    // The pop-up entry "Option Spread" (mnuTAVOOptionSpread).
    virtual void setOptionSpreadEnabled(bool enabled) = 0;
};

class TAVOPortfolioTick {
public:
    static constexpr const char* kPrefix = "TAVTFrm>timTimer_Timer>> : ";

    TAVOPortfolioTick(const TAVOServices& services, PortfolioEngine& engine, std::function<bool()> appHalted);

    // One tick (timTimer): nothing once the program is halting; otherwise sizes the grid, refreshes
    // and shows or hides every row, steps the running portfolios once the session gate is open and
    // runs the order phases; "Option Spread" is enabled after a tick with an open gate that stepped
    // none and disabled after one that stepped any. Gives the steps run (TAVORunCount).
    std::int32_t Tick(TAVOGridSink& grid);

    // The refresh of row `i` from portfolio `i` (whose last prices are already copied).
    void RefreshRow(TAVOGridSink& grid, std::int32_t i);

    std::int32_t TAVORunCount = 0;

private:
    // One statement of the tick: a failure is one error-log line, then the next statement.
    void step(const std::function<void()>& statement);

    const TAVOServices& s_;
    PortfolioEngine& engine_;
    std::function<bool()> appHalted_;
};

}  // namespace zentor
