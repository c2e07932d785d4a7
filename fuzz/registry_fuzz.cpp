// The registry's key files (a text file per key under the configuration folder), read as
// the game reads its key: whatever the file holds, a value query never writes past the
// buffer size it is given, answers a short buffer with ERROR_MORE_DATA, and a value
// written into the key keeps every value that was there.
#include "core/gameuid.h"
#include "fuzz/scratchfile.h"
#include "platform/win32/registry.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr uint8_t kUntouched = 0xA5;
constexpr DWORD kAddedValue = 0x2A2A2A2Au;

struct Answer {
    LSTATUS status = ERROR_FILE_NOT_FOUND;
    DWORD type = 0;
    std::vector<uint8_t> data;
    bool operator==(const Answer& other) const {
        return status == other.status && type == other.type && data == other.data;
    }
};

// Queries a value the ways callers do: its size first, then into a buffer of exactly
// that size, and into one byte less.
Answer Query(HKEY key, const char* name) {
    Answer answer;
    DWORD size = 0;
    answer.status = RegQueryValueExA(key, name, nullptr, &answer.type, nullptr, &size);
    if (answer.status != ERROR_SUCCESS)
        return answer;
    // One guard byte: the exact-size vector would hide nothing from ASan, but the value's
    // bytes must also stop where the size says.
    std::vector<uint8_t> buffer(size + 1, kUntouched);
    DWORD given = size;
    DWORD type = 0;
    if (RegQueryValueExA(key, name, nullptr, &type, buffer.data(), &given) != ERROR_SUCCESS ||
        given != size || type != answer.type || buffer[size] != kUntouched)
        std::abort();
    answer.data.assign(buffer.begin(), buffer.begin() + size);
    if (size > 0) {
        // Told one byte less than the value needs (the buffer itself is never null).
        std::vector<uint8_t> shortBuffer(size, kUntouched);
        DWORD shortSize = size - 1;
        if (RegQueryValueExA(key, name, nullptr, &type, shortBuffer.data(), &shortSize) !=
                ERROR_MORE_DATA ||
            shortSize != size || shortBuffer[size - 1] != kUntouched)
            std::abort();
    }
    return answer;
}

// The game's value, an empty name, and the name of every line that starts like a value.
std::vector<std::string> ProbeNames(const uint8_t* data, size_t size) {
    std::vector<std::string> names = {GAME_REGISTRY_GID, ""};
    for (size_t at = 0; at < size && names.size() < 16; ++at) {
        if (data[at] != '"' || (at > 0 && data[at - 1] != '\n'))
            continue;
        size_t end = at + 1;
        while (end < size && data[end] != '"' && data[end] != '\n' && data[end] != 0)
            ++end;
        names.emplace_back(reinterpret_cast<const char*>(data) + at + 1, end - at - 1);
    }
    return names;
}

// Value names compare without case, as the registry compares them.
bool SameName(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return i == a.size() && b[i] == 0;
}

std::string KeyFile() {
    static const FuzzScratchFolder scratch("tiltora_registry_fuzz");
    static const std::string folder = [] {
        const std::string config = (scratch.folder / "config").string();
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        const std::filesystem::path keyFolder =
            std::filesystem::path(config) / "Dremvo Interactive" / "Tiltora to Win";
        std::filesystem::create_directories(keyFolder);
        return keyFolder.string();
    }();
    return folder + "/HKEY_CURRENT_USER.reg";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 64 * 1024)
        return 0;
    if (!Fuzz_WriteFile(KeyFile(), data, size))
        return 0;
    HKEY key = nullptr;
    DWORD disposition = 0;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, GAME_REGISTRY_KEY, 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, &key, &disposition) != ERROR_SUCCESS ||
        disposition != REG_OPENED_EXISTING_KEY)
        std::abort();

    const std::vector<std::string> names = ProbeNames(data, size);
    std::vector<Answer> before;
    for (const std::string& name : names)
        before.push_back(Query(key, name.c_str()));

    const LSTATUS written = RegSetValueExA(key, "fuzz added", 0, REG_DWORD,
                                           reinterpret_cast<const BYTE*>(&kAddedValue), 4);
    if (written == ERROR_SUCCESS) {
        const Answer added = Query(key, "fuzz added");
        if (added.status != ERROR_SUCCESS || added.type != REG_DWORD || added.data.size() != 4 ||
            std::memcmp(added.data.data(), &kAddedValue, 4) != 0)
            std::abort();
        for (size_t i = 0; i < names.size(); ++i) {
            if (!SameName(names[i], "fuzz added") && !(Query(key, names[i].c_str()) == before[i]))
                std::abort(); // the rewrite lost or changed a value
        }
    } else if (before[0].status == ERROR_SUCCESS) {
        std::abort(); // a file that reads is a file that takes a value
    }
    RegCloseKey(key);
    return 0;
}
