#pragma once

// The layout pass of the host window, in twips (15 twips are one pixel at 96 dpi): the window
// always takes 70 % of the screen in each direction, centred; the view panel fills the client area
// with a margin, under the address bar when the bar is shown.

namespace zentor::webview {

inline constexpr int kTwipsPerPixel = 15;

struct TwipsRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

struct BrowserLayout {
    TwipsRect outer;      // the window with its frame, on the screen
    TwipsRect viewPanel;  // PicWv, in the client area
    bool addressBarShown = false;
    int addressBoxWidth = 0;  // txtAddress; kept (-1) when it would come out negative
    int goButtonLeft = 0;     // cmdNavigate
};

// Design values of the address bar.
inline constexpr int kAddressBarHeight = 500;
inline constexpr int kAddressBoxLeft = 1200;
inline constexpr int kGoButtonWidth = 960;

// `frameWidth`/`frameHeight`: what the frame adds to the client area, in twips. A size of the view
// panel that would come out negative is -1 (the control keeps its old size).
BrowserLayout LayOutBrowser(int screenWidth, int screenHeight, int frameWidth, int frameHeight,
                            bool workstationMode);

inline int TwipsToPixels(int twips) { return (twips + kTwipsPerPixel / 2) / kTwipsPerPixel; }

}  // namespace zentor::webview
