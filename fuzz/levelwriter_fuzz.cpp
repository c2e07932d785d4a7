// Any level text, loaded and written, then loaded and written again, gives the same text:
// what the editor saves reads back as the level it saved. Arc angles pass through float
// radians and may differ by 0.0001 degree; a text the writer says will not read back (a
// line longer than the loader reads) is left out.
#include "editor/levelwriter.h"
#include "world/level.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

namespace {

bool SameLine(const std::string& a, const std::string& b) {
    if (a == b)
        return true;
    char ka[16] = {}, kb[16] = {};
    double na[6] = {}, nb[6] = {};
    int ca = std::sscanf(a.c_str(), "%15s %lf %lf %lf %lf %lf %lf", ka, &na[0], &na[1], &na[2],
                         &na[3], &na[4], &na[5]);
    int cb = std::sscanf(b.c_str(), "%15s %lf %lf %lf %lf %lf %lf", kb, &nb[0], &nb[1], &nb[2],
                         &nb[3], &nb[4], &nb[5]);
    if (ca != cb || std::strcmp(ka, kb) != 0)
        return false;
    if (std::strcmp(ka, "arc") != 0 && std::strcmp(ka, "arcex") != 0)
        return false;
    for (int i = 0; i < ca - 1; ++i) {
        bool angle = i == 3 || i == 4;
        if (angle ? !(std::fabs(na[i] - nb[i]) <= 0.0001) : na[i] != nb[i])
            return false;
    }
    return true;
}

bool SameText(const std::string& a, const std::string& b) {
    std::istringstream sa(a), sb(b);
    std::string la, lb;
    for (;;) {
        bool moreA = static_cast<bool>(std::getline(sa, la));
        bool moreB = static_cast<bool>(std::getline(sb, lb));
        if (moreA != moreB)
            return false;
        if (!moreA)
            return true;
        if (!SameLine(la, lb))
            return false;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* kPath = "Levels\\Edited Levels\\editor.lev";
    Level_ParseBuffer(reinterpret_cast<const char*>(data), size, "");
    std::string problems;
    std::string first = Editor_LevelText(kPath, &problems);
    if (problems.empty()) {
        Level_Parse(first.c_str(), "");
        std::string second = Editor_LevelText(kPath, nullptr);
        if (!SameText(first, second)) {
            std::fprintf(stderr, "written:\n%s\nwritten again:\n%s\n", first.c_str(),
                         second.c_str());
            std::abort();
        }
    }
    Level_Clear();
    return 0;
}
