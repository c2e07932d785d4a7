/*
 * Runs the level editor as a game state: Init loads the level and opens the windows, Render drives
 * one frame, and Close takes it all down again. Each Render updates clock and input, then either
 * only draws (during a fade), runs a test play frame or runs an edit frame. Editing and test play
 * work on the same world, and Editor_SetState is the switch between them, resetting that world on
 * each change. Windows are reached only through the hooks in gWindows, and every call tests its
 * hook for null first.
 */
#include "editor/leveleditor.h"

#include "core/clock.h"
#include "core/d3dapp.h"
#include "core/options.h"
#include "core/trace.h"
#include "editor/editorcanvas.h"
#include "editor/editorcontrols.h"
#include "editor/editorobjects.h"
#include "editor/editorrender.h"
#include "editor/editorstate.h"
#include "editor/playtest.h"
#include "editor/undo.h"
#include "gamescreen/gamerender.h"
#include "gamescreen/gameresources.h"
#include "gamescreen/scene.h"
#include "graphics/font.h"
#include "graphics/image.h"
#include "gui/wndmgr.h"
#include "inputaudio/input.h"
#include "world/editorsnap.h"
#include "world/gameflow.h"
#include "world/level.h"
#include "world/physics.h"

#include <cstring>

CLevelEditorState gsLevelEditor;

namespace {

SEditorWindowHooks gWindows = {};
CGameState* gExitState = nullptr;
// Pointer position at the end of the previous Render. ReadInput puts it beside the current one, so
// movement is the difference of the two.
int gPrevPointerX = 0, gPrevPointerY = 0;

// DirectInput scan codes of the test play's keys.
const int kKeySpace = 57, kKeyC = 46, kKeyO = 24, kKeyR = 19;

// The sample of this frame from the input object; the windows add what they know.
SEditorInput ReadInput() {
    // Zeroed first, so the fields that only the windows fill read as 0 when no processInput hook
    // is installed.
    SEditorInput input = {};
    for (int key = 0; key < 256; ++key) {
        input.keyPressed[key] = static_cast<uint8_t>(gInput.IsKeyPressed(key));
        input.keyDown[key] = static_cast<uint8_t>(gInput.IsKeyDown(key));
    }
    input.leftPressed = gInput.buttonPressed[0] != 0;
    input.leftReleased = gInput.buttonReleased[0] != 0;
    input.rightPressed = gInput.buttonPressed[1] != 0;
    input.rightReleased = gInput.buttonReleased[1] != 0;
    input.wheel = gInput.mouseWheel;
    input.pointerX = gInput.pointerX;
    input.pointerY = gInput.pointerY;
    input.prevPointerX = gPrevPointerX;
    input.prevPointerY = gPrevPointerY;
    // Comes last, so the hook receives a complete sample and may still change any part of it.
    if (gWindows.processInput)
        gWindows.processInput(&input);
    return input;
}

// The test play's keys and mouse, as the game screen hands them to the simulation.
void FeedWorldInput() {
    // This one follows the key for as long as it is down; the three below use IsKeyPressed
    // instead.
    gWorldInput.levelBoardHeld = gInput.IsKeyDown(kKeySpace);
    gWorldInput.nextCameraPressed = gInput.IsKeyPressed(kKeyC);
    gWorldInput.dropBallPressed = gInput.IsKeyPressed(kKeyO);
    gWorldInput.restartPressed = gInput.IsKeyPressed(kKeyR);
    gWorldInput.mouseDX = gInput.mouseDX;
    gWorldInput.mouseDY = gInput.mouseDY;
}

void ShowEditWindows() {
    // The argument is 1 only in EDITOR_EDITING, so the starting state hides these windows just as
    // test play does.
    if (gWindows.showEditWindows)
        gWindows.showEditWindows(editorState == EDITOR_EDITING);
}

// Lays the board flat: its normal points along +z and gravity pulls straight down. Tilt and target
// get the same vector, so no difference between them is left over from before.
void ResetTilt() {
    Vec3_Set(&gBoardTilt, 0.0f, 0.0f, 1.0f);
    Vec3_Set(&gTiltTarget, 0.0f, 0.0f, 1.0f);
    Vec3_Set(&gGravity, 0.0f, 0.0f, -9.81f);
}

// Centres the path 20 units above the bottom edge: on an 800 by 600 screen the anchor is (400,
// 580). Alignment is state of the shared font, so left is put back for the prints that set none.
void PrintPath() {
    gDebugFont.SetAlign(FONT_ALIGN_CENTRE);
    gDebugFont.DrawText(gEditorPath, static_cast<float>(gScreenWidth / 2),
                        static_cast<float>(gScreenHeight - 20), 0);
    gDebugFont.SetAlign(FONT_ALIGN_LEFT);
}

// editorMode indexes kEditorModeNames unchecked, so a new mode needs its name in that table. The
// object dump at the end accepts a null gCurrentObject and then prints nothing.
void PrintOverlay() {
    gDebugFont.SetColor(0xFFFFFFFFu);
    gDebugFont.PrintAt(0.0f, 0.0f,
                       "editorMode = %s\nundo(%i/%i)\ncursor = %.2f, %.2f\ncursor = %i, %i\n"
                       "snap = %i\ncaptureMode = %i\nhoverWnd = %p\ncaptureWnd = %p\n"
                       "keyFocusWnd = %p\ncurrentObject = %p\n",
                       kEditorModeNames[editorMode], gUndoPos, static_cast<int>(gUndoStack.count),
                       static_cast<double>(gCursorSnapped.x), static_cast<double>(gCursorSnapped.y),
                       gInput.pointerX, gInput.pointerY, snap, captureMode,
                       static_cast<const void*>(hoverWnd), static_cast<const void*>(captureWnd),
                       static_cast<const void*>(keyFocusWnd),
                       static_cast<const void*>(gCurrentObject));
    Editor_DumpObject(gCurrentObject);
}

// Radians to degrees for the dump: 1.5708 prints as 90.00.
double Deg(float radians) {
    return static_cast<double>(radians) * (180.0 / 3.14159265358979323846);
}

double D(float v) {
    return static_cast<double>(v);
}

} // namespace

// Picks the cast from GetType, so an object's kind must match its real class. Kinds without a case
// print nothing.
void Editor_DumpObject(CLevelObject* object) {
    if (!object)
        return;
    const float x = 0.0f, y = 200.0f;
    switch (object->GetType()) {
    case OBJ_LINE: {
        CLine* o = static_cast<CLine*>(object);
        gDebugFont.PrintAt(x, y, "LINE\np1= %.2f, %.2f\np2= %.2f, %.2f\n", D(o->pos1.x),
                           D(o->pos1.y), D(o->pos2.x), D(o->pos2.y));
        break;
    }
    case OBJ_LINEEX: {
        CLineEx* o = static_cast<CLineEx*>(object);
        gDebugFont.PrintAt(x, y, "LINEEX\np1= %.2f, %.2f\np2= %.2f, %.2f\nwidth= %.2f\n",
                           D(o->pos1.x), D(o->pos1.y), D(o->pos2.x), D(o->pos2.y), D(o->width));
        break;
    }
    // Both arcs share the CArc fields. The width of an ARCEX is printed separately at y = 300,
    // below the five shared lines.
    case OBJ_ARC:
    case OBJ_ARCEX: {
        CArc* o = static_cast<CArc*>(object);
        gDebugFont.PrintAt(x, y, "%s\nvCenter= %.2f, %.2f\nR= %.2f\nang0= %.2f\ndang= %.2f\n",
                           object->GetType() == OBJ_ARC ? "ARC" : "ARCEX", D(o->center.x),
                           D(o->center.y), D(o->radius), Deg(o->startAngle), Deg(o->span));
        if (object->GetType() == OBJ_ARCEX)
            gDebugFont.PrintAt(x, y + 100.0f, "width= %.2f\n",
                               D(static_cast<CArcEx*>(object)->width));
        break;
    }
    case OBJ_CIRCLE: {
        CCircle* o = static_cast<CCircle*>(object);
        gDebugFont.PrintAt(x, y, "CIRCLE\nvCenter= %.2f, %.2f\nR= %.2f\n", D(o->center.x),
                           D(o->center.y), D(o->radius));
        break;
    }
    case OBJ_FINISH: {
        CFinish* o = static_cast<CFinish*>(object);
        // ballsRequired is a whole number, but the format wants a double: without the cast the
        // argument would not match %.2f. A value of 2 shows as 2.00.
        gDebugFont.PrintAt(x, y, "FINISH\nvPos= %.2f, %.2f\nR= %.2f\nballs= %.2f\n", D(o->center.x),
                           D(o->center.y), D(o->radius), static_cast<double>(o->ballsRequired));
        break;
    }
    case OBJ_BALL: {
        CBall* o = static_cast<CBall*>(object);
        // The value labelled fWeight is the density, not the ball's mass.
        gDebugFont.PrintAt(x, y, "BALL\nvPos= %.2f, %.2f\nR= %.2f\nfWeight= %.2f\nfMagnet= %.2f\n",
                           D(o->pos.x), D(o->pos.y), D(o->radius), D(o->density), D(o->magnetism));
        break;
    }
    case OBJ_MUSHROOM: {
        CMushroom* o = static_cast<CMushroom*>(object);
        gDebugFont.PrintAt(x, y, "MUSHROOM\nvPos= %.2f, %.2f\nR= %.2f\nstrength= %.2f\n",
                           D(o->center.x), D(o->center.y), D(o->radius), D(o->strength));
        break;
    }
    case OBJ_MAGNET: {
        CMagnet* o = static_cast<CMagnet*>(object);
        gDebugFont.PrintAt(x, y, "MAGNET\nvPos= %.2f, %.2f\nstrength= %.2f\n", D(o->center.x),
                           D(o->center.y), D(o->strength));
        break;
    }
    case OBJ_HOLE: {
        CHole* o = static_cast<CHole*>(object);
        gDebugFont.PrintAt(x, y, "HOLE\nvPos= %.2f, %.2f\nR= %.2f\n", D(o->center.x),
                           D(o->center.y), D(o->radius));
        break;
    }
    case OBJ_WIND: {
        CWind* o = static_cast<CWind*>(object);
        // The value labelled strength is the reach. The angle is shown in degrees here, while the
        // level text keeps it in radians.
        gDebugFont.PrintAt(x, y, "WIND\nvPos= %.2f, %.2f\nangle= %.2f\nstrength= %.2f\n",
                           D(o->center.x), D(o->center.y), Deg(o->angle), D(o->reach));
        break;
    }
    default:
        break;
    }
}

namespace {

void EditFrame() {
    // The editor's input step and its windows' drawing walk the window tree, which a
    // network job's thread may change: held as the menus' GUI step holds it.
    CGuiLock hold;
    SEditorInput input = ReadInput();
    if (gWindows.refreshPanel)
        gWindows.refreshPanel();
    // Runs after the panel refresh, so a change made here to gCurrentObject reaches the panel on
    // the next frame. The table is then drawn before the windows, which lie over it.
    Editor_Update(input);
    Editor_RenderTable(input);
    if (gWindows.draw)
        gWindows.draw();
    if (gDebugOverlay)
        PrintOverlay();
}

void PlayFrame() {
    ReadInput(); // the windows' input step: the play button leads back
    if (gWindows.refreshPanel)
        gWindows.refreshPanel();
    // Must come before Game_Update, so that the simulation steps with this frame's keys and mouse
    // rather than the last frame's.
    FeedWorldInput();
    Game_Update();
    Game_Render();
    if (gWindows.draw)
        gWindows.draw();
}

} // namespace

// The order matters: the old state is torn down while editorState still names it, then the new
// state is stored, the world reset, and only then the test play data built from the reset objects.
void Editor_SetState(int state) {
    // Asking for the current state does nothing, not even a world reset.
    if (state == editorState)
        return;
    if (editorState == EDITOR_PLAYTESTING) {
        if (gBackground)
            gBackground->InvalidateDeviceObjects();
        Editor_ReleaseRenderBuffers();
    }
    if (state == EDITOR_PLAYTESTING || editorState == EDITOR_PLAYTESTING)
        DebugTrace("editor: %s\n", state == EDITOR_PLAYTESTING ? "test play" : "editing");
    editorState = state;
    World_Reset();
    if (state == EDITOR_PLAYTESTING) {
        if (gBackground)
            gBackground->RestoreDeviceObjects();
        Editor_BuildTableMesh();
        Game_Resume();
    }
    // Reads editorState, so it has to follow the assignment above.
    ShowEditWindows();
}

// Copies the whole set: the caller's struct need not outlive the call, and a hook left null
// replaces one installed earlier.
void Editor_SetWindowHooks(const SEditorWindowHooks& hooks) {
    gWindows = hooks;
}

void Editor_SetExitState(CGameState* state) {
    gExitState = state;
}

CGameState* Editor_ExitState() {
    return gExitState;
}

// Refers to the live set, so a later Editor_SetWindowHooks shows through a reference kept from
// here.
const SEditorWindowHooks& Editor_GetWindowHooks() {
    return gWindows;
}

void Editor_Exit() {
    FadeToState(gExitState);
}

HRESULT CLevelEditorState::Init() {
    DebugTrace("FUNC:   gsLevelEditor.Init()\n");
    Scene_SetDetail(gOptions.detail);
    // The editor's texts are printed in the debug font, which nothing else loads.
    gDebugFont.Load("Tmap/_fontSmall.fnt");
    Editor_LoadIcons();
    ResetTilt();

    // The level comes first, since its textures and the editor's object list depend on what was
    // loaded.
    Level_Load(gEditorPath);
    Level_LoadTextures();
    Editor_RegisterObjects();

    Vec3_Set(&gEditorPan, 0.0f, 0.0f, 0.0f);
    gEditorZoom = 13.0f;
    snap = 1;
    // Assigned directly so that the Editor_SetState call below finds a change. If the state were
    // already EDITOR_EDITING, that call would return early and skip the world reset.
    editorState = EDITOR_STARTING;
    editorMode = EDITOR_MODIFY;
    Editor_SetState(EDITOR_EDITING);
    // Follows the load and the world reset, so the undo history starts from the level as editing
    // begins.
    Undo_Reset();

    if (gWindows.create)
        gWindows.create();
    // Editor_SetState has already made this call, but before the windows were created; the new
    // ones need it again.
    ShowEditWindows();
    Game_LoadResources();
    Timer_Start();
    gLevelTime = 0.0f;
    gInput.Update();
    gInput.Update();
    // With the previous position equal to the current one, the first sample holds no pointer
    // movement.
    gPrevPointerX = gInput.pointerX;
    gPrevPointerY = gInput.pointerY;
    // One update ahead of the fade, because Render does not call Editor_Update while a fade runs.
    Editor_Update(ReadInput());
    Fade_In();
    return 0;
}

HRESULT CLevelEditorState::Close() {
    DebugTrace("FUNC:   gsLevelEditor.Close()\n");
    // Done first: if the editor closes during test play, this releases the render buffers, and it
    // hides the editing windows while they still exist.
    Editor_SetState(EDITOR_STARTING);
    Editor_EndInteraction();
    Undo_Clear();
    gUndoPos = 0;
    if (gWindows.destroy)
        gWindows.destroy();
    Game_FreeResources();
    // Emptied before Level_Clear, so the list does not outlast the level objects it refers to.
    gEditorObjects.Clear();
    Level_ReleaseScene(); // the level's textures and background image
    Level_Clear();
    Editor_ReleaseIcons();
    gDebugFont.Release();
    return 0;
}

HRESULT CLevelEditorState::Render() {
    Timer_Update();
    gInput.Update();
    // No sample is read and no update runs in this branch, so keys and clicks have no effect until
    // the fade is over.
    if (Fade_IsRunning()) {
        // Only drawn while the screen fades.
        if (editorState == EDITOR_PLAYTESTING)
            Game_Render();
        else
            Editor_RenderTable(SEditorInput{});
    } else if (editorState == EDITOR_PLAYTESTING) {
        PlayFrame();
    } else {
        EditFrame();
    }
    // Stored in every branch, fades included. Otherwise the first edit frame after a fade would
    // see all the movement made meanwhile as one jump.
    gPrevPointerX = gInput.pointerX;
    gPrevPointerY = gInput.pointerY;
    PrintPath();
    if (gDebugOverlay) {
        // Colour is also state of the shared font, so white is restored after the green lines.
        gDebugFont.SetColor(0xFF00FF00u);
        gDebugFont.PrintAt(0.0f, 0.0f, "TILTORA v0.02\nfps: %.0f\n", static_cast<double>(gFps));
        gDebugFont.SetColor(0xFFFFFFFFu);
    }
    return 0;
}
