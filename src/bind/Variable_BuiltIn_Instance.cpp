// Variable_BuiltIn_Instance: the built-in instance variables (x, speed, alarm,
// sprite_index ...), registered first so their ids come before the global ones.
// Writes go through the instance's setters, which keep dependent fields right.
#include "data/DataNew_Main.h"
#include "data/Sprite_Class.h"
#include "script/Variable_Main.h"
#include "world/Instance_Class.h"

namespace {
using I = CInstance;

// Common write rules.
int32_t IntOf(const RValue& v) {
    return RoundInt(v.val);
}
bool BoolOf(const RValue& v) {
    return IsTrueRounded(v.val);
}

// Each accessor template is instantiated once per member pointer, so every table row gets its own
// plain function with the getter or setter signature. The int32_t array index is ignored, and the
// comma operator makes every call report true.
template <double I::*F>
bool GetReal(I* i, int32_t, RValue& v) {
    return v.SetReal(i->*F), true;
}
template <double I::*F>
bool SetReal(I* i, int32_t, const RValue& v) {
    return i->*F = v.val, true;
}
// Integer fields are handed to scripts as reals through SetReal, just like the double fields.
template <int32_t I::*F>
bool GetInt(I* i, int32_t, RValue& v) {
    return v.SetReal(i->*F), true;
}
// The script value passes through IntOf (RoundInt) before it is stored, so a non-integral write is
// rounded by that rule rather than cast.
template <int32_t I::*F>
bool SetInt(I* i, int32_t, const RValue& v) {
    return i->*F = IntOf(v), true;
}
// Booleans read back as exactly 1 or 0. Writes store IsTrueRounded of the value.
template <bool I::*F>
bool GetBool(I* i, int32_t, RValue& v) {
    return v.SetReal(i->*F ? 1 : 0), true;
}
template <bool I::*F>
bool SetBool(I* i, int32_t, const RValue& v) {
    return i->*F = BoolOf(v), true;
}
// GetVia and SetVia go through member functions instead of fields. They serve values such as
// hspeed and direction, which the table never reads or writes as storage.
template <double (I::*M)() const>
bool GetVia(I* i, int32_t, RValue& v) {
    return v.SetReal((i->*M)()), true;
}
template <void (I::*M)(double)>
bool SetVia(I* i, int32_t, const RValue& v) {
    return (i->*M)(v.val), true;
}
// Like SetVia, but the value is rounded by IntOf before the setter sees it, for index-like
// properties such as sprite_index and mask_index.
template <void (I::*M)(int32_t)>
bool SetIntVia(I* i, int32_t, const RValue& v) {
    return (i->*M)(IntOf(v)), true;
}
// Reads one edge of the instance's i_bbox. Every bbox_* row pairs this with a null setter.
template <int32_t TRect::*F>
bool GetBox(I* i, int32_t, RValue& v) {
    return v.SetReal(i->i_bbox.*F), true;
}

// The other coordinate is passed back unchanged, so writing x alone still goes through SetPosition
// with a full position.
bool SetX(I* i, int32_t, const RValue& v) {
    return i->SetPosition(v.val, i->i_y), true;
}
bool SetY(I* i, int32_t, const RValue& v) {
    return i->SetPosition(i->i_x, v.val), true;
}

// Any index outside [0, kAlarms), negatives included, falls back to alarm 0. For example,
// alarm[-1] and alarm[kAlarms] both read and write alarm 0.
int AlarmIndex(int32_t arr) {
    return arr >= 0 && arr < CInstance::kAlarms ? arr : 0;
}
bool GetAlarm(I* i, int32_t arr, RValue& v) {
    return v.SetReal(i->GetTimer(AlarmIndex(arr))), true;
}
bool SetAlarm(I* i, int32_t arr, const RValue& v) {
    return i->SetTimer(AlarmIndex(arr), IntOf(v)), true;
}

// Reports -1 while the image animates (any nonzero image_speed), otherwise the current
// image_index.
bool GetImageSingle(I* i, int32_t, RValue& v) {
    return v.SetReal(i->i_imagespeed != 0 ? -1 : i->i_imageindex), true;
}
// A value of 0 or more freezes the animation on that frame: image_single = 2 gives index 2 and
// speed 0. A negative value restarts animation at speed 1 and leaves image_index where it was.
bool SetImageSingle(I* i, int32_t, const RValue& v) {
    if (v.val >= 0) {
        i->i_imageindex = v.val;
        i->i_imagespeed = 0;
    } else {
        i->i_imagespeed = 1;
    }
    return true;
}
bool GetImageNumber(I* i, int32_t, RValue& v) {
    return v.SetReal(i->ImageNumber()), true;
}

// Sprite measures times the instance's scale; 0 without a sprite.
template <bool Width, bool Offset>
bool GetSpriteMeasure(I* i, int32_t, RValue& v) {
    // An unknown sprite_index gives null here, and every measure is then 0.
    const CSprite* s = GameData().sprites.Get(i->i_spriteindex);
    double m = 0;
    if (s) {
        // Offsets come from the sprite origin. Width and height come from the first frame's bitmap
        // only, and are 0 when that frame is missing. The result is then scaled by the instance's
        // scale: a 32-wide sprite with image_xscale -2 reports -64.
        if (Offset)
            m = Width ? s->i_xorig : s->i_yorig;
        else if (!s->i_bitmap.empty() && s->i_bitmap[0])
            m = Width ? s->i_bitmap[0]->Width() : s->i_bitmap[0]->Height();
    }
    return v.SetReal(m * (Width ? i->i_imagescalex : i->i_imagescaley)), true;
}

bool SetPathPosition(I* i, int32_t, const RValue& v) {
    return i->SetPathPosition(v.val), true;
}
bool SetPathPositionPrevious(I* i, int32_t, const RValue& v) {
    return i->SetPathPositionPrevious(v.val), true;
}
}  // namespace

// Rows are registered in table order.
void RegisterInstanceVariables() {
    struct Row {
        const char* name;
        TVarGetter get;
        TVarSetter set;
    };
    const Row rows[] = {
        {"x", GetReal<&I::i_x>, SetX},
        {"y", GetReal<&I::i_y>, SetY},
        {"xprevious", GetReal<&I::i_xprevious>, SetReal<&I::i_xprevious>},
        {"yprevious", GetReal<&I::i_yprevious>, SetReal<&I::i_yprevious>},
        {"xstart", GetReal<&I::i_xstart>, SetReal<&I::i_xstart>},
        {"ystart", GetReal<&I::i_ystart>, SetReal<&I::i_ystart>},
        {"hspeed", GetVia<&I::HSpeed>, SetVia<&I::SetHSpeed>},
        {"vspeed", GetVia<&I::VSpeed>, SetVia<&I::SetVSpeed>},
        {"direction", GetVia<&I::Direction>, SetVia<&I::SetDirection>},
        {"speed", GetReal<&I::i_speed>, SetVia<&I::SetSpeed>},
        {"friction", GetReal<&I::i_friction>, SetReal<&I::i_friction>},
        {"gravity", GetReal<&I::i_gravity>, SetReal<&I::i_gravity>},
        {"gravity_direction", GetReal<&I::i_gravitydir>, SetReal<&I::i_gravitydir>},
        {"object_index", GetInt<&I::i_objectindex>, nullptr},
        {"id", GetInt<&I::i_id>, nullptr},
        {"alarm", GetAlarm, SetAlarm},
        {"solid", GetBool<&I::i_solid>, SetBool<&I::i_solid>},
        {"visible", GetBool<&I::i_visible>, SetBool<&I::i_visible>},
        {"persistent", GetBool<&I::i_persistent>, SetBool<&I::i_persistent>},
        {"depth", GetReal<&I::i_depth>, SetReal<&I::i_depth>},
        {"bbox_left", GetBox<&TRect::Left>, nullptr},
        {"bbox_right", GetBox<&TRect::Right>, nullptr},
        {"bbox_top", GetBox<&TRect::Top>, nullptr},
        {"bbox_bottom", GetBox<&TRect::Bottom>, nullptr},
        {"sprite_index", GetInt<&I::i_spriteindex>, SetIntVia<&I::SetSpriteIndex>},
        {"image_index", GetReal<&I::i_imageindex>, SetReal<&I::i_imageindex>},
        {"image_single", GetImageSingle, SetImageSingle},
        {"image_number", GetImageNumber, nullptr},
        {"sprite_width", GetSpriteMeasure<true, false>, nullptr},
        {"sprite_height", GetSpriteMeasure<false, false>, nullptr},
        {"sprite_xoffset", GetSpriteMeasure<true, true>, nullptr},
        {"sprite_yoffset", GetSpriteMeasure<false, true>, nullptr},
        {"image_xscale", GetReal<&I::i_imagescalex>, SetVia<&I::SetImageScaleX>},
        {"image_yscale", GetReal<&I::i_imagescaley>, SetVia<&I::SetImageScaleY>},
        {"image_angle", GetReal<&I::i_imageangle>, SetVia<&I::SetImageAngle>},
        {"image_alpha", GetReal<&I::i_imagealpha>, SetReal<&I::i_imagealpha>},
        {"image_blend", GetInt<&I::i_imageblend>, SetInt<&I::i_imageblend>},
        {"image_speed", GetReal<&I::i_imagespeed>, SetReal<&I::i_imagespeed>},
        {"mask_index", GetInt<&I::i_maskindex>, SetIntVia<&I::SetMaskIndex>},
        {"path_index", GetInt<&I::i_pathindex>, nullptr},
        {"path_position", GetReal<&I::i_pathposition>, SetPathPosition},
        {"path_positionprevious", GetReal<&I::i_pathpositionprevious>, SetPathPositionPrevious},
        {"path_speed", GetReal<&I::i_pathspeed>, SetReal<&I::i_pathspeed>},
        {"path_scale", GetReal<&I::i_pathscale>, SetReal<&I::i_pathscale>},
        {"path_orientation", GetReal<&I::i_pathorientation>, SetReal<&I::i_pathorientation>},
        {"path_endaction", GetInt<&I::i_pathend>, SetInt<&I::i_pathend>},
        {"timeline_index", GetInt<&I::i_timelineindex>, SetInt<&I::i_timelineindex>},
        {"timeline_position", GetReal<&I::i_timelineposition>, SetReal<&I::i_timelineposition>},
        {"timeline_speed", GetReal<&I::i_timelinespeed>, SetReal<&I::i_timelinespeed>},
        {"timeline_running", GetBool<&I::i_timelinerunning>, SetBool<&I::i_timelinerunning>},
        {"timeline_loop", GetBool<&I::i_timelineloop>, SetBool<&I::i_timelineloop>},
    };
    // A row with a null setter is registered with false as the last argument, so every row without
    // a setter is registered as read-only.
    for (const Row& r : rows) AddBuiltinVariable(r.name, r.get, r.set, r.set != nullptr);
}
