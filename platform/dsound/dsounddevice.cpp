// The audio device behind DirectSound: SDL2's default output, fed by the mixer from
// SDL's audio thread. Only the mixer's own short lock is taken there.
#include "platform/dsound/dsoundmixer.h"

#include <SDL.h>

namespace dsmix {

static void SDLCALL FillDeviceBuffer(void* userdata, Uint8* stream, int length) {
    auto* mixer = static_cast<Mixer*>(userdata);
    mixer->Mix(reinterpret_cast<int16_t*>(stream), static_cast<DWORD>(length) / 4);
}

uint32_t Output_Open(Mixer* mixer, DWORD rate) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return 0;
    SDL_AudioSpec wanted;
    SDL_zero(wanted);
    wanted.freq = static_cast<int>(rate);
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 2;
    wanted.samples = 1024; // about 23 ms at 44.1 kHz
    wanted.callback = FillDeviceBuffer;
    wanted.userdata = mixer;
    SDL_AudioSpec obtained;
    // No allowed changes: SDL converts to whatever the hardware takes, so the mixer
    // always writes 16-bit stereo at the primary rate.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return 0;
    }
    SDL_PauseAudioDevice(device, 0);
    return device;
}

void Output_Close(uint32_t device) {
    if (device == 0)
        return;
    SDL_CloseAudioDevice(device); // returns after the last callback has run
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

} // namespace dsmix
