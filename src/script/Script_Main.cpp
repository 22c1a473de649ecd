/*
 * Compiles script text into executable code, either one script or every script of the game table
 * in index order, stopping at the first failure with a fatal report naming that script.
 */
#include "script/Script_Main.h"

#include <memory>

#include "data/DataNew_Main.h"
#include "data/Script_Class.h"
#include "script/Code_Error.h"
#include "script/Code_Main.h"

bool CompileScript(CScript& script) {
    script.s_code = std::make_shared<CCode>(script.s_text, false);
    return script.s_code->Compile();
}

bool CompileScripts() {
    const auto& t = GameData().scripts;
    for (int i = 0; i < t.Count(); ++i) {
        CScript* s = t.Get(i);
        if (s && !CompileScript(*s)) {
            ReportError("COMPILATION ERROR in Script: " + t.names[size_t(i)] + "\r" + CodeErrorText(), true);
            return false;
        }
    }
    return true;
}
