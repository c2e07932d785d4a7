// What the game screen opens and closes with: the impact samples, the screen set-up, the
// game-screen textures and the pause flag.
#include "gamescreen/gameresources.h"

#include "core/d3dapp.h"
#include "gamescreen/gamerender.h"
#include "graphics/texture.h"
#include "inputaudio/sound.h"
#include "world/gameflow.h"
#include "world/simevents.h"

#include <cstdio>

// Loads and frees two sets of game screen resources with separate lifetimes. Game_LoadResources
// and Game_FreeResources handle the impact samples, GameTextures_Load and GameTextures_Release the
// textures, and neither pair calls the other. The texture slots are null until loaded and again
// after release. Loading overwrites a slot without releasing what it held, so a release belongs
// between two texture loads.
Texture* gHelperTexture = nullptr;
Texture* gBallShadowTexture = nullptr;
Texture* gHoleTexture = nullptr;
Texture* gFinishTexture = nullptr;
Texture* gSpringTexture = nullptr;
Texture* gMagnetTextures[2] = {};
// Indexed by the digit itself: slots 1 to 9 are filled and slot 0 stays null.
Texture* gNumberTextures[10] = {};

namespace {

const char* const kSpringSamples[] = {"Sound/Spring1.wav", "Sound/Spring2.wav",
                                      "Sound/Spring3.wav"};
const char* const kWallSamples[] = {"Sound/Wall1.wav", "Sound/Wall2.wav", "Sound/Wall3.wav"};
const char* const kBallSamples[] = {"Sound/Low1.wav", "Sound/Low2.wav", "Sound/Hi1.wav",
                                    "Sound/Hi2.wav",  "Sound/Hi3.wav",  "Sound/Hi4.wav"};

template <size_t N>
void LoadGroup(CPtrArray<CSound>* group, const char* const (&names)[N]) {
    // Opening the screen twice must not leave two sets of samples behind.
    PtrArray_DeleteAll(group);
    for (const char* name : names)
        SoundGroup_Add(group)->Load(name, 0, 1);
}

// The step runs after the load whatever LoadTexture returned, so a caller's count advances even
// for a null texture.
void LoadCounted(Texture** slot, const char* name, void (*step)()) {
    *slot = LoadTexture(name);
    if (step)
        step();
}

void Release(Texture** slot) {
    ReleaseTexture(*slot);
    *slot = nullptr;
}

} // namespace

void Game_LoadResources() {
    LoadGroup(&gSpringSounds, kSpringSamples);
    LoadGroup(&gWallSounds, kWallSamples);
    LoadGroup(&gBallSounds, kBallSamples);
    Game_SetUpScreen();
}

void Game_FreeResources() {
    // Leaves the pause flag at 1, which Game_LoadResources does not itself clear; Game_Resume
    // does.
    Game_Pause();
    PtrArray_DeleteAll(&gWallSounds);
    PtrArray_DeleteAll(&gBallSounds);
    PtrArray_DeleteAll(&gSpringSounds);
}

void GameTextures_Load(void (*step)()) {
    LoadCounted(&gBallShadowTexture, "Tmap/ballShadow.tga", step);
    LoadCounted(&gMagnetTextures[0], "Tmap/magnet1.tga", step);
    LoadCounted(&gMagnetTextures[1], "Tmap/magnet2.tga", step);
    LoadCounted(&gHoleTexture, "Tmap/hole.tga", step);
    LoadCounted(&gSpringTexture, "Tmap/spring.tga", step);
    LoadCounted(&gHelperTexture, "Tmap/helper.tga", step);
    // No step here: the six loads above and the nine numbers below make 15 calls for 16 textures,
    // so a progress total has to count 15.
    LoadCounted(&gFinishTexture, "Tmap/finish.tga", nullptr);
    for (int i = 1; i <= 9; ++i) {
        char name[32];
        std::snprintf(name, sizeof(name), "Tmap/num%i.tga", i);
        LoadCounted(&gNumberTextures[i], name, step);
    }
}

void GameTextures_Release() {
    for (int i = 9; i >= 1; --i)
        Release(&gNumberTextures[i]);
    Release(&gHelperTexture);
    Release(&gSpringTexture);
    Release(&gHoleTexture);
    Release(&gMagnetTextures[1]);
    Release(&gMagnetTextures[0]);
    Release(&gFinishTexture);
    Release(&gBallShadowTexture);
}

void Game_Pause() {
    gGamePaused = 1;
    App_ShowCursor(1);
}

// The cursor stays shown here too; only the flag differs from Game_Pause.
void Game_Resume() {
    gGamePaused = 0;
    App_ShowCursor(1);
}

int Game_IsPaused() {
    return gGamePaused;
}
