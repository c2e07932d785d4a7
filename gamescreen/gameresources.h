// The small services of the game screen beside its drawing: the resources it opens with
// (impact samples, render states, lights, fog and camera), the game-screen textures, the
// three impact-sound groups and the rule that picks a sample by strength, the pause flag,
// the copy of the back buffer into the screen capture and the 128 x 64 level icon.
#pragma once

#include "core/array.h"

#include <cstddef>
#include <cstdint>

class CSound;
class Texture;
class Image;

// The impact groups; a stronger impact picks a later sample of its group.
extern CPtrArray<CSound> gWallSounds;   // "Sound/Wall1.wav" .. "Sound/Wall3.wav"
extern CPtrArray<CSound> gBallSounds;   // "Sound/Low1.wav", "Low2", "Hi1" .. "Hi4"
extern CPtrArray<CSound> gSpringSounds; // "Sound/Spring1.wav" .. "Sound/Spring3.wav"

// The game-screen textures, loaded with the application-wide resources (the loading
// screen) and shared through the texture manager; NULL while not loaded.
extern Texture* gHelperTexture;      // "Tmap/helper.tga": the frame around the board
extern Texture* gBallShadowTexture;  // "Tmap/ballShadow.tga": square ball shadows
extern Texture* gHoleTexture;        // "Tmap/hole.tga"
extern Texture* gFinishTexture;      // "Tmap/finish.tga": finish circles, ball highlight
extern Texture* gSpringTexture;      // "Tmap/spring.tga"
extern Texture* gMagnetTextures[2];  // "Tmap/magnet1.tga" (repels), "Tmap/magnet2.tga"
extern Texture* gNumberTextures[10]; // "Tmap/num%i.tga" for 1..9; entry 0 holds none

// The screen-sized image that receives copies of the back buffer (the frozen frame under
// the menus, the level icon's source); NULL until ScreenCapture_Create.
extern Image* gScreenCapture;

// Game screen open and close (the game, icon and editor states).
void Game_LoadResources();
void Game_FreeResources();

// The game-screen textures above, in the loading screen's order; `step` (when given) is
// called after each one that counts as a loading step. Release gives them all back.
void GameTextures_Load(void (*step)());
void GameTextures_Release();

// A new silent sound appended to the group (the group owns it); the caller loads it.
CSound* SoundGroup_Add(CPtrArray<CSound>* group);
// Deletes every sound of the array, last first, leaving it empty.
void PtrArray_DeleteAll(CPtrArray<CSound>* array);

// The pause flag (gGamePaused); both show the cursor.
void Game_Pause();
void Game_Resume();
int Game_IsPaused();

// The sample an impact of `kind` (EImpactKind) and `strength` plays in a group of
// `sampleCount` samples: 1 with its index and volume, or 0 when nothing plays (sounds
// muted, an empty group, a wall or ball hit below 0.02, a strength that is no number).
struct SImpactChoice {
    int index;
    float volume;
};
int ImpactSound_Choose(int kind, float strength, int sampleCount, SImpactChoice* choice);
// The impact hook the game screen registers: chooses from the kind's group and plays it.
void ImpactSounds_Play(int kind, float strength);

// The screen capture: created screen-sized in the back-buffer format; deleted at shutdown.
void ScreenCapture_Create();
void ScreenCapture_Delete();
// Copies the back buffer into gScreenCapture and reads it back so its pixels can be read.
void CaptureScreen();

// The pause image: the last frame kept while the game window has no focus (a
// screen-sized render target in the back-buffer format). The main glue creates it at
// start-up, captures into it when the focus goes and draws it under the paused screen.
extern Image* gPauseImage;
void PauseImage_Create();
void PauseImage_Delete();
// Copies the back buffer into the pause image.
void PauseImage_Capture();

// The level icon: 128 x 64 pixels, each the mean of a 6 x 6 block of the band of screen
// rows 90..513 and columns 0..798 of an 800 x 600 frame, written as an uncompressed
// 24-bit TGA (blue, green, red; bottom row first) of 18 + 24576 bytes.
#define LEVEL_ICON_WIDTH 128
#define LEVEL_ICON_HEIGHT 64
#define LEVEL_ICON_HEADER_BYTES 18
#define LEVEL_ICON_PIXEL_BYTES (LEVEL_ICON_WIDTH * LEVEL_ICON_HEIGHT * 3)
// The frame the icon is taken from must reach this far.
#define LEVEL_ICON_SOURCE_WIDTH 800
#define LEVEL_ICON_SOURCE_HEIGHT 514

// Reads the A8R8G8B8 colour of a source pixel.
typedef uint32_t (*LevelIconPixelReader)(void* context, int x, int y);
// Fills `pixels` (LEVEL_ICON_PIXEL_BYTES) with the icon in file order: blue, green, red,
// the picture's bottom row first.
void LevelIcon_Downsample(LevelIconPixelReader read, void* context, uint8_t* pixels);
// Writes header and pixels at path through the file system; 0 when it cannot be opened.
int LevelIcon_WriteFile(const char* path, const uint8_t* pixels);
// "<level path without extension>Icon.tga"; 0 when it does not fit outSize bytes.
int LevelIcon_PathFor(char* out, size_t outSize, const char* levelPath);
// Captures the screen and writes the level icon at path; a file that cannot be opened,
// or a capture smaller than the icon's source band, is skipped silently.
void SaveLevelThumbnail(const char* path);
