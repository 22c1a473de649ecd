// Function_Secure: secure mode, fixed at start from the per-user preference
// (Function_Registry reads it), and the one test it applies to names.
#pragma once

#include <string_view>

bool FileSecureMode();
void SetFileSecureMode(bool on);

// True when a game-supplied name reaches outside the working folder: it holds
// "\" or "/", or a drive prefix ("C:name" is a path on the system that made
// the game, and our mapping sends it to the file-system root).
bool NameHasPath(std::string_view name);
