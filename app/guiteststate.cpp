// The GUI test state: a few widgets of the toolkit on the screen, driven by real X input
// in the end-to-end test. It loads what the toolkit draws with (fonts, skin, frame
// buffers), runs the GUI step each frame and traces every message its page receives, so
// that a test can click a button, type into a field, drag a scroll bar and cancel a file
// dialog, and read what happened.
#include "app/app.h"

#include "app/glue.h"
#include "core/clock.h"
#include "core/d3dapp.h"
#include "core/gamestate.h"
#include "core/clickqueue.h"
#include "core/trace.h"
#include "graphics/font.h"
#include "graphics/sharedbuffers.h"
#include "gui/gui.h"
#include "inputaudio/guisounds.h"
#include "inputaudio/input.h"

namespace {

const char* GuiMessageName(uint32_t msg) {
    switch (msg) {
    case GM_COMMAND:
        return "GM_COMMAND";
    case GM_CHANGED:
        return "GM_CHANGED";
    case GM_DIALOG_OK:
        return "GM_DIALOG_OK";
    case GM_DIALOG_CANCEL:
        return "GM_DIALOG_CANCEL";
    default:
        return nullptr;
    }
}

// The page under test: its widgets tell it everything they do.
class CGuiTestPage : public CGuiWnd {
public:
    CGuiButton openButton;
    CGuiEdit field;
    CGuiScrollBar bar;
    CGuiFileDialog dialog;
    int32_t tracedPosition = 0;

    void Build() {
        Create(0, 0, gScreenWidth, gScreenHeight, nullptr, WS_GUI_UNDRAWN);
        openButton.font = &gFontSmall;
        openButton.Create(100, 100, 260, 140, this, 0);
        openButton.SetText("Open");
        field.font = &gFontSmall;
        field.Create(100, 170, 400, 200, this, WS_GUI_SUNKEN);
        bar.Create(500, 100, 530, 500, this, WS_GUI_NOFRAME);
        bar.total = 100;
        bar.visible = 10;
        tracedPosition = 0;
    }

    int OnMessage(uint32_t msg, uintptr_t a, uintptr_t b) override {
        if (const char* name = GuiMessageName(msg))
            DebugTrace("GUI %s\n", name);
        if (msg == GM_COMMAND && a == reinterpret_cast<uintptr_t>(&openButton)) {
            DebugTrace("GUI button pressed\n");
            dialog.font = &gFontSmall;
            dialog.Open(this, 0, 0, 480, 480, "Open a level", "Levels", "*.*");
            DebugTrace("GUI file dialog open with %u entries\n", dialog.entries.count);
        } else if (msg == GM_CHANGED && a == reinterpret_cast<uintptr_t>(&field)) {
            DebugTrace("GUI field text '%s'\n", field.text);
        } else if (msg == GM_DIALOG_CANCEL) {
            DebugTrace("GUI file dialog cancelled\n");
        } else if (msg == GM_DIALOG_OK) {
            const char* chosen = reinterpret_cast<const char*>(b);
            DebugTrace("GUI file dialog ok '%s'\n", chosen ? chosen : "");
        }
        return 1;
    }

    void Tick() override {
        if (bar.position != tracedPosition) {
            tracedPosition = bar.position;
            DebugTrace("GUI scroll position %d\n", tracedPosition);
        }
    }
};

class CGuiTestState : public CGameState {
public:
    CGuiTestPage page;
    int frames = 0;

    HRESULT Init() override {
        DebugTrace("FUNC:   gsGuiTest.Init()\n");
        frames = 0;
        Timer_Start();
        gFontSmall.Load("Tmap/_fontSmall.fnt");
        gFontBig.Load("Tmap/_fontBig.fnt");
        SharedBuffers_Create();
        Gui_LoadSkin();
        Gui_SetShown(1);
        page.Build();
        Fade_In();
        return 0;
    }

    HRESULT Close() override {
        DebugTrace("FUNC:   gsGuiTest.Close() after %d frames\n", frames);
        Gui_Shutdown();
        SharedBuffers_Release();
        gFontBig.Release();
        gFontSmall.Release();
        return 0;
    }

    HRESULT FrameMove() override {
        Timer_Update();
        gInput.Update();
        Gui_ClearSound();
        Gui_Update();
        Gui_PlaySound();
        Tooltip_Update();
        return 0;
    }

    HRESULT Render() override {
        Main_ClearScreen(0xFF000000u | APP_BACKGROUND_COLOUR);
        WndMgr_DrawAll();
        Tooltip_Render();
        if (++frames <= 5 || frames % 100 == 0)
            DebugTrace("gsGuiTest frame %d\n", frames);
        return 0;
    }
};

} // namespace

CGameState* GuiTestState_Get() {
    // Built on first use, after static initialisation: building a state makes it current.
    CGameState* current = gGameState;
    static CGuiTestState state;
    gGameState = current;
    return &state;
}
