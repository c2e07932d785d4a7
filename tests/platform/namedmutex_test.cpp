// The single-instance mutex: a name held by one holder is seen by the next as
// ERROR_ALREADY_EXISTS, in this process and in another one.
#include "platform/win32/namedmutex.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using testsupport::ScratchDir;

namespace {

// Each test gets its own XDG_RUNTIME_DIR and mutex name, so no lock left by another test or a
// running program can turn an expected first creation into ERROR_ALREADY_EXISTS.
class NamedMutex : public testing::Test {
protected:
    void SetUp() override {
        const char* previous = std::getenv("XDG_RUNTIME_DIR");
        savedRuntime = previous ? previous : "";
        hadRuntime = previous != nullptr;
        setenv("XDG_RUNTIME_DIR", scratch.path().c_str(), 1);
        // The process id and the test name keep the name unique when several tests run at the same
        // time.
        name = "Global\\TiltoraTrial{3305}-test-" + std::to_string(getpid()) + "-" +
               testing::UnitTest::GetInstance()->current_test_info()->name();
    }
    void TearDown() override {
        if (hadRuntime)
            setenv("XDG_RUNTIME_DIR", savedRuntime.c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
    }

    ScratchDir scratch{"namedmutex"};
    std::string name;
    std::string savedRuntime;
    bool hadRuntime = false;
};

TEST_F(NamedMutex, SecondCreationSeesAlreadyExists) {
    // A stale error is planted first, so the ERROR_SUCCESS below proves that the creation itself
    // reset the last error.
    SetLastError(12345);
    HANDLE first = CreateMutexA(nullptr, FALSE, name.c_str());
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(static_cast<DWORD>(ERROR_SUCCESS), GetLastError());
    HANDLE second = CreateMutexA(nullptr, FALSE, name.c_str());
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(static_cast<DWORD>(ERROR_ALREADY_EXISTS), GetLastError());
    // The handle works as a mutex within the process.
    EXPECT_EQ(static_cast<DWORD>(WAIT_OBJECT_0), WaitForSingleObject(first, 0));
    EXPECT_TRUE(ReleaseMutex(first));
    CloseHandle(second);
    CloseHandle(first);
}

TEST_F(NamedMutex, AnotherProcessSeesAlreadyExists) {
    HANDLE held = CreateMutexA(nullptr, FALSE, name.c_str());
    ASSERT_NE(nullptr, held);
    ASSERT_EQ(static_cast<DWORD>(ERROR_SUCCESS), GetLastError());
    // The mutex is created before the fork and closed only after waitpid, so the name is held for
    // the child's whole life.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        HANDLE mine = CreateMutexA(nullptr, FALSE, name.c_str());
        // _exit ends the copied process without running destructors or the test framework's exit
        // code. The answer travels as the exit status, 0 meaning the name was seen.
        _exit(mine && GetLastError() == ERROR_ALREADY_EXISTS ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status));
    CloseHandle(held);
}

TEST_F(NamedMutex, NamesStayInsideTheRuntimeFolder) {
    const std::string path = Platform_NamedMutexPath("../../etc/passwd");
    // Dots and slashes become underscores one for one: the six characters of "../../" give six
    // underscores, so no part of the name can climb out of the folder.
    EXPECT_EQ(scratch.path() + "/tiltora-mutex-______etc_passwd.lock", path);
    unsetenv("XDG_RUNTIME_DIR");
    const std::string fallback = Platform_NamedMutexPath("Global\\TiltoraTrial{3305}");
    // /tmp is shared between users, so the fallback name also carries the user id. The backslash
    // turns into an underscore while the braces stay.
    EXPECT_EQ("/tmp/tiltora-mutex-Global_TiltoraTrial{3305}-" + std::to_string(getuid()) + ".lock",
              fallback);
}

} // namespace
