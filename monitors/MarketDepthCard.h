#pragma once

// The market depth card's rules: the 28 rows of the information card of one scrip (captions,
// section rows, the values a load writes and the one-second refresh rewrites), the change marks
// by the sign of a figure and the background colours by the direction of the last move of the
// price, the high and the low. The 52-week and moving-average figures come from the daily bars of
// the price-history store.

#include <QString>
#include <array>
#include <cstdint>
#include <optional>

namespace zentor {

class PriceHistoryStore;
class QuoteStore;

enum class DepthMark { High, Low, Equal };

// The 52-week and moving-average figures of a scrip (zeros and an empty range without history).
struct DepthHistory {
    QString Range52W;  // "low - high"
    double High52W = 0;
    double Low52W = 0;
    double ChangeFrom52WHigh = 0;  // last price - 52-week high
    double ChangeFrom52WLow = 0;   // last price - 52-week low
    double Avg50Day = 0;
    double Avg200Day = 0;
    double ChangeFrom50DayAvg = 0;   // last price - 50-day average
    double ChangeFrom200DayAvg = 0;  // last price - 200-day average
};

// The figures from the daily bars of the scrip up to the last 365 days before `today` (yyyymmdd)
// and the last price; the averages need 50 and 200 daily closes, or stay 0.
DepthHistory DepthHistoryOf(PriceHistoryStore& history, std::int32_t scripId, std::int32_t today,
                            double lastPrice);

class MarketDepthCard {
public:
    static constexpr int kRows = 28;
    // Move colours (&HBBGGRR).
    static constexpr std::uint32_t kRiseColour = 0x40F03C;
    static constexpr std::uint32_t kFallColour = 0x4A5BF9;
    static constexpr std::uint32_t kHighRiseColour = 0x8000;
    static constexpr std::uint32_t kHighFallColour = 0x40F03C;
    static constexpr std::uint32_t kLowRiseColour = 0x217D2;
    static constexpr std::uint32_t kLowFallColour = 0x4A5BF9;
    // Change-mark text colours.
    static constexpr std::uint32_t kPositiveText = 0x8000;
    static constexpr std::uint32_t kNegativeText = 0xC0;

    struct Cell {
        QString text;
        std::uint32_t textColour = 0;
        std::optional<DepthMark> mark;
        std::optional<std::uint32_t> background;
    };

    // Column 0's caption of a row (the section caption on rows 8, 17, 23; "Scrip Information" on 0).
    static QString Caption(int row);
    static bool IsSection(int row) { return row == 8 || row == 17 || row == 23; }

    std::int32_t Symbol() const { return symbol_; }
    const Cell& value(int row) const { return values_[static_cast<std::size_t>(row)]; }

    // LoadMarketDepth: stores the symbol number and writes the load values and the change marks
    // from the record of that number (record 0 for 0, its empty texts and zeros); a number outside
    // the store keeps every row as it was. Then one refresh.
    void Load(const QuoteStore& quotes, std::int32_t symbol, const DepthHistory& history, bool connected);
    // The one-second refresh: nothing unless the feed is connected and a symbol other than 0 is
    // loaded; the move colours against the values shown, then the live rows rewritten. A last price
    // of 0 keeps the percentage row.
    void Refresh(const QuoteStore& quotes, bool connected);

    // The change mark and text colour of a figure's sign.
    static void SetMark(Cell& cell, double figure);

private:
    std::array<Cell, kRows> values_{};
    std::int32_t symbol_ = 0;
};

}  // namespace zentor
