// DataNew_Class: the resource tables, the included files and the game
// information record.
//
// [SECTION] CResourceTable  - one table per resource kind, index = resource id
// [SECTION] CDataFile       - an included file: record I/O, export and removal
// [SECTION] RGameInfo       - the game information record
// [SECTION] Paths           - turning stored names into safe local paths
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CStream;

// -----------------------------------------------------------------------------
// [SECTION] CResourceTable
// Two parallel arrays: the owned resources (null = deleted / never stored) and
// their names. Slots are never reused; run-time additions are appended.
template <class T>
class CResourceTable {
  public:
    std::vector<std::unique_ptr<T>> items;
    std::vector<std::string> names;

    int Count() const { return int(items.size()); }
    bool Exists(int id) const { return id >= 0 && id < Count() && items[size_t(id)] != nullptr; }
    T* Get(int id) const { return Exists(id) ? items[size_t(id)].get() : nullptr; }
    std::string Name(int id) const { return Exists(id) ? names[size_t(id)] : std::string("<undefined>"); }
    int Find(std::string_view name) const {
        for (int i = 0; i < Count(); ++i) {
            if (items[size_t(i)] && names[size_t(i)] == name) return i;
        }
        return -1;
    }
    // Appends a run-time addition named "__new" + kind + index; returns its id.
    int Add(std::unique_ptr<T> item, std::string_view kind) {
        int id = Count();
        items.push_back(std::move(item));
        names.push_back("__new" + std::string(kind) + std::to_string(id));
        return id;
    }
    // Appends a slot as stored (item may be null for an empty slot).
    void Append(std::unique_ptr<T> item, std::string name) {
        items.push_back(std::move(item));
        names.push_back(std::move(name));
    }
    void Clear() {
        items.clear();
        names.clear();
    }
};

// Textures of sprites, backgrounds and fonts are ids of the renderer's table. A
// record frees its own through the routine the renderer installs the first time
// it makes one (until then there is nothing to free). Sets `tex` to -1.
using TTextureRelease = void (*)(int tex);
void SetTextureRelease(TTextureRelease release);
void ReleaseTexture(int& tex);

// -----------------------------------------------------------------------------
// [SECTION] CDataFile
class CDataFile {
  public:
    static constexpr int kVersion = 800;

    std::string s_filename;
    std::string s_origname;
    bool s_exists = false;
    int32_t s_size = 0;
    bool s_store = false;
    std::vector<uint8_t> s_data;
    int32_t s_exportaction = 2;  // 0 none, 1 temporary folder, 2 working folder, 3 s_exportdir
    std::string s_exportdir;
    bool s_overwrite = false;
    bool s_freedata = true;
    bool s_removeend = true;

    void Clear() { *this = CDataFile(); }
    bool LoadFromStream(CStream& s);
    void SaveToStream(CStream& s) const;

    // Writes the data to `path` when it exists and the file is absent or may be
    // overwritten. False when nothing was written (also on a write error).
    bool ExportIt(const std::string& path) const;
    // Exports according to s_exportaction, then drops the data when s_freedata.
    bool Prepare();
    // Deletes the exported file at the end of the game when s_removeend and
    // Prepare wrote it.
    void Remove() const;
    // Drops the data from memory.
    void Discard();

  private:
    bool s_written = false;  // Prepare wrote the file (not stored)

    bool Export() const;
    // The file the export action names, or nothing when it may not be used.
    std::optional<std::string> TargetPath(bool reportRefusal) const;
};

// -----------------------------------------------------------------------------
// [SECTION] RGameInfo
// Stored as one compressed block right after the help section's version.
struct RGameInfo {
    int32_t color = 0xFFFFE1;
    bool showInWindow = false;
    std::string caption = "Game Information";
    int32_t left = -1, top = -1, width = 600, height = 400;
    bool border = true, sizeable = true, stayOnTop = false, pause = true;
    std::vector<uint8_t> text;  // rich text

    bool LoadFromStream(CStream& s);
    void SaveToStream(CStream& s) const;
    bool operator==(const RGameInfo&) const = default;
};

// -----------------------------------------------------------------------------
// [SECTION] Paths
// A stored relative name ("\" or "/" separated) as a relative local path, or
// nothing when it is empty, absolute, or would leave its folder through "..".
std::optional<std::string> SafeRelativePath(std::string_view stored);
// A stored folder name with "\" mapped to "/" (may be absolute).
std::string LocalPath(std::string_view stored);
