// Code_Settings: the game settings the script language consults. The loader copies
// them from the game settings record after reading it; until then the defaults
// below hold.
#pragma once

struct RScriptSettings {
    bool displayErrors = true;       // show the error window
    bool logErrors = false;          // append errors to "game_errors.log"
    bool abortOnError = false;       // every error ends the game
    bool uninitializedZero = false;  // a failed variable read gives real 0
    bool argumentCheck = true;       // script calls check their argument count
};

RScriptSettings& ScriptSettings();
