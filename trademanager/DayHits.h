#pragma once

// The robot's target and stop-loss hits of the day, per contract, kept in the data folder. The
// trader's limits of hits ("Stop trading, No of stoploss/target ... will reached") are limits of
// the day: an entry set up again the same day (a start of the program again after a quit, a chart
// of the contract opened again) takes back the day's counts and the stop they led to, so that the
// hits before count toward the limit, and the quantity-increase stage the stop-loss hits raised,
// so that the next entry is sized as it would have been without the quit, and the neutral exits,
// which the order configuration shows beside the hits as the day's. The file is written whole each
// time an exit is counted; a file of another day is not taken back: a new day starts from 0.

#include <QDate>
#include <QString>
#include <cstdint>
#include <map>

namespace zentor {

struct TradeManagerEntry;

class DayHits {
public:
    // Where the day's counts are kept; none (the default) keeps them for this run alone.
    void KeepIn(const QString& path) { path_ = path; }

    // The counts of `entry` after an exit of `day` was counted on it. False when the file could not
    // be written and the last write had not failed either: the caller tells it once.
    bool Remember(const QDate& day, const TradeManagerEntry& entry);
    // The counts of `day` of the entry's contract, and the stop the limits made of them, back on
    // `entry`; an entry of a contract without hits today is left as it is.
    void TakeBack(const QDate& day, TradeManagerEntry& entry);
    // The entry's stop and stage as the trader reset them, written over what was kept of its
    // contract today, so that a start again the same day does not bring the reset back. Nothing when
    // nothing of the contract was kept; false as Remember.
    bool Renew(const TradeManagerEntry& entry);

private:
    struct Counts {
        std::int32_t stopLosses = 0;
        std::int32_t targets = 0;
        std::int32_t stopCode = 0;  // StopCodes::TargetHitLimit or StopLossHitLimit when it stopped
        std::int32_t stage = 0;     // the entry's quantity-increase stage
        std::int32_t neutral = 0;   // the neutral exits
    };
    void readDay(const QDate& day);

    QString path_;
    QDate day_;  // the day `counts_` holds; null before the first take-back or count
    std::map<QString, Counts> counts_;
    bool writeFailed_ = false;
};

}  // namespace zentor
