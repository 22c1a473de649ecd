// Platform_Video: video files decoded into frames of 32-bit pixels (the video splash screen).
//
// A decoder opens the file's best video stream with the FFmpeg libraries and hands its frames one at a
// time, converted to 0xAARRGGBB rows from the top, with the time each is due. Frames larger than
// kMaxVideoSide on a side are refused, and so is a stream whose decoding fails kMaxVideoErrors times in a
// row; every failure leaves a message in Error(). Sound is not played.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

constexpr int kMaxVideoSide = 4096;
constexpr int kMaxVideoErrors = 64;

class VideoDecoder {
  public:
    VideoDecoder();
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const;
    int Width() const;
    int Height() const;
    // The next frame into pixels (Width x Height) and the time it is due, in seconds from the start;
    // false at the end of the video or on a failure (then Error() is not empty).
    bool NextFrame(std::vector<uint32_t>& pixels, double& seconds);
    // Back to the first frame.
    bool Rewind();
    const std::string& Error() const { return m_error; }

  private:
    struct RState;
    bool Fail(const std::string& what, int code);
    bool Convert(std::vector<uint32_t>& pixels, double& seconds);
    std::unique_ptr<RState> m;
    std::string m_error;
};

}  // namespace platform
