/*
 * Exercises threads and mutexes through the Win32 calls, with small worker routines that report
 * back through memory the tests own. Thread tests start WaitAtGate on a Gate on their own stack
 * and steer it by its two flags. Mutex tests go through ProbeFromAnotherThread, because the
 * owner's own wait would succeed and say nothing about whether others are shut out. A worker must
 * be done with the stack object it was given before that frame ends.
 */
#include "platform/win32/threads.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

struct Gate {
    std::atomic<bool> open{false};
    std::atomic<bool> finished{false};
};

DWORD WINAPI WaitAtGate(LPVOID parameter) {
    Gate* gate = static_cast<Gate*>(parameter);
    // Bounded at 10000 sleeps of 1 ms, so a test that stops before opening the gate does not leave
    // this thread waiting forever.
    for (int waited = 0; waited < 10000 && !gate->open; ++waited)
        Sleep(1);
    // The last touch of the gate: once a test has seen this flag, its frame may go.
    gate->finished = true;
    return 42;
}

TEST(PlatformThreads, ThreadHandleWaitsAndExitCode) {
    Gate gate;
    DWORD id = 0;
    HANDLE thread = CreateThread(nullptr, 0, WaitAtGate, &gate, 0, &id);
    ASSERT_NE(nullptr, thread);
    EXPECT_NE(0u, id);
    EXPECT_NE(GetCurrentThreadId(), id);
    DWORD code = 0;
    // The gate is still shut, so the thread reports STILL_ACTIVE and a wait of 0 ms times out
    // instead of blocking.
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(static_cast<DWORD>(STILL_ACTIVE), code);
    EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), WaitForSingleObject(thread, 0));
    gate.open = true;
    EXPECT_EQ(static_cast<DWORD>(WAIT_OBJECT_0), WaitForSingleObject(thread, INFINITE));
    EXPECT_TRUE(gate.finished);
    // An ended thread stays signalled for every later wait.
    EXPECT_EQ(static_cast<DWORD>(WAIT_OBJECT_0), WaitForSingleObject(thread, 0));
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(42u, code);
    EXPECT_TRUE(CloseHandle(thread));
    // A closed handle must be refused by both calls, with FALSE and WAIT_FAILED.
    EXPECT_FALSE(CloseHandle(thread));
    EXPECT_EQ(static_cast<DWORD>(WAIT_FAILED), WaitForSingleObject(thread, 0));
}

TEST(PlatformThreads, ClosingTheHandleLeavesTheThreadRunning) {
    Gate gate;
    HANDLE thread = CreateThread(nullptr, 0, WaitAtGate, &gate, 0, nullptr);
    ASSERT_NE(nullptr, thread);
    EXPECT_TRUE(CloseHandle(thread));
    // With the handle gone there is nothing to wait on, so the loop below polls the finished flag.
    gate.open = true;
    for (int waited = 0; waited < 10000 && !gate.finished; ++waited)
        Sleep(1);
    EXPECT_TRUE(gate.finished);
}

TEST(PlatformThreads, UnsupportedCreationIsRefused) {
    Gate gate;
    const DWORD createSuspended = 0x4;
    // The two calls each have one unsupported argument, a creation flag or a null routine. No
    // thread starts, so the gate can stay shut.
    EXPECT_EQ(nullptr, CreateThread(nullptr, 0, WaitAtGate, &gate, createSuspended, nullptr));
    EXPECT_EQ(nullptr, CreateThread(nullptr, 0, nullptr, &gate, 0, nullptr));
    // Named mutexes work: namedmutex_test.cpp covers them.
}

// Carries the handle to the worker and the outcome of its wait back.
struct MutexProbe {
    HANDLE mutex;
    DWORD result;
};

DWORD WINAPI TryMutex(LPVOID parameter) {
    MutexProbe* probe = static_cast<MutexProbe*>(parameter);
    // A zero timeout makes this a question, not a wait. If it does gain the mutex, this same
    // thread has to release it before ending.
    probe->result = WaitForSingleObject(probe->mutex, 0);
    if (probe->result == WAIT_OBJECT_0)
        ReleaseMutex(probe->mutex);
    return 0;
}

DWORD ProbeFromAnotherThread(HANDLE mutex) {
    // Starting from WAIT_FAILED keeps a worker that wrote nothing from passing as a timeout or a
    // success.
    MutexProbe probe = {mutex, WAIT_FAILED};
    HANDLE thread = CreateThread(nullptr, 0, TryMutex, &probe, 0, nullptr);
    // Keeps probe alive until the worker has written to it.
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    return probe.result;
}

DWORD WINAPI ReleaseFromHere(LPVOID parameter) {
    return ReleaseMutex(static_cast<HANDLE>(parameter)) ? 1 : 0;
}

TEST(PlatformThreads, MutexIsRecursiveAndOwned) {
    HANDLE mutex = CreateMutexA(nullptr, FALSE, nullptr);
    ASSERT_NE(nullptr, mutex);
    EXPECT_FALSE(ReleaseMutex(mutex)); // not owned by anyone
    // Two waits by one thread count to 2. One release leaves 1, and the probe still times out; the
    // second leaves 0, and the probe gets in.
    EXPECT_EQ(static_cast<DWORD>(WAIT_OBJECT_0), WaitForSingleObject(mutex, INFINITE));
    EXPECT_EQ(static_cast<DWORD>(WAIT_OBJECT_0), WaitForSingleObject(mutex, INFINITE));
    EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), ProbeFromAnotherThread(mutex));

    // Only the owner may release it.
    HANDLE other = CreateThread(nullptr, 0, ReleaseFromHere, mutex, 0, nullptr);
    WaitForSingleObject(other, INFINITE);
    // Preset to 1 so that the 0 checked below has to come from the thread.
    DWORD released = 1;
    GetExitCodeThread(other, &released);
    CloseHandle(other);
    EXPECT_EQ(0u, released);

    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), ProbeFromAnotherThread(mutex)); // held once more
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_EQ(static_cast<DWORD>(WAIT_OBJECT_0), ProbeFromAnotherThread(mutex));
    EXPECT_TRUE(CloseHandle(mutex));
}

TEST(PlatformThreads, InitiallyOwnedMutex) {
    // TRUE makes the creator the owner without a wait, so a single release frees it.
    HANDLE mutex = CreateMutexA(nullptr, TRUE, nullptr);
    ASSERT_NE(nullptr, mutex);
    EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), ProbeFromAnotherThread(mutex));
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_EQ(static_cast<DWORD>(WAIT_OBJECT_0), ProbeFromAnotherThread(mutex));
    CloseHandle(mutex);
}

} // namespace
