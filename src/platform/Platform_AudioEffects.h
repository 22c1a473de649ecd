// Platform_AudioEffects: the sound effects a sample can carry, as parameter records, and their mapping onto
// OpenAL Soft's EFX effects.
//
// A game selects effects by bits (EAudioEffect, bit = 1 << value) and sets each with the record below,
// whose fields, units, ranges and defaults are those game scripts pass. The mapping to EFX:
//
// Chorus -> AL_EFFECT_CHORUS; Flanger -> AL_EFFECT_FLANGER (the same fields):
//   wet_dry 0..100 %       share of the effect's output; the dry signal keeps the rest
//   depth 0..100 %         DEPTH = depth / 100
//   feedback -99..99 %     FEEDBACK = feedback / 100
//   frequency 0..10 Hz     RATE
//   waveform 0 tri, 1 sine WAVEFORM 1 triangle, 0 sine
//   delay ms               DELAY = delay / 1000, at most 16 ms (chorus; records allow 20) or 4 ms (flanger)
//   phase 0..4             PHASE = (phase - 2) * 90 degrees
// Echo -> AL_EFFECT_ECHO:
//   wet_dry 0..100 %       as above
//   feedback 0..100 %      FEEDBACK = feedback / 100; DAMPING = 0 (the record's echo is undamped)
//   left_delay, right_delay 1..2000 ms
//                          DELAY = the shorter one (at most 207 ms), LRDELAY = their difference (at most
//                          404 ms), SPREAD puts the first tap on the side with the shorter delay
//   pan_delay 0/1          no EFX counterpart (echoes do not swap sides); ignored
// Gargle -> AL_EFFECT_RING_MODULATOR:
//   rate_hz 1..1000        FREQUENCY; HIGHPASS_CUTOFF = 0 so that the whole signal is modulated
//   wave_shape 0 tri, 1 sq WAVEFORM 0 sine (EFX has no triangle; sine is the nearest), 2 square.
//                          EFX multiplies by a bipolar wave, the record's gargle by a unipolar one.
// Reverb -> AL_EFFECT_REVERB:
//   in_gain -96..0 dB, reverb_mix -96..0 dB
//                          the reverb's output level is in_gain + reverb_mix (dB); the dry signal passes
//   reverb_time 0.001..3000 ms
//                          DECAY_TIME = reverb_time / 1000, within 0.1 .. 20 s
//   high_freq_rt_ratio 0.001..0.999
//                          DECAY_HFRATIO, at least 0.1
// Compressor -> AL_EFFECT_COMPRESSOR (EFX has only ONOFF, an automatic gain control):
//   gain -60..60 dB        output level, at most 0 dB; attack, release, threshold, ratio and predelay have
//                          no EFX counterpart and are kept but do not change the sound
// Equalizer -> AL_EFFECT_EQUALIZER (four fixed bands; the record's one band is placed in the band whose
//   range holds it, the others stay flat):
//   center 80..16000 Hz    below 200: LOW_CUTOFF (a shelf); up to 3000: MID1_CENTER; up to 8000:
//                          MID2_CENTER; above: HIGH_CUTOFF (a shelf), each clamped to its EFX range
//   bandwidth 1..36 semitones
//                          MIDn_WIDTH = bandwidth / 12 octaves, within 0.01 .. 1
//   gain -15..15 dB        that band's gain, 10^(gain/20)
// Distortion -> AL_EFFECT_DISTORTION:
//   gain -60..0 dB         GAIN = 10^(gain/20), at least 0.01
//   edge 0..100 %          EDGE = edge / 100
//   post_eq_center, post_eq_bandwidth, pre_lowpass_cutoff 100..8000 Hz
//                          EQCENTER, EQBANDWIDTH, LOWPASS_CUTOFF
// Environmental reverb (I3DL2) -> AL_EFFECT_EAXREVERB, or AL_EFFECT_REVERB without HF_REFERENCE when the
//   device lacks it. Levels in hundredths of a decibel become linear gains 10^(mB/2000):
//   room -> GAIN, room_hf -> GAINHF, room_rolloff -> ROOM_ROLLOFF_FACTOR, decay_time -> DECAY_TIME,
//   decay_hf_ratio -> DECAY_HFRATIO, reflections -> REFLECTIONS_GAIN, reflections_delay ->
//   REFLECTIONS_DELAY, reverb -> LATE_REVERB_GAIN, reverb_delay -> LATE_REVERB_DELAY, diffusion % ->
//   DIFFUSION / 100, density % -> DENSITY / 100, hf_reference -> HFREFERENCE; each within its EFX range.
//   The dry signal passes.
//
// EFX effects run in auxiliary effect slots fed in parallel from each voice; OpenAL Soft 1.19 cannot
// chain slots, so a selection of several effects is not a serial chain. The voice's dry level and each
// slot's level come from MixGains: chorus, echo and flanger take their wet share of the signal and leave
// the rest dry; the reverbs add their output; gargle, compressor, equalizer and distortion replace the dry
// signal (several of them share it equally).
#pragma once

#include <array>

namespace platform {

enum class EAudioEffect {
    Chorus,
    Echo,
    Flanger,
    Gargle,
    Reverb,
    Compressor,
    Equalizer,
    Distortion,
    EnvReverb,
    Count
};
inline constexpr int kAudioEffectCount = int(EAudioEffect::Count);
inline constexpr unsigned EffectBit(EAudioEffect e) {
    return 1u << unsigned(e);
}
inline constexpr unsigned kAllAudioEffects = (1u << kAudioEffectCount) - 1;

struct RChorusParams {
    float wet_dry = 50, depth = 10, feedback = 25, frequency = 1.1f;
    int waveform = 1;
    float delay = 16;
    int phase = 3;
};

struct RFlangerParams {
    float wet_dry = 50, depth = 100, feedback = -50, frequency = 0.25f;
    int waveform = 1;
    float delay = 2;
    int phase = 2;
};

struct REchoParams {
    float wet_dry = 50, feedback = 50, left_delay = 500, right_delay = 500;
    int pan_delay = 0;
};

struct RGargleParams {
    int rate_hz = 20, wave_shape = 0;
};

struct RReverbParams {
    float in_gain = 0, reverb_mix = 0, reverb_time = 1000, high_freq_rt_ratio = 0.001f;
};

struct RCompressorParams {
    float gain = 0, attack = 10, release = 200, threshold = -20, ratio = 3, predelay = 4;
};

struct REqualizerParams {
    float center = 8000, bandwidth = 12, gain = 0;
};

struct RDistortionParams {
    float gain = -18, edge = 15, post_eq_center = 2400, post_eq_bandwidth = 2400, pre_lowpass_cutoff = 8000;
};

struct REnvReverbParams {
    int room = -1000, room_hf = -100;
    float room_rolloff = 0, decay_time = 1.49f, decay_hf_ratio = 0.83f;
    int reflections = -2602;
    float reflections_delay = 0.007f;
    int reverb = 200;
    float reverb_delay = 0.011f, diffusion = 100, density = 100, hf_reference = 5000;
};

// The EFX side, used by Platform_Audio.cpp. Effect handles are EFX effect object names.
namespace efx {

enum class EMix { None, WetDry, Additive, Insert };

// How one effect's output joins the voice: WetDry takes `level` (0..1) of the signal and leaves the rest
// dry; Additive adds its output at `level`; Insert replaces the dry signal at `level`.
struct REffectMix {
    EMix kind = EMix::None;
    float level = 0;
};

struct RMixGains {
    float dry = 1;
    std::array<float, kAudioEffectCount> send{};
};

// The EFX effect type for `which` (AL_EFFECT_...); EnvReverb takes the EAX reverb when `eax_reverb`.
int EffectType(EAudioEffect which, bool eax_reverb);

// Sets an effect object of the matching type from a record and tells how its output mixes.
REffectMix Apply(unsigned effect, const RChorusParams& p);
REffectMix Apply(unsigned effect, const RFlangerParams& p);
REffectMix Apply(unsigned effect, const REchoParams& p);
REffectMix Apply(unsigned effect, const RGargleParams& p);
REffectMix Apply(unsigned effect, const RReverbParams& p);
REffectMix Apply(unsigned effect, const RCompressorParams& p);
REffectMix Apply(unsigned effect, const REqualizerParams& p);
REffectMix Apply(unsigned effect, const RDistortionParams& p);
REffectMix Apply(unsigned effect, const REnvReverbParams& p);
// Apply with the default record of `which`.
REffectMix ApplyDefaults(unsigned effect, EAudioEffect which);

// The dry level and the level of each effect's slot (0..1) for the effects in use.
RMixGains MixGains(const std::array<REffectMix, kAudioEffectCount>& mixes);

}  // namespace efx
}  // namespace platform
