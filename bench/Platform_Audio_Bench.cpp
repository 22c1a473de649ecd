// The sound mixer's cost and streaming against whole decoding.
//
// Mixing: 64 looping voices, 32 of a 10 s WAV (decoded whole) and 32 of a 10 s Ogg Vorbis file (streamed,
// so each voice decodes as it plays), rendered through the loopback device one game step (1/60 s) at a
// time; prints the CPU time per second of audio and that time as a share of one core (goal: <= 5 %).
// Decoding: a 3-minute Ogg Vorbis file decoded whole against the same file streamed chunk by chunk:
// prints the time to the first sound, the total time and the memory each holds.
#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "platform/Platform_Audio.h"
#include "platform/Platform_AudioDecode.h"

namespace {

constexpr int kRate = 44100;

double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double WallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A file in memory that libsndfile writes into.
struct RMemFile {
    std::vector<uint8_t> bytes;
    sf_count_t pos = 0;
};

sf_count_t MemLength(void* u) {
    return sf_count_t(static_cast<RMemFile*>(u)->bytes.size());
}
sf_count_t MemSeek(sf_count_t off, int whence, void* u) {
    auto& m = *static_cast<RMemFile*>(u);
    m.pos = (whence == SEEK_SET ? 0 : whence == SEEK_CUR ? m.pos : sf_count_t(m.bytes.size())) + off;
    return m.pos;
}
sf_count_t MemRead(void* ptr, sf_count_t n, void* u) {
    auto& m = *static_cast<RMemFile*>(u);
    n = std::max<sf_count_t>(0, std::min(n, sf_count_t(m.bytes.size()) - m.pos));
    std::memcpy(ptr, m.bytes.data() + m.pos, size_t(n));
    m.pos += n;
    return n;
}
sf_count_t MemWrite(const void* ptr, sf_count_t n, void* u) {
    auto& m = *static_cast<RMemFile*>(u);
    if (size_t(m.pos + n) > m.bytes.size()) m.bytes.resize(size_t(m.pos + n));
    std::memcpy(m.bytes.data() + m.pos, ptr, size_t(n));
    m.pos += n;
    return n;
}
sf_count_t MemTell(void* u) {
    return static_cast<RMemFile*>(u)->pos;
}

// A stereo file of `seconds` of two tones (a chord that changes every second), in `format`.
std::vector<uint8_t> MakeFile(double seconds, int format) {
    SF_VIRTUAL_IO io{MemLength, MemSeek, MemRead, MemWrite, MemTell};
    RMemFile file;
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 2;
    info.format = format;
    SNDFILE* f = sf_open_virtual(&io, SFM_WRITE, &info, &file);
    if (!f) return {};
    const int frames = int(seconds * kRate);
    std::vector<short> chunk(2 * 4096);
    for (int done = 0; done < frames;) {
        const int n = std::min(4096, frames - done);
        for (int i = 0; i < n; ++i) {
            const double t = double(done + i) / kRate, hz = 220 + 55 * (int(t) % 5);
            chunk[size_t(2 * i)] = short(8000 * std::sin(2 * M_PI * hz * t));
            chunk[size_t(2 * i + 1)] = short(8000 * std::sin(2 * M_PI * hz * 1.5 * t));
        }
        sf_writef_short(f, chunk.data(), n);
        done += n;
    }
    sf_close(f);
    return file.bytes;
}

void BenchMixing() {
    const auto wav = MakeFile(10, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    const auto ogg = MakeFile(10, SF_FORMAT_OGG | SF_FORMAT_VORBIS);
    std::string error;
    platform::RAudioConfig config;
    config.rate = kRate;
    auto device = platform::AudioDevice::CreateLoopback(config, error);
    if (!device) {
        std::printf("no loopback device: %s\n", error.c_str());
        return;
    }
    std::vector<std::unique_ptr<platform::AudioSample>> samples;
    for (int i = 0; i < 64; ++i) {
        platform::RSampleOptions options;
        options.stream = i % 2 == 1;
        const auto& bytes = options.stream ? ogg : wav;
        auto s = device->CreateSample(bytes.data(), bytes.size(), options, error);
        if (!s) {
            std::printf("sample refused: %s\n", error.c_str());
            return;
        }
        s->SetVolume(1.0f / 64);
        s->SetPan(float(i % 9 - 4) / 4);
        s->Play(true);
        samples.push_back(std::move(s));
    }
    const int step = kRate / 60, steps = 60 * 20;  // 20 seconds of audio
    std::vector<float> out(size_t(step) * 2);
    const double cpu0 = CpuSeconds(), wall0 = WallSeconds();
    for (int k = 0; k < steps; ++k) device->Render(out.data(), step);
    const double cpu = CpuSeconds() - cpu0, wall = WallSeconds() - wall0;
    const double audio = double(step) * steps / kRate;
    std::printf(
        "mixing 64 voices (32 WAV whole, 32 OGG streamed): %.1f ms CPU per second of audio = %.2f %% "
        "of one core (goal <= 5 %%); wall %.1f ms per second\n",
        1000 * cpu / audio, 100 * cpu / audio, 1000 * wall / audio);
}

void BenchDecoding() {
    const double seconds = 180;
    const auto ogg = MakeFile(seconds, SF_FORMAT_OGG | SF_FORMAT_VORBIS);
    std::printf("3-minute Ogg Vorbis file: %.1f MB\n", double(ogg.size()) / 1e6);
    platform::RDecodeOptions options;
    std::string error;

    double t0 = WallSeconds();
    platform::RDecodedAudio whole;
    if (!platform::DecodeAudio(ogg.data(), ogg.size(), options, whole, error)) {
        std::printf("whole decoding failed: %s\n", error.c_str());
        return;
    }
    const double whole_time = WallSeconds() - t0;
    const double whole_mb = double(whole.samples.size() * sizeof(int16_t)) / 1e6;

    t0 = WallSeconds();
    auto bytes = std::make_shared<const std::vector<uint8_t>>(ogg);
    auto decoder = platform::AudioDecoder::Open(bytes, options, error);
    if (!decoder) {
        std::printf("stream failed: %s\n", error.c_str());
        return;
    }
    const int chunk = 4096;
    std::vector<int16_t> buffer(size_t(chunk) * size_t(decoder->Channels()));
    double first = -1;
    int64_t frames = 0;
    for (int n; (n = decoder->Read(buffer.data(), chunk)) > 0;) {
        if (first < 0) first = WallSeconds() - t0;
        frames += n;
    }
    const double stream_time = WallSeconds() - t0;
    std::printf("decoded whole: first sound after %.0f ms (all of it), %.0f ms in all, %.1f MB held\n",
                1000 * whole_time, 1000 * whole_time, whole_mb);
    // A playing voice keeps about 0.7 s decoded ahead of what is heard.
    std::printf("streamed: first sound after %.2f ms, %.0f ms in all for %.0f s, %.2f MB held per voice\n",
                1000 * first, 1000 * stream_time, double(frames) / decoder->Rate(),
                0.7 * decoder->Rate() * decoder->Channels() * sizeof(int16_t) / 1e6);
}

}  // namespace

int main() {
    BenchMixing();
    BenchDecoding();
    return 0;
}
