// Function_Directory: files and folders as wholes.
//
// [SECTION] Attributes
// [SECTION] Files and folders
// [SECTION] Directory search
// [SECTION] Disk space
#include "library/Function_Directory.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "core/Function_Report.h"
#include "core/Function_Secure.h"
#include "library/Function_Filename.h"

namespace fs = std::filesystem;

// -----------------------------------------------------------------------------
// [SECTION] Attributes

namespace {

// The attributes of an entry, -1 when it does not exist.
int EntryAttributes(const fs::path& path, std::string_view name) {
    // The error_code overloads turn failures into -1 instead of exceptions.
    std::error_code ec;
    fs::file_status st = fs::status(path, ec);
    if (ec || !fs::exists(st)) return -1;
    int attr = 0;
    // Directories, regular files and everything else (devices, sockets) each get one type bit.
    if (fs::is_directory(st)) {
        attr |= fa_directory;
    } else if (fs::is_regular_file(st)) {
        attr |= fa_archive;
    } else {
        attr |= fa_sysfile;
    }
    // An entry counts as read-only when the owner lacks write permission.
    if ((st.permissions() & fs::perms::owner_write) == fs::perms::none) attr |= fa_readonly;
    // Dot-names count as hidden: ".config" is hidden, while "." (length 1) and ".." are not.
    if (name.size() > 1 && name[0] == '.' && name != "..") attr |= fa_hidden;
    return attr;
}

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

}  // namespace

int FileAttributes(std::string_view name, int attr) {
    fs::path path = MapGamePath(name);
    int have = EntryAttributes(path, path.filename().string());
    if (have < 0) return -1;
    // Returns 1 if any requested bit is present, e.g. attr fa_readonly | fa_hidden on a hidden
    // writable file gives 1.
    return (have & attr) != 0 ? 1 : 0;
}

// -----------------------------------------------------------------------------
// [SECTION] Files and folders

bool FileExists(std::string_view name) {
    std::error_code ec;
    auto st = fs::status(MapGamePath(name), ec);
    // Directories and failed lookups both give false.
    return !ec && fs::exists(st) && !fs::is_directory(st);
}

bool DirectoryExists(std::string_view name) {
    std::error_code ec;
    return fs::is_directory(MapGamePath(name), ec);
}

bool FileDelete(std::string_view name) {
    // Secure mode allows only plain names, without a path.
    if (FileSecureMode() && NameHasPath(name)) {
        FileError("In Secure mode you cannot delete file " + std::string(name));
        return false;
    }
    fs::path path = MapGamePath(name);
    std::error_code ec;
    // symlink_status means a link to a folder is not treated as a folder, so the link itself is
    // removed.
    if (fs::is_directory(fs::symlink_status(path, ec))) return false;  // files only
    return fs::remove(path, ec);
}

bool FileRename(std::string_view oldName, std::string_view newName) {
    if (FileSecureMode() && (NameHasPath(oldName) || NameHasPath(newName))) {
        FileError("In Secure mode you cannot rename file " + std::string(oldName) + " into " +
                  std::string(newName));
        return false;
    }
    fs::path from = MapGamePath(oldName), to = MapGamePath(newName);
    std::error_code ec;
    // Fails when the source is missing or the target already exists, so a rename never overwrites.
    if (!fs::exists(fs::symlink_status(from, ec)) || fs::exists(fs::symlink_status(to, ec))) return false;
    fs::rename(from, to, ec);
    return !ec;
}

bool FileCopy(std::string_view name, std::string_view newName) {
    if (FileSecureMode() && (NameHasPath(name) || NameHasPath(newName))) {
        FileError("In Secure mode you cannot copy file " + std::string(name) + " to " + std::string(newName));
        return false;
    }
    fs::path from = MapGamePath(name), to = MapGamePath(newName);
    std::error_code ec;
    if (!fs::is_regular_file(from, ec)) return false;
    if (fs::equivalent(from, to, ec)) return false;  // copying onto itself would empty it
    // An existing target is overwritten.
    return fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec) && !ec;
}

bool DirectoryCreate(std::string_view name) {
    if (FileSecureMode() && NameHasPath(name)) {
        FileError("In Secure mode you cannot create directory " + std::string(name));
        return false;
    }
    std::error_code ec;
    // Creates every missing parent; an already existing folder is not an error, so the result is
    // true.
    fs::create_directories(MapGamePath(name), ec);
    return !ec;
}

// -----------------------------------------------------------------------------
// [SECTION] Directory search

namespace {

// Windows wildcard match without regard to ASCII case; "*.*" matches every name.
bool MatchMask(std::string_view name, std::string_view mask) {
    if (mask == "*.*") mask = "*";
    // star remembers the last '*' in the mask, and mark remembers the name position that star
    // currently stops at.
    size_t n = 0, m = 0, star = std::string_view::npos, mark = 0;
    while (n < name.size()) {
        if (m < mask.size() && (mask[m] == '?' || Lower(mask[m]) == Lower(name[n]))) {
            ++n;
            ++m;
        } else if (m < mask.size() && mask[m] == '*') {
            // A '*' first matches nothing.
            star = m++;
            mark = n;
        } else if (star != std::string_view::npos) {
            // After a mismatch the star absorbs one more character and matching resumes, e.g.
            // "*.t?t" against "a.b.txt" backtracks past the first dot.
            m = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == '*') ++m;
    return m == mask.size();
}

bool NameLess(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return Lower(x) < Lower(y); });
}

// The search runs over a sorted snapshot taken when it starts, so the order is
// the same on every run and entries added meanwhile cannot confuse it.
struct RFileSearch {
    std::vector<std::string> names;
    size_t next = 0;
};
RFileSearch g_search;

}  // namespace

std::string FileFindFirst(std::string_view mask, int attr) {
    // Starting a search drops any earlier one.
    FileFindClose();
    std::string path = MapGamePath(mask);
    size_t slash = path.find_last_of('/');
    // The folder keeps its trailing slash; a mask without a slash searches ".".
    fs::path folder = slash == std::string::npos ? fs::path(".") : fs::path(path.substr(0, slash + 1));
    std::string pattern = slash == std::string::npos ? path : path.substr(slash + 1);
    // A mask ending in a slash finds nothing.
    if (pattern.empty()) return {};
    // Entries with these attributes show only when the filter asks for them.
    const int special = fa_hidden | fa_sysfile | fa_volumeid | fa_directory;
    // Missing entries are skipped. Hidden, system, volume and directory entries appear only when
    // attr has their bit, so attr 0 lists plain and read-only files.
    auto wanted = [&](int have) { return have >= 0 && (have & special & ~attr) == 0; };
    std::vector<std::string> names;
    std::error_code ec;
    // Iteration stops at the first error.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (MatchMask(name, pattern) && wanted(EntryAttributes(it->path(), name))) names.push_back(name);
    }
    // An error with no names yet ends the search empty; a partial listing is kept.
    if (ec && names.empty()) return {};
    std::sort(names.begin(), names.end(), NameLess);
    // The game's system lists "." and ".." for every folder but a root.
    if ((attr & fa_directory) != 0 && fs::canonical(folder, ec) != "/") {
        // Each match goes to the front, so the list starts ".", "..".
        for (const char* dots : {"..", "."}) {
            if (MatchMask(dots, pattern)) names.insert(names.begin(), dots);
        }
    }
    g_search.names = std::move(names);
    // Returns the first name, or "" if the list is empty.
    return FileFindNext();
}

std::string FileFindNext() {
    // "" marks the end of the listing.
    if (g_search.next >= g_search.names.size()) return {};
    return g_search.names[g_search.next++];
}

void FileFindClose() {
    g_search = RFileSearch();
}

// -----------------------------------------------------------------------------
// [SECTION] Disk space

namespace {

// The folder whose file system a drive argument names, or "" for an invalid one.
std::string DriveFolder(std::string_view drive) {
    // An empty drive means the current folder.
    if (drive.empty()) return ".";
    char letter = drive[0];
    if (letter >= 'a' && letter <= 'z') letter = char(letter - 'a' + 'A');
    // Any letter means the root file system, e.g. "c:" and "D" both give "/"; a non-letter like
    // "1" is invalid.
    return letter >= 'A' && letter <= 'Z' ? "/" : "";
}

}  // namespace

int64_t DiskFree(std::string_view drive) {
    std::string folder = DriveFolder(drive);
    if (folder.empty()) return -1;
    std::error_code ec;
    fs::space_info s = fs::space(folder, ec);
    return ec ? -1 : int64_t(s.available);
}

int64_t DiskSize(std::string_view drive) {
    std::string folder = DriveFolder(drive);
    if (folder.empty()) return -1;
    std::error_code ec;
    fs::space_info s = fs::space(folder, ec);
    return ec ? -1 : int64_t(s.capacity);
}
