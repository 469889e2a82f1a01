/*
 * Runs the database queries and chart calls behind choosing a study, and hands every result back
 * as a value. The catalogue methods share one pattern: run a statement, and on failure copy the
 * database's error text into `lastError_` and return the failure value, so a failed query stays
 * distinct from one that found nothing. `AddIndicator` and `Close` both ask `StudyChangesRefused`
 * at the moment they are called, so a position opened between the two still blocks the template
 * save.
 */
#include "chart/window/IndicatorPicker.h"

#include "chart/control/ZentorChartX.h"
#include "chart/window/ChartFileRules.h"
#include "chart/window/ChartWindow.h"
#include "platform/db/Database.h"
#include "trademanager/TradeManagerEntry.h"

#include <QSqlQuery>
#include <exception>

namespace zentor {

std::optional<std::vector<IndicatorRow>> IndicatorCatalog::List(const QString& indicatorType) {
    QSqlQuery q = db_.run(QStringLiteral("SELECT IndicatorID, Indicator FROM Indicator WHERE IndicatorType = ? "
                                         "ORDER BY Indicator"),
                          {indicatorType});
    // An inactive query has failed, while one without rows is still active and yields an empty
    // list. `lastError_` is not cleared on success, so it only means something right after a
    // failure.
    if (!q.isActive()) {
        lastError_ = db_.lastError();
        return std::nullopt;
    }
    std::vector<IndicatorRow> rows;
    while (q.next()) rows.push_back({q.value(0).toString().toInt(), q.value(1).toString()});
    return rows;
}

std::optional<IndicatorCatalog::Description> IndicatorCatalog::Describe(const QString& name) {
    QSqlQuery q = db_.run(QStringLiteral("SELECT Description, IndicatorType FROM Indicator WHERE Indicator = ?"), {name});
    if (!q.isActive()) {
        lastError_ = db_.lastError();
        return std::nullopt;
    }
    Description d;
    // Only the first row is read; no row leaves `found` false, which is an answer and not a
    // failure.
    if (q.next()) {
        d.found = true;
        d.text = q.value(0).toString();
        d.indicatorType = q.value(1).toString();
    }
    return d;
}

IndicatorCatalog::SaveResult IndicatorCatalog::SaveDescription(const QString& name, const QString& indicatorType,
                                                               const QString& text) {
    // Counted first because an UPDATE that matches no row still succeeds in SQL, and an unknown
    // study would then be reported as saved.
    const QVariant found = db_.scalar(
        QStringLiteral("SELECT COUNT(*) FROM Indicator WHERE Indicator = ? AND IndicatorType = ?"), {name, indicatorType});
    if (!found.isValid()) {
        lastError_ = db_.lastError();
        return SaveResult::Failed;
    }
    if (found.toInt() == 0) return SaveResult::NotFound;
    if (!db_.exec(QStringLiteral("UPDATE Indicator SET Description = ?, IndicatorType = ? WHERE Indicator = ? AND "
                                 "IndicatorType = ?"),
                  {text, indicatorType, name, indicatorType})) {
        lastError_ = db_.lastError();
        return SaveResult::Failed;
    }
    return SaveResult::Saved;
}

namespace IndicatorPicker {

namespace {
// `upperBound()` itself is a valid index; an id outside 0 to that bound means the chart has no
// entry. The negative test must precede the cast, which would turn -1 into a huge index.
const TradeManagerEntry* entryOf(const ChartWindow& chart, const TradeManagerState& tradeManager) {
    const std::int32_t id = chart.scrip.TradeManagerID;
    if (id < 0 || id > tradeManager.upperBound()) return nullptr;
    return &tradeManager.TradeManagerEntries[static_cast<std::size_t>(id)];
}
}  // namespace

// A chart without an entry is not refused. A short position has a negative `NetQty`, hence the
// test against zero.
bool StudyChangesRefused(const ChartWindow& chart, const TradeManagerState& tradeManager) {
    const TradeManagerEntry* entry = entryOf(chart, tradeManager);
    return entry != nullptr && (entry->NetQty != 0 || entry->RobotTradeOn);
}

// The outcome starts as `Failed`, so the failure paths set only the text. `key` and `panel` may
// already be filled on a failure; check `kind` first.
AddOutcome AddIndicator(ChartWindow* chart, const TradeManagerState& tradeManager, std::int32_t type,
                        const QString& name, bool lower) {
    AddOutcome outcome;
    if (chart == nullptr) {
        outcome.kind = AddOutcome::Kind::NoChart;
        return outcome;
    }
    if (StudyChangesRefused(*chart, tradeManager)) {
        outcome.kind = AddOutcome::Kind::Refused;
        outcome.error = QString::fromLatin1(kRefusedText);
        return outcome;
    }
    ZentorChartX& control = chart->StockChart;
    try {
        const int n = control.GetIndicatorCountByType(type) + 1;
        // The number comes from the count of studies of this type: with none the key is the plain
        // name, with two already there it is the name followed by " 3".
        outcome.key = n > 1 ? name + QLatin1Char(' ') + QString::number(n) : name;
        outcome.panel = lower ? control.AddChartPanel() : 0;
        if (!control.AddIndicatorSeries(type, outcome.key, outcome.panel, true)) {
            outcome.error = QStringLiteral("The indicator \"") + name + QStringLiteral("\" could not be added to the chart.");
            return outcome;
        }
        control.IgnoreSeriesLengthErrors = true;
        control.Update();
    } catch (const std::exception& e) {
        outcome.error = QString::fromLocal8Bit(e.what());
        return outcome;
    }
    outcome.kind = AddOutcome::Kind::Added;
    return outcome;
}

CloseOutcome Close(ChartWindow* chart, const TradeManagerState& tradeManager, const DataRoot& root) {
    CloseOutcome outcome;
    if (chart == nullptr) return outcome;
    if (!StudyChangesRefused(*chart, tradeManager)) {
        // Caught here so that a failed save still reaches the refresh request and the end of
        // editing below.
        try {
            ChartFileRules::PersistChartTemplates(root, chart->StockChart, chart->StockChart.Symbol);
            outcome.templatesSaved = true;
        } catch (const std::exception& e) {
            outcome.error = QString::fromLocal8Bit(e.what());
        }
    }
    chart->requests.ReqChartRefresh = true;
    chart->editing.UserEditing = false;
    return outcome;
}

}  // namespace IndicatorPicker

}  // namespace zentor
