#include "editor/levelwriter.h"

#include "core/pathutil.h"
#include "core/vfs.h"
#include "platform/win32/files.h"
#include "world/level.h"

#include <cfloat>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

double ClampD(double v, double lo, double hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

// The loader reads a line of at most this many characters and drops the rest.
const size_t kLoaderLineLength = LEVEL_LINE_LENGTH;

class CLevelText {
public:
    std::string text;
    std::string* problems;

    void Line(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        char buffer[1024];
        va_list args;
        va_start(args, format);
        int length = std::vsnprintf(buffer, sizeof(buffer), format, args);
        va_end(args);
        if (length < 0)
            return;
        size_t size = static_cast<size_t>(length) < sizeof(buffer) ? static_cast<size_t>(length)
                                                                   : sizeof(buffer) - 1;
        text.append(buffer, size);
        // Without its newline the line must fit what the loader reads.
        if (size > kLoaderLineLength + 1 && problems) {
            char note[128];
            std::snprintf(note, sizeof(note),
                          "a line of %u characters is longer than levels read\n",
                          static_cast<unsigned>(size - 1));
            problems->append(note);
        }
    }
};

// A magnet's strength and a wind's reach of 0 mean "the default" (1) to the loader. A
// value so small that "%f" writes it as 0 would therefore read back as 1: say so.
void NoteZeroMeaningDefault(CLevelText& out, const char* field, float value) {
    char text[512];
    std::snprintf(text, sizeof(text), "%f", value);
    if (value == 0.0f || std::strtof(text, nullptr) != 0.0f || !out.problems)
        return;
    char note[128];
    std::snprintf(note, sizeof(note), "%s %g is written as 0 and reads back as 1\n", field,
                  static_cast<double>(value));
    out.problems->append(note);
}

// 1 when the loader, reading the degrees as "%f" prints them, gets back the radians.
int ReadsBackAs(double degrees, float radians) {
    char text[512];
    std::snprintf(text, sizeof(text), "%f", degrees);
    return std::strtof(text, nullptr) * kLevelDegreesToRadians == radians;
}

// Degrees as written for an angle in radians: the shortest decimal the loader reads back
// into the same float, else a float next to it that does, else the angle's degrees in
// double (within a few millionths of a degree for the angles of a real level).
double DegreesFor(float radians) {
    const double exact = static_cast<double>(radians) * (180.0 / 3.14159265358979323846);
    for (int decimals = 0; decimals <= 6; ++decimals) {
        char text[512];
        std::snprintf(text, sizeof(text), "%.*f", decimals, exact);
        double candidate = std::strtod(text, nullptr);
        if (ReadsBackAs(candidate, radians))
            return candidate;
    }
    // The loader's float product rounds: the degrees it was read from lie a few floats
    // away from the exact value.
    float nearest = static_cast<float>(ClampD(exact, -FLT_MAX, FLT_MAX));
    float down = nearest, up = nearest;
    for (int step = 0; step < 8; ++step) {
        if (ReadsBackAs(up, radians))
            return up;
        if (ReadsBackAs(down, radians))
            return down;
        up = std::nextafter(up, FLT_MAX);
        down = std::nextafter(down, -FLT_MAX);
    }
    return exact;
}

// 1 when the loader reads name as one word into its name field.
int IsOneWord(const char* name) {
    size_t length = std::strlen(name);
    if (length == 0 || length >= LEVEL_TEXTURE_NAME_LENGTH)
        return 0;
    for (const char* c = name; *c; ++c)
        if (*c == ' ' || *c == '\t' || *c == '\r' || *c == '\n' || *c == '\v' || *c == '\f')
            return 0;
    return 1;
}

// 1 when a level in folder naming `name` loads the file `resolved`.
int Reloads(const char* name, ELevelFileKind kind, const char* folder, const char* resolved) {
    if (!IsOneWord(name))
        return 0;
    char reloaded[LEVEL_PATH_LENGTH];
    Level_ResolveFile(reloaded, kind, name, folder);
    return ComparePackPath(reloaded, resolved) == 0;
}

// The texture line: the loaded file's name when it reads back to the same file, else
// the level's own name when that does; else the file's name, and a note.
void WriteFileLine(CLevelText& out, const char* keyword, ELevelFileKind kind, const char* levelName,
                   const char* resolved, const char* folder) {
    if (!resolved[0])
        return;
    const char* fileName = GetFileName(resolved);
    if (Reloads(fileName, kind, folder, resolved)) {
        out.Line("%s %s\n", keyword, fileName);
        return;
    }
    if (Reloads(levelName, kind, folder, resolved)) {
        out.Line("%s %s\n", keyword, levelName);
        return;
    }
    if (IsOneWord(fileName))
        out.Line("%s %s\n", keyword, fileName);
    if (out.problems) {
        char note[LEVEL_PATH_LENGTH + 96];
        std::snprintf(note, sizeof(note), "%s: \"%s\" cannot be found from the level's folder\n",
                      keyword, resolved);
        out.problems->append(note);
    }
}

void WriteMaterials(CLevelText& out, const char* folder) {
    out.Line("\n##### MATERIALS #####\n");
    WriteFileLine(out, "material", LEVELFILE_BOARD, gBoardTextureName, gLevelFiles.boardTexture,
                  folder);
    WriteFileLine(out, "materialball", LEVELFILE_BALL, gBallTextureName, gLevelFiles.ballTexture,
                  folder);
    WriteFileLine(out, "background", LEVELFILE_BACKGROUND, gBackgroundName, gLevelFiles.background,
                  folder);
    out.Line("\n");
}

void WriteBalls(CLevelText& out) {
    out.Line("\n##### BALLS #####\n");
    for (CBall* ball : gBalls)
        out.Line("ball %f %f %f %f %f\n", ball->pos.x, ball->pos.y, ball->radius, ball->density,
                 ball->magnetism);
}

void WriteWall(CLevelText& out, CWall* wall) {
    switch (wall->GetWallKind()) {
    case OBJ_LINE: {
        CLine* line = static_cast<CLine*>(wall);
        out.Line("line %f %f %f %f\n", line->pos1.x, line->pos1.y, line->pos2.x, line->pos2.y);
        break;
    }
    case OBJ_LINEEX: {
        CLineEx* line = static_cast<CLineEx*>(wall);
        out.Line("lineex %f %f %f %f %f\n", line->pos1.x, line->pos1.y, line->pos2.x, line->pos2.y,
                 line->width);
        break;
    }
    case OBJ_ARC: {
        CArc* arc = static_cast<CArc*>(wall);
        out.Line("arc %f %f %f %f %f\n", arc->center.x, arc->center.y, arc->radius,
                 DegreesFor(arc->startAngle), DegreesFor(arc->span));
        break;
    }
    case OBJ_ARCEX: {
        CArcEx* arc = static_cast<CArcEx*>(wall);
        out.Line("arcex %f %f %f %f %f %f\n", arc->center.x, arc->center.y, arc->radius,
                 DegreesFor(arc->startAngle), DegreesFor(arc->span), arc->width);
        break;
    }
    case OBJ_CIRCLE: {
        CCircle* circle = static_cast<CCircle*>(wall);
        out.Line("circle %f %f %f\n", circle->center.x, circle->center.y, circle->radius);
        break;
    }
    default:
        break;
    }
}

void WriteWalls(CLevelText& out) {
    out.Line("\n##### WALLS #####\n");
    // The loader adds the border walls itself; a level that lost one keeps every wall of
    // its own.
    for (CWall* wall : gWalls)
        if (!wall->border)
            WriteWall(out, wall);
}

void WriteRest(CLevelText& out) {
    out.Line("\n##### FINISHES #####\n");
    for (CFinish* finish : gFinishes)
        out.Line("finish %f %f %f %i\n", finish->center.x, finish->center.y, finish->radius,
                 finish->ballsRequired);
    out.Line("\n##### HOLES #####\n");
    for (CHole* hole : gHoles)
        out.Line("hole %f %f %f %f\n", hole->center.x, hole->center.y, hole->radius,
                 hole->bowlFactor);
    out.Line("\n##### MUSHROOMS #####\n");
    for (CMushroom* mushroom : gMushrooms)
        out.Line("mushroom %f %f %f %f\n", mushroom->center.x, mushroom->center.y, mushroom->radius,
                 mushroom->strength);
    out.Line("\n##### MAGNETS #####\n");
    for (CMagnet* magnet : gMagnets) {
        NoteZeroMeaningDefault(out, "a magnet's strength", magnet->strength);
        out.Line("magnet %f %f %f\n", magnet->center.x, magnet->center.y, magnet->strength);
    }
    out.Line("\n##### WINDS #####\n");
    // Wind angles stay in radians, as stored.
    for (CWind* wind : gWinds) {
        NoteZeroMeaningDefault(out, "a wind's reach", wind->reach);
        out.Line("wind %f %f %f %f\n", wind->center.x, wind->center.y, wind->angle, wind->reach);
    }
}

// Creates each missing folder on the way to the file.
void CreateFoldersFor(const char* path) {
    char folder[LEVEL_PATH_LENGTH];
    std::snprintf(folder, sizeof(folder), "%s", path);
    for (char* c = folder; *c; ++c) {
        if ((*c != '/' && *c != '\\') || c == folder)
            continue;
        char separator = *c;
        *c = '\0';
        CreateDirectoryA(folder, nullptr);
        *c = separator;
    }
}

int WriteFile(const char* path, const std::string& text) {
    CVFile* file = gFileSystem.Open(path, "wt");
    if (!file) {
        CreateFoldersFor(path);
        file = gFileSystem.Open(path, "wt");
    }
    if (!file)
        return 0;
    uint32_t size = static_cast<uint32_t>(text.size());
    uint32_t written = file->Write(text.data(), size);
    int committed = gFileSystem.Close(file);
    return written == size && committed;
}

} // namespace

std::string Editor_LevelText(const char* path, std::string* problems) {
    char folder[LEVEL_PATH_LENGTH];
    GetDirectoryPart(folder, path, sizeof(folder));
    CLevelText out;
    out.problems = problems;
    out.Line("######################\n");
    out.Line("# Editor output file #\n");
    out.Line("######################\n");
    WriteMaterials(out, folder);
    out.Line("\n##### OTHER #####\n");
    out.Line("wallheight %f\n", gWallHeight);
    WriteBalls(out);
    WriteWalls(out);
    WriteRest(out);
    return out.text;
}

SLevelSaveResult Editor_SaveLevel(const char* path) {
    SLevelSaveResult result;
    std::string text = Editor_LevelText(path, &result.problems);
    result.written = WriteFile(path, text);
    if (!result.written)
        result.problems = std::string("The level could not be written to ") + path + "\n";
    return result;
}
