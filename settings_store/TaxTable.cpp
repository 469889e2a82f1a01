#include "settings_store/TaxTable.h"

#include "platform/BasicError.h"

#include <QtEndian>
#include <array>
#include <bit>
#include <cmath>
#include <limits>

namespace zentor {

TaxTableEntry& TaxTable::operator[](int index) {
    if (index < 0 || index > kHighestIndex) throw BasicError::subscriptOutOfRange();
    return Entries[static_cast<std::size_t>(index)];
}

const TaxTableEntry& TaxTable::operator[](int index) const {
    if (index < 0 || index > kHighestIndex) throw BasicError::subscriptOutOfRange();
    return Entries[static_cast<std::size_t>(index)];
}

namespace taxfile {

namespace {

constexpr char kTag[] = "TAXCONFG";
constexpr std::int16_t kVersion = 1;

void put16(QByteArray& out, std::int16_t v) {
    char b[2];
    qToLittleEndian<qint16>(v, b);
    out.append(b, 2);
}

void putDouble(QByteArray& out, double v) {
    char b[8];
    qToLittleEndian<quint64>(std::bit_cast<quint64>(v), b);
    out.append(b, 8);
}

std::int16_t get16(const char* p) { return qFromLittleEndian<qint16>(p); }

double getDouble(const char* p) { return std::bit_cast<double>(qFromLittleEndian<quint64>(p)); }

// The eight rates of an entry in their order in the file.
std::array<double*, 8> rateFields(TaxTableEntry& e) {
    return {&e.Brokerage, &e.TaxPercent, &e.Rate3, &e.Rate4, &e.Rate5, &e.Rate6, &e.Rate7, &e.Rate8};
}

// The defaults of entries 1 to 4, rates in the order of rateFields; kKeep leaves a field as it is.
constexpr double kKeep = std::numeric_limits<double>::quiet_NaN();
struct DefaultRates {
    std::int16_t scheme;
    double rates[8];
};
constexpr DefaultRates kDefaults[] = {
    {TaxScheme::Turnover, {0.01, 0.025, 0.0025, 0.005, kKeep, 0.0001, 0.00002, 18}},   // NSE cash
    {TaxScheme::Turnover, {kKeep, 0.015, 0.001, 0.002, kKeep, 0.00002, 0.00002, 18}},  // NSE futures
    {TaxScheme::Lot, {kKeep, 0.025, 0.001, 0.002, kKeep, 0.00002, 0.00002, 18}},       // NSE options
    {TaxScheme::Turnover, {kKeep, 0.015, 0.0025, kKeep, 0.005, 0.0001, kKeep, 18}},    // MCX
};

}  // namespace

void applyDefaultRates(TaxTableEntry& e, int index) {
    if (index < 1 || index > TaxTable::kHighestIndex) return;
    const DefaultRates& d = kDefaults[index - 1];
    e.Scheme = d.scheme;
    const auto fields = rateFields(e);
    for (std::size_t f = 0; f < fields.size(); ++f) {
        if (!std::isnan(d.rates[f])) *fields[f] = d.rates[f];
    }
}

QByteArray encode(const TaxTable& table) {
    QByteArray out;
    out.reserve(kFileSize);
    out.append(kTag, 8);
    put16(out, kVersion);
    put16(out, static_cast<std::int16_t>(TaxTable::kHighestIndex));
    for (TaxTableEntry e : table.Entries) {
        put16(out, e.Scheme);
        for (const double* v : rateFields(e)) putDouble(out, *v);
    }
    return out;
}

std::optional<int> decode(const QByteArray& bytes, TaxTable& table) {
    if (bytes.size() < kHeaderSize) return std::nullopt;
    const char* p = bytes.constData();
    // The tag fills all eight bytes, so one with blanks at its ends can never match: comparing the
    // bytes is the same as comparing the trimmed tag.
    if (QByteArray(p, 8) != kTag || get16(p + 8) != kVersion || get16(p + 10) != TaxTable::kHighestIndex)
        return std::nullopt;
    if (bytes.size() < kMinimumSize) return std::nullopt;

    int read = 0;
    for (TaxTableEntry& e : table.Entries) {
        const qsizetype at = kHeaderSize + read * kRecordSize;
        if (at + kRecordSize > bytes.size()) break;
        const char* r = p + at;
        e.Scheme = get16(r);
        const auto fields = rateFields(e);
        for (std::size_t f = 0; f < fields.size(); ++f) *fields[f] = getDouble(r + 2 + 8 * f);
        ++read;
    }
    return read;
}

}  // namespace taxfile

}  // namespace zentor
