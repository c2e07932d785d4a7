// Helpers shared by the tests: scratch folders and golden files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// A fresh empty folder under the test's working folder, removed when the object dies.
class ScratchDir {
public:
    explicit ScratchDir(const std::string& name);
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
