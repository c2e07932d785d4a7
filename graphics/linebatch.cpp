#include "graphics/linebatch.h"

#include <cstring>

#include "core/appstate.h"
#include "core/array.h"
#include "graphics/matstack.h"
#include "graphics/primitives.h"
#include "graphics/texture.h"
#include "graphics/vertices.h"

Texture* gLineTexture = nullptr;

namespace {

struct SLinePoint {
    float x, y; // screen pixels
    D3DCOLOR colour;
};

// Four vertex slots per point; a band writes two per point, so no batch can overrun it.
const int kBandVertexSlots = 4 * LINEBATCH_MAX_POINTS;
static_assert(2 * LINEBATCH_MAX_POINTS <= kBandVertexSlots, "the band fits its vertex area");

CArray<SLinePoint> gBatch(16);
SLinePoint gFlushPoints[LINEBATCH_MAX_POINTS]; // the batch with its closing copy
ScreenVertex gBand[kBandVertexSlots];

// The unit direction from a to b; zero when the two coincide.
Vec3 Direction(const SLinePoint& a, const SLinePoint& b) {
    Vec3 d = {b.x - a.x, b.y - a.y, 0.0f};
    if (Vec3_Length(&d) > 0.0f)
        Vec3_Normalize(&d);
    return d;
}

// Half the band width along the right-hand perpendicular of the joint direction m (the
// sum of the directions meeting there), with no mitre correction; zero when the two
// directions cancel.
Vec3 JointOffset(const Vec3& m) {
    const float length = Vec3_Length(&m);
    if (!(length > 0.0f))
        return Vec3{0.0f, 0.0f, 0.0f};
    Vec3 offset = m;
    Vec3_PerpLeft(&offset);
    Vec3_ScaleBy(&offset, -0.5f * LINEBATCH_BAND_WIDTH / length);
    return offset;
}

// The pair of band vertices across a point: v 0 on the offset's side, 1 on the other.
int PutPair(ScreenVertex* out, const SLinePoint& point, const Vec3& offset) {
    out[0] = ScreenVertex{point.x + offset.x, point.y + offset.y, 0.0f, 1.0f,
                          point.colour,       0xFF000000,         0.5f, 0.0f};
    out[1] = ScreenVertex{point.x - offset.x, point.y - offset.y, 0.0f, 1.0f,
                          point.colour,       0xFF000000,         0.5f, 1.0f};
    return 2;
}

// The strip of a band through `count` points (a closed one ends with the copy of its first
// point): two vertices per point. Returns the vertices written.
int BuildBand(const SLinePoint* points, int count, bool closed, ScreenVertex* out) {
    // A closed band starts as if it came round from its last real point, an open one along
    // its first segment; repeated points leave that to the first segment that has a length.
    Vec3 previous =
        closed ? Direction(points[count - 2], points[0]) : Direction(points[0], points[1]);
    for (int i = 0; Vec3_Length(&previous) == 0.0f && i + 1 < count; ++i)
        previous = Direction(points[i], points[i + 1]);
    int written = 0;
    for (int i = 0; i + 1 < count; ++i) {
        Vec3 d = Direction(points[i], points[i + 1]);
        // A repeated point keeps the band's heading instead of folding it.
        if (Vec3_Length(&d) == 0.0f)
            d = previous;
        Vec3 m;
        Vec3_Sum(&m, &previous, &d);
        const Vec3 offset = JointOffset(m);
        written += PutPair(out + written, points[i], offset);
        if (!closed && i + 2 == count)
            written += PutPair(out + written, points[i + 1], offset);
        previous = d;
    }
    if (closed) {
        out[written++] = out[0];
        out[written++] = out[1];
    }
    return written;
}

void DrawBand(const SLinePoint* points, int count, bool closed) {
    if (!gD3DDevice || count < 2)
        return;
    const int vertices = BuildBand(points, count, closed, gBand);
    gD3DDevice->SetTexture(0, gLineTexture ? gLineTexture->GetDeviceTexture() : nullptr);
    gD3DDevice->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    gD3DDevice->SetVertexShader(SCREENVERTEX_FVF);
    gD3DDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, (UINT)(vertices - 2), gBand,
                                sizeof(ScreenVertex));
    gD3DDevice->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
}

} // namespace

void LineBatch_LoadTexture() {
    if (!gLineTexture)
        gLineTexture = LoadTexture("Tmap/line.tga");
}

void LineBatch_ReleaseTexture() {
    ReleaseTexture(gLineTexture);
    gLineTexture = nullptr;
}

void LineBatch_Begin() {
    gBatch.Clear();
}

void LineBatch_Add(float x, float y, float z, D3DCOLOR colour) {
    if (gBatch.count >= (uint32_t)LINEBATCH_MAX_POINTS)
        return;
    Vec3 p = {x, y, z};
    Mat_TransformPoint(&p, &gMatCurrent);
    Vec3 screen;
    ProjectToScreen(&screen, p);
    gBatch.Add(SLinePoint{screen.x, screen.y, colour});
}

void LineBatch_Flush(int closed) {
    // The closing copy takes a place of its own within the bound.
    int count = (int)gBatch.count;
    const int realLimit = closed ? LINEBATCH_MAX_POINTS - 1 : LINEBATCH_MAX_POINTS;
    if (count > realLimit)
        count = realLimit;
    if (count < 2)
        return;
    std::memcpy(gFlushPoints, gBatch.items, (size_t)count * sizeof(SLinePoint));
    if (closed)
        gFlushPoints[count++] = gFlushPoints[0];
    DrawBand(gFlushPoints, count, closed != 0);
}

int LineBatch_Count() {
    return (int)gBatch.count;
}

void LineBatch_DrawSegment(float x1, float y1, float x2, float y2, D3DCOLOR colour) {
    const SLinePoint ends[2] = {{x1, y1, colour}, {x2, y2, colour}};
    DrawBand(ends, 2, false);
}
