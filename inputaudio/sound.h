// Sound: every sound of the game is a CSound on DirectSound 8. Static sounds (impacts,
// GUI clicks, the finish jingle) hold the whole sample in one buffer and its duplicates;
// the music is a streamed sound, a one-second looping buffer refilled from an Ogg Vorbis
// source as it plays. The sound system (Sound_*) owns the DirectSound object, the list
// of live sounds, the effects and music master volumes, the per-frame stream refill and
// the watchdog thread that refills the streams when the main loop stalls.
//
// Threads: the main thread loads, plays, sets volumes, refills and releases; the
// watchdog thread only refills. The sound mutex (recursive) serialises loading,
// releasing, every walk of gSoundList and the refills. Play and SetVolume run on the
// main thread without it.
#pragma once

#include "core/array.h"
#include "inputaudio/soundsource.h"
#include "platform/dsound/dsound.h"

#include <cstdint>

class CByteBuffer;

// CSound::flags
#define SOUND_CTRL_VOLUME 0x0001u
#define SOUND_CTRL_FREQUENCY 0x0002u
#define SOUND_CTRL_PAN 0x0004u
#define SOUND_STREAMED 0x8000u

#define SOUND_NAME_LENGTH 64
// One second of 44.1 kHz 16-bit stereo: the size of a stream buffer whatever the
// source's format.
#define SOUND_STREAM_BUFFER_BYTES 176400u
// The main loop refills every frame; the watchdog steps in when it has not for this long.
#define SOUND_WATCHDOG_INTERVAL_MS 200u

// An entry of gSoundList; its destructor takes it off the list.
class CSoundListItem {
public:
    int listed = 0; // 1 while the item is in gSoundList

    CSoundListItem() = default;
    CSoundListItem(const CSoundListItem&) = delete;
    CSoundListItem& operator=(const CSoundListItem&) = delete;
    virtual ~CSoundListItem();
};

class CSound : public CSoundListItem {
public:
    char name[SOUND_NAME_LENGTH] = {}; // the path it was opened with
    uint32_t flags = 0;                // SOUND_CTRL_*, SOUND_STREAMED
    WAVEFORMATEX format = {};          // the source's format
    int severalBuffers = 0;            // created with more than one buffer
    int streamed = 0;                  // takes the music master volume, else the effects one
    float volume = 1.0f;               // linear 0..1
    uint32_t frequency = 0;            // the format's sample rate
    float pan = 0.0f;                  // -1..1
    CSoundSource* source = nullptr;    // owned
    uint32_t bufferCount = 0;
    uint32_t bufferSize = 0;                   // bytes
    CPtrArray<IDirectSoundBuffer> buffers{16}; // the first one made, the rest duplicates
    uint32_t streamWriteOffset = 0;            // bytes
    void* lockedRegion = nullptr;              // the region last locked for refilling
    uint32_t lockedBytes = 0;

    CSound() = default;
    ~CSound() override;

    // A static sound with `bufferCount` buffers holding the whole sample. The sound is
    // listed even when the file is missing or unreadable; it then has no buffers and
    // plays nothing. Returns 1 when it has buffers.
    int Load(const char* path, uint32_t loadFlags, int bufferCount);
    // A streamed sound: one looping buffer of SOUND_STREAM_BUFFER_BYTES, refilled by
    // UpdateStream. Play it with PlayLooped. Returns 1 when it has a buffer.
    int OpenStream(const char* path, uint32_t openFlags);
    // The DirectSound buffers: the first one created and filled from the source, the
    // others duplicates of it. Returns 0, DS_NO_VIRTUALIZATION or a failure code; on
    // failure the sound keeps no buffers.
    HRESULT CreateBuffer(const WAVEFORMATEX* bufferFormat, uint32_t size, uint32_t bufferFlags,
                         int count);
    // Streamed: PlayLooped. Static: a free buffer plays once from the start.
    void Play();
    void PlayLooped();
    // Stores the volume; a single-buffer sound applies it at once, a several-buffer
    // sound at its next Play.
    void SetVolume(float linearVolume);
    void ApplyVolume();
    // Under the sound mutex: releases the buffers, closes and frees the source and takes
    // the sound off gSoundList.
    void Release();
    // Refills the part of a stream's buffer that has played since the last refill.
    void UpdateStream();

    // A buffer to play: the only one, else the first that is not playing, else a random
    // one (which is cut short). NULL when the sound has no buffers.
    IDirectSoundBuffer* GetFreeBuffer();
    // Rewinds the source and fills the whole buffer from it.
    void FillBuffer(IDirectSoundBuffer* buffer);
    // Reads n bytes from the source, rewinding it after each short read so that looping
    // material wraps without a gap; an empty or unreadable source gives silence. Returns
    // the bytes read from the source.
    uint32_t ReadSource(void* destination, uint32_t n);

private:
    int OpenSourceAndBuffers(const char* path, uint32_t soundFlags, uint32_t streamBytes,
                             int count);
    void PlayBuffer(DWORD playFlags);
    void ReleaseBuffers();
};

// Every listed CSound.
extern CPtrArray<CSound> gSoundList;

// Starts the sound system for the window: the DirectSound object with a 44.1 kHz 16-bit
// stereo primary buffer, both master volumes 0, and the watchdog thread. Returns 1, or
// the failing code (0 when the mutex cannot be made). After a failure every sound
// operation does nothing and the game runs silent.
HRESULT Sound_Init(HWND window);
// Stops the watchdog, releases every listed sound, the primary buffer and DirectSound.
void Sound_Close();
// Under the sound mutex: notes the refill time and refills every listed stream.
void Sound_UpdateStreams();
// Store a master volume (linear) and re-apply the volumes of the sounds it governs: the
// effects master the static sounds, the music master the streamed ones.
void Sound_SetSfxVolume(float linearVolume);
void Sound_SetMusicVolume(float linearVolume);
// Creates the primary buffer and sets its PCM format.
HRESULT Sound_SetPrimaryFormat(int channels, int rate, int bits);
// The sound block of the settings file is empty: the reader returns its cursor
// unchanged, the writer writes nothing and returns 1 (signatures of SSettingsBlockHandlers).
const uint8_t* Sound_LoadSettings(const uint8_t* cursor, uint32_t size);
int Sound_SaveSettings(CByteBuffer* buffer);

int Sound_IsInitialised();
IDirectSound8* Sound_GetDirectSound();
float Sound_GetSfxVolume();
float Sound_GetMusicVolume();

// The sound mutex, for code that walks gSoundList or touches a stream's source. Before
// Sound_Init and after Sound_Close there is no mutex and these do nothing.
void Sound_Lock();
void Sound_Unlock();

class CSoundLock {
public:
    CSoundLock() { Sound_Lock(); }
    ~CSoundLock() { Sound_Unlock(); }
    CSoundLock(const CSoundLock&) = delete;
    CSoundLock& operator=(const CSoundLock&) = delete;
};

// Linear volume (already times the master) to hundredths of a dB:
// trunc(2000 x log10(x)) in -10000..0, -10000 at or below 0.00001.
LONG Sound_VolumeToHundredthsDb(float linear);
// Pan -1..1 to DirectSound's pan: trunc(+-10000 x log10(1 + |p|)) in -10000..10000.
LONG Sound_PanToHundredthsDb(float pan);

// Sets a buffer's volume from a linear volume times the master of its kind. While the
// masters are being re-applied the buffer first gets a value 10 above, so that the
// device takes the value even when it equals the previous one.
void DSBuffer_SetVolume(IDirectSoundBuffer* buffer, float linearVolume, int streamed);
void DSBuffer_SetPan(IDirectSoundBuffer* buffer, float pan);
// Restores a lost buffer (waiting 10 ms after each DSERR_BUFFERLOST). Returns 1 when a
// restore happened.
int DSBuffer_Restore(IDirectSoundBuffer* buffer);

// The music: one streamed sound, switched between the menu and the game.
class CMusicPlayer {
public:
    CSound* stream = nullptr; // owned
    char fileName[256] = {};  // a name has at most 255 characters

    CMusicPlayer() = default;
    CMusicPlayer(const CMusicPlayer&) = delete;
    CMusicPlayer& operator=(const CMusicPlayer&) = delete;
    ~CMusicPlayer();

    // Nothing happens when name is the playing file's (exact, case-sensitive) and force
    // is 0. Otherwise the current stream is released and the file streams in a loop.
    void Play(const char* musicName, int force);
};

extern CMusicPlayer gMusicPlayer;
