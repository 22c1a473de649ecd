// Function_File_Bind: registers the file, INI, registry, directory and program
// built-ins, and sends the errors of those routines to the run-time error
// routine (non-fatal).
#pragma once

void RegisterFileFunctions();
