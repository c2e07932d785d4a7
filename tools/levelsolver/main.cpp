// levelsolver LEVEL --out FILE [--plan FILE] [--beam N] [--segment TICKS]
//             [--seconds S] [--strengths A,B,...] [--verbose] [--trace]
//
// Finds a way to finish a level with the game's own physics and writes the recorded run
// as a replay file (the headless runner's "TRPL" file): the level's solution. Without
// --plan it searches tilt moves (see beamsearch.h); with --plan it plays a hand-written
// tilt plan ("time x y" lines) instead, for runs that must be paced by hand. Either way
// the run is recorded live from the level's reset, exactly as the game records a player,
// then played back from the file to check that it reproduces its own key frames.
//
// A level may carry its search settings in a comment line, e.g.
//   # solver: beam 160 segment 25 seconds 120 strengths 1,0.5,0.25
// Options on the command line win over the comment. Exit status: 0 solved and written,
// 1 bad arguments or files, 2 no solution found, 3 the recording did not play back.
#include "beamsearch.h"

#include "core/safefile.h"
#include "core/vfs.h"
#include "world/gameflow.h"
#include "world/headlessrun.h"
#include "world/level.h"
#include "world/physics.h"
#include "world/replay.h"
#include "world/replayfile.h"
#include "world/tiltplan.h"

#include "tools/common/toolfiles.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct SOptions {
    const char* level = nullptr;
    const char* out = nullptr;
    const char* plan = nullptr;
    bool trace = false;
    SSearchSettings search;
};

void Usage() {
    std::fprintf(stderr,
                 "usage: levelsolver LEVEL --out FILE [--plan FILE] [--beam N] "
                 "[--segment TICKS] [--seconds S] [--strengths A,B,...] [--verbose] [--trace]\n");
}

std::vector<float> ParseStrengths(const std::string& list) {
    std::vector<float> strengths;
    std::stringstream in(list);
    std::string item;
    while (std::getline(in, item, ','))
        if (float value = std::strtof(item.c_str(), nullptr); value > 0.0f && value <= 1.0f)
            strengths.push_back(value);
    return strengths;
}

// Applies one setting; false for an unknown name or a bad value.
bool ApplySetting(const std::string& name, const std::string& value, SSearchSettings* search) {
    if (name == "beam")
        search->beamWidth = std::atoi(value.c_str());
    else if (name == "segment")
        search->segmentTicks = std::atoi(value.c_str());
    else if (name == "seconds")
        search->maxSeconds = std::strtof(value.c_str(), nullptr);
    else if (name == "strengths")
        search->strengths = ParseStrengths(value);
    else if (name == "speed")
        search->speedWeight = std::strtof(value.c_str(), nullptr);
    else
        return false;
    return search->beamWidth > 0 && search->segmentTicks > 0 && search->maxSeconds > 0.0f &&
           !search->strengths.empty();
}

// The "# solver:" comment of a level text.
bool ApplyLevelSettings(const std::string& text, SSearchSettings* search) {
    std::stringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const std::string tag = "# solver:";
        if (line.compare(0, tag.size(), tag) != 0)
            continue;
        std::stringstream words(line.substr(tag.size()));
        std::string name, value;
        while (words >> name >> value)
            if (!ApplySetting(name, value, search)) {
                std::fprintf(stderr, "bad solver setting %s %s\n", name.c_str(), value.c_str());
                return false;
            }
    }
    return true;
}

bool ParseArguments(int argc, char** argv, SOptions* options, std::vector<std::string>* overrides) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        bool hasValue = i + 1 < argc;
        if (arg == "--out" && hasValue)
            options->out = argv[++i];
        else if (arg == "--plan" && hasValue)
            options->plan = argv[++i];
        else if ((arg == "--beam" || arg == "--segment" || arg == "--seconds" ||
                  arg == "--strengths" || arg == "--speed") &&
                 hasValue) {
            overrides->push_back(arg.substr(2));
            overrides->push_back(argv[++i]);
        } else if (arg == "--trace")
            options->trace = true;
        else if (arg == "--verbose")
            options->search.verbose = true;
        else if (arg[0] != '-' && !options->level)
            options->level = argv[i];
        else
            return false;
    }
    return options->level && options->out;
}

// --trace: every ball's position twice a second, for pacing a hand-written plan.
void TraceBalls(void*) {
    static int lastTick = -1;
    if (gTickCount % 125 != 0 || gTickCount == lastTick)
        return;
    lastTick = gTickCount;
    std::printf("%6.2f", static_cast<double>(gLevelTime));
    for (const CBall* ball : gBalls)
        std::printf("  (%5.2f %5.2f)", static_cast<double>(ball->pos.x),
                    static_cast<double>(ball->pos.y));
    std::printf("\n");
}

// Plays the level live from its reset under the active controller, recording.
SHeadlessResult RecordRun(const char* level, float maxSeconds, bool trace) {
    Level_Load(level);
    gWatchingReplay = 0;
    gReplay.StartRecording();
    return Headless_Run(static_cast<int>(maxSeconds * 250.0f), trace ? TraceBalls : nullptr);
}

// The level UID as the catalogue reads it: the first line whose first word is
// "levelUID" (any case), the number after the "{" of its second word; 0 without one.
uint32_t ReadLevelUID(const std::string& text) {
    std::stringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::stringstream words(line);
        std::string first, second;
        words >> first >> second;
        std::string lower = first;
        for (char& c : lower)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        if (lower != "leveluid")
            continue;
        unsigned int uid = 0;
        size_t brace = second.find('{');
        if (brace != std::string::npos)
            std::sscanf(second.c_str() + brace, "{%08x}", &uid);
        return uid;
    }
    return 0;
}

// A solution is data of the build: its key names the level and no player or date, so
// that recording it again gives the same bytes.
void SetSolutionKey(uint32_t levelUID) {
    gReplay.l = levelUID;
    gReplay.g = 0;
    gReplay.p = 0;
    gReplay.d = 0;
}

// Plays the written file back; true when every key frame reproduced and the run lasted
// as long as the recording.
bool PlaysBack(const char* level, const std::vector<uint8_t>& file, int ticks) {
    Level_Load(level);
    if (!ReplayFile_Decode(file.data(), file.size(), &gReplay))
        return false;
    gWatchingReplay = 1;
    SHeadlessResult result = Headless_Run(ticks + 10);
    gWatchingReplay = 0;
    gReplay.Close();
    return result.outcome == HEADLESS_REPLAY_ENDED && result.keyFrameMismatches == 0 &&
           result.ticks == ticks;
}

} // namespace

int main(int argc, char** argv) {
    SOptions options;
    std::vector<std::string> overrides;
    if (!ParseArguments(argc, argv, &options, &overrides)) {
        Usage();
        return 1;
    }
    // Whatever path main leaves by, the loaded level is freed.
    struct SLevelRelease {
        ~SLevelRelease() { Level_Clear(); }
    } levelRelease;

    std::string levelText;
    if (!ToolFile_Read(options.level, &levelText)) {
        std::fprintf(stderr, "cannot read level %s\n", options.level);
        return 1;
    }
    if (!ApplyLevelSettings(levelText, &options.search))
        return 1;
    for (size_t i = 0; i + 1 < overrides.size(); i += 2)
        if (!ApplySetting(overrides[i], overrides[i + 1], &options.search)) {
            Usage();
            return 1;
        }

    CTiltPlan plan;
    std::vector<SMove> moves;
    if (options.plan) {
        if (!ToolFile_ActivatePlan(options.plan, &plan))
            return 1;
    } else {
        Level_Load(options.level);
        World_Reset();
        gCountdown = 0.0f;
        moves = Search_Run(options.search);
        if (moves.empty()) {
            std::fprintf(stderr, "%s: no solution within %.0f s\n", options.level,
                         static_cast<double>(options.search.maxSeconds));
            return 2;
        }
        Search_ActivateController();
        Search_SetPlan(&moves, options.search.segmentTicks);
    }

    SHeadlessResult result =
        RecordRun(options.level, options.search.maxSeconds + 5.0f, options.trace);
    if (result.outcome != HEADLESS_FINISHED) {
        std::fprintf(stderr, "%s: the recorded run did not finish (%s at tick %d)\n", options.level,
                     Headless_OutcomeName(result.outcome), result.ticks);
        return options.plan ? 2 : 3;
    }
    SetSolutionKey(ReadLevelUID(levelText));
    std::vector<uint8_t> file = ReplayFile_Encode(gReplay);
    gReplay.Close();
    if (!PlaysBack(options.level, file, result.ticks)) {
        std::fprintf(stderr, "%s: the recording does not play back\n", options.level);
        return 3;
    }
    if (!SafeFile_Write(options.out, file.data(), file.size())) {
        std::fprintf(stderr, "cannot write %s\n", options.out);
        return 1;
    }
    std::printf("%s: finished in %d ticks (%.3f s)\n", options.level, result.ticks,
                static_cast<double>(result.finalTime));
    return 0;
}
