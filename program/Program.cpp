/*
 * Turns the start arguments into options, builds the program object from them and hands early
 * notices to the event-log window. The constructor first settles the clock, the pump and the data
 * root, then builds the logs, the registry store, the settings, the identity and the server on
 * them. A registry load problem or a BasicError from the marker pictures goes to the error log and
 * the start continues.
 */
#include "program/Program.h"

#include "chart/control/ChartFiles.h"
#include "platform/BasicError.h"
#include "platform/IniFile.h"
#include "platform/RegistryStore.h"
#include "marketdata/ContractLookup.h"
#include "settings_store/SettingsStore.h"
#include "tavo/TAVOState.h"
#include "zentor/Version.h"

#include <QProcessEnvironment>

namespace zentor {

namespace {

// Strings 103 to 105 of the identity are the vendor's contacts, kept with the other settings.
IdentityStrings::Contacts readContacts(const DataRoot& root) {
    // Each field's initial value is passed as the fallback for its own key.
    const IniFile others(root.path(QStringLiteral("settings/Others.ini")));
    IdentityStrings::Contacts c;
    c.webSite = others.readString(u"IDENTITY", u"WebSite", c.webSite);
    c.eMail = others.readString(u"IDENTITY", u"EMail", c.eMail);
    c.telephone = others.readString(u"IDENTITY", u"Telephone", c.telephone);
    return c;
}

// Runs inside the initialisation of root_, so ensureFolders has been called before the members
// that take paths from it are built.
DataRoot preparedRoot(const QString& home) {
    DataRoot root(home);
    root.ensureFolders();
    return root;
}

}  // namespace

// attachEventLog walks this list backwards and relies on new lines going in at the front.
void PendingEventLog::LogEvent(const QString& description, std::uint32_t colour) {
    lines_.insert(lines_.begin(), Line{description, colour});
}

ProgramOptions Program::optionsFromArguments(const QStringList& arguments) {
    ProgramOptions o;
    o.home = DataRoot::resolve(arguments,
                               QProcessEnvironment::systemEnvironment().value(QStringLiteral("ZENTOR_HOME")));
    QStringList rest;
    // Index 0 is the program name. From "zentor --home /d a b" the loop keeps "a b"; a trailing
    // --home moves i past the end, which just ends the loop.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--home")) {
            ++i;
            continue;
        }
        if (arguments[i].startsWith(QLatin1String("--home="))) continue;
        rest << arguments[i];
    }
    o.commandLine = rest.join(u' ');
    return o;
}

// Members are initialised in the order the class declares them, whatever the order of this list,
// and later ones use earlier ones: settings_ needs root_, clock_ and errorLogs_.
Program::Program(ProgramOptions options)
    : clock_(options.clock ? std::move(options.clock) : std::make_shared<SystemClock>()),
      pump_(std::make_shared<WaitAwarePump>(options.pump ? std::move(options.pump)
                                                         : std::make_shared<QtEventPump>())),
      commandLine_(options.commandLine),
      trustedCertificates_(options.trustedCertificates),
      root_(preparedRoot(options.home.isEmpty() ? DataRoot::perUserDefault() : options.home)),
      errorLogs_(root_.root()),
      registry_(std::make_unique<RegistryStore>(root_.path(QStringLiteral("registry.json")))),
      settings_(std::make_unique<SettingsStore>(root_, *clock_, errorLogs_)),
      identity_(readContacts(root_)),
      server_(VendorServer::fromSettings(root_)),
      tavo_(std::make_unique<TAVOState>()) {
    // The per-scrip histories follow a scrip's contract across symbol masters.
    settings_->setContractOfSymbol([this](std::int32_t n) { return ContractOfSymbol(quotes_, n); });
    if (const QString problem = registry_->loadProblem(); !problem.isEmpty()) {
        errorLogs_.LogFailure(*clock_, QStringLiteral("Program>RegistryStore>> : "), problem, 0);
    }
    // The chart markers the strategies draw are pictures in the data root's Image folder; the
    // shipped ones fill in whatever is missing, a trader's own drawings stay.
    try {
        ChartFiles::installMarkerPictures(root_, ChartFiles::shippedMarkerPictures());
    } catch (const BasicError& e) {
        errorLogs_.LogFailure(*clock_, QStringLiteral("Program>InstallMarkerPictures>> : "), e.description(),
                              e.number());
    }
}

// Defined here because the header only forward-declares RegistryStore, SettingsStore and
// TAVOState, and unique_ptr needs the complete types to delete them.
Program::~Program() = default;

// The pointer is not owned; passing null sends later notices back to the pending log. The pending
// lines are not cleared, so attaching a window again replays them.
void Program::attachEventLog(EventLog* window) {
    attached_ = window;
    if (!window) return;
    const auto& lines = pending_.lines();
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) window->LogEvent(it->text, it->colour);
}

QString Program::appCaption() const {
    return QString(identity_.GetResString(101) + u' ' + QString::fromLatin1(version::kText)).trimmed();
}

}  // namespace zentor
