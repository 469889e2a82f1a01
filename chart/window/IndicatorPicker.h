#pragma once

// The indicator picker's rules without widgets: the master database's `Indicator` table (the
// upper and the lower studies, each one's description, which the trader may edit), adding a study
// to the active chart and the picker's closing steps. Every statement binds its values, so a name
// with an apostrophe is looked up like any other.
//
// A chart whose trade-manager entry holds a position (long or short) or whose robot trades takes
// no new study, and then the close stores no templates either: a study added or a template saved
// under a running position would change the robot's chart behind its back. A refusal and every
// failure come back to the caller as an outcome with its text; nothing reports success on failure.

#include "platform/DataRoot.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace zentor {

namespace db {
class Database;
}
class ChartWindow;
class TradeManagerState;

struct IndicatorRow {
    std::int32_t IndicatorID = 0;
    QString Indicator;
};

class IndicatorCatalog {
public:
    explicit IndicatorCatalog(db::Database& masterDB) : db_(masterDB) {}

    // The studies of one panel type ("Upper" or "Lower") by name; nothing when the query failed
    // (see lastError()).
    std::optional<std::vector<IndicatorRow>> List(const QString& indicatorType);

    struct Description {
        bool found = false;
        QString text;
        QString indicatorType;
    };
    // The description of a study by name; nothing when the query failed.
    std::optional<Description> Describe(const QString& name);

    enum class SaveResult { Saved, NotFound, Failed };
    SaveResult SaveDescription(const QString& name, const QString& indicatorType, const QString& text);

    const QString& lastError() const { return lastError_; }

private:
    db::Database& db_;
    QString lastError_;
};

namespace IndicatorPicker {

inline constexpr const char* kUpper = "Upper";
inline constexpr const char* kLower = "Lower";
inline constexpr const char* kRefusedText =
    "The indicator was not added: the chart's position is open or its robot is trading.";

// True when the chart's entry holds a position of either side or its robot trades.
bool StudyChangesRefused(const ChartWindow& chart, const TradeManagerState& tradeManager);

struct AddOutcome {
    enum class Kind { Added, NoChart, Refused, Failed };
    Kind kind = Kind::Failed;
    QString key;  // the series key the study got
    int panel = 0;
    QString error;
};
// Adds the study of that type under its name ("Name", "Name 2", ...): lower studies each in a new
// panel, upper ones on the price panel.
AddOutcome AddIndicator(ChartWindow* chart, const TradeManagerState& tradeManager, std::int32_t type,
                        const QString& name, bool lower);

struct CloseOutcome {
    bool templatesSaved = false;
    QString error;  // why the templates were not written; empty when refused or saved
};
// The close: the templates ("Template.zvt" and the scrip's drawings) unless refused, then the
// chart's refresh request and the end of its editing.
CloseOutcome Close(ChartWindow* chart, const TradeManagerState& tradeManager, const DataRoot& root);

}  // namespace IndicatorPicker

}  // namespace zentor
