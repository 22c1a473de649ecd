#include "bind/Function_Register.h"

#include <ostream>

#include "bind/Function_Action_Bind.h"
#include "bind/Function_D3D_Bind.h"
#include "bind/Function_DS_Bind.h"
#include "bind/Function_Dialog_Bind.h"
#include "bind/Function_File_Bind.h"
#include "bind/Function_Graphics_Bind.h"
#include "bind/Function_Input_Bind.h"
#include "bind/Function_Motion_Bind.h"
#include "bind/Function_Multiplayer_Bind.h"
#include "bind/Function_Object_Bind.h"
#include "bind/Function_Particle_Bind.h"
#include "bind/Function_Path_Bind.h"
#include "bind/Function_Planning_Bind.h"
#include "bind/Function_Primitive_Bind.h"
#include "bind/Function_Room_Bind.h"
#include "bind/Function_Sound_Bind.h"
#include "bind/Function_Sprite_Bind.h"
#include "bind/Function_Surface_Bind.h"
#include "bind/Function_Text_Bind.h"
#include "bind/Function_Tile_Bind.h"
#include "bind/Function_Window_Bind.h"
#include "script/Code_Function.h"

void RegisterAllFunctions() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    // 0-208 display, window, drawing, colour, text, surfaces, tiles: the renderer core so far.
    RegisterGraphicsFunctions();  // with the sprite texture and room-drawing rows in place
    RegisterPrimitiveFunctions();
    RegisterSpriteDrawFunctions();
    RegisterWindowFunctions();
    RegisterTextFunctions();
    RegisterSurfaceFunctions();
    RegisterTileFunctions();
    // 209-337 action library
    RegisterActionFunctions();
    // 338-408
    RegisterTypeFunctions();
    RegisterRandomFunctions();
    RegisterMathFunctions();
    RegisterStringFunctions();
    RegisterVectorFunctions();
    // 409-501 motion, instances, collisions, paths, motion planning, rooms,
    // game, transitions.
    RegisterMotionFunctions();
    RegisterInstanceFunctions();
    RegisterInstanceSearchFunctions();
    RegisterCollisionFunctions();
    RegisterPathFollowFunctions();
    RegisterPlanningFunctions();
    RegisterRoomFunctions();
    RegisterGameFunctions();
    RegisterRoomOrderFunctions();
    RegisterTransitionFunctions();
    RegisterPimboFunctions();
    // 502-580 files, INI, registry, directories, programs
    RegisterFileFunctions();
    // 581-678 dialogs: splash screens, game information, the message box, menus, choosers,
    // highscores, then input.
    RegisterMessageFunctions();
    RegisterInputFunctions();
    // 679-707 multiplayer
    RegisterMultiplayerFunctions();
    // 708-803 events, external calls, code, variables, clipboard, dates
    RegisterEventFunctions();
    RegisterExternalFunctions();
    RegisterCodeFunctions();
    RegisterVariableFunctions();
    RegisterClipboardFunctions();
    RegisterDateFunctions();
    // 804-964 resources: sprites and backgrounds, fonts, sounds, paths, scripts, time lines, objects,
    // rooms.
    RegisterSpriteFunctions();
    RegisterFontFunctions();
    RegisterSoundResourceFunctions();
    RegisterPathFunctions();
    RegisterScriptFunctions();
    RegisterTimeLineFunctions();
    RegisterObjectFunctions();
    RegisterRoomResourceFunctions();
    // 965-1046 particles
    RegisterParticleFunctions();
    // 1047-1156
    RegisterDataStructureFunctions();
    // 1157-1198 CD audio and sound
    RegisterSoundFunctions();
    // 1199-1274 3D drawing and models
    RegisterD3DFunctions();
}

void PrintFunctionTable(std::ostream& out) {
    for (int32_t id = 0; id < FunctionCount(); ++id) {
        const RFunction& f = FunctionRow(id);
        out << f.f_name << '\t' << f.f_argnumb << '\n';
    }
}
