#pragma once

// The program's one settings object, owned by the program object and passed by reference to
// whoever reads or writes settings: the settings module's procedures under their own name
// (MdlSettings) together with the program-wide state they keep (the market times, the tax table).

#include "settings_store/MdlSettings.h"

namespace zentor {

class SettingsStore final : public MdlSettings {
public:
    using MdlSettings::MdlSettings;
};

}  // namespace zentor
