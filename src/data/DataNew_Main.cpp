/*
 * Reads and writes the game's stored data: the settings record, then a header and sixteen sections
 * in a fixed order, each preceded by its version. LoadSections walks kSections, reporting progress
 * and checking each version before calling that section's reader; a mismatch or a failed reader
 * shows one error and stops. Most readers locate every compressed entry by its length field,
 * decode the entries on one or two threads through ForEachBlock, and fill the tables only when all
 * succeed. Writers mirror the readers through the same list and pass along a seed generator for
 * extension packages. Exports, removes and prints the loaded data.
 */
#include "data/DataNew_Main.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <iterator>
#include <ostream>
#include <thread>

#include "core/Code_Settings.h"
#include "core/Runner_Progress.h"
#include "core/Support_Stream.h"

// Index:
// [SECTION] Settings record
// [SECTION] Entry blocks     - decoding a section's compressed entries, on both cores
// [SECTION] Section readers  - one per section, in stored order
// [SECTION] Section writers
// [SECTION] The section list - order, versions, progress texts
// [SECTION] Game information printout

namespace {
// Shared by the settings and section failures, so the player sees the same message for either.
constexpr const char* kResourceDataError = "Error: Error in resource data.";
}

// -----------------------------------------------------------------------------
// [SECTION] Settings record

void RGameSettings::LoadFromStream(CStream& s) {
    // The stream has no field tags, so the reads must follow SaveToStream's order exactly.
    opt_fullscreen = s.ReadBoolean();
    opt_interpolate = s.ReadBoolean();
    opt_noborder = s.ReadBoolean();
    opt_showcursor = s.ReadBoolean();
    opt_scaling = s.ReadInteger();
    opt_sizeable = s.ReadBoolean();
    opt_stayontop = s.ReadBoolean();
    opt_windowcolor = s.ReadInteger();
    opt_changeresolution = s.ReadBoolean();
    opt_colordepth = s.ReadInteger();
    opt_resolution = s.ReadInteger();
    opt_frequency = s.ReadInteger();
    opt_nobuttons = s.ReadBoolean();
    opt_graphicsflags = s.ReadInteger();
    opt_noscreensaver = s.ReadBoolean();
    opt_keyF4 = s.ReadBoolean();
    opt_keyF1 = s.ReadBoolean();
    opt_keyEsc = s.ReadBoolean();
    opt_keyF5F6 = s.ReadBoolean();
    opt_keyF9 = s.ReadBoolean();
    opt_closeasesc = s.ReadBoolean();
    opt_priority = s.ReadInteger();
    opt_freezeonfocus = s.ReadBoolean();
    opt_showprogressbar = s.ReadBoolean();
    // The bar bitmaps are in the stream only when the progress bar is shown, so the flag has to be
    // read first.
    if (opt_showprogressbar) {
        opt_barback = s.ReadBitmap();
        opt_barfront = s.ReadBitmap();
    }
    opt_loadimage = s.ReadBitmap();
    opt_loadtransparent = s.ReadBoolean();
    opt_loadalpha = s.ReadInteger();
    opt_scalebar = s.ReadBoolean();
    opt_displayerrors = s.ReadBoolean();
    opt_logerrors = s.ReadBoolean();
    opt_abortonerror = s.ReadBoolean();
    opt_flags = s.ReadInteger();
    // LoadSettings sets version before this runs; records older than kCreateEventFirstVersion end
    // at opt_flags.
    if (version >= kCreateEventFirstVersion) {
        opt_reserved = s.ReadInteger();
        opt_createeventfirst = s.ReadBoolean();
    }
}

void RGameSettings::SaveToStream(CStream& s) const {
    s.WriteBoolean(opt_fullscreen);
    s.WriteBoolean(opt_interpolate);
    s.WriteBoolean(opt_noborder);
    s.WriteBoolean(opt_showcursor);
    s.WriteInteger(opt_scaling);
    s.WriteBoolean(opt_sizeable);
    s.WriteBoolean(opt_stayontop);
    s.WriteInteger(opt_windowcolor);
    s.WriteBoolean(opt_changeresolution);
    s.WriteInteger(opt_colordepth);
    s.WriteInteger(opt_resolution);
    s.WriteInteger(opt_frequency);
    s.WriteBoolean(opt_nobuttons);
    s.WriteInteger(opt_graphicsflags);
    s.WriteBoolean(opt_noscreensaver);
    s.WriteBoolean(opt_keyF4);
    s.WriteBoolean(opt_keyF1);
    s.WriteBoolean(opt_keyEsc);
    s.WriteBoolean(opt_keyF5F6);
    s.WriteBoolean(opt_keyF9);
    s.WriteBoolean(opt_closeasesc);
    s.WriteInteger(opt_priority);
    s.WriteBoolean(opt_freezeonfocus);
    s.WriteBoolean(opt_showprogressbar);
    if (opt_showprogressbar) {
        s.WriteBitmap(opt_barback.get());
        s.WriteBitmap(opt_barfront.get());
    }
    s.WriteBitmap(opt_loadimage.get());
    s.WriteBoolean(opt_loadtransparent);
    s.WriteInteger(opt_loadalpha);
    s.WriteBoolean(opt_scalebar);
    s.WriteBoolean(opt_displayerrors);
    s.WriteBoolean(opt_logerrors);
    s.WriteBoolean(opt_abortonerror);
    s.WriteInteger(opt_flags);
    // Uses the same version test as loading, so a record keeps the layout its version is read
    // with.
    if (version >= kCreateEventFirstVersion) {
        s.WriteInteger(opt_reserved);
        s.WriteBoolean(opt_createeventfirst);
    }
}

bool LoadSettings(CStream& s, RGameSettings& settings) {
    // Reset to defaults first so that a rejected version leaves no fields from a previous load.
    settings = RGameSettings();
    int32_t version = s.ReadInteger();
    // Only a lower bound is checked; the version is kept so that LoadFromStream can decide on the
    // trailing fields.
    if (version < RGameSettings::kMinVersion) return false;
    settings.version = version;
    auto block = s.ReadStreamC();
    settings.LoadFromStream(*block);
    return true;
}

// The settings the script language consults live with the language.
static void ApplyScriptSettings(const RGameSettings& g) {
    // Copies the error options into the script settings; two of them come from accessor calls
    // rather than stored fields.
    RScriptSettings& s = ScriptSettings();
    s.displayErrors = g.opt_displayerrors;
    s.logErrors = g.opt_logerrors;
    s.abortOnError = g.opt_abortonerror;
    s.uninitializedZero = g.opt_uninitializedzero();
    s.argumentCheck = g.opt_argumenterrors();
}

bool LoadSettings(CStream& s) {
    // The script settings change only after a successful load.
    if (LoadSettings(s, GameData().settings)) {
        ApplyScriptSettings(GameData().settings);
        return true;
    }
    ShowMessage(kResourceDataError);
    return false;
}

void SaveSettings(CStream& s, const RGameSettings& settings) {
    // The version sits outside the compressed block, where LoadSettings reads it before
    // ReadStreamC.
    s.WriteInteger(settings.version);
    CStream block;
    settings.SaveToStream(block);
    s.WriteStreamC(block);
}

// -----------------------------------------------------------------------------
// [SECTION] Entry blocks
//
// Most sections are a count of compressed blocks that do not depend on each
// other. The blocks are located first (a cheap scan of length fields), then
// inflated and parsed on up to two threads, and installed in stored order. The
// first failing entry in stored order decides the outcome, exactly as reading
// them one after the other would.

namespace {
// Where one entry's compressed block lies in the section's stream, so workers can copy it without
// moving the shared read position.
struct BlockSpan {
    size_t offset;  // of the length field
    size_t size;    // length field plus the bytes
};

// Leaves s just past the last block; for example, lengths 10 and 20 starting at offset 100 give
// spans {100, 14} and {114, 24}.
std::vector<BlockSpan> LocateBlocks(CStream& s, int32_t count) {
    std::vector<BlockSpan> spans;
    for (int32_t i = 0; i < count; ++i) {
        size_t at = s.Position();
        int32_t len = s.ReadInteger();
        // A negative length or one past the end throws before seeking, so a corrupt entry cannot
        // move the position beyond the stream.
        if (len < 0 || size_t(len) > s.Remaining()) throw EStreamRead("Stream read error");
        s.Seek(s.Position() + size_t(len));
        spans.push_back({at, 4 + size_t(len)});
    }
    return spans;
}

// Failed means the record's loader returned false; ReadError means decoding threw.
enum class EntryResult : uint8_t { Ok, Failed, ReadError };

// Runs parse(i, content) for every block; parse returns false on a record failure.
template <class Parse>
bool ForEachBlock(const CStream& s, const std::vector<BlockSpan>& spans, Parse parse) {
    // Each slot is written by exactly one worker, so the results need no lock.
    std::vector<EntryResult> results(spans.size(), EntryResult::Ok);
    auto work = [&](size_t i) {
        try {
            const uint8_t* at = s.Data() + spans[i].offset;
            // Each worker copies its span into a private stream, so threads never share a read
            // position in s.
            CStream raw(std::vector<uint8_t>(at, at + spans[i].size));
            auto content = raw.ReadStreamC();
            results[i] = parse(i, *content) ? EntryResult::Ok : EntryResult::Failed;
        } catch (const std::exception&) {
            results[i] = EntryResult::ReadError;
        }
    };
    size_t total = 0;
    for (const auto& sp : spans) total += sp.size;
    // hardware_concurrency may return 0, hence the max with 1; the min caps the work at two
    // threads.
    unsigned threads = std::min(2u, std::max(1u, std::thread::hardware_concurrency()));
    // A helper thread is used only for two or more entries totalling at least 256 << 10 = 262144
    // bytes; smaller sections decode on the calling thread.
    if (threads > 1 && spans.size() > 1 && total >= (256u << 10)) {
        std::atomic<size_t> next{0};
        auto worker = [&] {
            // fetch_add hands out each index once, so the two threads split the entries without
            // overlap.
            for (size_t i; (i = next.fetch_add(1)) < spans.size();) work(i);
        };
        std::thread helper(worker);
        // The calling thread works too, then waits for the helper before the results are read.
        worker();
        helper.join();
    } else {
        for (size_t i = 0; i < spans.size(); ++i) work(i);
    }
    // Scanning in stored order lets the first problem decide: if entry 2 Failed and entry 5 had a
    // ReadError, the result is false, just as a sequential read would have stopped at entry 2.
    for (EntryResult r : results) {
        if (r == EntryResult::ReadError) throw EStreamRead("Stream read error");
        if (r == EntryResult::Failed) return false;
    }
    return true;
}

// Reads a section of "kind A" entries: Boolean exists, String name, record.
template <class T, class Load>
bool LoadKindA(CStream& s, CResourceTable<T>& table, Load load) {
    // Cleared first, so the table stays empty after a failure.
    table.Clear();
    int32_t count = s.ReadInteger();
    auto spans = LocateBlocks(s, count);
    std::vector<std::unique_ptr<T>> items(spans.size());
    std::vector<std::string> names(spans.size());
    bool ok = ForEachBlock(s, spans, [&](size_t i, CStream& c) {
        // A false flag is an empty slot: it keeps a null item and an empty name so that ids stay
        // equal to stored indexes.
        if (!c.ReadBoolean()) return true;
        names[i] = c.ReadString();
        items[i] = std::make_unique<T>();
        return bool(load(*items[i], c));
    });
    // A failed section leaves nothing half-read behind in the table.
    if (!ok) return false;
    // Appended in stored order, so each id equals its entry's index.
    for (size_t i = 0; i < spans.size(); ++i) table.Append(std::move(items[i]), std::move(names[i]));
    return true;
}

template <class T>
bool LoadKindA(CStream& s, CResourceTable<T>& table) {
    // The default loader, for kinds whose record needs nothing beyond the stream.
    return LoadKindA(s, table, [](T& item, CStream& c) { return item.LoadFromStream(c); });
}

template <class T>
void SaveKindA(CStream& s, const CResourceTable<T>& table) {
    // Deleted slots are still written, as a false flag, so ids survive a save and a reload.
    s.WriteInteger(table.Count());
    for (int i = 0; i < table.Count(); ++i) {
        CStream entry;
        const T* item = table.Get(i);
        entry.WriteBoolean(item != nullptr);
        if (item) {
            entry.WriteString(table.names[size_t(i)]);
            item->SaveToStream(entry);
        }
        // Each entry is compressed on its own, matching the per-entry blocks LoadKindA locates.
        s.WriteStreamC(entry);
    }
}

// The sections that are a plain table of one resource kind.
template <auto Table>
bool LoadTable(CStream& s, RGameData& g) {
    // Table is a pointer to an RGameData member, so one instantiation serves each resource kind in
    // kSections.
    return LoadKindA(s, g.*Table);
}
template <auto Table>
void SaveTable(CStream& s, const RGameData& g, uint64_t&) {
    SaveKindA(s, g.*Table);
}

int32_t NextSeed(uint64_t& rng) {
    // splitmix64 step: the substitution seed only needs to vary, not to be secret.
    uint64_t z = (rng += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    // Masked to 31 bits so that the seed is never negative.
    return int32_t((z ^ (z >> 31)) & 0x7FFFFFFF);
}
}  // namespace

// -----------------------------------------------------------------------------
// [SECTION] Section readers (the version has been checked by the caller)

namespace {
// Packages are read one after another straight from s rather than as located blocks.
bool LoadExtensions(CStream& s, RGameData& g) {
    g.extensions.clear();
    int32_t count = s.ReadInteger();
    for (int32_t i = 0; i < count; ++i) {
        if (!g.extensions.emplace_back().LoadFromExeStream(s)) {
            // This message comes in addition to the generic one LoadSections shows when the reader
            // returns false.
            ShowMessage("Error in loading extension packages.");
            return false;
        }
    }
    return true;
}

bool LoadTriggers(CStream& s, RGameData& g) {
    g.triggers.Clear();
    int32_t count = s.ReadInteger();
    auto spans = LocateBlocks(s, count);
    std::vector<std::unique_ptr<CTrigger>> items(spans.size());
    bool ok = ForEachBlock(s, spans, [&](size_t i, CStream& c) {
        // A false flag leaves a null slot in items.
        if (!c.ReadBoolean()) return true;
        items[i] = std::make_unique<CTrigger>();
        return items[i]->LoadFromStream(c);
    });
    if (!ok) return false;
    for (auto& t : items) {
        // Triggers store no name beside their record, so the table name comes from each loaded
        // trigger, and empty slots get an empty name.
        std::string name = t ? t->i_name : std::string();
        g.triggers.Append(std::move(t), std::move(name));
    }
    return true;
}

bool LoadConstants(CStream& s, RGameData& g) {
    g.constants.clear();
    int32_t count = s.ReadInteger();
    for (int32_t i = 0; i < count; ++i) {
        // The name goes into a local first because the order in which emplace_back's arguments are
        // evaluated is unspecified; reading both inline could swap name and value.
        std::string name = s.ReadString();
        g.constants.emplace_back(std::move(name), s.ReadString());
    }
    return true;
}

bool LoadRooms(CStream& s, RGameData& g) {
    // Stretched layers take their scale from the backgrounds, which load earlier.
    CRoom::BackgroundSize size = [&g](int index, int& w, int& h) {
        const CBackground* b = g.backgrounds.Get(index);
        if (!b) return false;
        w = b->Width();
        h = b->Height();
        return true;
    };
    if (!LoadKindA(s, g.rooms, [&](CRoom& r, CStream& c) { return r.LoadFromStream(c, size); })) return false;
    // These two counters follow the room entries directly and are read only when every room
    // loaded.
    g.lastInstanceId = s.ReadInteger();
    g.lastTileId = s.ReadInteger();
    return true;
}

bool LoadDataFiles(CStream& s, RGameData& g) {
    // Included files carry no exists flag or name, so every entry yields a record.
    g.datafiles.clear();
    int32_t count = s.ReadInteger();
    auto spans = LocateBlocks(s, count);
    std::vector<std::unique_ptr<CDataFile>> items(spans.size());
    bool ok = ForEachBlock(s, spans, [&](size_t i, CStream& c) {
        items[i] = std::make_unique<CDataFile>();
        return items[i]->LoadFromStream(c);
    });
    if (!ok) return false;
    // The list is replaced only after every entry has loaded.
    g.datafiles = std::move(items);
    return true;
}

bool LoadGameInfo(CStream& s, RGameData& g) {
    // The record reads its own compressed block straight from s.
    return g.gameInfo.LoadFromStream(s);
}

bool LoadLibInitCode(CStream& s, RGameData& g) {
    g.libInitCode.clear();
    int32_t count = s.ReadInteger();
    for (int32_t i = 0; i < count; ++i) g.libInitCode.push_back(s.ReadString());
    return true;
}

bool LoadRoomOrder(CStream& s, RGameData& g) {
    g.roomOrder.clear();
    int32_t count = s.ReadInteger();
    if (count <= 0) return false;  // a game needs a first room
    for (int32_t i = 0; i < count; ++i) g.roomOrder.push_back(s.ReadInteger());
    return true;
}

// -----------------------------------------------------------------------------
// [SECTION] Section writers (the caller writes the version)

void SaveExtensions(CStream& s, const RGameData& g, uint64_t& rng) {
    // Each package takes the next seed from rng, so the sequence of seeds depends only on rng's
    // starting value.
    s.WriteInteger(int32_t(g.extensions.size()));
    for (const auto& p : g.extensions) p.SaveToExeStream(s, NextSeed(rng));
}

void SaveTriggers(CStream& s, const RGameData& g, uint64_t&) {
    s.WriteInteger(g.triggers.Count());
    for (int i = 0; i < g.triggers.Count(); ++i) {
        CStream entry;
        const CTrigger* t = g.triggers.Get(i);
        entry.WriteBoolean(t != nullptr);
        // As when loading, only the record is written for a trigger, with no separate name.
        if (t) t->SaveToStream(entry);
        s.WriteStreamC(entry);
    }
}

void SaveConstants(CStream& s, const RGameData& g, uint64_t&) {
    s.WriteInteger(int32_t(g.constants.size()));
    for (const auto& [name, value] : g.constants) {
        s.WriteString(name);
        s.WriteString(value);
    }
}

void SaveRooms(CStream& s, const RGameData& g, uint64_t&) {
    SaveKindA(s, g.rooms);
    // Written after all rooms, where LoadRooms reads them back.
    s.WriteInteger(g.lastInstanceId);
    s.WriteInteger(g.lastTileId);
}

void SaveDataFiles(CStream& s, const RGameData& g, uint64_t&) {
    // Every entry is written without an exists flag, matching LoadDataFiles.
    s.WriteInteger(int32_t(g.datafiles.size()));
    for (const auto& f : g.datafiles) {
        CStream entry;
        f->SaveToStream(entry);
        s.WriteStreamC(entry);
    }
}

void SaveGameInfo(CStream& s, const RGameData& g, uint64_t&) {
    // The record writes its own compressed block; SaveSections has already written the version.
    g.gameInfo.SaveToStream(s);
}

void SaveLibInitCode(CStream& s, const RGameData& g, uint64_t&) {
    s.WriteInteger(int32_t(g.libInitCode.size()));
    for (const auto& code : g.libInitCode) s.WriteString(code);
}

void SaveRoomOrder(CStream& s, const RGameData& g, uint64_t&) {
    s.WriteInteger(int32_t(g.roomOrder.size()));
    for (int32_t id : g.roomOrder) s.WriteInteger(id);
}

// -----------------------------------------------------------------------------
// [SECTION] The section list

struct Section {
    // percent goes to Progress before the section starts, text is its caption, and version must
    // equal the integer stored before the section.
    int percent;
    const char* text;
    int32_t version;
    bool (*load)(CStream&, RGameData&);
    void (*save)(CStream&, const RGameData&, uint64_t&);
};

// Rows follow the stored order, and a reader may depend on earlier ones, as rooms depend on
// backgrounds; changing a row's order or version makes existing data fail the version check.
constexpr Section kSections[] = {
    {0, "Loading extension packages", 700, LoadExtensions, SaveExtensions},
    {5, "Loading triggers", 800, LoadTriggers, SaveTriggers},
    {6, "Loading constants", 800, LoadConstants, SaveConstants},
    {7, "Loading sounds", 800, LoadTable<&RGameData::sounds>, SaveTable<&RGameData::sounds>},
    {10, "Loading sprites", 800, LoadTable<&RGameData::sprites>, SaveTable<&RGameData::sprites>},
    {23, "Loading backgrounds", 800, LoadTable<&RGameData::backgrounds>, SaveTable<&RGameData::backgrounds>},
    {30, "Loading paths", 800, LoadTable<&RGameData::paths>, SaveTable<&RGameData::paths>},
    {32, "Loading scripts", 800, LoadTable<&RGameData::scripts>, SaveTable<&RGameData::scripts>},
    {34, "Loading fonts", 800, LoadTable<&RGameData::fonts>, SaveTable<&RGameData::fonts>},
    {36, "Loading time lines", 800, LoadTable<&RGameData::timelines>, SaveTable<&RGameData::timelines>},
    {38, "Loading objects", 800, LoadTable<&RGameData::objects>, SaveTable<&RGameData::objects>},
    {40, "Loading rooms", 800, LoadRooms, SaveRooms},
    {43, "Loading included files", 800, LoadDataFiles, SaveDataFiles},
    {45, "Loading help", 800, LoadGameInfo, SaveGameInfo},
    {47, "Loading library init code", 500, LoadLibInitCode, SaveLibInitCode},
    {49, "Loading room order", 700, LoadRoomOrder, SaveRoomOrder},
};
// Compilation fails if the row count changes from 16.
static_assert(std::size(kSections) == 16);
}  // namespace

bool LoadSections(CStream& s, RGameData& g) {
    // A count followed by that many integers, all read and discarded.
    int32_t skipped = s.ReadInteger();
    for (int32_t i = 0; i < skipped; ++i) s.ReadInteger();
    s.ReadInteger();  // reserved
    g.gameId = s.ReadInteger();
    // Fills the whole guid array, whatever its size.
    s.ReadBytes(g.guid.data(), g.guid.size());
    for (const Section& sec : kSections) {
        Progress(sec.percent, sec.text);
        // The version is read before the section's data, and || keeps the reader from running when
        // it does not match.
        if (s.ReadInteger() != sec.version || !sec.load(s, g)) {
            // Tables filled by earlier sections stay filled after a later section fails.
            ShowMessage(kResourceDataError);
            return false;
        }
    }
    return true;
}

bool LoadSections(CStream& s) {
    return LoadSections(s, GameData());
}

void SaveSections(CStream& s, const RGameData& g, uint64_t& rng) {
    // An empty list for the integers LoadSections discards.
    s.WriteInteger(0);  // no skipped integers
    s.WriteInteger(0);  // reserved
    s.WriteInteger(g.gameId);
    s.WriteBytes(g.guid.data(), g.guid.size());
    for (const Section& sec : kSections) {
        // Version first, where LoadSections reads it, then the section's own bytes.
        s.WriteInteger(sec.version);
        sec.save(s, g, rng);
    }
}

bool ExportDataFiles() {
    // A file that cannot be exported is skipped; the game still starts.
    for (auto& f : GameData().datafiles) f->Prepare();
    // The result is true whatever each Prepare returned.
    return true;
}

void RemoveDataFiles() {
    // Each file decides for itself; only files that Prepare wrote with s_removeend set are
    // deleted.
    for (const auto& f : GameData().datafiles) f->Remove();
}

// -----------------------------------------------------------------------------
// [SECTION] Game information printout

namespace {
template <class T>
void PrintTable(std::ostream& out, const char* kind, const CResourceTable<T>& table) {
    // Every slot is listed, with empty ones shown as "(empty)", so printed indexes equal resource
    // ids.
    out << kind << ": " << table.Count() << "\n";
    for (int i = 0; i < table.Count(); ++i) {
        out << "  " << i << " " << (table.Exists(i) ? table.names[size_t(i)] : std::string("(empty)"))
            << "\n";
    }
}
}  // namespace

// Booleans print as 1 or 0 unless out has boolalpha set.
void PrintGameInfo(std::ostream& out, const RGameData& g) {
    const RGameSettings& st = g.settings;
    out << "game id: " << g.gameId << "\n";
    out << "settings version: " << st.version << "\n";
    out << "fullscreen: " << st.opt_fullscreen << "  interpolate: " << st.opt_interpolate
        << "  noborder: " << st.opt_noborder << "  showcursor: " << st.opt_showcursor << "\n";
    out << "scaling: " << st.opt_scaling << "  sizeable: " << st.opt_sizeable
        << "  stayontop: " << st.opt_stayontop << "  windowcolor: " << st.opt_windowcolor << "\n";
    out << "changeresolution: " << st.opt_changeresolution << "  colordepth: " << st.opt_colordepth
        << "  resolution: " << st.opt_resolution << "  frequency: " << st.opt_frequency << "\n";
    out << "nobuttons: " << st.opt_nobuttons << "  graphicsflags: " << st.opt_graphicsflags
        << "  noscreensaver: " << st.opt_noscreensaver << "\n";
    out << "keys F4: " << st.opt_keyF4 << "  F1: " << st.opt_keyF1 << "  Esc: " << st.opt_keyEsc
        << "  F5F6: " << st.opt_keyF5F6 << "  F9: " << st.opt_keyF9 << "  closeasesc: " << st.opt_closeasesc
        << "\n";
    // loadimage prints only whether an image is present.
    out << "priority: " << st.opt_priority << "  freezeonfocus: " << st.opt_freezeonfocus
        << "  showprogressbar: " << st.opt_showprogressbar << "  loadimage: " << (st.opt_loadimage != nullptr)
        << "  loadalpha: " << st.opt_loadalpha << "\n";
    out << "displayerrors: " << st.opt_displayerrors << "  logerrors: " << st.opt_logerrors
        << "  abortonerror: " << st.opt_abortonerror << "  flags: " << st.opt_flags
        << "  createeventfirst: " << st.opt_createeventfirst << "\n";
    out << "extension packages: " << g.extensions.size() << "\n";
    for (const auto& p : g.extensions) out << "  " << p.s_name << "\n";
    PrintTable(out, "triggers", g.triggers);
    out << "constants: " << g.constants.size() << "\n";
    for (const auto& [name, value] : g.constants) out << "  " << name << " = " << value << "\n";
    PrintTable(out, "sounds", g.sounds);
    PrintTable(out, "sprites", g.sprites);
    PrintTable(out, "backgrounds", g.backgrounds);
    PrintTable(out, "paths", g.paths);
    PrintTable(out, "scripts", g.scripts);
    PrintTable(out, "fonts", g.fonts);
    PrintTable(out, "time lines", g.timelines);
    PrintTable(out, "objects", g.objects);
    PrintTable(out, "rooms", g.rooms);
    out << "included files: " << g.datafiles.size() << "\n";
    // Only the names of included files are printed.
    for (const auto& f : g.datafiles) out << "  " << f->s_filename << "\n";
    out << "room order:";
    for (int32_t id : g.roomOrder) out << " " << id;
    out << "\n";
}

void PrintGameInfo(std::ostream& out) {
    // Prints the global game data.
    PrintGameInfo(out, GameData());
}
