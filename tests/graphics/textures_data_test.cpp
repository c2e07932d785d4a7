// The textures, skin atlases, pictures and icons the data build drew (tools/texturemaker,
// data/textures.cmake), read back from the staging folder: every file is a TGA of a type
// the game reads or a JPEG its own decoder takes, with power-of-two sides within 256
// (the level backgrounds are screen images, not textures); the names the game opens are
// all there; sprites that turn under clamp addressing have a transparent rim; every
// strip of the skin table lies inside its atlas without overlapping another; and a
// second run of the tool gives the same bytes. Also writes a contact sheet
// (artifacts/textures_contact_sheet.png and a .txt legend) of every picture.
#include "graphics/jpegdecoder.h"
#include "tests/support/pngwriter.h"
#include "tests/support/testsupport.h"
#include "tools/texturemaker/skintable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#if defined(TILTORA_DATA_STAGE) && defined(TILTORA_TEXTUREMAKER) &&                                \
    defined(TILTORA_TEXTURE_FONT_FOLDER)

namespace fs = std::filesystem;
using testsupport::ReadFileBytes;
using testsupport::ScratchDir;

namespace {

const std::string kStage = TILTORA_DATA_STAGE;

// The picture files as the game's code spells them.
const char* const kGameNames[] = {"Tmap/finish.tga",
                                  "Tmap/line.tga",
                                  "Tmap/ballShadow.tga",
                                  "Tmap/magnet1.tga",
                                  "Tmap/magnet2.tga",
                                  "Tmap/hole.tga",
                                  "Tmap/spring.tga",
                                  "Tmap/helper.tga",
                                  "Tmap/r.tga",
                                  "Tmap/num1.tga",
                                  "Tmap/num2.tga",
                                  "Tmap/num3.tga",
                                  "Tmap/num4.tga",
                                  "Tmap/num5.tga",
                                  "Tmap/num6.tga",
                                  "Tmap/num7.tga",
                                  "Tmap/num8.tga",
                                  "Tmap/num9.tga",
                                  "Levels\\ballSprite.tga",
                                  "Levels\\ballMirror.tga",
                                  "Levels\\tex1.jpg",
                                  "Levels\\map1.jpg",
                                  "Levels\\TiltoraBack1.jpg",
                                  "Levels/tuti01.tga",
                                  "Levels/tuti02.tga",
                                  "Levels/tuti03.tga",
                                  "tmap/winEdge.tga",
                                  "tmap/winEdgeSh.tga",
                                  "tmap/clientEdge.tga",
                                  "tmap/clientEdgeIn.tga",
                                  "tmap/clientEdgeOut.tga",
                                  "tmap/GUIbk.tga",
                                  "tmap/GUIbk2.tga",
                                  "tmap/GUIRecordsIcon.tga",
                                  "tmap/folder.tga",
                                  "tmap/folderBack.tga",
                                  "tmap/netsync.tga",
                                  "tmap/levelComplete.tga",
                                  "tmap/locked.tga",
                                  "tmap/helpIcons.tga",
                                  "tmap/helpCameras.tga",
                                  "tmap/clickHere.tga",
                                  "tmap\\GUIBackTex.tga",
                                  "tmap/iconMove.tga",
                                  "tmap/iconMoveSh.tga",
                                  "tmap/iconScalar.tga",
                                  "tmap/iconScalarSh.tga"};

// Drawn turned (finish circles, balls, the refresh arrows, editor handles), where clamp
// addressing or the turn itself shows the border texels.
const char* const kTurnedSprites[] = {
    "Tmap/finish.tga",   "Levels/ballSprite.tga", "Levels/ballMirror.tga", "Tmap/netsync.tga",
    "Tmap/iconMove.tga", "Tmap/iconMoveSh.tga",   "Tmap/iconScalar.tga",   "Tmap/iconScalarSh.tga"};

// Pictures loaded as screen-sized images rather than textures.
bool IsScreenImage(const std::string& path) {
    return path.find("TiltoraBack") != std::string::npos;
}

// Common result of both readers, with four bytes per pixel whatever the file held. Test error
// before the rest: a failed read can leave the sizes set while rgba is empty or only partly
// filled.
struct SPicture {
    int width = 0;
    int height = 0;
    bool hasAlpha = false;
    std::vector<uint8_t> rgba; // top row first
    std::string error;         // empty when the file was read
};

// TGA headers store 16-bit values low byte first, so the bytes 00 01 give 256. The caller must
// know that at + 1 is inside the buffer.
uint16_t U16(const std::vector<uint8_t>& bytes, size_t at) {
    return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

// An uncompressed true-colour TGA, read independently of the game's reader.
SPicture ReadTga(const std::vector<uint8_t>& bytes) {
    SPicture picture;
    // The code below reads fixed header offsets up to 17, so a shorter file has to stop here.
    if (bytes.size() < 18) {
        picture.error = "shorter than a header";
        return picture;
    }
    const int idLength = bytes[0], mapType = bytes[1], imageType = bytes[2], depth = bytes[16];
    const int descriptor = bytes[17];
    picture.width = U16(bytes, 12);
    picture.height = U16(bytes, 14);
    if (mapType != 0 || imageType != 2 || (depth != 24 && depth != 32)) {
        picture.error = "not an uncompressed 24- or 32-bit true-colour TGA";
        return picture;
    }
    const size_t bytesPerPixel = depth / 8;
    const size_t pixels = static_cast<size_t>(picture.width) * picture.height;
    // The size must match exactly, so a truncated file fails here before the pixel loop can read
    // past the end, and so does one with a footer. A 32 x 32 picture of 32 bits without an id
    // field has 18 + 4096 = 4114 bytes.
    if (bytes.size() != 18 + idLength + pixels * bytesPerPixel) {
        picture.error = "size does not match the header";
        return picture;
    }
    picture.hasAlpha = depth == 32;
    picture.rgba.resize(pixels * 4);
    // Bit 0x20 of the descriptor says that the first stored row is the top one. Without it the
    // rows run from the bottom up, so in a picture 4 high row 0 goes to y = 3.
    const bool topFirst = (descriptor & 0x20) != 0;
    for (int row = 0; row < picture.height; ++row) {
        const int y = topFirst ? row : picture.height - 1 - row;
        for (int x = 0; x < picture.width; ++x) {
            const uint8_t* p =
                &bytes[18 + idLength +
                       (static_cast<size_t>(row) * picture.width + x) * bytesPerPixel];
            uint8_t* out = &picture.rgba[(static_cast<size_t>(y) * picture.width + x) * 4];
            // The file stores blue, green, red, and the swap gives RGB order. A 24-bit picture
            // gets full alpha, so later checks can read alpha without asking for the depth.
            out[0] = p[2];
            out[1] = p[1];
            out[2] = p[0];
            out[3] = depth == 32 ? p[3] : 255;
        }
    }
    return picture;
}

// A JPEG through the game's own decoder.
SPicture ReadJpeg(const std::vector<uint8_t>& bytes) {
    SPicture picture;
    CJpegMemoryStream stream(bytes.data(), bytes.size());
    CJpegDecoder decoder;
    if (decoder.Open(&stream, 0) != 0 || decoder.Begin() != 0) {
        picture.error = "the decoder refused it: " + std::to_string(decoder.errorCode);
        return picture;
    }
    if (decoder.componentCount != 3) {
        picture.error = "not a colour JPEG";
        decoder.Close();
        return picture;
    }
    picture.width = decoder.width;
    picture.height = decoder.height;
    picture.rgba.resize(static_cast<size_t>(picture.width) * picture.height * 4);
    for (int y = 0; y < picture.height; ++y) {
        uint8_t* line = nullptr;
        int length = 0;
        // The decoder hands out a pointer to a line with four bytes per pixel, of which the fourth
        // is ignored. A short line is an error too, since the copy below steps through width * 4
        // bytes of it.
        if (decoder.DecodeLine(&line, &length) != 0 || length < picture.width * 4) {
            picture.error = "line " + std::to_string(y) + " did not decode";
            break;
        }
        for (int x = 0; x < picture.width; ++x) {
            uint8_t* out = &picture.rgba[(static_cast<size_t>(y) * picture.width + x) * 4];
            out[0] = line[4 * x];
            out[1] = line[4 * x + 1];
            out[2] = line[4 * x + 2];
            out[3] = 255;
        }
    }
    decoder.Close();
    return picture;
}

SPicture ReadPicture(const std::string& path) {
    const std::vector<uint8_t> bytes = ReadFileBytes(path);
    // The path must have at least four characters, because substr throws when its start lies past
    // the end. Anything but a lower-case .jpg goes to the TGA reader, so a file of another kind
    // shows up as a TGA error.
    const std::string extension = path.substr(path.size() - 4);
    return extension == ".jpg" ? ReadJpeg(bytes) : ReadTga(bytes);
}

bool IsPowerOfTwo(int value) {
    // A power of two has a single bit set, and value & (value - 1) clears the lowest one: 64 & 63
    // is 0, while 96 & 95 leaves 64. Zero would pass that test, hence the first condition.
    return value > 0 && (value & (value - 1)) == 0;
}

std::string Lower(std::string text) {
    for (char& c : text) {
        // tolower is undefined for negative values other than EOF, and a signed char is negative
        // for bytes above 127.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

// Every file below a folder, relative, "/" between folders.
std::vector<std::string> FilesBelow(const std::string& folder) {
    std::vector<std::string> files;
    for (const fs::directory_entry& item : fs::recursive_directory_iterator(folder)) {
        if (item.is_regular_file()) {
            files.push_back(fs::relative(item.path(), folder).generic_string());
        }
    }
    // Directory iteration has no fixed order. Sorting makes two listings comparable with == and
    // keeps the order of the contact sheet stable.
    std::sort(files.begin(), files.end());
    return files;
}

// A name as the game spells it, looked up in the staging folder the way its file system
// does: "\" and "/" alike, folders and file names without case.
std::string FindStaged(const std::string& name) {
    // Returns the name as it is spelled on disk, or an empty string when nothing matches.
    // Levels\tex1.jpg and levels/TEX1.JPG would both find the same file.
    std::string wanted = name;
    std::replace(wanted.begin(), wanted.end(), '\\', '/');
    for (const std::string& staged : FilesBelow(kStage)) {
        if (Lower(staged) == Lower(wanted)) {
            return staged;
        }
    }
    return "";
}

int RunCommand(const std::string& command) {
    // Error output is joined to standard output so that both end up in the same place. Callers
    // compare the result only with 0, since the form of other values depends on the platform.
    return std::system((command + " 2>&1").c_str());
}

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// The files the tool writes, from a fresh run into a scratch folder.
class TextureDataTest : public ::testing::Test {
protected:
    // Runs once for the whole suite, so the tests share one run of the tool. Both objects exist
    // before the ASSERT, which returns on failure; made_ is then an empty list and not a null
    // pointer.
    static void SetUpTestSuite() {
        scratch_ = new ScratchDir("textures_made");
        made_ = new std::vector<std::string>();
        ASSERT_EQ(RunCommand(Quoted(TILTORA_TEXTUREMAKER) + " " + Quoted(scratch_->path()) + " " +
                             Quoted(TILTORA_TEXTURE_FONT_FOLDER)),
                  0);
        *made_ = FilesBelow(scratch_->path());
    }
    static void TearDownTestSuite() {
        delete made_;
        delete scratch_;
    }
    // Static because gtest makes a new fixture object for each test. made_ holds sorted paths
    // relative to scratch_, and the tests join the same paths to kStage.
    static ScratchDir* scratch_;
    static std::vector<std::string>* made_;
};
ScratchDir* TextureDataTest::scratch_ = nullptr;
std::vector<std::string>* TextureDataTest::made_ = nullptr;

TEST_F(TextureDataTest, EveryNameTheGameOpensIsStaged) {
    for (const char* name : kGameNames) {
        EXPECT_NE(FindStaged(name), "") << name;
    }
}

TEST_F(TextureDataTest, EveryPictureReadsWithTextureSizes) {
    // The loop below would pass on an empty list, so the tool must have made at least as many
    // files as the game names.
    ASSERT_GE(made_->size(), std::size(kGameNames));
    for (const std::string& name : *made_) {
        SCOPED_TRACE(name);
        const SPicture picture = ReadPicture(kStage + "/" + name);
        ASSERT_EQ(picture.error, "");
        if (IsScreenImage(name)) {
            // Resampled to the screen: big enough not to look coarse at 800 x 600.
            EXPECT_GE(picture.width, 800);
            EXPECT_GE(picture.height, 600);
            EXPECT_LE(picture.width, 2048);
            continue;
        }
        EXPECT_TRUE(IsPowerOfTwo(picture.width)) << picture.width;
        EXPECT_TRUE(IsPowerOfTwo(picture.height)) << picture.height;
        EXPECT_LE(picture.width, 256);
        EXPECT_LE(picture.height, 256);
    }
}

TEST_F(TextureDataTest, SizesTheDrawingCodeAssumes) {
    struct SCase {
        const char* name;
        int width, height;
    } const cases[] = {
        {"Tmap/GUIbk.tga", 256, 256},        {"Tmap/GUIbk2.tga", 256, 256},
        {"Tmap/locked.tga", 128, 64},        // laid over a 128 x 64 level icon
        {"Tmap/helpIcons.tga", 64, 256},     // five 64 x 32 frames stacked downward
        {"Tmap/levelComplete.tga", 256, 64}, // stretched to 512 x 128
        {"Tmap/iconMove.tga", 32, 32},       {"Tmap/iconScalar.tga", 32, 32},
        {"Tmap/netsync.tga", 32, 32},        {"Tmap/r.tga", 32, 32},
        {"Tmap/winEdge.tga", 32, 32}, // 1:1 with the 16-pixel frame and its 0.7 split
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        const SPicture picture = ReadPicture(kStage + "/" + c.name);
        ASSERT_EQ(picture.error, "");
        EXPECT_EQ(picture.width, c.width);
        EXPECT_EQ(picture.height, c.height);
    }
    // Two frames side by side, each half the width.
    const SPicture records = ReadPicture(kStage + "/Tmap/GUIRecordsIcon.tga");
    // With an odd width the border between the two frames would fall inside a texel.
    EXPECT_EQ(records.width % 2, 0);
}

TEST_F(TextureDataTest, TurnedSpritesHaveATransparentRim) {
    for (const char* name : kTurnedSprites) {
        SCOPED_TRACE(name);
        const SPicture picture = ReadPicture(kStage + "/" + name);
        ASSERT_EQ(picture.error, "");
        // Clamp addressing repeats the border texels outside the picture, so one visible border
        // texel would be drawn out into a streak. A 24-bit file cannot pass the rim check, as the
        // reader gives it alpha 255 everywhere.
        ASSERT_TRUE(picture.hasAlpha);
        int visible = 0;
        for (int y = 0; y < picture.height; ++y) {
            for (int x = 0; x < picture.width; ++x) {
                const uint8_t alpha =
                    picture.rgba[(static_cast<size_t>(y) * picture.width + x) * 4 + 3];
                const bool rim =
                    x == 0 || y == 0 || x == picture.width - 1 || y == picture.height - 1;
                if (rim) {
                    EXPECT_EQ(alpha, 0) << "at " << x << ", " << y;
                }
                visible += alpha > 128;
            }
        }
        // A fully transparent picture would pass the rim check, so more than a twentieth of the
        // texels must be mostly opaque: for 32 x 32 that is more than 1024 / 20 = 51.
        EXPECT_GT(visible, picture.width * picture.height / 20) << "nearly empty";
    }
}

TEST(TextureSkinTable, StripsLieInsideTheirAtlasWithoutOverlap) {
    const std::vector<SSkinStrip>& strips = Skin_Strips();
    ASSERT_FALSE(strips.empty());
    struct SBox {
        int left, top, right, bottom;
    };
    // The box covers the whole stack of frames: top 10, bottom 30 and 3 frames give a bottom of
    // 70. The limit and overlap checks both use it, so the later frames are tested too.
    auto extent = [](const SSkinStrip& s) {
        // Frames are stacked downward.
        return SBox{s.left, s.top, s.right, s.top + (s.bottom - s.top) * s.frames};
    };
    for (const SSkinStrip& s : strips) {
        SCOPED_TRACE(s.name);
        const SBox box = extent(s);
        // SkinStripsAreNotEmpty indexes its array of two pictures with atlas - 1, so no other
        // value can be used.
        EXPECT_TRUE(s.atlas == 1 || s.atlas == 2);
        EXPECT_GE(box.left, 0);
        EXPECT_GE(box.top, 0);
        EXPECT_LE(box.right, 256);
        EXPECT_LE(box.bottom, 256);
        EXPECT_LT(box.left, box.right);
        EXPECT_LT(box.top, box.bottom);
        // A negative stretchLeft leaves this check out. The positions count from the frame's own
        // left and top, so their limits are the width and height of one frame and not places in
        // the atlas.
        if (s.stretchLeft >= 0) {
            // Stretch positions lie inside one frame, in order.
            EXPECT_LE(s.stretchLeft, s.stretchRight);
            EXPECT_LE(s.stretchRight, s.right - s.left);
            EXPECT_LE(s.stretchTop, s.stretchBottom);
            EXPECT_LE(s.stretchBottom, s.bottom - s.top);
        }
    }
    for (size_t i = 0; i < strips.size(); ++i) {
        // Starting at i + 1 compares each pair once and never a strip with itself, which would
        // count as an overlap.
        for (size_t j = i + 1; j < strips.size(); ++j) {
            const SSkinStrip& a = strips[i];
            const SSkinStrip& b = strips[j];
            if (a.atlas != b.atlas) {
                continue;
            }
            const SBox p = extent(a), q = extent(b);
            // Right and bottom are exclusive, so strips that only touch, one ending at 64 and the
            // next starting at 64, do not overlap. All four comparisons have to hold.
            const bool overlap =
                p.left < q.right && q.left < p.right && p.top < q.bottom && q.top < p.bottom;
            // An empty group gives no permission: without the first condition two ungrouped strips
            // would compare as equal and their overlap would go through. The std::string makes
            // this a comparison of text and not of pointers.
            const bool sharedOnPurpose =
                a.overlapGroup[0] != '\0' && std::string(a.overlapGroup) == b.overlapGroup;
            EXPECT_TRUE(!overlap || sharedOnPurpose) << a.name << " overlaps " << b.name;
        }
    }
}

TEST_F(TextureDataTest, SkinStripsAreNotEmpty) {
    // Each strip was drawn: some texel of it is visible (the chrome's page background is
    // translucent on purpose, but not invisible).
    const SPicture atlases[2] = {ReadPicture(kStage + "/Tmap/GUIbk.tga"),
                                 ReadPicture(kStage + "/Tmap/GUIbk2.tga")};
    for (const SSkinStrip& s : Skin_Strips()) {
        SCOPED_TRACE(s.name);
        const SPicture& atlas = atlases[s.atlas - 1];
        ASSERT_EQ(atlas.error, "");
        int visible = 0;
        // The frames of a strip are counted together, so one visible texel in any of them is
        // enough. The alpha threshold of 40 is well below the 128 used for the turned sprites
        // because a strip may be translucent.
        for (int y = s.top; y < s.top + (s.bottom - s.top) * s.frames; ++y) {
            for (int x = s.left; x < s.right; ++x) {
                visible += atlas.rgba[(static_cast<size_t>(y) * atlas.width + x) * 4 + 3] > 40;
            }
        }
        EXPECT_GT(visible, 0);
    }
}

TEST_F(TextureDataTest, TheToolWritesTheSameBytesAgain) {
    ScratchDir again("textures_again");
    ASSERT_EQ(RunCommand(Quoted(TILTORA_TEXTUREMAKER) + " " + Quoted(again.path()) + " " +
                         Quoted(TILTORA_TEXTURE_FONT_FOLDER)),
              0);
    EXPECT_EQ(FilesBelow(again.path()), *made_);
    for (const std::string& name : *made_) {
        SCOPED_TRACE(name);
        const std::vector<uint8_t> first = ReadFileBytes(scratch_->File(name));
        // EXPECT_TRUE on a plain comparison keeps a failure short, where EXPECT_EQ would print
        // bytes from both files.
        EXPECT_TRUE(first == ReadFileBytes(again.File(name)));
        // The build staged the same file (a file the data step does not declare would
        // be missing from the staging folder).
        ASSERT_TRUE(fs::exists(kStage + "/" + name)) << "the build did not stage it";
        EXPECT_TRUE(first == ReadFileBytes(kStage + "/" + name));
    }
}

// ---- Contact sheet ----------------------------------------------------------------

TEST_F(TextureDataTest, WritesAContactSheet) {
    // A cell is 256 pixels of picture with a margin of 4 on each side. The row count rounds up: 50
    // pictures in 8 columns need (50 + 7) / 8 = 7 rows.
    const int cell = 264, columns = 8;
    const int rows = static_cast<int>((made_->size() + columns - 1) / columns);
    const int width = cell * columns, height = cell * rows;
    std::vector<uint8_t> sheet(static_cast<size_t>(width) * height * 3, 40);
    std::string legend;
    for (size_t index = 0; index < made_->size(); ++index) {
        const SPicture picture = ReadPicture(kStage + "/" + (*made_)[index]);
        ASSERT_EQ(picture.error, "") << (*made_)[index];
        // The smallest whole factor that brings both sides to 256 or less, and 1 for small
        // pictures. 800 x 600 gives max(1, 4, 3) = 4 and is drawn at 200 x 150.
        const int shrink = std::max({1, (picture.width + 255) / 256, (picture.height + 255) / 256});
        // Index 10 lands in column 2 of row 1, counted from 0, so its corner is at 532, 268. The
        // legend counts from 1 and calls the same cell 2.3.
        const int x0 = static_cast<int>(index % columns) * cell + 4;
        const int y0 = static_cast<int>(index / columns) * cell + 4;
        legend += std::to_string(index / columns + 1) + "." + std::to_string(index % columns + 1) +
                  "  " + (*made_)[index] + "  " + std::to_string(picture.width) + " x " +
                  std::to_string(picture.height) + "\n";
        // Takes one texel out of every shrink in each direction, without averaging. Rounding the
        // loop limits down keeps x * shrink and y * shrink inside the picture.
        for (int y = 0; y < picture.height / shrink; ++y) {
            for (int x = 0; x < picture.width / shrink; ++x) {
                const uint8_t* p =
                    &picture
                         .rgba[(static_cast<size_t>(y * shrink) * picture.width + x * shrink) * 4];
                // A checkerboard shows through transparent texels.
                const int checker = ((x / 8 + y / 8) & 1) ? 150 : 110;
                uint8_t* out = &sheet[(static_cast<size_t>(y0 + y) * width + x0 + x) * 3];
                for (int c = 0; c < 3; ++c) {
                    // Blends the texel over the checkerboard by its alpha: a value of 200 with
                    // alpha 128 over 110 gives (25600 + 13970) / 255 = 155. The result cannot
                    // exceed 255, so it fits the byte.
                    out[c] = static_cast<uint8_t>((p[c] * p[3] + checker * (255 - p[3])) / 255);
                }
            }
        }
    }
    const fs::path folder = fs::current_path() / "artifacts";
    fs::create_directories(folder);
    testsupport::WriteFileBytes((folder / "textures_contact_sheet.png").string(),
                                testsupport::EncodePngRgb(width, height, sheet));
    // The temporary stream is closed at the end of the statement, so the legend needs no separate
    // close.
    std::ofstream((folder / "textures_contact_sheet.txt").string()) << legend;
    EXPECT_TRUE(fs::exists(folder / "textures_contact_sheet.png"));
}

} // namespace

#endif
