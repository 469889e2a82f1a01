// The option chain of the chart's underlying, the chart's own entry before the legs trade, and the
// check that the underlying is an index the strategy supports.

#include "strategies/spreads/OptionSpreadsRun.h"

#include "chart/window/ChartWindow.h"
#include "marketdata/MdlServerClock.h"
#include "marketdata/QuoteStore.h"
#include "platform/Basic.h"
#include "platform/BasicError.h"
#include "platform/DateTime.h"

#include <QDate>
#include <QLocale>
#include <limits>
#include <map>
#include <set>

namespace zentor {

namespace {

bool chainIsIndexOption(const SymbolRecord& symbol) {
    return symbol.IsActive && symbol.InstrumentType == QLatin1String("OPTIDX") &&
           (symbol.OptionType == QLatin1String("PE") || symbol.OptionType == QLatin1String("CE"));
}

bool chainSameUnderlying(const SymbolRecord& option, const SymbolRecord& underlying) {
    return option.Exchange == underlying.Exchange && option.ScripName == underlying.ScripName;
}

// The day of an expiry text as the master gives it ("27MAR2025"); nothing when it is no date.
std::optional<double> chainExpiryDay(const QString& expiry) {
    const QDate day = QLocale::c().toDate(expiry.trimmed(), QStringLiteral("ddMMMyyyy"));
    if (!day.isValid()) return std::nullopt;
    return dt::fromQDate(day);
}

}  // namespace

void OptionSpreadsRun::PrepareChartEntry() {
    step([&] {
        TradeManagerEntry& entry = chartEntry();
        if (!lastRecordOnly && (p.aOptionSpreadsType == 4 || p.aOptionSpreadsType == 5)) {
            entry.PLMode = EntryPLModes::Nobody;
            entry.PrevPLMode = EntryPLModes::Nobody;
            c.signal().ChartStrategyPLMode = entry.PLMode;
        }
        entry.OrderDirections = basic::checkedAdd32(p.aOptionOrderDirection, 1);
    });
}

void OptionSpreadsRun::BuildOptionChain() {
    const QuoteStore& quotes = c.window.services().quotes;
    const std::span<const SymbolRecord> symbols = quotes.Symbols();
    const SymbolRecord* chartSymbol = nullptr;
    const SymbolRecord* pairSymbol = nullptr;
    step([&] {
        const std::int32_t code = c.scrip().CompCode;
        if (code < 0 || static_cast<std::size_t>(code) >= symbols.size()) throw BasicError::subscriptOutOfRange();
        chartSymbol = &symbols[static_cast<std::size_t>(code)];
    });
    if (chartSymbol == nullptr) return;
    // A pair number that names no symbol leaves the chain to the chart symbol's own options.
    step([&] {
        const std::int32_t pair = chartSymbol->PairID;
        if (pair < 0 || static_cast<std::size_t>(pair) >= symbols.size()) throw BasicError::subscriptOutOfRange();
        pairSymbol = &symbols[static_cast<std::size_t>(pair)];
    });

    // The underlying's options, and of them the one expiry the chain holds: the settings' expiry
    // when they name one, else the nearest that has not passed (a chain of several expiries would
    // pair a call of one with a put of another and mix their strikes).
    std::vector<std::int32_t> taken;
    std::map<QString, double> expiryDays;
    for (std::size_t i = 1; i < symbols.size(); ++i) {
        const SymbolRecord& symbol = symbols[i];
        if (!chainIsIndexOption(symbol)) continue;
        if (!chainSameUnderlying(symbol, *chartSymbol) &&
            (pairSymbol == nullptr || !chainSameUnderlying(symbol, *pairSymbol)))
            continue;
        taken.push_back(static_cast<std::int32_t>(i));
        const std::optional<double> day = chainExpiryDay(symbol.Expiry);
        expiryDays.emplace(symbol.Expiry, day ? *day : std::numeric_limits<double>::max());
    }
    QString expiry = s.ChainExpiry;
    if (expiry.isEmpty()) {
        const double today = dt::datePart(c.window.services().serverClock.ServerClock());
        double best = std::numeric_limits<double>::infinity();
        for (const auto& [text, day] : expiryDays) {
            if (day < today && day != std::numeric_limits<double>::max()) continue;
            if (day < best) {
                best = day;
                expiry = text;
            }
        }
        if (best == std::numeric_limits<double>::infinity()) return;  // every expiry has passed
    }
    // Legs this chart holds on options of another expiry (the setting changed while its spread was
    // held): the chain stays theirs, so that the held spread is managed to its exit and no second
    // spread is entered on top of it. The setting's expiry is taken by a rebuild that finds none held.
    step([&] {
        const std::set<std::int32_t> ofUnderlying(taken.begin(), taken.end());
        const TradeManagerState& table = c.tradeManager();
        for (std::int32_t i = 1; i <= table.upperBound(); ++i) {
            if (!heldForThisChart(i) || ofUnderlying.count(table.at(i).ScripID) == 0) continue;
            const QString& held = symbols[static_cast<std::size_t>(table.at(i).ScripID)].Expiry;
            if (held == expiry) return;
            c.logEvent(
                QStringLiteral("Option spreads: the spread's legs held on ") + held +
                    QStringLiteral(" are traded to their exit on that expiry's options; the options of ") +
                    expiry + QStringLiteral(" are taken when the chart is loaded again with no leg held."),
                static_cast<std::uint32_t>(c.settings().StopLossTextColor));
            expiry = held;
            return;
        }
    });

    std::vector<OptionChainRow>& chain = c.state.OptionChain;
    for (const std::int32_t i : taken) {
        const SymbolRecord& symbol = symbols[static_cast<std::size_t>(i)];
        if (symbol.Expiry != expiry) continue;
        OptionChainRow row;
        row.ScripId = i;
        row.TradingSymbol = symbol.TradingSymbol;
        row.ScripName = symbol.ScripName;
        row.OptionType = symbol.OptionType;
        step([&] { row.Strike = basic::toInt32(basic::leadingNumber(symbol.StrikePrice)); });
        row.IsValid = true;
        chain.push_back(row);
        s.ChainReady = true;
        // The strike range of the row's type; a strike text that is no number leaves it alone.
        step([&] {
            const std::optional<double> strike = basic::strictNumber(symbol.StrikePrice);
            if (!strike) throw BasicError::typeMismatch();
            const bool call = symbol.OptionType == QLatin1String("CE");
            std::int32_t& start = call ? p.aOptionStartCE : p.aOptionStartPE;
            std::int32_t& end = call ? p.aOptionEndCE : p.aOptionEndPE;
            const std::int32_t whole = basic::toInt32(*strike);
            if (*strike < start || start == 0) start = whole;
            if (*strike > end || end == 0) end = whole;
        });
    }

    // Calls and puts of one strike name each other; a put claimed by several calls keeps the last.
    for (std::size_t i = 1; i < chain.size(); ++i) {
        if (chain[i].OptionType != QLatin1String("CE")) continue;
        for (std::size_t j = 1; j < chain.size(); ++j) {
            if (chain[j].OptionType == chain[i].OptionType || chain[j].Strike != chain[i].Strike) continue;
            chain[i].PairScripId = chain[j].ScripId;
            chain[j].PairScripId = chain[i].ScripId;
            break;
        }
    }
}

bool OptionSpreadsRun::CheckUnderlying() {
    const bool supported = test([&] {
        const TradeManagerEntry& entry = chartEntry();
        const QString& name = entry.ScripName;
        return (entry.InstName == QLatin1String("INDEX") || entry.InstName == QLatin1String("FUTIDX")) &&
               (name == QLatin1String("NIFTY") || name == QLatin1String("BANKNIFTY") ||
                name == QLatin1String("NIFTY 50") || name == QLatin1String("NIFTY BANK"));
    });
    s.UnderlyingOk = supported;
    if (supported) return true;
    step([&] {
        if (!hasChartEntry()) return;
        TradeManagerEntry& entry = chartEntry();
        if (!entry.RobotTradeOn) return;
        entry.TradingStopped = true;
        entry.StopCode = StopCodes::OptionSpreads;
    });
    return false;
}

}  // namespace zentor
