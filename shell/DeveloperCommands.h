#pragma once

// The rules of the main window's "&Developer" menu without widgets: the hand-made tick of
// "&Appent Tick", when it and "Analysis&1" are refused, and the scrip number a chart control's Tag
// names.

#include <QDateTime>
#include <QString>
#include <cstdint>

namespace zentor {

class QuoteStore;
class TradeManagerState;

namespace DeveloperCommands {

// The scrip number of a chart control's Tag: its leading number to the nearest whole number; 0
// for an empty Tag, a Tag without a number and one beyond 32 bits.
std::int32_t ScripNumberOfTag(const QString& tag);

// A typed price goes into the quote store as a tick: every chart of the scrip takes it, and a robot
// trading the scrip may act on it. So it is refused while any trade-manager entry's robot trades
// or the trade service runs live; the text says why. Empty when a tick may be injected.
QString AppendTickRefusal(const TradeManagerState& tradeManager);

// The analysis run reruns Dynamic Trading over the active chart: it would replace a trading chart's
// signal state and could reach the order manager. So it is refused at the same times; the text
// says why. Empty when the analysis may run.
QString AnalysisRefusal(const TradeManagerState& tradeManager);

// Injects the answer of the "LTP Price: " box as the scrip's tick: its leading number (an empty
// answer reads 0) as the last price, the last trade quantity one more and the last trade time the
// given moment (yyyymmddhhmmss). Nothing changes for a price that is not above 0 or a scrip
// outside the store; false then.
bool AppendTick(QuoteStore& quotes, std::int32_t symbol, const QString& answer, const QDateTime& now);

}  // namespace DeveloperCommands
}  // namespace zentor
