#pragma once

// The vendor's account service: the demo account, the login answer and the account requests
// (change and forgotten password, SMS). Answers are the server's one-line texts; the login answer
// carries the account's own values, and the workstation compares the typed credentials with them.

#include "Options.h"
#include "SimClock.h"

#include <mutex>
#include <optional>
#include <string>

namespace marketsim {

class Account {
public:
    // The account's fixed contact data and the values the login answer carries besides the options.
    static constexpr const char* kEmail = "demo@example.com";
    static constexpr const char* kMobile = "9876543210";
    static constexpr const char* kDealerId = "SIMDEALER";
    static constexpr const char* kSupportText = "+91 22 0000 0000 (support@example.com)";
    static constexpr const char* kUserKind = "USR";
    static constexpr int kLoginFields = 31;

    Account(const Options& options, const SimClock& clock);

    // The answer to "/api/at_login_v2.asp" for the user id as sent.
    std::string loginAnswer(const std::string& userId) const;
    // "Success" when the user is the demo account and the new password is not empty (it then takes
    // effect for the next login), else "Not Success".
    std::string changePassword(const std::string& userName, const std::string& newPassword);
    // "Success" when the mobile number and e-mail address are the account's, else "Not Success".
    std::string forgotPassword(const std::string& phone, const std::string& email) const;
    // "Success", "NO" (no user of that account type) or "Not Success".
    std::string sendSms(const std::string& productKey, const std::string& accountType,
                        const std::string& message) const;

    // The four fields of "/api/at_newupdates.asp" and the release notes of "/api/at_WhatIsNew.txt".
    std::string updateAnswer() const;
    std::string whatIsNew() const;

private:
    std::string accountAnswer(const std::string& userId) const;
    std::string releaseDate() const;
    int updateFlag() const;

    const Options& options_;
    const SimClock& clock_;
    // The time of the demo account's login before this one (empty before its first), and this
    // login's time kept for the next: field 6 of the login answer.
    std::string takeLastLogin() const;

    mutable std::mutex mutex_;
    std::string password_;  // the demo account's current password
    mutable std::optional<std::string> lastLogin_;  // none: not read from the account file yet
};

}  // namespace marketsim
