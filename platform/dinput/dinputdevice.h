// Internal to the platform layer: the DirectInput devices over SDL events (the system
// keyboard and the system mouse) and the shared state the event listener keeps for them.
#pragma once

#include "platform/dinput/dinput.h"

#include <deque>
#include <vector>

union SDL_Event;

namespace dinput {

enum DeviceKind { kKeyboard, kMouse };

// One control of a device as EnumObjects lists it.
struct ControlInfo {
    GUID guidType;
    DWORD type;         // DIDFT_* kind and instance
    DWORD nativeOffset; // offset in the device's predefined format
    char name[32];
};

const std::vector<ControlInfo>& Controls(DeviceKind kind);
void FillDeviceInstance(DeviceKind kind, DIDEVICEINSTANCEA* instance);

// Mouse button slots: left, right, middle, fourth, fifth.
const int kMouseButtons = 5;
// The mouse's controls in order: X, Y, wheel, then the buttons.
const int kMouseAxes = 3;

class Device : public IDirectInputDevice8A {
public:
    explicit Device(DeviceKind kind);

    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT Acquire() override;
    HRESULT Unacquire() override;
    HRESULT GetDeviceState(DWORD cbData, LPVOID lpvData) override;
    HRESULT GetDeviceData(DWORD cbObjectData, LPDIDEVICEOBJECTDATA rgdod, LPDWORD pdwInOut,
                          DWORD dwFlags) override;
    HRESULT SetDataFormat(LPCDIDATAFORMAT lpdf) override;
    HRESULT SetCooperativeLevel(HWND hwnd, DWORD dwFlags) override;
    HRESULT SetProperty(REFGUID rguidProp, LPCDIPROPHEADER pdiph) override;
    HRESULT Poll() override;
    HRESULT EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACKA lpCallback, LPVOID pvRef,
                        DWORD dwFlags) override;
    HRESULT EnumEffects(LPDIENUMEFFECTSCALLBACKA lpCallback, LPVOID pvRef,
                        DWORD dwEffType) override;
    HRESULT GetDeviceInfo(LPDIDEVICEINSTANCEA pdidi) override;

    DeviceKind Kind() const { return kind_; }
    // From the event listener, only while acquired: a control changed. value is the new
    // button byte, or the axis movement.
    void OnControl(int control, LONG value, DWORD timeStamp, DWORD sequence);
    // The game lost the focus: a foreground device loses its acquisition.
    void OnFocusLost();

protected:
    ~Device() override;

private:
    // Not acquired: DIERR_INPUTLOST once after the focus took the device away, then
    // DIERR_NOTACQUIRED.
    HRESULT NotAcquiredResult();
    LONG AxisValue(int control) const;

    struct BufferedEvent {
        DWORD offset;
        DWORD data;
        DWORD timeStamp;
        DWORD sequence;
    };

    DeviceKind kind_;
    ULONG references_ = 1;
    const std::vector<ControlInfo>& controls_;
    bool formatSet_ = false;
    DWORD dataSize_ = 0;
    std::vector<int> formatOffsetOfControl_; // -1: the control is not in the format
    std::vector<DWORD> controlOfFormatEntry_;
    std::vector<DWORD> formatEntryOffset_;
    bool absoluteAxes_ = false;
    DWORD cooperativeLevel_ = DISCL_NONEXCLUSIVE | DISCL_BACKGROUND;
    HWND window_ = nullptr;
    bool acquired_ = false;
    bool lost_ = false;
    DWORD bufferCapacity_ = 0;
    std::deque<BufferedEvent> buffer_;
    bool overflowed_ = false;
    LONG axisMovement_[kMouseAxes] = {}; // since the previous GetDeviceState
    LONG axisPosition_[kMouseAxes] = {}; // summed since acquisition (absolute mode)
};

// Shared by every device: the keys and buttons held now, by control index.
BYTE KeyState(BYTE dik);
BYTE MouseButtonState(int button);
bool HasFocus();

void RegisterDevice(Device* device);
void UnregisterDevice(Device* device);

// The control index of a DirectInput key code in the keyboard's control list, or -1.
int KeyboardControlOfDik(BYTE dik);

} // namespace dinput
