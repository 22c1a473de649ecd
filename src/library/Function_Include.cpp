/*
 * Each routine looks an included file up by name through the loader's callbacks, then exports or
 * discards it by index. SetIncludedFiles must run first; until then find is empty, and every
 * routine reports the file as missing.
 */
#include "library/Function_Include.h"

#include "core/Function_Report.h"
#include "core/Function_Secure.h"
#include "library/Function_Filename.h"

namespace {

RIncludedFiles g_files;

int Find(std::string_view name, const char* missing) {
    // An unset find counts as "not found".
    int index = g_files.find ? g_files.find(name) : -1;
    if (index < 0) FileError(missing);
    return index;
}

}  // namespace

void SetIncludedFiles(RIncludedFiles files) {
    g_files = std::move(files);
}

bool ExportIncludeFile(std::string_view name) {
    int index = Find(name, "Trying to export non-existing file.");
    // If find succeeds but exportTo is unset, the result is false with no report.
    return index >= 0 && g_files.exportTo && g_files.exportTo(index, MapGamePath(name));
}

bool ExportIncludeFileLocation(std::string_view name, std::string_view location) {
    // Secure mode is checked before the lookup, so a missing file is not reported in secure mode.
    if (FileSecureMode()) {
        FileError("In secure mode you cannot export a file to a location.");
        return false;
    }
    int index = Find(name, "Trying to export non-existing file.");
    return index >= 0 && g_files.exportTo && g_files.exportTo(index, MapGamePath(location));
}

void DiscardIncludeFile(std::string_view name) {
    int index = Find(name, "Trying to discard non-existing file.");
    if (index >= 0 && g_files.discard) g_files.discard(index);
}
