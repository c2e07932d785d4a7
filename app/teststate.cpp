// The start-up test state and the request for the first state of a run.
//
// The test state stands in for the menus in the end-to-end tests: it clears the screen
// in the window's background colour, counts frames and traces what it does, so that a
// test can see the program start, run frames and shut down. In "crash" mode it crashes
// on purpose after a few frames, so that the crash report can be seen coming up.
#include "app/app.h"

#include "app/glue.h"
#include "core/clock.h"
#include "core/gamestate.h"
#include "core/trace.h"
#include "editor/leveleditor.h"
#include "frontend/devstates.h"
#include "frontend/gameplay.h"
#include "frontend/intro.h"
#include "gamescreen/gameresources.h"
#include "graphics/font.h"
#include "graphics/linebatch.h"
#include "graphics/sharedbuffers.h"
#include "gui/skin.h"
#include "inputaudio/guisounds.h"

#include "records/catalogue.h"
#include "records/players.h"
#include <cstdlib>
#include <cstring>

#define TESTSTATE_CRASH_FRAME 30

namespace {

class CStartupTestState : public CGameState {
public:
    ETestStateMode mode = TESTSTATE_RUN;
    int frames = 0;

    HRESULT Init() override {
        DebugTrace("FUNC:   gsStartupTest.Init()\n");
        frames = 0;
        Timer_Start();
        Fade_In();
        return 0;
    }
    HRESULT Close() override {
        DebugTrace("FUNC:   gsStartupTest.Close() after %d frames\n", frames);
        return 0;
    }
    HRESULT FrameMove() override {
        Timer_Update();
        return 0;
    }
    HRESULT Render() override {
        Main_ClearScreen(0xFF000000u | APP_BACKGROUND_COLOUR);
        ++frames;
        // Every frame of the first few, then every hundredth: enough to follow the run.
        if (frames <= 5 || frames % 100 == 0)
            DebugTrace("gsStartupTest frame %d\n", frames);
        if (mode == TESTSTATE_CRASH && frames == TESTSTATE_CRASH_FRAME) {
            DebugTrace("gsStartupTest crashing on purpose\n");
            volatile int* volatile nowhere = nullptr;
            *nowhere = 1;
        }
        return 0;
    }
};

// Built after static initialisation on first use, so it does not become the current
// state the way the game's global states do.
CStartupTestState& TestState() {
    static CStartupTestState state;
    return state;
}

} // namespace

ETestStateMode TestState_ModeFromEnvironment() {
    const char* value = std::getenv("TILTORA_TEST_STATE");
    if (!value)
        return TESTSTATE_OFF;
    if (std::strcmp(value, "run") == 0)
        return TESTSTATE_RUN;
    if (std::strcmp(value, "crash") == 0)
        return TESTSTATE_CRASH;
    if (std::strcmp(value, "gui") == 0)
        return TESTSTATE_GUI;
    if (std::strcmp(value, "editor") == 0)
        return TESTSTATE_EDITOR;
    if (std::strcmp(value, "icons") == 0)
        return TESTSTATE_ICONS;
    if (std::strcmp(value, "input") == 0)
        return TESTSTATE_INPUT;
    if (std::strcmp(value, "play") == 0)
        return TESTSTATE_PLAY;
    return TESTSTATE_OFF;
}

int TestState_Frames() {
    return TestState().frames;
}

// What the loading screen loads for every later state: the shared fonts, the shared
// buffers, the outline band and the game-screen textures, the GUI sounds.
static void LoadSharedResources() {
    gFontBig.Load("Tmap/_fontBig.fnt");
    gFontSmall.Load("Tmap/_fontSmall.fnt");
    gFontTip.Load("Tmap/_fonttip.fnt");
    gFontTip2.Load("Tmap/_fonttip.fnt");
    SharedBuffers_Create();
    LineBatch_LoadTexture();
    GameTextures_Load(nullptr);
    GuiSounds_Load();
    Gui_LoadSkin();
}

// The loading screen's load done on the spot, then the level named by TILTORA_TEST_LEVEL.
static void StartPlayTest() {
    gFontBig.Load("Tmap/_fontBig.fnt");
    gIntroResourcesMade = 1;
    Intro_LoaderThread();
    Gui_LoadSkin();
    if (!gCurrentPlayer)
        AddPlayer("Tester");
    SetCurrentFolder("");
    const char* wanted = std::getenv("TILTORA_TEST_LEVEL");
    for (CLevelEntry* entry : gLevelList)
        if (wanted && std::strcmp(entry->name, wanted) == 0)
            SelectLevel(entry);
    DebugTrace("play test: level %s\n", gCurrentLevel ? gCurrentLevel->name : "(none)");
    gsGame.startMode = GAMESTART_PLAY;
    ChangeState(&gsGame);
}

void App_RequestFirstState() {
    const ETestStateMode mode = TestState_ModeFromEnvironment();
    if (mode == TESTSTATE_GUI) {
        ChangeState(GuiTestState_Get());
        return;
    }
    if (mode == TESTSTATE_EDITOR) {
        LoadSharedResources();
        ChangeState(&gsLevelEditor);
        return;
    }
    if (mode == TESTSTATE_PLAY) {
        StartPlayTest();
        return;
    }
    if (mode == TESTSTATE_ICONS || mode == TESTSTATE_INPUT) {
        LoadSharedResources();
        ChangeState(mode == TESTSTATE_ICONS ? static_cast<CGameState*>(&gsIcons)
                                            : static_cast<CGameState*>(&gsTest));
        return;
    }
    if (mode != TESTSTATE_OFF) {
        CGameState* current = gGameState;
        CStartupTestState& state = TestState();
        gGameState = current; // building the state made it current
        state.mode = mode;
        ChangeState(&state);
        return;
    }
    ChangeState(&gsIntro);
}
