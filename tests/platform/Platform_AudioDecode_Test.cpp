// Sound file decoding: the formats round trip, bad data is refused, damaged data never crashes.
#include "platform/Platform_AudioDecode.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cstring>
#include <random>

#include "Platform_Audio_TestData.h"

using namespace platform;
using namespace audio_test;

namespace {

// Sample rate of every tone these tests write; at this rate the 0.5 s tone in the format test is
// 22050 frames, the figure its length checks use.
constexpr int kRate = 44100;

// A growing file in memory for libsndfile to write into.
struct RWritten {
    // Grows on write; pos may point past the end after a seek, and the next write fills the vector
    // up to it.
    std::vector<uint8_t> bytes;
    sf_count_t pos = 0;
};

// libsndfile asks for the file length through this; it is the size written so far, not a capacity.
sf_count_t WLength(void* u) {
    return sf_count_t(static_cast<RWritten*>(u)->bytes.size());
}
// The new position is the base chosen by whence (start, current position or end) plus off; with
// 100 bytes written, SEEK_END and off -4 give 96.
sf_count_t WSeek(sf_count_t off, int whence, void* u) {
    auto& w = *static_cast<RWritten*>(u);
    w.pos = (whence == SEEK_SET ? 0 : whence == SEEK_CUR ? w.pos : sf_count_t(w.bytes.size())) + off;
    return w.pos;
}
// n is clamped to the bytes left after pos and never below zero, so a read at or past the end
// copies nothing and returns 0; with 100 bytes, pos 90 and n 20 it copies 10.
sf_count_t WRead(void* ptr, sf_count_t n, void* u) {
    auto& w = *static_cast<RWritten*>(u);
    n = std::max<sf_count_t>(0, std::min(n, sf_count_t(w.bytes.size()) - w.pos));
    std::memcpy(ptr, w.bytes.data() + w.pos, size_t(n));
    w.pos += n;
    return n;
}
// Writing at pos either extends the vector or overwrites earlier bytes in place, so libsndfile can
// seek back and rewrite bytes it wrote before.
sf_count_t WWrite(const void* ptr, sf_count_t n, void* u) {
    auto& w = *static_cast<RWritten*>(u);
    if (size_t(w.pos + n) > w.bytes.size()) w.bytes.resize(size_t(w.pos + n));
    std::memcpy(w.bytes.data() + w.pos, ptr, size_t(n));
    w.pos += n;
    return n;
}
sf_count_t WTell(void* u) {
    return static_cast<RWritten*>(u)->pos;
}

// `samples` encoded by libsndfile in `format`; empty when this libsndfile cannot write it.
std::vector<uint8_t> Encode(const std::vector<int16_t>& samples, int channels, int format) {
    // The callbacks are listed in SF_VIRTUAL_IO's field order: length, seek, read, write, tell.
    SF_VIRTUAL_IO io = {WLength, WSeek, WRead, WWrite, WTell};
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = channels;
    info.format = format;
    // Combinations that this libsndfile cannot write are refused here, and the empty result is
    // what the callers check for.
    if (!sf_format_check(&info)) return {};
    RWritten w;
    SNDFILE* f = sf_open_virtual(&io, SFM_WRITE, &info, &w);
    if (!f) return {};
    // Samples are scaled to floats so libsndfile converts them to each format; -32768 becomes
    // exactly -1.0 and 32767 just under 1.0.
    std::vector<float> normalised(samples.begin(), samples.end());
    for (float& x : normalised) x /= 32768.0f;
    // The count is in frames, not samples: the 0.5 s stereo tone is 44100 samples, so 22050
    // frames.
    sf_writef_float(f, normalised.data(), sf_count_t(samples.size()) / channels);
    // Closing finishes the file in the buffer, so it must come before the bytes are returned.
    sf_close(f);
    return w.bytes;
}

TEST(AudioDecode, FormatsDecodeToTheirToneAndLength) {
    struct RCase {
        const char* name;
        int format;
        int channels;
        // Added to the upper length bound only; mp3 allows up to two 1152-frame blocks more.
        int64_t slack;  // frames a codec may add (encoder delay and padding)
    };
    const RCase cases[] = {
        {"wav 16-bit", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 0},
        {"wav float", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 0},
        {"flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2, 0},
        {"ogg vorbis", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2, 0},
        {"mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 1, 2 * 1152},
    };
    for (const RCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto tone = Sine(440, 0.5, kRate, c.channels);
        const auto file = Encode(tone, c.channels, c.format);
        // A format this build cannot write is a failure, but the loop goes on so the other formats
        // are still checked.
        if (file.empty()) {
            ADD_FAILURE() << "this libsndfile cannot write " << c.name;
            continue;
        }
        RDecodedAudio pcm;
        std::string error;
        ASSERT_TRUE(DecodeAudio(file.data(), file.size(), {}, pcm, error)) << error;
        EXPECT_EQ(pcm.channels, c.channels);
        EXPECT_EQ(pcm.rate, kRate);
        // With the slack above, mp3 may give between 20898 and 24354 frames, and the other formats
        // between 20898 and 22050.
        EXPECT_GE(pcm.Frames(), 22050 - 1152);
        EXPECT_LE(pcm.Frames(), 22050 + c.slack);
        // Frames 4000 to 12820 are measured, away from both ends where codec delay and padding
        // sit; channel channels - 1 is the right channel in stereo and the only one in mono.
        EXPECT_NEAR(ToneHz(pcm.samples, c.channels, c.channels - 1, 4000, 8820, kRate), 440, 10);
        // 0.5/√2 ≈ 0.354 is the RMS of a sine at half of full scale, with 32767 taken as full
        // scale for the int16 output.
        EXPECT_NEAR(Rms(pcm.samples, c.channels, 0, 4000, 8820, 32767), 0.5 / std::sqrt(2), 0.03);
    }
}

TEST(AudioDecode, ChannelsFoldIntoTwoAndMonoCanBeDoubled) {
    // Four channels of constants: the even ones fold left, the odd ones right.
    std::vector<int16_t> quad;
    // Each frame holds the same four values, so any frame of the output shows the fold.
    for (int f = 0; f < 1000; ++f) quad.insert(quad.end(), {8000, -8000, 16000, -16000});
    RDecodedAudio pcm;
    std::string error;
    auto file = MakeWav(quad, 4, kRate);
    ASSERT_TRUE(DecodeAudio(file.data(), file.size(), {}, pcm, error)) << error;
    ASSERT_EQ(pcm.channels, 2);
    // Left is the mean of channels 0 and 2, (8000 + 16000) / 2 = 12000, and right likewise gives
    // -12000; the tolerance of 2 allows for rounding.
    EXPECT_NEAR(pcm.samples[0], 12000, 2);
    EXPECT_NEAR(pcm.samples[1], -12000, 2);

    auto mono = MakeWav(Sine(440, 0.1, kRate), 1, kRate);
    // force_stereo copies the mono channel to both sides, so every frame must hold two equal
    // samples.
    ASSERT_TRUE(DecodeAudio(mono.data(), mono.size(), {.force_stereo = true}, pcm, error)) << error;
    ASSERT_EQ(pcm.channels, 2);
    for (size_t f = 0; f < size_t(pcm.Frames()); ++f) ASSERT_EQ(pcm.samples[2 * f], pcm.samples[2 * f + 1]);
}

TEST(AudioDecode, BadDataIsRefused) {
    const auto wav = MakeWav(Sine(440, 0.1, kRate), 1, kRate);
    const auto midi = MakeMidi();
    std::vector<uint8_t> noise(4096);
    // A fixed seed gives the same noise on every run.
    std::mt19937 rng(7);
    for (auto& b : noise) b = uint8_t(rng());
    auto bad_track_length = midi;
    // Byte 21 is the lowest byte of the big-endian track length that follows the 14-byte MIDI
    // header and the MTrk tag.
    bad_track_length[21] = 0xFF;  // the track's stated length runs past the end
    // The RIFF size of 4 covers only the RMID form type, so there is no chunk to read.
    std::vector<uint8_t> rmid_without_data = {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'R', 'M', 'I', 'D'};

    const std::vector<std::pair<const char*, std::vector<uint8_t>>> cases = {
        {"empty", {}},
        {"one byte", {0x52}},
        {"noise", noise},
        {"wave header cut short", std::vector<uint8_t>(wav.begin(), wav.begin() + 30)},
        {"wave without channels", MakeWav(Sine(440, 0.1, kRate), RWavFields{.channels = 0})},
        {"wave with 100 channels", MakeWav(Sine(440, 0.1, kRate), RWavFields{.channels = 100})},
        {"wave at 0 Hz", MakeWav(Sine(440, 0.1, kRate), RWavFields{.rate = 0})},
        {"wave at 4 GHz", MakeWav(Sine(440, 0.1, kRate), RWavFields{.rate = 4000000000u})},
        {"midi header only", std::vector<uint8_t>(midi.begin(), midi.begin() + 14)},
        {"midi track past the end", bad_track_length},
        {"rmid without data", rmid_without_data},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        RDecodedAudio pcm;
        std::string error;
        // Every case must fail, say why and leave no samples behind.
        EXPECT_FALSE(DecodeAudio(bytes.data(), bytes.size(), {}, pcm, error));
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(pcm.samples.empty());
    }
}

// A data chunk that claims more than the file holds gives the frames that are there, no more.
TEST(AudioDecode, ShortDataChunkGivesWhatIsThere) {
    const auto tone = Sine(440, 0.1, kRate);
    // The stated data size is far beyond the bytes present, so the decoder has to stop at the end
    // of the file.
    const auto file = MakeWav(tone, RWavFields{.data_size = 0x7FFFFF00});
    RDecodedAudio pcm;
    std::string error;
    ASSERT_TRUE(DecodeAudio(file.data(), file.size(), {}, pcm, error)) << error;
    EXPECT_EQ(pcm.samples, tone);
}

TEST(AudioDecode, LongSoundIsRefusedPastTheLimit) {
    const auto file = MakeWav(Sine(440, 1.0, kRate), 1, kRate);
    RDecodedAudio pcm;
    std::string error;
    // The last argument caps the frame count: the 1 s tone is 44100 frames, so a cap of 22050
    // refuses it and a cap of 44100 accepts it.
    EXPECT_FALSE(DecodeAudio(file.data(), file.size(), {}, pcm, error, kRate / 2));
    EXPECT_TRUE(pcm.samples.empty());
    EXPECT_TRUE(DecodeAudio(file.data(), file.size(), {}, pcm, error, kRate));
}

TEST(AudioDecode, RewindPlaysTheSameFramesAgain) {
    auto bytes = std::make_shared<const std::vector<uint8_t>>(
        Encode(Sine(440, 0.3, kRate, 2), 2, SF_FORMAT_OGG | SF_FORMAT_VORBIS));
    std::string error;
    auto decoder = AudioDecoder::Open(bytes, {}, error);
    ASSERT_TRUE(decoder) << error;
    // Each buffer holds 5000 stereo frames, 10000 samples.
    std::vector<int16_t> first(2 * 5000), again(2 * 5000);
    ASSERT_EQ(decoder->Read(first.data(), 5000), 5000);
    // Reading to the end of the 0.3 s stream (13230 frames) means Rewind is tested from the
    // finished state, not mid-stream.
    while (decoder->Read(again.data(), 5000) > 0) {
    }
    ASSERT_TRUE(decoder->Rewind());
    ASSERT_EQ(decoder->Read(again.data(), 5000), 5000);
    // The first 5000 frames after Rewind must equal the first 5000 read.
    EXPECT_EQ(first, again);
}

// Random damage to valid files of each kind: decoding may fail but must stay safe and bounded.
TEST(AudioDecode, DamagedFilesNeverCrash) {
    // MIDI seeds are added only when the default soundfont is present.
    const bool midi = HaveSoundFont(kDefaultSoundFont);
    std::vector<std::vector<uint8_t>> seeds = {
        MakeWav(Sine(440, 0.05, kRate, 2), 2, kRate),
        Encode(Sine(440, 0.2, kRate), 1, SF_FORMAT_OGG | SF_FORMAT_VORBIS),
        Encode(Sine(440, 0.2, kRate), 1, SF_FORMAT_FLAC | SF_FORMAT_PCM_16),
        Encode(Sine(440, 0.2, kRate), 1, SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III),
    };
    if (midi) seeds.push_back(MakeMidi(60, 96));
    std::mt19937 rng(1234);
    for (const auto& seed : seeds) {
        ASSERT_FALSE(seed.empty());
        for (int round = 0; round < (LooksLikeMidi(seed.data(), seed.size()) ? 30 : 150); ++round) {
            auto bytes = seed;
            // Between 1 and 8 random bytes are overwritten, and in about one round of three the
            // file is also cut to a random shorter length, possibly zero.
            const int flips = 1 + int(rng() % 8);
            for (int i = 0; i < flips; ++i) bytes[rng() % bytes.size()] = uint8_t(rng());
            if (rng() % 3 == 0) bytes.resize(rng() % bytes.size());
            RDecodedAudio pcm;
            std::string error;
            // The 10 s cap bounds the output of any damaged file that decodes.
            if (DecodeAudio(bytes.data(), bytes.size(), {}, pcm, error, 10 * kRate)) {
                // A success must still give one or two channels, whole frames and a positive rate.
                EXPECT_TRUE(pcm.channels == 1 || pcm.channels == 2);
                EXPECT_EQ(pcm.samples.size() % size_t(pcm.channels), 0u);
                EXPECT_GT(pcm.rate, 0);
            } else {
                EXPECT_FALSE(error.empty());
            }
        }
    }
}

// A faster tempo ends a held note sooner; the release tail after it is the same.
TEST(AudioDecode, MidiTempoChangesItsLength) {
    if (!HaveSoundFont(kDefaultSoundFont)) GTEST_SKIP() << "no soundfont at " << kDefaultSoundFont;
    // At tempo 1 the note is held two seconds; at tempo 2 it is held one.
    auto bytes = std::make_shared<const std::vector<uint8_t>>(MakeMidi(60, 1920));  // two seconds
    auto frames_at = [&](double tempo) {
        std::string error;
        auto decoder = AudioDecoder::Open(bytes, {}, error);
        EXPECT_TRUE(decoder) << error;
        if (!decoder) return int64_t(0);
        EXPECT_TRUE(decoder->IsMidi());
        decoder->SetTempo(tempo);
        RDecodedAudio pcm;
        EXPECT_EQ(DecodeAll(*decoder, pcm, error), EDecodeResult::Ok) << error;
        // The first half second must carry sound, so a silent render cannot pass the length check.
        EXPECT_GT(Rms(pcm.samples, 2, 0, 0, size_t(kRate / 2), 32767), 0.005);
        return pcm.Frames();
    };
    const int64_t normal = frames_at(1), fast = frames_at(2);
    // The release tail is the same at both tempos, so the frame difference divided by the rate
    // should be about the one second of held note saved.
    EXPECT_NEAR(double(normal - fast) / kRate, 1.0, 0.1);
}

}  // namespace
