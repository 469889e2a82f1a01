/*
 * Scans the intraday bars of one scrip for entry, booking and volatility signals. LoadData fills
 * bars_, ScanSignals computes the indicators over them and hands the bars in time order to
 * Evaluate, which adds marks and moves ScanState on, and RaiseScanAlert turns a signal on the
 * newest bar into an alert; the calls belong in that order. ScanState, the signal fields and the
 * key of the last alert live in the scanner and carry over from one scan to the next. The two free
 * functions read the groups and their scrips from the master database.
 */
#include "monitors/MarketScanner.h"

#include "chart/control/indicators/Indicators.h"
#include "marketdata/PriceHistoryStore.h"
#include "marketdata/QuoteStore.h"
#include "platform/Basic.h"
#include "platform/db/Database.h"

#include <QSqlQuery>
#include <cmath>

namespace zentor {

// Rounds to two decimals with halves away from zero, so 2.125 gives 2.13 and -2.125 gives -2.13.
// The push matters for values such as 1.005, which times 100 comes out just under 100.5: with it
// the result is 1.01, without it 1. NaN and infinity pass through unchanged.
double RoundAway2(double value) {
    if (!std::isfinite(value)) return value;
    const double scaled = value * 100.0;
    // Binary noise must not take a half below: a tiny push away from zero.
    const double pushed = scaled + std::copysign(std::fabs(scaled) * 1e-12, scaled);
    return std::round(pushed) / 100.0;
}

// Matches by position, so kMinutes and kScanCandles must keep the same order and length. The text
// has to match exactly; otherwise there is no value.
std::optional<int> ScanCandleMinutes(const QString& entry) {
    static constexpr int kMinutes[14] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 15, 20, 25, 30};
    for (int i = 0; i < 14; ++i)
        if (entry == QLatin1String(kScanCandles[i])) return kMinutes[i];
    return std::nullopt;
}

// Indexes up to 5 keep the defaults of ScanRules; from 6 on the long set applies, with its own
// thresholds and the other booking branch in Evaluate.
ScanRules ScanRulesFor(int candleIndex) {
    ScanRules r;
    if (candleIndex > 5) {
        r.longSet = true;
        r.macdBuy = 0.1;
        r.macdSell = -0.1;
        r.holdAdx = 40;
        r.bookDi = 35;
    }
    return r;
}

// Replaces the bars with the newest kHistoryBars and returns false when there are none. Signal
// texts take their name from ScanScrip, not from scripName, and the scan state is left as it was.
bool MarketScanner::LoadData(PriceHistoryStore& history, std::int32_t scripId, const QString& scripName) {
    Q_UNUSED(scripName);
    bars_.clear();
    for (const PriceBar& b : history.ReadLastBars(scripId, PriceHistoryStore::kIntraday, kHistoryBars)) {
        bars_.push_back(ScanBar{static_cast<double>(b.Time), b.Open, b.High, b.Low, b.Close,
                                static_cast<double>(b.Volume)});
    }
    return !bars_.empty();
}

// One step of the state machine for bar number i. ScanState is UP after a buy and DOWN after a
// sell; a trend that weakens against the position turns it into LongVolatility or ShortVolatility.
// Within this method ShortVolatility ends only with a Buy and LongVolatility only with a Sell, as
// the entry tests bar a second entry on the same side.
void MarketScanner::Evaluate(int i, const ScanInputs& in, const ScanRules& rules, std::vector<ScanMark>& marks) {
    const auto text = [](double v) { return basic::numberToText(v); };
    const auto mark = [&](ScanMarkKind kind, double at, const char* key, const QString& t) {
        marks.push_back(ScanMark{kind, i, at, QString::fromLatin1(key), t});
    };
    // RaiseScanAlert compares these kind texts literally, "VOLATIL" included, so both places must
    // change together.
    const auto signal = [&](const char* state, const char* kind) {
        ScanState = QString::fromLatin1(state);
        SignalKind = QString::fromLatin1(kind);
        SignalBar = QString::number(i);
    };
    const QString& s = ScanScrip;
    // A close between the averages, or equal to one of them, is neither above nor below and leaves
    // marks and state alone. The same happens if an average is NaN, since such comparisons are
    // false.
    const bool above = in.C > in.SMA && in.C > in.WMA;
    const bool below = in.C < in.SMA && in.C < in.WMA;
    if (above) {
        // The plus line must lead, and either reach 25 or have ADX above the minus line. With
        // DIPlus 22 and DIMinus 15, an ADX of 18 holds; with DIMinus 20 it does not.
        const bool holds = (in.DIPlus >= 25 || in.ADX > in.DIMinus) && in.DIPlus > in.DIMinus;
        if (!holds) {
            if (ScanState == QLatin1String("DOWN") && in.ADX < in.DIMinus) {
                mark(ScanMarkKind::ShortHold, in.L, "Exit 1",
                     QStringLiteral("High Volatile Band!\r\n(Only Hold Short Position in ") + s + u')');
                // Leaving DOWN here keeps the next bars from repeating the warning.
                signal("ShortVolatility", "VOLATIL");
            }
        } else if (ScanState == QLatin1String("UP")) {
            const QString booked = QStringLiteral("Booked Long ") + s + QStringLiteral(" @ ") + text(in.H);
            // Booking never leaves UP, so each further bar that meets the test adds another mark.
            // The limits differ at the edge: here DIPlus must exceed bookDi, while under the long
            // set a value equal to it, 35, already books.
            if (!rules.longSet) {
                if (in.ADX > rules.holdAdx && in.C < in.TSMA) {
                    // the trend is strong and the close under its line: hold
                } else if ((in.DIMinus <= 10 && in.ADX > in.DIPlus) || in.DIPlus > rules.bookDi) {
                    mark(ScanMarkKind::BookedLong, in.L, "ExitLong", booked);
                }
            } else if (in.ADX > rules.holdAdx && in.C < in.TSMA) {
                mark(ScanMarkKind::BookedLong, in.H, "ExitLong", booked);
                // The state stays UP, but SignalBar moves to this bar, which lets RaiseScanAlert
                // see a signal on it.
                signal("UP", "BUY");
            } else if ((in.DIMinus <= 10 && in.ADX > in.DIPlus) || in.DIPlus >= rules.bookDi) {
                mark(ScanMarkKind::BookedLong, in.L, "ExitLong", booked);
            }
        } else if (ScanState != QLatin1String("LongVolatility") && in.MACDH > rules.macdBuy) {
            mark(ScanMarkKind::Buy, in.L, "Buy 1", QStringLiteral("Buy ") + s + QStringLiteral(" @ ") + text(in.L));
            signal("UP", "BUY");
        }
    } else if (below) {
        // Mirror of the long side with the two DI lines swapped; the booking and entry tests below
        // follow the same pattern.
        const bool holds = (in.DIMinus >= 25 || in.ADX > in.DIPlus) && in.DIMinus > in.DIPlus;
        if (!holds) {
            if (ScanState == QLatin1String("UP") && in.ADX < in.DIPlus) {
                mark(ScanMarkKind::LongHold, in.L, "Exit 1",
                     QStringLiteral("High Volatile Band!\r\n(Hold Long Position in ") + s + u')');
                signal("LongVolatility", "VOLATIL");
            }
        } else if (ScanState == QLatin1String("DOWN")) {
            const QString booked = QStringLiteral("Booked Short ") + s + QStringLiteral(" @ ") + text(in.L);
            if (!rules.longSet) {
                if (in.ADX > rules.holdAdx && in.C > in.TSMA) {
                    // hold
                } else if ((in.DIPlus <= 10 && in.ADX > in.DIMinus) || in.DIMinus > rules.bookDi) {
                    mark(ScanMarkKind::BookedShort, in.L, "ExitShort", booked);
                }
            } else if (in.ADX > rules.holdAdx && in.C > in.TSMA) {
                mark(ScanMarkKind::BookedShort, in.L, "ExitShort", booked);
                signal("DOWN", "SELL");
            } else if ((in.DIPlus <= 10 && in.ADX > in.DIMinus) || in.DIMinus >= rules.bookDi) {
                mark(ScanMarkKind::BookedShort, in.L, "ExitShort", booked);
            }
        } else if (ScanState != QLatin1String("ShortVolatility") && in.MACDH < rules.macdSell) {
            mark(ScanMarkKind::Sell, in.H, "Sell 1", QStringLiteral("Sell ") + s + QStringLiteral(" @ ") + text(in.H));
            signal("DOWN", "SELL");
        }
    }
}

std::vector<ScanMark> MarketScanner::ScanSignals(bool newestOnly, int candleIndex) {
    std::vector<ScanMark> marks;
    const std::size_t n = bars_.size();
    // Too few bars give no marks and leave the state and the last signal untouched.
    if (n < static_cast<std::size_t>(kMinimumRecords)) return marks;
    std::vector<double> close(n), high(n), low(n);
    for (std::size_t k = 0; k < n; ++k) {
        close[k] = bars_[k].Close;
        high[k] = bars_[k].High;
        low[k] = bars_[k].Low;
    }
    // The loop reads every series with the bar's index, so each must hold one entry per bar.
    const chart::Series sma = chart::simpleMovingAverage(close, 14);
    const chart::Series tsma = chart::timeSeriesMovingAverage(close, 14);
    const chart::Series wma = chart::weightedMovingAverage(close, 14);
    const chart::DirectionalMovement dm = chart::directionalMovement(high, low, close, 14);
    const chart::Macd macd = chart::macd(close, 26, 13, 9);
    const ScanRules rules = ScanRulesFor(candleIndex);
    // With newestOnly just the last bar is evaluated, against the state left by earlier calls; the
    // indicators still use all loaded bars.
    for (std::size_t k = newestOnly ? n - 1 : 0; k < n; ++k) {
        ScanInputs in;
        in.C = close[k];
        in.H = high[k];
        in.L = low[k];
        in.SMA = RoundAway2(sma[k]);
        in.TSMA = RoundAway2(tsma[k]);
        in.WMA = RoundAway2(wma[k]);
        // Rounding decides close cases: under the long set a histogram of 0.104 becomes 0.1 and is
        // not above macdBuy, while 0.106 becomes 0.11 and passes. ADX and the DI lines are
        // compared unrounded.
        in.MACDH = RoundAway2(macd.histogram[k]);
        in.ADX = dm.adx[k];
        in.DIPlus = dm.plusDi[k];
        in.DIMinus = dm.minusDi[k];
        // Bar numbers start at 1, so the newest bar's number equals bars_.size(), which
        // RaiseScanAlert relies on.
        Evaluate(static_cast<int>(k + 1), in, rules, marks);
    }
    return marks;
}

std::optional<ScanAlert> MarketScanner::RaiseScanAlert(const QString& timeText) {
    // A signal left on an earlier bar raises nothing; its number must be that of the newest bar.
    if (bars_.empty() || SignalBar != QString::number(bars_.size())) return std::nullopt;
    // A record number names a different bar at every scan once the window of bars is full, so the
    // last alert is kept by its bar's time.
    const QString barTime = QString::number(bars_.back().Date, 'f', 0);
    // Both parts count: the same bar alerts again when its kind changes, say from BUY to VOLATIL.
    if (barTime == AlertedBar && SignalKind == AlertedKind) return std::nullopt;
    const QString c = basic::numberToText(basic::roundHalfEven(bars_.back().Close, 2));
    ScanAlert a;
    if (SignalKind == QLatin1String("BUY")) {
        a.popupColour = 0xC000;
        a.popupMessage = timeText + QStringLiteral(": Buy Signal Generate on ") + ScanScrip + QStringLiteral(" @ ") + c;
        a.logDescription = QStringLiteral("Buy Signal Generate @ ") + c;
    } else if (SignalKind == QLatin1String("SELL")) {
        a.popupColour = 0xC0;
        a.popupMessage = timeText + QStringLiteral(": Sell Signal Generate on ") + ScanScrip + QStringLiteral(" @ ") + c;
        a.logDescription = QStringLiteral("Sell Signal Generate @ ") + c;
    } else if (SignalKind == QLatin1String("VOLATIL")) {
        a.popupColour = 0xFFFF;
        a.popupMessage = timeText + QStringLiteral(": Volatile Signal Generate on ") + ScanScrip;
        a.logDescription = QStringLiteral("Volatile Signal Generate");
    } else {
        return std::nullopt;
    }
    // Recorded only once an alert is built, so the early returns leave the last key in place.
    AlertedBar = barTime;
    AlertedKind = SignalKind;
    return a;
}

QStringList ScanGroups(db::Database& masterDb) {
    QStringList groups;
    QSqlQuery query = masterDb.run(QStringLiteral("SELECT GroupName FROM Group_Master ORDER BY GroupName"));
    while (query.next()) groups.append(query.value(0).toString());
    return groups;
}

// The grouping folds duplicates, so a scrip entered twice in a group comes back once, and the join
// drops names without a row in Stock_Name. The query sets no row order.
std::vector<ScanListEntry> ScanGroupScrips(db::Database& masterDb, const QString& groupName, bool* ok) {
    std::vector<ScanListEntry> rows;
    QSqlQuery query = masterDb.run(
        QStringLiteral("SELECT Filter_Stocks.FilterType, Stock_Name.Id, Stock_Name.ScripName"
                       " FROM Filter_Stocks INNER JOIN Stock_Name ON Filter_Stocks.ScripName = Stock_Name.ScripName"
                       " GROUP BY Filter_Stocks.FilterType, Stock_Name.Id, Stock_Name.ScripName"
                       " HAVING (Filter_Stocks.FilterType = ?)"),
        {groupName});
    // Tells a failed query (false) from a group without scrips (true), as both return an empty
    // list. The pointer may be null.
    if (ok) *ok = query.isActive();
    while (query.next()) {
        ScanListEntry e;
        e.Id = query.value(1).toInt();
        e.ScripName = query.value(2).toString();
        rows.push_back(std::move(e));
    }
    return rows;
}

}  // namespace zentor
