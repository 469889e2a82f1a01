#include "platform/grid/GridColor.h"

#include <QGuiApplication>
#include <QPalette>
#include <iterator>

namespace zentor::grid {

namespace {

// The desktop roles by system colour index, and the classic desktop's colours for them when no
// application (and so no palette) exists.
struct SystemRole {
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
    Colour classic;
};

using P = QPalette;

// Indexed by the system colour index; index 25 is unused by the desktop.
constexpr SystemRole kSystemRoles[] = {
    {P::Active, P::Button, 0xC8C8C8},           // 0 scroll bar
    {P::Active, P::Dark, 0x000000},             // 1 desktop
    {P::Active, P::Highlight, 0xD1B499},        // 2 active caption
    {P::Active, P::Mid, 0xDBCDBF},              // 3 inactive caption
    {P::Active, P::Window, 0xF0F0F0},           // 4 menu
    {P::Active, P::Base, 0xFFFFFF},             // 5 window
    {P::Active, P::Shadow, 0x646464},           // 6 window frame
    {P::Active, P::WindowText, 0x000000},       // 7 menu text
    {P::Active, P::Text, 0x000000},             // 8 window text
    {P::Active, P::HighlightedText, 0x000000},  // 9 caption text
    {P::Active, P::Window, 0xB4B4B4},           // 10 active border
    {P::Active, P::Window, 0xFCF7F4},           // 11 inactive border
    {P::Active, P::Dark, 0xABABAB},             // 12 application workspace
    {P::Active, P::Highlight, 0xFF9933},        // 13 highlight
    {P::Active, P::HighlightedText, 0xFFFFFF},  // 14 highlight text
    {P::Active, P::Button, 0xF0F0F0},           // 15 button face
    {P::Active, P::Dark, 0xA0A0A0},             // 16 button shadow
    {P::Disabled, P::Text, 0x6D6D6D},           // 17 grey text
    {P::Active, P::ButtonText, 0x000000},       // 18 button text
    {P::Active, P::WindowText, 0x544E43},       // 19 inactive caption text
    {P::Active, P::Light, 0xFFFFFF},            // 20 button highlight
    {P::Active, P::Shadow, 0x696969},           // 21 dark shadow
    {P::Active, P::Midlight, 0xE3E3E3},         // 22 light
    {P::Active, P::ToolTipText, 0x000000},      // 23 tooltip text
    {P::Active, P::ToolTipBase, 0xE1FFFF},      // 24 tooltip back
    {P::Active, P::Base, 0x000000},             // 25
    {P::Active, P::Link, 0xCC6600},             // 26 hot light
    {P::Active, P::Highlight, 0xEAD1B9},        // 27 gradient active caption
    {P::Active, P::Mid, 0xF2E4D7},              // 28 gradient inactive caption
    {P::Active, P::Highlight, 0xFF9933},        // 29 menu highlight
    {P::Active, P::Window, 0xF0F0F0},           // 30 menu bar
};

SystemRole systemRole(unsigned index) {
    if (index < std::size(kSystemRoles)) return kSystemRoles[index];
    return {P::Active, P::Base, 0x000000};
}

}  // namespace

Colour resolveColour(Colour colour) {
    if (!isSystemColour(colour)) return colour & 0x00FFFFFFu;
    const SystemRole r = systemRole(colour & 0xFFu);
    if (qGuiApp == nullptr) return r.classic;
    return fromQColor(QGuiApplication::palette().color(r.group, r.role));
}

QColor toQColor(Colour colour) {
    const Colour c = resolveColour(colour);
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                  static_cast<int>((c >> 16) & 0xFF));
}

Colour fromQColor(const QColor& colour) {
    return static_cast<Colour>(colour.red()) | (static_cast<Colour>(colour.green()) << 8) |
           (static_cast<Colour>(colour.blue()) << 16);
}

}  // namespace zentor::grid
