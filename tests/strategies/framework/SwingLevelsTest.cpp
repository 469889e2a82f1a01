/*
 * Drives GetSwingLevels through series of signal-list entries and compares the resulting swing
 * record, written out as one line of text. The swing list lives in the stored strategy state, so
 * each call continues from the record the previous one left, and the order of the calls is part of
 * a case. Both lists keep a blank element at the front: a size of 1 means empty, and the one swing
 * record makes it 2. The up and down cases mirror each other, with base and extreme trading places
 * between low and high.
 */
#include "strategies/framework/TradeSupport.h"

#include "tests/strategies/StrategyFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace zentor::test {
namespace {

// The newest signal-list entry as the swing record reads it.
struct Signal {
    // Each entry gives both a high and a low whatever its trend, so a single call can offer a new
    // extreme and a break of the base together.
    const char* trend;
    std::int32_t record;
    double high;
    std::int32_t highRecord;
    double low;
    std::int32_t lowRecord;
};

// The swing record as "trend C base extreme pullback next P base extreme pullback @signal", each
// point price/record.
std::string describe(const SwingListEntry& w) {
    // The explicit QString return type yields a finished string even where Qt is set to build + as
    // a lazy expression over temporaries. A point not reached yet prints as 0/0.
    auto point = [](double price, std::int32_t record) -> QString {
        return QString::number(price) + QLatin1Char('/') + QString::number(record);
    };
    const QString text =
        w.Trend + QStringLiteral(" C ") + point(w.BasePrice, w.BaseRecord) + QLatin1Char(' ') +
        point(w.ExtremePrice, w.ExtremeRecord) + QLatin1Char(' ') + point(w.PullbackPrice, w.PullbackRecord) +
        QLatin1Char(' ') + point(w.NextExtremePrice, w.NextExtremeRecord) + QStringLiteral(" P ") +
        point(w.PrevBasePrice, w.PrevBaseRecord) + QLatin1Char(' ') + point(w.PrevExtremePrice, w.PrevExtremeRecord) +
        QLatin1Char(' ') + point(w.PrevPullbackPrice, w.PrevPullbackRecord) + QStringLiteral(" @") +
        QString::number(w.LastSignalRecord);
    return text.toStdString();
}

class SwingLevelsTest : public StrategyFixture, public ::testing::Test {
protected:
    // Makes `s` the newest signal-list entry and moves the swing record on from it.
    void call(const Signal& s) {
        StrategyChart c = chart();
        SignalListEntry e;
        e.Trend = QString::fromLatin1(s.trend);
        e.SignalRecord = s.record;
        e.HighPrice = s.high;
        e.HighRecord = s.highRecord;
        e.LowPrice = s.low;
        e.LowRecord = s.lowRecord;
        // The blank element has to come first: with the entry alone the list would have size 1 and
        // count as empty. Earlier entries are dropped, so a case controls exactly what is newest.
        c.state.SignalList.assign(1, SignalListEntry{});
        c.state.SignalList.push_back(e);
        GetSwingLevels(c);
    }

    const std::vector<SwingListEntry>& swings() { return StrategyStateOf(live).SwingList; }
    // Meaningful after a first call has made a record; before that, back() is the blank element.
    std::string record() { return describe(swings().back()); }
};

TEST_F(SwingLevelsTest, AnEmptySignalListLeavesTheSwingListAsItIs) {
    StrategyChart c = chart();
    GetSwingLevels(c);
    EXPECT_EQ(swings().size(), 1u);

    call({"BUY", 5, 110, 8, 90, 3});
    const std::string before = record();
    // Emptying the signal list once a record exists must neither remove that record nor change it.
    c.state.SignalList.assign(1, SignalListEntry{});
    GetSwingLevels(c);
    EXPECT_EQ(swings().size(), 2u);
    EXPECT_EQ(record(), before);
}

TEST_F(SwingLevelsTest, TheFirstCallMakesOneRecordFromTheNewestSignal) {
    call({"BUY", 5, 110, 8, 90, 3});
    // For a BUY the base is the low, 90 at record 3, and the extreme is the high, 110 at record 8;
    // a SELL swaps the two.
    EXPECT_EQ(record(), "BUY C 90/3 110/8 0/0 0/0 P 0/0 0/0 0/0 @5");

    // Puts the swing list back to its blank element, so the SELL below starts a record instead of
    // moving the BUY one on.
    StrategyStateOf(live).SwingList.assign(1, SwingListEntry{});
    call({"SELL", 6, 110, 3, 90, 8});
    EXPECT_EQ(record(), "SELL C 110/3 90/8 0/0 0/0 P 0/0 0/0 0/0 @6");
    call({"SELL", 7, 110, 3, 85, 9});
    EXPECT_EQ(swings().size(), 2u) << "the record is moved on in place, never added to";
}

// Each sequence starts from an empty swing list; the record after the last call is compared.
struct Sequence {
    // Shown when a comparison fails; the tests themselves are called Case and an index, because
    // googletest does not accept spaces in parameter names.
    const char* name;
    std::vector<Signal> calls;
    const char* expected;
};

// Each parameter gets a new fixture object, which is what gives a sequence its empty swing list.
class SwingSequenceTest : public SwingLevelsTest, public ::testing::WithParamInterface<Sequence> {};

TEST_P(SwingSequenceTest, MovesTheRecordOn) {
    // Steps in between are not compared, so a wrong intermediate record shows up only if it alters
    // the final one.
    for (const Signal& s : GetParam().calls) call(s);
    EXPECT_EQ(record(), GetParam().expected) << GetParam().name;
}

// In the completed up structure, base 90/3, extreme 110/8 and pullback 100/11 stand when the high
// 120/20 passes 110. Those three points become the previous structure, the pullback becomes the
// new base and 120/20 the new extreme. The number after @ is the signal that last set an extreme:
// a pullback by signal 10 leaves it at 5. It also decides a break of the base: a low of 95 by
// signal 14, which set the extreme, keeps the previous structure, while a break by a new signal
// replaces it with the structure just broken.
INSTANTIATE_TEST_SUITE_P(
    Structures, SwingSequenceTest,
    ::testing::Values(
        Sequence{"a higher high moves the extreme and keeps the base",
                 {{"BUY", 5, 110, 8, 90, 3}, {"BUY", 5, 115, 9, 90, 3}},
                 "BUY C 90/3 115/9 0/0 0/0 P 0/0 0/0 0/0 @5"},
        Sequence{"a high equal to the extreme or a low equal to the base changes nothing",
                 {{"BUY", 5, 110, 8, 90, 3}, {"SELL", 5, 110, 8, 90, 3}},
                 "BUY C 90/3 110/8 0/0 0/0 P 0/0 0/0 0/0 @5"},
        Sequence{"a new high is taken before a break of the base",
                 {{"BUY", 5, 110, 8, 90, 3}, {"SELL", 12, 112, 11, 85, 12}},
                 "BUY C 90/3 112/11 0/0 0/0 P 0/0 0/0 0/0 @12"},
        Sequence{"the pullback starts from a new signal of the other side",
                 {{"BUY", 5, 110, 8, 90, 3}, {"SELL", 10, 110, 8, 100, 11}},
                 "BUY C 90/3 110/8 100/11 0/0 P 0/0 0/0 0/0 @5"},
        Sequence{"a signal of the other side that set the extreme starts no pullback",
                 {{"BUY", 5, 110, 8, 90, 3}, {"SELL", 10, 115, 9, 100, 11}, {"SELL", 10, 115, 9, 98, 12}},
                 "BUY C 90/3 115/9 0/0 0/0 P 0/0 0/0 0/0 @10"},
        Sequence{"the move back after the pullback, and further",
                 {{"BUY", 5, 110, 8, 90, 3},
                  {"SELL", 10, 110, 8, 100, 11},
                  {"BUY", 14, 108, 15, 100, 11},
                  {"BUY", 14, 109, 16, 100, 11}},
                 "BUY C 90/3 110/8 100/11 109/16 P 0/0 0/0 0/0 @5"},
        Sequence{"a deeper pullback clears the move back",
                 {{"BUY", 5, 110, 8, 90, 3},
                  {"SELL", 10, 110, 8, 100, 11},
                  {"BUY", 14, 108, 15, 100, 11},
                  {"BUY", 14, 108, 15, 98, 17}},
                 "BUY C 90/3 110/8 98/17 0/0 P 0/0 0/0 0/0 @5"},
        Sequence{"a new high after a pullback completes the structure",
                 {{"BUY", 5, 110, 8, 90, 3},
                  {"SELL", 10, 110, 8, 100, 11},
                  {"BUY", 14, 108, 15, 100, 11},
                  {"BUY", 14, 120, 20, 100, 11}},
                 "BUY C 100/11 120/20 0/0 0/0 P 90/3 110/8 100/11 @14"},
        Sequence{"a break of the base by the signal that set the extreme keeps the previous structure",
                 {{"BUY", 5, 110, 8, 90, 3},
                  {"SELL", 10, 110, 8, 100, 11},
                  {"BUY", 14, 120, 20, 100, 11},
                  {"BUY", 14, 120, 20, 95, 22}},
                 "SELL C 120/20 95/22 0/0 0/0 P 90/3 110/8 100/11 @14"},
        Sequence{"a break of the base by a new signal makes the structure the previous one",
                 {{"BUY", 5, 110, 8, 90, 3}, {"SELL", 10, 110, 8, 85, 12}},
                 "SELL C 110/8 85/12 0/0 0/0 P 90/3 110/8 0/0 @10"},
        Sequence{"down: the pullback, then the move back from a later low",
                 {{"SELL", 5, 110, 3, 90, 8}, {"BUY", 10, 100, 11, 90, 8}, {"SELL", 14, 100, 11, 95, 12}},
                 "SELL C 110/3 90/8 100/11 95/12 P 0/0 0/0 0/0 @5"},
        Sequence{"down: no move back from a low at the pullback's record",
                 {{"SELL", 5, 110, 3, 90, 8}, {"BUY", 10, 100, 11, 90, 8}, {"SELL", 14, 100, 11, 95, 11}},
                 "SELL C 110/3 90/8 100/11 0/0 P 0/0 0/0 0/0 @5"},
        Sequence{"down: a higher pullback, then a new low completes the structure",
                 {{"SELL", 5, 110, 3, 90, 8},
                  {"BUY", 10, 100, 11, 90, 8},
                  {"BUY", 10, 104, 13, 90, 8},
                  {"SELL", 14, 104, 13, 88, 15}},
                 "SELL C 104/13 88/15 0/0 0/0 P 110/3 90/8 104/13 @14"},
        Sequence{"down: a break above the base turns it up",
                 {{"SELL", 5, 110, 3, 90, 8}, {"BUY", 10, 112, 11, 90, 8}},
                 "BUY C 90/8 112/11 0/0 0/0 P 110/3 90/8 0/0 @10"},
        Sequence{"down: a lower low of any entry moves the move back on",
                 {{"SELL", 5, 110, 3, 90, 8},
                  {"BUY", 10, 100, 11, 90, 8},
                  {"SELL", 14, 100, 11, 95, 12},
                  {"SELL", 14, 100, 11, 93, 13}},
                 "SELL C 110/3 90/8 100/11 93/13 P 0/0 0/0 0/0 @5"},
        Sequence{"down: a higher pullback clears the move back",
                 {{"SELL", 5, 110, 3, 90, 8},
                  {"BUY", 10, 100, 11, 90, 8},
                  {"SELL", 14, 100, 11, 95, 12},
                  {"BUY", 16, 102, 16, 93, 13}},
                 "SELL C 110/3 90/8 102/16 0/0 P 0/0 0/0 0/0 @5"},
        Sequence{"down: a turn by the signal that set the extreme keeps the previous structure",
                 {{"SELL", 5, 110, 3, 90, 8}, {"SELL", 5, 112, 9, 90, 8}},
                 "BUY C 90/8 112/9 0/0 0/0 P 0/0 0/0 0/0 @5"},
        Sequence{"down: an opposite entry of the same signal starts no pullback",
                 {{"SELL", 5, 110, 3, 90, 8}, {"BUY", 5, 105, 9, 90, 8}},
                 "SELL C 110/3 90/8 0/0 0/0 P 0/0 0/0 0/0 @5"}),
    [](const ::testing::TestParamInfo<Sequence>& info) { return "Case" + std::to_string(info.index); });

}  // namespace
}  // namespace zentor::test
