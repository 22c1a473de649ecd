/*
 * Loads and saves extension packages: a package record holds file records, each holding function
 * and constant records, followed by one substituted block with a compressed stream for each file
 * that has contents. Loading reads the records first, then the block, writing library and other
 * files below the temporary folder. It then trims the function names and cuts script-file contents
 * into one script per function. Each record begins with its version, and a mismatch fails the
 * load. The writers emit the same layout, and the lookups search files, then functions, in stored
 * order.
 */
#include "data/Extension_Class.h"

#include <filesystem>
#include <fstream>

#include "core/Function_Report.h"
#include "core/Function_Secure.h"
#include "core/Runner_Progress.h"
#include "core/Support_Stream.h"
#include "core/Support_Trace.h"
#include "data/DataNew_Class.h"

namespace fs = std::filesystem;

namespace {
// Drops every byte up to and including space from both ends, so control characters go too.
std::string Trim(const std::string& t) {
    size_t a = 0, b = t.size();
    while (a < b && uint8_t(t[a]) <= ' ') ++a;
    while (b > a && uint8_t(t[b - 1]) <= ' ') --b;
    return t.substr(a, b - a);
}

// Script files are read one byte per character; bytes above 127 are Latin-1.
void AppendLatin1(std::string& out, uint8_t c) {
    if (c < 0x80) {
        out += char(c);
    } else {
        // Two-byte UTF-8 form of a Latin-1 byte: 0xE9 becomes 0xC3 0xA9.
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    }
}

bool StartsWithDefine(const std::string& line) {
    // A case-sensitive prefix test; a line with leading blanks before "#define" does not start a
    // section.
    return line.rfind("#define", 0) == 0;
}

// True when `base` or a part of `relative` below it already exists as a
// symbolic link: writing there would land wherever the link points.
bool ReachesThroughLink(fs::path path, const fs::path& relative) {
    // The error code keeps a failed status from throwing, and a part that does not exist reads as
    // no link.
    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(path, ec))) return true;
    // Checks each longer prefix in turn: base/a, then base/a/b, and so on.
    for (const auto& part : relative) {
        path /= part;
        if (fs::is_symlink(fs::symlink_status(path, ec))) return true;
    }
    return false;
}
}  // namespace

// -----------------------------------------------------------------------------
// Records

bool CExtensionFunction::LoadFromExeStream(CStream& s) {
    Clear();
    if (s.ReadInteger() != kVersion) return false;
    s_name = s.ReadString();
    s_extname = s.ReadString();
    s_kind = s.ReadInteger();
    s_id = s.ReadInteger();
    s_argcount = s.ReadInteger();
    // All 17 argument types are read whatever s_argcount says, so the record has a fixed size.
    for (int32_t& t : s_argtype) t = s.ReadInteger();
    s_returntype = s.ReadInteger();
    // A return type outside 1..2 is treated as 2 (real).
    if (s_returntype < 1 || s_returntype > 2) s_returntype = 2;
    return true;
}

void CExtensionFunction::SaveToExeStream(CStream& s) const {
    s.WriteInteger(kVersion);
    s.WriteString(s_name);
    s.WriteString(s_extname);
    s.WriteInteger(s_kind);
    s.WriteInteger(s_id);
    s.WriteInteger(s_argcount);
    for (int32_t t : s_argtype) s.WriteInteger(t);
    s.WriteInteger(s_returntype);
}

bool CExtensionConstant::LoadFromExeStream(CStream& s) {
    Clear();
    if (s.ReadInteger() != kVersion) return false;
    s_name = s.ReadString();
    s_value = s.ReadString();
    return true;
}

void CExtensionConstant::SaveToExeStream(CStream& s) const {
    s.WriteInteger(kVersion);
    s.WriteString(s_name);
    s.WriteString(s_value);
}

// A nested record of another version leaves the stream inside that record;
// everything read after it would be garbage, so the whole file record fails
// (and with it the package) instead of going on out of step.
bool CExtensionFile::LoadFromExeStream(CStream& s) {
    Clear();
    if (s.ReadInteger() != kVersion) return false;
    s_filename = s.ReadString();
    s_kind = s.ReadInteger();
    s_init = s.ReadString();
    s_final = s.ReadString();
    int32_t functions = s.ReadInteger();
    for (int32_t i = 0; i < functions; ++i) {
        if (!s_functions.emplace_back().LoadFromExeStream(s)) return false;
    }
    int32_t constants = s.ReadInteger();
    for (int32_t i = 0; i < constants; ++i) {
        if (!s_constants.emplace_back().LoadFromExeStream(s)) return false;
    }
    return true;
}

void CExtensionFile::SaveToExeStream(CStream& s) const {
    s.WriteInteger(kVersion);
    s.WriteString(s_filename);
    s.WriteInteger(s_kind);
    s.WriteString(s_init);
    s.WriteString(s_final);
    s.WriteInteger(s_cfunctions());
    for (const auto& f : s_functions) f.SaveToExeStream(s);
    s.WriteInteger(s_cconstants());
    for (const auto& c : s_constants) c.SaveToExeStream(s);
}

void CExtensionFile::CreateScripts(const std::vector<uint8_t>& contents) {
    for (auto& f : s_functions) f.s_script.clear();
    // Only script files (kind 2) get bodies; the loop above leaves every other kind with empty
    // scripts.
    if (s_kind != 2) return;

    std::vector<std::string> lines;
    std::string line;
    for (uint8_t c : contents) {
        // CR ends a line and LF is dropped, so CRLF and a lone CR both split lines, while a lone
        // LF joins its neighbours.
        if (c == 13) {
            lines.push_back(std::move(line));
            line.clear();
        } else if (c != 10) {
            AppendLatin1(line, c);
        }
    }
    // A last line without CR is kept unless it is empty.
    if (!line.empty()) lines.push_back(std::move(line));

    size_t i = 0;
    while (i < lines.size() && !StartsWithDefine(lines[i])) ++i;
    while (i < lines.size()) {
        // The name is the rest of the line after the seven characters of "#define", trimmed:
        // "#define  foo " gives "foo".
        std::string name = Trim(lines[i].substr(7));
        std::string body;
        for (++i; i < lines.size() && !StartsWithDefine(lines[i]); ++i) {
            // Body lines are joined with CRLF, with none added after the last line.
            if (!body.empty()) body += "\r\n";
            body += lines[i];
        }
        for (auto& f : s_functions) {
            // Every function whose external name matches gets this body; a later section with the
            // same name replaces an earlier one.
            if (f.s_extname == name) f.s_script = body;
        }
    }
}

const CExtensionFunction* CExtensionFile::FunctionFindName(std::string_view name) const {
    for (const auto& f : s_functions)
        if (f.s_name == name) return &f;
    return nullptr;
}

const CExtensionFunction* CExtensionFile::FunctionFindId(int32_t id) const {
    for (const auto& f : s_functions)
        if (f.s_id == id) return &f;
    return nullptr;
}

const CExtensionFunction* CExtensionPackage::FunctionFindName(std::string_view name) const {
    for (const auto& file : s_includes)
        if (const CExtensionFunction* f = file.FunctionFindName(name)) return f;
    return nullptr;
}

const CExtensionFunction* CExtensionPackage::FunctionFindId(int32_t id) const {
    for (const auto& file : s_includes)
        if (const CExtensionFunction* f = file.FunctionFindId(id)) return f;
    return nullptr;
}

// -----------------------------------------------------------------------------
// Package and its contents block

bool CExtensionPackage::LoadFromExeStream(CStream& s) {
    Clear();
    if (s.ReadInteger() != kVersion) return false;
    s_name = s.ReadString();
    s_folder = s.ReadString();
    int32_t files = s.ReadInteger();
    for (int32_t i = 0; i < files; ++i) {
        if (!s_includes.emplace_back().LoadFromExeStream(s)) return false;
    }
    auto block = s.ReadStream();
    // The contents are read before the names are trimmed, but CreateScripts runs after, so
    // sections match the trimmed external names.
    if (!ReadContents(*block)) return false;

    for (auto& file : s_includes) {
        for (auto& f : file.s_functions) {
            f.s_name = Trim(f.s_name);
            f.s_extname = Trim(f.s_extname);
            // A function without an external name is looked up under its own name.
            if (f.s_extname.empty()) f.s_extname = f.s_name;
            // With more than four arguments, all 17 argument types become 2 (real).
            if (f.s_argcount > 4) f.s_argtype.fill(2);
        }
    }
    for (auto& file : s_includes) file.CreateScripts(file.s_contents);
    return true;
}

// The block starts with the substitution seed; the bytes from offset 5 on are
// substituted (offset 4 is stored as it is), then one compressed block per file
// with contents follows.
bool CExtensionPackage::ReadContents(CStream& block) {
    // The first four bytes hold the seed itself and are not substituted.
    int32_t seed = block.ReadInteger();
    if (block.Size() > 5) block.Decrypt(seed, 5, 0);

    // Files land below the temporary folder only; a stored name that climbs
    // out of it would let game data overwrite any file of the player.
    auto folder = SafeRelativePath(s_folder);
    // An empty folder means files go straight into the temporary folder; a non-empty one that
    // SafeRelativePath gives nothing for fails the whole package.
    if (!s_folder.empty() && !folder) return false;
    fs::path dir = fs::path(TempFolder()) / (folder ? *folder : std::string());
    bool dirMade = false;

    for (auto& file : s_includes) {
        // Kind 3 files have no stream here, so the streams follow the include order with those
        // files skipped, exactly as SaveToExeStream writes them.
        if (file.s_kind == 3) continue;
        auto data = block.ReadStreamC();
        file.s_contents = std::move(data->Bytes());
        // Script files keep their contents only in memory; only kinds 1 and 4 are written to disk.
        if (file.s_kind != 1 && file.s_kind != 4) continue;
        auto name = SafeRelativePath(file.s_filename);
        // One unusable file name fails the whole package, not just that file.
        if (!name) return false;
        if (TempFolder().empty()) continue;  // start-up could not make one; nothing to write into
        if (ReachesThroughLink(TempFolder(), fs::path(folder ? *folder : std::string()) / *name)) {
            Trace("Extension file " + file.s_filename + " not written: its path holds a symbolic link");
            continue;
        }
        std::error_code ec;
        // The folder is made once, and only when a file is actually written; creation errors end
        // up in ec and do not stop the loop.
        if (!dirMade) {
            fs::create_directories(dir, ec);
            dirMade = true;
        }
        fs::path target = dir / *name;
        fs::create_directories(target.parent_path(), ec);
        // trunc replaces any file already at that path.
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(file.s_contents.data()),
                  std::streamsize(file.s_contents.size()));
    }
    return true;
}

void CExtensionPackage::SaveToExeStream(CStream& s, int32_t seed) const {
    s.WriteInteger(kVersion);
    s.WriteString(s_name);
    s.WriteString(s_folder);
    s.WriteInteger(s_cincludes());
    for (const auto& f : s_includes) f.SaveToExeStream(s);
    CStream block;
    block.WriteInteger(seed);
    for (const auto& f : s_includes) {
        // One compressed stream per file that has contents, in include order, matching what
        // ReadContents expects.
        if (f.s_kind != 3) block.WriteStreamC(CStream(f.s_contents));
    }
    // The same size test as in ReadContents, so a block holding only the seed is left as it is.
    if (block.Size() > 5) block.Encrypt(seed, 5, 0);
    s.WriteStream(block);
}
