#pragma once

// The files of the chart control: chart files (everything: layout, drawings and bars), general
// templates (the layout alone) and object templates (the drawings alone), all in our own JSON
// format, and the marker pictures that strategies place from the data root's "Image" folder.
//
// A file is the model's JSON (`ZentorChartX::toJson`, which carries the format tag and version)
// with a "content" entry telling which of the three kinds it is. Files are written atomically, so a
// failed save leaves the previous file as it was. A load checks the whole file before it touches the
// chart: a file that is not ours, is damaged, of a newer version or of another kind is refused with
// error 1355 and the chart stays as it was.
//
// Callers know these members of the control as `SaveFile`, `LoadFile`, `SaveGeneralTemplate`,
// `LoadGeneralTemplate` (the general template "Template.zvt" the chart build loads),
// `SaveObjectTemplate` (the scrip's drawings file) and `LoadObjectTemplate`.

#include "chart/control/ZentorChartX.h"
#include "platform/DataRoot.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace zentor::ChartFiles {

// The error a load raises for a file that is not a readable chart file of the expected kind.
inline constexpr int kInvalidChartFileError = 1355;

// Each raises BasicError: 52 for an empty path, 76 when the folder is missing, 75 when the file
// cannot be written. Saving never changes the chart.
//
// A chart file may carry, beside the chart, the contract its tag's symbol number names (an object
// the caller makes; the control keeps it and gives it back, and never reads it): a number names a
// contract only in the master it was taken from, so whoever opens the file finds the number again
// by the contract.
void SaveFile(const ZentorChartX& chart, const QString& path, const QJsonObject& contract = {});
void SaveGeneralTemplate(const ZentorChartX& chart, const QString& path);
void SaveObjectTemplate(const ZentorChartX& chart, const QString& path);

// Each raises BasicError: 52 for an empty path, 53 for a missing file, 75 for an unreadable one,
// kInvalidChartFileError for a file that is not a chart file of that kind; the chart is then
// unchanged. LoadFile replaces everything; LoadGeneralTemplate the layout (the chart keeps its
// bars, their interval and session open, and its drawings); LoadObjectTemplate the drawings.
void LoadFile(ZentorChartX& chart, const QString& path);
// The contract a chart file carries (empty when it was saved without one). Raises as LoadFile does,
// without touching any chart.
QJsonObject FileContract(const QString& path);
void LoadGeneralTemplate(ZentorChartX& chart, const QString& path);
void LoadObjectTemplate(ZentorChartX& chart, const QString& path);
// A named template (saved as a chart file, from any scrip's chart) onto a chart: its layout only.
// The chart keeps its own bars, their interval and its drawings, so another scrip's lines never reach this one. Raises
// as LoadFile does.
void LoadTemplate(ZentorChartX& chart, const QString& path);

// "\Template\Template.zvt" under the data root.
QString generalTemplatePath(const DataRoot& root);
// "\Template\" + scrip + ".zvc" under the data root, the scrip name made safe as a file name.
QString scripDrawingsPath(const DataRoot& root, const QString& scrip);

// The marker pictures strategies name under "\Image" ("BtBuy.bmp", ...).
QStringList markerPictureNames();
// Copies each marker picture that the data root's "Image" folder lacks from `sourceFolder` (the
// pictures shipped with the program, chart/control/images in the source tree), making the folder
// when missing. Pictures already there are left alone, so a trader's own drawings stay. Returns
// how many were installed; raises BasicError 75 when a picture cannot be read or written.
int installMarkerPictures(const DataRoot& root, const QString& sourceFolder);

// The marker pictures shipped inside the program (a resource folder for installMarkerPictures).
QString shippedMarkerPictures();

}  // namespace zentor::ChartFiles
