/*
 * Fills the information card of one scrip. DepthHistoryOf turns the stored daily bars into range
 * and average figures; Load takes these together with the quote records, writes the value rows and
 * change marks, and ends with a Refresh. Later Refresh calls work on the symbol Load stored. They
 * use the card's own cell texts as the memory of the previous values, so the move colours are
 * chosen before those texts are rewritten.
 */
#include "monitors/MarketDepthCard.h"

#include "marketdata/PriceHistoryStore.h"
#include "marketdata/QuoteStore.h"
#include "platform/Basic.h"

#include <QDate>
#include <algorithm>
#include <cmath>

namespace zentor {

namespace {

// Indexed by row number. Load and Refresh address the cells by the same literal numbers (2 price,
// 10 high, 11 low), so a caption inserted or moved here needs the same shift there and in
// IsSection.
constexpr const char* kCaptions[MarketDepthCard::kRows] = {
    "Scrip Information", "ScripName", "Price", "TradeSize", "ChangeIn.(Rs)", "ChangeIn(%)", "Trd.Time",
    "Trd.Date", "Today Information", "Open", "High", "Low", "Close", "Volume", "Pre.Close", "Avg.Volume",
    "DayRange", "historical Information", "52W Range", "52W High", "52W Low", "CngFrom 52W.High",
    "CngFrom 52W.Low", "Technical Information", "50-Day.Mov.Avg", "200-Day.Mov.Avg", "Frm.50-days.M.Avg",
    "Frm.200-Days.M.Avg"};

QString num(double v) { return basic::numberToText(v); }
// Ties go to the even digit, so 2.125 becomes 2.12.
double round2(double v) { return basic::roundHalfEven(v, 2); }

// "hh:mm:ss" of the hhmmss digits of a yyyymmddhhmmss number.
QString timeOfStamp(double stamp) {
    // A negative or non-finite stamp shows as 00:00:00; casting a NaN to an integer would be
    // undefined.
    if (!std::isfinite(stamp) || stamp < 0) stamp = 0;
    // The remainder drops the date digits: a stamp ending in 093005 leaves 93005, which the
    // divisions split into 9, 30 and 5, padded to 09:30:05.
    const auto t = static_cast<std::int64_t>(std::fmod(std::floor(stamp), 1e6));
    return QStringLiteral("%1:%2:%3")
        .arg(t / 10000, 2, 10, QLatin1Char('0'))
        .arg(t / 100 % 100, 2, 10, QLatin1Char('0'))
        .arg(t % 100, 2, 10, QLatin1Char('0'));
}

// Reads the previous value back from a cell's text; a result that is not finite counts as 0.
double shownNumber(const QString& text) {
    const double v = basic::leadingNumber(text);
    return std::isfinite(v) ? v : 0;
}

}  // namespace

DepthHistory DepthHistoryOf(PriceHistoryStore& history, std::int32_t scripId, std::int32_t today, double lastPrice) {
    DepthHistory h;
    const QDate date = QDate::fromString(QString::number(today), QStringLiteral("yyyyMMdd"));
    // A number that is no calendar date gives the zero figures without reading the store.
    if (!date.isValid()) return h;
    const QDate from = date.addDays(-365);
    const std::int64_t fromKey = static_cast<std::int64_t>(from.year() * 10000 + from.month() * 100 + from.day()) * 1000000;
    // The time part 235959 takes in bars stamped at any time of today, while fromKey starts at
    // midnight.
    const std::int64_t toKey = static_cast<std::int64_t>(today) * 1000000 + 235959;
    const auto year = history.ReadBars(scripId, PriceHistoryStore::kDaily, fromKey, toKey);
    if (!year.empty()) {
        // Seeded from the first bar, because a start at 0 would always win the minimum.
        h.High52W = year.front().High;
        h.Low52W = year.front().Low;
        for (const PriceBar& b : year) {
            h.High52W = std::max(h.High52W, b.High);
            h.Low52W = std::min(h.Low52W, b.Low);
        }
        h.Range52W = num(h.Low52W) + QStringLiteral(" - ") + num(h.High52W);
        h.ChangeFrom52WHigh = round2(lastPrice - h.High52W);
        h.ChangeFrom52WLow = round2(lastPrice - h.Low52W);
    }
    // Read from the first stored bar on, since the averages count daily bars and not calendar
    // days.
    const auto days = history.ReadBars(scripId, PriceHistoryStore::kDaily, 0, toKey);
    const auto average = [&days](std::size_t n) {
        // Too few closes give 0, which the tests below take as no average. The sum covers the last
        // n entries, so the bars must come oldest first: with 250 bars and n = 50 it runs over
        // indexes 200 to 249.
        if (days.size() < n) return 0.0;
        double sum = 0;
        for (std::size_t i = days.size() - n; i < days.size(); ++i) sum += days[i].Close;
        return round2(sum / static_cast<double>(n));
    };
    h.Avg50Day = average(50);
    h.Avg200Day = average(200);
    if (h.Avg50Day != 0) h.ChangeFrom50DayAvg = round2(lastPrice - h.Avg50Day);
    if (h.Avg200Day != 0) h.ChangeFrom200DayAvg = round2(lastPrice - h.Avg200Day);
    return h;
}

QString MarketDepthCard::Caption(int row) {
    if (row < 0 || row >= kRows) return {};
    return QString::fromLatin1(kCaptions[row]);
}

void MarketDepthCard::SetMark(Cell& cell, double figure) {
    if (figure > 0) {
        cell.mark = DepthMark::High;
        cell.textColour = kPositiveText;
    } else if (figure < 0) {
        cell.mark = DepthMark::Low;
        cell.textColour = kNegativeText;
    } else {
        cell.mark = DepthMark::Equal;
        cell.textColour = 0;
    }
}

void MarketDepthCard::Load(const QuoteStore& quotes, std::int32_t symbol, const DepthHistory& history,
                           bool connected) {
    // Stored before the range test, so Symbol() returns the new number even when the rows stay as
    // they were.
    symbol_ = symbol;
    if (symbol < 0 || symbol > quotes.SymbolCount() || quotes.Symbols().empty()) return;
    const auto i = static_cast<std::size_t>(symbol);
    const SymbolRecord& s = quotes.Symbols()[i];
    const QuoteRecord& q = quotes.Quotes()[i];
    auto& v = values_;
    v[1].text = s.TradingSymbol;
    v[2].text = num(s.LastPrice);
    v[3].text = QString::number(s.LastTradeQty);
    v[4].text = num(q.ChangeRs);
    v[5].text = num(q.ChangePct);
    v[6].text = timeOfStamp(s.LastTradeTime);
    v[7].text = num(q.TradeDate);
    v[9].text = num(q.Open);
    v[10].text = num(q.DayHigh);
    v[11].text = num(q.DayLow);
    v[12].text = num(q.Close);
    v[13].text = QString::number(q.Volume);
    v[14].text = num(q.PrevClose);
    v[15].text = QString::number(q.AvgVolume);
    v[16].text = q.DayRange;
    v[18].text = history.Range52W;
    v[19].text = num(history.High52W);
    v[20].text = num(history.Low52W);
    v[21].text = num(history.ChangeFrom52WHigh);
    v[22].text = num(history.ChangeFrom52WLow);
    v[24].text = num(history.Avg50Day);
    v[25].text = num(history.Avg200Day);
    v[26].text = num(history.ChangeFrom50DayAvg);
    v[27].text = num(history.ChangeFrom200DayAvg);
    SetMark(v[4], q.ChangeRs);
    SetMark(v[5], q.ChangeRs);
    SetMark(v[21], history.ChangeFrom52WHigh);
    SetMark(v[22], history.ChangeFrom52WLow);
    SetMark(v[26], history.ChangeFrom50DayAvg);
    SetMark(v[27], history.ChangeFrom200DayAvg);
    // Comes last because it compares against the texts just written. When connected, it also
    // replaces the stored percentage in row 5 with a computed one ending in a % sign, unless the
    // last price is 0.
    Refresh(quotes, connected);
}

void MarketDepthCard::Refresh(const QuoteStore& quotes, bool connected) {
    if (!connected || symbol_ == 0 || !quotes.IsSymbol(symbol_)) return;
    const auto i = static_cast<std::size_t>(symbol_);
    const SymbolRecord& s = quotes.Symbols()[i];
    const QuoteRecord& q = quotes.Quotes()[i];
    auto& v = values_;

    // Rounded first because the shown text is rounded too: a raw 101.236 against a shown 101.24
    // would count as a fall on every pass. An equal price touches no background, so the colour of
    // the last move stays. Row 12 shares the price's colour.
    const double p = round2(s.LastPrice);
    const double shownPrice = shownNumber(v[2].text);
    if (shownPrice < p) {
        v[2].background = v[12].background = kRiseColour;
    } else if (shownPrice > p) {
        v[2].background = v[12].background = kFallColour;
    }
    const double h = round2(q.DayHigh);
    const double shownHigh = shownNumber(v[10].text);
    if (shownHigh < h)
        v[10].background = kHighRiseColour;
    else if (shownHigh > h)
        v[10].background = kHighFallColour;
    // The test runs opposite to the high's: a new, lower low takes kLowRiseColour.
    const double l = round2(q.DayLow);
    const double shownLow = shownNumber(v[11].text);
    if (shownLow > l)
        v[11].background = kLowRiseColour;
    else if (shownLow < l)
        v[11].background = kLowFallColour;

    // From here the old texts are lost, so the comparisons must stay above. Rows not written
    // below, such as the trade date, the closes and the history figures, keep what Load gave them.
    v[1].text = s.TradingSymbol;
    v[2].text = num(p);
    v[3].text = QString::number(s.LastTradeQty);
    v[4].text = num(round2(s.LastPrice - q.PrevClose));
    // The last price is the divisor, hence the test for 0.
    if (s.LastPrice != 0) v[5].text = num(round2((s.LastPrice - q.PrevClose) / s.LastPrice * 100.0)) + u'%';
    v[6].text = timeOfStamp(s.LastTradeTime);
    v[9].text = num(q.Open);
    v[10].text = num(h);
    v[11].text = num(l);
    v[13].text = QString::number(q.Volume);
}

}  // namespace zentor
