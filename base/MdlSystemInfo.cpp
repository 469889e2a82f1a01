/*
 * Looks up the system-information tool in the registry in two steps, each through GetRegString. A
 * non-empty stored path wins; only without one is the folder value tried.
 */
#include "base/MdlSystemInfo.h"

#include "base/ClsRegistry.h"
#include "platform/FileIo.h"

namespace zentor::MdlSystemInfo {

bool GetRegString(const ClsRegistry& registry, RegRoot root, const QString& keyPath, const QString& valueName,
                  QString& out) {
    out.clear();
    const QVariant v = registry.GetRegValue(root, keyPath, valueName);
    // A value of another type is refused, not converted, and out stays empty from the clear above.
    if (v.typeId() != QMetaType::QString) return false;
    out = v.toString();
    if (const qsizetype nul = out.indexOf(QChar(0)); nul >= 0) out.truncate(nul);
    return true;
}

std::optional<QString> FindSystemInformationTool(const ClsRegistry& registry) {
    QString path;
    if (GetRegString(registry, HKEY_LOCAL_MACHINE,
                     QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO"), QStringLiteral("PATH"),
                     path) &&
        !path.isEmpty()) {
        // This path is returned as stored; only the folder fallback below is checked on disk.
        return path;
    }
    QString folder;
    if (GetRegString(registry, HKEY_LOCAL_MACHINE,
                     QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools Location"), QStringLiteral("MSINFO"),
                     folder)) {
        const QString file = folder + QStringLiteral("/MSINFO32.EXE");
        if (fileio::fileExists(file)) return file;
    }
    return std::nullopt;
}

}  // namespace zentor::MdlSystemInfo
