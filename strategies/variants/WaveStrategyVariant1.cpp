/*
 * Hands the shared wave run its log label, line colours and trade support in both run modes; the
 * empty last part means replayed bars get no extra step in this variant.
 */
#include "strategies/variants/WaveStrategyVariant1.h"

#include "strategies/variants/WaveVariantRun.h"

namespace zentor {

void WaveStrategyVariant1(StrategyChart& c, bool lastRecordOnly, bool asSignalSource) {
    WaveVariantParts parts{QStringLiteral("WaveStrategyVariant1"),
                           {{"15M", 16711935, 16711935, 16711935},
                            {"5M", 16776960, 16776960, 16776960},
                            {"1M", 65535, 65535, 65535}},
                           VariantSupport::BothModes,
                           {}};
    RunWaveVariant(c, lastRecordOnly, asSignalSource, parts);
}

}  // namespace zentor
