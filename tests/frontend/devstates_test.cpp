// MakeDirs: every folder along a backslash path, existing ones no error.
#include "frontend/devstates.h"

#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Works inside a scratch folder because the paths are relative: one call adds two levels below an
// existing folder, a repeat still returns 1, and an empty path returns 0.
TEST(MakeDirs, CreatesEveryFolderAlongThePathAndToleratesExistingOnes) {
    testsupport::ScratchDir scratch{"makedirs"};
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(std::filesystem::absolute(scratch.path()));
    std::filesystem::create_directories("Levels");
    EXPECT_EQ(MakeDirs("Levels\\Pack A\\Inner"), 1);
    EXPECT_TRUE(std::filesystem::is_directory("Levels/Pack A/Inner"));
    EXPECT_EQ(MakeDirs("Levels\\Pack A\\Inner"), 1) << "existing folders are no error";
    EXPECT_EQ(MakeDirs(""), 0);
    // The working folder belongs to the whole process, so later tests need it back.
    std::filesystem::current_path(previous);
}

} // namespace
