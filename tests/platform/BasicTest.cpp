/*
 * Checks the number helpers: rounding a half to the even neighbour, reading numbers from text,
 * range-checked conversion and arithmetic, number text and Latin-1 bytes. Tables pin single
 * values, while two sweeps compare roundHalfEven with a reference that prints the scaled value
 * with 15 digits and decides on that text. The sweeps use fixed inputs, so a failure repeats. Out
 * of range, the checked functions throw BasicError and the strict ones return an empty result.
 */
#include "platform/Basic.h"
#include "platform/BasicError.h"

#include <gtest/gtest.h>

#include <iomanip>

#include <cmath>
#include <cstdio>
#include <cstdlib>

using namespace zentor;
using namespace zentor::basic;

// 1.005 is stored slightly below its decimal value, so times 100 it is 100.49999999999999; with 15
// digits that reads 100.5, a half, and goes to the even 100. 2.675 likewise reads 267.5 and goes
// to 268.
TEST(RoundHalfEven, DecidesOnTheDecimalValue) {
    struct Case {
        double value;
        int decimals;
        double expected;
    };
    const Case cases[] = {
        {2.5, 0, 2},
        {3.5, 0, 4},
        {-2.5, 0, -2},
        {-3.5, 0, -4},
        {0.125, 2, 0.12},
        {0.135, 2, 0.14},
        {2.675, 2, 2.68},
        {101.23 - 101, 2, 0.23},
        {20.8333, 0, 21},
        {1.005, 2, 1.0},
        {1234.5678, 3, 1234.568},
        {0.0, 2, 0.0},
        {-0.004, 2, 0.0},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(roundHalfEven(c.value, c.decimals), c.expected) << c.value << " @" << c.decimals;
    }
    // The table cannot see this: -0.0 and 0.0 compare equal, so the sign of the zero needs its own
    // check.
    EXPECT_FALSE(std::signbit(roundHalfEven(-0.004, 2)));
}

// Prices with three decimals, and the same prices as sums with binary noise, round as the decimal
// rule says: decided on the 15-digit decimal value, a half to the even neighbour.
TEST(RoundHalfEven, PricesRoundByTheirDecimalValue) {
    // For 0.135 the text is 13.5: floor 13 is odd, so 14 is taken. Negatives work too: -2.5 has
    // floor -3, and fmod gives -1, not 0, so -2 is taken.
    const auto byDecimalText = [](double value) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.15g", value * 100);
        const double clean = std::strtod(buf, nullptr);
        const double floorV = std::floor(clean);
        const double diff = clean - floorV;
        if (diff > 0.5) return (floorV + 1) / 100;
        if (diff < 0.5) return floorV / 100;
        return (std::fmod(floorV, 2.0) == 0.0 ? floorV : floorV + 1) / 100;
    };
    // A step of 7 thousandths shares no factor with 10, so the last digit runs through all ten
    // values, the halves among them.
    for (int k = -20000; k <= 200000; k += 7) {
        const double price = k / 1000.0;
        // The second and third values carry just binary noise and must round like the price. The
        // last is a real difference: 0.125 + 1e-9 scales to 12.5000001, which is above the half
        // and gives 0.13.
        for (const double value : {price, (price + 0.1) - 0.1, price * 3 / 3, price + 1e-9}) {
            ASSERT_EQ(roundHalfEven(value, 2) + 0.0, byDecimalText(value) + 0.0) << value;
        }
    }
}

// Near a half the rounding decides without the text, as the text decides: halves of every size up
// to 13 digits, a few units of the last place to either side, and the noise of sums and products.
TEST(RoundHalfEven, NearHalvesAgreeWithTheFifteenDigitText) {
    const auto byText = [](double value, int decimals) {
        const double scale = std::pow(10.0, decimals);
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.15g", value * scale);
        const double clean = std::strtod(buf, nullptr);
        const double floorV = std::floor(clean);
        const double diff = clean - floorV;
        double rounded = floorV;
        if (diff > 0.5) rounded = floorV + 1;
        if (diff == 0.5) rounded = std::fmod(floorV, 2.0) == 0.0 ? floorV : floorV + 1;
        const double result = rounded / scale;
        return result == 0.0 ? 0.0 : result;
    };
    std::uint64_t state = 12345;
    // Unsigned overflow wraps, which the generator relies on. The low bits of such a generator
    // repeat soonest, so the top 53 are used. Each call moves the shared state: adding or
    // reordering a draw changes all later cases.
    const auto next = [&] {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return state >> 11;
    };
    for (int i = 0; i < 200000; ++i) {
        const int decimals = static_cast<int>(next() % 7);
        const int digits = static_cast<int>(next() % 14);
        // Dividing by a power of ten varies the size of k, from below 10 up to below 10^14. With
        // the half added that is at most 15 significant digits, which the reference text still
        // holds.
        const double k = std::floor(static_cast<double>(next() % 100000000000000ULL) / std::pow(10.0, 13 - digits));
        const double sign = next() % 2 ? 1.0 : -1.0;
        double value = sign * (k + 0.5) / std::pow(10.0, decimals);
        const int steps = static_cast<int>(next() % 9) - 4;
        // The limit is drawn anew at each check, so the number of moves is not fixed beforehand,
        // but stays within 4 * 64 = 256. With steps 0 the loop ends after one draw.
        for (int s = 0; s < std::abs(steps) * static_cast<int>(1 + next() % 64); ++s)
            value = std::nextafter(value, steps > 0 ? 1e300 : -1e300);
        if (next() % 3 == 0) value = (value + 0.1) - 0.1;
        ASSERT_EQ(roundHalfEven(value, decimals) + 0.0, byText(value, decimals) + 0.0)
            << std::setprecision(17) << value << " @" << decimals;
    }
}

TEST(LeadingNumber, ReadsTheNumberAtTheStart) {
    struct Case {
        const char* text;
        double expected;
    };
    const Case cases[] = {
        {"12abc", 12},  {"  -7", -7}, {"2.5", 2.5},       {".5", 0.5}, {"True", 0}, {"", 0},
        {"1e3x", 1000}, {"1e", 1},    {"+4.25 KB", 4.25}, {"-", 0},    {"3,5", 3},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(leadingNumber(QString::fromUtf8(c.text)), c.expected) << c.text;
}

// Answers from outside may carry numbers beyond a double: the checked reading refuses them with the
// overflow error, the strict one with nothing, neither gives an infinity.
TEST(LeadingNumber, NumbersBeyondADoubleAreRefused) {
    EXPECT_EQ(checkedLeadingNumber(u" 12.5abc"), 12.5);
    EXPECT_EQ(checkedLeadingNumber(u"abc"), 0.0);
    EXPECT_EQ(checkedLeadingNumber(u"1e-400"), 0.0);  // too small is 0, not a failure
    for (const QString& text : {QStringLiteral("1e400"), QStringLiteral("-1e400"),
                                QStringLiteral("1e400 lots"), QString(400, u'9')}) {
        // A plain EXPECT_THROW could not look at the error number. ADD_FAILURE does not end the
        // test, so the remaining texts are still tried.
        try {
            checkedLeadingNumber(text);
            ADD_FAILURE() << "no overflow for " << text.toStdString();
        } catch (const BasicError& e) {
            EXPECT_EQ(e.number(), 6);
        }
        EXPECT_FALSE(strictNumber(text)) << text.toStdString();
        EXPECT_FALSE(strictWholeNumber(text)) << text.toStdString();
    }
}

TEST(StrictNumber, FailsUnlessTheWholeTextIsANumber) {
    EXPECT_EQ(strictNumber(u" 2.5 "), 2.5);
    EXPECT_EQ(strictNumber(u"-0.01"), -0.01);
    EXPECT_FALSE(strictNumber(u"2.5x"));
    EXPECT_FALSE(strictNumber(u""));
    EXPECT_FALSE(strictNumber(u"abc"));
    EXPECT_FALSE(strictNumber(u"1,5"));

    EXPECT_EQ(strictWholeNumber(u"2.5"), 2);
    EXPECT_EQ(strictWholeNumber(u"3.5"), 4);
    EXPECT_EQ(strictWholeNumber(u"-12"), -12);
    EXPECT_FALSE(strictWholeNumber(u"3000000000"));
    EXPECT_FALSE(strictWholeNumber(u"12 lots"));
}

// The range is checked after rounding: 32767.4 becomes 32767 and fits, while 2147483647.5 goes to
// the even 2147483648 and does not. 65536 * 65536 is 2^32, which would wrap to 0 in 32 bits.
TEST(RangeChecks, ThrowOverflowOutsideTheType) {
    EXPECT_EQ(toInt16(32767.4), 32767);
    EXPECT_EQ(toInt16(-32768), -32768);
    EXPECT_EQ(toInt32(2.5), 2);
    EXPECT_EQ(toInt32(-2147483648.0), INT32_MIN);
    try {
        toInt16(32767.5);  // rounds to 32768
        FAIL() << "no overflow";
    } catch (const BasicError& e) {
        EXPECT_EQ(e.number(), 6);
    }
    EXPECT_THROW(toInt32(2147483647.5), BasicError);
    EXPECT_THROW(toInt32(std::nan("")), BasicError);
    EXPECT_THROW(checkedAdd16(32767, 1), BasicError);
    EXPECT_EQ(checkedAdd16(-32767, -1), -32768);
    EXPECT_THROW(checkedAdd32(INT32_MAX, 1), BasicError);
    EXPECT_THROW(checkedMul32(65536, 65536), BasicError);
    EXPECT_EQ(checkedMul32(-65536, 32768), INT32_MIN);
}

// Fifteen digits hide binary noise: 0.1 + 0.2 is 0.30000000000000004 but prints as 0.3. A 15-digit
// whole number stays plain, while 1e16 takes the exponent form.
TEST(NumberToText, ShortestFormWithFifteenDigits) {
    struct Case {
        double value;
        const char* expected;
    };
    const Case cases[] = {
        {2.5, "2.5"},    {250.0, "250"},
        {0.01, "0.01"},  {0.1 + 0.2, "0.3"},
        {-7, "-7"},      {123456789012345.0, "123456789012345"},
        {1e16, "1E+16"}, {0.00001, "1E-05"},
        {-0.0, "0"},     {1.0 / 3.0, "0.333333333333333"},
    };
    for (const auto& c : cases) EXPECT_EQ(numberToText(c.value), QString::fromUtf8(c.expected)) << c.value;
    EXPECT_EQ(numberToTextWithSign(12), QStringLiteral(" 12"));
    EXPECT_EQ(numberToTextWithSign(-7), QStringLiteral("-7"));
}

TEST(Latin1, OneBytePerCharacterWithSubstitute) {
    const QString text = QStringLiteral("A\u00e9\u20ac");
    EXPECT_EQ(toLatin1Bytes(text), QByteArray("A\xe9?"));
    // The length is given because the data holds a zero byte, which would otherwise end the
    // string.
    EXPECT_EQ(fromLatin1Bytes(QByteArray("\xff\x00", 2)), QString(QChar(0xFF)) + QChar(0));
    EXPECT_TRUE(equalsNoCase(u"TIME SETTING", u"time setting"));
    EXPECT_FALSE(equalsNoCase(u"Nse Open", u"Nse Open "));
}
