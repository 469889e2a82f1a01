#pragma once

// The frames of a GIF file as the animated-GIF control shows them: each image of the file on its
// own (its pixels in its colour table, its transparent index see-through), its place on the
// logical screen and its delay from the Graphic Control Extension before it; and the loop count of
// the Netscape application extension. Decoded in memory with giflib: no frame file is written.

#include <QByteArray>
#include <QImage>
#include <QString>
#include <cstdint>
#include <vector>

namespace zentor {

struct GifFrame {
    QImage image;
    std::int32_t left = 0;  // pixels from the logical screen's top left
    std::int32_t top = 0;
    std::int32_t delayMs = 0;  // hundredths of a second times 10
};

struct GifDecodeResult {
    enum class Status { Ok, NotGif, Damaged };
    Status status = Status::Damaged;
    std::int32_t errorNumber = 0;  // giflib's error code when damaged
    std::vector<GifFrame> frames;
    std::int32_t repeatTimes = 0;  // 0 when the file names none
};

GifDecodeResult DecodeGifFrames(const QByteArray& bytes);

}  // namespace zentor
