/*
 * Turns DirectInput device state into per-frame values and queues the keyboard window messages for
 * the GUI. Init opens the attached devices, the keyboard and the mouse; Update then reads them
 * while the object is active. Edges come from comparing the new state with the one stored by the
 * previous read, so a second Update in the same frame would wipe them. A device that was lost is
 * acquired again by the read that notices it. The queue filled by OnKeyDown, OnKeyUp and OnChar is
 * separate from this polling and is emptied through PopEvent.
 */
#include "inputaudio/input.h"

#include "core/dxloader.h"
#include "core/trace.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

CInput gInput;

namespace {

// Relative mouse and wheel counts become GUI and tilt units. The product is taken in
// double and stored as a float: one wheel notch (120 counts) must give exactly 0.6f, so
// that the GUI's "wheel value times 200" reads 120 and not 119.
const double kMouseScale = 0.005;
const double kJoystickScale = 0.001;

// Both sizes count events, not bytes, and also size the arrays that drain the buffers, so one call
// can take a full buffer.
const DWORD kKeyboardBufferSize = 256;
const DWORD kGenericBufferSize = 32;
const LONG kGenericAxisMin = -500;
const LONG kGenericAxisMax = 500;

float ScaleCounts(LONG counts, double scale) {
    return static_cast<float>(counts * scale);
}

// DIPH_DEVICE with object 0 addresses the device as a whole; DirectInput also checks both size
// fields, so they have to be filled in.
HRESULT SetDwordProperty(IDirectInputDevice8A* device, REFGUID property, DWORD value) {
    DIPROPDWORD dword = {};
    dword.diph.dwSize = sizeof(dword);
    dword.diph.dwHeaderSize = sizeof(dword.diph);
    dword.diph.dwObj = 0;
    dword.diph.dwHow = DIPH_DEVICE;
    dword.dwData = value;
    return device->SetProperty(property, &dword.diph);
}

// Set for the whole device, so the range applies to its axes together and not to a single one.
HRESULT SetRangeProperty(IDirectInputDevice8A* device, LONG minimum, LONG maximum) {
    DIPROPRANGE range = {};
    range.diph.dwSize = sizeof(range);
    range.diph.dwHeaderSize = sizeof(range.diph);
    range.diph.dwObj = 0;
    range.diph.dwHow = DIPH_DEVICE;
    range.lMin = minimum;
    range.lMax = maximum;
    return device->SetProperty(DIPROP_RANGE, &range.diph);
}

// A device read that failed: acquire the device again. Returns true when the read
// should be repeated (the device reports that it was held all along).
enum ReacquireOutcome { kReacquireFailed, kReacquired, kAlreadyHeld };

ReacquireOutcome Reacquire(IDirectInputDevice8A* device) {
    const HRESULT result = device->Acquire();
    if (FAILED(result))
        return kReacquireFailed;
    // S_FALSE is a success code that means the device was already acquired. FAILED alone cannot
    // tell it from a fresh acquisition, and only the former makes ReadState read again.
    return result == S_FALSE ? kAlreadyHeld : kReacquired;
}

// Reads a device state; on failure acquires the device again and, when it was held all
// along, reads once more. Returns false when the fields must keep their values.
// When the device was acquired again, the state stays as the caller prepared it.
bool ReadState(IDirectInputDevice8A* device, DWORD size, void* state) {
    if (SUCCEEDED(device->GetDeviceState(size, state)))
        return true;
    switch (Reacquire(device)) {
    case kReacquireFailed:
        return false;
    case kAlreadyHeld:
        return SUCCEEDED(device->GetDeviceState(size, state));
    case kReacquired:
        return true;
    }
    return false;
}

BOOL CountEffect(LPCDIEFFECTINFOA, LPVOID context) {
    ++*static_cast<uint32_t*>(context);
    return DIENUM_CONTINUE;
}

BOOL CollectControl(LPCDIDEVICEOBJECTINSTANCEA control, LPVOID context) {
    static_cast<CArray<DIDEVICEOBJECTINSTANCEA>*>(context)->Add(*control);
    return DIENUM_CONTINUE;
}

void Unacquire(IDirectInputDevice8A* device) {
    if (device)
        device->Unacquire();
}

// The result is dropped on purpose of the reads: without the focus this fails, and the next read
// that fails tries again.
void Acquire(IDirectInputDevice8A* device) {
    if (device)
        device->Acquire();
}

// Takes the address of the field so that it can be nulled; a second call on the same field then
// does nothing.
void Release(IDirectInputDevice8A** device) {
    if (*device) {
        (*device)->Unacquire();
        (*device)->Release();
        *device = nullptr;
    }
}

} // namespace

BOOL InputEnumDeviceCallback(LPCDIDEVICEINSTANCEA deviceInstance, LPVOID context) {
    CInput* input = static_cast<CInput*>(context);
    input->AddGenericDevice(deviceInstance);
    // A device that AddGenericDevice rejects leaves the count unchanged, so the enumeration goes
    // on until the table is full or the devices run out.
    return input->genericCount < INPUT_MAX_GENERIC_DEVICES ? DIENUM_CONTINUE : DIENUM_STOP;
}

// Frees only the arrays of the generic records. The DirectInput interfaces are released by Close,
// which also sets genericCount to 0, so after it this loop has nothing to do.
CInput::~CInput() {
    for (uint32_t i = 0; i < genericCount; ++i) {
        std::free(generic[i].controls);
        std::free(generic[i].values);
    }
}

CInput& CInput::operator=(CInput&& other) {
    if (this == &other)
        return *this;
    // The fields are overwritten below, so the devices held so far must be released while their
    // pointers are still here.
    Close();
    window = other.window;
    instance = other.instance;
    active = other.active;
    dinput = other.dinput;
    keyboard = other.keyboard;
    mouse = other.mouse;
    joystick[0] = other.joystick[0];
    joystick[1] = other.joystick[1];
    std::memcpy(keyDown, other.keyDown, sizeof(keyDown));
    std::memcpy(keyEdge, other.keyEdge, sizeof(keyEdge));
    // Swapped rather than copied, so that the two objects never share one item buffer.
    std::swap(events.count, other.events.count);
    std::swap(events.capacity, other.events.capacity);
    std::swap(events.items, other.events.items);
    mouseDX = other.mouseDX;
    mouseDY = other.mouseDY;
    mouseWheel = other.mouseWheel;
    std::memcpy(buttonDown, other.buttonDown, sizeof(buttonDown));
    std::memcpy(buttonPressed, other.buttonPressed, sizeof(buttonPressed));
    std::memcpy(buttonReleased, other.buttonReleased, sizeof(buttonReleased));
    pointerX = other.pointerX;
    pointerY = other.pointerY;
    pointerMovedLastFrame = other.pointerMovedLastFrame;
    pointerMoved = other.pointerMoved;
    std::memcpy(joystickState, other.joystickState, sizeof(joystickState));
    joystickCount = other.joystickCount;
    forceFeedback = other.forceFeedback;
    genericCount = other.genericCount;
    // A bytewise copy moves the device pointers and both heap arrays of each record; the source
    // must then be emptied, as is done below.
    std::memcpy(static_cast<void*>(generic), other.generic, sizeof(generic));
    // The other object no longer owns any device.
    other.dinput = nullptr;
    other.keyboard = other.mouse = nullptr;
    other.joystick[0] = other.joystick[1] = nullptr;
    // With a count of 0 the other object's destructor does not free the arrays that now belong
    // here.
    other.genericCount = 0;
    std::memset(static_cast<void*>(other.generic), 0, sizeof(other.generic));
    return *this;
}

// Returns the first failure at once and leaves what was created before it in the fields, where
// Close can release it. Success does not make the object active: Update reads nothing until
// Activate is called with a nonzero flag.
HRESULT CInput::Init(HINSTANCE programInstance, HWND gameWindow) {
    window = gameWindow;
    instance = programInstance;
    keyboard = nullptr;
    joystick[0] = joystick[1] = nullptr;

    // Through the entry point the DirectX loader resolved; without it there is no
    // DirectInput (the player chose to go on without DirectX).
    void* created = nullptr;
    // This is the result when the loader has no entry point to call.
    HRESULT result = DIERR_NOTINITIALIZED;
    if (gDirectInput8Create)
        result = gDirectInput8Create(instance, DIRECTINPUT_VERSION, IID_IDirectInput8A, &created,
                                     nullptr);
    if (FAILED(result)) {
        dinput = nullptr;
        return result;
    }
    dinput = static_cast<IDirectInput8A*>(created);

    EnumerateGenericDevices();

    if (FAILED(result = dinput->CreateDevice(GUID_SysKeyboard, &keyboard, nullptr)))
        return result;
    // This format makes the state 256 bytes indexed by scan code, the layout that ReadKeyboard and
    // keyDown rely on.
    if (FAILED(result = keyboard->SetDataFormat(&c_dfDIKeyboard)))
        return result;
    if (FAILED(result =
                   keyboard->SetCooperativeLevel(window, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND)))
        return result;
    // DirectInput's default buffer size is 0, which gives no buffered events. It cannot be changed
    // on an acquired device, so this comes before Acquire.
    if (FAILED(result = SetDwordProperty(keyboard, DIPROP_BUFFERSIZE, kKeyboardBufferSize)))
        return result;
    keyboard->Acquire(); // without the focus this fails; the first frame tries again
    ReadKeyboard();      // so that keyDown starts from the keys held now

    if (FAILED(result = dinput->CreateDevice(GUID_SysMouse, &mouse, nullptr)))
        return result;
    // The standard mouse format has relative axes, so each read gives the counts since the
    // previous one, not a position.
    if (FAILED(result = mouse->SetDataFormat(&c_dfDIMouse)))
        return result;
    if (FAILED(result = mouse->SetCooperativeLevel(window, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND)))
        return result;
    mouse->Acquire();
    return 0;
}

void CInput::EnumerateGenericDevices() {
    // The class covers all attached devices, so the system keyboard and mouse can also appear as
    // generic records, besides the two devices Init opens by name.
    dinput->EnumDevices(DI8DEVCLASS_ALL, InputEnumDeviceCallback, this, DIEDFL_ATTACHEDONLY);
    SortGenericDevices();
}

// Builds the record in a local and stores it in the table only as the last step, so a failure on
// the way leaves the table and its count unchanged.
void CInput::AddGenericDevice(const DIDEVICEINSTANCEA* deviceInstance) {
    if (genericCount >= INPUT_MAX_GENERIC_DEVICES)
        return;
    DebugTrace("---------- DEVICE[%i]: %s/%s ----------\n", static_cast<int>(genericCount),
               deviceInstance->tszProductName, deviceInstance->tszInstanceName);
    // Zeroed so that FreeGenericDevice can clean up from whichever step fails.
    SGenericDevice record = {};
    if (FAILED(dinput->CreateDevice(deviceInstance->guidInstance, &record.device, nullptr))) {
        DebugTrace("IDirectInput::CreateDevice FAILED\n");
        return;
    }
    record.instance = *deviceInstance;

    // Its axes, buttons and hats, each with a value slot.
    CArray<DIDEVICEOBJECTINSTANCEA> found(16);
    record.device->EnumObjects(CollectControl, &found, DIDFT_AXIS | DIDFT_BUTTON | DIDFT_POV);
    record.controlCount = found.count;
    // At least one element is requested, because calloc may return null for zero, which the check
    // below would take for lack of memory.
    const size_t controlCount = record.controlCount ? record.controlCount : 1;
    record.controls = static_cast<DIDEVICEOBJECTINSTANCEA*>(
        std::calloc(controlCount, sizeof(DIDEVICEOBJECTINSTANCEA)));
    record.values = static_cast<float*>(std::calloc(controlCount, sizeof(float)));
    if (!record.controls || !record.values) {
        FreeGenericDevice(&record);
        return;
    }
    if (found.count)
        std::memcpy(record.controls, found.items, found.count * sizeof(DIDEVICEOBJECTINSTANCEA));

    // A data format with one entry per control, absolute axes.
    CArray<DIOBJECTDATAFORMAT> entries(controlCount);
    DWORD largestOffset = 0;
    for (uint32_t i = 0; i < record.controlCount; ++i) {
        const DIDEVICEOBJECTINSTANCEA& control = record.controls[i];
        // The entry keeps a pointer to the GUID inside record.controls, so that array has to stay
        // in place until SetDataFormat has returned.
        entries.Add({&control.guidType, control.dwOfs, control.dwType, control.dwFlags});
        largestOffset = std::max(largestOffset, control.dwOfs);
    }
    DIDATAFORMAT format = {};
    format.dwSize = sizeof(format);
    format.dwObjSize = sizeof(DIOBJECTDATAFORMAT);
    format.dwFlags = DIDF_ABSAXIS;
    // Leaves four bytes for the control at the largest offset and rounds up to a multiple of 4, as
    // DirectInput requires. With a largest offset of 49 the control ends at 53 and the size
    // becomes 56.
    format.dwDataSize = (largestOffset + 4 + 3) & ~3u;
    format.dwNumObjs = entries.count;
    format.rgodf = entries.items;
    if (FAILED(record.device->SetDataFormat(&format))) {
        DebugTrace("IDirectInputDevice::SetDataFormat FAILED\n");
        FreeGenericDevice(&record);
        return;
    }

    // Exclusive only for a force-feedback device; no effect is ever created.
    uint32_t effects = 0;
    record.device->EnumEffects(CountEffect, &effects, DIEFT_ALL);
    const DWORD level = (effects ? DISCL_EXCLUSIVE : DISCL_NONEXCLUSIVE) | DISCL_FOREGROUND;
    if (FAILED(record.device->SetCooperativeLevel(window, level))) {
        DebugTrace("IDirectInputDevice::SetCooperativeLevel FAILED\n");
        FreeGenericDevice(&record);
        return;
    }

    // The results of these three calls are not checked: a device that refuses a property is still
    // added.
    SetDwordProperty(record.device, DIPROP_BUFFERSIZE, kGenericBufferSize);
    SetDwordProperty(record.device, DIPROP_AXISMODE, DIPROPAXISMODE_ABS);
    SetRangeProperty(record.device, kGenericAxisMin, kGenericAxisMax);
    // The plain copy hands the device and both arrays over to the table; the local record has no
    // destructor that would free them.
    generic[genericCount++] = record;
}

// Accepts a partly built record, since Release skips a null device and free accepts null. The
// fields are cleared, so a second call finds nothing to free.
void CInput::FreeGenericDevice(SGenericDevice* record) {
    Release(&record->device);
    std::free(record->controls);
    std::free(record->values);
    record->controls = nullptr;
    record->values = nullptr;
    record->controlCount = 0;
}

void CInput::SortGenericDevices() {
    // Most controls first. The sort is stable, so equal counts keep the enumeration order: counts
    // of 3, 104 and 3 become 104, then the two threes as they were found.
    std::stable_sort(generic, generic + genericCount,
                     [](const SGenericDevice& a, const SGenericDevice& b) {
                         return a.controlCount > b.controlCount;
                     });
}

int CInput::Update() {
    // While inactive the fields keep their last values, edges included; Activate clears those
    // edges when the window comes back.
    if (!active)
        return 0;
    ReadAll();
    return 0;
}

void CInput::ReadAll() {
    DrainGenericDevices();
    DrainKeyboardBuffer();
    ReadKeyboard();
    ReadJoysticks();
    ReadMouse();
}

void CInput::DrainGenericDevices() {
    for (uint32_t i = 0; i < genericCount; ++i) {
        IDirectInputDevice8A* device = generic[i].device;
        // A failed poll usually means that the device is not acquired. It is asked for again and
        // skipped for this frame, so draining resumes with the next one.
        if (FAILED(device->Poll())) {
            if (device->Acquire() == DIERR_INPUTLOST)
                device->Acquire();
            continue;
        }
        // Nothing is bound to any control: the events only keep the buffer from filling.
        DIDEVICEOBJECTDATA data[kGenericBufferSize];
        HRESULT result;
        do {
            // Set anew on each pass, because GetDeviceData replaces the capacity with the number
            // of events it returned.
            DWORD count = kGenericBufferSize;
            result = device->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), data, &count, 0);
        } while (result == DI_BUFFEROVERFLOW);
    }
}

void CInput::DrainKeyboardBuffer() {
    if (!keyboard)
        return;
    // Text comes from the window messages; this only keeps the buffer from filling.
    static DIDEVICEOBJECTDATA data[kKeyboardBufferSize];
    // A failure here needs no handling: ReadKeyboard runs next and acquires the keyboard again.
    DWORD count = kKeyboardBufferSize;
    keyboard->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), data, &count, 0);
}

void CInput::ReadKeyboard() {
    // A missing keyboard reads as every key up. After a failed read that acquired the
    // keyboard again, the state is the previous frame's, so that frame has no edges.
    uint8_t state[256];
    for (int code = 0; code < 256; ++code)
        state[code] = keyboard && keyDown[code] ? 0x80 : 0;
    if (keyboard && !ReadState(keyboard, sizeof(state), state))
        return;
    for (int code = 0; code < 256; ++code) {
        // DirectInput reports a held key in the high bit of its byte.
        const uint8_t down = (state[code] & 0x80) ? 1 : 0;
        // For a key held over two frames the edge runs 1, 0, then 255 in the frame of its release
        // and 0 after that. The comparison needs the old keyDown, so it is stored last.
        if (down != keyDown[code])
            keyEdge[code] = down ? 1 : 255;
        else
            keyEdge[code] = 0;
        keyDown[code] = down;
    }
}

void CInput::ReadJoysticks() {
    for (int slot = 0; slot < 2; ++slot) {
        IDirectInputDevice8A* device = joystick[slot];
        if (!device)
            continue;
        if (device->Poll() == DIERR_NOTACQUIRED)
            device->Acquire();
        // Zeroed before the read; after a failure that the second try does not cure, the slot
        // keeps its previous values instead.
        DIJOYSTATE state = {};
        HRESULT result = device->GetDeviceState(sizeof(state), &state);
        if (result == DIERR_INPUTLOST || result == DIERR_NOTACQUIRED) {
            device->Acquire();
            result = device->GetDeviceState(sizeof(state), &state);
        }
        if (FAILED(result))
            continue;
        SJoystickState& stick = joystickState[slot];
        stick.x = ScaleCounts(state.lX, kJoystickScale);
        // The scale is negative, so the sign of the Y axis is turned round: a count of 500 gives
        // -0.5.
        stick.y = ScaleCounts(state.lY, -kJoystickScale);
        for (int button = 0; button < 4; ++button) {
            const uint32_t value = state.rgbButtons[button] & 0x80;
            // Has to come before the next line, which overwrites the previous frame's button
            // state.
            stick.buttonPressed[button] = (value && !stick.button[button]) ? 1 : 0;
            stick.button[button] = value;
        }
    }
}

void CInput::ReadMouse() {
    if (!mouse)
        return;
    // Input_SetMousePos sets pointerMoved between frames. Shifting it here, before the read that
    // may fail, makes pointerMovedLastFrame tell whether the pointer moved since the previous
    // ReadMouse.
    pointerMovedLastFrame = pointerMoved;
    pointerMoved = 0;
    // After a failed read that acquired the mouse again: no movement, buttons as held.
    DIMOUSESTATE state = {};
    state.rgbButtons[0] = buttonDown[0] ? 0x80 : 0;
    state.rgbButtons[1] = buttonDown[1] ? 0x80 : 0;
    if (!ReadState(mouse, sizeof(state), &state))
        return;
    mouseDX = ScaleCounts(state.lX, kMouseScale);
    mouseDY = ScaleCounts(state.lY, kMouseScale);
    mouseWheel = ScaleCounts(state.lZ, kMouseScale);
    for (int button = 0; button < 2; ++button) {
        const uint32_t down = (state.rgbButtons[button] & 0x80) ? 1 : 0;
        // Both edges are taken from the old buttonDown, which is updated only after them. A button
        // held on gives pressed 1 in its first frame and 0 in the next.
        buttonPressed[button] = (!buttonDown[button] && down) ? 1 : 0;
        buttonReleased[button] = (buttonDown[button] && !down) ? 1 : 0;
        buttonDown[button] = down;
    }
}

void CInput::Activate(int activeFlag) {
    // Set before the Update calls at the end, which would otherwise return without reading.
    active = activeFlag ? 1 : 0;
    if (!active) {
        // Devices are given up when the window goes inactive. The helpers skip null pointers, so
        // empty joystick slots and a failed Init need no special case.
        for (uint32_t i = 0; i < genericCount; ++i)
            Unacquire(generic[i].device);
        Unacquire(keyboard);
        Unacquire(mouse);
        Unacquire(joystick[0]);
        Unacquire(joystick[1]);
        return; // no effect was ever started
    }
    for (uint32_t i = 0; i < genericCount; ++i)
        Acquire(generic[i].device);
    Acquire(keyboard);
    Acquire(mouse);
    Acquire(joystick[0]);
    Acquire(joystick[1]);
    // Two passes: the second leaves no edge from what happened while inactive.
    Update();
    // A key already held on return gets edge 1 in the first pass and 0 in this one, while keyDown
    // still shows it as down.
    Update();
}

// Releases the devices before the interface that created them. Pointers are nulled and the count
// set to 0, so it can be called again, after an Init that failed, or from the move assignment.
void CInput::Close() {
    for (uint32_t i = 0; i < genericCount; ++i)
        FreeGenericDevice(&generic[i]);
    genericCount = 0;
    Release(&keyboard);
    Release(&joystick[0]);
    Release(&joystick[1]);
    Release(&mouse);
    if (dinput) {
        dinput->Release();
        dinput = nullptr;
    }
}

void CInput::QueueEvent(uint32_t kind, uint32_t value) {
    // When the queue is full, the oldest message makes way for the newest: with 64 waiting, the
    // next one pushes out the first.
    if (events.count >= INPUT_MAX_EVENTS)
        events.RemoveAt(0);
    events.Add({kind, value});
}

// The queue carries virtual-key codes, while IsKeyDown and IsKeyPressed take DirectInput scan
// codes; the two numberings must not be mixed.
void CInput::OnKeyDown(uint32_t virtualKey) {
    QueueEvent(INPUT_EVENT_KEYDOWN, virtualKey);
}

void CInput::OnKeyUp(uint32_t virtualKey) {
    QueueEvent(INPUT_EVENT_KEYUP, virtualKey);
}

void CInput::OnChar(uint32_t character) {
    // The low byte, sign-extended: codes 128..255 arrive as negative values.
    const int32_t signExtended = static_cast<int8_t>(character & 0xFF);
    // Character 0xE9 becomes -23 and is stored as 0xFFFFFFE9, while 0x41 stays 0x41. The reader
    // gets the negative value back by converting to a signed 32-bit integer.
    QueueEvent(INPUT_EVENT_CHAR, static_cast<uint32_t>(signExtended));
}

// Leaves both outputs untouched when the queue is empty, so the caller must check the result
// before using them.
int CInput::PopEvent(uint32_t* kind, uint32_t* value) {
    if (events.count == 0)
        return 0;
    *kind = events.items[0].kind;
    *value = events.items[0].value;
    // Removed only after both values are copied out, since the entries behind it then move up to
    // index 0.
    events.RemoveAt(0);
    return 1;
}

// The position comes from the caller in pixels and is not derived from the relative counts in
// mouseDX and mouseDY. The flag stays set until the next ReadMouse shifts it on.
void Input_SetMousePos(int x, int y) {
    gInput.pointerX = x;
    gInput.pointerY = y;
    gInput.pointerMoved = 1;
}
