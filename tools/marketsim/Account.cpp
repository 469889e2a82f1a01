/*
 * Answers the account requests of the simulated server as short texts. A login first picks an
 * answer mode, then usually builds a row of fields joined by bars, where position alone gives a
 * value its meaning. The demo user gets the password and contact data in that row, while another
 * id gets little more than itself back. password_ and lastLogin_ change while the simulator runs
 * and are guarded by mutex_; options_ and clock_ are references and must outlive the account.
 */
#include "Account.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <vector>

namespace marketsim {

namespace {

// Gives the form used for comparing without regard to case: "  demo " becomes "DEMO". Only spaces
// are trimmed, not tabs, and a text of spaces alone becomes empty. The unsigned char matters
// because toupper is undefined for negative values.
std::string upperTrimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    std::string out = text.substr(first, text.find_last_not_of(' ') - first + 1);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return out;
}

std::string joinFields(const std::vector<std::string>& fields) {
    std::string out;
    // Empty fields keep their bar, so 31 fields always give 30 bars and later positions do not
    // shift.
    for (std::size_t i = 0; i < fields.size(); ++i) out += (i == 0 ? "" : "|") + fields[i];
    return out;
}

// Characters of a UTF-8 text (bytes that do not start a sequence are not counted).
std::size_t characterCount(const std::string& text) {
    // Bytes of the form 10xxxxxx continue a character and are skipped: "é" is C3 A9, where C3 is
    // counted and A9 is not.
    return static_cast<std::size_t>(std::count_if(
        text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

constexpr std::size_t kSmsMaxCharacters = 160;
// The account types of the server and whether any user has that type.
constexpr std::array<std::pair<const char*, bool>, 5> kAccountTypes{
    {{"DEMO", true}, {"PREMIAM", true}, {"CLIENT", true}, {"IIFL", true}, {"TEST", false}}};

}  // namespace

Account::Account(const Options& options, const SimClock& clock)
    : options_(options), clock_(clock), password_(options.demoPassword) {}

std::string Account::loginAnswer(const std::string& userId) const {
    // Special user ids choose an answer for one request; the option chooses it for all.
    LoginAnswerMode mode = options_.loginAnswer;
    // Checked after the option is read, so a special id wins over the mode set for the whole run.
    const std::string user = upperTrimmed(userId);
    if (user == "SIM-2FA") mode = LoginAnswerMode::TwoFactor;
    if (user == "SIM-IP-2FA") mode = LoginAnswerMode::IpTwoFactor;
    if (user == "SIM-SHORT") mode = LoginAnswerMode::Short;
    if (user == "SIM-EMPTY") mode = LoginAnswerMode::Empty;
    if (user == "SIM-EXTRA-FIELD") mode = LoginAnswerMode::ExtraField;
    if (user == "SIM-MISSING-FIELD") mode = LoginAnswerMode::MissingField;

    switch (mode) {
        case LoginAnswerMode::TwoFactor:
            return "2FA";
        case LoginAnswerMode::IpTwoFactor:
            return "IP-2FA";
        case LoginAnswerMode::Short:
            return "Error";
        case LoginAnswerMode::Empty:
            return {};
        case LoginAnswerMode::ExtraField:
            // Built for the demo user, since the id typed may be a special one that has no
            // account. The added bar makes 32 fields out of 31.
            return accountAnswer(options_.demoUser) + "|";
        case LoginAnswerMode::MissingField: {
            const std::string full = accountAnswer(options_.demoUser);
            // Cutting at the last bar drops field 30, which leaves 30 fields.
            return full.substr(0, full.rfind('|'));
        }
        case LoginAnswerMode::Account:
            break;
    }
    return accountAnswer(userId);
}

std::string Account::accountAnswer(const std::string& userId) const {
    std::vector<std::string> fields(kLoginFields);
    fields[5] = options_.adminMessage;
    fields[13] = updateFlag() != 0 ? "Release " + options_.latestVersion : "No update";
    fields[14] = options_.latestVersion;
    fields[15] = std::to_string(updateFlag());
    fields[16] = releaseDate();
    fields[17] = kSupportText;

    const bool known = upperTrimmed(userId) == upperTrimmed(options_.demoUser);
    if (!known) {
        // No such account: the server has no password for it, so the workstation's comparison fails
        // (and an empty user id gets an answer without user and password). No contact data goes out.
        const std::size_t first = userId.find_first_not_of(' ');
        // The id goes back in its own letter case: " bob|x " is trimmed to "bob|x" and then cut to
        // "bob". Field 8, the password, stays empty.
        fields[7] = first == std::string::npos
                        ? std::string()
                        : userId.substr(first, userId.find_last_not_of(' ') - first + 1);
        // The answer is one line of "|" fields: a user id carrying either is cut there.
        fields[7] = fields[7].substr(0, fields[7].find_first_of("|\r\n"));
        return joinFields(fields);
    }
    // Must be called outside the lock below: it takes mutex_ itself, and a std::mutex locked twice
    // by one thread can deadlock.
    fields[6] = takeLastLogin();
    fields[7] = options_.demoUser;
    {
        std::lock_guard lock(mutex_);
        fields[8] = password_;
    }
    fields[10] = kEmail;
    fields[12] = kMobile;
    fields[22] = kDealerId;
    fields[23] = options_.demoProduct;
    fields[30] = kUserKind;
    return joinFields(fields);
}

// Swaps the stored time for the present one, so each call counts as a login. The typed password is
// not known here, so a login with a wrong one moves the time as well.
std::string Account::takeLastLogin() const {
    std::lock_guard lock(mutex_);
    if (!lastLogin_) {
        // Set before the file is tried, so the file is read at most once and a missing one simply
        // leaves an empty time.
        lastLogin_.emplace();
        if (!options_.accountFile.empty()) {
            std::ifstream in(options_.accountFile);
            std::getline(in, *lastLogin_);
            // Only a time the simulator wrote itself goes into the answer.
            if (lastLogin_->find_first_of("|\r\n") != std::string::npos) lastLogin_->clear();
        }
    }
    std::string previous = std::move(*lastLogin_);
    *lastLogin_ = SimClock::formatVendor(clock_.now());
    // Written while the lock is held, so two logins cannot mix their writes. The file holds one
    // line and carries the time over a restart.
    if (!options_.accountFile.empty()) {
        std::ofstream out(options_.accountFile, std::ios::trunc);
        out << *lastLogin_ << '\n';
    }
    return previous;
}

std::string Account::changePassword(const std::string& userName, const std::string& newPassword) {
    // The password travels as one field of the login line, so a bar or line end in it would shift
    // or split the answer. It is stored as sent, case and spaces included, and only in memory: a
    // new Account starts from the option again.
    if (upperTrimmed(userName) != upperTrimmed(options_.demoUser) || upperTrimmed(newPassword).empty() ||
        newPassword.find_first_of("|\r\n") != std::string::npos) {
        return "Not Success";
    }
    std::lock_guard lock(mutex_);
    password_ = newPassword;
    return "Success";
}

std::string Account::forgotPassword(const std::string& phone, const std::string& email) const {
    // The number must match exactly, while the address may differ in case and outer spaces.
    return phone == kMobile && upperTrimmed(email) == upperTrimmed(kEmail) ? "Success" : "Not Success";
}

std::string Account::sendSms(const std::string& productKey, const std::string& accountType,
                             const std::string& message) const {
    // These checks come before the account type, so an overlong message to a TEST account gives
    // "Not Success", not "NO". Exactly 160 characters still pass.
    if (productKey != options_.smsProductKey || upperTrimmed(message).empty() ||
        characterCount(message) > kSmsMaxCharacters) {
        return "Not Success";
    }
    for (const auto& [type, hasUsers] : kAccountTypes) {
        if (accountType == type) return hasUsers ? "Success" : "NO";
    }
    return "Not Success";
}

std::string Account::updateAnswer() const {
    // The same four values as fields 13 to 16 of the login answer, so the two must be changed
    // together.
    return (updateFlag() != 0 ? "Release " + options_.latestVersion : std::string("No update")) + "|" +
           options_.latestVersion + "|" + std::to_string(updateFlag()) + "|" + releaseDate();
}

std::string Account::whatIsNew() const {
    if (updateFlag() == 0)
        return "Version " + options_.latestVersion + "\r\nNo newer version is available.\r\n";
    return "Version " + options_.latestVersion +
           "\r\n- Faster scrip master download\r\n- Fixes and improvements\r\n";
}

std::string Account::releaseDate() const {
    // Counted back from the clock's start, not its present time, so the date holds for the whole
    // run: with an age of 3 days, a start on the 10th gives the 7th at 09:00:00.
    CivilTime date = SimClock::addDays(clock_.start(), -options_.updateAgeDays);
    date.hour = 9;
    date.minute = 0;
    date.second = 0;
    return SimClock::formatVendor(date);
}

// An unset option means no update; any value other than 0 announces one.
int Account::updateFlag() const { return options_.updateFlag.value_or(0); }

}  // namespace marketsim
