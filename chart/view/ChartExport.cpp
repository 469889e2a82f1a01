/*
 * Turns a chart into a picture and delivers it as a file or a printed page. Saving renders first,
 * encodes the whole picture in memory and only then writes, so a failed encoding never touches the
 * target. For GIF, palette() lays out fixed colours and paletteIndex() finds each pixel's entry by
 * arithmetic, so the two must agree on the order.
 */
#include "chart/view/ChartExport.h"

#include "platform/BasicError.h"
#include "platform/FileIo.h"

#include <QBuffer>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace zentor {
namespace {

constexpr int kCubeLevels = 6;
constexpr int kCubeSize = kCubeLevels * kCubeLevels * kCubeLevels;  // 216
constexpr int kGreys = 256 - kCubeSize;                             // 40
// GIF stores width and height as 16-bit numbers.
constexpr int kGifMaxSide = 65535;

// Rounds to the nearest of six levels, 51 apart: 127 gives level 2 (value 102), 128 gives level 3
// (value 153).
int cubeLevel(int c) { return (c * (kCubeLevels - 1) + 127) / 255; }
int cubeValue(int level) { return level * 255 / (kCubeLevels - 1); }
int greyValue(int index) { return index * 255 / (kGreys - 1); }

int squared(int v) { return v * v; }

// Palette index of the entry nearest to (r, g, b): the nearest cube corner or the nearest grey.
GifPixelType paletteIndex(int r, int g, int b) {
    const int lr = cubeLevel(r), lg = cubeLevel(g), lb = cubeLevel(b);
    const int cubeDistance =
        squared(r - cubeValue(lr)) + squared(g - cubeValue(lg)) + squared(b - cubeValue(lb));
    const int grey = ((r + g + b) / 3 * (kGreys - 1) + 127) / 255;
    const int gv = greyValue(grey);
    const int greyDistance = squared(r - gv) + squared(g - gv) + squared(b - gv);
    // A tie goes to the cube, so black is entry 0, not 216. Mid-grey (128, 128, 128) has distance
    // 1875 to the cube's 153s but 12 to grey 20 (value 130), and becomes entry 236.
    if (greyDistance < cubeDistance) return static_cast<GifPixelType>(kCubeSize + grey);
    // Base-6 digits with red highest, as in palette(): pure red gives (5 * 6 + 0) * 6 + 0 = 180.
    return static_cast<GifPixelType>((lr * kCubeLevels + lg) * kCubeLevels + lb);
}

std::array<GifColorType, 256> palette() {
    std::array<GifColorType, 256> colours{};
    for (int i = 0; i < kCubeSize; ++i) {
        colours[i].Red = static_cast<GifByteType>(cubeValue(i / (kCubeLevels * kCubeLevels)));
        colours[i].Green = static_cast<GifByteType>(cubeValue(i / kCubeLevels % kCubeLevels));
        colours[i].Blue = static_cast<GifByteType>(cubeValue(i % kCubeLevels));
    }
    for (int i = 0; i < kGreys; ++i) {
        const auto v = static_cast<GifByteType>(greyValue(i));
        colours[kCubeSize + i] = {v, v, v};
    }
    return colours;
}

// giflib takes a return value other than length as a write error. UserData is the byte array given
// to EGifOpen.
int appendToBuffer(GifFileType* gif, const GifByteType* bytes, int length) {
    static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(bytes), length);
    return length;
}

// A missing folder is 76; anything else that stops the write is 75.
void writeWhole(const QString& path, const QByteArray& content) {
    if (!fileio::folderExists(QFileInfo(path).absolutePath())) throw BasicError::pathNotFound();
    if (!fileio::writeAtomically(path, content)) throw BasicError::pathFileAccess();
}

QByteArray encodePng(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) throw BasicError::pathFileAccess();
    return bytes;
}

void saveImage(const QImage& image, const QString& path, ChartBitmapFormat format) {
    if (image.isNull()) throw BasicError::pathFileAccess();
    writeWhole(path, format == ChartBitmapFormat::Gif ? EncodeGif(image) : encodePng(image));
}

}  // namespace

QImage RenderChart(ChartView& view) { return view.grab().toImage(); }

QImage RenderChart(ZentorChartX& chart, QSize size) {
    // Painting the temporary view calls chart.Resize with its size, so the model's own dimensions
    // are noted first and put back afterwards.
    const int width = chart.Width, height = chart.Height;
    QImage image;
    {
        // The view hooks the chart's Updated event; leaving the block destroys it and restores the
        // earlier handler.
        ChartView view(chart);
        view.resize(size);
        image = RenderChart(view);
    }
    chart.Width = width;
    chart.Height = height;
    return image;
}

void SaveChartBitmap(ChartView& view, const QString& path, ChartBitmapFormat format) {
    saveImage(RenderChart(view), path, format);
}

void SaveChartBitmap(ZentorChartX& chart, QSize size, const QString& path, ChartBitmapFormat format) {
    saveImage(RenderChart(chart, size), path, format);
}

QByteArray EncodeGif(const QImage& image) {
    if (image.isNull() || image.width() > kGifMaxSide || image.height() > kGifMaxSide) {
        throw BasicError::pathFileAccess();
    }
    QImage rgb(image.size(), QImage::Format_RGB32);
    rgb.fill(Qt::white);
    {
        QPainter painter(&rgb);
        painter.drawImage(0, 0, image);
    }

    QByteArray bytes;
    int error = 0;
    GifFileType* gif = EGifOpen(&bytes, appendToBuffer, &error);
    if (gif == nullptr) throw BasicError::pathFileAccess();
    const auto colours = palette();
    ColorMapObject* map = GifMakeMapObject(256, colours.data());
    // Stops at the first failure. The image passes no map of its own and so uses the global one.
    bool ok = map != nullptr && EGifPutScreenDesc(gif, rgb.width(), rgb.height(), 8, 0, map) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, rgb.width(), rgb.height(), false, nullptr) == GIF_OK;
    std::vector<GifPixelType> line(static_cast<std::size_t>(rgb.width()));
    for (int y = 0; ok && y < rgb.height(); ++y) {
        const auto* pixels = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            line[static_cast<std::size_t>(x)] =
                paletteIndex(qRed(pixels[x]), qGreen(pixels[x]), qBlue(pixels[x]));
        }
        ok = EGifPutLine(gif, line.data(), rgb.width()) == GIF_OK;
    }
    // Closing writes the trailer and frees the file either way.
    ok = EGifCloseFile(gif, &error) == GIF_OK && ok;
    // The encoder keeps its own copy of the map, so this one is freed here, before the throw, on
    // success and failure alike.
    if (map != nullptr) GifFreeMapObject(map);
    if (!ok) throw BasicError::pathFileAccess();
    return bytes;
}

void WriteGifFile(const QImage& image, const QString& path) {
    saveImage(image, path, ChartBitmapFormat::Gif);
}

void ConvertPictureToGif(const QString& source, const QString& target) {
    if (!fileio::fileExists(source)) throw BasicError::fileNotFound();
    // The picture is decoded into memory before writing starts, which lets source and target be
    // the same path.
    const QImage image(source);
    if (image.isNull()) throw BasicError::pathFileAccess();
    WriteGifFile(image, target);
}

void PrintChart(ChartView& view, QPrinter& printer) {
    const QImage image = RenderChart(view);
    QPainter painter;
    if (image.isNull() || !painter.begin(&printer)) throw BasicError(482, QStringLiteral("Printer error"));
    const QRect page = painter.viewport();
    // Small pictures are enlarged too: 800 x 400 on a 1000 x 1000 page becomes 1000 x 500, at the
    // top left.
    const QSize fitted = image.size().scaled(page.size(), Qt::KeepAspectRatio);
    painter.drawImage(QRect(page.topLeft(), fitted), image);
    // Ended explicitly because the destructor would drop the result and hide a late printer
    // failure.
    if (!painter.end()) throw BasicError(482, QStringLiteral("Printer error"));
}

}  // namespace zentor
