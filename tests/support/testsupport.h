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

} // namespace testsupport
