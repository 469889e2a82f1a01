// A trader's day across a restart: two charts open and trading, the program quit and started again
// on the same data root. The login reopens the charts of the last shutdown, each once and with the
// interval and strategy it had, each usable as on the first start: bars up to the clock, the volume
// panel with room of its own, a price scale holding the price, and the strategy's markers; the
// demo's hand opens no second NIFTY chart, and no backfill fails.

#include "chart/forms/ChartDesk.h"
#include "chart/forms/FrmChart.h"
#include "chart/forms/MdlChart.h"
#include "chart/window/ChartInterval.h"
#include "chart/window/ChartWindow.h"
#include "strategies/windows/FrmCustomStrategy.h"
#include "tools/demo/DemoHand.h"
#include "marketdata/QuoteStore.h"
#include "shell/FrmMessageEvents.h"
#include "shell/MainMenu.h"
#include "shell/ShellWindows.h"
#include "tests/e2e/RoadFixture.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <functional>
#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QPushButton>
#include <QTimer>
#include <QFile>
#include <QSet>

namespace zentor::e2e {
namespace {

std::int32_t symbolOf(Program& program, const QString& exchange, const QString& tradingSymbol) {
    QuoteStore& quotes = program.quotes();
    for (std::int32_t i = 1; i <= quotes.SymbolCount(); ++i) {
        const SymbolRecord& s = *quotes.SymbolAt(i);
        if (s.Exchange == exchange && s.TradingSymbol == tradingSymbol) return i;
    }
    return 0;
}

ChartWindow* loadedChart(Road& road, std::int32_t scripId) {
    for (FrmChart* form : road.main->chartDesk().Forms()) {
        ChartWindow& w = form->chartWindow();
        if (w.scrip.ScripID == scripId && w.StockChart.RecordCount() > 1) return &w;
    }
    return nullptr;
}

// A picture of one chart window beside the test binary (not kept in the repository).
void chartShot(Road& road, std::int32_t scripId, const QString& name) {
    for (FrmChart* form : road.main->chartDesk().Forms()) {
        if (form->chartWindow().scrip.ScripID != scripId) continue;
        for (QWidget* w = form; w != nullptr; w = w->parentWidget())
            if (auto* dock = qobject_cast<QDockWidget*>(w)) dock->raise();  // its tab to the front
        road.run(300);
        form->grab().save(name + QStringLiteral(".png"));
    }
}

int openCharts(Road& road) {
    int n = 0;
    for (FrmChart* form : road.main->chartDesk().Forms()) n += form->chartWindow().scrip.ScripID > 0 ? 1 : 0;
    return n;
}

// The error log's lines: a login on the demo's data root writes none.
QStringList errorLines(Road& road) {
    QFile file(road.root.path(QStringLiteral("\\Logs\\Error.txt")));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

// The event log's lines whose text `keep` accepts, each with its time.
QStringList logLines(Road& road, const std::function<bool(const QString&)>& keep) {
    QStringList lines;
    auto* log = road.main->findChild<FrmMessageEvents*>();
    if (log == nullptr) return lines;
    const QAbstractItemModel& book = log->book();
    for (int row = 1; row < book.rowCount(); ++row) {
        const QString text = book.index(row, 1).data().toString();
        if (keep(text)) lines << book.index(row, 0).data().toString() + u' ' + text;
    }
    return lines;
}

// The signal alerts ("NIFTY26DECFUT (Dynamic): BUY @ ...", "...: SELL @ ...").
QStringList alertLines(Road& road) {
    return logLines(road, [](const QString& text) {
        return text.contains(QLatin1String(": BUY @ ")) || text.contains(QLatin1String(": SELL @ "));
    });
}

// The lines that hold a text.
QStringList eventLines(Road& road, const QString& text) {
    return logLines(road, [&](const QString& line) { return line.contains(text); });
}

int chartsOf(Road& road, std::int32_t scripId) {
    int n = 0;
    for (FrmChart* form : road.main->chartDesk().Forms()) n += form->chartWindow().scrip.ScripID == scripId ? 1 : 0;
    return n;
}

// One line per signal, quoting the price it was given at.
void expectAlertsOncePerSignalWithTheirPrice(Road& road) {
    const QStringList lines = alertLines(road);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(QSet<QString>(lines.begin(), lines.end()).size(), lines.size()) << lines.join(u'\n').toStdString();
    for (const QString& line : lines) EXPECT_FALSE(line.contains(QLatin1String("@ 0 "))) << line.toStdString();
}

// What a trader sees of a chart: its newest bar close to the clock, a volume panel with height
// of its own below the prices, and the price scale holding the newest close.
void expectUsable(Road& road, ChartWindow& w, const char* what) {
    SCOPED_TRACE(what);
    ZentorChartX& c = w.StockChart;
    const int last = c.RecordCount();  // records count from 1
    const double close = c.GetValue(w.PriceSeriesName(".close"), last);
    ASSERT_GT(close, 0);

    const QDateTime newest = QDateTime::fromString(ZentorChartX::FromJulianDate(c.GetJDate(w.PriceSeriesName(".close"), last)),
                                                   QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    // The newest bar starts within its interval's span (and two minutes more) of the clock.
    const qint64 lag = newest.secsTo(road.clock->now());
    EXPECT_LT(lag, 60LL * std::max(1, c.BarInterval()) + 2 * 60) << "newest bar " << newest.toString().toStdString();

    ASSERT_GE(c.PanelCount(), 2);
    const int volumePanel = c.GetPanelBySeriesName(w.PriceSeriesName(".volume"));
    ASSERT_GT(volumePanel, 0);
    const int volumeTop = c.PanelTop(volumePanel);
    const int volumeBottom = volumePanel + 1 < c.PanelCount() ? c.PanelTop(volumePanel + 1) : c.PlotBottom();
    EXPECT_GT(volumeBottom - volumeTop, 30) << "volume panel " << volumeTop << ".." << volumeBottom;

    const auto [low, high] = c.panelValueRange(0);
    EXPECT_LE(low, close);
    EXPECT_GE(high, close);
}

TEST(Restart, ChartsOfTheLastShutdownReopenUsableAtLogin) {
    RoadOptions o;
    o.marketClose = QTime(15, 30);
    Road road(o);
    ASSERT_NO_FATAL_FAILURE(road.start());
    ASSERT_NO_FATAL_FAILURE(road.openNiftyChartAndStartRobot());
    const std::int32_t nifty = road.niftyId;
    const std::int32_t reliance = symbolOf(*road.program, QStringLiteral("NSE"), QStringLiteral("RELIANCE-EQ"));
    ASSERT_GT(reliance, 0);
    road.main->windows().OpenChart(reliance);
    ASSERT_TRUE(road.runUntil([&] { return loadedChart(road, reliance) != nullptr; }, 30000));
    // The trader makes it a 15-minute Super Trend + chart: the strategy from the chart's menu, the
    // interval from the period toolbar's request.
    for (FrmChart* form : road.main->chartDesk().Forms()) {
        if (form->chartWindow().scrip.ScripID != reliance) continue;
        road.main->chartDesk().MakeActive(form);
        // The strategy's parameters page opens with it; the trader applies it as it stands.
        QTimer::singleShot(0, [] {
            if (auto* page = qobject_cast<FrmCustomStrategy*>(QApplication::activeModalWidget()))
                page->findChild<QPushButton*>(QStringLiteral("CmdApplySuperTrend"))->click();
        });
        form->menu().action(QStringLiteral("mnuSupertrendStrategy"))->trigger();
        MdlChart::RequestChartInterval(&form->chartWindow(), 15, QStringLiteral("15 Minutes"));
    }
    const auto fifteenMinuteSuperTrend = [&] {
        ChartWindow* w = loadedChart(road, reliance);
        return w && w->requests.ChartPrvInterval == 15 && w->signal.ChartStrategyID == 12 &&
               w->StockChart.BarInterval() == 15 && !w->requests.ReqChartReLoading;
    };
    ASSERT_TRUE(road.runUntil(fifteenMinuteSuperTrend, 30000)) << road.logTail();

    // Trading long enough for signals on the one-minute chart.
    ASSERT_TRUE(road.runUntil(
        [&] {
            ChartWindow* w = loadedChart(road, nifty);
            return w && w->StockChart.GetObjectCount(ChartObjectKind::PictureMarker) > 0;
        },
        90000))
        << road.logTail();
    ASSERT_NO_FATAL_FAILURE(expectUsable(road, *loadedChart(road, nifty), "first start, NIFTY"));
    ASSERT_NO_FATAL_FAILURE(expectUsable(road, *loadedChart(road, reliance), "first start, RELIANCE"));
    road.screenshot(QStringLiteral("restart_1_first_start"));
    chartShot(road, nifty, QStringLiteral("restart_1_nifty"));
    EXPECT_EQ(errorLines(road), QStringList());
    ASSERT_TRUE(road.runUntil([&] { return !alertLines(road).isEmpty(); }, 60000));
    expectAlertsOncePerSignalWithTheirPrice(road);

    ASSERT_NO_FATAL_FAILURE(road.restart());

    // The login alone reopens both charts; the demo's hand, as at every start, opens no NIFTY chart
    // beside the one that came back.
    DemoHand hand(*road.program, *road.main);
    ASSERT_TRUE(road.runUntil(
        [&] {
            hand.step();
            return loadedChart(road, nifty) != nullptr && loadedChart(road, reliance) != nullptr && hand.done();
        },
        60000))
        << road.logTail();
    road.run(2000);
    EXPECT_EQ(openCharts(road), 2);
    EXPECT_EQ(chartsOf(road, nifty), 1);
    EXPECT_TRUE(fifteenMinuteSuperTrend());
    EXPECT_EQ(loadedChart(road, nifty)->requests.ChartPrvInterval, 1);
    // Each chart's caption, its tab and its Window-menu entry name the interval it holds, not the
    // period toolbar's (this data root's one minute).
    QStringList entries;
    for (QAction* a : road.main->menu().members(QStringLiteral("mnuChartList"))) entries << a->text();
    for (const auto& [scrip, interval] : {std::pair{nifty, 1}, std::pair{reliance, 15}}) {
        const ChartWindow& w = *loadedChart(road, scrip);
        EXPECT_TRUE(w.Caption.contains(QStringLiteral(" : %1 Minute | ").arg(interval))) << w.Caption.toStdString();
        EXPECT_TRUE(entries.contains(w.Caption)) << entries.join(u';').toStdString();
        for (FrmChart* form : road.main->chartDesk().Forms()) {
            if (&form->chartWindow() == &w) {
                EXPECT_EQ(form->windowTitle(), w.Caption);
            }
        }
    }
    EXPECT_EQ(eventLines(road, QStringLiteral("Automatic backfill download failed")), QStringList());
    road.run(3000);
    ASSERT_NO_FATAL_FAILURE(expectUsable(road, *loadedChart(road, nifty), "restart, NIFTY"));
    ASSERT_NO_FATAL_FAILURE(expectUsable(road, *loadedChart(road, reliance), "restart, RELIANCE"));
    // The strategy runs again over the restored bars and marks its signals.
    ASSERT_TRUE(road.runUntil(
        [&] { return loadedChart(road, nifty)->StockChart.GetObjectCount(ChartObjectKind::PictureMarker) > 0; },
        60000));
    road.screenshot(QStringLiteral("restart_2_second_start"));
    chartShot(road, nifty, QStringLiteral("restart_2_nifty"));
    EXPECT_EQ(errorLines(road), QStringList());
}

}  // namespace
}  // namespace zentor::e2e
