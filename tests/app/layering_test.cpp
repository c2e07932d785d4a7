// The order of dependence, checked on every include of the game's own sources: a library
// includes only libraries before it, the simulation only core and the platform's plain
// types and math, and nothing outside platform/ sees an SDL, OpenGL or POSIX header.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The libraries, earliest first; the executable's glue may use them all.
const char* const kOrder[] = {"platform",   "core",    "graphics", "inputaudio", "world",  "gui",
                              "gamescreen", "records", "sync",     "frontend",   "editor", "app"};

// Gives a folder's place in kOrder, where a smaller number means an earlier library: "platform" is
// 0 and "core" is 1. A folder outside the list, such as "resources", gives -1.
int Rank(const std::string& folder) {
    for (size_t i = 0; i < std::size(kOrder); ++i)
        if (folder == kOrder[i])
            return static_cast<int>(i);
    return -1;
}

// "core/array.h" gives "core". A path without a slash comes back whole, because find then returns
// npos and substr takes everything.
std::string FirstComponent(const std::string& path) {
    return path.substr(0, path.find('/'));
}

// A text shorter than the prefix compares unequal, so it gives false and needs no length check.
bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// What the platform layer alone may include: SDL, OpenGL and the POSIX interfaces.
bool IsPlatformOnlyHeader(const std::string& header) {
    // Matched as prefixes with their slash, so everything below these folders counts.
    static const char* const kFolders[] = {"SDL2/", "epoxy/", "GL/", "sys/", "netinet/", "arpa/"};
    // Matched as whole names, unlike the folders above.
    static const char* const kHeaders[] = {
        "unistd.h", "fcntl.h",     "dirent.h",   "dlfcn.h", "pthread.h", "signal.h", "netdb.h",
        "poll.h",   "termios.h",   "ucontext.h", "link.h",  "spawn.h",   "pwd.h",    "strings.h",
        "sched.h",  "semaphore.h", "libgen.h",   "glob.h",  "fnmatch.h"};
    for (const char* folder : kFolders)
        if (StartsWith(header, folder))
            return true;
    for (const char* name : kHeaders)
        if (header == name)
            return true;
    // SDL.h, SDL_ttf.h and the other SDL headers.
    return StartsWith(header, "SDL") && header.find('/') == std::string::npos;
}

// The header an include line names, and whether it is quoted; false for any other line.
bool ParseInclude(const std::string& line, std::string* header, bool* quoted) {
    // Blanks are allowed before and after the '#', so "  #  include <x.h>" is recognised too. A
    // commented-out include fails here, since its first character is '/'.
    size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos || line[at] != '#')
        return false;
    at = line.find_first_not_of(" \t", at + 1);
    if (at == std::string::npos || line.compare(at, 7, "include") != 0)
        return false;
    // After the word there must be a quote or an angle bracket. This also turns away
    // "#include_next" and an include that names a macro.
    at = line.find_first_not_of(" \t", at + 7);
    if (at == std::string::npos || (line[at] != '"' && line[at] != '<'))
        return false;
    const char close = line[at] == '"' ? '"' : '>';
    // Text after the closing mark, such as a comment, is ignored. Without a closing mark the line
    // is not taken as an include.
    const size_t end = line.find(close, at + 1);
    if (end == std::string::npos)
        return false;
    *quoted = close == '"';
    *header = line.substr(at + 1, end - at - 1);
    return true;
}

// Why `from` (a source path below the root) may not include `header` ("" when it may).
std::string Refusal(const std::string& from, const std::string& header, bool quoted) {
    // The rules run from the special to the general: angle includes, then the platform, resources
    // and world rules, and the comparison of ranks last. The first rule that applies gives the
    // answer.
    const std::string library = FirstComponent(from);
    // An angle include is judged only by the list of platform headers, so <vector> passes
    // everywhere and <pthread.h> only in platform/.
    if (!quoted)
        return library != "platform" && IsPlatformOnlyHeader(header)
                   ? "a platform header outside platform/"
                   : "";
    const std::string target = FirstComponent(header);
    // Within the platform, base/ is stricter than the rest: it may include only base/ headers,
    // while other platform sources may include the whole layer.
    if (library == "platform") {
        if (StartsWith(from, "platform/base/") && target == "platform" &&
            !StartsWith(header, "platform/base/"))
            return "the platform's plain types include nothing else of the layer";
        return target == "platform" ? "" : "the platform layer includes only itself";
    }
    // resources has no place in kOrder, so it is settled here and never reaches the comparison of
    // ranks.
    if (library == "resources")
        return target == "platform" || target == "resources"
                   ? ""
                   : "the resource tables include only the platform layer";
    // The ranks alone would let world include all of platform, the earliest library, so this
    // narrower rule has to come before them.
    if (library == "world" && target == "platform" && !StartsWith(header, "platform/base/") &&
        header != "platform/d3d8/d3d8types.h" && header != "platform/d3d8/d3dx8math.h")
        return "the simulation uses only the platform's plain types and D3DX math";
    const int fromRank = Rank(library);
    const int targetRank = Rank(target);
    // core (1) including gui (5) is refused; the same or a lower rank is allowed. A target outside
    // kOrder has rank -1 and passes.
    if (fromRank >= 0 && targetRank > fromRank)
        return "a later library (" + target + ")";
    return "";
}

struct SViolation {
    std::string where; // "file:line"
    std::string include;
    std::string reason;
    // The tests compare whole lists of violations, which needs equality of the elements.
    bool operator==(const SViolation& other) const {
        return where == other.where && include == other.include && reason == other.reason;
    }
};

// Lets GoogleTest print a readable line for each violation when the lists differ.
std::ostream& operator<<(std::ostream& out, const SViolation& v) {
    return out << v.where << " includes " << v.include << ": " << v.reason;
}

// Every include of every source below root's product folders that breaks the order.
std::vector<SViolation> LayeringViolations(const fs::path& root) {
    std::vector<std::string> folders(std::begin(kOrder), std::end(kOrder));
    // Added by hand, because resources is checked as well but has no rank.
    folders.push_back("resources");
    std::map<std::string, std::vector<SViolation>> byFile; // sorted by path
    for (const std::string& folder : folders) {
        // The fixture tree holds only some of the folders, and iterating over a missing one would
        // throw.
        if (!fs::is_directory(root / folder))
            continue;
        for (const fs::directory_entry& item : fs::recursive_directory_iterator(root / folder)) {
            const std::string extension = item.path().extension().string();
            if (!item.is_regular_file() || (extension != ".cpp" && extension != ".h"))
                continue;
            // The path is made relative, with forward slashes on every system, since the rules
            // split it at '/' and the expected results are written that way.
            const std::string from = fs::relative(item.path(), root).generic_string();
            std::ifstream in(item.path());
            std::string line;
            // Lines count from 1, and every line advances the number, so the reported place
            // matches an editor.
            for (int number = 1; std::getline(in, line); ++number) {
                std::string header;
                bool quoted = false;
                if (!ParseInclude(line, &header, &quoted))
                    continue;
                const std::string reason = Refusal(from, header, quoted);
                // The map gets an entry only when something is wrong, so a file that keeps the
                // rules leaves no trace.
                if (!reason.empty())
                    byFile[from].push_back({from + ":" + std::to_string(number), header, reason});
            }
        }
    }
    // Directory iteration has no fixed order. Joining the lists by sorted path, each already in
    // line order, makes the result repeatable.
    std::vector<SViolation> all;
    for (auto& [file, found] : byFile)
        all.insert(all.end(), found.begin(), found.end());
    return all;
}

TEST(Layering, TheGameKeepsItsOrderOfDependence) {
    // Only the listed folders are scanned, so the violations planted under tests/ do not count
    // here.
    EXPECT_EQ(LayeringViolations(TILTORA_SOURCE_DIR), std::vector<SViolation>{});
}

TEST(Layering, PlantedViolationsAreEachNamed) {
    const fs::path fixture = fs::path(TILTORA_SOURCE_DIR) / "tests/app/fixtures/layering";
    // Listed by path and then by line, the order in which LayeringViolations returns them.
    const std::vector<SViolation> expected = {
        {"core/later.cpp:2", "gui/wndmgr.h", "a later library (gui)"},
        {"gamescreen/draws.cpp:3", "epoxy/gl.h", "a platform header outside platform/"},
        {"graphics/mixed.h:2", "inputaudio/input.h", "a later library (inputaudio)"},
        {"graphics/mixed.h:4", "pthread.h", "a platform header outside platform/"},
        {"platform/base/upward.cpp:2", "platform/win32/files.h",
         "the platform's plain types include nothing else of the layer"},
        {"resources/tables.cpp:2", "core/trace.h",
         "the resource tables include only the platform layer"},
        {"world/device.cpp:4", "platform/win32/window.h",
         "the simulation uses only the platform's plain types and D3DX math"},
        {"world/device.cpp:5", "SDL.h", "a platform header outside platform/"},
    };
    // The lists must match exactly, so an allowed include in the fixture that was wrongly reported
    // would fail as well as a planted one that was missed.
    EXPECT_EQ(LayeringViolations(fixture), expected);
}

} // namespace
