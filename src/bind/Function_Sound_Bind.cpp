// Function_Sound_Bind: the sound built-ins over the sound table (runtime/Sound_Main).
//
// A function on a sound takes its index, reports a missing sound and works on the sound's sample, which
// it restores first when the sound was discarded or never loaded (BindSound). This machine has no CD
// drive: the CD functions answer as a system without one (nothing present, no tracks, nothing plays), and
// MCI_command, which has no device to send its text to, replies with an empty string.
//
// [SECTION] Sound arguments
// [SECTION] Resource functions
// [SECTION] Playing functions
#include "bind/Function_Sound_Bind.h"

#include <memory>
#include <tuple>

#include "bind/Function_Bind.h"
#include "data/DataNew_Main.h"
#include "runtime/Sound_Main.h"
#include "script/Code_Error.h"
#include "script/Code_Function.h"

namespace {

//---- [SECTION] Sound arguments ----------------------------------------------------------------------

CResourceTable<CSound>& Sounds() {
    return GameData().sounds;
}

CSound* NeedSound(int ind, const char* error) {
    CSound* s = Sounds().Get(ind);
    if (!s) RuntimeError(error, false);
    return s;
}

const char kMissing[] = "Sound does not exist.";

template <class T>
struct TailOf;
template <class First, class... Rest>
struct TailOf<std::tuple<First, Rest...>> {
    using Type = std::tuple<Rest...>;
};

// A sample routine F(id, p...) as a built-in (index, p...): the sound of argument 0 gives the id.
template <auto F>
void BindSound(RValue& result, CInstance*, CInstance*, int argc, const RValue* args) {
    using Params = typename TailOf<typename bindimpl::Signature<decltype(F)>::Params>::Type;
    CSound* sound = NeedSound(ArgInt(ArgAt(argc, args, 0)), kMissing);
    if (!sound) return;
    const int id = Sound_GetId(*sound);
    bindimpl::CallInto<Params, 1>(
        result, [id](auto&&... p) -> decltype(auto) { return F(id, std::forward<decltype(p)>(p)...); }, argc,
        args);
}

//---- [SECTION] Resource functions ---------------------------------------------------------------------

bool SoundExists(int ind) {
    return Sounds().Exists(ind);
}

std::string SoundName(int ind) {
    return Sounds().Name(ind);
}

int SoundGetKind(int ind) {
    const CSound* s = Sounds().Get(ind);
    return s ? s->s_kind : 0;
}

bool SoundGetPreload(int ind) {
    const CSound* s = Sounds().Get(ind);
    return s && s->s_preload;
}

void SoundDiscard(int ind) {
    if (CSound* s = NeedSound(ind, kMissing)) Sound_Discard(*s);
}

void SoundRestore(int ind) {
    if (CSound* s = NeedSound(ind, kMissing)) Sound_Restore(*s);
}

// A new sound from a file: its index, or -1 with the table as it was.
int SoundAdd(const std::string& fname, int kind, bool preload) {
    CResourceTable<CSound>& table = Sounds();
    const int id = table.Add(std::make_unique<CSound>(), "sound");
    if (Sound_LoadFromFile(*table.items[size_t(id)], fname, kind, preload)) return id;
    table.items.pop_back();
    table.names.pop_back();
    return -1;
}

void F_SoundReplace(RValue& r, CInstance*, CInstance*, int argc, const RValue* a) {
    CSound* s = NeedSound(ArgInt(ArgAt(argc, a, 0)), "Trying to replace non-existing sound.");
    if (s)
        SetBool(r, Sound_LoadFromFile(*s, ArgAt(argc, a, 1).Text(), ArgInt(ArgAt(argc, a, 2)),
                                      ArgBool(ArgAt(argc, a, 3))));
}

void F_SoundDelete(RValue& r, CInstance*, CInstance*, int argc, const RValue* a) {
    const int ind = ArgInt(ArgAt(argc, a, 0));
    CSound* s = NeedSound(ind, "Trying to delete non-existing sound.");
    if (!s) return;
    Sound_Clear(*s);
    Sounds().items[size_t(ind)].reset();
    Sounds().names[size_t(ind)].clear();
    r.SetReal(1);
}

//---- [SECTION] Playing functions -----------------------------------------------------------------------

void SamplePlay(int id) {
    Snd_Play(id, false);
}
void SampleLoop(int id) {
    Snd_Play(id, true);
}
void SampleVolume(int id, double value) {
    Snd_Volume(id, 0, value);
}
void SampleFade(int id, double value, int time_ms) {
    Snd_Volume(id, time_ms, value);
}

// sound_isplaying: 0 without an error for a missing sound.
bool SoundIsPlaying(int ind) {
    CSound* s = Sounds().Get(ind);
    return s && Snd_Is_Playing(Sound_GetId(*s));
}

// Every CD function: no drive, so nothing is present and every query reads 0.
void F_NoCDDrive(RValue&, CInstance*, CInstance*, int, const RValue*) {}

void F_MCICommand(RValue& r, CInstance*, CInstance*, int, const RValue*) {
    r.SetString("");
}

}  // namespace

void RegisterSoundResourceFunctions() {
    AddFunctions({
        {"sound_exists", Bind<SoundExists>, 1},
        {"sound_name", Bind<SoundName>, 1},
        {"sound_get_name", Bind<SoundName>, 1},
        {"sound_get_kind", Bind<SoundGetKind>, 1},
        {"sound_get_preload", Bind<SoundGetPreload>, 1},
        {"sound_discard", Bind<SoundDiscard>, 1},
        {"sound_restore", Bind<SoundRestore>, 1},
        {"sound_add", Bind<SoundAdd>, 3},
        {"sound_replace", F_SoundReplace, 4},
        {"sound_delete", F_SoundDelete, 1},
    });
}

void RegisterSoundFunctions() {
    AddFunctions({
        {"cd_init", F_NoCDDrive, 0},
        {"cd_present", F_NoCDDrive, 0},
        {"cd_number", F_NoCDDrive, 0},
        {"cd_playing", F_NoCDDrive, 0},
        {"cd_paused", F_NoCDDrive, 0},
        {"cd_track", F_NoCDDrive, 0},
        {"cd_length", F_NoCDDrive, 0},
        {"cd_track_length", F_NoCDDrive, 1},
        {"cd_position", F_NoCDDrive, 0},
        {"cd_track_position", F_NoCDDrive, 0},
        {"cd_play", F_NoCDDrive, 2},
        {"cd_stop", F_NoCDDrive, 0},
        {"cd_pause", F_NoCDDrive, 0},
        {"cd_resume", F_NoCDDrive, 0},
        {"cd_set_position", F_NoCDDrive, 1},
        {"cd_set_track_position", F_NoCDDrive, 1},
        {"cd_open_door", F_NoCDDrive, 0},
        {"cd_close_door", F_NoCDDrive, 0},
        {"MCI_command", F_MCICommand, 1},
        {"sound_play", BindSound<SamplePlay>, 1},
        {"sound_loop", BindSound<SampleLoop>, 1},
        {"sound_stop", BindSound<Snd_Stop>, 1},
        {"sound_stop_all", Bind<Snd_Stop_All>, 0},
        {"sound_isplaying", Bind<SoundIsPlaying>, 1},
        {"sound_volume", BindSound<SampleVolume>, 2},
        {"sound_fade", BindSound<SampleFade>, 3},
        {"sound_pan", BindSound<Snd_Pan>, 2},
        {"sound_background_tempo", Bind<Snd_Tempo>, 1},
        {"sound_global_volume", Bind<Snd_Global_Volume>, 1},
        {"sound_set_search_directory", Bind<Snd_Search_Directory>, 1},
        {"sound_effect_set", BindSound<Snd_Effects>, 2},
        {"sound_effect_chorus", BindSound<Snd_Chorus>, 8},
        {"sound_effect_compressor", BindSound<Snd_Compressor>, 7},
        {"sound_effect_echo", BindSound<Snd_Echo>, 6},
        {"sound_effect_flanger", BindSound<Snd_Flanger>, 8},
        {"sound_effect_gargle", BindSound<Snd_Gargle>, 3},
        {"sound_effect_equalizer", BindSound<Snd_Equalizer>, 4},
        {"sound_effect_reverb", BindSound<Snd_Reverb>, 5},
        {"sound_3d_set_sound_position", BindSound<Snd_3D_Position>, 4},
        {"sound_3d_set_sound_velocity", BindSound<Snd_3D_Velocity>, 4},
        {"sound_3d_set_sound_distance", BindSound<Snd_3D_Distance>, 3},
        {"sound_3d_set_sound_cone", BindSound<Snd_3D_Cone>, 7},
    });
}
