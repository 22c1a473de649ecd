// Platform_AudioDecode: libsndfile and FluidSynth decoders behind AudioDecoder.
//
// [SECTION] Samples: float frames to 16-bit mono or stereo
// [SECTION] Memory file for libsndfile's virtual I/O
// [SECTION] CSndfileDecoder
// [SECTION] MIDI file checks
// [SECTION] CMidiDecoder
// [SECTION] Entry points
#include "platform/Platform_AudioDecode.h"

#include "platform/Platform_Leaks.h"

#include <fluidsynth.h>
#include <sndfile.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

namespace platform {
namespace {

// Highest sample rate a file may declare; OpenFile refuses files above it or below 1 Hz.
constexpr int kMaxRate = 768000;
// Frames handled per step: it sizes each decoder's scratch buffer and DecodeAll's chunk.
constexpr int kChunkFrames = 4096;

//------------------------------------------------------------------------------------------------------------
// [SECTION] Samples: float frames to 16-bit mono or stereo
//------------------------------------------------------------------------------------------------------------

// libsndfile scales 16-bit data by 1/32768, so this gives such data back unchanged.
int16_t ToPcm16(float x) {
    // lrint of NaN has no defined result, so NaN maps to silence.
    if (std::isnan(x)) return 0;
    // Out-of-range input saturates: 1.0 gives 32768, clamped to 32767, and -1.5 gives -49152,
    // clamped to -32768.
    return int16_t(std::clamp(std::lrint(double(x) * 32768.0), -32768L, 32767L));
}

// Converts `frames` frames of `in_channels` floats into `out_channels` (1 or 2) samples per frame. More
// than two channels fold into two: the even ones left, the odd ones right.
void FoldFrames(const float* src, int in_channels, int frames, int out_channels, int16_t* out) {
    for (int f = 0; f < frames; ++f) {
        const float* s = src + size_t(f) * size_t(in_channels);
        // For one channel both sides take s[0], so mono into stereo gives two equal channels; for
        // two they are channels 0 and 1.
        float left = s[0], right = s[in_channels - 1];
        if (in_channels > 2) {
            left = right = 0;
            for (int c = 0; c < in_channels; ++c) (c % 2 == 0 ? left : right) += s[c];
            // Each side is averaged over its own number of channels: with 5 channels, left sums 0,
            // 2 and 4 and divides by 3, while right sums 1 and 3 and divides by 2.
            left /= float((in_channels + 1) / 2);
            right /= float(in_channels / 2);
        }
        if (out_channels == 1) {
            out[f] = ToPcm16(left);
        } else {
            out[2 * f] = ToPcm16(left);
            out[2 * f + 1] = ToPcm16(right);
        }
    }
}

//------------------------------------------------------------------------------------------------------------
// [SECTION] Memory file for libsndfile's virtual I/O
//------------------------------------------------------------------------------------------------------------

struct RMemoryFile {
    // Borrowed bytes, kept alive by the decoder's m_owner, or by the caller when that is null.
    const uint8_t* data = nullptr;
    sf_count_t size = 0;
    sf_count_t pos = 0;
};

sf_count_t MemoryLength(void* user) {
    return static_cast<RMemoryFile*>(user)->size;
}

// Positions outside the file are clamped to it; offsets are checked before adding, so no overflow.
sf_count_t MemorySeek(sf_count_t offset, int whence, void* user) {
    auto& f = *static_cast<RMemoryFile*>(user);
    // Any whence other than SEEK_CUR or SEEK_END counts from the start.
    sf_count_t base = whence == SEEK_CUR ? f.pos : whence == SEEK_END ? f.size : 0;
    // Example: with size 100 and pos 90, SEEK_CUR +20 gives 20 > 100 - 90, so pos becomes 100
    // rather than 110. SEEK_CUR -95 gives -95 < -90, so pos becomes 0.
    if (offset >= 0)
        f.pos = offset > f.size - base ? f.size : base + offset;
    else
        f.pos = offset < -base ? 0 : base + offset;
    return f.pos;
}

sf_count_t MemoryRead(void* ptr, sf_count_t count, void* user) {
    auto& f = *static_cast<RMemoryFile*>(user);
    // A read past the end shrinks to what remains, so at pos == size it returns 0.
    sf_count_t n = std::clamp<sf_count_t>(count, 0, f.size - f.pos);
    if (n > 0) std::memcpy(ptr, f.data + f.pos, size_t(n));
    f.pos += n;
    return n;
}

sf_count_t MemoryWrite(const void*, sf_count_t, void*) {
    return 0;
}
sf_count_t MemoryTell(void* user) {
    return static_cast<RMemoryFile*>(user)->pos;
}

SF_VIRTUAL_IO kMemoryIo = {MemoryLength, MemorySeek, MemoryRead, MemoryWrite, MemoryTell};

//------------------------------------------------------------------------------------------------------------
// [SECTION] CSndfileDecoder
//------------------------------------------------------------------------------------------------------------

class CSndfileDecoder final : public AudioDecoder {
  public:
    // Takes `data` and `size` apart from `owner` because they point into the bytes it owns. On
    // failure the decoder and `owner` are released and `error` says why.
    static std::unique_ptr<AudioDecoder> Open(const uint8_t* data, size_t size, AudioBytes owner,
                                              const RDecodeOptions& options, std::string& error) {
        std::unique_ptr<CSndfileDecoder> d(new CSndfileDecoder());
        d->m_owner = std::move(owner);
        d->m_file.data = data;
        d->m_file.size = sf_count_t(size);
        d->m_force_stereo = options.force_stereo;
        // m_file must be filled first, because libsndfile reads the header through it at once.
        if (!d->OpenFile(error)) return nullptr;
        return d;
    }

    ~CSndfileDecoder() override { Close(); }

    // Fills `out` with up to `frames` frames of m_channels samples each. Returns their count, 0 at
    // the end, or -1 when no file is open or an error came before any frame.
    int Read(int16_t* out, int frames) override {
        if (!m_sf) return -1;
        int done = 0;
        while (done < frames) {
            int want = std::min(frames - done, kChunkFrames);
            sf_count_t got = sf_readf_float(m_sf, m_scratch.data(), want);
            if (got <= 0) break;
            FoldFrames(m_scratch.data(), m_file_channels, int(got), m_channels,
                       out + size_t(done) * size_t(m_channels));
            done += int(got);
            // A short read means the data has ended, so no further call is made.
            if (got < want) break;
        }
        // Frames already delivered are returned even after an error.
        if (done == 0 && sf_error(m_sf) != SF_ERR_NO_ERROR) return -1;
        return done;
    }

    // Reopening works for every format, including those libsndfile cannot seek in.
    bool Rewind() override {
        // The old handle is closed before OpenFile replaces m_sf and resets m_file.pos to 0. If
        // reopening fails, Read returns -1 from then on.
        Close();
        std::string error;
        return OpenFile(error);
    }

  private:
    CSndfileDecoder() = default;

    // On a refused channel count or rate, the handle is closed again, which leaves m_sf null.
    bool OpenFile(std::string& error) {
        m_file.pos = 0;
        SF_INFO info{};
        m_sf = sf_open_virtual(&kMemoryIo, SFM_READ, &info, &m_file);
        if (!m_sf) {
            error = std::string("unreadable sound data: ") + sf_strerror(nullptr);
            return false;
        }
        if (info.channels < 1 || info.channels > kMaxFileChannels || info.samplerate < 1 ||
            info.samplerate > kMaxRate) {
            error = "sound data has " + std::to_string(info.channels) + " channels at " +
                    std::to_string(info.samplerate) + " Hz";
            Close();
            return false;
        }
        m_file_channels = info.channels;
        // Any file with two or more channels gives stereo; mono stays mono unless force_stereo.
        m_channels = info.channels > 1 || m_force_stereo ? 2 : 1;
        m_rate = info.samplerate;
        m_frames_hint = info.frames;
        // Scratch holds one chunk in the file's own channel count, which can exceed the two given
        // out.
        m_scratch.resize(size_t(kChunkFrames) * size_t(m_file_channels));
        return true;
    }

    // Clearing m_sf makes a repeated Close do nothing and makes Read return -1.
    void Close() {
        if (m_sf) sf_close(m_sf);
        m_sf = nullptr;
    }

    // Keeps the bytes m_file points into alive; it is null when the caller owns them.
    AudioBytes m_owner;
    RMemoryFile m_file;
    SNDFILE* m_sf = nullptr;
    int m_file_channels = 0;
    bool m_force_stereo = false;
    std::vector<float> m_scratch;
};

//------------------------------------------------------------------------------------------------------------
// [SECTION] MIDI file checks
//------------------------------------------------------------------------------------------------------------

uint32_t Big32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
uint32_t Little32(const uint8_t* p) {
    return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}
unsigned Big16(const uint8_t* p) {
    return unsigned(p[0]) << 8 | p[1];
}

// A RIFF file whose form type at offset 8 is RMID; it needs at least 12 bytes.
bool IsRmid(const uint8_t* d, size_t n) {
    return n >= 12 && std::memcmp(d, "RIFF", 4) == 0 && std::memcmp(d + 8, "RMID", 4) == 0;
}

// The standard MIDI file inside `d`: the whole of it, or the "data" chunk of a RIFF RMID file.
// False when an RMID file has no complete data chunk.
bool FindSmf(const uint8_t*& d, size_t& n) {
    // Data without the RMID wrapper passes through unchanged; IsValidSmf decides the rest.
    if (!IsRmid(d, n)) return true;
    for (size_t pos = 12; pos + 8 <= n;) {
        size_t len = Little32(d + pos + 4);
        // Written as len > n - pos - 8 because pos + 8 <= n holds here, so the check itself cannot
        // overflow.
        if (len > n - pos - 8) return false;
        if (std::memcmp(d + pos, "data", 4) == 0) {
            d += pos + 8;
            n = len;
            return true;
        }
        // RIFF pads odd-length chunks: a chunk of length 5 advances 8 + 5 + 1 = 14 bytes.
        pos += 8 + len + (len & 1);
    }
    return false;
}

// A header chunk with sane fields, then chunks that all lie inside the data, at least one a track.
bool IsValidSmf(const uint8_t* d, size_t n) {
    if (n < 14 || std::memcmp(d, "MThd", 4) != 0) return false;
    size_t header = Big32(d + 4);
    if (header < 6 || header > n - 8) return false;
    // Refuses a format above 2, a track count of 0 or a division of 0, at offsets 8, 10 and 12.
    if (Big16(d + 8) > 2 || Big16(d + 10) == 0 || Big16(d + 12) == 0) return false;
    int tracks = 0;
    // Every chunk after the header must fit inside the data. Other chunk types are skipped, and a
    // trailing fragment shorter than 8 bytes is ignored.
    for (size_t pos = 8 + header; pos + 8 <= n;) {
        size_t len = Big32(d + pos + 4);
        if (len > n - pos - 8) return false;
        if (std::memcmp(d + pos, "MTrk", 4) == 0) ++tracks;
        pos += 8 + len;
    }
    return tracks > 0;
}

//------------------------------------------------------------------------------------------------------------
// [SECTION] CMidiDecoder
//------------------------------------------------------------------------------------------------------------

// FluidSynth reports problems of the files it is given on stderr; the decoder reports them itself.
void QuietFluidSynth() {
    // call_once replaces the handlers once, even when several decoders open at the same time.
    static std::once_flag once;
    std::call_once(once, [] {
        for (int level : {FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
            fluid_set_log_function(level, nullptr, nullptr);
    });
}

bool FileExists(const std::string& path) {
    struct stat st {};
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

class CMidiDecoder final : public AudioDecoder {
  public:
    // The data and the soundfont are checked before any FluidSynth object exists. FindSmf narrows
    // `data` and `size` to the SMF inside an RMID file.
    static std::unique_ptr<AudioDecoder> Open(const uint8_t* data, size_t size, AudioBytes owner,
                                              const RDecodeOptions& options, std::string& error) {
        if (!FindSmf(data, size) || !IsValidSmf(data, size)) {
            error = "not a valid MIDI file";
            return nullptr;
        }
        if (!FileExists(options.soundfont)) {
            error = "soundfont not found: " + options.soundfont;
            return nullptr;
        }
        std::unique_ptr<CMidiDecoder> d(new CMidiDecoder());
        d->m_owner = std::move(owner);
        // StartPlayer reads m_data again on every Rewind, so these bytes must stay valid as long
        // as the decoder does.
        d->m_data = data;
        d->m_size = size;
        // Objects built before a failure are freed by the destructor of `d`. Only a soundfont load
        // failure sets its own message; other failures get the generic one.
        if (!d->CreateSynth(options, error) || !d->StartPlayer()) {
            if (error.empty()) error = "the MIDI player could not start";
            return nullptr;
        }
        return d;
    }

    ~CMidiDecoder() override {
        // The player goes first, then the synth it drives, then the settings the synth was built
        // from.
        StopPlayer();
        if (m_synth) delete_fluid_synth(m_synth);
        if (m_settings) delete_fluid_settings(m_settings);
    }

    // Renders while the player runs, then the release and reverb tail until it falls silent.
    int Read(int16_t* out, int frames) override {
        if (!m_player) return -1;
        int done = 0;
        while (done < frames && !m_ended) {
            int want = std::min(frames - done, kChunkFrames);
            const bool playing = !InTail();
            // After the last event only m_tail_frames more frames are allowed. At 44100 Hz that is
            // 88200, which comes to 21 chunks of 4096 and one of 2184.
            if (!playing) want = std::min(want, m_tail_frames);
            // Once the tail is spent the sound ends, and m_ended makes later Reads return 0 until
            // Rewind.
            if (want <= 0) {
                m_ended = true;
                break;
            }
            float* buf = m_scratch.data();
            // Left samples go to buf[0], buf[2], … and right samples to buf[1], buf[3], …, which
            // gives interleaved stereo in place.
            if (fluid_synth_write_float(m_synth, want, buf, 0, 2, buf, 1, 2) != FLUID_OK)
                return done ? done : -1;
            if (!playing) {
                m_tail_frames -= want;
                // A silent tail chunk is dropped and ends the sound, so quiet endings are not
                // padded to the full budget.
                if (IsSilent(buf, 2 * want)) {
                    m_ended = true;
                    break;
                }
            }
            FoldFrames(buf, 2, want, 2, out + size_t(done) * 2);
            done += want;
        }
        return done;
    }

    bool Rewind() override {
        // The system reset silences notes still held from the old player before a new one starts
        // from the beginning. StartPlayer also clears m_ended and refills the tail budget.
        StopPlayer();
        fluid_synth_system_reset(m_synth);
        return StartPlayer();
    }

    void SetTempo(double factor) override {
        // The clamped value is kept so that StartPlayer applies it again after a Rewind.
        m_tempo = std::clamp(factor, 0.01, 100.0);
        if (m_player) fluid_player_set_tempo(m_player, FLUID_PLAYER_TEMPO_INTERNAL, m_tempo);
    }

  private:
    CMidiDecoder() = default;

    // The player reports itself playing until its last voice has died away, which for some instruments
    // is seconds after they became inaudible; the tail starts with the last event instead.
    bool InTail() const {
        // A stopped or finished player counts as tail, so Read renders only the limited release.
        if (fluid_player_get_status(m_player) != FLUID_PLAYER_PLAYING) return true;
        const int total = fluid_player_get_total_ticks(m_player);
        // When the total tick count is 0, only the status decides.
        return total > 0 && fluid_player_get_current_tick(m_player) >= total;
    }

    // `count` is in samples, two per stereo frame; any sample beyond 1e-4 counts as sound.
    static bool IsSilent(const float* buf, int count) {
        for (int i = 0; i < count; ++i)
            if (std::fabs(buf[i]) > 1e-4f) return false;
        return true;
    }

    bool CreateSynth(const RDecodeOptions& options, std::string& error) {
        QuietFluidSynth();
        m_settings = new_fluid_settings();
        if (!m_settings) return false;
        // The synth runs at 8000 … 96000 Hz, whatever options.midi_rate asks for.
        m_rate = std::clamp(options.midi_rate, 8000, 96000);
        m_channels = 2;
        m_midi = true;
        fluid_settings_setnum(m_settings, "synth.sample-rate", m_rate);
        fluid_settings_setnum(m_settings, "synth.gain", 0.5);
        fluid_settings_setint(m_settings, "synth.lock-memory", 0);
        // With the synth's own locking off, calls on one decoder must not overlap.
        fluid_settings_setint(m_settings, "synth.threadsafe-api", 0);
        m_synth = new_fluid_synth(m_settings);
        if (!m_synth) return false;
        if (fluid_synth_sfload(m_synth, options.soundfont.c_str(), 1) == FLUID_FAILED) {
            error = "soundfont could not be loaded: " + options.soundfont;
            return false;
        }
        m_scratch.resize(size_t(kChunkFrames) * 2);
        return true;
    }

    // Each call creates a new player, so m_player must be null on entry, as it is after
    // CreateSynth or after StopPlayer.
    bool StartPlayer() {
        m_player = new_fluid_player(m_synth);
        if (!m_player) return false;
        m_ended = false;
        m_tail_frames = 2 * m_rate;  // at most two seconds after the last event
        // The tempo is set before the file is added and played, so an earlier SetTempo applies
        // from the first event.
        fluid_player_set_tempo(m_player, FLUID_PLAYER_TEMPO_INTERNAL, m_tempo);
        if (fluid_player_add_mem(m_player, m_data, m_size) != FLUID_OK ||
            fluid_player_play(m_player) != FLUID_OK) {
            // After a failure m_player is null, so Read returns -1.
            StopPlayer();
            return false;
        }
        return true;
    }

    void StopPlayer() {
        // Does nothing without a player, so the destructor may call it after a failed start.
        if (!m_player) return;
        fluid_player_stop(m_player);
        delete_fluid_player(m_player);
        m_player = nullptr;
    }

    AudioBytes m_owner;
    const uint8_t* m_data = nullptr;
    size_t m_size = 0;
    fluid_settings_t* m_settings = nullptr;
    fluid_synth_t* m_synth = nullptr;
    fluid_player_t* m_player = nullptr;
    double m_tempo = 1;
    // Frames still allowed once InTail holds; StartPlayer sets it to two seconds' worth.
    int m_tail_frames = 0;
    bool m_ended = false;
    std::vector<float> m_scratch;
};

//------------------------------------------------------------------------------------------------------------
// [SECTION] Entry points
//------------------------------------------------------------------------------------------------------------

std::unique_ptr<AudioDecoder> OpenSpan(const uint8_t* data, size_t size, AudioBytes owner,
                                       const RDecodeOptions& options, std::string& error) {
    KeepLeakSuppressions();
    if (!data || size == 0) {
        error = "empty sound data";
        return nullptr;
    }
    // Only the leading magic selects MIDI. Everything else goes to libsndfile, which refuses what
    // it cannot read.
    if (LooksLikeMidi(data, size)) return CMidiDecoder::Open(data, size, std::move(owner), options, error);
    return CSndfileDecoder::Open(data, size, std::move(owner), options, error);
}

}  // namespace

std::unique_ptr<AudioDecoder> AudioDecoder::Open(AudioBytes bytes, const RDecodeOptions& options,
                                                 std::string& error) {
    if (!bytes) {
        error = "empty sound data";
        return nullptr;
    }
    // These are read before `bytes` is moved into OpenSpan, because after the move it is null.
    const uint8_t* data = bytes->data();
    size_t size = bytes->size();
    return OpenSpan(data, size, std::move(bytes), options, error);
}

bool LooksLikeMidi(const void* data, size_t size) {
    auto d = static_cast<const uint8_t*>(data);
    return (size >= 4 && std::memcmp(d, "MThd", 4) == 0) || IsRmid(d, size);
}

// On any failure `out` is left empty. The result is TooLong beyond max_frames and Failed when no
// frame was read.
EDecodeResult DecodeAll(AudioDecoder& decoder, RDecodedAudio& out, std::string& error, int64_t max_frames) {
    out = RDecodedAudio{};
    const int channels = decoder.Channels();
    // The declared length allows a refusal before anything is decoded.
    if (decoder.FramesHint() > max_frames) {
        error = "sound too long to decode whole";
        return EDecodeResult::TooLong;
    }
    std::vector<int16_t> chunk(size_t(kChunkFrames) * size_t(channels));
    int64_t frames = 0;
    for (;;) {
        int got = decoder.Read(chunk.data(), kChunkFrames);
        if (got <= 0) break;  // the end, or damage after which the frames read so far are kept
        // Checked again while reading, since the declared length may be absent or wrong. With
        // max_frames 100000 and 24 chunks (98304 frames) already read, the next 4096 make 102400,
        // and everything is discarded.
        if (frames + got > max_frames) {
            out = RDecodedAudio{};
            error = "sound too long to decode whole";
            return EDecodeResult::TooLong;
        }
        out.samples.insert(out.samples.end(), chunk.begin(), chunk.begin() + ptrdiff_t(got) * channels);
        frames += got;
    }
    // Both an empty file and one damaged at its very start end here.
    if (frames == 0) {
        out = RDecodedAudio{};
        error = "sound data holds no frames";
        return EDecodeResult::Failed;
    }
    out.channels = channels;
    out.rate = decoder.Rate();
    return EDecodeResult::Ok;
}

bool DecodeAudio(const void* data, size_t size, const RDecodeOptions& options, RDecodedAudio& out,
                 std::string& error, int64_t max_frames) {
    out = RDecodedAudio{};
    // With a null owner the decoder borrows `data`. That is enough because the decoder is
    // destroyed before this call returns.
    auto decoder = OpenSpan(static_cast<const uint8_t*>(data), size, nullptr, options, error);
    return decoder && DecodeAll(*decoder, out, error, max_frames) == EDecodeResult::Ok;
}

}  // namespace platform
