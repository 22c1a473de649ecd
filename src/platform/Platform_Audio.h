// Platform_Audio: the sound device and the samples played on it, on OpenAL Soft with its EFX effects.
//
// Two devices. CreateOutput opens the system's default output. CreateLoopback needs no sound card: it
// mixes only when Render asks for frames, into memory, so headless runs play sound in step with the game
// (render a step's worth of frames and drop them) and tests can inspect exactly what would be heard.
//
// An AudioSample is one playable sound with its own output path: its data, the voices playing it, and
// the settings they share (volume with fades, pan, pitch, effects, and for spatial samples the 3D
// position, velocity, distances and cone). Play starts a new voice each time, so a sample overlaps
// itself; Stop ends all its voices; finished voices are reclaimed on their own. Settings apply to the
// voices playing and to those started later.
//
// Data: sound files of any format Platform_AudioDecode reads (WAV, OGG, MP3, FLAC, ... and MIDI). Short
// sounds are decoded whole into one buffer; sounds longer than RAudioConfig::stream_above_seconds, and
// MIDI always (so that SetTempo reaches it while it plays), are streamed: each voice decodes its own
// copy chunk by chunk into a small queue of buffers.
//
// Units: gains are linear (1 = as recorded); a game's hundredths of a decibel convert with
// GainFromMillibels. Pan is a stereo position, -1 left ... 0 centre ... 1 right, with ±1 meaning only
// that side; mono data plays as two equal channels, so a centred mono sound keeps the level of its data.
// 3D coordinates are the game's left-handed ones (x right, y up, z away from the listener); the listener
// sits at the origin looking along +z. Distance attenuation is inverse distance, clamped between the
// sample's minimum and maximum distance, rolloff 1.
//
// Threads: any call may come from any thread; each device has one lock. The output device runs a
// service thread that refills streams, runs fades and reclaims voices every 10 ms. The loopback device
// does that inside Render after every 256 frames, so its output depends only on the calls made and the
// frames rendered.
//
// Lifetimes: a sample keeps its device's OpenAL context alive and may outlive the AudioDevice object,
// but once that is gone nothing is mixed and streams are not refilled.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/Platform_AudioDecode.h"
#include "platform/Platform_AudioEffects.h"

namespace platform {

class AudioCore;
struct RSampleState;

// A level in hundredths of a decibel (0 = unchanged, -10000 = -100 dB) as a linear gain.
inline float GainFromMillibels(double millibels) {
    return float(std::pow(10.0, millibels / 2000.0));
}

struct RAudioConfig {
    int rate = 44100;  // loopback mixing rate, 8000 ... 192000; the output device uses its own
    std::string soundfont = kDefaultSoundFont;
    double stream_above_seconds = 20;  // longer sounds stream, shorter ones are decoded whole
};

struct RSampleOptions {
    bool spatial = false;  // placed in 3D (position, velocity, distances, cone) instead of panned
    bool stream = false;   // stream even when short
};

class AudioSample;

class AudioDevice {
  public:
    // The default output device, or null with `error` set (no sound card, no sound server).
    static std::unique_ptr<AudioDevice> CreateOutput(const RAudioConfig& config, std::string& error);
    // A device that mixes into memory on demand; stereo, 32-bit float, at config.rate.
    static std::unique_ptr<AudioDevice> CreateLoopback(const RAudioConfig& config, std::string& error);
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    bool IsLoopback() const;
    int Rate() const;  // mixing rate, frames per second
    // The effects this device can run, as EffectBit values.
    unsigned SupportedEffects() const;

    // Loopback only: mixes the next `frames` frames into `out` (2 floats per frame, left then right), or
    // drops them when `out` is null. False on the output device or for a negative count.
    bool Render(float* out, int frames);

    // A sample from the bytes of a sound file, or null with `error` set when the data is refused.
    std::unique_ptr<AudioSample> CreateSample(const void* data, size_t size, const RSampleOptions& options,
                                              std::string& error);
    // As CreateSample, from a file (at most 512 MiB).
    std::unique_ptr<AudioSample> CreateSampleFromFile(const std::string& path, const RSampleOptions& options,
                                                      std::string& error);

    // The level of everything (the listener's gain): 0 silent, 1 unchanged, above 1 louder.
    void SetListenerGain(float gain);
    // The speed of MIDI music, 1 = as written (limited to 0.01 ... 100); other sounds keep theirs.
    void SetTempo(double factor);

  private:
    AudioDevice() = default;
    void StartService();
    void ServiceLoop();

    std::shared_ptr<AudioCore> m_core;
    struct RService;
    std::unique_ptr<RService> m_service;  // output device only
};

class AudioSample {
  public:
    ~AudioSample();
    AudioSample(const AudioSample&) = delete;
    AudioSample& operator=(const AudioSample&) = delete;

    // Starts a new voice; `loop` repeats it until Stop. False when no voice could be started.
    bool Play(bool loop);
    // Ends every voice of the sample at once.
    void Stop();
    // True while any voice plays.
    bool IsPlaying() const;

    // Volume 0 ... 1, reached over `fade_ms` milliseconds (0 = at once); the fade runs in decibels.
    void SetVolume(float gain, int fade_ms = 0);
    // -1 ... 1; spatial samples ignore it.
    void SetPan(float pan);
    // Playback speed and pitch together, 1 = as recorded (limited to 0.01 ... 10).
    void SetPitch(float factor);

    // Selects the effects (EffectBit values); every selected effect starts from its default record, 0
    // removes all. Effects the device cannot run are left out: Effects() says which are in use.
    void SetEffects(unsigned bits);
    unsigned Effects() const;
    // Sets one effect's parameters; false, changing nothing, when that effect is not in use.
    bool SetEffect(const RChorusParams& p);
    bool SetEffect(const REchoParams& p);
    bool SetEffect(const RFlangerParams& p);
    bool SetEffect(const RGargleParams& p);
    bool SetEffect(const RReverbParams& p);
    bool SetEffect(const RCompressorParams& p);
    bool SetEffect(const REqualizerParams& p);
    bool SetEffect(const RDistortionParams& p);
    bool SetEffect(const REnvReverbParams& p);

    // 3D settings, for spatial samples only: the others return false and change nothing. The cone is
    // the direction the sound faces, the inside and outside angles in degrees (0 ... 360) and the gain
    // outside the outer cone; between the cones the gain changes smoothly.
    bool SetPosition(float x, float y, float z);
    bool SetVelocity(float x, float y, float z);
    bool SetDistances(float min_distance, float max_distance);
    bool SetCone(float x, float y, float z, float inside_degrees, float outside_degrees, float outside_gain);

    bool IsSpatial() const;
    bool IsStreamed() const;

  private:
    friend class AudioDevice;
    AudioSample(std::shared_ptr<AudioCore> core, std::unique_ptr<RSampleState> state);
    template <typename P>
    bool SetEffectRecord(EAudioEffect which, const P& p);

    std::shared_ptr<AudioCore> m_core;
    std::unique_ptr<RSampleState> m_state;
};

}  // namespace platform
