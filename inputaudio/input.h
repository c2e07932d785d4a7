// The input object as the game world reads it: keys by DirectInput scan code, the mouse
// movement and buttons of the frame, the pointer position.
//
// This is the seam the input-and-audio module fills: it owns this header and replaces
// this headless form with the device-backed object (DirectInput keyboard and mouse,
// generic devices, the key-message queue). Until then there are no devices, so an update
// leaves no edges and no movement, and tests and tools set the fields directly.
#pragma once

#include <cstdint>
#include <cstring>

class CInput {
public:
    uint8_t keyDown[256] = {};
    // 1 = went down since the previous update, 255 = went up, 0 = unchanged.
    uint8_t keyEdge[256] = {};
    // Relative mouse and wheel counts of this frame, each times 0.005.
    float mouseDX = 0.0f;
    float mouseDY = 0.0f;
    float mouseWheel = 0.0f;
    uint32_t buttonDown[2] = {0, 0};
    uint32_t buttonPressed[2] = {0, 0};
    uint32_t buttonReleased[2] = {0, 0};
    int32_t pointerX = 0;
    int32_t pointerY = 0;

    int IsKeyDown(int scanCode) const { return keyDown[scanCode & 255]; }
    int IsKeyPressed(int scanCode) const { return keyEdge[scanCode & 255] == 1 ? 1 : 0; }

    // Headless: with no device to read, the new frame has no edges and no movement.
    int Update() {
        std::memset(keyEdge, 0, sizeof(keyEdge));
        mouseDX = mouseDY = mouseWheel = 0.0f;
        buttonPressed[0] = buttonPressed[1] = 0;
        buttonReleased[0] = buttonReleased[1] = 0;
        return 0;
    }
};

// The one input object, living for the whole run.
inline CInput gInput;
