// Runner_Check: compiling a maker's code without a game (zandor-run --check-code),
// so that the packer reports script errors with the runner's own compiler.
//
// The request on `in` is a list of lines and code blocks, fields separated by tabs:
//   script<TAB>NAME            a script of the game (callable by name)
//   function<TAB>NAME          an extension function (any argument count)
//   code<TAB>FILE<TAB>SIZE     followed by SIZE bytes of program text
// Every block that does not compile gives one line "FILE:LINE:COLUMN: message" on `out`.
#pragma once

#include <iosfwd>

// 0 when every block compiles, 1 when one does not, 2 for a request that cannot be read
// (the reason on `out`). The built-in tables must be registered.
int CheckCode(std::istream& in, std::ostream& out);
