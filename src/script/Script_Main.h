// Script_Main: compiling the game's scripts.
#pragma once

class CScript;

// Compiles the script's text into its code; false on a compile error (recorded).
bool CompileScript(CScript& script);
// Compiles every script in index order; the first failure is a fatal error.
bool CompileScripts();
