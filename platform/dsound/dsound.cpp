// The DirectSound objects: the device object, the primary buffer and secondary buffers
// with their duplicates, all over the software mixer of dsoundmixer.cpp.
#include "platform/dsound/dsound.h"

#include "platform/dsound/dsoundmixer.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace {

using dsmix::Mixer;
using dsmix::SampleStore;
using dsmix::Voice;

// DirectSoundCreate8 reads this once for each object it makes, so a change affects only objects
// created afterwards. It is atomic because no lock guards it.
std::atomic<bool> sManualOutput{false};

// What a DirectSound object and its buffers share. Buffers keep it alive, so a buffer
// released after its DirectSound object is still safe to use (it just is not heard).
struct DeviceShared {
    // The mixer's own lock guards the attached voices, their samples, the gains and outputRate.
    // Code that needs both locks takes outputLock first and mixer.lock second, as SetFormat does.
    // Taking them the other way round elsewhere could deadlock.
    Mixer mixer;
    std::mutex outputLock; // the audio device handle and the cooperative level
    uint32_t output = 0;   // 0: no device (manual output or closed)
    bool manual = false;
    // 0 means the application has not chosen a level yet, and Play refuses to start anything until
    // it has.
    DWORD cooperativeLevel = 0;
};

// Accepts mono or stereo PCM at 8 or 16 bits whose block alignment matches its other fields:
// 16-bit stereo must give 2 * (16 / 8) = 4. The alignment is therefore 1, 2 or 4 once this passes,
// so the divisions by nBlockAlign elsewhere cannot divide by zero. nAvgBytesPerSec and cbSize are
// not looked at.
bool IsSupportedPcm(const WAVEFORMATEX& format) {
    if (format.wFormatTag != WAVE_FORMAT_PCM)
        return false;
    if (format.nChannels != 1 && format.nChannels != 2)
        return false;
    if (format.wBitsPerSample != 8 && format.wBitsPerSample != 16)
        return false;
    if (format.nSamplesPerSec < DSBFREQUENCY_MIN || format.nSamplesPerSec > DSBFREQUENCY_MAX)
        return false;
    return format.nBlockAlign == format.nChannels * (format.wBitsPerSample / 8);
}

class CDirectSound;

// Plays two roles chosen by constructor. A secondary buffer owns a Voice that the mixer reads
// directly, so its methods change that voice under mixer.lock and the next mix picks the change
// up. The primary buffer attaches no voice: it stands for the output format and the master gains.
// Methods whose names end in Locked expect the caller to hold mixer.lock already. The lock is not
// recursive, so they must not take it themselves.
class CSoundBuffer final : public IDirectSoundBuffer {
public:
    // A secondary buffer with fresh silent samples, or a duplicate sharing `samples`.
    CSoundBuffer(std::shared_ptr<DeviceShared> shared, DWORD caps, const WAVEFORMATEX& format,
                 DWORD bytes, std::shared_ptr<SampleStore> samples)
        : shared_(std::move(shared)), primary_(false), caps_(caps), format_(format), bytes_(bytes) {
        // Only the fixed structure is copied, not extra bytes that may follow the caller's format,
        // so the stored size of those bytes has to be 0.
        format_.cbSize = 0;
        voice_.samples = std::move(samples);
        voice_.channels = format.nChannels;
        voice_.bitsPerSample = format.wBitsPerSample;
        voice_.blockAlign = format.nBlockAlign;
        // Whole frames only: 10 bytes of 4-byte frames give 2 frames, and the last 2 bytes are not
        // counted.
        voice_.frameCount = bytes / format.nBlockAlign;
        voice_.frequency = format.nSamplesPerSec;
        std::lock_guard<std::mutex> guard(shared_->mixer.lock);
        // The mixer is given the address of a member, so this object must stay where it is until
        // the destructor detaches it. Attaching comes last so that the mixer meets a voice whose
        // fields are already filled in.
        shared_->mixer.Attach(&voice_);
    }

    // The primary buffer: the output format; its volume and pan act on the whole mix.
    CSoundBuffer(std::shared_ptr<DeviceShared> shared, DWORD caps)
        : shared_(std::move(shared)), primary_(true), caps_(caps), format_(), bytes_(0) {
        format_.wFormatTag = WAVE_FORMAT_PCM;
        format_.nChannels = 2;
        format_.wBitsPerSample = 16;
        {
            std::lock_guard<std::mutex> guard(shared_->mixer.lock);
            // The rate comes from the mixer instead of a constant, because an earlier primary
            // buffer may have changed it through SetFormat.
            format_.nSamplesPerSec = shared_->mixer.outputRate;
        }
        format_.nBlockAlign = 4;
        format_.nAvgBytesPerSec = format_.nSamplesPerSec * 4;
    }

    ~CSoundBuffer() override {
        if (!primary_) {
            // Detaching under the lock keeps the mixer from reading voice_ while it is being
            // destroyed. The guard ends with this block, before shared_ lets go of what may be the
            // last reference to the mutex.
            std::lock_guard<std::mutex> guard(shared_->mixer.lock);
            shared_->mixer.Detach(&voice_);
        }
    }

    ULONG AddRef() override { return ++references_; }
    ULONG Release() override {
        // The count is kept in a local because references_ no longer exists after the delete.
        const ULONG left = --references_;
        if (left == 0)
            delete this;
        return left;
    }

    HRESULT GetFormat(LPWAVEFORMATEX format, DWORD sizeAllocated, DWORD* sizeWritten) override {
        // A null format is a size query: the caller learns how many bytes to allocate and then
        // calls again.
        if (!format) {
            if (!sizeWritten)
                return DSERR_INVALIDPARAM;
            *sizeWritten = sizeof(WAVEFORMATEX);
            return DS_OK;
        }
        // A smaller destination gets a truncated copy, not an error. With 16 bytes allocated,
        // everything but the trailing cbSize is copied and 16 is reported.
        const DWORD copied = std::min<DWORD>(sizeAllocated, sizeof(WAVEFORMATEX));
        std::memcpy(format, &format_, copied);
        if (sizeWritten)
            *sizeWritten = copied;
        return DS_OK;
    }

    HRESULT GetStatus(DWORD* status) override {
        if (!status)
            return DSERR_INVALIDPARAM;
        // The primary has no voice to ask, so its status comes from a flag that Play and Stop set.
        // It reports looping whenever it is playing, whatever flags Play was given.
        if (primary_) {
            *status = primaryPlaying_ ? DSBSTATUS_PLAYING | DSBSTATUS_LOOPING : 0;
            return DS_OK;
        }
        std::lock_guard<std::mutex> guard(shared_->mixer.lock);
        *status = DSBSTATUS_LOCSOFTWARE;
        if (voice_.playing)
            *status |= DSBSTATUS_PLAYING | (voice_.looping ? DSBSTATUS_LOOPING : 0);
        return DS_OK;
    }

    HRESULT GetCurrentPosition(DWORD* playCursor, DWORD* writeCursor) override {
        if (primary_)
            return DSERR_UNSUPPORTED;
        std::lock_guard<std::mutex> guard(shared_->mixer.lock);
        const DWORD play = CursorLocked();
        if (playCursor)
            *playCursor = play;
        if (writeCursor)
            *writeCursor = play;
        return DS_OK;
    }

    HRESULT SetCurrentPosition(DWORD newPosition) override {
        if (primary_)
            return DSERR_INVALIDCALL;
        if (newPosition >= bytes_)
            return DSERR_INVALIDPARAM;
        std::lock_guard<std::mutex> guard(shared_->mixer.lock);
        // Positions round down to a frame: with 4-byte frames, byte 10 becomes frame 2, and the
        // cursor then reads 8. The clamp covers a trailing partial frame: in a 10-byte buffer,
        // byte 9 also divides to 2, but the last whole frame is 1.
        const DWORD frame = std::min(newPosition / format_.nBlockAlign, voice_.frameCount - 1);
        // The position is fixed point, with the frame number in the upper 32 bits and the fraction
        // in the lower 32. Setting it this way clears the fraction.
        voice_.position = static_cast<uint64_t>(frame) << 32;
        return DS_OK;
    }

    HRESULT GetVolume(LONG* volume) override {
        return GetGainControl(DSBCAPS_CTRLVOLUME, volume_, volume);
    }

    HRESULT SetVolume(LONG volume) override {
        return SetGainControl(DSBCAPS_CTRLVOLUME, DSBVOLUME_MIN, DSBVOLUME_MAX, volume, &volume_);
    }

    HRESULT GetPan(LONG* pan) override { return GetGainControl(DSBCAPS_CTRLPAN, pan_, pan); }

    HRESULT SetPan(LONG pan) override {
        return SetGainControl(DSBCAPS_CTRLPAN, DSBPAN_LEFT, DSBPAN_RIGHT, pan, &pan_);
    }

    HRESULT GetFrequency(DWORD* frequency) override {
        if (!frequency)
            return DSERR_INVALIDPARAM;
        if (primary_ || !(caps_ & DSBCAPS_CTRLFREQUENCY))
            return DSERR_CONTROLUNAVAIL;
        std::lock_guard<std::mutex> guard(shared_->mixer.lock);
        *frequency = voice_.frequency;
        return DS_OK;
    }

    HRESULT SetFrequency(DWORD frequency) override {
        if (primary_ || !(caps_ & DSBCAPS_CTRLFREQUENCY))
            return DSERR_CONTROLUNAVAIL;
        if (frequency != DSBFREQUENCY_ORIGINAL &&
            (frequency < DSBFREQUENCY_MIN || frequency > DSBFREQUENCY_MAX))
            return DSERR_INVALIDPARAM;
        std::lock_guard<std::mutex> guard(shared_->mixer.lock);
        // format_ keeps the rate given at creation and SetFrequency never alters it, so it can
        // serve as the original rate to return to.
        voice_.frequency = frequency == DSBFREQUENCY_ORIGINAL ? format_.nSamplesPerSec : frequency;
        return DS_OK;
    }

    HRESULT SetFormat(LPCWAVEFORMATEX format) override;

    HRESULT Lock(DWORD offset, DWORD bytes, LPVOID* audioPtr1, DWORD* audioBytes1,
                 LPVOID* audioPtr2, DWORD* audioBytes2, DWORD flags) override {
        if (!audioPtr1 || !audioBytes1)
            return DSERR_INVALIDPARAM;
        *audioPtr1 = nullptr;
        *audioBytes1 = 0;
        if (audioPtr2)
            *audioPtr2 = nullptr;
        if (audioBytes2)
            *audioBytes2 = 0;
        if (primary_)
            return DSERR_PRIOLEVELNEEDED; // writing the primary needs DSSCL_WRITEPRIMARY
        std::lock_guard<std::mutex> guard(shared_->mixer.lock);
        // The caller's offset is ignored with this flag. The write cursor equals the play cursor
        // here, so the region starts at the next frame to be mixed.
        if (flags & DSBLOCK_FROMWRITECURSOR)
            offset = CursorLocked();
        if (flags & DSBLOCK_ENTIREBUFFER)
            bytes = bytes_;
        // These checks keep the arithmetic below in range: bytes_ - offset cannot wrap below zero,
        // and a wrapped second part cannot be longer than the buffer.
        if (offset >= bytes_ || bytes == 0 || bytes > bytes_)
            return DSERR_INVALIDPARAM;

        // The caller writes into a staging copy, and Unlock copies it back under the
        // mixer lock: a refill can decode for as long as it likes while the mixer goes on.
        auto region = std::make_unique<LockedRegion>();
        region->offset = offset;
        region->bytes1 = std::min(bytes, bytes_ - offset);
        // Locking 300 bytes at offset 900 of a 1000-byte buffer gives 100 bytes up to the end and
        // 200 from the start. A caller that passes no second pointer gets just the first 100.
        region->bytes2 = audioPtr2 ? bytes - region->bytes1 : 0;
        region->staging.resize(static_cast<size_t>(region->bytes1) + region->bytes2);
        const uint8_t* samples = voice_.samples->bytes.data();
        // The staging copy starts with the present samples, so bytes the caller leaves alone go
        // back as they were at the time of the Lock.
        std::memcpy(region->staging.data(), samples + offset, region->bytes1);
        std::memcpy(region->staging.data() + region->bytes1, samples, region->bytes2);

        *audioPtr1 = region->staging.data();
        *audioBytes1 = region->bytes1;
        if (audioPtr2 && region->bytes2 > 0) {
            *audioPtr2 = region->staging.data() + region->bytes1;
            if (audioBytes2)
                *audioBytes2 = region->bytes2;
        }
        // Several regions may be locked at once. The list holds pointers, so its growth leaves the
        // staging memory already handed to callers in place.
        locks_.push_back(std::move(region));
        return DS_OK;
    }

    HRESULT Unlock(LPVOID audioPtr1, DWORD audioBytes1, LPVOID audioPtr2,
                   DWORD audioBytes2) override {
        if (primary_)
            return DSERR_INVALIDCALL;
        std::lock_guard<std::mutex> guard(shared_->mixer.lock);
        for (auto it = locks_.begin(); it != locks_.end(); ++it) {
            LockedRegion& region = **it;
            // A region is recognised by the first pointer Lock returned, so the caller must pass
            // back exactly that pointer.
            if (region.staging.empty() || audioPtr1 != region.staging.data())
                continue;
            const uint8_t* second = region.staging.data() + region.bytes1;
            // The caller may commit fewer bytes than it locked, but not more. On a refusal the
            // region stays locked, so Unlock can be called again with correct arguments.
            if (audioBytes1 > region.bytes1 || audioBytes2 > region.bytes2 ||
                (audioBytes2 > 0 && audioPtr2 != second))
                return DSERR_INVALIDPARAM;
            uint8_t* samples = voice_.samples->bytes.data();
            std::memcpy(samples + region.offset, region.staging.data(), audioBytes1);
            // The second part is always the wrapped one, so it goes to the start of the samples.
            std::memcpy(samples, second, audioBytes2);
            // This frees the staging memory, so the pointers from Lock are invalid from here on.
            locks_.erase(it);
            return DS_OK;
        }
        return DSERR_INVALIDPARAM;
    }

    // The position is left alone, so Play after Stop goes on from where the cursor stands. Calling
    // it on a playing buffer only updates the looping flag. To start from the beginning, the
    // caller sets the position to 0 first.
    HRESULT Play(DWORD reserved1, DWORD priority, DWORD flags) override {
        if (reserved1 != 0 || priority != 0)
            return DSERR_INVALIDPARAM;
        {
            // Nothing plays before the application has set its cooperative level.
            std::lock_guard<std::mutex> guard(shared_->outputLock);
            if (shared_->cooperativeLevel == 0)
                return DSERR_PRIOLEVELNEEDED;
        }
        if (primary_) {
            primaryPlaying_ = true;
            return DS_OK;
        }
        // outputLock was released at the end of the block above, so the two locks are not held
        // together here.
        std::lock_guard<std::mutex> guard(shared_->mixer.lock);
        voice_.playing = true;
        voice_.looping = (flags & DSBPLAY_LOOPING) != 0;
        return DS_OK;
    }

    HRESULT Stop() override {
        if (primary_) {
            primaryPlaying_ = false;
            return DS_OK;
        }
        std::lock_guard<std::mutex> guard(shared_->mixer.lock);
        voice_.playing = false;
        return DS_OK;
    }

    // The mixer's buffers live in ordinary memory and are never lost.
    HRESULT Restore() override { return DS_OK; }

    // For DuplicateSoundBuffer.
    bool IsPrimary() const { return primary_; }
    const DeviceShared* Shared() const { return shared_.get(); }
    CSoundBuffer* Duplicate() {
        // The constructor takes mixer.lock itself, so the copy has to be made before the guard
        // below; the other order would deadlock. The sample store is shared, which means data
        // written through either buffer is heard in both. The cursor and the playing state are not
        // carried over.
        auto* copy = new CSoundBuffer(shared_, caps_, format_, bytes_, voice_.samples);
        std::lock_guard<std::mutex> guard(shared_->mixer.lock);
        copy->volume_ = volume_;
        copy->pan_ = pan_;
        copy->voice_.frequency = voice_.frequency;
        // Volume and pan were written straight into the fields, so the voice's gains must be
        // worked out from them here.
        copy->ApplyGainsLocked();
        return copy;
    }

private:
    // One outstanding Lock: where it starts, how long its two parts are, and the memory the caller
    // writes to. The parts lie one after the other in staging, so the second begins at bytes1.
    struct LockedRegion {
        DWORD offset = 0;
        DWORD bytes1 = 0;
        DWORD bytes2 = 0;
        std::vector<uint8_t> staging;
    };

    DWORD CursorLocked() const {
        // Drops the fraction and turns frames into bytes, so the result always falls on a frame
        // boundary: frame 5 of 4-byte frames is byte 20.
        return static_cast<DWORD>(voice_.position >> 32) * format_.nBlockAlign;
    }

    // Volume and pan work alike: only with the control the buffer was created with, in
    // the control's range, and a change reaches the mixer's gains at once.
    HRESULT GetGainControl(DWORD control, const LONG& setting, LONG* value) {
        if (!value)
            return DSERR_INVALIDPARAM;
        if (!(caps_ & control))
            return DSERR_CONTROLUNAVAIL;
        std::lock_guard<std::mutex> guard(shared_->mixer.lock);
        *value = setting;
        return DS_OK;
    }

    HRESULT SetGainControl(DWORD control, LONG lowest, LONG highest, LONG value, LONG* setting) {
        if (!(caps_ & control))
            return DSERR_CONTROLUNAVAIL;
        if (value < lowest || value > highest)
            return DSERR_INVALIDPARAM;
        std::lock_guard<std::mutex> guard(shared_->mixer.lock);
        *setting = value;
        ApplyGainsLocked();
        return DS_OK;
    }

    void ApplyGainsLocked() {
        // The primary's volume and pan become the master gains in the shared mixer. A secondary
        // buffer's settings reach only its own voice, so duplicates can differ in loudness and
        // pan.
        if (primary_)
            dsmix::StereoGains(volume_, pan_, &shared_->mixer.masterLeft,
                               &shared_->mixer.masterRight);
        else
            dsmix::StereoGains(volume_, pan_, &voice_.gainLeft, &voice_.gainRight);
    }

    std::atomic<ULONG> references_{1};
    std::shared_ptr<DeviceShared> shared_;
    const bool primary_;
    const DWORD caps_;
    WAVEFORMATEX format_;
    const DWORD bytes_;
    Voice voice_;
    LONG volume_ = 0;
    LONG pan_ = 0;
    std::atomic<bool> primaryPlaying_{false};
    std::vector<std::unique_ptr<LockedRegion>> locks_;
};

// Creates buffers over one DeviceShared and owns the audio output: its destructor closes the
// device, while buffers that outlive it keep the mixer and the locks alive through their own
// pointers.
class CDirectSound final : public IDirectSound8 {
public:
    explicit CDirectSound(std::shared_ptr<DeviceShared> shared) : shared_(std::move(shared)) {}
    ~CDirectSound() override {
        std::lock_guard<std::mutex> guard(shared_->outputLock);
        if (shared_->output)
            dsmix::Output_Close(shared_->output);
        // Zero tells a primary buffer that outlives this object that there is no device left, so
        // its SetFormat changes the rate without opening one again.
        shared_->output = 0;
    }

    ULONG AddRef() override { return ++references_; }
    ULONG Release() override {
        const ULONG left = --references_;
        if (left == 0)
            delete this;
        return left;
    }

    HRESULT CreateSoundBuffer(LPCDSBUFFERDESC desc, LPDIRECTSOUNDBUFFER* buffer,
                              LPUNKNOWN outer) override {
        if (!buffer)
            return DSERR_INVALIDPARAM;
        *buffer = nullptr;
        if (outer)
            return DSERR_NOAGGREGATION;
        // The size field must match this structure exactly; it is checked before any other field
        // is read.
        if (!desc || desc->dwSize != sizeof(DSBUFFERDESC))
            return DSERR_INVALIDPARAM;
        const DWORD flags = desc->dwFlags;
        if (flags & (DSBCAPS_CTRL3D | DSBCAPS_CTRLFX | DSBCAPS_CTRLPOSITIONNOTIFY))
            return DSERR_CONTROLUNAVAIL; // this mixer places no sound in space and runs no effects
        if (flags & DSBCAPS_PRIMARYBUFFER) {
            // The primary takes its format from the mixer and has no samples, so a description
            // that gives either a size or a format is refused.
            if (desc->dwBufferBytes != 0 || desc->lpwfxFormat)
                return DSERR_INVALIDPARAM;
            if (flags & DSBCAPS_CTRLFREQUENCY)
                return DSERR_CONTROLUNAVAIL;
            *buffer = new CSoundBuffer(shared_, flags);
            return DS_OK;
        }
        if (!desc->lpwfxFormat || desc->dwBufferBytes < DSBSIZE_MIN ||
            desc->dwBufferBytes > DSBSIZE_MAX)
            return DSERR_INVALIDPARAM;
        const WAVEFORMATEX& format = *desc->lpwfxFormat;
        if (!IsSupportedPcm(format))
            return DSERR_BADFORMAT;
        // A buffer must hold at least one whole frame, or SetCurrentPosition's frameCount - 1
        // would wrap around. The present limits already ensure this, as DSBSIZE_MIN and the
        // largest supported frame are both 4 bytes; the check matters if either changes.
        if (desc->dwBufferBytes < format.nBlockAlign)
            return DSERR_INVALIDPARAM;
        auto samples = std::make_shared<SampleStore>();
        // A new buffer holds silence: 0x80 is the zero of unsigned 8-bit samples.
        samples->bytes.assign(desc->dwBufferBytes, format.wBitsPerSample == 8 ? 0x80 : 0x00);
        *buffer = new CSoundBuffer(shared_, flags, format, desc->dwBufferBytes, samples);
        return DS_OK;
    }

    HRESULT DuplicateSoundBuffer(LPDIRECTSOUNDBUFFER original,
                                 LPDIRECTSOUNDBUFFER* duplicate) override {
        if (!duplicate)
            return DSERR_INVALIDPARAM;
        *duplicate = nullptr;
        // The cast gives null for a null pointer and for a buffer of another class. The comparison
        // below then refuses buffers of other DirectSound objects, since a duplicate attaches to
        // its source's mixer.
        auto* source = dynamic_cast<CSoundBuffer*>(original);
        if (!source || source->Shared() != shared_.get())
            return DSERR_INVALIDPARAM;
        if (source->IsPrimary())
            return DSERR_INVALIDCALL;
        *duplicate = source->Duplicate();
        return DS_OK;
    }

    HRESULT SetCooperativeLevel(HWND window, DWORD level) override {
        // The levels are compared as numbers, here and in SetFormat, so their order from
        // DSSCL_NORMAL to DSSCL_WRITEPRIMARY matters. The window only has to be non-null.
        if (!window || level < DSSCL_NORMAL || level > DSSCL_WRITEPRIMARY)
            return DSERR_INVALIDPARAM;
        std::lock_guard<std::mutex> guard(shared_->outputLock);
        shared_->cooperativeLevel = level;
        return DS_OK;
    }

    DeviceShared& Shared() { return *shared_; }

private:
    std::atomic<ULONG> references_{1};
    std::shared_ptr<DeviceShared> shared_;
};

HRESULT CSoundBuffer::SetFormat(LPCWAVEFORMATEX format) {
    if (!primary_)
        return DSERR_INVALIDCALL;
    if (!format || !IsSupportedPcm(*format))
        return DSERR_BADFORMAT;
    // Held to the end, so the level cannot change and the device cannot be closed by the
    // destructor while it is being reopened here.
    std::lock_guard<std::mutex> outputGuard(shared_->outputLock);
    if (shared_->cooperativeLevel < DSSCL_PRIORITY)
        return DSERR_PRIOLEVELNEEDED;
    // The mix is always 16-bit stereo; the primary format's rate is the mixing rate.
    const DWORD rate = format->nSamplesPerSec;
    // An open device has to be reopened to run at another rate. If the rate is unchanged or no
    // device is open, as with manual output, storing the rate is enough.
    if (rate != shared_->mixer.outputRate && shared_->output) {
        dsmix::Output_Close(shared_->output);
        shared_->output = 0;
        {
            // mixer.lock covers just the change of rate and is not held while the device is closed
            // or opened.
            std::lock_guard<std::mutex> guard(shared_->mixer.lock);
            shared_->mixer.outputRate = rate;
        }
        shared_->output = dsmix::Output_Open(&shared_->mixer, rate);
        if (!shared_->output)
            return DSERR_NODRIVER;
    } else {
        std::lock_guard<std::mutex> guard(shared_->mixer.lock);
        shared_->mixer.outputRate = rate;
    }
    // GetFormat returns what was asked for, even 8-bit mono, although only the rate affects the
    // mix.
    format_ = *format;
    format_.cbSize = 0;
    return DS_OK;
}

// Gives null for a null pointer or an object of another class, which the functions below turn into
// an error or a rate of 0.
CDirectSound* LayerObject(LPDIRECTSOUND8 directSound) {
    return dynamic_cast<CDirectSound*>(directSound);
}

} // namespace

HRESULT DirectSoundCreate8(LPCGUID device, LPDIRECTSOUND8* directSound, LPUNKNOWN outer) {
    if (!directSound)
        return DSERR_INVALIDPARAM;
    *directSound = nullptr;
    if (outer)
        return DSERR_NOAGGREGATION;
    // Only the default output device exists here.
    if (device && std::memcmp(device, &GUID_NULL, sizeof(GUID)) != 0)
        return DSERR_NODRIVER;
    auto shared = std::make_shared<DeviceShared>();
    shared->manual = sManualOutput.load();
    if (!shared->manual) {
        // The device opens at the mixer's initial rate. If that fails, the caller's pointer stays
        // null and the shared state is freed on return.
        shared->output = dsmix::Output_Open(&shared->mixer, shared->mixer.outputRate);
        if (!shared->output)
            return DSERR_NODRIVER;
    }
    *directSound = new CDirectSound(std::move(shared));
    return DS_OK;
}

void DSoundMixer_SetManualOutput(bool manual) {
    sManualOutput = manual;
}

HRESULT DSoundMixer_Mix(LPDIRECTSOUND8 directSound, int16_t* output, DWORD frames) {
    CDirectSound* object = LayerObject(directSound);
    // A null output is accepted only when no frames are asked for.
    if (!object || (!output && frames > 0))
        return DSERR_INVALIDPARAM;
    object->Shared().mixer.Mix(output, frames);
    return DS_OK;
}

DWORD DSoundMixer_GetOutputRate(LPDIRECTSOUND8 directSound) {
    CDirectSound* object = LayerObject(directSound);
    if (!object)
        return 0;
    std::lock_guard<std::mutex> guard(object->Shared().mixer.lock);
    return object->Shared().mixer.outputRate;
}
