// The running level: its object lists, its texture names, and the level text loader.
//
// A level is plain text, one object per line: a keyword (compared without case) and up
// to six numbers. The lists below hold the loaded objects in the order of their lines,
// which is the order the physics processes them in; gWalls always starts with the four
// border walls. One level is loaded at a time.
#pragma once

#include "core/array.h"
#include "world/levelobject.h"

#include <cstddef>

#define LEVEL_TEXTURE_NAME_LENGTH 64 // texture name fields: at most 63 characters
#define LEVEL_LINE_LENGTH 255        // a level text line holds at most 255 characters
#define LEVEL_PATH_LENGTH 256

extern CPtrArray<CWall> gWalls;
extern CPtrArray<CBall> gBalls;
extern CPtrArray<CFinish> gFinishes;
extern CPtrArray<CHole> gHoles;
extern CPtrArray<CMushroom> gMushrooms;
extern CPtrArray<CMagnet> gMagnets;
extern CPtrArray<CWind> gWinds;

// The names the level text gives ("material", "materialball", "background"); the mirror
// ball's name has no keyword.
extern char gBoardTextureName[LEVEL_TEXTURE_NAME_LENGTH];
extern char gBallTextureName[LEVEL_TEXTURE_NAME_LENGTH];
extern char gBallMirrorTextureName[LEVEL_TEXTURE_NAME_LENGTH];
extern char gBackgroundName[LEVEL_TEXTURE_NAME_LENGTH];
// Every level is played with walls 0.6 high; no keyword changes it.
extern float gWallHeight;

// The files the scene loads for the level: each name looked up from the level's folder
// upwards, or the fixed fallback when it is not found. The scene builder loads the
// textures and the background image from these.
struct SLevelFiles {
    char ballTexture[LEVEL_PATH_LENGTH];
    char ballMirrorTexture[LEVEL_PATH_LENGTH];
    char boardTexture[LEVEL_PATH_LENGTH];
    char background[LEVEL_PATH_LENGTH];
};
extern SLevelFiles gLevelFiles;

// Arc angles are degrees in the text, read into radians with this one float product.
inline constexpr float kLevelDegreesToRadians = 0.017453292f;

enum ELevelFileKind {
    LEVELFILE_BALL,
    LEVELFILE_BALL_MIRROR,
    LEVELFILE_BOARD,
    LEVELFILE_BACKGROUND,
};
// The file the loader takes for a name in a level of that folder: the name looked up
// from the folder upwards, else the kind's fallback. out holds LEVEL_PATH_LENGTH bytes.
void Level_ResolveFile(char* out, ELevelFileKind kind, const char* name, const char* folder);

// The level used when a level file cannot be opened: two balls near the top edge and a
// finish for both at the centre.
extern const char kDefaultLevelText[];

// Opens the path through the file system, parses it with its folder; a file that cannot
// be opened gives the built-in default level. Reports nothing either way.
void Level_Load(const char* path);
// Builds the running level from a NUL-terminated text.
void Level_Parse(const char* text, const char* folder);
// The same for a text of a known length (it need not end with a NUL).
void Level_ParseBuffer(const char* text, size_t length, const char* folder);
// Deletes every object of the seven lists and forgets the level's files.
void Level_Clear();

// Removes and deletes a list's objects from the last to the first.
template <typename T>
void LevelObjects_DeleteAll(CPtrArray<T>& list) {
    while (list.count > 0) {
        T* object = list[list.count - 1];
        list.RemoveAt(static_cast<int>(list.count - 1));
        delete object;
    }
}

// Appends the pointer unless the list already holds it.
template <typename T>
void PtrList_AddUnique(CPtrArray<T>& list, T* pointer) {
    for (T* item : list)
        if (item == pointer)
            return;
    list.Add(pointer);
}

// Looks for name in folder (which ends with a backslash), then in each folder above it;
// never the bare name. 1 and the path in out (outSize bytes), or 0.
int FindFileUpwards(char* out, size_t outSize, const char* name, const char* folder);
