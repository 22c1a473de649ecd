/*
 * Stores a background as its version number followed by one bitmap record; loading clears first
 * and refuses any other version.
 */
#include "data/Background_Class.h"

#include "core/BM32_Record.h"
#include "core/Support_Stream.h"

bool CBackground::LoadFromStream(CStream& s) {
    Clear();
    if (s.ReadInteger() != kVersion) return false;
    return LoadBitmapRecord(s, i_bitmap);
}

void CBackground::SaveToStream(CStream& s) const {
    s.WriteInteger(kVersion);
    SaveBitmapRecord(s, i_bitmap.get());
}
