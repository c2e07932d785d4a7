// The level editor: its state and controls, the objects it edits, the history, the
// level text writer and the drawing of outlines and handles.
#pragma once

#include "editor/editorcamera.h"
#include "editor/editorcanvas.h"
#include "editor/editorcontrols.h"
#include "editor/editorobjects.h"
#include "editor/editorrender.h"
#include "editor/editorstate.h"
#include "editor/leveleditor.h"
#include "editor/levelwriter.h"
#include "editor/objectcopy.h"
#include "editor/playtest.h"
#include "editor/undo.h"
#include "world/editorsnap.h"
