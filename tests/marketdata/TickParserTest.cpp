#include "marketdata/TickParser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace zentor {
namespace {

using TickParser::ParseTickRecord;
using TickParser::RecordKind;

std::vector<std::string> cut(FrameCutter& cutter, std::string_view arrival, std::size_t* count = nullptr) {
    std::vector<std::string> frames;
    const std::size_t n = cutter.Cut(arrival, [&](std::string_view f) { frames.emplace_back(f); });
    if (count != nullptr) *count = n;
    return frames;
}

TEST(FrameCutter, CompletesFramesAcrossArrivals) {
    FrameCutter cutter;
    // A whole heartbeat and half a tick frame: only the heartbeat is complete.
    EXPECT_EQ(cut(cutter, "~HB~~E~~RT~1,10"), (std::vector<std::string>{"~HB~"}));
    EXPECT_EQ(cutter.Pending(), "~RT~1,10");
    // The terminator itself arrives split over two arrivals.
    EXPECT_TRUE(cut(cutter, ".5|~").empty());
    EXPECT_EQ(cut(cutter, "E~~AM~hi~E~"), (std::vector<std::string>{"~RT~1,10.5|", "~AM~hi"}));
    EXPECT_EQ(cutter.Pending(), "");
}

TEST(FrameCutter, ArrivalWithoutTerminatorCutsNothing) {
    FrameCutter cutter;
    std::size_t count = 9;
    EXPECT_TRUE(cut(cutter, "~RT~1,2,3", &count).empty());
    EXPECT_EQ(count, 0U);
    EXPECT_EQ(cutter.Pending(), "~RT~1,2,3");
}

TEST(FrameCutter, EmptyFramesAreCutToo) {
    FrameCutter cutter;
    EXPECT_EQ(cut(cutter, "~E~~E~ab~E~"), (std::vector<std::string>{"", "", "ab"}));
}

// Any way the stream is split into arrivals gives the same frames and pending text, including
// terminators split between arrivals and terminators that overlap.
TEST(FrameCutter, EverySplitOfTheStreamCutsAlike) {
    const std::string stream = "~HB~~E~~RT~1,10.5|2,3~E~~E~~E~~AM~a~b~E~E~~RT~tail~E~~RT~7,1";
    // Terminators are taken left to right: "~E~E~" ends one frame and begins the next with "E~".
    const std::vector<std::string> expected = {"~HB~", "~RT~1,10.5|2,3", "", "", "~AM~a~b", "E~~RT~tail"};
    const std::string pending = "~RT~7,1";
    for (std::size_t size = 1; size <= stream.size(); ++size) {
        for (std::size_t offset = 0; offset < size; ++offset) {
            FrameCutter cutter;
            std::vector<std::string> frames;
            std::size_t count = 0;
            for (std::size_t at = 0; at < stream.size();) {
                // The first arrival is shorter by `offset`, moving every later split point.
                const std::size_t length = at == 0 ? size - offset : size;
                std::size_t n = 0;
                for (std::string& f : cut(cutter, std::string_view(stream).substr(at, length), &n))
                    frames.push_back(std::move(f));
                count += n;
                at += length;
            }
            EXPECT_EQ(frames, expected) << size << "/" << offset;
            EXPECT_EQ(count, expected.size());
            EXPECT_EQ(cutter.Pending(), pending);
        }
    }
}

// A frame that outgrows the bound is dropped up to its terminator, also when that terminator is
// split over two arrivals; the cutter tells once per dropped frame.
TEST(FrameCutter, AFrameBeyondTheBoundIsDroppedToItsEnd) {
    const std::string big(FrameCutter::kMaxPending + 1, 'x');
    for (const auto& [first, second] : std::vector<std::pair<std::string, std::string>>{
             {"~", "E~~AM~a~E~"}, {"~E", "~~AM~a~E~"}, {"", "~E~~AM~a~E~"}, {"y~E~", "~AM~a~E~"}}) {
        SCOPED_TRACE(first + " | " + second);
        FrameCutter cutter;
        std::size_t count = 9;
        EXPECT_EQ(cut(cutter, "~HB~~E~~PM~" + big, &count), (std::vector<std::string>{"~HB~"}));
        EXPECT_EQ(count, 1U);
        EXPECT_LT(cutter.Pending().size(), FrameCutter::kTerminator.size());
        EXPECT_TRUE(cutter.TakeDropNotice());
        EXPECT_FALSE(cutter.TakeDropNotice());
        EXPECT_TRUE(cut(cutter, big).empty());  // still the same frame: told once
        EXPECT_FALSE(cutter.TakeDropNotice());
        std::vector<std::string> frames = cut(cutter, first);
        for (std::string& f : cut(cutter, second)) frames.push_back(std::move(f));
        EXPECT_EQ(frames, std::vector<std::string>{"~AM~a"});
        EXPECT_EQ(cutter.Pending(), "");
    }
    // Clear forgets a drop under way as well as the unfinished frame.
    FrameCutter cutter;
    cut(cutter, big);
    cutter.Clear();
    EXPECT_FALSE(cutter.TakeDropNotice());
    EXPECT_EQ(cut(cutter, "~AM~b~E~"), std::vector<std::string>{"~AM~b"});
}

TEST(TickNumbers, RoundToTwoDecimalsHalfToEven) {
    struct Case {
        const char* text;
        std::optional<double> want;
    };
    const Case cases[] = {
        {"101.125", 101.12},
        {"101.135", 101.14},
        {"101.1251", 101.13},
        {"-2.675", -2.68},
        {"0.005", 0.0},
        {"7", 7.0},
        {"7.", 7.0},
        {".5", 0.5},
        {"1e2", 100.0},
        {" 12.5 ", 12.5},
        {"", std::nullopt},
        {"abc", std::nullopt},
        {"1.2.3", std::nullopt},
        {"-", std::nullopt},
        // Numbers beyond a double are refused, never stored as infinities.
        {"1e400", std::nullopt},
        {"-1e400", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(TickParser::ReadRounded2(c.text), c.want) << c.text;
}

TEST(TickNumbers, WholeNumbersAndPlainNumbers) {
    EXPECT_EQ(TickParser::ReadWhole("42"), 42);
    EXPECT_EQ(TickParser::ReadWhole("-3"), -3);
    EXPECT_EQ(TickParser::ReadWhole("2.5"), 2);  // half to even
    EXPECT_EQ(TickParser::ReadWhole("2147483648"), std::nullopt);
    EXPECT_EQ(TickParser::ReadWhole("x"), std::nullopt);
    EXPECT_EQ(TickParser::ReadNumber("20260105101500"), 20260105101500.0);
    EXPECT_EQ(TickParser::ReadNumber("0.1"), 0.1);
    EXPECT_EQ(TickParser::ReadNumber("12,3"), std::nullopt);
    EXPECT_EQ(TickParser::ReadNumber("1e400"), std::nullopt);
    EXPECT_EQ(TickParser::ReadNumber(std::string(400, '9')), std::nullopt);
    EXPECT_EQ(TickParser::ReadWhole("1e400"), std::nullopt);
}

TEST(TickRecords, ReadsAllFieldsAndTheMinute) {
    ParsedTick t;
    ASSERT_EQ(ParseTickRecord("7,101.125,-1.005,0.994,25,20260105101559,100.5,1.5,2000,1900", t),
              RecordKind::Tick);
    EXPECT_EQ(t.Symbol, 7);
    EXPECT_EQ(t.LastPrice, 101.12);
    EXPECT_EQ(t.ChangeRs, -1.0);
    EXPECT_EQ(t.ChangePct, 0.99);
    EXPECT_EQ(t.Qty, 25);
    EXPECT_EQ(t.TradeTime, 20260105101559.0);
    EXPECT_EQ(t.MinuteKey, 20260105101500.0);
    EXPECT_EQ(t.AvgTradePrice, 100.5);
    EXPECT_EQ(t.PrevOpenInterest, 1900.0);
    EXPECT_EQ(t.Present, 0x7F);
}

TEST(TickRecords, MissingOrBadOptionalFieldsAreLeftOut) {
    ParsedTick t;
    ASSERT_EQ(ParseTickRecord("7,10,x,,5,20260105101559", t), RecordKind::Tick);
    EXPECT_EQ(t.Present, ParsedTick::kQty);
    ASSERT_EQ(ParseTickRecord("7,10,1e400,-1e400,1e400,20260105101559,1e400,1e400,1e400,1e400", t),
              RecordKind::Tick);
    EXPECT_EQ(t.Present, 0);
}

TEST(TickRecords, RejectsWhatCannotBeATick) {
    const char* const rejects[] = {
        "7,10,0,0,5",                    // five fields
        "7,0.004,0,0,5,20260105101559",  // price 0 at two decimals
        "7,-3,0,0,5,20260105101559",     // negative price
        "7,abc,0,0,5,20260105101559",    // price not a number
        "7,1e400,0,0,5,20260105101559",  // price beyond a double
        "7,10,0,0,5,2026010510155",      // 13 digits
        "7,10,0,0,5,202601051015590",    // 15 digits
        "7,10,0,0,5,00000000000000",     // time 0
        "x,10,0,0,5,20260105101559",     // symbol not a number
        "",                              // empty record
        "hello",                         // one field, no date
    };
    for (const char* r : rejects) {
        ParsedTick t;
        EXPECT_EQ(ParseTickRecord(r, t), RecordKind::Skip) << r;
    }
}

TEST(TickRecords, DateRecords) {
    ParsedTick t;
    EXPECT_EQ(ParseTickRecord("05/01/2026 10:15:07", t), RecordKind::Date);
    EXPECT_EQ(ParseTickRecord("5/1/2026 9:05:07", t), RecordKind::Date);
    EXPECT_EQ(ParseTickRecord("05/01/2026", t), RecordKind::Skip);  // no time of day
    EXPECT_EQ(ParseTickRecord("2026/01/05 10:15:07", t), RecordKind::Skip);
}

TEST(TickRecords, BatchKeepsDateRecordsInPlace) {
    TickBatch batch;
    TickParser::ParseTicks("1,10,0,0,1,20260105101559|05/01/2026 10:16:00|bad|2,11,0,0,1,20260105101600|",
                           batch);
    ASSERT_EQ(batch.Ticks.size(), 2U);
    ASSERT_EQ(batch.Dates.size(), 1U);
    EXPECT_EQ(batch.Dates[0].Before, 1U);
    EXPECT_EQ(batch.Dates[0].Text, "05/01/2026 10:16:00");
}

// A take of many records reads every record as the record alone does, whatever its form: the
// common ones and every kind of odd field.
TEST(TickRecords, BatchReadsEveryRecordAsAlone) {
    const std::vector<std::string> records = {
        "7,10.25,-1.25,-0.61,5,20260105101559,10.05,1.50,120000,118000",
        "7,10.25,-1.25,-0.61,5,20260105101559",
        "7,10.25,-1.25,-0.61,5,20260105101559,10.05",
        "7,10.25,-1.25,-0.61,5,20260105101559,10.05,1.5,2,3,4",  // eleven fields
        "7,10.25,-1.25,-0.61,5,20260105101559,,1.5,x,3",
        "7,10.25,-1.25,-0.61,5,20260105101559,1e3,+2, 3,3.",
        "7,10.125,.5,5.,-0,20260105101559,-0.004",
        "7,10.135,0.125,-0.135,2147483647,20260105101559,1234567890123456",
        "7,10.1250001,1.005,99999999999999.99,2147483648,20260105101559,0.1234567890123456789",
        "-7,10,0,0,5,20260105101559",
        "3000000000,10,0,0,5,20260105101559",
        "7.5,10,0,0,5,20260105101559",
        " 7,10,0,0,5,20260105101559",
        "7,0.004,0,0,5,20260105101559",
        "7,-3,0,0,5,20260105101559",
        "7,1e1,0,0,5,20260105101559",
        "7,10,0,0,5,2026010510155",
        "7,10,0,0,5,202601051015590",
        "7,10,0,0,5,00000000000000",
        "7,10,0,0,5,2026010510155x",
        "7,10,0,0,5,20260105101559,",
        "7,10,0,0,5",
        "",
        "05/01/2026 10:15:07",
        "7,10,,,,20260105101559",
        "7,10,x,-,-,20260105101559",
    };
    std::string text;
    for (const std::string& r : records) text += r + "|";
    text.pop_back();  // the last record ends the text
    TickBatch batch;
    TickParser::ParseTicks(text, batch);

    std::vector<ParsedTick> alone;
    for (const std::string& r : records) {
        ParsedTick t;
        if (ParseTickRecord(r, t) == RecordKind::Tick) alone.push_back(t);
    }
    ASSERT_EQ(batch.Ticks.size(), alone.size());
    ASSERT_EQ(batch.Dates.size(), 1U);
    for (std::size_t i = 0; i < alone.size(); ++i) {
        const ParsedTick& a = batch.Ticks[i];
        const ParsedTick& b = alone[i];
        const auto fields = [](const ParsedTick& t) {
            return std::make_tuple(t.Symbol, t.Present, t.Qty, t.LastPrice, t.ChangeRs, t.ChangePct,
                                   t.TradeTime, t.MinuteKey, t.AvgTradePrice, t.OIPercent, t.OpenInterest,
                                   t.PrevOpenInterest);
        };
        EXPECT_EQ(fields(a), fields(b)) << i;
    }
}

// The trade time is read eight characters at a time: whatever stands at any of its fourteen places,
// in a record read in a take or at the end of one, the take reads it as the record alone does.
TEST(TickRecords, TradeTimeReadsAsAloneWhateverItHolds) {
    const std::string head = "7,10.25,-1.25,-0.61,5,";
    const std::string good = "20260105101559";
    std::vector<std::string> times = {good, "00000000000000", "00000000000001", "99991231235959",
                                      "12345678901234", "2026010510155", "202601051015590", "", "2"};
    // Every place holding a character next to the digits ('/' and ':'), others, and bytes with
    // the top bit set (one of them a digit's code plus 0x80).
    for (std::size_t at = 0; at < good.size(); ++at) {
        for (const char c : {'/', ':', 'x', ' ', '.', '-', '|', '\xB0', '\xB9', '\xFF'}) {
            std::string t = good;
            t[at] = c;
            times.push_back(t);
        }
    }
    for (const std::string& time : times) {
        // The time as the last field and followed by more; the record first in a take, before
        // others, and last, with and without its "|".
        for (const std::string& record : {head + time, head + time + ",10.05,1.5,120000,118000"}) {
            SCOPED_TRACE(record);
            std::vector<ParsedTick> alone;
            ParsedTick t;
            for (const std::string& r : std::vector<std::string>{record, "8,11,0,0,1,20260105101600"}) {
                // A "|" in the time splits the record: read each part alone.
                std::size_t from = 0;
                for (std::size_t bar = r.find('|'); from <= r.size(); bar = r.find('|', from)) {
                    if (bar == std::string::npos) bar = r.size();
                    if (ParseTickRecord(r.substr(from, bar - from), t) == RecordKind::Tick) alone.push_back(t);
                    from = bar + 1;
                }
            }
            for (const std::string& text : {record + "|8,11,0,0,1,20260105101600|", record + "|8,11,0,0,1,20260105101600",
                                             "8,11,0,0,1,20260105101600|" + record + "|", "8,11,0,0,1,20260105101600|" + record}) {
                TickBatch batch;
                TickParser::ParseTicks(text, batch);
                std::vector<ParsedTick> want = alone;
                if (text[0] == '8') std::rotate(want.begin(), want.end() - 1, want.end());
                ASSERT_EQ(batch.Ticks.size(), want.size()) << text;
                for (std::size_t i = 0; i < want.size(); ++i) {
                    EXPECT_EQ(batch.Ticks[i].Symbol, want[i].Symbol) << text;
                    EXPECT_EQ(batch.Ticks[i].TradeTime, want[i].TradeTime) << text;
                    EXPECT_EQ(batch.Ticks[i].MinuteKey, want[i].MinuteKey) << text;
                    EXPECT_EQ(batch.Ticks[i].Present, want[i].Present) << text;
                    EXPECT_EQ(batch.Ticks[i].LastPrice, want[i].LastPrice) << text;
                }
            }
        }
    }
    // A good time is read to its value and minute.
    TickBatch batch;
    TickParser::ParseTicks(head + "99991231235959|", batch);
    ASSERT_EQ(batch.Ticks.size(), 1U);
    EXPECT_EQ(batch.Ticks[0].TradeTime, 99991231235959.0);
    EXPECT_EQ(batch.Ticks[0].MinuteKey, 99991231235900.0);
}

}  // namespace
}  // namespace zentor
