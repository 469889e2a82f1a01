/*
 * Loads and saves the small settings files through MdlINIReader and the tax table as one binary
 * file through taxfile. Most INI methods take a mode, 0 to read and 1 to write, and go to the file
 * on each call; the market times and the tax table are the values held in the object between
 * calls. LoadMarketTimes and LoadTaxTable therefore have to run before their accessors give the
 * stored data. The history methods share one routine that moves values from symbol-number keys to
 * contract keys, and trapped failures end in LogFailure.
 */
#include "settings_store/MdlSettings.h"

#include "base/ClsErrorLogs.h"
#include "base/MdlCommFunction.h"
#include "base/MdlKeyCrypter.h"
#include "platform/Basic.h"
#include "platform/BasicError.h"
#include "platform/Clock.h"
#include "platform/DateTime.h"
#include "platform/FileIo.h"
#include "settings_store/MdlINIReader.h"

#include <QFile>

namespace zentor {

namespace {

constexpr QLatin1String kUsersFile("Users.ini");
constexpr QLatin1String kLoginSection("LOGIN");
constexpr QLatin1String kTimeSection("TIME SETTING");
// This text is looked up in the file as it stands, so changing a letter would make stored
// strategies read as defaults.
constexpr QLatin1String kDefaultStrategySection("DEFAULT STRATRGY");

}  // namespace

// The root is copied, but the clock and the error log are held by reference and must outlive this
// object.
MdlSettings::MdlSettings(const DataRoot& root, const Clock& clock, ClsErrorLogs& errorLogs,
                         const QString& loginMemoryKey)
    : root_(root),
      clock_(clock),
      errorLogs_(errorLogs),
      loginMemoryKey_(loginMemoryKey.isEmpty() ? QString::fromLatin1(kDefaultLoginMemoryKey)
                                               : loginMemoryKey) {}

QString MdlSettings::settingsFile(const QString& fileName) const {
    return root_.path(QStringLiteral("\\settings\\") + fileName);
}

void MdlSettings::LogFailure(const QString& procedure, int number,
                             const QString& description) const noexcept {
    // Building the line can throw as well as appending it, so both sit inside the try: an
    // exception leaving a noexcept function would end the program.
    try {
        errorLogs_.AppendDetails(dt::formatDateTime(clock_.nowOle()),
                                 QStringLiteral("Module name: Settings->") + procedure +
                                     QStringLiteral("()ErrNumber: ") + QString::number(number) +
                                     QStringLiteral(" -> ") + description,
                                 0);
    } catch (...) {
        // The error log is the last resort; a failure path has nowhere further to report to.
    }
}

// --- Login memory ---

void MdlSettings::LoadLoginSettings(LoginMemory& login) const {
    const QString path = settingsFile(kUsersFile);
    login.rememberState = MdlINIReader::ReadIniInt(kLoginSection, QStringLiteral("Remember"), path, 1);
    login.userId = MdlINIReader::ReadIniString(kLoginSection, QStringLiteral("UserID"), path, QString());
    const QString stored =
        MdlINIReader::ReadIniString(kLoginSection, QStringLiteral("Password"), path, QString());
    // Undoes SaveLoginSettings in reverse order: hexadecimal to text first, then KeyCrypt. Both
    // directions call KeyCrypt with the same key, so it has to be its own inverse. Decoding
    // finishes before the assignment, which is why a throw leaves the old password in place.
    login.password = MdlKeyCrypter::KeyCrypt(MdlCommFunction::HexToText(stored), loginMemoryKey_);
}

void MdlSettings::SaveLoginSettings(const LoginMemory& login) const {
    const QString path = settingsFile(kUsersFile);
    if (login.rememberState == 0) {
        // The id and password are overwritten with empty text, so values remembered earlier do not
        // stay in the file.
        MdlINIReader::WriteIniValue(kLoginSection, QStringLiteral("Remember"), QStringLiteral("0"), path);
        MdlINIReader::WriteIniValue(kLoginSection, QStringLiteral("UserID"), QString(), path);
        MdlINIReader::WriteIniValue(kLoginSection, QStringLiteral("Password"), QString(), path);
    } else if (login.rememberState == 1) {
        MdlINIReader::WriteIniValue(kLoginSection, QStringLiteral("Remember"), QStringLiteral("1"), path);
        MdlINIReader::WriteIniValue(kLoginSection, QStringLiteral("UserID"), login.userId, path);
        MdlINIReader::WriteIniValue(
            kLoginSection, QStringLiteral("Password"),
            MdlCommFunction::TextToHex(MdlKeyCrypter::KeyCrypt(login.password, loginMemoryKey_)), path);
    }
}

QString MdlSettings::SessionKeySetting(int mode, const QString& value) const {
    const QString path = settingsFile(kUsersFile);
    if (mode == 0)
        return MdlINIReader::ReadIniString(kLoginSection, QStringLiteral("SessionKey"), path, QString());
    // The key shares its section with the login memory, but SaveLoginSettings does not write it,
    // so saving the login leaves the session key as it is.
    if (mode == 1) MdlINIReader::WriteIniValue(kLoginSection, QStringLiteral("SessionKey"), value, path);
    return {};
}

// --- Market times ---

void MdlSettings::LoadMarketTimes() {
    // One row ties an INI key to the member it fills. The two defaults are separate because a
    // missing "Mcx Close" reads as one time and is written as another.
    struct Time {
        const char* key;
        const char* readDefault;
        const char* writtenDefault;
        QString MarketTimes::*field;
    };
    static constexpr Time kTimes[] = {
        {"Nse Open", "09:15:00 AM", "09:15:00 AM", &MarketTimes::NseOpenTime},
        {"Nse Close", "03:30:00 PM", "03:30:00 PM", &MarketTimes::NseCloseTime},
        {"Mcx Open", "09:00:00 AM", "09:00:00 AM", &MarketTimes::McxOpenTime},
        {"Mcx Close", "11:30:00 PM", "11:55:00 PM", &MarketTimes::McxCloseTime},
    };
    const QString path = settingsFile(QStringLiteral("MktTimes.ini"));
    // Reading comes before the defaults are written; the other way round, this run would pick up
    // the written "Mcx Close" instead of the read default.
    for (const Time& t : kTimes) {
        marketTimes_.*t.field = MdlINIReader::ReadIniString(kTimeSection, QString::fromLatin1(t.key), path,
                                                            QString::fromLatin1(t.readDefault));
    }
    // Asking again with "0" as the default makes a missing key and a stored "0" look alike. Only
    // "Nse Open" is tested, and when it matches, the other three times are overwritten too, even
    // if the file held them. An empty stored value does not match.
    if (MdlINIReader::ReadIniString(kTimeSection, QStringLiteral("Nse Open"), path, QStringLiteral("0")) ==
        QLatin1String("0")) {
        for (const Time& t : kTimes) {
            MdlINIReader::WriteIniValue(kTimeSection, QString::fromLatin1(t.key),
                                        QString::fromLatin1(t.writtenDefault), path);
        }
    }
}

// --- Per-scrip histories ---

std::int32_t MdlSettings::historyValue(const char* procedure, const QString& fileName, const QString& section,
                                       std::int32_t key, int mode, const QString& value) const {
    try {
        // Other modes leave before the lookup and before any file is touched.
        if (mode != 0 && mode != 1) return 0;
        const QString path = settingsFile(fileName);
        const QString keyText = basic::numberToText(std::int64_t{key});
        // With no lookup set, a blank contract takes its place and leads to the branch that uses
        // the symbol number as the key.
        const HeldContract contract = contractOfSymbol_ ? contractOfSymbol_(key) : HeldContract{};
        if (!contract.Known()) {
            if (mode == 0) return MdlINIReader::ReadIniInt(section, keyText, path, 0);
            MdlINIReader::WriteIniValue(section, keyText, value, path);
            return 0;
        }
        const QString contractKey =
            contract.TradingSymbol.trimmed() + QLatin1Char('|') + QString::number(contract.Token);
        // A key the file does not hold reads as this text, which no value written here can be.
        static const QString kMissing = QStringLiteral("\x01missing");
        // True for a key stored with empty text as well, since only a missing key gives back the
        // marker.
        const auto holds = [&](const QString& k) {
            return MdlINIReader::ReadIniString(section, k, path, kMissing) != kMissing;
        };
        if (mode == 0) {
            // The contract's own value wins as soon as its key exists, even if empty, in which
            // case the result is 0. The number key is consulted only when the contract key is
            // absent.
            if (holds(contractKey)) return MdlINIReader::ReadIniInt(section, contractKey, path, 0);
            return MdlINIReader::ReadIniInt(section, keyText, path, 0);
        }
        MdlINIReader::WriteIniValue(section, contractKey, value, path);
        // The old key is emptied after the new one is written, so an interruption between the two
        // cannot lose the value. The check avoids adding empty number keys to files that never had
        // them.
        if (holds(keyText)) MdlINIReader::WriteIniValue(section, keyText, QString(), path);
    } catch (const BasicError& e) {
        // A BasicError is logged with its own number, other exceptions with 0. Both then reach the
        // final return, so a caller cannot tell a failed read from a stored 0.
        LogFailure(QString::fromLatin1(procedure), e.number(), e.description());
    } catch (const std::exception& e) {
        LogFailure(QString::fromLatin1(procedure), 0, QString::fromLocal8Bit(e.what()));
    }
    return 0;
}

std::int32_t MdlSettings::TgtHistoryValue(const QString& section, std::int32_t key, int mode,
                                          double value) const {
    // The value is formatted for reads too, where historyValue ignores it.
    return historyValue("TgtHistoryValue", QStringLiteral("TgtHistory.ini"), section, key, mode,
                        basic::numberToText(value));
}

std::int32_t MdlSettings::RiskHistoryValue(const QString& section, std::int32_t key, int mode,
                                           double value) const {
    return historyValue("RiskHistoryValue", QStringLiteral("RiskHistory.ini"), section, key, mode,
                        basic::numberToText(value));
}

std::int32_t MdlSettings::QtyHistoryValue(const QString& section, std::int32_t key, int mode,
                                          std::int32_t value) const {
    return historyValue("QtyHistoryValue", QStringLiteral("QtyHistory.ini"), section, key, mode,
                        basic::numberToText(std::int64_t{value}));
}

// --- Default chart strategy ---

QString MdlSettings::DefaultStrategySetting(int mode, int keyNumber, const QString& value) const {
    static constexpr const char* kKeys[] = {"ID", "Name", "PL Mode"};
    // Guards the index into kKeys for both modes.
    const bool known = keyNumber >= 0 && keyNumber <= 2;
    const QString path = settingsFile(QStringLiteral("Strategy.ini"));
    if (mode == 0) {
        if (!known) return QStringLiteral("0");
        return MdlINIReader::ReadIniString(kDefaultStrategySection, QString::fromLatin1(kKeys[keyNumber]),
                                           path, QStringLiteral("0"));
    }
    if (mode == 1 && known)
        MdlINIReader::WriteIniValue(kDefaultStrategySection, QString::fromLatin1(kKeys[keyNumber]), value,
                                    path);
    return {};
}

// --- Tax table ---

void MdlSettings::SetDefaultTaxTable() {
    for (int i = 1; i <= TaxTable::kHighestIndex; ++i) taxfile::applyDefaultRates(taxTable_[i], i);
}

bool MdlSettings::LoadTaxTable() {
    QFile file(root_.path(QStringLiteral("\\Settings\\taxcfg.dat")));
    // A missing file is created empty (and then gives the defaults); a file that exists is only
    // read, so a read-only table still loads.
    const bool exists = fileio::fileExists(file.fileName());
    // NewOnly makes the open fail if a file has appeared since the check, where plain WriteOnly
    // would empty it.
    if (!file.open(exists ? QIODevice::ReadOnly : QIODevice::WriteOnly | QIODevice::NewOnly)) return false;
    // The read is capped at the size of a full table, so bytes beyond it are ignored.
    const QByteArray bytes = exists ? file.read(taxfile::kFileSize) : QByteArray();
    file.close();

    // An accepted file gives the index of the first entry to reset: 4 resets entry 4 alone, and a
    // value above kHighestIndex resets nothing.
    const auto read = taxfile::decode(bytes, taxTable_);
    if (!read) {
        SetDefaultTaxTable();
        return true;
    }
    // An accepted but short file: the entries whose records are not complete get their defaults
    // rather than half a record.
    for (int i = *read; i <= TaxTable::kHighestIndex; ++i) {
        // The entry is blanked first because applyDefaultRates leaves fields without a default
        // alone, and those could still hold part of the incomplete record.
        taxTable_[i] = TaxTableEntry{};
        taxfile::applyDefaultRates(taxTable_[i], i);
    }
    return true;
}

bool MdlSettings::SaveTaxTable() const {
    if (fileio::writeAtomically(root_.path(QStringLiteral("\\Settings\\taxcfg.dat")),
                                taxfile::encode(taxTable_)))
        return true;
    // The log gets this one error whatever the cause of the failed write.
    const BasicError e = BasicError::pathFileAccess();
    LogFailure(QStringLiteral("SaveTaxTable"), e.number(), e.description());
    return false;
}

}  // namespace zentor
