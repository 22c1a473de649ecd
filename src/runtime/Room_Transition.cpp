// Room_Transition: capture, playing loop and the built-in kinds.
//
// A = the old picture (`from`), B = the new one (`to`), (w, h) the region.
// Every built-in kind draws over the whole region without clearing, except the
// fade through black (21).
#include "runtime/Room_Transition.h"

#include <cmath>
#include <vector>

#include "core/Code_Value.h"
#include "graphics/Graphics_Main.h"
#include "graphics/Graphics_Surface.h"
#include "runtime/Room_Draw.h"
#include "runtime/Room_Main.h"
#include "runtime/Run_Draw.h"
#include "runtime/Run_Main.h"
#include "script/Code_Error.h"
#include "script/Code_Function.h"
#include "world/Instance_Class.h"

namespace {
// Shared by TransitionBegin, TransitionPlay, TransitionCancel and the draw functions; from and to
// are surface ids and are -1 whenever no surface is held, which is what TransitionPlay and
// TransitionCancel test.
RTransitionState g_state;

// A user kind's callable as DrawUser dispatches it: ids from 500000 are extension functions (id -
// 500000), ids from 100000 are scripts (id - 100000). The name is used only in the error message.
struct RUserKind {
    int32_t id = -1;  // callable id; -1 none
    std::string name;
};
// Indexed by kind number; slots between defined kinds keep id -1, so IsUser rejects them, and slot
// 0 is never read because IsUser requires kind >= 1.
std::vector<RUserKind> g_user;

// TransitionDefine stores no kind at or above this bound, so g_user never grows past about
// kMaxUserKind + 1000 entries.
constexpr int64_t kMaxUserKind = 1000000;

bool IsUser(int32_t kind) {
    return kind >= 1 && size_t(kind) < g_user.size() && g_user[size_t(kind)].id >= 0;
}

// A user kind may reuse a built-in number 1 .. 21; it stays valid, and TransitionPlay draws the
// user function for it.
bool IsValid(int32_t kind) {
    return (kind >= 1 && kind <= kTransitionBuiltinCount) || IsUser(kind);
}

void FreeSurfaces() {
    Surface_Free(g_state.from);
    Surface_Free(g_state.to);
    // Both ids at -1 mean nothing is prepared: TransitionPlay then only shows the frame, and
    // TransitionCancel returns early.
    g_state.from = g_state.to = -1;
}

int Round(double v) {
    return RoundInt(v);
}

// The part of B at (left, top, width, height), drawn at its own place.
void PartOfB(double left, double top, double width, double height) {
    // Source and destination offsets are equal, with scale 1, white blend and alpha 1, so the
    // piece of B lands where it sits in the full picture.
    draw_surface_part_ext(g_state.to, left, top, width, height, left, top, 1, 1, 0xFFFFFF, 1);
}

// Kinds 1 .. 4: B uncovered from the left, right, top or bottom edge.
void Uncover(int side, double t, int w, int h) {
    draw_surface(g_state.from, 0, 0);
    // Example: w = 640 and t = 0.25 give sw = 160; side 1 shows B's columns 0 .. 159, side 2
    // columns 480 .. 639.
    const int sw = Round(w * t), sh = Round(h * t);
    switch (side) {
        case 1:
            PartOfB(0, 0, sw, h);
            break;
        case 2:
            PartOfB(w - sw, 0, sw, h);
            break;
        case 3:
            PartOfB(0, 0, w, sh);
            break;
        default:
            PartOfB(0, h - sh, w, sh);
            break;
    }
}

// Kinds 10 .. 13: every second strip of B in the first half, then B uncovered.
void Strips(int32_t kind, double t, int w, int h) {
    // S is clamped to at least 1, so the divisions below never see zero steps.
    const int S = std::max(1, g_TransitionSteps);
    // G is the half-way step. With S = 20, G = 10, t = 0.75 gives k = 15, and Uncover runs with
    // fraction (15 - 10) / 10 = 0.5. With S = 1, G = 0, but k is then 0 or S, so the division by G
    // is never reached.
    const int k = Round(t * S), G = S / 2;
    if (k == S) {
        draw_surface(g_state.to, 0, 0);
        return;
    }
    if (G < k)
        Uncover(kind - 9, double(k - G) / G, w, h);
    else
        draw_surface(g_state.from, 0, 0);
    const bool vertical = kind <= 11;
    const int d = kind == 10 || kind == 12 ? 1 : -1;
    // Strip i sits at 2 * i * w / S and is w / S wide, so strips fill every second slot. d = 1
    // adds strips from the first (i <= k); d = -1 adds them from the last (i >= G - k). Example: S
    // = 20, k = 3, d = -1 shows strips 7 .. 10. By k = G all G + 1 strips show.
    for (int i = 0; i <= G; ++i) {
        if (!(d == 1 ? i <= k : i >= G - k)) continue;
        if (vertical)
            PartOfB(Round(2.0 * i * w / S), 0, Round(double(w) / S), h);
        else
            PartOfB(0, Round(2.0 * i * h / S), w, Round(double(h) / S));
    }
}

// Kinds 18, 19: B grows from the centre while it turns once.
void TurnAndScale(int32_t kind, double t, int w, int h) {
    draw_surface(g_state.from, 0, 0);
    // The angle follows the square root of t and reaches one full turn at t = 1. Its sign comes
    // from the kind, while the scale grows linearly.
    const double a = (kind == 18 ? 2 : -2) * M_PI * std::sqrt(t);
    // x and y subtract half of B's scaled size, turned by a, from the region's centre, so B's
    // centre stays there through the turn.
    const double x = w / 2.0 - t * (w * std::cos(a) + h * std::sin(a)) / 2;
    const double y = h / 2.0 - t * (h * std::cos(a) - w * std::sin(a)) / 2;
    draw_surface_ext(g_state.to, x, y, t, t, a * 180 / M_PI, 0xFFFFFF, 1);
}

void DrawUser(int32_t kind, double t) {
    int w = 0, h = 0;
    GR_D3D_Get_Size(w, h);
    if (!IsUser(kind)) {
        ReportError("Transition Function does not exist.", false);
        return;
    }
    const RUserKind& u = g_user[size_t(kind)];
    // A temporary instance at the origin is both self and other. The five arguments are the from
    // and to surface ids, the region's width and height, and t.
    CInstance temp(0, 0, 0, 0);
    RValue args[16];
    const double values[5] = {double(g_state.from), double(g_state.to), double(w), double(h), t};
    for (int k = 0; k < 5; ++k) args[k] = RValue(values[k]);
    RValue result;
    bool ok = true;
    // Ids below 100000 call nothing and leave ok true; an extension id is skipped when no call
    // hook is installed.
    if (u.id >= 500000) {
        if (ExtensionHooks().call) ok = ExtensionHooks().call(u.id - 500000, &temp, &temp, result, args, 5);
    } else if (u.id >= 100000) {
        ok = CallScript(u.id - 100000, &temp, &temp, result, false, args, 5);
    }
    if (!ok) ReportError("ERROR in transition function " + u.name + "\r" + CodeErrorText(), false);
}
}  // namespace

const RTransitionState& TransitionState() {
    return g_state;
}

void TransitionDrawBuiltin(int32_t kind, double t) {
    int w = 0, h = 0;
    GR_D3D_Get_Size(w, h);
    const int32_t A = g_state.from, B = g_state.to;
    const int sw = Round(w * t), sh = Round(h * t);
    if (kind >= 1 && kind <= 4) return Uncover(kind, t, w, h);
    if (kind >= 10 && kind <= 13) return Strips(kind, t, w, h);
    if (kind == 18 || kind == 19) return TurnAndScale(kind, t, w, h);
    // Fade through black. t = 0.25 draws A at alpha 0.5, t = 0.5 draws A at alpha 0 (a black
    // frame), and t = 0.75 draws B at alpha 0.5.
    if (kind == 21) {
        draw_clear(0);
        if (t > 0.5)
            draw_surface_ext(B, 0, 0, 1, 1, 0, 0xFFFFFF, 2 * t - 1);
        else
            draw_surface_ext(A, 0, 0, 1, 1, 0, 0xFFFFFF, 1 - 2 * t);
        return;
    }
    // Both pictures move. Kind 14 with w = 640 and t = 0.25 draws A at x = 160 and B at x = -480,
    // so B's right edge meets A's left edge.
    if (kind >= 14 && kind <= 17) {
        switch (kind) {
            case 14:
                draw_surface(A, sw, 0);
                draw_surface(B, sw - w, 0);
                break;
            case 15:
                draw_surface(A, -sw, 0);
                draw_surface(B, w - sw, 0);
                break;
            case 16:
                draw_surface(A, 0, sh);
                draw_surface(B, 0, sh - h);
                break;
            default:
                draw_surface(A, 0, -sh);
                draw_surface(B, 0, h - sh);
                break;
        }
        return;
    }
    // B is drawn over an unmoving A: kind 5 grows B's centre rectangle, kinds 6 .. 9 slide B in
    // from an edge, and 20 cross-fades with alpha t. Any other kind number draws A alone.
    draw_surface(A, 0, 0);
    switch (kind) {
        case 5:
            PartOfB(Round((w - w * t) / 2), Round((h - h * t) / 2), sw, sh);
            break;
        case 6:
            draw_surface(B, sw - w, 0);
            break;
        case 7:
            draw_surface(B, w - sw, 0);
            break;
        case 8:
            draw_surface(B, 0, sh - h);
            break;
        case 9:
            draw_surface(B, 0, h - sh);
            break;
        case 20:
            draw_surface_ext(B, 0, 0, 1, 1, 0, 0xFFFFFF, t);
            break;
        default:
            break;
    }
}

void TransitionBegin(int32_t kind) {
    // current is stored before the validity test. An unknown kind therefore leaves current set but
    // no surfaces, and TransitionPlay only shows the frame.
    g_state.current = kind;
    if (!IsValid(kind)) return;
    int w = 0, h = 0;
    GR_D3D_Get_Size(w, h);
    g_state.from = Surface_Create(w, h);
    if (g_state.from < 0) {
        g_state.current = -1;
        return;
    }
    Surface_Set_Target(g_state.from);
    // The pending room change is saved and restored after drawing, so the room switch in progress
    // still takes place.
    const int32_t code = g_RoomChangeCode;
    g_RoomChangeCode = ROOM_CHANGE_NONE;  // so that the draw events run
    Room_Draw_All();
    g_RoomChangeCode = code;
    g_state.to = Surface_Create(w, h);
    if (g_state.to < 0) {
        g_state.current = -1;
        Surface_Reset_Target();
        FreeSurfaces();
        return;
    }
    // to stays the render target, so the new room's first draw lands in it.
    Surface_Set_Target(g_state.to);
}

void TransitionPlay() {
    // Plays only when a valid kind has its to surface; otherwise the frame is shown as usual.
    if (!IsValid(g_state.current) || g_state.to < 0) {
        RunShowFrame();
        return;
    }
    // Drawing goes back to the screen, with viewport and projection covering the whole region in
    // pixels.
    Surface_Reset_Target();
    int w = 0, h = 0;
    GR_D3D_Get_Size(w, h);
    GR_D3D_Set_Viewport(0, 0, w, h);
    GR_D3D_Set_Projection(0, 0, w, h, 0);
    const int S = std::max(1, g_TransitionSteps);
    // S + 1 frames run from t = 0 to t = 1 inclusive; S = 20 gives 21 frames 0.05 apart, each
    // waiting for vsync. A user kind is tested first, so it takes precedence over a built-in of
    // the same number.
    for (int n = 0; n <= S; ++n) {
        GR_D3D_Start_Frame();
        const double t = double(n) / S;
        if (IsUser(g_state.current))
            DrawUser(g_state.current, t);
        else
            TransitionDrawBuiltin(g_state.current, t);
        GR_D3D_Wait_Vsync();
        GR_D3D_End_Frame();
    }
    FreeSurfaces();
}

void TransitionCancel() {
    if (g_state.from < 0 && g_state.to < 0) return;
    Surface_Reset_Target();
    FreeSurfaces();
}

bool TransitionDefine(int64_t kind, const std::string& name) {
    int32_t id = -1;
    // Returns false only when the name does not resolve. A kind outside 1 .. kMaxUserKind - 1
    // returns true but stores nothing.
    if (!FindFunction(name, id)) return false;
    if (kind > 0 && kind < kMaxUserKind) {
        // The 1000 extra slots spare resizes for nearby kinds; defining a kind again overwrites
        // its slot.
        if (size_t(kind) >= g_user.size()) g_user.resize(size_t(kind) + 1000);
        g_user[size_t(kind)] = {id, name};
    }
    return true;
}

bool TransitionExists(int64_t kind) {
    // The range test comes before narrowing, so a 64-bit kind cannot wrap onto a valid 32-bit one.
    return kind >= INT32_MIN && kind <= INT32_MAX && IsValid(int32_t(kind));
}

void TransitionReset() {
    g_user.clear();
    g_state = RTransitionState{};
}
