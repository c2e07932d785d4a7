// texturemaker <folder> [font folder]
//
// Draws every texture, skin atlas, picture and icon of the game by code and writes them
// below <folder> under the paths the game opens them by ("Tmap/finish.tga",
// "Levels/tex1.jpg", ...). Text in pictures is set from the DejaVu fonts in the font
// folder. The output depends on nothing else: two runs give the same bytes.
#include "lettering.h"
#include "outputs.h"

#include <cstdio>
#include <filesystem>
#include <string>

#ifndef TEXTUREMAKER_FONT_FOLDER
#define TEXTUREMAKER_FONT_FOLDER "/usr/share/fonts/truetype/dejavu"
#endif

namespace {

std::vector<uint8_t> Encode(const STextureOutput& output) {
    Canvas canvas = output.draw();
    if (output.kind == kJpeg) {
        return Jpeg_Encode(canvas, 92);
    }
    if (output.kind == kTga32) {
        // Filtering at a sprite's edge mixes in the colour of transparent texels.
        canvas.BleedIntoTransparent(4);
    }
    return Tga_Encode(canvas, output.kind == kTga32);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: texturemaker <folder> [font folder]\n");
        return 2;
    }
    namespace fs = std::filesystem;
    const fs::path folder = argv[1];
    Lettering_SetFontFolder(argc == 3 ? argv[2] : TEXTUREMAKER_FONT_FOLDER);
    for (const STextureOutput& output : Outputs_All()) {
        const fs::path path = folder / fs::path(output.path);
        std::error_code error;
        fs::create_directories(path.parent_path(), error);
        if (error || !Image_WriteFile(path.string(), Encode(output))) {
            std::fprintf(stderr, "texturemaker: cannot write %s\n", path.string().c_str());
            return 1;
        }
    }
    return 0;
}
