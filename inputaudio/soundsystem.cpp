// The sound system: the DirectSound object, the list of live sounds, the master volumes,
// the per-frame stream refill and the watchdog thread.
#include "inputaudio/sound.h"

#include "core/dxloader.h"
#include "core/trace.h"
#include "platform/win32/threads.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>

CPtrArray<CSound> gSoundList{16};

namespace {

IDirectSound8* sDirectSound = nullptr;
IDirectSoundBuffer* sPrimaryBuffer = nullptr;
HWND sWindow = nullptr;
std::atomic<int> sInitialised{0};

// A Win32 mutex, so recursive: a list walk that releases sounds takes it again.
HANDLE sSoundMutex = nullptr;

float sSfxMaster = 0.0f;
float sMusicMaster = 0.0f;
int sReapplying = 0; // 1 while a master-volume setter re-applies volumes

std::atomic<DWORD> sRefillTime{0}; // timeGetTime of the last stream refill

HANDLE sWatchdogThread = nullptr;
DWORD sWatchdogThreadId = 0;
std::atomic<int> sWatchdogStop{0};

// The main loop refills every frame; when it stalls (a level loading, a window being
// dragged) the music would run dry within a second, so this thread refills instead.
DWORD WINAPI WatchdogLoop(LPVOID) {
    while (!sWatchdogStop) {
        const int32_t sinceRefill = static_cast<int32_t>(timeGetTime() - sRefillTime.load());
        if (std::abs(sinceRefill) > static_cast<int32_t>(SOUND_WATCHDOG_INTERVAL_MS))
            Sound_UpdateStreams();
        Sleep(SOUND_WATCHDOG_INTERVAL_MS);
    }
    return 0;
}

void StopWatchdog() {
    if (!sWatchdogThread)
        return;
    sWatchdogStop = 1;
    WaitForSingleObject(sWatchdogThread, INFINITE);
    CloseHandle(sWatchdogThread);
    sWatchdogThread = nullptr;
    sWatchdogThreadId = 0;
}

void ReleaseDirectSound() {
    if (sPrimaryBuffer) {
        sPrimaryBuffer->Release();
        sPrimaryBuffer = nullptr;
    }
    if (sDirectSound) {
        sDirectSound->Release();
        sDirectSound = nullptr;
    }
}

// Under the sound mutex: re-applies the volume of every listed sound of one kind.
void ReapplyVolumes(int streamedSounds) {
    CSoundLock lock;
    sReapplying = 1;
    for (uint32_t i = 0; i < gSoundList.count; ++i) {
        CSound* sound = gSoundList[i];
        if ((sound->streamed != 0) == (streamedSounds != 0))
            sound->ApplyVolume();
    }
    sReapplying = 0;
}

} // namespace

CSoundListItem::~CSoundListItem() {
    // Only a listed item touches the list, so sounds that outlive Sound_Close (globals
    // destroyed at exit) never reach the list or the mutex.
    if (!listed)
        return;
    CSoundLock lock;
    for (uint32_t i = 0; i < gSoundList.count; ++i) {
        if (gSoundList[i] == this) {
            gSoundList.RemoveAt(static_cast<int>(i));
            break;
        }
    }
    listed = 0;
}

void Sound_Lock() {
    if (sSoundMutex)
        WaitForSingleObject(sSoundMutex, INFINITE);
}

void Sound_Unlock() {
    if (sSoundMutex)
        ReleaseMutex(sSoundMutex);
}

HRESULT Sound_Init(HWND window) {
    // What an earlier start left goes first: its sounds belong to its DirectSound object.
    if (sInitialised)
        Sound_Close();
    StopWatchdog();
    ReleaseDirectSound();
    sWindow = window;

    if (!sSoundMutex)
        sSoundMutex = CreateMutexA(nullptr, FALSE, nullptr);
    if (!sSoundMutex)
        return 0;
    // Through the entry point the DirectX loader resolved, as Direct3D and DirectInput
    // are made: without it there is no sound.
    HRESULT result =
        gDirectSoundCreate8 ? gDirectSoundCreate8(nullptr, &sDirectSound, nullptr) : DSERR_NODRIVER;
    if (FAILED(result)) {
        DebugTrace("Sound_Init: DirectSoundCreate8 failed (0x%08X), no sound\n",
                   static_cast<unsigned>(result));
        sDirectSound = nullptr;
        return result;
    }
    result = sDirectSound->SetCooperativeLevel(window, DSSCL_PRIORITY);
    if (SUCCEEDED(result))
        result = Sound_SetPrimaryFormat(2, 44100, 16);
    if (FAILED(result)) {
        DebugTrace("Sound_Init: DirectSound set-up failed (0x%08X), no sound\n",
                   static_cast<unsigned>(result));
        ReleaseDirectSound();
        return result;
    }
    sSfxMaster = 0.0f;
    sMusicMaster = 0.0f;
    sInitialised = 1;
    sRefillTime = timeGetTime();
    sWatchdogStop = 0;
    sWatchdogThread = CreateThread(nullptr, 0, WatchdogLoop, nullptr, 0, &sWatchdogThreadId);
    if (!sWatchdogThread)
        DebugTrace("Sound_Init: no watchdog thread; the main loop alone refills\n");
    return 1;
}

void Sound_Close() {
    // The watchdog ends before anything it could refill is released.
    StopWatchdog();
    if (sInitialised) {
        CSoundLock lock;
        // Each release takes its sound off the list.
        while (gSoundList.count > 0) {
            CSound* sound = gSoundList[0];
            sound->Release();
            if (gSoundList.count > 0 && gSoundList[0] == sound) {
                gSoundList.RemoveAt(0);
                sound->listed = 0;
            }
        }
    }
    ReleaseDirectSound();
    sInitialised = 0;
    if (sSoundMutex) {
        CloseHandle(sSoundMutex);
        sSoundMutex = nullptr;
    }
}

void Sound_UpdateStreams() {
    if (!sInitialised)
        return;
    CSoundLock lock;
    sRefillTime = timeGetTime();
    for (uint32_t i = 0; i < gSoundList.count; ++i)
        gSoundList[i]->UpdateStream();
}

void Sound_SetSfxVolume(float linearVolume) {
    if (!sInitialised)
        return;
    sSfxMaster = linearVolume;
    ReapplyVolumes(0);
}

void Sound_SetMusicVolume(float linearVolume) {
    if (!sInitialised)
        return;
    sMusicMaster = linearVolume;
    ReapplyVolumes(1);
}

HRESULT Sound_SetPrimaryFormat(int channels, int rate, int bits) {
    if (!sDirectSound)
        return DSERR_UNINITIALIZED;
    if (sPrimaryBuffer) {
        sPrimaryBuffer->Release();
        sPrimaryBuffer = nullptr;
    }
    DSBUFFERDESC desc = {};
    desc.dwSize = sizeof(DSBUFFERDESC);
    desc.dwFlags = DSBCAPS_PRIMARYBUFFER;
    HRESULT result = sDirectSound->CreateSoundBuffer(&desc, &sPrimaryBuffer, nullptr);
    if (FAILED(result)) {
        sPrimaryBuffer = nullptr;
        return result;
    }
    WAVEFORMATEX primary = {};
    primary.wFormatTag = WAVE_FORMAT_PCM;
    primary.nChannels = static_cast<WORD>(channels);
    primary.nSamplesPerSec = static_cast<DWORD>(rate);
    primary.wBitsPerSample = static_cast<WORD>(bits);
    primary.nBlockAlign = static_cast<WORD>(bits / 8 * channels);
    primary.nAvgBytesPerSec = primary.nSamplesPerSec * primary.nBlockAlign;
    return sPrimaryBuffer->SetFormat(&primary);
}

const uint8_t* Sound_LoadSettings(const uint8_t* cursor, uint32_t) {
    return cursor;
}

int Sound_SaveSettings(CByteBuffer*) {
    return 1;
}

int Sound_IsInitialised() {
    return sInitialised;
}
IDirectSound8* Sound_GetDirectSound() {
    return sInitialised ? sDirectSound : nullptr;
}
float Sound_GetSfxVolume() {
    return sSfxMaster;
}
float Sound_GetMusicVolume() {
    return sMusicMaster;
}

LONG Sound_VolumeToHundredthsDb(float linear) {
    if (linear <= 0.00001f)
        return DSBVOLUME_MIN;
    const double hundredths = std::trunc(2000.0 * std::log10(static_cast<double>(linear)));
    return static_cast<LONG>(std::clamp(hundredths, -10000.0, 0.0));
}

LONG Sound_PanToHundredthsDb(float pan) {
    double hundredths = 0.0;
    if (pan > 0.0f)
        hundredths = std::trunc(10000.0 * std::log10(1.0 + static_cast<double>(pan)));
    else if (pan < 0.0f)
        hundredths = std::trunc(-10000.0 * std::log10(1.0 - static_cast<double>(pan)));
    return static_cast<LONG>(std::clamp(hundredths, -10000.0, 10000.0));
}

void DSBuffer_SetVolume(IDirectSoundBuffer* buffer, float linearVolume, int streamed) {
    if (!buffer)
        return;
    const float master = streamed ? sMusicMaster : sSfxMaster;
    const LONG hundredths = Sound_VolumeToHundredthsDb(master * linearVolume);
    if (sReapplying) {
        const LONG nudged = std::max<LONG>(std::min<LONG>(hundredths + 10, 0), DSBVOLUME_MIN);
        buffer->SetVolume(nudged);
    }
    buffer->SetVolume(hundredths);
}

void DSBuffer_SetPan(IDirectSoundBuffer* buffer, float pan) {
    if (buffer)
        buffer->SetPan(Sound_PanToHundredthsDb(pan));
}

int DSBuffer_Restore(IDirectSoundBuffer* buffer) {
    if (!buffer)
        return 0;
    DWORD status = 0;
    if (FAILED(buffer->GetStatus(&status)) || !(status & DSBSTATUS_BUFFERLOST))
        return 0;
    for (;;) {
        const HRESULT result = buffer->Restore();
        if (result != DSERR_BUFFERLOST)
            return SUCCEEDED(result) ? 1 : 0;
        Sleep(10);
    }
}
