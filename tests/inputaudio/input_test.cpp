// The input object over the DirectInput layer, driven frame by frame with SDL events:
// key edges, mouse deltas and buttons, the window-message queue, focus changes.
#include "core/dxloader.h"
#include "inputaudio/input.h"
#include "platform/dinput/dikeys.h"
#include "tests/support/sdltestevents.h"

#include <gtest/gtest.h>

namespace {

using testsupport::SendButton;
using testsupport::SendFocus;
using testsupport::SendKey;
using testsupport::SendMotion;
using testsupport::SendWheel;

HWND const kWindow = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x2000));

class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        gDirectInput8Create = DirectInput8Create; // as the DirectX loader resolves it
        ASSERT_EQ(input.Init(nullptr, kWindow), 0);
        // The window comes to the front after the devices exist, as at start-up.
        SendFocus(false);
        SendFocus(true);
        input.Activate(1);
    }
    void TearDown() override {
        input.Close();
        SendFocus(false);
    }

    CInput input;
};

TEST_F(InputTest, AKeyHeldForFramesHasOnePressAndOneReleaseEdge) {
    SendKey(SDL_SCANCODE_A, true);
    input.Update();
    EXPECT_EQ(input.keyEdge[DIK_A], 1);
    EXPECT_EQ(input.IsKeyPressed(DIK_A), 1);
    EXPECT_NE(input.IsKeyDown(DIK_A), 0);
    for (int frame = 0; frame < 3; ++frame) {
        SendKey(SDL_SCANCODE_A, true, true); // auto-repeat changes nothing
        input.Update();
        EXPECT_EQ(input.IsKeyPressed(DIK_A), 0) << frame;
        EXPECT_NE(input.IsKeyDown(DIK_A), 0) << frame;
    }
    SendKey(SDL_SCANCODE_A, false);
    input.Update();
    EXPECT_EQ(input.keyEdge[DIK_A], 255);
    EXPECT_EQ(input.IsKeyPressed(DIK_A), 0);
    EXPECT_EQ(input.IsKeyDown(DIK_A), 0);
    input.Update();
    EXPECT_EQ(input.keyEdge[DIK_A], 0);

    // An extended key lands on its own code.
    SendKey(SDL_SCANCODE_RIGHT, true);
    input.Update();
    EXPECT_EQ(input.IsKeyPressed(DIK_RIGHT), 1);
    EXPECT_EQ(input.IsKeyPressed(DIK_NUMPAD6), 0);
    SendKey(SDL_SCANCODE_RIGHT, false);
}

TEST_F(InputTest, MouseDeltasButtonsAndWheel) {
    SendMotion(10, -4);
    SendMotion(6, 0);
    SendButton(SDL_BUTTON_LEFT, true);
    input.Update();
    EXPECT_EQ(input.mouseDX, static_cast<float>(16 * 0.005));
    EXPECT_EQ(input.mouseDY, static_cast<float>(-4 * 0.005));
    EXPECT_EQ(input.mouseWheel, 0.0f);
    EXPECT_EQ(input.buttonDown[0], 1u);
    EXPECT_EQ(input.buttonPressed[0], 1u);
    EXPECT_EQ(input.buttonReleased[0], 0u);

    SendButton(SDL_BUTTON_RIGHT, true);
    input.Update();
    EXPECT_EQ(input.mouseDX, 0.0f); // movement is per frame
    EXPECT_EQ(input.buttonPressed[0], 0u);
    EXPECT_EQ(input.buttonDown[0], 1u);
    EXPECT_EQ(input.buttonPressed[1], 1u);

    SendButton(SDL_BUTTON_LEFT, false);
    SendButton(SDL_BUTTON_RIGHT, false);
    input.Update();
    EXPECT_EQ(input.buttonDown[0], 0u);
    EXPECT_EQ(input.buttonReleased[0], 1u);
    EXPECT_EQ(input.buttonReleased[1], 1u);
    input.Update();
    EXPECT_EQ(input.buttonReleased[0], 0u);
}

// The GUI takes the wheel value times 200, truncated. One notch (120 counts) must read as
// 120 there: 0.005 taken in float would give 0.59999996f and 119.
TEST_F(InputTest, OneWheelNotchIsExactly120AtTheGuiScale) {
    for (int notches : {1, -1}) {
        SCOPED_TRACE(notches);
        SendWheel(notches);
        input.Update();
        EXPECT_EQ(input.mouseWheel, notches * 0.6f);
        EXPECT_EQ(static_cast<int>(input.mouseWheel * 200.0f), notches * 120);
        EXPECT_EQ(static_cast<int>(input.mouseWheel * 200.0), notches * 120);
    }
}

TEST_F(InputTest, NothingChangesWhileInactive) {
    SendKey(SDL_SCANCODE_S, true);
    SendMotion(8, 8);
    input.Update();
    ASSERT_EQ(input.keyEdge[DIK_S], 1);
    const float dx = input.mouseDX;
    input.Activate(0);
    SendKey(SDL_SCANCODE_D, true);
    SendMotion(30, 30);
    for (int frame = 0; frame < 2; ++frame) {
        EXPECT_EQ(input.Update(), 0);
        EXPECT_EQ(input.keyEdge[DIK_S], 1);
        EXPECT_EQ(input.keyDown[DIK_D], 0);
        EXPECT_EQ(input.mouseDX, dx);
    }
    SendKey(SDL_SCANCODE_S, false);
    SendKey(SDL_SCANCODE_D, false);
}

TEST_F(InputTest, NoStaleEdgesAfterTheFocusComesBack) {
    SendMotion(5, 5);
    input.Update();
    // The window goes to the background; a key is pressed meanwhile and is still held
    // when the window comes back (the platform reports held keys on the way back).
    SendFocus(false);
    input.Activate(0);
    SendMotion(40, 40);
    SendFocus(true);
    SendKey(SDL_SCANCODE_F, true);
    input.Activate(1);
    EXPECT_NE(input.IsKeyDown(DIK_F), 0);
    EXPECT_EQ(input.keyEdge[DIK_F], 0);
    EXPECT_EQ(input.IsKeyPressed(DIK_F), 0);
    EXPECT_EQ(input.mouseDX, 0.0f);
    SendKey(SDL_SCANCODE_F, false);
    input.Update();
    EXPECT_EQ(input.keyEdge[DIK_F], 255);
}

TEST_F(InputTest, ALostDeviceKeepsItsValuesUntilAcquiredAgain) {
    SendKey(SDL_SCANCODE_G, true);
    input.Update();
    ASSERT_EQ(input.IsKeyPressed(DIK_G), 1);
    // The focus goes without a WM_ACTIVATE yet: reads fail, acquiring fails.
    SendFocus(false);
    input.Update();
    EXPECT_EQ(input.keyDown[DIK_G], 1);
    EXPECT_EQ(input.keyEdge[DIK_G], 1);
    // Back: the frame that acquires again reports no change, the next reads the keys.
    SendFocus(true);
    input.Update();
    EXPECT_EQ(input.keyDown[DIK_G], 1);
    EXPECT_EQ(input.keyEdge[DIK_G], 0);
    input.Update();
    EXPECT_EQ(input.keyDown[DIK_G], 0); // released while away
    EXPECT_EQ(input.keyEdge[DIK_G], 255);
}

TEST_F(InputTest, EveryAttachedDeviceIsOpenedAsAGenericDevice) {
    ASSERT_EQ(input.genericCount, 2u);
    // Most controls first: the keyboard, then the mouse.
    EXPECT_EQ(GET_DIDEVICE_TYPE(input.generic[0].instance.dwDevType), DI8DEVTYPE_KEYBOARD);
    EXPECT_GT(input.generic[0].controlCount, input.generic[1].controlCount);
    EXPECT_EQ(input.generic[1].controlCount, 8u);
    // Drained every frame: after a burst of events their buffers are empty.
    for (int i = 0; i < 40; ++i)
        SendMotion(1, 0);
    input.Update();
    DIDEVICEOBJECTDATA data[32];
    DWORD count = 32;
    EXPECT_EQ(input.generic[1].device->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), data, &count, 0),
              DI_OK);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(input.mouseDX, static_cast<float>(40 * 0.005));
}

TEST(InputQueue, KeepsTheNewest64MessagesInOrder) {
    CInput input;
    uint32_t kind = 0, value = 0;
    EXPECT_EQ(input.PopEvent(&kind, &value), 0);
    input.OnKeyDown(0x41);
    for (uint32_t i = 1; i < 64; ++i)
        input.OnKeyUp(0x100 + i);
    input.OnChar(0xE9); // the 65th: the oldest (the key down) is dropped
    EXPECT_EQ(input.events.count, 64u);
    ASSERT_EQ(input.PopEvent(&kind, &value), 1);
    EXPECT_EQ(kind, static_cast<uint32_t>(INPUT_EVENT_KEYUP));
    EXPECT_EQ(value, 0x101u);
    for (uint32_t i = 2; i < 64; ++i) {
        ASSERT_EQ(input.PopEvent(&kind, &value), 1);
        EXPECT_EQ(value, 0x100 + i);
    }
    ASSERT_EQ(input.PopEvent(&kind, &value), 1);
    EXPECT_EQ(kind, static_cast<uint32_t>(INPUT_EVENT_CHAR));
    EXPECT_EQ(static_cast<int32_t>(value), -23); // 0xE9 sign-extended
    EXPECT_EQ(input.PopEvent(&kind, &value), 0);

    input.OnChar(0x141); // only the low byte counts
    input.OnChar('a');
    input.PopEvent(&kind, &value);
    EXPECT_EQ(value, 0x41u);
    input.PopEvent(&kind, &value);
    EXPECT_EQ(value, static_cast<uint32_t>('a'));
}

TEST(InputWithoutDevices, KeysReadAsUpAndThePointerIsStillSet) {
    // No DirectInput (the loader found none): the error comes back, and the game runs
    // without devices.
    gDirectInput8Create = nullptr;
    gInput = CInput();
    EXPECT_EQ(gInput.Init(nullptr, kWindow), DIERR_NOTINITIALIZED);
    EXPECT_EQ(gInput.dinput, nullptr);
    EXPECT_EQ(gInput.keyboard, nullptr);
    gInput.Activate(1);
    gInput.keyEdge[DIK_E] = 1; // a stale edge from before
    Input_SetMousePos(12, 34);
    gInput.Update();
    EXPECT_EQ(gInput.keyEdge[DIK_E], 0);
    EXPECT_EQ(gInput.IsKeyDown(DIK_E), 0);
    EXPECT_EQ(gInput.pointerX, 12);
    EXPECT_EQ(gInput.pointerY, 34);
    // Without a mouse the moved flags are never shifted.
    EXPECT_EQ(gInput.pointerMoved, 1);
    EXPECT_EQ(gInput.pointerMovedLastFrame, 0);
    gInput = CInput();
}

TEST(InputPointer, TheMouseReadShiftsTheMovedFlag) {
    gDirectInput8Create = DirectInput8Create;
    gInput = CInput();
    ASSERT_EQ(gInput.Init(nullptr, kWindow), 0);
    SendFocus(true);
    gInput.Activate(1);
    Input_SetMousePos(3, 4);
    EXPECT_EQ(gInput.pointerMoved, 1);
    gInput.Update();
    EXPECT_EQ(gInput.pointerMovedLastFrame, 1);
    EXPECT_EQ(gInput.pointerMoved, 0);
    gInput.Update();
    EXPECT_EQ(gInput.pointerMovedLastFrame, 0);
    // A fresh object closes the devices of the old one.
    gInput = CInput();
    EXPECT_EQ(gInput.mouse, nullptr);
    EXPECT_EQ(gInput.genericCount, 0u);
    SendFocus(false);
}

} // namespace
