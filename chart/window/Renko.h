#pragma once

// Renko Pro on the chart build: the settings step (a chart whose strategy is Renko Pro takes the
// brick type, the automatic box switch and its kind from "Strategy.ini" [Renko Pro], shows the chart
// type on the chart toolbar and chooses the box size) and the brick step (one bar of the bar array
// into zero or more bricks of one box each). A change of direction needs two boxes: the first box
// against the last brick only moves the level back over it, the second draws the first brick of
// the new direction.

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

namespace zentor {

class ChartWindow;
struct ChartBar;
struct ChartWindowHooks;
struct RenkoBrickState;
struct RenkoParams;

// The chart toolbar's chart-type button (one for all chart windows): the chart type its Tag holds,
// and the setter that gives it the picture, tooltip and Tag of a chart type. Empty functions stand
// for a program without the toolbar.
struct ChartTypeButton {
    std::function<std::int32_t()> tag;
    std::function<void(std::int32_t chartType)> set;
};

// The worked-out box size of the chosen kind: `RenkoBoxSizeNrml` for `RenkoBrkATRType` 0, else
// `RenkoBoxSizeAvg`.
double WorkedOutBoxSize(const RenkoParams& renko);

// How many whole boxes a move covers. The quotient is taken to 9 decimals first, so that a move of
// exactly three boxes (0.30 over 0.10 is 2.9999999999999996 in binary) counts three.
double BoxQuotient(double move, double box);

// Two brick levels are the same level when they agree to the paisa's hundredth: brick levels are
// sums and differences of prices and boxes, which binary fractions do not hold exactly.
bool SameBrickLevel(double a, double b);

// The "Renko Pro" settings texts: a switch is "True" or "False" in any letter case, or a number
// (true when not 0), anything else a type mismatch (BasicError 13); a whole number is the text's
// leading number rounded half to even.
bool RenkoSettingTruth(const QString& text);
std::int32_t RenkoSettingWhole(const QString& text);

// Runs only for a chart whose strategy is Renko Pro (chart building's step 5).
void RenkoSettingsStep(ChartWindow& window, const ChartTypeButton& button);

// One brick: its prices and its share of the bar's volume.
struct RenkoBrick {
    double open, high, low, close, volume;
};

// The bricks one bar makes from the brick state, which it moves on. The first bar seeds the state
// (bar 1, or the first bar after it when the bar feed skipped it). A box of 0 or less makes no
// brick: the fault is raised (division by zero) on the seeding bar only, so a build logs it once.
// Each brick takes the bar's volume divided by the number of bricks.
std::vector<RenkoBrick> RenkoBricksOf(RenkoParams& renko, const ChartBar& bar, RenkoBrickState& state);

// The brick in progress of a bar that has not closed: from the level of the last brick (the bar's
// open before the first) to the bar's close, over the bar's range, with the bar's volume.
RenkoBrick RenkoBrickInProgress(const ChartBar& bar, const RenkoBrickState& state);

// Appends one brick to the five price series at `jdate`.
void AppendRenkoBrick(ChartWindow& window, double jdate, const RenkoBrick& brick);

// Appends the bricks of one bar to the five price series at the bar's Julian date. The newest bar
// of the build (`state.newestBar`) is drawn as the brick in progress instead and kept in the state,
// so that the live ticks carry it on and a rebuild draws what they draw. Bricks made from a bar that
// has not closed would be bricks of a passing price: its later trades may take the price back over
// them, and the live ticks, which make a bar's bricks only from its final close, would never draw
// them; a chart rebuilt inside a bar would then differ from the same chart left live.
void RenkoBrickStep(ChartWindow& window, const ChartBar& bar, double jdate, RenkoBrickState& state);

// Fills the two Renko hooks of the chart build.
void InstallRenkoHooks(ChartWindowHooks& hooks, ChartTypeButton button);

}  // namespace zentor
