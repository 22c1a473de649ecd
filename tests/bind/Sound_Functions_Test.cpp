// The sound built-ins on the game's sound table, heard through the loopback device: what plays, how loud
// and for how long, background music one piece at a time, discarded sounds coming back with their stored
// settings, the CD and MCI answers of a machine without a drive, and the messages for missing sounds.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Platform_Audio_TestData.h"
#include "bind/Function_Sound_Bind.h"
#include "data/DataNew_Main.h"
#include "platform/Platform_Audio.h"
#include "platform/Platform_Dialog.h"
#include "runtime/Sound_Main.h"
#include "script/Code_Error.h"
#include "script/Code_Function.h"

namespace {

namespace fs = std::filesystem;
using namespace audio_test;

// Frames converts seconds with this rate as well: 0.1 s is 4410 frames.
constexpr int kRate = 44100;

// Answers every error dialog with false so no test stops; the message still reaches ErrorLast,
// where the tests check it.
bool IgnoreErrors(const std::string&, bool) {
    return false;
}

class SoundFunctionsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A device an earlier test of this program opened is not the loopback device, and a fatal
        // error it ended in would silence the messages checked here.
        Snd_Close();
        ResetErrorReporting();
        Platform_SetHeadless(true);  // the loopback device
        ErrorHooks().showErrorForm = IgnoreErrors;
        // Each test starts with no last error, so an empty ErrorLast means that this test reported
        // nothing.
        SetErrorLast("");
        // Emptying the table makes the sounds added by each test start at index 0.
        GameData().sounds.Clear();
    }
    void TearDown() override {
        Snd_Close();
        GameData().sounds.Clear();
        // Drops the hook so that it does not outlive this fixture.
        ErrorHooks().showErrorForm = nullptr;
    }

    // A stored sound of `kind` made from `bytes`, as the loader gives it; its index.
    int AddSound(const std::vector<uint8_t>& bytes, int kind, bool preload = true, double volume = 1,
                 double pan = 0) {
        auto s = std::make_unique<CSound>();
        s->s_kind = kind;
        s->s_sound = bytes;
        s->s_origname = "tone.wav";
        s->s_preload = preload;
        s->s_volume = volume;
        s->s_pan = pan;
        // The index is the count before Append, so the first sound is 0 and is named "snd_0".
        const int id = GameData().sounds.Count();
        GameData().sounds.Append(std::move(s), "snd_" + std::to_string(id));
        return id;
    }
    static std::vector<uint8_t> Tone(double seconds, double hz = 440) {
        return MakeWav(Sine(hz, seconds, kRate), 1, kRate);
    }

    RValue Call(const char* name, std::vector<RValue> args = {}) {
        int32_t id = -1;
        // An unknown name fails the test and returns a default RValue without calling anything;
        // routines get no self or other instance.
        EXPECT_TRUE(FindFunction(name, id)) << name;
        RValue r;
        if (id >= 0) FunctionRow(id).f_routine(r, nullptr, nullptr, int(args.size()), args.data());
        return r;
    }
    double Real(const char* name, std::vector<RValue> args = {}) { return Call(name, std::move(args)).val; }

    std::vector<float> Render(double seconds) {
        platform::AudioDevice* device = Snd_Device();
        EXPECT_NE(device, nullptr);
        // Interleaved stereo, two floats per frame: 0.05 s is 2205 frames and 4410 floats. Every
        // call advances playback, so the next call continues from there.
        std::vector<float> out(size_t(Frames(seconds)) * 2);
        if (device) {
            EXPECT_TRUE(device->Render(out.data(), int(Frames(seconds))));
        }
        return out;
    }
    static size_t Frames(double seconds) { return size_t(std::lround(seconds * kRate)); }
    // Level of the left channel over the first `seconds` of `out`.
    static double Level(const std::vector<float>& out, double seconds) {
        return Rms(out, 2, 0, 0, Frames(seconds));
    }
};

TEST_F(SoundFunctionsTest, PreparedSoundPlaysAtItsLevelAndEnds) {
    const int snd = AddSound(Tone(0.2), SOUND_NORMAL);
    ASSERT_TRUE(PrepareSounds());
    EXPECT_GE(GameData().sounds.Get(snd)->s_soundid, 0);  // preloaded at preparation
    Call("sound_play", {RValue(snd)});
    EXPECT_EQ(Real("sound_isplaying", {RValue(snd)}), 1);
    // A centred mono sine of amplitude 0.5 keeps its level: RMS 0.5 / sqrt(2).
    EXPECT_NEAR(Level(Render(0.1), 0.1), 0.5 / std::sqrt(2.0), 0.03);
    // 0.1 s is already rendered, so another 0.2 s passes the end of the 0.2 s tone.
    Render(0.2);
    EXPECT_EQ(Real("sound_isplaying", {RValue(snd)}), 0);
    EXPECT_EQ(Peak(Render(0.05)), 0);
}

TEST_F(SoundFunctionsTest, HeadlessStepsRenderTheirShareOfASecond) {
    const int snd = AddSound(Tone(0.5), SOUND_NORMAL);
    PrepareSounds();
    Call("sound_play", {RValue(snd)});
    // Snd_Step(30) advances a thirtieth of a second, so 14 steps stay inside the 0.5 s tone and 17
    // go past its end.
    for (int step = 0; step < 14; ++step) Snd_Step(30);  // 0.467 s: still playing
    EXPECT_EQ(Real("sound_isplaying", {RValue(snd)}), 1);
    for (int step = 0; step < 3; ++step) Snd_Step(30);  // 0.567 s
    EXPECT_EQ(Real("sound_isplaying", {RValue(snd)}), 0);
}

TEST_F(SoundFunctionsTest, VolumeUsesTheHundredthsOfADecibelScale) {
    struct {
        double value;
        int32_t millibels;
    } cases[] = {{1, 0}, {0.5, -4800}, {0, -9600}, {0.75, -2400}};
    for (const auto& c : cases) EXPECT_EQ(Snd_VolumeMillibels(c.value), c.millibels) << c.value;
    struct {
        double value;
        int32_t millibels;
    } global[] = {{0, -10000}, {1, 1000}, {0.5, -4500}, {-3, -10000}, {7, 1000}};
    for (const auto& c : global) EXPECT_EQ(Snd_GlobalVolumeMillibels(c.value), c.millibels) << c.value;

    const int snd = AddSound(Tone(1), SOUND_NORMAL);
    PrepareSounds();
    Call("sound_play", {RValue(snd)});
    const double full = Level(Render(0.05), 0.05);
    // (0.9 - 1) * 9600 = -960 millibels, an amplitude factor of 10^(-960/2000), about 0.33.
    Call("sound_volume", {RValue(snd), RValue(0.9)});  // -960: about a third of the amplitude
    Render(0.02);                                      // the mixer's gain ramp
    EXPECT_NEAR(Level(Render(0.05), 0.05) / full, std::pow(10.0, -960 / 2000.0), 0.02);
    // -10000 + 11000 * 0.8 = -1200, and adding the sound's -960 gives -2160, about 0.083 of the
    // full amplitude.
    Call("sound_global_volume", {RValue(0.8)});  // and the whole mix -1200
    Render(0.02);
    EXPECT_NEAR(Level(Render(0.05), 0.05) / full, std::pow(10.0, -2160 / 2000.0), 0.02);
}

TEST_F(SoundFunctionsTest, PanAndFadeChangeWhatIsHeard) {
    const int snd = AddSound(Tone(2), SOUND_NORMAL);
    PrepareSounds();
    // Set before playing, a pan of -1 sends everything to the left channel.
    Call("sound_pan", {RValue(snd), RValue(-1)});
    Call("sound_play", {RValue(snd)});
    auto out = Render(0.05);
    EXPECT_GT(Rms(out, 2, 0, 0, Frames(0.05)), 0.2);
    EXPECT_LT(Rms(out, 2, 1, 0, Frames(0.05)), 0.01);
    // A target volume of 0 maps to -9600 millibels, the -96 dB checked below.
    Call("sound_fade", {RValue(snd), RValue(0), RValue(200)});
    Render(0.25);
    EXPECT_LT(Level(Render(0.05), 0.05), 0.01);  // -96 dB after the fade
}

TEST_F(SoundFunctionsTest, BackgroundMusicReplacesMusicButNormalSoundsOverlap) {
    const int music1 = AddSound(Tone(2, 440), SOUND_BACKGROUND);
    const int music2 = AddSound(Tone(2, 660), SOUND_BACKGROUND);
    const int effect = AddSound(Tone(2, 880), SOUND_NORMAL);
    PrepareSounds();
    Call("sound_loop", {RValue(music1)});
    Call("sound_play", {RValue(effect)});
    // Starting a second background piece stops the looping one, while the normal effect keeps
    // playing.
    Call("sound_play", {RValue(music2)});
    EXPECT_EQ(Real("sound_isplaying", {RValue(music1)}), 0);
    EXPECT_EQ(Real("sound_isplaying", {RValue(music2)}), 1);
    EXPECT_EQ(Real("sound_isplaying", {RValue(effect)}), 1);
    Call("sound_stop_all");
    for (int s : {music1, music2, effect}) EXPECT_EQ(Real("sound_isplaying", {RValue(s)}), 0);
}

TEST_F(SoundFunctionsTest, MultimediaSoundsPlayOneAtATime) {
    const int a = AddSound(Tone(1), SOUND_MULTIMEDIA);
    const int b = AddSound(Tone(1), SOUND_MULTIMEDIA);
    PrepareSounds();
    Call("sound_loop", {RValue(a)});
    Call("sound_stop", {RValue(b)});  // not the one in the player: nothing stops
    EXPECT_EQ(Real("sound_isplaying", {RValue(a)}), 1);
    Call("sound_play", {RValue(b)});
    EXPECT_EQ(Real("sound_isplaying", {RValue(a)}), 0);
    EXPECT_EQ(Real("sound_isplaying", {RValue(b)}), 1);
    EXPECT_GT(Level(Render(0.05), 0.05), 0.2);
}

TEST_F(SoundFunctionsTest, DiscardedSoundComesBackWithItsStoredSettings) {
    // Without preload the sound stays unloaded until its first use, and its stored pan of 1 means
    // fully right.
    const int snd = AddSound(Tone(1), SOUND_NORMAL, /*preload=*/false, /*volume=*/1, /*pan=*/1);
    PrepareSounds();
    EXPECT_EQ(GameData().sounds.Get(snd)->s_soundid, -1);  // loaded on first use
    Call("sound_volume", {RValue(snd)});                   // restores it, then silences it
    Call("sound_discard", {RValue(snd)});
    EXPECT_EQ(GameData().sounds.Get(snd)->s_soundid, -1);
    // The reload takes the stored volume 1 and pan 1, not the volume the earlier call set, so only
    // the right channel is heard.
    Call("sound_play", {RValue(snd)});  // restored: full volume, panned right
    auto out = Render(0.05);
    EXPECT_LT(Rms(out, 2, 0, 0, Frames(0.05)), 0.01);
    EXPECT_GT(Rms(out, 2, 1, 0, Frames(0.05)), 0.2);
}

TEST_F(SoundFunctionsTest, EffectsAndSpatialSettingsReachTheSample) {
    const int snd = AddSound(Tone(0.1), SOUND_NORMAL);
    const int spatial = AddSound(Tone(1), SOUND_3D);
    PrepareSounds();
    Call("sound_effect_set", {RValue(snd), RValue(2)});  // echo
    Call("sound_effect_echo", {RValue(snd), RValue(50), RValue(50), RValue(100), RValue(100), RValue(0)});
    Call("sound_play", {RValue(snd)});
    auto out = Render(0.6);
    // The tone ends at 0.1 s, so any level between 0.15 and 0.2 s comes from the echo.
    EXPECT_GT(Rms(out, 2, 0, Frames(0.15), Frames(0.2)), 0.01);  // echoes after the tone ended

    // A position of x = -5 puts the source to the left, so the left channel must be at least twice
    // as loud as the right.
    Call("sound_3d_set_sound_position", {RValue(spatial), RValue(-5), RValue(0), RValue(1)});
    Call("sound_play", {RValue(spatial)});
    Render(0.3);  // the echo dies away
    out = Render(0.05);
    EXPECT_GT(Rms(out, 2, 0, 0, Frames(0.05)), 2 * Rms(out, 2, 1, 0, Frames(0.05)));
}

TEST_F(SoundFunctionsTest, RefusedDataFallsBackToTheMediaPlayerAndStaysSilent) {
    const int bad = AddSound({'n', 'o', 't', ' ', 'a', ' ', 's', 'o', 'u', 'n', 'd'}, SOUND_NORMAL);
    PrepareSounds();
    // Bytes the sample loader refuses leave the sound as a multimedia sound, which plays nothing
    // and reports no error.
    EXPECT_EQ(Real("sound_get_kind", {RValue(bad)}), SOUND_MULTIMEDIA);
    Call("sound_play", {RValue(bad)});
    EXPECT_EQ(Real("sound_isplaying", {RValue(bad)}), 0);
    EXPECT_EQ(ErrorLast(), "");
}

TEST_F(SoundFunctionsTest, ResourceFunctions) {
    const fs::path dir = fs::path(testing::TempDir()) / "sound_functions";
    fs::create_directories(dir);
    const std::string file = (dir / "beep.wav").string();
    {
        const auto bytes = Tone(0.1);
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    AddSound(Tone(0.1), SOUND_NORMAL);
    // One sound already exists, so the added file gets index 1, and its generated name carries
    // that index.
    const int added = int(Real("sound_add", {RValue(file), RValue(SOUND_3D), RValue(0)}));
    EXPECT_EQ(added, 1);
    EXPECT_EQ(Call("sound_get_name", {RValue(added)}).Text(), "__newsound1");
    EXPECT_EQ(Real("sound_get_kind", {RValue(added)}), SOUND_3D);
    EXPECT_EQ(Real("sound_get_preload", {RValue(added)}), 0);
    // A missing file returns -1 without adding a row.
    EXPECT_EQ(Real("sound_add", {RValue((dir / "missing.wav").string()), RValue(0), RValue(1)}), -1);
    EXPECT_EQ(GameData().sounds.Count(), 2);  // a failed addition leaves no row
    EXPECT_EQ(Real("sound_replace", {RValue(0), RValue(file), RValue(SOUND_BACKGROUND), RValue(1)}), 1);
    EXPECT_EQ(Real("sound_get_kind", {RValue(0)}), SOUND_BACKGROUND);
    EXPECT_EQ(Real("sound_delete", {RValue(added)}), 1);
    EXPECT_EQ(Real("sound_exists", {RValue(added)}), 0);
    // The deleted index no longer exists and reads as "<undefined>" with kind 0.
    EXPECT_EQ(Call("sound_name", {RValue(added)}).Text(), "<undefined>");
    EXPECT_EQ(Real("sound_get_kind", {RValue(added)}), 0);
    EXPECT_EQ(ErrorLast(), "");
}

TEST_F(SoundFunctionsTest, MissingSoundsReportTheirMessages) {
    struct {
        const char* function;
        int argc;
        const char* error;  // null: no error
    } cases[] = {
        {"sound_play", 1, "Sound does not exist."},
        {"sound_loop", 1, "Sound does not exist."},
        {"sound_stop", 1, "Sound does not exist."},
        {"sound_volume", 2, "Sound does not exist."},
        {"sound_effect_set", 2, "Sound does not exist."},
        {"sound_3d_set_sound_cone", 7, "Sound does not exist."},
        {"sound_discard", 1, "Sound does not exist."},
        {"sound_replace", 4, "Trying to replace non-existing sound."},
        {"sound_delete", 1, "Trying to delete non-existing sound."},
        {"sound_isplaying", 1, nullptr},
        {"sound_exists", 1, nullptr},
        {"sound_get_preload", 1, nullptr},
    };
    // No sound is added in this test, so every one of these indexes, 0 included, is missing.
    for (int missing : {-1, 0, 5}) {
        for (const auto& c : cases) {
            SetErrorLast("");
            // Every argument is 0 up to the function's count, except the first, which is the
            // missing index.
            std::vector<RValue> args(size_t(c.argc), RValue(0.0));
            args[0] = RValue(double(missing));
            EXPECT_EQ(Call(c.function, args).val, 0) << c.function;
            const bool reported = !ErrorLast().empty();
            EXPECT_EQ(reported, c.error != nullptr) << c.function << ": " << ErrorLast();
            // For the cases that expect no error, find("") matches at 0, so only the check on
            // `reported` counts there.
            EXPECT_NE(ErrorLast().find(c.error ? c.error : ""), std::string::npos) << c.function;
        }
    }
}

TEST_F(SoundFunctionsTest, NoCdDriveAndNoMciDevice) {
    for (const char* query : {"cd_present", "cd_number", "cd_playing", "cd_paused", "cd_track", "cd_length",
                              "cd_position", "cd_track_position", "cd_init", "cd_open_door"})
        EXPECT_EQ(Real(query), 0) << query;
    EXPECT_EQ(Real("cd_track_length", {RValue(1)}), 0);
    EXPECT_EQ(Real("cd_play", {RValue(1), RValue(99)}), 0);
    const RValue reply = Call("MCI_command", {RValue("status cdaudio media present")});
    // The MCI reply is an empty string, not the real 0.
    EXPECT_EQ(reply.Kind(), VALUE_STRING);
    EXPECT_EQ(reply.Text(), "");
}

TEST_F(SoundFunctionsTest, MidiMusicProducesSound) {
    // The MIDI check needs the default soundfont and is skipped without it.
    if (!HaveSoundFont(platform::kDefaultSoundFont)) GTEST_SKIP() << "no General MIDI soundfont";
    const int music = AddSound(MakeMidi(), SOUND_BACKGROUND);
    PrepareSounds();
    Call("sound_background_tempo", {RValue(0)});  // taken as 0.01, not refused
    Call("sound_background_tempo", {RValue(1)});
    Call("sound_play", {RValue(music)});
    EXPECT_GT(Level(Render(0.4), 0.4), 0.005);
}

}  // namespace
