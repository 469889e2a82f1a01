#pragma once

// What the account windows share: their layouts are written in twips, as the windows were
// designed, fifteen to the pixel; and the login window and the change-password window give their
// "remember" box the same tip.

#include <QString>

namespace zentor::account_forms {

inline constexpr int kTwipsPerPixel = 15;

// Whole pixels of a length in twips (the remainder dropped).
constexpr int px(int twips) { return twips / kTwipsPerPixel; }

inline QString rememberTip() {
    return QStringLiteral("Always remember your ID and password and Keep me login in for Automatically");
}

}  // namespace zentor::account_forms
