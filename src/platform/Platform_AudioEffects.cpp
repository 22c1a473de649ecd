// Platform_AudioEffects: parameter records to EFX effect properties (the table is in the header).
#include "platform/Platform_AudioEffects.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/efx.h>

#include <algorithm>
#include <cmath>

namespace platform::efx {
namespace {

// OpenAL Soft 1.19 aborts (an assertion in its filter set-up) for some decay times below one second
// with high-frequency ratios under about 0.18; 0.2 and above are safe at every decay time.
constexpr float kMinDecayHfRatio = 0.2f;

// Turns amplitude decibels into a linear factor: -20 dB gives 0.1, 0 dB gives 1, and -6 dB gives
// about 0.5.
float DecibelsToGain(float db) {
    return std::pow(10.0f, db / 20.0f);
}
// Millibels are hundredths of a decibel, hence the divisor of 2000: -1000 mB gives 10^-0.5, about
// 0.316.
float MillibelsToGain(float mb) {
    return std::pow(10.0f, mb / 2000.0f);
}

// Percent to 0..1 (or -1..1 for signed fields).
float Fraction(float percent, float low) {
    // Divides by 100 and clamps to low..1: a feedback of -50 with low = -1 gives -0.5, and 150
    // gives 1.
    return std::clamp(percent / 100.0f, low, 1.0f);
}

// Chorus and flanger share their record layout and EFX property order.
struct RModulationProps {
    // The EFX property names of one effect, in the order ApplyModulation sets them; max_delay is
    // that effect's delay limit in seconds.
    ALenum waveform, phase, rate, depth, feedback, delay;
    float max_delay;
};

// P may be any record with waveform, phase, frequency, depth, feedback, delay and wet_dry fields;
// both the chorus and the flanger record qualify.
template <typename P>
REffectMix ApplyModulation(ALuint e, const P& p, const RModulationProps& props) {
    // Record 0 means triangle, but EFX uses 1 for triangle, so the values swap; any nonzero record
    // value selects sine.
    alEffecti(e, props.waveform, p.waveform == 0 ? 1 : 0);  // triangle / sine
    // Phase is clamped to 0..4 and mapped to -180..180 degrees: the chorus default 3 gives 90, the
    // flanger default 2 gives 0.
    alEffecti(e, props.phase, (std::clamp(p.phase, 0, 4) - 2) * 90);
    alEffectf(e, props.rate, std::clamp(p.frequency, 0.0f, 10.0f));
    alEffectf(e, props.depth, Fraction(p.depth, 0));
    alEffectf(e, props.feedback, Fraction(p.feedback, -1));
    // Milliseconds become seconds, capped at the effect's limit: the chorus default 16 ms gives
    // 0.016 s.
    alEffectf(e, props.delay, std::clamp(p.delay / 1000.0f, 0.0f, props.max_delay));
    // The wet share later tells MixGains how much to take from the dry level: the default 50 gives
    // 0.5.
    return {EMix::WetDry, Fraction(p.wet_dry, 0)};
}

}  // namespace

// Count, and any value outside the enum, gives AL_EFFECT_NULL. The effect object must be created
// with this type before Apply, because Apply for EnvReverb reads the type back.
int EffectType(EAudioEffect which, bool eax_reverb) {
    switch (which) {
        case EAudioEffect::Chorus:
            return AL_EFFECT_CHORUS;
        case EAudioEffect::Echo:
            return AL_EFFECT_ECHO;
        case EAudioEffect::Flanger:
            return AL_EFFECT_FLANGER;
        case EAudioEffect::Gargle:
            return AL_EFFECT_RING_MODULATOR;
        case EAudioEffect::Reverb:
            return AL_EFFECT_REVERB;
        case EAudioEffect::Compressor:
            return AL_EFFECT_COMPRESSOR;
        case EAudioEffect::Equalizer:
            return AL_EFFECT_EQUALIZER;
        case EAudioEffect::Distortion:
            return AL_EFFECT_DISTORTION;
        case EAudioEffect::EnvReverb:
            return eax_reverb ? AL_EFFECT_EAXREVERB : AL_EFFECT_REVERB;
        case EAudioEffect::Count:
            break;
    }
    return AL_EFFECT_NULL;
}

// Chorus and flanger each pass their own property names, so one template serves both.
REffectMix Apply(unsigned effect, const RChorusParams& p) {
    return ApplyModulation(effect, p,
                           {AL_CHORUS_WAVEFORM, AL_CHORUS_PHASE, AL_CHORUS_RATE, AL_CHORUS_DEPTH,
                            AL_CHORUS_FEEDBACK, AL_CHORUS_DELAY, AL_CHORUS_MAX_DELAY});
}

REffectMix Apply(unsigned effect, const RFlangerParams& p) {
    return ApplyModulation(effect, p,
                           {AL_FLANGER_WAVEFORM, AL_FLANGER_PHASE, AL_FLANGER_RATE, AL_FLANGER_DEPTH,
                            AL_FLANGER_FEEDBACK, AL_FLANGER_DELAY, AL_FLANGER_MAX_DELAY});
}

REffectMix Apply(unsigned effect, const REchoParams& p) {
    // Each delay is clamped to 0..2000 ms and turned into seconds: left 100 and right 300 become
    // 0.1 and 0.3.
    float left = std::clamp(p.left_delay, 0.0f, 2000.0f) / 1000.0f;
    float right = std::clamp(p.right_delay, 0.0f, 2000.0f) / 1000.0f;
    // The first tap comes at the shorter delay, capped at the EFX limit: 0.1 s in the example
    // above.
    alEffectf(effect, AL_ECHO_DELAY, std::min({left, right, AL_ECHO_MAX_DELAY}));
    // LRDELAY is the gap between the two taps, 0.2 s in the example; equal delays give 0.
    alEffectf(effect, AL_ECHO_LRDELAY, std::min(std::fabs(right - left), AL_ECHO_MAX_LRDELAY));
    // A positive spread puts the first tap on the left.
    alEffectf(effect, AL_ECHO_SPREAD, left <= right ? 1.0f : -1.0f);
    alEffectf(effect, AL_ECHO_DAMPING, 0.0f);
    alEffectf(effect, AL_ECHO_FEEDBACK, Fraction(p.feedback, 0));
    return {EMix::WetDry, Fraction(p.wet_dry, 0)};
}

REffectMix Apply(unsigned effect, const RGargleParams& p) {
    // rate_hz is clamped to 0..8000 and passed as hertz; the default 20 gives 20 Hz.
    alEffectf(effect, AL_RING_MODULATOR_FREQUENCY, float(std::clamp(p.rate_hz, 0, 8000)));
    alEffectf(effect, AL_RING_MODULATOR_HIGHPASS_CUTOFF, 0.0f);
    // Only shape 1 (square) gives EFX waveform 2; every other value gives 0.
    alEffecti(effect, AL_RING_MODULATOR_WAVEFORM, p.wave_shape == 1 ? 2 : 0);
    // Insert at full level: MixGains drops the dry path whenever any insert is active.
    return {EMix::Insert, 1.0f};
}

REffectMix Apply(unsigned effect, const RReverbParams& p) {
    // Milliseconds become seconds within the EFX decay limits: the default 1000 ms gives 1 s.
    alEffectf(effect, AL_REVERB_DECAY_TIME,
              std::clamp(p.reverb_time / 1000.0f, AL_REVERB_MIN_DECAY_TIME, AL_REVERB_MAX_DECAY_TIME));
    // The default ratio of 0.001 is raised to kMinDecayHfRatio, 0.2.
    alEffectf(effect, AL_REVERB_DECAY_HFRATIO,
              std::clamp(p.high_freq_rt_ratio, kMinDecayHfRatio, AL_REVERB_MAX_DECAY_HFRATIO));
    // The two levels add in decibels: -6 and -6 give -12 dB, a gain of about 0.25, while both at 0
    // give 1.
    float db = std::clamp(p.in_gain, -96.0f, 0.0f) + std::clamp(p.reverb_mix, -96.0f, 0.0f);
    return {EMix::Additive, DecibelsToGain(db)};
}

REffectMix Apply(unsigned effect, const RCompressorParams& p) {
    alEffecti(effect, AL_COMPRESSOR_ONOFF, AL_TRUE);
    // Only the gain field shapes the result, becoming the slot level capped at 1: -6 dB gives
    // about 0.5, and +6 dB gives 1.
    return {EMix::Insert, std::min(DecibelsToGain(std::clamp(p.gain, -60.0f, 60.0f)), 1.0f)};
}

REffectMix Apply(unsigned effect, const REqualizerParams& p) {
    // One gain, clamped to the EFX band-gain range, serves whichever band the center selects.
    const float gain =
        std::clamp(DecibelsToGain(p.gain), AL_EQUALIZER_MIN_LOW_GAIN, AL_EQUALIZER_MAX_LOW_GAIN);
    const float width =
        std::clamp(p.bandwidth / 12.0f, AL_EQUALIZER_MIN_MID1_WIDTH, AL_EQUALIZER_MAX_MID1_WIDTH);
    // All four bands are first reset to unity, so a band set by an earlier Apply with another
    // center does not keep its gain.
    for (ALenum band :
         {AL_EQUALIZER_LOW_GAIN, AL_EQUALIZER_MID1_GAIN, AL_EQUALIZER_MID2_GAIN, AL_EQUALIZER_HIGH_GAIN})
        alEffectf(effect, band, 1.0f);
    const float c = p.center;
    // The first range that holds the center wins: the default 8000 Hz lies above MID1's range and
    // within MID2's, so it goes to MID2.
    if (c < AL_EQUALIZER_MIN_MID1_CENTER) {
        alEffectf(effect, AL_EQUALIZER_LOW_CUTOFF,
                  std::clamp(c, AL_EQUALIZER_MIN_LOW_CUTOFF, AL_EQUALIZER_MAX_LOW_CUTOFF));
        alEffectf(effect, AL_EQUALIZER_LOW_GAIN, gain);
    } else if (c <= AL_EQUALIZER_MAX_MID1_CENTER) {
        alEffectf(effect, AL_EQUALIZER_MID1_CENTER, c);
        alEffectf(effect, AL_EQUALIZER_MID1_WIDTH, width);
        alEffectf(effect, AL_EQUALIZER_MID1_GAIN, gain);
    } else if (c <= AL_EQUALIZER_MAX_MID2_CENTER) {
        alEffectf(effect, AL_EQUALIZER_MID2_CENTER, c);
        alEffectf(effect, AL_EQUALIZER_MID2_WIDTH, width);
        alEffectf(effect, AL_EQUALIZER_MID2_GAIN, gain);
    } else {
        alEffectf(effect, AL_EQUALIZER_HIGH_CUTOFF,
                  std::clamp(c, AL_EQUALIZER_MIN_HIGH_CUTOFF, AL_EQUALIZER_MAX_HIGH_CUTOFF));
        alEffectf(effect, AL_EQUALIZER_HIGH_GAIN, gain);
    }
    return {EMix::Insert, 1.0f};
}

REffectMix Apply(unsigned effect, const RDistortionParams& p) {
    // One clamp, the EQ-center range, is also used for the bandwidth and the low-pass cutoff.
    auto hz = [](float f) { return std::clamp(f, AL_DISTORTION_MIN_EQCENTER, AL_DISTORTION_MAX_EQCENTER); };
    // The default of -18 dB gives about 0.126.
    alEffectf(effect, AL_DISTORTION_GAIN,
              std::clamp(DecibelsToGain(p.gain), AL_DISTORTION_MIN_GAIN, AL_DISTORTION_MAX_GAIN));
    alEffectf(effect, AL_DISTORTION_EDGE, Fraction(p.edge, 0));
    alEffectf(effect, AL_DISTORTION_EQCENTER, hz(p.post_eq_center));
    alEffectf(effect, AL_DISTORTION_EQBANDWIDTH, hz(p.post_eq_bandwidth));
    alEffectf(effect, AL_DISTORTION_LOWPASS_CUTOFF, hz(p.pre_lowpass_cutoff));
    return {EMix::Insert, 1.0f};
}

// The standard and EAX reverb share the I3DL2 properties under different names.
REffectMix Apply(unsigned effect, const REnvReverbParams& p) {
    // The property names are chosen from the type the object was created with, so the caller's
    // choice in EffectType decides between EAX and standard reverb.
    ALint type = AL_EFFECT_NULL;
    alGetEffecti(effect, AL_EFFECT_TYPE, &type);
    const bool eax = type == AL_EFFECT_EAXREVERB;
    // Each value is clamped before it is set. Worked values: room -1000 mB gives about 0.316,
    // reflections -2602 gives about 0.05, and reverb 200 gives about 1.26.
    auto set = [&](ALenum eax_prop, ALenum std_prop, float v, float lo, float hi) {
        alEffectf(effect, eax ? eax_prop : std_prop, std::clamp(v, lo, hi));
    };
    set(AL_EAXREVERB_DENSITY, AL_REVERB_DENSITY, p.density / 100.0f, 0, 1);
    set(AL_EAXREVERB_DIFFUSION, AL_REVERB_DIFFUSION, p.diffusion / 100.0f, 0, 1);
    set(AL_EAXREVERB_GAIN, AL_REVERB_GAIN, MillibelsToGain(float(p.room)), 0, 1);
    set(AL_EAXREVERB_GAINHF, AL_REVERB_GAINHF, MillibelsToGain(float(p.room_hf)), 0, 1);
    set(AL_EAXREVERB_ROOM_ROLLOFF_FACTOR, AL_REVERB_ROOM_ROLLOFF_FACTOR, p.room_rolloff, 0, 10);
    set(AL_EAXREVERB_DECAY_TIME, AL_REVERB_DECAY_TIME, p.decay_time, 0.1f, 20);
    set(AL_EAXREVERB_DECAY_HFRATIO, AL_REVERB_DECAY_HFRATIO, p.decay_hf_ratio, kMinDecayHfRatio, 2);
    set(AL_EAXREVERB_REFLECTIONS_GAIN, AL_REVERB_REFLECTIONS_GAIN, MillibelsToGain(float(p.reflections)), 0,
        3.16f);
    set(AL_EAXREVERB_REFLECTIONS_DELAY, AL_REVERB_REFLECTIONS_DELAY, p.reflections_delay, 0, 0.3f);
    set(AL_EAXREVERB_LATE_REVERB_GAIN, AL_REVERB_LATE_REVERB_GAIN, MillibelsToGain(float(p.reverb)), 0, 10);
    set(AL_EAXREVERB_LATE_REVERB_DELAY, AL_REVERB_LATE_REVERB_DELAY, p.reverb_delay, 0, 0.1f);
    // The standard reverb has no HF reference property, so hf_reference has no effect there.
    if (eax)
        alEffectf(effect, AL_EAXREVERB_HFREFERENCE,
                  std::clamp(p.hf_reference, AL_EAXREVERB_MIN_HFREFERENCE, AL_EAXREVERB_MAX_HFREFERENCE));
    return {EMix::Additive, 1.0f};
}

REffectMix ApplyDefaults(unsigned effect, EAudioEffect which) {
    switch (which) {
        case EAudioEffect::Chorus:
            return Apply(effect, RChorusParams{});
        case EAudioEffect::Echo:
            return Apply(effect, REchoParams{});
        case EAudioEffect::Flanger:
            return Apply(effect, RFlangerParams{});
        case EAudioEffect::Gargle:
            return Apply(effect, RGargleParams{});
        case EAudioEffect::Reverb:
            return Apply(effect, RReverbParams{});
        case EAudioEffect::Compressor:
            return Apply(effect, RCompressorParams{});
        case EAudioEffect::Equalizer:
            return Apply(effect, REqualizerParams{});
        case EAudioEffect::Distortion:
            return Apply(effect, RDistortionParams{});
        case EAudioEffect::EnvReverb:
            return Apply(effect, REnvReverbParams{});
        case EAudioEffect::Count:
            break;
    }
    // Count yields the default REffectMix (None), to which MixGains gives a send of 0.
    return {};
}

// WetDry effects multiply the dry share by 1 - level, so chorus and echo at 0.5 each leave 0.25.
// If any insert is active, the dry level becomes 0 and each insert sends dry_share * level /
// inserts, so two inserts at level 1 get 0.125 each. Additive sends keep their own level.
RMixGains MixGains(const std::array<REffectMix, kAudioEffectCount>& mixes) {
    float dry_share = 1;
    int inserts = 0;
    for (const REffectMix& m : mixes) {
        if (m.kind == EMix::WetDry) dry_share *= 1 - m.level;
        if (m.kind == EMix::Insert) ++inserts;
    }
    RMixGains gains;
    gains.dry = inserts ? 0 : dry_share;
    for (size_t i = 0; i < mixes.size(); ++i) {
        const REffectMix& m = mixes[i];
        float level = m.kind == EMix::Insert ? dry_share * m.level / float(inserts) : m.level;
        // Every send is clamped to 0..1, and None always sends 0.
        gains.send[i] = m.kind == EMix::None ? 0 : std::clamp(level, 0.0f, 1.0f);
    }
    return gains;
}

}  // namespace platform::efx
