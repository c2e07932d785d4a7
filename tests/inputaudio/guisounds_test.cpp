#include "core/clickqueue.h"
#include "inputaudio/guisounds.h"
#include "inputaudio/sound.h"

#include <gtest/gtest.h>

namespace {

TEST(GuiSounds, EachIdPlaysItsClick) {
    EXPECT_EQ(GuiSound_ForId(GUISOUND_ENTER), &gClickEnter);
    EXPECT_EQ(GuiSound_ForId(GUISOUND_CANCEL), &gClickCancel);
    EXPECT_EQ(GuiSound_ForId(GUISOUND_LEFTRIGHT), &gClickLeftRight);
    // Up/down is loaded but silent; nothing queued and unknown ids play nothing.
    EXPECT_EQ(GuiSound_ForId(GUISOUND_UPDOWN), nullptr);
    EXPECT_EQ(GuiSound_ForId(GUISOUND_NONE), nullptr);
    EXPECT_EQ(GuiSound_ForId(5), nullptr);
    EXPECT_EQ(GuiSound_ForId(-1), nullptr);
}

TEST(GuiSounds, AFrameOfClicksPlaysTheWinnerAndKeepsTheQueue) {
    Gui_ClearSound();
    QueueGuiSound(4);
    QueueGuiSound(1);
    QueueGuiSound(2);
    EXPECT_EQ(GuiSound_ForId(gGuiSound), &gClickEnter);
    Gui_PlaySound(); // no sound system: plays nothing, must not fail
    EXPECT_EQ(gGuiSound, GUISOUND_ENTER);
    Gui_ClearSound();
}

} // namespace
