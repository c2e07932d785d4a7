// Main_Init's data-pack check: a missing pack and one that fails its header check both
// end start-up with the same message.
#include "app/app.h"
#include "core/d3dapp.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Runs Main_Init with a scratch folder as the working directory, where Tiltora.dat is missing, too
// short or filled with bytes that fail the header check, and collects here the text that each
// failure hands to the showErrorReport hook.
std::vector<std::string> gShown;

class MainInitPackTest : public ::testing::Test {
protected:
    testsupport::ScratchDir folder{"maininit"};
    std::filesystem::path previous;

    void SetUp() override {
        Main_RegisterHooks();
        SDeviceHooks hooks = {};
        hooks.showErrorReport = [](const char* text) { gShown.push_back(text); };
        Device_SetHooks(hooks);
        gShown.clear();
        gHWnd = nullptr;
        gTextureMemAfter = 64u * 1024u * 1024u;
        // Kept for TearDown, which has to leave the scratch folder before the fixture's
        // destruction lets ScratchDir go.
        previous = std::filesystem::current_path();
        std::filesystem::current_path(folder.path());
    }
    void TearDown() override {
        std::filesystem::current_path(previous);
        Device_SetHooks(SDeviceHooks{});
    }
};

TEST_F(MainInitPackTest, MissingOrDamagedPackEndsStartUp) {
    struct SCase {
        const char* name;
        std::vector<uint8_t> contents; // empty: no file
    };
    const SCase cases[] = {
        {"missing", {}},
        {"too short for a header", {'Q', 'P', 'A', 'K'}},
        {"header checksum wrong", std::vector<uint8_t>(64, 0x5A)},
    };
    for (const SCase& c : cases) {
        // Removing a file that isn't there is no error, so the first case passes here too, and no
        // case sees the contents of the one before.
        std::filesystem::remove("Tiltora.dat");
        if (!c.contents.empty())
            testsupport::WriteFileBytes("Tiltora.dat", c.contents);
        gShown.clear();
        EXPECT_EQ(Main_Init(), E_FAIL) << c.name;
        EXPECT_EQ(gShown, std::vector<std::string>{"Missing/corrupted game file(s)"}) << c.name;
    }
}

} // namespace
