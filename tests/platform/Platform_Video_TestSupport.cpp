/*
 * Writes MPEG-4 clips in AVI files with FFmpeg, one solid colour per frame. WriteTestVideo sets up
 * the output format, encoder and stream in that order, opens the file and writes the header. It
 * then fills, stamps and encodes each frame, flushes the encoder and writes the trailer. RWriter
 * holds the FFmpeg objects so that an early return frees whatever was made so far. Encode moves
 * each ready packet from the encoder to the muxer.
 */
#include "Platform_Video_TestSupport.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <memory>

namespace {
struct RWriter {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    // Frees in reverse order of use. The file is closed only if avio_open set pb.
    ~RWriter() {
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&codec);
        if (format && format->pb) avio_closep(&format->pb);
        avformat_free_context(format);
    }
};

// Sends a frame (null: the end) and writes every packet the encoder has ready.
bool Encode(RWriter& w, AVStream* stream, AVFrame* frame) {
    if (avcodec_send_frame(w.codec, frame) < 0) return false;
    for (;;) {
        const int rc = avcodec_receive_packet(w.codec, w.packet);
        // EAGAIN means the encoder wants more input, and EOF means a null-frame flush has drained
        // it. Both end the loop as success.
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
        if (rc < 0) return false;
        // Packets carry codec ticks of 1/25 s. They are rescaled because the muxer may change the
        // stream's time base when it writes the header.
        av_packet_rescale_ts(w.packet, w.codec->time_base, stream->time_base);
        w.packet->stream_index = stream->index;
        if (av_interleaved_write_frame(w.format, w.packet) < 0) return false;
    }
}

void Fill(AVFrame* f, uint32_t rgb) {
    const int r = (rgb >> 16) & 255, g = (rgb >> 8) & 255, b = rgb & 255;
    // Integer BT.601 studio-range conversion. White (255, 255, 255) gives Y = 56228 / 256 = 219,
    // plus 16 = 235, and U = V = 128.
    const int y = (66 * r + 129 * g + 25 * b + 128) / 256 + 16;
    const int u = (-38 * r - 74 * g + 112 * b + 128) / 256 + 128;
    const int v = (112 * r - 94 * g - 18 * b + 128) / 256 + 128;
    for (int row = 0; row < f->height; ++row)
        for (int x = 0; x < f->width; ++x) f->data[0][row * f->linesize[0] + x] = uint8_t(y);
    // In YUV 4:2:0 the two chroma planes are half as wide and half as high as the luma plane.
    for (int row = 0; row < f->height / 2; ++row)
        for (int x = 0; x < f->width / 2; ++x) {
            f->data[1][row * f->linesize[1] + x] = uint8_t(u);
            f->data[2][row * f->linesize[2] + x] = uint8_t(v);
        }
}
}  // namespace

uint32_t TestVideoColor(int i) {
    static const uint32_t colors[] = {0xC02020, 0x20C020, 0x2020C0, 0xC0C020};
    // The four colours repeat, so frame i and frame i + 4 have the same colour.
    return colors[i % 4];
}

bool WriteTestVideo(const std::string& path, int width, int height, int frames, std::string& error) {
    RWriter w;
    const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    if (!encoder || avformat_alloc_output_context2(&w.format, nullptr, "avi", path.c_str()) < 0) {
        error = "no MPEG-4 encoder or AVI writer";
        return false;
    }
    AVStream* stream = avformat_new_stream(w.format, nullptr);
    w.codec = avcodec_alloc_context3(encoder);
    w.codec->width = width;
    w.codec->height = height;
    w.codec->time_base = AVRational{1, 25};
    w.codec->framerate = AVRational{25, 1};
    w.codec->pix_fmt = AV_PIX_FMT_YUV420P;
    // A GOP of one makes every frame a key frame that decodes on its own, which matters for
    // rewinding and for a cut file.
    w.codec->gop_size = 1;
    w.codec->bit_rate = 2000000;
    if (avcodec_open2(w.codec, encoder, nullptr) < 0 ||
        avcodec_parameters_from_context(stream->codecpar, w.codec) < 0) {
        error = "cannot open the encoder";
        return false;
    }
    // Set after the encoder is open and before the header, so the muxer starts from the codec's
    // 1/25 base.
    stream->time_base = w.codec->time_base;
    if (avio_open(&w.format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0 ||
        avformat_write_header(w.format, nullptr) < 0) {
        error = "cannot write " + path;
        return false;
    }
    w.frame = av_frame_alloc();
    w.packet = av_packet_alloc();
    w.frame->format = AV_PIX_FMT_YUV420P;
    w.frame->width = width;
    w.frame->height = height;
    if (av_frame_get_buffer(w.frame, 0) < 0) {
        error = "out of memory";
        return false;
    }
    for (int i = 0; i < frames; ++i) {
        // The encoder may still hold a reference to the last buffer, so the frame is made writable
        // before it is filled again.
        if (av_frame_make_writable(w.frame) < 0) return false;
        Fill(w.frame, TestVideoColor(i));
        // A pts of i in 1/25 s units puts frame i at i * 0.04 seconds.
        w.frame->pts = i;
        if (!Encode(w, stream, w.frame)) {
            error = "cannot encode";
            return false;
        }
    }
    // A null frame flushes the packets still in the encoder before the trailer is written.
    if (!Encode(w, stream, nullptr) || av_write_trailer(w.format) < 0) {
        error = "cannot finish " + path;
        return false;
    }
    return true;
}
