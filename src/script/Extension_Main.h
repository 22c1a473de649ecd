// Extension_Main: the extension packages at run time. Preparing them defines
// their constants, binds their library functions through the external-call
// table (Support_DLL) and compiles their script-file functions; game code then
// calls them under the ids 500000 + k through Code_Function's extension hooks,
// which preparing installs. Each file's initialization function runs at every
// game start and its finalization function at every end.
//
// The package records themselves (data/Extension_Class) are the loader's; the
// bindings made here live until the program ends (or ClearPackages).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/Code_Value.h"

class CExtensionPackage;
class CInstance;

// Defines the constants, then binds every function, package by package, file by
// file. False after a constant's message box or the fatal compile report.
// `packages` must outlive the bindings; their script sources are emptied.
bool PreparePackages(std::vector<CExtensionPackage>& packages);
// Runs the initialization (finalization) function of every file that names
// one; the first failure is reported as a fatal error and gives false.
bool InitPackages();
bool FinalPackages();
// Forgets the packages and their bindings and removes the hooks.
void ClearPackages();

// The id of the first package's function with exactly that name.
bool FindExtensionFunction(std::string_view name, int32_t& id);
// The first declared count of 0 or more among the packages' functions with that
// id; -1 when all declare any count; ARGS_UNKNOWN (-100) when none has the id.
int32_t ExtensionArgCount(int32_t id);
// The name of the first package's function with that id, or empty.
const std::string& ExtensionFunctionName(int32_t id);
// Calls extension function `id`. False for an id outside the declared range, in
// secure mode, or when its script fails (the error stays recorded, prefixed
// with the function's name); a library function's failures only leave real 0.
bool CallExtensionFunction(int32_t id, CInstance* self, CInstance* other, RValue& result, const RValue* args,
                           int count);
