// Writes small video files for the tests of video playback: no media is kept in the repository.
#pragma once

#include <cstdint>
#include <string>

// An MPEG-4 video in an AVI file: `frames` frames of w x h pixels at 25 frames a second, frame i filled
// with the colour TestVideoColor(i). False (with a message) when it cannot be written.
bool WriteTestVideo(const std::string& path, int w, int h, int frames, std::string& error);
// 0xRRGGBB of frame i.
uint32_t TestVideoColor(int i);
