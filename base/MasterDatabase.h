#pragma once

// The master database: the program's reference store (the symbol master, the groups, the scans,
// the margins), the SQLite file "Data/VostanMaster.mdb" of the data root. The login opens it once
// per run, before it looks for the vendor's server; every subsystem queries it through MasterDB();
// the shutdown closes it. A file above 1200 KB is compacted before it is opened. A missing file is
// a fresh installation: it is created with every table. A file that is no database starts the
// automatic repair, which never runs a program it has not verified with the server's checksum and
// the trader's consent.

#include "base/BlockingFetch.h"
#include "platform/db/Database.h"

#include <QString>
#include <cstdint>

namespace zentor {

class DataRoot;
class EventLog;
class IdentityStrings;
class ServerDiscovery;
class VendorServer;

// What the master database needs of the windows and of the program. The main window implements
// it; tests record the calls. Nothing here may block a test or end the test process.
class MasterDatabaseHost {
public:
    virtual ~MasterDatabaseHost() = default;
    // The system message box with the critical icon.
    virtual void ShowCriticalMessage(const QString& text, const QString& title) = 0;
    // A Yes/No question; true for Yes.
    virtual bool AskYesNo(const QString& text, const QString& title) = 0;
    // Hides the splash and the login windows.
    virtual void HideStartWindows() = 0;
    // The upgrade download (MdlSupportAssistant.RunUpgrade): downloads the installer, checks it
    // against the checksum the server publishes beside it, asks the trader and, on success, starts it
    // and ends the program itself. False when it failed.
    virtual bool RunUpgrade() = 0;
    // Opens a verified program through the shell in a normal window.
    virtual void OpenUpdater(const QString& path) = 0;
    // Waits while the user interface keeps handling its events.
    virtual void Wait(int ms) = 0;
    // Ends the program at once, without the shutdown (the database is not open then).
    virtual void EndProgramNow() = 0;
};

class MasterDatabase {
public:
    // Error numbers of CompactMasterDatabase.
    static constexpr std::int32_t kErrNotADatabase = 3343;  // the file is no database
    static constexpr std::int32_t kErrFileNotFound = 3024;
    static constexpr std::int32_t kErrCompactFailed = 3356;

    // A file is compacted when its size in KB (bytes / 1024, rounded half to even) is above this.
    static constexpr double kCompactAboveKb = 1200;

    struct Services {
        EventLog& eventLog;
        MasterDatabaseHost& host;
        ServerDiscovery& discovery;
        VendorServer& server;
        BlockingFetch& fetch;
        bool& appHalted;  // the program-wide AppHalted
    };

    MasterDatabase(const DataRoot& root, const IdentityStrings& identity, Services services);
    MasterDatabase(const MasterDatabase&) = delete;
    MasterDatabase& operator=(const MasterDatabase&) = delete;

    // Main.OpenMasterDatabase: true when MasterDB is open with every table. A non-empty argument
    // only sets MasterDBPath and opens nothing (false). On false the trader has been told why (or
    // the repair has ended the program) and the login must stop.
    bool OpenMasterDatabase(const QString& text = QString());

    // Main.CloseMasterDatabase: closes MasterDB; a database that was never opened closes quietly.
    void CloseMasterDatabase();

    // Main.CompactMasterDatabase: 0 when the file was compacted and replaced, else the error's
    // number (kErr...); the file is then as it was.
    std::int32_t CompactMasterDatabase(const QString& path);

    // Main.AutoRepairStartup: the repair of a damaged master database. It ends the program in every
    // case but one: the upgrade download reported success and still returned.
    void AutoRepairStartup();

    db::Database& MasterDB() { return masterDB_; }
    bool isOpen() const { return masterDB_.isOpen(); }
    const QString& MasterDBPath() const { return masterDBPath_; }

    // Whether a file of this many bytes is compacted before opening.
    static bool NeedsCompaction(qint64 bytes);

    // The name of the vendor's updater program from identity strings 101 and 106.
    static QString UpdaterName(const QString& appName101, const QString& brandCode106);

private:
    QString supportMessage() const;
    void endWithSupportMessage();
    bool updaterIsVerified(const QString& path, const QString& name);

    const DataRoot& root_;
    const IdentityStrings& identity_;
    Services services_;
    db::Database masterDB_;
    QString masterDBPath_;
};

}  // namespace zentor
