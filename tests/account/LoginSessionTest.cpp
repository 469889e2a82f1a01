/*
 * Checks how the server's login answer is turned into session values, and how the product ID is
 * masked and versions are compared. answer() builds the text, and parse() passes it to
 * ParseLoginAnswer with the fixture's session, product ID, log and prompts. A test then looks at
 * the returned kind, at what changed, and at which boxes or update windows came up. The session
 * lasts for the whole test, so a second parse shows what an answer overwrites and what it leaves
 * alone.
 */
#include "account/LoginSession.h"
#include "tests/account/AccountFakes.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace zentor {
namespace {

using RecordingLog = accounttest::RecordingEventLog;
using RecordingPrompts = accounttest::ScriptedPrompts;

// A 31-field answer with the used fields filled; `changes` sets single fields.
QString answer(const std::vector<std::pair<int, QString>>& changes = {}, int count = 31) {
    QStringList f;
    // Each field starts with its own index as text, so a value read from the wrong place shows up
    // as, say, "x9" instead of passing as empty.
    for (int i = 0; i < 31; ++i) f << QStringLiteral("x%1").arg(i);
    f[5] = QStringLiteral(" Market holiday tomorrow ");
    f[6] = QStringLiteral("02/01/2026 10:30:00");
    f[7] = QStringLiteral("DEMO");
    f[8] = QStringLiteral("Secret1");
    f[10] = QStringLiteral("demo@example.com");
    f[12] = QStringLiteral("9800000000");
    f[13] = QStringLiteral("note");
    f[14] = QStringLiteral("4.0.1");
    f[15] = QStringLiteral("1");
    f[16] = QStringLiteral("01/01/2026 09:00:00");
    f[17] = QStringLiteral("1800 00 00");
    f[22] = QStringLiteral("DLR1");
    f[23] = QStringLiteral("AAAAA-BBBBB-CCCCC-DDDDD-77");
    f[30] = QStringLiteral("USR");
    // Changes are made while the list has its full 31 entries, so n must lie between 0 and 30
    // whatever the count.
    for (const auto& [n, v] : changes) f[n] = v;
    // A count of 30 drops the last field; 32 adds an empty one, which leaves the text ending in
    // '|'.
    f.resize(count);
    return f.join(QLatin1Char('|'));
}

class ParseLoginAnswerTest : public ::testing::Test {
protected:
    LoginAnswerKind parse(const QString& text) {
        // The context is built anew for each call, but it leads to the same log, prompts and
        // counter, so their entries add up until a test clears them.
        const LoginAnswerContext context{log, prompts, QStringLiteral("Zentor Platform"),
                                         [this] { ++updateWindows; }};
        return ParseLoginAnswer(text, session, productId, context);
    }

    RecordingLog log;
    RecordingPrompts prompts;
    LoginSession session;
    ProductId productId;
    int updateWindows = 0;
};

TEST_F(ParseLoginAnswerTest, ThirtyOneFieldsFillEveryValueTrimmed) {
    session.SupportText = QStringLiteral("old support");
    EXPECT_EQ(parse(answer()), LoginAnswerKind::Parsed);
    EXPECT_EQ(session.AdminMessage, QStringLiteral("Market holiday tomorrow"));
    EXPECT_EQ(session.UserName, QStringLiteral("DEMO"));
    // Case is ignored but the length is not: the stored "Secret1" matches "secret1", while one
    // character fewer or more fails.
    EXPECT_TRUE(session.PasswordMatches(QStringLiteral("secret1")));
    EXPECT_FALSE(session.PasswordMatches(QStringLiteral("secret")));
    EXPECT_FALSE(session.PasswordMatches(QStringLiteral("secret12")));
    EXPECT_EQ(session.Email, QStringLiteral("demo@example.com"));
    EXPECT_EQ(session.MobileNo, QStringLiteral("9800000000"));
    EXPECT_EQ(session.UpdateNote, QStringLiteral("note"));
    EXPECT_EQ(session.LatestVersion, QStringLiteral("4.0.1"));
    EXPECT_EQ(session.UpdateFlag, 1);
    EXPECT_EQ(session.SupportText, QStringLiteral("1800 00 00"));
    EXPECT_EQ(session.DealerId, QStringLiteral("DLR1"));
    EXPECT_EQ(session.UserKind, QStringLiteral("USR"));
    EXPECT_EQ(dt::formatDateTime(session.LastLoginTime), QStringLiteral("02/01/2026 10:30:00"));
    EXPECT_EQ(dt::formatDateTime(session.UpdateDate), QStringLiteral("01/01/2026 09:00:00"));
    EXPECT_EQ(productId.value(), QStringLiteral("AAAAA-BBBBB-CCCCC-DDDDD-77"));
    // A complete answer is taken silently, with no box and no log line.
    EXPECT_TRUE(prompts.shown.empty());
    EXPECT_TRUE(log.lines.isEmpty());
}

TEST_F(ParseLoginAnswerTest, ProductIdReplacedOnlyWhenUnsetOrUserKindUsr) {
    const struct {
        const char* current;
        const char* kind;
        const char* expected;
    } cases[] = {
        {"0", "ADM", "NEW-ID"},        {"0", "USR", "NEW-ID"},        {"KEEP-ID", "USR", "NEW-ID"},
        {"KEEP-ID", "ADM", "KEEP-ID"}, {"KEEP-ID", "usr", "KEEP-ID"},
    };
    for (const auto& c : cases) {
        productId.set(QString::fromLatin1(c.current));
        parse(answer({{23, QStringLiteral(" NEW-ID ")}, {30, QString::fromLatin1(c.kind)}}));
        EXPECT_EQ(productId.value(), QString::fromLatin1(c.expected)) << c.current << " " << c.kind;
    }
}

TEST_F(ParseLoginAnswerTest, WordsAndWrongCountsChangeNothing) {
    // Fills the session first, so the cases below can show that it survives them. It also stores
    // the support number that the boxes quote.
    parse(answer());
    const LoginSession before = session;
    const QString id = productId.value();

    const struct {
        QString text;
        LoginAnswerKind kind;
        int boxes;
        int updateWindows;
    } cases[] = {
        {QStringLiteral("2FA"), LoginAnswerKind::Refused, 1, 0},
        {QStringLiteral("IP-2FA"), LoginAnswerKind::Refused, 1, 0},
        {QStringLiteral("2fa"), LoginAnswerKind::TooFewFields, 1, 0},
        {answer({}, 30), LoginAnswerKind::TooFewFields, 1, 0},
        {answer({}, 32), LoginAnswerKind::TooManyFields, 0, 1},
    };
    for (const auto& c : cases) {
        prompts.shown.clear();
        log.lines.clear();
        updateWindows = 0;
        EXPECT_EQ(parse(c.text), c.kind) << c.text.toStdString();
        EXPECT_EQ(static_cast<int>(prompts.shown.size()), c.boxes) << c.text.toStdString();
        EXPECT_EQ(updateWindows, c.updateWindows);
        EXPECT_EQ(session.UserName, before.UserName);
        EXPECT_EQ(session.AdminMessage, before.AdminMessage);
        EXPECT_EQ(session.UpdateFlag, before.UpdateFlag);
        EXPECT_EQ(productId.value(), id);
        for (const auto& box : prompts.shown) {
            EXPECT_EQ(box.icon, MsgIcon::Critical);
            EXPECT_EQ(box.title, QStringLiteral("Zentor Platform"));
            // The number comes from the full answer parsed at the start, since none of these texts
            // was allowed to replace it.
            EXPECT_TRUE(box.text.endsWith(QStringLiteral("\nFor support: 1800 00 00")))
                << box.text.toStdString();
        }
    }
}

TEST_F(ParseLoginAnswerTest, RefusalLogsTwoLinesAndExplains) {
    parse(QStringLiteral("IP-2FA"));
    // The log gets the explanation on one line, while the box breaks it up and adds the support
    // line.
    EXPECT_EQ(log.lines,
              (QStringList{"Login Failed", "Access denied. Get approval to login to the VPS/cloud server"}));
    ASSERT_EQ(prompts.shown.size(), 1U);
    EXPECT_TRUE(prompts.shown[0].text.startsWith(
        QStringLiteral("Access denied.\nGet approval to login to the VPS/cloud server.\nFor support: ")));
}

TEST_F(ParseLoginAnswerTest, BadUpdateFlagKeepsItsValueAndTheRestIsRead) {
    // A value that no answer here contains, so finding it afterwards proves that the field was
    // skipped and not set to 0.
    session.UpdateFlag = 7;
    EXPECT_EQ(parse(answer({{15, QStringLiteral("abc")}, {22, QStringLiteral("LATER")}})),
              LoginAnswerKind::Parsed);
    EXPECT_EQ(session.UpdateFlag, 7);
    // Field 22 comes after the bad field 15, so reading went on past the error.
    EXPECT_EQ(session.DealerId, QStringLiteral("LATER"));
    ASSERT_EQ(prompts.shown.size(), 1U);
    EXPECT_EQ(prompts.shown[0].text, QStringLiteral("Type mismatch"));
    EXPECT_EQ(prompts.shown[0].title, QStringLiteral("13"));

    prompts.shown.clear();
    // All digits, but too large for a 32-bit integer. It is reported with title 6, unlike the 13
    // for text that is not a number.
    parse(answer({{15, QStringLiteral("99999999999")}}));
    ASSERT_EQ(prompts.shown.size(), 1U);
    EXPECT_EQ(prompts.shown[0].title, QStringLiteral("6"));
}

TEST_F(ParseLoginAnswerTest, EmptyFieldsEmptyTheCredentials) {
    parse(answer());
    // Blank fields still count, so this is a full answer. It overwrites the credentials of the
    // first one, and the empty date becomes the zero date.
    parse(QStringList(31, QString()).join(QLatin1Char('|')));
    EXPECT_TRUE(session.UserName.isEmpty());
    EXPECT_TRUE(session.Password.isEmpty());
    EXPECT_DOUBLE_EQ(session.UpdateDate, 0.0);
}

TEST(ProductIdTest, MaskedInTheLog) {
    // An unset ID gets a full mask of fixed shape. Otherwise the last four letters or digits stay
    // readable and hyphens keep their places: in AB12C-DE34F-77 those are 4, F, 7 and 7. An ID of
    // two characters is therefore shown whole.
    EXPECT_EQ(ProductId().Masked(), QStringLiteral("XXXXX-XXXXX-XXXXX-XXXXX-XX"));
    EXPECT_EQ(ProductId(QStringLiteral("AB12C-DE34F-77")).Masked(), QStringLiteral("XXXXX-XXX4F-77"));
    EXPECT_EQ(ProductId(QStringLiteral("ab")).Masked(), QStringLiteral("ab"));
}

// Versions are compared part by part as numbers: "4.00" equals 4.0.0, "4.01" reads as 4.1, and
// "10.0" beats 4 although it sorts lower as text. Text that cannot be read as a version is not
// offered, and neither is a newer one whose flag is 0.
TEST(CheckVersionTest, OffersOnlyANewerFlaggedVersion) {
    const ProgramVersion installed{4, 0, 0};
    const struct {
        const char* latest;
        int flag;
        bool offered;
    } cases[] = {
        {"4.00", 1, false},  {"4.0.0", 1, false}, {"4.0.1", 1, true}, {"4.01", 1, true},
        {"4.0.1", 0, false}, {"3.99", 1, false},  {"4.10", 1, true},  {"10.0", 1, true},
        {"", 1, false},      {"abc", 1, false},   {"4..1", 1, false}, {" 4.1 ", 1, true},
    };
    for (const auto& c : cases) {
        RecordingLog log;
        LoginSession session;
        session.LatestVersion = QString::fromLatin1(c.latest);
        session.UpdateFlag = c.flag;
        EXPECT_EQ(CheckVersion(session, log, installed), c.offered) << c.latest << " flag " << c.flag;
        // The installed version is logged once per check, whatever the outcome.
        EXPECT_EQ(log.lines, QStringList{QStringLiteral("Application versions 4.00")});
    }
    // The installed side is numeric too: 4.10.0 is newer than 4.9.
    RecordingLog log;
    LoginSession session;
    session.LatestVersion = QStringLiteral("4.9");
    // The flag is set so that the version comparison alone can refuse the offer.
    session.UpdateFlag = 1;
    EXPECT_FALSE(CheckVersion(session, log, ProgramVersion{4, 10, 0}));
}

// With a third part of 0 the text has two parts and the second is padded to two digits, as in
// 4.00. Otherwise all three parts are written without padding, as in 4.0.3.
TEST(CheckVersionTest, InstalledVersionText) {
    EXPECT_EQ(InstalledVersionText({4, 0, 0}), QStringLiteral("4.00"));
    EXPECT_EQ(InstalledVersionText({4, 12, 0}), QStringLiteral("4.12"));
    EXPECT_EQ(InstalledVersionText({4, 0, 3}), QStringLiteral("4.0.3"));
}

}  // namespace
}  // namespace zentor
