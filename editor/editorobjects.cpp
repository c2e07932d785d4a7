/*
 * Keeps two views of the level in step: the world's lists by kind, which hold the objects for
 * deletion, and gEditorObjects, which repeats the same pointers for the editor. Adding and
 * deleting touch both sides, and after a change made directly to the world lists
 * Editor_RegisterObjects must rebuild the editor's list.
 */
#include "editor/editorobjects.h"

#include "editor/editorstate.h"
#include "world/level.h"

namespace {

template <typename T>
void RegisterAll(CPtrArray<T>& list) {
    for (T* object : list)
        gEditorObjects.Add(object);
}

// Removes the first occurrence; 1 when the list held the pointer.
template <typename T, typename U>
int RemoveFrom(CPtrArray<T>& list, U* object) {
    // Compared as CLevelObject pointers, since the lists hold different derived types. It returns
    // right after the removal, so the shifted indices are not used.
    for (uint32_t i = 0; i < list.count; ++i)
        if (static_cast<CLevelObject*>(list[i]) == object) {
            list.RemoveAt(static_cast<int>(i));
            return 1;
        }
    return 0;
}

} // namespace

// Takes over the object. The casts rely on GetType matching the real class, and five kinds share
// gWalls.
CLevelObject* Level_AddObject(CLevelObject* object) {
    if (!object)
        return nullptr;
    switch (object->GetType()) {
    case OBJ_LINE:
    case OBJ_LINEEX:
    case OBJ_ARC:
    case OBJ_ARCEX:
    case OBJ_CIRCLE:
        gWalls.Add(static_cast<CWall*>(object));
        break;
    case OBJ_FINISH:
        gFinishes.Add(static_cast<CFinish*>(object));
        break;
    case OBJ_BALL:
        gBalls.Add(static_cast<CBall*>(object));
        break;
    case OBJ_MUSHROOM:
        gMushrooms.Add(static_cast<CMushroom*>(object));
        break;
    case OBJ_MAGNET:
        gMagnets.Add(static_cast<CMagnet*>(object));
        break;
    case OBJ_HOLE:
        gHoles.Add(static_cast<CHole*>(object));
        break;
    case OBJ_WIND:
        gWinds.Add(static_cast<CWind*>(object));
        break;
    default:
        // The caller's pointer is dead after this, so only the returned value may be used.
        delete object;
        return nullptr;
    }
    gEditorObjects.Add(object);
    return object;
}

void Editor_RegisterObjects() {
    // Emptied first so that no object is listed twice; the world lists are only read.
    gEditorObjects.Clear();
    RegisterAll(gWalls);
    RegisterAll(gFinishes);
    RegisterAll(gBalls);
    RegisterAll(gMagnets);
    RegisterAll(gMushrooms);
    RegisterAll(gHoles);
    RegisterAll(gWinds);
}

void Editor_DeselectAll() {
    for (CLevelObject* object : gEditorObjects)
        object->selected = 0;
}

void Editor_DeleteObject(CLevelObject* object) {
    if (!object)
        return;
    RemoveFrom(gEditorObjects, object);
    // Wall meshes exist only during a play-test, so none refers to the wall.
    int held = RemoveFrom(gWalls, object) || RemoveFrom(gFinishes, object) ||
               RemoveFrom(gBalls, object) || RemoveFrom(gMagnets, object) ||
               RemoveFrom(gMushrooms, object) || RemoveFrom(gHoles, object) ||
               RemoveFrom(gWinds, object);
    // The editor's pointers are let go before the delete so that none is left dangling.
    if (gNewObject == object)
        gNewObject = nullptr;
    if (gCurrentObject == object)
        gCurrentObject = nullptr;
    // An object found in no world list is taken out of the editor's list but not deleted.
    if (held)
        delete object;
}

void Editor_DeleteSelected() {
    uint32_t i = 0;
    while (i < gEditorObjects.count) {
        if (gEditorObjects[i]->selected)
            Editor_DeleteObject(gEditorObjects[i]); // the next object moves into place i
        else
            ++i;
    }
}

void Editor_CancelCreate() {
    if (!gNewObject)
        return;
    // The pointer is passed by value, so the callee may clear gNewObject while deleting the
    // object.
    Editor_DeleteObject(gNewObject);
    gNewObject = nullptr;
    gCurrentObject = nullptr;
    Editor_EndCapture();
}
