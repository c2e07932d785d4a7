/*
 * Implements one keyboard or mouse device: it turns control changes passed to OnControl into a
 * state snapshot and a queue of buffered events. SetDataFormat maps the device's controls to
 * offsets in the caller's buffer and must succeed before Acquire does. While the device is
 * acquired, OnControl sums axis movement and queues events, which GetDeviceState and GetDeviceData
 * hand out under those offsets. Losing the focus ends a foreground acquisition, and the reads then
 * fail until Acquire is called again. Format, buffer size and axis mode can change only while the
 * device is not acquired.
 */
#include "platform/dinput/dinputdevice.h"

#include <algorithm>
#include <cstring>

namespace dinput {

namespace {

// Events a device buffers at most, whatever DIPROP_BUFFERSIZE asks for.
const DWORD kMaxBufferSize = 65536;
// The largest state buffer a data format may describe.
const DWORD kMaxDataSize = 65536;

// DIDFT_AXIS is the relative and absolute bits together, so either one is enough.
bool IsAxis(DWORD type) {
    return (DIDFT_GETTYPE(type) & DIDFT_AXIS) != 0;
}

bool IsPov(DWORD type) {
    return (DIDFT_GETTYPE(type) & DIDFT_POV) != 0;
}

// Whether a data-format entry asks for this control: its kind bits, its instance (or
// any), and its GUID (or any).
bool EntryMatches(const DIOBJECTDATAFORMAT& entry, const ControlInfo& control) {
    // No kind bits in the entry means any kind will do. Only the low byte is examined, so
    // DIDFT_OPTIONAL, the top bit, does not affect the match.
    const DWORD kinds = DIDFT_GETTYPE(entry.dwType) & (DIDFT_AXIS | DIDFT_BUTTON | DIDFT_POV);
    if (kinds && !(DIDFT_GETTYPE(control.type) & kinds))
        return false;
    // All sixteen instance bits set is the wildcard. Any other value, instance 0 included, names
    // one exact control.
    const bool anyInstance = (entry.dwType & DIDFT_ANYINSTANCE) == DIDFT_ANYINSTANCE;
    if (!anyInstance && DIDFT_GETINSTANCE(entry.dwType) != DIDFT_GETINSTANCE(control.type))
        return false;
    return !entry.pguid || Platform_GuidEqual(*entry.pguid, control.guidType);
}

} // namespace

// The map starts at -1 for every control, meaning not in the format. Its size comes from
// controls_, so controls_ has to be declared before it in the class: members are initialised in
// declaration order. Registration passes out a raw pointer, which the destructor withdraws.
Device::Device(DeviceKind kind)
    : kind_(kind), controls_(Controls(kind)), formatOffsetOfControl_(controls_.size(), -1),
      absoluteAxes_(false) {
    RegisterDevice(this);
}

Device::~Device() {
    UnregisterDevice(this);
}

ULONG Device::AddRef() {
    return ++references_;
}

ULONG Device::Release() {
    // The count is kept in a local because the member no longer exists once the object has deleted
    // itself.
    const ULONG left = --references_;
    if (left == 0)
        delete this;
    return left;
}

// Reports a lost acquisition once and clears the mark. GetDeviceState, GetDeviceData and Poll
// share it, so whichever is called first after the loss gets DIERR_INPUTLOST and the next gets
// DIERR_NOTACQUIRED.
HRESULT Device::NotAcquiredResult() {
    if (lost_) {
        lost_ = false;
        return DIERR_INPUTLOST;
    }
    return DIERR_NOTACQUIRED;
}

HRESULT Device::Acquire() {
    if (!formatSet_)
        return DIERR_INVALIDPARAM;
    // Returning here keeps the pending events and movement, which a fresh acquisition clears
    // below.
    if (acquired_)
        return S_FALSE;
    if ((cooperativeLevel_ & DISCL_FOREGROUND) && !HasFocus())
        return DIERR_OTHERAPPHASPRIO;
    acquired_ = true;
    lost_ = false;
    buffer_.clear();
    overflowed_ = false;
    // Movement from before this acquisition must not show up in the first read. axisPosition_ is
    // left alone, so absolute positions carry over from one acquisition to the next.
    std::fill(std::begin(axisMovement_), std::end(axisMovement_), 0);
    return DI_OK;
}

HRESULT Device::Unacquire() {
    // Giving the device up on purpose also drops an unreported loss, so a later read returns
    // DIERR_NOTACQUIRED.
    lost_ = false;
    if (!acquired_)
        return DI_NOEFFECT;
    acquired_ = false;
    buffer_.clear();
    return DI_OK;
}

// Background devices keep their acquisition. For a foreground device, lost_ is set only if it was
// acquired, so a device the game had already released reports no loss.
void Device::OnFocusLost() {
    if (acquired_ && (cooperativeLevel_ & DISCL_FOREGROUND)) {
        acquired_ = false;
        lost_ = true;
        buffer_.clear();
    }
}

// The control index serves directly as the axis index, which holds because a mouse's axes are the
// first kMouseAxes entries of controls_.
LONG Device::AxisValue(int control) const {
    return absoluteAxes_ ? axisPosition_[control] : axisMovement_[control];
}

HRESULT Device::GetDeviceState(DWORD cbData, LPVOID lpvData) {
    if (!acquired_)
        return NotAcquiredResult();
    if (!lpvData || cbData != dataSize_)
        return DIERR_INVALIDPARAM;
    BYTE* state = static_cast<BYTE*>(lpvData);
    // Bytes that no format entry covers, such as those of skipped optional entries, read as zero.
    std::memset(state, 0, cbData);
    for (size_t entry = 0; entry < controlOfFormatEntry_.size(); ++entry) {
        const int control = static_cast<int>(controlOfFormatEntry_[entry]);
        const DWORD offset = formatEntryOffset_[entry];
        const ControlInfo& info = controls_[control];
        if (IsAxis(info.type)) {
            const LONG value = AxisValue(control);
            std::memcpy(state + offset, &value, sizeof(value));
        } else if (IsPov(info.type)) {
            // All bits set is the hat's centred value; zero would mean a direction.
            const DWORD centred = 0xFFFFFFFF;
            std::memcpy(state + offset, &centred, sizeof(centred));
        } else if (kind_ == kKeyboard) {
            // A key's instance number is the index its state is looked up by.
            state[offset] = KeyState(static_cast<BYTE>(DIDFT_GETINSTANCE(info.type)));
        } else {
            // Buttons follow the axes in the control list, so subtracting kMouseAxes gives a
            // button number from 0.
            state[offset] = MouseButtonState(control - kMouseAxes);
        }
    }
    // Relative axes report the movement since the previous read.
    std::fill(std::begin(axisMovement_), std::end(axisMovement_), 0);
    return DI_OK;
}

HRESULT Device::GetDeviceData(DWORD cbObjectData, LPDIDEVICEOBJECTDATA rgdod, LPDWORD pdwInOut,
                              DWORD dwFlags) {
    if (!pdwInOut || cbObjectData != sizeof(DIDEVICEOBJECTDATA) || (dwFlags & ~DIGDD_PEEK))
        return DIERR_INVALIDPARAM;
    if (bufferCapacity_ == 0)
        return DIERR_NOTBUFFERED;
    if (!acquired_)
        return NotAcquiredResult();
    const DWORD wanted = *pdwInOut;
    // With 3 events queued, a request for 10 takes 3 and a request for 2 takes the oldest 2.
    // INFINITE takes the whole queue.
    const DWORD taken = static_cast<DWORD>(std::min<size_t>(wanted, buffer_.size()));
    if (rgdod) {
        for (DWORD i = 0; i < taken; ++i) {
            const BufferedEvent& event = buffer_[i];
            rgdod[i].dwOfs = event.offset;
            rgdod[i].dwData = event.data;
            rgdod[i].dwTimeStamp = event.timeStamp;
            rgdod[i].dwSequence = event.sequence;
            rgdod[i].uAppData = 0;
        }
    }
    // Peeking leaves both the events and the overflow mark in place, so the next call sees them
    // again.
    const bool peek = (dwFlags & DIGDD_PEEK) != 0;
    if (!peek)
        buffer_.erase(buffer_.begin(), buffer_.begin() + taken);
    *pdwInOut = taken;
    const bool overflowed = overflowed_;
    if (!peek)
        overflowed_ = false;
    return overflowed ? DI_BUFFEROVERFLOW : DI_OK;
}

HRESULT Device::SetDataFormat(LPCDIDATAFORMAT lpdf) {
    if (acquired_)
        return DIERR_ACQUIRED;
    if (!lpdf || lpdf->dwSize != sizeof(DIDATAFORMAT) ||
        lpdf->dwObjSize != sizeof(DIOBJECTDATAFORMAT) || lpdf->dwDataSize % 4 != 0 ||
        lpdf->dwDataSize > kMaxDataSize || (lpdf->dwNumObjs && !lpdf->rgodf))
        return DIERR_INVALIDPARAM;

    // The new mapping is built in locals and moved into the members only after the last entry
    // passes, so a rejected format leaves the previous one working.
    std::vector<int> offsetOfControl(controls_.size(), -1);
    std::vector<DWORD> controlOfEntry;
    std::vector<DWORD> entryOffset;
    for (DWORD i = 0; i < lpdf->dwNumObjs; ++i) {
        const DIOBJECTDATAFORMAT& entry = lpdf->rgodf[i];
        int found = -1;
        for (size_t c = 0; c < controls_.size(); ++c) {
            // A control already claimed is passed over, so several entries asking for any button
            // receive successive buttons in list order instead of the same one.
            if (offsetOfControl[c] < 0 && EntryMatches(entry, controls_[c])) {
                found = static_cast<int>(c);
                break;
            }
        }
        if (found < 0) {
            if (entry.dwType & DIDFT_OPTIONAL)
                continue;
            return DIERR_INVALIDPARAM;
        }
        // Axes and hats are 4-byte values on 4-byte boundaries, buttons single bytes.
        const bool wide = IsAxis(controls_[found].type) || IsPov(controls_[found].type);
        const DWORD width = wide ? 4 : 1;
        // The size is compared with the width first because the unsigned subtraction would wrap
        // otherwise. In a 16-byte state an axis may start at 12 at the latest and a button at 15.
        if (lpdf->dwDataSize < width || entry.dwOfs > lpdf->dwDataSize - width ||
            (wide && entry.dwOfs % 4 != 0))
            return DIERR_INVALIDPARAM;
        offsetOfControl[found] = static_cast<int>(entry.dwOfs);
        controlOfEntry.push_back(static_cast<DWORD>(found));
        entryOffset.push_back(entry.dwOfs);
    }

    formatOffsetOfControl_ = std::move(offsetOfControl);
    controlOfFormatEntry_ = std::move(controlOfEntry);
    formatEntryOffset_ = std::move(entryOffset);
    dataSize_ = lpdf->dwDataSize;
    // With neither flag the current axis mode stays as it was; with both, absolute wins.
    if (lpdf->dwFlags & DIDF_ABSAXIS)
        absoluteAxes_ = true;
    else if (lpdf->dwFlags & DIDF_RELAXIS)
        absoluteAxes_ = false;
    formatSet_ = true;
    return DI_OK;
}

HRESULT Device::SetCooperativeLevel(HWND hwnd, DWORD dwFlags) {
    // Exactly one flag of each pair is required. For example, flags of 6 split into nonexclusive
    // (2) and foreground (4) and pass, while both exclusivity bits give 3, which equals neither.
    const DWORD exclusive = dwFlags & (DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE);
    const DWORD ground = dwFlags & (DISCL_FOREGROUND | DISCL_BACKGROUND);
    if ((exclusive != DISCL_EXCLUSIVE && exclusive != DISCL_NONEXCLUSIVE) ||
        (ground != DISCL_FOREGROUND && ground != DISCL_BACKGROUND))
        return DIERR_INVALIDPARAM;
    if ((dwFlags & DISCL_FOREGROUND) && !hwnd)
        return DIERR_INVALIDPARAM;
    // The platform refuses an exclusive background keyboard.
    if (kind_ == kKeyboard && exclusive == DISCL_EXCLUSIVE && ground == DISCL_BACKGROUND)
        return DIERR_UNSUPPORTED;
    cooperativeLevel_ = dwFlags;
    window_ = hwnd;
    return DI_OK;
}

HRESULT Device::SetProperty(REFGUID rguidProp, LPCDIPROPHEADER pdiph) {
    if (!pdiph || pdiph->dwHeaderSize != sizeof(DIPROPHEADER))
        return DIERR_INVALIDPARAM;
    if (pdiph->dwHow != DIPH_DEVICE || pdiph->dwObj != 0)
        return DIERR_UNSUPPORTED; // properties of single controls are not offered
    const bool hasAxes = kind_ == kMouse;

    if (Platform_GuidEqual(rguidProp, DIPROP_BUFFERSIZE)) {
        if (pdiph->dwSize != sizeof(DIPROPDWORD))
            return DIERR_INVALIDPARAM;
        if (acquired_)
            return DIERR_ACQUIRED;
        const DIPROPDWORD* value = reinterpret_cast<const DIPROPDWORD*>(pdiph);
        // A capacity of 0 turns buffering off: OnControl queues nothing and GetDeviceData returns
        // DIERR_NOTBUFFERED.
        bufferCapacity_ = std::min(value->dwData, kMaxBufferSize);
        buffer_.clear();
        return DI_OK;
    }
    if (Platform_GuidEqual(rguidProp, DIPROP_AXISMODE)) {
        if (pdiph->dwSize != sizeof(DIPROPDWORD))
            return DIERR_INVALIDPARAM;
        if (acquired_)
            return DIERR_ACQUIRED;
        const DIPROPDWORD* value = reinterpret_cast<const DIPROPDWORD*>(pdiph);
        if (value->dwData != DIPROPAXISMODE_ABS && value->dwData != DIPROPAXISMODE_REL)
            return DIERR_INVALIDPARAM;
        // The value is checked before this, so a bad mode is an error on a keyboard too, while a
        // valid one merely has no effect.
        if (!hasAxes)
            return DI_PROPNOEFFECT;
        absoluteAxes_ = value->dwData == DIPROPAXISMODE_ABS;
        return DI_OK;
    }
    if (Platform_GuidEqual(rguidProp, DIPROP_RANGE)) {
        if (pdiph->dwSize != sizeof(DIPROPRANGE))
            return DIERR_INVALIDPARAM;
        const DIPROPRANGE* range = reinterpret_cast<const DIPROPRANGE*>(pdiph);
        if (range->lMin >= range->lMax)
            return DIERR_INVALIDPARAM;
        // A keyboard has no axes; a mouse's axes count movement and have no range.
        return hasAxes ? DIERR_UNSUPPORTED : DI_PROPNOEFFECT;
    }
    return DIERR_UNSUPPORTED;
}

HRESULT Device::Poll() {
    if (!acquired_)
        return NotAcquiredResult();
    return DI_NOEFFECT; // events arrive by themselves: nothing to poll
}

HRESULT Device::EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACKA lpCallback, LPVOID pvRef,
                            DWORD dwFlags) {
    if (!lpCallback)
        return DIERR_INVALIDPARAM;
    const DWORD kinds = DIDFT_GETTYPE(dwFlags) & (DIDFT_AXIS | DIDFT_BUTTON | DIDFT_POV);
    for (const ControlInfo& control : controls_) {
        if (kinds && !(DIDFT_GETTYPE(control.type) & kinds))
            continue;
        // The description lives for one pass of the loop, so a callback that wants to keep it must
        // copy it. Zero-filling it also guarantees the terminator after the strncpy below.
        DIDEVICEOBJECTINSTANCEA object = {};
        object.dwSize = sizeof(object);
        object.guidType = control.guidType;
        object.dwOfs = control.nativeOffset;
        object.dwType = control.type;
        object.dwFlags = IsAxis(control.type) ? DIDOI_ASPECTPOSITION : 0;
        std::strncpy(object.tszName, control.name, sizeof(object.tszName) - 1);
        if (lpCallback(&object, pvRef) == DIENUM_STOP)
            break;
    }
    return DI_OK;
}

HRESULT Device::EnumEffects(LPDIENUMEFFECTSCALLBACKA lpCallback, LPVOID, DWORD) {
    // Neither the keyboard nor the mouse has force feedback: no effect to list.
    return lpCallback ? DI_OK : DIERR_INVALIDPARAM;
}

HRESULT Device::GetDeviceInfo(LPDIDEVICEINSTANCEA pdidi) {
    // The caller has to set dwSize before the call.
    if (!pdidi || pdidi->dwSize != sizeof(DIDEVICEINSTANCEA))
        return DIERR_INVALIDPARAM;
    FillDeviceInstance(kind_, pdidi);
    return DI_OK;
}

// Takes one control change; for a mouse axis the value is a movement, not a position. Input that
// arrives while the device is not acquired is dropped and does not move the absolute position
// either.
void Device::OnControl(int control, LONG value, DWORD timeStamp, DWORD sequence) {
    if (!acquired_ || control < 0 || static_cast<size_t>(control) >= controls_.size())
        return;
    DWORD data = static_cast<DWORD>(value);
    if (kind_ == kMouse && control < kMouseAxes) {
        // Both sums are updated before the buffer checks, so GetDeviceState stays right when
        // buffering is off or the queue is full. From position 10, a movement of 5 is queued as 15
        // in absolute mode and as 5 in relative mode.
        axisMovement_[control] += value;
        axisPosition_[control] += value;
        if (absoluteAxes_)
            data = static_cast<DWORD>(axisPosition_[control]);
    }
    // Events are identified to the caller only by format offset, so a control outside the format
    // has nothing to be reported under.
    const int offset = formatOffsetOfControl_[control];
    if (bufferCapacity_ == 0 || offset < 0)
        return;
    if (buffer_.size() >= bufferCapacity_) {
        overflowed_ = true; // the newest event is the one lost
        return;
    }
    buffer_.push_back({static_cast<DWORD>(offset), data, timeStamp, sequence});
}

} // namespace dinput
