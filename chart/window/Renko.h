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

// Appends the bricks of one bar to the five price series (open, high, low, close, volume at the
// bar's Julian date). The first bar the build processes seeds the brick state (bar 1, or the first
// bar after it when the bar feed skipped it). A box of 0 or less draws no brick: the fault is raised
// (division by zero) on the seeding bar only, so a build logs it once, and later bars draw nothing.
void RenkoBrickStep(ChartWindow& window, const ChartBar& bar, double jdate, RenkoBrickState& state);

// Fills the two Renko hooks of the chart build.
void InstallRenkoHooks(ChartWindowHooks& hooks, ChartTypeButton button);

}  // namespace zentor
