// tutorialstore <output tutorials.replayDB> <tutorial 0 .trpl> <tutorial 1 .trpl> ...
//
// Entry i of the store is the demonstration of tutorial i: the solution's stream under
// the key (l and t of the solution, g = 1, p = 2, d = 3) that marks a tutorial replay.
// The store starts at data start 1024 with its blobs end to end, stamp 0 (the game opens
// it without the stamp check), and the same solutions always give the same bytes. The
// file must keep the name "tutorials.replayDB": its bytes are scrambled for that name.
#include "core/options.h"
#include "records/replayblob.h"
#include "records/replaystore.h"
#include "tools/common/toolfiles.h"
#include "world/replayfile.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

int Usage() {
    std::fprintf(stderr, "usage: tutorialstore <output tutorials.replayDB> <solution.trpl>...\n");
    return 2;
}

bool AddDemonstration(CReplayDB* store, const char* solutionPath) {
    std::string bytes;
    if (!ToolFile_Read(solutionPath, &bytes)) {
        std::fprintf(stderr, "tutorialstore: cannot read %s\n", solutionPath);
        return false;
    }
    CReplay& replay = gReplay; // the game's one recorder, whose buffer is reused
    if (!ReplayFile_Decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &replay)) {
        std::fprintf(stderr, "tutorialstore: %s is not a replay file\n", solutionPath);
        return false;
    }
    SReplayKey key;
    replay.GetKey(&key);
    key.g = TUTORIAL_REPLAY_G;
    key.p = TUTORIAL_REPLAY_P;
    key.d = TUTORIAL_REPLAY_D;
    std::vector<uint8_t> blob;
    const uint32_t streamSize = static_cast<uint32_t>(replay.streamEnd - replay.stream);
    const bool stored = Replay_BuildBlob(key, static_cast<uint32_t>(replay.ballCount),
                                         static_cast<uint32_t>(replay.totalTicks), replay.stream,
                                         streamSize, &blob) &&
                        store->AddReplay(key, blob.data(), static_cast<uint32_t>(blob.size()), 0);
    replay.Close();
    if (!stored)
        std::fprintf(stderr, "tutorialstore: cannot store %s\n", solutionPath);
    return stored;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3)
        return Usage();
    const std::filesystem::path output = argv[1];
    std::error_code ignored;
    if (output.has_parent_path())
        std::filesystem::create_directories(output.parent_path(), ignored);
    // A fresh store every time: the entries' order is the arguments' order.
    std::filesystem::remove(output, ignored);
    gOptions.installStamp = 0;

    CReplayDB store;
    store.Open(output.string().c_str(), 0);
    for (int i = 2; i < argc; ++i) {
        if (!AddDemonstration(&store, argv[i])) {
            std::filesystem::remove(output, ignored);
            return 1;
        }
    }
    std::printf("tutorialstore: %u demonstrations, %u bytes\n", store.index.count, store.dataEnd);
    return 0;
}
