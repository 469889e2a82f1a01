/*
 * Refreshes the market-day flag before the day-quote request that depends on it, then reports the
 * connection state and tends the feed, all only while both session flags hold. The layout decision
 * at the end is plain arithmetic on heights and shares no state with the tick.
 */
#include "marketdata/StatusTick.h"

#include "marketdata/BroadcastFeed.h"
#include "marketdata/DayQuotes.h"
#include "marketdata/MdlServerClock.h"
#include "marketdata/QuoteStore.h"
#include "marketdata/ServerSession.h"

#include <QDate>

namespace zentor {

bool StatusTick::MarketDay(dt::OleDate serverClock, bool previous) {
    const dt::DateParts p = dt::toParts(serverClock);
    const QDate day(p.year, p.month, p.day);
    const int weekday = day.dayOfWeek();
    if (weekday == 6 || weekday == 7) return false;
    const int seconds = p.hour * 3600 + p.minute * 60 + p.second;
    // No weekday hour clears the flag: once set on Monday it stays true overnight, until a
    // Saturday or Sunday tick.
    if (seconds >= 9 * 3600 && seconds <= 23 * 3600 + 55 * 60) return true;
    return previous;
}

void StatusTick::OnSecond() {
    if (!(flags_.ClockSet && flags_.ServerReached)) return;
    isMarketDay_ = MarketDay(serverClock_.ServerClock(), isMarketDay_);
    if (dayQuotes_.RequestDue() && feed_.IsBroadcastConnected() &&
        (isMarketDay_ || !store_.DayQuotesReceived())) {
        // A request that could not be sent is repeated once the clock passes the next deadline.
        const std::string_view request = DayQuotes::kRequest;
        feed_.SendText(QByteArrayView(request.data(), static_cast<qsizetype>(request.size())));
        dayQuotes_.RequestSent();
    }
    if (view_ != nullptr) view_->SetBroadcastPanelState(feed_.IsBroadcastConnected() ? 7 : 8);
    feed_.CheckHeartBeat();
    feed_.StartReceiverThread();
}

bool LayoutCheck::Fits(double mainHeight, double firstPaneHeight, double toolbarHeight,
                       double statusBarHeight) {
    // With no pane, toolbar 400 and status bar 300, needed is 7000 + 1600 + 600 = 9200, so
    // mainHeight must exceed 10200.
    double needed = kChartWindowHeight + 100;
    if (firstPaneHeight >= 0) needed += firstPaneHeight + 100;
    needed += 4 * toolbarHeight + 2 * statusBarHeight;
    return mainHeight - 1000 > needed;
}

}  // namespace zentor
