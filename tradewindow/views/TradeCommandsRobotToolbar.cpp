/*
 * Maps trading types 1 to 3 to fixed captions, icons and picture states, and keeps the chosen type
 * in an INI file. LookOf is the single table: TypeOfKey searches it to turn a menu key back into
 * its number, so the two directions cannot drift apart. LoadTradingType and StoreTradingType share
 * one section and key, and neither checks that the number is one LookOf knows.
 */
#include "tradewindow/views/TradeCommandsRobotToolbar.h"

#include "settings_store/MdlINIReader.h"

namespace zentor::RobotToolbar {

namespace {
const QString kSection = QStringLiteral("ROBOTIC PROPERTIES");
const QString kKey = QStringLiteral("RoboticSys Type");
constexpr std::int32_t kDefaultType = 3;
}  // namespace

std::optional<TradingTypeLook> LookOf(std::int32_t tradingType) {
    switch (tradingType) {
        case 1:
            return TradingTypeLook{QStringLiteral("Manual"),
                                   QStringLiteral("Manual Trading"),
                                   Icons::Red,
                                   QStringLiteral("Manual Trading"),
                                   4,
                                   QStringLiteral("Manual Trading..."),
                                   QStringLiteral("Backtest in candle by candle...")};
        case 2:
            return TradingTypeLook{QStringLiteral("SemiAutomatic"),
                                   QStringLiteral("Semi Automatic"),
                                   Icons::Yellow,
                                   QStringLiteral("Semi Automatic"),
                                   5,
                                   QStringLiteral("Semi Automatic..."),
                                   QStringLiteral("Quick Backtest...")};
        case 3:
            return TradingTypeLook{QStringLiteral("Automatic"),
                                   QStringLiteral("Automatic"),
                                   Icons::Green,
                                   QStringLiteral("Automatic..."),
                                   6,
                                   QStringLiteral("Automatic..."),
                                   QString()};
        default:
            return std::nullopt;
    }
}

std::int32_t TypeOfKey(const QString& key) {
    // LookOf's result is dereferenced unchecked, so these bounds must stay within the cases its
    // switch handles. "SemiAutomatic" misses at 1 and returns 2.
    for (std::int32_t type = 1; type <= 3; ++type)
        if (LookOf(type)->key == key) return type;
    return 0;
}

std::int32_t LoadTradingType(const QString& roboticIni) {
    const std::int32_t stored = MdlINIReader::ReadIniInt(kSection, kKey, roboticIni, kDefaultType);
    // A stored 7 comes back as 7, for which LookOf returns nothing, so a caller must be ready for
    // the empty optional.
    return stored == 0 ? kDefaultType : stored;
}

bool StoreTradingType(std::int32_t tradingType, const QString& roboticIni) {
    return MdlINIReader::WriteIniValue(kSection, kKey, tradingType, roboticIni) != 0;
}

}  // namespace zentor::RobotToolbar
