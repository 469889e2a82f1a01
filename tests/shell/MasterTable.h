#pragma once

// Stock_Name rewritten as a scrip master update leaves it, for the main-window tests of what a new
// master does to the numbers the program holds: rows numbered 1..N in the order given; and the
// morning those tests chart.

#include "marketdata/MdlServerClock.h"
#include "platform/IniFile.h"
#include "platform/db/Database.h"
#include "shell/MDIMain.h"
#include "tests/shell/ProgramFixture.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <cstdint>
#include <initializer_list>

namespace zentor::test {

struct MasterRow {
    // An NSE equity's scrip name ("SBIN": trading symbol "SBIN-EQ"), or an NFO index option's
    // trading symbol ("NIFTY24DEC2620300CE": underlying, expiry, strike, type).
    const char* symbol;
    std::int32_t token;
};

inline void writeMaster(db::Database& master, std::initializer_list<MasterRow> rows) {
    ASSERT_TRUE(master.exec(QStringLiteral("DELETE FROM Stock_Name")));
    int id = 0;
    for (const MasterRow& row : rows) {
        const QString symbol = QString::fromLatin1(row.symbol);
        const bool option = symbol.size() > 12 && (symbol.endsWith(QLatin1String("CE")) || symbol.endsWith(QLatin1String("PE")));
        QVariantList values{QVariant(++id)};
        if (option) {
            const qsizetype letters = symbol.indexOf(QRegularExpression(QStringLiteral("[0-9]")));
            values << QStringLiteral("DERIVATIVES") << symbol.left(letters) << symbol << symbol << QStringLiteral("NFO")
                   << QStringLiteral("OPTIDX") << QStringLiteral("OPTIONS") << symbol.right(2)
                   << symbol.mid(letters + 7, symbol.size() - letters - 9)
                   << QString(symbol.mid(letters, 5) + QStringLiteral("20") + symbol.mid(letters + 5, 2));
        } else {
            const QString equity = symbol + QStringLiteral("-EQ");
            values << QStringLiteral("EQUITY") << symbol << equity << equity
                   << QStringLiteral("NSE") << QStringLiteral("EQ") << QStringLiteral("STOCK") << QString() << QStringLiteral("0")
                   << QString();
        }
        values << QVariant(row.token);
        ASSERT_TRUE(master.exec(
            QStringLiteral("INSERT INTO Stock_Name (ID, ScripType, ScripName, TradingSymbol, TradingSymbolApi, "
                           "Exchange, InstrumentType, IndustryName, OptionType, StrikePrice, Expiry, Token, LotSize, "
                           "LotMultiplier, PairID, Status) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, 1, 0, 'A')"),
            values))
            << master.lastError().toStdString();
    }
}

// 10:45 on the Monday of the program fixture, one-minute candle charts: the day the tests open
// their charts on, the main window shown.
inline void chartMorning(ProgramFixture& f, MDIMain& main) {
    f.clock->advance(std::chrono::minutes(105));
    f.program->serverClock().SetServerClock(QStringLiteral("14/12/2026 10:45:00"));
    IniFile charts(f.root.path(QStringLiteral("\\settings\\Charts.ini")));
    charts.write(QStringLiteral("CHART PROPERTIES"), QStringLiteral("ChartType"), QStringLiteral("1"));
    charts.write(QStringLiteral("TOOLBAR PERIOD"), QStringLiteral("ToolBarChartIntravel"), QStringLiteral("1"));
    main.resize(1200, 800);
    main.show();
}

}  // namespace zentor::test
