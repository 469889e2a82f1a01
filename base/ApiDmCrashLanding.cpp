/*
 * Turns a fatal signal into a readable notice and then ends the process. The texts and argument
 * lists are built in advance by prepare(), because a signal handler cannot rely on allocating
 * memory after a crash. InstallCrashHandler sets up a separate stack and registers CrashFilter,
 * which finds the object through activeHandler and its texts through prepared_. The filter
 * translates the signal to an exception code, writes the matching report to standard error, runs
 * the notice program and waits for it.
 */
#include "base/ApiDmCrashLanding.h"

#include "base/ApiDmListView.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <ucontext.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QFile>
#include <algorithm>
#include <cerrno>

namespace zentor {

// One complete set of crash texts. The argv pointers lead into the strings beside them, so a set
// must not be copied, moved or edited once filled; it is kept behind a unique_ptr for that reason.
struct ApiDmCrashLanding::Prepared {
    struct Entry {
        std::uint32_t code = 0;
        std::string title;
        std::string text;
        std::string report;  // what goes to the standard error
        std::array<char*, 4> argv{};
    };
    std::string noticeProgram;
    std::array<Entry, kCodes.size()> entries;
};

namespace {

// The position in this array is also the index into previousActions_, where the replaced handlers
// are kept.
constexpr std::array<int, 5> kSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// How far from the stack pointer a fault still counts as the stack running out: the largest frame
// the program makes, with room to spare.
constexpr std::uintptr_t kStackSlack = 64 * 1024;
// The gap the kernel keeps below a stack that reached its size limit.
constexpr std::uintptr_t kStackGuardGap = 1024 * 1024;

// The installed handler object. A signal handler receives no context of its own, so this one
// process-wide pointer is the only way to reach the object that main owns.
std::atomic<ApiDmCrashLanding*> activeHandler{nullptr};

// Gives 0 when there is no context or the processor is not one of those listed; IsStackOverflow
// then skips its stack pointer test.
std::uintptr_t interruptedStackPointer(const void* context) noexcept {
    const auto* uc = static_cast<const ucontext_t*>(context);
    if (uc == nullptr) return 0;
#if defined(__x86_64__)
    return static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[REG_RSP]);
#elif defined(__i386__)
    return static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[REG_ESP]);
#elif defined(__aarch64__)
    return static_cast<std::uintptr_t>(uc->uc_mcontext.sp);
#else
    return 0;
#endif
}

// write() may accept just a part or be interrupted, so the loop goes on with the remainder. Any
// other failure ends it silently, as a crashing process has nowhere to report it.
void writeAll(int fd, const std::string& data) noexcept {
    const char* next = data.data();
    std::size_t left = data.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, next, left);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        next += written;
        left -= static_cast<std::size_t>(written);
    }
}

// The main thread's stack ends "size limit" below its top; a fault around there is an overflow.
ApiDmCrashLanding::StackRegion mainStackLimit() {
    rlimit limit{};
    // An unlimited stack has no fixed end to compare with, so no region is returned.
    if (::getrlimit(RLIMIT_STACK, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return {};
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly)) return {};
    while (!maps.atEnd()) {
        // A line begins with "start-end" in hexadecimal followed by a blank. The stack grows
        // downwards, so the second number is its top.
        const QByteArray line = maps.readLine();
        if (!line.trimmed().endsWith("[stack]")) continue;
        const qsizetype dash = line.indexOf('-');
        const qsizetype blank = line.indexOf(' ');
        bool ok = false;
        const auto top =
            static_cast<std::uintptr_t>(line.mid(dash + 1, blank - dash - 1).toULongLong(&ok, 16));
        // Guards the subtractions below from wrapping under zero.
        if (!ok || top < limit.rlim_cur + kStackGuardGap) return {};
        const std::uintptr_t end = top - limit.rlim_cur;
        // With a top of 0x7fff00000000 and a limit of 8 MiB the end is 0x7ffeff800000, and the
        // region runs from 0x7ffeff700000 to 0x7ffeff810000.
        return {end - kStackGuardGap, end + kStackSlack};
    }
    return {};
}

pid_t forkForNotice() noexcept {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    return ::_Fork();  // unlike fork, safe inside a signal handler
#else
    return ::fork();
#endif
}

}  // namespace

QString ApiDmCrashLanding::FaultText(std::uint32_t exceptionCode) {
    if (exceptionCode == kAccessViolation)
        return QStringLiteral("General Protection Fault (Access Violation)");
    if (exceptionCode == kStackOverflow) return QStringLiteral("General Protection Fault (Stack Overflow");
    // The code is written in upper-case hexadecimal without padding, so 255 ends the text as
    // "hFF".
    return QStringLiteral("General Protection Fault, Error code h") +
           QString::number(exceptionCode, 16).toUpper();
}

ApiDmCrashLanding::Message ApiDmCrashLanding::CrashMessage(std::uint32_t exceptionCode,
                                                           const QString& appName) {
    return {appName + QStringLiteral(" - Memory Error"), QStringLiteral("FATAL error => ") +
                                                             FaultText(exceptionCode) +
                                                             QStringLiteral("\n\nProgram will terminate")};
}

std::uint32_t ApiDmCrashLanding::ExceptionCodeForSignal(int signal, int signalCode,
                                                        bool stackOverflow) noexcept {
    switch (signal) {
        case SIGSEGV:
            return stackOverflow ? kStackOverflow : kAccessViolation;
        case SIGBUS:
            return kAccessViolation;
        case SIGFPE:
            switch (signalCode) {
                case FPE_INTDIV:
                    return kIntegerDivideByZero;
                case FPE_INTOVF:
                    return kIntegerOverflow;
                case FPE_FLTDIV:
                    return kFloatDivideByZero;
                case FPE_FLTOVF:
                    return kFloatOverflow;
                case FPE_FLTUND:
                    return kFloatUnderflow;
                case FPE_FLTRES:
                    return kFloatInexactResult;
                case FPE_FLTSUB:
                    return kArrayBoundsExceeded;
                default:
                    return kFloatInvalidOperation;
            }
        case SIGILL:
            return signalCode == ILL_PRVOPC ? kPrivilegedInstruction : kIllegalInstruction;
        // Of the signals registered here, SIGABRT is the one that arrives at this default.
        default:
            return kFailFast;
    }
}

bool ApiDmCrashLanding::IsStackOverflow(std::uintptr_t faultAddress, std::uintptr_t stackPointer,
                                        const StackRegion& mainStackLimit) noexcept {
    if (stackPointer != 0) {
        // The addresses are unsigned, so the smaller is taken from the larger. A stack pointer of
        // 0x7000 and a fault at 0x6ff8 are 8 bytes apart, well within the slack.
        const std::uintptr_t distance =
            faultAddress > stackPointer ? faultAddress - stackPointer : stackPointer - faultAddress;
        if (distance <= kStackSlack) return true;
    }
    // A highest address of 0 means the limit could not be determined, which rules out this second
    // test.
    return mainStackLimit.highest != 0 && faultAddress >= mainStackLimit.lowest &&
           faultAddress <= mainStackLimit.highest;
}

ApiDmCrashLanding::ApiDmCrashLanding(QString noticeProgram, ApiDmListView* listViews)
    : noticeProgram_(std::move(noticeProgram)), listViews_(listViews) {}

ApiDmCrashLanding::~ApiDmCrashLanding() {
    if (!installed_) return;
    // The earlier handlers return before the members are destroyed, as the alternate stack is
    // memory this object owns.
    for (std::size_t i = 0; i < kSignals.size(); ++i) ::sigaction(kSignals[i], &previousActions_[i], nullptr);
    ::sigaltstack(&previousStack_, nullptr);
    ApiDmCrashLanding* self = this;
    // Clears the pointer only if it still names this object, so another instance installed later
    // stays active.
    activeHandler.compare_exchange_strong(self, nullptr);
}

QString ApiDmCrashLanding::DefaultNoticeProgram() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/ZentorCrashNotice");
}

void ApiDmCrashLanding::InstallCrashHandler(bool modeFlag) {
    modeFlag_ = modeFlag;
    // A repeated call updates the flag and nothing else; registering again would overwrite
    // previousActions_ with this class's own handler.
    if (installed_) return;
    // Has to come before the signals are registered, since CrashFilter uses prepared_ without
    // checking it for null.
    prepare();
    mainStackLimit_ = mainStackLimit();

    // After a stack overflow the normal stack has no room left for a handler. The alternate stack
    // set here belongs to the calling thread alone.
    const std::size_t stackSize = std::max<std::size_t>(256 * 1024, SIGSTKSZ);
    signalStack_ = std::make_unique<char[]>(stackSize);
    stack_t stack{};
    stack.ss_sp = signalStack_.get();
    stack.ss_size = stackSize;
    ::sigaltstack(&stack, &previousStack_);

    struct sigaction action {};
    action.sa_sigaction = &ApiDmCrashLanding::CrashFilter;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    // A fault inside the handler finds its signal blocked, and the kernel then ends the process.
    sigemptyset(&action.sa_mask);
    for (const int signal : kSignals) sigaddset(&action.sa_mask, signal);
    // Published before the first sigaction, or a fault in between would find no handler object.
    activeHandler.store(this);
    for (std::size_t i = 0; i < kSignals.size(); ++i) ::sigaction(kSignals[i], &action, &previousActions_[i]);
    installed_ = true;
}

void ApiDmCrashLanding::SetAppName(const QString& appName) {
    appName_ = appName;
    prepare();
}

void ApiDmCrashLanding::prepare() {
    auto set = std::make_unique<Prepared>();
    set->noticeProgram = QFile::encodeName(noticeProgram_).toStdString();
    for (std::size_t i = 0; i < kCodes.size(); ++i) {
        Prepared::Entry& entry = set->entries[i];
        const Message message = CrashMessage(kCodes[i], appName_);
        entry.code = kCodes[i];
        entry.title = message.title.toStdString();
        entry.text = message.text.toStdString();
        entry.report = entry.title + "\n" + entry.text + "\n";
        entry.argv = {set->noticeProgram.data(), entry.title.data(), entry.text.data(), nullptr};
    }
    // Older sets are kept, because a handler on another thread may still be reading one. The new
    // set becomes visible in a single atomic store after it is complete.
    preparedSets_.push_back(std::move(set));
    prepared_.store(preparedSets_.back().get());
}

void ApiDmCrashLanding::CrashFilter(int signal, siginfo_t* info, void* context) {
    ApiDmCrashLanding* self = activeHandler.load();
    if (self == nullptr) {
        ::signal(signal, SIG_DFL);  // the fault comes back and ends the process the default way
        return;
    }
    // A second thread faulting meanwhile waits until the first one has ended the process.
    if (self->crashing_.exchange(true)) {
        for (;;) ::pause();
    }

    if (self->listViews_ != nullptr) self->listViews_->FreeListViewProcess();

    const auto faultAddress = reinterpret_cast<std::uintptr_t>(info->si_addr);
    // The fault address is judged for SIGSEGV alone; the test of the signal comes first and
    // shields the others from it.
    const bool overflow = signal == SIGSEGV && IsStackOverflow(faultAddress, interruptedStackPointer(context),
                                                               self->mainStackLimit_);
    const std::uint32_t code = ExceptionCodeForSignal(signal, info->si_code, overflow);
    const Prepared* set = self->prepared_.load();
    // The first entry serves as the fallback for a code that is not in the table.
    const Prepared::Entry* entry = &set->entries[0];
    for (const Prepared::Entry& candidate : set->entries) {
        if (candidate.code == code) entry = &candidate;
    }

    // Written before the fork, so the report is out even if the notice program cannot be started.
    writeAll(STDERR_FILENO, entry->report);
    if (!set->noticeProgram.empty()) {
        const pid_t child = forkForNotice();
        if (child == 0) {
            ::execve(entry->argv[0], entry->argv.data(), environ);
            ::_exit(127);
        }
        // The parent waits until the notice program ends, retrying when a signal interrupts the
        // wait; a failed fork skips this. The exit status then follows the shell's convention, for
        // example 128 + 11 = 139 for SIGSEGV on Linux.
        if (child > 0) {
            int status = 0;
            while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
            }
        }
    }
    ::_exit(128 + signal);
}

}  // namespace zentor
