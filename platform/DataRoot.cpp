/*
 * Picks the data root and turns design paths into real ones below it. resolve() only yields a
 * string; the constructor makes it absolute, and path() and ensureFolders() build on that. Both
 * use the same folder list, so the spelling created on disk is the spelling path() returns.
 */
#include "platform/DataRoot.h"

#include <QDir>
#include <QStandardPaths>

namespace zentor {

namespace {
constexpr const char16_t* kStandardFolders[] = {u"settings", u"Logs",    u"Data",
                                                u"Template", u"Reports", u"Image"};
}

// A relative root is fixed against the working directory here, so a later change of directory does
// not move it.
DataRoot::DataRoot(QString root) : root_(QDir::cleanPath(QDir(root).absolutePath())) {}

QString DataRoot::resolve(const QStringList& arguments, const QString& environmentHome) {
    // The first match wins; a final "--home" with no value after it is passed over.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (a == QLatin1String("--home") && i + 1 < arguments.size()) return arguments[i + 1];
        if (a.startsWith(QLatin1String("--home="))) return a.mid(7);
    }
    if (!environmentHome.isEmpty()) return environmentHome;
    return perUserDefault();
}

QString DataRoot::perUserDefault() {
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.local/share");
    return base + QStringLiteral("/ZentorPlatform");
}

QString DataRoot::path(const QString& relative) const {
    QString rel = relative;
    rel.replace(u'\\', u'/');
    QStringList parts;
    for (const QString& p : rel.split(u'/', Qt::SkipEmptyParts)) {
        if (p == QLatin1String(".")) continue;
        if (p == QLatin1String("..")) {
            // At the top there is nothing to remove, so "../../Data/x" still ends as "Data/x"
            // under the root.
            if (!parts.isEmpty()) parts.removeLast();
            continue;
        }
        parts << p;
    }
    // Runs after the dots are resolved, so "x/../LOGS/a" becomes "Logs/a"; deeper parts keep their
    // case.
    if (!parts.isEmpty()) {
        for (const char16_t* f : kStandardFolders) {
            const QString folder = QString::fromUtf16(f);
            if (parts.front().compare(folder, Qt::CaseInsensitive) == 0) {
                parts.front() = folder;
                break;
            }
        }
    }
    if (parts.isEmpty()) return root_;
    return root_ + u'/' + parts.join(u'/');
}

// Existing folders count as success, so repeated calls do no harm; a failure leaves the folders
// already made.
bool DataRoot::ensureFolders() const {
    QDir dir;
    if (!dir.mkpath(root_)) return false;
    for (const char16_t* f : kStandardFolders) {
        if (!dir.mkpath(root_ + u'/' + QString::fromUtf16(f))) return false;
    }
    return true;
}

QString DataRoot::safeFileName(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        const bool ok = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') ||
                        u == u' ' || u == u'-' || u == u'_' || u == u'.' || u == u'&';
        out += ok ? c : QChar(u'_');
    }
    // Trimming comes before the dot checks so that " .. " is caught too and becomes "_".
    out = out.trimmed();
    if (out.isEmpty() || out == QLatin1String(".") || out == QLatin1String("..")) out = QStringLiteral("_");
    return out;
}

}  // namespace zentor
