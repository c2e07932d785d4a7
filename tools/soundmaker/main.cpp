// soundmaker <folder>
//
// Writes every sound effect of the game below <folder> under the path the game opens it
// by ("Sound/clickEnter.wav", "Sound/Wall1.wav", ...), creating the folders it needs.
// The output depends on nothing but this program.
#include "effects.h"
#include "wavwriter.h"

#include <cstdio>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: soundmaker <folder>\n");
        return 2;
    }
    namespace fs = std::filesystem;
    const fs::path folder = argv[1];
    for (const SEffect& effect : Effects_MakeAll()) {
        const fs::path path = folder / fs::path(effect.path);
        std::error_code error;
        fs::create_directories(path.parent_path(), error);
        if (error ||
            !Wav_Write(path.string(), effect.samples, effect.channels, kEffectSampleRate)) {
            std::fprintf(stderr, "soundmaker: cannot write %s\n", path.string().c_str());
            return 1;
        }
    }
    return 0;
}
