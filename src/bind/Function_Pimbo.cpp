// Function_Pimbo: the functions of the Pimbo platform layer. On this system
// the platform and device queries answer what the built-in variables say, the
// domain is unknown, the alpha-blend switch reaches the renderer, and the
// addresses, timers and on-screen keys of other platforms do nothing.
#include "bind/Function_Register.h"
#include "bind/Function_Support.h"
#include "graphics/Graphics_Main.h"
#include "script/Variable_Main.h"

namespace {

// The value of a global built-in variable, read through its row so that the
// two can never disagree.
void BuiltinValue(RValue& r, const char* name) {
    const int32_t id = FindBuiltinVariable(name);
    if (id < 0 || !GetInstanceVar(nullptr, id, 0, r)) r.SetReal(0);
}

void Nothing(RValue&, RInst, RInst, int, RArgs) {}

}  // namespace

void RegisterPimboFunctions() {
    AddFunctions({
        {"Pimbo_GetPlatform", [](RValue& r, RInst, RInst, int, RArgs) { BuiltinValue(r, "os_type"); }, 0},
        {"Pimbo_GetDevice", [](RValue& r, RInst, RInst, int, RArgs) { BuiltinValue(r, "os_device"); }, 0},
        {"Pimbo_GetDomain", [](RValue& r, RInst, RInst, int, RArgs) { r.SetString("unknown"); }, 0},
        {"Pimbo_EnableAlphaBlend",
         [](RValue&, RInst, RInst, int, RArgs a) {
             if (!a[0].IsString()) GR_Set_Alpha_Blend(a[0].val > 0.5);
         },
         1},
        {"Pimbo_OpenURL", Nothing, 1},
        {"Pimbo_OpenURL_ext", Nothing, 2},
        {"Pimbo_OpenURL_full", Nothing, 3},
        {"Pimbo_GetTimer", Nothing, 0},
        {"Pimbo_AddVirtualKey", Nothing, 5},
        {"Pimbo_DeleteVirtualKey", Nothing, 1},
        {"Pimbo_ShowVirtualKey", Nothing, 1},
        {"Pimbo_HideVirtualKey", Nothing, 1},
    });
}
