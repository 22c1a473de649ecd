// The project-folder reader of the packer.
//
// [SECTION] JSON access      - typed fields with problems named by file and path
// [SECTION] Resource lists   - names and ids of every kind, before any contents
// [SECTION] Media            - sounds, sprites, backgrounds, paths, fonts
// [SECTION] World            - actions, objects, time lines, rooms, triggers, scripts
// [SECTION] Others           - included files, extension packages, game.json
#include "Pack_Project.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>

#include "Pack_Png.h"
#include "core/Runner_Progress.h"
#include "core/Support_Stream.h"
#include "data/Event_Names.h"

namespace fs = std::filesystem;
using json = nlohmann::json;

std::string FormatProblem(const RPackProblem& p) {
    return p.file + (p.line > 0 ? ":" + std::to_string(p.line) : std::string()) +
           (p.line > 0 && p.column > 0 ? ":" + std::to_string(p.column) : std::string()) + ": " + p.text;
}

namespace {
// A regular file; false also when the file system refuses the name (too long, say).
bool IsFile(const fs::path& p) {
    // The error_code overload turns a failing status call into false instead of an exception.
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

// Indexes kKinds, names_ and ids_; kKindCount sizes those per-kind arrays, and Run reads the
// tables in this same order.
enum Kind {
    kSound,
    kSprite,
    kBackground,
    kPath,
    kScript,
    kFont,
    kTimeLine,
    kObject,
    kRoom,
    kTrigger,
    kDataFile,
    kExtension,
    kKindCount
};

struct KindInfo {
    const char* folder;  // also the key in game.json "resources"
    const char* ext;     // the file that defines one resource
    const char* word;    // in messages
};
// Backgrounds are defined by their PNG alone and scripts by their text; every other kind has a
// JSON file of the same name.
constexpr KindInfo kKinds[] = {
    {"sounds", ".json", "sound"},
    {"sprites", ".json", "sprite"},
    {"backgrounds", ".png", "background"},
    {"paths", ".json", "path"},
    {"scripts", ".txt", "script"},
    {"fonts", ".json", "font"},
    {"timelines", ".json", "time line"},
    {"objects", ".json", "object"},
    {"rooms", ".json", "room"},
    {"triggers", ".json", "trigger"},
    {"included", ".json", "included file"},
    {"extensions", ".json", "extension package"},
};
// Keeps the table in step with the enum, so adding a kind without its folder entry fails to
// compile.
static_assert(std::size(kKinds) == kKindCount);

// Reads the whole file; nullopt only when it cannot be opened, while an empty file gives an empty
// vector.
std::optional<std::vector<uint8_t>> ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Declared ahead because Obj keeps a Reader reference and reports through it.
class Reader;

// A code action (before its text is set): executed as code, applied to self.
void MakeCodeAction(CAction& act) {
    // Both ReadActions and AddCodeAction start a code action from these settings, so actions from
    // JSON and from event files get the same kind, id and execution type.
    act.act_kind = 7;
    act.act_id = 603;
    act.act_exetype = 2;
    act.act_useapplyto = true;
}

// The text becomes the single argument: the counts of arguments, argument kinds and argument texts
// are all 1, and the one argument type is 1.
void AddCodeAction(CEvent& ev, std::string text) {
    CAction& act = ev.e_actions.emplace_back();
    MakeCodeAction(act);
    act.act_argumentcount = 1;
    act.act_argkinds = 1;
    act.act_argtype[0] = 1;
    act.act_argtexts = 1;
    act.act_argstring[0] = std::move(text);
}

// -----------------------------------------------------------------------------
// [SECTION] JSON access

// One JSON object of a file. Every getter checks the type; keys never asked
// for are reported by Finish, so a misspelt field does not go unnoticed.
class Obj {
  public:
    Obj(Reader& r, std::string file, std::string where, const json* j);
    bool Bool(const char* k, bool def);
    int32_t Int(const char* k, int32_t def);
    double Real(const char* k, double def);
    std::string Str(const char* k, const std::string& def);
    const json* Raw(const char* k);
    Obj Sub(const char* k);
    std::vector<Obj> List(const char* k);
    // An integer is returned as it stands, without a check against the table; a string is looked
    // up among the names of that kind.
    int Ref(Kind kind, const char* k);  // -1 when absent or null
    void Problem(const std::string& text);
    std::string Where(const char* k) const { return where_.empty() ? k : where_ + "." + k; }
    void Finish();
    const std::string& File() const { return file_; }
    // Public so that a temporary Obj can be built around a wrapped value, as ReadActions does for
    // "who".
    Reader& reader;

  private:
    // where_ is the dotted path inside the file, such as "mask" or "events[2]"; it prefixes every
    // message.
    std::string file_, where_;
    // Null when the key was absent or not an object; every getter then returns its default and
    // Finish stays silent.
    const json* j_;
    // Every key asked for through Raw, also those that were absent; Finish reports any key of j_
    // not in this list.
    std::vector<std::string> used_;
};

// Reads a project folder into g_ and x_, adding every problem to problems_ instead of stopping.
// Run loads game.json first, fixes the id of every resource by name, then fills each table slot by
// slot and reads the game settings last.
class Reader {
  public:
    Reader(fs::path dir, RGameData& g, RProjectExtras& x, std::vector<RPackProblem>& p)
        : dir_(std::move(dir)), g_(g), x_(x), problems_(p) {}

    void Run();
    void Problem(const std::string& file, const std::string& text, int line = 0) {
        problems_.push_back({file, line, text});
    }
    // Returns -2 for an unknown name so callers test for >= 0; a found id is the name's slot in
    // its kind's list.
    int Lookup(Kind kind, const std::string& name) const {
        auto it = ids_[kind].find(name);
        return it == ids_[kind].end() ? -2 : it->second;
    }
    // The problem is filed under `file`, the resource being read, with the PNG's own path in the
    // message.
    std::unique_ptr<TBitmap32> Png(const std::string& file, const std::string& rel);

  private:
    std::optional<json> LoadJson(const std::string& rel);
    void ListResources(const json* lists);
    std::vector<std::pair<int, std::string>> Slots(Kind k) const;
    std::string FileOf(Kind k, const std::string& name) const {
        return std::string(kKinds[k].folder) + "/" + name + kKinds[k].ext;
    }

    template <class T, class Fill>
    void ReadTable(Kind k, CResourceTable<T>& table, Fill fill);
    void ReadSound(Obj& o, CSound& s);
    void ReadSprite(Obj& o, CSprite& s);
    void ReadPath(Obj& o, CPath& p);
    void ReadFont(Obj& o, CFont& f);
    void ReadTimeLine(Obj& o, CTimeLine& t);
    void ReadObject(Obj& o, CObject& obj, const std::string& name);
    bool EventOf(Obj& e, int& type, int& number);
    int EventNumber(int type, const std::string& rest);
    CEvent* NewEvent(CObject& obj, int type, int number,
                     const std::function<void(const std::string&)>& problem);
    void ReadEventFiles(CObject& obj, const std::string& name);
    void ReadRoom(Obj& o, CRoom& r);
    void ReadTrigger(Obj& o, CTrigger& t, const std::string& name);
    void ReadDataFile(Obj& o, CDataFile& f);
    void ReadExtension(Obj& o, CExtensionPackage& p);
    void ReadActions(Obj& o, const char* key, CEvent& ev);
    void ReadGame(Obj& o);
    void ReadSettings(Obj& o, RGameSettings& st);

    fs::path dir_;
    RGameData& g_;
    RProjectExtras& x_;
    std::vector<RPackProblem>& problems_;
    // Reading is 0..90 % of packing; one step per resource.
    void ReportProgress(const std::string& file) {
        size_t total = 0;
        for (const auto& names : names_) total += names.size();
        // The total counts every listed slot, empty or missing ones too, but only files actually
        // read call this; with 20 slots the 10th read shows 90 * 10 / 20 = 45 %.
        Progress(int(90 * ++done_ / std::max<size_t>(total, 1)), "reading " + file);
    }
    size_t done_ = 0;
    // The position in this list is the resource id; an empty string keeps a null slot from
    // game.json so later ids do not move.
    std::vector<std::string> names_[kKindCount];  // "" is an empty slot
    // Name to slot index, for names that passed the checks in ListResources; Lookup and Ref go
    // through it.
    std::map<std::string, int> ids_[kKindCount];
    // Ids given to instances and tiles that set none; each explicit id moves the counter past it,
    // and ReadGame uses the final values for the last ids.
    int nextInstanceId_ = 100001, nextTileId_ = 10000001;
};

Obj::Obj(Reader& r, std::string file, std::string where, const json* j)
    : reader(r), file_(std::move(file)), where_(std::move(where)), j_(j) {
    // A value that is not an object is reported once and treated like an absent one, so none of
    // its fields give further problems.
    if (j_ && !j_->is_object()) {
        Problem("expected an object");
        j_ = nullptr;
    }
}

void Obj::Problem(const std::string& text) {
    reader.Problem(file_, where_.empty() ? text : where_ + ": " + text);
}

const json* Obj::Raw(const char* k) {
    // The key is recorded before the null test, so asking for a field of an absent object still
    // counts it as known.
    used_.emplace_back(k);
    if (!j_) return nullptr;
    auto it = j_->find(k);
    return it == j_->end() ? nullptr : &*it;
}

bool Obj::Bool(const char* k, bool def) {
    const json* v = Raw(k);
    if (!v) return def;
    if (!v->is_boolean()) {
        reader.Problem(file_, Where(k) + ": expected true or false");
        return def;
    }
    return v->get<bool>();
}

int32_t Obj::Int(const char* k, int32_t def) {
    const json* v = Raw(k);
    if (!v) return def;
    if (v->is_number_integer()) {
        int64_t n = v->get<int64_t>();
        // An integer outside the 32-bit range falls through to the problem below, as does a number
        // with a fraction.
        if (n >= INT32_MIN && n <= INT32_MAX) return int32_t(n);
    } else if (v->is_string()) {
        // Colours and flags read better in hexadecimal: "0xC0C0C0".
        const std::string& t = v->get_ref<const std::string&>();
        try {
            size_t used = 0;
            // Base 0 takes "0x" as hexadecimal, a leading 0 as octal and anything else as decimal;
            // the whole string must be used. Values up to 0xFFFFFFFF are let through and wrapped,
            // so "0xFFFFFFFF" gives -1.
            long long n = std::stoll(t, &used, 0);
            if (used == t.size() && n >= INT32_MIN && n <= 0xFFFFFFFFll) return int32_t(uint32_t(n));
        } catch (const std::exception&) {
        }
    }
    reader.Problem(file_, Where(k) + ": expected a 32-bit integer");
    return def;
}

double Obj::Real(const char* k, double def) {
    const json* v = Raw(k);
    if (!v) return def;
    // Integers pass as well, so "volume": 1 reads as 1.0.
    if (!v->is_number()) {
        reader.Problem(file_, Where(k) + ": expected a number");
        return def;
    }
    return v->get<double>();
}

std::string Obj::Str(const char* k, const std::string& def) {
    const json* v = Raw(k);
    if (!v) return def;
    if (!v->is_string()) {
        reader.Problem(file_, Where(k) + ": expected a string");
        return def;
    }
    return v->get<std::string>();
}

Obj Obj::Sub(const char* k) {
    // An absent key gives an Obj with no object, whose getters all return their defaults.
    return Obj(reader, file_, Where(k), Raw(k));
}

std::vector<Obj> Obj::List(const char* k) {
    std::vector<Obj> out;
    const json* v = Raw(k);
    if (!v) return out;
    if (!v->is_array()) {
        reader.Problem(file_, Where(k) + ": expected a list");
        return out;
    }
    // Each element gets its own path, "key[i]"; an element that is not an object is reported by
    // the Obj constructor.
    for (size_t i = 0; i < v->size(); ++i)
        out.emplace_back(reader, file_, Where(k) + "[" + std::to_string(i) + "]", &(*v)[i]);
    return out;
}

int Obj::Ref(Kind kind, const char* k) {
    const json* v = Raw(k);
    // A JSON null means "no resource", the same -1 as an absent key.
    if (!v || v->is_null()) return -1;
    if (v->is_number_integer()) return v->get<int>();
    if (v->is_string()) {
        int id = reader.Lookup(kind, v->get<std::string>());
        if (id >= 0) return id;
        reader.Problem(file_,
                       Where(k) + ": no " + kKinds[kind].word + " named \"" + v->get<std::string>() + "\"");
        return -1;
    }
    reader.Problem(file_, Where(k) + ": expected a " + kKinds[kind].word + " name, a number or null");
    return -1;
}

void Obj::Finish() {
    if (!j_) return;
    for (auto it = j_->begin(); it != j_->end(); ++it) {
        // Each unknown key is reported once, with its full path; used_ is searched linearly.
        if (std::find(used_.begin(), used_.end(), it.key()) == used_.end()) {
            reader.Problem(file_, Where(it.key().c_str()) + ": unknown field");
        }
    }
}

// -----------------------------------------------------------------------------
// [SECTION] Resource lists

std::optional<json> Reader::LoadJson(const std::string& rel) {
    // Problems are filed under the project-relative name rel, the form every message of the packer
    // uses.
    std::ifstream in(dir_ / rel, std::ios::binary);
    if (!in) {
        Problem(rel, "cannot read the file");
        return std::nullopt;
    }
    std::string text((std::istreambuf_iterator<char>(in)), {});
    try {
        return json::parse(text);
    } catch (const json::parse_error& e) {
        size_t upto = std::min(text.size(), size_t(e.byte > 0 ? e.byte - 1 : 0));
        int line = 1 + int(std::count(text.begin(), text.begin() + std::ptrdiff_t(upto), '\n'));
        std::string msg = e.what();
        // The message is cut to start at "parse error", dropping the library's prefix in front of
        // it.
        auto cut = msg.find("parse error");
        Problem(rel, cut == std::string::npos ? msg : msg.substr(cut), line);
        return std::nullopt;
    } catch (const json::exception& e) {  // a well-formed text the parser cannot hold (a number too large)
        std::string msg = e.what();
        // Other library messages begin with a bracketed id; the text after "] " is kept.
        auto cut = msg.find("] ");
        Problem(rel, cut == std::string::npos ? msg : msg.substr(cut + 2));
        return std::nullopt;
    }
}

std::unique_ptr<TBitmap32> Reader::Png(const std::string& file, const std::string& rel) {
    std::string error;
    auto bmp = ReadPng((dir_ / rel).string(), error);
    if (!bmp) Problem(file, rel + ": " + error);
    return bmp;
}

// For each kind the names come from game.json's "resources" list when given, or else from the
// kind's folder. A name's position in the list becomes its id. The checks below then give ids only
// to plain names listed once.
void Reader::ListResources(const json* lists) {
    for (int k = 0; k < kKindCount; ++k) {
        const KindInfo& info = kKinds[k];
        std::vector<std::string>& names = names_[k];
        const json* given = lists && lists->contains(info.folder) ? &(*lists)[info.folder] : nullptr;
        if (given) {
            if (!given->is_array()) {
                Problem("game.json", std::string("resources.") + info.folder + ": expected a list");
                continue;
            }
            for (const json& n : *given) {
                if (n.is_null()) {
                    // A null keeps its slot empty, so ["a", null, "b"] gives a the id 0 and b the
                    // id 2.
                    names.emplace_back();
                } else if (n.is_string() && !n.get<std::string>().empty()) {
                    names.push_back(n.get<std::string>());
                } else {
                    Problem("game.json",
                            std::string("resources.") + info.folder + ": expected names or null");
                }
            }
        } else {
            std::error_code ec;
            // Only files with the kind's extension count, and a folder that is missing or
            // unreadable gives no names, through ec, instead of an exception.
            for (const auto& e : fs::directory_iterator(dir_ / info.folder, ec)) {
                if (e.is_regular_file() && e.path().extension() == info.ext) {
                    names.push_back(e.path().stem().string());
                }
            }
            std::sort(names.begin(), names.end());  // the folder order is not stable
        }
        for (size_t i = 0; i < names.size(); ++i) {
            const std::string& n = names[i];
            if (n.empty()) continue;
            // FileOf joins the name into a path, so names with a separator, "." and ".." are
            // refused and get no id.
            if (n.find_first_of("/\\") != std::string::npos || n == "." || n == "..") {
                Problem("game.json",
                        std::string(info.word) + " \"" + n + "\": a name must be a plain file name");
            } else if (!ids_[k].emplace(n, int(i)).second) {
                Problem("game.json", std::string(info.word) + " \"" + n + "\" is listed twice");
            } else if (!IsFile(dir_ / FileOf(Kind(k), n))) {
                Problem(FileOf(Kind(k), n), "missing file");
            }
        }
    }
}

template <class T, class Fill>
void Reader::ReadTable(Kind k, CResourceTable<T>& table, Fill fill) {
    // One entry is appended per slot in order, so a table index always equals the resource id. An
    // empty slot or a missing file gets a null entry, with its name kept, and is never passed to
    // fill.
    table.Clear();
    for (const std::string& name : names_[k]) {
        if (name.empty() || !IsFile(dir_ / FileOf(k, name))) {
            table.Append(nullptr, name.empty() ? std::string() : name);
            continue;
        }
        auto item = std::make_unique<T>();
        // Progress is reported only for resources whose file exists, before the file is read.
        ReportProgress(FileOf(k, name));
        fill(name, *item);
        table.Append(std::move(item), name);
    }
}

// -----------------------------------------------------------------------------
// [SECTION] Media

void Reader::ReadSound(Obj& o, CSound& s) {
    s.s_kind = o.Int("kind", 0);
    std::string file = o.Str("file", "");
    // Both default from the file name, so "boom.wav" gives origname "boom.wav" and extension
    // ".wav".
    s.s_origname = o.Str("origname", file);
    s.s_extension = o.Str("extension", fs::path(file).extension().string());
    s.s_effects = o.Int("effects", 0);
    s.s_volume = o.Real("volume", 1.0);
    s.s_pan = o.Real("pan", 0.0);
    s.s_preload = o.Bool("preload", true);
    if (!file.empty()) {
        // The sound file is taken from the sounds folder; when it cannot be read the problem is
        // reported and s_sound is left as it was.
        auto bytes = ReadBytes(dir_ / "sounds" / file);
        if (!bytes) o.Problem("cannot read sound file " + file);
        if (bytes) s.s_sound = std::move(*bytes);
    }
}

void Reader::ReadSprite(Obj& o, CSprite& s) {
    s.i_version = o.Int("version", 800);
    if (s.i_version != 800 && s.i_version != 810) o.Problem("version must be 800 or 810");
    s.i_xorig = o.Int("xorig", 0);
    s.i_yorig = o.Int("yorig", 0);
    // Frames are read with Raw and not List because the entries are strings, not objects.
    const json* frames = o.Raw("frames");
    if (frames && frames->is_array()) {
        for (const json& f : *frames) {
            if (!f.is_string()) {
                o.Problem("frames: expected PNG file names");
                continue;
            }
            auto bmp = Png(o.File(), std::string("sprites/") + f.get<std::string>());
            // A frame that fails to load becomes a 1×1 bitmap, so the frame count still matches
            // the list and the problem is already reported.
            if (!bmp) bmp = std::make_unique<TBitmap32>(1, 1);
            s.i_bitmap.push_back(std::move(bmp));
        }
    } else if (frames) {
        o.Problem("frames: expected a list");
    }
    s.i_numb = int32_t(s.i_bitmap.size());
    s.i_sepmasks = o.Bool("separate_masks", false);
    Obj m = o.Sub("mask");
    // The mask settings are all read before any mask is built, and m.Finish checks the mask object
    // for unknown fields.
    int kind = m.Int("kind", 0), mode = m.Int("bbox_mode", 0), tolerance = m.Int("tolerance", 0);
    TRect box;
    const json* b = m.Raw("bbox");
    if (b) {
        if (b->is_array() && b->size() == 4 &&
            std::all_of(b->begin(), b->end(), [](const json& v) { return v.is_number_integer(); })) {
            box = {(*b)[0].get<int32_t>(), (*b)[1].get<int32_t>(), (*b)[2].get<int32_t>(),
                   (*b)[3].get<int32_t>()};
        } else {
            m.Problem("bbox: expected [left, top, right, bottom]");
        }
    }
    m.Finish();
    // A sprite with no frames gets no mask. With separate masks each frame has its own; otherwise
    // one mask from the first frame takes in every other frame through Merge.
    if (s.i_numb > 0) {
        if (s.i_sepmasks) {
            for (const auto& bmp : s.i_bitmap)
                s.i_mask.push_back(TMask::Create(bmp.get(), tolerance, kind, box, mode));
        } else {
            s.i_mask.push_back(TMask::Create(s.i_bitmap[0].get(), tolerance, kind, box, mode));
            for (size_t i = 1; i < s.i_bitmap.size(); ++i)
                s.i_mask[0].Merge(s.i_bitmap[i].get(), mode, tolerance, kind, box);
        }
    }
    // Runs last, once frames and masks are in place.
    s.ComputeBoundingBox();
}

void Reader::ReadPath(Obj& o, CPath& p) {
    p.i_kind = o.Int("kind", 0);
    p.i_closed = o.Bool("closed", true);
    p.i_precision = o.Int("precision", 4);
    const json* pts = o.Raw("points");
    if (pts && pts->is_array()) {
        for (const json& pt : *pts) {
            // Each point must be exactly three numbers, [x, y, speed]; a bad point is reported and
            // skipped, so i_count counts only the points stored.
            if (pt.is_array() && pt.size() == 3 &&
                std::all_of(pt.begin(), pt.end(), [](const json& v) { return v.is_number(); })) {
                p.i_points.push_back({pt[0].get<double>(), pt[1].get<double>(), pt[2].get<double>()});
            } else {
                o.Problem("points: each point is [x, y, speed]");
            }
        }
    } else if (pts) {
        o.Problem("points: expected a list");
    }
    p.i_count = int32_t(p.i_points.size());
}

void Reader::ReadFont(Obj& o, CFont& f) {
    f.s_name = o.Str("name", "Arial");
    f.s_size = o.Int("size", 12);
    f.s_bold = o.Bool("bold", false);
    f.s_italic = o.Bool("italic", false);
    f.s_first = o.Int("first", 32);
    f.s_last = o.Int("last", 127);
    f.s_charset = o.Int("charset", 1);
    f.s_AntiAlias = o.Int("antialias", 3);
    // These range checks only report; the value read is kept.
    if (f.s_first < 0 || f.s_first > 0xFFFF) o.Problem("first: 0 to 65535");
    if (f.s_charset < 1 || f.s_charset > 255) o.Problem("charset: 1 to 255");
    if (f.s_AntiAlias < 0 || f.s_AntiAlias > 254) o.Problem("antialias: 0 to 254");
    const json* glyphs = o.Raw("glyphs");
    if (glyphs && glyphs->is_object()) {
        for (auto it = glyphs->begin(); it != glyphs->end(); ++it) {
            int c = -1;
            try {
                c = std::stoi(it.key());
            } catch (const std::exception&) {
            }
            const json& v = it.value();
            // Keys are decimal character codes 0..255, each with exactly six integers; a bad entry
            // is reported and leaves that character's metrics unchanged.
            if (c < 0 || c > 255 || !v.is_array() || v.size() != 6 ||
                !std::all_of(v.begin(), v.end(), [](const json& n) { return n.is_number_integer(); })) {
                o.Problem("glyphs." + it.key() +
                          ": expected a character code 0..255 with [x, y, w, h, shift, offset]");
                continue;
            }
            f.s_x[size_t(c)] = v[0].get<int32_t>();
            f.s_y[size_t(c)] = v[1].get<int32_t>();
            f.s_w[size_t(c)] = v[2].get<int32_t>();
            f.s_h[size_t(c)] = v[3].get<int32_t>();
            f.s_shift[size_t(c)] = v[4].get<int32_t>();
            f.s_offset[size_t(c)] = v[5].get<int32_t>();
        }
    } else if (glyphs) {
        o.Problem("glyphs: expected an object keyed by character code");
    }
    // The font height is the tallest glyph h; when no glyph has a positive height it stays -1.
    f.s_FontHeight = -1;
    for (int32_t h : f.s_h) f.s_FontHeight = std::max(f.s_FontHeight, h);
    if (f.s_FontHeight <= 0) f.s_FontHeight = -1;
    std::string sheet = o.Str("sheet", "");
    if (!sheet.empty()) {
        // The sheet's coverage is the image's alpha channel.
        if (auto bmp = Png(o.File(), "fonts/" + sheet)) {
            f.s_bw = bmp->Width();
            f.s_bh = bmp->Height();
            f.s_bytes.resize(size_t(f.s_bw) * size_t(f.s_bh));
            // One byte per pixel, row after row, from the top byte of each 0xAARRGGBB word; a 16×8
            // sheet gives 128 bytes.
            for (size_t i = 0; i < f.s_bytes.size(); ++i) f.s_bytes[i] = uint8_t(bmp->Pixels()[i] >> 24);
        }
    }
}

// -----------------------------------------------------------------------------
// [SECTION] World

void Reader::ReadActions(Obj& o, const char* key, CEvent& ev) {
    // Every list element appends an action, even a broken one, so later actions keep their
    // positions.
    for (Obj& a : o.List(key)) {
        CAction& act = ev.e_actions.emplace_back();
        const json* code = a.Raw("code");
        const json* fn = a.Raw("function");
        // When both are given the problem is reported and the code branch below wins.
        if (code && fn) a.Problem("an action has either \"code\" or \"function\"");
        std::vector<std::string> args;
        if (code) {
            // A code action: the code is its only argument.
            if (!code->is_string()) a.Problem("code: expected a string");
            MakeCodeAction(act);
            args.push_back(code->is_string() ? code->get<std::string>() : std::string());
        } else if (fn) {
            if (!fn->is_string()) a.Problem("function: expected a string");
            // A function action runs by name with execution type 1; this happens before the
            // explicit fields below, which may still override it.
            act.act_exetype = 1;
            act.act_funcname = fn->is_string() ? fn->get<std::string>() : std::string();
        }
        // The explicit fields take the preset from a code or function action as their default, so
        // a code action needs none of them.
        act.act_kind = a.Int("kind", act.act_kind);
        act.act_libid = a.Int("libid", act.act_libid);
        act.act_id = a.Int("id", act.act_id);
        act.act_exetype = a.Int("exetype", act.act_exetype);
        act.act_codestring = a.Str("codestring", "");
        act.act_userelative = a.Bool("use_relative", false);
        act.act_isquestion = a.Bool("question", false);
        act.act_useapplyto = a.Bool("use_apply_to", act.act_useapplyto);
        act.act_relative = a.Bool("relative", false);
        act.act_isnot = a.Bool("not", false);
        const json* who = a.Raw("who");
        // Absent or "self" gives -1 and "other" gives -2. Anything else is wrapped as a one-key
        // object so Ref resolves an object name or number and reports the rest. The wrapper has no
        // path, so its messages begin with "who".
        if (!who || (who->is_string() && who->get<std::string>() == "self")) {
            act.act_who = -1;
        } else if (who->is_string() && who->get<std::string>() == "other") {
            act.act_who = -2;
        } else {
            json wrapped = {{"who", *who}};
            Obj w(a.reader, a.File(), std::string(), &wrapped);
            act.act_who = w.Ref(kObject, "who");
        }
        const json* jargs = a.Raw("args");
        if (jargs) {
            if (!jargs->is_array()) a.Problem("args: expected a list of strings");
            // A non-list "args" is reported and then read as an empty list.
            for (const json& v : jargs->is_array() ? *jargs : json::array()) {
                if (v.is_string()) {
                    args.push_back(v.get<std::string>());
                } else {
                    a.Problem("args: expected a list of strings");
                }
            }
        }
        std::vector<int32_t> types;
        const json* jtypes = a.Raw("argtypes");
        if (jtypes && jtypes->is_array()) {
            // Explicit argument types are used as given, with non-integers as 0. Without them
            // there is one type per argument: 1 for a code action and 0 otherwise, so a code
            // action with no "args" gets types [1].
            for (const json& v : *jtypes) types.push_back(v.is_number_integer() ? v.get<int32_t>() : 0);
        } else {
            types.assign(args.size(), code ? 1 : 0);
        }
        // Arguments and types beyond CAction::kMaxArguments are reported and dropped, so the
        // copies below stay inside the fixed arrays.
        if (args.size() > size_t(CAction::kMaxArguments) || types.size() > size_t(CAction::kMaxArguments)) {
            a.Problem("at most 8 arguments");
            args.resize(std::min(args.size(), size_t(CAction::kMaxArguments)));
            types.resize(std::min(types.size(), size_t(CAction::kMaxArguments)));
        }
        // "argcount" may differ from the number of argument texts; it defaults to that number.
        act.act_argumentcount = a.Int("argcount", int32_t(args.size()));
        act.act_argkinds = int32_t(types.size());
        std::copy(types.begin(), types.end(), act.act_argtype.begin());
        act.act_argtexts = int32_t(args.size());
        std::copy(args.begin(), args.end(), act.act_argstring.begin());
        a.Finish();
    }
}

void Reader::ReadTimeLine(Obj& o, CTimeLine& t) {
    int last = INT32_MIN;
    for (Obj& m : o.List("moments")) {
        int step = m.Int("step", 0);
        // Steps must strictly rise; since "step" defaults to 0, two moments without one are
        // reported. A moment out of order is still kept.
        if (step <= last) m.Problem("moments must be in ascending step order");
        last = step;
        t.s_step.push_back(step);
        t.s_event.push_back(std::make_unique<CEvent>());
        ReadActions(m, "actions", *t.s_event.back());
        m.Finish();
    }
    t.s_count = int32_t(t.s_event.size());
}

// The event an entry names: "type" is a number or a word ("step_end",
// "collision", "keypress_vk_space"); "number" is a number or a word of the type
// (for collisions the other object's name).
bool Reader::EventOf(Obj& e, int& type, int& number) {
    // Type and number may each be given as a number or a word. A type word may carry its number in
    // its rest, and then "number" must be absent. With neither a number nor a rest, the empty word
    // goes to EventNumber.
    const json* t = e.Raw("type");
    const json* n = e.Raw("number");
    std::string rest;
    type = -1;
    if (t && t->is_string()) {
        REventWord w = SplitEventWord(t->get<std::string>());
        if (w.type < 0) {
            e.Problem("type: \"" + t->get<std::string>() + "\" names no event");
            return false;
        }
        type = w.type;
        rest = w.rest;
    } else if (t && t->is_number_integer()) {
        type = t->get<int>();
    }
    // A word's type was already checked above; this range check is what catches a bad or missing
    // numeric type.
    if (type < 0 || type >= CObject::kEventTypes) {
        e.Problem("type: 0 to 11 or an event word");
        return false;
    }
    if (n && !rest.empty()) {
        e.Problem("number: already given in the type word");
        return false;
    }
    if (n && n->is_number_integer()) {
        // A numeric number is taken as it stands; NewEvent refuses ones that are too large.
        number = n->get<int>();
        return true;
    }
    if (n && !n->is_string()) {
        e.Problem("number: expected a number or a word");
        return false;
    }
    if (n) rest = n->get<std::string>();
    number = EventNumber(type, rest);
    // Type 4 resolves its word as an object name, hence the different message.
    if (number < 0 && type == 4)
        e.Problem("number: no object named \"" + rest + "\"");
    else if (number < 0)
        e.Problem("number: \"" + rest + "\" is no " + EventTypeWord(type) + " event");
    return number >= 0;
}

// The number of an event given in words; collisions name the other object.
int Reader::EventNumber(int type, const std::string& rest) {
    // Collisions, type 4, give the other object's id; Lookup's -2 for an unknown name becomes -1
    // like every other failure here.
    if (type != 4) return EventNumberOfWord(type, rest);
    int id = Lookup(kObject, rest);
    return id >= 0 ? id : -1;
}

CEvent* Reader::NewEvent(CObject& obj, int type, int number,
                         const std::function<void(const std::string&)>& problem) {
    // Refuses numbers from kMaxEventNumber up and an event that already exists, returning null.
    // The callback lets the caller file the problem under its JSON entry or its event file.
    if (number >= CObject::kMaxEventNumber) {
        problem("number: 0 to 99999");
    } else if (obj.o_events[size_t(type)].size() > size_t(number) &&
               obj.o_events[size_t(type)][size_t(number)]) {
        problem("the same event is given twice");
    } else {
        return obj.CreateEvent(type, number);
    }
    return nullptr;
}

void Reader::ReadObject(Obj& o, CObject& obj, const std::string& name) {
    obj.o_spriteindex = o.Ref(kSprite, "sprite");
    obj.o_solid = o.Bool("solid", false);
    obj.o_visible = o.Bool("visible", true);
    obj.o_depth = o.Int("depth", 0);
    obj.o_persistent = o.Bool("persistent", false);
    obj.o_parent = o.Ref(kObject, "parent");
    obj.o_mask = o.Ref(kSprite, "mask");
    // Events from JSON are made first and event files after, so a file for an event already in
    // JSON is reported as given twice.
    for (Obj& e : o.List("events")) {
        int type = 0, number = 0;
        CEvent* ev = nullptr;
        if (EventOf(e, type, number))
            ev = NewEvent(obj, type, number, [&](const std::string& text) { e.Problem(text); });
        // A refused event still has its actions read into a scratch event and then dropped, so
        // their errors are still reported.
        CEvent scratch;
        ReadActions(e, "actions", ev ? *ev : scratch);
        e.Finish();
    }
    ReadEventFiles(obj, name);
}

// objects/NAME/EVENT.txt: the code of one event, named in words
// (step.txt, collision_obj_wall.txt, keypress_vk_space.txt).
void Reader::ReadEventFiles(CObject& obj, const std::string& name) {
    std::error_code ec;
    std::vector<fs::path> files;
    // A missing folder gives no files, through ec, since event files are optional.
    for (const auto& f : fs::directory_iterator(dir_ / kKinds[kObject].folder / name, ec))
        if (f.is_regular_file() && f.path().extension() == ".txt") files.push_back(f.path());
    // Sorting makes event creation, and so the order of duplicate problems, the same on every file
    // system.
    std::sort(files.begin(), files.end());  // events are made in a stable order
    for (const fs::path& path : files) {
        const std::string rel =
            std::string(kKinds[kObject].folder) + "/" + name + "/" + path.filename().string();
        REventWord w = SplitEventWord(path.stem().string());
        // The file stem is one event word, so "collision_obj_wall" needs an object named obj_wall.
        int number = w.type < 0 ? -1 : EventNumber(w.type, w.rest);
        if (number < 0) {
            Problem(
                rel,
                "\"" + path.stem().string() +
                    "\" names no event (create, step_end, alarm_0, collision_OBJECT, keypress_vk_space ...)");
            continue;
        }
        CEvent* ev = NewEvent(obj, w.type, number, [&](const std::string& text) { Problem(rel, text); });
        auto bytes = ReadBytes(path);
        // A refused event or an unreadable file adds no code action.
        if (!ev || !bytes) continue;
        AddCodeAction(*ev, std::string(bytes->begin(), bytes->end()));
        // The event's code is also recorded in x_.code under the file's project-relative path, as
        // Run does for scripts.
        x_.code.push_back({rel, "", ev->e_actions.back().act_argstring[0]});
    }
}

void Reader::ReadRoom(Obj& o, CRoom& r) {
    r.r_version = o.Int("version", 811);
    if (r.r_version != 541 && r.r_version != 810 && r.r_version != 811)
        o.Problem("version must be 541, 810 or 811");
    r.r_caption = o.Str("caption", "");
    r.r_width = o.Int("width", 640);
    r.r_height = o.Int("height", 480);
    r.r_speed = o.Int("speed", 30);
    r.r_persistent = o.Bool("persistent", false);
    r.r_color = o.Int("color", 0xC0C0C0);
    r.r_showcolor = o.Bool("show_color", true);
    r.r_clearViewBackground = o.Bool("clear_view_background", true);
    r.r_code = o.Str("code", "");
    auto layers = o.List("backgrounds");
    // Only the first kLayers layers are read; the extra ones are reported and their fields are
    // never checked.
    if (layers.size() > CRoom::kLayers) o.Problem("backgrounds: at most 8 layers");
    for (size_t i = 0; i < layers.size() && i < CRoom::kLayers; ++i) {
        Obj& l = layers[i];
        CBack& b = r.r_background[i];
        b.visible = l.Bool("visible", false);
        b.foreground = l.Bool("foreground", false);
        b.index = l.Ref(kBackground, "background");
        b.x = l.Int("x", 0);
        b.y = l.Int("y", 0);
        b.htiled = l.Bool("htiled", true);
        b.vtiled = l.Bool("vtiled", true);
        b.hspeed = l.Int("hspeed", 0);
        b.vspeed = l.Int("vspeed", 0);
        b.stretch = l.Bool("stretch", false);
        // Stretching scales the background to the room: a 640 wide room over a 320 wide background
        // gives xscale 2. Backgrounds are read before rooms in Run, so the image size is known
        // here.
        if (b.stretch) {
            const CBackground* bg = g_.backgrounds.Get(b.index);
            if (bg && bg->Width() > 0) b.xscale = double(r.r_width) / bg->Width();
            if (bg && bg->Height() > 0) b.yscale = double(r.r_height) / bg->Height();
        }
        l.Finish();
    }
    r.r_enableviews = o.Bool("enable_views", false);
    auto views = o.List("views");
    if (views.size() > CRoom::kViews) o.Problem("views: at most 8 views");
    for (size_t i = 0; i < views.size() && i < CRoom::kViews; ++i) {
        Obj& v = views[i];
        CView& w = r.r_view[i];
        w.visible = v.Bool("visible", false);
        w.xview = v.Int("xview", 0);
        w.yview = v.Int("yview", 0);
        w.wview = v.Int("wview", 640);
        w.hview = v.Int("hview", 480);
        w.xport = v.Int("xport", 0);
        w.yport = v.Int("yport", 0);
        w.wport = v.Int("wport", 640);
        w.hport = v.Int("hport", 480);
        w.hborder = v.Int("hborder", 32);
        w.vborder = v.Int("vborder", 32);
        w.hspeed = v.Int("hspeed", -1);
        w.vspeed = v.Int("vspeed", -1);
        // The object a view follows is an object reference; absent or null gives -1.
        w.index = v.Ref(kObject, "follow");
        v.Finish();
    }
    for (Obj& i : o.List("instances")) {
        RRoomInstance& in = r.r_instance.emplace_back();
        in.x = i.Int("x", 0);
        in.y = i.Int("y", 0);
        in.i_objectindex = i.Ref(kObject, "object");
        if (in.i_objectindex < 0) i.Problem("object: every instance needs one");
        // An instance without an id takes the next one, and every id read moves the counter past
        // it: after an explicit 100005 the next default id is 100006.
        in.i_id = i.Int("id", nextInstanceId_);
        nextInstanceId_ = std::max(nextInstanceId_, in.i_id + 1);
        in.i_initcode = i.Str("code", "");
        in.i_imagescalex = i.Real("xscale", 1);
        in.i_imagescaley = i.Real("yscale", 1);
        // Only the low 24 bits of the colour are kept.
        in.i_imageblend = i.Int("blend", 0xFFFFFF) & 0xFFFFFF;
        in.i_imagealpha = i.Real("alpha", 1);
        in.i_imageangle = i.Real("angle", 0);
        // Fields the room's version does not store would silently vanish.
        if (r.r_version < 811 && in.i_imageangle != 0) i.Problem("angle needs room version 811");
        if (r.r_version < 810 && (in.i_imagescalex != 1 || in.i_imagescaley != 1 ||
                                  in.i_imageblend != 0xFFFFFF || in.i_imagealpha != 1)) {
            i.Problem("scales, blend and alpha need room version 810 or more");
        }
        i.Finish();
    }
    for (Obj& t : o.List("tiles")) {
        RTile& tile = r.r_tile.emplace_back();
        tile.x = t.Int("x", 0);
        tile.y = t.Int("y", 0);
        tile.index = t.Ref(kBackground, "background");
        tile.xo = t.Int("xo", 0);
        tile.yo = t.Int("yo", 0);
        tile.w = t.Int("w", 0);
        tile.h = t.Int("h", 0);
        tile.depth = t.Int("depth", 1000000);
        // Tile ids work like instance ids, starting from their own counter at 10000001.
        tile.id = t.Int("id", nextTileId_);
        nextTileId_ = std::max(nextTileId_, tile.id + 1);
        tile.xscale = t.Real("xscale", 1);
        tile.yscale = t.Real("yscale", 1);
        tile.blend = t.Int("blend", 0xFFFFFF) & 0xFFFFFF;
        tile.alpha = t.Real("alpha", 1);
        if (r.r_version < 810 &&
            (tile.xscale != 1 || tile.yscale != 1 || tile.blend != 0xFFFFFF || tile.alpha != 1)) {
            t.Problem("scales, blend and alpha need room version 810 or more");
        }
        t.Finish();
    }
}

void Reader::ReadTrigger(Obj& o, CTrigger& t, const std::string& name) {
    // The trigger's name is its file name, not a field of its JSON.
    t.i_name = name;
    t.i_condition = o.Str("condition", "");
    t.i_moment = o.Int("moment", 0);
    t.i_constname = o.Str("constant", "");
}

// -----------------------------------------------------------------------------
// [SECTION] Others

void Reader::ReadDataFile(Obj& o, CDataFile& f) {
    f.s_filename = o.Str("filename", "");
    // Both checks only report, so the value read is still stored.
    if (!SafeRelativePath(f.s_filename)) o.Problem("filename: a relative file name that stays in its folder");
    std::string file = o.Str("file", "");
    f.s_origname = o.Str("origname", file);
    f.s_store = o.Bool("store", true);
    // The default is 2; values outside 0..3 are reported but kept.
    f.s_exportaction = o.Int("export", 2);
    if (f.s_exportaction < 0 || f.s_exportaction > 3) o.Problem("export: 0 to 3");
    f.s_exportdir = o.Str("export_dir", "");
    f.s_overwrite = o.Bool("overwrite", false);
    f.s_freedata = o.Bool("free", true);
    f.s_removeend = o.Bool("remove", true);
    if (!file.empty()) {
        auto bytes = ReadBytes(dir_ / "included" / file);
        if (!bytes) {
            o.Problem("cannot read included file " + file);
        } else {
            f.s_exists = true;
            f.s_size = int32_t(bytes->size());
            // When the file is not stored its size and existence are still recorded, but its bytes
            // are dropped.
            if (f.s_store) f.s_data = std::move(*bytes);
        }
    }
}

void Reader::ReadExtension(Obj& o, CExtensionPackage& p) {
    // s_name is set by Run before this call, so the folder defaults to the package's name.
    p.s_folder = o.Str("folder", p.s_name);
    if (!SafeRelativePath(p.s_folder))
        o.Problem("folder: a relative folder name that stays below the temporary folder");
    for (Obj& fo : o.List("files")) {
        CExtensionFile& f = p.s_includes.emplace_back();
        f.s_filename = fo.Str("filename", "");
        f.s_kind = fo.Int("kind", 4);
        if (f.s_kind < 1 || f.s_kind > 4) fo.Problem("kind: 1 to 4");
        // Only kinds 1 and 4 have their file name checked.
        if ((f.s_kind == 1 || f.s_kind == 4) && !SafeRelativePath(f.s_filename))
            fo.Problem("filename: a plain file name");
        f.s_init = fo.Str("init", "");
        f.s_final = fo.Str("final", "");
        std::string source = fo.Str("source", "");
        // For kind 3 any "source" is ignored; for the others the contents come from the extensions
        // folder.
        if (f.s_kind != 3 && !source.empty()) {
            auto bytes = ReadBytes(dir_ / "extensions" / source);
            if (!bytes) fo.Problem("cannot read " + source);
            if (bytes) f.s_contents = std::move(*bytes);
        }
        for (Obj& fn : fo.List("functions")) {
            CExtensionFunction& x = f.s_functions.emplace_back();
            x.s_name = fn.Str("name", "");
            x.s_extname = fn.Str("extname", x.s_name);
            x.s_kind = fn.Int("kind", 11);
            x.s_id = fn.Int("id", 0);
            x.s_argcount = fn.Int("argcount", -1);
            const json* types = fn.Raw("argtypes");
            // A list of at most 17 types fills the first slots, with non-integers as 2; a longer
            // list or a non-list is reported and none of it is used.
            if (types && types->is_array() && types->size() <= 17) {
                for (size_t i = 0; i < types->size(); ++i)
                    x.s_argtype[i] = (*types)[i].is_number_integer() ? (*types)[i].get<int32_t>() : 2;
            } else if (types) {
                fn.Problem("argtypes: at most 17 numbers");
            }
            x.s_returntype = fn.Int("returntype", 2);
            fn.Finish();
        }
        for (Obj& c : fo.List("constants")) {
            // Missing constant names and values become empty strings.
            f.s_constants.push_back({c.Str("name", ""), c.Str("value", "")});
            c.Finish();
        }
        fo.Finish();
    }
}

void Reader::ReadSettings(Obj& o, RGameSettings& st) {
    st.version = o.Int("version", 820);
    if (st.version < RGameSettings::kMinVersion) o.Problem("version must be 800 or more");
    struct B {
        const char* key;
        bool RGameSettings::*field;
    };
    struct I {
        const char* key;
        int32_t RGameSettings::*field;
    };
    static constexpr B kBools[] = {
        {"fullscreen", &RGameSettings::opt_fullscreen},
        {"interpolate", &RGameSettings::opt_interpolate},
        {"noborder", &RGameSettings::opt_noborder},
        {"showcursor", &RGameSettings::opt_showcursor},
        {"sizeable", &RGameSettings::opt_sizeable},
        {"stayontop", &RGameSettings::opt_stayontop},
        {"changeresolution", &RGameSettings::opt_changeresolution},
        {"nobuttons", &RGameSettings::opt_nobuttons},
        {"noscreensaver", &RGameSettings::opt_noscreensaver},
        {"keyF4", &RGameSettings::opt_keyF4},
        {"keyF1", &RGameSettings::opt_keyF1},
        {"keyEsc", &RGameSettings::opt_keyEsc},
        {"keyF5F6", &RGameSettings::opt_keyF5F6},
        {"keyF9", &RGameSettings::opt_keyF9},
        {"closeasesc", &RGameSettings::opt_closeasesc},
        {"freezeonfocus", &RGameSettings::opt_freezeonfocus},
        {"showprogressbar", &RGameSettings::opt_showprogressbar},
        {"loadtransparent", &RGameSettings::opt_loadtransparent},
        {"scalebar", &RGameSettings::opt_scalebar},
        {"displayerrors", &RGameSettings::opt_displayerrors},
        {"logerrors", &RGameSettings::opt_logerrors},
        {"abortonerror", &RGameSettings::opt_abortonerror},
        {"createeventfirst", &RGameSettings::opt_createeventfirst},
    };
    static constexpr I kInts[] = {
        {"scaling", &RGameSettings::opt_scaling},       {"windowcolor", &RGameSettings::opt_windowcolor},
        {"colordepth", &RGameSettings::opt_colordepth}, {"resolution", &RGameSettings::opt_resolution},
        {"frequency", &RGameSettings::opt_frequency},   {"graphicsflags", &RGameSettings::opt_graphicsflags},
        {"priority", &RGameSettings::opt_priority},     {"loadalpha", &RGameSettings::opt_loadalpha},
        {"flags", &RGameSettings::opt_flags},
    };
    // The tables drive the reading through member pointers. Each field's current value is its
    // default, so keys left out keep what RGameSettings already holds.
    for (const B& b : kBools) st.*b.field = o.Bool(b.key, st.*b.field);
    for (const I& i : kInts) st.*i.field = o.Int(i.key, st.*i.field);
    // Image paths are relative to the project folder, and their problems are filed under
    // game.json.
    auto image = [&](const char* key) -> std::unique_ptr<TBitmap32> {
        std::string rel = o.Str(key, "");
        return rel.empty() ? nullptr : Png("game.json", rel);
    };
    st.opt_barback = image("barback");
    st.opt_barfront = image("barfront");
    st.opt_loadimage = image("loadimage");
    if (st.version < RGameSettings::kCreateEventFirstVersion && st.opt_createeventfirst) {
        o.Problem("createeventfirst needs settings version 820 or more");
    }
}

void Reader::ReadGame(Obj& o) {
    g_.gameId = o.Int("game_id", 0);
    std::string guid = o.Str("guid", "");
    if (!guid.empty()) {
        CStream hex;
        // Exactly 32 hexadecimal digits give the 16 bytes copied into the guid; anything else is
        // reported and leaves the guid unchanged.
        if (guid.size() != 32 || !hex.ConvertFromString(guid)) {
            o.Problem("guid: 32 hexadecimal digits");
        } else {
            std::copy(hex.Bytes().begin(), hex.Bytes().end(), g_.guid.begin());
        }
    }
    x_.debug = o.Bool("debug", false);
    Obj st = o.Sub("settings");
    ReadSettings(st, g_.settings);
    st.Finish();
    for (Obj& c : o.List("constants")) {
        std::string name = c.Str("name", "");
        // A constant without a name is reported but still added.
        if (name.empty()) c.Problem("name: required");
        g_.constants.emplace_back(name, c.Str("value", "0"));
        c.Finish();
    }
    const json* init = o.Raw("library_init_code");
    if (init && init->is_array()) {
        for (const json& t : *init) {
            if (t.is_string())
                g_.libInitCode.push_back(t.get<std::string>());
            else
                o.Problem("library_init_code: expected strings");
        }
    } else if (init) {
        o.Problem("library_init_code: expected a list of strings");
    }
    const json* order = o.Raw("room_order");
    if (order && order->is_array()) {
        for (size_t i = 0; i < order->size(); ++i) {
            // Each entry is wrapped as one key so Ref can resolve a room name or number with the
            // path "room_order[i]"; entries that resolve to no room are dropped.
            json wrapped = {{"room", (*order)[i]}};
            Obj w(*this, "game.json", "room_order[" + std::to_string(i) + "]", &wrapped);
            int id = w.Ref(kRoom, "room");
            if (id >= 0) g_.roomOrder.push_back(id);
        }
    } else if (order) {
        o.Problem("room_order: expected a list of room names");
    } else {
        // Without "room_order" every existing room is used, in id order; rooms are read before
        // this, so the table is complete.
        for (int i = 0; i < g_.rooms.Count(); ++i) {
            if (g_.rooms.Exists(i)) g_.roomOrder.push_back(i);
        }
    }
    if (g_.roomOrder.empty()) o.Problem("room_order: a game needs at least one room");

    Obj info = o.Sub("game_information");
    RGameInfo& gi = g_.gameInfo;
    // Every field defaults to the value g_.gameInfo already holds.
    gi.color = info.Int("color", gi.color);
    gi.showInWindow = info.Bool("show_in_window", gi.showInWindow);
    gi.caption = info.Str("caption", gi.caption);
    gi.left = info.Int("left", gi.left);
    gi.top = info.Int("top", gi.top);
    gi.width = info.Int("width", gi.width);
    gi.height = info.Int("height", gi.height);
    gi.border = info.Bool("border", gi.border);
    gi.sizeable = info.Bool("sizeable", gi.sizeable);
    gi.stayOnTop = info.Bool("stay_on_top", gi.stayOnTop);
    gi.pause = info.Bool("pause", gi.pause);
    std::string textFile = info.Str("text_file", "");
    if (!textFile.empty()) {
        // The text file's path is relative to the project folder, not to a resource folder.
        auto bytes = ReadBytes(dir_ / textFile);
        if (!bytes) info.Problem("cannot read " + textFile);
        if (bytes) gi.text = std::move(*bytes);
    }
    info.Finish();
    // Rooms are read before this, so the counters are past every instance and tile id; the
    // defaults are the highest ids handed out.
    g_.lastInstanceId = o.Int("last_instance_id", nextInstanceId_ - 1);
    g_.lastTileId = o.Int("last_tile_id", nextTileId_ - 1);
}

void Reader::Run() {
    // Without a readable game.json nothing else is read; its problem is already recorded.
    auto game = LoadJson("game.json");
    if (!game) return;
    // A game.json that is not an object gives no lists here, and the Obj built for it below
    // reports it.
    const json* lists = game->is_object() && game->contains("resources") ? &(*game)["resources"] : nullptr;
    if (lists && !lists->is_object()) {
        Problem("game.json", "resources: expected an object of lists");
        lists = nullptr;
    }
    ListResources(lists);

    // For JSON-defined kinds, each file is loaded and wrapped in a top-level Obj, filled, and then
    // checked for unknown fields. A file that fails to parse leaves a default-built resource in
    // its slot.
    auto each = [&](Kind k, auto& table, auto fill) {
        ReadTable(k, table, [&](const std::string& name, auto& item) {
            auto j = LoadJson(FileOf(k, name));
            if (!j) return;
            Obj o(*this, FileOf(k, name), "", &*j);
            fill(o, item, name);
            o.Finish();
        });
    };
    each(kSound, g_.sounds, [&](Obj& o, CSound& s, const std::string&) { ReadSound(o, s); });
    each(kSprite, g_.sprites, [&](Obj& o, CSprite& s, const std::string&) { ReadSprite(o, s); });
    ReadTable(kBackground, g_.backgrounds, [&](const std::string& name, CBackground& b) {
        b.i_bitmap = Png(FileOf(kBackground, name), FileOf(kBackground, name));
    });
    each(kPath, g_.paths, [&](Obj& o, CPath& p, const std::string&) { ReadPath(o, p); });
    ReadTable(kScript, g_.scripts, [&](const std::string& name, CScript& s) {
        auto bytes = ReadBytes(dir_ / FileOf(kScript, name));
        if (bytes) s.s_text.assign(bytes->begin(), bytes->end());
        if (bytes) x_.code.push_back({FileOf(kScript, name), "", s.s_text});
    });
    each(kFont, g_.fonts, [&](Obj& o, CFont& f, const std::string&) { ReadFont(o, f); });
    each(kTimeLine, g_.timelines, [&](Obj& o, CTimeLine& t, const std::string&) { ReadTimeLine(o, t); });
    each(kObject, g_.objects,
         [&](Obj& o, CObject& obj, const std::string& name) { ReadObject(o, obj, name); });
    each(kRoom, g_.rooms, [&](Obj& o, CRoom& r, const std::string&) { ReadRoom(o, r); });
    each(kTrigger, g_.triggers,
         [&](Obj& o, CTrigger& t, const std::string& name) { ReadTrigger(o, t, name); });
    // Included files and extensions are read into tables so their slots follow the same rules.
    // Only the entries that were read are moved into the game's flat lists, so empty and missing
    // slots leave no gap there.
    CResourceTable<CDataFile> files;
    each(kDataFile, files, [&](Obj& o, CDataFile& f, const std::string&) { ReadDataFile(o, f); });
    for (auto& f : files.items) {
        if (f) g_.datafiles.push_back(std::move(f));
    }
    CResourceTable<CExtensionPackage> packages;
    each(kExtension, packages, [&](Obj& o, CExtensionPackage& p, const std::string& name) {
        p.s_name = name;
        ReadExtension(o, p);
    });
    for (auto& p : packages.items) {
        if (p) g_.extensions.push_back(std::move(*p));
    }

    Obj top(*this, "game.json", "", &*game);
    // Marking "resources" as used keeps Finish from calling it an unknown field, since
    // ListResources already read it.
    top.Raw("resources");
    // The game settings come last because room_order and the last ids depend on the rooms read
    // above.
    ReadGame(top);
    top.Finish();
}
}  // namespace

bool ReadProject(const std::string& dir, RGameData& game, RProjectExtras& extras,
                 std::vector<RPackProblem>& problems) {
    // Success means this call added no problem; problems already in the list are not counted.
    size_t before = problems.size();
    // A path that is not a folder gives one problem, named by the path itself, and nothing is
    // read.
    if (!fs::is_directory(dir)) {
        problems.push_back({dir, 0, "not a project folder"});
        return false;
    }
    Reader(dir, game, extras, problems).Run();
    return problems.size() == before;
}
