/*
 * Matches the current level to a tutorial by its UID, readies that tutorial's demonstration replay
 * and runs the message box that offers it. Tutorial_Detect must come first: it sets
 * gTutorialIndex, which picks the title, texts, picture and hints used later. Tutorial_ShowIntro
 * fills the gBox globals for one stage, and Tutorial_AskReplay then works the two buttons until a
 * click restarts the level, either to watch or to play. The overlay shows the title and the
 * board's tilt, and adds the timed hints only while a replay is watched.
 */
#include "frontend/tutorials.h"

#include "core/appstate.h"
#include "core/clock.h"
#include "core/d3dapp.h"
#include "core/matrix.h"
#include "core/trace.h"
#include "frontend/gameplay.h"
#include "gamescreen/gameresources.h"
#include "graphics/font.h"
#include "graphics/primitives.h"
#include "graphics/sprite.h"
#include "graphics/texture.h"
#include "gui/skin.h"
#include "gui/tooltip.h"
#include "inputaudio/input.h"
#include "records/catalogue.h"
#include "records/players.h"
#include "world/gameflow.h"
#include "world/level.h"
#include "world/levelobject.h"
#include "world/physics.h"

#include <algorithm>
#include <cstdio>

// clang-format off
const STutorial gTutorials[TUTORIAL_COUNT] = {
    {0x5968165Fu, "Tutorial - Basic Controls",
     "\nThe GOAL is to move the\nBALL over the spinning SPIRAL:\n\n\nMove the mouse left/right and\n"
     "up/down to tilt the table accordingly:\n\n\n* TIP: Play slowly and smoothly",
     {{"Move mouse left/right\nto tilt the table left/right", -1.0f, 6.2f, 1, 0},
      {"Move mouse up/down to tilt the table up/down", 6.2f, 12.0f, 1, 0},
      {"To STOP a moving ball\ntilt the table to the opposite direction!", 12.0f, 17.5f, 0, 0},
      {"Move the ball here\nto finish the level.", 17.5f, 30.0f, 3, 0},
      {"", 0.0f, 0.0f, 0, 0}}},
    {0x594816DFu, "Tutorial - Helping Walls",
     "\n\n\n\nWalls in the playfield can be\nused to hold back balls until\nyou move other balls in "
     "position.\n",
     {{"First move both balls down", -1.0f, 4.0f, 2, 0},
      {"Then try to use the wall\nto hold this Ball", 4.0f, 7.5f, 2, 0},
      {"While moving the other\nball into position", 7.5f, 20.0f, 2, 1},
      {"", 0.0f, 0.0f, 0, 0},
      {"", 0.0f, 0.0f, 0, 0}}},
    {0x595016FFu, "Tutorial - Holes",
     "\n\nHoles in the ground are used\nto help balls stay in position.\n\n\nOnce a ball is in a hole "
     "you need a little more angle\non the playfield to move the ball out.\n",
     {{"Use this hole...", 0.0f, 4.0f, 5, 0},
      {"...to keep this ball in position.", 4.0f, 8.0f, 2, 0},
      {"So you can move the other ball...", 8.0f, 10.0f, 2, 1},
      {"...safely to the finish!", 10.0f, 30.0f, 5, 1},
      {"", 0.0f, 0.0f, 0, 0}}},
};
// clang-format on

int gTutorialIndex = -1;
// Raised by Tutorial_Detect only when the demonstration is in the store and the player's bit for
// this tutorial is clear.
int gTutorialIntro = 0;
Texture* gTutorialPicture = nullptr;
CRecord gTutorialRecord;
int gMessageBoxStage = 0;
CTextButton gBoxButtonLeft = {};
CTextButton gBoxButtonRight = {};
int gBoxHeader = MESSAGEBOX_HEADER;
int gBoxWidth = MESSAGEBOX_WIDTH;
int gBoxHeight = MESSAGEBOX_INTRO_HEIGHT;
const char* gBoxTitle = "";
const char* gBoxText = "";

namespace {

// Static because gBoxText keeps only a pointer to the outro text after Tutorial_ShowIntro returns.
char gOutroText[128];
// One box shared by the hints, so it is cleared and refilled before each draw.
STooltip gHintBox;
unsigned gHintsTraced = 0; // the hints of this demonstration already traced, one bit each

int BoxBottom() {
    return gScreenHeight / 2 + gBoxHeight / 2;
}

// The buttons sit 32 pixels inside the box's sides and straddle its lower edge: with the bottom at
// 472 their centre is 469, so they span 447 to 491.
void LayOutBoxButtons() {
    gBoxButtonLeft.Layout(gScreenWidth / 2 - MESSAGEBOX_WIDTH / 2 + 32, BoxBottom() - 3);
    gBoxButtonRight.Layout(gScreenWidth / 2 + MESSAGEBOX_WIDTH / 2 - 32, BoxBottom() - 3);
}

// Both buttons end here. The start mode and the watch flag are set before Game_StartLevel runs,
// and clearing gHintsTraced lets a repeated demonstration trace its hints again.
void StartFromBox(int mode, int watching) {
    gHintsTraced = 0;
    gsGame.startMode = mode;
    gWatchingReplay = watching;
    Game_StartLevel();
    Game_Resume();
    gMessageBoxStage = 0;
}

// An index at or beyond the count stands for the last object; none when the level has no
// object of that kind (the hint then has no anchor).
template <typename T>
T* PickObject(CPtrArray<T>& list, int index) {
    // The count is made signed so that a negative index compares correctly: with three objects, -1
    // gives the first and 5 gives the third.
    const int count = static_cast<int>(list.count);
    if (count <= 0)
        return nullptr;
    return list[index < 0 ? 0 : (index >= count ? count - 1 : index)];
}

} // namespace

void Tutorial_ReleasePicture() {
    if (gTutorialPicture)
        ReleaseTexture(gTutorialPicture);
    // Nulling the pointer makes a second release harmless.
    gTutorialPicture = nullptr;
}

void Tutorial_LoadPicture(int tutorialIndex) {
    // Frees the previous picture first, so at most one is held.
    Tutorial_ReleasePicture();
    char picture[64];
    // File numbers start at 1: index 0 loads "Levels/tuti01.tga".
    std::snprintf(picture, sizeof(picture), TUTORIAL_PICTURE_FORMAT, tutorialIndex + 1);
    gTutorialPicture = LoadTexture(picture);
}

void Tutorial_Detect() {
    gTutorialIndex = -1;
    // 0 stands for no level and matches no tutorial.
    const uint32_t uid = gCurrentLevel ? gCurrentLevel->uid : 0;
    for (int i = 0; i < TUTORIAL_COUNT; ++i)
        if (uid != 0 && gTutorials[i].levelUID == uid)
            gTutorialIndex = i;
    if (gTutorialIndex < 0)
        return;

    gTutorialReplayDB.Open(TUTORIAL_REPLAYDB_PATH, 1);
    // The store's entries must be in the order of gTutorials, since the tutorial's index is used
    // as the entry number.
    const ReplayIndexEntry* entry = gTutorialReplayDB.GetEntry(gTutorialIndex);
    if (!entry)
        return;
    const SReplayKey key = {entry->l, entry->g, entry->p, entry->d, entry->t};
    if (!gTutorialReplayDB.HasReplay(&key))
        return;
    // Handed over before the finished check, so the demonstration is also set for a player who
    // gets no intro box.
    gTutorialRecord.SetKey(key);
    Game_SetWatchedReplay(&gTutorialRecord);
    // Without a current player no bit is set, and the box is offered. Tutorial 2, for example, is
    // tested with mask 4.
    const uint32_t done = gCurrentPlayer ? gCurrentPlayer->tutorialsDone : 0;
    if (done & (1u << gTutorialIndex))
        return;
    gTutorialIntro = 1;
    Tutorial_LoadPicture(gTutorialIndex);
}

// Stage 1 builds the intro and any other value the outro. The stage is stored as given, and it
// stays set until StartFromBox clears it.
void Tutorial_ShowIntro(int stage) {
    DebugTrace("gsGame: tutorial %d box %d\n", gTutorialIndex, stage);
    gMessageBoxStage = stage;
    gBoxHeader = MESSAGEBOX_HEADER;
    gBoxWidth = MESSAGEBOX_WIDTH;
    // Outside a tutorial level the first tutorial's texts stand in, which keeps the table access
    // in range.
    const int index = gTutorialIndex >= 0 && gTutorialIndex < TUTORIAL_COUNT ? gTutorialIndex : 0;
    gBoxTitle = gTutorials[index].title;
    if (stage == 1) {
        gBoxText = gTutorials[index].intro;
        gBoxHeight = MESSAGEBOX_INTRO_HEIGHT;
    } else {
        std::snprintf(gOutroText, sizeof(gOutroText), "\n\n\t\t\t\t%s",
                      "Now let's see what have you learnt!");
        gBoxText = gOutroText;
        gBoxHeight = MESSAGEBOX_OUTRO_HEIGHT;
    }
    // The position given here is a placeholder; LayOutBoxButtons places both buttons once the box
    // height is known.
    gBoxButtonLeft.Set(0, 0, stage == 1 ? "Watch replay" : "Replay again", TEXTBUTTON_LEFT, 0);
    gBoxButtonRight.Set(0, 0, "Play", TEXTBUTTON_RIGHT, 0);
    LayOutBoxButtons();
    const CTextButton& l = gBoxButtonLeft;
    const CTextButton& r = gBoxButtonRight;
    DebugTrace("gsGame: box buttons '%s' at (%d, %d), '%s' at (%d, %d)\n", l.text,
               (l.left + l.right) / 2, (l.top + l.bottom) / 2, r.text, (r.left + r.right) / 2,
               (r.top + r.bottom) / 2);
    // Runs the buttons at once, so hover and clicks already count in the frame that opens the box.
    Tutorial_AskReplay();
}

// On an 800 by 600 screen the intro box gives left 100, right 700, title top 128, body top 192 and
// bottom 472.
void Tutorial_BoxPanels(int* left, int* titleTop, int* bodyTop, int* right, int* bottom) {
    *left = gScreenWidth / 2 - MESSAGEBOX_WIDTH / 2;
    *right = gScreenWidth / 2 + MESSAGEBOX_WIDTH / 2;
    *titleTop = gScreenHeight / 2 - gBoxHeight / 2;
    *bodyTop = *titleTop + MESSAGEBOX_HEADER;
    *bottom = BoxBottom();
}

void Tutorial_AskReplay() {
    // Laid out again on each call, so the buttons follow the current screen size and box height.
    LayOutBoxButtons();
    gBoxButtonLeft.Update(gFrameDelta);
    gBoxButtonRight.Update(gFrameDelta);
    const int stage = gMessageBoxStage;
    if (gBoxButtonLeft.hovered) {
        Gui_SetTooltip(1, "Show me a replay of how to\nfinish this level.", -1, -1, 0);
        if (gInput.buttonPressed[0]) {
            StartFromBox(GAMESTART_WATCH_NO_TUTORIAL, 1);
            // Leaves before the right button is looked at, so one click cannot start the level
            // twice.
            return;
        }
    }
    if (gBoxButtonRight.hovered) {
        Gui_SetTooltip(
            2, stage == 1 ? "I'm a pro, I don't need to see this,\nI want to play!" : "Let's play!",
            -1, -1, 0);
        if (gInput.buttonPressed[0])
            StartFromBox(GAMESTART_PLAY_NO_INTRO, 0);
    }
}

float Tutorial_HintAlpha(const STutorialHint& hint, float levelTime) {
    if (hint.text[0] == '\0')
        return 0.0f;
    // The nearer end decides: for a hint from 6.2 to 12.0 s, time 6.35 gives 0.15 / 0.3 = 0.5. A
    // start of -1.0 makes a hint fully visible from time 0.
    const float a = std::min(levelTime - hint.start, hint.end - levelTime) / HINT_FADE_TIME;
    if (a <= 0.0f)
        return 0.0f;
    return a > 1.0f ? 1.0f : a;
}

// The coordinates are written only when 1 is returned, and they are in the board's own space,
// before its tilt is applied.
int Tutorial_HintObject(int anchor, int objectIndex, float* x, float* y, float* z) {
    // Generic because each list holds a different object type.
    auto pick = [objectIndex](auto& list) { return PickObject(list, objectIndex); };
    // Finishes, springs and holes anchor their hint at their centre.
    auto atCentre = [x, y, z](const auto* object) {
        if (!object)
            return 0;
        *x = object->center.x;
        *y = object->center.y;
        *z = object->center.z;
        return 1;
    };
    switch (anchor) {
    case HINT_AT_BALL:
        // Twice the radius puts the anchor level with the top of a ball resting at height 0.
        if (CBall* ball = pick(gBalls)) {
            *x = ball->pos.x;
            *y = ball->pos.y;
            *z = 2.0f * ball->radius;
            return 1;
        }
        return 0;
    case HINT_AT_FINISH:
        return atCentre(pick(gFinishes));
    case HINT_AT_SPRING:
        return atCentre(pick(gMushrooms));
    case HINT_AT_HOLE:
        return atCentre(pick(gHoles));
    default:
        return 0;
    }
}

void Tutorial_DrawOverlay() {
    const int W = gScreenWidth;
    const int H = gScreenHeight;
    // The panel sits 40 pixels higher while a replay is watched. Tutorial_DrawHints computes the
    // same height and must be kept in step.
    const int y = H - (gWatchingReplay ? 116 : 76);
    const int index = gTutorialIndex >= 0 && gTutorialIndex < TUTORIAL_COUNT ? gTutorialIndex : 0;
    gSkinHudLeft.DrawFrame(0.0f, 6.0f, static_cast<float>(W), 48.0f, 0);
    gFontBig.SetAlign(FONT_ALIGN_CENTRE);
    gFontBig.PrintAt(static_cast<float>(W) * 0.5f, 14.0f, "%s", gTutorials[index].title);
    gFontBig.SetAlign(FONT_ALIGN_LEFT);
    gSkinTutorialPanel.DrawFrameAt(static_cast<float>(W / 2 - 140), static_cast<float>(y), 0);
    Sprite_FillRect(static_cast<float>(W / 2 + 40), static_cast<float>(y - 27), 100.0f, 100.0f,
                    0xE06090ACu);
    // Tilts from -0.3 to 0.3 move the icon over 75 pixels across and 54 down; level is 37.5 and
    // 27. The x tilt is subtracted, so a positive one moves the icon left.
    gSkinTutorialIcon.DrawFrameAt(static_cast<float>(W / 2 + 40) + (0.3f - gBoardTilt.x) * 125.0f,
                                  static_cast<float>(y - 27) + (gBoardTilt.y + 0.3f) * 90.0f, 0);
    if (gWatchingReplay)
        Tutorial_DrawHints();
}

void Tutorial_DrawHints() {
    if (gTutorialIndex < 0 || gTutorialIndex >= TUTORIAL_COUNT)
        return;
    const int y = gScreenHeight - (gWatchingReplay ? 116 : 76);
    int hintIndex = -1;
    for (const STutorialHint& hint : gTutorials[gTutorialIndex].hints) {
        // Counted before the skips below, so the number stays the hint's place in the table and
        // its bit in gHintsTraced.
        ++hintIndex;
        const float alpha = Tutorial_HintAlpha(hint, gLevelTime);
        if (alpha <= 0.0f)
            continue;
        // Default anchor for the bar hints: the middle of the screen at the panel's height.
        Vec3 point = {static_cast<float>(gScreenWidth) * 0.5f, static_cast<float>(y), 0.0f};
        if (hint.anchor != HINT_AT_BAR && hint.anchor != HINT_AT_BAR_TOO) {
            Vec3 object = {};
            if (!Tutorial_HintObject(hint.anchor, hint.objectIndex, &object.x, &object.y,
                                     &object.z))
                continue;
            // The object's position must go through the board matrix before projection, or the
            // hint would not follow the tilting table.
            Mat_TransformPoint(&object, &gBoardMatrix);
            ProjectToScreen(&point, object);
        }
        // Traced once, at full opacity rather than when the fade begins.
        if (alpha >= 1.0f && !(gHintsTraced & (1u << hintIndex))) {
            gHintsTraced |= 1u << hintIndex;
            DebugTrace("gsGame: hint %d shown at %.2f s\n", hintIndex, gLevelTime);
        }
        Tooltip_Clear(&gHintBox);
        Tooltip_SetText(&gHintBox, hint.text, 0);
        Tooltip_Draw(&gHintBox, static_cast<int32_t>(point.x), static_cast<int32_t>(point.y),
                     alpha);
    }
}
