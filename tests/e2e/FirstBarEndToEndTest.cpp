// The first bar after a login, end to end: the feed connects in the middle of a minute and sends
// that minute's trades from then on only; the chart opened at once asks the simulator for its
// history while the feed still forms that minute. Once the minute is over, its bar (the quote
// store's candle, which the robot's chart is built from, and the chart's own bar) must be the
// simulator's whole minute: open, high, low, close and volume, exactly.

#include "chart/forms/ChartDesk.h"
#include "chart/forms/FrmChart.h"
#include "chart/window/ChartWindow.h"
#include "marketdata/QuoteStore.h"
#include "shell/MDIMain.h"
#include "shell/ShellWindows.h"
#include "tests/e2e/RoadFixture.h"
#include "tools/demo/DemoHand.h"

#include <gtest/gtest.h>

#include <QJsonObject>
#include <QUrl>
#include <cmath>
#include <optional>

namespace zentor::e2e {
namespace {

struct MinuteBar {
    double open = 0, high = 0, low = 0, close = 0, volume = 0;
};

void PrintTo(const MinuteBar& b, std::ostream* os) {
    *os << b.open << "/" << b.high << "/" << b.low << "/" << b.close << " v" << b.volume;
}

bool sameBar(const MinuteBar& a, const MinuteBar& b) {
    const auto same = [](double x, double y) { return std::abs(x - y) < 1e-6; };
    return same(a.open, b.open) && same(a.high, b.high) && same(a.low, b.low) && same(a.close, b.close) &&
           same(a.volume, b.volume);
}

// The simulator's candle of the minute `stamp` (yyyymmddhhmm00), from its one-minute history.
std::optional<MinuteBar> simulatorMinute(Road& road, std::int32_t scrip, qint64 stamp) {
    const SymbolRecord& s = *road.program->quotes().SymbolAt(scrip);
    const QString answer = road.simText(QStringLiteral("/api/tickdata.asp?scripname=") +
                                        QString::fromLatin1(QUrl::toPercentEncoding(s.MySymbol)) +
                                        QStringLiteral("&x=") + s.Exchange + QStringLiteral("&i=60&p=1d"));
    for (const QString& record : answer.split(u'|', Qt::SkipEmptyParts)) {
        const QStringList f = record.split(u',');
        if (f.size() == 6 && f[0].toLongLong() == stamp)
            return MinuteBar{f[1].toDouble(), f[2].toDouble(), f[3].toDouble(), f[4].toDouble(), f[5].toDouble()};
    }
    return std::nullopt;
}

ChartWindow* loadedChartOf(Road& road, std::int32_t scrip) {
    for (FrmChart* form : road.main->chartDesk().Forms()) {
        ChartWindow& w = form->chartWindow();
        if (w.scrip.ScripID == scrip && w.StockChart.RecordCount() > 0) return &w;
    }
    return nullptr;
}

TEST(FirstBarEndToEnd, TheMinuteInProgressAtLoginHoldsTheServersPartAndTheFeedsTrades) {
    RoadOptions options;
    // Slow enough that the chart is loaded well within the minute the feed connected in.
    options.simStart = QDateTime(QDate(2026, 12, 14), QTime(10, 0, 5));
    options.clockRate = 2;
    Road road(options);
    ASSERT_NO_FATAL_FAILURE(road.start());
    const std::int32_t nifty = DemoHand::FindNiftyFuture(*road.program);
    ASSERT_GT(nifty, 0);
    QuoteStore& quotes = road.program->quotes();
    ASSERT_TRUE(road.runUntil([&] { return quotes.QuoteAt(nifty)->BarMinuteKey > 0; }, 20000));
    const auto loginMinute = static_cast<qint64>(quotes.QuoteAt(nifty)->BarMinuteKey);

    road.main->windows().OpenChart(nifty);
    ASSERT_TRUE(road.runUntil([&] { return loadedChartOf(road, nifty) != nullptr; }, 30000)) << road.logTail();
    ASSERT_EQ(static_cast<qint64>(quotes.QuoteAt(nifty)->BarMinuteKey), loginMinute)
        << "the chart was loaded after the minute of the login: this run shows nothing";

    // The minute over (a trade of the next stored it), the simulator's whole minute is known.
    const auto stored = [&]() -> const TickBar* {
        for (const TickBar& b : quotes.BarsAt(nifty)->Bars)
            if (static_cast<qint64>(b.BarTime) == loginMinute) return &b;
        return nullptr;
    };
    ASSERT_TRUE(road.runUntil([&] { return quotes.QuoteAt(nifty)->BarMinuteKey > loginMinute && stored(); }, 60000));
    road.run(300);
    const std::optional<MinuteBar> whole = simulatorMinute(road, nifty, loginMinute);
    ASSERT_TRUE(whole.has_value());

    // The feed alone had only part of it: what it sent in that minute is less than the minute.
    double sentQty = 0;
    for (const QJsonValue& v : road.simJson(QStringLiteral("/sim/feed/sent?id=") + QString::number(nifty)))
        if (v.toObject().value(QStringLiteral("minute")).toString().toLongLong() == loginMinute)
            sentQty = static_cast<double>(v.toObject().value(QStringLiteral("qty")).toInteger());
    EXPECT_LT(sentQty, whole->volume) << "the feed sent the whole minute: the login was not inside it";

    const TickBar* candle = stored();
    ASSERT_NE(candle, nullptr);
    const MinuteBar inStore{candle->Open, candle->High, candle->Low, candle->Close,
                            static_cast<double>(candle->Volume)};
    EXPECT_PRED2(sameBar, inStore, *whole) << "the stored minute of the login";

    // The one-minute chart's bar of that minute.
    ChartWindow* chart = loadedChartOf(road, nifty);
    ASSERT_NE(chart, nullptr);
    const ZentorChartX& c = chart->StockChart;
    const QString close = chart->PriceSeriesName(".close");
    const QDateTime at = QDateTime::fromString(QString::number(loginMinute), QStringLiteral("yyyyMMddhhmmss"));
    const double date = ZentorChartX::JDateFromParts(at.date().year(), at.date().month(), at.date().day(),
                                                     at.time().hour(), at.time().minute(), 0);
    int record = 0;
    for (int r = 1; r <= c.RecordCount(); ++r)
        if (std::abs(c.GetJDate(close, r) - date) < 0.5 / 86400) record = r;
    ASSERT_GT(record, 0) << "no bar of the login's minute on the chart";
    const MinuteBar drawn{c.GetValue(chart->PriceSeriesName(".open"), record),
                          c.GetValue(chart->PriceSeriesName(".high"), record),
                          c.GetValue(chart->PriceSeriesName(".low"), record), c.GetValue(close, record),
                          c.GetValue(chart->PriceSeriesName(".volume"), record)};
    EXPECT_PRED2(sameBar, drawn, *whole) << "the chart's bar of the login's minute";
}

}  // namespace
}  // namespace zentor::e2e
