/*
 * Checks SettingsStore, which keeps market times, the login memory, the session key, the default
 * strategy and the values per scrip in small ini files. Tests seed a file or save through the
 * store, load, and then compare both the returned values and what the file holds. The functions
 * with a leading mode number read on 0 and write on 1, and the other modes tried here change
 * nothing. Many calls build on what earlier ones left in the files, so their order matters. A
 * second store on the same root plays the next start.
 */
#include "settings_store/SettingsStore.h"

#include "base/ClsErrorLogs.h"
#include "platform/BasicError.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "settings_store/MdlINIReader.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>

#include <QFile>
#include <algorithm>
#include <map>

using namespace zentor;

namespace {

class MdlSettingsTest : public ::testing::Test {
protected:
    QString file(const QString& name) const { return tmp_.path("\\settings\\" + name); }
    // The parameter hides the method of the same name, hence this->file. The default "<missing>"
    // keeps an absent key apart from one stored empty.
    QString read(const QString& file, const QString& section, const QString& key) const {
        return MdlINIReader::ReadIniString(section, key, this->file(file), "<missing>");
    }

    test::TempRoot tmp_;
    ManualClock clock_;
    ClsErrorLogs logs_{tmp_.root().root()};
    SettingsStore settings_{tmp_.root(), clock_, logs_};
};

TEST_F(MdlSettingsTest, FirstStartWritesMarketTimesButKeepsTheReadDefaultsForThisRun) {
    settings_.LoadMarketTimes();
    const MarketTimes& t = settings_.marketTimes();
    EXPECT_EQ(t.NseOpenTime, "09:15:00 AM");
    EXPECT_EQ(t.NseCloseTime, "03:30:00 PM");
    EXPECT_EQ(t.McxOpenTime, "09:00:00 AM");
    // The default used for reading, 11:30, is not the 11:55 written to the file. The first run
    // keeps 11:30 in memory, and the next start picks up 11:55.
    EXPECT_EQ(t.McxCloseTime, "11:30:00 PM");
    EXPECT_EQ(test::TempRoot::readAll(file("MktTimes.ini")),
              QByteArray("[TIME SETTING]\r\nNse Open=09:15:00 AM\r\nNse Close=03:30:00 PM\r\n"
                         "Mcx Open=09:00:00 AM\r\nMcx Close=11:55:00 PM\r\n"));

    SettingsStore nextStart(tmp_.root(), clock_, logs_);
    nextStart.LoadMarketTimes();
    EXPECT_EQ(nextStart.marketTimes().McxCloseTime, "11:55:00 PM");
}

TEST_F(MdlSettingsTest, MissingOrZeroNseOpenRewritesAllFourTimes) {
    test::TempRoot::writeAll(file("MktTimes.ini"), "[TIME SETTING]\r\nMcx Close=10:00:00 PM\r\n");
    settings_.LoadMarketTimes();
    // The missing Nse Open alone triggers the rewrite. The close time already read stays at 10:00
    // PM for this run, while the file now says 11:55 PM.
    EXPECT_EQ(settings_.marketTimes().McxCloseTime, "10:00:00 PM");
    EXPECT_EQ(read("MktTimes.ini", "TIME SETTING", "Mcx Close"), "11:55:00 PM");
    EXPECT_EQ(read("MktTimes.ini", "TIME SETTING", "Nse Open"), "09:15:00 AM");

    test::TempRoot::writeAll(file("MktTimes.ini"),
                             "[TIME SETTING]\r\nNse Open=0\r\nNse Close=3:00:00 PM\r\n");
    settings_.LoadMarketTimes();
    // A stored "0" counts as missing for the rewrite, yet the loaded times keep what the file held
    // before it: "0" and "3:00:00 PM".
    EXPECT_EQ(settings_.marketTimes().NseOpenTime, "0");
    EXPECT_EQ(settings_.marketTimes().NseCloseTime, "3:00:00 PM");
    EXPECT_EQ(read("MktTimes.ini", "TIME SETTING", "Nse Open"), "09:15:00 AM");
    EXPECT_EQ(read("MktTimes.ini", "TIME SETTING", "Nse Close"), "03:30:00 PM");

    // A stored time is left alone.
    test::TempRoot::writeAll(file("MktTimes.ini"), "[TIME SETTING]\r\nNse Open=9:00:00 AM\r\n");
    settings_.LoadMarketTimes();
    // The other three times are absent and are not filled in, because Nse Open is there.
    EXPECT_EQ(test::TempRoot::readAll(file("MktTimes.ini")),
              QByteArray("[TIME SETTING]\r\nNse Open=9:00:00 AM\r\n"));
}

TEST_F(MdlSettingsTest, RememberedPasswordIsStoredScrambledAsHexAndPrivate) {
    settings_.SaveLoginSettings({1, "TRADER1", "abc"});
    // Kept as the reference for the two other stores below. That works because scrambling the same
    // password with the same key gives the same digits each time.
    const QString stored = read("Users.ini", "LOGIN", "Password");
    // Each of the three characters becomes two hexadecimal digits.
    EXPECT_EQ(stored.size(), 6);
    EXPECT_NE(stored, "616263");  // not the plain text's own digits
    EXPECT_EQ(read("Users.ini", "LOGIN", "Remember"), "1");
    EXPECT_EQ(read("Users.ini", "LOGIN", "UserID"), "TRADER1");
    EXPECT_EQ(QFile::permissions(file("Users.ini")) &
                  (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther),
              QFileDevice::Permissions{});

    LoginMemory loaded;
    settings_.LoadLoginSettings(loaded);
    EXPECT_EQ(loaded.rememberState, 1);
    EXPECT_EQ(loaded.userId, "TRADER1");
    EXPECT_EQ(loaded.password, "abc");

    // The key read backwards scrambles to NUL characters; with more characters than the key and one
    // beyond ASCII the password still comes back whole.
    QString longPassword = QString::fromLatin1(MdlSettings::kDefaultLoginMemoryKey);
    // Any step that treated the scrambled text as a zero-terminated string would cut it at the
    // first NUL, so getting the whole password back proves that no step does.
    std::reverse(longPassword.begin(), longPassword.end());
    longPassword += QString::fromLatin1("x\xE9y");
    settings_.SaveLoginSettings({1, "T", longPassword});
    settings_.LoadLoginSettings(loaded);
    EXPECT_EQ(loaded.password, longPassword);

    // Another key scrambles differently; an empty key falls back to the built-in one.
    SettingsStore otherKey(tmp_.root(), clock_, logs_, "another-key-1");
    otherKey.SaveLoginSettings({1, "T", "abc"});
    EXPECT_NE(read("Users.ini", "LOGIN", "Password"), stored);
    otherKey.LoadLoginSettings(loaded);
    EXPECT_EQ(loaded.password, "abc");
    SettingsStore emptyKey(tmp_.root(), clock_, logs_, QString());
    emptyKey.SaveLoginSettings({1, "T", "abc"});
    EXPECT_EQ(read("Users.ini", "LOGIN", "Password"), stored);
}

TEST_F(MdlSettingsTest, RememberStateDecidesWhatIsSaved) {
    settings_.SaveLoginSettings({1, "TRADER1", "secret"});
    settings_.SaveLoginSettings({2, "OTHER", "x"});  // greyed: nothing written
    EXPECT_EQ(read("Users.ini", "LOGIN", "UserID"), "TRADER1");

    settings_.SaveLoginSettings({0, "TRADER1", "secret"});  // Cancel with the box clear
    EXPECT_EQ(read("Users.ini", "LOGIN", "Remember"), "0");
    // The keys are emptied, not removed: an absent key would read as "<missing>".
    EXPECT_EQ(read("Users.ini", "LOGIN", "UserID"), "");
    EXPECT_EQ(read("Users.ini", "LOGIN", "Password"), "");

    // Filled in beforehand, so the empty results below must have been put there by the load.
    LoginMemory loaded{0, "typed", "typed"};
    settings_.LoadLoginSettings(loaded);
    EXPECT_EQ(loaded.rememberState, 0);
    EXPECT_EQ(loaded.userId, "");
    EXPECT_EQ(loaded.password, "");
}

TEST_F(MdlSettingsTest, LoginMemoryDefaultsAndAPasswordThatIsNotHex) {
    LoginMemory fresh;
    settings_.LoadLoginSettings(fresh);
    // Without a stored file the remember box counts as ticked.
    EXPECT_EQ(fresh.rememberState, 1);
    EXPECT_EQ(fresh.userId, "");
    EXPECT_EQ(fresh.password, "");

    test::TempRoot::writeAll(file("Users.ini"),
                             "[LOGIN]\r\nRemember=1\r\nUserID=T9\r\nPassword=hand typed\r\n");
    LoginMemory partial;
    try {
        // The fields are filled one after another with the password last, so the error, number 13
        // for a type mismatch, leaves the remember state and the user in place. A caller that
        // catches it is left with a partly filled LoginMemory.
        settings_.LoadLoginSettings(partial);
        FAIL() << "a stored password that is not hexadecimal ends the load";
    } catch (const BasicError& e) {
        EXPECT_EQ(e.number(), 13);
    }
    EXPECT_EQ(partial.rememberState, 1);
    EXPECT_EQ(partial.userId, "T9");
    EXPECT_EQ(partial.password, "");
}

TEST_F(MdlSettingsTest, SessionKeyAndDefaultStrategyByMode) {
    EXPECT_EQ(settings_.SessionKeySetting(0, ""), "");
    // A write returns empty text, not the value just stored.
    EXPECT_EQ(settings_.SessionKeySetting(1, "05/01/2026|03|tok;en2"), "");
    EXPECT_EQ(settings_.SessionKeySetting(2, "ignored"), "");
    // The text returns whole, with its bars and semicolon, which also shows that mode 2 has
    // neither replaced nor cleared it.
    EXPECT_EQ(settings_.SessionKeySetting(0, ""), "05/01/2026|03|tok;en2");

    // Here a missing value reads as "0", unlike the session key, which reads as empty text. Key 0
    // is the ID and key 1 the name, as the file content at the end shows.
    for (int key = 0; key <= 3; ++key) EXPECT_EQ(settings_.DefaultStrategySetting(0, key, ""), "0");
    EXPECT_EQ(settings_.DefaultStrategySetting(1, 1, "Open Fire Strategy"), "");
    EXPECT_EQ(settings_.DefaultStrategySetting(1, 0, "7"), "");
    EXPECT_EQ(settings_.DefaultStrategySetting(2, 2, "9"), "");
    // Key 5 belongs to neither entry, so even a write with it leaves the file alone.
    EXPECT_EQ(settings_.DefaultStrategySetting(1, 5, "9"), "");
    EXPECT_EQ(settings_.DefaultStrategySetting(0, 1, ""), "Open Fire Strategy");
    EXPECT_EQ(settings_.DefaultStrategySetting(0, 0, ""), "7");
    EXPECT_EQ(settings_.DefaultStrategySetting(0, 2, ""), "0");
    EXPECT_EQ(test::TempRoot::readAll(file("Strategy.ini")),
              QByteArray("[DEFAULT STRATRGY]\r\nName=Open Fire Strategy\r\nID=7\r\n"));
}

TEST_F(MdlSettingsTest, HistoriesComeBackAsWholeNumbers) {
    EXPECT_EQ(settings_.TgtHistoryValue("NSE", 22, 1, 2.5), 0);
    EXPECT_EQ(settings_.RiskHistoryValue("NFO", 35001, 1, 0.5), 0);
    EXPECT_EQ(settings_.QtyHistoryValue("MCX", 7, 1, 150), 0);
    EXPECT_EQ(settings_.QtyHistoryValue("MCX", 8, 3, 999), 0);  // other modes do nothing

    // Fractions are dropped on reading: the stored 2.5 gives 2 and the stored 0.5 gives 0,
    // although the files keep them in full. The lowercase "nfo" is meant to reach the same
    // section.
    EXPECT_EQ(settings_.TgtHistoryValue("NSE", 22, 0, 0), 2);
    EXPECT_EQ(settings_.RiskHistoryValue("nfo", 35001, 0, 0), 0);
    EXPECT_EQ(settings_.QtyHistoryValue("MCX", 7, 0, 0), 150);
    EXPECT_EQ(settings_.QtyHistoryValue("MCX", 8, 0, 0), 0);
    EXPECT_EQ(settings_.TgtHistoryValue("NSE", 23, 0, 0), 0);

    // The key is the symbol number without the blank of the number-to-text form.
    EXPECT_EQ(test::TempRoot::readAll(file("TgtHistory.ini")), QByteArray("[NSE]\r\n22=2.5\r\n"));
    EXPECT_EQ(read("RiskHistory.ini", "NFO", "35001"), "0.5");
}

// With the symbol master's contracts known, a scrip's values are kept under its contract, so they
// follow it to another number in the next master; a value stored under a number alone (a file
// written before) is read while the contract has none, and emptied once it has.
TEST_F(MdlSettingsTest, HistoriesFollowTheScripsContract) {
    std::map<std::int32_t, HeldContract> master{{2, {"NSE", 3045, "SBIN-EQ"}}, {3, {"NSE", 1594, "INFY-EQ"}}};
    // The lambda holds the map by reference, so assigning a new map below acts as the next master
    // without registering again. The count check keeps operator[] from inserting unknown numbers,
    // which get an empty contract instead.
    settings_.setContractOfSymbol([&master](std::int32_t n) { return master.count(n) ? master[n] : HeldContract{}; });
    IniFile(file("QtyHistory.ini")).write("NSE", "2", "60");
    // Nothing is saved through the store for this scrip, so its 25 stays under the plain number 3.
    // After the change of master it is not found for number 5, but still is for number 3.
    IniFile(file("QtyHistory.ini")).write("NSE", "3", "25");
    EXPECT_EQ(settings_.QtyHistoryValue("NSE", 2, 0, 0), 60);  // as before
    EXPECT_EQ(settings_.QtyHistoryValue("NSE", 2, 1, 75), 0);
    EXPECT_EQ(settings_.TgtHistoryValue("NSE", 2, 1, 12.5), 0);
    // The key joins the contract's name and its own number with a bar, and the scrip's number in
    // the master is no part of it.
    EXPECT_EQ(read("QtyHistory.ini", "NSE", "SBIN-EQ|3045"), "75");
    // Emptying the old key matters once the number passes to another scrip, which would otherwise
    // inherit the 60.
    EXPECT_EQ(read("QtyHistory.ini", "NSE", "2"), "");
    EXPECT_EQ(read("TgtHistory.ini", "NSE", "SBIN-EQ|3045"), "12.5");

    // The next master: AXISBANK takes 2, SBIN moves to 4, INFY to 5.
    master = {{2, {"NSE", 5900, "AXISBANK-EQ"}}, {4, {"NSE", 3045, "SBIN-EQ"}}, {5, {"NSE", 1594, "INFY-EQ"}}};
    // Number 4 was never written to. The 75 is found because the contract behind it is the one
    // that number 2 had before.
    EXPECT_EQ(settings_.QtyHistoryValue("NSE", 4, 0, 0), 75);
    EXPECT_EQ(settings_.TgtHistoryValue("NSE", 4, 0, 0), 12);
    // The new holder of number 2 has nothing under its contract, and the plain key was emptied
    // above, so it starts from 0.
    EXPECT_EQ(settings_.QtyHistoryValue("NSE", 2, 0, 0), 0);
    EXPECT_EQ(settings_.TgtHistoryValue("NSE", 2, 0, 0), 0);
    // INFY has nothing under its contract: its new number's key, as it always was.
    EXPECT_EQ(settings_.QtyHistoryValue("NSE", 5, 0, 0), 0);
    // A number the master does not have is its own key.
    EXPECT_EQ(settings_.QtyHistoryValue("NSE", 3, 0, 0), 25);
}

TEST_F(MdlSettingsTest, FailureLinesFollowTheSettingsForm) {
    // The stamp comes from this clock, so it is set before the call. 5 January is written as
    // 05/01/2026, day first.
    clock_.setNow(QDateTime(QDate(2026, 1, 5), QTime(10, 20, 30)));
    settings_.LogFailure("SetSettingRobotic", 13, "Type mismatch");
    EXPECT_EQ(test::TempRoot::readAll(tmp_.path("\\Logs\\Error.txt")),
              QByteArray("05/01/2026 10:20:30: Module name: Settings->SetSettingRobotic()ErrNumber: 13 -> "
                         "Type mismatch\r\n"));
}

}  // namespace
