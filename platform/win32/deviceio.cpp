/*
 * Offers one readable device, an accelerometer, through the platform's file and control calls,
 * backed by a text file that holds a position such as "(x,y)". CreateFileA checks the name and
 * access, opens the file and records the new handle in a map; DeviceIoControl finds the handle
 * there, reads the text afresh, parses it and packs the two values into a binary reading. One
 * mutex guards the map and the path override, and it stays held during a control call so that the
 * object cannot be destroyed in the middle of it.
 */
#include "platform/win32/deviceio.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <unistd.h>
#include <unordered_map>

namespace {

const char kDefaultPositionPath[] = "/sys/devices/platform/hdaps/position";

std::mutex gDeviceLock;
std::string gPositionPathOverride;
class Accelerometer;
// The pointers do not own their objects: an entry is added once CreateFileA has a handle, and the
// destructor takes it out, so a pointer found under gDeviceLock is still alive.
std::unordered_map<HANDLE, Accelerometer*> gAccelerometers;

// Takes gDeviceLock itself, so it must not be called with the lock held. The override wins, then a
// non-empty environment variable, then the default. The result is a copy because the override may
// change once the lock is released.
std::string PositionPath() {
    std::lock_guard<std::mutex> hold(gDeviceLock);
    if (!gPositionPathOverride.empty())
        return gPositionPathOverride;
    const char* fromEnvironment = std::getenv("TILTORA_HDAPS_POSITION");
    return fromEnvironment && *fromEnvironment ? fromEnvironment : kDefaultPositionPath;
}

// One open accelerometer handle: the position file, read again at every control call.
class Accelerometer : public PlatformKernelObject {
public:
    explicit Accelerometer(int fd) : fd_(fd) {}
    ~Accelerometer() override {
        // Waits for a control call that is using the file right now.
        std::lock_guard<std::mutex> hold(gDeviceLock);
        // The object does not know its own handle, so the map is searched by value. The entries go
        // before the descriptor is closed, which keeps a control call from finding a dead object.
        for (auto it = gAccelerometers.begin(); it != gAccelerometers.end();) {
            if (it->second == this)
                it = gAccelerometers.erase(it);
            else
                ++it;
        }
        close(fd_);
    }

    DWORD Wait(DWORD) override { return WAIT_OBJECT_0; } // no pending I/O ever

    // The text of the position file, at most size - 1 bytes, terminated; its length, or
    // -1 when reading failed.
    int ReadText(char* text, size_t size) const {
        ssize_t got;
        do {
            // Reading at offset 0 leaves the file position alone, so each call starts from the
            // beginning of the text again. A read interrupted by a signal is repeated.
            got = pread(fd_, text, size - 1, 0);
        } while (got < 0 && errno == EINTR);
        if (got < 0)
            return -1;
        text[got] = '\0';
        return static_cast<int>(got);
    }

private:
    int fd_;
};

const char* SkipSpaces(const char* at) {
    while (*at == ' ' || *at == '\t' || *at == '\n' || *at == '\r')
        ++at;
    return at;
}

// A signed decimal number held to the 16-bit range of the reading.
bool ParseValue(const char** at, int16_t* value) {
    // Both *at and *value are written only on success; a sign without a digit after it fails.
    const char* p = SkipSpaces(*at);
    bool negative = false;
    if (*p == '-' || *p == '+')
        negative = *p++ == '-';
    if (*p < '0' || *p > '9')
        return false;
    long magnitude = 0;
    while (*p >= '0' && *p <= '9') {
        // Growth stops once six digits are reached, so a long number cannot overflow, yet its
        // remaining digits are still skipped. "1234567" stops at 123456 and is then held to 32767.
        if (magnitude < 100000)
            magnitude = magnitude * 10 + (*p - '0');
        ++p;
    }
    long signedValue = negative ? -magnitude : magnitude;
    if (signedValue > 32767)
        signedValue = 32767;
    if (signedValue < -32768)
        signedValue = -32768;
    *value = static_cast<int16_t>(signedValue);
    *at = p;
    return true;
}

// "(x,y)" as the hdaps driver writes it.
bool ParsePosition(const char* text, int16_t* x, int16_t* y) {
    // Blanks are allowed before each number and each mark, and text after the closing bracket is
    // ignored. On failure x may already be set, so the outputs count only when the result is true.
    const char* at = SkipSpaces(text);
    if (*at++ != '(')
        return false;
    if (!ParseValue(&at, x))
        return false;
    at = SkipSpaces(at);
    if (*at++ != ',')
        return false;
    if (!ParseValue(&at, y))
        return false;
    at = SkipSpaces(at);
    return *at == ')';
}

void PutInt16(BYTE* bytes, int16_t value) {
    // Low byte first, whatever the machine's byte order: -2 becomes FE FF.
    const uint16_t bits = static_cast<uint16_t>(value);
    bytes[0] = static_cast<BYTE>(bits & 0xFF);
    bytes[1] = static_cast<BYTE>(bits >> 8);
}

bool SameDeviceName(const char* name, const char* device) {
    // Device names are matched without case, as the platform does.
    for (; *name && *device; ++name, ++device) {
        char a = *name, b = *device;
        if (a >= 'A' && a <= 'Z')
            a = static_cast<char>(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z')
            b = static_cast<char>(b - 'A' + 'a');
        if (a != b)
            return false;
    }
    // The loop stops at the end of the shorter name; the names match only if both ended there, so
    // a mere prefix is refused.
    return *name == *device;
}

} // namespace

HANDLE CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD, LPSECURITY_ATTRIBUTES,
                   DWORD dwCreationDisposition, DWORD, HANDLE) {
    if (!lpFileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    if (std::strncmp(lpFileName, "\\\\.\\", 4) != 0) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return INVALID_HANDLE_VALUE;
    }
    if (!SameDeviceName(lpFileName, SHOCKMGR_DEVICE_NAME)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    // The accelerometer can only be read.
    if ((dwDesiredAccess & GENERIC_WRITE) || dwCreationDisposition != OPEN_EXISTING) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    const std::string path = PositionPath();
    int fd;
    do {
        fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    Accelerometer* device = new Accelerometer(fd);
    HANDLE handle = Platform_OpenHandle(device);
    // Locked only now, since PositionPath takes the same non-recursive mutex earlier in this
    // function.
    std::lock_guard<std::mutex> hold(gDeviceLock);
    gAccelerometers[handle] = device;
    return handle;
}

BOOL DeviceIoControl(HANDLE hDevice, DWORD dwIoControlCode, LPVOID, DWORD, LPVOID lpOutBuffer,
                     DWORD nOutBufferSize, LPDWORD lpBytesReturned, LPOVERLAPPED lpOverlapped) {
    // Cleared before any check, so that every failure reports zero bytes.
    if (lpBytesReturned)
        *lpBytesReturned = 0;
    if (lpOverlapped) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    std::lock_guard<std::mutex> hold(gDeviceLock);
    // Looking the handle up in the map rejects a closed handle or one of another kind without
    // touching the object behind it.
    const auto found = gAccelerometers.find(hDevice);
    if (found == gAccelerometers.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (dwIoControlCode != SHOCKMGR_IOCTL_READ) {
        SetLastError(ERROR_INVALID_FUNCTION);
        return FALSE;
    }
    if (!lpOutBuffer || nOutBufferSize < SHOCKMGR_READING_SIZE || !lpBytesReturned) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    char text[64];
    int16_t x = 0, y = 0;
    // An empty file counts as a read fault, as does text that does not parse; the caller's buffer
    // is still untouched at this point.
    if (found->second->ReadText(text, sizeof(text)) <= 0 || !ParsePosition(text, &x, &y)) {
        SetLastError(ERROR_READ_FAULT);
        return FALSE;
    }
    BYTE* reading = static_cast<BYTE*>(lpOutBuffer);
    std::memset(reading, 0, SHOCKMGR_READING_SIZE);
    // y goes before x, and the other bytes stay zero. For "(500,-2)" bytes 4 and 5 are FE FF and
    // bytes 6 and 7 are F4 01.
    PutInt16(reading + 4, y);
    PutInt16(reading + 6, x);
    *lpBytesReturned = SHOCKMGR_READING_SIZE;
    return TRUE;
}

void Platform_SetAccelerometerPath(const char* path) {
    std::lock_guard<std::mutex> hold(gDeviceLock);
    // NULL or an empty path ends the override. Handles already open keep the file they were opened
    // on.
    gPositionPathOverride = path ? path : "";
}
