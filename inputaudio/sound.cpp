// CSound: a static or streamed sound on DirectSound buffers.
#include "inputaudio/sound.h"

#include "inputaudio/oggsource.h"
#include "inputaudio/wavesource.h"

#include <cstdlib>
#include <cstring>

namespace {

// "ogg" exactly, as the game names its music; everything else is read as WAV.
bool HasOggExtension(const char* path) {
    // The last dot decides, so "a.b.ogg" is Ogg. The comparison is case-sensitive, and a name
    // without a dot is read as WAV.
    const char* dot = std::strrchr(path, '.');
    return dot && std::strcmp(dot + 1, "ogg") == 0;
}

CSoundSource* OpenSource(const char* path) {
    CSoundSource* source = nullptr;
    if (HasOggExtension(path))
        source = new COggSource();
    else
        source = new CWaveSource();
    // A failed open is not reported here. For an Ogg source GetFormat then returns null,
    // CreateBuffer refuses it, and the sound ends up without buffers.
    source->Open(path);
    source->Reset();
    return source;
}

uint8_t SilenceByte(const WAVEFORMATEX& format) {
    // 8-bit PCM is unsigned with its midpoint at 0x80, while 16-bit PCM is signed around 0.
    return format.wBitsPerSample == 8 ? 0x80 : 0x00;
}

void AddToSoundList(CSound* sound) {
    // The flag keeps a sound from entering the list twice, which is why the removal below can stop
    // at its first match.
    if (sound->listed)
        return;
    gSoundList.Add(sound);
    sound->listed = 1;
}

void RemoveFromSoundList(CSound* sound) {
    for (uint32_t i = 0; i < gSoundList.count; ++i) {
        if (gSoundList[i] == sound) {
            gSoundList.RemoveAt(static_cast<int>(i));
            break;
        }
    }
    sound->listed = 0;
}

} // namespace

CSound::~CSound() {
    Release();
}

int CSound::Load(const char* path, uint32_t loadFlags, int count) {
    // A stream size of 0 makes the buffer as large as the source's GetSize.
    return OpenSourceAndBuffers(path, loadFlags | SOUND_CTRL_VOLUME, 0, count);
}

// The size is fixed in bytes, so the time it covers depends on the source: 22050 Hz 16-bit mono
// uses 44100 bytes a second and gets four seconds.
int CSound::OpenStream(const char* path, uint32_t openFlags) {
    // One second of 44.1 kHz 16-bit stereo whatever the source delivers.
    return OpenSourceAndBuffers(path, openFlags | SOUND_STREAMED | SOUND_CTRL_VOLUME,
                                SOUND_STREAM_BUFFER_BYTES, 1);
}

int CSound::OpenSourceAndBuffers(const char* path, uint32_t soundFlags, uint32_t streamBytes,
                                 int count) {
    if (!Sound_IsInitialised())
        return 0;
    if (!path)
        path = "";
    Release(); // a reloaded sound starts afresh
    // Held until return, so a walk of the sound list on the watchdog thread waits until this sound
    // is completely set up.
    CSoundLock lock;
    source = OpenSource(path);
    const WAVEFORMATEX* sourceFormat = source->GetFormat();
    CreateBuffer(sourceFormat, streamBytes ? streamBytes : source->GetSize(), soundFlags, count);

    std::strncpy(name, path, SOUND_NAME_LENGTH - 1);
    // strncpy leaves no terminator when the path has 63 characters or more; the name then keeps
    // the first 63.
    name[SOUND_NAME_LENGTH - 1] = '\0';
    flags = soundFlags;
    format = sourceFormat ? *sourceFormat : WAVEFORMATEX{};
    format.cbSize = 0; // the extra format bytes stay with the source
    frequency = format.nSamplesPerSec;
    severalBuffers = count > 1;
    volume = 1.0f;
    streamed = (soundFlags & SOUND_STREAMED) != 0;
    // CreateBuffer has already filled the whole buffer, so the first refill begins at offset 0,
    // once the play cursor has moved on.
    streamWriteOffset = 0;
    // Listed even when the file could not be used: it then has no buffers.
    AddToSoundList(this);
    return buffers.count > 0;
}

HRESULT CSound::CreateBuffer(const WAVEFORMATEX* bufferFormat, uint32_t size, uint32_t bufferFlags,
                             int count) {
    IDirectSound8* directSound = Sound_GetDirectSound();
    if (!directSound)
        return DSERR_UNINITIALIZED;
    if (!bufferFormat || size == 0 || count < 1)
        return E_INVALIDARG;
    bufferCount = static_cast<uint32_t>(count);
    // Set before FillBuffer runs, which locks this many bytes; UpdateStream later wraps its write
    // offset at the same value.
    bufferSize = size;

    DSBUFFERDESC desc = {};
    desc.dwSize = sizeof(DSBUFFERDESC);
    desc.dwFlags = DSBCAPS_STATIC;
    // DirectSound accepts volume, frequency and pan changes only on buffers created with the
    // matching capability bit.
    if (bufferFlags & SOUND_CTRL_VOLUME)
        desc.dwFlags |= DSBCAPS_CTRLVOLUME;
    if (bufferFlags & SOUND_CTRL_FREQUENCY)
        desc.dwFlags |= DSBCAPS_CTRLFREQUENCY;
    if (bufferFlags & SOUND_CTRL_PAN)
        desc.dwFlags |= DSBCAPS_CTRLPAN;
    desc.dwBufferBytes = size;
    desc.lpwfxFormat = const_cast<WAVEFORMATEX*>(bufferFormat);
    desc.guid3DAlgorithm = GUID_NULL;

    IDirectSoundBuffer* first = nullptr;
    HRESULT result = directSound->CreateSoundBuffer(&desc, &first, nullptr);
    const HRESULT created = result; // DS_NO_VIRTUALIZATION is a success, returned in the end
    if (FAILED(result) || !first) {
        ReleaseBuffers();
        return FAILED(result) ? result : E_FAIL;
    }
    buffers.Add(first);
    for (int i = 1; i < count; ++i) {
        IDirectSoundBuffer* duplicate = nullptr;
        result = directSound->DuplicateSoundBuffer(first, &duplicate);
        if (FAILED(result) || !duplicate) {
            // Drops the first buffer and the duplicates made so far, so a sound has either all the
            // requested buffers or none.
            ReleaseBuffers();
            return FAILED(result) ? result : E_FAIL;
        }
        buffers.Add(duplicate);
    }
    // The duplicates share the first buffer's samples.
    FillBuffer(first);
    for (IDirectSoundBuffer* buffer : buffers)
        buffer->SetCurrentPosition(0);
    return created;
}

void CSound::FillBuffer(IDirectSoundBuffer* buffer) {
    if (!buffer || !source)
        return;
    source->Reset();
    // A lost buffer cannot be locked, so it is restored first.
    DSBuffer_Restore(buffer);
    void* region = nullptr;
    DWORD regionBytes = 0;
    // Locking the entire buffer from offset 0 yields one contiguous region, so the second pointer
    // pair can be null.
    if (FAILED(buffer->Lock(0, bufferSize, &region, &regionBytes, nullptr, nullptr,
                            DSBLOCK_ENTIREBUFFER)))
        return;
    const WAVEFORMATEX* sourceFormat = source->GetFormat();
    std::memset(region, sourceFormat ? SilenceByte(*sourceFormat) : 0, regionBytes);
    ReadSource(region, regionBytes);
    buffer->Unlock(region, regionBytes, nullptr, 0);
}

// For a request of 10000 bytes and a source holding 4000, the reads give 4000, 4000 and 2000 with
// a rewind between them. An Ogg source loops inside its own Read, so normally one pass is enough.
uint32_t CSound::ReadSource(void* destination, uint32_t n) {
    if (!source || n == 0)
        return 0;
    uint8_t* out = static_cast<uint8_t*>(destination);
    uint32_t total = 0;
    bool justRewound = false;
    while (total < n) {
        const uint32_t got = source->Read(out + total, n - total);
        total += got;
        if (total >= n)
            break;
        // A first read of 0 may only mean that the source stood at its end, so it is rewound once
        // before giving up. Without this exit an empty source would keep the loop running forever.
        if (got == 0 && justRewound) {
            // Nothing even from the start: an empty or unreadable source.
            const WAVEFORMATEX* sourceFormat = source->GetFormat();
            std::memset(out + total, sourceFormat ? SilenceByte(*sourceFormat) : 0, n - total);
            break;
        }
        source->Reset();
        justRewound = true;
    }
    return total;
}

IDirectSoundBuffer* CSound::GetFreeBuffer() {
    if (buffers.count == 0)
        return nullptr;
    if (buffers.count == 1)
        return buffers[0];
    for (IDirectSoundBuffer* buffer : buffers) {
        DWORD status = 0;
        // A buffer whose status cannot be read counts as busy.
        if (SUCCEEDED(buffer->GetStatus(&status)) && !(status & DSBSTATUS_PLAYING))
            return buffer;
    }
    // All copies busy: one of them is cut short.
    return buffers[static_cast<uint32_t>(std::rand()) % buffers.count];
}

void CSound::PlayBuffer(DWORD playFlags) {
    IDirectSoundBuffer* buffer = GetFreeBuffer();
    if (!buffer)
        return;
    // Stopping, rewinding and setting the controls all come before Play, so the first samples are
    // already heard at the right volume, rate and pan.
    buffer->Stop();
    buffer->SetCurrentPosition(0);
    // This is where a sound with several buffers picks up a volume that SetVolume only stored.
    if (flags & SOUND_CTRL_VOLUME)
        DSBuffer_SetVolume(buffer, volume, streamed);
    if (flags & SOUND_CTRL_FREQUENCY)
        buffer->SetFrequency(frequency);
    if (flags & SOUND_CTRL_PAN)
        DSBuffer_SetPan(buffer, pan);
    buffer->Play(0, 0, playFlags);
}

void CSound::Play() {
    if (!Sound_IsInitialised())
        return;
    // A stream's buffer holds just a short stretch of the music, so playing it once would stop at
    // the buffer's end.
    if (streamed) {
        PlayLooped();
        return;
    }
    PlayBuffer(0);
}

void CSound::PlayLooped() {
    if (!Sound_IsInitialised())
        return;
    PlayBuffer(DSBPLAY_LOOPING);
}

void CSound::SetVolume(float linearVolume) {
    if (!Sound_IsInitialised())
        return;
    volume = linearVolume;
    if (!severalBuffers && buffers.count > 0)
        DSBuffer_SetVolume(buffers[0], volume, streamed);
}

void CSound::ApplyVolume() {
    // Passing the stored value through again makes DSBuffer_SetVolume recompute it with the
    // current master volume.
    SetVolume(volume);
}

void CSound::ReleaseBuffers() {
    for (IDirectSoundBuffer* buffer : buffers)
        buffer->Release();
    buffers.Clear();
    bufferCount = 0;
}

void CSound::Release() {
    if (!Sound_IsInitialised())
        return;
    // Waits for a refill in progress on the watchdog thread, so the source is not deleted while
    // ReadSource is using it.
    CSoundLock lock;
    ReleaseBuffers();
    if (source) {
        source->Close();
        delete source;
        source = nullptr;
    }
    lockedRegion = nullptr;
    lockedBytes = 0;
    RemoveFromSoundList(this);
}

// With a 176400-byte buffer, a write offset of 170000 and the cursor at 5000, this call refills
// the 6400 bytes up to the end and the offset becomes 0. The next call, with the cursor at 8000,
// refills the first 8000. A region therefore never crosses the buffer's end, and one locked
// pointer is enough.
void CSound::UpdateStream() {
    CSoundLock lock;
    if (!streamed || !source || buffers.count == 0 || bufferSize == 0)
        return;
    IDirectSoundBuffer* buffer = buffers[0];
    DSBuffer_Restore(buffer);
    DWORD playCursor = 0;
    if (FAILED(buffer->GetCurrentPosition(&playCursor, nullptr)))
        return;
    // The part that has played since the last refill; when the cursor has wrapped, up to
    // the end of the buffer now and from the start on the next update.
    const uint32_t regionBytes = playCursor >= streamWriteOffset ? playCursor - streamWriteOffset
                                                                 : bufferSize - streamWriteOffset;
    // The cursor stands where the last refill ended, so there is nothing to replace.
    if (regionBytes == 0)
        return;
    void* region = nullptr;
    DWORD lockedSize = 0;
    if (FAILED(buffer->Lock(streamWriteOffset, regionBytes, &region, &lockedSize, nullptr, nullptr,
                            0)))
        return;
    lockedRegion = region;
    lockedBytes = lockedSize;
    // Decoding happens here, with only the sound mutex held: the mixer keeps playing.
    ReadSource(region, lockedSize);
    streamWriteOffset = (streamWriteOffset + lockedSize) % bufferSize;
    buffer->Unlock(region, lockedSize, nullptr, 0);
}
