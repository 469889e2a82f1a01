/*
 * Works out what the market watch grid must repaint by comparing the text each row shows with the
 * quote store. RefreshPass checks that a pass may run, then reads each row's symbol number and has
 * paintRow fill one update with texts, colours and the trade-manager mark. paintRow also writes
 * the band position and colour back into the store. When a breadth point is due, the pass sums the
 * rows' changes and moves the deadline on. The busy flag and that deadline carry over from one
 * pass to the next.
 */
#include "marketwatch/MarketWatchRules.h"

#include "marketdata/QuoteStore.h"
#include "platform/Basic.h"
#include "platform/BasicError.h"
#include "platform/Clock.h"
#include "settings_store/RobotSettings.h"
#include "trademanager/MdlTradeManagerLookups.h"
#include "trademanager/TradeManagerEntry.h"

#include <cmath>

namespace zentor {

using basic::leadingNumber;
using basic::roundHalfEven;
using basic::toInt32;

namespace {

namespace C = MarketWatchColumns;

constexpr std::int32_t kWhite = 16777215;
constexpr std::int32_t kRed = 255;
constexpr double kRupeesPerCrore = 10000000.0;
constexpr std::chrono::milliseconds kBreadthInterval{2000};

// Rounds to two decimals with halves away from zero, as the number formats do; the value is read
// with 15 significant digits first, so binary noise never decides (2.675 gives 2.68).
double roundForText(double value) {
    const double scaled = QString::number(value * 100.0, 'g', 15).toDouble();
    return std::round(scaled) / 100.0;
}

// Clears the pass's busy flag however the pass ends.
class BusyGuard {
public:
    explicit BusyGuard(bool& busy) : busy_(busy) { busy_ = true; }
    ~BusyGuard() { busy_ = false; }
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;

private:
    bool& busy_;
};

}  // namespace

QString MarketWatchRules::FixedText(double value) {
    const QString text = QString::number(roundForText(value), 'f', 2);
    return text == QLatin1String("-0.00") ? QStringLiteral("0.00") : text;
}

QString MarketWatchRules::TradeValueText(std::int32_t volume, double avgTradePrice) {
    // Written as a negated test so that a NaN price also gives "0".
    if (!(avgTradePrice > 0)) return QStringLiteral("0");
    const QString plain = FixedText(static_cast<double>(volume) * avgTradePrice / kRupeesPerCrore);
    // "###,##0.00": the whole part in groups of three.
    const qsizetype point = plain.indexOf(QLatin1Char('.'));
    const qsizetype firstDigit = plain.startsWith(QLatin1Char('-')) ? 1 : 0;
    QString grouped = plain;
    // Commas go in from the right, so the positions still to visit do not shift. A volume of
    // 50,000,000 at 2500 gives "12500.00": the point is at 5, one comma goes in at 2, and the text
    // is "12,500.00". Stopping at the first digit keeps "500.00" and "-500.00" free of a leading
    // comma.
    for (qsizetype at = point - 3; at > firstDigit; at -= 3) grouped.insert(at, QLatin1Char(','));
    return grouped;
}

QString MarketWatchRules::TimeText(double lastTradeTime) {
    // A value ending in 093005 leaves 93005, which splits into 9, 30 and 5; the padding to two
    // digits gives "09:30:05".
    const long long hhmmss = std::llabs(std::llround(lastTradeTime)) % 1000000;
    return QStringLiteral("%1:%2:%3")
        .arg(hhmmss / 10000, 2, 10, QLatin1Char('0'))
        .arg(hhmmss / 100 % 100, 2, 10, QLatin1Char('0'))
        .arg(hhmmss % 100, 2, 10, QLatin1Char('0'));
}

double MarketWatchRules::CellNumber(const QString& text) { return leadingNumber(text); }

std::optional<double> MarketWatchRules::BandPosition(double lastPrice, double dayLow, double dayHigh) {
    // Equal ends would divide by zero. Otherwise a price of 104 between 100 and 110 gives 40; the
    // result is not clamped, so 112 in the same range gives 120.
    if (dayHigh == dayLow) return std::nullopt;
    return roundHalfEven((lastPrice - dayLow) / (dayHigh - dayLow) * 100.0, 2);
}

std::int32_t MarketWatchRules::BandColorFor(double p) {
    // The limits 20, 40, 60 and 80 belong to the band above them, but 50 to the one below.
    if (p < 20) return 255;
    if (p < 40) return 4344829;
    if (p <= 50) return 9015294;
    if (p < 60) return 7405393;
    if (p < 80) return 2680832;
    return 49152;
}

std::int32_t MarketWatchRules::GetTradeManagerID(std::int32_t symbolNumber) const {
    return MdlTradeManager::GetTradeManagerIndex(s_.tradeManager, symbolNumber);
}

bool MarketWatchRules::breadthDue() const { return s_.clock.monotonic() >= breadthDeadline_; }

void MarketWatchRules::paintRow(const WatchRowSnapshot& row, std::int32_t symbol, WatchRowUpdate& update) {
    // The symbol must have passed IsSymbol, as RefreshPass makes sure: the index and the
    // dereferenced QuoteAt result are not checked here.
    const SymbolRecord& sym = s_.quotes.Symbols()[static_cast<std::size_t>(symbol)];
    QuoteRecord& quote = *s_.quotes.QuoteAt(symbol);
    const QString timeText = TimeText(sym.LastTradeTime);

    // Only price, volume and time decide whether the row changed. A move in another value alone,
    // such as open interest, is painted with the next change of one of these three.
    if (CellNumber(row.PriceText) == sym.LastPrice && CellNumber(row.TradeQtyText) == quote.Volume &&
        row.TimeText == timeText) {
        // Unchanged: the flashes of the last change end here.
        update.PriceBack = CellColour::set(0);
        update.AtrBack = CellColour::set(0);
        return;
    }
    update.Changed = true;

    // The new value is rounded to the two decimals a cell shows before comparing; otherwise
    // 101.234 against a shown 101.23 would flash as a rise.
    const auto flash = [this](double shown, double now) {
        const double rounded = roundHalfEven(now, 2);
        if (shown < rounded) return CellColour::set(colours_.High);
        if (shown > rounded) return CellColour::set(colours_.Low);
        return CellColour::keep();
    };
    update.PriceBack = flash(CellNumber(row.PriceText), sym.LastPrice);
    update.AtrBack = flash(CellNumber(row.AtrText), quote.AvgTradePrice);

    const double shownLow = CellNumber(row.LowText);
    update.LowBack = shownLow != 0 && shownLow > roundHalfEven(quote.DayLow, 2)
                         ? CellColour::set(colours_.DayLow)
                         : CellColour{ColourChange::GridBackColour, 0};
    // An empty cell reads as 0, which lies below a positive day high, so without the test for 0
    // the first paint of a row would be marked as a new high.
    const double shownHigh = CellNumber(row.HighText);
    update.HighBack = shownHigh != 0 && shownHigh < roundHalfEven(quote.DayHigh, 2)
                          ? CellColour::set(colours_.DayHigh)
                          : CellColour{ColourChange::GridBackColour, 0};

    auto& t = update.Texts;
    t[C::Price] = FixedText(sym.LastPrice);
    t[C::Atr] = FixedText(quote.AvgTradePrice);
    t[C::ChangePct] = FixedText(quote.ChangePct);
    t[C::ChangeRs] = FixedText(quote.ChangeRs);
    t[C::Open] = FixedText(quote.Open);
    t[C::Low] = FixedText(quote.DayLow);
    // Day high equal to day low: the band position stays as it was.
    if (const std::optional<double> band = BandPosition(sym.LastPrice, quote.DayLow, quote.DayHigh))
        quote.BandPos = *band;
    quote.BandColor = BandColorFor(quote.BandPos);
    t[C::BandPos] = FixedText(quote.BandPos);
    update.BandPosBack = CellColour::set(quote.BandColor);
    t[C::High] = FixedText(quote.DayHigh);
    t[C::PrevClose] = FixedText(quote.PrevClose);
    t[C::TradeQty] = QString::number(quote.Volume);
    t[C::TradeValue] = TradeValueText(quote.Volume, quote.AvgTradePrice);
    t[C::Time] = timeText;
    t[C::OIPercent] = FixedText(quote.OIPercent);
    t[C::OI] = FixedText(quote.OpenInterest);
    t[C::OIPrev] = FixedText(quote.PrevOpenInterest);

    // The pictures change only when the "%" cell's fore colour is not already the case's colour.
    ChangePicture picture = ChangePicture::Empty;
    std::int32_t fore = 0;
    if (quote.ChangeRs > 0) {
        picture = ChangePicture::High;
        fore = colours_.High;
    } else if (quote.ChangeRs < 0) {
        picture = ChangePicture::Low;
        fore = kRed;
    }
    // The colour stands for the picture here, so an equal colour means the right picture is
    // already shown. This holds only while colours_.High differs from red and from 0.
    if (row.ChangePctFore != fore) {
        update.Picture = picture;
        update.PictureFore = fore;
    }

    markTradeManager(symbol, update);
}

void MarketWatchRules::markTradeManager(std::int32_t symbol, WatchRowUpdate& update) const {
    const std::int32_t id = GetTradeManagerID(symbol);
    if (id < 1) {
        update.IdBack = CellColour::set(0);
        update.IdFore = CellColour::set(kWhite);
        return;
    }
    const TradeManagerEntry& entry = s_.tradeManager.at(id);
    update.IdFore = CellColour{ColourChange::SystemGrayText, 0};
    // RobotTradeOn wins over the position; with it off, a net quantity of 0 or less takes
    // OpenRobotColor.
    if (entry.RobotTradeOn)
        update.IdBack = CellColour::set(s_.robotSettings.StartRobotColor);
    else
        update.IdBack = CellColour::set(entry.NetQty > 0 ? s_.robotSettings.StopRobotColor
                                                         : s_.robotSettings.OpenRobotColor);
}

RefreshPassResult MarketWatchRules::RefreshPass(const RefreshInputs& inputs,
                                                const std::vector<WatchRowSnapshot>& rows) {
    RefreshPassResult result;
    if (busy_ || inputs.AppHalted || !inputs.IsBroadcastConnected) return result;
    if (inputs.CurrentRow < 1) {
        result.DisableRowMenus = true;
        return result;
    }
    // Created after the early returns: a nested call that got as far as the guard would clear the
    // flag of the outer pass when it left.
    const BusyGuard guard(busy_);
    result.Ran = true;

    BreadthPoint breadth;
    // The first point carries only Total: changes of +1.0 and -0.5 percent give 0.5 and no counts,
    // while a later point also has one advance and one decline, with weights 1.0 and -0.5.
    const bool firstPoint = breadthDeadline_.count() == 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const WatchRowSnapshot& row = rows[i];
        std::int32_t symbol = 0;
        try {
            symbol = toInt32(CellNumber(row.IdText));
        } catch (const BasicError&) {
            symbol = 0;  // a number beyond 32 bits names no symbol
        }
        // A symbol outside the quote store is never painted and adds nothing to the breadth.
        if (symbol == 0 || !s_.quotes.IsSymbol(symbol)) continue;

        WatchRowUpdate update;
        update.Row = static_cast<std::int32_t>(i) + 1;
        update.SymbolNumber = symbol;
        paintRow(row, symbol, update);
        result.Rows.push_back(std::move(update));

        if (inputs.ShowAdvDec && breadthDue()) {
            const QuoteRecord& quote = *s_.quotes.QuoteAt(symbol);
            if (!firstPoint && quote.ChangeRs > 0) {
                ++breadth.Advances;
                breadth.PositiveWeight += quote.ChangePct;
            } else if (!firstPoint && quote.ChangeRs < 0) {
                ++breadth.Declines;
                breadth.NegativeWeight += quote.ChangePct;
            }
            breadth.Total += quote.ChangePct;
        }
    }

    if (inputs.ShowAdvDec && breadthDue()) {
        // Counted from now, not from the old deadline, so a long pause is followed by one point
        // and not by a burst to catch up.
        breadthDeadline_ = s_.clock.monotonic() + kBreadthInterval;
        breadth.ServerClock = inputs.ServerClock;
        result.Breadth = breadth;
    }
    return result;
}

}  // namespace zentor
