#pragma once

// The master scan record of a scrip: a snapshot of the newest 60 bars of its chart, the trend and
// change of the newest 1-, 5-, 15-, 30- and 60-bar blocks, bar and day volume sums and averages,
// up to ten trading days, five period candles with their body and wick measures, and the scrip's
// study-strategy trades. The scan reports (stockfilter/ScanReports.h) write them as CSV files.
//
// The records are kept sparsely: a master of tens of thousands of contracts holds a record only for
// the scrips that were scanned. Every other scrip reads as a fresh record (its name and the five
// period lengths, every other field zero), which is what the symbol master load leaves in every
// record. Each load that finds scrips discards every record; a load that finds none keeps them.
//
// Dates are OLE automation dates (platform/DateTime.h). Arrays by bar number hold 0..60 and use
// 1..60 (bar 1 the newest); arrays by block number hold 0..60/N and use 1..60/N (block 1 the newest
// N bars); `DayActivity` uses 1..10 (day 1 the newest); element 0 of each stays empty.

#include "marketdata/SparseRecords.h"

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

namespace zentor {

struct MinuteBar {
    double Open = 0;  // two decimals
    double High = 0;
    double Low = 0;
    double Close = 0;
    double Volume = 0;
    double Time = 0;
};

struct DayActivityEntry {
    std::int32_t DayID = 0;  // 1 the newest day; 0 in an element never filled
    double Open = 0;         // open of the day's oldest bar
    double High = 0;         // highest bar high of the day
    double Low = 0;          // lowest bar low
    double Close = 0;        // close of the day's newest bar
    double Volume = 0;       // sum of the day's bar volumes
    double Date = 0;         // a bar's date and time
};

struct PeriodCandle {
    std::int32_t Minutes = 0;  // 1, 5, 15, 30, 60 for elements 1 to 5; 0 for element 0
    double Open = 0;           // open of the newest bar
    double Low = 0;
    double High = 0;
    double Close = 0;  // close of the period's oldest bar
    double Volume = 0;
    double Time = 0;   // date and time of the period's oldest bar
    double OH = 0;     // High - Open, two decimals
    double OL = 0;     // Open - Low
    double OC = 0;     // Close - Open
    double CH = 0;     // High - Close
    double CL = 0;     // Close - Low
    double HL = 0;     // High - Low
    double OHPct = 0;  // of Open
    double OLPct = 0;  // of Open
    double OCPct = 0;  // of Open
    double CHPct = 0;  // of Close
    double CLPct = 0;  // of Close
    double HLPct = 0;  // of Open
    double OpenGapPct = 0;     // per bar: element b holds bar b's opening gap in percent of its open
    double MaxOpenGap = 0;     // element 1: the largest opening gap over bars 1 to 5; only grows
    double MaxOpenGapPct = 0;  // element 1
    double AvgOpenGap = 0;     // element 0: the running sum of absolute gaps; element 1: that sum / 5
    double AvgOpenGapPct = 0;  // element 1
    double Range = 0;          // High - Low, whole number
    double RangePct = 0;       // of Close, whole number
};

struct TradeActivityEntry {
    std::int32_t TradeId = 0;  // its position in the list, from 1
    std::int32_t Record = 0;   // chart record of the signal bar
    double Time = 0;
    QString TradeType;  // "BUY" or "SELL"
    double Price = 0;
    double SLPrice = 0;
    double SuccessPrice = 0;
    double SuccessPoints = 0;
    double SuccessPercent = 0;
    double MaxPrice = 0;
    double MaxPoints = 0;
    double MaxPercent = 0;
    double EntryBand = 0;
};

struct MasterScanRecord {
    static constexpr int kBars = 60;
    static constexpr int kDays = 10;
    static constexpr int kPeriods = 5;

    QString ScripName;
    std::array<MinuteBar, kBars + 1> MinuteBars{};
    std::array<double, kBars + 1> CandelTime{};
    std::array<double, kBars + 1> Price{};
    std::array<double, kBars + 1> Change1Min{};
    std::array<double, kBars + 1> Change1MinPct{};
    std::array<std::int32_t, kBars + 1> Trend1Min{};
    std::array<double, 13> Trend5Min{};
    std::array<double, 5> Trend15Min{};
    std::array<double, 3> Trend30Min{};
    std::array<double, 2> Trend1Hour{};
    std::array<double, 13> Change5Min{};
    std::array<double, 5> Change15Min{};
    std::array<double, 3> Change30Min{};
    std::array<double, 2> Change1Hour{};
    std::array<double, 13> Change5MinPct{};
    std::array<double, 5> Change15MinPct{};
    std::array<double, 3> Change30MinPct{};
    std::array<double, 2> Change1HourPct{};
    std::int32_t Next5Min = 0;
    std::int32_t Next15Min = 0;
    std::int32_t Next30Min = 0;
    std::int32_t Next1Hour = 0;
    std::array<DayActivityEntry, kDays + 1> DayActivity{};
    double AvgVolume1Min = 0;
    double AvgVolume5Min = 0;
    double AvgVolume15Min = 0;
    double AvgVolume30Min = 0;
    double AvgVolume1Hour = 0;
    double AvgVolume1Day = 0;
    double AvgVolume5Day = 0;
    double AvgVolume10Day = 0;
    double Volume5Min = 0;
    double Volume15Min = 0;
    double Volume30Min = 0;
    double Volume1Hour = 0;
    double Volume1Day = 0;
    double Volume5Day = 0;
    double Volume10Day = 0;
    // The trades in the order they were recorded; the trade at position i carries TradeId i + 1.
    std::vector<TradeActivityEntry> TradeActivity;
    std::array<PeriodCandle, kPeriods + 1> PeriodCandles{};

    // The record the symbol master load gives a scrip: its name and the period lengths 1, 5, 15,
    // 30 and 60 in elements 1 to 5 of PeriodCandles; every other field zero.
    static MasterScanRecord Fresh(const QString& scripName);
};

// The owner of the records, one per symbol number 1..Count(), held by the quote store.
class MasterScanStore {
public:
    // A symbol master load that found `count` scrips: every record is discarded.
    void Recreate(std::int32_t count) { records_.Recreate(count); }
    std::int32_t Count() const { return records_.Count(); }

    // The record of a scrip that was scanned; nullptr for one never scanned (which reads as
    // MasterScanRecord::Fresh of its name) or a number outside 1..Count().
    const MasterScanRecord* Find(std::int32_t n) const { return records_.Find(n); }
    // The record to fill: made fresh with the scrip's name on first use. nullptr outside 1..Count().
    MasterScanRecord* Edit(std::int32_t n, const QString& scripName);
    // How many scrips hold a record of their own.
    std::size_t StoredCount() const { return records_.StoredCount(); }

private:
    SparseRecords<MasterScanRecord> records_;
};

}  // namespace zentor
