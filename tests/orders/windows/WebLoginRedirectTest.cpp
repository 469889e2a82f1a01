/*
 * Checks two pieces of the web login as plain functions, with no window or browser. The first test
 * feeds a table of addresses to the rule that decides whether the browser has come back from the
 * broker, and reads the login code out of those it catches. The second builds a small process tree
 * in a temporary folder and looks there for the web view hosts of one data root. Everything the
 * functions work on is passed in as arguments, so neither test depends on what runs on the
 * machine.
 */
#include "orders/BrokerTable.h"
#include "orders/windows/MdlAppsTaskExcluding.h"
#include "orders/windows/WebLoginRedirect.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace zentor;

namespace {

// The code is compared only when the row is caught. A caught row with an empty code stands for a
// return that brings no code, such as the vendor's path with ?error=denied: it must still be
// recognised so that the login can end.
struct RedirectCase {
    std::int16_t broker;
    const char* address;
    bool caught;
    const char* code;
};

// Each row passes through IsCaught with the broker's own name and key. Matching works on split
// query members, not on raw text: in ?next=code%3D123456789012 the encoded equals sign keeps the
// whole text inside the value of "next", and "qrcode" is a different member from "code". The value
// is percent-decoded, so ABC%2BDEF must come out as ABC+DEF.
TEST(WebLoginRedirect, TheKeyMustBeAQueryMember) {
    // Mixed case and an explicit port, so the rows prove that the host is compared without regard
    // to case and that the port counts.
    const QString vendor = QStringLiteral("Vendor.Example:8080");
    const RedirectCase cases[] = {
        // Flattrade: the member "code", in any letter case, or the vendor's return path.
        {BrokerIds::Flattrade, "https://vendor.example:8080/api/login/flattrade?code=ABCDEFGHIJKL", true,
         "ABCDEFGHIJKL"},
        {BrokerIds::Flattrade, "https://other.example/back?CODE=ABC%2BDEF", true, "ABC+DEF"},
        {BrokerIds::Flattrade, "http://VENDOR.example:8080/API/Login/FlatTrade?error=denied", true, ""},
        {BrokerIds::Flattrade, "http://vendor.example:8080/api/login/flattrade", true, ""},
        // A key that only stands somewhere in the address is no return.
        {BrokerIds::Flattrade, "https://auth.example/code=123456789012/", false, ""},
        {BrokerIds::Flattrade, "https://auth.example/?next=code%3D123456789012", false, ""},
        {BrokerIds::Flattrade, "https://auth.example/?app_key=K&qrcode=12345678901", false, ""},
        {BrokerIds::Flattrade, "https://auth.example/#code=123456789012", false, ""},
        // The return path on another host or port, or a longer path, is not the vendor's.
        {BrokerIds::Flattrade, "https://evil.example/api/login/flattrade", false, ""},
        {BrokerIds::Flattrade, "https://vendor.example:9999/api/login/flattrade", false, ""},
        {BrokerIds::Flattrade, "https://vendor.example:8080/api/login/flattradex", false, ""},
        // Nuvama: only the member "request_id".
        {BrokerIds::Nuvama, "https://nuvama.example/cb?request_id=R123", true, "R123"},
        {BrokerIds::Nuvama, "http://vendor.example:8080/api/login/nuvama", false, ""},
        {BrokerIds::Nuvama, "https://nuvama.example/cb?code=R123", false, ""},
        // Any other broker is never caught.
        {BrokerIds::Zebu, "https://vendor.example:8080/api/login/zebu?code=ABCDEFGHIJKL", false, ""},
    };
    for (const RedirectCase& c : cases) {
        const QString address = QString::fromUtf8(c.address);
        const QString name = c.broker == BrokerIds::Nuvama ? QStringLiteral("NUVAMA")
                             : c.broker == BrokerIds::Zebu ? QStringLiteral("ZEBU")
                                                           : QStringLiteral("FLATTRADE");
        // The key is passed with its equals sign, as the broker table holds it; MemberName cuts
        // that sign off.
        const QString key =
            c.broker == BrokerIds::Nuvama ? QStringLiteral("request_id=") : QStringLiteral("code=");
        EXPECT_EQ(WebLoginRedirect::IsCaught(c.broker, address, name, vendor, key), c.caught) << c.address;
        if (c.caught) {
            EXPECT_EQ(WebLoginRedirect::CodeOf(address, key), QString::fromUtf8(c.code)) << c.address;
        }
    }
    EXPECT_EQ(WebLoginRedirect::MemberName(QStringLiteral("request_id=")), QStringLiteral("request_id"));
    // With a null key no member can match, and a.example is not the vendor's host, so even ?code=1
    // is not a return.
    EXPECT_FALSE(WebLoginRedirect::IsCaught(BrokerIds::Flattrade, QStringLiteral("https://a.example/?code=1"),
                                            QStringLiteral("FLATTRADE"), vendor, QString()));
}

// A process file system of our own making: each process a folder with "exe", "cmdline", "stat".
class FakeProcesses : public ::testing::Test {
protected:
    // Writes one process in the layout Linux uses under /proc: "exe" is a symbolic link, whose
    // target need not exist here, and each argument in "cmdline" ends with a NUL byte. The state
    // defaults to 'S', sleeping.
    void add(int id, const QString& exe, const QList<QByteArray>& arguments, char state = 'S') {
        const QString folder = proc.path() + QLatin1Char('/') + QString::number(id);
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(QFile::link(exe, folder + QStringLiteral("/exe")));
        QFile cmdline(folder + QStringLiteral("/cmdline"));
        ASSERT_TRUE(cmdline.open(QIODevice::WriteOnly));
        for (const QByteArray& argument : arguments) cmdline.write(argument + '\0');
        QFile stat(folder + QStringLiteral("/stat"));
        ASSERT_TRUE(stat.open(QIODevice::WriteOnly));
        // For id 12 this gives "12 (ZentorWebView) S 1 1 1"; the state letter follows the name in
        // brackets.
        stat.write(QByteArray::number(id) + " (" + QFileInfo(exe).fileName().toUtf8() + ") " + state +
                   " 1 1 1");
    }
    QTemporaryDir proc;
};

// For /data/a only 12 and 40 qualify: 13 serves another root, 14 is another program, 15 is a
// zombie (state Z) and 16 names no root at all. Process 40 is added first but expected last, so
// the result must come in ascending order.
TEST_F(FakeProcesses, OnlyTheHostsOfThisDataRootAreFound) {
    add(40, QStringLiteral("/opt/z/ZentorWebView"), {"/opt/z/ZentorWebView", "--home", "/data/a"});
    // The other spelling of the option, joined by an equals sign and with a trailing slash on the
    // folder, must count as the same root.
    add(12, QStringLiteral("/opt/z/ZentorWebView"), {"ZentorWebView", "--home=/data/a/"});
    add(13, QStringLiteral("/opt/z/ZentorWebView"), {"ZentorWebView", "--home", "/data/b"});
    add(14, QStringLiteral("/opt/z/ZentorPlatform"), {"ZentorPlatform", "--home", "/data/a"});
    add(15, QStringLiteral("/opt/z/ZentorWebView"), {"ZentorWebView", "--home", "/data/a"}, 'Z');
    add(16, QStringLiteral("/opt/z/ZentorWebView"), {"ZentorWebView"});
    const auto found = [this](const char* name, const char* root) {
        return MdlAppsTaskExcluding::FindHostProcesses(QString::fromUtf8(name), QString::fromUtf8(root),
                                                       proc.path());
    };
    EXPECT_EQ(found("ZentorWebView", "/data/a"), (std::vector<std::uint32_t>{12, 40}));
    // The name is matched without regard to case and with an .exe ending ignored.
    EXPECT_EQ(found("zentorwebview.exe", "/data/a"), (std::vector<std::uint32_t>{12, 40}));
    EXPECT_EQ(found("ZentorWebView", "/data/b"), (std::vector<std::uint32_t>{13}));
    EXPECT_TRUE(found("ZentorWebView", "/data/c").empty());
    EXPECT_TRUE(found("", "/data/a").empty());
}

}  // namespace
