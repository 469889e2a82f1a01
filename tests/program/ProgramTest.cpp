/*
 * Starts whole Program objects on temporary data roots and checks what construction leaves on disk
 * and which services the object hands out. A shared helper builds the options, so the clock stands
 * at one known moment in each test. A test that wants the program to find a settings or registry
 * file writes it before constructing the Program. Tests with two roots or several objects show
 * that state belongs to an instance and its folder and is not shared across the process.
 */
#include "platform/RegistryStore.h"
#include "program/Program.h"
#include "tavo/TAVOState.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace zentor;

namespace {

// The fixed time, 13 December 2026 09:15:00, is compared again in the clock check and in the error
// log check below, so all three must change together.
ProgramOptions optionsFor(const QString& home) {
    ProgramOptions o;
    o.home = home;
    o.clock = std::make_shared<ManualClock>(QDateTime(QDate(2026, 12, 13), QTime(9, 15, 0)));
    o.pump = std::make_shared<NullEventPump>();
    return o;
}

}  // namespace

TEST(Program, BuildsItsDataRootAndOwnsTheSharedServices) {
    QTemporaryDir tmp;
    // This subfolder is not created here, so finding the folders below proves that the constructor
    // makes them.
    const QString home = tmp.path() + "/home";
    Program program(optionsFor(home));
    for (const char* f : {"settings", "Logs", "Data", "Template", "Reports", "Image"})
        EXPECT_TRUE(QDir(home + "/" + f).exists()) << f;
    // The chart markers are installed into the data root.
    EXPECT_TRUE(QFile::exists(home + "/Image/BtBuy.bmp"));
    EXPECT_TRUE(QFile::exists(home + "/Image/ExitSellSL.bmp"));
    EXPECT_EQ(program.appCaption(), QStringLiteral("Zentor Platform 4.0.0"));
    EXPECT_EQ(program.clock().now(), QDateTime(QDate(2026, 12, 13), QTime(9, 15, 0)));

    program.eventLog().LogEvent("first", 0);
    program.eventLog().LogEvent("second", 255);
    const auto& lines = program.pendingEventLog().lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, QStringLiteral("second"));  // newest on top
}

TEST(Program, TheEventLogWindowReceivesThePendingLinesInOrder) {
    QTemporaryDir tmp;
    Program program(optionsFor(tmp.path()));
    program.eventLog().LogEvent("first", 0);
    program.eventLog().LogEvent("second", 255);
    // Records both arguments joined by a slash, so one list comparison checks text, number and
    // order together.
    struct Window : EventLog {
        QStringList lines;
        void LogEvent(const QString& d, std::uint32_t c) override { lines << d + "/" + QString::number(c); }
    } window;
    // Attaching hands over the backlog oldest first, although the pending list keeps the newest on
    // top. A line logged afterwards goes straight to the window and so comes last.
    program.attachEventLog(&window);
    program.eventLog().LogEvent("third", 0);
    EXPECT_EQ(window.lines, (QStringList{"first/0", "second/255", "third/0"}));
}

TEST(Program, VendorContactsComeFromTheSettings) {
    test::TempRoot root;
    test::TempRoot::writeAll(root.path("settings/Others.ini"),
                             "[IDENTITY]\r\nWebSite=www.vendor.test\r\nTelephone=1800 11 22\r\n");
    Program program(optionsFor(root.root().root()));
    EXPECT_EQ(program.identity().GetResString(103), QStringLiteral("www.vendor.test"));
    // The file has no e-mail entry, so this one stays at the built-in contact while its two
    // neighbours are replaced.
    EXPECT_EQ(program.identity().GetResString(104), IdentityStrings::Contacts().eMail);
    EXPECT_EQ(program.identity().GetResString(105), QStringLiteral("1800 11 22"));
}

TEST(Program, OwnsThePortfoliosOfItsOwnRun) {
    test::TempRoot a, b;
    Program first(optionsFor(a.root().root()));
    EXPECT_EQ(first.tavo().upperBound(), 0);
    EXPECT_EQ(first.tavo().tablesUpperBound(), 0);
    EXPECT_FALSE(first.tavo().TAVOIncrementTablesLoaded);
    // The first portfolio appended gets 1, one above the reported bound of 0. It is added before
    // the second program starts, which makes the 0 expected there a real check.
    EXPECT_EQ(first.tavo().AppendPortfolio({}), 1);
    Program second(optionsFor(b.root().root()));
    EXPECT_EQ(second.tavo().upperBound(), 0);  // nothing of one program reaches another
}

TEST(Program, EachInstanceStartsFromItsOwnFiles) {
    test::TempRoot a, b;
    {
        // The scope ends the first program before its root is opened again, so the key can only
        // come back from the files it left.
        Program first(optionsFor(a.root().root()));
        ASSERT_TRUE(
            first.registry().createKey(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Zentor Platform")));
    }
    Program second(optionsFor(b.root().root()));
    EXPECT_FALSE(
        second.registry().keyExists(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Zentor Platform")));
    Program again(optionsFor(a.root().root()));
    EXPECT_TRUE(again.registry().keyExists(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Zentor Platform")));
}

TEST(Program, ADamagedRegistryFileIsReportedInTheErrorLog) {
    test::TempRoot root;
    test::TempRoot::writeAll(root.path("registry.json"), "not json");
    Program program(optionsFor(root.root().root()));
    const QByteArray log = test::TempRoot::readAll(root.path("Logs/Error.txt"));
    // The line starts with the fixed clock time, day before month, and the place of the failure.
    // The message itself is not compared.
    EXPECT_TRUE(log.startsWith("13/12/2026 09:15:00: Program>RegistryStore>> : ")) << log.toStdString();
}
