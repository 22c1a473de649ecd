// Pack_Unpack: game data written back as a project folder (docs/project-format.md),
// so a maker who has only the game file can carry on.
#pragma once

#include <string>

class CStream;

// Reads the game data in `file` (a game file or a runner with a game appended;
// the stream is decoded in place)
// and writes the project folder `dir`, which must be missing or empty. Resource
// names become file names only after sanitising: nothing is written outside
// `dir`. False with `error` set when the data cannot be read, the folder is not
// empty, or the game holds resources the folder cannot yet carry.
bool UnpackGame(CStream& file, const std::string& dir, std::string& error);
