// Game_Save: the saved-game file. Saving builds the whole file in memory and
// puts it in place in one step, so an old save survives any failure. Loading
// reads and checks the whole file into new structures first and only then
// replaces the running game's state: a damaged file changes nothing.
#pragma once

#include <cstdint>
#include <string>

class CStream;

constexpr int32_t kSavedGameVersion = 540;

// game_save: false (reported) when refused or when the file could not be written.
bool GameSave(const std::string& fname);
// Loads at once. A missing file does nothing (no message); a file that cannot
// be read, is of another version or of another game is reported. False when
// nothing changed.
bool GameLoadNow(const std::string& fname);

// The file's content for the running game.
void WriteSavedGame(CStream& s);
// Reads a saved game from `s` and, when the whole of it was read and checked,
// makes it the running game's state. On failure nothing changes and `message`
// holds the text to report.
bool ReadSavedGame(CStream& s, const std::string& fname, std::string& message);

// F5 and F6 use this file name.
std::string FunctionKeySaveName();
