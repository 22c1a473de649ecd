// Sound files built in memory for the audio tests, and measures of rendered signals.
#pragma once

#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace audio_test {

inline std::vector<int16_t> Sine(double hz, double seconds, int rate, int channels = 1,
                                 double amplitude = 0.5) {
    const int frames = int(std::lround(seconds * rate));
    std::vector<int16_t> out(size_t(frames) * size_t(channels));
    for (int f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
            out[size_t(f) * size_t(channels) + size_t(c)] =
                int16_t(std::lround(amplitude * 32767 * std::sin(2 * M_PI * hz * f / rate)));
    return out;
}

inline void Put16(std::vector<uint8_t>& b, unsigned v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

inline void Put32(std::vector<uint8_t>& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

inline void PutTag(std::vector<uint8_t>& b, const char* tag) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(tag[i]));
}

// A 16-bit PCM wave file; the header fields can be given wrong values on purpose.
struct RWavFields {
    int channels = 1;
    uint32_t rate = 44100;
    int64_t data_size = -1;  // the stated size of the data chunk; -1: the real one
};

inline std::vector<uint8_t> MakeWav(const std::vector<int16_t>& samples, RWavFields f = {}) {
    const uint32_t bytes = uint32_t(samples.size() * 2);
    const uint32_t stated = f.data_size < 0 ? bytes : uint32_t(f.data_size);
    std::vector<uint8_t> b;
    PutTag(b, "RIFF");
    Put32(b, 36 + stated);
    PutTag(b, "WAVE");
    PutTag(b, "fmt ");
    Put32(b, 16);
    Put16(b, 1);
    Put16(b, unsigned(f.channels));
    Put32(b, f.rate);
    Put32(b, f.rate * uint32_t(f.channels) * 2);
    Put16(b, unsigned(f.channels) * 2);
    Put16(b, 16);
    PutTag(b, "data");
    Put32(b, stated);
    for (int16_t s : samples) Put16(b, uint16_t(s));
    return b;
}

inline std::vector<uint8_t> MakeWav(const std::vector<int16_t>& samples, int channels, int rate) {
    return MakeWav(samples, RWavFields{channels, uint32_t(rate), -1});
}

inline void PutVarLen(std::vector<uint8_t>& b, uint32_t v) {
    uint8_t bytes[5];
    int n = 0;
    do bytes[n++] = uint8_t(v & 0x7F), v >>= 7;
    while (v);
    while (n--) b.push_back(uint8_t(bytes[n] | (n ? 0x80 : 0)));
}

// A format-0 standard MIDI file: one piano note held for `ticks` (480 ticks = 0.5 s at the default tempo).
inline std::vector<uint8_t> MakeMidi(int note = 60, uint32_t ticks = 480) {
    std::vector<uint8_t> track = {0x00, 0xC0, 0x00, 0x00, 0x90, uint8_t(note), 100};
    PutVarLen(track, ticks);
    track.insert(track.end(), {0x80, uint8_t(note), 64, 0x00, 0xFF, 0x2F, 0x00});
    std::vector<uint8_t> b;
    PutTag(b, "MThd");
    b.insert(b.end(), {0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0});
    PutTag(b, "MTrk");
    b.insert(b.end(), {uint8_t(track.size() >> 24), uint8_t(track.size() >> 16), uint8_t(track.size() >> 8),
                       uint8_t(track.size())});
    b.insert(b.end(), track.begin(), track.end());
    return b;
}

inline bool HaveSoundFont(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

// Root mean square of one channel of interleaved frames [from, from + count).
template <typename T>
double Rms(const std::vector<T>& v, int channels, int channel, size_t from, size_t count, double scale = 1) {
    double sum = 0;
    for (size_t f = from; f < from + count; ++f) {
        double x = double(v[f * size_t(channels) + size_t(channel)]) / scale;
        sum += x * x;
    }
    return count ? std::sqrt(sum / double(count)) : 0;
}

inline double Peak(const std::vector<float>& v) {
    double peak = 0;
    for (float x : v) peak = std::max(peak, double(std::fabs(x)));
    return peak;
}

// The frequency of a tone from its rising zero crossings.
template <typename T>
double ToneHz(const std::vector<T>& v, int channels, int channel, size_t from, size_t count, int rate) {
    int rising = 0;
    for (size_t f = from + 1; f < from + count; ++f)
        if (v[(f - 1) * size_t(channels) + size_t(channel)] < 0 &&
            v[f * size_t(channels) + size_t(channel)] >= 0)
            ++rising;
    return rising * double(rate) / double(count);
}

}  // namespace audio_test
