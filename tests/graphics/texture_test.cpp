// Textures and the texture manager on the recording device, with image files in a
// scratch folder: the file search, sharing by file name, the device size limits, and the
// refill of every texel after a device reset.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "graphics/bitmap.h"
#include "graphics/texture.h"
#include "tests/graphics/resourcetestdevice.h"

namespace {

using resourcetest::Tga24;
using Bytes = std::vector<uint8_t>;

// Odd texels share one red, while the even ones differ with x and y: (0, 0) is 0x10C0F0, (2, 0) is
// 0x10C110 and (1, 1) is 0x10D100. A refill that swaps rows or shifts columns therefore changes
// the bytes.
uint32_t Checker(uint32_t x, uint32_t y) {
    return ((x + y) & 1) ? 0xFF2010u : 0x10C0F0u + x * 0x10u + y * 0x1000u;
}

Bytes SmallTga() {
    return Tga24(4, 4, Checker);
}

// An uncompressed 32-bit DDS with one level.
Bytes Dds(uint32_t width, uint32_t height, uint32_t argb) {
    // The magic takes 4 bytes and the header 124, so the texels start at offset 128. Header fields
    // that are not set below stay zero, and the reader is expected to take the result as A8R8G8B8.
    Bytes b(128, 0);
    std::memcpy(b.data(), "DDS ", 4);
    auto put = [&b](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    put(4, 124);
    put(12, height);
    put(16, width);
    put(28, 1);
    put(88, 32);
    // Texels go low byte first like the header fields: 0xFF336699 becomes the bytes 99 66 33 FF,
    // which is blue, green, red, alpha.
    for (uint32_t i = 0; i < width * height; ++i) {
        for (int k = 0; k < 4; ++k)
            b.push_back(static_cast<uint8_t>(argb >> (8 * k)));
    }
    return b;
}

class TextureTest : public resourcetest::ResourceDeviceTest {
protected:
    // Each test has to give back what it loads, because the table is global and a leftover entry
    // would shift the indexes the next test expects. The size limit is global too, and
    // SizeFitsTheDevice changes it.
    void TearDown() override {
        EXPECT_EQ(gTextureCount, 0u) << "a test kept a table entry";
        Texture_ResetMaxSize();
        ResourceDeviceTest::TearDown();
    }

    void SetCaps(DWORD textureCaps, DWORD maxWidth, DWORD maxHeight) {
        D3DCAPS8 caps = {};
        device->GetDeviceCaps(&caps);
        caps.TextureCaps = textureCaps;
        caps.MaxTextureWidth = maxWidth;
        caps.MaxTextureHeight = maxHeight;
        D3D8Test_SetCaps(&caps);
    }

    // The texels of level 0, row by row without the pitch padding.
    Bytes Texels(Texture* texture) {
        D3DSURFACE_DESC desc = {};
        D3DLOCKED_RECT locked = {};
        EXPECT_EQ(texture->deviceTexture->GetLevelDesc(0, &desc), D3D_OK);
        EXPECT_EQ(texture->deviceTexture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        const PixelFormatInfo* record = PixelFormat_Find(desc.Format);
        const size_t rowBytes = desc.Width * record->bitsPerPixel / 8;
        Bytes texels;
        for (uint32_t y = 0; y < desc.Height; ++y) {
            // Rows start Pitch bytes apart, which can be more than rowBytes. The padding carries
            // no picture data, and copying it could make two equal pictures compare as different.
            const uint8_t* row = static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch;
            texels.insert(texels.end(), row, row + rowBytes);
        }
        texture->deviceTexture->UnlockRect(0);
        return texels;
    }
};

TEST_F(TextureTest, FindFileSearchesFoldersThenExtensions) {
    // The cases pin the nesting of the search. An exact hit on the requested name wins; after that
    // one folder is tried with its extensions before the next folder, so textures/pic.bmp beats
    // tmap/pic.dds although dds is the preferred extension. The folder order is the request's own,
    // none, textures/, tmap/.
    struct Case {
        const char* name;
        std::vector<const char*> files;
        const char* request;
        int found;
        const char* result;
    } cases[] = {
        {"the name itself", {"pic.tga", "pic.dds"}, "pic.tga", 1, "pic.tga"},
        {"dds before a tga of the same name", {"pic.tga", "pic.dds"}, "pic.jpg", 1, "pic.dds"},
        {"dds before a tga of the same name, elsewhere",
         {"textures/pic.tga", "textures/pic.dds"},
         "pic",
         1,
         "textures/pic.dds"},
        {"dds before the named extension", {"pic.dds", "pic.jpg"}, "pic.tga", 1, "pic.dds"},
        {"own folder before no folder",
         {"sub/pic.bmp", "pic.dds"},
         "sub/pic.tga",
         1,
         "sub/pic.bmp"},
        {"no folder before textures/",
         {"pic.jpg", "textures/pic.dds"},
         "sub/pic.tga",
         1,
         "pic.jpg"},
        {"textures/ before tmap/",
         {"tmap/pic.dds", "textures/pic.bmp"},
         "pic.tga",
         1,
         "textures/pic.bmp"},
        {"a backslash folder", {"tmap/pic.tga"}, "gfx\\pic.tga", 1, "tmap/pic.tga"},
        {"a name without extension", {"pic.tga"}, "pic", 1, "pic.tga"},
        {"nothing there", {"other.tga"}, "pic.tga", 0, "pic.tga"},
    };
    for (const Case& c : cases) {
        testsupport::ScratchDir files{"findfile"};
        const std::filesystem::path here = std::filesystem::absolute(files.path());
        std::filesystem::current_path(here);
        for (const char* file : c.files)
            WriteFile(std::filesystem::relative(here / file, folder).string(), {});
        // The buffer is both input and output: it holds the request going in and the name found
        // coming out. With nothing found it must still hold the request, as the last case checks.
        char name[TEXTURE_FILE_NAME_LENGTH];
        std::snprintf(name, sizeof(name), "%s", c.request);
        EXPECT_EQ(Texture_FindFile(name, sizeof(name)), c.found) << c.name;
        EXPECT_STREQ(name, c.result) << c.name;
        // Leave the scratch folder before files is destroyed at the end of the round, because
        // Windows does not delete a folder while it is the current one of a process.
        std::filesystem::current_path(folder);
    }
}

TEST_F(TextureTest, SharedByFileNameWithoutCaseOrFolder) {
    WriteFile("board.tga", SmallTga());
    Texture* first = LoadTexture("board.tga");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, &gTextureTable[0]);
    EXPECT_EQ(gTextureCount, 1u);
    EXPECT_NE(first->deviceTexture, nullptr);
    EXPECT_STREQ(first->fileName, "board.tga");
    EXPECT_EQ(LoadTexture("board.tga"), first);
    EXPECT_EQ(first->referenceCount, 2u);
    EXPECT_EQ(LoadTexture("gfx\\Board.TGA"), first) << "folders and case are ignored";
    EXPECT_EQ(first->referenceCount, 3u);
    EXPECT_EQ(Calls("CreateTexture").size(), 1u) << "one device texture for all users";

    WriteFile("ball.tga", SmallTga());
    Texture* ball = LoadTexture("ball.tga");
    ASSERT_EQ(ball, &gTextureTable[1]);
    ReleaseTexture(ball);
    EXPECT_EQ(gTextureCount, 1u) << "the last entry freed lowers the count";

    ReleaseTexture(first);
    ReleaseTexture(first);
    EXPECT_EQ(first->referenceCount, 1u);
    EXPECT_NE(first->deviceTexture, nullptr);
    ReleaseTexture(first);
    EXPECT_EQ(first->referenceCount, 0u);
    EXPECT_EQ(first->deviceTexture, nullptr);
    EXPECT_EQ(first->source, nullptr);
    EXPECT_EQ(gTextureCount, 0u);
    EXPECT_EQ(gTextureMemory, 0u);

    // What the manager ignores.
    Texture outside;
    // None of these three pointers is a table entry. There is nothing to compare afterwards: the
    // calls pass by returning without a crash.
    outside.referenceCount = 0;
    ReleaseTexture(&outside);
    ReleaseTexture(nullptr);
    ReleaseTexture(reinterpret_cast<Texture*>(static_cast<uintptr_t>(0xCDCDCDCDu)));
}

TEST_F(TextureTest, AFreeEntryBelowTheCountIsReused) {
    WriteFile("a.tga", SmallTga());
    WriteFile("b.tga", SmallTga());
    Texture* a = LoadTexture("a.tga");
    Texture* b = LoadTexture("b.tga");
    ASSERT_EQ(b, &gTextureTable[1]);
    // gTextureCount is one past the highest entry in use, not the number of textures, so freeing
    // entry 0 below b leaves it at 2 with only one texture loaded.
    ReleaseTexture(a);
    EXPECT_EQ(gTextureCount, 2u) << "an entry below the last in use does not lower the count";
    EXPECT_EQ(LoadTexture("missing.tga"), nullptr);
    EXPECT_EQ(gTextureTable[0].referenceCount, 0u) << "a failed load leaves the entry free";
    EXPECT_EQ(LoadTexture("a.tga"), a);
    ReleaseTexture(a);
    // Entry 0 is already free here, so releasing entry 1 has to lower the count past both, from 2
    // to 0.
    ReleaseTexture(b);
    EXPECT_EQ(gTextureCount, 0u);
}

TEST_F(TextureTest, NumberedFramesLoadAsAChainUntilANumberIsMissing) {
    for (const char* name : {"spin08.tga", "spin09.tga", "spin10.tga", "spin12.tga"})
        WriteFile(name, SmallTga());
    gTextureFrames = 1;
    Texture* first = LoadTexture("spin08.tga");
    // The mode is a global, so it goes back to 0 before the ASSERT below. A failed ASSERT leaves
    // the test at once and would keep the mode on for the tests after it.
    gTextureFrames = 0;
    ASSERT_NE(first, nullptr);
    // The step from 09 to 10 needs the number to be counted as a whole with its leading zero kept,
    // not just its last digit changed.
    EXPECT_EQ(first->frameCount, 3u) << "08, 09 and 10; 11 is missing, so 12 is not reached";
    ASSERT_TRUE(first->frameFlag && first->nextFrame);
    EXPECT_STREQ(first->nextFrame->fileName, "spin09.tga");
    ASSERT_NE(first->nextFrame->nextFrame, nullptr);
    EXPECT_STREQ(first->nextFrame->nextFrame->fileName, "spin10.tga");
    EXPECT_EQ(first->nextFrame->nextFrame->nextFrame, nullptr);
    EXPECT_EQ(gTextureCount, 3u);

    // Without the mode a numbered name is one texture.
    Texture* alone = LoadTexture("spin12.tga");
    ASSERT_NE(alone, nullptr);
    EXPECT_EQ(alone->nextFrame, nullptr);
    ReleaseTexture(alone);

    ReleaseTexture(first); // the chain goes with its first frame
    EXPECT_EQ(gTextureCount, 0u);
}

TEST_F(TextureTest, ADdsFoundInsteadIsMatchedByItsOwnName) {
    WriteFile("textures/x.dds", Dds(2, 2, 0xFF336699u));
    Texture* x = LoadTexture("x.tga");
    ASSERT_NE(x, nullptr);
    EXPECT_STREQ(x->fileName, "x.dds");
    EXPECT_EQ(x->sourceFormat, D3DFMT_A8R8G8B8);
    Texture* again = LoadTexture("x.tga");
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, x) << "the entry holds x.dds, so x.tga loads another copy";
    // Both entries were loaded from x.dds, and the lookup returns the earlier one. x now has two
    // references and again has one, hence the three releases.
    EXPECT_EQ(LoadTexture("x.dds"), x);
    ReleaseTexture(again);
    ReleaseTexture(x);
    ReleaseTexture(x);
}

TEST_F(TextureTest, LoadPrefersDdsAndRetriesUnderTextures) {
    // The width tells which file was read: 4 for the TGA, 2 for the DDS, 0 after a failure. The
    // retry drops the request's folder, so gfx/y.tga becomes Textures/y.tga, and the resource name
    // shows the last path tried. A request already under textures/ gets no retry, although the
    // retry spells that folder with a capital.
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, Bytes>> files;
        const char* request;
        HRESULT result;
        const char* resourceName;
        uint32_t width;
    } cases[] = {
        {"dds beside the name",
         {{"p.tga", SmallTga()}, {"p.dds", Dds(2, 2, 0xFF000000u)}},
         "p.tga",
         S_OK,
         "Texture(p.tga)",
         2},
        {"a broken dds is not followed by the name",
         {{"p.tga", SmallTga()}, {"p.dds", Bytes(20, 0)}},
         "p.tga",
         E_FAIL,
         "Texture(p.tga)",
         0},
        {"retry under Textures",
         {{"Textures/y.tga", SmallTga()}},
         "gfx/y.tga",
         S_OK,
         "Texture(Textures/y.tga)",
         4},
        {"one retry only", {}, "q.tga", E_FAIL, "Texture(Textures/q.tga)", 0},
        {"no retry under Textures", {}, "textures/zz.tga", E_FAIL, "Texture(textures/zz.tga)", 0},
    };
    for (const Case& c : cases) {
        testsupport::ScratchDir files{"load"};
        std::filesystem::current_path(files.path());
        for (const auto& file : c.files) {
            std::filesystem::create_directories(
                std::filesystem::path(file.first).parent_path().empty()
                    ? "."
                    : std::filesystem::path(file.first).parent_path());
            testsupport::WriteFileBytes(file.first, file.second);
        }
        {
            Texture texture;
            EXPECT_EQ(texture.Load(c.request, D3DFMT_UNKNOWN), c.result) << c.name;
            EXPECT_STREQ(texture.name, c.resourceName) << c.name;
            EXPECT_EQ(texture.width, c.width) << c.name;
            EXPECT_EQ(texture.deviceState, c.result == S_OK ? 1u : 0u) << c.name;
            EXPECT_EQ(texture.source != nullptr, c.result == S_OK) << c.name;
            EXPECT_EQ(texture.deviceTexture != nullptr, c.result == S_OK) << c.name;
        }
        std::filesystem::current_path(folder);
    }
}

TEST_F(TextureTest, SizeFitsTheDevice) {
    // deviceMax and userMax each apply to both sides, and the smaller of the two wins. Each side
    // is cut on its own, so 300 x 200 under 128 becomes 128 x 128 and the aspect is lost. Powers
    // of two are rounded down, 1000 x 3 under 256 giving 256 x 2, and a square-only device gets
    // the larger rounded side for both.
    struct Case {
        const char* name;
        DWORD textureCaps;
        DWORD deviceMax;
        uint32_t userMax;
        uint32_t sourceWidth, sourceHeight;
        uint32_t width, height;
    } cases[] = {
        {"any size", 0, 2048, 2048, 300, 200, 300, 200},
        {"powers of two", D3DPTEXTURECAPS_POW2, 2048, 2048, 300, 200, 256, 128},
        {"a power of two stays", D3DPTEXTURECAPS_POW2, 2048, 2048, 64, 32, 64, 32},
        {"square only", D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_SQUAREONLY, 2048, 2048, 300, 200,
         256, 256},
        {"the 256 limit", 0, 2048, 256, 1024, 1024, 256, 256},
        {"the device maximum", 0, 128, 2048, 300, 200, 128, 128},
        {"powers of two under the maximum", D3DPTEXTURECAPS_POW2, 256, 2048, 1000, 3, 256, 2},
    };
    for (const Case& c : cases) {
        SetCaps(c.textureCaps, c.deviceMax, c.deviceMax);
        Texture_SetMaxSize(c.userMax, c.userMax);
        Texture texture;
        texture.sourceFormat = D3DFMT_A8R8G8B8;
        texture.sourceWidth = c.sourceWidth;
        texture.sourceHeight = c.sourceHeight;
        texture.FitFormat();
        EXPECT_EQ(texture.width, c.width) << c.name;
        EXPECT_EQ(texture.height, c.height) << c.name;
        EXPECT_EQ(texture.deviceFormat, D3DFMT_A8R8G8B8) << c.name;
    }
}

TEST_F(TextureTest, ALoadedTextureIsMadeAtTheFittedSize) {
    SetCaps(D3DPTEXTURECAPS_POW2, 2048, 2048);
    WriteFile("wide.tga", Tga24(300, 200, Checker));
    Texture* texture = LoadTexture("wide.tga");
    ASSERT_NE(texture, nullptr);
    const std::vector<std::string> made = Calls("CreateTexture");
    ASSERT_EQ(made.size(), 1u);
    // The arguments are width, height, levels and usage. rfind at position 0 is a starts-with
    // test, which leaves out the format because that depends on what the device supports.
    EXPECT_EQ(made[0].rfind("CreateTexture(256, 128, 1, 0x0, ", 0), 0u) << made[0];
    EXPECT_EQ(texture->sourceWidth, 300u);
    EXPECT_EQ(texture->levelCount, 1u);
    ReleaseTexture(texture);
}

TEST_F(TextureTest, EveryTexelComesBackAfterADeviceReset) {
    WriteFile("board.tga", SmallTga());
    Texture* texture = LoadTexture("board.tga");
    ASSERT_NE(texture, nullptr);
    const Bytes before = Texels(texture);
    // The texel at (1, 0) is the checker's red one, whatever the chosen format.
    D3DSURFACE_DESC desc = {};
    texture->deviceTexture->GetLevelDesc(0, &desc);
    const PixelFormatInfo* record = PixelFormat_Find(desc.Format);
    uint32_t raw = 0;
    // bitsPerPixel / 8 serves twice: as the offset of the second texel in the first row and as the
    // number of bytes to copy. raw starts at zero, so a texel shorter than 4 bytes leaves the
    // upper bits clear.
    std::memcpy(&raw, before.data() + record->bitsPerPixel / 8, record->bitsPerPixel / 8);
    EXPECT_EQ(PixelFormat_Unpack(raw, record) & 0xFFFFFF, 0xFF2010u);

    ResetDevice();
    ASSERT_NE(texture->deviceTexture, nullptr);
    EXPECT_EQ(Calls("CreateTexture").size(), 2u) << "made again from the source bitmap";
    EXPECT_EQ(Texels(texture), before);

    // A texture that is not resident stays released across a reset.
    texture->SetResident(0);
    EXPECT_EQ(texture->deviceTexture, nullptr);
    ResetDevice();
    EXPECT_EQ(texture->deviceTexture, nullptr);
    texture->SetResident(1);
    ASSERT_NE(texture->deviceTexture, nullptr);
    EXPECT_EQ(Texels(texture), before);
    ReleaseTexture(texture);
}

TEST_F(TextureTest, TexturesFromMemoryAndOneColour) {
    const Bytes tga = SmallTga();
    Texture fromMemory;
    EXPECT_EQ(fromMemory.CreateFromMemory(tga.data(), (uint32_t)tga.size(), D3DFMT_UNKNOWN), S_OK);
    EXPECT_STREQ(fromMemory.name, "Texture(memory)");
    EXPECT_NE(fromMemory.deviceTexture, nullptr);
    EXPECT_EQ(fromMemory.source->scope, Resources_ScopeOf(&fromMemory));

    Texture broken;
    // Ten bytes end inside the 18-byte TGA header, so the read fails and must leave neither a
    // source nor a device state behind.
    EXPECT_EQ(broken.CreateFromMemory(tga.data(), 10, D3DFMT_UNKNOWN), E_FAIL);
    EXPECT_EQ(broken.deviceState, 0u);
    EXPECT_EQ(broken.source, nullptr);

    Texture plain;
    EXPECT_EQ(plain.Create(2, 2, D3DFMT_A8R8G8B8, 0x80402010u), 0);
    ASSERT_NE(plain.deviceTexture, nullptr);
    D3DLOCKED_RECT locked = {};
    ASSERT_EQ(plain.deviceTexture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    uint32_t texel = 0;
    std::memcpy(&texel, locked.pBits, 4);
    plain.deviceTexture->UnlockRect(0);
    EXPECT_EQ(texel, 0x80402010u);
}

TEST_F(TextureTest, ATextureLoadedWhileAnotherIsCreatedBelongsToIt) {
    WriteFile("glyphs.tga", SmallTga());
    Resources_NewScope();
    CDeviceResource* owner = new CDeviceResource;
    // A resource made between BeginCreate and CreateDeviceObjects takes the scope of the owner
    // under construction, so the load has to stay between the two calls.
    owner->BeginCreate(); // as a font's Load frames its texture
    Texture* loaded = LoadTexture("glyphs.tga");
    owner->CreateDeviceObjects(1);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->scope, Resources_ScopeOf(owner));
    EXPECT_EQ(LoadTexture("glyphs.tga"), loaded);

    // The second LoadTexture raised the references to two, but freeing the scope drops them all at
    // once instead of one per call.
    Resources_FreeScope(Resources_ScopeOf(owner), 1);
    EXPECT_EQ(loaded->referenceCount, 0u) << "released for all its users";
    EXPECT_EQ(loaded->deviceTexture, nullptr);
    EXPECT_EQ(gTextureCount, 0u);
    Resources_FreeScope(1, 1);
}

TEST_F(TextureTest, MipCount) {
    // The count follows the smaller side: 256 x 128 gives 8 levels, from 128 down to 1, not the 9
    // that 256 alone would give. 200 halves as 200, 100, 50, 25, 12, 6, 3, 1, also 8. A zero side
    // gives no levels.
    const struct {
        uint32_t width, height, levels;
    } cases[] = {{1, 1, 1}, {256, 128, 8}, {300, 200, 8}, {2048, 2048, 12}, {0, 4, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(Texture_MipCount(c.width, c.height), c.levels) << c.width << "x" << c.height;
}

TEST_F(TextureTest, ARefusedTextureIsFatal) {
    SetCaps(0, 0, 0); // a device that takes no texture at all
    Texture texture;
    // FatalReports collects the message, so the test goes on after it. Create still answers 0, and
    // a caller cannot tell from that result that deviceTexture is null.
    EXPECT_EQ(texture.Create(2, 2, D3DFMT_A8R8G8B8, 0), 0) << "Restore's result is not passed on";
    EXPECT_EQ(texture.deviceTexture, nullptr);
    ASSERT_EQ(resourcetest::FatalReports().size(), 1u);
    EXPECT_NE(resourcetest::FatalReports()[0].find("This application will now exit."),
              std::string::npos);
    texture.Release();
}

TEST_F(TextureTest, AnUnprobedFormatTableFallsBackToA8R8G8B8) {
    gSupportedFormats.count = 0;
    WriteFile("board.tga", SmallTga());
    Texture texture;
    EXPECT_EQ(texture.Load("board.tga", D3DFMT_UNKNOWN), S_OK);
    EXPECT_EQ(texture.deviceFormat, D3DFMT_A8R8G8B8);
    EXPECT_NE(texture.deviceTexture, nullptr);
    EXPECT_TRUE(resourcetest::FatalReports().empty());
    texture.Release();
    // gSupportedFormats is global, so it is filled again for later tests. The checks above are
    // EXPECTs, since a failed ASSERT would return before this line.
    PixelFormat_ProbeSupported();
}

} // namespace
