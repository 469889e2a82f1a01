#pragma once

// The data points of a symbol: its candles followed on three timeframes at once (each candle,
// groups of 5 and groups of 15 candles counted from the first candle fed), each with a wave tracker
// (alternating up and down waves with their pullbacks) and a trend tracker (trends made of legs)
// over the waves. Every wave and leg stays in its list (QuoteStore::DataPoints), so a caller can
// draw the wave lines and compare the timeframes; the chart's trend-line developer tool reads them.
//
// A caller resets a symbol's data points and then feeds its candles in order. The only state
// between calls is in the lists: every step starts from their last elements. User-interface
// thread only.

#include "marketdata/QuoteStore.h"

#include <cstdint>

namespace zentor::MdlStockDataPoints {

// The candle to feed.
struct DataPointInput {
    double Open = 0;
    double High = 0;
    double Low = 0;
    double Close = 0;
    std::int32_t Volume = 0;
    std::int32_t BarNo = 0;       // the candle's position in the candle list
    std::int32_t FirstBarNo = 0;  // the position of the first candle fed since the reset
    double BarTime = 0;           // the candle's time (yyyymmddhhmmss)
};

// Empties the symbol's seven lists (each keeps element 0 alone). A symbol number outside the store
// fails with "Subscript out of range".
void ResetDataPoints(QuoteStore& store, std::int32_t symbol);

// Feeds one candle: the timeframe bars, then for each timeframe whose bar the candle completed its
// wave step and its trend step. A symbol number outside the store fails with "Subscript out of
// range", a volume sum beyond 32 bits with "Overflow" (the lists keep what the steps before wrote).
// A symbol never reset gets its lists made at the first candle.
void UpdateDataPoints(QuoteStore& store, std::int32_t symbol, const DataPointInput& candle);

// Resets the symbol's data points and feeds its whole candle list, bar number 1 first (what the
// wave and line studies over a chart's candles do).
void FeedCandleList(QuoteStore& store, std::int32_t symbol);

}  // namespace zentor::MdlStockDataPoints
