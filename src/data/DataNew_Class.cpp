/*
 * Implements the run-time side of included files and game information. It provides a hook for
 * freeing renderer textures, turns stored names into local paths, and defines the record format of
 * each included file and of the game information block. CDataFile reads and writes its fields in
 * one fixed order. At game start, Prepare picks a target through TargetPath, which combines the
 * secure-mode check with SafeRelativePath, writes the bytes through ExportIt and may then drop
 * them from memory. Remove later deletes only what Prepare wrote. RGameInfo keeps all its fields
 * in one compressed sub-stream whose order must match SaveToStream.
 */
#include "data/DataNew_Class.h"

#include <filesystem>
#include <fstream>

#include "core/Function_Report.h"
#include "core/Function_Secure.h"
#include "core/Runner_Progress.h"
#include "core/Support_Stream.h"
#include "core/Support_Trace.h"

namespace fs = std::filesystem;

// -----------------------------------------------------------------------------
// [SECTION] Textures

namespace {
// Stays null until SetTextureRelease installs a routine; until then ReleaseTexture only resets
// ids.
TTextureRelease g_textureRelease = nullptr;
}  // namespace

void SetTextureRelease(TTextureRelease release) {
    g_textureRelease = release;
}

// Negative ids mean no texture, so only ids >= 0 reach the installed routine; the id becomes -1
// either way, so a second call frees nothing.
void ReleaseTexture(int& tex) {
    if (tex >= 0 && g_textureRelease) g_textureRelease(tex);
    tex = -1;
}

// -----------------------------------------------------------------------------
// [SECTION] Paths

std::string LocalPath(std::string_view stored) {
    // Only backslashes change, and a drive prefix or leading slash stays: "C:\data\a.txt" becomes
    // "C:/data/a.txt".
    std::string path(stored);
    for (char& c : path) {
        if (c == '\\') c = '/';
    }
    return path;
}

std::optional<std::string> SafeRelativePath(std::string_view stored) {
    std::string path = LocalPath(stored);
    // After conversion "\dir\f" starts with "/" and is refused here just like "/dir/f".
    if (path.empty() || path.front() == '/') return std::nullopt;
    // A drive letter ("C:...") is absolute on the system that made the game.
    if (path.size() >= 2 && path[1] == ':') return std::nullopt;
    fs::path p(path);
    // Each path component is compared whole, so "a/../b" is refused even though it stays inside,
    // while "a..b" passes as one component.
    for (const auto& part : p) {
        if (part == "..") return std::nullopt;
    }
    // A trailing separator, as in "sub/", leaves an empty file name.
    if (p.filename().empty()) return std::nullopt;  // names a folder, not a file
    return path;
}

// -----------------------------------------------------------------------------
// [SECTION] CDataFile

bool CDataFile::LoadFromStream(CStream& s) {
    // Clear resets every field, including s_written, so nothing from an earlier record survives
    // into this one.
    Clear();
    if (s.ReadInteger() != kVersion) return false;
    s_filename = s.ReadString();
    s_origname = s.ReadString();
    s_exists = s.ReadBoolean();
    s_size = s.ReadInteger();
    s_store = s.ReadBoolean();
    // Bytes are present only when the file both exists and is stored; every read here must stay in
    // the order SaveToStream writes.
    if (s_exists && s_store) {
        int32_t len = s.ReadInteger();
        // The length is checked against the bytes left before resizing, so a corrupt negative or
        // huge length throws instead of allocating.
        if (len < 0 || size_t(len) > s.Remaining()) throw EStreamRead("included file data");
        s_data.resize(size_t(len));
        s.ReadBytes(s_data.data(), s_data.size());
    }
    s_exportaction = s.ReadInteger();
    s_exportdir = s.ReadString();
    s_overwrite = s.ReadBoolean();
    s_freedata = s.ReadBoolean();
    s_removeend = s.ReadBoolean();
    return true;
}

void CDataFile::SaveToStream(CStream& s) const {
    s.WriteInteger(kVersion);
    s.WriteString(s_filename);
    s.WriteString(s_origname);
    s.WriteBoolean(s_exists);
    s.WriteInteger(s_size);
    s.WriteBoolean(s_store);
    if (s_exists && s_store) {
        // The length is written even for zero bytes, matching the read of len whenever s_exists
        // and s_store are both set.
        s.WriteInteger(int32_t(s_data.size()));
        s.WriteBytes(s_data.data(), s_data.size());
    }
    s.WriteInteger(s_exportaction);
    s.WriteString(s_exportdir);
    s.WriteBoolean(s_overwrite);
    s.WriteBoolean(s_freedata);
    s.WriteBoolean(s_removeend);
}

bool CDataFile::ExportIt(const std::string& path) const {
    if (!s_exists) return false;
    std::error_code ec;
    // An existing file is kept unless s_overwrite; an error while checking sets ec and counts as
    // absent, so the write is tried.
    if (fs::exists(path, ec) && !s_overwrite) return false;
    // trunc replaces old content, so a shorter file leaves no tail of the previous one.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(s_data.data()), std::streamsize(s_data.size()));
    // The stream state after writing turns a failed or short write into false.
    return bool(out);
}

std::optional<std::string> CDataFile::TargetPath(bool reportRefusal) const {
    // Either separator counts, since stored names may use backslashes or slashes.
    bool hasSeparator = s_filename.find_first_of("\\/") != std::string::npos;
    // In secure mode only a bare file name may be exported; "sub\a.txt" is refused before the path
    // checks run.
    if (FileSecureMode() && hasSeparator) {
        if (reportRefusal) FileError("In secure mode you cannot export a data file to " + s_filename);
        return std::nullopt;
    }
    auto name = SafeRelativePath(s_filename);
    if (!name) {
        // A name that climbs out of its folder could overwrite any file of the player.
        if (reportRefusal) FileError("Refused to export the data file " + s_filename + ": unsafe file name");
        return std::nullopt;
    }
    // Any value other than 1, 2 or 3, including 0, gives no target, so nothing is written or
    // removed for it.
    switch (s_exportaction) {
        case 1:
            if (TempFolder().empty()) return std::nullopt;  // start-up could not make one
            return TempFolder() + "/" + *name;
        case 2:
            return *name;
        case 3:
            if (FileSecureMode()) {
                if (reportRefusal) {
                    FileError("In secure mode you cannot export a data file to an indicated directory.");
                }
                return std::nullopt;
            }
            // Unlike the name, the folder may be absolute: s_exportdir "D:\out" with name "a.txt"
            // gives "D:/out/a.txt".
            return LocalPath(s_exportdir) + "/" + *name;
        default:
            return std::nullopt;
    }
}

bool CDataFile::Prepare() {
    if (!s_exists) return false;
    // Action 0 succeeds without writing, and the data then stays in memory even when s_freedata is
    // set.
    if (s_exportaction == 0) return true;
    // s_written keeps the outcome so that Remove deletes only a file this run produced.
    s_written = Export();
    if (s_freedata) Discard();  // whatever the export gave
    return s_written;
}

bool CDataFile::Export() const {
    // Refusals are reported here, while Remove asks TargetPath silently.
    auto path = TargetPath(true);
    if (!path) return false;
    std::error_code ec;
    // Folders are made before ExportIt, whose ofstream cannot open a file in a missing folder;
    // errors land in ec and show up as that open failing.
    if (s_exportaction == 1) fs::create_directories(TempFolder(), ec);
    if (s_exportaction == 3 && !s_exportdir.empty()) fs::create_directories(LocalPath(s_exportdir), ec);
    return ExportIt(*path);
}

void CDataFile::Remove() const {
    // Only a file this run wrote: one that was there before is the player's.
    if (!s_removeend || s_exportaction == 0 || !s_written) return;
    // The path is recomputed from the record's fields rather than kept from Prepare.
    auto path = TargetPath(false);
    if (!path) return;
    std::error_code ec;
    // Errors, including a file already gone, are absorbed by ec.
    fs::remove(*path, ec);
}

void CDataFile::Discard() {
    s_data.clear();
    // clear keeps the capacity, so shrink_to_fit is asked to return the memory; clearing s_exists
    // makes a later ExportIt return false.
    s_data.shrink_to_fit();
    s_exists = false;
}

// -----------------------------------------------------------------------------
// [SECTION] RGameInfo

bool RGameInfo::LoadFromStream(CStream& s) {
    *this = RGameInfo();
    // Every field comes from one compressed block, and the rich text is a further sub-stream
    // inside it, so the order must mirror SaveToStream.
    auto block = s.ReadStreamC();
    CStream& b = *block;
    color = b.ReadInteger();
    showInWindow = b.ReadBoolean();
    caption = b.ReadString();
    left = b.ReadInteger();
    top = b.ReadInteger();
    width = b.ReadInteger();
    height = b.ReadInteger();
    border = b.ReadBoolean();
    sizeable = b.ReadBoolean();
    stayOnTop = b.ReadBoolean();
    pause = b.ReadBoolean();
    auto rich = b.ReadStream();
    text = std::move(rich->Bytes());
    return true;
}

void RGameInfo::SaveToStream(CStream& s) const {
    // Fields go into a separate stream first so the whole record can be written as one compressed
    // block at the end.
    CStream b;
    b.WriteInteger(color);
    b.WriteBoolean(showInWindow);
    b.WriteString(caption);
    b.WriteInteger(left);
    b.WriteInteger(top);
    b.WriteInteger(width);
    b.WriteInteger(height);
    b.WriteBoolean(border);
    b.WriteBoolean(sizeable);
    b.WriteBoolean(stayOnTop);
    b.WriteBoolean(pause);
    // The rich text is wrapped in its own stream to match the ReadStream call in LoadFromStream.
    b.WriteStream(CStream(text));
    s.WriteStreamC(b);
}
