// Runner_Prepare: the preparation that follows loading, step by step with its
// progress texts and failure messages, and the clean-up at the end of the game.
#include "runtime/Runner_Prepare.h"

#include "core/Runner_Progress.h"
#include "data/DataNew_Main.h"
#include "platform/Platform_Process.h"
#include "runtime/Event_Run.h"
#include "runtime/Graphics_Init.h"
#include "runtime/Sound_Main.h"
#include "runtime/TimeLine_Run.h"
#include "script/Constant_Main.h"
#include "script/Extension_Main.h"
#include "script/Script_Main.h"
#include "world/Path_Main.h"

// One ordered list. Steps whose subsystem is not part of the runner yet are
// explicit no-ops that succeed; each is replaced by its subsystem's entry.

namespace {
// The game's priority setting: 1 above normal, 2 high (the levels of
// set_program_priority); 0 leaves it alone. An ordinary user cannot raise it,
// which is no reason to refuse the game.
bool ApplyPriority() {
    const int32_t p = GameData().settings.opt_priority;
    if (p == 1 || p == 2) Platform_SetPriority(p);
    return true;
}

bool PreparePackages() {
    return ::PreparePackages(GameData().extensions);
}
// Resource names as constants: the first existing resource with exactly that
// name, searched kind by kind in this order; triggers by their constant name.
bool FindResourceName(std::string_view name, double& index) {
    const RGameData& g = GameData();
    for (int id : {g.objects.Find(name), g.sprites.Find(name), g.sounds.Find(name), g.backgrounds.Find(name),
                   g.paths.Find(name), g.fonts.Find(name), g.timelines.Find(name), g.scripts.Find(name),
                   g.rooms.Find(name)}) {
        if (id >= 0) {
            index = id;
            return true;
        }
    }
    for (int i = 0; i < g.triggers.Count(); ++i) {
        const CTrigger* t = g.triggers.Get(i);
        if (t && t->i_constname == name) {
            index = i;
            return true;
        }
    }
    return false;
}

bool DefineConstants() {
    SetResourceLookup(FindResourceName);
    return DefineUserConstants(GameData().constants);
}
bool InitGraphics() {
    return Init_Graphics();
}
bool AttachInput() {
    return true;
}  // input handlers (not built yet)
bool HideLoadingWindow() {
    HideLoadForm();
    return true;
}

struct PrepareStep {
    int percent;  // -1: no progress report
    const char* text;
    bool (*run)();
    const char* failure;  // null: the step reports its own failures
};

constexpr PrepareStep kPrepareSteps[] = {
    {-1, nullptr, ApplyPriority, nullptr},
    {50, "Extracting included files", ::ExportDataFiles, nullptr},
    {55, "Preparing extension packages", PreparePackages, "Failed to prepare extension packages."},
    {60, "Preparing constants", DefineConstants, "Failed to define the constants."},
    {61, "Preparing triggers", ::PrepareTriggers, "Failed to prepare triggers."},
    {-1, nullptr, ::PreparePaths, nullptr},
    {62, "Compiling scripts", ::CompileScripts, "Failed to compile the scripts."},
    {70, "Compiling time line actions", ::CompileTimeLines,
     "Failed to compile the actions in the time lines."},
    {72, "Compiling object actions", ::CompileObjects, "Failed to compile the actions in the objects."},
    {80, "Preparing sounds", ::PrepareSounds, nullptr},
    {90, "Preparing graphics", InitGraphics, nullptr},
    {-1, nullptr, AttachInput, nullptr},
    {100, "Ready", HideLoadingWindow, nullptr},
};
}  // namespace

bool Prepare() {
    for (const PrepareStep& step : kPrepareSteps) {
        if (step.percent >= 0) Progress(step.percent, step.text);
        if (!step.run()) {
            if (step.failure) ShowMessage(step.failure);
            return false;
        }
    }
    return true;
}
