// The vendor's endpoints of the simulator as the workstation's login road reads them: the login
// answers, the update check, the account requests, the scrip master and the download site.

#include "tests/support/MarketSim.h"
#include "tests/tools/marketsim/SimClient.h"

#include <gtest/gtest.h>
#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QSet>
#include <QTemporaryDir>
#include <QUrl>

namespace zentor::test {
namespace {

// The dates expected below follow from this time, unless a test sets a clock of its own.
const QString kClock = QStringLiteral("2024-03-05 10:00:00");  // a Tuesday

// Empty fields are kept, so a field's index stays the same whatever the others hold. An empty
// answer gives one empty field, not an empty list.
QStringList fieldsOf(const QByteArray& answer) { return QString::fromUtf8(answer).split('|'); }

// Encodes characters such as "&", "#", "+" and "%", which would otherwise end the value or change
// its meaning within the query.
QString encoded(const QString& value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); }

// A simulator started with the extra options, and a client of it.
struct Sim {
    // When the start fails, client stays null. A test must therefore assert started before it
    // calls get() or login(), which use the client unchecked.
    explicit Sim(const QStringList& options) {
        started = sim.start(QStringList{"--clock", kClock} + options);
        if (started) client = std::make_unique<Client>(sim);
    }
    QByteArray get(const QString& path) {
        const Answer answer = client->fetch(path);
        // ASSERT cannot be used in a function that returns a value, so a wrong status is recorded
        // and the body is still returned to the caller.
        EXPECT_EQ(answer.status, 200) << path.toStdString();
        return answer.body;
    }
    QByteArray login(const QString& user) {
        return get("/api/at_login_v2.asp?pkey=0&userid=" + encoded(user) +
                   "&pname=" + encoded("Zentor Platform"));
    }

    // Declared before client, so it is destroyed after it: requests still open are aborted while
    // the simulator object exists.
    MarketSim sim;
    bool started = false;
    std::unique_ptr<Client> client;
};

// The answers chosen by a special user id or by --login-answer.
struct SpecialAnswer {
    QString user;
    QString mode;
    QByteArray word;  // the whole answer, unless fields is set
    int fields;       // 0: a word answer; else a field answer of the demo account with this many fields
};
// Each row is used twice, once with the user id and once with the mode given to --login-answer.
// The mixed case of the ids also shows that case is ignored. A usual answer has 31 fields, so 32
// and 30 are one too many and one too few.
const QList<SpecialAnswer> kSpecialAnswers{
    {"SIM-2FA", "2fa", "2FA", 0},
    {"sim-ip-2fa", "ip-2fa", "IP-2FA", 0},
    {"SIM-SHORT", "short", "Error", 0},
    {"SIM-EMPTY", "empty", "", 0},
    {"SIM-EXTRA-FIELD", "extra-field", "", 32},
    {"SIM-MISSING-FIELD", "missing-field", "", 30},
};

void expectSpecial(const QByteArray& answer, const SpecialAnswer& c) {
    if (c.fields == 0) {
        EXPECT_EQ(answer, c.word);
        return;
    }
    const QStringList fields = fieldsOf(answer);
    // Guards the indexes below. ASSERT leaves just this helper, so the caller goes on with its
    // next row. Fields 7 and 8 are expected at their usual places even when the count is off by
    // one.
    ASSERT_EQ(fields.size(), c.fields);
    EXPECT_EQ(fields[7], "DEMO");
    EXPECT_EQ(fields[8], "DEMO123");
}

TEST(MarketSimLogin, AnswersByUserId) {
    Sim s({});
    ASSERT_TRUE(s.started) << s.sim.errorText().toStdString();

    const QStringList demo = fieldsOf(s.login(" demo "));  // the server reads the id without case or blanks
    // The size is asserted before the fields are read, as an index past the end of a QList is not
    // allowed.
    ASSERT_EQ(demo.size(), 31);
    EXPECT_EQ(demo[7], "DEMO");
    EXPECT_EQ(demo[8], "DEMO123");
    EXPECT_EQ(demo[6], "") << "the account's first login has no last login";
    EXPECT_EQ(demo[10], "demo@example.com");
    EXPECT_EQ(demo[12], "9876543210");
    EXPECT_EQ(demo[14], "4.00");
    EXPECT_EQ(demo[15], "0");
    EXPECT_EQ(demo[16], "05/03/2024 09:00:00");
    EXPECT_FALSE(demo[17].isEmpty());
    EXPECT_EQ(demo[22], "SIMDEALER");
    EXPECT_EQ(demo[23], "10000-20000-30000-40000-50");
    EXPECT_EQ(demo[30], "USR");
    EXPECT_TRUE(demo[5].isEmpty());

    // An unknown user gets the account shape without password or contact data, so the
    // workstation's comparison fails; an empty user id gets neither user nor password.
    const QStringList stranger = fieldsOf(s.login("BOB"));
    ASSERT_EQ(stranger.size(), 31);
    EXPECT_EQ(stranger[7], "BOB");
    // These are fields that the demo account's answer above had filled, so an account value given
    // to a stranger would show here.
    for (int field : {8, 10, 12, 22, 23, 30}) EXPECT_TRUE(stranger[field].isEmpty()) << field;
    const QStringList nobody = fieldsOf(s.login(""));
    ASSERT_EQ(nobody.size(), 31);
    EXPECT_TRUE(nobody[7].isEmpty());
    EXPECT_TRUE(nobody[8].isEmpty());

    for (const SpecialAnswer& c : kSpecialAnswers) {
        SCOPED_TRACE(c.user.toStdString());
        expectSpecial(s.login(c.user), c);
    }
}

// The last login is the account's login before this one (never a made-up time), also once the
// simulator started again on the same account file; a stranger's login does not count.
TEST(MarketSimLogin, TheLastLoginIsTheAccountsLoginBefore) {
    // Declared outside the block below because the account file has to outlast the first
    // simulator.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("account.txt"));
    {
        // The block ends this simulator before the next one starts on the same file.
        Sim s({"--account-file", file});
        ASSERT_TRUE(s.started) << s.sim.errorText().toStdString();
        EXPECT_EQ(fieldsOf(s.login("DEMO"))[6], "");
        fieldsOf(s.login("BOB"));
        const QString before = fieldsOf(s.login("DEMO"))[6];
        // The clock runs on from 10:00:00, so the seconds are left open and the login before is
        // expected within the first minute.
        EXPECT_TRUE(before.startsWith("05/03/2024 10:00:")) << before.toStdString();
    }
    Sim again({"--account-file", file});
    ASSERT_TRUE(again.started) << again.sim.errorText().toStdString();
    // This is the first login of the second run. A time in field 6 can therefore come only from
    // the account file, not from the memory of this simulator.
    const QString before = fieldsOf(again.login("DEMO"))[6];
    EXPECT_TRUE(before.startsWith("05/03/2024 10:00:")) << before.toStdString();
    Sim other({});
    ASSERT_TRUE(other.started);
    EXPECT_EQ(fieldsOf(other.login("DEMO"))[6], "") << "without the file a run keeps none from another";
}

TEST(MarketSimLogin, OptionsSetTheAccountAndForceAnAnswer) {
    // Every value differs from the default one, so an option without effect would show in the
    // fields below.
    Sim s({"--demo-user", "TRADER1", "--demo-password", "S3CRET", "--demo-product", "P-1", "--admin-message",
           "Market holiday on Friday"});
    ASSERT_TRUE(s.started) << s.sim.errorText().toStdString();
    const QStringList fields = fieldsOf(s.login("trader1"));
    ASSERT_EQ(fields.size(), 31);
    EXPECT_EQ(fields[7], "TRADER1");
    EXPECT_EQ(fields[8], "S3CRET");
    EXPECT_EQ(fields[23], "P-1");
    EXPECT_EQ(fields[5], "Market holiday on Friday");
    EXPECT_TRUE(fieldsOf(s.login("DEMO"))[8].isEmpty());  // DEMO is no account here

    for (const SpecialAnswer& c : kSpecialAnswers) {
        SCOPED_TRACE(c.mode.toStdString());
        // Each mode needs a simulator of its own, as the option is given at the start. The user is
        // plain DEMO, so the special answer comes from the option and not from the user id.
        Sim forced({"--login-answer", c.mode});
        ASSERT_TRUE(forced.started) << forced.sim.errorText().toStdString();
        expectSpecial(forced.login("DEMO"), c);
    }
}

TEST(MarketSimUpdates, DefaultOffersNothingAndTheOptionsOfferARelease) {
    Sim plain({});
    ASSERT_TRUE(plain.started) << plain.sim.errorText().toStdString();
    // The four parts are the release's name, its version, the update flag and the release time.
    // Without --update-age-days that time falls on the clock's own day.
    EXPECT_EQ(plain.get("/api/at_newupdates.asp?pid=" + encoded("Zentor Platform")),
              "No update|4.00|0|05/03/2024 09:00:00");
    EXPECT_GE(plain.get("/api/at_WhatIsNew.txt").size(), 6);

    Sim offered({"--latest-version", "4.01", "--update-age-days", "8"});
    ASSERT_TRUE(offered.started) << offered.sim.errorText().toStdString();
    // Naming a version is enough to set the flag to 1. Eight days before 5 March 2024 is 26
    // February, as that year has a 29 February.
    EXPECT_EQ(offered.get("/api/at_newupdates.asp?pid=x"), "Release 4.01|4.01|1|26/02/2024 09:00:00");
    // The login answer carries the same four values as the update check, in fields 13 to 16.
    const QStringList login = fieldsOf(offered.login("DEMO"));
    ASSERT_EQ(login.size(), 31);
    EXPECT_EQ(login[13], "Release 4.01");
    EXPECT_EQ(login[14], "4.01");
    EXPECT_EQ(login[15], "1");
    EXPECT_EQ(login[16], "26/02/2024 09:00:00");
    EXPECT_TRUE(offered.get("/api/at_WhatIsNew.txt").startsWith("Version 4.01"));

    Sim unflagged({"--latest-version", "4.01", "--update-flag", "0"});
    ASSERT_TRUE(unflagged.started) << unflagged.sim.errorText().toStdString();
    // mid(1, 2) picks the version and the flag: the newer version is still named while the flag
    // given as 0 replaces the 1 seen above.
    EXPECT_EQ(fieldsOf(unflagged.get("/api/at_newupdates.asp?pid=x")).mid(1, 2), QStringList({"4.01", "0"}));
}

TEST(MarketSimAccount, PasswordAndSmsRequests) {
    Sim s({});
    ASSERT_TRUE(s.started) << s.sim.errorText().toStdString();
    // Builds the query with both values encoded, so the password tried below reaches the server
    // with its blank, "#", "+" and "%".
    auto change = [&](const QString& user, const QString& password) {
        return s.get("/api/at_ChangePassword.asp?ProductNo=1000020000300004000050&UserName=" + encoded(user) +
                     "&Password=" + encoded(password));
    };
    // The two refused changes come first, so the password read from the next login can only be the
    // one that was accepted.
    EXPECT_EQ(change("BOB", "NEW1"), "Not Success");
    EXPECT_EQ(change("DEMO", ""), "Not Success");
    EXPECT_EQ(change("DEMO", "NEW #1+%"), "Success");
    EXPECT_EQ(fieldsOf(s.login("DEMO"))[8], "NEW #1+%");  // the next login carries the new password

    auto forgot = [&](const QString& phone, const QString& email) {
        return s.get("/api/at_ForgotPassword.asp?ProductNo=1&PhoneNo=" + encoded(phone) +
                     "&EmailId=" + encoded(email) + "&DelarId=SIMDEALER");
    };
    // The phone number and the e-mail address must both fit the account, the address without
    // regard to case. A wrong last digit or an empty address is enough for a refusal.
    EXPECT_EQ(forgot("9876543210", "demo@example.com"), "Success");
    EXPECT_EQ(forgot("9876543210", "DEMO@EXAMPLE.COM"), "Success");
    EXPECT_EQ(forgot("9876543211", "demo@example.com"), "Not Success");
    EXPECT_EQ(forgot("9876543210", ""), "Not Success");

    struct Case {
        QString key;
        QString type;
        QString message;
        QByteArray answer;
    };
    // The rupee sign is one character but three bytes in UTF-8. 160 of them are 480 bytes, so the
    // message would be refused if the limit were counted in bytes.
    const QString rupee = QString::fromUtf8("\u20b9");
    // The rows around the limit are 160 characters, accepted, and 161, refused. The type is
    // compared with its case, as "TEST" has its own answer "NO" while "test" is refused, and a
    // message of blanks counts as empty.
    const QList<Case> sms{
        {"5917", "DEMO", "BUY NIFTY & hold (SENT TIME 10:00:00)", "Success"},
        {"5917", "PREMIAM", rupee.repeated(160), "Success"},  // 160 characters, more bytes
        {"5917", "CLIENT", QString("x").repeated(161), "Not Success"},
        {"5917", "TEST", "hello", "NO"},
        {"5917", "test", "hello", "Not Success"},
        {"1234", "DEMO", "hello", "Not Success"},
        {"5917", "DEMO", "   ", "Not Success"},
    };
    for (const Case& c : sms) {
        SCOPED_TRACE(QString(c.key + " " + c.type + " " + c.message.left(20)).toStdString());
        EXPECT_EQ(s.get("/api/at_SendSms.asp?Pkey=" + c.key + "&Acctype=" + c.type +
                        "&Message=" + encoded(c.message)),
                  c.answer);
    }
}

// The master as records of fields; the part after the last "|" must be empty.
QList<QStringList> recordsOf(const QByteArray& answer) {
    // An empty answer splits into one empty part, which is removed below, so it gives no records.
    QStringList parts = QString::fromUtf8(answer).split('|');
    EXPECT_TRUE(parts.last().isEmpty());
    parts.removeLast();
    QList<QStringList> records;
    for (const QString& part : parts) records.append(part.split(','));
    return records;
}

// One seed must give the same bytes in two simulators and in two requests to one of them, and
// another seed must give different ones. The rest of the test checks the rules within that text.
TEST(MarketSimScripMaster, SameSeedSameTextAndIdsRunOneToN) {
    const QString path = "/api/at_ScripMaster_v1.asp?Exchange=ALL&pkey=0";
    Sim first({"--seed", "7"});
    Sim second({"--seed", "7"});
    Sim other({"--seed", "8"});
    ASSERT_TRUE(first.started && second.started && other.started);
    const QByteArray text = first.get(path);
    EXPECT_EQ(second.get(path), text);
    EXPECT_EQ(first.get(path), text);
    EXPECT_NE(other.get(path), text);

    const QList<QStringList> records = recordsOf(text);
    ASSERT_GT(records.size(), 100);
    QHash<QString, int> perClass;
    for (int i = 0; i < records.size(); ++i) {
        const QStringList& r = records[i];
        ASSERT_EQ(r.size(), 20) << i;
        // Ids run without a gap from 1 in the order of the records. This is what allows a record
        // to be looked up as records[id - 1] below.
        EXPECT_EQ(r[0], QString::number(i + 1));
        EXPECT_EQ(r[19], "A");
        // The key joins four class fields, such as "EQUITY/STOCK/NSE/EQ". A class that is absent
        // from the master reads as 0 in the counts below.
        ++perClass[r[1] + "/" + r[5] + "/" + r[6] + "/" + r[7]];
        // A pair is mutual: the index and its near future, a call and the put of its strike.
        const int pair = r[18].toInt();
        // 0 means that the record has no pair. Any other value is the partner's id, whose own
        // field 18 must lead back to this record.
        if (pair != 0) {
            ASSERT_LE(pair, records.size());
            EXPECT_EQ(records[pair - 1][18], r[0]) << i;
        }
        // An option must have a partner, with the same strike in field 9 and another option type
        // in field 8.
        if (r[7] == "OPTIDX") {
            ASSERT_NE(pair, 0);
            EXPECT_EQ(records[pair - 1][9], r[9]);
            EXPECT_NE(records[pair - 1][8], r[8]);
        }
    }
    EXPECT_EQ(perClass["EQUITY/STOCK/NSE/EQ"], 20);
    EXPECT_EQ(perClass["EQUITY/INDEX/NSE/INDEX"], 3);
    EXPECT_EQ(perClass["EQUITY/INDEX/BSE/INDEX"], 1);
    EXPECT_EQ(perClass["DERIVATIVES/FUTURES/NFO/FUTIDX"], 4);
    // NIFTY's share is 2 expiries times 81 strikes times call and put, 324 records; the other
    // index options make up the remaining 324.
    EXPECT_EQ(perClass["DERIVATIVES/OPTIONS/NFO/OPTIDX"], 648);
    EXPECT_EQ(perClass["COMMODITIES/COMMODITY/MCX/FUTCOM"], 4);

    // The index pairs with its near future, whose options sit around the index level.
    const auto nifty =
        std::find_if(records.begin(), records.end(), [](const QStringList& r) { return r[2] == "NIFTY 50"; });
    ASSERT_NE(nifty, records.end());
    // Field 18 of the index holds the id of its future, one more than the position in the list.
    const QStringList& future = records[(*nifty)[18].toInt() - 1];
    EXPECT_EQ(future[2], "NIFTY");
    EXPECT_EQ(future[6], "NFO");
    // Two weekly expiries, each with the same 81 call strikes.
    QMap<QString, QList<int>> callStrikes;
    for (const QStringList& r : records) {
        // The strikes are grouped by the expiry in field 13 and kept in the order of the master;
        // nothing sorts them.
        if (r[2] == "NIFTY" && r[8] == "CE") callStrikes[r[13]].append(r[9].toInt());
    }
    ASSERT_EQ(callStrikes.size(), 2);
    EXPECT_EQ(callStrikes.first(), callStrikes.last());
    const QList<int>& strikes = callStrikes.first();
    ASSERT_EQ(strikes.size(), 81);
    // As the list is unsorted, this also checks that the master gives strikes in rising order. 81
    // strikes at steps of 50 span 80 x 50 = 4000 points.
    for (int i = 1; i < strikes.size(); ++i) EXPECT_EQ(strikes[i] - strikes[i - 1], 50);
}

TEST(MarketSimScripMaster, ExpiriesFollowTheClock) {
    struct Case {
        QString clock;
        QString niftyWeekly, niftyNextWeek, bankWeekly, bankNextWeek, nearFuture, nextFuture, commodity;
    };
    // NIFTY's weekly options expire on Thursdays, the other index's on Wednesdays, and the futures
    // on the last Thursday of the month. From Tuesday 5 March 2024 that gives 7 and 14 March, 6
    // and 13 March, then 28 March and 25 April. The commodity date is the 20th, or the Friday
    // before when that is a Saturday.
    const QList<Case> cases{
        {"2024-03-05 10:00:00", "07MAR2024", "14MAR2024", "06MAR2024", "13MAR2024", "28MAR2024", "25APR2024",
         "20MAR2024"},
        // the month's futures and commodities have expired; 20 April 2024 is a Saturday
        {"2024-03-29 10:00:00", "04APR2024", "11APR2024", "03APR2024", "10APR2024", "25APR2024", "30MAY2024",
         "19APR2024"},
        // expiry days themselves still count
        {"2024-03-28 10:00:00", "28MAR2024", "04APR2024", "03APR2024", "10APR2024", "28MAR2024", "25APR2024",
         "19APR2024"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clock.toStdString());
        // Started directly and not through Sim, which already passes a --clock of its own.
        MarketSim sim;
        ASSERT_TRUE(sim.start({"--clock", c.clock})) << sim.errorText().toStdString();
        Client client(sim);
        const QList<QStringList> records = recordsOf(client.fetch("/api/at_ScripMaster_v1.asp").body);
        // Sets drop the many repeats of a date, and one record with a wrong expiry still adds an
        // element that makes the comparison fail.
        QSet<QString> nifty, bank, futures, commodities;
        for (const QStringList& r : records) {
            // An index option whose name is not NIFTY counts as one of the bank index, so a third
            // underlying with other dates would show up there.
            if (r[7] == "OPTIDX") (r[2] == "NIFTY" ? nifty : bank).insert(r[13]);
            if (r[7] == "FUTIDX" && r[2] == "NIFTY") futures.insert(r[13]);
            if (r[7] == "FUTCOM") commodities.insert(r[13]);
        }
        EXPECT_EQ(nifty, QSet<QString>({c.niftyWeekly, c.niftyNextWeek}));
        EXPECT_EQ(bank, QSet<QString>({c.bankWeekly, c.bankNextWeek}));
        EXPECT_EQ(futures, QSet<QString>({c.nearFuture, c.nextFuture}));
        EXPECT_EQ(commodities, QSet<QString>({c.commodity}));
    }
}

TEST(MarketSimScripMaster, FaultyAnswersOnRequest) {
    struct Case {
        QString mode;
        bool empty;
        int missingId;  // 0: none
        int widenedId;  // 0: none, else the record with 21 fields
        bool noValidRecord;
    };
    // Each row names one fault and what it does to the answer: no text at all, records without a
    // numeric id, id 3 left out, or record 2 with 21 fields in place of 20.
    for (const Case& c : QList<Case>{{"empty", true, 0, 0, false},
                                     {"no-records", false, 0, 0, true},
                                     {"id-gap", false, 3, 0, false},
                                     {"extra-field", false, 0, 2, false}}) {
        SCOPED_TRACE(c.mode.toStdString());
        Sim s({"--scrip-master", c.mode});
        ASSERT_TRUE(s.started) << s.sim.errorText().toStdString();
        const QByteArray text = s.get("/api/at_ScripMaster_v1.asp?Exchange=ALL&pkey=0");
        if (c.empty) {
            EXPECT_TRUE(text.isEmpty());
            continue;
        }
        EXPECT_GE(text.size(), 6);
        QList<int> ids;
        for (const QStringList& r : recordsOf(text)) {
            bool numeric = false;
            const int id = r[0].toInt(&numeric);
            // Holds for every record: with "no-records" none may have a numeric id, while in the
            // other modes each one must.
            EXPECT_EQ(numeric, !c.noValidRecord);
            if (!numeric) continue;
            ids.append(id);
            EXPECT_EQ(r.size(), id == c.widenedId ? 21 : 20);
        }
        if (c.missingId != 0) {
            EXPECT_FALSE(ids.contains(c.missingId));
            // With id 3 missing the list runs 1, 2, 4, so position 2 holds 4: the later ids are
            // not moved up to close the gap. value() returns 0 for a list that is too short, which
            // fails the check without a bad access.
            EXPECT_EQ(ids.value(c.missingId - 1), c.missingId + 1);
        }
    }
}

// Gives each test a fresh download folder with the same files, removed again with the fixture.
// Each test starts its own simulator on it, since the options differ.
class MarketSimDownloads : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        // The subfolders must exist before write() is called, as QFile does not create them.
        ASSERT_TRUE(QDir(folder_.path()).mkpath("Help"));
        ASSERT_TRUE(QDir(folder_.path()).mkpath("Zentor_Platform"));
        write("Help/Help.pdf", "%PDF help");
        // More than 64 KiB, so the length and checksum are also checked on a file larger than one
        // such block.
        write("Zentor_Platform/Zentor_Platform_Upgrade.exe", QByteArray(70000, 'u'));
        write("Quiet.exe", "no sum for me");
        // The empty ".nosum" file beside Quiet.exe marks it as having no checksum: the file is
        // served, and a request for its ".sha256" gets 404.
        write("Quiet.exe.nosum", "");
        write("Forged.exe", "forged");
        // Deliberately not the real sum of the file, so the test can tell a published checksum
        // from a computed one.
        write("Forged.exe.sha256", "0000");
    }
    void write(const QString& name, const QByteArray& bytes) {
        QFile file(folder_.filePath(name));
        // A failure ends this helper and is recorded, but SetUp() goes on with the next file.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // The hex digits are in lower case and without a line end, and the served checksum must have
    // exactly this form.
    static QByteArray sha256(const QByteArray& bytes) {
        return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
    }

    QTemporaryDir folder_;
};

TEST_F(MarketSimDownloads, FilesAndTheirChecksums) {
    MarketSim sim;
    ASSERT_TRUE(sim.start({"--download-dir", folder_.path()})) << sim.errorText().toStdString();
    Client client(sim);
    struct Case {
        QString path;
        int status;
        QByteArray body;
    };
    // The rows with 200 use both spellings of the first folder, "/download" and "/Download". A
    // missing file has no checksum either, and a folder is not listed. The path with "%2e%2e"
    // leads up and back to Quiet.exe, which exists, so its 404 is not due to a missing file.
    const QList<Case> cases{
        {"/download/Help/Help.pdf", 200, "%PDF help"},
        {"/download/Help/Help.pdf.sha256", 200, sha256("%PDF help")},
        {"/Download/Zentor_Platform/Zentor_Platform_Upgrade.exe", 200, QByteArray(70000, 'u')},
        {"/Download/Zentor_Platform/Zentor_Platform_Upgrade.exe.sha256", 200, sha256(QByteArray(70000, 'u'))},
        {"/download/Quiet.exe", 200, "no sum for me"},
        {"/download/Quiet.exe.sha256", 404, "Not Found"},
        {"/download/Forged.exe.sha256", 200, "0000"},  // a published file wins over the computed sum
        {"/download/Help/Missing.pdf", 404, "Not Found"},
        {"/download/Help/Missing.pdf.sha256", 404, "Not Found"},
        {"/download/Help", 404, "Not Found"},
        {"/download/%2e%2e/" + QDir(folder_.path()).dirName() + "/Quiet.exe", 404, "Not Found"},
        {"/download/..%2fetc%2fpasswd", 404, "Not Found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const Answer answer = client.fetch(c.path);
        EXPECT_EQ(answer.status, c.status);
        EXPECT_EQ(answer.body, c.body);
        if (c.status == 200) {
            // Checked on answers with 200, where the header must state the exact size of the body.
            EXPECT_EQ(answer.header("Content-Length"), QByteArray::number(c.body.size()));
        }
    }
    // The size request of the download dialog.
    const Answer head = client.fetch("/download/Help/Help.pdf", "HEAD");
    EXPECT_EQ(head.status, 200);
    EXPECT_EQ(head.header("Content-Length"), "9");
}

TEST_F(MarketSimDownloads, NothingWithoutAFolderAndNoSumsOnRequest) {
    MarketSim bare;
    ASSERT_TRUE(bare.start()) << bare.errorText().toStdString();
    // The temporary client lives until the end of the full expression, and the answer is returned
    // by value, so its status can be read here.
    EXPECT_EQ(Client(bare).fetch("/download/Help/Help.pdf").status, 404);

    MarketSim quiet;
    ASSERT_TRUE(quiet.start({"--download-dir", folder_.path(), "--no-checksums"}))
        << quiet.errorText().toStdString();
    Client client(quiet);
    // The file itself is still served, so the 404 for its checksum below comes from --no-checksums
    // and not from the folder.
    EXPECT_EQ(client.fetch("/download/Help/Help.pdf").status, 200);
    EXPECT_EQ(client.fetch("/download/Help/Help.pdf.sha256").status, 404);
}

TEST_F(MarketSimDownloads, OverTlsWithTheCertificateItMadeAtStart) {
    MarketSim sim;
    ASSERT_TRUE(sim.startWithTls({"--download-dir", folder_.path()})) << sim.errorText().toStdString();
    // The certificate is made at each start, so it is read from the running simulator's file and
    // cannot be stored with the test.
    QFile pem(sim.certificateFile());
    ASSERT_TRUE(pem.open(QIODevice::ReadOnly));
    const QByteArray certificateText = pem.readAll();
    EXPECT_FALSE(certificateText.contains("PRIVATE KEY"));  // the key stays in the simulator
    const QList<QSslCertificate> certificate = QSslCertificate::fromData(certificateText);
    ASSERT_EQ(certificate.size(), 1);

    // Trusts this one certificate and no system authority, so a successful fetch shows that the
    // server presented the certificate from the file.
    Client trusting(sim.httpsBase(), certificate);
    const Answer file = trusting.fetch("/download/Help/Help.pdf");
    EXPECT_EQ(file.error, QNetworkReply::NoError);
    EXPECT_EQ(file.status, 200);
    EXPECT_EQ(file.body, "%PDF help");
    EXPECT_EQ(trusting.fetch("/download/Help/Help.pdf.sha256").body, sha256("%PDF help"));
    EXPECT_EQ(trusting.fetch("/api/GetDate.asp").status, 200);  // the vendor's routes too
    EXPECT_EQ(Client(sim).fetch("/download/Help/Help.pdf").body, "%PDF help");  // plain HTTP stays

    // A client that does not trust that certificate gets nothing.
    const Answer refused = Client(sim.httpsBase(), {}).fetch("/download/Help/Help.pdf");
    EXPECT_EQ(refused.error, QNetworkReply::SslHandshakeFailedError);
    EXPECT_EQ(refused.status, 0);
    EXPECT_TRUE(refused.body.isEmpty());
}

TEST(MarketSimOptions, BadValuesAreRefused) {
    // "A|B" contains the character that separates the fields of a login answer and would shift
    // those after it. The last row leaves out the option's value altogether.
    for (const QStringList& args : QList<QStringList>{{"--login-answer", "maybe"},
                                                      {"--scrip-master", "half"},
                                                      {"--demo-user", "A|B"},
                                                      {"--demo-password", ""},
                                                      {"--latest-version", "v5"},
                                                      {"--update-age-days", "-1"},
                                                      {"--download-dir"}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        // A new simulator for each row, so a refused start cannot affect the next one.
        MarketSim sim;
        EXPECT_FALSE(sim.start(args));
    }
}

}  // namespace
}  // namespace zentor::test
