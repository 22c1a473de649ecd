/*
 * Loads and saves a sound record: kind, extension, original name, the sound bytes behind a
 * presence flag, then effects, volume, pan and preload.
 */
#include "data/Sound_Class.h"

#include "core/Support_Stream.h"

bool CSound::LoadFromStream(CStream& s) {
    Clear();
    if (s.ReadInteger() != kVersion) return false;
    s_kind = s.ReadInteger();
    s_extension = s.ReadString();
    s_origname = s.ReadString();
    if (s.ReadBoolean()) {
        auto data = s.ReadStream();
        s_sound = std::move(data->Bytes());
    }
    s_effects = s.ReadInteger();
    s_volume = s.ReadReal();
    s_pan = s.ReadReal();
    s_preload = s.ReadBoolean();
    return true;
}

void CSound::SaveToStream(CStream& s) const {
    s.WriteInteger(kVersion);
    s.WriteInteger(s_kind);
    s.WriteString(s_extension);
    s.WriteString(s_origname);
    // The flag means the sound has bytes, so an empty sound stores no stream and loads back empty;
    // the run-time handle and file name are not stored.
    s.WriteBoolean(!s_sound.empty());
    if (!s_sound.empty()) s.WriteStream(CStream(s_sound));
    s.WriteInteger(s_effects);
    s.WriteReal(s_volume);
    s.WriteReal(s_pan);
    s.WriteBoolean(s_preload);
}
