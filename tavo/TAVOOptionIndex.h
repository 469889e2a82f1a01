#pragma once

// The options and underlyings of the symbol store, indexed by name so that a strike selection never
// scans the store. Built once per symbol master load; the symbol numbers it holds are those of that
// load, so a new load clears it (`TAVOState::OnSymbolMasterLoaded`) and the next lookup builds it.

#include <QHash>
#include <QString>
#include <cstdint>
#include <vector>

namespace zentor {

class QuoteStore;

class TAVOOptionIndex {
public:
    // Reads every symbol of the store once.
    void Build(const QuoteStore& quotes);
    void Clear();
    // True once built (an empty store gives a built, empty index).
    bool built() const { return built_; }
    // Builds the index when it has not been built since the last Clear.
    void EnsureBuilt(const QuoteStore& quotes) {
        if (!built_) Build(quotes);
    }

    // The option of that underlying name (or of the name its pair gives, below), option type ("CE",
    // "PE") and strike text equal to the whole number's decimal text; among several expiries the
    // one with the highest symbol number. 0 when none. Texts compare exactly.
    //
    // A symbol named `name` whose PairID names another symbol makes that symbol's ScripName an
    // alternative name for the symbols from its own number up to the next such symbol (the last
    // one of them holds to the end of the store).
    std::int32_t FindOption(const QString& name, std::int32_t strike, const QString& optionType) const;
    // The first symbol (lowest number) whose ScripName equals the name and whose instrument is
    // "INDEX" or "FUTIDX"; 0 when none.
    std::int32_t FindUnderlying(const QString& name) const;

private:
    struct AltSupplier {
        std::int32_t from = 0;  // the supplying symbol's number
        QString name;           // its pair's ScripName
    };
    static QString optionKey(const QString& name, const QString& optionType, const QString& strike);
    // The highest number in the list that lies in [from, below); 0 when none.
    static std::int32_t highestIn(const std::vector<std::int32_t>& numbers, std::int32_t from, std::int32_t below);

    bool built_ = false;
    QHash<QString, std::vector<std::int32_t>> options_;  // ascending symbol numbers
    QHash<QString, std::vector<AltSupplier>> altNames_;  // by ScripName, ascending `from`
    QHash<QString, std::int32_t> underlyings_;
};

}  // namespace zentor
