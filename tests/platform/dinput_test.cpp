// DirectInput over SDL events: the system keyboard and mouse, their states, buffers and
// acquisition with the focus, and the devices listed as generic devices.
#include "platform/dinput/dikeys.h"
#include "platform/dinput/dinput.h"
#include "tests/support/sdltestevents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

using testsupport::SendButton;
using testsupport::SendFocus;
using testsupport::SendKey;
using testsupport::SendMotion;
using testsupport::SendWheel;

// The devices never look behind the window handle; any non-null value names a window.
HWND const kWindow = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x1000));

// Nonexclusive foreground access ties acquisition to the focus, so a test has to call
// SendFocus(true) before Acquire can succeed.
const DWORD kForeground = DISCL_NONEXCLUSIVE | DISCL_FOREGROUND;

// The buffer size belongs to the device as a whole, so dwHow is DIPH_DEVICE and dwObj stays at the
// 0 set by the initialiser. The result goes back unchecked because one test expects a refusal:
// DIERR_ACQUIRED on a device that is already held.
HRESULT SetBufferSize(IDirectInputDevice8A* device, DWORD events) {
    DIPROPDWORD size = {};
    // dwSize covers the whole DIPROPDWORD, dwHeaderSize just the header in front of it; the two
    // must not be swapped.
    size.diph.dwSize = sizeof(size);
    size.diph.dwHeaderSize = sizeof(size.diph);
    size.diph.dwHow = DIPH_DEVICE;
    size.dwData = events;
    return device->SetProperty(DIPROP_BUFFERSIZE, &size.diph);
}

// Uses the same header layout as SetBufferSize. A mouse answers DI_OK to the absolute mode, while
// a keyboard, having no axes, answers DI_PROPNOEFFECT.
HRESULT SetAxisMode(IDirectInputDevice8A* device, DWORD mode) {
    DIPROPDWORD value = {};
    value.diph.dwSize = sizeof(value);
    value.diph.dwHeaderSize = sizeof(value.diph);
    value.diph.dwHow = DIPH_DEVICE;
    value.dwData = mode;
    return device->SetProperty(DIPROP_AXISMODE, &value.diph);
}

// Gives each test a fresh DirectInput interface and no focus. Devices recorded in the vector are
// released in TearDown, so a test that calls CreateDevice itself must add its device there too.
class DirectInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        SendFocus(false); // nothing held, nothing focused from an earlier test
        void* created = nullptr;
        ASSERT_EQ(
            DirectInput8Create(nullptr, DIRECTINPUT_VERSION, IID_IDirectInput8A, &created, nullptr),
            DI_OK);
        dinput = static_cast<IDirectInput8A*>(created);
    }
    void TearDown() override {
        // The devices go first, then the interface that created them.
        for (IDirectInputDevice8A* device : devices)
            device->Release();
        dinput->Release();
        SendFocus(false);
    }

    // Returns a device that is ready for Acquire but not yet acquired or buffered. Format and
    // cooperative level are set here because a held device refuses a new format.
    IDirectInputDevice8A* Create(REFGUID guid, const DIDATAFORMAT* format) {
        IDirectInputDevice8A* device = nullptr;
        EXPECT_EQ(dinput->CreateDevice(guid, &device, nullptr), DI_OK);
        // Recorded before the remaining checks, so TearDown releases the device even if one of
        // them reports a failure.
        devices.push_back(device);
        EXPECT_EQ(device->SetDataFormat(format), DI_OK);
        EXPECT_EQ(device->SetCooperativeLevel(kWindow, kForeground), DI_OK);
        return device;
    }

    IDirectInput8A* dinput = nullptr;
    std::vector<IDirectInputDevice8A*> devices;
};

TEST(DirectInputCreate, ChecksVersionAndInterface) {
    // Starts non-null so that the null check below proves a failed call clears the output pointer.
    void* created = reinterpret_cast<void*>(1);
    EXPECT_EQ(DirectInput8Create(nullptr, 0x0700, IID_IDirectInput8A, &created, nullptr),
              DIERR_OLDDIRECTINPUTVERSION);
    EXPECT_EQ(created, nullptr);
    // A version above DIRECTINPUT_VERSION counts as a beta, one below it as too old; the two cases
    // have separate error codes.
    EXPECT_EQ(DirectInput8Create(nullptr, 0x0900, IID_IDirectInput8A, &created, nullptr),
              DIERR_BETADIRECTINPUTVERSION);
    // GUID_SysMouse names a device, not an interface, so it stands in for an interface id that
    // cannot be served.
    EXPECT_EQ(DirectInput8Create(nullptr, DIRECTINPUT_VERSION, GUID_SysMouse, &created, nullptr),
              DIERR_NOINTERFACE);
    EXPECT_EQ(
        DirectInput8Create(nullptr, DIRECTINPUT_VERSION, IID_IDirectInput8A, nullptr, nullptr),
        DIERR_INVALIDPARAM);
}

TEST_F(DirectInputTest, KeyboardStateFollowsKeysByScanCode) {
    IDirectInputDevice8A* keyboard = Create(GUID_SysKeyboard, &c_dfDIKeyboard);
    BYTE state[256];
    // A device that was never acquired answers DIERR_NOTACQUIRED; DIERR_INPUTLOST is for one that
    // was held and then lost.
    EXPECT_EQ(keyboard->GetDeviceState(sizeof(state), state), DIERR_NOTACQUIRED);
    // Foreground: only with the focus.
    EXPECT_EQ(keyboard->Acquire(), DIERR_OTHERAPPHASPRIO);
    SendFocus(true);
    EXPECT_EQ(keyboard->Acquire(), DI_OK);
    EXPECT_EQ(keyboard->Acquire(), S_FALSE); // held already

    SendKey(SDL_SCANCODE_A, true);
    // Right Control and keypad Enter share their base scan codes with left Control and Return and
    // differ by the extended bit. The checks on DIK_RETURN and DIK_LCONTROL below would fail if
    // that bit were dropped.
    SendKey(SDL_SCANCODE_RCTRL, true);
    SendKey(SDL_SCANCODE_KP_ENTER, true);
    ASSERT_EQ(keyboard->GetDeviceState(sizeof(state), state), DI_OK);
    // A held key shows as the high bit of its byte, 0x80, and a released one as 0.
    EXPECT_EQ(state[DIK_A], 0x80);
    EXPECT_EQ(state[DIK_RCONTROL], 0x80);
    EXPECT_EQ(state[DIK_NUMPADENTER], 0x80);
    EXPECT_EQ(state[DIK_RETURN], 0);
    EXPECT_EQ(state[DIK_LCONTROL], 0);

    // Only A is released; right Control must still read 0x80 afterwards, because the state reports
    // what is held now and reading it clears nothing.
    SendKey(SDL_SCANCODE_A, false);
    ASSERT_EQ(keyboard->GetDeviceState(sizeof(state), state), DI_OK);
    EXPECT_EQ(state[DIK_A], 0);
    EXPECT_EQ(state[DIK_RCONTROL], 0x80);
    // The size must match the data format, 256 bytes for c_dfDIKeyboard, even when the caller's
    // array is large enough.
    EXPECT_EQ(keyboard->GetDeviceState(100, state), DIERR_INVALIDPARAM);
}

TEST_F(DirectInputTest, LosingTheFocusLosesTheDevice) {
    IDirectInputDevice8A* keyboard = Create(GUID_SysKeyboard, &c_dfDIKeyboard);
    // The size is set before Acquire, since a held device refuses the change.
    ASSERT_EQ(SetBufferSize(keyboard, 16), DI_OK);
    SendFocus(true);
    ASSERT_EQ(keyboard->Acquire(), DI_OK);
    // This press reaches both the key state and the event buffer; the checks at the end show that
    // neither keeps it.
    SendKey(SDL_SCANCODE_W, true);
    SendFocus(false);

    BYTE state[256];
    // The loss is reported once as DIERR_INPUTLOST. From the second call on, the device is simply
    // not acquired.
    EXPECT_EQ(keyboard->GetDeviceState(sizeof(state), state), DIERR_INPUTLOST);
    EXPECT_EQ(keyboard->GetDeviceState(sizeof(state), state), DIERR_NOTACQUIRED);
    DIDEVICEOBJECTDATA data[4];
    DWORD count = 4;
    EXPECT_EQ(keyboard->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), data, &count, 0),
              DIERR_NOTACQUIRED);
    EXPECT_EQ(keyboard->Poll(), DIERR_NOTACQUIRED);
    EXPECT_EQ(keyboard->Acquire(), DIERR_OTHERAPPHASPRIO);

    // Back in front: nothing is held any more and the old events are gone.
    SendFocus(true);
    ASSERT_EQ(keyboard->Acquire(), DI_OK);
    ASSERT_EQ(keyboard->GetDeviceState(sizeof(state), state), DI_OK);
    EXPECT_EQ(state[DIK_W], 0);
    // The count goes in as the room in the array and comes back as the number of events, so it is
    // set again before each read.
    count = 4;
    EXPECT_EQ(keyboard->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), data, &count, 0), DI_OK);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(keyboard->Unacquire(), DI_OK);
    // A second Unacquire is harmless and says so with DI_NOEFFECT.
    EXPECT_EQ(keyboard->Unacquire(), DI_NOEFFECT);
}

TEST_F(DirectInputTest, KeyboardBufferKeepsEventsInOrderAndReportsOverflow) {
    IDirectInputDevice8A* keyboard = Create(GUID_SysKeyboard, &c_dfDIKeyboard);
    DIDEVICEOBJECTDATA data[8];
    DWORD count = 8;
    SendFocus(true);
    ASSERT_EQ(keyboard->Acquire(), DI_OK);
    // Without a buffer size set there is no buffer, so reading events fails even though the device
    // is acquired.
    EXPECT_EQ(keyboard->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), data, &count, 0),
              DIERR_NOTBUFFERED);
    EXPECT_EQ(SetBufferSize(keyboard, 4), DIERR_ACQUIRED);
    // Properties can be changed again once the device is let go, so the same call that just failed
    // now succeeds.
    keyboard->Unacquire();
    ASSERT_EQ(SetBufferSize(keyboard, 4), DI_OK);
    ASSERT_EQ(keyboard->Acquire(), DI_OK);

    SendKey(SDL_SCANCODE_Q, true);
    SendKey(SDL_SCANCODE_Q, true, true); // auto-repeat: not a DirectInput event
    SendKey(SDL_SCANCODE_UP, true);
    SendKey(SDL_SCANCODE_Q, false);
    // Peeking with room for one returns the oldest event and removes nothing, so the full read
    // below still finds Q down as its first entry.
    count = 1;
    ASSERT_EQ(keyboard->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), data, &count, DIGDD_PEEK), DI_OK);
    EXPECT_EQ(count, 1u);
    // Releasing Up is the fourth event and fills the buffer: Q down, Up down, Q up, Up up.
    SendKey(SDL_SCANCODE_UP, false);
    SendKey(SDL_SCANCODE_SPACE, true); // the fifth: no room left

    count = 8;
    // DI_BUFFEROVERFLOW is a success code: the four oldest events are still delivered, and Space,
    // which came last, is the one dropped.
    ASSERT_EQ(keyboard->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), data, &count, 0),
              DI_BUFFEROVERFLOW);
    ASSERT_EQ(count, 4u);
    const DWORD offsets[4] = {DIK_Q, DIK_UP, DIK_Q, DIK_UP};
    const DWORD values[4] = {0x80, 0x80, 0, 0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(data[i].dwOfs, offsets[i]) << i;
        EXPECT_EQ(data[i].dwData, values[i]) << i;
        if (i > 0) {
            // Sequence numbers must rise strictly, which lets a caller order events even when they
            // come from different devices.
            EXPECT_GT(data[i].dwSequence, data[i - 1].dwSequence);
        }
    }
    count = 8;
    // The overflow is reported with one read; the next finds an empty buffer and returns plain
    // DI_OK.
    EXPECT_EQ(keyboard->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), data, &count, 0), DI_OK);
    EXPECT_EQ(count, 0u);
    SendKey(SDL_SCANCODE_SPACE, false);
}

TEST_F(DirectInputTest, MouseSumsMovementBetweenReads) {
    IDirectInputDevice8A* mouse = Create(GUID_SysMouse, &c_dfDIMouse);
    SendFocus(true);
    SendMotion(50, 50); // before acquisition: not counted
    ASSERT_EQ(mouse->Acquire(), DI_OK);
    // The two motions add up per axis: 3 + 2 = 5 for X and 4 - 1 = 3 for Y.
    SendMotion(3, 4);
    SendMotion(2, -1);
    SendWheel(1);
    SendButton(SDL_BUTTON_LEFT, true);
    // SDL numbers the middle button before the right one, DirectInput the other way round, so
    // middle lands in rgbButtons[2] and right in rgbButtons[1].
    SendButton(SDL_BUTTON_MIDDLE, true);
    DIMOUSESTATE state;
    ASSERT_EQ(mouse->GetDeviceState(sizeof(state), &state), DI_OK);
    EXPECT_EQ(state.lX, 5);
    EXPECT_EQ(state.lY, 3);
    EXPECT_EQ(state.lZ, 120); // one notch
    EXPECT_EQ(state.rgbButtons[0], 0x80);
    EXPECT_EQ(state.rgbButtons[1], 0);
    EXPECT_EQ(state.rgbButtons[2], 0x80);

    SendWheel(-2);
    SendButton(SDL_BUTTON_LEFT, false);
    SendButton(SDL_BUTTON_RIGHT, true);
    // The previous read reset the relative axes, so X and Y are 0 and Z holds just the two new
    // notches, 2 * -120 = -240. Buttons are levels and are not reset by reading.
    ASSERT_EQ(mouse->GetDeviceState(sizeof(state), &state), DI_OK);
    EXPECT_EQ(state.lX, 0);
    EXPECT_EQ(state.lY, 0);
    EXPECT_EQ(state.lZ, -240);
    EXPECT_EQ(state.rgbButtons[0], 0);
    EXPECT_EQ(state.rgbButtons[1], 0x80);
    SendButton(SDL_BUTTON_RIGHT, false);
    SendButton(SDL_BUTTON_MIDDLE, false);
}

TEST_F(DirectInputTest, DataFormatsAreChecked) {
    IDirectInputDevice8A* mouse = nullptr;
    // Created directly, not through the fixture's helper, because that would already set a valid
    // format.
    ASSERT_EQ(dinput->CreateDevice(GUID_SysMouse, &mouse, nullptr), DI_OK);
    devices.push_back(mouse);
    EXPECT_EQ(mouse->Acquire(), DIERR_INVALIDPARAM); // no format yet

    // Each entry gives the wanted control type, its byte offset in the caller's state, the object
    // filter and flags.
    DIOBJECTDATAFORMAT entries[2] = {
        {&GUID_XAxis, 0, DIDFT_AXIS | DIDFT_ANYINSTANCE, 0},
        {&GUID_POV, 4, DIDFT_POV | DIDFT_ANYINSTANCE, 0}, // a mouse has no hat
    };
    DIDATAFORMAT format = {
        sizeof(DIDATAFORMAT), sizeof(DIOBJECTDATAFORMAT), DIDF_RELAXIS, 8, 2, entries};
    // One required control that the device lacks makes it refuse the whole format.
    EXPECT_EQ(mouse->SetDataFormat(&format), DIERR_INVALIDPARAM);
    // Marked optional, the missing hat no longer stands in the way and the same format is
    // accepted.
    entries[1].dwType |= DIDFT_OPTIONAL;
    EXPECT_EQ(mouse->SetDataFormat(&format), DI_OK);
    entries[0].dwOfs = 6; // beyond the 8 bytes for a 4-byte axis, and unaligned
    EXPECT_EQ(mouse->SetDataFormat(&format), DIERR_INVALIDPARAM);
    format.dwDataSize = 6; // not a multiple of 4
    EXPECT_EQ(mouse->SetDataFormat(&format), DIERR_INVALIDPARAM);
    // The entry size must be that of DIOBJECTDATAFORMAT, since it is the step from one entry to
    // the next.
    format.dwObjSize = 12;
    EXPECT_EQ(mouse->SetDataFormat(&format), DIERR_INVALIDPARAM);

    SendFocus(true);
    ASSERT_EQ(mouse->SetDataFormat(&c_dfDIMouse), DI_OK);
    // The foreground flag alone does not say whether access is exclusive, and one of the two must
    // be given.
    EXPECT_EQ(mouse->SetCooperativeLevel(kWindow, DISCL_FOREGROUND), DIERR_INVALIDPARAM);
    EXPECT_EQ(mouse->SetCooperativeLevel(nullptr, kForeground), DIERR_INVALIDPARAM);
    ASSERT_EQ(mouse->SetCooperativeLevel(kWindow, kForeground), DI_OK);
    ASSERT_EQ(mouse->Acquire(), DI_OK);
    EXPECT_EQ(mouse->SetDataFormat(&c_dfDIKeyboard), DIERR_ACQUIRED);
    // The failed call overwrites the local pointer with null. The mouse itself is not leaked,
    // because the fixture's vector still holds it.
    EXPECT_EQ(dinput->CreateDevice(GUID_Joystick, &mouse, nullptr), DIERR_DEVICENOTREG);
    EXPECT_EQ(mouse, nullptr);
}

// Context handed through EnumDevices to ListDevice. The default stopAfter of -1 matches no list
// size, so the enumeration runs to its end.
struct Listed {
    std::vector<DIDEVICEINSTANCEA> devices;
    int stopAfter = -1;
};

// Copies the entry, as the pointer is good just for the length of the callback. With stopAfter 1,
// the size after the first push is 1 and the callback stops the enumeration there.
BOOL ListDevice(LPCDIDEVICEINSTANCEA instance, LPVOID context) {
    Listed* listed = static_cast<Listed*>(context);
    listed->devices.push_back(*instance);
    return static_cast<int>(listed->devices.size()) == listed->stopAfter ? DIENUM_STOP
                                                                         : DIENUM_CONTINUE;
}

// Here the context is the vector itself, and the enumeration is never cut short.
BOOL ListControl(LPCDIDEVICEOBJECTINSTANCEA control, LPVOID context) {
    static_cast<std::vector<DIDEVICEOBJECTINSTANCEA>*>(context)->push_back(*control);
    return DIENUM_CONTINUE;
}

TEST_F(DirectInputTest, EnumeratesTheKeyboardAndMouseOnly) {
    Listed all;
    ASSERT_EQ(dinput->EnumDevices(DI8DEVCLASS_ALL, ListDevice, &all, DIEDFL_ATTACHEDONLY), DI_OK);
    ASSERT_EQ(all.devices.size(), 2u);
    EXPECT_TRUE(Platform_GuidEqual(all.devices[0].guidInstance, GUID_SysKeyboard));
    // The macro picks the main type out of dwDevType and leaves the subtype aside.
    EXPECT_EQ(GET_DIDEVICE_TYPE(all.devices[0].dwDevType), DI8DEVTYPE_KEYBOARD);
    EXPECT_TRUE(Platform_GuidEqual(all.devices[1].guidInstance, GUID_SysMouse));
    EXPECT_EQ(GET_DIDEVICE_TYPE(all.devices[1].dwDevType), DI8DEVTYPE_MOUSE);

    Listed controllers;
    dinput->EnumDevices(DI8DEVCLASS_GAMECTRL, ListDevice, &controllers, DIEDFL_ATTACHEDONLY);
    EXPECT_TRUE(controllers.devices.empty()); // no joystick is opened on this platform
    Listed first;
    // Two devices are available, so a list of one proves that DIENUM_STOP is obeyed.
    first.stopAfter = 1;
    dinput->EnumDevices(DI8DEVCLASS_ALL, ListDevice, &first, 0);
    EXPECT_EQ(first.devices.size(), 1u);
}

// The way the game opens every attached device: a data format made of the device's own
// controls, absolute axes, a 32-event buffer.
TEST_F(DirectInputTest, GenericDeviceFromItsOwnControls) {
    IDirectInputDevice8A* mouse = nullptr;
    ASSERT_EQ(dinput->CreateDevice(GUID_SysMouse, &mouse, nullptr), DI_OK);
    devices.push_back(mouse);
    // The format entries below point at the GUIDs inside these elements, so the vector must stay
    // alive and unchanged until SetDataFormat has run.
    std::vector<DIDEVICEOBJECTINSTANCEA> controls;
    ASSERT_EQ(mouse->EnumObjects(ListControl, &controls, DIDFT_AXIS | DIDFT_BUTTON | DIDFT_POV),
              DI_OK);
    ASSERT_EQ(controls.size(), 8u); // X, Y, wheel, five buttons
    std::vector<DIOBJECTDATAFORMAT> entries;
    DWORD largest = 0;
    // The loop variable has to be a reference: with a copy, every stored guidType address would
    // dangle after its iteration.
    for (const DIDEVICEOBJECTINSTANCEA& control : controls) {
        entries.push_back({&control.guidType, control.dwOfs, control.dwType, control.dwFlags});
        largest = std::max(largest, control.dwOfs);
    }
    // The state size leaves 4 bytes for the object at the largest offset and rounds up to a
    // multiple of 4. With the fifth button at offset 16, (16 + 7) & ~3 gives 20.
    DIDATAFORMAT format = {
        sizeof(DIDATAFORMAT),    sizeof(DIOBJECTDATAFORMAT),         DIDF_ABSAXIS,
        (largest + 4 + 3) & ~3u, static_cast<DWORD>(entries.size()), entries.data()};
    ASSERT_EQ(mouse->SetDataFormat(&format), DI_OK);
    ASSERT_EQ(mouse->SetCooperativeLevel(kWindow, kForeground), DI_OK);
    ASSERT_EQ(SetBufferSize(mouse, 32), DI_OK);
    EXPECT_EQ(SetAxisMode(mouse, DIPROPAXISMODE_ABS), DI_OK);

    EXPECT_EQ(mouse->Poll(), DIERR_NOTACQUIRED);
    SendFocus(true);
    ASSERT_EQ(mouse->Acquire(), DI_OK);
    // Polling still requires an acquired device, but there is nothing to fetch since input arrives
    // as events.
    EXPECT_EQ(mouse->Poll(), DI_NOEFFECT);
    SendMotion(7, 0);
    SendMotion(5, 0);
    SendButton(SDL_BUTTON_X2, true);
    DIDEVICEOBJECTDATA data[32];
    DWORD count = 32;
    ASSERT_EQ(mouse->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), data, &count, 0), DI_OK);
    // Two motions and one button make three events: the motions are not merged, and the unchanged
    // Y axis adds none.
    ASSERT_EQ(count, 3u);
    EXPECT_EQ(data[0].dwOfs, static_cast<DWORD>(DIMOFS_X));
    EXPECT_EQ(data[0].dwData, 7u);
    EXPECT_EQ(data[1].dwData, 12u); // absolute: the position, not the step
    EXPECT_EQ(data[2].dwOfs, static_cast<DWORD>(DIMOFS_BUTTON0 + 4));
    EXPECT_EQ(data[2].dwData, 0x80u);
    std::vector<BYTE> state(format.dwDataSize);
    ASSERT_EQ(mouse->GetDeviceState(format.dwDataSize, state.data()), DI_OK);
    // The state is a plain byte vector, so the axis is copied out instead of being read through a
    // cast pointer.
    LONG x;
    std::memcpy(&x, state.data() + DIMOFS_X, sizeof(x));
    // Reading the buffered events did not use up the position: 7 + 5 is still there in the state.
    EXPECT_EQ(x, 12);
    EXPECT_EQ(state[DIMOFS_BUTTON0 + 4], 0x80);
    SendButton(SDL_BUTTON_X2, false);

    IDirectInputDevice8A* keyboard = nullptr;
    ASSERT_EQ(dinput->CreateDevice(GUID_SysKeyboard, &keyboard, nullptr), DI_OK);
    devices.push_back(keyboard);
    std::vector<DIDEVICEOBJECTINSTANCEA> keys;
    keyboard->EnumObjects(ListControl, &keys, DIDFT_AXIS | DIDFT_BUTTON | DIDFT_POV);
    EXPECT_GE(keys.size(), 100u);
    EXPECT_EQ(SetAxisMode(keyboard, DIPROPAXISMODE_ABS), DI_PROPNOEFFECT); // no axes
}

} // namespace
