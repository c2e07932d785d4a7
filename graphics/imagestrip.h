// Image strips: a rectangle of a texture cut into equal frames (the faces of a button, the
// pieces of a skin frame). A frame is drawn at its own size or nine-sliced into a larger
// rectangle: its corners keep their size, its edges stretch along one axis and its middle
// along both. The stretch positions are pixels inside the frame that bound the stretchable
// middle; a strip defined without them (all 0) draws the frame whole in the bottom-right
// cell and repeats its first texel column and row over the rest, so such strips are drawn
// at their own size, or are one texel wide or high and stretched along that axis.
//
// Strips are global objects, one node per frame in a chain that the first node owns. They
// draw through the shared frame buffers (graphics/sharedbuffers.h) with the sprite colours
// gSpriteDiffuse and gSpriteSpecular.
#pragma once

#include <cstdint>

#include "graphics/vertices.h"
#include "platform/base/win32.h"

class Texture;

#define IMAGESTRIP_GRID 4 // vertices per row and per column of a nine-sliced frame
#define IMAGESTRIP_VERTICES (IMAGESTRIP_GRID * IMAGESTRIP_GRID)
#define IMAGESTRIP_TRIANGLES 18
#define IMAGESTRIP_INDICES (IMAGESTRIP_TRIANGLES * 3)

class CImageStrip {
public:
    Texture* texture = nullptr; // null: the strip is not defined (or its texture did not load)
    int32_t left = 0, top = 0, right = 0, bottom = 0; // the frame in texture pixels
    int32_t width = 0, height = 0;                    // right - left, bottom - top
    int32_t stretchLeft = 0, stretchRight = 0;        // inside the frame
    int32_t stretchTop = 0, stretchBottom = 0;
    CImageStrip* next = nullptr; // the following frame, owned by this node

    CImageStrip() = default;
    ~CImageStrip();
    CImageStrip(const CImageStrip&) = delete;
    CImageStrip& operator=(const CImageStrip&) = delete;

    // count frames of the rectangle's size, side by side to the right (vertical: stacked
    // downward), the first at rect. Defining a strip again replaces its frames.
    void Split(Texture* stripTexture, const RECT& rect, int count, int vertical);
    // The same, every frame with the stretch positions (each held inside the frame, the
    // right and bottom ones no nearer the frame's start than the left and top ones).
    void SplitBorders(Texture* stripTexture, const RECT& rect, int32_t borderLeft,
                      int32_t borderRight, int32_t borderTop, int32_t borderBottom, int count,
                      int vertical);

    // Frame k nine-sliced into the rectangle, which grows to at least the frame's size from
    // its top-left corner. A k past the last frame draws the last frame.
    void DrawFrame(float frameLeft, float frameTop, float frameRight, float frameBottom, int k);
    // Frame k at its own size with its top-left corner at (x, y).
    void DrawFrameAt(float x, float y, int k);

    // Frame k (the last for a k past it, the first for a negative k).
    const CImageStrip* Frame(int k) const;

    // This frame's 4 x 4 grid for the rectangle (grown as DrawFrame grows it): vertices row
    // by row from the top, each row from the left. 0 when there is nothing to draw from (no
    // texture, or a texture without device size).
    int BuildGrid(float frameLeft, float frameTop, float frameRight, float frameBottom,
                  ScreenVertex* vertices) const;
    // The 18 triangles of the grid's 3 x 3 cells, each cell as two.
    static void BuildIndices(uint16_t* indices);
};
