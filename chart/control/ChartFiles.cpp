/*
 * Saves and loads the chart control's JSON files, with one path for writing and one for reading,
 * both steered by a kind that fixes the content tag and the model parts involved. Saving turns the
 * chart into JSON, adds the tag and hands the text to an atomic write. Loading parses the text,
 * checks its format, version, tag and the shape of each part the kind needs, then gives it to the
 * model's fromJson and calls Update. The rest builds paths under the data root and copies the
 * shipped marker pictures into its image folder.
 */
#include "chart/control/ChartFiles.h"

#include "platform/BasicError.h"
#include "platform/FileIo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

// The pictures are a resource of this static library; Qt's initialiser must be called from the
// global namespace.
static void initMarkerResources() { Q_INIT_RESOURCE(markers); }

namespace zentor::ChartFiles {
namespace {

enum class Kind { Chart, GeneralTemplate, ObjectTemplate };

// Ties a file kind to the tag stored under "content" and to the ZentorChartX part flags. Saving,
// checking and loading all take their parts from here, so a new kind needs its row in infoOf
// before any of them can handle it.
struct KindInfo {
    const char* content;
    unsigned parts;
};

KindInfo infoOf(Kind kind) {
    switch (kind) {
        case Kind::Chart:
            return {"chart", ZentorChartX::Everything};
        case Kind::GeneralTemplate:
            return {"general template", ZentorChartX::Layout};
        case Kind::ObjectTemplate:
            return {"object template", ZentorChartX::Objects};
    }
    // Reached only by a value outside the enumeration; the switch covers each named kind.
    return {"", 0};
}

BasicError invalidFile() { return BasicError(kInvalidChartFileError, QStringLiteral("Invalid chart file")); }

const QString kContract = QStringLiteral("contract");

// The empty path is refused before the model is turned into JSON, and a missing folder is told
// apart from a failed write so that the caller gets a different error for each.
void save(const ZentorChartX& chart, const QString& path, Kind kind, const QJsonObject& contract = {}) {
    if (path.isEmpty()) throw BasicError::badFileName();
    const KindInfo info = infoOf(kind);
    QJsonObject json = chart.toJson(info.parts);
    json[QStringLiteral("content")] = QLatin1String(info.content);
    // An empty contract is left out of the file, and FileContract then answers an empty object
    // because the missing entry converts to one.
    if (!contract.isEmpty()) json[kContract] = contract;
    if (!fileio::folderExists(QFileInfo(path).absolutePath())) throw BasicError::pathNotFound();
    if (!fileio::writeAtomically(path, QJsonDocument(json).toJson(QJsonDocument::Indented))) {
        throw BasicError::pathFileAccess();
    }
}

// JSON numbers are doubles here. For 2.5, toInteger falls back to 0, which differs from 2.5, so
// the value is refused; 3.0 gives 3 and passes. Numbers too large for 64 bits fail the same way.
bool isInteger(const QJsonValue& v) {
    return v.isDouble() && v.toDouble() == static_cast<double>(v.toInteger());
}

bool isArrayOfObjects(const QJsonValue& v) {
    if (!v.isArray()) return false;
    for (const auto& item : v.toArray()) {
        if (!item.isObject()) return false;
    }
    return true;
}

// A panel number the model can stand on: an existing panel of the layout.
bool isPanel(const QJsonValue& v, qsizetype panelCount) {
    // A layout that lists no panels still accepts panel 0, since the limit is at least 1. With
    // three panels the numbers 0, 1 and 2 pass.
    return isInteger(v) && v.toInteger() >= 0 && v.toInteger() < std::max<qsizetype>(panelCount, 1);
}

// Checks just the entries the model's structure rests on. A missing key reads as undefined, which
// is no array, so "panels", "series" and "studies" must all be there, even if empty. Looks such as
// colours are not checked, because fromJson has a fallback for each of them.
bool layoutIsSound(const QJsonValue& value) {
    if (!value.isObject()) return false;
    const QJsonObject layout = value.toObject();
    for (const char* key : {"panels", "series", "studies"}) {
        if (!isArrayOfObjects(layout[QLatin1String(key)])) return false;
    }
    const qsizetype panels = layout[QLatin1String("panels")].toArray().size();
    for (const auto& item : layout[QLatin1String("series")].toArray()) {
        const QJsonObject s = item.toObject();
        if (!s[QLatin1String("name")].isString() || !isPanel(s[QLatin1String("panel")], panels)) return false;
    }
    for (const auto& item : layout[QLatin1String("studies")].toArray()) {
        const QJsonObject st = item.toObject();
        if (!isInteger(st[QLatin1String("type")]) || !st[QLatin1String("key")].isString() ||
            !isPanel(st[QLatin1String("panel")], panels) ||
            !isArrayOfObjects(st[QLatin1String("parameters")])) {
            return false;
        }
    }
    return true;
}

bool objectsAreSound(const QJsonValue& value) {
    if (!isArrayOfObjects(value)) return false;
    for (const auto& item : value.toArray()) {
        const QJsonObject o = item.toObject();
        if (!isInteger(o[QLatin1String("kind")]) || !o[QLatin1String("name")].isString()) return false;
    }
    return true;
}

bool dataIsSound(const QJsonValue& value) {
    if (!value.isObject()) return false;
    const QJsonObject data = value.toObject();
    if (!data[QLatin1String("symbol")].isString() || !data[QLatin1String("dates")].isArray() ||
        !isArrayOfObjects(data[QLatin1String("values")]) || !data[QLatin1String("view")].isObject()) {
        return false;
    }
    const QJsonArray dates = data[QLatin1String("dates")].toArray();
    for (const auto& d : dates) {
        if (!d.isDouble()) return false;
    }
    for (const auto& item : data[QLatin1String("values")].toArray()) {
        const QJsonObject s = item.toObject();
        if (!s[QLatin1String("name")].isString() || !s[QLatin1String("values")].isArray()) return false;
        const QJsonArray values = s[QLatin1String("values")].toArray();
        // A series may hold fewer values than there are records, as a series written late or
        // stopped early does, but a value without a record to stand on makes the file unsound.
        if (values.size() > dates.size()) return false;
        for (const auto& v : values) {
            if (!v.isDouble() && !v.isNull()) return false;  // null: the record holds nothing
        }
    }
    return true;
}

// The whole file is checked before the chart is touched, so a refused file changes nothing.
QJsonObject readChecked(const QString& path, Kind kind) {
    if (path.isEmpty()) throw BasicError::badFileName();
    if (!fileio::fileExists(path)) throw BasicError::fileNotFound();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw BasicError::pathFileAccess();
    const QByteArray text = file.readAll();

    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) throw invalidFile();
    const QJsonObject json = doc.object();

    // The format tag and the newest version are the model's own.
    const QJsonObject ours = ZentorChartX().toJson(0);
    // The upper limit comes from an empty model's own JSON, so raising the version in the model
    // widens what is accepted here without an edit. Version 0, a fraction or text is refused.
    const QJsonValue version = json[QLatin1String("version")];
    if (json[QLatin1String("format")] != ours[QLatin1String("format")] || !isInteger(version) ||
        version.toInteger() < 1 || version.toInteger() > ours[QLatin1String("version")].toInteger()) {
        throw invalidFile();
    }
    const KindInfo info = infoOf(kind);
    // A file of another kind stops here: an object template opened as a general template carries
    // "object template" where "general template" is expected.
    if (json[QLatin1String("content")].toString() != QLatin1String(info.content)) throw invalidFile();
    if ((info.parts & ZentorChartX::Layout) && !layoutIsSound(json[QLatin1String("layout")]))
        throw invalidFile();
    if ((info.parts & ZentorChartX::Objects) && !objectsAreSound(json[QLatin1String("objects")])) {
        throw invalidFile();
    }
    if ((info.parts & ZentorChartX::Data) && !dataIsSound(json[QLatin1String("data")])) throw invalidFile();
    return json;
}

// Update runs after fromJson has succeeded, so listeners hear of the finished chart and not of a
// half-loaded one.
void load(ZentorChartX& chart, const QString& path, Kind kind) {
    const QJsonObject json = readChecked(path, kind);
    if (!chart.fromJson(json, infoOf(kind).parts)) throw invalidFile();
    chart.Update();
}

}  // namespace

void SaveFile(const ZentorChartX& chart, const QString& path, const QJsonObject& contract) {
    save(chart, path, Kind::Chart, contract);
}
void SaveGeneralTemplate(const ZentorChartX& chart, const QString& path) {
    save(chart, path, Kind::GeneralTemplate);
}
void SaveObjectTemplate(const ZentorChartX& chart, const QString& path) {
    save(chart, path, Kind::ObjectTemplate);
}

void LoadFile(ZentorChartX& chart, const QString& path) { load(chart, path, Kind::Chart); }

// Runs the same full check as LoadFile, bars included, so a damaged chart file raises here too
// instead of yielding its contract.
QJsonObject FileContract(const QString& path) {
    const QJsonObject json = readChecked(path, Kind::Chart);
    return json[kContract].toObject();
}
void LoadGeneralTemplate(ZentorChartX& chart, const QString& path) {
    load(chart, path, Kind::GeneralTemplate);
}
void LoadObjectTemplate(ZentorChartX& chart, const QString& path) { load(chart, path, Kind::ObjectTemplate); }

void LoadTemplate(ZentorChartX& chart, const QString& path) {
    // The file must be a whole chart file, and all its parts are checked, though the Layout flag
    // alone is passed on to the model.
    const QJsonObject json = readChecked(path, Kind::Chart);
    if (!chart.fromJson(json, ZentorChartX::Layout)) throw invalidFile();
    chart.Update();
}

QString generalTemplatePath(const DataRoot& root) {
    return root.path(QStringLiteral("\\Template\\Template.zvt"));
}

QString scripDrawingsPath(const DataRoot& root, const QString& scrip) {
    return root.templateDir() + QLatin1Char('/') + DataRoot::safeFileName(scrip) + QStringLiteral(".zvc");
}

QStringList markerPictureNames() {
    return {
        QStringLiteral("BtBuy.bmp"),       QStringLiteral("BtSell.bmp"),    QStringLiteral("Buy.bmp"),
        QStringLiteral("Sell.bmp"),        QStringLiteral("StBuy.bmp"),     QStringLiteral("StSell.bmp"),
        QStringLiteral("ExitBuy.bmp"),     QStringLiteral("ExitSell.bmp"),  QStringLiteral("ExitBuyTGT.bmp"),
        QStringLiteral("ExitSellTGT.bmp"), QStringLiteral("ExitBuySL.bmp"), QStringLiteral("ExitSellSL.bmp"),
        QStringLiteral("Neutral.bmp"),     QStringLiteral("IntSignal.bmp")};
}

// Pictures are handled one at a time. If one fails, those copied before it stay, and the next call
// skips them because they now exist. Each is written atomically, so an interrupted copy does not
// leave a partial picture that later calls would take as installed.
int installMarkerPictures(const DataRoot& root, const QString& sourceFolder) {
    const QString target = root.imageDir();
    if (!QDir().mkpath(target)) throw BasicError::pathFileAccess();
    int installed = 0;
    for (const QString& name : markerPictureNames()) {
        const QString to = target + QLatin1Char('/') + name;
        if (QFileInfo::exists(to)) continue;
        QFile from(sourceFolder + QLatin1Char('/') + name);
        if (!from.open(QIODevice::ReadOnly)) throw BasicError::pathFileAccess();
        if (!fileio::writeAtomically(to, from.readAll())) throw BasicError::pathFileAccess();
        ++installed;
    }
    return installed;
}

QString shippedMarkerPictures() {
    // The resource must be registered before the ":/" path is read: the linker can drop the
    // initialiser of a resource in a static library unless something calls it.
    initMarkerResources();
    return QStringLiteral(":/chart/images");
}

}  // namespace zentor::ChartFiles
