/*
 * Finds host processes through the Linux process file system and kills them one at a time.
 * FindHostProcesses filters the numbered folders by owner, executable name, state and "--home"
 * argument. ReqToProcessTerminate searches anew each round, kills the lowest id and waits for it
 * to go, until a search finds none, a step fails or the rounds run out. The waits pump events, so
 * other code of the program can run during the call.
 */
#include "orders/windows/MdlAppsTaskExcluding.h"

#include "base/MdlCommFunction.h"
#include "components/services/messagelog/MessageLog.h"
#include "platform/Clock.h"
#include "platform/EventPump.h"

#include <sys/types.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <csignal>

namespace zentor::MdlAppsTaskExcluding {

namespace {

// Rounds of the search; each ended process costs one.
constexpr int kMaxRounds = 64;
// How long one ended process may take to go.
constexpr int kGoneWaitMs = 3000;

// The link target is read rather than the command line's first word, which a process can choose
// freely. For an executable replaced while it runs, Linux appends " (deleted)", 10 characters, so
// "/opt/host (deleted)" still gives "host". An unreadable link gives an empty name, which the
// caller skips.
QString executableFileName(const QString& processFolder) {
    const QString target = QFileInfo(processFolder + QStringLiteral("/exe")).symLinkTarget();
    QString path = target;
    if (path.endsWith(QStringLiteral(" (deleted)"))) path.chop(10);
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

bool defunct(const QString& processFolder) {
    QFile stat(processFolder + QStringLiteral("/stat"));
    if (!stat.open(QIODevice::ReadOnly)) return true;
    const QByteArray text = stat.read(512);
    // The state letter stands two places after the bracket that closes the program name. The name
    // may hold brackets itself, so the last one counts: in "42 (a) b) Z 1" it is at index 8 and
    // the state "Z" at index 10.
    const qsizetype close = text.lastIndexOf(')');
    return close < 0 || close + 2 >= text.size() || text.at(close + 2) == 'Z' || text.at(close + 2) == 'X';
}

// Accepts both "--home <root>" and "--home=<root>". Cleaning both paths makes "/data/" equal
// "/data", but links are not resolved, so another spelling of the same folder through a link does
// not match. Unreadable arguments count as no match.
bool servesRoot(const QString& processFolder, const QString& dataRoot) {
    QFile cmdline(processFolder + QStringLiteral("/cmdline"));
    if (!cmdline.open(QIODevice::ReadOnly)) return false;
    const QList<QByteArray> arguments = cmdline.readAll().split('\0');
    const QString wanted = QDir::cleanPath(dataRoot);
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString argument = QFile::decodeName(arguments.at(i));
        if (argument == QLatin1String("--home") && i + 1 < arguments.size() &&
            QDir::cleanPath(QFile::decodeName(arguments.at(i + 1))) == wanted) {
            return true;
        }
        if (argument.startsWith(QLatin1String("--home=")) && QDir::cleanPath(argument.mid(7)) == wanted)
            return true;
    }
    return false;
}

// A killed process keeps its folder as a zombie until its parent collects it, so a defunct one
// counts as gone; otherwise the wait could run its full time for a process that has already ended.
bool stillThere(std::uint32_t id, const QString& processRoot) {
    const QString folder = processRoot + QLatin1Char('/') + QString::number(id);
    return QFileInfo::exists(folder) && !defunct(folder);
}

}  // namespace

std::vector<std::uint32_t> FindHostProcesses(const QString& exeName, const QString& dataRoot,
                                             const QString& processRoot) {
    std::vector<std::uint32_t> found;
    if (exeName.isEmpty()) return found;
    const QString wanted = exeName.toLower();
    // A wanted "Host.exe" matches executables named "host.exe" and "host"; without the ending both
    // texts are the same.
    const QString bare = wanted.endsWith(QStringLiteral(".exe")) ? wanted.chopped(4) : wanted;
    const uint self = ::getuid();
    for (const QString& entry : QDir(processRoot).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const std::uint32_t id = entry.toUInt(&number);
        // Folders that are not plain numbers are not processes. Zero must never come through,
        // because kill() with id 0 signals the caller's whole process group.
        if (!number || id == 0) continue;
        const QString folder = processRoot + QLatin1Char('/') + entry;
        if (QFileInfo(folder).ownerId() != self) continue;
        const QString name = executableFileName(folder).toLower();
        if (name.isEmpty() || (name != wanted && name != bare)) continue;
        if (defunct(folder) || !servesRoot(folder, dataRoot)) continue;
        found.push_back(id);
    }
    // Sorts by number, whereas a listing by name puts "10" before "9".
    std::sort(found.begin(), found.end());
    return found;
}

void ReqToProcessTerminate(const QString& exeName, const QString& dataRoot, const Clock& clock,
                           EventPump& pump, const MessageLog& messages,
                           const std::function<QString()>& dateText) {
    const auto log = [&](const QString& line) {
        messages.Append(dateText ? dateText() : QString(), line, MessageLog::mEventes);
    };
    // Searching again each round also catches hosts that appear meanwhile. After 64 rounds the
    // function returns without a closing line.
    for (int round = 0; round < kMaxRounds; ++round) {
        const std::vector<std::uint32_t> ids = FindHostProcesses(exeName, dataRoot);
        if (ids.empty()) {
            log(exeName + QStringLiteral(" - Target process not run in task."));
            return;
        }
        const std::uint32_t id = ids.front();
        // SIGKILL cannot be caught, so the host gets no chance to save or clean up.
        if (::kill(static_cast<pid_t>(id), SIGKILL) != 0) {
            if (errno == ESRCH) continue;  // it went by itself meanwhile
            log((errno == EPERM ? QStringLiteral("Error finding target process handle - ")
                                : QStringLiteral("Error terminating process id - ")) +
                QString::number(id));
            return;
        }
        log(QStringLiteral("Process terminated - ") + QString::number(id));
        // Looks every 50 ms, up to 60 times for the 3000 ms. Going on before the process has left
        // would let the next search find it again.
        for (int waited = 0; waited < kGoneWaitMs && stillThere(id, QStringLiteral("/proc")); waited += 50) {
            MdlCommFunction::WaitMs(50, clock, pump);
        }
        if (stillThere(id, QStringLiteral("/proc"))) {
            log(QStringLiteral("Error terminating process id - ") + QString::number(id));
            return;
        }
    }
}

}  // namespace zentor::MdlAppsTaskExcluding
