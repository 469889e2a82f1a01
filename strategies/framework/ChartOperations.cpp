/*
 * Puts a check in front of the chart component's calls, so that a strategy gets a BasicError it
 * can trap where the component would quietly do nothing. Calls that name an existing series,
 * object or study first pass through one of the require functions, which throw before the chart is
 * touched. Calls that add a series or study, or replace a value, also turn a false result of the
 * component into an error. All these failures carry the number 5 and differ only in their text.
 * The class keeps no chart data of its own; all state lives in the component behind `chart_`.
 */
#include "strategies/framework/ChartOperations.h"

#include "chart/window/PriceGrid.h"
#include "platform/BasicError.h"

namespace zentor {

namespace {

// The number of the failures of the chart operations: an argument the chart cannot take.
constexpr int kInvalidCall = 5;

// Puts the name in quotes after the text, so `what` has to read on into it, as in: The chart has
// no panel 7 for "ABC". Since it never returns, callers need no else branch or return after it.
[[noreturn]] void fail(const QString& what, const QString& name) {
    throw BasicError(kInvalidCall, what + QStringLiteral(" \"") + name + QLatin1Char('"'));
}

}  // namespace

// A missing series does not throw here: the negative value read for it goes through the same
// rounding as a price, so callers test the sign.
double ChartOperations::ReadPrice(const QString& series, int record) const {
    return PriceOf(chart_.GetValue(series, record));
}

// The handle kept in the SeriesRef is used while the chart still accepts it and is otherwise
// looked up again by name. An empty handle here therefore means that the fresh lookup failed too.
void ChartOperations::AppendValue(const SeriesRef& series, double date, double value) {
    const ZentorChartX::SeriesHandle handle = handleOf(series);
    if (!handle) fail(QStringLiteral("The chart has no series"), series.name());
    chart_.AppendValue(handle, date, value);
}

void ChartOperations::requireSeries(const QString& series) const {
    if (!chart_.HasSeries(series)) fail(QStringLiteral("The chart has no series"), series);
}

void ChartOperations::requireObject(int type, const QString& name) const {
    if (chart_.object(type, name) != nullptr) return;
    // A value series may be known only by its name and not as an object; without this second look
    // a call such as ObjectSelectable would throw for it.
    if (type == ChartObjectKind::LineSeries && chart_.HasSeries(name)) return;
    fail(QStringLiteral("The chart has no object of type ") + QString::number(type), name);
}

void ChartOperations::requireStudy(const QString& key, int number) const {
    if (chart_.study(key) == nullptr) fail(QStringLiteral("The chart has no study"), key);
    // The text is built around the key: number 0 gives: A study parameter is numbered from 1, not
    // 0, of "KEY".
    if (number < 1) fail(QStringLiteral("A study parameter is numbered from 1, not ") + QString::number(number) +
                             QStringLiteral(", of"),
                         key);
}

void ChartOperations::AddIndicatorSeries(int type, const QString& key, int panel, bool userParameters) {
    if (key.isEmpty()) fail(QStringLiteral("A study needs a key, not"), key);
    // A study's key shares its names with the series, so a plain series of that name blocks it
    // too. With empty and taken keys ruled out first, a refusal by the component can be reported
    // as a missing panel.
    if (chart_.HasSeries(key)) fail(QStringLiteral("The chart already has a series"), key);
    if (!chart_.AddIndicatorSeries(type, key, panel, userParameters)) {
        fail(QStringLiteral("The chart has no panel ") + QString::number(panel) + QStringLiteral(" for"), key);
    }
}

void ChartOperations::IndicatorParamText(const QString& key, int number, const QString& text) {
    requireStudy(key, number);
    chart_.IndicatorParamText(key, number, text);
}

void ChartOperations::IndicatorParamValue(const QString& key, int number, double value) {
    requireStudy(key, number);
    chart_.IndicatorParamValue(key, number, value);
}

void ChartOperations::AddSeries(const QString& series, int type, int panel) {
    if (series.isEmpty()) fail(QStringLiteral("A series needs a name, not"), series);
    if (chart_.HasSeries(series)) fail(QStringLiteral("The chart already has a series"), series);
    if (!chart_.AddSeries(series, type, panel)) {
        fail(QStringLiteral("The chart has no panel ") + QString::number(panel) + QStringLiteral(" for"),
             series);
    }
}

// Looks the name up on each call; a loop over many records is better served by the SeriesRef
// overload.
void ChartOperations::AppendValue(const QString& series, double date, double value) {
    requireSeries(series);
    chart_.AppendValue(series, date, value);
}

void ChartOperations::ReplaceValue(const QString& series, double date, double value) {
    requireSeries(series);
    // A false result is reported as a date without a record, since the series itself was found
    // just above.
    if (!chart_.EditValue(series, date, value)) {
        fail(QStringLiteral("No record carries the date ") + FromJulianDate(date) + QStringLiteral(" in"),
             series);
    }
}

void ChartOperations::SetSeriesColor(const QString& series, std::uint32_t colour) {
    requireSeries(series);
    chart_.setSeriesColor(series, colour);
}

void ChartOperations::SeriesUpDownColors(const QString& series, std::uint32_t up, std::uint32_t down) {
    requireSeries(series);
    chart_.SeriesUpDownColors(series, up, down);
}

void ChartOperations::SetSeriesWeight(const QString& series, int width) {
    requireSeries(series);
    chart_.setSeriesWeight(series, width);
}

void ChartOperations::SetDisplaySwitches(const QString& series, bool on) {
    requireSeries(series);
    chart_.setSeriesVisible(series, on);
    // SetSeriesVisible leaves this second switch as it is, so hiding a series there and showing it
    // again does not disturb it.
    chart_.setSeriesFlag(series, on);
}

void ChartOperations::SetSeriesVisible(const QString& series, bool visible) {
    requireSeries(series);
    chart_.setSeriesVisible(series, visible);
}

int ChartOperations::PanelTop(int panel) const {
    // Panels count from 0: with three panels 0 to 2 pass, while -1 and 3 throw.
    if (panel < 0 || panel >= chart_.PanelCount()) {
        fail(QStringLiteral("The chart has no panel"), QString::number(panel));
    }
    return chart_.PanelTop(panel);
}

// PanelTop is called for its range check alone; it throws before the new position is set.
void ChartOperations::SetPanelTop(int panel, int pixels) {
    (void)PanelTop(panel);
    chart_.setPanelTop(panel, pixels);
}

void ChartOperations::ObjectSelectable(int type, const QString& name, bool selectable) {
    requireObject(type, name);
    chart_.ObjectSelectable(type, name, selectable);
}

void ChartOperations::AddSymbolObject(int panel, double price, int record, const QString& pictureFile,
                                      const QString& name, const QString& text) {
    chart_.AddSymbolObject(panel, price, record, pictureFile, name, text);
}

// Each point is given as price, then record; SetObjectPosition takes the record first.
void ChartOperations::DrawLineObject(int panel, double leftPrice, int leftRecord, double rightPrice,
                                     int rightRecord, const QString& name) {
    chart_.AddLineObject(panel, leftPrice, leftRecord, rightPrice, rightRecord, name);
}

void ChartOperations::ObjectLineStyle(int type, const QString& name, int style) {
    requireObject(type, name);
    chart_.ObjectLineStyle(type, name, style);
}

void ChartOperations::SetObjectPosition(int type, const QString& name, int record1, double value1,
                                        int record2, double value2) {
    requireObject(type, name);
    chart_.SetObjectPosition(type, name, record1, value1, record2, value2);
}

// Sets attribute A of the object, while SetLineOption sets attribute B. Both take the name before
// the type, the reverse of the other object calls.
void ChartOperations::SetLineFlag(const QString& name, int type, int value) {
    requireObject(type, name);
    chart_.ObjectAttributeA(type, name, value);
}

void ChartOperations::SetLineOption(const QString& name, int type, int value) {
    requireObject(type, name);
    chart_.ObjectAttributeB(type, name, value);
}

}  // namespace zentor
