// Function_Register: the start-up registration of every built-in function.
//
// Function ids are registration positions, and the system numbers its built-ins
// in fixed blocks (display and drawing first, then actions, maths and strings,
// ...). RegisterAllFunctions calls the register routine of every unit in that
// block order, so ids come out in the system's order as far as the units exist.
// Each unit's routine registers its rows in the order of its block.
#pragma once

#include <iosfwd>

// Registers every unit's functions once (later calls do nothing).
void RegisterAllFunctions();
// One line per built-in function: name, a tab, the argument count (-1 any).
void PrintFunctionTable(std::ostream& out);

// Block 338-408: type tests, random numbers, mathematics, strings, vectors.
void RegisterTypeFunctions();
void RegisterRandomFunctions();
void RegisterMathFunctions();
void RegisterStringFunctions();
void RegisterVectorFunctions();
// Block 409-501, after transition_exists: Pimbo_GetPlatform ... Pimbo_HideVirtualKey.
void RegisterPimboFunctions();
// Block 708-803, after the event functions: external_define ... external_call8.
void RegisterExternalFunctions();
// Block 708-803: code execution and process functions, variable access,
// clipboard, date and time.
void RegisterCodeFunctions();
void RegisterVariableFunctions();
void RegisterClipboardFunctions();
void RegisterDateFunctions();
