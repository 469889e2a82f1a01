#include "ScripMaster.h"

#include "TickHistory.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <tuple>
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

// The indices with their derivatives (futures and weekly option chains on NFO) are the price
// walk's (TickHistory.h), so that the chains lie around the levels the indices trade at.
constexpr const std::array<IndexChain, 2>& kIndices = kIndexChains;
// Weekly expiries of each index's option chain: this week's and the next.
constexpr int kWeeklyExpiries = 2;
// Strikes each side of the level: the trending walk carries an index a few per cent from its level
// within a session, and the strikes at the money must stay listed wherever it goes.
constexpr int kStrikesEachSide = 40;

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

// Days since 1 January 1970 of a civil date (proleptic Gregorian).
long daysFromCivil(const CivilTime& t) {
    const int y = t.year - (t.month <= 2 ? 1 : 0);
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int mp = (t.month + 9) % 12;
    const int doy = (153 * mp + 2) / 5 + t.day - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return static_cast<long>(era) * 146097 + doe - 719468;
}

// A contract's token is its own for its life, whatever day the master is made on, as an exchange's
// is: it follows from the contract (underlying, expiry, type, strike), not from its place in the
// master. Like an exchange, the simulator gives it to a new contract long after it expired (a
// future's after 100 months, an option's after 100 weeks); no two contracts of one master share one.
int futureToken(int first, std::size_t underlying, const CivilTime& expiry) {
    return first + static_cast<int>(underlying) * 100 + (expiry.year * 12 + expiry.month - 1) % 100;
}

int optionToken(std::size_t underlying, const CivilTime& expiry, bool put, int strikeStep) {
    const long week = daysFromCivil(expiry) / 7;
    return 3000001 + static_cast<int>(underlying) * 100000 + static_cast<int>(week % 100) * 200 + (put ? 100 : 0) +
           strikeStep + kStrikesEachSide;
}

std::vector<Record> buildMaster(std::uint64_t seed, const CivilTime& now) {
    const CivilTime today = dayOnly(now);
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
        const IndexChain& idx = kIndices[i];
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

    for (std::size_t i = 0; i < kIndices.size(); ++i) {
        const IndexChain& idx = kIndices[i];
        for (int ahead = 0; ahead < 2; ++ahead) {
            const CivilTime expiry = monthlyExpiry(today, ahead);
            Record r = futureRecord("DERIVATIVES", idx.underlying, idx.underlying, "FUTURES", "NFO",
                                    "FUTIDX", expiry, idx.lotSize, futureToken(35001, i, expiry));
            if (ahead == 0) {
                // The index and its near-month future are each other's pair.
                r.pairIndex = static_cast<int>(indexAt[i]);
                records[indexAt[i]].pairIndex = static_cast<int>(records.size());
            }
            records.push_back(r);
        }
    }

    for (std::size_t underlying = 0; underlying < kIndices.size(); ++underlying) {
        const IndexChain& idx = kIndices[underlying];
        const int level = indexLevel(seed, idx);
        for (int week = 0; week < kWeeklyExpiries; ++week) {
            const CivilTime expiry = SimClock::addDays(nextWeekday(today, idx.weeklyWeekday), 7 * week);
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
                    r.token = optionToken(underlying, expiry, r.optionType == "PE", k);
                    const std::size_t position = records.size() - firstCall;
                    r.pairIndex = static_cast<int>(firstCall + (position + count) % (2 * count));
                    records.push_back(r);
                }
            }
        }
    }

    const CivilTime mcxExpiry = commodityExpiry(today);
    for (std::size_t i = 0; i < kCommodities.size(); ++i) {
        const Commodity& c = kCommodities[i];
        records.push_back(futureRecord("COMMODITIES", c.symbol, c.company, "COMMODITY", "MCX", "FUTCOM",
                                       mcxExpiry, c.lotSize, futureToken(430001, i, mcxExpiry)));
    }

    // The other two indices of the workstation's index ticker, without derivatives.
    for (const auto& [name, mySymbol, exchange, token] :
         {std::tuple{"SENSEX", "SENSEX", "BSE", 1}, std::tuple{"IndiaVIX", "INDIAVIX", "NSE", 26017}}) {
        Record r;
        r.scripType = "EQUITY";
        r.scripName = r.tradingSymbol = name;
        r.mySymbol = mySymbol;
        r.companyName = std::string(name) + " Index";
        r.industryName = "INDEX";
        r.exchange = exchange;
        r.instrumentType = "INDEX";
        r.strikePrice = "0";
        r.token = token;
        records.push_back(r);
    }
    return records;
}

// --- A master of the exchanges' full size (--scrip-master-size) ----------------------------------

// Listed names are made of two parts, "BHARAT" + "STEEL": 40 x 25 = 1,000 stocks, enough for a
// master of several hundred thousand contracts with their derivatives.
constexpr std::array<const char*, 40> kNameHeads{
    "ADITYA", "AMBER",  "APEX",   "ARVIND", "ASHOK",  "BHARAT", "CENTURY", "DEEPAK", "EMPIRE", "FIRST",
    "GANGA",  "GODAV",  "GUJARAT", "HIMAL", "INDO",   "JAYANT", "KALYAN", "KAVERI", "KIRAN",  "LAKSHMI",
    "MAHA",   "MALWA",  "MEGHA",  "NAVIN",  "NILGIRI", "ORIENT", "PANCH", "PRAKASH", "RAJ",   "RAMA",
    "SAGAR",  "SHREE",  "SIDDHI", "SUPREME", "SURYA", "TRIVENI", "UDAY",  "UNITED", "VARDHMAN", "VIJAY"};
constexpr std::array<const char*, 25> kNameTails{
    "AUTO",  "CEMENT", "CHEM",  "ENERGY", "FIN",    "FOODS",  "GAS",   "INFRA",  "METAL", "MILLS",
    "MOTORS", "PAPER", "PHARMA", "PIPES", "POLY",   "POWER",  "SOFT",  "STEEL",  "SUGAR", "TECH",
    "TEXTILE", "TUBES", "TYRES", "VENTURE", "WIRES"};

// Commodities beyond the four of the small master, traded with options on their futures.
constexpr std::array<Commodity, 8> kMoreCommodities{{
    {"COPPER", "Copper", 2500},
    {"ZINC", "Zinc", 5000},
    {"LEAD", "Lead", 5000},
    {"ALUMINIUM", "Aluminium", 5000},
    {"NICKEL", "Nickel", 1500},
    {"MENTHAOIL", "Mentha Oil", 360},
    {"COTTON", "Cotton", 25},
    {"GOLDM", "Gold Mini", 10},
}};

// Months of futures and of options a large master lists for each stock and commodity.
constexpr int kLargeMonths = 3;
// Strikes on each side of the price in each month's option chain of a stock.
constexpr int kLargeStrikesEachSide = 15;

std::string title(std::string word) {
    for (std::size_t i = 1; i < word.size(); ++i)
        word[i] = static_cast<char>(word[i] >= 'A' && word[i] <= 'Z' ? word[i] - 'A' + 'a' : word[i]);
    return word;
}

// An option on a monthly contract, such as ARVINDSTEEL24MAR420CE.
Record monthlyOption(const char* scripType, const std::string& underlying, const char* industryName,
                     const char* exchange, const char* instrumentType, const CivilTime& expiry, int strike,
                     const char* type, int lotSize, int token) {
    Record r;
    r.scripType = scripType;
    r.scripName = underlying;
    r.tradingSymbol = underlying + yearMonth(expiry) + std::to_string(strike) + type;
    r.mySymbol = r.tradingSymbol;
    r.companyName = underlying + " " + expiryText(expiry) + " " + std::to_string(strike) + " " + type;
    r.industryName = industryName;
    r.exchange = exchange;
    r.instrumentType = instrumentType;
    r.optionType = type;
    r.strikePrice = std::to_string(strike);
    r.expiry = expiryText(expiry);
    r.expiryDate = expiryDateText(expiry);
    r.lotSize = lotSize;
    r.token = token;
    return r;
}

// The strike step of a price: about 2% of it, on a round figure.
int strikeStep(int price) {
    for (const int step : {1, 2, 5, 10, 20, 50, 100, 200, 500})
        if (step * 50 >= price) return step;
    return 1000;
}

// Grows the master to `size` records: more stocks on NSE, each with futures and option chains of
// the next months on NFO, then more commodities with futures and options on MCX, in turns until
// the size is reached. A size below the small master's cuts it short.
void growMaster(std::vector<Record>& records, std::size_t size, std::uint64_t& state, const CivilTime& today) {
    if (records.size() >= size) {
        records.resize(size);
        for (Record& r : records)
            if (r.pairIndex >= static_cast<int>(size)) r.pairIndex = -1;
        return;
    }
    records.reserve(size);
    std::array<CivilTime, kLargeMonths> months{};
    for (int m = 0; m < kLargeMonths; ++m) months[static_cast<std::size_t>(m)] = monthlyExpiry(today, m);
    std::array<CivilTime, kLargeMonths> mcxMonths{};
    mcxMonths[0] = commodityExpiry(today);
    for (int m = 1; m < kLargeMonths; ++m)
        mcxMonths[static_cast<std::size_t>(m)] = commodityExpiry(nextMonth(mcxMonths[static_cast<std::size_t>(m - 1)]));

    int nseToken = 2001;
    int nfoToken = 40001;
    int mcxToken = 440001;
    const auto full = [&] { return records.size() >= size; };
    const auto add = [&](Record r) {
        if (!full()) records.push_back(std::move(r));
    };
    std::size_t stock = 0;
    std::size_t commodity = 0;
    const std::size_t stockNames = kNameHeads.size() * kNameTails.size();
    while (!full()) {
        // Every tenth turn a commodity, while there are any left; otherwise the next stock.
        if (stock % 10 == 9 && commodity < kMoreCommodities.size() * 4) {
            const Commodity& c = kMoreCommodities[commodity % kMoreCommodities.size()];
            // Past the first round the same metal comes again as a contract of a later series.
            const std::string symbol =
                commodity < kMoreCommodities.size() ? c.symbol
                                                    : c.symbol + std::to_string(commodity / kMoreCommodities.size());
            ++commodity;
            ++stock;
            const int price = 100 + static_cast<int>(splitMix(state) % 9000);
            const int step = strikeStep(price);
            for (const CivilTime& expiry : mcxMonths)
                add(futureRecord("COMMODITIES", symbol, c.company, "COMMODITY", "MCX", "FUTCOM", expiry, c.lotSize,
                                 mcxToken++));
            for (const CivilTime& expiry : mcxMonths)
                for (const char* type : {"CE", "PE"})
                    for (int k = -kLargeStrikesEachSide; k <= kLargeStrikesEachSide; ++k)
                        add(monthlyOption("COMMODITIES", symbol, "COMMODITY", "MCX", "OPTFUT", expiry,
                                          price / step * step + k * step, type, c.lotSize, mcxToken++));
            continue;
        }
        const std::size_t n = stock % stockNames;
        const std::size_t series = stock / stockNames;  // past 1,000 stocks: names with a number
        ++stock;
        std::string symbol = std::string(kNameHeads[n % kNameHeads.size()]) + kNameTails[n / kNameHeads.size()];
        if (series > 0) symbol += std::to_string(series);
        const std::string company = title(kNameHeads[n % kNameHeads.size()]) + " " +
                                    title(kNameTails[n / kNameHeads.size()]) + " Ltd";
        const int price = 20 + static_cast<int>(splitMix(state) % 5000);
        const int lotSize = std::max(1, 500000 / std::max(price, 1) / 50 * 50);

        Record equity;
        equity.scripType = "EQUITY";
        equity.scripName = equity.mySymbol = symbol;
        equity.companyName = company;
        equity.industryName = "STOCK";
        equity.exchange = "NSE";
        equity.instrumentType = "EQ";
        equity.strikePrice = "0";
        equity.tradingSymbol = symbol + "-EQ";
        equity.scripExte = "EQ";
        equity.token = nseToken++;
        add(std::move(equity));
        for (const CivilTime& expiry : months)
            add(futureRecord("DERIVATIVES", symbol, company, "FUTURES", "NFO", "FUTSTK", expiry, lotSize, nfoToken++));
        const int step = strikeStep(price);
        for (const CivilTime& expiry : months)
            for (const char* type : {"CE", "PE"})
                for (int k = -kLargeStrikesEachSide; k <= kLargeStrikesEachSide; ++k) {
                    const int strike = price / step * step + k * step;
                    if (strike <= 0) continue;
                    add(monthlyOption("DERIVATIVES", symbol, "OPTIONS", "NFO", "OPTSTK", expiry, strike, type,
                                      lotSize, nfoToken++));
                }
    }
}

// Appends the record's text to the answer: field by field, as a master of a hundred thousand
// records is made at every start.
void appendRecord(std::string& out, int id, const Record& r) {
    const std::string pair = r.pairIndex < 0 ? "0" : std::to_string(r.pairIndex + 1);
    for (const std::string& field :
         {std::to_string(id), r.scripType, r.scripName, r.mySymbol, r.companyName, r.industryName, r.exchange,
          r.instrumentType, r.optionType, r.strikePrice, r.tradingSymbol, r.tradingSymbol, r.scripExte, r.expiry,
          r.expiryDate, std::to_string(r.lotSize), std::to_string(r.lotMultiplier), std::to_string(r.token), pair})
        out.append(field).push_back(',');
    out.push_back('A');
}

}  // namespace

std::string scripMasterAnswer(std::uint64_t seed, const CivilTime& today, MasterMode mode, std::size_t size) {
    if (mode == MasterMode::Empty) return {};
    if (mode == MasterMode::NoRecords) {
        return "ID,ScripType,ScripName,MySymbol,CompanyName,IndustryName,Exchange,InstrumentType|";
    }
    std::vector<Record> records = buildMaster(seed, today);
    if (size > 0) {
        // Its own stream of numbers, so the small master's part stays the same for the seed.
        std::uint64_t state = seed ^ 0x5CA1AB1EULL;
        growMaster(records, size, state, dayOnly(today));
    }
    std::string answer;
    answer.reserve(records.size() * 140);
    for (std::size_t i = 0; i < records.size(); ++i) {
        const int id = static_cast<int>(i) + 1;
        if (mode == MasterMode::IdGap && id == 3) continue;
        appendRecord(answer, id, records[i]);
        if (mode == MasterMode::ExtraField && id == 2) answer += ",EXTRA";
        answer += '|';
    }
    return answer;
}

}  // namespace marketsim
