#pragma once

// The last stop of a fault that nothing handled (an invalid memory access, a stack overflow, a
// division by zero, an illegal instruction, an abort): release what the program holds inside other
// processes, tell the trader that the program must end, and end it.
//
// A fault arrives as a signal, and a signal handler may only make async-signal-safe calls: it cannot
// build a text, allocate or touch a window. So every message is prepared beforehand, at installation
// and again when the program's name is known, and the handler only picks one, writes it to the
// standard error, starts the small notice program ZentorCrashNotice (which shows the message box)
// with the title and text as its arguments, waits for it and ends the process with 128 + the signal
// number. The handler runs on its own stack, so it still works after a stack overflow of the thread
// that installed it.
//
// The faults carry the codes of the exception texts the trader knows:
//   SIGSEGV, SIGBUS                       C0000005 access violation
//   SIGSEGV at the edge of the stack      C00000FD stack overflow
//   SIGFPE  integer divide by zero        C0000094
//   SIGFPE  integer overflow              C0000095
//   SIGFPE  float divide by zero          C000008E
//   SIGFPE  float overflow / underflow    C0000091 / C0000093
//   SIGFPE  float inexact / invalid       C000008F / C0000090 (also any other SIGFPE)
//   SIGFPE  subscript out of range        C000008C
//   SIGILL  privileged instruction        C0000096
//   SIGILL  any other                     C000001D illegal instruction
//   SIGABRT (abort, failed assertion)     C0000409 fail-fast

#include <QString>
#include <array>
#include <atomic>
#include <csignal>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zentor {

class ApiDmListView;

class ApiDmCrashLanding {
public:
    static constexpr std::uint32_t kAccessViolation = 0xC0000005;
    static constexpr std::uint32_t kStackOverflow = 0xC00000FD;
    static constexpr std::uint32_t kIntegerDivideByZero = 0xC0000094;
    static constexpr std::uint32_t kIntegerOverflow = 0xC0000095;
    static constexpr std::uint32_t kFloatDivideByZero = 0xC000008E;
    static constexpr std::uint32_t kFloatOverflow = 0xC0000091;
    static constexpr std::uint32_t kFloatUnderflow = 0xC0000093;
    static constexpr std::uint32_t kFloatInexactResult = 0xC000008F;
    static constexpr std::uint32_t kFloatInvalidOperation = 0xC0000090;
    static constexpr std::uint32_t kArrayBoundsExceeded = 0xC000008C;
    static constexpr std::uint32_t kPrivilegedInstruction = 0xC0000096;
    static constexpr std::uint32_t kIllegalInstruction = 0xC000001D;
    static constexpr std::uint32_t kFailFast = 0xC0000409;
    // Every code ExceptionCodeForSignal gives; one message is prepared for each.
    static constexpr std::array<std::uint32_t, 13> kCodes = {kAccessViolation,
                                                             kStackOverflow,
                                                             kIntegerDivideByZero,
                                                             kIntegerOverflow,
                                                             kFloatDivideByZero,
                                                             kFloatOverflow,
                                                             kFloatUnderflow,
                                                             kFloatInexactResult,
                                                             kFloatInvalidOperation,
                                                             kArrayBoundsExceeded,
                                                             kPrivilegedInstruction,
                                                             kIllegalInstruction,
                                                             kFailFast};

    struct Message {
        QString title;
        QString text;
    };

    // The addresses at which a fault means the main thread's stack hit its size limit.
    struct StackRegion {
        std::uintptr_t lowest = 0;
        std::uintptr_t highest = 0;  // 0: unknown
    };

    // --- pure rules, usable anywhere ---
    static QString FaultText(std::uint32_t exceptionCode);
    static Message CrashMessage(std::uint32_t exceptionCode, const QString& appName);
    static std::uint32_t ExceptionCodeForSignal(int signal, int signalCode, bool stackOverflow) noexcept;
    // A fault close to the interrupted stack pointer (0 when unknown), or inside the main thread's
    // stack-limit region, is the stack running out.
    static bool IsStackOverflow(std::uintptr_t faultAddress, std::uintptr_t stackPointer,
                                const StackRegion& mainStackLimit) noexcept;

    // `noticeProgram`: the program that shows the message (empty: none, the message goes to the
    // standard error only). `listViews`: the foreign list-view reader whose buffers are released
    // first; may be null.
    ApiDmCrashLanding(QString noticeProgram, ApiDmListView* listViews);
    // Puts back the handlers and stack that were there before.
    ~ApiDmCrashLanding();
    ApiDmCrashLanding(const ApiDmCrashLanding&) = delete;
    ApiDmCrashLanding& operator=(const ApiDmCrashLanding&) = delete;

    // ZentorCrashNotice beside the running program.
    static QString DefaultNoticeProgram();

    // Stores the mode flag and installs the handler for the calling thread's process (the handler's
    // own stack serves the calling thread, so call it from the main thread). Installing again only
    // stores the flag. Only one object is installed at a time: the signal interface leaves no way to
    // reach it but one process-wide pointer.
    void InstallCrashHandler(bool modeFlag);
    bool ModeFlag() const { return modeFlag_; }

    // Prepares the messages again with the program's name (AppName) in their title.
    void SetAppName(const QString& appName);

private:
    struct Prepared;
    void prepare();
    static void CrashFilter(int signal, siginfo_t* info, void* context);

    QString noticeProgram_;
    ApiDmListView* listViews_;
    QString appName_;
    bool modeFlag_ = false;
    bool installed_ = false;
    StackRegion mainStackLimit_;
    std::atomic<bool> crashing_{false};
    // The handler reads the newest set; older sets stay alive so a handler that already picked one
    // never reads freed memory.
    std::vector<std::unique_ptr<Prepared>> preparedSets_;
    std::atomic<const Prepared*> prepared_{nullptr};
    std::unique_ptr<char[]> signalStack_;
    stack_t previousStack_{};
    std::array<struct sigaction, 5> previousActions_{};
};

}  // namespace zentor
