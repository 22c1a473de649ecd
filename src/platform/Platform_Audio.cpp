// Platform_Audio: OpenAL Soft devices, samples and their voices.
//
// [SECTION] Core: the device, its context and its lock
// [SECTION] Settings applied to a voice
// [SECTION] Voices: start, stream refill, end
// [SECTION] Effects of a sample
// [SECTION] Service: fades, streams, finished voices
// [SECTION] Sample preparation
// [SECTION] AudioDevice
// [SECTION] AudioSample
#include "platform/Platform_Audio.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {
namespace {

// Render splits a request into blocks of this size so fades and stream refills advance between
// them. For example, 1000 frames are rendered as 256, 256, 256 and 232.
constexpr int kBlockFrames = 256;  // loopback: service work runs between blocks of this many frames
constexpr int kStreamBuffers = 4;
constexpr int kStreamBufferFrames = 8192;  // four of them hold about 0.7 s at 44.1 kHz
constexpr auto kServicePeriod = std::chrono::milliseconds(10);
// 512 << 20 bytes. ReadWholeFile refuses anything larger before allocating for it.
constexpr std::streamsize kMaxSoundFileBytes = std::streamsize(512) << 20;
constexpr float kSpeakerAngle = 3.14159265f / 6;  // the front speakers, ±30 degrees
constexpr float kSilentDb = -100;                 // fades treat a gain of 0 as this level

}  // namespace

//------------------------------------------------------------------------------------------------------------
// [SECTION] Core: the device, its context and its lock
//------------------------------------------------------------------------------------------------------------

class AudioCore {
  public:
    // The filter belongs to the context, so the context is made current on this thread to delete
    // it and released before it is destroyed. The device is closed last. AudioSample and
    // AudioDevice hold this core through shared_ptr, so it outlives both.
    ~AudioCore() {
        if (context) {
            alcSetThreadContext(context);
            if (filter) alDeleteFilters(1, &filter);
            alcSetThreadContext(nullptr);
            alcDestroyContext(context);
        }
        if (device) alcCloseDevice(device);
    }

    // Guards every field below and all AL objects against the service thread. Take it through
    // CAudioLock.
    std::mutex mutex;
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    bool loopback = false;
    // The mixing rate the device reports, or config.rate when it reports none. It sets the MIDI
    // render rate and the time step of Render.
    int rate = 0;
    RAudioConfig config;
    // Clamped to 0.01..100 by SetTempo. It is applied to each streamed voice's decoder, including
    // those started later.
    double tempo = 1;
    bool eax_reverb = false;
    // Bit i is set only when the device accepts effect i's type and has more than i auxiliary
    // sends.
    unsigned supported_effects = 0;
    ALuint filter = 0;             // a low-pass filter used as a scratch: attaching copies its settings
    std::vector<int16_t> scratch;  // one stream buffer of frames
    // Registered by AudioSample's constructor and removed by its destructor, both under the lock.
    // The service walks this list on every tick.
    std::vector<RSampleState*> samples;
};

namespace {

// Every use of a device's objects holds its lock and makes its context current on the thread.
class CAudioLock {
  public:
    // The lock_guard member is built before the body runs, so the context is made current only
    // while the mutex is held. The context is not reset when the lock is released.
    explicit CAudioLock(AudioCore& core) : m_lock(core.mutex) { alcSetThreadContext(core.context); }

  private:
    std::lock_guard<std::mutex> m_lock;
};

// One playing instance of a sample. Streamed voices own their decoder and a queue of buffers.
struct RVoice {
    ALuint source = 0;
    std::unique_ptr<AudioDecoder> decoder;
    // Stay zero for voices that play the sample's shared buffer.
    std::array<ALuint, kStreamBuffers> buffers{};
    bool loop = false;
    bool drained = false;  // the decoder has nothing more to queue
    // Without this flag, a decoder that yields 0 frames right after Rewind would make FillBuffer
    // rewind forever.
    bool rewound = false;  // rewound and nothing read since: a second rewind would loop on nothing
};

}  // namespace

// The settings shared by all voices of one sample. They are copied onto a source when the voice
// starts and again on each change.
struct RSampleState {
    bool spatial = false;
    bool streamed = false;
    ALuint buffer = 0;  // decoded whole
    AudioBytes bytes;   // streamed: the file, decoded again by each voice
    RDecodeOptions decode;
    // Handed to the first streamed voice by StartStream, which saves a second Open. Later voices
    // open their own decoder from bytes.
    std::unique_ptr<AudioDecoder> spare;  // the decoder that checked the data, unread, for the first voice
    std::vector<RVoice> voices;

    float gain = 1;  // the current level, moved by a fade
    float fade_from = 1, fade_to = 1;
    double fade_length = 0, fade_time = 0;  // seconds; no fade when the length is 0
    float pan = 0, pitch = 1;
    // Kept in game coordinates; SetVector flips z when it passes them to OpenAL.
    std::array<float, 3> position{}, velocity{}, direction{};
    float min_distance = 1, max_distance = FLT_MAX;
    float cone_inside = 360, cone_outside = 360, cone_gain = 1;

    unsigned effects = 0;
    // Zero where the effect is not selected. mix holds each selected effect's dry and send levels
    // for efx::MixGains.
    std::array<ALuint, kAudioEffectCount> effect{}, slot{};
    std::array<efx::REffectMix, kAudioEffectCount> mix{};
};

namespace {

//------------------------------------------------------------------------------------------------------------
// [SECTION] Settings applied to a voice
//------------------------------------------------------------------------------------------------------------

// Panning moves both channels into one speaker; dividing by 1 + |pan| keeps a mono sound's level there.
void ApplyGain(const RSampleState& s, ALuint src) {
    // Pan is ignored for spatial voices. For example, pan 0.5 at gain 0.8 gives 0.8 / 1.5, about
    // 0.53.
    float pan_level = s.spatial ? 1.0f : 1.0f / (1.0f + std::fabs(s.pan));
    alSourcef(src, AL_GAIN, s.gain * pan_level);
}

// Game coordinates are left-handed; OpenAL's are right-handed: z changes sign.
void SetVector(ALuint src, ALenum prop, const std::array<float, 3>& v) {
    alSource3f(src, prop, v[0], v[1], -v[2]);
}

// Non-spatial voices play stereo data whose two channels move from ±30 degrees towards the panned side.
void ApplyPlacement(const RSampleState& s, ALuint src) {
    // With pan 0 the two channels sit at +30 and -30 degrees. Pan -1 moves both to +30, pan 1
    // moves both to -30, and pan 0.5 gives {0, -30}.
    if (!s.spatial) {
        // Relative with no rolloff, so neither the listener's position nor any distance changes
        // the level.
        alSourcei(src, AL_SOURCE_RELATIVE, AL_TRUE);
        alSourcef(src, AL_ROLLOFF_FACTOR, 0);
        const float amount = std::fabs(s.pan);
        const float side = s.pan < 0 ? kSpeakerAngle : -kSpeakerAngle;
        const float angles[2] = {kSpeakerAngle + (side - kSpeakerAngle) * amount,
                                 -kSpeakerAngle + (side + kSpeakerAngle) * amount};
        alSourcefv(src, AL_STEREO_ANGLES, angles);
        return;
    }
    alSourcei(src, AL_SOURCE_RELATIVE, AL_FALSE);
    alSourcei(src, AL_SOURCE_SPATIALIZE_SOFT, AL_TRUE);
    alSourcef(src, AL_ROLLOFF_FACTOR, 1);
    SetVector(src, AL_POSITION, s.position);
    SetVector(src, AL_VELOCITY, s.velocity);
    SetVector(src, AL_DIRECTION, s.direction);
    alSourcef(src, AL_REFERENCE_DISTANCE, s.min_distance);
    alSourcef(src, AL_MAX_DISTANCE, s.max_distance);
    alSourcef(src, AL_CONE_INNER_ANGLE, s.cone_inside);
    alSourcef(src, AL_CONE_OUTER_ANGLE, s.cone_outside);
    alSourcef(src, AL_CONE_OUTER_GAIN, s.cone_gain);
}

// The dry path through the scratch filter at the dry level, one send per effect to its slot.
void ApplyRouting(const AudioCore& core, const RSampleState& s, const efx::RMixGains& gains, ALuint src) {
    // Without the scratch filter there is no EFX routing at all, so voices keep the plain direct
    // path.
    if (!core.filter) return;
    // OpenAL copies a filter's parameters when it is attached, so the one scratch filter is reset
    // to this voice's dry level just before attaching. Samples with no effects get no filter.
    alFilterf(core.filter, AL_LOWPASS_GAIN, gains.dry);
    alFilterf(core.filter, AL_LOWPASS_GAINHF, 1.0f);
    alSourcei(src, AL_DIRECT_FILTER, s.effects ? ALint(core.filter) : AL_FILTER_NULL);
    // Every supported send is written, so an unselected effect's slot of 0 detaches that send.
    // This is what lets SelectEffects delete a dropped slot afterwards.
    for (int i = 0; i < kAudioEffectCount; ++i)
        if (core.supported_effects & (1u << i))
            alSource3i(src, AL_AUXILIARY_SEND_FILTER, ALint(s.slot[i]), i, AL_FILTER_NULL);
}

// Run before any buffer is queued or played, so the first frames already have the sample's
// settings.
void ApplyAll(const AudioCore& core, const RSampleState& s, ALuint src) {
    ApplyGain(s, src);
    alSourcef(src, AL_PITCH, s.pitch);
    ApplyPlacement(s, src);
    ApplyRouting(core, s, efx::MixGains(s.mix), src);
}

//------------------------------------------------------------------------------------------------------------
// [SECTION] Voices: start, stream refill, end
//------------------------------------------------------------------------------------------------------------

// Decodes the next stretch of a streamed voice into `buffer`; a looping voice rewinds at the end.
// False when there was nothing left.
bool FillBuffer(AudioCore& core, RVoice& v, ALuint buffer) {
    // Reads until the buffer is full. If 3000 frames remain and the voice loops, it reads 3000,
    // gets 0, rewinds and reads 5192 from the start. If the voice does not loop, it uploads 3000
    // frames and sets drained. A negative read also sets drained.
    const int channels = v.decoder->Channels();
    int frames = 0;
    while (frames < kStreamBufferFrames) {
        // Frames are interleaved, so frame n begins at sample n * channels. scratch holds one
        // buffer of two channels.
        int got = v.decoder->Read(core.scratch.data() + size_t(frames) * size_t(channels),
                                  kStreamBufferFrames - frames);
        if (got > 0) {
            frames += got;
            v.rewound = false;
            continue;
        }
        if (got == 0 && v.loop && !v.rewound && v.decoder->Rewind()) {
            v.rewound = true;
            continue;
        }
        v.drained = true;
        break;
    }
    // Only reached when even the first read of this call gave nothing. The caller then leaves the
    // buffer unqueued.
    if (frames == 0) return false;
    alBufferData(buffer, channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, core.scratch.data(),
                 ALsizei(size_t(frames) * size_t(channels) * sizeof(int16_t)), v.decoder->Rate());
    return true;
}

// The source is stopped and its buffers are detached before it is deleted, because attached
// buffers cannot be deleted. The sample's shared buffer is only detached. Resetting to RVoice{}
// zeroes all the names.
void FreeVoice(RVoice& v) {
    if (v.source) {
        alSourceStop(v.source);
        alSourcei(v.source, AL_BUFFER, 0);
        alDeleteSources(1, &v.source);
    }
    alDeleteBuffers(kStreamBuffers, v.buffers.data());
    v = RVoice{};
}

bool StartStream(AudioCore& core, RSampleState& s, RVoice& v) {
    std::string error;
    // Takes the spare decoder if there is one; otherwise it decodes the kept bytes again.
    v.decoder = s.spare ? std::move(s.spare) : AudioDecoder::Open(s.bytes, s.decode, error);
    if (!v.decoder) return false;
    // Set before the first read so even the queued data has the current tempo.
    v.decoder->SetTempo(core.tempo);
    alGenBuffers(kStreamBuffers, v.buffers.data());
    if (alGetError() != AL_NO_ERROR) return false;
    int queued = 0;
    // A short sound may fill fewer than four buffers. The loop stops at the first empty one, and
    // the buffers after it stay unqueued.
    for (ALuint b : v.buffers) {
        if (!FillBuffer(core, v, b)) break;
        alSourceQueueBuffers(v.source, 1, &b);
        ++queued;
    }
    return queued > 0;
}

bool StartVoice(AudioCore& core, RSampleState& s, bool loop) {
    RVoice v;
    v.loop = loop;
    // Clears any earlier error so the checks below blame only this call.
    alGetError();
    alGenSources(1, &v.source);
    if (alGetError() != AL_NO_ERROR) return false;
    ApplyAll(core, s, v.source);
    bool ok = true;
    if (s.streamed) {
        ok = StartStream(core, s, v);
    } else {
        alSourcei(v.source, AL_BUFFER, ALint(s.buffer));
        alSourcei(v.source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    }
    if (ok) alSourcePlay(v.source);
    // This alGetError also catches failures in ApplyAll, in queueing and in alSourcePlay. On any
    // failure the voice's source and buffers are freed, and the voice is not kept.
    if (!ok || alGetError() != AL_NO_ERROR) {
        FreeVoice(v);
        return false;
    }
    s.voices.push_back(std::move(v));
    return true;
}

// Queues fresh data in place of the buffers played, and restarts a voice that ran dry before that.
void ServiceStream(AudioCore& core, RVoice& v) {
    ALint processed = 0;
    alGetSourcei(v.source, AL_BUFFERS_PROCESSED, &processed);
    // Each played buffer is taken off the queue. It is refilled and queued again unless the
    // decoder is drained, in which case the voice keeps it until FreeVoice.
    for (; processed > 0; --processed) {
        ALuint b = 0;
        alSourceUnqueueBuffers(v.source, 1, &b);
        if (!v.drained && FillBuffer(core, v, b)) alSourceQueueBuffers(v.source, 1, &b);
    }
    ALint state = 0, queued = 0;
    alGetSourcei(v.source, AL_SOURCE_STATE, &state);
    alGetSourcei(v.source, AL_BUFFERS_QUEUED, &queued);
    // A source that ran out of queued data before this refill has stopped. It is played again when
    // fresh buffers wait. Once everything has played and been unqueued, queued is 0 and the voice
    // stays stopped.
    if (state == AL_STOPPED && queued > 0) alSourcePlay(v.source);
}

bool IsVoiceActive(const RVoice& v) {
    ALint state = 0;
    alGetSourcei(v.source, AL_SOURCE_STATE, &state);
    // A stopped streamed voice whose decoder still has data counts as active, so an underrun is
    // not mistaken for the end.
    return state == AL_PLAYING || state == AL_PAUSED || (v.decoder && !v.drained);
}

// Frees and removes every voice that has finished. Play calls it first so finished voices do not
// pile up.
void ReclaimVoices(RSampleState& s) {
    std::erase_if(s.voices, [](RVoice& v) {
        if (IsVoiceActive(v)) return false;
        FreeVoice(v);
        return true;
    });
}

void StopVoices(RSampleState& s) {
    for (RVoice& v : s.voices) FreeVoice(v);
    s.voices.clear();
}

//------------------------------------------------------------------------------------------------------------
// [SECTION] Effects of a sample
//------------------------------------------------------------------------------------------------------------

// An effect object of `which`'s type in a new slot; false (nothing left behind) when the device has none.
bool CreateEffectSlot(const AudioCore& core, EAudioEffect which, ALuint& effect, ALuint& slot) {
    // Clears earlier errors so the checks below refer to this call only.
    alGetError();
    alGenEffects(1, &effect);
    if (alGetError() != AL_NO_ERROR) {
        effect = 0;
        return false;
    }
    alEffecti(effect, AL_EFFECT_TYPE, efx::EffectType(which, core.eax_reverb));
    alGenAuxiliaryEffectSlots(1, &slot);
    // This check covers both the type set on the effect and the slot creation. On failure the
    // effect is deleted, so nothing is left behind.
    if (alGetError() == AL_NO_ERROR) return true;
    alDeleteEffects(1, &effect);
    effect = slot = 0;
    return false;
}

// Loads the effect's current settings into its slot.
void LoadSlot(const RSampleState& s, int i) {
    // A slot takes the effect's settings when the effect is attached, so this is repeated after
    // every change.
    alAuxiliaryEffectSloti(s.slot[i], AL_EFFECTSLOT_EFFECT, ALint(s.effect[i]));
}

// New levels for the slots and the dry path of every voice, after the effects or their settings changed.
void RouteVoices(const AudioCore& core, const RSampleState& s) {
    // Each slot's gain becomes its send level, and every voice's dry path is rebuilt with the new
    // dry level.
    const efx::RMixGains gains = efx::MixGains(s.mix);
    for (int i = 0; i < kAudioEffectCount; ++i)
        if (s.slot[i]) alAuxiliaryEffectSlotf(s.slot[i], AL_EFFECTSLOT_GAIN, gains.send[i]);
    for (const RVoice& v : s.voices) ApplyRouting(core, s, gains, v.source);
}

void DeleteEffects(std::array<ALuint, kAudioEffectCount>& effects,
                   std::array<ALuint, kAudioEffectCount>& slots) {
    for (int i = 0; i < kAudioEffectCount; ++i) {
        if (slots[i]) alDeleteAuxiliaryEffectSlots(1, &slots[i]);
        if (effects[i]) alDeleteEffects(1, &effects[i]);
    }
    effects = {};
    slots = {};
}

// Slots are deleted only after no voice sends to them any more.
void SelectEffects(const AudioCore& core, RSampleState& s, unsigned bits) {
    // Unsupported bits are dropped first, and so are effects whose slot could not be made. Every
    // effect still selected goes through efx::ApplyDefaults again, including effects kept from an
    // earlier call.
    bits &= core.supported_effects;
    std::array<ALuint, kAudioEffectCount> dropped_effects{}, dropped_slots{};
    for (int i = 0; i < kAudioEffectCount; ++i) {
        const EAudioEffect which = EAudioEffect(i);
        if ((bits & EffectBit(which)) && !s.effect[i] &&
            !CreateEffectSlot(core, which, s.effect[i], s.slot[i]))
            bits &= ~EffectBit(which);
        if (bits & EffectBit(which)) {
            s.mix[i] = efx::ApplyDefaults(s.effect[i], which);
            LoadSlot(s, i);
            continue;
        }
        // Unselected effects are moved out of the sample rather than deleted at once. RouteVoices
        // then detaches their sends, and only after that are they deleted.
        s.mix[i] = {};
        std::swap(dropped_effects[i], s.effect[i]);
        std::swap(dropped_slots[i], s.slot[i]);
    }
    s.effects = bits;
    RouteVoices(core, s);
    DeleteEffects(dropped_effects, dropped_slots);
}

//------------------------------------------------------------------------------------------------------------
// [SECTION] Service: fades, streams, finished voices
//------------------------------------------------------------------------------------------------------------

float GainToDb(float gain) {
    // 0.5 gives about -6 dB. Zero, and anything below -100 dB such as 1e-6, gives -100.
    return gain > 0 ? std::max(20.0f * std::log10(gain), kSilentDb) : kSilentDb;
}

// Moves a running fade on by `seconds`; true when the level changed.
bool AdvanceFade(RSampleState& s, double seconds) {
    // Interpolates in decibels rather than in gain. A fade from 1 to 0 over 2 s runs from 0 to
    // -100 dB, so after 1 s it is at -50 dB, a gain of about 0.0032. At the end the gain is set
    // exactly to fade_to, here 0, rather than 10^-5.
    if (s.fade_length <= 0) return false;
    s.fade_time += seconds;
    const double t = s.fade_time / s.fade_length;
    if (t >= 1) {
        s.gain = s.fade_to;
        s.fade_length = 0;
        return true;
    }
    const float from = GainToDb(s.fade_from), to = GainToDb(s.fade_to);
    s.gain = std::pow(10.0f, (from + (to - from) * float(t)) / 20.0f);
    return true;
}

// Each voice's gain is re-sent only when the fade moved it. Streams are refilled before finished
// voices are reclaimed.
void ServiceSample(AudioCore& core, RSampleState& s, double seconds) {
    const bool faded = AdvanceFade(s, seconds);
    for (RVoice& v : s.voices) {
        if (faded) ApplyGain(s, v.source);
        if (v.decoder) ServiceStream(core, v);
    }
    ReclaimVoices(s);
}

void ServiceAll(AudioCore& core, double seconds) {
    for (RSampleState* s : core.samples) ServiceSample(core, *s, seconds);
}

//------------------------------------------------------------------------------------------------------------
// [SECTION] Sample preparation
//------------------------------------------------------------------------------------------------------------

bool UploadBuffer(AudioCore& core, RSampleState& s, const RDecodedAudio& pcm, std::string& error) {
    // Takes the lock itself, since PrepareSample runs without it. A refused upload deletes the
    // buffer and leaves s.buffer at 0.
    CAudioLock lock(core);
    alGetError();
    alGenBuffers(1, &s.buffer);
    if (alGetError() == AL_NO_ERROR)
        alBufferData(s.buffer, pcm.channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, pcm.samples.data(),
                     ALsizei(pcm.samples.size() * sizeof(int16_t)), pcm.rate);
    if (alGetError() == AL_NO_ERROR) return true;
    alDeleteBuffers(1, &s.buffer);
    s.buffer = 0;
    error = "the sound device refused the sound data";
    return false;
}

// Checks the data and decodes it whole, or keeps it for streaming when it is long or MIDI.
std::unique_ptr<RSampleState> PrepareSample(AudioCore& core, AudioBytes bytes, const RSampleOptions& options,
                                            std::string& error) {
    auto s = std::make_unique<RSampleState>();
    s->spatial = options.spatial;
    s->decode.soundfont = core.config.soundfont;
    s->decode.midi_rate = core.rate;
    // Non-spatial samples are decoded as stereo, because ApplyPlacement places two channels.
    s->decode.force_stereo = !options.spatial;
    auto decoder = AudioDecoder::Open(bytes, s->decode, error);
    if (!decoder) return nullptr;
    // Data that opens but holds no frames is refused here rather than producing a silent sample.
    if (decoder->FramesHint() == 0) {
        error = "sound data holds no frames";
        return nullptr;
    }
    s->streamed = options.stream || decoder->IsMidi();
    if (!s->streamed) {
        RDecodedAudio pcm;
        // The limit is in frames: 10 s at 44100 Hz gives 441000, clamped to 0..kMaxDecodedFrames.
        // Ok means the whole sound fit and is uploaded. Any result other than Ok or Failed
        // switches the sample to streaming.
        const double limit =
            std::clamp(core.config.stream_above_seconds * decoder->Rate(), 0.0, double(kMaxDecodedFrames));
        EDecodeResult result = DecodeAll(*decoder, pcm, error, int64_t(limit));
        if (result == EDecodeResult::Failed) return nullptr;
        if (result == EDecodeResult::Ok) return UploadBuffer(core, *s, pcm, error) ? std::move(s) : nullptr;
        s->streamed = true;
        // This decoder has already been read past the start, so it is not kept as the spare. The
        // first voice opens a fresh one.
        decoder.reset();  // partly read
    }
    s->bytes = std::move(bytes);
    s->spare = std::move(decoder);
    return s;
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out, std::string& error) {
    // Opening at the end lets tellg give the size. A file that cannot be opened yields -1.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    const std::streamsize size = in ? std::streamsize(in.tellg()) : -1;
    if (size < 0) {
        error = "cannot open " + path;
        return false;
    }
    if (size > kMaxSoundFileBytes) {
        error = "sound file too large: " + path;
        return false;
    }
    out.resize(size_t(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(out.data()), size)) {
        error = "cannot read " + path;
        return false;
    }
    return true;
}

// Listens for effects (their types and the sends of a voice) and makes the scratch filter.
void ProbeEffects(AudioCore& core) {
    // Without the EFX extension, eax_reverb, supported_effects and filter all stay 0.
    if (!alcIsExtensionPresent(core.device, "ALC_EXT_EFX")) return;
    ALCint sends = 0;
    alcGetIntegerv(core.device, ALC_MAX_AUXILIARY_SENDS, 1, &sends);
    alGetError();
    ALuint e = 0;
    alGenEffects(1, &e);
    if (alGetError() != AL_NO_ERROR) return;
    // One probe effect is tried with each type. The error right after alEffecti tells whether the
    // device accepts that type.
    auto accepts = [&](int type) {
        alEffecti(e, AL_EFFECT_TYPE, type);
        return alGetError() == AL_NO_ERROR;
    };
    // Probed first because efx::EffectType picks the reverb type from it.
    core.eax_reverb = accepts(AL_EFFECT_EAXREVERB);
    // Effect i counts only when i is below the device's number of sends and below
    // kAudioEffectCount.
    for (int i = 0; i < std::min(int(sends), kAudioEffectCount); ++i)
        if (accepts(efx::EffectType(EAudioEffect(i), core.eax_reverb))) core.supported_effects |= 1u << i;
    alDeleteEffects(1, &e);
    alGenFilters(1, &core.filter);
    alFilteri(core.filter, AL_FILTER_TYPE, AL_FILTER_LOWPASS);
    // If the scratch filter cannot be set up, all effects are reported unsupported.
    if (alGetError() != AL_NO_ERROR) core.supported_effects = 0;
}

bool CreateContext(AudioCore& core, const ALCint* attributes, std::string& error) {
    // On failure the caller drops the core, and its destructor closes the device.
    core.context = alcCreateContext(core.device, attributes);
    if (!core.context) {
        error = "the sound device refused a context";
        return false;
    }
    // Made current on the creating thread so the probing below can use it.
    alcSetThreadContext(core.context);
    ALCint rate = 0;
    alcGetIntegerv(core.device, ALC_FREQUENCY, 1, &rate);
    core.rate = rate > 0 ? rate : core.config.rate;
    // One stream buffer of two-channel frames, the scratch that FillBuffer decodes into.
    core.scratch.resize(size_t(kStreamBufferFrames) * 2);
    ProbeEffects(core);
    return true;
}

}  // namespace

//------------------------------------------------------------------------------------------------------------
// [SECTION] AudioDevice
//------------------------------------------------------------------------------------------------------------

struct AudioDevice::RService {
    std::thread thread;
    std::mutex mutex;
    std::condition_variable wake;
    bool stop = false;
};

std::unique_ptr<AudioDevice> AudioDevice::CreateOutput(const RAudioConfig& config, std::string& error) {
    auto core = std::make_shared<AudioCore>();
    core->config = config;
    core->device = alcOpenDevice(nullptr);
    if (!core->device) {
        error = "no sound output device could be opened";
        return nullptr;
    }
    // Asks for up to kAudioEffectCount auxiliary sends per source. Only this kind of device gets a
    // service thread.
    const ALCint attributes[] = {ALC_MAX_AUXILIARY_SENDS, kAudioEffectCount, 0};
    if (!CreateContext(*core, attributes, error)) return nullptr;
    std::unique_ptr<AudioDevice> device(new AudioDevice());
    device->m_core = std::move(core);
    device->StartService();
    return device;
}

std::unique_ptr<AudioDevice> AudioDevice::CreateLoopback(const RAudioConfig& config, std::string& error) {
    if (config.rate < 8000 || config.rate > 192000) {
        error = "loopback rate outside 8000 ... 192000: " + std::to_string(config.rate);
        return nullptr;
    }
    auto core = std::make_shared<AudioCore>();
    core->config = config;
    core->loopback = true;
    core->device = alcLoopbackOpenDeviceSOFT(nullptr);
    // The loopback device must also be able to render stereo float at the requested rate.
    if (!core->device ||
        !alcIsRenderFormatSupportedSOFT(core->device, config.rate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
        error = "the loopback sound device is not available";
        return nullptr;
    }
    // Stereo float at the requested rate with HRTF off, the format Render writes into `out`.
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                                 ALC_STEREO_SOFT,
                                 ALC_FORMAT_TYPE_SOFT,
                                 ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY,
                                 config.rate,
                                 ALC_HRTF_SOFT,
                                 ALC_FALSE,
                                 ALC_MAX_AUXILIARY_SENDS,
                                 kAudioEffectCount,
                                 0};
    // No service thread here: a loopback device advances only when Render is called.
    if (!CreateContext(*core, attributes, error)) return nullptr;
    std::unique_ptr<AudioDevice> device(new AudioDevice());
    device->m_core = std::move(core);
    return device;
}

// Loopback devices have no service. Stop is set under the service mutex so the waiting thread sees
// it. The thread is joined before m_core can be released.
AudioDevice::~AudioDevice() {
    if (!m_service) return;
    {
        std::lock_guard<std::mutex> lock(m_service->mutex);
        m_service->stop = true;
    }
    m_service->wake.notify_one();
    m_service->thread.join();
}

void AudioDevice::StartService() {
    m_service = std::make_unique<RService>();
    // The thread uses this object. It is safe only because the destructor joins the thread first.
    m_service->thread = std::thread([this] { ServiceLoop(); });
}

void AudioDevice::ServiceLoop() {
    auto last = std::chrono::steady_clock::now();
    std::unique_lock<std::mutex> wait(m_service->mutex);
    // wait_for returns false on a timeout, which is a service tick, and true once stop is set,
    // which ends the loop. The elapsed time is measured, so fades follow real time even when ticks
    // come late.
    while (!m_service->wake.wait_for(wait, kServicePeriod, [this] { return m_service->stop; })) {
        const auto now = std::chrono::steady_clock::now();
        const double seconds = std::chrono::duration<double>(now - last).count();
        last = now;
        // The service mutex is released during the work, so the destructor can set stop without
        // waiting for the audio lock.
        wait.unlock();
        {
            CAudioLock lock(*m_core);
            ServiceAll(*m_core, seconds);
        }
        wait.lock();
    }
    // Releases this thread's current context before the thread ends.
    alcSetThreadContext(nullptr);
}

bool AudioDevice::IsLoopback() const {
    return m_core->loopback;
}
int AudioDevice::Rate() const {
    return m_core->rate;
}
unsigned AudioDevice::SupportedEffects() const {
    return m_core->supported_effects;
}

bool AudioDevice::Render(float* out, int frames) {
    // Only a loopback device renders. Zero frames succeed and render nothing.
    if (!m_core->loopback || frames < 0) return false;
    CAudioLock lock(*m_core);
    float dropped[2 * kBlockFrames];
    for (int done = 0; done < frames;) {
        const int n = std::min(kBlockFrames, frames - done);
        // The output is interleaved stereo, so block offsets are done * 2. A null `out` renders
        // into a throwaway block: the output is discarded, but playback and fades still advance.
        alcRenderSamplesSOFT(m_core->device, out ? out + size_t(done) * 2 : dropped, n);
        // Service time follows the rendered audio, not the clock. At 48000 Hz a full block moves
        // fades on by about 5.33 ms.
        ServiceAll(*m_core, double(n) / m_core->rate);
        done += n;
    }
    return true;
}

std::unique_ptr<AudioSample> AudioDevice::CreateSample(const void* data, size_t size,
                                                       const RSampleOptions& options, std::string& error) {
    auto p = static_cast<const uint8_t*>(data);
    // The data is copied into shared bytes, so the caller may free its own data afterwards. A null
    // pointer gives an empty copy whatever the size.
    auto bytes = std::make_shared<const std::vector<uint8_t>>(p, p + (p ? size : 0));
    auto state = PrepareSample(*m_core, std::move(bytes), options, error);
    return state ? std::unique_ptr<AudioSample>(new AudioSample(m_core, std::move(state))) : nullptr;
}

std::unique_ptr<AudioSample> AudioDevice::CreateSampleFromFile(const std::string& path,
                                                               const RSampleOptions& options,
                                                               std::string& error) {
    std::vector<uint8_t> data;
    if (!ReadWholeFile(path, data, error)) return nullptr;
    auto state =
        PrepareSample(*m_core, std::make_shared<const std::vector<uint8_t>>(std::move(data)), options, error);
    return state ? std::unique_ptr<AudioSample>(new AudioSample(m_core, std::move(state))) : nullptr;
}

void AudioDevice::SetListenerGain(float gain) {
    CAudioLock lock(*m_core);
    // A negative gain is clamped to 0.
    alListenerf(AL_GAIN, std::max(gain, 0.0f));
}

void AudioDevice::SetTempo(double factor) {
    CAudioLock lock(*m_core);
    m_core->tempo = std::clamp(factor, 0.01, 100.0);
    for (RSampleState* s : m_core->samples)
        for (RVoice& v : s->voices)
            if (v.decoder) v.decoder->SetTempo(m_core->tempo);
}

//------------------------------------------------------------------------------------------------------------
// [SECTION] AudioSample
//------------------------------------------------------------------------------------------------------------

AudioSample::AudioSample(std::shared_ptr<AudioCore> core, std::unique_ptr<RSampleState> state)
    : m_core(std::move(core)), m_state(std::move(state)) {
    // Registered under the lock, so the service thread never sees a half-registered sample.
    CAudioLock lock(*m_core);
    m_core->samples.push_back(m_state.get());
}

// Unregistered first so the service thread stops visiting it. Voices are freed before the effects
// so no send points at a deleted slot, and before the buffer that their sources may hold.
AudioSample::~AudioSample() {
    CAudioLock lock(*m_core);
    std::erase(m_core->samples, m_state.get());
    StopVoices(*m_state);
    DeleteEffects(m_state->effect, m_state->slot);
    if (m_state->buffer) alDeleteBuffers(1, &m_state->buffer);
}

bool AudioSample::Play(bool loop) {
    CAudioLock lock(*m_core);
    ReclaimVoices(*m_state);
    // Each call adds a voice, so several plays of one sample can overlap.
    return StartVoice(*m_core, *m_state, loop);
}

void AudioSample::Stop() {
    CAudioLock lock(*m_core);
    StopVoices(*m_state);
}

bool AudioSample::IsPlaying() const {
    CAudioLock lock(*m_core);
    return std::any_of(m_state->voices.begin(), m_state->voices.end(), IsVoiceActive);
}

void AudioSample::SetVolume(float gain, int fade_ms) {
    CAudioLock lock(*m_core);
    RSampleState& s = *m_state;
    // The fade starts from the current level, even in the middle of another fade. At gain 0.4,
    // SetVolume(1, 500) moves from 0.4 to 1 over 0.5 s.
    s.fade_from = s.gain;
    s.fade_to = std::clamp(gain, 0.0f, 1.0f);
    s.fade_time = 0;
    s.fade_length = std::max(fade_ms, 0) / 1000.0;
    // A length of 0, or a negative fade_ms, sets the level at once.
    if (s.fade_length <= 0) s.gain = s.fade_to;
    for (const RVoice& v : s.voices) ApplyGain(s, v.source);
}

void AudioSample::SetPan(float pan) {
    CAudioLock lock(*m_core);
    RSampleState& s = *m_state;
    // Spatial samples keep pan at 0. For the others, pan changes both the level (ApplyGain) and
    // the stereo angles.
    if (s.spatial) return;
    s.pan = std::clamp(pan, -1.0f, 1.0f);
    for (const RVoice& v : s.voices) {
        ApplyGain(s, v.source);
        ApplyPlacement(s, v.source);
    }
}

void AudioSample::SetPitch(float factor) {
    CAudioLock lock(*m_core);
    // Clamped to 0.01..10 and sent to every running voice.
    m_state->pitch = std::clamp(factor, 0.01f, 10.0f);
    for (const RVoice& v : m_state->voices) alSourcef(v.source, AL_PITCH, m_state->pitch);
}

void AudioSample::SetEffects(unsigned bits) {
    CAudioLock lock(*m_core);
    SelectEffects(*m_core, *m_state, bits);
}

unsigned AudioSample::Effects() const {
    CAudioLock lock(*m_core);
    return m_state->effects;
}

template <typename P>
bool AudioSample::SetEffectRecord(EAudioEffect which, const P& p) {
    CAudioLock lock(*m_core);
    RSampleState& s = *m_state;
    // Fails unless the effect was selected through SetEffects first.
    if (!(s.effects & EffectBit(which))) return false;
    const int i = int(which);
    // efx::Apply gives the new levels. The slot is reloaded so it takes the changed settings, and
    // every voice is rerouted.
    s.mix[i] = efx::Apply(s.effect[i], p);
    LoadSlot(s, i);
    RouteVoices(*m_core, s);
    return true;
}

bool AudioSample::SetEffect(const RChorusParams& p) {
    return SetEffectRecord(EAudioEffect::Chorus, p);
}
bool AudioSample::SetEffect(const REchoParams& p) {
    return SetEffectRecord(EAudioEffect::Echo, p);
}
bool AudioSample::SetEffect(const RFlangerParams& p) {
    return SetEffectRecord(EAudioEffect::Flanger, p);
}
bool AudioSample::SetEffect(const RGargleParams& p) {
    return SetEffectRecord(EAudioEffect::Gargle, p);
}
bool AudioSample::SetEffect(const RReverbParams& p) {
    return SetEffectRecord(EAudioEffect::Reverb, p);
}
bool AudioSample::SetEffect(const RCompressorParams& p) {
    return SetEffectRecord(EAudioEffect::Compressor, p);
}
bool AudioSample::SetEffect(const REqualizerParams& p) {
    return SetEffectRecord(EAudioEffect::Equalizer, p);
}
bool AudioSample::SetEffect(const RDistortionParams& p) {
    return SetEffectRecord(EAudioEffect::Distortion, p);
}
bool AudioSample::SetEffect(const REnvReverbParams& p) {
    return SetEffectRecord(EAudioEffect::EnvReverb, p);
}

namespace {

// Runs `change` on a spatial sample's state and re-places its voices; false for other samples.
template <typename F>
bool ChangePlacement(AudioCore& core, RSampleState& s, F change) {
    // Takes the lock itself. Non-spatial samples are left unchanged.
    CAudioLock lock(core);
    if (!s.spatial) return false;
    change(s);
    for (const RVoice& v : s.voices) ApplyPlacement(s, v.source);
    return true;
}

}  // namespace

bool AudioSample::SetPosition(float x, float y, float z) {
    return ChangePlacement(*m_core, *m_state, [&](RSampleState& s) { s.position = {x, y, z}; });
}

bool AudioSample::SetVelocity(float x, float y, float z) {
    return ChangePlacement(*m_core, *m_state, [&](RSampleState& s) { s.velocity = {x, y, z}; });
}

bool AudioSample::SetDistances(float min_distance, float max_distance) {
    return ChangePlacement(*m_core, *m_state, [&](RSampleState& s) {
        // The minimum is at least 0 and the maximum at least the minimum; (5, 2) becomes (5, 5).
        s.min_distance = std::max(min_distance, 0.0f);
        s.max_distance = std::max(max_distance, s.min_distance);
    });
}

bool AudioSample::SetCone(float x, float y, float z, float inside_degrees, float outside_degrees,
                          float outside_gain) {
    return ChangePlacement(*m_core, *m_state, [&](RSampleState& s) {
        s.direction = {x, y, z};
        // Both angles are clamped to 0..360 degrees and the outside gain to 0..1.
        s.cone_inside = std::clamp(inside_degrees, 0.0f, 360.0f);
        s.cone_outside = std::clamp(outside_degrees, 0.0f, 360.0f);
        s.cone_gain = std::clamp(outside_gain, 0.0f, 1.0f);
    });
}

// spatial and streamed are fixed once PrepareSample returns, so they are read without the lock.
bool AudioSample::IsSpatial() const {
    return m_state->spatial;
}
bool AudioSample::IsStreamed() const {
    return m_state->streamed;
}

}  // namespace platform
