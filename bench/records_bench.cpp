// The records subsystem at start-up sizes: the catalogue scan (every level's text,
// records file and replay store read) for 1,000 and 2,000 levels, which should take twice
// the time; opening a 1,000-entry replay store, which reads the index only, so 1 KB and
// 100 KB blobs open alike; and a records file at the chart limits (50 local, 20 global)
// saved and loaded. The scan's wall time includes the loading screen's pause of 2 ms per
// level (Loading_Step); its CPU time is the scan's own work.
#include "core/options.h"
#include "core/vfs.h"
#include "records/records.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Everything lives below one temporary folder, the per-user folder included; it is set
// before anything asks for that folder and removed at exit.
struct SBenchHome {
    fs::path root;
    SBenchHome() {
        root = fs::temp_directory_path() /
               ("tiltora_records_bench_" + std::to_string(std::random_device{}()));
        fs::create_directories(root);
        setenv("XDG_DATA_HOME", (root / "home").string().c_str(), 1);
    }
    ~SBenchHome() {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
};
SBenchHome sHome;

const uint32_t kFoldersPerCatalogue = 20;

// A game folder of levels, each with one charted run and its replay.
fs::path MakeCatalogue(int levels) {
    const fs::path game = sHome.root / ("game" + std::to_string(levels));
    if (fs::exists(game))
        return game;
    for (int i = 0; i < levels; ++i) {
        const fs::path folder =
            game / "Levels" / ("Folder " + std::to_string(i % kFoldersPerCatalogue));
        fs::create_directories(folder);
        char text[128];
        std::snprintf(text, sizeof(text), "levelUID {%08x}\nball 0 0 0.28\nfinish 3 3 0.9 1\n",
                      0x10000u + static_cast<unsigned>(i));
        std::ofstream(folder / ("Level " + std::to_string(i) + ".lev"), std::ios::binary) << text;
    }
    const fs::path previous = fs::current_path();
    fs::current_path(game);
    LoadLevelList();
    const std::vector<uint8_t> blob(2000, 0x33);
    for (CLevelEntry* entry : gLevelList) {
        CRecord record;
        record.SetKey(SReplayKey{entry->uid, 0, 1000, 29000000, 45000});
        entry->replays.AddReplay(record.GetKey(), blob.data(), static_cast<uint32_t>(blob.size()),
                                 1);
        entry->records.AddRecord(RECORDS_LOCAL, record);
    }
    FreeLevelList();
    fs::current_path(previous);
    return game;
}

void BM_CatalogueScan(benchmark::State& state) {
    gOptions = gDefaultOptions;
    const int levels = static_cast<int>(state.range(0));
    const fs::path game = MakeCatalogue(levels);
    const fs::path previous = fs::current_path();
    fs::current_path(game);
    for (auto _ : state) {
        LoadLevelList();
        benchmark::DoNotOptimize(gLevelList.count);
        state.PauseTiming();
        if (gLevelList.count != static_cast<uint32_t>(levels) ||
            gLevelList[0]->replays.index.count != 1 ||
            gLevelList[0]->records.GetCount(RECORDS_LOCAL) != 1)
            state.SkipWithError("the catalogue lost levels, records or replays");
        FreeLevelList();
        state.ResumeTiming();
    }
    fs::current_path(previous);
    state.SetItemsProcessed(state.iterations() * levels);
}
BENCHMARK(BM_CatalogueScan)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_StoreOpen(benchmark::State& state) {
    gOptions = gDefaultOptions;
    const uint32_t blobSize = static_cast<uint32_t>(state.range(0));
    const fs::path folder = sHome.root / "stores";
    fs::create_directories(folder);
    const std::string path = (folder / ("store" + std::to_string(blobSize) + ".replayDB")).string();
    CReplayDB store;
    if (!fs::exists(path)) {
        store.Open(path.c_str(), 0);
        const std::vector<uint8_t> blob(blobSize, 0x44);
        for (uint32_t i = 0; i < 1000; ++i)
            store.AddReplay(SReplayKey{1, 2, 1000, i, 1000 + i}, blob.data(), blobSize, 1);
    }
    for (auto _ : state) {
        store.Open(path.c_str(), 0);
        benchmark::DoNotOptimize(store.index.count);
    }
    if (store.index.count != 1000)
        state.SkipWithError("the store did not hold 1,000 entries");
}
BENCHMARK(BM_StoreOpen)->Arg(1024)->Arg(100 * 1024)->Unit(benchmark::kMicrosecond);

// A table at the chart limits: 50 local and 20 global runs.
void FillTable(CRecordTable* table) {
    for (uint32_t i = 0; i < 50; ++i) {
        CRecord record;
        record.SetKey(SReplayKey{1, 0, 1000 + i % 8, 29000000 + i, 30000 + 97 * i});
        table->local.Add(record);
    }
    for (uint32_t i = 0; i < 20; ++i) {
        CRecord record;
        record.SetKey(SReplayKey{1, 100 + i, 1000, 29000000, 20000 + 50 * i});
        table->global.Add(record);
    }
}

void BM_RecordsSave(benchmark::State& state) {
    gOptions = gDefaultOptions;
    const std::string path = (sHome.root / "limits.rec").string();
    CRecordTable table;
    std::snprintf(table.path, sizeof(table.path), "%s", path.c_str());
    FillTable(&table);
    for (auto _ : state)
        table.Save();
}
BENCHMARK(BM_RecordsSave)->Unit(benchmark::kMicrosecond);

void BM_RecordsLoad(benchmark::State& state) {
    gOptions = gDefaultOptions;
    const std::string path = (sHome.root / "limits.rec").string();
    {
        CRecordTable table;
        std::snprintf(table.path, sizeof(table.path), "%s", path.c_str());
        FillTable(&table);
        table.Save();
    }
    CRecordTable loaded;
    for (auto _ : state) {
        loaded.Load(path.c_str(), nullptr);
        benchmark::DoNotOptimize(loaded.local.count);
    }
    if (loaded.GetCount(RECORDS_LOCAL) != 50 || loaded.GetCount(RECORDS_GLOBAL) != 20)
        state.SkipWithError("the records did not load back");
}
BENCHMARK(BM_RecordsLoad)->Unit(benchmark::kMicrosecond);

} // namespace
