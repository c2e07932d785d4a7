// Level text from downloaded packs: any bytes must load into a level that the physics
// can step without crashing or reading out of bounds.
#include "graphics/matstack.h"
#include "world/gameflow.h"
#include "world/level.h"
#include "world/physics.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool stackReady = false;
    if (!stackReady) {
        MatStack_Init(64);
        stackReady = true;
    }
    Level_ParseBuffer(reinterpret_cast<const char*>(data), size, "");
    // Keep a flood of objects from turning one input into minutes of physics.
    if (gBalls.count * (gWalls.count + gBalls.count) < 20000) {
        World_Reset();
        gCountdown = 0.0f;
        gRawTilt = Vec3{0.2f, -0.1f, 0.97f};
        for (int i = 0; i < 60 && !gLevelOver; ++i)
            Game_Advance(1.0f / 250.0f);
    }
    Level_Clear();
    return 0;
}
