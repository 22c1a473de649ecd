// Function_Window_Bind: the window built-ins, screen_redraw and draw_getpixel,
// and the built-in variables of room drawing (background colour and layers,
// views, cursor sprite, caption parts).
//
// [SECTION] Functions
// [SECTION] Room layer and view variables
// [SECTION] Caption and cursor variables
#include "bind/Function_Window_Bind.h"

#include <type_traits>

#include "bind/Function_Bind.h"
#include "data/DataNew_Main.h"
#include "data/Room_Class.h"
#include "graphics/Graphics_Window.h"
#include "runtime/Room_Draw.h"
#include "runtime/Room_Main.h"
#include "script/Code_Function.h"
#include "script/Variable_Main.h"

namespace {

//---- [SECTION] Functions -------------------------------------------------------------

using RArgs = const RValue*;

// Reads argument i through ArgAt and rounds its real part with RoundInt, so 2.6 arrives as 3.
int32_t Int(int argc, RArgs a, int i) {
    return RoundInt(ArgAt(argc, a, i).val);
}
// Reads argument i as a truth value by applying IsTrue to its real part. The raw real is used, not
// a rounded one.
bool Bool(int argc, RArgs a, int i) {
    return IsTrue(ArgAt(argc, a, i).val);
}

// Setters of one Boolean, getters of a Boolean, an integer or a text.
template <void (*F)(bool)>
void SetB(RValue&, CInstance*, CInstance*, int argc, RArgs a) {
    // The target routine is a template parameter, so each row instantiates its own adapter with
    // the common built-in signature. The result is left untouched, and self and other are ignored.
    F(Bool(argc, a, 0));
}
template <void (*F)(int)>
void SetI(RValue&, CInstance*, CInstance*, int argc, RArgs a) {
    F(Int(argc, a, 0));
}
// Two rounded integer arguments, in order. For example, window_set_position(10.4, 20.6) calls the
// routine with 10 and 21.
template <void (*F)(int, int)>
void SetII(RValue&, CInstance*, CInstance*, int argc, RArgs a) {
    F(Int(argc, a, 0), Int(argc, a, 1));
}
template <bool (*F)()>
void GetB(RValue& r, CInstance*, CInstance*, int, RArgs) {
    // The routine's bool is reported as real 1 or 0.
    r.SetReal(F() ? 1 : 0);
}
// T lets one template take routines that return int, int32_t or double. T must match the routine's
// return type exactly for the pointer to bind, which is why window_get_color names int32_t and
// window_get_region_scale names double.
template <class T, T (*F)()>
void GetN(RValue& r, CInstance*, CInstance*, int, RArgs) {
    r.SetReal(double(F()));
}
template <void (*F)()>
void Call(RValue&, CInstance*, CInstance*, int, RArgs) {
    // Takes no arguments and leaves the result untouched.
    F();
}

void F_SetCaption(RValue&, CInstance*, CInstance*, int argc, RArgs a) {
    // The caption argument is taken as text through Text() and not rounded.
    window_set_caption(ArgAt(argc, a, 0).Text());
}
void F_GetCaption(RValue& r, CInstance*, CInstance*, int, RArgs) {
    r.SetString(window_get_caption());
}
void F_SetColor(RValue&, CInstance*, CInstance*, int argc, RArgs a) {
    window_set_color(Int(argc, a, 0));
}
void F_SetRectangle(RValue&, CInstance*, CInstance*, int argc, RArgs a) {
    window_set_rectangle(Int(argc, a, 0), Int(argc, a, 1), Int(argc, a, 2), Int(argc, a, 3));
}
void F_SetRegionSize(RValue&, CInstance*, CInstance*, int argc, RArgs a) {
    window_set_region_size(Int(argc, a, 0), Int(argc, a, 1), Bool(argc, a, 2));
}
void F_SetRegionScale(RValue&, CInstance*, CInstance*, int argc, RArgs a) {
    // The scale is passed as the raw real, so 1.5 stays 1.5, unlike the rounded integer arguments
    // elsewhere.
    window_set_region_scale(ArgAt(argc, a, 0).val, Bool(argc, a, 1));
}
void F_ViewMouseGetX(RValue& r, CInstance*, CInstance*, int argc, RArgs a) {
    // The view number is rounded before the lookup. The position comes back as a real.
    r.SetReal(window_view_mouse_get_x(Int(argc, a, 0)));
}
void F_ViewMouseGetY(RValue& r, CInstance*, CInstance*, int argc, RArgs a) {
    r.SetReal(window_view_mouse_get_y(Int(argc, a, 0)));
}
void F_ViewMouseSet(RValue&, CInstance*, CInstance*, int argc, RArgs a) {
    window_view_mouse_set(Int(argc, a, 0), Int(argc, a, 1), Int(argc, a, 2));
}
void F_WindowHandle(RValue& r, CInstance*, CInstance*, int, RArgs) {
    // The handle is converted to a double, the only numeric type a script value holds.
    r.SetReal(double(window_handle()));
}
void F_DrawGetpixel(RValue& r, CInstance*, CInstance*, int argc, RArgs a) {
    // Both coordinates are rounded. The colour the routine returns is stored as a real.
    r.SetReal(draw_getpixel(Int(argc, a, 0), Int(argc, a, 1)));
}

//---- [SECTION] Room layer and view variables ----------------------------------------------

// The live current room; null between rooms, when reads give 0 and writes do nothing.
CRoom* Room() {
    // Every room-variable accessor calls this on each access and keeps no pointer, so it always
    // follows the room that is live at that moment.
    return CurrentRoom();
}

// Layers and views 0-7; any other index means 0.
size_t Slot(int32_t arr) {
    // This keeps the index into r_background and r_view within the 8 slots. For example, 3 gives
    // 3, while 8 or -1 give 0, so such a write changes layer 0.
    return arr >= 0 && arr < 8 ? size_t(arr) : 0;
}

// One variable per field: Get reads it as a number, Set stores the value
// converted as the field's type says (int rounded, bool when it rounds to 1 or
// more, plain real).
template <class T>
void Store(T& field, double v) {
    // The branch is chosen at compile time by the field's type. For example, 0.6 stored into a
    // bool field becomes true and 0.4 becomes false, and 2.6 stored into an int32_t field becomes
    // 3.
    if constexpr (std::is_same_v<T, bool>) {
        field = IsTrueRounded(v);
    } else if constexpr (std::is_same_v<T, int32_t>) {
        field = RoundInt(v);
    } else {
        // Any other field type gets plain assignment from the double.
        field = v;
    }
}

// Reads one field of layer Slot(arr) as a double. It returns true even when there is no room, so
// such a read gives 0 and raises no error.
template <auto Field>
bool GetBack(CInstance*, int32_t arr, RValue& v) {
    CRoom* r = Room();
    v.SetReal(r ? double(r->r_background[Slot(arr)].*Field) : 0.0);
    return true;
}
// Returns true whether or not a room exists, so a write between rooms is dropped silently.
template <auto Field>
bool SetBack(CInstance*, int32_t arr, const RValue& v) {
    if (CRoom* r = Room()) Store(r->r_background[Slot(arr)].*Field, v.val);
    return true;
}
template <auto Field>
bool GetView(CInstance*, int32_t arr, RValue& v) {
    CRoom* r = Room();
    v.SetReal(r ? double(r->r_view[Slot(arr)].*Field) : 0.0);
    return true;
}
template <auto Field>
bool SetView(CInstance*, int32_t arr, const RValue& v) {
    if (CRoom* r = Room()) Store(r->r_view[Slot(arr)].*Field, v.val);
    return true;
}
// Room-wide fields ignore the array index altogether.
template <auto Field>
bool GetRoom(CInstance*, int32_t, RValue& v) {
    CRoom* r = Room();
    v.SetReal(r ? double(r->*Field) : 0.0);
    return true;
}
template <auto Field>
bool SetRoom(CInstance*, int32_t, const RValue& v) {
    if (CRoom* r = Room()) Store(r->*Field, v.val);
    return true;
}

// background_width / background_height: the size of the layer's background.
template <bool Width>
bool GetBackSize(CInstance*, int32_t arr, RValue& v) {
    // The layer's index selects a background resource in GameData. When Get yields null, or there
    // is no room, the size reads as 0.
    CRoom* r = Room();
    const CBackground* b = r ? GameData().backgrounds.Get(r->r_background[Slot(arr)].index) : nullptr;
    // The template flag picks Width() or Height() at compile time, one instantiation per variable.
    v.SetReal(b ? (Width ? b->Width() : b->Height()) : 0);
    return true;
}

// Comes from Room_View_Current and not from the room, so it needs no null check.
bool GetViewCurrent(CInstance*, int32_t, RValue& v) {
    v.SetReal(Room_View_Current());
    return true;
}

//---- [SECTION] Caption and cursor variables ----------------------------------------------

bool GetCursorSprite(CInstance*, int32_t, RValue& v) {
    // Caption state comes from Room_Caption() and not from Room(), so these reads and writes work
    // between rooms too.
    v.SetReal(Room_Caption().cursor_sprite);
    return true;
}
bool SetCursorSprite(CInstance*, int32_t, const RValue& v) {
    // Stored as a rounded integer, so 3.7 becomes sprite 4.
    Room_Caption().cursor_sprite = RoundInt(v.val);
    return true;
}

// Each instantiation is bound to one bool of RCaptionState and reports it as 1 or 0.
template <bool RCaptionState::*Field>
bool GetShow(CInstance*, int32_t, RValue& v) {
    v.SetReal(Room_Caption().*Field ? 1 : 0);
    return true;
}
template <bool RCaptionState::*Field>
bool SetShow(CInstance*, int32_t, const RValue& v) {
    // A flag is true when its value rounds to 1 or more, so 0.5 sets it and 0.4 clears it.
    Room_Caption().*Field = IsTrueRounded(v.val);
    // The member-pointer comparison is fixed per instantiation, so only the show_score setter also
    // marks score_set. The lives and health setters never touch it.
    if (Field == &RCaptionState::show_score) Room_Caption().score_set = true;
    return true;
}
template <std::string RCaptionState::*Field>
bool GetLabel(CInstance*, int32_t, RValue& v) {
    // The label is returned as a string and not as a real.
    v.SetString(Room_Caption().*Field);
    return true;
}
template <std::string RCaptionState::*Field>
bool SetLabel(CInstance*, int32_t, const RValue& v) {
    // Any value is stored through Text(), so a real written here is converted to its text form.
    Room_Caption().*Field = v.Text();
    return true;
}

}  // namespace

// Each count matches how many arguments the adapter reads. For example, window_set_rectangle reads
// four and window_set_region_size reads three, the last of them a truth value.
void RegisterWindowFunctions() {
    AddFunctions({
        {"window_set_visible", SetB<window_set_visible>, 1},
        {"window_get_visible", GetB<window_get_visible>, 0},
        {"window_set_fullscreen", SetB<window_set_fullscreen>, 1},
        {"window_get_fullscreen", GetB<window_get_fullscreen>, 0},
        {"window_set_showborder", SetB<window_set_showborder>, 1},
        {"window_get_showborder", GetB<window_get_showborder>, 0},
        {"window_set_showicons", SetB<window_set_showicons>, 1},
        {"window_get_showicons", GetB<window_get_showicons>, 0},
        {"window_set_sizeable", SetB<window_set_sizeable>, 1},
        {"window_get_sizeable", GetB<window_get_sizeable>, 0},
        {"window_set_stayontop", SetB<window_set_stayontop>, 1},
        {"window_get_stayontop", GetB<window_get_stayontop>, 0},
        {"window_set_caption", F_SetCaption, 1},
        {"window_get_caption", F_GetCaption, 0},
        {"window_set_cursor", SetI<window_set_cursor>, 1},
        {"window_get_cursor", GetN<int, window_get_cursor>, 0},
        {"window_set_color", F_SetColor, 1},
        {"window_get_color", GetN<int32_t, window_get_color>, 0},
        {"window_set_position", SetII<window_set_position>, 2},
        {"window_set_size", SetII<window_set_size>, 2},
        {"window_set_rectangle", F_SetRectangle, 4},
        {"window_center", Call<window_center>, 0},
        {"window_default", Call<window_default>, 0},
        {"window_get_x", GetN<int, window_get_x>, 0},
        {"window_get_y", GetN<int, window_get_y>, 0},
        {"window_get_width", GetN<int, window_get_width>, 0},
        {"window_get_height", GetN<int, window_get_height>, 0},
        {"window_set_region_size", F_SetRegionSize, 3},
        {"window_get_region_width", GetN<int, window_get_region_width>, 0},
        {"window_get_region_height", GetN<int, window_get_region_height>, 0},
        {"window_set_region_scale", F_SetRegionScale, 2},
        {"window_get_region_scale", GetN<double, window_get_region_scale>, 0},
        {"window_mouse_get_x", GetN<int, window_mouse_get_x>, 0},
        {"window_mouse_get_y", GetN<int, window_mouse_get_y>, 0},
        {"window_mouse_set", SetII<window_mouse_set>, 2},
        {"window_view_mouse_get_x", F_ViewMouseGetX, 1},
        {"window_view_mouse_get_y", F_ViewMouseGetY, 1},
        {"window_view_mouse_set", F_ViewMouseSet, 3},
        {"window_views_mouse_get_x", GetN<int, window_views_mouse_get_x>, 0},
        {"window_views_mouse_get_y", GetN<int, window_views_mouse_get_y>, 0},
        {"window_views_mouse_set", SetII<window_views_mouse_set>, 2},
        {"window_handle", F_WindowHandle, 0},
    });
}

// A single row is registered on its own so the caller can put it at its place in the overall
// order.
void RegisterScreenRedrawFunction() {
    AddFunctions({{"screen_redraw", Call<screen_redraw>, 0}});
}

void RegisterDrawGetpixelFunction() {
    AddFunctions({{"draw_getpixel", F_DrawGetpixel, 2}});
}

// Each variable gets a getter, an optional setter and a final flag. The flag is true exactly for
// the rows here that have a setter.
void RegisterRoomDrawVariables() {
    AddBuiltinVariable("background_color", GetRoom<&CRoom::r_color>, SetRoom<&CRoom::r_color>, true);
    AddBuiltinVariable("background_showcolor", GetRoom<&CRoom::r_showcolor>, SetRoom<&CRoom::r_showcolor>,
                       true);
    // The per-layer rows take the array index as the layer number through Slot.
    AddBuiltinVariable("background_visible", GetBack<&CBack::visible>, SetBack<&CBack::visible>, true);
    AddBuiltinVariable("background_foreground", GetBack<&CBack::foreground>, SetBack<&CBack::foreground>,
                       true);
    AddBuiltinVariable("background_index", GetBack<&CBack::index>, SetBack<&CBack::index>, true);
    AddBuiltinVariable("background_x", GetBack<&CBack::x>, SetBack<&CBack::x>, true);
    AddBuiltinVariable("background_y", GetBack<&CBack::y>, SetBack<&CBack::y>, true);
    // Width and height are read-only because they come from the background resource and not from a
    // stored layer field.
    AddBuiltinVariable("background_width", GetBackSize<true>, nullptr, false);
    AddBuiltinVariable("background_height", GetBackSize<false>, nullptr, false);
    AddBuiltinVariable("background_htiled", GetBack<&CBack::htiled>, SetBack<&CBack::htiled>, true);
    AddBuiltinVariable("background_vtiled", GetBack<&CBack::vtiled>, SetBack<&CBack::vtiled>, true);
    AddBuiltinVariable("background_xscale", GetBack<&CBack::xscale>, SetBack<&CBack::xscale>, true);
    AddBuiltinVariable("background_yscale", GetBack<&CBack::yscale>, SetBack<&CBack::yscale>, true);
    AddBuiltinVariable("background_hspeed", GetBack<&CBack::hspeed>, SetBack<&CBack::hspeed>, true);
    AddBuiltinVariable("background_vspeed", GetBack<&CBack::vspeed>, SetBack<&CBack::vspeed>, true);
    AddBuiltinVariable("background_blend", GetBack<&CBack::blend>, SetBack<&CBack::blend>, true);
    AddBuiltinVariable("background_alpha", GetBack<&CBack::alpha>, SetBack<&CBack::alpha>, true);
    // view_enabled is a single room field, so any array index reads the same value.
    AddBuiltinVariable("view_enabled", GetRoom<&CRoom::r_enableviews>, SetRoom<&CRoom::r_enableviews>, true);
    AddBuiltinVariable("view_current", GetViewCurrent, nullptr, false);
    AddBuiltinVariable("view_visible", GetView<&CView::visible>, SetView<&CView::visible>, true);
    AddBuiltinVariable("view_xview", GetView<&CView::xview>, SetView<&CView::xview>, true);
    AddBuiltinVariable("view_yview", GetView<&CView::yview>, SetView<&CView::yview>, true);
    AddBuiltinVariable("view_wview", GetView<&CView::wview>, SetView<&CView::wview>, true);
    AddBuiltinVariable("view_hview", GetView<&CView::hview>, SetView<&CView::hview>, true);
    AddBuiltinVariable("view_xport", GetView<&CView::xport>, SetView<&CView::xport>, true);
    AddBuiltinVariable("view_yport", GetView<&CView::yport>, SetView<&CView::yport>, true);
    AddBuiltinVariable("view_wport", GetView<&CView::wport>, SetView<&CView::wport>, true);
    AddBuiltinVariable("view_hport", GetView<&CView::hport>, SetView<&CView::hport>, true);
    AddBuiltinVariable("view_angle", GetView<&CView::angle>, SetView<&CView::angle>, true);
    AddBuiltinVariable("view_hborder", GetView<&CView::hborder>, SetView<&CView::hborder>, true);
    AddBuiltinVariable("view_vborder", GetView<&CView::vborder>, SetView<&CView::vborder>, true);
    AddBuiltinVariable("view_hspeed", GetView<&CView::hspeed>, SetView<&CView::hspeed>, true);
    AddBuiltinVariable("view_vspeed", GetView<&CView::vspeed>, SetView<&CView::vspeed>, true);
    // view_object is backed by the view's index field.
    AddBuiltinVariable("view_object", GetView<&CView::index>, SetView<&CView::index>, true);
}

// Every row here has both a getter and a setter.
void RegisterCaptionVariables() {
    AddBuiltinVariable("cursor_sprite", GetCursorSprite, SetCursorSprite, true);
    AddBuiltinVariable("show_score", GetShow<&RCaptionState::show_score>, SetShow<&RCaptionState::show_score>,
                       true);
    AddBuiltinVariable("show_lives", GetShow<&RCaptionState::show_lives>, SetShow<&RCaptionState::show_lives>,
                       true);
    AddBuiltinVariable("show_health", GetShow<&RCaptionState::show_health>,
                       SetShow<&RCaptionState::show_health>, true);
    AddBuiltinVariable("caption_score", GetLabel<&RCaptionState::caption_score>,
                       SetLabel<&RCaptionState::caption_score>, true);
    AddBuiltinVariable("caption_lives", GetLabel<&RCaptionState::caption_lives>,
                       SetLabel<&RCaptionState::caption_lives>, true);
    AddBuiltinVariable("caption_health", GetLabel<&RCaptionState::caption_health>,
                       SetLabel<&RCaptionState::caption_health>, true);
}
