/*
 * Checks that SafeFile_Write either replaces a file completely or leaves the old one as it was.
 * Both tests work in their own ScratchDir: they store a file, call the writer, then compare the
 * bytes and count the files in the folder. The count is what reveals a second or temporary file
 * that a byte comparison would miss.
 */
#include "core/safefile.h"
#include "core/vfs.h"
#include "platform/win32/files.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using testsupport::ReadFileBytes;
using testsupport::ScratchDir;
using testsupport::WriteFileBytes;

namespace {

std::vector<uint8_t> Bytes(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

size_t CountFiles(const std::string& folder) {
    size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        (void)entry;
        ++count;
    }
    return count;
}

} // namespace

TEST(SafeFile, ReplacesTheFileWhenTheWriteSucceeds) {
    ScratchDir dir("safefile_ok");
    WriteFileBytes(dir.File("Tiltora.cfg"), Bytes("old settings"));
    // The spelling differs from the stored name in case and separator. A write that took it
    // literally would add a file, and the count below would be 3, not 2.
    EXPECT_TRUE(SafeFile_Write((dir.path() + "\\tiltora.cfg").c_str(), "QCFG", 4));
    EXPECT_EQ(ReadFileBytes(dir.File("Tiltora.cfg")), Bytes("QCFG"));
    EXPECT_TRUE(SafeFile_Write(dir.File("fresh.cfg").c_str(), "", 0));
    EXPECT_TRUE(std::filesystem::exists(dir.File("fresh.cfg")));
    EXPECT_EQ(CountFiles(dir.path()), 2u);
}

TEST(SafeFile, FailedWritesLeaveTheOldFileWhole) {
    ScratchDir dir("safefile_fail");
    const std::string path = dir.File("Tiltora.cfg");
    WriteFileBytes(path, Bytes("old settings"));
    const std::vector<uint8_t> body(50000, 7);

    Platform_SimulateDiskFull(100);
    EXPECT_FALSE(SafeFile_Write(path.c_str(), body.data(), body.size()));
    // The same through a "wb" file of the file system: Close reports the lost write.
    CVFile* file = gFileSystem.Open(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    EXPECT_LT(file->Write(body.data(), static_cast<uint32_t>(body.size())), body.size());
    EXPECT_EQ(gFileSystem.Close(file), 0);
    Platform_SimulateDiskFull(-1);

    EXPECT_FALSE(SafeFile_Write(dir.File("no such folder/Tiltora.cfg").c_str(), "x", 1));
    // A null pointer with a nonzero size is refused, while the zero-length write in the test above
    // succeeds and creates an empty file.
    EXPECT_FALSE(SafeFile_Write(path.c_str(), nullptr, 5));
    EXPECT_EQ(ReadFileBytes(path), Bytes("old settings"));
    EXPECT_EQ(CountFiles(dir.path()), 1u) << "a temporary file was left behind";
}
