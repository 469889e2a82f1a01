// The market watch fed by the broadcast feed: the live refresh against the simulator's ticks
// (price flashes, day high and low marks, band colours) and the one-minute alert from tick records
// that move a minute bar by half a percent either way.

#include "WatchWindowFixture.h"
#include "base/ClsErrorLogs.h"
#include "marketdata/BroadcastFeed.h"
#include "marketdata/MdlServerClock.h"
#include "marketdata/ServerSession.h"
#include "tests/marketdata/FeedFixture.h"
#include "tests/support/MarketSim.h"

#include <QElapsedTimer>

namespace zentor::test {
namespace {

namespace Col = MarketWatchColumns;

class MarketWatchFeed : public WatchWindowFixture {
protected:
    MarketWatchFeed() {
        for (int n = 1; n <= kWatched; ++n) addStock(n, QStringLiteral("SIM%1").arg(n));
        group = addGroup(QStringLiteral("LIVE"));
        for (int n = 1; n <= kWatched; ++n) addMembers(group, {n});
    }

    std::unique_ptr<BroadcastFeed> makeFeed(BroadcastHosts hosts,
                                            std::unique_ptr<FeedSocket> socket = nullptr) {
        return std::make_unique<BroadcastFeed>(
            BroadcastFeedContext{clock, quotes, serverClockOf, feedLog, errorLogs, [] { return false; },
                                 [] { return QStringLiteral("PID"); }, nullptr},
            hosts, std::move(socket));
    }

    static constexpr int kWatched = 6;
    std::int32_t group = 0;
    ServerSessionFlags flags;
    MdlServerClock serverClockOf{flags};
    RecordingLog feedLog;
    ClsErrorLogs errorLogs{temp.path(QStringLiteral("\\"))};
};

TEST_F(MarketWatchFeed, LiveRefreshFlashesMarksExtremesAndColoursBands) {
    MarketSim sim;
    // Seconds after the open the day's range is narrow, so new highs and lows come often.
    ASSERT_TRUE(sim.start({"--seed", "11", "--clock", "2026-01-05 09:15:02", "--feed-tick-rate", "600"}))
        << sim.errorText().toStdString();
    auto feed =
        makeFeed(BroadcastHosts{QStringLiteral("127.0.0.1"), QStringLiteral("localhost"), sim.feedPort()});
    connected = false;
    FrmMarketWatch& w = makeWatch();
    w.RaiseGroupMasters(group, QStringLiteral("LIVE"), false);
    w.FlxMarketWatch().setCurrentCell(1, 0);
    feed->ChangeNewServer();
    ASSERT_TRUE(pumpUntil([&] { return feed->IsBroadcastConnected(); }));
    connected = true;

    grid::FlexGridModel& m = watchGrid();
    bool flashed = false, dayHigh = false, dayLow = false;
    int bandsChecked = 0;
    QElapsedTimer elapsed;
    elapsed.start();
    while (!(flashed && dayHigh && dayLow && bandsChecked > 20) && elapsed.elapsed() < 20000) {
        QElapsedTimer slice;
        slice.start();
        while (slice.elapsed() < 300) QCoreApplication::processEvents();
        w.timTimer_Timer();
        for (int r = 1; r < m.rows(); ++r) {
            const int n = m.text(r, Col::Id).toInt();
            const QuoteRecord& q = *quotes.QuoteAt(n);
            const grid::Colour price = m.backColor(r, Col::Price);
            EXPECT_TRUE(price == 0 || price == 32768 || price == 33023) << price;
            flashed = flashed || price != 0;
            dayHigh = dayHigh || m.backColor(r, Col::High) == 32768;
            dayLow = dayLow || m.backColor(r, Col::Low) == 255;
            EXPECT_EQ(m.text(r, Col::Price), MarketWatchRules::FixedText(quotes.SymbolAt(n)->LastPrice));
            if (q.DayHigh > q.DayLow) {
                // The band as the store keeps it, and the cell in its colour.
                EXPECT_EQ(m.text(r, Col::BandPos), MarketWatchRules::FixedText(q.BandPos));
                EXPECT_EQ(q.BandColor, MarketWatchRules::BandColorFor(q.BandPos));
                EXPECT_EQ(m.backColor(r, Col::BandPos), static_cast<grid::Colour>(q.BandColor));
                ++bandsChecked;
            }
        }
        // Without a tick in between every row is unchanged: the flashes end.
        w.timTimer_Timer();
        for (int r = 1; r < m.rows(); ++r) EXPECT_EQ(m.backColor(r, Col::Price), 0u) << r;
    }
    EXPECT_TRUE(flashed);
    EXPECT_TRUE(dayHigh);
    EXPECT_TRUE(dayLow);
    EXPECT_GT(bandsChecked, 20);
    feed->Shutdown();
}

TEST_F(MarketWatchFeed, OneMinuteAlertAtHalfAPercentEitherWayOncePerMinute) {
    auto socket = std::make_unique<ScriptedSocket>();
    auto feed = makeFeed(BroadcastHosts{}, std::move(socket));
    feed->ChangeNewServer();
    feed->Receiver().SetReceiverThreaded(false);
    feed->OnConnected();
    FrmMarketWatch& w = makeWatch();

    struct Step {
        const char* price;
        const char* time;
        int alerts;  // alerts raised so far
    };
    const Step steps[] = {
        {"100.00", "091500", 0},  // a new minute bar
        {"100.45", "091510", 0},  // +0.45 %
        {"100.50", "091520", 1},  // +0.50 %: up
        {"100.90", "091540", 1},  // +0.89 %, the same minute: nothing more
        {"100.50", "091600", 1},  // the next bar
        {"100.00", "091630", 2},  // -0.50 %: down
        {"99.00", "091640", 2},  {"99.00", "091700", 2}, {"99.49", "091710", 2},  // +0.49 %
    };
    for (const Step& s : steps) {
        const std::string frame =
            std::string("~RT~1,") + s.price + ",0,0,10,20260105" + s.time + ",100,0,0,0|~E~";
        feed->OnDataArrival(QByteArrayView(frame.data(), qsizetype(frame.size())));
        w.CheckPercentbreakOut(1);
        EXPECT_EQ(actions.rows.size(), static_cast<std::size_t>(s.alerts)) << s.time;
    }
    ASSERT_EQ(actions.rows.size(), 2u);
    EXPECT_EQ(actions.rows[0].first, 1);
    EXPECT_EQ(actions.rows[0].second,
              "Alerts - Price changes cross UP (+ 0.5) by very short interval: one-minute");
    EXPECT_EQ(actions.rows[1].second,
              "Alerts - Price changes cross DOWN (-0.5) by very short interval: one-minute");
    // The live refresh never raises it.
    w.RaiseGroupMasters(group, QStringLiteral("LIVE"), false);
    w.FlxMarketWatch().setCurrentCell(1, 0);
    w.timTimer_Timer();
    EXPECT_EQ(actions.rows.size(), 2u);
    feed->Shutdown();
}

}  // namespace
}  // namespace zentor::test
