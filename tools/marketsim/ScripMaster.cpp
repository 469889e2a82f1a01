#include "ScripMaster.h"

#include <array>
#include <cstdio>
#include <vector>

namespace marketsim {

namespace {

struct Record {
    std::string scripType, scripName, mySymbol, companyName, industryName, exchange, instrumentType;
    std::string optionType, strikePrice, tradingSymbol, scripExte, expiry, expiryDate;
    int lotSize = 1;
    int lotMultiplier = 1;
    int token = 0;
    int pairIndex = -1;  // the position of the paired record; -1: none
};

struct Equity {
    const char* symbol;
    const char* company;
};

constexpr std::array<Equity, 20> kEquities{{
    {"RELIANCE", "Reliance Industries Ltd"},
    {"TCS", "Tata Consultancy Services Ltd"},
    {"HDFCBANK", "HDFC Bank Ltd"},
    {"INFY", "Infosys Ltd"},
    {"ICICIBANK", "ICICI Bank Ltd"},
    {"SBIN", "State Bank of India"},
    {"ITC", "ITC Ltd"},
    {"LT", "Larsen and Toubro Ltd"},
    {"AXISBANK", "Axis Bank Ltd"},
    {"KOTAKBANK", "Kotak Mahindra Bank Ltd"},
    {"BHARTIARTL", "Bharti Airtel Ltd"},
    {"HINDUNILVR", "Hindustan Unilever Ltd"},
    {"BAJFINANCE", "Bajaj Finance Ltd"},
    {"MARUTI", "Maruti Suzuki India Ltd"},
    {"TATAMOTORS", "Tata Motors Ltd"},
    {"SUNPHARMA", "Sun Pharmaceutical Industries Ltd"},
    {"WIPRO", "Wipro Ltd"},
    {"ASIANPAINT", "Asian Paints Ltd"},
    {"TITAN", "Titan Company Ltd"},
    {"ULTRACEMCO", "UltraTech Cement Ltd"},
}};

// An index with its derivatives: futures and a weekly option chain on NFO.
struct IndexRow {
    const char* indexName;  // on NSE
    const char* mySymbol;
    const char* underlying;  // the derivatives' scrip name
    int indexToken;
    int baseLevel;
    int levelSteps;  // the seed moves the level by up to this many strikes
    int strikeStep;
    int lotSize;
    int weeklyWeekday;  // 0 Sunday .. 6 Saturday
};

constexpr std::array<IndexRow, 2> kIndices{{
    {"NIFTY 50", "NIFTY50", "NIFTY", 26000, 22000, 60, 50, 50, 4},
    {"NIFTY BANK", "NIFTYBANK", "BANKNIFTY", 26009, 46000, 50, 100, 15, 3},
}};
constexpr int kStrikesEachSide = 10;

struct Commodity {
    const char* symbol;
    const char* company;
    int lotSize;
};

constexpr std::array<Commodity, 4> kCommodities{{
    {"CRUDEOIL", "Crude Oil", 100},
    {"GOLD", "Gold", 1},
    {"SILVER", "Silver", 30},
    {"NATURALGAS", "Natural Gas", 1250},
}};
constexpr int kMcxExpiryDay = 20;

constexpr std::array<const char*, 12> kMonths{"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                              "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

std::uint64_t splitMix(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

// "07MAR2024"
std::string expiryText(const CivilTime& day) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d%s%04d", day.day, kMonths[static_cast<std::size_t>(day.month - 1)],
                  day.year);
    return text;
}

// "2024-03-07"
std::string expiryDateText(const CivilTime& day) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", day.year, day.month, day.day);
    return text;
}

// "24MAR"
std::string yearMonth(const CivilTime& day) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d%s", day.year % 100,
                  kMonths[static_cast<std::size_t>(day.month - 1)]);
    return text;
}

CivilTime dayOnly(CivilTime time) {
    time.hour = time.minute = time.second = 0;
    return time;
}

bool before(const CivilTime& a, const CivilTime& b) {
    return std::array{a.year, a.month, a.day} < std::array{b.year, b.month, b.day};
}

// The first given weekday on or after the day.
CivilTime nextWeekday(const CivilTime& day, int weekday) {
    return SimClock::addDays(day, (weekday - SimClock::weekday(day) + 7) % 7);
}

CivilTime lastWeekdayOfMonth(int year, int month, int weekday) {
    CivilTime last{year, month, SimClock::daysInMonth(year, month), 0, 0, 0};
    return SimClock::addDays(last, -((SimClock::weekday(last) - weekday + 7) % 7));
}

CivilTime nextMonth(const CivilTime& day) {
    return day.month == 12 ? CivilTime{day.year + 1, 1, 1, 0, 0, 0}
                           : CivilTime{day.year, day.month + 1, 1, 0, 0, 0};
}

// The monthly index futures expiry (last Thursday) of the month of the day, or of the next month
// once it has passed.
CivilTime monthlyExpiry(const CivilTime& from, int monthsAhead) {
    CivilTime month = from;
    CivilTime expiry = lastWeekdayOfMonth(month.year, month.month, 4);
    if (before(expiry, from)) {
        month = nextMonth(month);
        expiry = lastWeekdayOfMonth(month.year, month.month, 4);
    }
    for (int i = 0; i < monthsAhead; ++i) {
        month = nextMonth(month);
        expiry = lastWeekdayOfMonth(month.year, month.month, 4);
    }
    return expiry;
}

// MCX futures expire on the 20th, moved back to the Friday before when it falls on a weekend.
CivilTime commodityExpiry(const CivilTime& from) {
    auto expiryIn = [](int year, int month) {
        CivilTime day{year, month, kMcxExpiryDay, 0, 0, 0};
        const int weekday = SimClock::weekday(day);
        if (weekday == 6) return SimClock::addDays(day, -1);
        if (weekday == 0) return SimClock::addDays(day, -2);
        return day;
    };
    CivilTime expiry = expiryIn(from.year, from.month);
    if (before(expiry, from)) {
        const CivilTime next = nextMonth(from);
        expiry = expiryIn(next.year, next.month);
    }
    return expiry;
}

// A futures contract of the symbol expiring on the day, such as NIFTY24MARFUT.
Record futureRecord(const char* scripType, const std::string& symbol, const std::string& company,
                    const char* industryName, const char* exchange, const char* instrumentType,
                    const CivilTime& expiry, int lotSize, int token) {
    Record r;
    r.scripType = scripType;
    r.scripName = symbol;
    r.tradingSymbol = symbol + yearMonth(expiry) + "FUT";
    r.mySymbol = r.tradingSymbol;
    r.companyName = company + " " + expiryText(expiry) + " FUT";
    r.industryName = industryName;
    r.exchange = exchange;
    r.instrumentType = instrumentType;
    r.strikePrice = "0";
    r.expiry = expiryText(expiry);
    r.expiryDate = expiryDateText(expiry);
    r.lotSize = lotSize;
    r.token = token;
    return r;
}

std::vector<Record> buildMaster(std::uint64_t seed, const CivilTime& now) {
    const CivilTime today = dayOnly(now);
    std::uint64_t state = seed;
    std::vector<Record> records;

    for (std::size_t i = 0; i < kEquities.size(); ++i) {
        const Equity& e = kEquities[i];
        Record r;
        r.scripType = "EQUITY";
        r.scripName = r.mySymbol = e.symbol;
        r.companyName = e.company;
        r.industryName = "STOCK";
        r.exchange = "NSE";
        r.instrumentType = "EQ";
        r.strikePrice = "0";
        r.tradingSymbol = std::string(e.symbol) + "-EQ";
        r.scripExte = "EQ";
        r.token = 1001 + static_cast<int>(i);
        records.push_back(r);
    }

    std::array<std::size_t, kIndices.size()> indexAt{};
    for (std::size_t i = 0; i < kIndices.size(); ++i) {
        const IndexRow& idx = kIndices[i];
        Record r;
        r.scripType = "EQUITY";
        r.scripName = idx.indexName;
        r.mySymbol = idx.mySymbol;
        r.companyName = std::string(idx.indexName) + " Index";
        r.industryName = "INDEX";
        r.exchange = "NSE";
        r.instrumentType = "INDEX";
        r.strikePrice = "0";
        r.tradingSymbol = idx.indexName;
        r.token = idx.indexToken;
        indexAt[i] = records.size();
        records.push_back(r);
    }

    int nfoToken = 35001;
    for (std::size_t i = 0; i < kIndices.size(); ++i) {
        const IndexRow& idx = kIndices[i];
        for (int ahead = 0; ahead < 2; ++ahead) {
            const CivilTime expiry = monthlyExpiry(today, ahead);
            Record r = futureRecord("DERIVATIVES", idx.underlying, idx.underlying, "FUTURES", "NFO",
                                    "FUTIDX", expiry, idx.lotSize, nfoToken++);
            if (ahead == 0) {
                // The index and its near-month future are each other's pair.
                r.pairIndex = static_cast<int>(indexAt[i]);
                records[indexAt[i]].pairIndex = static_cast<int>(records.size());
            }
            records.push_back(r);
        }
    }

    for (const IndexRow& idx : kIndices) {
        const int level =
            idx.baseLevel +
            static_cast<int>(splitMix(state) % static_cast<std::uint64_t>(idx.levelSteps)) * idx.strikeStep;
        const CivilTime expiry = nextWeekday(today, idx.weeklyWeekday);
        // Calls by rising strike, then puts by rising strike: neighbouring symbol numbers are
        // neighbouring strikes of one type.
        const std::size_t firstCall = records.size();
        const std::size_t count = 2 * kStrikesEachSide + 1;
        for (const char* type : {"CE", "PE"}) {
            for (int k = -kStrikesEachSide; k <= kStrikesEachSide; ++k) {
                const std::string strike = std::to_string(level + k * idx.strikeStep);
                Record r;
                r.scripType = "DERIVATIVES";
                r.scripName = idx.underlying;
                r.tradingSymbol = std::string(idx.underlying) + expiryText(expiry).substr(0, 5) +
                                  expiryText(expiry).substr(7, 2) + strike + type;
                r.mySymbol = r.tradingSymbol;
                r.companyName =
                    std::string(idx.underlying) + " " + expiryText(expiry) + " " + strike + " " + type;
                r.industryName = "OPTIONS";
                r.exchange = "NFO";
                r.instrumentType = "OPTIDX";
                r.optionType = type;
                r.strikePrice = strike;
                r.expiry = expiryText(expiry);
                r.expiryDate = expiryDateText(expiry);
                r.lotSize = idx.lotSize;
                r.token = nfoToken++;
                const std::size_t position = records.size() - firstCall;
                r.pairIndex = static_cast<int>(firstCall + (position + count) % (2 * count));
                records.push_back(r);
            }
        }
    }

    int mcxToken = 430001;
    const CivilTime mcxExpiry = commodityExpiry(today);
    for (const Commodity& c : kCommodities) {
        records.push_back(futureRecord("COMMODITIES", c.symbol, c.company, "COMMODITY", "MCX", "FUTCOM",
                                       mcxExpiry, c.lotSize, mcxToken++));
    }
    return records;
}

std::string recordText(int id, const Record& r) {
    const std::string pair = r.pairIndex < 0 ? "0" : std::to_string(r.pairIndex + 1);
    return std::to_string(id) + ',' + r.scripType + ',' + r.scripName + ',' + r.mySymbol + ',' +
           r.companyName + ',' + r.industryName + ',' + r.exchange + ',' + r.instrumentType + ',' +
           r.optionType + ',' + r.strikePrice + ',' + r.tradingSymbol + ',' + r.tradingSymbol + ',' +
           r.scripExte + ',' + r.expiry + ',' + r.expiryDate + ',' + std::to_string(r.lotSize) + ',' +
           std::to_string(r.lotMultiplier) + ',' + std::to_string(r.token) + ',' + pair + ",A";
}

}  // namespace

std::string scripMasterAnswer(std::uint64_t seed, const CivilTime& today, MasterMode mode) {
    if (mode == MasterMode::Empty) return {};
    if (mode == MasterMode::NoRecords) {
        return "ID,ScripType,ScripName,MySymbol,CompanyName,IndustryName,Exchange,InstrumentType|";
    }
    const std::vector<Record> records = buildMaster(seed, today);
    std::string answer;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const int id = static_cast<int>(i) + 1;
        if (mode == MasterMode::IdGap && id == 3) continue;
        answer += recordText(id, records[i]);
        if (mode == MasterMode::ExtraField && id == 2) answer += ",EXTRA";
        answer += '|';
    }
    return answer;
}

}  // namespace marketsim
