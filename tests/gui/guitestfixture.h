// What the GUI tests share: the window manager on an 800 x 600 screen without a device
// (drawing does nothing), gInput set frame by frame by the test, a clock the test moves,
// fonts with fixed metrics, and windows that record the messages they receive.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/appstate.h"
#include "core/clock.h"
#include "core/d3dapp.h"
#include "core/clickqueue.h"
#include "graphics/font.h"
#include "gui/gui.h"
#include "inputaudio/input.h"

namespace guitest {

// Lets a test play the user without a real window or device: Press, Release and PointAt fill an
// SFrame, SetInput copies it into gInput, and WndMgr_ProcessInput turns it into messages that
// recording windows store. Those windows share this one log, so a test can check the order of
// messages across several of them; SetUp empties it. Keys and characters are only queued, and wait
// for the next frame.
inline std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}

// A message without a case here is still logged, as "?".
inline const char* MessageName(uint32_t msg) {
    switch (msg) {
    case GM_CLICKED:
        return "CLICKED";
    case GM_COMMAND:
        return "COMMAND";
    case GM_CHANGED:
        return "CHANGED";
    case GM_MOUSEMOVE:
        return "MOVE";
    case GM_LBUTTONDOWN:
        return "LDOWN";
    case GM_LBUTTONUP:
        return "LUP";
    case GM_RBUTTONDOWN:
        return "RDOWN";
    case GM_RBUTTONUP:
        return "RUP";
    case GM_MOUSEENTER:
        return "ENTER";
    case GM_MOUSELEAVE:
        return "LEAVE";
    case GM_LBUTTONDBLCLK:
        return "DBLCLK";
    case GM_KEYDOWN:
        return "KEYDOWN";
    case GM_KEYUP:
        return "KEYUP";
    case GM_CHAR:
        return "CHAR";
    case GM_DIALOG_OK:
        return "OK";
    case GM_DIALOG_CANCEL:
        return "CANCEL";
    default:
        return "?";
    }
}

// A window that logs "name:MESSAGE" for every message it gets (MOVE only when asked).
class CRecordingWnd : public CGuiWnd {
public:
    std::string name;
    // Filters the log only: moves are stored in received either way, so Count sees them.
    bool logMoves = false;
    int focusable = 0;
    int ticks = 0;
    int draws = 0;
    // The message first, then its two arguments a and b in order.
    std::vector<std::pair<uint32_t, std::pair<uintptr_t, uintptr_t>>> received;

    explicit CRecordingWnd(const char* windowName = "w") : name(windowName) {}
    // Takes each message and does not pass it to CGuiWnd, so the base class's own handling does
    // not run.
    int OnMessage(uint32_t msg, uintptr_t a, uintptr_t b) override {
        received.push_back({msg, {a, b}});
        if (msg != GM_MOUSEMOVE || logMoves)
            Log().push_back(name + ":" + MessageName(msg));
        return 1;
    }
    // The base call happens whatever focusable says; the flag only decides the answer given to the
    // caller.
    int SetFocus(int argument) override {
        CGuiWnd::SetFocus(argument);
        return focusable;
    }
    void Tick() override { ++ticks; }
    void Draw() override { ++draws; }
    int Count(uint32_t msg) const {
        int n = 0;
        for (const auto& r : received)
            n += r.first == msg;
        return n;
    }
};

// Every character 8 pixels wide, lines 16 high.
inline void GiveFixedMetrics(CFont* font) {
    for (float& advance : font->advance)
        advance = 8.0f;
    font->spaceWidth = 8.0f;
    font->extraAdvance = 0.0f;
    font->heightMetric = 16.0f;
    font->lineGap = 0.0f;
    font->scale = 1.0f;
}

// The fonts are globals that outlive the test, so the widths and height given by GiveFixedMetrics
// are taken back here.
inline void ClearMetrics(CFont* font) {
    for (float& advance : font->advance)
        advance = 0.0f;
    font->spaceWidth = 0.0f;
    font->heightMetric = 0.0f;
}

class GuiTest : public ::testing::Test {
protected:
    // Sets the globals to known values before WndMgr_Init, so that the manager starts on the 800 x
    // 600 screen and nothing carries over from an earlier test.
    void SetUp() override {
        gD3DDevice = nullptr;
        gHWnd = nullptr;
        gScreenWidth = 800;
        gScreenHeight = 600;
        gClockTime = 10.0f;
        gFrameDelta = 0.01f;
        gInput = CInput();
        Log().clear();
        Gui_ClearSound();
        GiveFixedMetrics(&gDefaultFont);
        GiveFixedMetrics(&gFontSmall);
        WndMgr_Init();
    }

    void TearDown() override {
        // A page that was a local of the test body no longer exists here, and a test that stopped
        // early may have left these pointing at it, so they are dropped before the shutdown.
        gMainWidget = nullptr;
        gCurrentPage = nullptr;
        gPageDepth = 0;
        WndMgr_Shutdown();
        gHWnd = nullptr;
        // Cleared for the same reason: the next test must not start with a focus, hover or capture
        // on a window that is gone.
        modalWnd = keyFocusWnd = hoverWnd = captureWnd = gLastClickWnd = nullptr;
        ClearMetrics(&gDefaultFont);
        ClearMetrics(&gFontSmall);
        gInput = CInput();
    }

    // One frame of input: pointer position, button edges, motion, wheel notches.
    struct SFrame {
        int32_t x = 0, y = 0;
        bool leftDown = false, leftUp = false, rightDown = false, rightUp = false;
        float moved = 0.0f;
        int wheelCounts = 0;
    };

    // Overwrites each button edge, so a press lasts for one frame and is gone in the next unless
    // it is set again.
    void SetInput(const SFrame& f) {
        gInput.pointerX = f.x;
        gInput.pointerY = f.y;
        gInput.buttonPressed[0] = f.leftDown;
        gInput.buttonReleased[0] = f.leftUp;
        gInput.buttonPressed[1] = f.rightDown;
        gInput.buttonReleased[1] = f.rightUp;
        // All motion goes into X; a test gives only its amount, not a direction.
        gInput.mouseDX = f.moved;
        gInput.mouseDY = 0.0f;
        // One wheel count is 0.005 in gInput, so two counts arrive as 0.01.
        gInput.mouseWheel = static_cast<float>(f.wheelCounts) * 0.005f;
    }

    void Frame(const SFrame& f) {
        SetInput(f);
        WndMgr_ProcessInput();
    }

    // Leaves moved at 0, so the pointer changes place without any mouse motion being reported.
    void PointAt(int32_t x, int32_t y) {
        SFrame f;
        f.x = x;
        f.y = y;
        Frame(f);
    }

    void Press(int32_t x, int32_t y) {
        SFrame f;
        f.x = x;
        f.y = y;
        f.leftDown = true;
        Frame(f);
    }

    void Release(int32_t x, int32_t y) {
        SFrame f;
        f.x = x;
        f.y = y;
        f.leftUp = true;
        Frame(f);
    }

    // Only queues the key; the focus window gets it when the next Frame runs.
    void KeyDown(uint32_t key) { gInput.OnKeyDown(key); }
    // The cast keeps characters above 127 from turning negative where char is signed.
    void Char(char c) { gInput.OnChar(static_cast<unsigned char>(c)); }
    void Type(const char* text) {
        for (const char* p = text; *p; ++p)
            Char(*p);
    }
};

} // namespace guitest
