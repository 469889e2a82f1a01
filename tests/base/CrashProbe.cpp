// crash_probe KIND APPNAME NOTICE: installs the crash handler as the program does (the program's name
// arrives after installation, "-" for none; NOTICE is the notice program, "-" for none), holds two
// buffers of a foreign list view whose release writes "freed" to the standard error, and then
// faults the way KIND says: segv, bus, stack, fpe, ill or abort.

#include "base/ApiDmCrashLanding.h"
#include "base/ApiDmListView.h"
#include "tests/base/FakeForeignDesktop.h"

#include <sys/mman.h>
#include <unistd.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

#define ZENTOR_UNCHECKED __attribute__((noinline, no_sanitize("address", "undefined")))

ZENTOR_UNCHECKED void invalidAccess() {
    // The address comes through a volatile, so an optimising build cannot prove the write is to
    // null and drop it.
    volatile std::uintptr_t address = 0;
    *reinterpret_cast<volatile int*>(address) = 1;
}

ZENTOR_UNCHECKED int recurse(int depth, int stop) {
    if (depth == stop) return 0;
    volatile char frame[512];
    frame[depth % 512] = static_cast<char>(depth);
    return recurse(depth + 1, stop) + frame[(depth + 1) % 512];
}

ZENTOR_UNCHECKED int divide(int divisor) {
    volatile int dividend = 7;
    volatile int by = divisor;
    return dividend / by;
}

ZENTOR_UNCHECKED void busError() {
    char path[] = "/tmp/zentor-crash-probe-XXXXXX";
    const int fd = ::mkstemp(path);
    ::unlink(path);
    // A mapping of an empty file: touching it is outside the file.
    auto* page = static_cast<volatile char*>(::mmap(nullptr, 4096, PROT_READ, MAP_SHARED, fd, 0));
    std::printf("%d\n", page[0]);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    const char* kind = argv[1];
    const QString appName = QString::fromUtf8(argv[2]);
    const QString notice = std::strcmp(argv[3], "-") == 0 ? QString() : QString::fromUtf8(argv[3]);

    zentor::test::FakeForeignDesktop desktop;
    desktop.freeNoticeFd = STDERR_FILENO;
    zentor::test::FakeForeignDesktop::Window window;
    window.className = QStringLiteral("SysListView32");
    window.processId = 77;
    desktop.windows[0x101] = window;
    zentor::ApiDmListView listViews(desktop);
    listViews.OpenListViewProcess(0x101);

    zentor::ApiDmCrashLanding crashLanding(notice, &listViews);
    crashLanding.InstallCrashHandler(false);
    if (appName != QStringLiteral("-")) crashLanding.SetAppName(appName);

    if (std::strcmp(kind, "segv") == 0) invalidAccess();
    if (std::strcmp(kind, "bus") == 0) busError();
    if (std::strcmp(kind, "stack") == 0) return recurse(0, -1);
    if (std::strcmp(kind, "fpe") == 0) return divide(0);
    if (std::strcmp(kind, "ill") == 0) __builtin_trap();
    if (std::strcmp(kind, "abort") == 0) std::abort();
    return 3;
}
