/*
 * Checks how SettingsStore loads, defaults and saves the tax table in taxcfg.dat, and pins the
 * byte layout of that file. The layout is a header of 12 bytes followed by five records of 66
 * bytes, 342 in all. Loading takes complete records from an accepted file and fills the rest with
 * default rates; tests that reload use a new store on the same root, so the values must come from
 * disk.
 */
#include "settings_store/TaxTable.h"

#include "base/ClsErrorLogs.h"
#include "platform/Clock.h"
#include "settings_store/SettingsStore.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QtEndian>
#include <bit>

using namespace zentor;

namespace {

// The default rates as the trade manager must see them after a start without a usable file.
TaxTable defaultsOnZeros() {
    // Starts from zeros, so a field without a default shows 0 here, such as Brokerage of entry 2.
    // Entry 0 is left at zero throughout.
    TaxTable t;
    t[1] = {TaxScheme::Turnover, 0.01, 0.025, 0.0025, 0.005, 0, 0.0001, 0.00002, 18};
    t[2] = {TaxScheme::Turnover, 0, 0.015, 0.001, 0.002, 0, 0.00002, 0.00002, 18};
    t[3] = {TaxScheme::Lot, 0, 0.025, 0.001, 0.002, 0, 0.00002, 0.00002, 18};
    t[4] = {TaxScheme::Turnover, 0, 0.015, 0.0025, 0, 0.005, 0.0001, 0, 18};
    return t;
}

// A table whose every field differs from every other.
TaxTable distinctTable() {
    TaxTable t;
    for (int i = 0; i <= TaxTable::kHighestIndex; ++i) {
        TaxTableEntry& e = t[i];
        // Steps of ten tell the entries apart and the decimals tell the fields apart: 10.22 can
        // only be the second rate of entry 1. The last rate is negative to check the sign, and the
        // scheme runs 0, 1, 2, 3 and then 0 again.
        const double b = 10.0 * i;
        e = {static_cast<std::int16_t>(i % 4),
             b + 0.11,
             b + 0.22,
             b + 0.33,
             b + 0.44,
             b + 0.55,
             b + 0.66,
             b + 0.77,
             -(b + 0.88)};
    }
    return t;
}

class TaxTableTest : public ::testing::Test {
protected:
    QString taxFile() const { return tmp_.path("\\settings\\taxcfg.dat"); }

    // Declared first because the log and the store are built from its root.
    test::TempRoot tmp_;
    ManualClock clock_;
    ClsErrorLogs logs_{tmp_.root().root()};
    SettingsStore settings_{tmp_.root(), clock_, logs_};
};

TEST_F(TaxTableTest, FirstStartCreatesAnEmptyFileAndUsesTheDefaults) {
    ASSERT_TRUE(settings_.LoadTaxTable());
    EXPECT_TRUE(QFile::exists(taxFile()));
    EXPECT_EQ(QFile(taxFile()).size(), 0);
    EXPECT_EQ(settings_.taxTable(), defaultsOnZeros());

    // Fields without a default keep what they hold.
    settings_.taxTable()[2].Brokerage = 0.03;
    settings_.taxTable()[0].TaxPercent = 1;
    // Lays the defaults over the current table without clearing it first, so it is no full reset.
    settings_.SetDefaultTaxTable();
    EXPECT_EQ(settings_.taxTable()[2].Brokerage, 0.03);
    EXPECT_EQ(settings_.taxTable()[0].TaxPercent, 1);

    ASSERT_TRUE(settings_.SaveTaxTable());
    // 12 + 5 * 66 = 342, where a record is a scheme of 2 bytes and eight doubles.
    EXPECT_EQ(QFile(taxFile()).size(), 342);
}

TEST_F(TaxTableTest, WithoutASettingsFolderTheTableKeepsItsZeros) {
    ASSERT_TRUE(QDir(tmp_.root().settingsDir()).removeRecursively());
    // A failed load does not apply the defaults either, so the caller must look at the result.
    EXPECT_FALSE(settings_.LoadTaxTable());
    EXPECT_EQ(settings_.taxTable(), TaxTable{});
    EXPECT_FALSE(QDir(tmp_.root().settingsDir()).exists());

    // A save that cannot write says so and leaves a line in the error log.
    EXPECT_FALSE(settings_.SaveTaxTable());
    EXPECT_TRUE(
        test::TempRoot::readAll(tmp_.path("\\Logs\\Error.txt"))
            .endsWith(": Module name: Settings->SaveTaxTable()ErrNumber: 75 -> Path/File access error\r\n"));
}

TEST_F(TaxTableTest, SaveAndLoadGiveBackEveryField) {
    settings_.taxTable() = distinctTable();
    // An older, longer file is replaced whole.
    test::TempRoot::writeAll(taxFile(), QByteArray(500, '\x7f'));
    ASSERT_TRUE(settings_.SaveTaxTable());
    // The file held 500 bytes before; a save that only overwrote the beginning would leave it at
    // that size.
    EXPECT_EQ(QFile(taxFile()).size(), 342);

    SettingsStore nextStart(tmp_.root(), clock_, logs_);
    ASSERT_TRUE(nextStart.LoadTaxTable());
    EXPECT_EQ(nextStart.taxTable(), distinctTable());
}

TEST_F(TaxTableTest, TheFileLayoutIsByteExact) {
    const QByteArray bytes = taxfile::encode(distinctTable());
    ASSERT_EQ(bytes.size(), 342);
    // An eight-byte tag, then version 1 and count 4 as little-endian 16-bit numbers. The count is
    // the highest index, not the number of records. The explicit length is needed because the
    // literal contains zero bytes.
    EXPECT_EQ(bytes.first(12), QByteArray("TAXCONFG\x01\x00\x04\x00", 12));
    const auto i16 = [&](qsizetype at) { return qFromLittleEndian<qint16>(bytes.constData() + at); };
    const auto f64 = [&](qsizetype at) {
        return std::bit_cast<double>(qFromLittleEndian<quint64>(bytes.constData() + at));
    };
    EXPECT_EQ(i16(12), 0);                // entry 0 scheme
    EXPECT_EQ(f64(14), 0.11);             // entry 0 brokerage
    EXPECT_EQ(i16(12 + 66), 1);           // entry 1 scheme
    // The record starts at 12 + 66 = 78; skipping the scheme (2) and the brokerage (8) gives
    // offset 88.
    EXPECT_EQ(f64(12 + 66 + 10), 10.22);  // entry 1 tax
    EXPECT_EQ(i16(12 + 3 * 66), 3);
    EXPECT_EQ(f64(12 + 4 * 66 + 2), 40.11);
    EXPECT_EQ(f64(334), -40.88);  // entry 4 Rate8, the last eight bytes
    // 0.01 as little-endian IEEE binary64.
    TaxTable one;
    one[1].Brokerage = 0.01;
    EXPECT_EQ(taxfile::encode(one).mid(12 + 66 + 2, 8), QByteArray("\x7b\x14\xae\x47\xe1\x7a\x84\x3f", 8));
}

TEST_F(TaxTableTest, FilesThatAreNotAcceptedGiveTheDefaults) {
    const QByteArray good = taxfile::encode(distinctTable());
    // Swaps the header and keeps all records, so a rejection can only be due to the header. The
    // stated return type makes sure that a finished QByteArray is returned.
    const auto withHeader = [&](const QByteArray& header) -> QByteArray { return header + good.mid(12); };
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"version 2", withHeader(QByteArray("TAXCONFG\x02\x00\x04\x00", 12))},
        {"count 5", withHeader(QByteArray("TAXCONFG\x01\x00\x05\x00", 12))},
        {"tag in small letters", withHeader(QByteArray("taxconfg\x01\x00\x04\x00", 12))},
        {"275 bytes", good.first(275)},
        {"header only", good.first(12)},
        {"half a header", good.first(7)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempRoot::writeAll(taxFile(), c.bytes);
        // A new store for each case, so no rates from the previous one can remain.
        SettingsStore fresh(tmp_.root(), clock_, logs_);
        ASSERT_TRUE(fresh.LoadTaxTable());
        EXPECT_EQ(fresh.taxTable(), defaultsOnZeros());
        EXPECT_EQ(test::TempRoot::readAll(taxFile()), c.bytes);  // the file is left as it is
    }
}

TEST_F(TaxTableTest, AShortAcceptedFileFillsOnlyCompleteRecords) {
    const QByteArray good = taxfile::encode(distinctTable());
    // Four complete records end at 12 + 4 * 66 = 276, the shortest accepted size; 275 is refused
    // above. At 300 and 341 bytes entry 4 is begun but incomplete, and its partial values must not
    // be used.
    for (const qsizetype size : {276, 300, 341}) {
        SCOPED_TRACE(size);
        test::TempRoot::writeAll(taxFile(), good.first(size));
        SettingsStore fresh(tmp_.root(), clock_, logs_);
        ASSERT_TRUE(fresh.LoadTaxTable());
        TaxTable expected = distinctTable();
        // Entries 0 to 3 come from the file, and only the incomplete last one falls back to its
        // defaults.
        expected[4] = defaultsOnZeros()[4];
        EXPECT_EQ(fresh.taxTable(), expected);
    }
}

}  // namespace
