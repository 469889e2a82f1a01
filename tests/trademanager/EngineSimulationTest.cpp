// The scripted trading days on the trade manager's stand-in pipeline (EngineFakes.h); the order
// pipeline's tests run the same days on the real one.

#include "tests/trademanager/EngineScenarios.h"

namespace zentor::test {
namespace {

class StandInDriver {
public:
    explicit StandInDriver(TradeManagerWorld& w) : port_(w) {}
    OrderPort& port() { return port_; }
    std::size_t requestCount() const { return port_.requests.size(); }
    QString status(std::size_t i) const { return port_.requests.at(i - 1).Status; }
    std::int32_t kind(std::size_t i) const { return port_.requests.at(i - 1).Kind; }
    std::int32_t scrip(std::size_t i) const { return port_.requests.at(i - 1).ScripID; }
    QString lastSide() const { return port_.requests.back().Side; }
    int live(std::int32_t scrip, std::int32_t kind) const { return port_.live(scrip, kind); }
    void brokerFills() { port_.brokerFills(); }
    const std::vector<std::int32_t>& executeModes() const { return port_.executeModes; }

private:
    SimOrderPort port_;
};

INSTANTIATE_TYPED_TEST_SUITE_P(StandInPipeline, EngineSimulation, StandInDriver);

}  // namespace
}  // namespace zentor::test
