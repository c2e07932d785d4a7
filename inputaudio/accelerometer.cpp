// The built-in tilt controller: the ThinkPad's accelerometer, read through its driver's
// device "\\.\ShockMgr". The centre is the mean of the first 11 readings of the process;
// a deflection of 128 driver units from it reads as full tilt.
#include "inputaudio/controllers.h"

#include "platform/win32/deviceio.h"

#include <cmath>
#include <cstring>

namespace {

const int kCentreReadings = 11;
const float kFullTiltUnits = 128.0f;
const float kTwoOverPi = 0.63661975f;

struct SThinkPadState {
    HANDLE device = INVALID_HANDLE_VALUE;
    // The reading lives with the state: one buffer for the whole process, however often
    // the controller is started (IsAvailable starts it to find out).
    uint8_t reading[SHOCKMGR_READING_SIZE] = {};
    uint32_t readingSize = SHOCKMGR_READING_SIZE;
    uint32_t bytesReturned = 0;
    int32_t centreX = 0, centreY = 0;
    int32_t rawX = 0, rawY = 0;
    int32_t deltaX = 0, deltaY = 0;
    int32_t pollCount = 0;
    int32_t sumX = 0, sumY = 0;
    uint32_t open = 0;
};

SThinkPadState gThinkPad;

int16_t ReadInt16(const uint8_t* bytes) {
    return static_cast<int16_t>(static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)));
}

// One reading. Returns 0 when the driver gave no data (the tilt then reads as level).
int Poll() {
    DWORD returned = 0;
    DeviceIoControl(gThinkPad.device, SHOCKMGR_IOCTL_READ, nullptr, 0, gThinkPad.reading,
                    gThinkPad.readingSize, &returned, nullptr);
    gThinkPad.bytesReturned = returned;
    // Only bytes the driver wrote are read: the two values end at byte 8.
    if (returned < 8) {
        gThinkPad.rawX = gThinkPad.rawY = 0;
        gThinkPad.deltaX = gThinkPad.deltaY = 0;
        return 0;
    }
    gThinkPad.rawX = ReadInt16(gThinkPad.reading + 6);
    gThinkPad.rawY = ReadInt16(gThinkPad.reading + 4);
    if (gThinkPad.pollCount < kCentreReadings) {
        gThinkPad.sumX += gThinkPad.rawX;
        gThinkPad.sumY += gThinkPad.rawY;
        const int32_t n = gThinkPad.pollCount + 1;
        gThinkPad.centreX = gThinkPad.sumX / n;
        gThinkPad.centreY = gThinkPad.sumY / n;
        ++gThinkPad.pollCount;
    }
    gThinkPad.deltaX = gThinkPad.rawX - gThinkPad.centreX;
    gThinkPad.deltaY = gThinkPad.rawY - gThinkPad.centreY;
    return 1;
}

// asin(f) times 2/pi, with f first held to [-1, 1] so the root never sees a negative.
float TiltOfDelta(int32_t delta) {
    float f = static_cast<float>(delta) / kFullTiltUnits;
    if (f > 1.0f)
        f = 1.0f;
    if (f < -1.0f)
        f = -1.0f;
    return 2.0f * std::atan(f / (1.0f + std::sqrt(1.0f - f * f))) * kTwoOverPi;
}

} // namespace

const char* ThinkPad_GetName() {
    return "ThinkPad";
}

int ThinkPad_Start() {
    if (gThinkPad.open)
        return 1; // one handle at a time
    gThinkPad.device = CreateFileA(SHOCKMGR_DEVICE_NAME, GENERIC_READ, FILE_SHARE_READ, nullptr,
                                   OPEN_EXISTING, 0, nullptr);
    if (gThinkPad.device == INVALID_HANDLE_VALUE)
        return 0;
    gThinkPad.open = 1;
    return 1;
}

void ThinkPad_Stop() {
    if (gThinkPad.device != INVALID_HANDLE_VALUE) {
        CloseHandle(gThinkPad.device);
        gThinkPad.device = INVALID_HANDLE_VALUE;
    }
    gThinkPad.open = 0;
}

int ThinkPad_IsAvailable() {
    if (gThinkPad.open)
        return 1;
    if (!ThinkPad_Start())
        return 0;
    ThinkPad_Stop();
    return 1;
}

void ThinkPad_Play() {}

void ThinkPad_Center() {}

int ThinkPad_Read(float* x, float* y) {
    if (!gThinkPad.open)
        return 0;
    *x = 0.0f;
    *y = 0.0f;
    if (!Poll())
        return 1;
    *x = TiltOfDelta(gThinkPad.deltaX);
    *y = TiltOfDelta(gThinkPad.deltaY);
    return 1;
}
