// A network job's thread against the main loop: the worker makes and closes its dialog
// and asks for the page to be reopened, each under gGuiMutex, while the main thread runs
// the GUI step and draws the tree. Run under ThreadSanitizer too (see the README).
#include "tests/gui/guitestfixture.h"

#include <atomic>
#include <thread>

namespace {

class CCountingPage : public CGuiPage {
public:
    std::atomic<int> opens{0};
    void Open() override {
        ++opens;
        CGuiPage::Open();
    }
};

using GuiThreadsTest = guitest::GuiTest;

TEST_F(GuiThreadsTest, AWorkerChangesItsDialogAndAsksForAReopenAgainstTheMainLoop) {
    CCountingPage page;
    SetPage(&page);
    Gui_SetShown(1);
    gFrameOffset = 0.0f;
    Gui_Update();
    std::atomic<bool> done{false};
    std::atomic<int> dialogs{0};
    std::thread worker([&] {
        for (int i = 0; i < 200; ++i) {
            CGuiListDialog* dialog = new CGuiListDialog();
            WndMgr_Lock();
            dialog->Create(nullptr, 0, 0, 300, 200, 18, "Working", 1, 0);
            dialog->list.SetItemCount(i);
            WndMgr_Unlock();
            std::this_thread::yield();
            WndMgr_Lock();
            dialog->caption.SetText("Done");
            dialog->Destroy();
            delete dialog;
            ReopenPage();
            WndMgr_Unlock();
            ++dialogs;
        }
        done = true;
    });
    int frames = 0;
    while (!done) {
        gInput.pointerX = 100 + frames % 500;
        gInput.pointerY = 100 + frames % 300;
        gInput.mouseDX = 1.0f;
        Gui_Update();
        WndMgr_DrawAll();
        ++frames;
    }
    worker.join();
    Gui_Update(); // carries out a request that came after the last step
    EXPECT_EQ(dialogs, 200);
    EXPECT_EQ(Gui_ReopenPending(), 0);
    EXPECT_GE(page.opens, 2);
    EXPECT_EQ(modalWnd, nullptr);
    SetPage(nullptr);
}

} // namespace
