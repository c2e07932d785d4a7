// Undo_Push of a 500-object level, as every finished drag pushes one: its time must stay
// well inside the 7 ms frame. The counters report the bytes one snapshot's copies hold.
#include "editor/editor.h"
#include "world/level.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

// 496 objects of every kind plus the four border walls.
std::string BigLevel() {
    std::string text;
    char line[128];
    const char* const kinds[] = {"line %f %f %f %f\n",        "lineex %f %f %f %f 0.2\n",
                                 "arc %f %f 0.4 %f 120\n",    "arcex %f %f 0.4 %f 90 0.2\n",
                                 "circle %f %f 0.2\n",        "ball %f %f 0.28\n",
                                 "finish %f %f 0.5 1\n",      "hole %f %f 0.3\n",
                                 "mushroom %f %f 0.3 1\n",    "magnet %f %f 1\n",
                                 "wind %f %f 0.5 2\n"};
    for (int i = 0; i < 496; ++i) {
        const float x = -4.5f + static_cast<float>(i % 20) * 0.45f;
        const float y = -4.5f + static_cast<float>(i / 20) * 0.36f;
        std::snprintf(line, sizeof(line), kinds[i % 11], x, y, x + 0.3f, y + 0.2f);
        text += line;
    }
    return text;
}

size_t ObjectBytes(CLevelObject* object) {
    switch (object->GetType()) {
    case OBJ_LINE: return sizeof(CLine);
    case OBJ_LINEEX: return sizeof(CLineEx);
    case OBJ_ARC: return sizeof(CArc);
    case OBJ_ARCEX: return sizeof(CArcEx);
    case OBJ_CIRCLE: return sizeof(CCircle);
    case OBJ_FINISH: return sizeof(CFinish);
    case OBJ_BALL: return sizeof(CBall);
    case OBJ_MUSHROOM: return sizeof(CMushroom);
    case OBJ_MAGNET: return sizeof(CMagnet);
    case OBJ_HOLE: return sizeof(CHole);
    default: return sizeof(CWind);
    }
}

void BM_UndoPush500Objects(benchmark::State& state) {
    Level_Parse(BigLevel().c_str(), "");
    Editor_RegisterObjects();
    Undo_Clear();
    gUndoPos = 0;
    for (auto _ : state) {
        // Each push drops the redo tail first, as after an undo: the stack stays small.
        gUndoPos = 0;
        Undo_Push();
    }
    size_t bytes = 0;
    for (CLevelObject* object : gEditorObjects)
        bytes += ObjectBytes(object) + 16 * sizeof(CHandle*); // each object's handle list
    state.counters["objects"] = static_cast<double>(gEditorObjects.count);
    state.counters["snapshot_bytes"] = static_cast<double>(bytes);
    Undo_Clear();
    gEditorObjects.Clear();
    Level_Clear();
}
BENCHMARK(BM_UndoPush500Objects)->Unit(benchmark::kMicrosecond);

} // namespace
