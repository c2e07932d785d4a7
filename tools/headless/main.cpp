// tiltora_headless LEVEL [--plan FILE | --replay FILE] [--record FILE] [--max-seconds S]
//                        [--quiet] [--no-broad-phase]
//
// Loads a level file and plays it to its end: live under a scripted tilt plan (or with no
// tilt at all), or from a replay file. Prints the outcome, the tick count, the finishing
// time and a hash of the state at each key frame; with --record the recorded run is
// written as a replay file. --no-broad-phase tests every ball against every wall and ball
// (the output must not change). Exit status: 0 done, 1 bad arguments or files, 2 a replay
// that did not reproduce its own key frames.
#include "core/safefile.h"
#include "core/vfs.h"
#include "world/formattime.h"
#include "world/gameflow.h"
#include "world/headlessrun.h"
#include "world/level.h"
#include "world/physics.h"
#include "world/replay.h"
#include "world/replayfile.h"
#include "world/tiltplan.h"

#include "tools/common/toolfiles.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct SOptions {
    const char* level = nullptr;
    const char* plan = nullptr;
    const char* replay = nullptr;
    const char* record = nullptr;
    float maxSeconds = 600.0f;
    bool quiet = false;
    bool noBroadPhase = false;
};

void Usage() {
    std::fprintf(stderr, "usage: tiltora_headless LEVEL [--plan FILE | --replay FILE] "
                         "[--record FILE] [--max-seconds S] [--quiet] [--no-broad-phase]\n");
}

bool ParseArguments(int argc, char** argv, SOptions* options) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        bool hasValue = i + 1 < argc;
        if (arg == "--plan" && hasValue)
            options->plan = argv[++i];
        else if (arg == "--replay" && hasValue)
            options->replay = argv[++i];
        else if (arg == "--record" && hasValue)
            options->record = argv[++i];
        else if (arg == "--max-seconds" && hasValue)
            options->maxSeconds = std::strtof(argv[++i], nullptr);
        else if (arg == "--quiet")
            options->quiet = true;
        else if (arg == "--no-broad-phase")
            options->noBroadPhase = true;
        else if (arg[0] != '-' && !options->level)
            options->level = argv[i];
        else
            return false;
    }
    if (!options->level || (options->plan && options->replay))
        return false;
    return options->maxSeconds > 0.0f;
}

} // namespace

int main(int argc, char** argv) {
    SOptions options;
    if (!ParseArguments(argc, argv, &options)) {
        Usage();
        return 1;
    }

    CVFile* probe = gFileSystem.Open(options.level, "rb");
    if (!probe) {
        std::fprintf(stderr, "cannot open level %s\n", options.level);
        return 1;
    }
    gFileSystem.Close(probe);
    Level_Load(options.level);
    // The objects go back on every way out, so leak checkers see a clean exit.
    struct LevelRelease {
        ~LevelRelease() { Level_Clear(); }
    } levelRelease;

    CTiltPlan plan;
    if (options.plan && !ToolFile_ActivatePlan(options.plan, &plan))
        return 1;

    if (options.replay) {
        std::string bytes;
        if (!ToolFile_Read(options.replay, &bytes) ||
            !ReplayFile_Decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                               &gReplay)) {
            std::fprintf(stderr, "cannot load replay %s\n", options.replay);
            return 1;
        }
        gWatchingReplay = 1;
    } else {
        gReplay.StartRecording();
    }

    World_SetBroadPhase(options.noBroadPhase ? 0 : 1);
    int maxTicks = static_cast<int>(options.maxSeconds * 250.0f);
    SHeadlessResult result = Headless_Run(maxTicks);

    std::printf("level: %s\n", options.level);
    std::printf("balls: %u\n", gBalls.count);
    if (!options.quiet)
        for (const SKeyFrameHash& frame : result.keyFrames)
            std::printf("keyframe %d %016" PRIx64 "\n", frame.tick, frame.hash);
    char timeText[32];
    FormatTime(timeText, sizeof(timeText), result.finalTime);
    std::printf("outcome: %s\n", Headless_OutcomeName(result.outcome));
    std::printf("ticks: %d\n", result.ticks);
    std::printf("final-time: %s\n", result.outcome == HEADLESS_STOPPED ? "-" : timeText);
    std::printf("final-hash: %016" PRIx64 "\n", World_StateHash());

    if (options.replay) {
        std::printf("self-check: %d key frames, %d mismatches\n", result.keyFramesChecked,
                    result.keyFrameMismatches);
        return result.keyFrameMismatches ? 2 : 0;
    }
    if (gReplay.truncated)
        std::printf("recording: truncated at tick %d (buffer full)\n", gReplay.recordedTicks);
    if (options.record) {
        const std::vector<uint8_t> file = ReplayFile_Encode(gReplay);
        if (!SafeFile_Write(options.record, file.data(), file.size())) {
            std::fprintf(stderr, "cannot write %s\n", options.record);
            return 1;
        }
    }
    return 0;
}
