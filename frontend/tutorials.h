// The three tutorial levels: an intro box before play offering a demonstration replay
// (kept in the tutorials' own replay store), the overlay and the timed hints drawn over
// the demonstration, and the outro box after it. Finishing a tutorial live sets its bit
// in the player's profile, after which the box no longer shows for that level.
#pragma once

#include "frontend/textbutton.h"
#include "records/recordtable.h"

#include <cstdint>

class Texture;

#define TUTORIAL_COUNT 3
#define TUTORIAL_HINTS 5
#define TUTORIAL_PICTURE_FORMAT "Levels/tuti%02i.tga"
#define MESSAGEBOX_HEADER 64
#define MESSAGEBOX_WIDTH 600
#define MESSAGEBOX_INTRO_HEIGHT (64 + 280)
#define MESSAGEBOX_OUTRO_HEIGHT (64 + 140)
#define HINT_FADE_TIME 0.3f

// Where a hint points: 0 and 1 the title bar's centre, else an object of the level.
enum EHintAnchor {
    HINT_AT_BAR = 0,
    HINT_AT_BAR_TOO = 1,
    HINT_AT_BALL = 2,
    HINT_AT_FINISH = 3,
    HINT_AT_SPRING = 4,
    HINT_AT_HOLE = 5,
};

struct STutorialHint {
    char text[512]; // empty: a free record
    float start, end;
    int anchor;
    int objectIndex;
};

struct STutorial {
    uint32_t levelUID;
    char title[32];
    char intro[256];
    STutorialHint hints[TUTORIAL_HINTS];
};
extern const STutorial gTutorials[TUTORIAL_COUNT];

extern int gTutorialIndex; // of the level being played, -1 for other levels
extern int gTutorialIntro; // the intro box waits before play
extern Texture* gTutorialPicture;
extern CRecord gTutorialRecord;
extern int gMessageBoxStage; // 0 closed, 1 intro, 2 outro
extern CTextButton gBoxButtonLeft, gBoxButtonRight;
extern int gBoxHeader, gBoxWidth, gBoxHeight;
extern const char* gBoxTitle;
extern const char* gBoxText;

// The detection of Game_StartLevel (start modes 0 and 1) for the current level and player.
void Tutorial_Detect();
// The picture of the intro box, "Levels/tuti%02i.tga" with the tutorial's number.
void Tutorial_LoadPicture(int tutorialIndex);
void Tutorial_ReleasePicture();
void Tutorial_ShowIntro(int stage);
void Tutorial_AskReplay();
void Tutorial_DrawOverlay();
void Tutorial_DrawHints();

// How much of a hint shows at a level time: 0 outside, rising and falling over 0.3 s at
// its ends, 1 between.
float Tutorial_HintAlpha(const STutorialHint& hint, float levelTime);
// The object a hint's anchor names, its index cut to the last of the level's objects;
// 0 when the anchor names no object or the level has none of that kind.
int Tutorial_HintObject(int anchor, int objectIndex, float* x, float* y, float* z);
// The message box's panels (screen pixels) for the current box height.
void Tutorial_BoxPanels(int* left, int* titleTop, int* bodyTop, int* right, int* bottom);
