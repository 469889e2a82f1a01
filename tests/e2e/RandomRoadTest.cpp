// The random road in CI: a fixed set of seeds, a day each, which ctest runs side by side (a suite's
// cases run in parts of about two minutes, cmake/ZentorTestSuites.cmake), and any seeds on demand (RoadRandomReplay with ZENTOR_ROAD_SEEDS, which scripts/road-soak
// runs by the thousand). Each day prints one summary line ("ROAD DAY seed=... PASS|FAIL [...]");
// a failing day prints its seed, the command that replays it, the steps and the differences (a clean
// one too with ZENTOR_ROAD_VERBOSE set).

#include "tests/e2e/RandomRoad.h"

#include <gtest/gtest.h>
#include <iostream>

namespace zentor::e2e {
namespace {

// CI's days: every broker, kind of day, kind of contract and product is among them, and a healed
// day on every broker (B N Rathi's 1 and 4, Flattrade's 15, Zebu's 23, Nuvama's 31).
constexpr std::uint64_t kFixedSeeds[] = {1, 2, 3, 4, 5, 6, 7, 8, 15, 23, 31};

void runDays(const std::vector<std::uint64_t>& seeds) {
    for (std::uint64_t seed : seeds) {
        const RandomDayReport report = RunRandomDay(seed);
        std::cout << report.summaryLine() << std::endl;
        if (report.passed() && !qEnvironmentVariableIsEmpty("ZENTOR_ROAD_VERBOSE")) std::cout << report.text();
        if (!report.passed()) ADD_FAILURE() << report.text();
    }
}

class RoadRandomDays : public ::testing::TestWithParam<std::uint64_t> {};

TEST_P(RoadRandomDays, IsClean) { runDays({GetParam()}); }

INSTANTIATE_TEST_SUITE_P(Fixed, RoadRandomDays, ::testing::ValuesIn(kFixedSeeds),
                         [](const ::testing::TestParamInfo<std::uint64_t>& info) {
                             return "Seed" + std::to_string(info.param);
                         });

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
