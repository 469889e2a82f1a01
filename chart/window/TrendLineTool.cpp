/*
 * Sends one mode number to a report, an analysis run or a drawing on the chart. The two modes that
 * need no stored legs are finished first; the others pass through checks on mode, scrip and data
 * points before anything is drawn. Both drawing helpers read the same leg lists, oldest leg first,
 * and rely on those checks for a valid mode and a list that is not empty.
 */
#include "chart/window/TrendLineTool.h"

#include "chart/window/ChartWindow.h"
#include "marketdata/MdlStockDataStatus.h"
#include "marketdata/QuoteStore.h"
#include "platform/Basic.h"

#include <cmath>
#include <vector>

namespace zentor {

namespace {

// Indexed by the mode itself, so slot 0 only fills the place of mode 0.
constexpr std::uint32_t kWaveLineColours[] = {0, 65535, 16776960, 16711935};  // yellow, cyan, magenta

// Modes 4 and 5 reuse the lists of modes 2 and 3. The caller dereferences the result unchecked, so
// each mode it lets through needs a case here.
const std::vector<TrendLeg>* legsOf(const DataPointsRecord& r, std::int16_t mode) {
    switch (mode) {
    case 1: return &r.Trends1;
    case 2:
    case 4: return &r.Trends5;
    case 3:
    case 5: return &r.Trends15;
    default: return nullptr;
    }
}

double size2(double a, double b) { return basic::roundHalfEven(std::fabs(a - b), 2); }

void drawWaveLines(ZentorChartX& chart, const std::vector<TrendLeg>& legs, std::int16_t mode) {
    // Starts at the second leg, so a list with one leg draws nothing and the names begin at "t1".
    for (std::size_t i = 1; i < legs.size(); ++i) {
        const TrendLeg& leg = legs[i];
        chart.LineColor = kWaveLineColours[mode];
        const QString number = QString::number(i);
        chart.AddLineObject(0, leg.LegStartPrice, leg.LegStartNo, leg.ExtPrice, leg.ExtNo, u't' + number);
        // A pullback price of 0 means the leg has none; without the test a line would run down to
        // price zero.
        if (leg.PullbackPrice != 0)
            chart.AddLineObject(0, leg.ExtPrice, leg.ExtNo, leg.PullbackPrice, leg.PullbackNo, u'c' + number);
    }
}

// Walks from the newest leg back and compares each with its direct predecessor, only when both
// have the same Dir. The two flags keep the first hit for each name. For example, a leg from 100
// to 112 after one from 95 to 105 has size 12 against 10 and earns "Trn".
void drawWaveCompare(ZentorChartX& chart, const std::vector<TrendLeg>& legs, const QString& picture) {
    bool trnPlaced = false;
    bool corPlaced = false;
    // The list must not be empty, because size() - 1 would wrap round; the caller has returned by
    // then. One leg gives u = 0 and no pass.
    for (std::size_t u = legs.size() - 1; u >= 1; --u) {
        const TrendLeg& leg = legs[u];
        const TrendLeg& before = legs[u - 1];
        if (leg.Dir != before.Dir) continue;
        const bool grew = size2(leg.LegStartPrice, leg.ExtPrice) >= size2(before.LegStartPrice, before.ExtPrice);
        if (grew && !trnPlaced) {
            chart.AddSymbolObject(0, leg.ExtPrice, leg.ExtNo, picture, QStringLiteral("Trn"),
                                  QString::number(leg.ExtNo));
            trnPlaced = true;
        }
        if (leg.PullbackPrice != 0 && !corPlaced &&
            size2(leg.PullbackPrice, leg.ExtPrice) >= size2(before.PullbackPrice, before.ExtPrice)) {
            chart.AddSymbolObject(0, leg.PullbackPrice, leg.PullbackNo, picture, QStringLiteral("Cor"),
                                  QString::number(leg.PullbackNo));
            corPlaced = true;
        }
    }
}

void runAnalysis(ChartWindow& w, const TrendLineToolHooks& hooks) {
    if (!hooks.askRecord || !hooks.runAnalysis) return;
    const std::optional<QString> typed = hooks.askRecord();
    if (!typed) return;
    const QString text = typed->trimmed();
    bool whole = false;
    const int record = text.toInt(&whole);
    // With 500 records "500" runs, while "0", "501" and "abc" are logged and refused. A cancelled
    // box has already returned without a log line.
    if (!whole || record < 1 || record > w.StockChart.RecordCount()) {
        w.logEvent(QStringLiteral("Analysis: \"%1\" is not a record of this chart (1 to %2); nothing was run.")
                       .arg(text)
                       .arg(w.StockChart.RecordCount()));
        return;
    }
    hooks.runAnalysis(record);
}

}  // namespace

void DrawTrendLines(ChartWindow& w, const TrendLineToolHooks& hooks, std::int32_t pScripID, std::int16_t IndxTyp) {
    const ChartWindowServices& services = w.services();
    if (IndxTyp == 0) {
        if (!MdlStockDataStatus::WriteDataStatusReport(services.root, services.quotes, pScripID,
                                                       w.StockChart.Symbol)) {
            w.logEvent(QStringLiteral("The data status report could not be written: ") +
                       MdlStockDataStatus::DataStatusReportPath(services.root, w.StockChart.Symbol));
        }
        return;
    }
    if (IndxTyp == 6) {
        runAnalysis(w, hooks);
        return;
    }
    if (IndxTyp < 1 || IndxTyp > 5) return;

    // Must come before the lookup below, which uses pScripID as an index into Symbols() when the
    // scrip has no data points.
    if (!services.quotes.IsSymbol(pScripID)) {
        w.logEvent(QStringLiteral("Wave lines: the chart's scrip %1 is not in the quote store.").arg(pScripID));
        return;
    }
    const QuoteStore& quotes = services.quotes;
    const DataPointsRecord* points = quotes.FindDataPoints(pScripID);
    // legsOf cannot return null here, since the mode is already known to be 1 to 5.
    if (points == nullptr || legsOf(*points, IndxTyp)->empty()) {
        const QString& name =
            points != nullptr ? points->ScripName : quotes.Symbols()[static_cast<std::size_t>(pScripID)].ScripName;
        w.logEvent(QStringLiteral("Wave lines: no data points have been computed for %1.").arg(name));
        return;
    }
    const std::vector<TrendLeg>& legs = *legsOf(*points, IndxTyp);
    if (IndxTyp <= 3) {
        drawWaveLines(w.StockChart, legs, IndxTyp);
    } else {
        drawWaveCompare(w.StockChart, legs,
                        services.root.imageDir() + (IndxTyp == 4 ? QStringLiteral("/Sell.bmp")
                                                                 : QStringLiteral("/Buy.bmp")));
    }
}

}  // namespace zentor
