// Platform_Video
//
// [SECTION] Opening and closing
// [SECTION] Frames
#include "platform/Platform_Video.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <cstring>

namespace platform {

// Holds every FFmpeg object of one open video. Fail and Close destroy them all at once by
// resetting the owning pointer, so IsOpen is false after any failure.
struct VideoDecoder::RState {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwsContext* scale = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    int stream = -1;
    bool draining = false;  // the file is read to its end; the decoder gives its last frames

    // Frees in the reverse order of creation. Each of these FFmpeg calls accepts a null member, so
    // the state of an Open that stopped halfway is freed the same way.
    ~RState() {
        sws_freeContext(scale);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }
};

VideoDecoder::VideoDecoder() {
    // The log level is library-wide, so this also silences FFmpeg for any other use of it in the
    // process.
    av_log_set_level(AV_LOG_QUIET);  // failures are reported through Error()
}
VideoDecoder::~VideoDecoder() = default;

//-----------------------------------------------------------------------------
// [SECTION] Opening and closing
//-----------------------------------------------------------------------------
bool VideoDecoder::Fail(const std::string& what, int code) {
    // A negative code is an FFmpeg error, and the library's text is appended, e.g. "Cannot open
    // the video a.mp4: No such file or directory". A code of 0 or a stream index adds nothing.
    // Resetting the state makes IsOpen false.
    m_error = what;
    if (code < 0) {
        char text[AV_ERROR_MAX_STRING_SIZE] = {};
        av_strerror(code, text, sizeof text);
        m_error += std::string(": ") + text;
    }
    m.reset();
    return false;
}

bool VideoDecoder::Open(const std::string& path) {
    // Close also clears the previous error, so Error() afterwards concerns only this file.
    Close();
    m = std::make_unique<RState>();
    int rc = avformat_open_input(&m->format, path.c_str(), nullptr, nullptr);
    if (rc < 0) return Fail("Cannot open the video " + path, rc);
    rc = avformat_find_stream_info(m->format, nullptr);
    if (rc < 0) return Fail("Cannot read the video " + path, rc);
    const AVCodec* decoder = nullptr;
    m->stream = av_find_best_stream(m->format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    // On failure m->stream holds the negative error from av_find_best_stream, and its text is
    // appended. When a stream is found but has no decoder, its non-negative index is passed and
    // adds no text.
    if (m->stream < 0 || !decoder) return Fail("No video stream that can be decoded in " + path, m->stream);
    const AVCodecParameters* par = m->format->streams[m->stream]->codecpar;
    // This is checked before any decoder is allocated. The bound keeps a frame at most 4096 x 4096
    // pixels, which is 64 MiB of 32-bit pixels.
    if (par->width <= 0 || par->height <= 0 || par->width > kMaxVideoSide || par->height > kMaxVideoSide)
        return Fail(
            "The video " + path + " is larger than " + std::to_string(kMaxVideoSide) + " pixels a side", 0);
    m->codec = avcodec_alloc_context3(decoder);
    if (!m->codec) return Fail("Out of memory", 0);
    rc = avcodec_parameters_to_context(m->codec, par);
    // The stream's parameters are copied first so the decoder opens with its size and format.
    // Either failure gives the one message.
    if (rc >= 0) rc = avcodec_open2(m->codec, decoder, nullptr);
    if (rc < 0) return Fail("Cannot decode the video " + path, rc);
    m->packet = av_packet_alloc();
    m->frame = av_frame_alloc();
    if (!m->packet || !m->frame) return Fail("Out of memory", 0);
    return true;
}

void VideoDecoder::Close() {
    m.reset();
    m_error.clear();
}

bool VideoDecoder::IsOpen() const {
    return m != nullptr;
}
int VideoDecoder::Width() const {
    return m ? m->codec->width : 0;
}
int VideoDecoder::Height() const {
    return m ? m->codec->height : 0;
}

bool VideoDecoder::Rewind() {
    if (!m) return false;
    // Seeks to timestamp 0 of the video stream. The backward flag lands on the nearest key frame
    // at or before it, so decoding can restart there.
    const int rc = av_seek_frame(m->format, m->stream, 0, AVSEEK_FLAG_BACKWARD);
    if (rc < 0) return Fail("Cannot rewind the video", rc);
    // Drops frames still buffered from before the seek, which would otherwise come out first.
    // Draining is cleared so that packets are read again.
    avcodec_flush_buffers(m->codec);
    m->draining = false;
    return true;
}

//-----------------------------------------------------------------------------
// [SECTION] Frames
//-----------------------------------------------------------------------------
bool VideoDecoder::Convert(std::vector<uint32_t>& pixels, double& seconds) {
    // Called only after avcodec_receive_frame has filled m->frame.
    const AVFrame* f = m->frame;
    // The size of the stream is checked when it is opened; a frame may still claim another.
    if (f->width != m->codec->width || f->height != m->codec->height || f->width <= 0 || f->height <= 0 ||
        f->width > kMaxVideoSide || f->height > kMaxVideoSide)
        return Fail("A frame of the video changes its size", 0);
    // The cached context is reused while the frame's size and pixel format stay the same, and
    // replaced otherwise.
    m->scale = sws_getCachedContext(m->scale, f->width, f->height, AVPixelFormat(f->format), f->width,
                                    f->height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!m->scale) return Fail("Cannot convert the frames of the video", 0);
    pixels.resize(size_t(f->width) * size_t(f->height));
    uint8_t* planes[4] = {reinterpret_cast<uint8_t*>(pixels.data()), nullptr, nullptr, nullptr};
    // This is one packed plane with no row padding: a frame 1920 pixels wide gives a stride of
    // 7680 bytes, and at 1080 rows it fills 2,073,600 pixels.
    const int strides[4] = {f->width * 4, 0, 0, 0};
    sws_scale(m->scale, f->data, f->linesize, 0, f->height, planes, strides);
    for (uint32_t& p : pixels) p |= 0xFF000000u;  // BGRA bytes are 0xAARRGGBB words on this machine
    const AVRational base = m->format->streams[m->stream]->time_base;
    const int64_t pts = f->best_effort_timestamp;
    // The timestamp counts in the stream's time base: 3003 at 1/90000 gives about 0.0334 s. A
    // frame without a timestamp is given 0.
    seconds = pts == AV_NOPTS_VALUE ? 0.0 : double(pts) * av_q2d(base);
    return true;
}

bool VideoDecoder::NextFrame(std::vector<uint32_t>& pixels, double& seconds) {
    if (!m) return false;
    // errors counts failures within this call only and is the loop's sole bound. Reads, receives
    // and dropped packets do not raise it, so the loop runs until a frame arrives, the video ends
    // or the 64th failure occurs.
    for (int errors = 0; errors < kMaxVideoErrors;) {
        int rc = avcodec_receive_frame(m->codec, m->frame);
        if (rc == 0) {
            const bool ok = Convert(pixels, seconds);
            // Convert may have called Fail, which destroys the state, so the frame is released
            // only while the state exists.
            if (m) av_frame_unref(m->frame);
            return ok;
        }
        // After draining, the decoder has given its last frame. This is the normal end, and
        // Error() stays empty.
        if (rc == AVERROR_EOF) return false;
        if (rc != AVERROR(EAGAIN)) {
            ++errors;
            continue;
        }
        // EAGAIN while draining means no further frame will come.
        if (m->draining) return false;
        rc = av_read_frame(m->format, m->packet);
        if (rc < 0) {
            // Reached at the end of the file or on a read error. A null packet puts the decoder
            // into draining, so the frames it still holds come out on the next turns.
            m->draining = true;
            avcodec_send_packet(m->codec, nullptr);
            continue;
        }
        // Packets of other streams, such as sound, are dropped unsent. Each packet is unreferenced
        // so the one AVPacket can be reused for the next read.
        if (m->packet->stream_index == m->stream && avcodec_send_packet(m->codec, m->packet) < 0) ++errors;
        av_packet_unref(m->packet);
    }
    return Fail("The video cannot be decoded", 0);
}

}  // namespace platform
