#pragma once

// The robot-trade toolbar's rules without its widgets: how the trading type is stored in
// "Robotic.ini" and how each trading type shows on the toolbar's button and the status bar.

#include <QString>
#include <cstdint>
#include <optional>

namespace zentor::RobotToolbar {

// The toolbar's icons by number (ImageList1).
namespace Icons {
inline constexpr int OrderManager = 1;  // bar and pie chart
inline constexpr int Settings = 2;      // grey gear
inline constexpr int Red = 3;           // off / Manual
inline constexpr int Yellow = 4;        // backtest / Semi Automatic
inline constexpr int Green = 5;         // connected / Automatic
}  // namespace Icons

// Status-bar panels and picture states the toolbar writes.
inline constexpr std::int32_t MessagePanel = 1;
inline constexpr std::int32_t ServerPanel = 13;
inline constexpr std::int32_t RobotPanel = 14;

// How one trading type shows.
struct TradingTypeLook {
    QString key;           // the menu entry's key
    QString menuText;      // the menu entry's text in paper/broker mode
    int icon = 0;          // button 2's icon
    QString buttonTip;     // button 2's tool tip on load and from the menu
    int panelState = 0;    // panel 14's picture state
    QString panelText;     // panel 1's text and panel 14's tool tip
    QString backtestText;  // the texts in backtest mode; empty: the entry is hidden there
};

// Trading types 1 to 3; nothing for any other value.
std::optional<TradingTypeLook> LookOf(std::int32_t tradingType);
// The trading type of a menu entry key ("Manual", "SemiAutomatic", "Automatic"); 0 for none.
std::int32_t TypeOfKey(const QString& key);

// "RoboticSys Type" of [ROBOTIC PROPERTIES]: 3 when missing or 0; any other stored number as is.
std::int32_t LoadTradingType(const QString& roboticIni);
// Writes the trading type at once; false when the file could not be written.
bool StoreTradingType(std::int32_t tradingType, const QString& roboticIni);

}  // namespace zentor::RobotToolbar
