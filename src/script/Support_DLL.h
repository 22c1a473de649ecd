// Support_DLL: the table of external functions that game code (and the
// extension packages) define at run time, and calls of them.
//
// A definition names a library, an exported function, a convention, the result
// type and up to 16 argument types; it becomes a row whose id is its index. Rows
// live until the program ends. Freeing a library unloads it but keeps its rows:
// later calls of them record the unable-to-load text. How library names become
// files is platform/Platform_Library.h's; the folders searched are the game's
// folder and the working folder (and, first, a package's folder for the
// libraries of an extension package).
//
// Failures of a call are recorded as the code error text and never reported:
// the call gives real 0.
#pragma once

#include <cstdint>
#include <string>

#include "core/Code_Value.h"

enum : int32_t {
    DLL_CDECL = 0,
    DLL_STDCALL = 1,  // both are this system's C convention
};
enum : int32_t {
    TY_REAL = 0,
    TY_STRING = 1,
};
constexpr int kMaxExternalArguments = 16;
// Above this many arguments a function takes reals only.
constexpr int kMaxExternalStringArguments = 4;

// The game's folder: libraries defined by bare name are looked for there, then
// in the working folder, then in the system's library path.
void SetExternalGameFolder(std::string folder);

// Defines an external function; the id, or -1 (with a trace-log line when the
// library or the function cannot be had). More than 16 arguments, a negative
// count or more than 4 with any string type also give -1. `argtypes` holds
// `argnumb` entries (TY_REAL or TY_STRING).
int32_t DefineExternal(const std::string& dll, const std::string& function, int32_t calltype, int32_t restype,
                       const int32_t* argtypes, int32_t argnumb);
// The same for a library of an extension package: `file` is looked for in
// `packageFolder` first, and the row's library name is the folder and file.
int32_t DefineExternalInFolder(const std::string& packageFolder, const std::string& file,
                               const std::string& function, int32_t calltype, int32_t restype,
                               const int32_t* argtypes, int32_t argnumb);

// Calls row `id` with `argc` arguments. The result starts as real 0 and takes
// the row's result kind; an unknown id, a wrong count or a freed library record
// their text as the code error text and leave real 0.
void CallExternal(int32_t id, int argc, const RValue* args, RValue& result);

// Unloads the library of every row with that library name (any case).
void FreeExternal(const std::string& dll);
// Unloads every library and empties the table (the program's end).
void FreeAllExternals();
int ExternalCount();
