// The random road in CI: a fixed set of seeds, dealt out over four suites that ctest runs side by
// side, and any seeds on demand (RoadRandomReplay with ZENTOR_ROAD_SEEDS, which scripts/road-soak
// runs by the thousand). Each day prints one summary line ("ROAD DAY seed=... PASS|FAIL [...]");
// a failing day prints its seed, the command that replays it, the steps and the differences (a clean
// one too with ZENTOR_ROAD_VERBOSE set).

#include "tests/e2e/RandomRoad.h"

#include <gtest/gtest.h>
#include <iostream>

namespace zentor::e2e {
namespace {

constexpr int kSlices = 4;          // suites run side by side
constexpr int kSeedsPerSlice = 2;   // days each
constexpr std::uint64_t kFirstSeed = 1;

void runDays(const std::vector<std::uint64_t>& seeds) {
    for (std::uint64_t seed : seeds) {
        const RandomDayReport report = RunRandomDay(seed);
        std::cout << report.summaryLine() << std::endl;
        if (report.passed() && !qEnvironmentVariableIsEmpty("ZENTOR_ROAD_VERBOSE")) std::cout << report.text();
        if (!report.passed()) ADD_FAILURE() << report.text();
    }
}

void runSlice(int slice) {
    std::vector<std::uint64_t> seeds;
    for (int k = 0; k < kSeedsPerSlice; ++k) seeds.push_back(kFirstSeed + static_cast<std::uint64_t>(slice + kSlices * k));
    runDays(seeds);
}

TEST(RoadRandomDays0, FixedSeeds) { runSlice(0); }
TEST(RoadRandomDays1, FixedSeeds) { runSlice(1); }
TEST(RoadRandomDays2, FixedSeeds) { runSlice(2); }
TEST(RoadRandomDays3, FixedSeeds) { runSlice(3); }

// The days of ZENTOR_ROAD_SEEDS ("17", "1-40", "3,9,20-25"), one after another.
TEST(RoadRandomReplay, SeedsFromTheEnvironment) {
    const QString text = qEnvironmentVariable("ZENTOR_ROAD_SEEDS");
    if (text.isEmpty()) GTEST_SKIP() << "no ZENTOR_ROAD_SEEDS given";
    const std::vector<std::uint64_t> seeds = SeedsFromText(text);
    ASSERT_FALSE(seeds.empty()) << "ZENTOR_ROAD_SEEDS is not a list of seeds: " << text.toStdString();
    runDays(seeds);
}

}  // namespace
}  // namespace zentor::e2e
