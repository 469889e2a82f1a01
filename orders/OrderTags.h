#pragma once

// The tag each placement of this system carries in the broker's remarks: "Z", the start of the run
// that sent it on the program's clock ("yyMMddHHmmsszzz"), "-", the run's send counter, "M"
// when the trader placed it by hand, and "Q" when it is the square-off's exit (a later run counts
// the square-off's refused exits of the day from the broker's book). Unique across runs and days, it tells at a later connect which
// of the broker's orders of the day are this system's, of which run, and whose.

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>

namespace zentor {

// The tag's start for a run started at `start`: "Z", the stamp and "-".
QString RunTagOf(const QDateTime& start);
// The tag of the `sequence`th send of the run tagged `runTag`, made by `initiatedBy`
// (OrderInitiators), the square-off's exit when `squareOffExit`.
QString OrderTag(const QString& runTag, std::int32_t sequence, std::int32_t initiatedBy, bool squareOffExit = false);

struct ReadTag {
    QString runStamp;             // "yyMMddHHmmsszzz": later runs compare greater
    std::int32_t initiatedBy = 0;  // OrderInitiators
    bool squareOffExit = false;   // the square-off's exit
};
// What a remarks text says when it is one of this system's tags; nullopt for any other text.
std::optional<ReadTag> ReadOrderTag(const QString& remarks);
// The stamp of a run's tag start (RunTagOf).
QString RunStampOf(const QString& runTag);

}  // namespace zentor
