// "updates.dat" with arbitrary contents (input starting with "QUPD"), or the entry form
// of the sync's update chunk (any other input: the first byte is the entry count), as the
// update list meets them.
#include "records/updatelist.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1u << 20)
        return 0;
    if (size >= 4 && std::memcmp(data, "QUPD", 4) == 0)
        UpdateList_LoadFromMemory(data, static_cast<uint32_t>(size));
    else if (size >= 1)
        UpdateList_Parse(data[0], data + 1, static_cast<uint32_t>(size - 1));
    for (const UpdateEntry& entry : gUpdateList) {
        if (entry.id == 1)
            __builtin_trap(); // the reserved id is never stored
        if (entry.packFileName[0] && !UpdateList_IsSafePackName(entry.packFileName))
            __builtin_trap(); // no name may reach a path unchecked
        if (entry.iconSize > UPDATE_ICON_MAX_SIZE ||
            std::memchr(entry.text3, 0, sizeof(entry.text3)) == nullptr)
            __builtin_trap();
    }
    UpdateList_FindByFolder("Pack");
    UpdateList_Clear();
    return 0;
}
