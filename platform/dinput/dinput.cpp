// DirectInput 8 over SDL events: the DirectInput object, the predefined data formats,
// the device controls and the event listener that feeds every device.
#include "platform/dinput/dinput.h"

#include "platform/dinput/dikeys.h"
#include "platform/dinput/dinputdevice.h"
#include "platform/win32/keymap.h"
#include "platform/win32/sdlevents.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace {

// --- Predefined data formats -------------------------------------------------------------

DIOBJECTDATAFORMAT* KeyboardFormatEntries() {
    // Static, because c_dfDIKeyboard keeps the pointer for the whole run. Entry n places key n at
    // byte n, so DIK_A (0x1E) is byte 30 of the state; each entry is optional, so codes without a
    // key do not make the format unusable.
    static DIOBJECTDATAFORMAT entries[256];
    for (int key = 0; key < 256; ++key)
        entries[key] = {&GUID_Key, static_cast<DWORD>(key),
                        DIDFT_OPTIONAL | DIDFT_BUTTON | DIDFT_MAKEINSTANCE(key), 0};
    return entries;
}

// The X and Y axes and the first two buttons are required; the wheel and the other two buttons are
// optional. Buttons carry no GUID and match by type alone. A fifth button exists as a control but
// has no place in this format.
DIOBJECTDATAFORMAT gMouseFormatEntries[] = {
    {&GUID_XAxis, DIMOFS_X, DIDFT_AXIS | DIDFT_ANYINSTANCE, 0},
    {&GUID_YAxis, DIMOFS_Y, DIDFT_AXIS | DIDFT_ANYINSTANCE, 0},
    {&GUID_ZAxis, DIMOFS_Z, DIDFT_OPTIONAL | DIDFT_AXIS | DIDFT_ANYINSTANCE, 0},
    {nullptr, DIMOFS_BUTTON0, DIDFT_BUTTON | DIDFT_ANYINSTANCE, 0},
    {nullptr, DIMOFS_BUTTON1, DIDFT_BUTTON | DIDFT_ANYINSTANCE, 0},
    {nullptr, DIMOFS_BUTTON2, DIDFT_OPTIONAL | DIDFT_BUTTON | DIDFT_ANYINSTANCE, 0},
    {nullptr, DIMOFS_BUTTON3, DIDFT_OPTIONAL | DIDFT_BUTTON | DIDFT_ANYINSTANCE, 0},
};

// --- Shared input state ------------------------------------------------------------------

struct SharedState {
    // Set by the first StartListening, so the SDL listener is added once however many DirectInput
    // objects are made.
    bool listening = false;
    bool focused = false;
    // Indexed by DIK code: 0x80 while the key is held, otherwise 0. This is kept whether or not a
    // device is acquired.
    BYTE keys[256] = {};
    BYTE mouseButtons[dinput::kMouseButtons] = {};
    DWORD sequence = 0;
    // Not owned; a device has to be taken out with UnregisterDevice before it is destroyed.
    std::vector<dinput::Device*> devices;
};

// Built on first use, so it does not depend on the order in which static objects are initialised.
SharedState& Shared() {
    static SharedState state;
    return state;
}

void ForEachAcquirable(dinput::DeviceKind kind, int control, LONG value, DWORD timeStamp) {
    SharedState& shared = Shared();
    // One number per change, given to every device of the kind, so changes can be put in order
    // across the keyboard and the mouse.
    const DWORD sequence = ++shared.sequence;
    // A copy: nothing here adds or removes devices, but a listener must not trip over
    // a device released by a callback.
    const std::vector<dinput::Device*> devices = shared.devices;
    for (dinput::Device* device : devices)
        if (device->Kind() == kind)
            device->OnControl(control, value, timeStamp, sequence);
}

void OnFocusLost() {
    SharedState& shared = Shared();
    // Cleared before the devices are told, so HasFocus already answers false inside their
    // handlers.
    shared.focused = false;
    // Nothing is known to be held once the keyboard and mouse belong to another window.
    std::memset(shared.keys, 0, sizeof(shared.keys));
    // With the tables at zero, a release that arrives later matches the stored value and is
    // dropped; the devices learn of the loss from OnFocusLost instead.
    std::memset(shared.mouseButtons, 0, sizeof(shared.mouseButtons));
    const std::vector<dinput::Device*> devices = shared.devices;
    for (dinput::Device* device : devices)
        device->OnFocusLost();
}

void OnKey(const SDL_KeyboardEvent& key) {
    if (key.repeat)
        return; // DirectInput reports a held key once
    const BYTE dik = Platform_DikFromSdlScancode(key.keysym.scancode);
    if (!dik)
        return;
    // DirectInput marks a pressed key or button by the high bit of its byte.
    const BYTE value = key.state == SDL_PRESSED ? 0x80 : 0;
    SharedState& shared = Shared();
    // Drops reports that change nothing. If two keys share a code, pressing the second while the
    // first is held adds no event.
    if (shared.keys[dik] == value)
        return;
    shared.keys[dik] = value;
    ForEachAcquirable(dinput::kKeyboard, dinput::KeyboardControlOfDik(dik), value, key.timestamp);
}

// SDL numbers the buttons left, middle, right, while DirectInput orders them left, right, middle.
// -1 marks a button without a slot, which the caller ignores.
int MouseButtonSlot(Uint8 button) {
    switch (button) {
    case SDL_BUTTON_LEFT:
        return 0;
    case SDL_BUTTON_RIGHT:
        return 1;
    case SDL_BUTTON_MIDDLE:
        return 2;
    case SDL_BUTTON_X1:
        return 3;
    case SDL_BUTTON_X2:
        return 4;
    default:
        return -1;
    }
}

// One notch of the wheel is WHEEL_DELTA counts on the platform.
const LONG kWheelCountsPerNotch = 120;

void OnSdlEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
            Shared().focused = true;
        else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
            OnFocusLost();
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        OnKey(event.key);
        break;
    case SDL_MOUSEMOTION:
        // Each axis that moved is reported on its own with its own sequence number; a motion of
        // (3, 0) gives one report.
        if (event.motion.xrel)
            ForEachAcquirable(dinput::kMouse, 0, event.motion.xrel, event.motion.timestamp);
        if (event.motion.yrel)
            ForEachAcquirable(dinput::kMouse, 1, event.motion.yrel, event.motion.timestamp);
        break;
    case SDL_MOUSEWHEEL: {
        LONG notches = event.wheel.y;
        // SDL reverses the sign when the system scrolls in the flipped direction; negating it
        // gives the plain wheel direction again.
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
            notches = -notches;
        // Two notches away from the user give 240, one towards the user gives -120.
        if (notches)
            ForEachAcquirable(dinput::kMouse, 2, notches * kWheelCountsPerNotch,
                              event.wheel.timestamp);
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        const int slot = MouseButtonSlot(event.button.button);
        if (slot < 0)
            break;
        const BYTE value = event.button.state == SDL_PRESSED ? 0x80 : 0;
        SharedState& shared = Shared();
        if (shared.mouseButtons[slot] == value)
            break;
        shared.mouseButtons[slot] = value;
        // Buttons follow the axes in the mouse's control list, so the slot is offset by
        // kMouseAxes. BuildMouseControls has to keep that order.
        ForEachAcquirable(dinput::kMouse, dinput::kMouseAxes + slot, value, event.button.timestamp);
        break;
    }
    default:
        break;
    }
}

void StartListening() {
    SharedState& shared = Shared();
    if (shared.listening)
        return;
    shared.listening = true;
    // Focus events already delivered before the first DirectInput object are not seen
    // again: take the present focus once (no event is taken from SDL here).
    if (SDL_WasInit(SDL_INIT_VIDEO))
        shared.focused = SDL_GetKeyboardFocus() != nullptr;
    // Without SDL video at this point, focused stays false until a focus event arrives through
    // this listener.
    SdlEvents_AddListener(OnSdlEvent);
}

// --- The DirectInput object ------------------------------------------------------------

bool Matches(REFGUID guid, dinput::DeviceKind* kind) {
    if (Platform_GuidEqual(guid, GUID_SysKeyboard)) {
        *kind = dinput::kKeyboard;
        return true;
    }
    if (Platform_GuidEqual(guid, GUID_SysMouse)) {
        *kind = dinput::kMouse;
        return true;
    }
    return false;
}

// Accepts both device classes and the specific mouse and keyboard types, as EnumDevices may be
// asked for either.
bool ClassIncludes(DWORD devType, dinput::DeviceKind kind) {
    switch (devType) {
    case DI8DEVCLASS_ALL:
        return true;
    case DI8DEVCLASS_POINTER:
    case DI8DEVTYPE_MOUSE:
        return kind == dinput::kMouse;
    case DI8DEVCLASS_KEYBOARD:
    case DI8DEVTYPE_KEYBOARD:
        return kind == dinput::kKeyboard;
    default:
        return false; // game controllers and other devices: none attached
    }
}

class DirectInput : public IDirectInput8A {
public:
    ULONG AddRef() override { return ++references_; }
    ULONG Release() override {
        const ULONG left = --references_;
        // The destructor is private, so an object is deleted only here. Devices it created are
        // separate and are not released with it.
        if (left == 0)
            delete this;
        return left;
    }

    HRESULT CreateDevice(REFGUID rguid, LPDIRECTINPUTDEVICE8A* device, LPUNKNOWN outer) override {
        if (!device)
            return DIERR_INVALIDPARAM;
        *device = nullptr;
        if (outer)
            return DIERR_NOAGGREGATION;
        dinput::DeviceKind kind;
        // kind is set only when Matches succeeds, so it must not be read on the other path. The
        // output pointer is already null then.
        if (!Matches(rguid, &kind))
            return DIERR_DEVICENOTREG;
        *device = new dinput::Device(kind);
        return DI_OK;
    }

    HRESULT EnumDevices(DWORD devType, LPDIENUMDEVICESCALLBACKA callback, LPVOID context,
                        DWORD flags) override {
        if (!callback)
            return DIERR_INVALIDPARAM;
        if (flags & DIEDFL_FORCEFEEDBACK)
            return DI_OK; // no force-feedback device
        for (dinput::DeviceKind kind : {dinput::kKeyboard, dinput::kMouse}) {
            if (!ClassIncludes(devType, kind))
                continue;
            DIDEVICEINSTANCEA instance = {};
            // FillDeviceInstance keeps the size it finds, so it has to be set before the call.
            instance.dwSize = sizeof(instance);
            dinput::FillDeviceInstance(kind, &instance);
            // The keyboard comes before the mouse, and a callback that stops early still gives
            // DI_OK.
            if (callback(&instance, context) == DIENUM_STOP)
                break;
        }
        return DI_OK;
    }

private:
    ~DirectInput() override = default;
    ULONG references_ = 1;
};

} // namespace

// One byte for each of 256 keys, so the state size and the entry count are both 256.
const DIDATAFORMAT c_dfDIKeyboard = {
    sizeof(DIDATAFORMAT), sizeof(DIOBJECTDATAFORMAT), 0, 256, 256, KeyboardFormatEntries()};
// The axes are relative: they report movement since the last read, not a position.
const DIDATAFORMAT c_dfDIMouse = {sizeof(DIDATAFORMAT),
                                  sizeof(DIOBJECTDATAFORMAT),
                                  DIDF_RELAXIS,
                                  sizeof(DIMOUSESTATE),
                                  sizeof(gMouseFormatEntries) / sizeof(gMouseFormatEntries[0]),
                                  gMouseFormatEntries};

HRESULT DirectInput8Create(HINSTANCE, DWORD dwVersion, REFIID riidltf, LPVOID* ppvOut,
                           LPUNKNOWN punkOuter) {
    if (!ppvOut)
        return DIERR_INVALIDPARAM;
    *ppvOut = nullptr;
    // Only the exact DIRECTINPUT_VERSION passes; lower and higher values get different errors.
    if (dwVersion < DIRECTINPUT_VERSION)
        return DIERR_OLDDIRECTINPUTVERSION;
    if (dwVersion > DIRECTINPUT_VERSION)
        return DIERR_BETADIRECTINPUTVERSION;
    if (!Platform_GuidEqual(riidltf, IID_IDirectInput8A))
        return DIERR_NOINTERFACE;
    if (punkOuter)
        return DIERR_NOAGGREGATION;
    // Comes after every check, so a refused call does not start the listener.
    StartListening();
    *ppvOut = static_cast<IDirectInput8A*>(new DirectInput());
    return DI_OK;
}

namespace dinput {

namespace {

std::vector<ControlInfo> BuildKeyboardControls() {
    // Every key the scan-code table can produce, in scan-code order, named as SDL names
    // the first key that gives the code.
    std::vector<ControlInfo> controls;
    char named[256] = {};
    const char* names[256] = {};
    for (int scancode = 0; scancode < SDL_NUM_SCANCODES; ++scancode) {
        const BYTE dik = Platform_DikFromSdlScancode(scancode);
        // 0 means the scan code has no DIK code. Later keys with a code already seen are skipped,
        // which keeps the first name.
        if (dik && !named[dik]) {
            named[dik] = 1;
            names[dik] = SDL_GetScancodeName(static_cast<SDL_Scancode>(scancode));
        }
    }
    for (int dik = 1; dik < 256; ++dik) {
        if (!named[dik])
            continue;
        ControlInfo control = {};
        control.guidType = GUID_Key;
        // The code serves as both the instance number and the native offset; KeyboardControlOfDik
        // relies on the offset to find the control again.
        control.type = DIDFT_PSHBUTTON | DIDFT_MAKEINSTANCE(dik);
        control.nativeOffset = static_cast<DWORD>(dik);
        // The struct starts zeroed and one byte is held back, so a name that is cut still ends in
        // a zero.
        std::strncpy(control.name, names[dik] ? names[dik] : "", sizeof(control.name) - 1);
        controls.push_back(control);
    }
    return controls;
}

std::vector<ControlInfo> BuildMouseControls() {
    // The positions 0, 1 and 2 are the control numbers OnSdlEvent sends for X, Y and the wheel, so
    // the order must not change.
    std::vector<ControlInfo> controls = {
        {GUID_XAxis, DIDFT_RELAXIS | DIDFT_MAKEINSTANCE(0), DIMOFS_X, "X-axis"},
        {GUID_YAxis, DIDFT_RELAXIS | DIDFT_MAKEINSTANCE(1), DIMOFS_Y, "Y-axis"},
        {GUID_ZAxis, DIDFT_RELAXIS | DIDFT_MAKEINSTANCE(2), DIMOFS_Z, "Wheel"},
    };
    const char* buttonNames[kMouseButtons] = {"Button 0", "Button 1", "Button 2", "Button 3",
                                              "Button 4"};
    for (int button = 0; button < kMouseButtons; ++button) {
        ControlInfo control = {};
        control.guidType = GUID_Button;
        control.type = DIDFT_PSHBUTTON | DIDFT_MAKEINSTANCE(button);
        // Button n is one byte at DIMOFS_BUTTON0 + n.
        control.nativeOffset = static_cast<DWORD>(DIMOFS_BUTTON0 + button);
        std::strncpy(control.name, buttonNames[button], sizeof(control.name) - 1);
        controls.push_back(control);
    }
    return controls;
}

} // namespace

const std::vector<ControlInfo>& Controls(DeviceKind kind) {
    // Built once on first use and never changed, so references and control numbers stay valid for
    // the whole run.
    static const std::vector<ControlInfo> keyboard = BuildKeyboardControls();
    static const std::vector<ControlInfo> mouse = BuildMouseControls();
    return kind == kKeyboard ? keyboard : mouse;
}

int KeyboardControlOfDik(BYTE dik) {
    static const std::vector<int> controlOfDik = [] {
        // Inverts the control list: the code is the index and the list position the value. Codes
        // no key produces stay at -1.
        std::vector<int> table(256, -1);
        const std::vector<ControlInfo>& controls = Controls(kKeyboard);
        for (size_t i = 0; i < controls.size(); ++i)
            table[controls[i].nativeOffset] = static_cast<int>(i);
        return table;
    }();
    return controlOfDik[dik];
}

void FillDeviceInstance(DeviceKind kind, DIDEVICEINSTANCEA* instance) {
    // Saved around the memset, because dwSize is the caller's input and the rest is overwritten.
    const DWORD size = instance->dwSize;
    std::memset(instance, 0, sizeof(*instance));
    instance->dwSize = size;
    // The system devices' instance and product GUIDs are the system GUIDs themselves.
    if (kind == kKeyboard) {
        instance->guidInstance = GUID_SysKeyboard;
        instance->guidProduct = GUID_SysKeyboard;
        // The device type is in the low byte and the subtype in the next one.
        instance->dwDevType = DI8DEVTYPE_KEYBOARD | (DI8DEVTYPEKEYBOARD_PCENH << 8);
        std::strcpy(instance->tszInstanceName, "Keyboard");
        std::strcpy(instance->tszProductName, "Keyboard");
    } else {
        instance->guidInstance = GUID_SysMouse;
        instance->guidProduct = GUID_SysMouse;
        instance->dwDevType = DI8DEVTYPE_MOUSE | (DI8DEVTYPEMOUSE_UNKNOWN << 8);
        std::strcpy(instance->tszInstanceName, "Mouse");
        std::strcpy(instance->tszProductName, "Mouse");
    }
}

BYTE KeyState(BYTE dik) {
    // A BYTE cannot exceed 255, so every code is a valid index.
    return Shared().keys[dik];
}

BYTE MouseButtonState(int button) {
    // A button number out of range reads as released.
    return button >= 0 && button < kMouseButtons ? Shared().mouseButtons[button] : 0;
}

bool HasFocus() {
    return Shared().focused;
}

void RegisterDevice(Device* device) {
    Shared().devices.push_back(device);
}

void UnregisterDevice(Device* device) {
    std::vector<Device*>& devices = Shared().devices;
    // Removes every entry for the device; one that was not registered changes nothing.
    devices.erase(std::remove(devices.begin(), devices.end(), device), devices.end());
}

} // namespace dinput
