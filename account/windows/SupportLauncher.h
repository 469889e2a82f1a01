#pragma once

#include "account/AccountPrompts.h"

namespace zentor {

// Opens documents with the desktop's viewer and starts programs detached. Only what the support
// assistant verified and the trader confirmed, or an installed program at a configured path,
// reaches it.
class DesktopLauncher final : public ProgramLauncher {
public:
    bool OpenDocument(const QString& path) override;
    bool StartProgram(const QString& path) override;
};

}  // namespace zentor
