// Pack_Project: reads a project folder (docs/project-format.md) into the game
// data the loader reads, checking everything on the way.
#pragma once

#include <string>
#include <vector>

#include "data/DataNew_Main.h"

struct RPackProblem {
    std::string file;  // relative to the project folder
    int line = 0;      // 0: no line (the JSON path is part of the text)
    std::string text;
    int column = 0;  // 0: none (JSON messages); code errors give one
};

// Game code kept in a text file of its own (a script, an event's code file), for
// checks that name the file.
struct RCodeSource {
    std::string file;   // relative to the project folder
    std::string where;  // "" for a whole file
    std::string text;
};

// Everything a project gives besides the game data itself.
struct RProjectExtras {
    bool debug = false;
    std::vector<RCodeSource> code;
};

// Fills `game` from the folder. Returns false when any problem was found; every
// problem is listed (not only the first).
bool ReadProject(const std::string& dir, RGameData& game, RProjectExtras& extras,
                 std::vector<RPackProblem>& problems);

// "file:line:column: text", "file:line: text" or "file: text".
std::string FormatProblem(const RPackProblem& p);
