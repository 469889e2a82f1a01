#pragma once

// What the main window's status bar shows and when it has to draw: the panels of the bar, the
// picture or coloured text that each panel state stands for, the memo that lets callers write on
// every tick while the bar redraws only what changed, and the panel widths for a window width.
// Plain rules without widgets; MdlStatusbar (the GUI layer) carries them out on the bar.

#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>
#include <vector>

namespace zentor::statusbar {

// Sizes are kept in twips, the unit the panel widths and the bar height are designed in.
constexpr int kTwipsPerPixel = 15;
constexpr double kBarHeight = 400;

// The pictures of the state panels, by the names of the main window's image controls.
enum class Picture {
    None,
    Imgconnect24,
    Imgdisconnect24,
    ImgSemiConnect24,
    ImgNetwork_on,
    ImgNetwork_off,
    ImgNetwork_off_Flash,
    ImgNetwork_in
};

// "Imgconnect24" and so on; empty for None.
QString PictureName(Picture picture);

// Every picture a state can show, in a fixed order.
std::vector<Picture> StatePictures();

enum class Bevel { None, Inset };

// Alignment of a panel's content and of a drawn text: 0 left, 1 right, 2 centre.
enum class Alignment : std::int16_t { Left = 0, Right = 1, Centre = 2 };

struct PanelDesign {
    int number = 0;  // 1-based
    QString text;
    QString key;
    QString toolTip;
    double width = 0;       // twips
    double minWidth = 0;    // twips; the width never goes below it
    bool autoSize = false;  // grows to fit its picture and text
    Bevel bevel = Bevel::Inset;
    Alignment alignment = Alignment::Left;
    Picture picture = Picture::None;
};

// Panels 1 to 12 as the main window designs them.
std::vector<PanelDesign> DesignedPanels();

// Panels 13 to 15, added when the status panels are created at start-up: the trading account,
// the robot trading mode and the broadcast feed.
std::vector<PanelDesign> AddedPanels();

// Colours as 0x00BBGGRR.
constexpr std::uint32_t kWhite = 0x00FFFFFF;
constexpr std::uint32_t kBlack = 0x00000000;

// The colour of a profit-and-loss figure: green (0, 192, 0) above 0, black at 0, red below 0.
std::uint32_t ProfitLossColour(std::int32_t value);

// The back colour of the broker-API limit text: red (255, 49, 49) when it contains "BLOCKED",
// else yellow when it contains "WATING", else green (55, 235, 46); letter case counts.
std::uint32_t ApiLimitBackColour(QStringView text);

// What one state call has to put on its panel.
struct PanelDrawing {
    enum class Kind { Nothing, Picture, Text };
    Kind kind = Kind::Nothing;
    Picture picture = Picture::None;  // Kind::Picture
    QString text;                     // Kind::Text: drawn into a picture ...
    std::uint32_t backColour = kWhite;
    std::uint32_t foreColour = kBlack;
    Alignment alignment = Alignment::Centre;
    std::int32_t memo = 0;  // ... and the memo the panel keeps once it is drawn
};

// The last state written to each panel. A picture state is remembered by its number, so writing
// it again changes nothing; the blinking feed state and the coloured-text states are remembered
// as the state times ten plus a digit, which never equals a state number, so they are drawn on
// every call (the blink alternates 80 and 81).
class PanelStateMemo {
public:
    // Panels 1 to count, all 0: the first state written to a panel is always drawn.
    void Reset(int count);
    int count() const { return static_cast<int>(memo_.size()); }
    // 0 outside 1 .. count.
    std::int32_t value(int panel) const;
    void Store(int panel, std::int32_t memo);

    // What a state call draws, or nothing at all (no drawing, no repaint) when the panel is out of
    // range, already shows that state, or the program is halting. States without a drawing (9 and
    // unknown ones) give Kind::Nothing: the bar is still refreshed. The memo is not changed here;
    // the caller stores drawing.memo once it has drawn.
    std::optional<PanelDrawing> Decide(std::int32_t state, std::int32_t panel, const QString& text,
                                       bool appHalted, std::int32_t liveNetPL, std::int32_t dayNetPL) const;

private:
    std::vector<std::int32_t> memo_;
};

// Where a text of the given size starts inside a drawing of width x height pixels: vertically
// centred; left (x 2), right (2 from the right edge) or centred by the alignment, and at 0 (the
// place after clearing) for any other alignment value. Halves are dropped.
struct TextPlace {
    int x = 0;
    int y = 0;
};
TextPlace PlaceText(int width, int height, int textWidth, int textHeight, std::int16_t alignment);

// The panel widths (twips, panel 1 first) after the main window's inner width became
// `scaleWidth` twips. On a window wider than 16000 twips whose even share W / N (rounded) is below
// 1400, panels 4 and 6 take the share and panel 11 the share + 200; panel 1 takes what the other
// panels leave, or 10 when nothing is left. No panels: nothing changes.
std::vector<double> PanelWidthsForWindow(double scaleWidth, std::vector<double> widths);

// True when the program's command line is the number 1; the bar then compares a new text with the
// panel's shown text instead of its remembered one.
bool IsCommandLineOne(QStringView commandLine);

}  // namespace zentor::statusbar
