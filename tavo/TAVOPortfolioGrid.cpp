/*
 * Paints the portfolio list into the grid on each tick. Tick sizes the grid, gives the engine a
 * callback that refreshes an active portfolio's row or hides a deleted one, then sets the Option
 * Spread entry from the run count. The grid itself is the memory between ticks: the number still
 * in a price cell is what the new price is coloured against. Grid writes go through step, so a
 * failure costs one group of cells and not the rest of the row.
 */
#include "tavo/TAVOPortfolioGrid.h"

#include "base/ClsErrorLogs.h"
#include "platform/Basic.h"
#include "platform/BasicError.h"
#include "settings_store/RobotSettings.h"
#include "tavo/PortfolioEngine.h"
#include "tavo/TAVOServices.h"
#include "tavo/TAVOState.h"
#include "trademanager/TradeManagerEntry.h"

#include <array>
#include <cmath>
#include <limits>

namespace zentor {

namespace TAVOGrid {

namespace {

using A = Align;
using T = DataType;

// Indexed by Col, so the rows must stay in the enum's order. A row too few would still compile and
// leave the last column with a null header.
constexpr std::array<Column, kCols> kGridColumns{{
    {"ID", -300, -300, A::Centre, T::Whole},
    {"Code", -300, -300, A::Centre, T::Whole},
    {"Underlying", 600, 600, A::Left, T::Text},
    {"Moneyness", 100, 100, A::Centre, T::Text},
    {"Strike", 100, 100, A::Centre, T::Text},
    {"Strike.Type", 100, 100, A::Centre, T::Text},
    {"Pattern", 100, 100, A::Centre, T::Text},
    {"Incmt.Table", 200, 200, A::Centre, T::Text},
    {"Stage Pause", 300, 300, A::Centre, T::Text},
    {"Stage.Ps.Type", 400, 300, A::Centre, T::Text},
    {"Stage Adjstmnt", 400, 400, A::Centre, T::Text},
    {"Stage.P/L Calc", 400, 300, A::Centre, T::Text},
    {"Buy/Sell", 0, 0, A::Centre, T::Text},
    {"Call Strike", 0, 0, A::Right, T::Whole},
    {"Int.Price", 200, 200, A::Right, T::Text},
    {"Put Strike", 0, 0, A::Right, T::Whole},
    {"Stage No", 0, 0, A::Centre, T::Whole},
    {"NoOf.Stg.Ps", 500, 500, A::Centre, T::Text},
    {"Ltp Price", 200, 200, A::Right, T::Real},
    {"Call Ltp", 300, 300, A::Right, T::Real},
    {"Put Ltp", 300, 300, A::Right, T::Real},
    {"P/L", 300, 300, A::Right, T::Whole},
    {"Start/Stop", 300, 300, A::Centre, T::Picture},
}};

// The cast keeps the fraction for the rounding: 15000 twips give 750 for 20 parts and 652 for 23
// (652.17), and 15010 / 20 = 750.5 goes to the even 750.
int gridUnit(int width, int parts) {
    return static_cast<int>(basic::roundHalfEven(static_cast<double>(width) / parts));
}

}  // namespace

const Column& ColumnAt(int col) {
    if (col < 0 || col >= kCols) throw BasicError::subscriptOutOfRange();
    return kGridColumns[static_cast<std::size_t>(col)];
}

int DesignUnit(int windowWidthTwips) { return gridUnit(windowWidthTwips, 20); }
int ResizeUnit(int windowWidthTwips) { return gridUnit(windowWidthTwips, kCols); }

std::int32_t PortfolioOfCell(const QString& idText) {
    // The range is tested while the value is still a double, because casting one that does not fit
    // an int32 is undefined. "12.5" gives 12; the fallback 0 is the position that holds no
    // portfolio.
    const double value = basic::roundHalfEven(basic::leadingNumber(idText));
    if (!std::isfinite(value) || value > std::numeric_limits<std::int32_t>::max() ||
        value < std::numeric_limits<std::int32_t>::min())
        return 0;
    return static_cast<std::int32_t>(value);
}

// Row 0 is the header, so an upper bound of 3 needs 4 rows.
int RowCountFor(std::int32_t upperBound) { return upperBound < 1 ? kEmptyRows : upperBound + 1; }

}  // namespace TAVOGrid

namespace {

QString gridWhole(std::int64_t value) { return QString::number(value); }

// The colour of a price or P/L cell by its move from the number the cell shows.
std::uint32_t gridMoveColour(double shown, double now, std::uint32_t plain, const RobotSettings& s) {
    // An equal number gives the plain colour, so a move stays coloured only until a tick brings
    // the same price again.
    if (now > shown) return static_cast<std::uint32_t>(s.StartRobotColor);
    if (now < shown) return static_cast<std::uint32_t>(s.StopRobotColor);
    return plain;
}

// A leg's live profit or loss; a number that addresses no entry fails the statement (element 0,
// the "no entry" slot, reads 0).
std::int64_t gridLegMtoM(const TradeManagerState& state, std::int32_t tradeManagerId) {
    return state.at(tradeManagerId).MtoM;
}

}  // namespace

TAVOPortfolioTick::TAVOPortfolioTick(const TAVOServices& services, PortfolioEngine& engine,
                                     std::function<bool()> appHalted)
    : s_(services), engine_(engine), appHalted_(std::move(appHalted)) {}

// Only BasicError is caught. The rest of the failing statement is skipped, so whatever must
// survive a failure belongs in a step of its own.
void TAVOPortfolioTick::step(const std::function<void()>& statement) {
    try {
        statement();
    } catch (const BasicError& error) {
        s_.errorLogs.LogFailure(s_.clock, QString::fromLatin1(kPrefix), error.description(), error.number());
    }
}

std::int32_t TAVOPortfolioTick::Tick(TAVOGridSink& grid) {
    // An empty function counts as not halted. This return comes before the reset, so TAVORunCount
    // keeps the previous tick's number.
    if (appHalted_ && appHalted_()) return 0;
    TAVORunCount = 0;
    TAVOState& tavo = s_.tavo;
    step([&] {
        const int wanted = TAVOGrid::RowCountFor(tavo.upperBound());
        // With no portfolio the empty row count is set again on every tick; otherwise only when
        // the number of positions has changed.
        if (tavo.upperBound() < 1 || grid.rows() != wanted) grid.setRows(wanted);
    });
    // Read before the engine runs, so a gate that opens during this tick affects Option Spread
    // only from the next one.
    const bool gateWasOpen = tavo.TAVONfoSessionOpen;
    TAVORunCount = engine_.Tick([&](std::int32_t i) {
        const bool active = tavo.at(i).Active;
        // A deleted portfolio's row is hidden without being rewritten, and keeps its last texts.
        if (active) RefreshRow(grid, i);
        step([&] { grid.setRowHidden(i, !active); });
    });
    if (gateWasOpen) step([&] { grid.setOptionSpreadEnabled(TAVORunCount == 0); });
    return TAVORunCount;
}

void TAVOPortfolioTick::RefreshRow(TAVOGridSink& grid, std::int32_t i) {
    using namespace TAVOGrid;
    const TAVOPortfolio& p = s_.tavo.at(i);
    const RobotSettings& colours = s_.settings;
    step([&] { grid.setRowHeight(i, kRowHeight); });
    step([&] {
        // The position in this array is the column number: 18 texts for ID (0) to StagePauses
        // (17). A new column in that range needs its text at the same place.
        const QString texts[] = {gridWhole(p.PortfolioID),
                                 gridWhole(p.UnderlyingScripId),
                                 p.Underlying,
                                 p.Moneyness,
                                 gridWhole(p.Strike),
                                 p.StrikeProcessType,
                                 p.Pattern,
                                 p.IncrementalTable,
                                 p.StagePause ? QStringLiteral("YES") : QStringLiteral("NO"),
                                 p.StagePause ? p.StagePauseType : QStringLiteral("-"),
                                 gridWhole(p.StageAdjustment),
                                 p.StagePLCalc,
                                 p.OrderType,
                                 gridWhole(p.CallStrike),
                                 gridWhole(p.BasePrice),
                                 gridWhole(p.PutStrike),
                                 gridWhole(p.StageNo),
                                 gridWhole(p.StagePauseCount)};
        for (int c = ID; c <= StagePauses; ++c) grid.setText(i, c, texts[c]);
    });

    std::uint32_t plain = 0;
    // The Start/Stop cell serves as the row's neutral colour because nothing in this method sets
    // its background. It must be read before the steps below, which fall back on it; if the read
    // fails, plain stays 0.
    step([&] { plain = grid.backColor(i, StartStop); });
    step([&] {
        if (p.Running) {
            // While running, cyan marks a strike or base price that is set and yellow one still at
            // 0. For the stage number and pause count, yellow means the opposite, a value other
            // than 0.
            grid.setBackColor(i, CallStrike, p.CallStrike > 0 ? kCyan : kYellow);
            grid.setBackColor(i, IntPrice, p.BasePrice > 0 ? kCyan : kYellow);
            grid.setBackColor(i, PutStrike, p.PutStrike > 0 ? kCyan : kYellow);
            grid.setBackColor(i, StageNo, p.StageNo != 0 ? kYellow : plain);
            grid.setBackColor(i, StagePauses, p.StagePauseCount != 0 ? kYellow : plain);
        } else {
            // Stage No and the pause count keep the colour they had while it ran.
            for (int c = CallStrike; c <= PutStrike; ++c) grid.setBackColor(i, c, plain);
        }
    });

    // The prices and the P/L, each coloured by its move from what the cell shows.
    const double prices[] = {p.UnderlyingLtp, p.CallLtp, p.PutLtp};
    // Relies on LtpPrice, CallLtp and PutLtp being neighbours in Col, in the order of the prices
    // array.
    for (int k = 0; k < 3; ++k) {
        step([&] {
            const int c = LtpPrice + k;
            // The colour must come before the text, since it compares with the old number in the
            // cell. With 101.5 shown and 102 arriving, the cell takes StartRobotColor; at 102
            // again it returns to plain.
            grid.setBackColor(i, c, gridMoveColour(basic::leadingNumber(grid.text(i, c)), prices[k], plain, colours));
            grid.setText(i, c, basic::numberToText(prices[k]));
        });
    }
    step([&] {
        // Both legs are looked up before the cell is touched, so a bad entry number leaves the old
        // P/L and colour standing. Legs of -1200 and 1500 show 300.
        const std::int64_t pl = gridLegMtoM(s_.tradeManager, p.CallTradeManagerID) +
                                gridLegMtoM(s_.tradeManager, p.PutTradeManagerID);
        grid.setBackColor(i, PL, gridMoveColour(basic::leadingNumber(grid.text(i, PL)), static_cast<double>(pl),
                                                plain, colours));
        grid.setText(i, PL, gridWhole(pl));
    });
    step([&] { grid.showRunPicture(i, p.Running); });
    step([&] {
        // Running takes precedence: RejectedColor while the initial prices are done but the
        // quantities are not updated, else StartRobotColor. A stopped portfolio gets
        // StopRobotColor only if it has a last underlying price, and otherwise stays plain.
        std::uint32_t back = plain;
        if (p.Running)
            back = static_cast<std::uint32_t>(p.InitPricesDone && !p.QtyUpdated ? colours.RejectedColor
                                                                                 : colours.StartRobotColor);
        else if (p.LastUnderlyingPrice > 0)
            back = static_cast<std::uint32_t>(colours.StopRobotColor);
        for (int c = ID; c <= BuySell; ++c) grid.setBackColor(i, c, back);
    });
}

}  // namespace zentor
