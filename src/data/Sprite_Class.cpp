/*
 * Loads and saves a sprite record of frames and collision masks, then derives the sprite's
 * bounding box from the masks. Versions 800 and 810 are accepted; 810 carries one extra integer
 * after the frames. Clear releases textures before resetting, and loading begins with Clear.
 */
#include "data/Sprite_Class.h"

#include <algorithm>

#include "core/BM32_Record.h"
#include "core/Support_Stream.h"
#include "data/DataNew_Class.h"

void CSprite::FreeTexture() {
    for (int& t : i_tex) ReleaseTexture(t);
}

void CSprite::Clear() {
    // Textures are released first because the reset would discard their handles.
    FreeTexture();
    *this = CSprite();
}

bool CSprite::LoadFromStream(CStream& s) {
    Clear();
    i_version = s.ReadInteger();
    if (i_version != 800 && i_version != 810) return false;
    i_xorig = s.ReadInteger();
    i_yorig = s.ReadInteger();
    i_numb = s.ReadInteger();
    if (i_numb < 0) return false;
    for (int i = 0; i < i_numb; ++i) {
        // A frame record out of step would leave every later field misread.
        if (!LoadBitmapRecord(s, i_bitmap.emplace_back())) return false;
    }
    if (i_version == 810) s.ReadInteger();  // not used
    i_sepmasks = s.ReadBoolean();
    if (i_numb > 0) {
        // One mask per frame when masks are separate, otherwise one shared mask; e.g. 5 frames
        // read 5 or 1 masks, and 0 frames read none.
        int count = i_sepmasks ? i_numb : 1;
        for (int i = 0; i < count; ++i) {
            if (!i_mask.emplace_back().LoadFromStream(s)) return false;
        }
    }
    ComputeBoundingBox();
    return true;
}

void CSprite::SaveToStream(CStream& s) const {
    s.WriteInteger(i_version);
    s.WriteInteger(i_xorig);
    s.WriteInteger(i_yorig);
    // The frame count written is the bitmap list's size, not i_numb.
    s.WriteInteger(int32_t(i_bitmap.size()));
    for (const auto& bmp : i_bitmap) SaveBitmapRecord(s, bmp.get());
    if (i_version == 810) s.WriteInteger(0);
    s.WriteBoolean(i_sepmasks);
    if (!i_bitmap.empty()) {
        size_t count = i_sepmasks ? i_bitmap.size() : 1;
        for (size_t i = 0; i < count; ++i) {
            // Missing masks are padded with default ones so the count matches what loading
            // expects.
            if (i < i_mask.size()) {
                i_mask[i].SaveToStream(s);
            } else {
                TMask().SaveToStream(s);
            }
        }
    }
}

void CSprite::ComputeBoundingBox() {
    // No frames or no masks give an empty box, and a shared mask's box is used as it is.
    if (i_numb <= 0 || i_mask.empty()) {
        i_bbox = TRect();
        return;
    }
    if (!i_sepmasks) {
        i_bbox = i_mask[0].i_bbox;
        return;
    }
    const TBitmap32* first = i_bitmap[0].get();
    int w = first ? first->Width() : 0, h = first ? first->Height() : 0;
    // Starts from the first frame's width and height less one and zeros, then widens to cover
    // every mask's box.
    i_bbox = {w - 1, h - 1, 0, 0};
    for (const TMask& m : i_mask) {
        i_bbox.Left = std::min(i_bbox.Left, m.i_bbox.Left);
        i_bbox.Top = std::min(i_bbox.Top, m.i_bbox.Top);
        i_bbox.Right = std::max(i_bbox.Right, m.i_bbox.Right);
        i_bbox.Bottom = std::max(i_bbox.Bottom, m.i_bbox.Bottom);
    }
}
