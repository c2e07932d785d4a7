/*
 * Turns level text into the global object lists and picks the files the scene will load.
 * Level_Load reads the file, or falls back to the built-in text, and both ways end in
 * Level_ParseBuffer. That resets the names, clears the old level, adds the border walls and then
 * hands the text line by line to ParseLine, which appends at most one object per line. The file
 * names are looked up last, because any line may still change them.
 */
#include "world/level.h"

#include "core/memtrack.h"
#include "core/pathutil.h"
#include "core/trace.h"
#include "core/vfs.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

CPtrArray<CWall> gWalls;
CPtrArray<CBall> gBalls;
CPtrArray<CFinish> gFinishes;
CPtrArray<CHole> gHoles;
CPtrArray<CMushroom> gMushrooms;
CPtrArray<CMagnet> gMagnets;
CPtrArray<CWind> gWinds;

char gBoardTextureName[LEVEL_TEXTURE_NAME_LENGTH];
char gBallTextureName[LEVEL_TEXTURE_NAME_LENGTH];
char gBallMirrorTextureName[LEVEL_TEXTURE_NAME_LENGTH];
char gBackgroundName[LEVEL_TEXTURE_NAME_LENGTH];
float gWallHeight = 0.6f;
SLevelFiles gLevelFiles;

// The heading lines and wallheight match no keyword and are skipped. Each line, the last included,
// needs its newline to be read.
const char kDefaultLevelText[] = "##### MATERIALS #####\n"
                                 "material\tmap1.jpg\n"
                                 "\n"
                                 "##### OTHER #####\n"
                                 "wallheight 0.600000\n"
                                 "\n"
                                 "##### BALLS #####\n"
                                 "ball -1.000000 4.700000 0.280000\n"
                                 "ball 1.000000 4.700000 0.280000\n"
                                 "\n"
                                 "\n"
                                 "##### FINISHES #####\n"
                                 "finish 0.000000 0.000000 1.000000 2\n";

namespace {

// The order must match kKeywords, since FindKeyword casts the table index to this type; KEY_NONE
// doubles as the number of keywords.
enum EKeyword {
    KEY_MATERIAL,
    KEY_MATERIALBALL,
    KEY_BACKGROUND,
    KEY_LINE,
    KEY_ARC,
    KEY_CIRCLE,
    KEY_LINEEX,
    KEY_ARCEX,
    KEY_BALL,
    KEY_FINISH,
    KEY_HOLE,
    KEY_MUSHROOM,
    KEY_MAGNET,
    KEY_WIND,
    KEY_NONE
};

const char* const kKeywords[] = {"material", "materialball", "background", "line", "arc",
                                 "circle",   "lineex",       "arcex",      "ball", "finish",
                                 "hole",     "mushroom",     "magnet",     "wind"};

// Keywords compare without regard to ASCII case, whatever the locale.
bool SameKeyword(const char* a, const char* b) {
    for (;; ++a, ++b) {
        char ca = *a, cb = *b;
        if (ca >= 'A' && ca <= 'Z')
            ca = static_cast<char>(ca - 'A' + 'a');
        if (cb >= 'A' && cb <= 'Z')
            cb = static_cast<char>(cb - 'A' + 'a');
        if (ca != cb)
            return false;
        if (ca == '\0')
            return true;
    }
}

// Whole words are compared, so "line" never matches "lineex" and the table order does not matter
// for such pairs.
EKeyword FindKeyword(const char* word) {
    for (int i = 0; i < KEY_NONE; ++i)
        if (SameKeyword(word, kKeywords[i]))
            return static_cast<EKeyword>(i);
    return KEY_NONE;
}

void CopyName(char* field, const char* name) {
    std::snprintf(field, LEVEL_TEXTURE_NAME_LENGTH, "%s", name);
}

void CopyPath(char* field, const char* path) {
    std::snprintf(field, LEVEL_PATH_LENGTH, "%s", path);
}

// Truncation toward zero, with values beyond the int range held at its ends.
int TruncateToInt(float v) {
    // Written as a negated test so that NaN, which fails every comparison, also ends here. The
    // cast below would be undefined for NaN or for values outside the int range.
    if (!(v > -2147483648.0f))
        return INT_MIN;
    if (v >= 2147483648.0f)
        return INT_MAX;
    return static_cast<int>(v);
}

Vec3 BoardPoint(float x, float y) {
    Vec3 p = {x, y, 0.0f};
    return p;
}

void AddBorderWall(float x1, float y1, float x2, float y2) {
    CLine* wall = new CLine(BoardPoint(x1, y1), BoardPoint(x2, y2));
    wall->border = 1;
    gWalls.Add(wall);
}

// The corners run clockwise from the lower left, each wall starting where the one before it ended,
// so the outline is closed.
void AddBorderWalls() {
    AddBorderWall(-5.0f, -5.0f, -5.0f, 5.0f);
    AddBorderWall(-5.0f, 5.0f, 5.0f, 5.0f);
    AddBorderWall(5.0f, 5.0f, 5.0f, -5.0f);
    AddBorderWall(5.0f, -5.0f, -5.0f, -5.0f);
}

// One line of level text, at most LEVEL_LINE_LENGTH characters, NUL-terminated.
void ParseLine(const char* line) {
    // The two scans: keyword and name, then keyword and numbers. The fields are bounded,
    // so a long name is cut to the 63 characters its field holds.
    char keyword[LEVEL_LINE_LENGTH + 1];
    char name[LEVEL_TEXTURE_NAME_LENGTH];
    // An empty or blank line gives EOF, which is negative, so the test below skips it as well. The
    // widths leave room for the NUL in both buffers.
    int words = std::sscanf(line, "%255s %63s", keyword, name);
    if (words < 1)
        return;
    EKeyword key = FindKeyword(keyword);
    if (key == KEY_NONE)
        return;

    if (key == KEY_MATERIAL || key == KEY_MATERIALBALL || key == KEY_BACKGROUND) {
        if (words < 2)
            return; // no name on the line: the name stays as it was
        char* field = key == KEY_MATERIAL       ? gBoardTextureName
                      : key == KEY_MATERIALBALL ? gBallTextureName
                                                : gBackgroundName;
        CopyName(field, name);
        return;
    }

    // Numbers missing from the line stay 0, except where a case below tests count to give another
    // default.
    float n[6] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    // The starred keyword is skipped and not counted, so the result is the number of floats read.
    // Scanning stops at the first field that is no number, and a line with nothing after the
    // keyword gives EOF, taken as 0.
    int fields =
        std::sscanf(line, "%*255s %f %f %f %f %f %f", &n[0], &n[1], &n[2], &n[3], &n[4], &n[5]);
    int count = fields < 0 ? 0 : fields;
    // Level packs are downloaded: a line whose numbers are not finite is dropped rather
    // than letting infinities and NaNs into the simulation.
    for (int i = 0; i < count; ++i)
        if (!std::isfinite(n[i]))
            return;

    switch (key) {
    case KEY_LINE:
        gWalls.Add(new CLine(BoardPoint(n[0], n[1]), BoardPoint(n[2], n[3])));
        break;
    case KEY_ARC:
        // The fifth number is the span, not the end angle: 90 and 180 in the text give an arc
        // starting at about 1.571 and running on for about 3.142 radians.
        gWalls.Add(new CArc(BoardPoint(n[0], n[1]), n[2], n[3] * kLevelDegreesToRadians,
                            n[4] * kLevelDegreesToRadians));
        break;
    case KEY_CIRCLE:
        gWalls.Add(new CCircle(BoardPoint(n[0], n[1]), n[2]));
        break;
    case KEY_LINEEX:
        gWalls.Add(new CLineEx(BoardPoint(n[0], n[1]), BoardPoint(n[2], n[3]), n[4]));
        break;
    case KEY_ARCEX:
        gWalls.Add(new CArcEx(BoardPoint(n[0], n[1]), n[2], n[3] * kLevelDegreesToRadians,
                              n[4] * kLevelDegreesToRadians, n[5]));
        break;
    case KEY_BALL:
        // The count, not the value, chooses the defaults: "ball 1 4.7 0.28" has three numbers and
        // gets density 1 and magnetism 0, while a density written as 0 is passed on as 0.
        gBalls.Add(new CBall(BoardPoint(n[0], n[1]), n[2], count < 4 ? 1.0f : n[3],
                             count < 5 ? 0.0f : n[4]));
        break;
    case KEY_FINISH:
        // The number of balls is cut toward zero, so 2.9 asks for 2.
        gFinishes.Add(new CFinish(BoardPoint(n[0], n[1]), n[2], TruncateToInt(n[3])));
        break;
    case KEY_HOLE:
        // Every hole has the bowl factor 2.5; a fourth number is read and ignored.
        gHoles.Add(new CHole(BoardPoint(n[0], n[1]), n[2], 2.5f));
        break;
    case KEY_MUSHROOM:
        // With exactly three numbers the strength is 1; a fourth is taken as written, zero
        // included.
        gMushrooms.Add(new CMushroom(BoardPoint(n[0], n[1]), n[2], count == 3 ? 1.0f : n[3]));
        break;
    case KEY_MAGNET:
        gMagnets.Add(new CMagnet(BoardPoint(n[0], n[1]), n[2]));
        break;
    case KEY_WIND:
        gWinds.Add(new CWind(BoardPoint(n[0], n[1]), n[2], n[3]));
        break;
    default:
        break;
    }
}

void ResolveLevelFiles(const char* folder) {
    Level_ResolveFile(gLevelFiles.ballTexture, LEVELFILE_BALL, gBallTextureName, folder);
    Level_ResolveFile(gLevelFiles.ballMirrorTexture, LEVELFILE_BALL_MIRROR, gBallMirrorTextureName,
                      folder);
    Level_ResolveFile(gLevelFiles.boardTexture, LEVELFILE_BOARD, gBoardTextureName, folder);
    Level_ResolveFile(gLevelFiles.background, LEVELFILE_BACKGROUND, gBackgroundName, folder);
}

// Existence is tested by opening through gFileSystem, the same way Level_Load reads, and the file
// is closed again at once.
bool FileCanBeOpened(const char* path) {
    CVFile* file = gFileSystem.Open(path, "rb");
    if (!file)
        return false;
    gFileSystem.Close(file);
    return true;
}

bool JoinPath(char* out, size_t outSize, const char* folder, const char* name) {
    int written = std::snprintf(out, outSize, "%s%s", folder, name);
    // snprintf returns the length the whole path needs, so a result that reaches outSize means it
    // was cut. Such a path is refused, as it could name a different file.
    return written >= 0 && static_cast<size_t>(written) < outSize;
}

} // namespace

void Level_ResolveFile(char* out, ELevelFileKind kind, const char* name, const char* folder) {
    // Indexed by ELevelFileKind, so the order must match that enum. A fallback is copied without
    // testing that it exists.
    static const char* const kFallbacks[] = {"Levels\\ballSprite.tga", "Levels\\ballSprite.tga",
                                             "Levels\\tex1.jpg", "Levels\\TiltoraBack1.jpg"};
    char found[LEVEL_PATH_LENGTH];
    if (FindFileUpwards(found, sizeof(found), name, folder))
        CopyPath(out, found);
    else
        CopyPath(out, kFallbacks[kind]);
}

void Level_Clear() {
    LevelObjects_DeleteAll(gWalls);
    LevelObjects_DeleteAll(gBalls);
    LevelObjects_DeleteAll(gFinishes);
    LevelObjects_DeleteAll(gHoles);
    LevelObjects_DeleteAll(gMushrooms);
    LevelObjects_DeleteAll(gMagnets);
    LevelObjects_DeleteAll(gWinds);
    std::memset(&gLevelFiles, 0, sizeof(gLevelFiles));
}

void Level_ParseBuffer(const char* text, size_t length, const char* folder) {
    CopyName(gBoardTextureName, "map1.tga");
    CopyName(gBallTextureName, "ballSprite.tga");
    CopyName(gBallMirrorTextureName, "ballMirror.tga");
    CopyName(gBackgroundName, "tiltoraBack1.jpg");
    gWallHeight = 0.6f;
    // The old objects go before the border walls are added, and those before any line is read,
    // which keeps the four borders at the front of gWalls.
    Level_Clear();
    AddBorderWalls();

    // Only lines that end with a newline are read; text after the last one is ignored.
    size_t lineStart = 0;
    while (lineStart < length) {
        const void* newline = std::memchr(text + lineStart, '\n', length - lineStart);
        if (!newline)
            break;
        size_t lineEnd = static_cast<size_t>(static_cast<const char*>(newline) - text);
        size_t lineLength = lineEnd - lineStart;
        if (lineLength > LEVEL_LINE_LENGTH)
            lineLength = LEVEL_LINE_LENGTH; // the rest of an over-long line is dropped
        char line[LEVEL_LINE_LENGTH + 1];
        // In text with CR LF endings the CR stays at the end of the line, where sscanf treats it
        // as white space.
        std::memcpy(line, text + lineStart, lineLength);
        line[lineLength] = '\0';
        ParseLine(line);
        // Steps from the newline itself, not from the shortened length, so the tail of a long line
        // is not read as a line of its own.
        lineStart = lineEnd + 1;
    }

    // A null folder becomes an empty one, for which FindFileUpwards finds nothing, so all four
    // files take their fallbacks.
    ResolveLevelFiles(folder ? folder : "");
}

void Level_Parse(const char* text, const char* folder) {
    Level_ParseBuffer(text, std::strlen(text), folder);
}

void Level_Load(const char* path) {
    DebugTrace("Level_Load(%s)\n", path);
    CVFile* file = gFileSystem.Open(path, "rt");
    if (!file) {
        Level_Parse(kDefaultLevelText, "");
        return;
    }
    uint32_t size = file->GetSize();
    // An empty file asks for one byte, so a null result means a failed allocation and not a size
    // of zero. It then parses to a level with only the border walls, not to the default level.
    char* bytes = static_cast<char*>(MemTrack_Alloc(size ? size : 1));
    if (!bytes) {
        gFileSystem.Close(file);
        Level_Parse(kDefaultLevelText, "");
        return;
    }
    uint32_t read = file->Read(bytes, size);
    char folder[LEVEL_PATH_LENGTH];
    GetDirectoryPart(folder, path, sizeof(folder));
    // The count actually read is passed on, so after a short read no unset bytes are parsed; the
    // buffer has no NUL at its end.
    Level_ParseBuffer(bytes, read, folder);
    MemTrack_Free(bytes);
    gFileSystem.Close(file);
}

// For "Levels\Pack\" and "a.jpg" this tries "Levels\Pack\a.jpg", then "Levels\a.jpg", and then
// gives up. out is also the work buffer, so after a result of 0 it may hold the last path tried.
int FindFileUpwards(char* out, size_t outSize, const char* name, const char* folder) {
    if (!folder || !folder[0])
        return 0;
    char current[LEVEL_PATH_LENGTH];
    if (std::snprintf(current, sizeof(current), "%s", folder) >= static_cast<int>(sizeof(current)))
        return 0;
    if (JoinPath(out, outSize, current, name) && FileCanBeOpened(out))
        return 1;
    for (;;) {
        // One folder up: cut at the last backslash, then just after the one before it.
        char* last = std::strrchr(current, '\\');
        if (!last)
            return 0;
        *last = '\0';
        char* above = std::strrchr(current, '\\');
        if (!above)
            return 0;
        // The backslash is kept, because JoinPath puts no separator between folder and name.
        above[1] = '\0';
        if (JoinPath(out, outSize, current, name) && FileCanBeOpened(out))
            return 1;
    }
}
