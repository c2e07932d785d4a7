// The message loop (App_Run) with a fake clock and a scripted message queue.
#include "app/app.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

namespace {

struct SFakeLoop {
    DWORD now = 0;
    std::deque<MSG> queue;         // messages the loop will take
    std::vector<DWORD> frameTimes; // fake time at each frame
    std::vector<DWORD> sleeps;
    std::vector<UINT> dispatched;
    int closes = 0;
    int gets = 0;
    int passesAfterClose = 0;   // passes left until WM_QUIT once the window closed
    int failingGets = 0;        // GetMessage answers -1 this many times
    int quitAfterFrames = -1;   // App_RequestQuit at this frame
    int stopAfterFrames = 1000; // a WM_QUIT at this frame ends a test that never quits
    HRESULT frameResult = 0;
} gFake;

void PushQuit() {
    MSG quit = {};
    quit.message = WM_QUIT;
    quit.wParam = 7;
    gFake.queue.push_back(quit);
}

BOOL FakePeek(MSG* message, UINT removeFlags) {
    if (gFake.closes > 0 && gFake.passesAfterClose-- == 0)
        PushQuit();
    if (gFake.queue.empty())
        return FALSE;
    *message = gFake.queue.front();
    if (removeFlags & PM_REMOVE)
        gFake.queue.pop_front();
    return TRUE;
}

BOOL FakeGet(MSG* message) {
    ++gFake.gets;
    if (gFake.failingGets > 0) {
        --gFake.failingGets;
        return -1;
    }
    if (gFake.queue.empty())
        PushQuit(); // a blocking wait would never return; end the test instead
    *message = gFake.queue.front();
    gFake.queue.pop_front();
    return message->message == WM_QUIT ? 0 : 1;
}

const SAppLoopCalls kFakeLoop = {
    FakePeek,
    FakeGet,
    [](MSG* message) { return message->message == WM_COMMAND ? 1 : 0; },
    [](MSG* message) { gFake.dispatched.push_back(message->message); },
    [] { return gFake.now; },
    [](DWORD milliseconds) {
        gFake.sleeps.push_back(milliseconds);
        gFake.now += milliseconds;
    },
    []() -> HRESULT {
        gFake.frameTimes.push_back(gFake.now);
        const int frames = (int)gFake.frameTimes.size();
        if (frames == gFake.quitAfterFrames)
            App_RequestQuit();
        if (frames == gFake.stopAfterFrames)
            PushQuit();
        gFake.now += 2; // the frame itself takes 2 ms
        return gFake.frameResult;
    },
    [] { ++gFake.closes; },
};

class LoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        gFake = SFakeLoop();
        gQuitRequested = 0;
        gAppActive = 1;
        gAppReady = 1;
        gAppHasFocus = 1;
        App_SetLoopCalls(&kFakeLoop);
    }
    void TearDown() override {
        App_SetLoopCalls(nullptr);
        gQuitRequested = 0;
    }
};

TEST_F(LoopTest, FramesComeAtMostEverySevenMillisecondsWithOneMillisecondNaps) {
    gFake.stopAfterFrames = 6;
    EXPECT_EQ(App_Run(), (WPARAM)7);
    ASSERT_EQ(gFake.frameTimes.size(), 6u);
    EXPECT_EQ(gFake.frameTimes[0], 7u) << "the first frame waits its 7 ms too";
    for (size_t i = 1; i < gFake.frameTimes.size(); ++i)
        EXPECT_EQ(gFake.frameTimes[i] - gFake.frameTimes[i - 1], 7u) << "frame " << i;
    for (DWORD nap : gFake.sleeps)
        EXPECT_EQ(nap, 1u);
}

TEST_F(LoopTest, PacingSurvivesTheMillisecondCounterWrapping) {
    gFake.now = 0xFFFFFFF0u;
    gFake.stopAfterFrames = 5;
    App_Run();
    ASSERT_EQ(gFake.frameTimes.size(), 5u);
    for (size_t i = 1; i < gFake.frameTimes.size(); ++i)
        EXPECT_EQ((DWORD)(gFake.frameTimes[i] - gFake.frameTimes[i - 1]), 7u) << "frame " << i;
}

TEST_F(LoopTest, FrameWithoutFocusIsPrecededByATenthOfASecond) {
    gAppHasFocus = 0;
    gFake.stopAfterFrames = 3;
    App_Run();
    ASSERT_EQ(gFake.frameTimes.size(), 3u);
    for (size_t i = 1; i < gFake.frameTimes.size(); ++i)
        EXPECT_EQ(gFake.frameTimes[i] - gFake.frameTimes[i - 1], 102u);
    int longNaps = 0;
    for (DWORD nap : gFake.sleeps)
        longNaps += nap == 100u;
    EXPECT_EQ(longNaps, 3);
}

TEST_F(LoopTest, QuitRequestSendsCloseOnceWhileTheFlagStaysSet) {
    gFake.quitAfterFrames = 2;
    gFake.passesAfterClose = 50; // the window takes a while to post WM_QUIT
    App_Run();
    EXPECT_EQ(gQuitRequested, 1);
    EXPECT_EQ(gFake.closes, 1);
}

TEST_F(LoopTest, FailedFrameClosesTheWindow) {
    gFake.frameResult = E_FAIL;
    gFake.passesAfterClose = 0;
    App_Run();
    EXPECT_EQ(gFake.frameTimes.size(), 1u);
    EXPECT_EQ(gFake.closes, 1);
}

TEST_F(LoopTest, MessagesGoFirstAndAcceleratorsAreNotDispatched) {
    MSG key = {}, command = {};
    key.message = WM_KEYDOWN;
    command.message = WM_COMMAND;
    gFake.queue = {key, command, key};
    gFake.stopAfterFrames = 1;
    App_Run();
    EXPECT_EQ(gFake.dispatched, (std::vector<UINT>{WM_KEYDOWN, WM_KEYDOWN}));
    EXPECT_EQ(gFake.frameTimes.size(), 1u);
}

TEST_F(LoopTest, MinimisedWindowWaitsForMessagesAndDrawsNothing) {
    gAppActive = 0;
    MSG size = {};
    size.message = WM_SIZE;
    gFake.queue = {size};
    EXPECT_EQ(App_Run(), (WPARAM)7);
    EXPECT_EQ(gFake.gets, 2);
    EXPECT_TRUE(gFake.frameTimes.empty());
    EXPECT_TRUE(gFake.sleeps.empty());
    EXPECT_EQ(gFake.dispatched, (std::vector<UINT>{WM_SIZE}));
}

// -1 is an error, not a message: waiting again would meet it again, so the run ends,
// with the window closed as after a failed frame.
TEST_F(LoopTest, FailingGetMessageEndsTheRunInsteadOfSpinning) {
    gAppActive = 0;
    gFake.failingGets = 1000; // a persistent error (the test ends even when it spins)
    EXPECT_EQ(App_Run(), (WPARAM)0);
    EXPECT_EQ(gFake.gets, 1);
    EXPECT_EQ(gFake.closes, 1);
    EXPECT_TRUE(gFake.dispatched.empty());
}

TEST_F(LoopTest, DeviceNotReadyDrawsNothing) {
    gAppReady = 0;
    gFake.passesAfterClose = 0;
    gFake.quitAfterFrames = -1;
    // Without frames nothing would end the run: the quit flag does.
    App_RequestQuit();
    App_Run();
    EXPECT_TRUE(gFake.frameTimes.empty());
    EXPECT_EQ(gFake.closes, 1);
}

} // namespace
