/*
 * Counts a group of scrips into rising and falling totals on each tick and draws the result as
 * five chart lines. LoadGroup reads a group from the database, Counter::SetGroup takes its scrips
 * and NIFTY symbol, Counter::Tick turns live quotes into a Point, and AppendPoint puts that on the
 * chart. The series must exist first, so LoadADVChart and then LoadWeightageChart run before any
 * point is appended, with the same prefix. A NIFTY symbol of 0 means plain percentages, any other
 * value means weighted index points.
 */
#include "monitors/panes/Weightage.h"

#include "chart/control/ZentorChartX.h"
#include "marketdata/QuoteStore.h"
#include "platform/Basic.h"
#include "platform/db/Database.h"

#include <QSqlQuery>
#include <QVariant>
#include <cmath>

namespace zentor::Weightage {

namespace {

void yieldNow(const std::function<void()>& yield) {
    // Calling an empty std::function throws, so a caller without a yield may pass an empty one.
    if (yield) yield();
}

// A stored symbol number, rounded, as the tick uses it; 0 for anything that is no number.
std::int32_t symbolNumber(double id) {
    // The finite test catches NaN, which would slip through the size comparison. The limit lies
    // below the int32 maximum of 2147483647, because casting a double outside the range is
    // undefined.
    if (!std::isfinite(id) || std::abs(id) > 2.0e9) return 0;
    return static_cast<std::int32_t>(basic::roundHalfEven(id));
}

void displaySettings(ZentorChartX& chart) {
    chart.setBarInterval(1);
    chart.appearance.titles = true;
    chart.appearance.priceScaleDecimals = 0;
    chart.RightDrawingSpacePixels = 10;
    // The grid lines of both axes.
    chart.appearance.grid1 = true;
    chart.appearance.grid2 = true;
}

}  // namespace

std::optional<QStringList> GroupNames(db::Database& database) {
    QSqlQuery q = database.run(QStringLiteral("SELECT GroupName FROM Group_Master ORDER BY GroupName"));
    if (!q.isActive()) return std::nullopt;
    QStringList names;
    while (q.next()) names << q.value(0).toString();
    return names;
}

std::int32_t GetScripIdByName(db::Database& database, const QString& scripName) {
    const QVariant id =
        database.scalar(QStringLiteral("SELECT ID FROM Stock_Name WHERE ScripName = ?"), {scripName});
    if (!id.isValid() || id.isNull()) return 0;
    bool ok = false;
    const qlonglong n = id.toLongLong(&ok);
    // 0 stands for "no symbol" throughout, so negative, oversized and unreadable values are folded
    // into it. Tick skips such a scrip, though it still counts in the group's size.
    return ok && n > 0 && n <= INT32_MAX ? static_cast<std::int32_t>(n) : 0;
}

std::int32_t FindNiftySymbol(const QuoteStore& store, std::int32_t current, const std::function<void()>& yield) {
    const auto symbols = store.Symbols();
    // Symbol numbers start at 1 and serve directly as indexes, so slot 0 is passed over.
    for (std::int32_t n = 1; n <= store.SymbolCount(); ++n) {
        if (symbols[static_cast<std::size_t>(n)].ScripName == QLatin1String("NIFTY")) return n;
        yieldNow(yield);
    }
    return current;
}

LoadedGroup LoadGroup(db::Database& database, const QuoteStore& store, const QString& name,
                      std::int32_t niftySymbol, const std::function<void()>& yield) {
    LoadedGroup group;
    group.name = name;
    // The name is raised to upper case for this test alone. The queries and the caption use it as
    // it was given.
    const bool weighted = name.toUpper() == kWeightedGroup;
    QSqlQuery q;
    if (weighted) {
        // The inner join leaves out a scrip that has no Market_Capitalisation row, so the weighted
        // group can be smaller than its saved list.
        q = database.run(QStringLiteral("SELECT FILTER_STOCKS.ScripName, Market_Capitalisation.Weightage, "
                                        "Market_Capitalisation.Beta FROM FILTER_STOCKS INNER JOIN "
                                        "Market_Capitalisation ON FILTER_STOCKS.ScripName = "
                                        "Market_Capitalisation.ScripName WHERE FILTER_STOCKS.FilterType = ? "
                                        "ORDER BY FILTER_STOCKS.ScripName"),
                         {name});
        group.niftySymbol = FindNiftySymbol(store, niftySymbol, yield);
    } else {
        q = database.run(
            QStringLiteral("SELECT ScripName FROM FILTER_STOCKS WHERE FilterType = ? ORDER BY ScripName"), {name});
        // A plain group must carry 0: it keeps the loop below from reading columns 1 and 2, which
        // this query does not select, and makes Tick use unweighted changes.
        group.niftySymbol = 0;
    }
    if (q.isActive()) {
        while (q.next()) {
            WeightageScrip s;
            s.ScripName = q.value(0).toString();
            s.ScripId = GetScripIdByName(database, s.ScripName);
            // False for the weighted group too when no NIFTY symbol is known. The scrips are then
            // listed with zero weights and counted by their plain percentages.
            if (group.niftySymbol != 0) {
                s.Weightage = q.value(1).toDouble();
                s.Beta = q.value(2).toDouble();
                const std::int32_t id = symbolNumber(s.ScripId);
                if (store.IsSymbol(id)) {
                    s.LastPrice = store.Symbols()[static_cast<std::size_t>(id)].LastPrice;
                    s.Volume = store.Quotes()[static_cast<std::size_t>(id)].Volume;
                }
            }
            group.scrips.push_back(std::move(s));
        }
    }
    if (group.scrips.empty()) {
        group.caption = QStringLiteral("Weightage Chart(0)");
    } else {
        group.caption = QStringLiteral("Weightage Chart(") + name + QStringLiteral(") - ") +
                        QString::number(group.scrips.size());
    }
    return group;
}

void Counter::SetGroup(std::vector<WeightageScrip> scrips, std::int32_t niftySymbol) {
    // A new list is built and the pointer swapped, so a Tick that is waiting in a yield keeps the
    // old list alive through its own shared pointer.
    group_ = std::make_shared<const std::vector<WeightageScrip>>(std::move(scrips));
    niftySymbol_ = niftySymbol;
}

std::optional<Point> Counter::Tick(const QuoteStore& store, const QDateTime& now, dt::OleDate serverClock,
                                   const std::function<void()>& yield) {
    // The group as it is now: a load during a yield below changes the counter's group, not this.
    const std::shared_ptr<const std::vector<WeightageScrip>> group = group_;
    const std::int32_t nifty = niftySymbol_;
    // An early tick still walks the group and yields for each scrip, but counts nothing and
    // returns no point.
    const bool early = nextPoint_.isValid() && now < nextPoint_;
    Point p;
    if (group) {
        for (const WeightageScrip& s : *group) {
            yieldNow(yield);
            const std::int32_t id = symbolNumber(s.ScripId);
            yieldNow(yield);
            if (early || id < 1) continue;
            // The store may have been reloaded smaller since the group was loaded.
            if (!store.IsSymbol(id)) continue;
            // The reference is taken after both yields and used up before the next one, so a store
            // reloaded during a yield cannot leave it dangling.
            const QuoteRecord& quote = store.Quotes()[static_cast<std::size_t>(id)];
            double c = quote.ChangePct;
            if (nifty != 0) {
                if (!store.IsSymbol(nifty)) continue;
                // The scrip's contribution in index points: a weight of 8, a rise of 2 per cent
                // and NIFTY at 20000 give 0.08 * 2 / 100 * 20000 = 32.
                c = s.Weightage / 100 * quote.ChangePct / 100 * store.Symbols()[static_cast<std::size_t>(nifty)].LastPrice;
            }
            // The sign of the rupee change picks the side, and a scrip with no change joins
            // neither. The sums keep their signs, so falling scrips normally make neg negative.
            if (quote.ChangeRs > 0) {
                p.adv += 1;
                p.pos += c;
            } else if (quote.ChangeRs < 0) {
                p.dec += 1;
                p.neg += c;
            }
        }
    }
    // This is the net of both sums and not a mean: pos 32 and neg -12.5 give 19.5. Rounding to two
    // decimals keeps tiny changes from counting as a move.
    p.avg = basic::roundHalfEven(p.pos + p.neg, 2);
    // The last value starts at 0, so a first net of 0 adds no point. As SetGroup keeps it, a new
    // group with the same net adds none either, while an empty group after a non-zero net adds one
    // point of zeros.
    if (early || p.avg == lastAvg_) return std::nullopt;
    // Without a server date the point could not be placed in time: nothing is appended, and the
    // next tick tries again.
    if (serverClock == dt::kZeroDate || !dt::isValid(serverClock)) return std::nullopt;
    p.date = serverClock;
    // The next point comes a whole second later at the earliest.
    const qint64 ms = now.time().msec();
    // Takes the moment one second on, rounded to a whole second with halves to even: 10:00:07.300
    // gives 10:00:08, 07.700 gives 09, 07.500 gives 08 and 08.500 gives 10.
    QDateTime next = now.addMSecs(-ms).addSecs(1);
    if (ms > 500 || (ms == 500 && now.time().second() % 2 == 0)) next = next.addSecs(1);
    // Both members change only when a point is returned. A tick refused above leaves them alone,
    // so the same move can still be drawn later.
    nextPoint_ = next;
    lastAvg_ = p.avg;
    return p;
}

void LoadADVChart(ZentorChartX& chart, const QString& prefix, dt::OleDate seedDate) {
    // This build clears the chart and LoadWeightageChart does not, so it has to run first when
    // both share a chart.
    chart.ClearAll();
    chart.Symbol = prefix;
    const int panel = chart.AddChartPanel();
    chart.AddSeries(prefix + QStringLiteral(".ADV"), ChartSeriesType::Line, panel);
    chart.AddSeries(prefix + QStringLiteral(".DEC"), ChartSeriesType::Line, panel);
    chart.setSeriesColor(prefix + QStringLiteral(".ADV"), kGreen);
    chart.setSeriesColor(prefix + QStringLiteral(".DEC"), kRed);
    displaySettings(chart);
    chart.AppendValue(prefix + QStringLiteral(".ADV"), seedDate, 0);
    chart.AppendValue(prefix + QStringLiteral(".DEC"), seedDate, 0);
    chart.Update();
}

void LoadWeightageChart(ZentorChartX& chart, const QString& prefix, int panelTopPixels, dt::OleDate seedDate) {
    chart.Symbol = prefix;
    const int panel = chart.AddChartPanel();
    const QString names[] = {prefix + QStringLiteral(".PosWeight"), prefix + QStringLiteral(".AVG"),
                             prefix + QStringLiteral(".NegWeight")};
    const std::uint32_t colours[] = {kGreen, kYellow, kRed};
    // Names and colours are paired by index, so the two arrays must keep the same order.
    for (int i = 0; i < 3; ++i) {
        chart.AddSeries(names[i], ChartSeriesType::Line, panel);
        chart.setSeriesColor(names[i], colours[i]);
    }
    chart.setPanelTop(panel, panelTopPixels);
    displaySettings(chart);
    for (const QString& name : names) chart.AppendValue(name, seedDate, 0);
    chart.Update();
}

// The suffixes must match the names given to AddSeries in the two builds. The five values share
// one date, which keeps the lines aligned in time.
void AppendPoint(ZentorChartX& chart, const QString& prefix, const Point& point) {
    chart.AppendValue(prefix + QStringLiteral(".ADV"), point.date, point.adv);
    chart.AppendValue(prefix + QStringLiteral(".DEC"), point.date, point.dec);
    chart.AppendValue(prefix + QStringLiteral(".PosWeight"), point.date, point.pos);
    chart.AppendValue(prefix + QStringLiteral(".AVG"), point.date, point.avg);
    chart.AppendValue(prefix + QStringLiteral(".NegWeight"), point.date, point.neg);
    chart.Update();
}

}  // namespace zentor::Weightage
