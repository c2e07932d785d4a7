// What the records tests share: a scratch home (the per-user folder lands inside it) and
// a scratch working folder for "Levels\", settings at their defaults with a fixed
// installation stamp, and helpers to write level texts and read stored files.
#pragma once

#include "core/options.h"
#include "core/vfs.h"
#include "platform/win32/files.h"
#include "platform/base/win32.h"
#include "records/records.h"
#include "tests/core/settingstesthome.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace recordstest {

const uint32_t kStamp = 0x51A3C0DE;

// A game path ("...\Records\x.rec") as a path of this machine.
inline std::string NativePath(const std::string& gamePath) {
    char resolved[1024];
    if (!Platform_ResolvePath(gamePath.c_str(), resolved, sizeof(resolved)))
        return "";
    return resolved;
}

inline std::string UserFolder() {
    return GetUserDataFolder();
}

inline bool Exists(const std::string& gamePath) {
    return GetFileAttributesA(gamePath.c_str()) != INVALID_FILE_ATTRIBUTES;
}

class RecordsTest : public ::testing::Test {
protected:
    testsupport::ScratchDir scratch{"records"};
    std::filesystem::path previousFolder;

    void SetUp() override {
        previousFolder = std::filesystem::current_path();
        std::filesystem::current_path(std::filesystem::absolute(scratch.path()));
        gOptions = gDefaultOptions;
        gOptions.installStamp = kStamp;
        gOptions.chartLength = 20;
        gGameUID = 0;
        Platform_SetWallClock(-1);
        std::filesystem::remove_all(NativePath(UserFolder() + "Records"));
        Records_CreateFolder();
        Players_Reset();
        UpdateList_Clear();
    }

    void TearDown() override {
        FreeLevelList();
        Players_Reset();
        UpdateList_Clear();
        gReplay.Close();
        gReplay.level = nullptr;
        Platform_SetWallClock(-1);
        gFileSystem.DestroyChain();
        std::filesystem::current_path(previousFolder);
    }

    // A file below the working folder, folders made as needed ("Levels/A/x.lev").
    void WriteText(const std::string& relative, const std::string& text) {
        std::filesystem::path path = std::filesystem::absolute(relative);
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }

    std::string RecordsFolder() const { return UserFolder() + "Records\\"; }
};

// One line for a level text that names its UID.
inline std::string LevelText(uint32_t uid) {
    char line[64];
    std::snprintf(line, sizeof(line), "levelUID {%08X}\nball 0 0 0.28\nfinish 3 3 0.9 1\n", uid);
    return line;
}

} // namespace recordstest
