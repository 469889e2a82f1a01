#pragma once

// The contract a stored symbol number stands for. A symbol number is only a position in the master
// loaded last: the next master may give it to another contract (a later expiry takes an expired
// one's place) or to none. Whatever keeps a number beyond the master it was taken from (a workspace,
// a chart file, the per-scrip quantity, target and stop-loss files, a watch list) keeps the contract
// beside it and finds the number again by the contract in the master loaded now
// (marketdata/ContractLookup.h).
//
// A contract is its exchange, its token and its trading symbol; a symbol without a token is its
// exchange and trading symbol. Exchanges give an expired contract's token to a new contract, so the
// token alone does not name a contract across masters.

#include <QString>
#include <cstdint>

namespace zentor {

struct HeldContract {
    QString Exchange;
    std::int32_t Token = 0;
    QString TradingSymbol;

    // Compared without case and surrounding blanks.
    static QString KeyOf(const QString& exchange, std::int32_t token, const QString& tradingSymbol) {
        const QString ex = exchange.trimmed().toUpper();
        const QString symbol = tradingSymbol.trimmed().toUpper();
        if (token != 0) return ex + QLatin1Char('#') + QString::number(token) + QLatin1Char('|') + symbol;
        return ex + QLatin1Char('|') + symbol;
    }

    // Something stored with a number only has no contract to be found by.
    bool Known() const { return !Exchange.trimmed().isEmpty() && !TradingSymbol.trimmed().isEmpty(); }
    QString Key() const { return KeyOf(Exchange, Token, TradingSymbol); }
    // "NIFTY24DEC2620300CE (NFO)": how the event log names it.
    QString Name() const { return TradingSymbol.trimmed() + QStringLiteral(" (") + Exchange.trimmed() + QLatin1Char(')'); }
};

}  // namespace zentor
