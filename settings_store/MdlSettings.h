#pragma once

// The settings module: the small settings files of the settings folder (login memory, market
// times, per-scrip histories, the default chart strategy) and the tax and brokerage table. One
// object of it, owned by the program object, keeps the program-wide settings state: the market
// times read at start-up and the tax table.

#include "base/HeldContract.h"
#include "platform/DataRoot.h"
#include "settings_store/TaxTable.h"

#include <QString>
#include <cstdint>
#include <functional>

namespace zentor {

class Clock;
class ClsErrorLogs;

// What the login window shows of the login memory: its "Keep me signed in" box `Check_Rpassword`
// (0 clear, 1 ticked, 2 greyed), its user box `txtUserName` and its password box `txtPassword`.
struct LoginMemory {
    int rememberState = 0;
    QString userId;
    QString password;
};

// The exchanges' open and close times as the time texts stored in "MktTimes.ini".
struct MarketTimes {
    QString NseOpenTime;
    QString NseCloseTime;
    QString McxOpenTime;
    QString McxCloseTime;
};

class MdlSettings {
public:
    // The key under which the remembered password is scrambled: 13 printable characters used for
    // nothing else. It is a setting of the program object, which passes this value unless
    // configured otherwise; the same key must be used for saving and loading.
    static constexpr char kDefaultLoginMemoryKey[] = "Zn7#qT!v2Lp@9";

    // An empty key falls back to the default one.
    MdlSettings(const DataRoot& root, const Clock& clock, ClsErrorLogs& errorLogs,
                const QString& loginMemoryKey = QString::fromLatin1(kDefaultLoginMemoryKey));

    // The full path of a file of the settings folder.
    QString settingsFile(const QString& fileName) const;

    // --- "Users.ini", section "LOGIN" ---

    // Fills the remember state ("Remember", default 1), the user id ("UserID") and the password
    // ("Password", scrambled hexadecimal text) in that order. A stored password that is not
    // hexadecimal throws BasicError 13 after the first two are filled; the password stays as it was.
    void LoadLoginSettings(LoginMemory& login) const;
    // Ticked: "Remember" = "1", the user id as typed and the scrambled password; clear: "0" and
    // empty user id and password; greyed: nothing is written.
    void SaveLoginSettings(const LoginMemory& login) const;
    // Mode 0 reads "SessionKey" (default empty); mode 1 writes it and gives empty text; any other
    // mode does nothing.
    QString SessionKeySetting(int mode, const QString& value) const;

    // --- "MktTimes.ini", section "TIME SETTING" ---

    // Reads the four times once at start-up. When "Nse Open" is missing or "0" the file gets the
    // four written defaults, but this run keeps the times just read (so a missing "Mcx Close" is
    // 11:30 PM for this run and 11:55 PM from the next start on).
    void LoadMarketTimes();
    const MarketTimes& marketTimes() const { return marketTimes_; }

    // --- "TgtHistory.ini", "RiskHistory.ini", "QtyHistory.ini": one section per exchange, one
    // key per scrip ---
    //
    // A scrip's key is its contract: trading symbol and token, "NIFTY24DEC2620300CE|35123" (the
    // section is the exchange), so a value follows its contract from one symbol master to the next,
    // whatever number the contract has there. A value stored under the symbol number alone (a file
    // written before) is read for a scrip that has none under its contract, as it always was; the
    // first value stored under the contract empties it, so it is never read for another contract
    // that takes the number later. Without a way to know a number's contract (contractOfSymbol not
    // set, or a number the master does not have) the number is the key.

    // The contract a symbol number names in the master loaded now (blank when none).
    void setContractOfSymbol(std::function<HeldContract(std::int32_t)> contractOf) {
        contractOfSymbol_ = std::move(contractOf);
    }

    // Mode 0 gives the stored value as a whole number (2.5 reads 2, default 0); mode 1 stores the
    // value and gives 0; any other mode does nothing. Failures are trapped and logged: a read then
    // gives 0 and a write stores nothing.
    std::int32_t TgtHistoryValue(const QString& section, std::int32_t key, int mode, double value) const;
    std::int32_t RiskHistoryValue(const QString& section, std::int32_t key, int mode, double value) const;
    std::int32_t QtyHistoryValue(const QString& section, std::int32_t key, int mode,
                                 std::int32_t value) const;

    // --- "Strategy.ini", section "DEFAULT STRATRGY": key 0 "ID", 1 "Name", 2 "PL Mode" ---

    // Mode 0 gives the key's text (default "0"); mode 1 writes it and gives empty text; any other
    // mode does nothing. Another key number names no key: it reads "0" and writes nothing.
    QString DefaultStrategySetting(int mode, int keyNumber, const QString& value) const;

    // --- "taxcfg.dat" ---

    // Fills the table from the file, or entries 1 to 4 from the defaults when the file is not
    // accepted (a missing file is created empty). An accepted file of fewer than 342 bytes fills
    // the entries whose records are complete; the incomplete last entry gets its defaults.
    // False, with the table unchanged, when the file cannot be opened (no settings folder).
    bool LoadTaxTable();
    // Replaces the file with the table's 342 bytes in one atomic step. A failure is written to the
    // error log and gives false.
    bool SaveTaxTable() const;
    // The defaults into entries 1 to 4; fields without a default keep their values. Memory only.
    void SetDefaultTaxTable();

    TaxTable& taxTable() { return taxTable_; }
    const TaxTable& taxTable() const { return taxTable_; }

    // The failure line of a settings procedure in the error log:
    // "Module name: Settings->" procedure "()ErrNumber: " number " -> " description. Never throws.
    void LogFailure(const QString& procedure, int number, const QString& description) const noexcept;

private:
    std::int32_t historyValue(const char* procedure, const QString& fileName, const QString& section,
                              std::int32_t key, int mode, const QString& value) const;

    std::function<HeldContract(std::int32_t)> contractOfSymbol_;
    DataRoot root_;
    const Clock& clock_;
    ClsErrorLogs& errorLogs_;
    QString loginMemoryKey_;
    MarketTimes marketTimes_;
    TaxTable taxTable_;
};

}  // namespace zentor
