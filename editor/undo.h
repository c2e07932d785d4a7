// The editor's history: after every finished change a snapshot copies every object of
// the level; undo and redo put copies of an earlier or later snapshot in their place.
//
// The stack is bounded: a push onto a full stack drops the oldest snapshot. A snapshot
// is pushed whole or not at all (a copy that cannot be made leaves the stack as it was).
#pragma once

#include "core/array.h"

class CLevelObject;

#define UNDO_MAX_SNAPSHOTS 100

typedef CPtrArray<CLevelObject> UndoSnapshot; // copies owned by the snapshot

extern CPtrArray<UndoSnapshot> gUndoStack; // oldest first
extern int gUndoPos;                       // the snapshot the level matches now

// Drops the redo tail and appends a snapshot of gEditorObjects. 1, or 0 when a copy
// could not be made (the stack unchanged).
int Undo_Push();
// Deletes every snapshot, newest first; gUndoPos is left to the caller.
void Undo_Clear();
// Undo_Clear, position 0, one snapshot of the level as it is.
void Undo_Reset();
// Step back or forward one snapshot; 0 when there is none (or its copies cannot be
// made: the level then stays as it is).
int Editor_Undo();
int Editor_Redo();
// Deletes the snapshot's copies and the snapshot.
void UndoSnapshot_Free(UndoSnapshot* snapshot);
