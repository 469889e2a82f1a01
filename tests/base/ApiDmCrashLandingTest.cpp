/*
 * Tests the crash landing in two ways. The functions that turn a signal into an exception code,
 * and a code into a title and text, are called directly with made-up signals, addresses and codes.
 * The installed handler ends the process it runs in, so real faults happen in a probe program
 * started by runProbe, which hands back the exit code and both output streams. One test installs
 * and removes the handler in this process without raising a fault.
 */
#include "base/ApiDmCrashLanding.h"

#include <gtest/gtest.h>
#include <QProcess>
#include <QProcessEnvironment>
#include <csignal>

using namespace zentor;
using Landing = ApiDmCrashLanding;

TEST(CrashMessage, TextsOfTheFaults) {
    struct Case {
        std::uint32_t code;
        const char* fault;
    };
    // Access violation and stack overflow have wording of their own. The other codes here are
    // printed in upper-case hexadecimal after an h, so 0x1F ends in h1F.
    const Case cases[] = {
        {Landing::kAccessViolation, "General Protection Fault (Access Violation)"},
        {Landing::kStackOverflow, "General Protection Fault (Stack Overflow"},
        {Landing::kIntegerDivideByZero, "General Protection Fault, Error code hC0000094"},
        {Landing::kIllegalInstruction, "General Protection Fault, Error code hC000001D"},
        {Landing::kFailFast, "General Protection Fault, Error code hC0000409"},
        {0x80000003, "General Protection Fault, Error code h80000003"},
        {0x1F, "General Protection Fault, Error code h1F"},  // no leading zeros
    };
    for (const Case& c : cases) {
        const Landing::Message message = Landing::CrashMessage(c.code, QStringLiteral("Zentor Platform"));
        EXPECT_EQ(message.title, QStringLiteral("Zentor Platform - Memory Error"));
        EXPECT_EQ(message.text, QStringLiteral("FATAL error => ") + QString::fromLatin1(c.fault) +
                                    QStringLiteral("\n\nProgram will terminate"));
    }
    // An empty program name is not replaced by a default: the title keeps the separator and begins
    // with a space.
    EXPECT_EQ(Landing::CrashMessage(Landing::kAccessViolation, QString()).title,
              QStringLiteral(" - Memory Error"));
}

TEST(CrashMessage, SignalsMapToExceptionCodes) {
    struct Case {
        int signal;
        // The si_code that comes with the signal. SIGFPE needs it to tell an integer division by
        // zero from the float errors, which share its signal number.
        int code;
        bool overflow;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {SIGSEGV, SEGV_MAPERR, false, Landing::kAccessViolation},
        {SIGSEGV, SEGV_ACCERR, true, Landing::kStackOverflow},
        {SIGBUS, BUS_ADRERR, false, Landing::kAccessViolation},
        {SIGBUS, BUS_ADRERR, true, Landing::kAccessViolation},  // only SIGSEGV is the stack running out
        {SIGFPE, FPE_INTDIV, false, Landing::kIntegerDivideByZero},
        {SIGFPE, FPE_INTOVF, false, Landing::kIntegerOverflow},
        {SIGFPE, FPE_FLTDIV, false, Landing::kFloatDivideByZero},
        {SIGFPE, FPE_FLTOVF, false, Landing::kFloatOverflow},
        {SIGFPE, FPE_FLTUND, false, Landing::kFloatUnderflow},
        {SIGFPE, FPE_FLTRES, false, Landing::kFloatInexactResult},
        {SIGFPE, FPE_FLTINV, false, Landing::kFloatInvalidOperation},
        {SIGFPE, FPE_FLTSUB, false, Landing::kArrayBoundsExceeded},
        {SIGFPE, SI_USER, false, Landing::kFloatInvalidOperation},
        {SIGILL, ILL_ILLOPN, false, Landing::kIllegalInstruction},
        {SIGILL, ILL_PRVOPC, false, Landing::kPrivilegedInstruction},
        {SIGABRT, SI_TKILL, false, Landing::kFailFast},
    };
    for (const Case& c : cases) {
        const std::uint32_t code = Landing::ExceptionCodeForSignal(c.signal, c.code, c.overflow);
        EXPECT_EQ(code, c.expected) << c.signal << "/" << c.code;
        // Every code the handler can meet has a prepared message.
        EXPECT_NE(std::find(Landing::kCodes.begin(), Landing::kCodes.end(), code), Landing::kCodes.end());
    }
}

// A fault near the stack pointer counts as an overflow: 8 bytes below and 4000 bytes above are
// near, 0x20000 below (128 KiB) is not. The region serves the cases where the stack pointer is
// passed as 0, for unknown.
TEST(CrashMessage, StackOverflowIsAFaultAtTheStackEdge) {
    // The two ends of the region, 0x110000 bytes apart. Offset 0x80000 falls inside and offset
    // 0x120000 past the end, which gives the yes and the no further down.
    const Landing::StackRegion limit{0x7f0000000000, 0x7f0000110000};
    const Landing::StackRegion unknown{};
    struct Case {
        std::uintptr_t fault;
        std::uintptr_t sp;
        const Landing::StackRegion* region;
        bool overflow;
    };
    const Case cases[] = {
        {0x7ffd00000000 - 8, 0x7ffd00000000, &unknown, true},         // a call pushing below the end
        {0x7ffd00000000 + 4000, 0x7ffd00000000, &unknown, true},      // a store into a fresh frame
        {0x7ffd00000000 - 0x20000, 0x7ffd00000000, &unknown, false},  // far from the stack pointer
        {0, 0x7ffd00000000, &limit, false},                           // a null pointer
        {0x7f0000080000, 0, &limit, true},                            // stack pointer unknown
        {0x7f0000120000, 0, &limit, false},
        {0x7f0000080000, 0, &unknown, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Landing::IsStackOverflow(c.fault, c.sp, *c.region), c.overflow) << std::hex << c.fault;
    }
}

TEST(CrashHandler, RemovingItPutsBackWhatWasThere) {
    struct sigaction before {};
    ::sigaction(SIGFPE, nullptr, &before);
    {
        Landing landing(QString(), nullptr);
        landing.InstallCrashHandler(true);
        // Had this call saved the action now in force as the earlier one, it would have saved the
        // landing's own handler, and removal would put that back.
        landing.InstallCrashHandler(false);  // again: only the flag
        EXPECT_FALSE(landing.ModeFlag());
        struct sigaction during {};
        ::sigaction(SIGFPE, nullptr, &during);
        EXPECT_NE(during.sa_sigaction, before.sa_sigaction);
        // After a stack overflow the ordinary stack has no room for the handler's frame. Without
        // the alternate signal stack the process would die before it could show a message.
        EXPECT_TRUE(during.sa_flags & SA_ONSTACK);
    }
    struct sigaction after {};
    ::sigaction(SIGFPE, nullptr, &after);
    EXPECT_EQ(after.sa_sigaction, before.sa_sigaction);
    EXPECT_EQ(after.sa_flags & (SA_SIGINFO | SA_ONSTACK), before.sa_flags & (SA_SIGINFO | SA_ONSTACK));
}

namespace {

struct Crash {
    // Stays -1 when the probe does not start, runs past the time limit or is killed by a signal.
    // No expected code is negative, so the comparison then fails.
    int exitCode = -1;
    QString out;
    QString err;
};

Crash runProbe(const char* kind, const QString& appName, const QString& notice) {
    QProcess probe;
    probe.start(QStringLiteral(ZENTOR_CRASH_PROBE), {QString::fromLatin1(kind), appName, notice});
    Crash crash;
    // A handler that let the signal kill the probe would give CrashExit here. The tests want an
    // ordinary exit with 128 plus the signal number, such as 139 for SIGSEGV (11).
    if (!probe.waitForFinished(60000) || probe.exitStatus() != QProcess::NormalExit) return crash;
    crash.exitCode = probe.exitCode();
    crash.out = QString::fromUtf8(probe.readAllStandardOutput());
    crash.err = QString::fromUtf8(probe.readAllStandardError());
    return crash;
}

}  // namespace

TEST(CrashHandler, AFaultShowsItsMessageAndEndsTheProgram) {
    struct Case {
        const char* kind;
        int signal;
        const char* fault;
    };
    // segv and stack end with the same exit code and are told apart by their text; segv and bus
    // share the text and differ in the exit code.
    const Case cases[] = {
        {"segv", SIGSEGV, "General Protection Fault (Access Violation)"},
        {"bus", SIGBUS, "General Protection Fault (Access Violation)"},
        {"stack", SIGSEGV, "General Protection Fault (Stack Overflow"},
        {"fpe", SIGFPE, "General Protection Fault, Error code hC0000094"},
        {"ill", SIGILL, "General Protection Fault, Error code hC000001D"},
        {"abort", SIGABRT, "General Protection Fault, Error code hC0000409"},
    };
    const QString title = QStringLiteral("Zentor Platform - Memory Error");
    for (const Case& c : cases) {
        // /bin/echo stands in for the notice program: it prints the title and text it was given.
        const Crash crash = runProbe(c.kind, QStringLiteral("Zentor Platform"), QStringLiteral("/bin/echo"));
        const QString text = QStringLiteral("FATAL error => ") + QString::fromLatin1(c.fault) +
                             QStringLiteral("\n\nProgram will terminate");
        EXPECT_EQ(crash.exitCode, 128 + c.signal) << c.kind;
        // The foreign list-view buffers are released before anything is shown.
        EXPECT_EQ(crash.err, QStringLiteral("freed\nfreed\n") + title + "\n" + text + "\n") << c.kind;
        // echo puts one space between its arguments, so the title must come first and the text
        // second, with its line breaks kept.
        EXPECT_EQ(crash.out, title + " " + text + "\n") << c.kind;
    }
}

TEST(CrashHandler, AFaultBeforeTheProgramNameIsKnownAndWithoutNoticeProgram) {
    // The first dash keeps the probe from calling SetAppName, the second gives it an empty notice
    // path. The message then goes to the standard error alone.
    const Crash crash = runProbe("segv", QStringLiteral("-"), QStringLiteral("-"));
    EXPECT_EQ(crash.exitCode, 128 + SIGSEGV);
    EXPECT_EQ(crash.err,
              QStringLiteral("freed\nfreed\n - Memory Error\nFATAL error => General Protection Fault "
                             "(Access Violation)\n\nProgram will terminate\n"));
    EXPECT_EQ(crash.out, QString());

    // A notice program that cannot be started does not stop the end.
    EXPECT_EQ(
        runProbe("fpe", QStringLiteral("Zentor"), QStringLiteral("/nonexistent/ZentorCrashNotice")).exitCode,
        128 + SIGFPE);
}
