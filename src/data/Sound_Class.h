// Sound_Class: a sound resource (CSound). Sound_Class.cpp holds the stored
// record; playing is added with the sound system.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CStream;

class CSound {
  public:
    static constexpr int kVersion = 800;

    int32_t s_kind = -1;  // 0 normal, 1 background music, 2 3D, 3 media player
    std::string s_extension;
    std::string s_origname;
    std::vector<uint8_t> s_sound;  // the sound file's bytes; empty when not stored
    int32_t s_effects = 0;
    double s_volume = 1.0;
    double s_pan = 0.0;
    bool s_preload = true;

    int s_soundid = -1;   // run time: the sound system's handle
    std::string s_fname;  // run time: temporary file of kind 3

    void Clear() { *this = CSound(); }
    bool LoadFromStream(CStream& s);
    void SaveToStream(CStream& s) const;
};
