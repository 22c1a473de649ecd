// The sound device, heard through the loopback device: what plays, how loud, where and for how long.
#include "platform/Platform_Audio.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <thread>

#include "Platform_Audio_TestData.h"

using namespace platform;
using namespace audio_test;

namespace {

constexpr int kRate = 44100;

// Every test renders through a loopback device, so output is read back as floats instead of going
// to a sound card.
class AudioTest : public ::testing::Test {
  protected:
    void SetUp() override { device = MakeDevice(RAudioConfig{}); }

    // The rate is forced to kRate so Frames() turns seconds into the device's frames; a failed
    // device is reported and returned as null.
    std::unique_ptr<AudioDevice> MakeDevice(RAudioConfig config) {
        config.rate = kRate;
        std::string error;
        auto d = AudioDevice::CreateLoopback(config, error);
        EXPECT_TRUE(d) << error;
        return d;
    }

    std::unique_ptr<AudioSample> Sample(const std::vector<uint8_t>& file, RSampleOptions options = {},
                                        AudioDevice* on = nullptr) {
        std::string error;
        auto s = (on ? on : device.get())->CreateSample(file.data(), file.size(), options, error);
        EXPECT_TRUE(s) << error;
        return s;
    }

    // Output is interleaved stereo floats: 0.1 s is 4410 frames, 8820 values. Each call moves the
    // mixer forward, so later calls hear what follows.
    std::vector<float> Render(double seconds, AudioDevice* on = nullptr) {
        const int frames = int(std::lround(seconds * kRate));
        std::vector<float> out(size_t(frames) * 2);
        EXPECT_TRUE((on ? on : device.get())->Render(out.data(), frames));
        return out;
    }

    static size_t Frames(double seconds) { return size_t(std::lround(seconds * kRate)); }

    std::unique_ptr<AudioDevice> device;
};

// 0.2 s of a 1000 Hz mono tone, 8820 frames, shared by the tests below.
const std::vector<uint8_t> kTone = MakeWav(Sine(1000, 0.2, kRate), 1, kRate);

TEST_F(AudioTest, DecodedWavPlaysItsToneAndEnds) {
    auto s = Sample(kTone);
    // Play(false) plays once; the looped tests below pass true.
    ASSERT_TRUE(s->Play(false));
    EXPECT_TRUE(s->IsPlaying());
    auto out = Render(0.1);
    // Centred: both channels carry the tone at its frequency, starting upward like the data.
    for (int ch = 0; ch < 2; ++ch) {
        EXPECT_GT(Rms(out, 2, ch, 0, Frames(0.1)), 0.2);
        EXPECT_NEAR(ToneHz(out, 2, ch, 0, Frames(0.1), kRate), 1000, 20);
    }
    // The first sample above 1e-3 must be positive, as the tone's data starts upward.
    auto first = std::find_if(out.begin(), out.end(), [](float x) { return std::fabs(x) > 1e-3f; });
    ASSERT_NE(first, out.end());
    EXPECT_GT(*first, 0);

    // With the 0.1 s already rendered this passes 0.25 s, beyond the 0.2 s tone.
    Render(0.15);
    EXPECT_FALSE(s->IsPlaying());
    // After the end the output must be exactly zero, not merely quiet.
    EXPECT_EQ(Peak(Render(0.05)), 0);
}

TEST_F(AudioTest, ZeroVolumeOrListenerGainRendersSilence) {
    const std::vector<std::pair<const char*, std::function<void(AudioSample&)>>> cases = {
        {"sample volume", [](AudioSample& s) { s.SetVolume(0); }},
        {"listener gain", [this](AudioSample&) { device->SetListenerGain(0); }},
    };
    for (const auto& [name, silence] : cases) {
        SCOPED_TRACE(name);
        // A new device per case keeps the listener gain of 0 from carrying over; the second lambda
        // reaches the current device through this.
        device = MakeDevice(RAudioConfig{});
        auto s = Sample(kTone);
        silence(*s);
        ASSERT_TRUE(s->Play(true));
        EXPECT_EQ(Peak(Render(0.1)), 0);
        // Silence must come from the level, not from the sample stopping.
        EXPECT_TRUE(s->IsPlaying());
    }
}

TEST_F(AudioTest, PlaysOverlapAndStopEndsThemAll) {
    auto one = Sample(kTone);
    ASSERT_TRUE(one->Play(true));
    const double single = Rms(Render(0.05), 2, 0, 0, Frames(0.05));
    // A second Play adds a voice rather than restarting; two in-phase voices double the RMS, and
    // 1.5 leaves room for the offset within a block.
    ASSERT_TRUE(one->Play(true));  // a second voice, in phase within a block of the first
    const double both = Rms(Render(0.05), 2, 0, 0, Frames(0.05));
    EXPECT_GT(both, 1.5 * single);

    // One Stop must end both voices.
    one->Stop();
    EXPECT_FALSE(one->IsPlaying());
    EXPECT_EQ(Peak(Render(0.05)), 0);
}

TEST_F(AudioTest, LoopedShortSoundKeepsPlaying) {
    // The 0.02 s blip is 882 frames, so one second of looped playback repeats it 50 times.
    const auto blip = MakeWav(Sine(1000, 0.02, kRate), 1, kRate);
    for (bool stream : {false, true}) {
        SCOPED_TRACE(stream ? "streamed" : "decoded whole");
        auto s = Sample(blip, {.spatial = false, .stream = stream});
        EXPECT_EQ(s->IsStreamed(), stream);
        ASSERT_TRUE(s->Play(true));
        auto out = Render(1.0);
        EXPECT_TRUE(s->IsPlaying());
        // The last tenth of the second is measured to show looping still sounds after many
        // repeats.
        EXPECT_GT(Rms(out, 2, 0, Frames(0.9), Frames(0.1)), 0.2);
        s->Stop();
    }
}

// A long sound streams, and what the stream plays is exactly what the whole buffer plays.
TEST_F(AudioTest, LongSoundStreamsWithoutGapsAndEnds) {
    const auto song = MakeWav(Sine(440, 1.5, kRate, 2), 2, kRate);
    auto whole = Sample(song);
    // Under the default configuration the 1.5 s song is decoded whole and gives the reference
    // output.
    ASSERT_FALSE(whole->IsStreamed());
    ASSERT_TRUE(whole->Play(false));
    const auto expected = Render(1.6);

    // With streaming above 0.5 s the same song streams on this device.
    auto streaming_device = MakeDevice(RAudioConfig{.stream_above_seconds = 0.5});
    auto streamed = Sample(song, {}, streaming_device.get());
    ASSERT_TRUE(streamed->IsStreamed());
    ASSERT_TRUE(streamed->Play(false));
    const auto heard = Render(1.6, streaming_device.get());
    float worst = 0;
    // The largest difference over all samples must stay under 1e-6, so the stream adds no gaps or
    // shifts.
    for (size_t i = 0; i < heard.size(); ++i) worst = std::max(worst, std::fabs(heard[i] - expected[i]));
    EXPECT_LT(worst, 1e-6f);
    // 1.6 s is past the song's 1.5 s, so the streamed sample must have ended.
    EXPECT_FALSE(streamed->IsPlaying());
}

TEST_F(AudioTest, PanPutsTheSoundOnOneSideAtTheSameLevel) {
    struct RCase {
        float pan;
        // Channel indices: 0 is left, 1 is right.
        int loud, quiet;  // channels
    };
    double centre = 0;
    // The centre case runs first so centre is set before the side cases compare with it; pan -1 is
    // left and +1 right.
    for (RCase c : {RCase{0, 0, 1}, RCase{-1, 0, 1}, RCase{1, 1, 0}}) {
        SCOPED_TRACE(c.pan);
        auto s = Sample(kTone);
        s->SetPan(c.pan);
        ASSERT_TRUE(s->Play(true));
        auto out = Render(0.1);
        s->Stop();
        const double loud = Rms(out, 2, c.loud, 0, Frames(0.1)), quiet = Rms(out, 2, c.quiet, 0, Frames(0.1));
        if (c.pan == 0) {
            EXPECT_NEAR(loud, quiet, 1e-6);
            centre = loud;
        } else {
            EXPECT_LT(quiet, 1e-3 * loud);
            // A fully panned side must be within 1 dB of one channel at centre.
            EXPECT_NEAR(20 * std::log10(loud / centre), 0, 1.0);  // decibels
        }
    }
}

TEST_F(AudioTest, FadeReachesItsTargetInItsTime) {
    auto s = Sample(kTone);
    ASSERT_TRUE(s->Play(true));
    const double full = Rms(Render(0.05), 2, 0, 0, Frames(0.05));
    // A fade to silence; the timings below treat 200 as milliseconds.
    s->SetVolume(0, 200);
    auto half_way = Render(0.1);
    // The window is 90 to 100 ms into the fade, where the level must lie between 0.1% and half of
    // full.
    const double mid = Rms(half_way, 2, 0, Frames(0.09), Frames(0.01));
    EXPECT_LT(mid, 0.5 * full);
    EXPECT_GT(mid, 0.001 * full);
    // This brings the total to 220 ms after the fade began, 20 ms past its stated time.
    Render(0.12);  // the end of the fade, and the mixer's short ramp to its last level
    EXPECT_EQ(Peak(Render(0.05)), 0);
    EXPECT_TRUE(s->IsPlaying());  // silent, not stopped
}

TEST_F(AudioTest, SpatialSoundFollowsPositionAndDistance) {
    auto s = Sample(kTone, {.spatial = true});
    // A sample created without the spatial option refuses a position.
    EXPECT_FALSE(Sample(kTone)->SetPosition(1, 0, 0));  // only spatial samples have a position
    ASSERT_TRUE(s->SetPosition(5, 0, 0));
    ASSERT_TRUE(s->Play(true));
    auto right = Render(0.1);
    // At x = 5 the right channel must carry more than ten times the left.
    EXPECT_GT(Rms(right, 2, 1, 0, Frames(0.1)), 10 * Rms(right, 2, 0, 0, Frames(0.1)));

    // Inverse distance: four times as far is a quarter of the level.
    ASSERT_TRUE(s->SetDistances(1, 1000));
    s->SetPosition(0, 0, 2);
    // A short render lets the mixer's ramp to the new position settle before measuring.
    Render(0.02);
    const double near = Rms(Render(0.1), 2, 0, 0, Frames(0.1));
    s->SetPosition(0, 0, 8);
    Render(0.02);
    const double far = Rms(Render(0.1), 2, 0, 0, Frames(0.1));
    // With reference distance 1, moving from 2 to 8 is four times as far, so the level ratio
    // should be about 4.
    EXPECT_NEAR(near / far, 4, 0.3);
}

TEST_F(AudioTest, EffectsAreSelectedAndSetOnlyWhenInUse) {
    const unsigned wanted = EffectBit(EAudioEffect::Chorus) | EffectBit(EAudioEffect::Echo);
    // The test needs a device that offers both chorus and echo.
    ASSERT_EQ(device->SupportedEffects() & wanted, wanted);
    auto s = Sample(kTone);
    // Parameters are refused for an effect that is not selected.
    EXPECT_FALSE(s->SetEffect(RChorusParams{}));
    s->SetEffects(wanted);
    EXPECT_EQ(s->Effects(), wanted);
    EXPECT_TRUE(s->SetEffect(RChorusParams{}));
    // Flanger is not among the selected effects, so its parameters are refused.
    EXPECT_FALSE(s->SetEffect(RFlangerParams{}));
    s->SetEffects(0);
    EXPECT_EQ(s->Effects(), 0u);
    // After the selection is cleared, echo parameters are refused too.
    EXPECT_FALSE(s->SetEffect(REchoParams{}));
}

// The left and right delays of the echo come back on their own sides at their own times.
TEST_F(AudioTest, EchoRepeatsEachSideAfterItsDelay) {
    auto click = Sample(MakeWav(Sine(1000, 0.01, kRate, 1, 0.8), 1, kRate));
    click->SetEffects(EffectBit(EAudioEffect::Echo));
    ASSERT_TRUE(
        click->SetEffect(REchoParams{.wet_dry = 50, .feedback = 0, .left_delay = 100, .right_delay = 300}));
    ASSERT_TRUE(click->Play(false));
    auto out = Render(0.4);
    auto energy = [&](int ch, double at) { return Rms(out, 2, ch, Frames(at), Frames(0.02)); };
    // The window 0.1 to 0.12 s must hold the left repeat with the right nearly silent; the check
    // at 0.3 s is its mirror.
    EXPECT_GT(energy(0, 0.1), 10 * energy(1, 0.1));
    EXPECT_GT(energy(1, 0.3), 10 * energy(0, 0.3));
    // Between the two repeats, at 0.2 s, both channels must be almost silent.
    EXPECT_LT(energy(0, 0.2) + energy(1, 0.2), 1e-3);
}

// Every effect changes what is heard, and none makes the output non-finite.
TEST_F(AudioTest, EachEffectChangesTheSound) {
    const auto tone = MakeWav(Sine(1000, 0.2, kRate, 1, 0.3), 1, kRate);
    // A fresh device per run means every render starts from the same state, so wet and dry output
    // can be compared sample by sample.
    auto render = [&](unsigned bits, const std::function<void(AudioSample&)>& set) {
        auto d = MakeDevice(RAudioConfig{});
        auto s = Sample(tone, {}, d.get());
        s->SetEffects(bits);
        if (set) set(*s);
        s->Play(false);
        return Render(0.5, d.get());
    };
    const auto dry = render(0, nullptr);
    const std::vector<std::pair<EAudioEffect, std::function<void(AudioSample&)>>> cases = {
        {EAudioEffect::Chorus, nullptr},
        {EAudioEffect::Echo, nullptr},
        {EAudioEffect::Flanger, nullptr},
        {EAudioEffect::Gargle, nullptr},
        {EAudioEffect::Reverb, nullptr},
        {EAudioEffect::Compressor, nullptr},
        {EAudioEffect::Equalizer,
         [](AudioSample& s) {
             // The equalizer is centred on the tone's 1000 Hz, with the third field at the top of
             // the ±15 range the random-settings test draws from.
             EXPECT_TRUE(s.SetEffect(REqualizerParams{1000, 12, 15}));
         }},
        {EAudioEffect::Distortion, nullptr},
        {EAudioEffect::EnvReverb, nullptr},
    };
    // One case per effect, so a new effect makes this check fail until it gets a case.
    ASSERT_EQ(cases.size(), size_t(kAudioEffectCount));
    for (const auto& [effect, set] : cases) {
        SCOPED_TRACE(int(effect));
        ASSERT_TRUE(device->SupportedEffects() & EffectBit(effect));
        const auto wet = render(EffectBit(effect), set);
        float diff = 0;
        for (size_t i = 0; i < wet.size(); ++i) {
            ASSERT_TRUE(std::isfinite(wet[i]));
            diff = std::max(diff, std::fabs(wet[i] - dry[i]));
        }
        // Each effect must move some sample by more than 0.01 from the dry render.
        EXPECT_GT(diff, 0.01f);
    }
}

// Settings anywhere in (and beyond) the records' ranges: the mixer neither stops nor makes noise of NaNs.
TEST_F(AudioTest, RandomEffectSettingsKeepTheOutputFinite) {
    auto s = Sample(MakeWav(Sine(1000, 0.05, kRate, 1, 0.8), 1, kRate));
    s->SetEffects(kAllAudioEffects);
    ASSERT_EQ(s->Effects(), kAllAudioEffects);
    ASSERT_TRUE(s->Play(true));
    std::mt19937 rng(99);
    auto u = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    auto i = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int round = 0; round < 60; ++round) {
        // Rounds 0, 3, 6 and so on use k = 10, which widens most ranges tenfold.
        const float k = round % 3 ? 1 : 10;  // every third round goes past the ranges
        s->SetEffect(RChorusParams{u(0, 100 * k), u(0, 100 * k), u(-99 * k, 99 * k), u(0, 10 * k), i(-1, 2),
                                   u(0, 20 * k), i(-1, 5)});
        s->SetEffect(RFlangerParams{u(0, 100 * k), u(0, 100 * k), u(-99 * k, 99 * k), u(0, 10 * k), i(-1, 2),
                                    u(0, 4 * k), i(-1, 5)});
        s->SetEffect(REchoParams{u(0, 100 * k), u(0, 100 * k), u(1, 2000 * k), u(1, 2000 * k), i(0, 1)});
        s->SetEffect(RGargleParams{i(1, int(1000 * k)), i(0, 2)});
        s->SetEffect(RReverbParams{u(-96 * k, 0), u(-96 * k, 0), u(0.001f, 3000 * k), u(0.001f, 0.999f * k)});
        s->SetEffect(
            RCompressorParams{u(-60 * k, 60 * k), u(0.01f, 500), u(50, 3000), u(-60, 0), u(1, 100), u(0, 4)});
        s->SetEffect(REqualizerParams{u(80 / k, 16000 * k), u(1 / k, 36 * k), u(-15 * k, 15 * k)});
        s->SetEffect(RDistortionParams{u(-60 * k, 0), u(0, 100 * k), u(100 / k, 8000 * k),
                                       u(100 / k, 8000 * k), u(100 / k, 8000 * k)});
        s->SetEffect(REnvReverbParams{i(-10000, 0), i(-10000, 0), u(0, 10), u(0.1f, 20), u(0.001f, 2),
                                      i(-10000, 1000), u(0, 0.3f), i(-10000, 2000), u(0, 0.1f), u(0, 100),
                                      u(0, 100), u(20, 20000)});
        // Each of the 60 rounds renders 0.01 s with its new settings, and every value must be
        // finite.
        for (float x : Render(0.01)) ASSERT_TRUE(std::isfinite(x)) << "round " << round;
    }
}

TEST_F(AudioTest, MidiNoteRendersSound) {
    if (!HaveSoundFont(kDefaultSoundFont)) GTEST_SKIP() << "no soundfont at " << kDefaultSoundFont;
    auto s = Sample(MakeMidi(69, 480));
    // A MIDI sample reports itself as streamed.
    EXPECT_TRUE(s->IsStreamed());
    ASSERT_TRUE(s->Play(false));
    auto out = Render(0.4);
    EXPECT_GT(Rms(out, 2, 0, 0, Frames(0.4)), 0.01);
    // With the 0.4 s already rendered this reaches 3.4 s in all.
    Render(3.0);  // the note, its release and the reverb tail
    EXPECT_FALSE(s->IsPlaying());
}

TEST_F(AudioTest, GarbageIsRefused) {
    const auto midi = MakeMidi();
    const std::vector<std::pair<const char*, std::vector<uint8_t>>> cases = {
        {"empty", {}},
        {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'}},
        {"wave without channels", MakeWav(Sine(1000, 0.1, kRate), RWavFields{.channels = 0})},
        {"wave without frames", MakeWav({}, 1, kRate)},
        {"midi cut short", std::vector<uint8_t>(midi.begin(), midi.end() - 5)},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        std::string error;
        EXPECT_FALSE(device->CreateSample(bytes.data(), bytes.size(), {}, error));
        EXPECT_FALSE(error.empty());
    }
    std::string error;
    // A path that cannot be opened must also fail with a reason.
    EXPECT_FALSE(device->CreateSampleFromFile("/nonexistent/sound.wav", {}, error));
    EXPECT_FALSE(error.empty());
}

// Without a sound card the output device is refused with a reason. With one (or with OpenAL Soft's null
// output, ALSOFT_DRIVERS=null), its service thread keeps a stream fed past its first buffers to its end.
TEST_F(AudioTest, OutputDeviceOpensOrSaysWhyNot) {
    std::string error;
    auto output = AudioDevice::CreateOutput(RAudioConfig{}, error);
    if (!output) {
        EXPECT_FALSE(error.empty());
        return;
    }
    EXPECT_FALSE(output->IsLoopback());
    // Only a loopback device renders on request; an output device refuses.
    EXPECT_FALSE(output->Render(nullptr, 16));
    const auto song = MakeWav(Sine(440, 1.5, kRate), 1, kRate);
    auto s = output->CreateSample(song.data(), song.size(), {.stream = true}, error);
    ASSERT_TRUE(s) << error;
    // Volume 0 keeps the test from making noise on a real sound card.
    s->SetVolume(0);
    ASSERT_TRUE(s->Play(false));
    // After 1 s the 1.5 s stream must still be playing, so its buffers were refilled; at 2.5 s in
    // all it must have ended.
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    EXPECT_TRUE(s->IsPlaying());
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_FALSE(s->IsPlaying());
}

}  // namespace
