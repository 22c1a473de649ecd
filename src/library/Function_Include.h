// Function_Include: the game routines on included files (exporting one by
// name, to a location, discarding its data).
//
// The included files belong to the loader; it hands their operations over
// through RIncludedFiles, so this unit needs nothing of the game data.
#pragma once

#include <functional>
#include <string>
#include <string_view>

struct RIncludedFiles {
    // Index of the included file with that file name, -1 when there is none.
    std::function<int(std::string_view name)> find;
    // Writes the file's data to a local path (honouring its overwrite flag); false when nothing was written.
    std::function<bool(int index, const std::string& path)> exportTo;
    // Drops the file's data from memory.
    std::function<void(int index)> discard;
};

void SetIncludedFiles(RIncludedFiles files);

// Exports to the file's own name, in the current folder.
bool ExportIncludeFile(std::string_view name);
// Exports to location (a full file name); refused in secure mode.
bool ExportIncludeFileLocation(std::string_view name, std::string_view location);
void DiscardIncludeFile(std::string_view name);
