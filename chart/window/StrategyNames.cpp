/*
 * Both functions hand their own table to one shared bounds-checked lookup, which turns a list
 * position into its short text.
 */
#include "chart/window/StrategyNames.h"

#include <array>

namespace zentor::MdlChart {

namespace {

QString lookup(const auto& table, std::int32_t index) {
    // The sign is tested before the cast, since a negative index would become a huge unsigned
    // number; anything outside the table gives a null QString.
    if (index < 0 || static_cast<std::size_t>(index) >= table.size()) return {};
    return QString::fromLatin1(table[static_cast<std::size_t>(index)]);
}

}  // namespace

QString GetStrategyShortName(std::int32_t index) {
    static constexpr std::array<const char*, 14> kPairs = {
        "Dynmc",     "SclpngPro", "Swng", "RnkoPro", "TimeBrkout", "SuprTrnd", "HlfTrnd",
        "DnchnChnl", "ZigZag",    "ADX",  "ORG",     "HTR+",       "",         "PHL",
    };
    return lookup(kPairs, index);
}

QString GetSpreadShortName(std::int32_t index) {
    static constexpr std::array<const char*, 6> kSpreads = {"Bttrfly+", "BtrflyPro", "LS.Fly",
                                                            "Smart-AI", "Scalping",  "Pair"};
    return lookup(kSpreads, index);
}

}  // namespace zentor::MdlChart
