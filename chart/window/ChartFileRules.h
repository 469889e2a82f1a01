#pragma once

// The rules behind the chart's file commands, apart from any widget: the named templates of the
// "Template" folder as the context menu lists them, the layout template and the scrip's drawings
// that the chart writes as the trader works, the drawings a chart build brings back, the bar export
// text, the names the export proposes, the kind of file a "Save Chart" choice writes, the questions
// the close and remove commands ask, and the notice printed on a chart.
//
// File names: a scrip name or a caption never makes a path of its own; it becomes one file name
// inside its folder through the data root's safe-name rule.
//
// Writers raise BasicError (75 "Path/File access error" when a file or its folder cannot be
// written); callers report the failure, so nothing claims a save that did not happen.

#include "chart/control/ZentorChartX.h"
#include "platform/DataRoot.h"

#include <QString>
#include <vector>

namespace zentor::ChartFileRules {

// ---- Named templates

struct TemplateItem {
    QString caption;  // the file name less its last four characters (".zvp")
    QString tag;      // the file name
};
// The "*.zvp" files of the "Template" folder, in the order the folder lists them (by name); empty
// when the folder is missing.
std::vector<TemplateItem> TemplateList(const DataRoot& root);
// The file a template item names: its tag inside the "Template" folder; a tag that is no plain
// file name (a folder part, "..") gives an empty path.
QString TemplatePath(const DataRoot& root, const QString& tag);

// "Are you sure want to remove '<caption>' template?"
QString RemoveTemplateQuestion(const QString& caption);

// ---- The layout template and the scrip's drawings

// Makes the "Template" folder when missing; raises 75 when it cannot.
void EnsureTemplateFolder(const DataRoot& root);
// "Template.zvt" (the layout) and the scrip's drawing file from `chart`; an empty scrip writes the
// layout only.
void PersistChartTemplates(const DataRoot& root, const ZentorChartX& chart, const QString& scrip);
// The scrip's drawing file from `chart`. An empty scrip writes nothing.
void SaveScripDrawings(const DataRoot& root, const ZentorChartX& chart, const QString& scrip);

// What a chart build brings back of the scrip's drawing file: the trader's lines and drawings
// (kinds 604 and 504) that the built chart does not hold already, leaving out the lines the chart
// draws for the trade manager ("TARGET", "STOPLOSS", "LTPPRICE"). Signal marks and studies are the
// strategy's and the layout's own and are not brought back. Returns how many objects came back;
// 0 when there is no file. A damaged or foreign file raises BasicError 1355 and changes nothing.
int RestoreScripDrawings(const DataRoot& root, ZentorChartX& chart, const QString& scrip);
bool IsRestoredDrawing(const ChartObject& object);

// ---- Closing

// "Are you sure to close 'Chart'?" for an empty chart, else "Are you sure to close '<caption>' chart?".
QString CloseChartQuestion(const QString& caption);

// ---- Bar export

struct ExportNames {
    QString title;     // "Export " + U + "_Data"
    QString proposed;  // V + "_Data"
};
// U: the caption before its first "|" (trimmed), or the whole caption when it has none, with every
// blank as "_"; V: U without its colons.
ExportNames ExportNamesOf(const QString& caption);
// "DateTime,Open,High,Low,Close,Volume" and one line per record (date and time, open, high, low,
// close, volume; a volume not above 0 as 0), every line ending in CR LF.
QString ExportText(const ZentorChartX& chart);
// Writes ExportText to `path` whole (an earlier file is replaced only by a complete one); raises
// 52 for an empty path, 76 for a missing folder, 75 when it cannot be written.
void WriteExportFile(const ZentorChartX& chart, const QString& path);

// ---- Saving a chart

enum class SaveChartKind { ChartFile, Bitmap, Gif };
// The save dialog's filters, in order: 1 the picture, 2 the chart file.
inline constexpr const char* kSaveChartFilter = "Image(*.Gif)|*.Gif|Zentor Chart (*.zvc)|*.zvc";
// A name ending in ".gif" (any letter case) is always a GIF picture; otherwise the filter chosen
// decides: 2 the chart file, any other the picture, a GIF when the name ends so, else a bitmap.
SaveChartKind SaveChartKindOf(int filterIndex, const QString& fileName);

// ---- Printing

// The static-text key of the notice on a printed chart.
inline constexpr const char* kNoticeKey = "Copyright";
// The notice: "Copyright (c) <year> <product>".
QString PrintNotice(const QString& product, int year);

}  // namespace zentor::ChartFileRules
