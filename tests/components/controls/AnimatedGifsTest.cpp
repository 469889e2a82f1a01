/*
 * Tests the decoding of GIF files and the control that plays them, on small animations written
 * with giflib into a temporary folder. The decoder is given a file's bytes and returns frames with
 * place, delay and loop count; the control is given a path and turns the frames into picture
 * boxes. Playback is checked by calling the timer's handler directly, so no test waits for real
 * time. Load errors arrive through the showMessage hook, which the fixture collects in a list.
 */
#include "components/controls/gifs/AnimatedGIFs.h"
#include "components/controls/gifs/GifFrames.h"

#include "tests/support/TempRoot.h"

#include <gif_lib.h>
#include <gtest/gtest.h>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

namespace zentor {
namespace {

// Place and size are in pixels on the GIF's screen. The delay is in hundredths of a second, so 25
// is read back as 250 ms. The colour index must be 0 to 3, as the table written below has four
// colours.
struct FrameSpec {
    int left, top, width, height;
    int delayHundredths;
    int colourIndex;  // every pixel
};

// Writes an animated GIF89a: a 4-colour global table, the Netscape loop extension when `loops` is
// not negative, and one Graphic Control Extension and image per frame.
void writeGif(const QString& path, int screenW, int screenH, const std::vector<FrameSpec>& frames, int loops) {
    int error = 0;
    GifFileType* gif = EGifOpenFileName(path.toLocal8Bit().constData(), false, &error);
    // A fatal assertion leaves this helper alone, not the test that called it, and it compiles
    // only because the function returns void.
    ASSERT_NE(gif, nullptr);
    GifColorType colours[4] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    ColorMapObject* map = GifMakeMapObject(4, colours);
    // The version has to be set before the screen descriptor, because the file's header is written
    // together with it.
    EGifSetGifVersion(gif, true);
    ASSERT_EQ(EGifPutScreenDesc(gif, screenW, screenH, 8, 0, map), GIF_OK);
    if (loops >= 0) {
        EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE);
        EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0");
        // The count is stored low byte first after the sub-block number 1: 5 loops give the bytes
        // 1, 5, 0. Two bytes limit it to 65535.
        const unsigned char loop[3] = {1, static_cast<unsigned char>(loops & 0xFF), static_cast<unsigned char>(loops >> 8)};
        EGifPutExtensionBlock(gif, 3, loop);
        EGifPutExtensionTrailer(gif);
    }
    for (const FrameSpec& f : frames) {
        // A control extension applies to the image that follows it, so it must be written before
        // the image descriptor.
        GraphicsControlBlock gcb{};
        gcb.DelayTime = f.delayHundredths;
        gcb.TransparentColor = NO_TRANSPARENT_COLOR;
        GifByteType ext[4];
        const std::size_t n = EGifGCBToExtension(&gcb, ext);
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(n), ext);
        // Without a colour map of its own the image uses the global table.
        ASSERT_EQ(EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, false, nullptr), GIF_OK);
        // The frame has one colour, so a single row serves for all its lines. Exactly height rows
        // must be written to complete the image.
        std::vector<GifPixelType> line(static_cast<std::size_t>(f.width), static_cast<GifPixelType>(f.colourIndex));
        for (int y = 0; y < f.height; ++y) ASSERT_EQ(EGifPutLine(gif, line.data(), f.width), GIF_OK);
    }
    EGifCloseFile(gif, &error);
    // The GIF keeps its own copy of the colour map, so closing the file does not release this one.
    GifFreeMapObject(map);
}

struct GifFixture {
    GifFixture() {
        control.showMessage = [this](const QString& text) { messages << text; };
    }
    QString file(const char* name) const { return dir.filePath(QLatin1String(name)); }

    QTemporaryDir dir;
    AnimatedGIFs control;
    QStringList messages;
};

// For a 20 x 10 screen: the first frame covers it, the others are smaller and offset. The delays
// become 100, 250 and 0 ms, the last one testing a frame without a delay.
const std::vector<FrameSpec> kThreeFrames = {
    {0, 0, 20, 10, 10, 1},
    {4, 2, 8, 5, 25, 2},
    {6, 3, 4, 4, 0, 3},
};

TEST(GifFrames, DecodesEachFrameWithItsPlaceDelayAndTheLoopCount) {
    GifFixture f;
    writeGif(f.file("a.gif"), 20, 10, kThreeFrames, 5);
    QFile file(f.file("a.gif"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const GifDecodeResult r = DecodeGifFrames(file.readAll());
    ASSERT_EQ(r.status, GifDecodeResult::Status::Ok);
    EXPECT_EQ(r.repeatTimes, 5);
    ASSERT_EQ(r.frames.size(), 3u);
    EXPECT_EQ(r.frames[1].left, 4);
    EXPECT_EQ(r.frames[1].top, 2);
    EXPECT_EQ(r.frames[1].delayMs, 250);
    // The image has the frame's own size, not the screen's, so pixel (0, 0) below is the frame's
    // corner. Its colour index 2 is the table's green.
    EXPECT_EQ(r.frames[1].image.size(), QSize(8, 5));
    EXPECT_EQ(r.frames[1].image.pixel(0, 0), qRgb(0, 255, 0));
    EXPECT_EQ(r.frames[2].delayMs, 0);
    EXPECT_EQ(DecodeGifFrames("not a picture").status, GifDecodeResult::Status::NotGif);
}

TEST(AnimatedGIFs, LoadsFramesAsPictureBoxesAndPlaysThemInALoop) {
    GifFixture f;
    writeGif(f.file("a.gif"), 20, 10, kThreeFrames, 0);
    f.control.LoadGifFile(f.file("a.gif"));
    EXPECT_TRUE(f.messages.isEmpty());
    EXPECT_TRUE(f.control.GetLoadGif());
    // This is the index of the last frame, so three frames give 2, while ImageGifCount gives 3.
    EXPECT_EQ(f.control.GetTotalFrames(), 2);
    EXPECT_EQ(f.control.GetFrameInterval(), 0);  // the last frame's delay
    // Sizes are reported at 15 units per pixel, so 20 pixels give 300.
    EXPECT_EQ(f.control.GetWidth(), 20 * 15);
    EXPECT_EQ(f.control.GetHeight(), 10 * 15);
    EXPECT_EQ(f.control.GetRepeatTimes(), 0);
    ASSERT_EQ(f.control.ImageGifCount(), 3);
    // Each box carries its frame's delay in milliseconds as text in its Tag.
    EXPECT_EQ(f.control.ImageGif(1)->property("Tag").toString(), QStringLiteral("250"));
    EXPECT_EQ(f.control.ImageGif(2)->property("Tag").toString(), QStringLiteral("0"));
    // Offsets are relative to element 0, which never moves.
    EXPECT_EQ(f.control.ImageGif(0)->pos(), QPoint(0, 0));
    EXPECT_EQ(f.control.ImageGif(1)->pos(), QPoint(4, 2));
    EXPECT_TRUE(f.control.ImageGif(1)->isHidden());

    // Loading neither starts nor stops the timer; the ticks walk the frames and wrap.
    EXPECT_FALSE(f.control.timTimerProgress().isActive());
    f.control.Play();
    EXPECT_TRUE(f.control.timTimerProgress().isActive());
    // One tick hides the current box, shows the next and takes over that frame's delay as the new
    // interval.
    f.control.timTimerProgress_Timer();
    EXPECT_EQ(f.control.GetFrameCount(), 1);
    EXPECT_EQ(f.control.timTimerProgress().interval(), 250);
    EXPECT_TRUE(f.control.ImageGif(0)->isHidden());
    EXPECT_FALSE(f.control.ImageGif(1)->isHidden());
    f.control.timTimerProgress_Timer();
    EXPECT_EQ(f.control.GetFrameCount(), 2);
    // A frame without a delay still waits: a 0 ms timer would spin.
    EXPECT_GT(f.control.timTimerProgress().interval(), 0);
    f.control.timTimerProgress_Timer();
    EXPECT_EQ(f.control.GetFrameCount(), 0);
    // Back at frame 0, the interval is again its own 100 ms.
    EXPECT_EQ(f.control.timTimerProgress().interval(), 100);
    EXPECT_FALSE(f.control.ImageGif(0)->isHidden());
    EXPECT_TRUE(f.control.ImageGif(2)->isHidden());
    f.control.Pause();
    EXPECT_FALSE(f.control.timTimerProgress().isActive());

    // The frame count survives a load of a shorter file and wraps on the next tick.
    f.control.timTimerProgress_Timer();
    f.control.timTimerProgress_Timer();
    writeGif(f.file("b.gif"), 10, 10, {{0, 0, 10, 10, 3, 2}}, 7);
    f.control.LoadGifFile(f.file("b.gif"));
    // The count of 2 now lies beyond the new last index 0. The next tick must go back to 0 instead
    // of stepping on to a box the new file does not have.
    EXPECT_EQ(f.control.GetFrameCount(), 2);
    EXPECT_EQ(f.control.GetTotalFrames(), 0);
    EXPECT_EQ(f.control.GetRepeatTimes(), 7);
    f.control.timTimerProgress_Timer();
    EXPECT_EQ(f.control.GetFrameCount(), 0);
}

TEST(AnimatedGIFs, AMissingForeignOrDamagedFileIsRefusedAndTheFramesStay) {
    GifFixture f;
    writeGif(f.file("a.gif"), 20, 10, kThreeFrames, 0);
    f.control.LoadGifFile(f.file("a.gif"));
    ASSERT_EQ(f.control.ImageGifCount(), 3);

    f.control.LoadGifFile(f.file("missing.gif"));
    f.control.LoadGifFile(QString());
    test::TempRoot::writeAll(f.file("text.gif"), "Hello, this is text.");
    f.control.LoadGifFile(f.file("text.gif"));
    QByteArray bytes = test::TempRoot::readAll(f.file("a.gif"));
    // Half of the file still begins with the GIF signature, so it passes the type check and fails
    // during decoding. That gives the fourth message instead of the third.
    test::TempRoot::writeAll(f.file("cut.gif"), bytes.left(bytes.size() / 2));
    f.control.LoadGifFile(f.file("cut.gif"));

    ASSERT_EQ(f.messages.size(), 4);
    EXPECT_EQ(f.messages[0], QStringLiteral("File ") + f.file("missing.gif") + QStringLiteral(" not found"));
    // Two spaces, because the empty file name stands between them.
    EXPECT_EQ(f.messages[1], QStringLiteral("File  not found"));
    EXPECT_EQ(f.messages[2], QStringLiteral("This file is not a *.gif file"));
    EXPECT_TRUE(f.messages[3].startsWith(QStringLiteral("Error No. ")));
    EXPECT_TRUE(f.messages[3].endsWith(QStringLiteral(" when reading file")));
    // The loaded flag is cleared by the failure, but the boxes, the last index and the width of
    // a.gif remain.
    EXPECT_FALSE(f.control.GetLoadGif());
    EXPECT_EQ(f.control.ImageGifCount(), 3);
    EXPECT_EQ(f.control.GetTotalFrames(), 2);
    EXPECT_EQ(f.control.GetWidth(), 300);
}

}  // namespace
}  // namespace zentor
