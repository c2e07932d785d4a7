// The level text writer: the running level saved as the level text the loader reads
// back (world/level.h), with the editor's header and one comment line per section.
#pragma once

#include <cstddef>
#include <string>

struct SLevelSaveResult {
    int written = 0; // the file is in place
    // What will not read back as it is now, one line each (a texture name the loader
    // would resolve to another file, a line too long for the loader); or why the file
    // could not be written.
    std::string problems;
};

// The level as text, as Editor_SaveLevel writes it for path (the path matters to the
// texture names: the loader looks them up from the file's folder).
std::string Editor_LevelText(const char* path, std::string* problems);
// Writes the text through the file system; a missing folder on the way is created. The
// old file stays whole when anything fails.
SLevelSaveResult Editor_SaveLevel(const char* path);
