// The settings file parser over arbitrary bytes, as Settings_Load would meet them in a
// damaged "Tiltora.cfg". No file is touched.
#include "core/lzhuf.h"
#include "core/options.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0xFFFFFFFFu)
        return 0;
    // A stored length up to the 8 MiB limit unpacks that many bytes from a few input
    // bytes, which would spend the fuzzing time in the decoder. The limit itself is
    // pinned by the unit tests; here bodies stay within 8 KiB.
    if (size >= 8 && Lzhuf_GetLength(data + 4, static_cast<uint32_t>(size - 4)) > 8192u)
        return 0;
    for (int block = 0; block < SETTINGS_BLOCK_COUNT; ++block)
        Settings_SetBlockHandlers(static_cast<ESettingsBlock>(block), nullptr);
    gOptions = gDefaultOptions;
    gGameUID = 0;
    if (Settings_LoadFromMemory(data, static_cast<uint32_t>(size)) &&
        gOptions.controllerName[OPTIONS_CONTROLLER_NAME_LENGTH - 1] != '\0')
        __builtin_trap(); // a loaded record always ends its text field
    return 0;
}
