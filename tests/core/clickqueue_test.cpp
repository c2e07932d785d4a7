/*
 * Queues sound ids and checks which one is left in gGuiSound. The single slot keeps the smallest
 * id since the last clear; 0 means empty, and queueing 0 empties it.
 */
#include "core/clickqueue.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct SQueueCase {
    const char* name;
    std::vector<int> queued;
    int expected;
};

TEST(GuiSoundQueue, SmallestIdOfTheFrameWins) {
    const SQueueCase cases[] = {
        {"nothing queued", {}, 0},
        {"enter beats left/right and cancel", {4, 1, 2}, 1},
        {"a larger id does not replace", {1, 4}, 1},
        {"a smaller id replaces", {2, 1}, 1},
        {"up/down alone stays queued", {3}, 3},
        {"zero clears", {2, 0}, 0},
        {"after a clear anything queues", {1, 0, 4}, 4},
    };
    for (const SQueueCase& c : cases) {
        // The slot is global and would carry over between cases.
        Gui_ClearSound();
        // The id comes back even when the slot keeps another.
        for (int id : c.queued)
            EXPECT_EQ(QueueGuiSound(id), id) << c.name;
        EXPECT_EQ(gGuiSound, c.expected) << c.name;
    }
    Gui_ClearSound();
    EXPECT_EQ(gGuiSound, 0);
}

} // namespace
