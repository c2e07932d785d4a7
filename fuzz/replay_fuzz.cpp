// Replay streams come from replay stores and from the sync server: any bytes must either
// be refused or play back within the stream's own data.
#include "graphics/matstack.h"
#include "world/gameflow.h"
#include "world/headlessrun.h"
#include "world/level.h"
#include "world/replay.h"
#include "world/replayfile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

const char kLevel[] = "line -3 2 -1 3\nlineex 1 3 3 2 0.3\narc -2 -2 1.5 0 180\n"
                      "arcex 2 -2 1.5 90 200 0.4\ncircle 0 0.5 0.6\nhole -2.5 2.5 0.8\n"
                      "mushroom 2 0 0.5\nmagnet 3 2.5 1.5\nwind -4 -4 0.7853982 4\n"
                      "ball -3.5 4 0.28\nball 0 4 0.25 2\nfinish 0 -3.5 1.2 2\n";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = false;
    if (!ready) {
        MatStack_Init(64);
        Level_Parse(kLevel, "");
        std::atexit(Level_Clear); // the level lives across inputs; free it at the end
        ready = true;
    }
    gReplay.Close();
    if (ReplayFile_Decode(data, size, &gReplay)) {
        Headless_Run(3000);
        if (gReplay.cursor > gReplay.streamEnd)
            __builtin_trap();
    }
    gReplay.Close();
    return 0;
}
