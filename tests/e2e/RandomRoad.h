#pragma once

// The random road: short trading days on the simulator, each from a seed, in which the robot, the
// trader and the broker take random steps through the real program, and the program's book is
// checked against the simulated broker's after every step and at the end of the day:
//   (a) the program's net position per symbol (its order book and the trade manager's entry) is
//       the broker's fills, whenever every order the program has sent has ended or is shown UNKNOWN
//       (an UNKNOWN order may explain a difference up to its quantity);
//   (b) every order the broker took is explained by one request of the program: none the program
//       does not know, none twice for one request, no exit of more than the broker held;
//   (c) after the square-off time the broker holds nothing, or the event log names in red each
//       position left open there.
// A day's steps and differences make its report; a failing day names its seed and the command
// that replays it.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <string>
#include <vector>

namespace zentor::e2e {

struct RandomDayReport {
    std::uint64_t seed = 0;
    QString kind;               // "live", "paper" or "mixed"
    QString draws;              // the broker, contracts, products and order type drawn (RoadDraws.h)
    int brokerOrders = -1;      // the orders the simulated broker took by the day's end (-1: not read)
    QStringList steps;          // "hh:mm:ss actor: what", in the order taken
    QStringList differences;    // "[kind] after step N (hh:mm:ss): what", each kind and symbol once
    QString harness;            // not empty: the day could not be driven (the reason)
    QString detail;             // the program's requests and the broker's orders at the first difference

    bool passed() const { return differences.isEmpty() && harness.isEmpty(); }
    // The whole report: the seed, the replay command, the differences, the steps and the detail.
    std::string text() const;
    // One line for a soak's summary: "ROAD DAY seed=S kind=K draws=D orders=N PASS|FAIL [kinds]".
    std::string summaryLine() const;
};

// The command that replays a seed's day alone.
QString ReplayCommand(std::uint64_t seed);

// Seeds from a text such as "17", "1-40" or "3,9,20-25"; empty for a text that is not one.
std::vector<std::uint64_t> SeedsFromText(const QString& text);

// Runs the day of `seed` from start to its end-of-day checks.
RandomDayReport RunRandomDay(std::uint64_t seed);

}  // namespace zentor::e2e
