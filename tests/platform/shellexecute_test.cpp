// Web pages go to xdg-open as one argument: a fake xdg-open on the PATH records what it
// was given.
#include "platform/win32/shellexecute.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <thread>

using testsupport::ScratchDir;

namespace {

// Puts a script named xdg-open in front of the real one on the PATH, so a test can read back
// exactly which arguments a launch passed and no browser opens.
class ShellExecute : public testing::Test {
protected:
    void SetUp() override {
        const char* path = std::getenv("PATH");
        savedPath = path ? path : "";
        record = scratch.File("argv.txt");
        // Writes its argument count, then each argument on a line of its own, and moves
        // the file into place only when complete.
        const std::string script = "#!/bin/sh\n"
                                   "{ echo \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; "
                                   "done; } > \"" +
                                   record + ".part\"\nmv \"" + record + ".part\" \"" + record +
                                   "\"\n";
        const std::string opener = scratch.File("xdg-open");
        // The temporary stream is closed at the end of this statement, so the script is completely
        // written before it is made executable and run.
        std::ofstream(opener) << script;
        chmod(opener.c_str(), 0755);
        // The scratch folder comes first so that the fake is found first. The old PATH stays
        // behind it because the script itself needs mv.
        setenv("PATH", (scratch.path() + ":" + savedPath).c_str(), 1);
    }
    void TearDown() override { setenv("PATH", savedPath.c_str(), 1); }

    // Waits for the script to finish, as the opener runs in a process of its own. It tries 500
    // times at 10 ms, about 5 seconds, and then returns an empty string. The script moves its
    // record into place when done, so a file that can be opened is already complete.
    std::string WaitForRecord() {
        for (int attempt = 0; attempt < 500; ++attempt) {
            std::ifstream in(record);
            if (in) {
                std::stringstream text;
                text << in.rdbuf();
                return text.str();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return std::string();
    }

    ScratchDir scratch{"shellexecute"};
    std::string savedPath;
    std::string record;
};

TEST_F(ShellExecute, TheUrlArrivesAsOneArgument) {
    // The blanks, quotes, semicolon, dollar sign, backquotes and pipe would be split or acted on
    // if the URL passed through a shell command line. A count of 1 and unchanged text show that it
    // did not.
    const char* url = "https://example.invalid/a page?q=\"x y\";rm -rf $HOME&`id`|'z'";
    const intptr_t result =
        reinterpret_cast<intptr_t>(ShellExecuteA(nullptr, "open", url, nullptr, nullptr, 1));
    // ShellExecuteA reports success as a value above 32; its error codes lie at or below that.
    EXPECT_GT(result, 32);
    EXPECT_EQ(std::string("1\n") + url + "\n", WaitForRecord());
}

TEST_F(ShellExecute, RefusesWhatIsNoDocument) {
    struct Case {
        const char* name;
        const char* operation;
        const char* file;
        const char* parameters;
        intptr_t expected;
    };
    // A file that begins with a dash would be read by the opener as an option, so it is refused
    // like a missing file. Only opening without parameters is supported; anything else answers
    // SE_ERR_NOASSOC.
    const Case cases[] = {
        {"option-like file", nullptr, "--help", nullptr, SE_ERR_FNF},
        {"empty file", "open", "", nullptr, SE_ERR_FNF},
        {"other operation", "print", "https://example.invalid/", nullptr, SE_ERR_NOASSOC},
        {"parameters", "open", "https://example.invalid/", "--new-window", SE_ERR_NOASSOC},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(test.expected,
                  reinterpret_cast<intptr_t>(ShellExecuteA(nullptr, test.operation, test.file,
                                                           test.parameters, nullptr, 1)));
    }
    // PATH is replaced here, not extended, by a folder that does not exist, so no opener can be
    // found, neither the fake nor a real one.
    setenv("PATH", scratch.File("nowhere").c_str(), 1);
    EXPECT_EQ(SE_ERR_FNF, reinterpret_cast<intptr_t>(ShellExecuteA(
                              nullptr, nullptr, "https://example.invalid/", nullptr, nullptr, 1)));
    // A wrongly started opener would still be running when the call returns, so it gets 50 ms to
    // leave its record before the absence is checked.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(std::ifstream(record).good()); // the opener never ran
}

} // namespace
