// musicmaker <menu|ingame> <output.ogg>
//
// Composes one of the game's two looping music pieces and writes it as Ogg Vorbis,
// 44.1 kHz stereo, exactly one loop long. The output depends on nothing but this
// program: the same bytes on every run.
#include "oggwriter.h"
#include "pieces.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Stream serial numbers: fixed per piece ("TLM1", "TLG1").
const uint32_t kMenuSerial = 0x544C4D31u;
const uint32_t kInGameSerial = 0x544C4731u;
// Around 70 kbit/s for stereo: clean enough for soft synth music, small in the pack.
const float kQuality = 0.2f;

// Creates the folders on the way as well.
bool WriteFile(const char* path, const std::vector<uint8_t>& bytes) {
    std::error_code error;
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty())
        std::filesystem::create_directories(parent, error);
    FILE* file = std::fopen(path, "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const bool closed = std::fclose(file) == 0;
    return written && closed;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3 || !Piece_IsKnown(argv[1])) {
        std::fprintf(stderr, "usage: musicmaker <menu|ingame> <output.ogg>\n");
        return 2;
    }
    const std::string piece = argv[1];
    const CLoopBuffer loop = Piece_Render(piece);
    std::vector<uint8_t> ogg;
    const bool menu = piece == "menu";
    if (!OggWriter_Encode(loop, menu ? kMenuSerial : kInGameSerial, kQuality,
                          menu ? "Tiltora - Menu" : "Tiltora - In Game", ogg)) {
        std::fprintf(stderr, "musicmaker: the Vorbis encoder refused the stream\n");
        return 1;
    }
    if (!WriteFile(argv[2], ogg)) {
        std::fprintf(stderr, "musicmaker: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
