// The GUI step and the drawing of the window tree for a list page of 1,000 rows and a
// file dialog over 1,000 files, against the 7 ms of a frame. No device: this measures
// the toolkit's own work (layout, scrolling, hit tests, delivery, the walk of the tree
// and of the visible rows), not the driver's.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/clock.h"
#include "core/d3dapp.h"
#include "graphics/font.h"
#include "gui/gui.h"
#include "inputaudio/input.h"

namespace {

// Runs once for all benchmarks in the process. Fixed glyph widths and heights take the place of a
// loaded font, so text can be laid out without font files or a device.
void SetUpGui() {
    static bool done = false;
    if (done)
        return;
    done = true;
    gScreenWidth = 1024;
    gScreenHeight = 768;
    for (CFont* font : {&gDefaultFont, &gFontSmall}) {
        for (float& advance : font->advance)
            advance = 8.0f;
        font->heightMetric = 16.0f;
    }
    Gui_SetShown(1);
    WndMgr_Init();
}

// Holds its thousand rows itself, so the benchmarks keep their pages static: too large for the
// stack, and reused when the library calls a benchmark again with more iterations.
class CBenchListPage : public CMenuListPage {
public:
    CMenuRow rowStore[1000];
    void Open() override {
        CMenuListPage::Open();
        SetRows(1000, 500, 30);
        for (int i = 0; i < 1000; ++i) {
            char label[32];
            std::snprintf(label, sizeof(label), "Row %d", i);
            rowStore[i].Init(this, i, label, 2, 0, 0xFFFFFFFF);
            rowStore[i].SetValue("value");
        }
        valueMode = VALUEMODE_RIGHT;
    }
};

// Plays one 7 ms frame with the pointer at a new height. y stays within 200 to 499: frame 42 gives
// 494, frame 43 wraps to 201. Since 7 and 300 share no factor, all 300 heights are visited before
// the pattern repeats.
void MovePointer(int frame) {
    gInput.pointerX = 600;
    gInput.pointerY = 200 + (frame * 7) % 300;
    gInput.mouseDX = 1.0f;
    gClockTime += 0.007f;
    gFrameDelta = 0.007f;
}

void BM_ListPageGuiUpdate(benchmark::State& state) {
    SetUpGui();
    static CBenchListPage page;
    SetPage(&page);
    int frame = 0;
    for (auto _ : state) {
        MovePointer(frame++);
        Gui_Update();
    }
    // Takes the page down so that the next benchmark does not measure it as well.
    SetPage(nullptr);
}
BENCHMARK(BM_ListPageGuiUpdate)->Unit(benchmark::kMicrosecond);

// Nothing moves between iterations, so each one draws the same tree.
void BM_ListPageDrawAll(benchmark::State& state) {
    SetUpGui();
    static CBenchListPage page;
    SetPage(&page);
    for (auto _ : state)
        WndMgr_DrawAll();
    SetPage(nullptr);
}
BENCHMARK(BM_ListPageDrawAll)->Unit(benchmark::kMicrosecond);

// Fills a folder in the temporary directory and leaves it there, so later runs find it ready.
std::string ThousandFiles() {
    const std::string folder =
        (std::filesystem::temp_directory_path() / "tiltora_gui_bench_files").string();
    if (!std::filesystem::exists(folder + "/file0999.lev")) {
        std::filesystem::create_directories(folder);
        for (int i = 0; i < 1000; ++i) {
            char name[32];
            // Counts down, from file0999.lev for i = 0 to file0000.lev for i = 999, so the files
            // are created in reverse name order.
            std::snprintf(name, sizeof(name), "/file%04d.lev", 999 - i);
            std::ofstream(folder + name) << "ball 0 0\n";
        }
    }
    return folder;
}

void BM_FileDialogGuiUpdate(benchmark::State& state) {
    SetUpGui();
    const std::string folder = ThousandFiles();
    static CGuiFileDialog dialog;
    dialog.Open(nullptr, 0, 0, 500, 600, "Load", folder.c_str(), "*.lev");
    int frame = 0;
    for (auto _ : state) {
        MovePointer(frame++);
        Gui_Update();
    }
    // Reported so that a run over an unexpected number of entries can be spotted; read before
    // Destroy.
    state.counters["files"] = dialog.entries.count;
    dialog.Destroy();
}
BENCHMARK(BM_FileDialogGuiUpdate)->Unit(benchmark::kMicrosecond);

void BM_FileDialogDrawAll(benchmark::State& state) {
    SetUpGui();
    const std::string folder = ThousandFiles();
    static CGuiFileDialog dialog;
    dialog.Open(nullptr, 0, 0, 500, 600, "Load", folder.c_str(), "*.lev");
    for (auto _ : state)
        WndMgr_DrawAll();
    dialog.Destroy();
}
BENCHMARK(BM_FileDialogDrawAll)->Unit(benchmark::kMicrosecond);

// Times only the repeated reading of the folder: Open lies outside the loop, and neither the GUI
// step nor drawing runs.
void BM_FileDialogScan(benchmark::State& state) {
    SetUpGui();
    const std::string folder = ThousandFiles();
    static CGuiFileDialog dialog;
    dialog.Open(nullptr, 0, 0, 500, 600, "Load", folder.c_str(), "*.lev");
    for (auto _ : state)
        dialog.Populate();
    dialog.Destroy();
}
BENCHMARK(BM_FileDialogScan)->Unit(benchmark::kMillisecond);

} // namespace
