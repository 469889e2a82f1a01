#pragma once

// Level status (a strategy variant, no menu item): the latest-bar members the band procedures share
// (BandLatestBar.h) fed, on a one-minute chart, into the data status of the chart's bars (1-, 5- and
// 15-minute windows, marketdata/MdlStockDataStatus.h), restarted at every day's first bar with a
// range. Each newly finished 5- and 15-minute window is drawn as a box ("O", "C", "H", "L" keyed by
// the timeframe index, the letter and the latest bar's record) in green (up), red (down) or yellow
// (flat): by a full run for the chart's last date, by a newest-bar run at every new bar. A newest-bar
// run also shows the newest status point of each timeframe as the text "StsStr" and its level lines
// ("L1ps1m" ... "L2ce15m"), replacing those of the run before.
//
// It gives no trade signal: its trend and signal are "EXIT" from a full run on and again at every
// new day. No trade support and no price lines; the alert and the order manager as every variant.
//
// The boxes come from the window's own view of its bars, which a full run rebuilds. The scrip's
// data status in the quote store, which every window of the scrip and Zivazera Zaz feed through
// StrategyServices' data-status hooks, is fed only the bars it does not hold yet and restarted only
// when a new date's first bar comes, so one window's full run never wipes what another window of
// the scrip fed, and two windows of one scrip do not feed a bar twice. Only one-minute charts touch
// it; the scrip id of the chart's Tag is checked against the quote store before anything changes.
//
// Every completed bar is evaluated once, in order (a newest-bar run evaluates every bar completed
// since the run before); a newest-bar run on a window no full run has built yet builds it first.

#include "marketdata/QuoteStore.h"
#include "strategies/framework/StrategyChart.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

namespace zentor {

namespace VariantSlots {
inline constexpr std::int32_t LevelStatus = -256;
}  // namespace VariantSlots

struct LevelStatusState final : StrategyMemory {
    bool Built = false;  // a full run has built the window's members
    // For 2 (5 minutes) and 3 (15 minutes): the finished-window count last drawn.
    std::array<std::int32_t, 4> sLS_DrawnBarCount{};
    // Keys of the level lines of the last status refresh, from index 1; index 0 stays empty.
    QStringList sLS_LineKeys{QString()};
    // The window's own data status of its bars, the boxes' source.
    DataStatusRecord View;
};

void LevelStatusStrategyVariant(StrategyChart& c, bool lastRecordOnly, bool asSignalSource);

// The status text's segment of one status point: label, kind, flag, the levels and counts.
QString LevelStatusSegment(const QString& label, const DataStatusPoint& e);

}  // namespace zentor
