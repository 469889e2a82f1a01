// A chart window over the simulator's history: one week of NIFTY50 minutes fetched from the local
// simulator, grouped into 5-minute bars and built into the window's chart, then painted offscreen
// into a picture beside the test program.

#include "chart/forms/ChartCycle.h"
#include "chart/forms/MdlChart.h"
#include "chart/window/ChartTimer.h"
#include "chart/view/ChartView.h"
#include "marketdata/TickHistory.h"
#include "platform/IniFile.h"
#include "tests/chart/forms/ChartFormsFixture.h"
#include "tests/marketdata/SimFetch.h"
#include "tests/support/MarketSim.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QPixmap>
#include <atomic>
#include <cmath>
#include <thread>

namespace zentor::test {
namespace {

TEST(ChartWindowSim, HistoryOfTheSimulatorBuildsTheChart) {
    MarketSim sim;
    // A Wednesday, 10:00:30: the week's history runs from the Thursday before.
    ASSERT_TRUE(sim.start({"--clock", "2024-03-27 10:00:30", "--seed", "11"}))
        << sim.errorText().toStdString();
    ChartDeskWorld w;
    const std::int32_t n = w.world.addSymbol(
        {QStringLiteral("NIFTY50"), QStringLiteral("NSE"), QStringLiteral("INDEX"), 50, 1, 0, 1});
    ASSERT_TRUE(w.world.serverClock.SetServerClock(QStringLiteral("27/03/2024 10:00:30")));
    SimFetch fetch;
    const QString answer = fetch.GetDownloadURL(
        MdlStockQuote::BuildTickDataUrl(sim.httpBase(), QStringLiteral("NIFTY50"), QStringLiteral("NSE"), 7),
        {});
    ASSERT_TRUE(
        MdlStockQuote::UpdateTickToinMemery(w.world.quotes, w.world.errorLogs, w.world.clock, n, answer));
    const std::vector<TickBar>& minutes = w.world.quotes.BarsAt(n)->Bars;
    ASSERT_EQ(minutes.size(), 1u + 4 * 375 + 46);

    // Normal candles, so that the bars show the minutes' own prices.
    IniFile(w.world.temp.path(QStringLiteral("settings/Charts.ini")))
        .write(QStringLiteral("CHART PROPERTIES"), QStringLiteral("ChartType"), QStringLiteral("1"));

    MdlChart::OpenChartWindow(*w.desk, ChartDesk::FormName(), n, false);
    FrmChart* form = w.form(1);
    ASSERT_NE(form, nullptr);
    ChartWindow& chart = form->chartWindow();
    EXPECT_EQ(chart.StockChart.Tag, QString::number(n));

    w.world.quotes.SymbolAt(n)->LastPrice = minutes.back().Close;
    // What the chart cycle does on its first tick: the bars of the period, then the build.
    ASSERT_TRUE(chart.LoadData(n));
    chart.LoadChart(QStringLiteral("NIFTY50"));
    chart.Tag = QString::number(n);

    // Four days of 75 five-minute bars and the ten bars from 09:15 to 10:00 of the last day.
    const ZentorChartX& model = chart.StockChart;
    ASSERT_EQ(model.RecordCount(), 4 * 75 + 10);
    EXPECT_EQ(chart.ChartBars().size(), 1u + 4 * 75 + 10);
    EXPECT_EQ(chart.scrip.COMP, QStringLiteral("NIFTY50"));
    EXPECT_EQ(model.Symbol, QStringLiteral("NIFTY50"));
    for (const char* suffix : {".open", ".high", ".low", ".close", ".volume"})
        EXPECT_TRUE(model.HasSeries(QStringLiteral("NIFTY50") + QLatin1String(suffix))) << suffix;
    EXPECT_GE(model.PanelCount(), 2);  // prices, and the volume panel that is wanted by default

    // The first bar holds the minutes 09:15-09:19 of 21 March; the last one the 10:00 minute.
    const auto value = [&](const char* suffix, int record) {
        return model.GetValue(QStringLiteral("NIFTY50") + QLatin1String(suffix), record);
    };
    double high = 0;
    double low = 1e18;
    double volume = 0;
    for (int i = 1; i <= 5; ++i) {
        high = std::max(high, minutes[static_cast<std::size_t>(i)].High);
        low = std::min(low, minutes[static_cast<std::size_t>(i)].Low);
        volume += minutes[static_cast<std::size_t>(i)].Volume;
    }
    EXPECT_NEAR(value(".open", 1), minutes[1].Open, 1e-6);
    EXPECT_NEAR(value(".high", 1), high, 1e-6);
    EXPECT_NEAR(value(".low", 1), low, 1e-6);
    EXPECT_NEAR(value(".close", 1), minutes[5].Close, 1e-6);
    EXPECT_DOUBLE_EQ(value(".volume", 1), volume);
    EXPECT_NEAR(value(".close", model.RecordCount()), minutes.back().Close, 1e-6);
    EXPECT_EQ(ZentorChartX::FromJulianDate(model.GetJDate(QStringLiteral("NIFTY50.close"), 1)),
              QStringLiteral("21/03/2024 09:15:00"));
    EXPECT_EQ(
        ZentorChartX::FromJulianDate(model.GetJDate(QStringLiteral("NIFTY50.close"), model.RecordCount())),
        QStringLiteral("27/03/2024 10:00:00"));

    // The objects of the build with the default chart settings: the price grid around the newest
    // day's base with its labels, and the day lines of the four finished days (two hourly lines
    // and the trade zone each), all within the records.
    QStringList objects;
    int tradeZones = 0;
    int hourlyLines = 0;
    for (const ChartObject* o : model.objects()) {
        objects << QStringLiteral("%1:%2").arg(o->kind).arg(o->name);
        if (o->kind != ChartObjectKind::Line) continue;
        tradeZones += o->name.startsWith(QLatin1String("TRADEZONE"));
        hourlyLines += o->name.startsWith(QLatin1String("HOURLYLINE"));
        if (!o->name.startsWith(QLatin1String("PRCGRID"))) {
            EXPECT_GE(o->record1, 1) << o->name.toStdString();
            EXPECT_LE(o->record1, model.RecordCount()) << o->name.toStdString();
        }
    }
    const std::string listed = objects.join(u' ').toStdString();
    EXPECT_NE(model.object(ChartObjectKind::Line, QStringLiteral("PRCGRID+0")), nullptr) << listed;
    EXPECT_NE(model.object(ChartObjectKind::StaticText, QStringLiteral("PRCGRIDTEXT1")), nullptr) << listed;
    EXPECT_EQ(tradeZones, 4) << listed;
    EXPECT_EQ(hourlyLines, 8) << listed;
    // The price box shows the last price.
    EXPECT_EQ(chart.priceBox.text1, QStringLiteral("21853.50")) << chart.priceBox.text1.toStdString();

    // The picture of the window, beside the test program.
    form->resize(1100, 620);
    form->Form_Resize();
    form->show();
    QCoreApplication::processEvents();
    const QPixmap picture = form->grab();
    ASSERT_FALSE(picture.isNull());
    const QString file =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("chart_window_NIFTY50.png"));
    EXPECT_TRUE(picture.save(file, "PNG")) << file.toStdString();
    // The chart is drawn: the plot is not one flat colour.
    const QImage image = picture.toImage();
    const QRgb corner = image.pixel(image.width() / 2, 20);
    bool varied = false;
    for (int y = 20; y < image.height() - 40 && !varied; y += 3)
        for (int x = 20; x < image.width() - 80 && !varied; x += 3) varied = image.pixel(x, y) != corner;
    EXPECT_TRUE(varied);
    EXPECT_TRUE(sim.stop());
}

// A daily chart of "Maximum Years" on the simulator: the chart cycle asks for ten years of daily
// history at the daily interval and builds one bar per trading day; the scrip's minute candles are
// left as they were.
TEST(ChartWindowSim, ADailyChartOfMaximumYearsGetsDailyHistory) {
    MarketSim sim;
    ASSERT_TRUE(sim.start({"--clock", "2026-01-07 12:00:00", "--seed", "4"})) << sim.errorText().toStdString();
    ChartDeskWorld w;
    w.period = {1440, 5000, QStringLiteral("MxYear")};
    const std::int32_t n = w.world.addSymbol(
        {QStringLiteral("NIFTY50"), QStringLiteral("NSE"), QStringLiteral("INDEX"), 50, 1, 0, 1});
    w.world.quotes.SymbolAt(n)->MySymbol = QStringLiteral("NIFTY50");
    ASSERT_TRUE(w.world.serverClock.SetServerClock(QStringLiteral("07/01/2026 12:00:00")));
    IniFile(w.world.temp.path(QStringLiteral("settings/Charts.ini")))
        .write(QStringLiteral("CHART PROPERTIES"), QStringLiteral("ChartType"), QStringLiteral("1"));

    SimFetch fetch;
    QStringList queued;
    ChartLiveServices services;
    services.robotSettings = &w.world.robot;
    services.serverBaseUrl = [&] { return sim.httpBase(); };
    services.reqToDownload = [&](const QString& url, const QString&) {
        queued << url;
        return true;
    };
    services.getFromDownload = [&](const QString& url, const QString&) { return fetch.GetDownloadURL(url, {}); };
    ChartCycle cycle(*w.desk, services);
    MdlChart::OpenChartWindow(*w.desk, ChartDesk::FormName(), n, false);
    FrmChart* form = w.form(1);
    ASSERT_NE(form, nullptr);
    ChartWindow& chart = form->chartWindow();
    ChartLiveWindow* live = cycle.liveOf(form);
    ASSERT_NE(live, nullptr);
    {
        // The cycle's short waits run on the manual clock: it moves on meanwhile.
        std::atomic<bool> running{true};
        std::thread ticker([&] {
            while (running) {
                w.world.clock.advance(std::chrono::milliseconds(1));
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        });
        for (int i = 0; i < 5 && chart.Tag != QString::number(n); ++i) live->timTimer_Timer();
        running = false;
        ticker.join();
    }
    ASSERT_EQ(chart.Tag, QString::number(n));

    ASSERT_EQ(queued.size(), 1);
    EXPECT_TRUE(queued[0].endsWith(QStringLiteral("&i=86400&p=10Y"))) << queued[0].toStdString();
    const ZentorChartX& model = chart.StockChart;
    ASSERT_GT(model.RecordCount(), 2500);
    ASSERT_LT(model.RecordCount(), 2700);
    const auto dateOf = [&](int record) {
        return ZentorChartX::FromJulianDate(model.GetJDate(QStringLiteral("NIFTY50.close"), record));
    };
    EXPECT_TRUE(dateOf(1).endsWith(QStringLiteral("/2016 09:15:00"))) << dateOf(1).toStdString();
    EXPECT_EQ(dateOf(model.RecordCount()), QStringLiteral("07/01/2026 09:15:00"));
    for (int r = 2; r <= model.RecordCount(); ++r)
        ASSERT_LT(model.GetJDate(QStringLiteral("NIFTY50.close"), r - 1) + 0.5,
                  model.GetJDate(QStringLiteral("NIFTY50.close"), r))
            << r;  // one bar per day
    EXPECT_LE(w.world.quotes.BarsAt(n)->Bars.size(), 1u);  // no minute candles were made or mixed in
    EXPECT_TRUE(sim.stop());
}

}  // namespace
}  // namespace zentor::test
