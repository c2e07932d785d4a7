// The scrolling page inside the menu frame: rows of content that scroll smoothly under
// the wheel, the pointer at the track's ends, a dragged scroll bar, or a request to bring
// a range into view. List pages (gui/menulistpage.h) build on it.
#pragma once
#include <cstdint>

#include "gui/page.h"

// Pixels per second of scrolling while the pointer rests on the track's top or bottom.
#define MENUPANEL_EDGE_SPEED 600.0f
// The right-hand strip of the screen where the scroll bar stands (pixels).
#define MENUPANEL_SCROLL_STRIP 30

class CMenuPanel : public CGuiPage {
public:
    int32_t header = 0; // pixels reserved at the top of the view
    int32_t trackTop = 0, trackBottom = 0, trackHeight = 0;
    int32_t viewHeight20 = 0; // the span a scroll-bar drag maps over
    int32_t viewHeight = 0;
    int32_t ensureRequested = 0, ensureY = 0, ensureHeight = 0;
    uint32_t scrollBarShown = 0;
    int32_t thumbSize = 0;
    int32_t contentHeight = 0;
    int32_t thumbPos = 0;
    int32_t scroll = 0; // drawn offset; negative while the content is centred
    float smoothScroll = 0.0f, targetScroll = 0.0f;
    uint32_t dragging = 0;

    void Open() override;
    void Layout() override;
    int OnMessage(uint32_t msg, uintptr_t a, uintptr_t b) override;
    virtual void PanelHook() {}
    // Right button or Escape.
    virtual void OnBack();

    void EnsureVisible(int32_t y, int32_t height);
    void UpdateScroll();
    void ResetScroll();
    // Puts the view at a position (a page coming back to a folder it showed before): the
    // scroll and its target, the thumb placed proportionally (0 when nothing scrolls).
    void SetScroll(int32_t position);
};
