#include "editor/undo.h"

#include "editor/editorobjects.h"
#include "editor/editorstate.h"
#include "editor/objectcopy.h"
#include "world/levelobject.h"

#include <new>

CPtrArray<UndoSnapshot> gUndoStack;
int gUndoPos = 0;

namespace {

// Copies of every object of the list, in order; null when any copy fails (the ones made
// are deleted again).
UndoSnapshot* CopyAll(CPtrArray<CLevelObject>& objects) {
    UndoSnapshot* snapshot = nullptr;
    try {
        snapshot = new UndoSnapshot(2);
        for (CLevelObject* object : objects) {
            CLevelObject* copy = Editor_CloneObject(object);
            if (!copy) {
                UndoSnapshot_Free(snapshot);
                return nullptr;
            }
            try {
                snapshot->Add(copy);
            } catch (const std::bad_alloc&) {
                delete copy;
                throw;
            }
        }
    } catch (const std::bad_alloc&) {
        UndoSnapshot_Free(snapshot);
        return nullptr;
    }
    return snapshot;
}

void DropNewest() {
    UndoSnapshot* last = gUndoStack[gUndoStack.count - 1];
    gUndoStack.RemoveAt(static_cast<int>(gUndoStack.count - 1));
    UndoSnapshot_Free(last);
}

// The level's objects replaced by copies of the snapshot at position. The copies are
// made before anything is deleted, so a failed copy leaves the level as it was.
int Restore(int position) {
    UndoSnapshot* copies = CopyAll(*gUndoStack[static_cast<uint32_t>(position)]);
    if (!copies)
        return 0;
    Editor_EndInteraction();
    while (gEditorObjects.count > 0)
        Editor_DeleteObject(gEditorObjects[0]);
    for (CLevelObject* copy : *copies)
        Level_AddObject(copy);
    copies->Clear(); // the level owns them now
    delete copies;
    gUndoPos = position;
    return 1;
}

} // namespace

void UndoSnapshot_Free(UndoSnapshot* snapshot) {
    if (!snapshot)
        return;
    for (CLevelObject* copy : *snapshot)
        delete copy;
    delete snapshot;
}

int Undo_Push() {
    UndoSnapshot* snapshot = CopyAll(gEditorObjects);
    if (!snapshot)
        return 0;
    while (gUndoStack.count > 0 && static_cast<int>(gUndoStack.count) - 1 > gUndoPos)
        DropNewest();
    if (gUndoStack.count >= UNDO_MAX_SNAPSHOTS) {
        UndoSnapshot* oldest = gUndoStack[0];
        gUndoStack.RemoveAt(0);
        UndoSnapshot_Free(oldest);
    }
    try {
        gUndoStack.Add(snapshot);
    } catch (const std::bad_alloc&) {
        UndoSnapshot_Free(snapshot);
        return 0;
    }
    gUndoPos = static_cast<int>(gUndoStack.count) - 1;
    return 1;
}

void Undo_Clear() {
    while (gUndoStack.count > 0)
        DropNewest();
}

void Undo_Reset() {
    Undo_Clear();
    gUndoPos = 0;
    Undo_Push();
}

int Editor_Undo() {
    if (gUndoPos < 1 || static_cast<uint32_t>(gUndoPos) > gUndoStack.count)
        return 0;
    return Restore(gUndoPos - 1);
}

int Editor_Redo() {
    if (gUndoPos + 1 >= static_cast<int>(gUndoStack.count))
        return 0;
    return Restore(gUndoPos + 1);
}
