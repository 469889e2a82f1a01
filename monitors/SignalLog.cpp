/*
 * Classifies alert texts by exact wording or first character, builds grid rows from the quote
 * store, and keeps them in two lists: a capped screen list, newest first, and a full list, oldest
 * first.
 */
#include "monitors/SignalLog.h"

#include "marketdata/QuoteStore.h"
#include "platform/Basic.h"

#include <QTime>

namespace zentor {

namespace {

// Read as BBGGRR: 0x8000 is green 0x80 alone, and 0x21CFD is blue 0x02, green 0x1C, red 0xFD.
constexpr std::uint32_t kGreen = 0x8000;
constexpr std::uint32_t kRed = 0x21CFD;

}  // namespace

SignalLook SignalLookOf(const QString& text) {
    if (text == QLatin1String("New High") || text.startsWith(u'B')) return {kGreen, SignalPicture::High};
    if (text == QLatin1String("New Low") || text.startsWith(u'S')) return {kRed, SignalPicture::Low};
    return {0, SignalPicture::Alert};
}

QString SignalFilterLetter(const QString& tabKey) {
    if (tabKey == QLatin1String("All")) return QStringLiteral("ALL");
    if (tabKey == QLatin1String("Buy")) return QStringLiteral("B");
    if (tabKey == QLatin1String("Sell")) return QStringLiteral("S");
    if (tabKey == QLatin1String("Volatile")) return QStringLiteral("V");
    if (tabKey == QLatin1String("ScanAlerts")) return QStringLiteral("A");
    return {};
}

bool SignalRowVisible(const QString& letter, const QString& text) {
    if (letter == QLatin1String("ALL")) return true;
    // Every text starts with an empty string, so without the first test an unknown tab would show
    // all rows.
    return !letter.isEmpty() && text.startsWith(letter);
}

SignalRow MakeSignalRow(const QuoteStore& quotes, std::int32_t symbolNumber, const QString& text,
                        const QTime& serverTime) {
    SignalRow row;
    row.Time = serverTime.toString(QStringLiteral("hh:mm:ss"));
    row.Comments = text;
    row.ScripCode = QString::number(symbolNumber);
    // The check must precede the subscripts into Symbols and Quotes.
    if (quotes.IsSymbol(symbolNumber)) {
        const auto i = static_cast<std::size_t>(symbolNumber);
        const SymbolRecord& s = quotes.Symbols()[i];
        row.ScripName = s.TradingSymbol;
        row.Price = QString::number(s.LastPrice, 'f', 2);
        row.ChangePct = basic::numberToText(quotes.Quotes()[i].ChangePct) + u'%';
    }
    return row;
}

bool SignalLog::Add(SignalRow row) {
    // Copied here before the move below empties the row. This list is not trimmed, so it grows
    // with every call.
    all_.push_back(row);
    screen_.push_front(std::move(row));
    if (screen_.size() <= static_cast<std::size_t>(kScreenRows)) return false;
    screen_.pop_back();
    return true;
}

}  // namespace zentor
