/*
 * Returns one shared RScriptSettings, built with its defaults on the first call.
 */
#include "core/Code_Settings.h"

RScriptSettings& ScriptSettings() {
    static RScriptSettings s;
    return s;
}
