/*
 * Decodes a GIF held in memory into 32-bit images with giflib. DecodeGifFrames has the library
 * read the whole file through readFromMemory, takes the loop count from the extension blocks, and
 * converts each frame's palette indices to colours. Frames are returned as stored, each with its
 * own size, offset and delay, and are not composed onto one another. Ok is set only after the last
 * frame, and every return after a successful open closes the giflib handle first.
 */
#include "components/controls/gifs/GifFrames.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>

namespace zentor {

namespace {

// Borrows the byte array, which must outlive the giflib handle that reads through it.
struct MemoryReader {
    const QByteArray* bytes;
    qsizetype position = 0;
};

int readFromMemory(GifFileType* gif, GifByteType* out, int wanted) {
    auto* reader = static_cast<MemoryReader*>(gif->UserData);
    const qsizetype left = reader->bytes->size() - reader->position;
    // Near the end this returns less than asked: with 10 bytes left and 256 wanted, giflib gets 10
    // and treats the short read as an error.
    const int n = static_cast<int>(std::min<qsizetype>(left, wanted));
    if (n > 0) std::memcpy(out, reader->bytes->constData() + reader->position, static_cast<std::size_t>(n));
    reader->position += n;
    return n;
}

std::int32_t loopCount(const GifFileType& gif) {
    const auto scan = [](const ExtensionBlock* blocks, int count) -> int {
        // The loop count is in the sub-block after the application block, so the scan stops one
        // short of the end to keep blocks[i + 1] valid.
        for (int i = 0; i + 1 < count; ++i) {
            const ExtensionBlock& b = blocks[i];
            if (b.Function == APPLICATION_EXT_FUNC_CODE && b.ByteCount >= 11 &&
                std::memcmp(b.Bytes, "NETSCAPE2.0", 11) == 0) {
                const ExtensionBlock& data = blocks[i + 1];
                // The count is stored low byte first: bytes 5 and 1 give 5 + 256 = 261.
                if (data.ByteCount >= 3 && data.Bytes[0] == 1) return data.Bytes[1] | (data.Bytes[2] << 8);
            }
        }
        return -1;
    };
    // giflib keeps extensions that precede an image with that image, and only those after the last
    // one here, so the images are searched as well.
    int found = scan(gif.ExtensionBlocks, gif.ExtensionBlockCount);
    for (int i = 0; found < 0 && i < gif.ImageCount; ++i)
        found = scan(gif.SavedImages[i].ExtensionBlocks, gif.SavedImages[i].ExtensionBlockCount);
    // A file without a loop block reports 0, the same as one that stores 0.
    return std::max(found, 0);
}

}  // namespace

GifDecodeResult DecodeGifFrames(const QByteArray& bytes) {
    GifDecodeResult result;
    if (!bytes.startsWith("GIF")) {
        result.status = GifDecodeResult::Status::NotGif;
        return result;
    }
    MemoryReader reader{&bytes};
    int error = 0;
    GifFileType* gif = DGifOpen(&reader, &readFromMemory, &error);
    if (gif == nullptr) {
        result.errorNumber = error;
        return result;
    }
    if (DGifSlurp(gif) != GIF_OK || gif->ImageCount < 1) {
        // A file that reads without error but holds no image has no giflib error, so one is
        // supplied.
        result.errorNumber = gif->Error != 0 ? gif->Error : D_GIF_ERR_NO_IMAG_DSCR;
        DGifCloseFile(gif, &error);
        return result;
    }
    result.repeatTimes = loopCount(*gif);
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& saved = gif->SavedImages[i];
        const GifImageDesc& d = saved.ImageDesc;
        // A frame's own colour table takes precedence over the file's shared one.
        const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
        GraphicsControlBlock gcb{};
        // Preset because a frame without a control block leaves `gcb` as it is: no transparent
        // colour and a delay of 0.
        gcb.TransparentColor = NO_TRANSPARENT_COLOR;
        DGifSavedExtensionToGCB(gif, i, &gcb);
        if (map == nullptr || d.Width <= 0 || d.Height <= 0 || saved.RasterBits == nullptr) {
            result.errorNumber = D_GIF_ERR_NO_COLOR_MAP;
            // One unusable frame rejects the whole file, so the frames already converted are
            // dropped.
            result.frames.clear();
            DGifCloseFile(gif, &error);
            return result;
        }
        QImage image(d.Width, d.Height, QImage::Format_ARGB32);
        for (int y = 0; y < d.Height; ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < d.Width; ++x) {
                const int index = saved.RasterBits[y * d.Width + x];
                // An index beyond the colour table becomes transparent instead of reading past the
                // table's end.
                if (index == gcb.TransparentColor || index >= map->ColorCount) {
                    line[x] = qRgba(0, 0, 0, 0);
                } else {
                    const GifColorType& c = map->Colors[index];
                    line[x] = qRgb(c.Red, c.Green, c.Blue);
                }
            }
        }
        // 32-bit arithmetic: the largest delay, 65535 hundredths, is 655350 ms.
        result.frames.push_back(GifFrame{image, d.Left, d.Top, static_cast<std::int32_t>(gcb.DelayTime) * 10});
    }
    // The images hold their own pixels, so freeing giflib's data does not affect them.
    DGifCloseFile(gif, &error);
    result.status = GifDecodeResult::Status::Ok;
    return result;
}

}  // namespace zentor
