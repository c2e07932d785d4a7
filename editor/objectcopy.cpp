/*
 * Duplicates a level object for the editor. Editor_CloneObject picks a clone function by the
 * object's kind; that function constructs a new object from the source's geometry, then overwrites
 * the fields the constructor does not take or may work out differently. Most kinds finish in
 * CopyEditorFields, which carries over selection, placement state and handles; holes rebuild their
 * handles instead. The copy is allocated with new and handed to the caller, and nothing here adds
 * it to a level's lists.
 */
#include "editor/objectcopy.h"

#include "world/levelobject.h"

#include <cstddef>
#include <new>

namespace {

// The handles a kind holds as members, so that a copy's handle pointers can be moved
// from the source's members to its own.
template <typename T, size_t N>
void CopyHandles(T* copy, T* source, CHandle T::*const (&members)[N]) {
    // Copies the handles' values; the pointers to them are dealt with separately below.
    for (CHandle T::*member : members)
        copy->*member = source->*member;
    // Drops whatever the constructor listed, so that the list mirrors the source's and has no
    // duplicates.
    copy->handles.Clear();
    // Keeps the source's order and translates by member: an entry &source->handlePos2 becomes
    // &copy->handlePos2. A handle missing from members is left out of the copy's list, so each
    // kHandles table must name all handles of its kind.
    for (CHandle* handle : source->handles)
        for (CHandle T::*member : members)
            if (handle == &(source->*member))
                copy->handles.Add(&(copy->*member));
    // Stays null when the source has no active handle. Copying the pointer itself would leave the
    // copy pointing into the source.
    copy->activeHandle = nullptr;
    for (CHandle T::*member : members)
        if (source->activeHandle == &(source->*member))
            copy->activeHandle = &(copy->*member);
}

// The last step of a clone, returning the copy so callers can return it directly. N is deduced
// from the table, so adding a handle to kHandles needs no count changed elsewhere.
template <typename T, size_t N>
T* CopyEditorFields(T* copy, T* source, CHandle T::*const (&members)[N]) {
    copy->selected = source->selected;
    copy->hovered = source->hovered;
    copy->colour = source->colour;
    copy->showHandles = source->showHandles;
    copy->placeStep = source->placeStep;
    CopyHandles(copy, source, members);
    return copy;
}

CLevelObject* CloneLine(CLine* source) {
    static CHandle CLine::*const kHandles[] = {&CLine::handlePos1, &CLine::handlePos2};
    CLine* copy = new CLine(source->pos1, source->pos2);
    // Not a constructor argument, so it is set by hand. The level writer leaves out border walls;
    // a copy that lost the flag would be saved as an ordinary wall.
    copy->border = source->border;
    return CopyEditorFields(copy, source, kHandles);
}

CLevelObject* CloneLineEx(CLineEx* source) {
    static CHandle CLineEx::*const kHandles[] = {&CLineEx::handlePos1, &CLineEx::handlePos2,
                                                 &CLineEx::handleWidth};
    CLineEx* copy = new CLineEx(source->pos1, source->pos2, source->width);
    copy->border = source->border;
    // The stored midpoint and normal are taken over as they are, so the copy matches the source
    // exactly whatever the constructor worked out.
    copy->mid = source->mid;
    copy->normal = source->normal;
    return CopyEditorFields(copy, source, kHandles);
}

// Shared by both arc kinds. Centre, radius and start angle come through the constructor alone;
// span is passed there too but set again here, so the stored value is the one that counts.
void CopyArcFields(CArc* copy, CArc* source) {
    copy->border = source->border;
    copy->endAngle = source->endAngle;
    copy->span = source->span;
    copy->midDir = source->midDir;
}

CLevelObject* CloneArc(CArc* source) {
    static CHandle CArc::*const kHandles[] = {&CArc::handleCenter, &CArc::handleRadius,
                                              &CArc::handleAngle1, &CArc::handleAngle2};
    CArc* copy = new CArc(source->center, source->radius, source->startAngle, source->span);
    CopyArcFields(copy, source);
    return CopyEditorFields(copy, source, kHandles);
}

CLevelObject* CloneArcEx(CArcEx* source) {
    // Needs its own table of five: with the four of CArc, handleWidth would be neither copied nor
    // listed.
    static CHandle CArcEx::*const kHandles[] = {&CArcEx::handleCenter, &CArcEx::handleRadius,
                                                &CArcEx::handleAngle1, &CArcEx::handleAngle2,
                                                &CArcEx::handleWidth};
    CArcEx* copy =
        new CArcEx(source->center, source->radius, source->startAngle, source->span, source->width);
    CopyArcFields(copy, source);
    // These two belong to CArcEx alone, so CopyArcFields cannot reach them.
    copy->quarterPoint = source->quarterPoint;
    copy->quarterDir = source->quarterDir;
    return CopyEditorFields(copy, source, kHandles);
}

CLevelObject* CloneCircle(CCircle* source) {
    static CHandle CCircle::*const kHandles[] = {&CCircle::handleCenter, &CCircle::handleRadius};
    CCircle* copy = new CCircle(source->center, source->radius);
    copy->border = source->border;
    return CopyEditorFields(copy, source, kHandles);
}

// The constructor takes the geometry and the number of balls required. The state of play is added
// afterwards, so a finish holding 2 of 3 balls still counts 2 in the copy.
CLevelObject* CloneFinish(CFinish* source) {
    static CHandle CFinish::*const kHandles[] = {&CFinish::handleCenter, &CFinish::handleRadius};
    CFinish* copy = new CFinish(source->center, source->radius, source->ballsRequired);
    copy->ballsIn = source->ballsIn;
    copy->lastChangeTime = source->lastChangeTime;
    copy->finishKind = source->finishKind;
    copy->open = source->open;
    return CopyEditorFields(copy, source, kHandles);
}

// Built at the start position, then given the live motion state. Start and current position are
// kept apart: a ball that started at (0, 0) and rolled to (3, 1) has both in its copy, and a reset
// can still send it back.
CLevelObject* CloneBall(CBall* source) {
    static CHandle CBall::*const kHandles[] = {&CBall::handleCenter, &CBall::handleRadius};
    CBall* copy = new CBall(source->start, source->radius, source->density, source->magnetism);
    copy->orientation = source->orientation;
    copy->start = source->start;
    copy->pos = source->pos;
    copy->vel = source->vel;
    // Copied along with the density rather than worked out again, so the copy carries the mass the
    // source has now.
    copy->mass = source->mass;
    copy->force = source->force;
    copy->prevPos = source->prevPos;
    copy->effVel = source->effVel;
    copy->state = source->state;
    copy->stateTime = source->stateTime;
    // The finish a ball sits in belongs to the live level, not to the copy's snapshot:
    // the copy would point at it after it is gone. The next reset finds the finish again.
    copy->inFinish = 0;
    copy->finish = nullptr;
    return CopyEditorFields(copy, source, kHandles);
}

CLevelObject* CloneMushroom(CMushroom* source) {
    static CHandle CMushroom::*const kHandles[] = {&CMushroom::handleCenter,
                                                   &CMushroom::handleRadius};
    CMushroom* copy = new CMushroom(source->center, source->radius, source->strength);
    copy->lastHitTime = source->lastHitTime;
    return CopyEditorFields(copy, source, kHandles);
}

// Centre and strength are all that is copied besides the editor fields.
CLevelObject* CloneMagnet(CMagnet* source) {
    static CHandle CMagnet::*const kHandles[] = {&CMagnet::handleCenter, &CMagnet::handleStrength};
    CMagnet* copy = new CMagnet(source->center, source->strength);
    return CopyEditorFields(copy, source, kHandles);
}

CLevelObject* CloneHole(CHole* source) {
    // Only the geometry: the copy starts unselected, and its handles and bowl are made
    // from it.
    CHole* copy = new CHole(source->center, source->radius, 5.0f);
    // Replaces the bowl the constructor made with the source's own, so the copy's bowlFactor is
    // the source's and not one that follows from the 5.0 passed above.
    copy->bowlCenter = source->bowlCenter;
    copy->bowlRadius = source->bowlRadius;
    copy->bowlFactor = source->bowlFactor;
    // Has to come after the geometry is final, because the handles are placed from it.
    copy->UpdateHandles();
    // Returns without CopyEditorFields, so colour, showHandles and placeStep also stay as the
    // constructor left them.
    return copy;
}

CLevelObject* CloneWind(CWind* source) {
    static CHandle CWind::*const kHandles[] = {&CWind::handleCenter, &CWind::handleDirection};
    CWind* copy = new CWind(source->center, source->angle, source->reach);
    // The direction is stored beside the angle, so both are carried over and stay in step.
    copy->dir = source->dir;
    return CopyEditorFields(copy, source, kHandles);
}

// The casts rely on GetType naming the real class. A new kind needs a clone function and a case
// here; without them it yields null and is not copied.
CLevelObject* CloneByKind(CLevelObject* object) {
    switch (object->GetType()) {
    case OBJ_LINE:
        return CloneLine(static_cast<CLine*>(object));
    case OBJ_LINEEX:
        return CloneLineEx(static_cast<CLineEx*>(object));
    case OBJ_ARC:
        return CloneArc(static_cast<CArc*>(object));
    case OBJ_ARCEX:
        return CloneArcEx(static_cast<CArcEx*>(object));
    case OBJ_CIRCLE:
        return CloneCircle(static_cast<CCircle*>(object));
    case OBJ_FINISH:
        return CloneFinish(static_cast<CFinish*>(object));
    case OBJ_BALL:
        return CloneBall(static_cast<CBall*>(object));
    case OBJ_MUSHROOM:
        return CloneMushroom(static_cast<CMushroom*>(object));
    case OBJ_MAGNET:
        return CloneMagnet(static_cast<CMagnet*>(object));
    case OBJ_HOLE:
        return CloneHole(static_cast<CHole*>(object));
    case OBJ_WIND:
        return CloneWind(static_cast<CWind*>(object));
    default:
        return nullptr;
    }
}

} // namespace

// Null comes back for a null object, a kind without a clone function, or memory running out. The
// caller must test for it and cannot tell the three apart.
CLevelObject* Editor_CloneObject(CLevelObject* object) {
    if (!object)
        return nullptr;
    try {
        return CloneByKind(object);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
