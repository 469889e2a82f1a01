#pragma once

// Three values, one per exchange segment that automatic trading squares off and counts apart:
// "NSE", "NFO" and "MCX". The settings writer clears the square-off flags when the stop times may
// have moved, and the trade manager sets and reads them, so both hold the same type.

#include <QLatin1String>
#include <QString>

namespace zentor {

template <typename T>
struct PerExchange {
    T Nse{};
    T Nfo{};
    T Mcx{};

    // The value of "NSE", "NFO" or "MCX"; nullptr for any other exchange text.
    T* find(const QString& exchange) {
        if (exchange == QLatin1String("NSE")) return &Nse;
        if (exchange == QLatin1String("NFO")) return &Nfo;
        if (exchange == QLatin1String("MCX")) return &Mcx;
        return nullptr;
    }
    const T* find(const QString& exchange) const { return const_cast<PerExchange*>(this)->find(exchange); }
    void clear() { Nse = Nfo = Mcx = T{}; }
    // Whether any of the three holds (for flags).
    bool any() const { return Nse || Nfo || Mcx; }

    bool operator==(const PerExchange&) const = default;
};

// The automatic square-off ran for the exchange today; the robot timer squares an exchange off
// only while its flag is clear.
using SquaredOffFlags = PerExchange<bool>;

}  // namespace zentor
