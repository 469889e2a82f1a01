#pragma once

// The paper day kept in the data folder. A paper fill lives only in the program's tables: a run
// started again the same day would have the order book, the net positions, the P/L rows, the day's
// booked P/L and with it the day's limits start from nothing, while the live day is taken back from
// the broker's own book. So every paper fill, as it is booked, is written to one file of the day
// (its first line the day, then one line a fill, in the order they were booked), the whole file
// each time and atomically; the next start of the SAME day folds the fills in again, in that order
// and at their own prices, and so comes back to the positions and the booked P/L it left, to the
// paisa. A file of another day is not taken in: its day is over.
//
// A line that cannot be read is named, and kept as it stands in the file written next, so nothing
// is lost of it; a file whose day cannot be read is moved aside under a name of its own before any
// fill of this run is written.

#include "base/HeldContract.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

namespace zentor {

// One fill made on paper: the request's own fields the order book and its fold need.
struct PaperFill {
    HeldContract Contract;  // found again by its contract in the master loaded then
    QString BuySell;        // "BUY" or "SELL"
    std::int32_t Quantity = 0;
    double Price = 0;  // the fill price, or a carried position's exact average
    QString ProductType;
    std::int32_t InitiationType = 0;
    std::int32_t InitiatedBy = 0;
    double Points = 0;
    QString OrderDate;      // "dd/MM/yyyy hh:mm:ss"
    double OrderStamp = 0;  // yyyymmddhhmmss
    // Not a fill of the day: a position held on paper from an earlier day of a run left going over
    // midnight, written first when that run's file starts the new day.
    bool Carried = false;
};

class PaperDay {
public:
    explicit PaperDay(QString path);

    const QString& Path() const { return path_; }
    // The day the file holds; null before a fill or a take-in of today set it.
    const QDate& Day() const { return day_; }
    // The last write of the file failed: what the program holds on paper would not come back.
    bool WriteFailed() const { return writeFailed_; }

    struct Taken {
        std::vector<PaperFill> fills;  // the fills of `day`, in the order they were booked
        QStringList damaged;           // each line that could not be read: "line N: <its text>"
        bool otherDay = false;         // the file holds another day's paper fills, not taken in
        bool unreadable = false;       // its day could not be read: nothing of it is taken in
        QString keptAside;             // where such a file was moved; empty when it could not be
    };
    // The fills the file keeps for `day`. They (and the lines that could not be read) open this
    // run's file, so that the next fill writes them again before itself.
    Taken TakeDay(const QDate& day);

    // A fill booked on `day`, written with all the day's fills before it. The first fill of a day
    // other than the file's starts the file afresh with `carried` first: the positions held on paper
    // then. False when the file could not be written (WriteFailed).
    bool Record(const QDate& day, const PaperFill& fill, const std::vector<PaperFill>& carried);

    // All orders were deleted: the day keeps none.
    void Forget();

    // One line of the file and back; nothing for a line that cannot be read.
    static QString LineOf(const PaperFill& fill);
    static std::optional<PaperFill> FillOf(const QString& line);

private:
    bool write();

    QString path_;
    QDate day_;
    QStringList lines_;  // the day's fill lines, as they stand in the file
    bool writeFailed_ = false;
    // A file whose day could not be read, and which could not be moved aside either: nothing is
    // written over it.
    bool blocked_ = false;
};

}  // namespace zentor
