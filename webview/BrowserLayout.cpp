/*
 * Works out in one pass, from the screen and frame sizes alone, where the window, the view panel
 * and the address bar controls go; it touches no widget, so the caller must apply the result and
 * skip sizes of -1.
 */
#include "webview/BrowserLayout.h"

#include <cmath>

namespace zentor::webview {

namespace {

int orKept(int size) { return size < 0 ? -1 : size; }

}  // namespace

BrowserLayout LayOutBrowser(int screenWidth, int screenHeight, int frameWidth, int frameHeight,
                            bool workstationMode) {
    BrowserLayout layout;
    // A screen 1920 pixels wide is 28800 twips: the width becomes 20160 and the left edge 4320.
    layout.outer.width = static_cast<int>(std::lround(0.7 * screenWidth));
    layout.outer.height = static_cast<int>(std::lround(0.7 * screenHeight));
    layout.outer.left = (screenWidth - layout.outer.width) / 2;
    layout.outer.top = (screenHeight - layout.outer.height) / 2;

    const int clientWidth = layout.outer.width - frameWidth;
    const int clientHeight = layout.outer.height - frameHeight;
    layout.addressBarShown = workstationMode;
    layout.viewPanel.left = 60;
    layout.viewPanel.width = orKept(clientWidth - 120);
    if (workstationMode) {
        layout.viewPanel.top = kAddressBarHeight + 60;
        layout.viewPanel.height = orKept(clientHeight - (kAddressBarHeight + 100));
        layout.addressBoxWidth = orKept(layout.outer.width - kAddressBoxLeft - kGoButtonWidth - 400);
        // A kept box counts as zero wide here, which puts the button at 1250.
        layout.goButtonLeft =
            kAddressBoxLeft + (layout.addressBoxWidth < 0 ? 0 : layout.addressBoxWidth) + 50;
    } else {
        layout.viewPanel.top = 60;
        layout.viewPanel.height = orKept(clientHeight - 100);
    }
    return layout;
}

}  // namespace zentor::webview
