// The server discovery against the local simulator, with the server clock as its clock setter: the
// road the login takes before its request.

#include "base/ServerDiscovery.h"
#include "marketdata/MdlServerClock.h"
#include "tests/marketdata/SimFetch.h"
#include "tests/support/MarketSim.h"

#include <gtest/gtest.h>

namespace zentor {
namespace {

class ServerDiscoverySimTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sim.start({"--clock", "2024-03-25 09:15:00"})) << sim.errorText().toStdString();
    }

    // A base address whose date request the status route answers with `body` (percent-encoded).
    QString answering(const QString& body, const QString& type = "text/plain") const {
        return sim.httpBase() + "/test/status/200?type=" + type + "&body=" + body + "&rest=";
    }

    test::MarketSim sim;
    test::SimFetch fetch;
    ServerSessionFlags flags;
    MdlServerClock clock{flags};
    bool appHalted = false;
    const QString dead = QStringLiteral("http://127.0.0.1:1");
};

TEST_F(ServerDiscoverySimTest, SkipsOkHtmlAndDeadServersAndTakesTheFirstDate) {
    VendorServer server({answering("OK"),
                         answering("%3Chtml%3E%3Cbody%3EError%3C/body%3E%3C/html%3E", "text/html"), dead,
                         sim.httpBase(), answering("26/03/2024%2010:00:00")});
    ServerDiscovery discovery(server, fetch, appHalted,
                              [this](const QString& text) { clock.SetServerClock(text); });
    ASSERT_TRUE(discovery.DiscoverServer());
    EXPECT_EQ(server.ServerBaseUrl, sim.httpBase());
    EXPECT_EQ(fetch.requests.size(), 4);
    EXPECT_TRUE(flags.ClockSet);
    EXPECT_EQ(dt::formatDate(clock.ServerClock()), "25/03/2024");
    EXPECT_GE(dt::secondsOfDay(clock.ServerClock()), 9 * 3600 + 15 * 60);
}

TEST_F(ServerDiscoverySimTest, ALeadingBlankIsAcceptedAndAllFailingLeavesTheFifth) {
    {
        VendorServer server({answering("%2025/03/2024%2009:15:00"), dead, dead, dead, dead});
        QStringList texts;
        ServerDiscovery discovery(server, fetch, appHalted, [&](const QString& text) {
            texts << text;
            clock.SetServerClock(text);
        });
        ASSERT_TRUE(discovery.DiscoverServer());
        EXPECT_EQ(texts, QStringList{" 25/03/2024 09:15:00"});
        EXPECT_DOUBLE_EQ(clock.ServerClock(), *dt::fromParts(2024, 3, 25, 9, 15));
    }
    {
        const QString fifth = answering("%20%20%20");
        VendorServer server({answering("OK"), dead, answering("status"), dead, fifth});
        ServerDiscovery discovery(server, fetch, appHalted, [](const QString&) { FAIL(); });
        EXPECT_FALSE(discovery.DiscoverServer());
        EXPECT_EQ(server.ServerBaseUrl, fifth);
    }
}

// A server writing its date with "-" is found as the clock reads it; a month word that is no month
// is no date, so the search goes on rather than stopping at a server the clock cannot read.
TEST_F(ServerDiscoverySimTest, FindsTheDatesTheClockReads) {
    VendorServer server(
        {answering("1%2FXYZ%2F2023%2010:00:00"), answering("26-MAR-2024%2010:00:00"), dead, dead, dead});
    ServerDiscovery discovery(server, fetch, appHalted,
                              [this](const QString& text) { clock.SetServerClock(text); });
    ASSERT_TRUE(discovery.DiscoverServer());
    EXPECT_EQ(server.ServerBaseUrl, server.candidates()[1]);
    EXPECT_TRUE(flags.ClockSet);
    EXPECT_DOUBLE_EQ(clock.ServerClock(), *dt::fromParts(2024, 3, 26, 10, 0));
}

}  // namespace
}  // namespace zentor
