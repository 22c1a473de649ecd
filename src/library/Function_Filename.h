// Function_Filename: the parts of a file name as games see them, and the
// mapping of a game's file name to a name on this system.
//
// Games were written for a system with "\" separators and drive letters.
// The filename_ routines keep that system's rules ("\" and ":" delimit; we
// accept "/" too, because working_directory and friends give "/" paths here).
// MapGamePath turns any game name into a local one; docs/platform.md,
// "Files and paths", describes the mapping for players.
#pragma once

#include <string>
#include <string_view>

std::string FilenameName(std::string_view name);
std::string FilenamePath(std::string_view name);
std::string FilenameDir(std::string_view name);
std::string FilenameDrive(std::string_view name);
std::string FilenameExt(std::string_view name);
std::string FilenameChangeExt(std::string_view name, std::string_view newExt);

// "\" becomes "/"; a drive prefix ("C:", "c:\", any letter) becomes the root
// "/"; a share prefix "\\server\share" becomes "/server/share". Everything else,
// relative names included, is kept, so relative names stay relative to the
// current folder.
std::string MapGamePath(std::string_view name);
