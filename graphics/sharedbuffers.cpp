/*
 * Allocates the quad and frame buffers on demand and deletes them again, with each global pointer
 * doubling as the flag that its buffer exists.
 */
#include "graphics/sharedbuffers.h"

#include "graphics/vertices.h"

VertexBuffer* gQuadVB = nullptr;
VertexBuffer* gFrameVB = nullptr;
IndexBuffer* gFrameIB = nullptr;

HRESULT SharedBuffers_Create() {
    // Holds the last failure, if any: one buffer failing does not stop the next from being made.
    HRESULT result = 0;
    if (!gQuadVB) {
        gQuadVB = new VertexBuffer;
        const HRESULT made =
            gQuadVB->Create(QUADVB_VERTICES, TABLEQUADVERTEX_FVF, sizeof(TableQuadVertex));
        if (FAILED(made))
            result = made;
    }
    if (!gFrameVB) {
        gFrameVB = new VertexBuffer;
        const HRESULT made =
            gFrameVB->Create(FRAMEVB_VERTICES, SCREENVERTEX_FVF, sizeof(ScreenVertex));
        if (FAILED(made))
            result = made;
    }
    if (!gFrameIB) {
        gFrameIB = new IndexBuffer;
        const HRESULT made = gFrameIB->Create(FRAMEIB_INDICES, D3DFMT_INDEX16);
        if (FAILED(made))
            result = made;
    }
    return result;
}

void SharedBuffers_Release() {
    Resources_DeleteHeld(gQuadVB);
    // Back to null, so that a later SharedBuffers_Create makes the buffer again.
    gQuadVB = nullptr;
    Resources_DeleteHeld(gFrameVB);
    gFrameVB = nullptr;
    Resources_DeleteHeld(gFrameIB);
    gFrameIB = nullptr;
}
