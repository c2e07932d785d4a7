// Copies of level objects, for the undo history.
#pragma once

class CLevelObject;

// A new object of the same kind with every field of the source; its handles are its own
// (the handle list and the active handle point into the copy). A hole copies only its
// geometry and starts unselected. Null for an unknown kind, or when memory runs out.
CLevelObject* Editor_CloneObject(CLevelObject* object);
