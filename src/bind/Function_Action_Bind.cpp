// Function_Action_Bind
//
// Conventions: "relative" adds a position pair to self's x and y and a value
// to the value it replaces; questions give 1 or 0; comparison codes are
// 1 smaller, 2 larger, anything else equal. An action that works on the
// calling instance does nothing without one. Rows whose routine is private to
// another binding unit call that unit's built-in through the function table,
// so no behaviour exists twice.
#include "bind/Function_Action_Bind.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <unordered_map>
#include <vector>

#include "bind/Function_Bind.h"
#include "bind/Function_Code.h"
#include "core/Function_Random.h"
#include "core/Function_Secure.h"
#include "data/DataNew_Main.h"
#include "graphics/Graphics_Image_Prep.h"
#include "graphics/Graphics_Main.h"
#include "graphics/Graphics_Primitive.h"
#include "graphics/Graphics_Text.h"
#include "graphics/Graphics_Window.h"
#include "library/Function_Directory.h"
#include "library/Function_Filename.h"
#include "runtime/Dialog_Splash.h"
#include "runtime/Event_Run.h"
#include "runtime/Font_Main.h"
#include "runtime/Game_Save.h"
#include "runtime/Highscore_Main.h"
#include "runtime/Particle_Action.h"
#include "runtime/Particle_Main.h"
#include "runtime/Room_Draw.h"
#include "runtime/Room_Main.h"
#include "runtime/Run_Main.h"
#include "script/Code_Error.h"
#include "world/Instance_Class.h"
#include "world/Motion_Main.h"

namespace {
using RArgs = const RValue*;

//---- Shared helpers ---------------------------------------------------------------
bool Relative() {
    // The flag belongs to the event context of the action now running, so every helper below
    // answers for that action without the flag being passed in.
    return EventContext().relative;
}
// A value argument: added to `current` when relative.
double Rel(double current, double value) {
    // Example: current 10 and value 3 give 13 when relative and 3 when not.
    return Relative() ? current + value : value;
}
// Without a calling instance the coordinate stays absolute even when relative. With self at x 100,
// a relative 5 gives 105; with no self it gives 5.
double RelX(const CInstance* self, double x) {
    return Relative() && self ? self->i_x + x : x;
}
double RelY(const CInstance* self, double y) {
    return Relative() && self ? self->i_y + y : y;
}
// Forwards to ArgInt, so every rounded argument in this file follows ArgInt's conversion.
int32_t Round(const RValue& v) {
    return ArgInt(v);
}

// Calls another unit's built-in by name with the given arguments; the result
// (a real 0 when the function is not registered).
// The built-in is looked up once per name (the names are literals of this file),
// never among the game's scripts: a script named like a built-in does not hide it.
RValue CallBuiltIn(const char* name, CInstance* self, CInstance* other, std::initializer_list<RValue> args) {
    // Keyed by the literal's address, not its text. Two equal literals at different addresses are
    // each looked up once, which costs only an extra lookup.
    static std::unordered_map<const char*, int32_t> ids;
    // try_emplace inserts -1 only on a name's first call, so the search runs once per name. A name
    // that is not found keeps -1 and is not searched again.
    auto [it, added] = ids.try_emplace(name, -1);
    if (added) it->second = FindBuiltinFunction(name);
    RValue result;
    // An unregistered name returns the default-constructed result and calls nothing.
    if (it->second < 0) return result;
    // The arguments go to the front of a fixed array. Unused slots stay default values, and the
    // routine is told only args.size().
    std::array<RValue, MAX_ARGUMENTS> list;
    std::copy(args.begin(), args.end(), list.begin());
    FunctionRow(it->second).f_routine(result, self, other, static_cast<int>(args.size()), list.data());
    return result;
}
bool CallQuestion(const char* name, CInstance* self, CInstance* other, std::initializer_list<RValue> args) {
    // The question's answer is the truth of the built-in's numeric value.
    return IsTrue(CallBuiltIn(name, self, other, args).val);
}

// The comparison of the question actions.
bool Compare(double value, double with, const RValue& code) {
    // Example: code 1 with value 3 and with 5 gives true; code 0 or 7 falls to equality.
    switch (Round(code)) {
        case 1:
            return value < with;
        case 2:
            return value > with;
        default:
            return value == with;
    }
}

// The message text: "#" a line break, "\#" a plain "#".
std::string MessageText(const RValue& v) {
    // A non-string is converted by the "string" built-in and gets no "#" handling.
    if (!v.IsString()) return CallBuiltIn("string", nullptr, nullptr, {v}).Text();
    std::string out;
    // Example: "a#b" becomes "a\rb" and "a\#b" becomes "a#b". A backslash not followed by "#",
    // including a trailing one, is copied unchanged.
    for (size_t i = 0; i < v.Text().size(); ++i) {
        if (v.Text()[i] == '\\' && i + 1 < v.Text().size() && v.Text()[i + 1] == '#') {
            out += '#';
            ++i;
        } else {
            out += v.Text()[i] == '#' ? '\r' : v.Text()[i];
        }
    }
    return out;
}

using TAction = void (*)(RValue& r, CInstance* self, CInstance* other, int argc, RArgs a);

//---- Moving ----------------------------------------------------------------------
void A_Move(RValue&, CInstance* self, CInstance*, int, RArgs a) {
    // Indexed by the position of a character in the nine-character argument. The -1 at index 4
    // marks the choice that stops the instance instead of giving it a direction.
    static constexpr std::array<int, 9> kDirections = {225, 270, 315, 180, -1, 0, 135, 90, 45};
    // The argument must be exactly nine characters, all "0" or "1"; anything else is reported and
    // changes nothing.
    if (!a[0].IsString() || a[0].Text().size() != 9 ||
        a[0].Text().find_first_not_of("01") != std::string::npos) {
        RuntimeError("Wrong argument to action_move().", false);
        return;
    }
    // Returning here when no "1" is present also keeps the drawing loop below from running
    // forever.
    if (!self || a[0].Text().find('1') == std::string::npos) return;
    // The speed is set before a direction is drawn. The stop choice then resets it to 0.
    self->SetSpeed(Rel(self->i_speed, a[1].val));
    int pick;
    // Draws positions until one is marked "1", so each marked position is equally likely.
    do pick = RandomBelow(9);
    while (a[0].Text()[size_t(pick)] != '1');
    if (kDirections[size_t(pick)] < 0) {
        self->SetDirection(0);
        self->SetSpeed(0);
    } else {
        self->SetDirection(kDirections[size_t(pick)]);
    }
}
// Relative adds a motion of speed a[1] in direction a[0] to the current one; absolute replaces
// direction and speed.
void A_SetMotion(RValue&, CInstance* self, CInstance*, int, RArgs a) {
    if (!self) return;
    if (Relative()) {
        self->AddTo_Speed(a[1].val, a[0].val);
    } else {
        self->SetDirection(a[0].val);
        self->SetSpeed(a[1].val);
    }
}
void A_SetHSpeed(RValue&, CInstance* self, CInstance*, int, RArgs a) {
    if (self) self->SetHSpeed(Rel(self->HSpeed(), a[0].val));
}
void A_SetVSpeed(RValue&, CInstance* self, CInstance*, int, RArgs a) {
    if (self) self->SetVSpeed(Rel(self->VSpeed(), a[0].val));
}
// Direction and amount of gravity are each made relative on their own.
void A_SetGravity(RValue&, CInstance* self, CInstance*, int, RArgs a) {
    if (!self) return;
    self->i_gravitydir = Rel(self->i_gravitydir, a[0].val);
    self->i_gravity = Rel(self->i_gravity, a[1].val);
}
void A_SetFriction(RValue&, CInstance* self, CInstance*, int, RArgs a) {
    if (self) self->i_friction = Rel(self->i_friction, a[0].val);
}
// Only the target point is relative; the speed a[2] is taken as given.
void A_MovePoint(RValue&, CInstance* self, CInstance*, int, RArgs a) {
    if (self) MoveTowardsPoint(*self, RelX(self, a[0].val), RelY(self, a[1].val), a[2].val);
}
void A_MoveTo(RValue&, CInstance* self, CInstance*, int, RArgs a) {
    if (self) self->SetPosition(RelX(self, a[0].val), RelY(self, a[1].val));
}
void A_MoveStart(RValue&, CInstance* self, CInstance*, int, RArgs) {
    if (self) self->SetPosition(self->i_xstart, self->i_ystart);
}
void A_MoveRandom(RValue&, CInstance* self, CInstance* other, int, RArgs a) {
    // Runs through the built-in, which receives self and other unchanged.
    CallBuiltIn("move_random", self, other, {a[0], a[1]});
}
void A_Snap(RValue&, CInstance* self, CInstance*, int, RArgs a) {
    if (self) MoveSnap(*self, a[0].val, a[1].val);
}
void A_Wrap(RValue&, CInstance* self, CInstance* other, int, RArgs a) {
    // kind 0 wraps horizontally only (1, 0), kind 1 vertically only (0, 1), and any other value
    // both (1, 1). Example: kind 2 gives kind != 1 true and kind != 0 true.
    const int32_t kind = Round(a[0]);
    CallBuiltIn("move_wrap", self, other,
                {RValue(kind != 1 ? 1.0 : 0.0), RValue(kind != 0 ? 1.0 : 0.0), RValue(0.0)});
}
void A_ReverseX(RValue&, CInstance* self, CInstance*, int, RArgs) {
    if (self) self->SetHSpeed(-self->HSpeed());
}
void A_ReverseY(RValue&, CInstance* self, CInstance*, int, RArgs) {
    if (self) self->SetVSpeed(-self->VSpeed());
}
void A_MoveContact(RValue&, CInstance* self, CInstance* other, int, RArgs a) {
    // a[2] picks between all instances and solid ones only; a[0] and a[1] are forwarded.
    CallBuiltIn(ArgBool(a[2]) ? "move_contact_all" : "move_contact_solid", self, other, {a[0], a[1]});
}
void A_Bounce(RValue&, CInstance* self, CInstance* other, int, RArgs a) {
    // Only a[1] equal to 1 after rounding bounces against all instances; any other value uses
    // solid ones. a[0] is passed on as 0 or 1.
    const char* name = Round(a[1]) == 1 ? "move_bounce_all" : "move_bounce_solid";
    CallBuiltIn(name, self, other, {RValue(ArgBool(a[0]) ? 1.0 : 0.0)});
}

//---- Paths -------------------------------------------------------------------------
void A_Path(RValue&, CInstance* self, CInstance* other, int, RArgs a) {
    // The path and the third argument are rounded and a[3] is reduced to 0 or 1; the speed a[1] is
    // passed unchanged.
    CallBuiltIn(
        "path_start", self, other,
        {RValue(double(Round(a[0]))), a[1], RValue(double(Round(a[2]))), RValue(ArgBool(a[3]) ? 1.0 : 0.0)});
}
void A_PathEnd(RValue&, CInstance* self, CInstance* other, int, RArgs) {
    CallBuiltIn("path_end", self, other, {});
}
void A_PathPosition(RValue&, CInstance* self, CInstance*, int, RArgs a) {
    // The result is clamped after the relative add. Example: 0.8 plus 0.5 gives 1.
    if (self) self->SetPathPosition(std::clamp(Rel(self->i_pathposition, a[0].val), 0.0, 1.0));
}
void A_PathSpeed(RValue&, CInstance* self, CInstance*, int, RArgs a) {
    if (self) self->i_pathspeed = Rel(self->i_pathspeed, a[0].val);
}
// One planning step towards the point; whether it was reached.
template <const char* Step>
void A_PlanningStep(RValue& r, CInstance* self, CInstance* other, int, RArgs a) {
    // The target point is made relative to self, a[2] and a[3] are forwarded, and the step's
    // answer becomes 1 or 0.
    SetBool(r, CallQuestion(Step, self, other,
                            {RValue(RelX(self, a[0].val)), RValue(RelY(self, a[1].val)), a[2], a[3]}));
}
// Named arrays with linkage, so they can be template arguments; a bare string literal cannot.
constexpr char kLinearStep[] = "mp_linear_step", kPotentialStep[] = "mp_potential_step";

//---- Creating, changing and destroying ------------------------------------------------
void A_CreateObject(RValue&, CInstance* self, CInstance*, int, RArgs a) {
    // The object index is rounded from a[0]. The position is relative to self when there is one.
    CreateInstance(RelX(self, a[1].val), RelY(self, a[2].val), Round(a[0]));
}
void A_CreateObjectMotion(RValue&, CInstance* self, CInstance*, int, RArgs a) {
    CreateInstanceMoving(RelX(self, a[1].val), RelY(self, a[2].val), Round(a[0]), a[3].val, a[4].val);
}
void A_CreateObjectRandom(RValue&, CInstance* self, CInstance*, int, RArgs a) {
    // Only candidates that exist as objects enter the draw, and a repeated candidate counts each
    // time. Example: candidates 3, 9, 3, 7 with only 3 and 7 existing pick 3 with chance 2/3.
    std::vector<int32_t> existing;
    for (int i = 0; i < 4; ++i)
        if (GameData().objects.Exists(Round(a[i]))) existing.push_back(Round(a[i]));
    // No existing candidate means no instance is created.
    if (existing.empty()) return;
    const int32_t object = existing[size_t(RandomBelow(int32_t(existing.size())))];
    CreateInstance(RelX(self, a[4].val), RelY(self, a[5].val), object);
}
void A_ChangeObject(RValue&, CInstance* self, CInstance*, int, RArgs a) {
    // Because the argument is rounded first, only 1 or more counts as true.
    if (self) ChangeInstance(self, Round(a[0]), Round(a[1]) > 0.5);
}
void A_KillObject(RValue&, CInstance* self, CInstance*, int, RArgs) {
    DestroyInstance(self);
}
void A_KillPosition(RValue&, CInstance* self, CInstance* other, int, RArgs a) {
    CallBuiltIn("position_destroy", self, other,
                {RValue(RelX(self, a[0].val)), RValue(RelY(self, a[1].val))});
}

//---- Sprite --------------------------------------------------------------------------
// Sets the sprite; false (reported) for a missing one.
bool SetSprite(CInstance* self, const RValue& sprite) {
    // The sprite is applied before the existence check, so a missing index still reaches
    // InstanceSprite. The false result only stops the caller's further changes.
    InstanceSprite(self, Round(sprite));
    return GameData().sprites.Exists(Round(sprite));
}
void A_SetSprite(RValue&, CInstance* self, CInstance*, int, RArgs a) {
    // The scale is set on both axes, and only when strictly positive; zero, negative or NaN leave
    // it unchanged.
    if (!self || !SetSprite(self, a[0]) || !(a[1].val > 0)) return;
    self->SetImageScaleX(a[1].val);
    self->SetImageScaleY(a[1].val);
}
void A_SpriteSet(RValue&, CInstance* self, CInstance*, int, RArgs a) {
    if (!self || !SetSprite(self, a[0])) return;
    // A negative subimage keeps the current one, while the image speed is always set.
    if (a[1].val >= 0) self->i_imageindex = a[1].val;
    self->i_imagespeed = a[2].val;
}
void A_SpriteTransform(RValue&, CInstance* self, CInstance*, int, RArgs a) {
    if (!self) return;
    // Mirror 1 flips x, 2 flips y and 3 flips both. Example: scale (2, 1) with mirror 3 becomes
    // (-2, -1).
    const int32_t mirror = Round(a[3]);
    self->SetImageScaleX(mirror == 1 || mirror == 3 ? -a[0].val : a[0].val);
    self->SetImageScaleY(mirror == 2 || mirror == 3 ? -a[1].val : a[1].val);
    self->SetImageAngle(a[2].val);
}
void A_SpriteColor(RValue&, CInstance* self, CInstance*, int, RArgs a) {
    if (!self) return;
    // The blend colour is rounded to an integer; the alpha is taken unchanged.
    self->i_imageblend = Round(a[0]);
    self->i_imagealpha = a[1].val;
}

//---- Sounds ----------------------------------------------------------------------------
void A_Sound(RValue&, CInstance* self, CInstance* other, int, RArgs a) {
    // a[1] decides between looping and playing once.
    CallBuiltIn(ArgBool(a[1]) ? "sound_loop" : "sound_play", self, other, {a[0]});
}
void A_EndSound(RValue&, CInstance* self, CInstance* other, int, RArgs a) {
    CallBuiltIn("sound_stop", self, other, {a[0]});
}
void A_IfSound(RValue& r, CInstance* self, CInstance* other, int, RArgs a) {
    SetBool(r, CallQuestion("sound_isplaying", self, other, {a[0]}));
}

void A_CDPlay(RValue&, CInstance* self, CInstance* other, int, RArgs a) {
    CallBuiltIn("cd_play", self, other, {a[0], a[1]});
}
template <const char* Name>
void A_CDCall(RValue&, CInstance* self, CInstance* other, int, RArgs) {
    // Shared by the parameterless CD actions; the template argument is the built-in's name.
    CallBuiltIn(Name, self, other, {});
}
template <const char* Name>
void A_CDQuestion(RValue& r, CInstance* self, CInstance* other, int, RArgs) {
    // Shared by the CD questions; the built-in's answer becomes 1 or 0.
    SetBool(r, CallQuestion(Name, self, other, {}));
}
// Named arrays so they can be template arguments of A_CDCall and A_CDQuestion.
constexpr char kCDStop[] = "cd_stop";
constexpr char kCDPause[] = "cd_pause";
constexpr char kCDResume[] = "cd_resume";
constexpr char kCDPresent[] = "cd_present";
constexpr char kCDPlaying[] = "cd_playing";

//---- Replacing resources -----------------------------------------------------------------
// The resource and the file must both exist; the message otherwise.
bool CanReplace(const char* exists, const RValue& ind, const RValue& fname) {
    // Existence is asked from the resource's own *_exists built-in, with no instance.
    if (!CallQuestion(exists, nullptr, nullptr, {ind})) {
        RuntimeError("Trying to replace non-existing resource.", false);
        return false;
    }
    // A file name that is not a string is reported as a missing file. A string is mapped with
    // MapGamePath before the check.
    if (!fname.IsString() || !FileExists(MapGamePath(fname.Text()))) {
        RuntimeError("File does not exist.", false);
        return false;
    }
    return true;
}
// A sprite file replaces it whole; an image is cut into the frames, keeping the origin.
void A_ReplaceSprite(RValue&, CInstance* self, CInstance* other, int, RArgs a) {
    if (!CanReplace("sprite_exists", a[0], a[1])) return;
    // A file with this extension replaces the whole sprite through sprite_replace_sprite.
    if (File_Has_Extension(a[1].Text(), ".qxspr")) {
        CallBuiltIn("sprite_replace_sprite", self, other, {a[0], a[1]});
        return;
    }
    // The origin is read before replacing, because the replacement would lose it. It is passed
    // back with a[2] as the frame count and two 0 flags.
    const RValue xorig = CallBuiltIn("sprite_get_xoffset", self, other, {a[0]});
    const RValue yorig = CallBuiltIn("sprite_get_yoffset", self, other, {a[0]});
    CallBuiltIn("sprite_replace", self, other, {a[0], a[1], a[2], RValue(0.0), RValue(0.0), xorig, yorig});
}
void A_ReplaceSound(RValue&, CInstance* self, CInstance* other, int, RArgs a) {
    if (!CanReplace("sound_exists", a[0], a[1])) return;
    // Kind and preload are read before replacing and given back unchanged, so the replacement
    // keeps them.
    const RValue kind = CallBuiltIn("sound_get_kind", self, other, {a[0]});
    const RValue preload = CallBuiltIn("sound_get_preload", self, other, {a[0]});
    CallBuiltIn("sound_replace", self, other, {a[0], a[1], kind, preload});
}
void A_ReplaceBackground(RValue&, CInstance* self, CInstance* other, int, RArgs a) {
    if (!CanReplace("background_exists", a[0], a[1])) return;
    // A file with this extension replaces the whole background; any other file is loaded as an
    // image with two 0 flags.
    if (File_Has_Extension(a[1].Text(), ".qxbck"))
        CallBuiltIn("background_replace_background", self, other, {a[0], a[1]});
    else
        CallBuiltIn("background_replace", self, other, {a[0], a[1], RValue(0.0), RValue(0.0)});
}

//---- Window and screen -------------------------------------------------------------------
void A_SetCursor(RValue&, CInstance*, CInstance*, int, RArgs a) {
    Room_Caption().cursor_sprite = Round(a[0]);
    // The setting is stored in the game settings first and then applied to the window, so both
    // agree.
    GameData().settings.opt_showcursor = a[1].val >= 0.5;
    Window_Game_Start_Cursor(GameData().settings.opt_showcursor);
}
// 1 windowed, 2 full screen, anything else switches.
void A_Fullscreen(RValue&, CInstance*, CInstance*, int, RArgs a) {
    const int32_t mode = Round(a[0]);
    // Example: mode 0 or 3 toggles the current state.
    window_set_fullscreen(mode == 1 ? false : mode == 2 ? true : !window_get_fullscreen());
}
void A_Snapshot(RValue&, CInstance* self, CInstance* other, int, RArgs a) {
    CallBuiltIn("screen_save", self, other, {a[0]});
}

//---- Rooms and game ----------------------------------------------------------------------
template <void (*Go)()>
void A_RoomStep(RValue&, CInstance*, CInstance*, int, RArgs a) {
    // The transition kind is stored globally before the room function runs, so that room change
    // can use it.
    g_TransitionKind = Round(a[0]);
    Go();
}
void A_AnotherRoom(RValue&, CInstance*, CInstance*, int, RArgs a) {
    // Here the transition is the second argument and the room the first.
    g_TransitionKind = Round(a[1]);
    RequestRoom(Round(a[0]));
}
void A_IfPreviousRoom(RValue& r, CInstance*, CInstance*, int, RArgs) {
    // RoomPrevious gives a negative index when the current room has no predecessor; RoomNext does
    // the same for a successor.
    SetBool(r, RoomPrevious(CurrentRoomIndex()) >= 0);
}
void A_IfNextRoom(RValue& r, CInstance*, CInstance*, int, RArgs) {
    SetBool(r, RoomNext(CurrentRoomIndex()) >= 0);
}
void A_Sleep(RValue&, CInstance* self, CInstance* other, int, RArgs a) {
    // A redraw is requested first when a[1] is true, so the screen is shown during the wait.
    if (ArgBool(a[1])) CallBuiltIn("screen_redraw", self, other, {});
    // a[0] is in milliseconds. Example: 250 becomes 250000 microseconds after RoundClamp.
    SleepMicroseconds(RoundClamp(a[0].val * 1000));
}
void A_EndGame(RValue&, CInstance*, CInstance*, int, RArgs) {
    GameEnd();
}
void A_RestartGame(RValue&, CInstance*, CInstance*, int, RArgs) {
    GameRestart();
}
void A_SaveGame(RValue&, CInstance*, CInstance*, int, RArgs a) {
    // The argument's text is the file name; GameLoad below takes it the same way.
    GameSave(a[0].Text());
}
void A_LoadGame(RValue&, CInstance*, CInstance*, int, RArgs a) {
    GameLoad(a[0].Text());
}

//---- Alarms and time lines -----------------------------------------------------------------
void A_SetAlarm(RValue&, CInstance* self, CInstance*, int, RArgs a) {
    if (!self) return;
    const int alarm = Round(a[1]);
    const int32_t steps = Round(a[0]);
    // The current value decides the relative case. Example: current 10 and steps 5 give 15, but a
    // current -1 is replaced by 5 alone.
    const int32_t current = self->GetTimer(alarm);
    self->SetTimer(alarm, Relative() && current >= 0 ? current + steps : steps);
}
void A_SetTimeline(RValue&, CInstance* self, CInstance*, int, RArgs a) {
    if (!self) return;
    // The timeline always starts running, at the given position.
    self->i_timelineindex = Round(a[0]);
    self->i_timelineposition = Round(a[1]);
    self->i_timelinerunning = true;
}
void A_TimelineSet(RValue&, CInstance* self, CInstance*, int, RArgs a) {
    if (!self) return;
    self->i_timelineindex = Round(a[0]);
    self->i_timelineposition = Round(a[1]);
    // a[2] equal to 0 starts it running, and only a[3] equal to 1 makes it loop.
    self->i_timelinerunning = Round(a[2]) == 0;
    self->i_timelineloop = Round(a[3]) == 1;
}
template <bool Running, bool Rewind>
void A_TimelineRun(RValue&, CInstance* self, CInstance*, int, RArgs) {
    // Start sets running and keeps the position, pause clears running, and stop clears running and
    // rewinds to 0.
    if (!self) return;
    self->i_timelinerunning = Running;
    if (Rewind) self->i_timelineposition = 0;
}
void A_TimelinePosition(RValue&, CInstance* self, CInstance*, int, RArgs a) {
    // The new position is rounded before the relative add.
    if (self) self->i_timelineposition = Rel(self->i_timelineposition, Round(a[0]));
}
void A_TimelineSpeed(RValue&, CInstance* self, CInstance*, int, RArgs a) {
    // The speed is taken unrounded, unlike the position above.
    if (self) self->i_timelinespeed = Rel(self->i_timelinespeed, a[0].val);
}

//---- Messages ------------------------------------------------------------------------------
void A_Message(RValue&, CInstance* self, CInstance* other, int, RArgs a) {
    // After the message the input state is cleared through io_clear.
    CallBuiltIn("show_message", self, other, {RValue(MessageText(a[0]))});
    CallBuiltIn("io_clear", self, other, {});
}
void A_ShowInfo(RValue&, CInstance* self, CInstance* other, int, RArgs) {
    CallBuiltIn("show_info", self, other, {});
}
void A_ShowVideo(RValue&, CInstance* self, CInstance* other, int, RArgs a) {
    // The flags are reduced to booleans of the rounded arguments; a[0] is forwarded unchanged.
    CallBuiltIn("show_video", self, other, {a[0], RValue(Round(a[1]) != 0), RValue(Round(a[2]) != 0)});
}
void A_SplashVideo(RValue&, CInstance* self, CInstance* other, int, RArgs a) {
    CallBuiltIn("splash_show_video", self, other, {a[0], RValue(Round(a[1]) != 0)});
}
void A_SplashText(RValue&, CInstance* self, CInstance* other, int, RArgs a) {
    // The second argument is always 0; A_SplashImage does the same.
    CallBuiltIn("splash_show_text", self, other, {a[0], RValue(0.0)});
}
void A_SplashImage(RValue&, CInstance* self, CInstance* other, int, RArgs a) {
    CallBuiltIn("splash_show_image", self, other, {a[0], RValue(0.0)});
}
void A_Webpage(RValue&, CInstance*, CInstance*, int, RArgs a) {
    // Secure mode refuses before any attempt. Otherwise only a failed open is reported.
    if (FileSecureMode())
        RuntimeError("In secure mode you cannot open webpages.", false);
    else if (!Splash_OpenWebPage(a[0].Text()))
        RuntimeError("Failed to open the webpage.", false);
}
// Below 0.5 the page would be a splash of its own; both open it in the browser.
void A_SplashWeb(RValue& r, CInstance* self, CInstance* other, int n, RArgs a) {
    // Both branches forward the same arguments. The browser branch is subject to secure mode
    // through A_Webpage.
    if (a[1].val < 0.5)
        CallBuiltIn("splash_show_web", self, other, {a[0], RValue(0.0)});
    else
        A_Webpage(r, self, other, n, a);
}
// Caption; the window (0 its own, 1 the game window, 2 full screen); close button, Esc and a click stop it.
void A_SplashSettings(RValue&, CInstance*, CInstance*, int, RArgs a) {
    // kind 2 is full screen and kind 1 the game window; any other value leaves both false.
    const int kind = Round(a[1]);
    splash_set_caption(a[0].Text());
    splash_set_fullscreen(kind == 2);
    splash_set_main(kind == 1);
    splash_set_close_button(ArgBool(a[2]));
    splash_set_stop_key(ArgBool(a[3]));
    splash_set_stop_mouse(ArgBool(a[4]));
}
// Background, border, new and other colour, and the font as "name,size,colour,bold,italic,...".
void A_HighscoreShow(RValue&, CInstance*, CInstance*, int, RArgs a) {
    // Each call overwrites the shared highscore settings and then shows the table.
    RHighscoreSettings& s = HighscoreSettings();
    s.background = Round(a[0]);
    s.border = ArgBool(a[1]);
    s.newColor = Round(a[2]);
    s.otherColor = Round(a[3]);
    std::vector<std::string> parts;
    // Splits a[4] at commas into at most eight parts; parts always holds at least one element.
    // Example: "Arial,12,0,1,0" gives name "Arial", size "12", part 3 "1".
    for (size_t start = 0; parts.size() < 8;) {
        const size_t comma = a[4].Text().find(',', start);
        parts.push_back(a[4].Text().substr(start, comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    auto flag = [&](size_t i) { return parts.size() > i && parts[i] == "1"; };
    // An empty name keeps the previous font.
    if (!parts[0].empty()) s.fontName = parts[0];
    // A size that is not a number gives 0 from atoi and is clamped to 1.
    if (parts.size() > 1) s.fontSize = std::clamp(std::atoi(parts[1].c_str()), 1, 1000);
    // Part 3 "1" sets bit 1 and part 4 "1" sets bit 2. Only parts 0, 1, 3 and 4 are read here.
    s.fontStyle = (flag(3) ? 1 : 0) | (flag(4) ? 2 : 0);
    highscore_show(GameState().score);
}
void A_HighscoreClear(RValue&, CInstance*, CInstance*, int, RArgs) {
    highscore_clear();
}
void A_IfQuestion(RValue& r, CInstance* self, CInstance* other, int, RArgs a) {
    // The answer is taken before io_clear clears the input state.
    SetBool(r, CallQuestion("show_question", self, other, {RValue(MessageText(a[0]))}));
    CallBuiltIn("io_clear", self, other, {});
}

//---- Questions --------------------------------------------------------------------------------
bool IsEmptyAt(CInstance* self, CInstance* other, RArgs a) {
    // A zero a[2] asks place_free; any other value asks place_empty. Both test the point made
    // relative to self.
    const RValue x(RelX(self, a[0].val)), y(RelY(self, a[1].val));
    return CallQuestion(a[2].val == 0 ? "place_free" : "place_empty", self, other, {x, y});
}
void A_IfEmpty(RValue& r, CInstance* self, CInstance* other, int, RArgs a) {
    SetBool(r, IsEmptyAt(self, other, a));
}
void A_IfCollision(RValue& r, CInstance* self, CInstance* other, int, RArgs a) {
    // Collision is the negation of the same test, so both actions share the argument rules.
    SetBool(r, !IsEmptyAt(self, other, a));
}
void A_If(RValue& r, CInstance*, CInstance*, int, RArgs a) {
    // The argument itself is the result, whatever its type.
    r = a[0];
}
void A_IfNumber(RValue& r, CInstance* self, CInstance* other, int, RArgs a) {
    // Compares the count of instances of the rounded object a[0].
    SetBool(r, Compare(InstanceNumber(self, other, Round(a[0])), a[1].val, a[2]));
}
void A_IfObject(RValue& r, CInstance* self, CInstance* other, int, RArgs a) {
    // a[0] is the object tested at the point made relative to self.
    const RValue x(RelX(self, a[1].val)), y(RelY(self, a[2].val));
    SetBool(r, CallQuestion("place_meeting", self, other, {x, y, a[0]}));
}
void A_IfDice(RValue& r, CInstance*, CInstance*, int, RArgs a) {
    // Sides of 1 or fewer, or NaN, always succeed. Otherwise a draw below sides × 1000 must fall
    // under 1001; for 6 sides, 1001 of 6000 values succeed.
    SetBool(r, !(a[0].val > 1) || RandomBelow(ArgInt(RValue(a[0].val * 1000))) < 1001);
}
void A_IfMouse(RValue& r, CInstance* self, CInstance* other, int, RArgs a) {
    const int32_t button = Round(a[0]);
    // Buttons 1 to 3 are asked as given; any other value is asked as 0.
    const double asked = button >= 1 && button <= 3 ? button : 0;
    SetBool(r, CallQuestion("mouse_check_button", self, other, {RValue(asked)}));
}
bool Aligned(double v, double snap) {
    // A snap of zero, a negative snap or NaN counts as aligned.
    if (!(snap > 0)) return true;
    // Example: v 33 with snap 16 rounds 2.0625 to 2, leaving 1, so it is not aligned. v 32 leaves
    // 0.
    const double rest = v - std::round(v / snap) * snap;
    return std::fabs(rest) < 0.001;
}
void A_IfAligned(RValue& r, CInstance* self, CInstance*, int, RArgs a) {
    // No calling instance answers false.
    SetBool(r, self && Aligned(self->i_x, a[0].val) && Aligned(self->i_y, a[1].val));
}
void A_IfVariable(RValue& r, CInstance*, CInstance*, int, RArgs a) {
    // A string compared with a real is reported and answers false.
    if (a[0].IsString() != a[1].IsString()) {
        RuntimeError("Cannot compare arguments.", false);
        SetBool(r, false);
        return;
    }
    if (a[0].IsString()) {
        // Strings are ordered bytewise by std::string and reduced to -1, 0 or 1. Comparing that to
        // 0 makes code 1 mean the first is smaller.
        const int order = a[0].Text() < a[1].Text() ? -1 : (a[0].Text() == a[1].Text() ? 0 : 1);
        SetBool(r, Compare(order, 0, a[2]));
    } else {
        SetBool(r, Compare(a[0].val, a[1].val, a[2]));
    }
}

//---- Code ------------------------------------------------------------------------------------
void A_ExecuteScript(RValue& r, CInstance* self, CInstance* other, int, RArgs a) {
    // The script index is rounded, the next five arguments are forwarded, and the script's result
    // becomes the action's result.
    RValue script(double(Round(a[0])));
    r = CallBuiltIn("script_execute", self, other, {script, a[1], a[2], a[3], a[4], a[5]});
}
void A_Inherited(RValue&, CInstance* self, CInstance* other, int, RArgs) {
    EventInherited(self, other);
}
// Registered for obsolete names, so calls to them compile and do nothing.
void A_Nothing(RValue&, CInstance*, CInstance*, int, RArgs) {}

//---- Score, lives and health -------------------------------------------------------------------
void A_SetScore(RValue&, CInstance*, CInstance*, int, RArgs a) {
    // The score change is rounded before it is added or set.
    GameState().score = Relative() ? GameState().score + Round(a[0]) : Round(a[0]);
}
void A_IfScore(RValue& r, CInstance*, CInstance*, int, RArgs a) {
    SetBool(r, Compare(GameState().score, a[0].val, a[1]));
}
void A_SetLife(RValue&, CInstance*, CInstance*, int, RArgs a) {
    // Lives go through SetGameLives rather than the field directly; health below does the same
    // with SetGameHealth.
    SetGameLives(Relative() ? GameState().lives + Round(a[0]) : Round(a[0]));
}
void A_IfLife(RValue& r, CInstance*, CInstance*, int, RArgs a) {
    SetBool(r, Compare(GameState().lives, a[0].val, a[1]));
}
void A_SetHealth(RValue&, CInstance*, CInstance*, int, RArgs a) {
    // Health is not rounded, unlike score and lives.
    SetGameHealth(Rel(GameState().health, a[0].val));
}
void A_IfHealth(RValue& r, CInstance*, CInstance*, int, RArgs a) {
    SetBool(r, Compare(GameState().health, a[0].val, a[1]));
}
void A_SetCaption(RValue&, CInstance*, CInstance*, int, RArgs a) {
    RCaptionState& c = Room_Caption();
    // Each part is shown only when its flag rounds to exactly 1. The captions are stored whether
    // shown or not.
    c.show_score = Round(a[0]) == 1;
    c.caption_score = a[1].Text();
    c.show_lives = Round(a[2]) == 1;
    c.caption_lives = a[3].Text();
    c.show_health = Round(a[4]) == 1;
    c.caption_health = a[5].Text();
    c.score_set = true;
}

//---- Drawing -----------------------------------------------------------------------------------
// A value as drawn: a text unchanged, an integral real as an integer, any other with two decimals.
RValue Drawn(const RValue& v) {
    // Examples: 3.0 gives "3", 2.5 gives "2.50", and 1e16 is past the integer limit so it gets two
    // decimals.
    if (v.IsString()) return v;
    char buf[64];
    if (std::isfinite(v.val) && v.val == std::floor(v.val) && std::fabs(v.val) < 1e15)
        std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(v.val));
    else
        std::snprintf(buf, sizeof buf, "%.2f", v.val);
    return RValue(std::string(buf));
}
void A_DrawVariable(RValue&, CInstance* self, CInstance*, int, RArgs a) {
    draw_text(RelX(self, a[1].val), RelY(self, a[2].val), Drawn(a[0]));
}
template <auto Value>
void A_DrawCaptioned(RValue&, CInstance* self, CInstance*, int, RArgs a) {
    // The template argument is a pointer to an RGameState member. Example: caption "Score: " with
    // score 120 draws "Score: 120".
    const std::string text = a[2].Text() + Drawn(RValue(double(GameState().*Value))).Text();
    draw_text(RelX(self, a[0].val), RelY(self, a[1].val), RValue(text));
}
void A_DrawLifeImages(RValue&, CInstance* self, CInstance* other, int, RArgs a) {
    const int32_t sprite = Round(a[2]);
    // The width is asked once. The images are then placed that far apart, starting at the relative
    // position.
    const double width = CallBuiltIn("sprite_get_width", self, other, {RValue(double(sprite))}).val;
    const double x = RelX(self, a[0].val), y = RelY(self, a[1].val);
    // Zero or negative lives draw nothing, and at most 10000 images are drawn.
    for (int32_t i = 0; i < GameState().lives && i < 10000; ++i)
        CallBuiltIn("draw_sprite", self, other,
                    {RValue(double(sprite)), RValue(0.0), RValue(x + i * width), RValue(y)});
}
// Index 0 stands for no background (see back != 0 below); bar kinds 2 to 17 use entries 1 to 16.
constexpr std::array<int32_t, 17> kBackColors = {0,        0x000000, 0x808080, 0xC0C0C0, 0xFFFFFF, 0x000080,
                                                 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0x0000FF,
                                                 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00};
void A_DrawHealth(RValue&, CInstance* self, CInstance*, int, RArgs a) {
    // The background index is clamped to 0..16, and 0 turns off the background.
    const int32_t back = std::clamp(Round(a[4]), 0, 16);
    const int32_t bar = Round(a[5]);
    int32_t mincol = 0x0000FF, maxcol = 0x00FF00;  // red to lime
    // Bar 1 uses its own pair of ends, and bars 2 to 17 use one table colour for both ends.
    // Example: bar 2 uses entry 1; any other bar keeps the default pair.
    if (bar == 1) {
        mincol = 0x000000, maxcol = 0xFFFFFF;
    } else if (bar >= 2 && bar <= 17) {
        mincol = maxcol = kBackColors[size_t(bar - 1)];
    }
    draw_healthbar(RelX(self, a[0].val), RelY(self, a[1].val), RelX(self, a[2].val), RelY(self, a[3].val),
                   GameState().health, kBackColors[size_t(back)], mincol, maxcol, 0, back != 0, true);
}
void A_DrawSprite(RValue&, CInstance* self, CInstance* other, int, RArgs a) {
    // A negative a[3] uses self's current image index, or 0 without self; otherwise it is floored.
    const double sub = a[3].val < 0 ? (self ? self->i_imageindex : 0) : std::floor(a[3].val);
    CallBuiltIn("draw_sprite", self, other,
                {a[0], RValue(sub), RValue(RelX(self, a[1].val)), RValue(RelY(self, a[2].val))});
}
void A_DrawBackground(RValue&, CInstance* self, CInstance* other, int, RArgs a) {
    // a[3] chooses tiled drawing; the position is relative either way.
    CallBuiltIn(ArgBool(a[3]) ? "draw_background_tiled" : "draw_background", self, other,
                {a[0], RValue(RelX(self, a[1].val)), RValue(RelY(self, a[2].val))});
}
void A_DrawText(RValue&, CInstance* self, CInstance*, int, RArgs a) {
    draw_text(RelX(self, a[1].val), RelY(self, a[2].val), a[0]);
}
void A_DrawTextTransformed(RValue&, CInstance* self, CInstance*, int, RArgs a) {
    draw_text_transformed(RelX(self, a[1].val), RelY(self, a[2].val), a[0], a[3].val, a[4].val, a[5].val);
}
// The box of arguments 0..3, relative.
struct RBox {
    double x1, y1, x2, y2;
};
RBox Box(const CInstance* self, RArgs a) {
    // Each corner is made relative on its own, so relative shifts the whole box by self's
    // position.
    return {RelX(self, a[0].val), RelY(self, a[1].val), RelX(self, a[2].val), RelY(self, a[3].val)};
}
void A_DrawRectangle(RValue&, CInstance* self, CInstance*, int, RArgs a) {
    const RBox b = Box(self, a);
    draw_rectangle(b.x1, b.y1, b.x2, b.y2, ArgBool(a[4]));
}
template <bool Horizontal>
void A_DrawGradient(RValue&, CInstance* self, CInstance*, int, RArgs a) {
    const RBox b = Box(self, a);
    const int32_t c1 = Round(a[4]), c2 = Round(a[5]);
    // Horizontal passes the colours as (c1, c2, c2, c1) to the four corners, vertical as (c1, c1,
    // c2, c2).
    if (Horizontal)
        draw_rectangle_color(b.x1, b.y1, b.x2, b.y2, c1, c2, c2, c1, false);
    else
        draw_rectangle_color(b.x1, b.y1, b.x2, b.y2, c1, c1, c2, c2, false);
}
void A_DrawEllipse(RValue&, CInstance* self, CInstance*, int, RArgs a) {
    const RBox b = Box(self, a);
    draw_ellipse(b.x1, b.y1, b.x2, b.y2, ArgBool(a[4]));
}
void A_DrawEllipseGradient(RValue&, CInstance* self, CInstance*, int, RArgs a) {
    const RBox b = Box(self, a);
    draw_ellipse_color(b.x1, b.y1, b.x2, b.y2, Round(a[4]), Round(a[5]), false);
}
void A_DrawLine(RValue&, CInstance* self, CInstance*, int, RArgs a) {
    const RBox b = Box(self, a);
    draw_line(b.x1, b.y1, b.x2, b.y2);
}
void A_DrawArrow(RValue&, CInstance* self, CInstance*, int, RArgs a) {
    const RBox b = Box(self, a);
    draw_arrow(b.x1, b.y1, b.x2, b.y2, a[4].val);
}
void A_Color(RValue&, CInstance*, CInstance*, int, RArgs a) {
    draw_set_color(Round(a[0]));
}
void A_Font(RValue&, CInstance*, CInstance*, int, RArgs a) {
    // Sets the font and, from the second argument, the horizontal alignment.
    draw_set_font(Round(a[0]));
    draw_set_halign(Round(a[1]));
}
// Kind, position (relative), size, colour; below the instances when argument 6 < 0.5.
void A_Effect(RValue&, CInstance* self, CInstance*, int, RArgs a) {
    const double x = RelX(self, a[1].val), y = RelY(self, a[2].val);
    // Kind, size and colour are rounded; the position is relative to self.
    if (ArgBool(a[5]))
        EffectCreateAbove(Round(a[0]), x, y, Round(a[3]), Round(a[4]));
    else
        EffectCreateBelow(Round(a[0]), x, y, Round(a[3]), Round(a[4]));
}
}  // namespace

void RegisterActionFunctions() {
    // Each row gives a name, its routine and the argument count registered for it. The particle
    // rows use Bind wrappers around routines of another unit, and the obsolete names map to
    // A_Nothing.
    AddFunctions({
        {"action_set_sprite", A_SetSprite, 2},
        {"action_move", A_Move, 2},
        {"action_set_motion", A_SetMotion, 2},
        {"action_set_hspeed", A_SetHSpeed, 1},
        {"action_set_vspeed", A_SetVSpeed, 1},
        {"action_set_gravity", A_SetGravity, 2},
        {"action_set_friction", A_SetFriction, 1},
        {"action_move_point", A_MovePoint, 3},
        {"action_move_to", A_MoveTo, 2},
        {"action_move_start", A_MoveStart, 0},
        {"action_move_random", A_MoveRandom, 2},
        {"action_snap", A_Snap, 2},
        {"action_wrap", A_Wrap, 1},
        {"action_reverse_xdir", A_ReverseX, 0},
        {"action_reverse_ydir", A_ReverseY, 0},
        {"action_move_contact", A_MoveContact, 3},
        {"action_bounce", A_Bounce, 2},
        {"action_path", A_Path, 4},
        {"action_path_end", A_PathEnd, 0},
        {"action_path_position", A_PathPosition, 1},
        {"action_path_speed", A_PathSpeed, 1},
        {"action_linear_step", A_PlanningStep<kLinearStep>, 4},
        {"action_potential_step", A_PlanningStep<kPotentialStep>, 4},
        {"action_create_object", A_CreateObject, 3},
        {"action_create_object_motion", A_CreateObjectMotion, 5},
        {"action_create_object_random", A_CreateObjectRandom, 6},
        {"action_change_object", A_ChangeObject, 2},
        {"action_kill_object", A_KillObject, 0},
        {"action_kill_position", A_KillPosition, 2},
        {"action_sprite_set", A_SpriteSet, 3},
        {"action_sprite_transform", A_SpriteTransform, 4},
        {"action_sprite_color", A_SpriteColor, 2},
        {"action_sound", A_Sound, 2},
        {"action_end_sound", A_EndSound, 1},
        {"action_if_sound", A_IfSound, 1},
        {"action_previous_room", A_RoomStep<RoomGotoPrevious>, 1},
        {"action_next_room", A_RoomStep<RoomGotoNext>, 1},
        {"action_current_room", A_RoomStep<RoomRestart>, 1},
        {"action_another_room", A_AnotherRoom, 2},
        {"action_if_previous_room", A_IfPreviousRoom, 0},
        {"action_if_next_room", A_IfNextRoom, 0},
        {"action_set_alarm", A_SetAlarm, 2},
        {"action_sleep", A_Sleep, 2},
        {"action_set_timeline", A_SetTimeline, 2},
        {"action_timeline_set", A_TimelineSet, 4},
        {"action_timeline_start", A_TimelineRun<true, false>, 0},
        {"action_timeline_pause", A_TimelineRun<false, false>, 0},
        {"action_timeline_stop", A_TimelineRun<false, true>, 0},
        {"action_set_timeline_position", A_TimelinePosition, 1},
        {"action_set_timeline_speed", A_TimelineSpeed, 1},
        {"action_message", A_Message, 1},
        {"action_show_info", A_ShowInfo, 0},
        {"action_show_video", A_ShowVideo, 3},
        {"action_splash_video", A_SplashVideo, 2},
        {"action_splash_text", A_SplashText, 1},
        {"action_splash_image", A_SplashImage, 1},
        {"action_splash_web", A_SplashWeb, 2},
        {"action_splash_settings", A_SplashSettings, 5},
        {"action_end_game", A_EndGame, 0},
        {"action_restart_game", A_RestartGame, 0},
        {"action_save_game", A_SaveGame, 1},
        {"action_load_game", A_LoadGame, 1},
        {"action_replace_sprite", A_ReplaceSprite, 3},
        {"action_replace_sound", A_ReplaceSound, 2},
        {"action_replace_background", A_ReplaceBackground, 2},
        {"action_if_empty", A_IfEmpty, 3},
        {"action_if_collision", A_IfCollision, 3},
        {"action_if", A_If, 1},
        {"action_if_number", A_IfNumber, 3},
        {"action_if_object", A_IfObject, 3},
        {"action_if_question", A_IfQuestion, 1},
        {"action_if_dice", A_IfDice, 1},
        {"action_if_mouse", A_IfMouse, 1},
        {"action_if_aligned", A_IfAligned, 2},
        {"action_execute_script", A_ExecuteScript, 6},
        {"action_inherited", A_Inherited, 0},
        {"action_if_variable", A_IfVariable, 3},
        {"action_draw_variable", A_DrawVariable, 3},
        {"action_set_score", A_SetScore, 1},
        {"action_if_score", A_IfScore, 2},
        {"action_draw_score", A_DrawCaptioned<&RGameState::score>, 3},
        {"action_highscore_show", A_HighscoreShow, 5},
        {"action_highscore_clear", A_HighscoreClear, 0},
        {"action_set_life", A_SetLife, 1},
        {"action_if_life", A_IfLife, 2},
        {"action_draw_life", A_DrawCaptioned<&RGameState::lives>, 3},
        {"action_draw_life_images", A_DrawLifeImages, 3},
        {"action_set_health", A_SetHealth, 1},
        {"action_if_health", A_IfHealth, 2},
        {"action_draw_health", A_DrawHealth, 6},
        {"action_set_caption", A_SetCaption, 6},
        {"action_partsyst_create", Bind<ActionPartSystCreate>, 1},
        {"action_partsyst_destroy", Bind<ActionPartSystDestroy>, 0},
        {"action_partsyst_clear", Bind<ActionPartSystClear>, 0},
        {"action_parttype_create_old", Bind<ActionPartTypeCreateOld>, 6},
        {"action_parttype_create", Bind<ActionPartTypeCreate>, 6},
        {"action_parttype_color", Bind<ActionPartTypeColor>, 6},
        {"action_parttype_life", Bind<ActionPartTypeLife>, 3},
        {"action_parttype_speed", Bind<ActionPartTypeSpeed>, 6},
        {"action_parttype_gravity", Bind<ActionPartTypeGravity>, 3},
        {"action_parttype_secondary", Bind<ActionPartTypeSecondary>, 5},
        {"action_partemit_create", Bind<ActionPartEmitCreate>, 6},
        {"action_partemit_destroy", Bind<ActionPartEmitDestroy>, 1},
        {"action_partemit_burst", Bind<ActionPartEmitBurst>, 3},
        {"action_partemit_stream", Bind<ActionPartEmitStream>, 3},
        {"action_cd_play", A_CDPlay, 2},
        {"action_cd_stop", A_CDCall<kCDStop>, 0},
        {"action_cd_pause", A_CDCall<kCDPause>, 0},
        {"action_cd_resume", A_CDCall<kCDResume>, 0},
        {"action_cd_present", A_CDQuestion<kCDPresent>, 0},
        {"action_cd_playing", A_CDQuestion<kCDPlaying>, 0},
        {"action_set_cursor", A_SetCursor, 2},
        {"action_webpage", A_Webpage, 1},
        {"action_draw_sprite", A_DrawSprite, 4},
        {"action_draw_background", A_DrawBackground, 4},
        {"action_draw_text", A_DrawText, 3},
        {"action_draw_text_transformed", A_DrawTextTransformed, 6},
        {"action_draw_rectangle", A_DrawRectangle, 5},
        {"action_draw_gradient_hor", A_DrawGradient<true>, 6},
        {"action_draw_gradient_vert", A_DrawGradient<false>, 6},
        {"action_draw_ellipse", A_DrawEllipse, 5},
        {"action_draw_ellipse_gradient", A_DrawEllipseGradient, 6},
        {"action_draw_line", A_DrawLine, 4},
        {"action_draw_arrow", A_DrawArrow, 5},
        {"action_color", A_Color, 1},
        {"action_font", A_Font, 2},
        {"action_fullscreen", A_Fullscreen, 1},
        {"action_snapshot", A_Snapshot, 1},
        {"action_effect", A_Effect, 6},
        // Obsolete names that do nothing.
        {"action_path_old", A_Nothing, 3},
        {"action_draw_font", A_Nothing, 1},
        {"action_draw_font_old", A_Nothing, 6},
        {"action_fill_color", A_Nothing, 1},
        {"action_line_color", A_Nothing, 1},
        {"action_highscore", A_Nothing, 0},
    });
}
