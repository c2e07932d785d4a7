// fontmaker fonts <font folder> <folder>
// fontmaker logos <font folder> <folder>
//
// "fonts" sets the game's three bitmap fonts from the DejaVu files in <font folder> and
// writes each ".fnt" file with its texture below <folder> under the path the game opens
// ("Tmap/_fontBig.fnt" beside "Tmap/_fontBig.tga", ...). "logos" writes the logos of the
// menu frame and the loading screen ("Tmap/tiltoraLogo.tga", ...). Folders are created
// as needed; the same input gives the same bytes on every run.
#include "fntwriter.h"
#include "fontatlas.h"
#include "logos.h"
#include "tgawriter.h"
#include "typeface.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

bool PrepareFolder(const fs::path& path) {
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    return !error;
}

// The texture beside its .fnt file, under the name the header gives.
bool WriteFont(const fs::path& folder, const SBuiltFont& font, const SFontStyle& style) {
    const fs::path fntPath = folder / style.fntPath;
    const fs::path texturePath = fntPath.parent_path() / style.textureName;
    return PrepareFolder(fntPath) && Fnt_Write(fntPath.string(), font.header, font.glyphs) &&
           Tga_Write32(texturePath.string(), font.textureWidth, font.textureHeight, font.bgra);
}

int MakeFonts(const fs::path& fontFolder, const fs::path& folder) {
    for (const SFontStyle& style : Font_Styles()) {
        CTypeface typeface;
        if (!typeface.Open((fontFolder / style.faceFile).string())) {
            std::fprintf(stderr, "fontmaker: %s\n", typeface.Error().c_str());
            return 1;
        }
        SBuiltFont font;
        std::string error;
        if (!Font_Build(&typeface, style, &font, &error)) {
            std::fprintf(stderr, "fontmaker: %s\n", error.c_str());
            return 1;
        }
        if (!WriteFont(folder, font, style)) {
            std::fprintf(stderr, "fontmaker: cannot write %s\n", style.fntPath);
            return 1;
        }
    }
    return 0;
}

int MakeLogos(const fs::path& fontFolder, const fs::path& folder) {
    std::vector<SLogoPicture> logos;
    std::string error;
    if (!Logos_Make((fontFolder / "DejaVuSans-Bold.ttf").string(), &logos, &error)) {
        std::fprintf(stderr, "fontmaker: %s\n", error.c_str());
        return 1;
    }
    for (const SLogoPicture& logo : logos) {
        const fs::path path = folder / logo.path;
        if (!PrepareFolder(path) ||
            !Tga_Write32(path.string(), logo.width, logo.height, logo.bgra)) {
            std::fprintf(stderr, "fontmaker: cannot write %s\n", path.string().c_str());
            return 1;
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc == 4 ? argv[1] : "";
    if (mode == "fonts")
        return MakeFonts(argv[2], argv[3]);
    if (mode == "logos")
        return MakeLogos(argv[2], argv[3]);
    std::fprintf(stderr, "usage: fontmaker fonts|logos <font folder> <folder>\n");
    return 2;
}
