// Platform_AudioDecode: sound files to 16-bit PCM frames.
//
// Wave, Ogg Vorbis, FLAC, MP3 and the other formats libsndfile reads are decoded from bytes in memory
// through its virtual I/O. Standard MIDI files (also inside a RIFF "RMID" file) are synthesised by
// FluidSynth with a General MIDI soundfont. A decoder gives mono or stereo interleaved 16-bit frames:
// files with more channels are folded into two (even channels left, odd channels right).
//
// Two ways to decode: AudioDecoder pulls a file chunk by chunk (for streaming, and the only way MIDI
// is played, so that the tempo can change while it plays); DecodeAudio decodes a whole file at once.
//
// Bad data is refused with an error text: empty, unknown or truncated files, zero or too many channels,
// sample rates outside 1 ... 768000, MIDI files whose chunks run past the end. Nothing here throws, and
// no allocation depends on a size a file claims: whole decoding stops at a frame limit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// The General MIDI soundfont used unless a caller names another (Debian: timgm6mb-soundfont).
inline constexpr const char* kDefaultSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

// The most channels a file may have; more is taken as a damaged file.
inline constexpr int kMaxFileChannels = 32;

struct RDecodeOptions {
    std::string soundfont = kDefaultSoundFont;  // MIDI only
    int midi_rate = 44100;                      // MIDI synthesis rate, frames per second
    bool force_stereo = false;                  // mono files give two equal channels
};

// File bytes shared between a sound and the decoders that stream it.
using AudioBytes = std::shared_ptr<const std::vector<uint8_t>>;

class AudioDecoder {
  public:
    // A decoder over `bytes` (kept alive by the decoder), or null with `error` set.
    static std::unique_ptr<AudioDecoder> Open(AudioBytes bytes, const RDecodeOptions& options,
                                              std::string& error);
    virtual ~AudioDecoder() = default;
    AudioDecoder(const AudioDecoder&) = delete;
    AudioDecoder& operator=(const AudioDecoder&) = delete;

    int Channels() const { return m_channels; }  // 1 or 2
    int Rate() const { return m_rate; }
    bool IsMidi() const { return m_midi; }
    // The length the file states, in frames; -1 when unknown (MIDI). Only a hint: files may lie.
    int64_t FramesHint() const { return m_frames_hint; }

    // Reads up to `frames` frames (Channels() samples each) into `out`. Returns the frames read, 0 at the
    // end of the sound, -1 when the data cannot be decoded further.
    virtual int Read(int16_t* out, int frames) = 0;
    // Back to the first frame; false when the data cannot be read again.
    virtual bool Rewind() = 0;
    // MIDI: playback speed, 1 = as written (0.01 ... 100). Other files ignore it.
    virtual void SetTempo(double /*factor*/) {}

  protected:
    AudioDecoder() = default;
    int m_channels = 0;
    int m_rate = 0;
    bool m_midi = false;
    int64_t m_frames_hint = -1;
};

struct RDecodedAudio {
    int channels = 0;  // 1 or 2
    int rate = 0;
    std::vector<int16_t> samples;  // interleaved
    int64_t Frames() const { return channels > 0 ? int64_t(samples.size()) / channels : 0; }
};

// Decoding a whole file stops with an error past this many frames (about 6 minutes at 44.1 kHz).
inline constexpr int64_t kMaxDecodedFrames = int64_t(1) << 24;

enum class EDecodeResult { Ok, Failed, TooLong };

// Reads what is left of `decoder` into `out`. TooLong (with `out` empty) past `max_frames` frames, so that
// a caller can stream the sound instead; Failed when it gives no frames.
EDecodeResult DecodeAll(AudioDecoder& decoder, RDecodedAudio& out, std::string& error,
                        int64_t max_frames = kMaxDecodedFrames);

// Decodes a whole file from memory (any of the formats above). False with `error` set when the data is
// refused, holds no frames, or is longer than `max_frames`.
bool DecodeAudio(const void* data, size_t size, const RDecodeOptions& options, RDecodedAudio& out,
                 std::string& error, int64_t max_frames = kMaxDecodedFrames);

// True when the bytes start like a MIDI file (plain or RIFF RMID); says nothing about their validity.
bool LooksLikeMidi(const void* data, size_t size);

}  // namespace platform
