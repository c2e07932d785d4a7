// The UI texts against the fonts the game pack ships: every byte above 127 a text of the
// table uses (the ellipsis of the level browser's "More levels to be unlocked" row) has a
// glyph in each of the game's fonts, read from Tiltora.dat as the game reads them.
#include "core/memtrack.h"
#include "core/vfs.h"
#include "frontend/texttable.h"
#include "graphics/fontfile.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>

namespace {

std::set<int> HighBytesOfTheTable() {
    std::set<int> codes;
    for (const SUiText& entry : gUiTexts)
        for (size_t i = 0; i < UI_TEXT_SIZE && entry.text[i]; ++i) {
            const unsigned char byte = static_cast<unsigned char>(entry.text[i]);
            if (byte > 127)
                codes.insert(byte);
        }
    return codes;
}

TEST(UiTextGlyphs, TheShippedFontsHoldEveryHighByteTheTextsUse) {
    const std::set<int> codes = HighBytesOfTheTable();
    ASSERT_EQ(codes.count(0x85), 1u) << "row 62 ends with an ellipsis";

    // A folder without the fonts on disk: only the pack has them.
    struct SInPackOnly {
        testsupport::ScratchDir scratch{"uitextglyphs"};
        std::filesystem::path previous = std::filesystem::current_path();
        std::string pack = std::string(TILTORA_GAME_DIR) + "/Tiltora.dat";
        SInPackOnly() { std::filesystem::current_path(scratch.path()); }
        ~SInPackOnly() {
            gFileSystem.Unmount(pack.c_str());
            std::filesystem::current_path(previous);
        }
    } folder;
    ASSERT_NE(gFileSystem.MountPack(folder.pack.c_str(), nullptr, &gPackFilter), nullptr)
        << folder.pack;
    for (const char* path : {"Tmap/_fontBig.fnt", "Tmap/_fontSmall.fnt", "Tmap/_fonttip.fnt"}) {
        SCOPED_TRACE(path);
        uint32_t size = 0;
        uint8_t* bytes = static_cast<uint8_t*>(MemTrack_LoadFile(path, &size));
        ASSERT_NE(bytes, nullptr);
        FntFile file = {};
        const bool read = FntFile_Read(bytes, size, &file);
        MemTrack_Free(bytes);
        ASSERT_TRUE(read);
        EXPECT_TRUE(file.hasHighGlyphs);
        for (int code : codes) {
            const FntGlyphRect& rect = file.glyph[code];
            EXPECT_GT(rect.uMax - rect.uMin, 0.0f) << "no glyph for byte 0x" << std::hex << code;
        }
    }
}

} // namespace
