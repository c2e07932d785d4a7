// Shared set-up of the editor tests: an empty editor over a level from text.
#pragma once

#include "editor/editor.h"
#include "world/level.h"

namespace editortest {

inline void ResetEditor() {
    Undo_Clear();
    gUndoPos = 0;
    gEditorObjects.Clear();
    Level_Clear();
    gNewObject = gCurrentObject = nullptr;
    captureMode = 0;
    snap = 1;
    gSnapStep = 0.25f;
    gSnapAngleStep = 0.2617994f;
    gPickRadius = 0.2f;
}

// A level from text, registered with the editor as its Init does.
inline void LoadLevel(const char* text, const char* folder = "") {
    ResetEditor();
    Level_Parse(text, folder);
    Editor_RegisterObjects();
}

} // namespace editortest
