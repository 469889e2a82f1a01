#pragma once

// The simulator's command line.

#include "SimClock.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace marketsim {

struct Options {
    int httpPort = 0;  // 0: a free port
    int feedPort = 0;  // 0: a free port
    std::uint64_t seed = 0;
    std::optional<CivilTime> clockStart;  // none: the machine's local time
    bool help = false;
};

// Reads the arguments after the program name. On a fault returns nothing and says why in error.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error);

std::string usageText();

}  // namespace marketsim
