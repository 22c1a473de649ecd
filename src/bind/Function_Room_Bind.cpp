// Function_Room_Bind: instance, room, game, time line and script functions, as
// rows over the routines of the room, the main loop, the time lines and the
// function table.
#include "bind/Function_Room_Bind.h"

#include "bind/Function_Bind.h"
#include "data/DataNew_Main.h"
#include "data/Script_Class.h"
#include "runtime/Game_Save.h"
#include "runtime/Room_Main.h"
#include "runtime/Room_Resource.h"
#include "runtime/Room_Transition.h"
#include "runtime/Run_Main.h"
#include "runtime/TimeLine_Run.h"
#include "world/Instance_Class.h"

namespace {
// The name of a resource of a table, "<undefined>" for a missing one; whether it exists.
template <auto Table>
std::string ResourceName(int32_t ind) {
    // Table is a member pointer into RGameData, so one template serves both rooms and time lines
    // by selecting the table with GameData().*Table.
    return (GameData().*Table).Name(ind);
}
template <auto Table>
bool ResourceExists(int32_t ind) {
    // Existence is decided by the table's own Exists, so it agrees with what Name treats as
    // missing.
    return (GameData().*Table).Exists(ind);
}

// These adapters give the routines the (self, other) shape that BindSelf calls, and other is
// ignored in each. Self is handed on unchecked, so the callee has to deal with a null one.
void InstanceDestroy(CInstance* self, CInstance*) {
    DestroyInstance(self);
}
void InstanceChange(CInstance* self, CInstance*, int32_t object, bool performEvents) {
    ChangeInstance(self, object, performEvents);
}
// The result of InstanceCopy is returned unchanged as the script value.
int32_t InstanceCopyOf(CInstance* self, CInstance*, bool performEvent) {
    return InstanceCopy(self, performEvent);
}
void InstanceSpriteOf(CInstance* self, CInstance*, int32_t sprite) {
    InstanceSprite(self, sprite);
}

std::string ScriptGetText(int32_t ind) {
    // A missing script gives an empty string and no error.
    const CScript* s = GetScript(ind);
    return s ? s->s_text : std::string();
}
}  // namespace

// instance_create uses Bind because it needs no calling instance. Every other row uses BindSelf to
// get self.
void RegisterInstanceFunctions() {
    AddFunctions({
        {"instance_create", Bind<InstanceCreate>, 3},
        {"instance_copy", BindSelf<InstanceCopyOf>, 1},
        {"instance_destroy", BindSelf<InstanceDestroy>, 0},
        {"instance_change", BindSelf<InstanceChange>, 2},
        {"instance_sprite", BindSelf<InstanceSpriteOf>, 1},
        {"instance_find", BindSelf<InstanceFind>, 2},
        {"instance_exists", BindSelf<InstanceExists>, 1},
        {"instance_number", BindSelf<InstanceNumber>, 1},
    });
}

// room_goto calls RequestRoom with the room index, while the other three rows take no arguments.
void RegisterRoomFunctions() {
    AddFunctions({
        {"room_goto", Bind<RequestRoom>, 1},
        {"room_goto_previous", Bind<RoomGotoPrevious>, 0},
        {"room_goto_next", Bind<RoomGotoNext>, 0},
        {"room_restart", Bind<RoomRestart>, 0},
    });
}

// These rows take their ids within the block that starts at instance creation, ahead of the room
// order rows.
void RegisterGameFunctions() {
    AddFunctions({
        {"game_end", Bind<GameEnd>, 0},
        {"game_restart", Bind<GameRestart>, 0},
        {"game_load", Bind<GameLoad>, 1},
        {"game_save", Bind<GameSave>, 1},
    });
}

// These rows live in their own routine so that RegisterAllFunctions can place them after the game
// rows, which gives room_previous and room_next ids that follow game_save.
void RegisterRoomOrderFunctions() {
    AddFunctions({
        {"room_previous", Bind<RoomPreviousOf>, 1},
        {"room_next", Bind<RoomNextOf>, 1},
    });
}

void RegisterTransitionFunctions() {
    AddFunctions({
        {"transition_define", Bind<TransitionDefine>, 2},
        {"transition_exists", Bind<TransitionExists>, 1},
    });
}

// room_get_name and room_name share one routine. Every other row forwards straight to a
// runtime/Room_Resource routine with its fixed argument count, such as 16 for room_set_view.
void RegisterRoomResourceFunctions() {
    AddFunctions({
        {"room_exists", Bind<ResourceExists<&RGameData::rooms>>, 1},
        {"room_get_name", Bind<ResourceName<&RGameData::rooms>>, 1},
        {"room_name", Bind<ResourceName<&RGameData::rooms>>, 1},
        {"room_set_width", Bind<RoomSetWidth>, 2},
        {"room_set_height", Bind<RoomSetHeight>, 2},
        {"room_set_caption", Bind<RoomSetCaption>, 2},
        {"room_set_persistent", Bind<RoomSetPersistent>, 2},
        {"room_set_code", Bind<RoomSetCode>, 2},
        {"room_set_background_color", Bind<RoomSetBackgroundColor>, 3},
        {"room_set_view_enabled", Bind<RoomSetViewEnabled>, 2},
        {"room_set_background", Bind<RoomSetBackground>, 12},
        {"room_set_view", Bind<RoomSetView>, 16},
        {"room_add", Bind<RoomAdd>, 0},
        {"room_duplicate", Bind<RoomDuplicate>, 1},
        {"room_assign", Bind<RoomAssign>, 2},
        {"room_instance_add", Bind<RoomInstanceAdd>, 4},
        {"room_instance_clear", Bind<RoomInstanceClear>, 1},
        {"room_tile_add", Bind<RoomTileAdd>, 9},
        {"room_tile_add_ext", Bind<RoomTileAddExt>, 12},
        {"room_tile_clear", Bind<RoomTileClear>, 1},
    });
}

// The existence and name rows reuse the same templates as the rooms, pointed at the timelines
// table.
void RegisterTimeLineFunctions() {
    AddFunctions({
        {"timeline_exists", Bind<ResourceExists<&RGameData::timelines>>, 1},
        {"timeline_get_name", Bind<ResourceName<&RGameData::timelines>>, 1},
        {"timeline_name", Bind<ResourceName<&RGameData::timelines>>, 1},
        {"timeline_add", Bind<TimelineAdd>, 0},
        {"timeline_delete", Bind<TimelineDelete>, 1},
        {"timeline_clear", Bind<TimelineClear>, 1},
        {"timeline_moment_clear", Bind<TimelineMomentClear>, 2},
        {"timeline_moment_add", Bind<TimelineMomentAdd>, 3},
    });
}

// script_execute is registered as a raw function with ARGS_ANY because it accepts any number of
// arguments. The other rows go through Bind with fixed counts.
void RegisterScriptFunctions() {
    AddFunctions({
        {"script_execute", ScriptExecute, ARGS_ANY},
        {"script_exists", Bind<ScriptExists>, 1},
        {"script_get_name", Bind<ScriptName>, 1},
        {"script_name", Bind<ScriptName>, 1},
        {"script_get_text", Bind<ScriptGetText>, 1},
    });
}
