// Shared set-up of the script tests: the language's tables registered once, a
// few test built-ins, and a reset of the run-time state between cases.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "bind/Function_Register.h"
#include "core/Code_Settings.h"
#include "data/Script_Class.h"
#include "script/Code_Error.h"
#include "script/Code_Exec.h"
#include "script/Code_Function.h"
#include "script/Code_Main.h"
#include "script/Constant_Main.h"
#include "script/Variable_Main.h"
#include "world/Instance_Class.h"

namespace scripttest {
// Lines written by out(...) and by reported errors ("report: <message>").
std::vector<std::string>& Output();
// Object parents for `with` over an object index (child -> parent).
std::map<int, int>& Parents();
// Registers the built-in variables, constants and functions and the test
// built-ins, once per process: every fixture of this program goes through here,
// so no table gets a second copy of its rows.
void RegisterTables();
// Registers everything once; then resets instances, globals, scripts, settings,
// errors and the output.
void Reset();
// Text of one value as out() writes it: strings quoted, reals as ValueToText.
std::string Show(const RValue& v);
// "line L position C: message" with any "In script" prefixes before it, from the
// recorded code error text.
std::string ErrorSummary(const std::string& text);
}  // namespace scripttest
