#include "graphics/imagestrip.h"

#include <algorithm>
#include <cstring>

#include "core/appstate.h"
#include "graphics/sharedbuffers.h"
#include "graphics/sprite.h"
#include "graphics/texture.h"

namespace {

// A stretch position held inside a frame of the given size.
int32_t InsideFrame(int32_t position, int32_t size) {
    return std::min(std::max(position, (int32_t)0), std::max(size, (int32_t)0));
}

// The frame nodes of the chain behind a node, deleted one by one: a long chain must not
// recurse through its destructors.
void DeleteChain(CImageStrip* node) {
    while (node) {
        CImageStrip* following = node->next;
        node->next = nullptr;
        delete node;
        node = following;
    }
}

} // namespace

CImageStrip::~CImageStrip() {
    DeleteChain(next);
    next = nullptr;
}

void CImageStrip::Split(Texture* stripTexture, const RECT& rect, int count, int vertical) {
    SplitBorders(stripTexture, rect, 0, 0, 0, 0, count, vertical);
}

void CImageStrip::SplitBorders(Texture* stripTexture, const RECT& rect, int32_t borderLeft,
                               int32_t borderRight, int32_t borderTop, int32_t borderBottom,
                               int count, int vertical) {
    // The skin defines its frames twice (a few for the loading screen, then all of them):
    // the frames of the first definition go.
    DeleteChain(next);
    next = nullptr;

    RECT frame = rect;
    CImageStrip* node = this;
    for (int k = 0;; ++k) {
        node->texture = stripTexture;
        node->left = frame.left;
        node->top = frame.top;
        node->right = frame.right;
        node->bottom = frame.bottom;
        node->width = frame.right - frame.left;
        node->height = frame.bottom - frame.top;
        // Held inside the frame and in order, so that the grid's columns and rows never
        // cross and its texture coordinates stay within the frame.
        node->stretchLeft = InsideFrame(borderLeft, node->width);
        node->stretchRight = std::max(InsideFrame(borderRight, node->width), node->stretchLeft);
        node->stretchTop = InsideFrame(borderTop, node->height);
        node->stretchBottom = std::max(InsideFrame(borderBottom, node->height), node->stretchTop);
        if (k + 1 >= count)
            break;
        if (vertical) {
            frame.top += node->height;
            frame.bottom += node->height;
        } else {
            frame.left += node->width;
            frame.right += node->width;
        }
        node->next = new CImageStrip;
        node = node->next;
    }
}

const CImageStrip* CImageStrip::Frame(int k) const {
    const CImageStrip* node = this;
    for (int step = 0; step < k && node->next; ++step)
        node = node->next;
    return node;
}

int CImageStrip::BuildGrid(float frameLeft, float frameTop, float frameRight, float frameBottom,
                           ScreenVertex* vertices) const {
    if (!texture || texture->width == 0 || texture->height == 0)
        return 0;
    // A rectangle smaller than the frame grows from its top-left corner: the corners keep
    // their size and never overlap.
    if (frameRight - frameLeft < (float)width)
        frameRight = frameLeft + (float)width;
    if (frameBottom - frameTop < (float)height)
        frameBottom = frameTop + (float)height;

    const float columnX[IMAGESTRIP_GRID] = {frameLeft, frameLeft + (float)stretchLeft,
                                            frameRight - (float)width + (float)stretchRight,
                                            frameRight};
    const float rowY[IMAGESTRIP_GRID] = {frameTop, frameTop + (float)stretchTop,
                                         frameBottom - (float)height + (float)stretchBottom,
                                         frameBottom};
    // Texel positions, moved half a texel to the texel centres as the sprites are.
    const float textureWidth = (float)texture->width;
    const float textureHeight = (float)texture->height;
    const float texelU[IMAGESTRIP_GRID] = {(float)left, (float)(left + stretchLeft),
                                           (float)(left + stretchRight), (float)right};
    const float texelV[IMAGESTRIP_GRID] = {(float)top, (float)(top + stretchTop),
                                           (float)(top + stretchBottom), (float)bottom};
    for (int row = 0; row < IMAGESTRIP_GRID; ++row) {
        for (int column = 0; column < IMAGESTRIP_GRID; ++column) {
            Sprite_SetVertex(&vertices[row * IMAGESTRIP_GRID + column],
                             Vec3{columnX[column], rowY[row], 0.0f}, 1.0f, gSpriteDiffuse,
                             gSpriteSpecular, texelU[column] / textureWidth + 0.5f / textureWidth,
                             texelV[row] / textureHeight + 0.5f / textureHeight);
        }
    }
    return 1;
}

void CImageStrip::BuildIndices(uint16_t* indices) {
    // Per cell: (top left, bottom left, bottom right) and (top left, bottom right, top right).
    int n = 0;
    for (int row = 0; row < IMAGESTRIP_GRID - 1; ++row) {
        const int b = IMAGESTRIP_GRID * row;
        for (int column = 0; column < IMAGESTRIP_GRID - 1; ++column) {
            const int corner = b + column;
            const int triangles[6] = {corner, corner + 4, corner + 5,
                                      corner, corner + 5, corner + 1};
            for (int index : triangles)
                indices[n++] = (uint16_t)index;
        }
    }
}

void CImageStrip::DrawFrame(float frameLeft, float frameTop, float frameRight, float frameBottom,
                            int k) {
    if (!texture)
        return;
    const CImageStrip* frame = Frame(k);
    if (!frame->texture || !frame->texture->GetDeviceTexture() || !gD3DDevice)
        return;
    // The shared buffers must hold the whole grid; without them nothing is drawn.
    if (!gFrameVB || !gFrameIB || gFrameVB->count < IMAGESTRIP_VERTICES ||
        gFrameVB->stride != sizeof(ScreenVertex) || gFrameIB->count < IMAGESTRIP_INDICES ||
        gFrameIB->format != D3DFMT_INDEX16)
        return;
    ScreenVertex grid[IMAGESTRIP_VERTICES];
    if (!frame->BuildGrid(frameLeft, frameTop, frameRight, frameBottom, grid))
        return;
    uint16_t indices[IMAGESTRIP_INDICES];
    BuildIndices(indices);

    void* vertexData = gFrameVB->Lock();
    if (!vertexData)
        return;
    std::memcpy(vertexData, grid, sizeof(grid));
    gFrameVB->Unlock();
    void* indexData = gFrameIB->Lock();
    if (!indexData)
        return;
    std::memcpy(indexData, indices, sizeof(indices));
    gFrameIB->Unlock();

    IDirect3DDevice8* device = gD3DDevice;
    device->SetTexture(0, frame->texture->GetDeviceTexture());
    gFrameVB->Bind();
    gFrameIB->SetIndices(0);
    device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, IMAGESTRIP_VERTICES, 0,
                                 IMAGESTRIP_TRIANGLES);
    device->SetTexture(0, nullptr);
}

void CImageStrip::DrawFrameAt(float x, float y, int k) {
    if (!texture)
        return;
    const CImageStrip* frame = Frame(k);
    DrawFrame(x, y, x + (float)frame->width, y + (float)frame->height, k);
}
