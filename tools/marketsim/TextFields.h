#pragma once

// The small text helpers of the answers drawn from the scrip master's text.

#include <cstdint>
#include <string_view>
#include <vector>

namespace marketsim {

// Fields of a scrip master record (20 fields) that the answers drawn from it read.
inline constexpr std::size_t kMasterFields = 20;
inline constexpr std::size_t kScripName = 2;
inline constexpr std::size_t kIndustryName = 5;
inline constexpr std::size_t kExchange = 6;

// The parts of a text between separators; the text after the last separator is the last part.
inline std::vector<std::string_view> splitFields(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (std::size_t at = text.find(separator); at != std::string_view::npos; at = text.find(separator, start)) {
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    parts.push_back(text.substr(start));
    return parts;
}

// A well-mixed number of the seed and a counter (splitmix64): the same seed gives the same answer.
inline std::uint64_t mixSeed(std::uint64_t seed, std::uint64_t counter) {
    std::uint64_t z = seed + 0x9E3779B97F4A7C15ull * (counter + 1);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

}  // namespace marketsim
