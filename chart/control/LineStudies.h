#pragma once

// The line studies the trader places with the drawing tools, in the chart's own terms (records and
// values): which study a type number is, and the levels, rays, zones and channels each one stands
// for between its two stored points. The view turns these into pixels; a study is kept as a drawing
// (kind 504) carrying its type, so the same two points always give the same figure back, after a
// drag, a save or a reload.
//
// The figures:
//   0 ellipse            the ellipse inside the box of the two points
//   1 rectangle          the box of the two points (filled when its second further setting is 1)
//   3 speed lines        from point 1 towards point 2's record at 1, 2/3 and 1/3 of the rise
//   4 Gann fan           from point 1 at 8x1 ... 1x8, the 1x1 ray passing through point 2
//   5 Fibonacci arcs     arcs round point 2 at 38.2, 50 and 61.8 % of the distance to point 1
//   6 Fibonacci fan      from point 1 through point 2's record at 100, 61.8, 50 and 38.2 % of the rise
//   7 retracements       levels 0 .. 100 % between the two values (0 % at point 2)
//   8 time zones         vertical lines 0, 1, 2, 3, 5, 8, 13 ... units from point 1, a unit being the
//                        records between the points
//   9 Tirone levels      a third, a half and two thirds of the range of the bars between the points
//  10 pivot strategy     P, R1, R2, S1, S2 from the high, low and last close of the bars between them
//  11 regression channel the close's least-squares line over the bars, with parallels as far as the
//                        farthest high or low (Raff)
//  12 standard error     the same line with parallels two standard errors away
// Any other type draws the straight line between the points.

#include <QString>
#include <vector>

namespace zentor {

class ZentorChartX;

namespace LineStudy {

inline constexpr int Ellipse = 0;
inline constexpr int Rectangle = 1;
inline constexpr int SpeedLines = 3;
inline constexpr int GannFan = 4;
inline constexpr int FibonacciArcs = 5;
inline constexpr int FibonacciFan = 6;
inline constexpr int FibonacciRetracements = 7;
inline constexpr int FibonacciTimeZones = 8;
inline constexpr int TironeLevels = 9;
inline constexpr int PivotStrategy = 10;
inline constexpr int RegressionChannel = 11;
inline constexpr int StandardErrorChannel = 12;

// A study's display name ("Fibonacci Arcs"); empty for a type that is no study.
QString TypeName(int type);

// A horizontal level of a study: its value and the label drawn beside it.
struct Level {
    double value = 0;
    QString label;
};

// A ray from point 1: its rise per record is `ratio` times the rise per record of the line from
// point 1 to point 2.
struct Ray {
    double ratio = 1;
    QString label;
};

// A channel: the centre line value(record) = intercept + slope * record, with parallels `above`
// over it and `below` under it (both 0 or more).
struct Channel {
    bool valid = false;
    double slope = 0;
    double intercept = 0;
    double above = 0;
    double below = 0;
    double at(int record) const { return intercept + slope * record; }
};

// Retracement levels from point 2's value (0 %) back to point 1's (100 %).
std::vector<Level> Retracements(double value1, double value2);
// The rays of the fans and speed lines; empty for other types.
std::vector<Ray> Rays(int type);
// The arcs' radii as shares of the distance between the points.
std::vector<Level> ArcShares();
// Records of the time-zone lines from `record1` on, up to `lastRecord`. The unit is the records
// between the points, at least one.
std::vector<int> TimeZones(int record1, int record2, int lastRecord);

// The bars between two records (either order), clipped to the chart's records: highest high,
// lowest low and the last close. `valid` is false when no bar lies there.
struct BarRange {
    bool valid = false;
    double high = 0;
    double low = 0;
    double close = 0;
};
BarRange Bars(const ZentorChartX& chart, int record1, int record2);

// Tirone levels of the bars between the points; of the two values when no bar lies there.
std::vector<Level> Tirone(const ZentorChartX& chart, int record1, double value1, int record2, double value2);
// Pivot levels (R2, R1, P, S1, S2) of the bars between the points; of the two values (the later
// point's value as the close) when no bar lies there.
std::vector<Level> Pivots(const ZentorChartX& chart, int record1, double value1, int record2, double value2);
// The regression line of the closes between the points with its Raff (`standardError` false) or
// two-standard-error parallels; invalid with fewer than two closes there.
Channel Regression(const ZentorChartX& chart, int record1, int record2, bool standardError);

}  // namespace LineStudy
}  // namespace zentor
