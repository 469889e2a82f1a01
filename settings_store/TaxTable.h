#pragma once

// The tax and brokerage rates of each market segment, and their file "taxcfg.dat" in the settings
// folder: a 12-byte header ("TAXCONFG", version 1, the highest index 4, little-endian 16-bit
// numbers) and one 66-byte record per entry 0 to 4 (the scheme as a 16-bit number, then eight
// IEEE doubles), 342 bytes in all.

#include <QByteArray>
#include <array>
#include <cstdint>
#include <optional>

namespace zentor {

// The brokerage schemes, as positions in the settings window's scheme list.
namespace TaxScheme {
inline constexpr std::int16_t Nil = 0;
inline constexpr std::int16_t Turnover = 1;
inline constexpr std::int16_t Lot = 2;
inline constexpr std::int16_t Order = 3;
}  // namespace TaxScheme

struct TaxTableEntry {
    std::int16_t Scheme = TaxScheme::Nil;
    double Brokerage = 0.0;   // % of turnover, rupees per lot per side, or rupees per order
    double TaxPercent = 0.0;  // total tax, % of the traded value on each side
    double Rate3 = 0.0;       // Rate3 to Rate8 are kept and defaulted but read by nothing
    double Rate4 = 0.0;
    double Rate5 = 0.0;
    double Rate6 = 0.0;
    double Rate7 = 0.0;
    double Rate8 = 0.0;

    bool operator==(const TaxTableEntry&) const = default;
};

// Indexed by a scrip's segment code: 0 any other segment (never filled, so it charges nothing),
// 1 NSE cash, 2 NSE futures, 3 NSE options, 4 MCX commodities.
struct TaxTable {
    static constexpr int kHighestIndex = 4;
    std::array<TaxTableEntry, kHighestIndex + 1> Entries{};

    // Throws BasicError 9 for an index outside 0 to 4.
    TaxTableEntry& operator[](int index);
    const TaxTableEntry& operator[](int index) const;

    bool operator==(const TaxTable&) const = default;
};

namespace taxfile {

inline constexpr qsizetype kHeaderSize = 12;
inline constexpr qsizetype kRecordSize = 66;
inline constexpr qsizetype kFileSize = kHeaderSize + (TaxTable::kHighestIndex + 1) * kRecordSize;  // 342
inline constexpr qsizetype kMinimumSize = kHeaderSize + TaxTable::kHighestIndex * kRecordSize;     // 276

// The default rates of entries 1 to 4 put into one entry; fields without a default are left as
// they are, and entry 0 has none.
void applyDefaultRates(TaxTableEntry& entry, int index);

// The file's 342 bytes.
QByteArray encode(const TaxTable& table);

// Reads a file's bytes into the table when the file is accepted: its tag, blanks removed at both
// ends, is "TAXCONFG" (letter case counts), its version is 1, its count is 4 and it holds at least
// 276 bytes. Only records that are complete in the file are read. Gives the number of entries read
// from entry 0 on (4 or 5), or nothing, with the table unchanged, when the file is not accepted.
std::optional<int> decode(const QByteArray& bytes, TaxTable& table);

}  // namespace taxfile

}  // namespace zentor
