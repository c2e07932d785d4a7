// The editor's view of the running level: one list of every object (gEditorObjects, in
// editorstate.h) beside the world's lists of each kind, kept in step as objects are
// added and deleted.
#pragma once

class CLevelObject;

// Puts a new object into the world list of its kind and into gEditorObjects. Returns the
// object; an object of no known kind is deleted and null returned.
CLevelObject* Level_AddObject(CLevelObject* object);
// gEditorObjects anew from the world lists: walls (the border walls too), finishes,
// balls, magnets, mushrooms, holes, winds.
void Editor_RegisterObjects();
void Editor_DeselectAll();
// Removes the object from gEditorObjects and from its world list and deletes it. A
// pointer the editor holds to it (new or current object) is let go.
void Editor_DeleteObject(CLevelObject* object);
void Editor_DeleteSelected();
// Deletes the object under construction and ends the creation.
void Editor_CancelCreate();
