/*
 * Checks the search for a server that answers with its date. DiscoverServer asks the candidates in
 * order, leaves the one it is trying in ServerBaseUrl, stops at the first answer that IsServerDate
 * accepts and hands that text to the clock callback. The fixture replaces the network with a table
 * of answers keyed by full URL and records requests and clock texts, so the tests can see what was
 * asked as well as what was chosen.
 */
#include "base/ServerDiscovery.h"

#include "tests/base/DiscoveryFakes.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace zentor {
namespace {

const VendorServer::Candidates kCandidates{"http://a", "https://b", "https://www.b", "http://www.b",
                                           "http://b"};

QString dateUrl(const QString& base) { return base + "/api/GetDate.asp"; }

// The order of the members matters: discovery is built from the four above it and its callback
// writes to clockTexts, so it must stay last.
struct DiscoveryFixture : ::testing::Test {
    VendorServer server{kCandidates};
    test::TableFetch fetch;
    bool appHalted = false;
    QStringList clockTexts;
    ServerDiscovery discovery{server, fetch, appHalted, [this](const QString& text) { clockTexts << text; }};
};

TEST_F(DiscoveryFixture, FirstCandidateWithADateWinsAfterOneRequest) {
    fetch.answers[dateUrl("http://a")] = "25/03/2024 09:15:00";
    fetch.answers[dateUrl("https://b")] = "26/03/2024 09:15:00";
    EXPECT_TRUE(discovery.DiscoverServer());
    EXPECT_EQ(server.ServerBaseUrl, "http://a");
    // The second candidate would answer too, with another date; a single request proves that the
    // search stopped at the first.
    EXPECT_EQ(fetch.requests, QStringList{dateUrl("http://a")});
    EXPECT_EQ(fetch.keys, QStringList{"Login Request..."});
    EXPECT_EQ(clockTexts, QStringList{"25/03/2024 09:15:00"});
}

TEST_F(DiscoveryFixture, AnswersThatAreNoDateAreSkippedAndTheUntrimmedDateGoesToTheClock) {
    fetch.answers[dateUrl("http://a")] = "OK";
    fetch.answers[dateUrl("https://b")] = "<html><body>404 Not Found</body></html>";
    fetch.answers[dateUrl("https://www.b")] = "   \r\n";
    // The date is recognised despite the space and line end around it, but the clock receives the
    // text exactly as it came.
    fetch.answers[dateUrl("http://www.b")] = " 25/03/2024 09:15:00\r\n";
    EXPECT_TRUE(discovery.DiscoverServer());
    EXPECT_EQ(server.ServerBaseUrl, "http://www.b");
    EXPECT_EQ(fetch.requests.size(), 4);
    EXPECT_EQ(clockTexts, QStringList{" 25/03/2024 09:15:00\r\n"});
}

TEST_F(DiscoveryFixture, AllFailingLeavesTheFifthCandidate) {
    EXPECT_FALSE(discovery.DiscoverServer());
    EXPECT_EQ(server.ServerBaseUrl, "http://b");
    EXPECT_EQ(fetch.requests.size(), 5);
    EXPECT_TRUE(clockTexts.isEmpty());
}

TEST_F(DiscoveryFixture, AHaltedProgramAsksNothing) {
    server.ServerBaseUrl = "http://before";
    // This is set after discovery was built, so the search must read the flag through its
    // reference at the time of the call.
    appHalted = true;
    fetch.answers[dateUrl("http://a")] = "25/03/2024 09:15:00";
    EXPECT_FALSE(discovery.DiscoverServer());
    EXPECT_EQ(server.ServerBaseUrl, "http://before");
    EXPECT_TRUE(fetch.requests.isEmpty());
}

TEST(ServerDiscoveryTest, AnErrorInTheSearchEndsItWithoutAServer) {
    class Throwing final : public BlockingFetch {
        QString GetDownloadURL(const QString&, const QString&) override {
            throw std::runtime_error("broken");
        }
    } fetch;
    VendorServer server{kCandidates};
    bool halted = false;
    // The exception must not leave DiscoverServer, and the clock callback must not run; FAIL marks
    // the test if it does.
    ServerDiscovery discovery(server, fetch, halted, [](const QString&) { FAIL(); });
    EXPECT_FALSE(discovery.DiscoverServer());
}

// The answers the server clock reads, and only those: a server found always sets the clock.
TEST(ServerDiscoveryTest, WhatCountsAsAServerDate) {
    // Day first, slash or hyphen, month as number or as name in any case, 12 or 24 hours; even a
    // year running straight into the time is taken.
    for (const char* text :
         {"25/03/2024 09:15:00", " 25/03/2024 09:15:00\r\n", "1/JAN/2000 01:50 AM", "25-03-2024 09:15:00",
          "1-1-2000 01:50 AM", "05-Dec-2023 3:30 PM", "25/mar/20249:15:00"})
        EXPECT_TRUE(ServerDiscovery::IsServerDate(QString::fromLatin1(text))) << text;
    // Date and time are both required and nothing may stand before or after them.
    for (const char* text :
         {"", "   ", "OK", "<html>25/03/2024 09:15:00</html>", "32/13/2024 99:99:99", "2024-03-25",
          "25/03/2024 09:15:00 extra", "25/03/2024", "09:15:00", "9:15 PM", "1/XYZ/2023 10:00:00"})
        EXPECT_FALSE(ServerDiscovery::IsServerDate(QString::fromLatin1(text))) << text;
}

TEST(ServerDiscoveryTest, CandidatesComeFromTheSettingsOneByOne) {
    test::TempRoot root;
    EXPECT_EQ(VendorServer::fromSettings(root.root()).candidates(), VendorServer::defaultCandidates());
    // Names under .invalid never resolve, and the numeric address is from a range reserved for
    // documentation, so the defaults reach no real host.
    for (const QString& candidate : VendorServer::defaultCandidates()) {
        EXPECT_TRUE(candidate.endsWith(".invalid") || candidate == "http://203.0.113.10")
            << candidate.toStdString();
    }
    // Only two entries are given, so the others keep their defaults. The final slash and the
    // spaces must go, since paths such as "/api/..." are appended directly.
    test::TempRoot::writeAll(
        root.path("settings/Others.ini"),
        "[SERVER]\r\nCandidate1=http://127.0.0.1:8080/\r\nCandidate5= http://127.0.0.1:9 \r\n");
    const VendorServer server = VendorServer::fromSettings(root.root());
    EXPECT_EQ(server.candidates()[0], "http://127.0.0.1:8080");
    EXPECT_EQ(server.candidates()[1], VendorServer::defaultCandidates()[1]);
    EXPECT_EQ(server.candidates()[4], "http://127.0.0.1:9");
}

}  // namespace
}  // namespace zentor
