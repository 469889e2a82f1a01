#pragma once

// The settings windows' design measures are in twips; the windows are laid out at 15 twips to the
// pixel, the remainder dropped.

namespace zentor::settings_layout {

constexpr int tw(int twips) { return twips / 15; }

}  // namespace zentor::settings_layout
