// Keeps each flat leg on the strike whose premium lies nearest the leg's reference premium: the
// leg's own trade-manager entry is pointed at the nearer option of the same type, the leg and the
// spread's strike words follow, and the move is told in the event log and the status bar.

#include "platform/Basic.h"
#include "settings_store/RobotSettings.h"
#include "strategies/spreads/OptionSpreadsRun.h"

#include <cmath>

namespace zentor {

namespace {

const QString kShiftCall = QStringLiteral("CE");
const QString kShiftPut = QStringLiteral("PE");
const QString kShiftRefusedText = QStringLiteral("New strike not shifted — position found in Trade Manager");
constexpr double kShiftNoDistance = 999999;

}  // namespace

void OptionSpreadsRun::ShiftLegStrikes() {
    const bool due = test([&] {
        return s.SignalPending && s.LegsBound && s.LegsComplete &&
               (s.SignalState == 1 || p.aOptionButterflyStrikeReset != 0) && hasChartEntry() &&
               chartEntry().RobotTradeOn && legCount() >= 1;
    });
    if (!due) return;
    const std::int32_t type = p.aOptionSpreadsType;
    const bool butterfly = type == 0 || type == 1;
    const std::uint32_t colour = static_cast<std::uint32_t>(c.settings().StopLossTextColor);
    bool reviewed = false;

    for (std::int32_t i = 1; i <= legCount(); ++i) {
        SpreadLeg& leg = legAt(i);
        const bool legDue = butterfly ? leg.StrikeReview : true;
        if (butterfly && legDue) reviewed = true;
        if (!legDue) continue;

        // Only a flat leg moves: an open position, or a request that would still open or close
        // one, keeps it (and its review) where it is.
        TradeManagerEntry* entry = nullptr;
        const bool flat = test([&] {
            entry = legEntryOf(leg);
            return entry != nullptr && !entry->PositionOpen && !legRequestPending(leg);
        });
        if (!flat) continue;

        // The chain row of the leg's type whose price lies nearest the reference premium; the
        // earlier row wins a tie.
        std::int32_t candidate = 0;
        const bool searched = test([&] {
            double best = kShiftNoDistance;
            const std::vector<OptionChainRow>& chain = c.state.OptionChain;
            for (std::size_t row = 1; row < chain.size() && leg.RefPremium > 0; ++row) {
                if (chain[row].OptionType != leg.OptionType) continue;
                const double price = lastPrice(chain[row].ScripId);
                if (!(price > 0)) continue;
                const double distance = std::fabs(leg.RefPremium - price);
                if (distance < best) {
                    best = distance;
                    candidate = static_cast<std::int32_t>(row);
                    if (distance == 0) break;
                }
            }
            return true;
        });
        if (!searched) continue;
        if (candidate == 0 || c.state.OptionChain[static_cast<std::size_t>(candidate)].ScripId == leg.ScripId) {
            leg.StrikeReview = false;
            s.ShiftRefusedScrip.erase(i);
            continue;
        }
        const OptionChainRow next = c.state.OptionChain[static_cast<std::size_t>(candidate)];

        TradeManagerState& tm = c.tradeManager();
        tm.ScripSwapDone = false;
        step([&] {
            if (c.services.swapScripIdFromTradeManager)
                c.services.swapScripIdFromTradeManager(next.ScripId, leg.TradeManagerID, true);
        });
        if (!tm.ScripSwapDone) {
            // Told once for the leg and the strike it could not move to; tried again on later bars.
            const auto told = s.ShiftRefusedScrip.find(i);
            if (told == s.ShiftRefusedScrip.end() || told->second != next.ScripId) {
                s.ShiftRefusedScrip[i] = next.ScripId;
                step([&] {
                    c.logEvent(kShiftRefusedText, colour);
                    c.setPanelText(1, kShiftRefusedText);
                });
            }
            continue;
        }
        s.ShiftRefusedScrip.erase(i);

        const std::int32_t oldScrip = leg.ScripId;
        const std::int32_t oldStrike = leg.Strike;
        QString oldSymbol = leg.TradingSymbol;
        if (leg.ChainRow >= 1 && leg.ChainRow < static_cast<std::int32_t>(c.state.OptionChain.size()))
            oldSymbol = c.state.OptionChain[static_cast<std::size_t>(leg.ChainRow)].TradingSymbol;
        leg.ChainRow = candidate;
        leg.ScripId = next.ScripId;
        leg.TradingSymbol = next.TradingSymbol;
        leg.OptionType = next.OptionType;
        leg.Strike = next.Strike;
        if (butterfly) {
            if (next.OptionType == kShiftCall) {
                if (s.AtmCEStrike == oldStrike) s.AtmCEStrike = next.Strike;
                if (s.OtmCEStrike == oldStrike) s.OtmCEStrike = next.Strike;
            } else if (next.OptionType == kShiftPut) {
                if (s.AtmPEStrike == oldStrike) s.AtmPEStrike = next.Strike;
                if (s.OtmPEStrike == oldStrike) s.OtmPEStrike = next.Strike;
            }
        }
        step([&] { leg.LegPrice = lastPrice(next.ScripId); });
        step([&] {
            if (leg.PairTradeManagerID > 0) legEntry(leg.PairTradeManagerID).PairScripID = next.ScripId;
        });
        leg.StrikeReview = false;
        step([&] {
            const QString text = QStringLiteral("NEW STRIKE SHIFTED | ") + oldSymbol + QStringLiteral(" (") +
                                 basic::numberToText(lastPrice(oldScrip)) + QStringLiteral(") <==> ") +
                                 next.TradingSymbol + QStringLiteral("( ") +
                                 basic::numberToText(lastPrice(next.ScripId)) + QStringLiteral(")");
            c.logEvent(text, colour);
            c.setPanelText(1, text);
        });
    }
    if (!reviewed) p.aOptionButterflyStrikeReset = 0;
}

}  // namespace zentor
