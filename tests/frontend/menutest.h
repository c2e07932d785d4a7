// What the menu page tests share: a scratch home and working folder with level texts
// (from the records tests), the window manager on an 800 x 600 screen without a device,
// fonts with fixed metrics, and a record of the GUI sound each step queued.
#pragma once

#include "core/clickqueue.h"
#include "core/clock.h"
#include "core/d3dapp.h"
#include "core/gamestate.h"
#include "frontend/menupages.h"
#include "frontend/menustate.h"
#include "frontend/netjobs.h"
#include "graphics/font.h"
#include "gui/gui.h"
#include "inputaudio/input.h"
#include "tests/records/recordstest.h"

namespace menutest {

inline void FixedMetrics(CFont* font, float on) {
    for (float& advance : font->advance)
        advance = 8.0f * on;
    font->spaceWidth = 8.0f * on;
    font->extraAdvance = 0.0f;
    font->heightMetric = 16.0f * on;
    font->lineGap = 0.0f;
    font->scale = 1.0f;
}

class MenuTest : public recordstest::RecordsTest {
protected:
    void SetUp() override {
        RecordsTest::SetUp();
        gD3DDevice = nullptr;
        gHWnd = nullptr;
        gScreenWidth = 800;
        gScreenHeight = 600;
        gClockTime = 10.0f;
        gFrameDelta = 0.01f;
        gFrameOffset = 0.0f;
        gInput = CInput();
        Gui_ClearSound();
        FixedMetrics(&gDefaultFont, 1.0f);
        FixedMetrics(&gFontSmall, 1.0f);
        FixedMetrics(&gFontBig, 1.0f);
        NetJobs_SetHooks(SNetJobHooks{});
        gFadePhase = FADE_VISIBLE;
        gFadeSwitchPending = 0;
        gFadePendingState = nullptr;
        WndMgr_Init();
    }

    void TearDown() override {
        SetPage(nullptr);
        SetMainWidget(nullptr);
        gPageDepth = 0;
        WndMgr_Shutdown();
        modalWnd = keyFocusWnd = hoverWnd = captureWnd = gLastClickWnd = nullptr;
        FixedMetrics(&gDefaultFont, 0.0f);
        FixedMetrics(&gFontSmall, 0.0f);
        FixedMetrics(&gFontBig, 0.0f);
        NetJobs_SetHooks(SNetJobHooks{});
        gFadeSwitchPending = 0;
        gFadePendingState = nullptr;
        gFadePhase = FADE_VISIBLE;
        gInput = CInput();
        RecordsTest::TearDown();
    }

    // The sound queued since the last call, then a clear queue.
    int TakeSound() {
        const int sound = gGuiSound;
        Gui_ClearSound();
        return sound;
    }

    // One frame of pointer input through the window manager.
    void Pointer(int32_t x, int32_t y, bool leftDown = false, bool rightDown = false) {
        gInput.pointerX = x;
        gInput.pointerY = y;
        gInput.buttonPressed[0] = leftDown;
        gInput.buttonPressed[1] = rightDown;
        gInput.buttonReleased[0] = gInput.buttonReleased[1] = false;
        gInput.mouseDX = 1.0f;
        WndMgr_ProcessInput();
        gInput.buttonPressed[0] = gInput.buttonPressed[1] = false;
    }
};

} // namespace menutest
