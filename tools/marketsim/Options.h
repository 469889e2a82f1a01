#pragma once

// The simulator's command line.

#include "SimClock.h"
#include "TickHistory.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace marketsim {

// What "/api/at_login_v2.asp" answers, for every request (the special user ids choose it per request).
enum class LoginAnswerMode { Account, TwoFactor, IpTwoFactor, Short, Empty, ExtraField, MissingField };

// What "/api/at_ScripMaster_v1.asp" answers.
enum class MasterMode { Full, Empty, NoRecords, IdGap, ExtraField };

// What "/api/spanMargin.asp" answers.
enum class SpanMarginMode { Good, Empty, Html };

// The broadcast feed's behaviour.
struct FeedSettings {
    std::uint64_t seed = 0;    // the market's seed (--seed)
    // Tick records per second to each client, of symbols drawn at random (--feed-tick-rate; 0:
    // none). Below 0, the default: the market's own cadence, every symbol once each simulated
    // second (FeedServer).
    double tickRate = -1;
    int burst = 0;             // tick records sent at once right after connect
    int heartbeatMs = 1000;    // heartbeat interval
    bool splitFrames = false;  // writes cut at random byte boundaries
    int silentAfterMs = -1;    // a connection goes silent this long after connect (-1 never, 0 at once)
    int closeAfterMs = -1;     // a connection is closed this long after connect (-1 never)
    bool logConnections = false;  // a line on stderr for every client that connects (--verbose)
};

struct Options {
    int httpPort = 0;  // 0: a free port
    int feedPort = 0;  // 0: a free port
    // The HTTPS port serves the vendor's routes and the downloads over TLS with a certificate made
    // at start, written (the certificate only, never its key) to tlsCertOut; none without it.
    int httpsPort = 0;  // 0: a free port
    std::string tlsCertOut;
    std::uint64_t seed = 0;
    std::optional<CivilTime> clockStart;  // none: the machine's local time
    int clockRate = 1;                    // simulated seconds per real second, 1..100

    // The price walk's shape, and the markets' trading window (none: the exchanges' own sessions,
    // Monday to Friday).
    Scenario scenario = Scenario::Walk;
    int trendMinutes = 4;
    std::optional<Session> session;

    // The demo account of the vendor's server.
    std::string demoUser = "DEMO";
    std::string demoPassword = "DEMO123";
    std::string demoProduct = "10000-20000-30000-40000-50";
    std::string adminMessage;
    LoginAnswerMode loginAnswer = LoginAnswerMode::Account;

    // The release the server offers; by default the installed one, not offered.
    std::string latestVersion = "4.00";
    std::optional<int> updateFlag;  // none: 1 when --latest-version was given, else 0
    int updateAgeDays = 0;          // the release date, counted back from the clock's start

    MasterMode master = MasterMode::Full;
    // The number of contracts of the full master; 0: the small master of a few dozen.
    int masterSize = 0;
    std::string smsProductKey = "5917";
    SpanMarginMode spanMargin = SpanMarginMode::Good;

    FeedSettings feed;

    std::string downloadDir;  // empty: nothing is served under /download/
    // Where the demo account's last login is kept, so that a simulator started again still tells
    // it, as the vendor's database does; empty: it is kept for the run only.
    std::string accountFile;
    bool noChecksums = false;
    bool verbose = false;
    bool help = false;
};

// The market's walk as the options set it.
Walk walkOf(const Options& options);

// "HH:MM:SS-HH:MM:SS": a non-empty window within 00:00:00-24:00:00; nothing otherwise.
std::optional<Session> parseSessionWindow(std::string_view text);

// Reads the arguments after the program name. On a fault returns nothing and says why in error.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error);

std::string usageText();

}  // namespace marketsim
