#pragma once

#include "platform/RegistryStore.h"

#include <QString>
#include <optional>

namespace zentor {

class ClsRegistry;

namespace MdlSystemInfo {

// Reads a text value of a key: true with the text (cut at a NUL) when the key opens and the value
// is there; false with an empty text otherwise. Only text values count.
bool GetRegString(const ClsRegistry& registry, RegRoot root, const QString& keyPath, const QString& valueName,
                  QString& out);

// Where the system-information tool is: "PATH" of "SOFTWARE\Microsoft\Shared Tools\MSINFO", else
// "MSINFO32.EXE" in the folder named by "MSINFO" of "SOFTWARE\Microsoft\Shared Tools Location"
// when that file exists; nothing otherwise.
std::optional<QString> FindSystemInformationTool(const ClsRegistry& registry);

}  // namespace MdlSystemInfo
}  // namespace zentor
