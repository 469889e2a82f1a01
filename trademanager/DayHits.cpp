/*
 * Keeps the exit counts of each contract in a map and mirrors them in a small text file: the day
 * on the first line, then one tab-separated line per contract. The map is filled from the file the
 * first time a day is asked for, and each count or reset rewrites the file from it. The path must
 * be set before that first use, because a day already loaded is not read again.
 */
#include "trademanager/DayHits.h"

#include "trademanager/TradeManagerEntry.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>
#include <QTextStream>

namespace zentor {

namespace {

constexpr char kHitsDayFormat[] = "yyyy-MM-dd";

// A contract as the master names it at any start: a scrip's number may differ from run to run.
QString contractKey(const TradeManagerEntry& e) {
    return e.Exchange + QLatin1Char('\t') + QString::number(e.Token) + QLatin1Char('\t') + e.TradingSymbol;
}

bool isHitStop(std::int32_t code) { return code == StopCodes::TargetHitLimit || code == StopCodes::StopLossHitLimit; }

}  // namespace

void DayHits::readDay(const QDate& day) {
    if (day_ == day) return;
    // Set before the file is opened: a missing file, or one of another day, leaves the map empty
    // and is not tried again for this day.
    day_ = day;
    counts_.clear();
    if (path_.isEmpty()) return;
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return;
    QTextStream in(&file);
    if (QDate::fromString(in.readLine().trimmed(), QLatin1String(kHitsDayFormat)) != day) return;
    while (!in.atEnd()) {
        const QStringList f = in.readLine().split(QLatin1Char('\t'));
        // A line without the stage, or without the neutral exits, was written before they were kept:
        // what it lacks is 0.
        if (f.size() < 6 || f.size() > 8) continue;
        // The last two start true because an absent field is not parsed. Six fields ending 2, 1, 0
        // give two stop-losses, one target and no stop; one number that does not parse drops the
        // line.
        bool ok1 = false, ok2 = false, ok3 = false, ok4 = true, ok5 = true;
        const Counts c{f[3].toInt(&ok1), f[4].toInt(&ok2), f[5].toInt(&ok3), f.size() >= 7 ? f[6].toInt(&ok4) : 0,
                       f.size() == 8 ? f[7].toInt(&ok5) : 0};
        if (ok1 && ok2 && ok3 && ok4 && ok5)
            counts_[f[0] + QLatin1Char('\t') + f[1] + QLatin1Char('\t') + f[2]] = c;
    }
}

bool DayHits::Remember(const QDate& day, const TradeManagerEntry& e) {
    // The file is rewritten whole from the map, so the other contracts of the day must be loaded
    // first or they would be lost.
    readDay(day);
    counts_[contractKey(e)] =
        Counts{e.SLHits, e.TargetHits, isHitStop(e.StopCode) ? e.StopCode : 0, e.IncrementStage, e.NeutralExits};
    if (path_.isEmpty()) return true;
    QSaveFile file(path_);
    bool written = file.open(QIODevice::WriteOnly | QIODevice::Text);
    if (written) {
        QTextStream out(&file);
        out << day.toString(QLatin1String(kHitsDayFormat)) << '\n';
        for (const auto& [key, c] : counts_)
            out << key << '\t' << c.stopLosses << '\t' << c.targets << '\t' << c.stopCode << '\t' << c.stage << '\t'
                << c.neutral << '\n';
        // The stream buffers its text, so it must be flushed before the commit, which replaces the
        // old file only when the writing succeeded.
        out.flush();
        written = file.commit();
    }
    // Of several failed writes in a row only the first returns false; a good write in between
    // makes the next failure tell again.
    const bool toldBefore = writeFailed_;
    writeFailed_ = !written;
    return written || toldBefore;
}

bool DayHits::Renew(const TradeManagerEntry& e) {
    if (!day_.isValid() || counts_.find(contractKey(e)) == counts_.end()) return true;
    return Remember(day_, e);
}

void DayHits::TakeBack(const QDate& day, TradeManagerEntry& e) {
    readDay(day);
    const auto found = counts_.find(contractKey(e));
    if (found == counts_.end()) return;
    const Counts& c = found->second;
    // Overwrites the entry's hits, so it has to run after the settings snapshot, which sets them
    // to 0.
    e.SLHits = c.stopLosses;
    e.TargetHits = c.targets;
    e.IncrementStage = c.stage;
    e.NeutralExits = c.neutral;
    if (isHitStop(c.stopCode)) {
        e.TradingStopped = true;
        e.StopCode = c.stopCode;
    }
}

}  // namespace zentor
