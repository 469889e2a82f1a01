#pragma once

// The rules of the program's own message box, apart from its window: the standard button sets, the
// icon and sound of each icon number, the default-button rule and the layout of the message and
// the button row. Sizes are in twips; the window converts the text measures it takes from its
// fonts into twips and places its controls from the result.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace zentor::MsgBoxRules {

constexpr int kTwipsPerPixel = 15;

// The window: its design width, the narrowest width a short message gets, and its client height
// (the design's 2070 twips less a tool window's caption and frame), the least it has: a message of
// more lines than that leaves room for makes it taller.
constexpr double kDesignWidth = 3510;
constexpr double kNarrowWidth = 3600;
constexpr double kClientHeight = 1725;
// The button strip along the bottom and the buttons in it.
constexpr double kStripHeight = 795;
constexpr double kButtonLeft = 2400;
constexpr double kButtonTop = 165;
constexpr double kButtonHeight = 495;
constexpr double kGap = 120;
// The message label and the "Don't ask me again" box.
constexpr double kLabelTop = 460;
constexpr double kLabelTopMultiLine = 400;
constexpr double kCheckLeft = 120;
constexpr double kCheckWidth = 1815;
constexpr double kCheckHeight = 195;
// Where the icon is drawn, in pixels from the top-left corner of the client area.
constexpr int kIconPlace = 24;

enum class IconKind { None, Warning, Information, Error, Question };

// 1 warning, 2 information, 3 error, 4 question; anything else none.
IconKind IconFor(std::int32_t msgIcon);

// The warning, information and error icons come with the system's sound; the question icon and
// the rest are silent.
bool Beeps(std::int32_t msgIcon);

// The captions of a standard button set: 1 "Ok|Cancel", 2 "Abort|Retry|Ignore", 3 "Yes|No|Cancel",
// 4 "Yes|No", 5 "Retry|Cancel", anything else "Ok".
QStringList StandardCaptions(std::int32_t buttons);

// The 1-based default button, brought into 1 .. count (at least 1).
std::int32_t ClampDefaultButton(std::int32_t defaultBtn, int count);

// Text measures taken with the window's font, in twips.
struct Measures {
    double promptWidth = 0;            // the message's widest line
    double promptHeight = 0;           // all its lines
    double lineHeight = 0;             // one line ("H")
    std::vector<double> buttonWidths;  // "WWWW" followed by each caption
    double screenWidth = 0;
    double checkWidth = kCheckWidth;  // the check box: its design width, or more when its caption needs it
};

struct Layout {
    double windowWidth = kDesignWidth;
    double labelLeft = 0;
    double labelTop = kLabelTop;
    double labelWidth = 0;
    double labelHeight = 0;  // for a wrapped message the label grows to fit its width instead
    bool wordWrap = false;
    double rowLimit = 0;              // where a button row starts to be pulled back into the window
    std::vector<double> buttonLefts;  // in the strip, right-aligned
    std::vector<double> buttonWidths;
    double checkTop = 0;  // in the window
    double clientHeight = kClientHeight;
};

// The layout for a message with or without an icon (any icon number but 0 leaves room for one) and
// with or without the "Don't ask me again" box. The buttons always end in one row, right-aligned,
// the last one 240 twips inside the window's width.
Layout LayoutFor(std::int32_t msgIcon, bool showDontAsk, const Measures& measures);

// Every line of the message shows above the button strip: given the height the label takes to draw
// the message in its own font (twips), the window grows by what the design's message area lacks,
// and the strip and the check box move down with its bottom. The label takes that height.
void FitMessageHeight(Layout& layout, double labelDrawnHeight);

}  // namespace zentor::MsgBoxRules
