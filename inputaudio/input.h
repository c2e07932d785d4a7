// The input object: the game's one view of the keyboard and mouse, gInput.
//
// It owns the DirectInput interface, the system keyboard and mouse devices, and turns
// their state into per-frame values: which keys are down and which went down or up
// since the previous frame (by DirectInput scan code, platform/dinput/dikeys.h), the mouse's
// movement and wheel, and the two buttons with their edges. The window procedure feeds
// it the pointer position and the keyboard window messages, which the GUI takes back
// through PopEvent. Every other attached input device is opened too and drained each
// frame; nothing reads its values.
//
// Main thread only: the window procedure and the frame share the thread.
#pragma once

#include "core/array.h"
#include "platform/dinput/dinput.h"

#include <cstdint>

// Kinds of the queued window messages.
enum {
    INPUT_EVENT_KEYDOWN = 1, // value: the virtual-key code
    INPUT_EVENT_KEYUP = 2,   // value: the virtual-key code
    INPUT_EVENT_CHAR = 3,    // value: the character's low byte, sign-extended
};

struct SInputEvent {
    uint32_t kind;
    uint32_t value;
};

// A joystick slot's state. Nothing fills the slots; they stay idle.
struct SJoystickState {
    float x;                   // the X axis count times 0.001
    float y;                   // the Y axis count times -0.001
    uint32_t button[4];        // 0 or 128
    uint32_t buttonPressed[4]; // 1 in the frame the button went down
};

// An attached device opened as a generic buffered device, drained every frame.
struct SGenericDevice {
    IDirectInputDevice8A* device;
    DIDEVICEINSTANCEA instance;
    uint32_t controlCount;
    DIDEVICEOBJECTINSTANCEA* controls; // controlCount records
    float* values;                     // one per control
};

#define INPUT_MAX_GENERIC_DEVICES 32
#define INPUT_MAX_EVENTS 64

class CInput {
public:
    HWND window = nullptr;
    HINSTANCE instance = nullptr;
    uint32_t active = 0; // Update does nothing while 0
    IDirectInput8A* dinput = nullptr;
    IDirectInputDevice8A* keyboard = nullptr;
    IDirectInputDevice8A* mouse = nullptr;
    IDirectInputDevice8A* joystick[2] = {nullptr, nullptr};
    uint8_t keyDown[256] = {};
    // 1 = went down since the previous Update, 255 = went up, 0 = unchanged.
    uint8_t keyEdge[256] = {};
    CArray<SInputEvent> events{16}; // at most INPUT_MAX_EVENTS
    // Relative mouse and wheel counts of this frame, each times 0.005.
    float mouseDX = 0.0f;
    float mouseDY = 0.0f;
    float mouseWheel = 0.0f;
    uint32_t buttonDown[2] = {0, 0}; // left, right
    uint32_t buttonPressed[2] = {0, 0};
    uint32_t buttonReleased[2] = {0, 0};
    int32_t pointerX = 0; // client-area pixels
    int32_t pointerY = 0;
    uint8_t pointerMovedLastFrame = 0;
    uint8_t pointerMoved = 0;
    SJoystickState joystickState[2] = {};
    uint32_t joystickCount = 0;
    uint32_t forceFeedback = 0;
    uint32_t genericCount = 0;
    SGenericDevice generic[INPUT_MAX_GENERIC_DEVICES] = {};

    CInput() = default;
    ~CInput();
    CInput(const CInput&) = delete;
    CInput& operator=(const CInput&) = delete;
    // Takes over the other object's state and devices; the devices this object held are
    // closed first. Tests start from a fresh object this way (gInput = CInput()).
    CInput& operator=(CInput&& other);

    HRESULT Init(HINSTANCE programInstance, HWND gameWindow);
    int Update();
    void Close();
    void Activate(int activeFlag);

    int IsKeyDown(int scanCode) const { return keyDown[scanCode & 255]; }
    int IsKeyPressed(int scanCode) const { return keyEdge[scanCode & 255] == 1 ? 1 : 0; }

    void OnKeyDown(uint32_t virtualKey);
    void OnKeyUp(uint32_t virtualKey);
    void OnChar(uint32_t character);
    // Takes the oldest queued message; 0 when the queue is empty.
    int PopEvent(uint32_t* kind, uint32_t* value);

private:
    void QueueEvent(uint32_t kind, uint32_t value);
    void EnumerateGenericDevices();
    void AddGenericDevice(const DIDEVICEINSTANCEA* deviceInstance);
    void SortGenericDevices();
    void DrainGenericDevices();
    void DrainKeyboardBuffer();
    void ReadKeyboard();
    void ReadJoysticks();
    void ReadMouse();
    void ReadAll();
    void FreeGenericDevice(SGenericDevice* record);

    friend BOOL InputEnumDeviceCallback(LPCDIDEVICEINSTANCEA deviceInstance, LPVOID context);
};

// The one input object, living for the whole run.
extern CInput gInput;

// Stores the pointer position (client-area pixels) and marks it as moved.
void Input_SetMousePos(int x, int y);
