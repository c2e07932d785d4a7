// The level objects' editor operations: picking and dragging their handles, moving and
// scaling selected objects, creating them click by click, and their outlines. Positions
// and angles go through the editor's grid (world/editorsnap.h); what is drawn goes to
// the editor's canvas (world/objectcanvas.h).
#include "world/editorsnap.h"
#include "world/level.h"
#include "world/levelobject.h"
#include "world/objectcanvas.h"

#include "core/helpers.h"
#include "core/simmath.h"

#include <cmath>

namespace {

const float kPi = 3.14159265f;
const float kTwoPi = 6.2831853f;
const float kHalfPi = 1.5707963f;

// Null means there is nothing to draw on; picking, dragging and placing work without it.
CObjectCanvas* gCanvas = nullptr;

float PlanarDistance(const Vec3& a, const Vec3& b) {
    float length;
    Object_ToPolar(&a, &b, &length);
    return length;
}

// The direction from `from` towards `to`, as the scale icons point at the centre.
float AngleTowards(const Vec3& from, const Vec3& to) {
    return SimAtan2(to.y - from.y, to.x - from.x);
}

// Radius-like values: the cursor's distance from the centre on the grid, 0.1..10.
float RadiusRule(const Vec3& p, const Vec3& center) {
    // The limits come after the grid, so they hold whatever the grid returns: a distance snapped
    // to 0 becomes 0.1, and one of 14 becomes 10.
    float r = PlanarDistance(p, center);
    Editor_SnapPos(&r);
    return ClampF(r, 0.1f, 10.0f);
}

// Angles: the cursor's direction from the centre on the angle grid. A cursor on the
// centre has no direction and leaves the angle alone.
int AngleRule(const Vec3& p, const Vec3& center, float* angle) {
    float length;
    float a = Object_ToPolar(&p, &center, &length);
    if (length == 0.0f)
        return 0;
    Editor_SnapAngle(&a);
    *angle = a;
    Editor_SetCursorSnap(0);
    // The 1 tells the arcs to recompute their span. After a 0 the angle is unchanged, so the old
    // span still fits it.
    return 1;
}

// Works on a copy: a handle's position passed in stays at the raw cursor until UpdateHandles puts
// it back on the object.
Vec3 Snapped(Vec3 p) {
    Editor_SnapVec3(&p);
    return p;
}

// q := c + (q - c) x f, skipped for f = 1 so that a unit scale changes no bits.
void ScalePoint(Vec3* q, const Vec3& c, float f) {
    if (f == 1.0f)
        return;
    // With c.x = 2 and f = 1.5, a point at x = 4 has the offset 2 and lands at 2 + 3 = 5.
    Vec3 d;
    Vec3_Diff(&d, q, &c);
    Vec3_MulAdd(q, &c, &d, f);
}

void PutHandle(CLevelObject* object, CHandle* handle, const Vec3& pos, int isScale, float angle,
               const char* name) {
    // The handles are members of the object and the list holds their addresses, so clearing and
    // refilling it on each update leaves activeHandle valid in the middle of a drag. The selected
    // flag set by PickHandle is not written here.
    PtrList_AddUnique(object->handles, handle);
    handle->pos = pos;
    handle->isScale = isScale;
    handle->angle = angle;
    handle->SetName(name);
}

void PutMoveHandle(CLevelObject* object, CHandle* handle, const Vec3& pos, const char* name) {
    PutHandle(object, handle, pos, 0, 0.0f, name);
}

// A handle at (3, 0) with its centre at (1, 0) gets the angle atan2(0, -2) = pi, so it points
// left, at the centre.
void PutScaleHandle(CLevelObject* object, CHandle* handle, const Vec3& pos, const Vec3& center,
                    const char* name) {
    PutHandle(object, handle, pos, 1, AngleTowards(pos, center), name);
}

Vec3 RightOf(const Vec3& center, float r) {
    Vec3 q = {center.x + r, center.y, 0.0f};
    return q;
}

// A placement step that the click may complete: 0 (and the step back to 0) when it does.
int FinishingStep(CLevelObject* object, int click) {
    // The caller has already stored the value under the cursor, so the handles follow each move,
    // clicked or not; the click decides only whether the placement ends.
    object->UpdateHandles();
    if (!click)
        return 1;
    object->placeStep = 0;
    return 0;
}

// A placement step that a click moves on from.
int OpeningStep(CLevelObject* object, int click) {
    // Returns 1 even for a click, since another step still has to be placed. EditorPlace gives 0
    // only when the object is complete.
    object->UpdateHandles();
    if (click)
        ++object->placeStep;
    return 1;
}

// CHole::DrawOutline asks for a count before the canvas has been tested; the 1 serves there, and
// DrawCircleLines then returns without drawing.
int OutlineSegments(float r, float a) {
    return gCanvas ? gCanvas->ArcSegments(r, a) : 1;
}

// A circle of `segments` thin lines on the table (z = 0), for the round objects.
void DrawCircleLines(const Vec3& center, float r, int segments, uint32_t colour) {
    if (!gCanvas || segments < 1)
        return;
    Vec3 previous = {center.x + r, center.y, 0.0f};
    for (int i = 1; i <= segments; ++i) {
        // With 16 segments the angle grows by 22.5 degrees a step. The last step, i = segments,
        // makes a full turn and so closes the circle on its first point.
        float a = static_cast<float>(i) * kTwoPi / static_cast<float>(segments);
        Vec3 next = {center.x + r * SimCos(a), center.y + r * SimSin(a), 0.0f};
        gCanvas->Line(previous, next, colour, colour);
        previous = next;
    }
}

// The step is sweep / divisions, while count says how many points are sent. For half a circle in 4
// divisions, a count of 5 runs from 0 to 180 degrees, and a count of 4 stops at 135 and leaves the
// end to the piece that follows. A negative sweep walks backwards. The caller must have tested
// gCanvas and begun the outline.
void OutlineArcPoints(const Vec3& center, float r, float start, float sweep, int count,
                      int divisions, float z, uint32_t colour) {
    for (int i = 0; i < count; ++i) {
        float a = start + static_cast<float>(i) * sweep / static_cast<float>(divisions);
        gCanvas->OutlinePoint(center.x + r * SimCos(a), center.y + r * SimSin(a), center.z + z,
                              colour);
    }
}

// Pillars, finishes, springs and holes are discs: the centre handle moves them, the
// radius handle sizes them, and they move and scale with their centre.
template <class TDisc>
void DragDisc(TDisc* disc, Vec3 p) {
    if (!disc->activeHandle)
        return;
    // The class is named because TDisc's own DragHandle calls this function; an unqualified call
    // would recurse without end.
    disc->CLevelObject::DragHandle(p);
    if (disc->activeHandle == &disc->handleCenter)
        disc->center = Snapped(disc->activeHandle->pos);
    else if (disc->activeHandle == &disc->handleRadius)
        disc->radius = RadiusRule(disc->activeHandle->pos, disc->center);
    // The dragged handle still lies at the raw cursor. This moves it to where the snapped value
    // puts it, the radius handle back to the right of the centre.
    disc->UpdateHandles();
}

template <class TDisc>
void TranslateDisc(TDisc* disc, Vec3 d) {
    if (!disc->selected)
        return;
    // The offset is added as given, without the grid, so objects moved together keep their
    // spacing.
    Vec3_AddTo(&disc->center, &d);
    disc->UpdateHandles();
}

template <class TDisc>
void ScaleDisc(TDisc* disc, Vec3 c, float f) {
    if (!disc->selected)
        return;
    ScalePoint(&disc->center, c, f);
    // Scaled by the same factor as the distance from c, so a group keeps its proportions. The grid
    // and the limits of RadiusRule play no part: 8 times 2 gives 16.
    disc->radius *= f;
    disc->UpdateHandles();
}

// The first click puts the centre down with the given radius, the second sets the radius.
template <class TDisc>
int PlaceDisc(TDisc* disc, Vec3 p, int click, float startRadius) {
    if (disc->placeStep == 0) {
        disc->center = Snapped(p);
        disc->radius = startRadius;
        return OpeningStep(disc, click);
    }
    // The centre is fixed by now and the cursor is read as a point of the rim: centre (1, 1) and
    // cursor (4, 5) are 5 apart, which then goes to the grid.
    disc->radius = RadiusRule(p, disc->center);
    return FinishingStep(disc, click);
}

} // namespace

// The pointer is kept, not a copy, so the canvas must live until another pointer or null is set
// here.
void LevelObjects_SetCanvas(CObjectCanvas* canvas) {
    gCanvas = canvas;
}

CObjectCanvas* LevelObjects_Canvas() {
    return gCanvas;
}

void CHandle::Draw() const {
    if (gCanvas)
        gCanvas->Handle(*this);
}

// ---- Shared behaviour ----

int CLevelObject::PickHandle(Vec3 p) {
    if (!showHandles)
        return 0;
    // Brings the handles to the object's current shape before they are measured, as it may have
    // changed since they were last placed.
    UpdateHandles();
    // Cleared before the search, so a miss leaves no active handle and a later DragHandle does
    // nothing.
    activeHandle = nullptr;
    // Starting from the pick radius makes it the limit: a handle exactly that far away is not
    // taken. Of two handles equally near, the earlier in the list wins, so pos1 comes before pos2
    // on a line without length.
    float nearest = gPickRadius;
    for (CHandle* handle : handles) {
        // The table is seen from above: the distance across it counts, not the height.
        float distance = PlanarDistance(p, handle->pos);
        if (distance < nearest) {
            nearest = distance;
            activeHandle = handle;
        }
    }
    if (!activeHandle)
        return 0;
    activeHandle->selected = 1;
    return 1;
}

// Only moves the handle. The overrides call this first, then read the new position back as a
// centre, radius, angle or width.
void CLevelObject::DragHandle(Vec3 p) {
    if (activeHandle)
        activeHandle->pos = p;
}

void CLevelObject::DrawHandles() {
    if (!showHandles)
        return;
    UpdateHandles();
    for (CHandle* handle : handles)
        handle->Draw();
}

void CLevelObject::DrawOutline(uint32_t outlineColour, float) {
    // The mask clears the top two bits, so a top byte of 0xFF becomes 0x3F and the other three
    // stay. CArc::DrawHandles draws its lines in this stored colour.
    colour = outlineColour & 0x3FFFFFFFu;
}

// ---- CLine ----

void CLine::UpdateHandles() {
    handles.Clear();
    PutMoveHandle(this, &handlePos1, pos1, "pos1");
    PutMoveHandle(this, &handlePos2, pos2, "pos2");
}

void CLine::DragHandle(Vec3 p) {
    if (!activeHandle)
        return;
    CLevelObject::DragHandle(p);
    // Snapped in the handle itself, so whichever end is being dragged takes a grid position.
    Editor_SnapVec3(&activeHandle->pos);
    if (activeHandle == &handlePos1)
        pos1 = activeHandle->pos;
    else if (activeHandle == &handlePos2)
        pos2 = activeHandle->pos;
    UpdateHandles();
}

void CLine::Translate(Vec3 d) {
    if (!selected)
        return;
    Vec3_AddTo(&pos1, &d);
    Vec3_AddTo(&pos2, &d);
    UpdateHandles();
}

void CLine::Scale(Vec3 c, float f) {
    if (!selected)
        return;
    ScalePoint(&pos1, c, f);
    ScalePoint(&pos2, c, f);
    UpdateHandles();
}

int CLine::EditorPlace(Vec3 p, int click) {
    if (placeStep == 0) {
        // Both ends follow the cursor until the first click, so the line has no length yet; after
        // it pos2 moves alone.
        pos1 = pos2 = Snapped(p);
        return OpeningStep(this, click);
    }
    pos2 = Snapped(p);
    return FinishingStep(this, click);
}

void CLine::DrawOutline(uint32_t outlineColour, float z) {
    CLevelObject::DrawOutline(outlineColour, z);
    if (!gCanvas)
        return;
    gCanvas->BeginOutline();
    gCanvas->OutlinePoint(pos1.x, pos1.y, pos1.z + z, outlineColour);
    gCanvas->OutlinePoint(pos2.x, pos2.y, pos2.z + z, outlineColour);
    // Open shapes end their outline with 0 here; those whose points run all the way round end it
    // with 1.
    gCanvas->EndOutline(0);
}

// ---- CLineEx ----

void CLineEx::Validate() {
    Editor_SnapVec3(&pos1);
    Editor_SnapVec3(&pos2);
    Editor_SnapPos(&width);
    // Limits come after the grid, so the width of 0 that EditorPlace starts with comes out as at
    // least 0.05.
    width = ClampF(width, 0.05f, 3.0f);
    pos1.x = ClampF(pos1.x, -10.0f, 10.0f);
    pos1.y = ClampF(pos1.y, -10.0f, 10.0f);
    pos2.x = ClampF(pos2.x, -10.0f, 10.0f);
    pos2.y = ClampF(pos2.y, -10.0f, 10.0f);
    // Comes last so that mid and normal belong to the corrected ends.
    UpdateDerived();
}

void CLineEx::UpdateHandles() {
    // Translate and Scale change the ends without calling Validate, so mid and normal are
    // refreshed here before the width handle is placed from them.
    UpdateDerived();
    handles.Clear();
    PutMoveHandle(this, &handlePos1, pos1, "pos1");
    PutMoveHandle(this, &handlePos2, pos2, "pos2");
    Vec3 widthPoint;
    Vec3_MulAdd(&widthPoint, &mid, &normal, width / 2.0f);
    PutScaleHandle(this, &handleWidth, widthPoint, mid, "width");
}

namespace {

// The inverse of the handle's placing at half the width along the normal. Movement along the wall
// drops out of the dot product and either side counts: with mid (0, 0) and normal (0, 1), a cursor
// at (3, -0.4) gives 0.8.
float WidthAcross(const Vec3& p, const Vec3& mid, const Vec3& normal) {
    Vec3 d;
    Vec3_Diff(&d, &p, &mid);
    return std::fabs(2.0f * Vec3_Dot(&d, &normal));
}

} // namespace

void CLineEx::DragHandle(Vec3 p) {
    if (!activeHandle)
        return;
    CLevelObject::DragHandle(p);
    if (activeHandle == &handlePos1)
        pos1 = activeHandle->pos;
    else if (activeHandle == &handlePos2)
        pos2 = activeHandle->pos;
    else if (activeHandle == &handleWidth)
        width = WidthAcross(activeHandle->pos, mid, normal);
    // Snaps and limits whichever value was dragged, so an end pulled to x = 12 is back within 10
    // before the handles are placed.
    Validate();
    UpdateHandles();
}

void CLineEx::Translate(Vec3 d) {
    if (!selected)
        return;
    Vec3_AddTo(&pos1, &d);
    Vec3_AddTo(&pos2, &d);
    UpdateHandles();
}

void CLineEx::Scale(Vec3 c, float f) {
    if (!selected)
        return;
    ScalePoint(&pos1, c, f);
    ScalePoint(&pos2, c, f);
    width *= f;
    UpdateHandles();
}

int CLineEx::EditorPlace(Vec3 p, int click) {
    switch (placeStep) {
    case 0:
        pos1 = pos2 = p;
        width = 0.0f;
        Validate();
        return OpeningStep(this, click);
    case 1:
        pos2 = p;
        Validate();
        return OpeningStep(this, click);
    default:
        // From this step on the ends stay put. The width is measured from their centre line, so
        // mid and normal have to be current before WidthAcross reads them.
        UpdateDerived();
        width = WidthAcross(p, mid, normal);
        Validate();
        return FinishingStep(this, click);
    }
}

void CLineEx::DrawOutline(uint32_t outlineColour, float z) {
    CLevelObject::DrawOutline(outlineColour, z);
    if (!gCanvas)
        return;
    float halfWidth = width / 2.0f;
    int n = OutlineSegments(halfWidth, kPi);
    // A quarter turn on from the wall's direction. For a wall along +x this is 90 degrees: the cap
    // at pos2 runs from 270 through 0 to 90, the cap at pos1 from 90 through 180 to 270. The
    // straight sides are the joins between the caps, and n + 1 points give each cap both its ends.
    float a0 = SimAtan2(pos2.y - pos1.y, pos2.x - pos1.x) + kHalfPi;
    gCanvas->BeginOutline();
    OutlineArcPoints(pos2, halfWidth, a0 + kPi, kPi, n + 1, n, z, outlineColour);
    OutlineArcPoints(pos1, halfWidth, a0, kPi, n + 1, n, z, outlineColour);
    gCanvas->EndOutline(1);
}

// ---- CArc ----

void CArc::UpdateSpan() {
    // fmod keeps the sign of its first argument, so two whole turns are added to lift a negative
    // difference above zero. Start 5.5 and end 0.5 give -5 + 12.57 = 7.57, less one turn 1.28.
    // Equal angles give a span of 0, not a full circle.
    span = std::fmod(endAngle - startAngle + 2.0f * kTwoPi, kTwoPi);
}

void CArc::UpdateHandles() {
    CArc::UpdateDerived();
    handles.Clear();
    PutMoveHandle(this, &handleCenter, center, "center");
    Vec3 radiusPoint;
    // The radius handle sits at the middle of the arc, so midDir has to be refreshed first.
    Vec3_MulAdd(&radiusPoint, &center, &midDir, radius);
    PutScaleHandle(this, &handleRadius, radiusPoint, center, "radius");
    Vec3 startPoint = PolarPoint(radius, startAngle);
    Vec3 endPoint = PolarPoint(radius, endAngle);
    // The quarter turn added to the direction of the centre makes the angle handles point along
    // the arc, the way they are dragged.
    PutHandle(this, &handleAngle1, startPoint, 1, AngleTowards(startPoint, center) + kHalfPi,
              "ang1");
    PutHandle(this, &handleAngle2, endPoint, 1, AngleTowards(endPoint, center) + kHalfPi, "ang2");
}

void CArc::DragHandle(Vec3 p) {
    if (!activeHandle)
        return;
    CLevelObject::DragHandle(p);
    Vec3 at = activeHandle->pos;
    if (activeHandle == &handleCenter) {
        center = Snapped(at);
    } else if (activeHandle == &handleRadius) {
        radius = RadiusRule(at, center);
    } else if (activeHandle == &handleAngle1) {
        // Moving one end leaves the other where it is, and the span takes up the difference. It is
        // recomputed only if an angle was really taken.
        if (AngleRule(at, center, &startAngle))
            UpdateSpan();
    } else if (activeHandle == &handleAngle2) {
        if (AngleRule(at, center, &endAngle))
            UpdateSpan();
    }
    UpdateHandles();
}

void CArc::Translate(Vec3 d) {
    if (!selected)
        return;
    Vec3_AddTo(&center, &d);
    UpdateHandles();
}

void CArc::Scale(Vec3 c, float f) {
    if (!selected)
        return;
    ScalePoint(&center, c, f);
    // A uniform scale changes no directions, so the angles and the span stay as they are.
    radius *= f;
    UpdateHandles();
}

int CArc::EditorPlace(Vec3 p, int click) {
    switch (placeStep) {
    case 0:
        center = Snapped(p);
        radius = startAngle = span = 0.0f;
        endAngle = 0.0f;
        return OpeningStep(this, click);
    case 1:
        radius = RadiusRule(p, center);
        // One cursor position sets both the radius and the start. On the centre itself the start
        // keeps its earlier value, and the end and span set below still agree with it.
        AngleRule(p, center, &startAngle);
        // A first sixth of a circle, until the end is placed.
        endAngle = startAngle + 1.0471976f;
        span = 1.0471976f;
        return OpeningStep(this, click);
    default:
        // With the cursor on the centre, the end and span of the last good position remain.
        if (AngleRule(p, center, &endAngle))
            UpdateSpan();
        return FinishingStep(this, click);
    }
}

void CArc::DrawHandles() {
    if (!showHandles)
        return;
    // The lines below run between handle positions, so those must be placed first.
    UpdateHandles();
    if (gCanvas) {
        gCanvas->Line(handleCenter.pos, handleAngle1.pos, colour, colour);
        gCanvas->Line(handleCenter.pos, handleAngle2.pos, colour, colour);
        // Clearing the top byte at the centre makes this line fade in towards the radius handle,
        // unlike the two lines to the arc's ends.
        gCanvas->Line(handleCenter.pos, handleRadius.pos, colour & 0x00FFFFFFu, colour);
    }
    for (CHandle* handle : handles)
        handle->Draw();
}

void CArc::DrawOutline(uint32_t outlineColour, float z) {
    CLevelObject::DrawOutline(outlineColour, z);
    if (!gCanvas)
        return;
    int n = OutlineSegments(radius, span);
    gCanvas->BeginOutline();
    // The arc is open, so it needs n + 1 points for n pieces; with n it would stop one piece short
    // of the end.
    OutlineArcPoints(center, radius, startAngle, span, n + 1, n, z, outlineColour);
    gCanvas->EndOutline(0);
}

// ---- CArcEx ----

void CArcEx::UpdateHandles() {
    CArcEx::UpdateDerived();
    // This clears the list, so the width handle can be added only afterwards.
    CArc::UpdateHandles();
    Vec3 widthPoint;
    // Lies on the outer edge a quarter of the way along the arc, apart from the radius handle at
    // its middle. With radius 4 and width 1 it is 4.5 from the centre.
    Vec3_MulAdd(&widthPoint, &center, &quarterDir, width / 2.0f + radius);
    PutScaleHandle(this, &handleWidth, widthPoint, center, "width");
    // CArc's update recomputed only its own derived values.
    CArcEx::UpdateDerived();
}

namespace {

// Twice the handle's distance from the centre line, on the grid, 0.05..3.
float ArcWidthRule(const Vec3& p, const Vec3& center, float radius) {
    // Inside and outside count alike: for a radius of 4, a cursor 4.5 or 3.5 from the centre gives
    // a width of 1 before the grid.
    float w = std::fabs(2.0f * (PlanarDistance(p, center) - radius));
    Editor_SnapPos(&w);
    return ClampF(w, 0.05f, 3.0f);
}

} // namespace

void CArcEx::DragHandle(Vec3 p) {
    // A null activeHandle goes this way too, and CArc::DragHandle returns on it; below this test
    // the handle is known to be the width handle.
    if (activeHandle != &handleWidth) {
        CArc::DragHandle(p);
        return;
    }
    CLevelObject::DragHandle(p);
    width = ArcWidthRule(activeHandle->pos, center, radius);
    UpdateHandles();
}

void CArcEx::Scale(Vec3 c, float f) {
    if (!selected)
        return;
    // Done before CArc::Scale, which ends by placing the handles, the width handle among them. The
    // selection is tested above because the base's own test would come too late for the width.
    width *= f;
    CArc::Scale(c, f);
}

int CArcEx::EditorPlace(Vec3 p, int click) {
    switch (placeStep) {
    case 0:
        width = 0.0f;
        return CArc::EditorPlace(p, click);
    case 1:
        radius = RadiusRule(p, center);
        AngleRule(p, center, &startAngle);
        // A short stretch of 0.1 radians, not quite 6 degrees, stands in until the next step
        // places the end.
        endAngle = startAngle + 0.1f;
        span = 0.1f;
        return OpeningStep(this, click);
    case 2:
        if (AngleRule(p, center, &endAngle))
            UpdateSpan();
        return OpeningStep(this, click);
    default:
        // The fourth step: centre, radius with start, and end are settled, and the cursor's
        // distance from the arc now gives the width.
        width = ArcWidthRule(p, center, radius);
        return FinishingStep(this, click);
    }
}

void CArcEx::DrawOutline(uint32_t outlineColour, float z) {
    CLevelObject::DrawOutline(outlineColour, z);
    if (!gCanvas)
        return;
    float halfWidth = width / 2.0f;
    int n = OutlineSegments(radius, span);
    int m = OutlineSegments(halfWidth, kPi);
    Vec3 startPoint = PolarPoint(radius, startAngle);
    Vec3 endPoint = PolarPoint(radius, endAngle);
    // Goes once round the wall: along the outer edge, round the cap at the end, back along the
    // inner edge with a negative sweep, and round the cap at the start. Each piece leaves out its
    // last point because the next piece begins there, and closing the outline supplies the final
    // one. Changing the order or a sweep's sign would make the outline cross itself.
    gCanvas->BeginOutline();
    OutlineArcPoints(center, radius + halfWidth, startAngle, span, n, n, z, outlineColour);
    OutlineArcPoints(endPoint, halfWidth, endAngle, kPi, m, m, z, outlineColour);
    OutlineArcPoints(center, radius - halfWidth, endAngle, -span, n, n, z, outlineColour);
    OutlineArcPoints(startPoint, halfWidth, startAngle + kPi, kPi, m, m, z, outlineColour);
    gCanvas->EndOutline(1);
}

// ---- CCircle ----

void CCircle::UpdateHandles() {
    // Changes the pillar itself, not just its picture: PlaceDisc starts it with radius 0, and it
    // becomes 0.05 as soon as the handles are updated.
    if (radius < 0.05f)
        radius = 0.05f;
    handles.Clear();
    PutMoveHandle(this, &handleCenter, center, "center");
    Vec3 radiusPoint = RightOf(center, radius);
    PutScaleHandle(this, &handleRadius, radiusPoint, center, "radius");
}

void CCircle::DragHandle(Vec3 p) {
    DragDisc(this, p);
}

void CCircle::Translate(Vec3 d) {
    TranslateDisc(this, d);
}

void CCircle::Scale(Vec3 c, float f) {
    ScaleDisc(this, c, f);
}

int CCircle::EditorPlace(Vec3 p, int click) {
    return PlaceDisc(this, p, click, 0.0f);
}

void CCircle::DrawOutline(uint32_t outlineColour, float z) {
    CLevelObject::DrawOutline(outlineColour, z);
    if (!gCanvas)
        return;
    int n = OutlineSegments(radius, kTwoPi);
    gCanvas->BeginOutline();
    // A full turn in n points: one more would repeat the first, which the closed outline joins to
    // anyway.
    OutlineArcPoints(center, radius, 0.0f, kTwoPi, n, n, z, outlineColour);
    gCanvas->EndOutline(1);
}

// ---- CFinish ----

void CFinish::UpdateHandles() {
    handles.Clear();
    PutMoveHandle(this, &handleCenter, center, "center");
    PutScaleHandle(this, &handleRadius, RightOf(center, radius), center, "radius");
}

void CFinish::DragHandle(Vec3 p) {
    DragDisc(this, p);
}

void CFinish::Translate(Vec3 d) {
    TranslateDisc(this, d);
}

void CFinish::Scale(Vec3 c, float f) {
    ScaleDisc(this, c, f);
}

int CFinish::EditorPlace(Vec3 p, int click) {
    // Starts at the smallest radius RadiusRule allows.
    return PlaceDisc(this, p, click, 0.1f);
}

void CFinish::DrawOutline(uint32_t outlineColour, float z) {
    CLevelObject::DrawOutline(outlineColour, z);
    // The circle lies on the table, so z has no effect on it.
    DrawCircleLines(center, radius, 16, outlineColour);
}

// ---- CBall ----

void CBall::SetEditedPosition(float x, float y) {
    // start moves as well, so that Reset brings the ball back here, and prevPos so that the edit
    // does not look like movement. The height comes from the radius.
    Vec3_Set(&pos, x, y, radius);
    start = pos;
    prevPos = pos;
}

void CBall::SetEditedRadius(float r) {
    radius = r;
    // The constructor's formula, repeated because the mass depends on the radius: radius 0.5 with
    // density 1 gives 1.5 + 1.5 = 3.
    mass = radius * density * 3.0f + 1.5f;
    // The ball rests on the board, as the loader places it.
    pos.z = start.z = prevPos.z = radius;
}

void CBall::UpdateHandles() {
    handles.Clear();
    // pos.z is the radius, so the centre handle gets a point of its own at height 0.
    Vec3 onTable = {pos.x, pos.y, 0.0f};
    PutMoveHandle(this, &handleCenter, onTable, "center");
    PutScaleHandle(this, &handleRadius, RightOf(pos, radius), onTable, "radius");
}

namespace {

float BallRadiusRule(const Vec3& p, const Vec3& center) {
    float r = PlanarDistance(p, center);
    Editor_SnapPos(&r);
    return ClampF(r, 0.15f, 1.0f);
}

} // namespace

void CBall::DragHandle(Vec3 p) {
    if (!activeHandle)
        return;
    CLevelObject::DragHandle(p);
    if (activeHandle == &handleCenter) {
        Vec3 at = Snapped(activeHandle->pos);
        SetEditedPosition(at.x, at.y);
    } else if (activeHandle == &handleRadius) {
        SetEditedRadius(BallRadiusRule(activeHandle->pos, pos));
    }
    UpdateHandles();
}

void CBall::Translate(Vec3 d) {
    if (!selected)
        return;
    // The offset's z is left out; the ball's height follows from its radius.
    SetEditedPosition(pos.x + d.x, pos.y + d.y);
    UpdateHandles();
}

void CBall::Scale(Vec3 c, float f) {
    if (!selected)
        return;
    Vec3 at = pos;
    // Scales a copy, of which only x and y are used. The height is set again once SetEditedRadius
    // has the new radius.
    ScalePoint(&at, c, f);
    SetEditedPosition(at.x, at.y);
    SetEditedRadius(radius * f);
    UpdateHandles();
}

int CBall::EditorPlace(Vec3 p, int click) {
    if (placeStep == 0) {
        Vec3 at = Snapped(p);
        // Set directly first because SetEditedPosition takes the height from it; SetEditedRadius
        // then brings the mass into line.
        radius = 0.15f;
        SetEditedPosition(at.x, at.y);
        SetEditedRadius(0.15f);
        return OpeningStep(this, click);
    }
    SetEditedRadius(BallRadiusRule(p, pos));
    return FinishingStep(this, click);
}

// ---- CMushroom ----

void CMushroom::UpdateHandles() {
    // Pins the spring to the table, whatever height a drag, move or scale has given the centre.
    center.z = 0.0f;
    handles.Clear();
    PutMoveHandle(this, &handleCenter, center, "center");
    PutScaleHandle(this, &handleRadius, RightOf(center, radius), center, "radius");
}

void CMushroom::DragHandle(Vec3 p) {
    DragDisc(this, p);
}

void CMushroom::Translate(Vec3 d) {
    TranslateDisc(this, d);
}

void CMushroom::Scale(Vec3 c, float f) {
    ScaleDisc(this, c, f);
}

int CMushroom::EditorPlace(Vec3 p, int click) {
    if (placeStep == 0) {
        // Unlike PlaceDisc, this step sets a strength and leaves the radius as it was until the
        // second step.
        center = Snapped(p);
        strength = 1.0f;
        return OpeningStep(this, click);
    }
    radius = RadiusRule(p, center);
    return FinishingStep(this, click);
}

void CMushroom::DrawOutline(uint32_t outlineColour, float z) {
    CLevelObject::DrawOutline(outlineColour, z);
    DrawCircleLines(center, radius, 16, outlineColour);
}

// ---- CMagnet ----

void CMagnet::UpdateHandles() {
    handles.Clear();
    PutMoveHandle(this, &handleCenter, center, "center");
    // The strength is shown as an offset along x: -2 on a magnet at x = 1 puts the handle at -1,
    // and StrengthRule reads -2 back from there.
    PutHandle(this, &handleStrength, RightOf(center, strength), 1, 0.0f, "strength");
}

namespace {

// The offset along x on the grid; under 1 it becomes -1 or +1 (an offset of 0 counts as
// +1, so the magnet keeps attracting), then -3..3.
float StrengthRule(const Vec3& p, const Vec3& center) {
    // Only x counts. Snapped offsets of 0.4, -0.4 and 5 become 1, -1 and 3, so neither dragging
    // nor placing leaves a magnet without strength.
    float s = p.x - center.x;
    Editor_SnapPos(&s);
    if (std::fabs(s) < 1.0f)
        s = s < 0.0f ? -1.0f : 1.0f;
    return ClampF(s, -3.0f, 3.0f);
}

} // namespace

void CMagnet::DragHandle(Vec3 p) {
    if (!activeHandle)
        return;
    CLevelObject::DragHandle(p);
    if (activeHandle == &handleCenter)
        center = Snapped(activeHandle->pos);
    else if (activeHandle == &handleStrength)
        strength = StrengthRule(activeHandle->pos, center);
    UpdateHandles();
}

void CMagnet::Translate(Vec3 d) {
    if (!selected)
        return;
    Vec3_AddTo(&center, &d);
    UpdateHandles();
}

void CMagnet::Scale(Vec3 c, float f) {
    if (!selected)
        return;
    ScalePoint(&center, c, f);
    // Treated as a length like the radius of a disc; the range of StrengthRule is not applied
    // here.
    strength *= f;
    UpdateHandles();
}

int CMagnet::EditorPlace(Vec3 p, int click) {
    if (placeStep == 0) {
        center = Snapped(p);
        strength = 1.0f;
        return OpeningStep(this, click);
    }
    strength = StrengthRule(p, center);
    return FinishingStep(this, click);
}

void CMagnet::DrawOutline(uint32_t outlineColour, float z) {
    CLevelObject::DrawOutline(outlineColour, z);
    // A negative strength has the same circle as a positive one, so the sign is dropped for the
    // radius.
    DrawCircleLines(center, std::fabs(strength), 16, outlineColour);
}

// ---- CHole ----

void CHole::UpdateHandles() {
    // Dragging, moving, scaling and placing a hole all end in UpdateHandles, so this one call
    // covers each of them.
    UpdateBowl();
    handles.Clear();
    PutMoveHandle(this, &handleCenter, center, "center");
    PutScaleHandle(this, &handleRadius, RightOf(center, radius), center, "radius");
}

void CHole::DragHandle(Vec3 p) {
    DragDisc(this, p);
}

void CHole::Translate(Vec3 d) {
    TranslateDisc(this, d);
}

void CHole::Scale(Vec3 c, float f) {
    ScaleDisc(this, c, f);
}

int CHole::EditorPlace(Vec3 p, int click) {
    return PlaceDisc(this, p, click, 0.0f);
}

void CHole::DrawOutline(uint32_t outlineColour, float) {
    // The rim is drawn flat on the table, and the hole keeps its last colour.
    DrawCircleLines(center, radius, OutlineSegments(radius, kTwoPi) + 2, outlineColour);
}

// ---- CWind ----

void CWind::UpdateHandles() {
    center.z = 0.0f;
    handles.Clear();
    PutMoveHandle(this, &handleCenter, center, "center");
    Vec3 tip;
    // The tip is the centre moved by reach along dir, which DragHandle keeps at unit length.
    Vec3_MulAdd(&tip, &center, &dir, reach);
    PutMoveHandle(this, &handleDirection, tip, "direction");
}

float CWind::DistanceTo(Vec3 p) {
    Vec3 along;
    Vec3_Scaled(&along, &dir, reach);
    along.z = 0.0f;
    Vec3 a = {p.x - center.x, p.y - center.y, 0.0f};
    float lengthSquared = Vec3_Dot(&along, &along);
    // How far along the wind's line the nearest point lies, held between the centre (0) and the
    // tip (1). For a centre at (0, 0) and a tip at (4, 0), the point (6, 3) gives 24 / 16 = 1.5,
    // held to 1, so it is measured from the tip: about 3.6. A reach of 0 would divide by zero and
    // is measured from the centre.
    float t =
        lengthSquared > 0.0f ? ClampF(Vec3_Dot(&a, &along) / lengthSquared, 0.0f, 1.0f) : 0.0f;
    Vec3 nearest = {center.x + along.x * t, center.y + along.y * t, 0.0f};
    return PlanarDistance(p, nearest);
}

void CWind::DragHandle(Vec3 p) {
    if (!activeHandle)
        return;
    CLevelObject::DragHandle(p);
    if (activeHandle == &handleCenter) {
        // Taken without the grid, unlike the other centres. dir and reach stay, so the tip moves
        // along.
        center = activeHandle->pos;
    } else if (activeHandle == &handleDirection) {
        float length;
        float a = Object_ToPolar(&activeHandle->pos, &center, &length);
        // A tip dropped on the centre has no direction and would divide by zero below; the wind
        // then keeps its old one.
        if (length > 0.0f) {
            reach = length;
            // An offset of (3, 4) gives reach 5 and dir (0.6, 0.8). dir, angle and reach describe
            // the same tip and have to change together.
            Vec3_Set(&dir, (activeHandle->pos.x - center.x) / length,
                     (activeHandle->pos.y - center.y) / length, 0.0f);
            angle = a;
        }
    }
    UpdateHandles();
}

void CWind::Translate(Vec3 d) {
    if (!selected)
        return;
    Vec3_AddTo(&center, &d);
    UpdateHandles();
}

void CWind::Scale(Vec3 c, float f) {
    if (!selected)
        return;
    ScalePoint(&center, c, f);
    reach *= f;
    UpdateHandles();
}
