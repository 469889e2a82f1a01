#pragma once

// The random road: short trading days on the simulator, each from a seed, in which the robot, the
// trader and the broker take random steps through the real program, and the program's book is
// checked against the simulated broker's after every step, its behaviour after every pass of its
// events, and everything at the market's close:
//   (a) the program's net position per symbol (its order book and the trade manager's entry) is
//       the broker's fills, whenever every order the program has sent has ended or is shown UNKNOWN
//       (an UNKNOWN order may explain a difference on its own side, only as far as the broker's
//       record could still be it: UnknownMayExplain); no request the program has read the broker's
//       final answer for moves off it again; and then, for each chart's symbol with no paper fill
//       or such UNKNOWN order beside it, per product: the
//       broker holds the program's position in the product of the order that opened it and nothing
//       in another, at the program's average price (where the broker's fills since it was last flat
//       are of one side and came in a known order), and once flat the program booked the P/L the
//       broker's fills give;
//   (b) every order the broker took is explained by one request of the program: none the program
//       does not know, none twice for one request, no exit of more than the broker held in its
//       product, and the robot's exit from the square-off on of all the broker held there;
//   (c) the day ends at the close (not when the program's own entry reads flat), once nothing the
//       program sent works or is UNKNOWN, or at its last minute. Then nothing is held on paper; on
//       a day whose broker turns healthy at the square-off (answers, fills, shows its book), no
//       position is left at the broker while the program can reach it (connected, its session
//       valid, and not an earlier run's MCX orders a broker's book without MCX orders cannot show;
//       an order still of unknown fate there is no excuse, as a lookup resolves it); any other
//       position left there is named by the last red line said of its symbol, and that line is
//       true (TrueRedLine): it names the side and quantity the broker holds as the position left
//       (never "0", never as an order's, no other product), and its reason held when written and
//       still holds at the close (an exit said not to have filled was sent in that product and
//       worked when the market closed, one said cancelled was cancelled and worked no more, an
//       account said to be disconnected was and is, an order said of unknown fate had not been
//       read ended and is still not); what the broker held at a quit is true when the broker's
//       holding lies between the position then and that position with the orders then working
//       filled, while the run has not read the broker's book;
//   (d) the engine's behaviour, on every chart's entry: just after a pass of the robot's timer, a
//       last price across an armed target or stop loss of a position with nothing of its entry
//       working or unknown means an exit went out, at the latest at the next pass (the timer passes
//       on real time while the road's clock runs 60 times faster: two passes stand for the two
//       seconds the engine has at the real pace); a hit is counted only when an exit's fill is
//       booked, and once between two openings however many orders the exit took; every position the
//       robot's exits closed is counted (a target, stop-loss or neutral exit); a target or
//       stop-loss exit that brings its count to the limit set stops the entry ("STOPPED TRADING"),
//       no count limit stops it before its count has reached the limit, and after a count or day
//       limit stopped it no opening of the robot goes out on it; each of
//       the robot's orders is of the size the trader asked for (an opening of the quantity set, an
//       exit of no more than the position holds);
//   (e) a read of the road's own that failed (the simulator's order list) fails the day.
// The trader sets targets and stop losses, presses EXIT, "Square Off ALL", places manual orders,
// cancels what works from the order book, changes the NFO product in the trading settings window
// and applies it, sets the robot's target and stop-loss limits there, connects and disconnects
// (and connects again after the broker's session expired; also while a placement's answer is held,
// as it may cancel or press EXIT then), quits and starts again (on some days in the last minutes
// before the square-off), and on some days started the run the evening before, where the robot,
// the trader and the broker step in MCX's evening session (the day's first chart an MCX future)
// and the session's close is checked as the day's is, its clock then crossing midnight, and starts
// it again in the morning. A day's steps and differences make its report; a failing day names its
// seed and the command that replays it.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <string>
#include <vector>

namespace zentor {
struct OrderRequest;
}

namespace zentor::e2e {

struct RandomDayReport {
    std::uint64_t seed = 0;
    QString kind;               // "live", "paper" or "mixed", with "+healed", "+overnight"
    QString draws;              // the broker, contracts, products and order type drawn (RoadDraws.h)
    int brokerOrders = -1;      // the orders the simulated broker took by the day's end (-1: not read)
    QStringList leftAtBroker;   // what the broker held after the close: "SYMBOL+50I:reachable" (product, reach)
    QStringList leftExcuses;    // in a verbose replay: each position left and the red line that excused it
    QStringList steps;          // "hh:mm:ss actor: what", in the order taken
    QStringList differences;    // "[kind] after step N (hh:mm:ss): what", each kind and symbol once
    QString harness;            // not empty: the day could not be driven (the reason)
    QString detail;             // the program's requests and the broker's orders at the first difference

    bool passed() const { return differences.isEmpty() && harness.isEmpty(); }
    // The whole report: the seed, the replay command, the differences, the steps and the detail.
    std::string text() const;
    // One line for a soak's summary: "ROAD DAY seed=S kind=K draws=D orders=N left=L PASS|FAIL [kinds]".
    std::string summaryLine() const;
};

// A red line of the event log, whether the broker account was connected when it was written, and
// the broker's numbers of the orders whose end (filled, cancelled, refused) the program had read by then.
struct RedLine {
    QString text;
    bool connected = false;
    QStringList endedOrders{};
    QString time{};  // the event log's time of it ("hh:mm:ss"); empty: not known
};

// An order the program calls UNKNOWN (its answer lost, or no longer followed), against the
// broker's record of it, found by its number or its tag (check a).
struct UnknownAtTheBroker {
    qint64 open = 0;           // its quantity the program has not booked
    qint64 booked = 0;         // what the program booked of it
    bool endedHere = false;    // the program had read the broker's final answer for it before
    bool recordEnded = false;  // the broker's record of it has ended: filled, cancelled or refused
    qint64 recordFilled = 0;   // what that record filled
};

// How much of a difference on its side between the program's book and the broker's fills an
// UNKNOWN order may explain: only what the broker's record could still be. None for an order whose
// end the program had read (the broker refused or filled it before the program lost it); for a
// record that has ended, what it filled beyond what the program booked; else what is not booked.
qint64 UnknownMayExplain(const UnknownAtTheBroker& order);

// What the road knows at the close of a position the broker holds (check c).
struct HeldAtClose {
    qint64 held = 0;             // signed
    QString product;             // the broker's, as the program names it ("NRML")
    bool exitSent = false;       // an exit of it went to the broker from the square-off on
    bool exitRefused = false;    // the broker refused an exit of it from the square-off on (at its placement or after)
    bool bookUnread = false;     // the program has not read the broker's book since its connect
    bool connected = false;      // the broker account is connected at the close
    qint64 heldFromThisRun = 0;  // of what is held, what the orders of the run at the close filled
    bool exitWorking = false;    // an exit of it, in its product, worked at the broker when the market closed
    bool exitCancelled = false;  // the broker cancelled an exit of it, in its product, sent from the square-off on
    bool bookReadThisRun = false;  // the run at the close has read the broker's book
    // The orders of the symbol whose end the program has not read at the close: the broker's
    // number, or side and quantity ("BUY 100") for one without a number; and whether one of them
    // is of a fate the program cannot see (UNKNOWN).
    QStringList openAtClose{};
    bool unknownAtClose = false;
};

// An order the broker took, or a placement it refused, as the close's checks read it: the broker's
// symbol, side ("B" or "S"), product code ("I", "M", "C"), status and placing time.
struct BrokerExit {
    QString tsym;
    QString side;
    QString product;
    QString status;
    QDateTime placed;
    bool taken = true;  // false: a placement the broker refused, which took no order
};

// What became of the exits of a position the broker holds of `symbol` in `product` (a code),
// signed `close.held`, sent from `squareOff` on: only the exits of its product speak for it (one
// of another product closed nothing of it). Sets `exitSent`, `exitRefused` and `exitCancelled`.
void NoteExitsAtClose(HeldAtClose& close, const std::vector<BrokerExit>& orders, const QString& symbol,
                      const QString& product, const QDateTime& squareOff);

// Why the red lines are true of what the broker holds of a symbol after the close (check c): the
// line that excuses it, empty when none does. `symbols` are the symbol's spellings (the broker's,
// the program's).
QString TrueRedLine(const std::vector<RedLine>& lines, const QStringList& symbols, const HeldAtClose& close);

// The run (0 the first) a broker order belongs to: the run whose tag (`runTags`, each run's) it
// carries, else the run in which the broker placed it by the broker's clock (`runEnds`, the
// program's clock at each quit). The simulator's clock runs a few seconds off the program's, so
// an order placed just before a quit may carry a later time than the quit.
int RunOfBrokerOrder(const QString& remarks, const QDateTime& placed, const std::vector<QString>& runTags,
                     const std::vector<QDateTime>& runEnds);

// Whether request `r` went out: to the broker (it has the broker's number, or the tag a placement
// is given as it is sent, so also one whose answer was lost) or filled on paper. A request the
// pipeline cancelled before sending it has spent an attempt, but went nowhere.
bool WentOut(const OrderRequest& r);

// How many hits the fills seen in one look may count: one for each counted exit that follows an
// opening, the first of them after `openedBefore` (an opening filled since the last hit, in an
// earlier look). `fills` are in the order the requests were made, true for an exit: a reversal
// makes its exit, then its entry; the parts of one exit in several orders are one hit.
int HitsAllowedByFills(bool openedBefore, const std::vector<bool>& fills);

// The moment the program's market closes, on its clock: it reads its clock rounded to the second, as
// its requests' stamps are, so the close's second begins half a second before the close.
qint64 ProgramsCloseMs(const QDateTime& close);

// Whether an order the broker took and that reads cancelled may have worked at the close, ended only
// by the close (`closeMs`, the program's clock): its cancel asked here reached the broker at or after
// the close (the close's own cancel), or the broker cancelled it on its own and the program read that
// only after the close (a market's close cancels what works; nothing the program read told the two
// apart). A cancel read or taken while the market was open ended it before the close. `closeMs` is
// the close as the program reads it (`ProgramsCloseMs`).
bool EndedOnlyAtTheClose(const OrderRequest& r, qint64 closeMs);

// The command that replays a seed's day alone.
QString ReplayCommand(std::uint64_t seed);

// Seeds from a text such as "17", "1-40" or "3,9,20-25"; empty for a text that is not one.
std::vector<std::uint64_t> SeedsFromText(const QString& text);

// Runs the day of `seed` from start to its end-of-day checks.
RandomDayReport RunRandomDay(std::uint64_t seed);

}  // namespace zentor::e2e
