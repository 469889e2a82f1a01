#pragma once

// Finding the vendor's server before the login: five candidate base addresses are asked in order
// for the server's date and time ("/api/GetDate.asp"); the first that answers with a date becomes
// the base address of every later request to the vendor's server, and its answer sets the server
// clock.
//
// The candidates are deployment values kept in the settings ("Others.ini", section "SERVER", keys
// "Candidate1" to "Candidate5"), so a test or a local run points them at the simulator. Their
// designed forms, in order: plain HTTP to the server's IPv4 address, HTTPS to the domain, HTTPS and
// plain HTTP to "www." and the domain, plain HTTP to the domain.

#include "base/BlockingFetch.h"

#include <QString>
#include <array>
#include <functional>

namespace zentor {

class DataRoot;

// The vendor's server as the program knows it: the candidates and the chosen base address.
class VendorServer {
public:
    static constexpr int kCandidateCount = 5;
    using Candidates = std::array<QString, kCandidateCount>;

    VendorServer() : candidates_(defaultCandidates()) {}
    explicit VendorServer(Candidates candidates) : candidates_(std::move(candidates)) {}

    // The defaults, overridden one by one by the settings of the data root's "Others.ini".
    static Candidates defaultCandidates();
    static VendorServer fromSettings(const DataRoot& root);

    const Candidates& candidates() const { return candidates_; }

    // The prefix of every request to the vendor's server: the candidate being tried while the search
    // runs, the winner after a success, the fifth candidate after a failure.
    QString ServerBaseUrl;

private:
    Candidates candidates_;
};

class ServerDiscovery {
public:
    using SetServerClock = std::function<void(const QString& serverDateText)>;

    // appHalted is read at each search: true once shutdown or an installer run has begun.
    ServerDiscovery(VendorServer& server, BlockingFetch& fetch, const bool& appHalted,
                    SetServerClock setServerClock)
        : server_(server), fetch_(fetch), appHalted_(appHalted), setServerClock_(std::move(setServerClock)) {}

    // Main.DiscoverServer: true when a candidate answered with a date; its answer, untrimmed, then
    // went to the server clock. False at once, asking nothing, while the program is halted.
    bool DiscoverServer();

    // Whether an answer is the server's date: a date and time that the server clock reads
    // (dt::parseServerDate: "25/03/2024 09:15:00", "25-MAR-2024 9:15 AM", blanks around it), so
    // the server found always sets the clock. "OK", blanks, HTML pages and a date or a time alone
    // are not.
    static bool IsServerDate(const QString& answer);

    static constexpr const char* kDatePath = "/api/GetDate.asp";
    static constexpr const char* kFetchKey = "Login Request...";

private:
    VendorServer& server_;
    BlockingFetch& fetch_;
    const bool& appHalted_;
    SetServerClock setServerClock_;
};

}  // namespace zentor
