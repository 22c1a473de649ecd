// Any bytes given as a sound file (Wave, Ogg, FLAC, MP3 ... or MIDI) decode to
// whole 16-bit frames of one or two channels, or are refused with a reason; the
// streaming decoder reads the same bytes chunk by chunk. No crash, no hang.
// links: zandor_platform
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/Platform_AudioDecode.h"

using namespace platform;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    RDecodeOptions options;
    RDecodedAudio out;
    std::string error;
    const int64_t maxFrames = 1 << 16;  // keeps each input short; the limit itself is under test
    if (DecodeAudio(data, size, options, out, error, maxFrames)) {
        if (out.channels < 1 || out.channels > 2 || out.samples.size() % size_t(out.channels) != 0 ||
            out.Frames() > maxFrames)
            std::abort();
    } else if (error.empty()) {
        std::abort();
    }
    auto bytes = std::make_shared<const std::vector<uint8_t>>(data, data + size);
    auto decoder = AudioDecoder::Open(bytes, options, error);
    if (!decoder) return 0;
    std::vector<int16_t> chunk(size_t(1024) * 2);
    for (int i = 0, n = 1; i < 64 && n > 0; ++i) n = decoder->Read(chunk.data(), 1024);
    decoder->Rewind();
    return 0;
}
