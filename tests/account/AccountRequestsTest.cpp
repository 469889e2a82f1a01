// The account requests: update check, passwords and SMS, answered from a table.

#include "account/LoginSession.h"
#include "account/PasswordRequests.h"
#include "account/SmsRequest.h"
#include "account/UpdateCheck.h"
#include "tests/account/AccountFakes.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>

namespace zentor {
namespace {

using accounttest::RecordingEventLog;
using accounttest::ScriptedPrompts;
using accounttest::TableFetch;

// Only a prefix for the addresses that TableFetch looks up in its table; no request leaves the
// test.
const QString kBase = QStringLiteral("http://127.0.0.1:9");
const QString kNoConnection = QStringLiteral("This application was unable to connect to the server.");

// ---- update check -----------------------------------------------------------------------------

TEST(UpdateCheckTest, OffersOnlyAFlaggedNewerVersion) {
    // The parts are expected to compare as numbers: 4.10 is newer than 4.9 because 10 > 9,
    // although it sorts earlier as text. Missing parts count as zero, so 4.0.0 equals 4.00 while
    // 4.0.1 is newer. A flag of 0 withholds even a newer version, and an empty or non-numeric
    // latest version is not offered.
    const struct {
        const char* installed;
        const char* latest;
        int flag;
        bool offered;
    } cases[] = {
        {"4.00", "4.00", 1, false}, {"4.00", "4.0.0", 1, false}, {"4.00", "4.01", 0, false},
        {"4.00", "4.01", 1, true},  {"4.00", "3.99", 1, false},  {"4.9", "4.10", 1, true},
        {"4.00", "4.0.1", 1, true}, {"4.00", "", 1, false},      {"4.00", "v5", 1, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UpdateOffered(QString::fromLatin1(c.installed), QString::fromLatin1(c.latest), c.flag),
                  c.offered)
            << c.installed << " -> " << c.latest << " flag " << c.flag;
}

class UpdateRequestTest : public ::testing::Test {
protected:
    LoginSession session;
    TableFetch fetch;
    RecordingEventLog log;
    // Declared after the session, the fetch and the log because it is constructed from them;
    // members are initialised in the order of declaration.
    UpdateCheck check{
        session, fetch, log, [] { return kBase; }, QStringLiteral("Acme Trader"), QStringLiteral("4.00")};
    // TableFetch compares whole addresses, and any other spelling answers empty, so a wrongly
    // built request shows up as a failed one.
    const QString url = kBase + QStringLiteral("/api/at_newupdates.asp?pid=Zentor%20Platform");

    // The state a login leaves: latest equals installed and the flag is 0, so no update is on
    // offer until an answer changes these values.
    void SetUp() override {
        session.UpdateNote = QStringLiteral("login note");
        session.LatestVersion = QStringLiteral("4.00");
        session.UpdateFlag = 0;
    }
};

TEST_F(UpdateRequestTest, FourFieldsReplaceTheValuesAndOfferTheUpdate) {
    // The blanks around the bars must be trimmed before the fields are stored. The date is day
    // first: 25 cannot be a month.
    fetch.answers[url] = QStringLiteral(" note | 4.01 | 1 | 25/01/2026 ");
    bool shown = false;
    EXPECT_TRUE(check.CheckForUpdates([&] { shown = true; }));
    EXPECT_TRUE(shown);
    EXPECT_EQ(fetch.urls, QStringList{url});
    EXPECT_EQ(fetch.captions.value(0), QStringLiteral("Update Request..."));
    EXPECT_EQ(session.UpdateNote, QStringLiteral("note"));
    EXPECT_EQ(session.LatestVersion, QStringLiteral("4.01"));
    EXPECT_EQ(session.UpdateFlag, 1);
    EXPECT_EQ(session.UpdateDate, *dt::fromParts(2026, 1, 25));
    // The texts follow from the values just stored: 4.01 is newer than the installed 4.00 and the
    // flag is 1, so the window offers the update.
    const UpdateWindowTexts t = check.Texts();
    EXPECT_EQ(t.title, QStringLiteral("New version of Acme Trader update is avilable!"));
    EXPECT_EQ(t.details, QStringLiteral("Acme Trader v4.01 is now available (You have installed v4.00)."));
    EXPECT_EQ(t.updateButton, QStringLiteral("Install &Update"));
    EXPECT_EQ(t.caption, QStringLiteral(" Upgrade to a newer version"));
    EXPECT_EQ(check.UpdateLogLine(),
              QStringLiteral("The application is request to install important updates."));
}

// Exactly four fields are required: the answers here have one, one, three and five. The last two
// carry a well-formed 4.01, which still must not reach the session.
TEST_F(UpdateRequestTest, ShortOrMisshapenAnswersLeaveTheLoginValues) {
    for (const QString& answer : {QStringLiteral(""), QStringLiteral("ok"), QStringLiteral("note|4.01|1"),
                                  QStringLiteral("a|4.01|1|25/01/2026|x")}) {
        fetch.answers[url] = answer;
        bool shown = false;
        EXPECT_FALSE(check.CheckForUpdates([&] { shown = true; })) << answer.toStdString();
        // The callback runs after a refused answer too, so the window opens whether or not the
        // request brought new values.
        EXPECT_TRUE(shown);
        EXPECT_EQ(session.LatestVersion, QStringLiteral("4.00"));
        EXPECT_EQ(session.UpdateNote, QStringLiteral("login note"));
    }
    const UpdateWindowTexts t = check.Texts();
    EXPECT_EQ(t.title, QStringLiteral("New version of Acme Trader update is not avilable!"));
    EXPECT_EQ(t.details, QStringLiteral("You have Acme Trader updated v4.00"));
    EXPECT_EQ(t.updateButton, QStringLiteral("&Re-Install"));
    EXPECT_EQ(t.caption, QStringLiteral(" Re-Installation or Upgrade"));
}

TEST_F(UpdateRequestTest, AFieldThatDoesNotConvertKeepsOnlyItsOwnValue) {
    // No answer below carries 7, so finding it afterwards proves that "yes" left the flag alone
    // instead of turning it into 0.
    session.UpdateFlag = 7;
    fetch.answers[url] = QStringLiteral("n|4.02|yes|26/01/2026");
    check.RequestUpdates();
    EXPECT_EQ(session.LatestVersion, QStringLiteral("4.02"));
    EXPECT_EQ(session.UpdateFlag, 7);
    EXPECT_EQ(session.UpdateDate, *dt::fromParts(2026, 1, 26));
    // The reverse case: the flag converts and goes from 7 to 0, while "someday" leaves the date of
    // the previous answer in place.
    fetch.answers[url] = QStringLiteral("n|4.03|0|someday");
    check.RequestUpdates();
    EXPECT_EQ(session.UpdateFlag, 0);
    EXPECT_EQ(session.UpdateDate, *dt::fromParts(2026, 1, 26));
}

TEST_F(UpdateRequestTest, ReleaseNotesNeedSixCharacters) {
    const QString notesUrl = kBase + QStringLiteral("/api/at_WhatIsNew.txt");
    // A value set beforehand shows that a refused download leaves the caller's text untouched.
    QString notes = QStringLiteral("earlier");
    // Five characters, one short of the minimum, so the answer counts as not downloaded.
    fetch.answers[notesUrl] = QStringLiteral("12345");
    EXPECT_FALSE(check.GetWhatIsNew(notes));
    EXPECT_EQ(notes, QStringLiteral("earlier"));
    EXPECT_EQ(log.lines.back(), QStringLiteral("New update details is not download."));
    // Eleven characters with the line break, which must arrive unchanged.
    fetch.answers[notesUrl] = QStringLiteral("Fixes\r\nmore");
    EXPECT_TRUE(check.GetWhatIsNew(notes));
    EXPECT_EQ(notes, QStringLiteral("Fixes\r\nmore"));
    // The log keeps the lines of both calls: the first line is from the refused download, the last
    // from the successful one.
    EXPECT_EQ(log.lines.first(), QStringLiteral("Request to download what is new update..."));
    EXPECT_EQ(log.lines.back(), QStringLiteral("New update details is download successfully."));
    EXPECT_EQ(fetch.captions.back(), QStringLiteral("WhatIs New..."));
}

// ---- passwords --------------------------------------------------------------------------------

class PasswordFlowTest : public ::testing::Test {
protected:
    // The flows share this session through the context, so a test can read from it what a flow
    // changed.
    LoginSession session;
    // The dash is absent from the expected addresses, where the number reads AB12CD34.
    ProductId productId{QStringLiteral("AB12-CD34")};
    TableFetch fetch;
    ScriptedPrompts prompts;
    AccountContext context{
        session, productId, fetch, prompts, [] { return kBase; }, QStringLiteral("Zentor")};

    // The blank, the plus, the at sign and the number sign are chosen because they must be
    // percent-encoded in an address.
    void SetUp() override {
        session.UserName = QStringLiteral("trader one");
        session.Password = QStringLiteral("SECRET");
        session.MobileNo = QStringLiteral("9876543210");
        session.Email = QStringLiteral("a+b@example.com");
        session.DealerId = QStringLiteral("D#1");
        session.SupportText = QStringLiteral("call us");
    }
    // Takes the password already percent-encoded and appends it as it is, so each test spells out
    // the encoding it expects.
    QString changeUrl(const QString& password) const {
        return kBase +
               QStringLiteral(
                   "/api/at_ChangePassword.asp?ProductNo=AB12CD34&UserName=trader%20one&Password=") +
               password;
    }
};

TEST_F(PasswordFlowTest, ChangeChecksRunInOrderAndNeverReachTheServer) {
    using O = ChangePasswordFlow::Outcome;
    // Each row fails at one check and satisfies those before it. The blank current password would
    // also be a wrong one, so its message shows that emptiness is tested first. "NEW" against "NEW
    // " shows that the confirmation is compared with its blanks.
    const struct {
        const char* current;
        const char* fresh;
        const char* confirm;
        O outcome;
        const char* message;
    } cases[] = {
        {"  ", "NEW", "NEW", O::EmptyOld, "Please Enter Password! "},
        {"SECRET", "   ", "   ", O::EmptyNew, "Please Enter New Password! "},
        {"SECRET", "NEW", "NEW ", O::Mismatch, "New password not equal to confirm password!"},
        {"WRONG", "NEW", "NEW", O::WrongPassword, "Invalid Password, try again!"},
    };
    ChangePasswordFlow flow(context);
    for (const auto& c : cases) {
        EXPECT_EQ(flow.Change(QString::fromLatin1(c.current), QString::fromLatin1(c.fresh),
                              QString::fromLatin1(c.confirm)),
                  c.outcome);
        EXPECT_EQ(prompts.lastText(), QString::fromLatin1(c.message));
    }
    EXPECT_EQ(prompts.shown.back().title, QStringLiteral("Login"));
    // All four refusals happen locally, so not one address was fetched.
    EXPECT_TRUE(fetch.urls.isEmpty());
}

TEST_F(PasswordFlowTest, ASuccessfulChangeBecomesTheCurrentPassword) {
    // Expected encoding of "A+b #%": the plus becomes %2B, the blank %20, the number sign %23 and
    // the percent sign %25. Sent raw, the number sign would end the query and the percent sign
    // would start an escape.
    fetch.answers[changeUrl(QStringLiteral("A%2Bb%20%23%25"))] = QStringLiteral("Success");
    ChangePasswordFlow flow(context);
    // The current password is compared without regard to letter case.
    EXPECT_EQ(flow.Change(QStringLiteral("secret"), QStringLiteral("A+b #%"), QStringLiteral("A+b #%")),
              ChangePasswordFlow::Outcome::Sent);
    EXPECT_EQ(fetch.urls.value(0), changeUrl(QStringLiteral("A%2Bb%20%23%25")));
    EXPECT_EQ(prompts.lastText(), QStringLiteral("Password Changed Successfully!"));
    // The session keeps the password in capitals, whereas the request carried it as typed.
    EXPECT_EQ(session.Password, QStringLiteral("A+B #%"));
    EXPECT_EQ(fetch.captions.value(0), QStringLiteral("Request ChangePassword..."));
    // The former password is refused at once, which proves that the comparison uses the replaced
    // session value.
    EXPECT_EQ(flow.Change(QStringLiteral("SECRET"), QStringLiteral("X"), QStringLiteral("X")),
              ChangePasswordFlow::Outcome::WrongPassword);
}

TEST_F(PasswordFlowTest, AnswersOtherThanSuccessReportAndKeepThePassword) {
    // Only the exact text "Success" is a success. Another letter case or a trailing blank is
    // treated like an empty answer, as a lost connection.
    const struct {
        const char* answer;
        const char* message;
    } cases[] = {
        {"Not Success", "Not SuccessFor support: call us"},
        {"success", "This application was unable to connect to the server."},
        {"Success ", "This application was unable to connect to the server."},
        {"", "This application was unable to connect to the server."},
    };
    ChangePasswordFlow flow(context);
    for (const auto& c : cases) {
        fetch.answers[changeUrl(QStringLiteral("NEW"))] = QString::fromLatin1(c.answer);
        // Sent means that the request went out, not that the server accepted it; the result is
        // seen in the message and in the session.
        EXPECT_EQ(flow.Change(QStringLiteral("SECRET"), QStringLiteral("NEW"), QStringLiteral("NEW")),
                  ChangePasswordFlow::Outcome::Sent);
        EXPECT_EQ(prompts.lastText(), QString::fromLatin1(c.message));
        EXPECT_EQ(prompts.shown.back().icon, MsgIcon::Critical);
        // The unchanged password is also what lets the next row pass the check of the current one.
        EXPECT_EQ(session.Password, QStringLiteral("SECRET"));
    }
}

TEST_F(PasswordFlowTest, ForgottenPasswordSendsTheSessionValuesEncoded) {
    ForgotPasswordFlow flow(context);
    EXPECT_EQ(flow.Reset(QStringLiteral(" ")), ForgotPasswordFlow::Outcome::EmptyMobile);
    EXPECT_EQ(prompts.lastText(), QStringLiteral("Please Enter Mobile No. "));
    // The number is compared as a whole, so the stored number with a leading 0 is a different one.
    EXPECT_EQ(flow.Reset(QStringLiteral("09876543210")), ForgotPasswordFlow::Outcome::WrongMobile);
    EXPECT_EQ(prompts.lastText(), QStringLiteral("Invalid mobile number, try again!"));
    EXPECT_EQ(prompts.shown.back().title, QStringLiteral("Forgot password"));
    EXPECT_TRUE(fetch.urls.isEmpty());

    const QString url = kBase + QStringLiteral(
                                    "/api/at_ForgotPassword.asp?ProductNo=AB12CD34&PhoneNo=9876543210"
                                    "&EmailId=a%2Bb%40example.com&DelarId=D%231");
    fetch.answers[url] = QStringLiteral("Success");
    EXPECT_EQ(flow.Reset(QStringLiteral("9876543210")), ForgotPasswordFlow::Outcome::Sent);
    EXPECT_EQ(fetch.urls.value(0), url);
    // The message names the number and the email in plain form; the encoding applies to the
    // address only.
    EXPECT_EQ(prompts.lastText(), QStringLiteral(" The password will be sent to your SMS (9876543210) as "
                                                 "well as Email (a+b@example.com) shortly."));
    fetch.answers[url] = QStringLiteral("Not Success");
    flow.Reset(QStringLiteral("9876543210"));
    EXPECT_EQ(prompts.lastText(), QStringLiteral("Not Success\nFor support: call us"));
}

TEST(PasswordHelpersTest, BoxTextAndKeepSignedIn) {
    // Ampersands are dropped wherever they stand and letters become capitals.
    EXPECT_EQ(PasswordBoxText(QStringLiteral("ab&c1&")), QStringLiteral("ABC1"));
    test::TempRoot root;
    const QString users = root.path(QStringLiteral("\\settings\\Users.ini"));
    // Nothing has been written yet, so this reads the default, which is to stay signed in.
    EXPECT_TRUE(ReadKeepSignedIn(users));
    WriteKeepSignedIn(users, false);
    EXPECT_FALSE(ReadKeepSignedIn(users));
    // Writing true over false shows that the stored value is replaced and not merely missing.
    WriteKeepSignedIn(users, true);
    EXPECT_TRUE(ReadKeepSignedIn(users));
}

// ---- SMS --------------------------------------------------------------------------------------

class SmsFlowTest : public ::testing::Test {
protected:
    LoginSession session;
    TableFetch fetch;
    ScriptedPrompts prompts;
    // The clock is a function fixed at 14:05:09, so the time appended to each message is the same
    // in every run. Like the fixtures above, the flow comes after the members it is built from.
    SmsFlow flow{session,
                 fetch,
                 prompts,
                 [] { return kBase; },
                 QStringLiteral("5917"),
                 [] { return *dt::fromParts(2026, 1, 5, 14, 5, 9); },
                 QStringLiteral("Zentor")};
    // " (SENT TIME 2:05:09 PM)" is 23 characters.
    static constexpr int kSuffix = 23;
    void SetUp() override { session.SupportText = QStringLiteral("call us"); }
};

TEST_F(SmsFlowTest, ChecksRunInOrderAndTheLimitCountsTheSentText) {
    using O = SmsFlow::Outcome;
    // 160 - 23 = 137 characters, which with the suffix make exactly 160, the longest text allowed.
    // One more gives 161 and is refused.
    const QString fits(160 - kSuffix, QLatin1Char('x'));
    // Each refused row leaves its other fields acceptable, so only the check it names can stop it.
    // The last row has 145 characters with its blanks; with the suffix that would be 168, so it
    // passes only because the blanks are removed before counting.
    const struct {
        QString message;
        QString sender;
        QString account;
        O outcome;
    } cases[] = {
        {QStringLiteral("   "), QStringLiteral("me"), QStringLiteral("DEMO"), O::EmptyMessage},
        {QStringLiteral("hi"), QStringLiteral(" "), QStringLiteral("DEMO"), O::EmptySender},
        {QStringLiteral("hi"), QStringLiteral("me"), QString(), O::NoAccount},
        {fits + QLatin1Char('x'), QStringLiteral("me"), QStringLiteral("DEMO"), O::TooLong},
        // Surrounding blanks are not sent, so they do not count.
        {QStringLiteral("     ") + fits + QStringLiteral("   "), QStringLiteral("me"), QStringLiteral("DEMO"),
         O::Sent},
    };
    for (const auto& c : cases) EXPECT_EQ(flow.Send(c.message, c.sender, c.account), c.outcome);
    // Four of the five rows are refused before the server is asked, so a single address remains.
    ASSERT_EQ(fetch.urls.size(), 1);
    // The suffix follows the last x directly, so the trailing blanks are gone; its blanks,
    // brackets and colons are encoded as well.
    EXPECT_TRUE(fetch.urls[0].endsWith(fits + QStringLiteral("%20%28SENT%20TIME%202%3A05%3A09%20PM%29")));
    // Each refusal shows one message, so index 3 belongs to the fourth row, the text that is too
    // long.
    EXPECT_EQ(prompts.shown[3].text,
              QStringLiteral("Sorry!! Maximum length of a message is 160 characters only"));
    EXPECT_EQ(prompts.shown[3].icon, MsgIcon::None);
}

TEST_F(SmsFlowTest, TheRequestCarriesEveryCharacterAndTheAnswersAreExact) {
    // The outer blanks are cut and everything else is kept: the ampersand becomes %26, the comma
    // %2C, the line break %0D%0A, and the number, plus and percent signs %23, %2B and %25. A raw
    // ampersand would end the Message parameter early.
    const QString url =
        kBase + QStringLiteral("/api/at_SendSms.asp?Pkey=5917&Acctype=PREMIAM&Message=") +
        QStringLiteral("BUY%20A%26B%2C%0D%0ASELL%20%23%2B%25%20%28SENT%20TIME%202%3A05%3A09%20PM%29");
    // Answers are matched with their letter case: "NO" reports an empty group, while "no" is
    // unknown and reads as a lost connection.
    const struct {
        const char* answer;
        const char* message;
    } cases[] = {
        {"Success", " The SMS send successfully."},
        {"Not Success", "Not Success\nFor support: call us"},
        {"NO", "Not Success, Group is empty.\nFor support: call us"},
        {"no", "This application was unable to connect to the server."},
        {"", "This application was unable to connect to the server."},
    };
    for (const auto& c : cases) {
        fetch.answers[url] = QString::fromLatin1(c.answer);
        // The outcome is Sent for each of these answers, so the message is the only thing that
        // tells them apart.
        EXPECT_EQ(flow.Send(QStringLiteral(" BUY A&B,\r\nSELL #+% "), QStringLiteral("me"),
                            QStringLiteral("PREMIAM")),
                  SmsFlow::Outcome::Sent);
        EXPECT_EQ(fetch.urls.back(), url);
        EXPECT_EQ(prompts.lastText(), QString::fromLatin1(c.message));
    }
}

TEST(SmsSettingsTest, ProductKeyIsASettingWithTheOldValueAsDefault) {
    test::TempRoot root;
    const QString others = root.path(QStringLiteral("\\settings\\Others.ini"));
    // The file does not exist yet, so the default is returned.
    EXPECT_EQ(SmsProductKey(others), QStringLiteral("5917"));
    // The same path now gives 6001, so the setting is read again on each call and not remembered
    // from the first.
    test::TempRoot::writeAll(others, "[SMS]\r\nProductKey=6001\r\n");
    EXPECT_EQ(SmsProductKey(others), QStringLiteral("6001"));
    // Comparing whole lists fixes the order of the account types as well as their spelling.
    EXPECT_EQ(SmsAccountTypes(),
              (QStringList{QStringLiteral("DEMO"), QStringLiteral("PREMIAM"), QStringLiteral("CLIENT"),
                           QStringLiteral("IIFL"), QStringLiteral("TEST")}));
}

}  // namespace
}  // namespace zentor
