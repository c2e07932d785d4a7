/*
 * Gives tests folders of their own, reads and writes whole files, compares output with golden
 * files and hides the display from a process. ScratchDir and UnreachableDisplay make their change
 * in the constructor and undo it in the destructor, so it lasts as long as the object.
 */
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

namespace testsupport {

namespace fs = std::filesystem;

ScratchDir::ScratchDir(const std::string& name, Naming naming) {
    if (naming == kFixedName) {
        path_ = (fs::current_path() / ("scratch_" + name)).string();
        // A run that was cut short never reached the destructor, and its old files would otherwise
        // turn up in this test.
        fs::remove_all(path_);
        fs::create_directories(path_);
        return;
    }
    // ctest runs every test case as its own process, many at once, from one working
    // folder: the test's name and a random tag keep their scratch folders apart.
    std::string owner = "test";
    if (const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info())
        owner = std::string(info->test_suite_name()) + "." + info->name();
    // Parameterised tests have names such as Sizes/PackTest.Reads/0, whose slashes would make
    // nested folders.
    for (char& c : owner)
        if (c == '/')
            c = '_';
    std::random_device random;
    path_ =
        (fs::current_path() / ("scratch_" + owner + "_" + name + "_" + std::to_string(random())))
            .string();
    fs::remove_all(path_);
    fs::create_directories(path_);
}

ScratchDir::~ScratchDir() {
    // The overload with an error code does not throw for file system errors; an exception leaving
    // a destructor would end the program.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

// A file that cannot be opened gives an empty vector, just as an empty file does.
std::vector<uint8_t> ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

bool MatchesGolden(const std::string& goldenRelativePath, const std::vector<uint8_t>& got) {
    const std::string golden = std::string(TILTORA_SOURCE_DIR) + "/tests/" + goldenRelativePath;
    const std::vector<uint8_t> expected = ReadFileBytes(golden);
    if (expected == got)
        return true;
    // Only the last part of the path is kept: golden/a/list.bin leaves list.bin.got in the working
    // folder.
    const std::string stem = fs::path(goldenRelativePath).filename().string();
    WriteFileBytes(stem + ".got", got);
    WriteFileBytes(stem + ".expected", expected);
    return false;
}

UnreachableDisplay::UnreachableDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "XDG_RUNTIME_DIR"}) {
        const char* value = std::getenv(name);
        // The value is copied before anything is changed, because setenv may invalidate the
        // pointer from getenv. The present flag keeps an unset variable apart from an empty one.
        saved_.push_back({name, value != nullptr, value ? value : ""});
    }
    // A display number far above what xvfb-run and desktops hand out, with no socket.
    for (int number = 7391; number < 7400 && !ready_; ++number) {
        if (fs::exists("/tmp/.X11-unix/X" + std::to_string(number)))
            continue;
        setenv("DISPLAY", (":" + std::to_string(number)).c_str(), 1);
        // Ends the loop at the first number without a socket. If all nine, 7391 to 7399, are
        // taken, DISPLAY keeps its value and Ready() stays false.
        ready_ = true;
    }
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    // Without WAYLAND_DISPLAY a Wayland client looks for "wayland-0" here.
    std::random_device random;
    runtime_ =
        (fs::temp_directory_path() / ("tiltora_nodisplay_" + std::to_string(random()))).string();
    fs::create_directories(runtime_);
    setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
}

UnreachableDisplay::~UnreachableDisplay() {
    for (const Saved& variable : saved_) {
        if (variable.present)
            setenv(variable.name, variable.value.c_str(), 1);
        else
            unsetenv(variable.name);
    }
    std::error_code ignored;
    fs::remove_all(runtime_, ignored);
}

} // namespace testsupport
