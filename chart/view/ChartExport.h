#pragma once

// Pictures and print-outs of a chart: the chart control's `SaveChartBitmap` and `PrintChart`, and
// the GIF encoder behind the chart window's image conversion (`MdlChart.ConvereVaduvImage` hands
// its source and target paths to `ConvertPictureToGif`).
//
// Failures are raised to the caller as BasicError: 76 "Path not found" when the target folder is
// missing, 75 "Path/File access error" when the file cannot be written or the picture cannot be
// read or encoded, 482 "Printer error" when the printer cannot be opened. A failed save leaves any
// earlier file at the path untouched: files are written whole through a temporary file and a rename.

#include "chart/view/ChartView.h"

#include <QImage>
#include <QSize>
#include <QString>

class QPrinter;

namespace zentor {

enum class ChartBitmapFormat { Png, Gif };

// The chart as the view paints it at its current size.
QImage RenderChart(ChartView& view);
// The chart painted at `size` by a view of its own; the model's Width and Height are kept.
QImage RenderChart(ZentorChartX& chart, QSize size);

void SaveChartBitmap(ChartView& view, const QString& path, ChartBitmapFormat format = ChartBitmapFormat::Png);
void SaveChartBitmap(ZentorChartX& chart, QSize size, const QString& path,
                     ChartBitmapFormat format = ChartBitmapFormat::Png);

// Encodes `image` as a GIF87a file with a fixed 256-colour palette (a 6x6x6 colour cube and 40
// greys, each pixel taking the nearest entry); transparent parts are laid over white.
QByteArray EncodeGif(const QImage& image);
void WriteGifFile(const QImage& image, const QString& path);
// Reads the picture file `source` (any format QImage reads) and writes it as a GIF at `target`;
// source and target may be the same path.
void ConvertPictureToGif(const QString& source, const QString& target);

// Paints the view onto the printer's page, scaled to fit and keeping its proportions. The printer
// is set up by the caller (print dialog, or a PDF output file).
void PrintChart(ChartView& view, QPrinter& printer);

}  // namespace zentor
