// The music player: the one streamed sound, switched between the menu and the game.
#include "inputaudio/sound.h"

#include <cstring>

CMusicPlayer gMusicPlayer;

CMusicPlayer::~CMusicPlayer() {
    delete stream;
    stream = nullptr;
}

void CMusicPlayer::Play(const char* musicName, int force) {
    if (!musicName)
        return;
    // The menu asks for its music every time it opens; only a forced switch (the game
    // screen) restarts a tune that is already playing.
    if (!force && std::strcmp(musicName, fileName) == 0)
        return;
    if (stream) {
        stream->Release();
        delete stream;
        stream = nullptr;
    }
    stream = new CSound();
    stream->OpenStream(musicName, 0);
    std::strncpy(fileName, musicName, sizeof(fileName) - 1);
    fileName[sizeof(fileName) - 1] = '\0';
    stream->PlayLooped();
}
