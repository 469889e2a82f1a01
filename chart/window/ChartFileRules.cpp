/*
 * Carries out the chart's file commands without any widget: it lists and names templates, writes
 * the layout and a scrip's drawings, merges saved drawings into a freshly built chart, and exports
 * bars as text. The functions share no state; each works from the data root, chart or text it is
 * given. Paths come from the data root or ChartFiles, apart from the export path, which the caller
 * supplies. Failures surface as BasicError, which LoadChart's guard logs before the build goes on
 * when it restores drawings.
 */
#include "chart/window/ChartFileRules.h"

#include "chart/control/ChartFiles.h"
#include "platform/Basic.h"
#include "platform/BasicError.h"
#include "platform/FileIo.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QSet>

namespace zentor::ChartFileRules {

namespace {

// TemplateList cuts by length and does not compare the ending, because QDir's name filters ignore
// letter case and "A.ZVP" is listed as well.
constexpr int kTemplateSuffixLength = 4;  // ".zvp"

// The lines the chart draws for the trade manager on every build and tick.
bool isTradeLine(const QString& name) {
    return name == QLatin1String("TARGET") || name == QLatin1String("STOPLOSS") ||
           name == QLatin1String("LTPPRICE");
}

// The kind is part of the key, so a line and a drawing of the same name count as two objects. A
// bar inside a name does no harm, as the number before the first bar holds none.
QString objectKey(int kind, const QString& name) { return QString::number(kind) + u'|' + name; }

}  // namespace

std::vector<TemplateItem> TemplateList(const DataRoot& root) {
    std::vector<TemplateItem> items;
    const QDir folder(root.templateDir());
    if (!folder.exists()) return items;
    // Hidden files are listed too. A file named just ".zvp" gets an empty caption, but its tag
    // still names it.
    const QStringList names =
        folder.entryList({QStringLiteral("*.zvp")}, QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
    for (const QString& name : names) {
        if (name.isEmpty()) continue;
        items.push_back({name.left(std::max<qsizetype>(name.size() - kTemplateSuffixLength, 0)), name});
    }
    return items;
}

// An empty result means the tag was refused, so callers must test for it before they open or
// remove anything. Whether the file exists is not checked here.
QString TemplatePath(const DataRoot& root, const QString& tag) {
    // A tag is a file name the listing gave; anything that would leave the folder names nothing.
    if (tag.isEmpty() || tag.contains(u'/') || tag.contains(u'\\') || tag == QLatin1String(".") ||
        tag == QLatin1String(".."))
        return {};
    return root.templateDir() + u'/' + tag;
}

QString RemoveTemplateQuestion(const QString& caption) {
    return QStringLiteral("Are you sure want to remove '") + caption + QStringLiteral("' template?");
}

void EnsureTemplateFolder(const DataRoot& root) {
    // mkpath also succeeds when the folder is already there, so this can run before each save.
    if (!QDir().mkpath(root.templateDir())) throw BasicError::pathFileAccess();
}

void PersistChartTemplates(const DataRoot& root, const ZentorChartX& chart, const QString& scrip) {
    EnsureTemplateFolder(root);
    // The layout goes first: if writing it raises an error, the scrip's drawing file is left as it
    // was.
    ChartFiles::SaveGeneralTemplate(chart, ChartFiles::generalTemplatePath(root));
    if (!scrip.isEmpty()) ChartFiles::SaveObjectTemplate(chart, ChartFiles::scripDrawingsPath(root, scrip));
}

void SaveScripDrawings(const DataRoot& root, const ZentorChartX& chart, const QString& scrip) {
    if (scrip.isEmpty()) return;
    EnsureTemplateFolder(root);
    ChartFiles::SaveObjectTemplate(chart, ChartFiles::scripDrawingsPath(root, scrip));
}

bool IsRestoredDrawing(const ChartObject& object) {
    return (object.kind == ChartObjectKind::Line || object.kind == ChartObjectKind::Drawing) &&
           !isTradeLine(object.name);
}

// LoadChart calls this after the general template is loaded and empty panels are dropped, because
// the panel test below needs the final panel count. Run earlier, it could accept a drawing for a
// panel that is about to go.
int RestoreScripDrawings(const DataRoot& root, ZentorChartX& chart, const QString& scrip) {
    if (scrip.isEmpty()) return 0;
    const QString path = ChartFiles::scripDrawingsPath(root, scrip);
    if (!fileio::fileExists(path)) return 0;
    // The file is read and checked whole before the chart is touched.
    ZentorChartX saved;
    ChartFiles::LoadObjectTemplate(saved, path);

    // The merge starts from all objects the chart holds now and appends to them, so the list
    // handed to fromJson contains the old objects as well as the restored ones.
    QJsonObject merged = chart.toJson(ZentorChartX::Objects);
    QJsonArray list = merged[QLatin1String("objects")].toArray();
    QSet<QString> present;
    for (const ChartObject* o : chart.objects()) present.insert(objectKey(o->kind, o->name));
    int restored = 0;
    const QJsonArray savedList = saved.toJson(ZentorChartX::Objects)[QLatin1String("objects")].toArray();
    const std::vector<const ChartObject*> savedObjects = saved.objects();
    // Index i pairs an object with its JSON entry, which relies on objects() and toJson giving the
    // same order. The second bound keeps the index inside the JSON list if the lengths differ.
    for (std::size_t i = 0; i < savedObjects.size() && i < static_cast<std::size_t>(savedList.size()); ++i) {
        const ChartObject& o = *savedObjects[i];
        if (!IsRestoredDrawing(o) || present.contains(objectKey(o.kind, o.name))) continue;
        // A drawing on a panel this chart does not have stays in the file only.
        if (o.panel < 0 || o.panel >= chart.PanelCount()) continue;
        list.append(savedList[static_cast<qsizetype>(i)]);
        ++restored;
    }
    // With nothing to add, the chart is neither reloaded nor redrawn.
    if (restored == 0) return 0;
    merged[QLatin1String("objects")] = list;
    if (!chart.fromJson(merged, ZentorChartX::Objects))
        throw BasicError(ChartFiles::kInvalidChartFileError, QStringLiteral("Invalid chart file"));
    chart.Update();
    return restored;
}

QString CloseChartQuestion(const QString& caption) {
    return QStringLiteral("Are you sure to close '") + caption +
           (caption == QLatin1String("Chart") ? QStringLiteral("'?") : QStringLiteral("' chart?"));
}

// "NIFTY : 5 Minute | 1Week" is cut to "NIFTY : 5 Minute", which gives the title "Export
// NIFTY_:_5_Minute_Data" and the proposed name "NIFTY__5_Minute_Data". The colon goes from the
// second because Windows does not allow it in file names.
ExportNames ExportNamesOf(const QString& caption) {
    QString u = caption;
    const qsizetype bar = caption.indexOf(u'|');
    if (bar >= 0) u = caption.left(bar).trimmed();
    u.replace(u' ', u'_');
    QString v = u;
    v.remove(u':');
    return {QStringLiteral("Export ") + u + QStringLiteral("_Data"), v + QStringLiteral("_Data")};
}

QString ExportText(const ZentorChartX& chart) {
    const QString s = chart.Symbol;
    const QString open = s + QStringLiteral(".open");
    const QString high = s + QStringLiteral(".high");
    const QString low = s + QStringLiteral(".low");
    const QString close = s + QStringLiteral(".close");
    const QString volume = s + QStringLiteral(".volume");
    const QString crlf = QStringLiteral("\r\n");
    QString text = QStringLiteral("DateTime,Open,High,Low,Close,Volume") + crlf;
    // Records count from 1, so the last one is RecordCount itself. The date of each line is read
    // from the close series.
    for (int r = 1; r <= chart.RecordCount(); ++r) {
        const double vol = chart.GetValue(volume, r);
        QStringList fields{ZentorChartX::FromJulianDate(chart.GetJDate(close, r)),
                           basic::numberToText(chart.GetValue(open, r)),
                           basic::numberToText(chart.GetValue(high, r)),
                           basic::numberToText(chart.GetValue(low, r)),
                           basic::numberToText(chart.GetValue(close, r)),
                           basic::numberToText(vol > 0 ? vol : 0.0)};
        text += fields.join(u',') + crlf;
    }
    return text;
}

void WriteExportFile(const ZentorChartX& chart, const QString& path) {
    // The checks run from the path to its folder to the write, so each failure keeps its own error
    // number, and the text is built only once the first two have passed.
    if (path.isEmpty()) throw BasicError::badFileName();
    if (!fileio::folderExists(QFileInfo(path).absolutePath())) throw BasicError::pathNotFound();
    if (!fileio::writeAtomically(path, ExportText(chart).toUtf8())) throw BasicError::pathFileAccess();
}

// The name's ending outranks the filter: "a.gif" under filter 2 is still a GIF. Under filter 1,
// "chart" becomes a GIF but "chart.bmp" a bitmap, and so does "NIFTY 1.5", whose "5" counts as a
// suffix.
SaveChartKind SaveChartKindOf(int filterIndex, const QString& fileName) {
    const bool gifName = fileName.endsWith(QLatin1String(".gif"), Qt::CaseInsensitive);
    if (gifName) return SaveChartKind::Gif;
    if (filterIndex == 2) return SaveChartKind::ChartFile;
    // The picture filter names GIF pictures: a name without the extension still becomes one.
    return filterIndex == 1 && QFileInfo(fileName).suffix().isEmpty() ? SaveChartKind::Gif : SaveChartKind::Bitmap;
}

QString PrintNotice(const QString& product, int year) {
    return QStringLiteral("Copyright (c) ") + QString::number(year) + u' ' + product;
}

}  // namespace zentor::ChartFileRules
