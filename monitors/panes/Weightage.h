#pragma once

// The index weightage chart's rules without its window: a group of scrips (a saved scrip list of
// FILTER_STOCKS named after a group of Group_Master) is counted every 5 seconds into advances,
// declines and the sums of the advancing and declining scrips' changes; for "CNX NIFTY 50" each
// change is weighted by the scrip's share of the index (Market_Capitalisation) and scaled by the
// NIFTY level. A count that moved the net value appends one point to each of five line series of
// the chart control.
//
// A tick works on a snapshot of the group taken when it starts, so a group load that runs while
// the tick lets window events through never changes the list under it. Every symbol number is
// checked against the store before it is read. The earliest moment of the next point is a full
// date and time, so points resume after midnight; a tick whose point would have no date (the
// server clock not set) appends nothing.

#include "platform/DateTime.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zentor {

class QuoteStore;
class ZentorChartX;
namespace db {
class Database;
}

struct WeightageScrip {
    QString ScripName;
    double ScripId = 0;
    double Weightage = 0;
    double Beta = 0;
    double LastPrice = 0;
    std::int32_t Volume = 0;
};

namespace Weightage {

inline const QString kWeightedGroup = QStringLiteral("CNX NIFTY 50");
inline const QString kFirstPrefix = QStringLiteral("Weightage");

// Series colours as the chart control takes them (0x00BBGGRR).
inline constexpr std::uint32_t kGreen = 0xFF00;
inline constexpr std::uint32_t kRed = 0xFF;
inline constexpr std::uint32_t kYellow = 0xFFFF;
inline constexpr std::uint32_t kSeparatorColour = 0x646464;

// The names of Group_Master in name order; nothing when the database refuses.
std::optional<QStringList> GroupNames(db::Database& database);

// The first symbol number of a scrip name in Stock_Name; 0 when none or on a failure.
std::int32_t GetScripIdByName(db::Database& database, const QString& scripName);

// The first symbol named exactly "NIFTY"; `current` when there is none. `yield` runs after each
// symbol that does not match.
std::int32_t FindNiftySymbol(const QuoteStore& store, std::int32_t current, const std::function<void()>& yield);

struct LoadedGroup {
    QString name;
    std::vector<WeightageScrip> scrips;
    std::int32_t niftySymbol = 0;
    QString caption;  // "Weightage Chart(<name>) - <n>", or "Weightage Chart(0)"
};

// Loads a group by name (a name that equals "CNX NIFTY 50" in any letter case takes the weighted
// path). `niftySymbol` is the symbol the last weighted load found; it is kept when the store holds
// no "NIFTY". A query that fails ends like an empty group.
LoadedGroup LoadGroup(db::Database& database, const QuoteStore& store, const QString& name,
                      std::int32_t niftySymbol, const std::function<void()>& yield);

struct Point {
    dt::OleDate date = 0;
    double adv = 0;
    double dec = 0;
    double pos = 0;
    double avg = 0;
    double neg = 0;
};

// The counting between ticks.
class Counter {
public:
    // Replaces the group; the next-point time and the last net value stay as they were.
    void SetGroup(std::vector<WeightageScrip> scrips, std::int32_t niftySymbol);
    std::int32_t NiftySymbol() const { return niftySymbol_; }
    std::size_t GroupSize() const { return group_ ? group_->size() : 0; }
    const QDateTime& NextPoint() const { return nextPoint_; }
    double LastAvg() const { return lastAvg_; }

    // One tick at the wall-clock moment `now`; `serverClock` dates the point (the zero date or an
    // invalid one: no date). `yield` runs twice per scrip. The point to append, or nothing.
    std::optional<Point> Tick(const QuoteStore& store, const QDateTime& now, dt::OleDate serverClock,
                              const std::function<void()>& yield);

private:
    std::shared_ptr<const std::vector<WeightageScrip>> group_;
    std::int32_t niftySymbol_ = 0;
    QDateTime nextPoint_;  // invalid: no point yet
    double lastAvg_ = 0;
};

// The chart builds on the chart control. Both seed their series with one point of value 0 dated
// `seedDate`.
void LoadADVChart(ZentorChartX& chart, const QString& prefix, dt::OleDate seedDate);
void LoadWeightageChart(ZentorChartX& chart, const QString& prefix, int panelTopPixels, dt::OleDate seedDate);
// The five series' points, then a redraw.
void AppendPoint(ZentorChartX& chart, const QString& prefix, const Point& point);

}  // namespace Weightage

}  // namespace zentor
