#pragma once

// A master database with every table in a temporary data root, and a quote store the test fills
// symbol by symbol, for the tests of the monitor panes' rules.

#include "base/BlockingFetch.h"
#include "base/MasterSchema.h"
#include "marketdata/QuoteStore.h"
#include "platform/db/Database.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QVariantList>

namespace zentor::test {

// A blocking fetch that answers every address with one text and keeps what it was asked.
class CannedFetch final : public BlockingFetch {
public:
    QString GetDownloadURL(const QString& xURL, const QString& mKey) override {
        urls << xURL;
        captions << mKey;
        return answer;
    }
    QString answer;
    QStringList urls;
    QStringList captions;
};

class PanesFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(database.open(temp.path(QStringLiteral("Data/VostanMaster.mdb")), db::OpenMode::CreateIfMissing));
        ASSERT_TRUE(MasterSchema::ensure(database));
    }

    // Symbol n of the store (grown to n when needed).
    SymbolRecord& symbol(std::int32_t n, const QString& name, const QString& exchange = QStringLiteral("NSE"),
                         const QString& industry = QStringLiteral("STOCK")) {
        if (n > quotes.SymbolCount()) grow(n);
        SymbolRecord& s = *quotes.SymbolAt(n);
        s.ScripName = name;
        s.Exchange = exchange;
        s.IndustryName = industry;
        return s;
    }
    QuoteRecord& quote(std::int32_t n) { return *quotes.QuoteAt(n); }

    // Keeps the symbols already set up while the store grows.
    void grow(std::int32_t n) {
        std::vector<std::pair<SymbolRecord, QuoteRecord>> kept;
        for (std::int32_t i = 1; i <= quotes.SymbolCount(); ++i) kept.emplace_back(*quotes.SymbolAt(i), *quotes.QuoteAt(i));
        quotes.Recreate(n);
        for (std::size_t i = 0; i < kept.size(); ++i) {
            *quotes.SymbolAt(static_cast<std::int32_t>(i + 1)) = kept[i].first;
            *quotes.QuoteAt(static_cast<std::int32_t>(i + 1)) = kept[i].second;
        }
    }

    void exec(const QString& sql, const QVariantList& params = {}) { ASSERT_TRUE(database.exec(sql, params)) << database.lastError().toStdString(); }

    TempRoot temp;
    db::Database database;
    QuoteStore quotes;
};

}  // namespace zentor::test
