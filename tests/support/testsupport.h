// Helpers shared by the tests: scratch folders and golden files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// A fresh empty folder under the test's working folder, removed when the object dies.
// By default its name is unique to the running test; a test that must spell the folder
// as a relative path asks for the fixed name "scratch_<name>" (keep such names unique).
class ScratchDir {
public:
    enum Naming { kUniqueName, kFixedName };
    explicit ScratchDir(const std::string& name, Naming naming = kUniqueName);
    ~ScratchDir();
    const std::string& path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

std::vector<uint8_t> ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);

// Compares bytes with a golden file under the source tree's tests/ folder. On a
// mismatch the got and expected bytes are written beside the test's output as
// <name>.got and <name>.expected so the difference can be inspected.
bool MatchesGolden(const std::string& goldenRelativePath, const std::vector<uint8_t>& got);

// The environment of a machine whose display cannot be reached: DISPLAY names an X
// display no server runs, no Wayland socket is found and no video driver is asked for.
// The variables are put back when the object dies. Only in a process whose video has not
// started yet does SDL see it (ctest runs every case in a process of its own).
class UnreachableDisplay {
public:
    UnreachableDisplay();
    ~UnreachableDisplay();
    UnreachableDisplay(const UnreachableDisplay&) = delete;
    UnreachableDisplay& operator=(const UnreachableDisplay&) = delete;
    // False when every display number tried has a server's socket (the test skips).
    bool Ready() const { return ready_; }

private:
    struct Saved {
        const char* name;
        bool present;
        std::string value;
    };
    std::vector<Saved> saved_;
    std::string runtime_; // an empty runtime folder, short enough for a socket path
    bool ready_ = false;
};

} // namespace testsupport
