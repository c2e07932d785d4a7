// The job dialog's arithmetic without a server: the slide, the progress weights and the
// eased bar, and the keys the dialog takes.
#include "tests/sync/synctest.h"

#include "core/clock.h"
#include "core/d3dapp.h"
#include "gui/wndmgr.h"

#include <cmath>

namespace {

using namespace synctest;

class NetJobTest : public SyncTest {
protected:
    void SetUp() override {
        SyncTest::SetUp();
        gScreenWidth = 800;
        gScreenHeight = 600;
    }
    void TearDown() override {
        if (job.created)
            job.Close();
        SyncTest::TearDown();
    }
    int CentreY() const { return (job.rect.top + job.rect.bottom) / 2; }
};

TEST_F(NetJobTest, DialogSlidesInFromAboveTheScreen) {
    job.Open(nullptr, SGuiRect{0, 0, NETJOB_WIDTH, NETJOB_HEIGHT}, "", 1);
    EXPECT_EQ(job.dialogState.load(), NETDLG_OPENING);
    // 300 - (600 x 0.5 + 100): 400 pixels above the centre, 100 above the top edge.
    EXPECT_EQ(CentreY(), -100);
    EXPECT_EQ((job.rect.left + job.rect.right) / 2, 400);
    gFrameDelta = 0.35f;
    job.Tick();
    // Half-way: fade = 1 - 0.5^3 = 0.875, the offset 400 x 0.125 = 50.
    EXPECT_EQ(CentreY(), 250);
    EXPECT_EQ(job.dialogState.load(), NETDLG_OPENING);
    job.Tick();
    EXPECT_EQ(job.dialogState.load(), NETDLG_OPEN);
    EXPECT_EQ(CentreY(), 300);
    // The Cancel button hangs below the client area at its right edge.
    EXPECT_EQ(job.cancelButton.rect.right - job.cancelButton.rect.left, 150);
    EXPECT_EQ(job.cancelButton.rect.top, job.ClientHeight());
}

TEST_F(NetJobTest, ProgressWeights) {
    gOptions.syncPhaseTime = 0.2f;
    gOptions.syncPhaseTime2 = 0.2f;
    CSyncJob sync;
    sync.SetAttemptWeights();
    ASSERT_EQ(sync.progressWeights.count, 3u);
    EXPECT_FLOAT_EQ(sync.progressWeights[0], 0.5f);
    EXPECT_FLOAT_EQ(sync.progressWeights[1], 0.5f);
    EXPECT_FLOAT_EQ(sync.progressWeights[2], 5.5f);

    // Opening: the settings' opening weight (at least 1) and the learned sum (at least 1).
    gOptions.netProgressWeight = 2.0f;
    job.Open(nullptr, SGuiRect{0, 0, NETJOB_WIDTH, NETJOB_HEIGHT}, "", 0);
    ASSERT_EQ(job.progressWeights.count, 2u);
    EXPECT_FLOAT_EQ(job.progressWeights[0], 2.0f);
    EXPECT_FLOAT_EQ(job.progressWeights[1], 1.0f);

    // Pops earn the first weight's share of what is left: 2 of 3 seconds, then the rest.
    job.PopProgress();
    EXPECT_FLOAT_EQ(job.completed.load(), 2.0f / 3.0f);
    job.PopProgress();
    EXPECT_FLOAT_EQ(job.completed.load(), 1.0f);
    job.PopProgress();
    EXPECT_FLOAT_EQ(job.completed.load(), 1.0f) << "no weights left";
}

TEST_F(NetJobTest, BarEasesTowardsItsTarget) {
    job.ResetProgress();
    job.AddProgressWeight(2.0f);
    // After w0 seconds the running phase has earned atan(2.3561945) x 0.63661975 of it.
    job.UpdateProgressBy(2.0f);
    const float expected = std::atan(2.3561945f) * 0.63661975f;
    EXPECT_NEAR(job.target.load(), expected, 1e-5);
    EXPECT_NEAR(job.target.load(), 0.744f, 0.001f);
    EXPECT_FLOAT_EQ(job.shownValue.load(), job.target.load()) << "a frame longer than 0.5 s";
    // A short frame moves a fraction delta / 0.5 of the way.
    job.ResetProgress();
    job.AddProgressWeight(2.0f);
    job.UpdateProgressBy(0.1f);
    const float target = job.target.load();
    EXPECT_NEAR(job.shownValue.load(), 0.2f * target, 1e-6);
    // Cancelled: the bar stands.
    job.cancel = 1;
    job.UpdateProgressBy(0.1f);
    EXPECT_NEAR(job.shownValue.load(), 0.2f * target, 1e-6);
    job.cancel = 0;
}

TEST_F(NetJobTest, EscapeAndCancelStopTheJobAndSwallowKeys) {
    job.Open(nullptr, SGuiRect{0, 0, NETJOB_WIDTH, NETJOB_HEIGHT}, "", 1);
    EXPECT_EQ(job.OnMessage(GM_KEYDOWN, 'A', 0), 1) << "no key reaches the windows behind";
    EXPECT_EQ(job.cancel.load(), 0u);
    EXPECT_EQ(job.OnMessage(GM_LBUTTONDOWN, 0, 0), 0);
    EXPECT_EQ(job.OnMessage(GM_KEYDOWN, 27, 0), 1);
    EXPECT_EQ(job.cancel.load(), 1u);
    EXPECT_EQ(job.cancelButton.shown, 0u);
}

TEST_F(NetJobTest, OnlyOneJobAtATime) {
    CNetJob* running = &gDownloadReplayJob;
    gCurrentJob = running;
    EXPECT_EQ(gSyncJob.Start(), 0);
    EXPECT_FALSE(gSyncJob.created);
    gCurrentJob = nullptr;
}

// At shutdown the worker may be waiting for dialog states only the main loop's Tick
// sets (here: no Tick ever runs). Cancel-and-join ends those waits and joins it, and the
// dialog is gone before the job stops being current.
TEST_F(NetJobTest, ShutdownEndsTheWorkersWaitsAndJoinsIt) {
    Net_SetSyncUrl("http://127.0.0.1:9/_trial/tiltora.php");
    ASSERT_EQ(gSyncJob.Start(), 1);
    EXPECT_EQ(gCurrentJob.load(), &gSyncJob);
    EXPECT_TRUE(gSyncJob.created);
    NetJob_CancelAndJoin();
    EXPECT_EQ(gCurrentJob.load(), nullptr);
    EXPECT_EQ(gSyncJob.thread, nullptr);
    EXPECT_EQ(gSyncJob.finished.load(), 1u);
    EXPECT_FALSE(gSyncJob.created) << "the dialog was destroyed";
    gSyncJob.stopping = 0;
    Net_SetSyncUrl(nullptr);
}

} // namespace
