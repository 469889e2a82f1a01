/*
 * Turns a time of day into a trading session, writes that session into a data root's INI files,
 * and fills the master database with two scrip lists. SessionAround is pure arithmetic and touches
 * no file. WriteMarketHours takes any open and close, from SessionAround or elsewhere, and derives
 * the robot's cut-off times from the close. WriteVendorLists needs none of those times and can run
 * before or after it. Both writers return false on failure, but WriteMarketHours still attempts
 * its remaining values while WriteVendorLists stops at the first error.
 */
#include "tools/runhome/DemoRoot.h"

#include "base/MasterSchema.h"
#include "platform/DataRoot.h"
#include "platform/db/Database.h"
#include "platform/IniFile.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <span>

namespace zentor::DemoRoot {

namespace {

// With AP in the format, hh counts in twelve hours: 15:30 becomes "03:30:00 PM" and midnight
// "12:00:00 AM".
QString ampm(const QTime& t) { return t.toString(QStringLiteral("hh:mm:ss AP")); }

}  // namespace

Session SessionAround(const QTime& now) {
    constexpr int kQuarter = 15 * 60;
    constexpr int kLastSecond = 24 * 3600 - 1;
    const int at = now.msecsSinceStartOfDay() / 1000;
    // Integer division rounds down to the quarter: 10:07:30 is second 36450, less 7200 is 29250,
    // which gives 32 quarters, so 08:00:00. Up to 02:00:00 the subtraction is skipped, so the open
    // never goes negative.
    const int open = at > 2 * 3600 ? (at - 2 * 3600) / kQuarter * kQuarter : 0;
    // From 20:00:00 on the sum reaches 86400 or more, which is no valid QTime, so it is capped at
    // 23:59:59.
    const int close = std::min((at + 4 * 3600) / kQuarter * kQuarter, kLastSecond);
    return {QTime::fromMSecsSinceStartOfDay(open * 1000), QTime::fromMSecsSinceStartOfDay(close * 1000)};
}

bool WriteMarketHours(const DataRoot& root, const QTime& open, const QTime& close, const QTime& mcxClose) {
    bool ok = true;
    IniFile market(root.path(QStringLiteral("\\settings\\MktTimes.ini")));
    const QString time = QStringLiteral("TIME SETTING");
    // A default-constructed QTime is invalid, so leaving out mcxClose gives MCX the common close.
    // NSE ignores mcxClose even when it is given.
    const auto closeOf = [&](const char* exchange) {
        return qstrcmp(exchange, "Mcx") == 0 && mcxClose.isValid() ? mcxClose : close;
    };
    for (const char* exchange : {"Nse", "Mcx"}) {
        const QString e = QString::fromLatin1(exchange);
        // The write stands left of &&, here and below, so it runs even after an earlier failure,
        // and one failure keeps the result false.
        ok = market.write(time, e + QStringLiteral(" Open"), ampm(open)) && ok;
        ok = market.write(time, e + QStringLiteral(" Close"), ampm(closeOf(exchange))) && ok;
    }
    // The robot settings hold the trader's broker keys: readable by their owner only, as the
    // program writes them.
    IniFile robotic(root.path(QStringLiteral("\\settings\\Robotic.ini")));
    const auto secret = fileio::Access::OwnerOnly;
    ok = robotic.write(time, QStringLiteral("cStart Time"), QStringLiteral("1"), secret) && ok;
    ok = robotic.write(time, QStringLiteral("cStop New"), QStringLiteral("1"), secret) && ok;
    ok = robotic.write(time, QStringLiteral("cStart 2Time"), QStringLiteral("0"), secret) && ok;
    ok = robotic.write(time, QStringLiteral("cStop Time"), QStringLiteral("1"), secret) && ok;
    for (const char* exchange : {"Nse", "Mcx"}) {
        const QString e = QString::fromLatin1(exchange);
        ok = robotic.write(time, e + QStringLiteral("Start Time"), ampm(open), secret) && ok;
        // A close of 15:30:00 gives 15:20:00 here and 15:25:00 for the stop below. QTime::addSecs
        // wraps at midnight, so the close must lie at least ten minutes into the day.
        ok = robotic.write(time, e + QStringLiteral("Stop New Order"), ampm(closeOf(exchange).addSecs(-10 * 60)),
                           secret) &&
             ok;
        ok = robotic.write(time, e + QStringLiteral("Stop Time"), ampm(closeOf(exchange).addSecs(-5 * 60)), secret) &&
             ok;
    }
    // The data stream comes with the broker's API: an entry of the settings window's provider list,
    // where the settings' default is none and its read is logged at every login.
    ok = robotic.write(QStringLiteral("INTEGRATION"), QStringLiteral("API Data Provider"),
                       QStringLiteral("Broker API"), secret) &&
         ok;
    IniFile charts(root.path(QStringLiteral("\\settings\\Charts.ini")));
    ok = charts.write(QStringLiteral("CHART PROPERTIES"), QStringLiteral("ChartType"), QStringLiteral("1")) &&
         ok;
    const QString period = QStringLiteral("TOOLBAR PERIOD");
    ok = charts.write(period, QStringLiteral("ToolBarChartIntravel"), QStringLiteral("1")) && ok;
    // The number and the name on the next line describe the same period and have to change
    // together.
    ok = charts.write(period, QStringLiteral("ToolBarChartPeriod"), QStringLiteral("3")) && ok;
    ok = charts.write(period, QStringLiteral("ToolBarChartPeriodName"), QStringLiteral("3Days")) && ok;
    return ok;
}

bool WriteVendorLists(const DataRoot& root) {
    // The simulator's stocks (tools/marketsim's scrip master), every one a member of the index.
    static constexpr std::array<const char*, 20> kNifty50{
        "ASIANPAINT", "AXISBANK",  "BAJFINANCE", "BHARTIARTL", "HDFCBANK", "HINDUNILVR", "ICICIBANK",
        "INFY",       "ITC",       "KOTAKBANK",  "LT",         "MARUTI",   "RELIANCE",   "SBIN",
        "SUNPHARMA",  "TATAMOTORS", "TCS",       "TITAN",      "ULTRACEMCO", "WIPRO"};
    // Each of these is also in the list above. The array size has to match the names: a slot
    // without one would hold a null pointer.
    static constexpr std::array<const char*, 6> kRecommended{"HDFCBANK", "INFY",  "ITC",
                                                             "LT",       "SBIN", "TCS"};
    const QString path = root.path(QStringLiteral("Data/VostanMaster.mdb"));
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
    db::Database master;
    // The schema comes first because writeList queries and fills its tables.
    if (!master.open(path, db::OpenMode::CreateIfMissing) || !MasterSchema::ensure(master)) return false;
    const auto writeList = [&master](const QString& name, std::span<const char* const> scrips) {
        const QVariant rows =
            master.scalar(QStringLiteral("SELECT COUNT(*) FROM FILTER_STOCKS WHERE FilterType = ?"), {name});
        // An invalid result means the count itself failed, which must not pass for an empty list.
        if (!rows.isValid()) return false;
        if (rows.toInt() > 0) return true;
        // The rows go in as one unit, because the check above takes even a single row for a
        // finished list and would never complete a partial one.
        db::Transaction transaction(master);
        if (!transaction.started()) return false;
        // The group may exist without any stocks, so it is inserted only when its name is not
        // found.
        if (!master.scalar(QStringLiteral("SELECT COUNT(*) FROM Group_Master WHERE GroupName = ?"), {name}).toInt() &&
            !master.exec(QStringLiteral("INSERT INTO Group_Master (GroupName, IsLocked) VALUES (?, 1)"), {name}))
            return false;
        for (const char* scrip : scrips) {
            if (!master.exec(QStringLiteral("INSERT INTO FILTER_STOCKS (FilterType, ScripName, Exchange) "
                                            "VALUES (?, ?, 'NSE')"),
                             {name, QString::fromLatin1(scrip)}))
                return false;
        }
        return transaction.commit();
    };
    // Each list has its own transaction: if the second fails, the first stays committed and the
    // next run skips it.
    return writeList(QStringLiteral("CNX NIFTY 50"), kNifty50) &&
           writeList(QStringLiteral("STOCK RECOMMENDATION"), kRecommended);
}

}  // namespace zentor::DemoRoot
