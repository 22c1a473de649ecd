/*
 * Unpacks a packed game file into a project folder of JSON, PNG, text and raw data files.
 * UnpackGame refuses a folder that exists and is not empty, then reads the container header,
 * settings, support library and resource sections into an RGameData. Only after all of that
 * succeeds does it create the folder and hand the data to Unpacker. Unpacker::Run first gives
 * every existing resource a unique file-safe name, because objects, rooms, actions and the room
 * order refer to other resources by those names through Ref. It then writes each kind into its own
 * subfolder, and writes game.json last, since game.json lists every name vector. Write failures
 * latch in error_: after the first one, every later Put and PutPng does nothing, and Run reports
 * that first message.
 */
#include "Pack_Unpack.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <nlohmann/json.hpp>
#include <sstream>
#include <unordered_set>

#include "Pack_Png.h"
#include "core/Support_Stream.h"
#include "data/DataNew_Main.h"
#include "data/Event_Names.h"
#include "data/Runner_Container.h"

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

namespace {

// A resource name as a file name: no separators, no control characters, never
// "." or "..", at most 200 bytes, unique within its kind.
std::string SafeName(const std::string& name, std::unordered_set<std::string>& used) {
    // Only the first 200 bytes are kept, then slash, backslash and bytes below 0x20 become '_';
    // bytes from 0x80 up stay, so UTF-8 names survive. Example: "a/b" becomes "a_b".
    std::string s;
    for (char c : name.substr(0, 200)) s += (c == '/' || c == '\\' || uint8_t(c) < 0x20) ? '_' : c;
    // The check runs after replacement, so several nameless resources come out as "unnamed",
    // "unnamed_2" and so on.
    if (s.empty() || s == "." || s == "..") s = "unnamed";
    std::string unique = s;
    // insert fails when the name is taken, so suffixes 2, 3, … are tried in turn: "x", "x", "x"
    // give "x", "x_2", "x_3". A later resource that is really named "x_2" then becomes "x_2_2".
    for (int i = 2; !used.insert(unique).second; ++i) unique = s + "_" + std::to_string(i);
    return unique;
}

// The result is indexed by resource id and is as long as Count(), with "" where no resource
// exists, so Ref can turn an id straight into a name. Names are unique only within one table.
template <class T>
std::vector<std::string> SafeNames(const CResourceTable<T>& table) {
    std::unordered_set<std::string> used;
    std::vector<std::string> out;
    for (int i = 0; i < table.Count(); ++i)
        out.push_back(table.Exists(i) ? SafeName(table.names[i], used) : "");
    return out;
}

// The name vectors must be filled, as Run does first, before any writer that calls Ref runs.
class Unpacker {
  public:
    Unpacker(const RGameData& g, fs::path dir) : g_(g), dir_(std::move(dir)) {}
    bool Run(std::string& error);

  private:
    // Writes bytes to a path relative to dir_, creating parent folders first.
    void Put(const fs::path& rel, const void* data, size_t size);
    void Put(const fs::path& rel, const std::string& text) { Put(rel, text.data(), text.size()); }
    // Text that is not UTF-8 is written with replacement characters rather than refused.
    void PutJson(const fs::path& rel, const json& j) {
        Put(rel, j.dump(2, ' ', false, json::error_handler_t::replace) + "\n");
    }
    void PutPng(const fs::path& rel, const TBitmap32& bmp);
    // Ref gives null for any negative id. It gives the name when the id has a named resource.
    // Otherwise it gives the plain number, so the reference is kept: with three names, id 5 gives
    // 5.
    json Ref(const std::vector<std::string>& names, int id) const;
    json Actions(const CEvent& ev) const;
    json Game();
    void Sprite(const std::string& name, const CSprite& s);
    void Sound(const std::string& name, const CSound& s);
    void Object(const std::string& name, const CObject& o);
    json Room(const CRoom& r) const;
    void Font(const std::string& name, const CFont& f);
    std::vector<std::string> DataFiles();
    std::vector<std::string> Extensions();

    // A reference: the RGameData must outlive the Unpacker.
    const RGameData& g_;
    fs::path dir_;
    // The first write failure. While it is set, every writer skips its work, so the message names
    // the first failing file.
    std::string error_;
    // Indexed by resource id, with empty strings for missing ids. SafeNames fills all but
    // included_ and extensions_, which DataFiles and Extensions fill.
    std::vector<std::string> sprites_, sounds_, backgrounds_, paths_, scripts_, fonts_, timelines_, objects_,
        rooms_, triggers_, included_, extensions_;
};

void Unpacker::Put(const fs::path& rel, const void* data, size_t size) {
    if (!error_.empty()) return;
    std::error_code ec;
    // A failure here is ignored; it shows up as a failed open or write, which the flush check
    // below catches.
    fs::create_directories((dir_ / rel).parent_path(), ec);
    std::ofstream out(dir_ / rel, std::ios::binary);
    out.write(static_cast<const char*>(data), std::streamsize(size));
    // flush returns the stream, which tests false when the open or any write failed.
    if (!out.flush()) error_ = "cannot write " + (dir_ / rel).string();
}

void Unpacker::PutPng(const fs::path& rel, const TBitmap32& bmp) {
    if (!error_.empty()) return;
    std::error_code ec;
    fs::create_directories((dir_ / rel).parent_path(), ec);
    if (!WritePng((dir_ / rel).string(), bmp)) error_ = "cannot write " + (dir_ / rel).string();
}

json Unpacker::Ref(const std::vector<std::string>& names, int id) const {
    if (id < 0) return nullptr;
    if (size_t(id) < names.size() && !names[size_t(id)].empty()) return names[size_t(id)];
    return id;
}

// The action written the way the packer builds a plain code action.
bool IsPlainCode(const CAction& a) {
    // Starts from a default action with the fixed fields set. It copies the code text and function
    // id from a, so those two are the only fields that may differ; any other difference, such as a
    // set relative flag, makes the action not plain.
    CAction plain;
    plain.act_kind = 7;
    plain.act_id = 603;
    plain.act_exetype = 2;
    plain.act_useapplyto = true;
    plain.act_argumentcount = 1;
    plain.act_argkinds = 1;
    plain.act_argtype[0] = 1;
    plain.act_argtexts = 1;
    plain.act_argstring[0] = a.act_argstring[0];
    plain.act_functionid = a.act_functionid;
    return plain == a;
}

// Plain code actions shrink to {"code": text}; every other action keeps its fields, so it can be
// rebuilt as it was.
json Unpacker::Actions(const CEvent& ev) const {
    json list = json::array();
    for (const CAction& a : ev.e_actions) {
        if (IsPlainCode(a)) {
            list.push_back({{"code", a.act_argstring[0]}});
            continue;
        }
        json j;
        if (!a.act_funcname.empty()) j["function"] = a.act_funcname;
        j["kind"] = a.act_kind;
        j["libid"] = a.act_libid;
        j["id"] = a.act_id;
        j["exetype"] = a.act_exetype;
        if (!a.act_codestring.empty()) j["codestring"] = a.act_codestring;
        // -1 and -2 are written as words. Other ids go through Ref, so an object's name appears,
        // and any other negative id becomes null.
        j["who"] = a.act_who == -1   ? json("self")
                   : a.act_who == -2 ? json("other")
                                     : Ref(objects_, a.act_who);
        j["relative"] = a.act_relative;
        j["use_relative"] = a.act_userelative;
        j["question"] = a.act_isquestion;
        j["not"] = a.act_isnot;
        j["use_apply_to"] = a.act_useapplyto;
        j["argcount"] = a.act_argumentcount;
        // The counts are clamped into 0..kMaxArguments, so the slices never read past the fixed
        // arrays; a negative count gives an empty list.
        const int texts = std::clamp(a.act_argtexts, 0, CAction::kMaxArguments);
        const int kinds = std::clamp(a.act_argkinds, 0, CAction::kMaxArguments);
        j["args"] = std::vector<std::string>(a.act_argstring.begin(), a.act_argstring.begin() + texts);
        j["argtypes"] = std::vector<int32_t>(a.act_argtype.begin(), a.act_argtype.begin() + kinds);
        list.push_back(std::move(j));
    }
    return list;
}

// The masks a sprite's frames give with one mask setting.
std::vector<TMask> MasksOf(const CSprite& s, int tolerance, int kind, TRect box, int mode) {
    std::vector<TMask> masks;
    if (s.i_sepmasks) {
        for (const auto& bmp : s.i_bitmap)
            masks.push_back(TMask::Create(bmp.get(), tolerance, kind, box, mode));
    } else {
        masks.push_back(TMask::Create(s.i_bitmap[0].get(), tolerance, kind, box, mode));
        for (size_t i = 1; i < s.i_bitmap.size(); ++i)
            masks[0].Merge(s.i_bitmap[i].get(), mode, tolerance, kind, box);
    }
    return masks;
}

// The mask settings are not stored, only the masks: the first setting that
// gives the same masks from the frames is written. Only the alpha values the
// frames hold make tolerances that differ; small sprites try them all.
json MaskOf(const CSprite& s) {
    // Gives no setting when there is no stored mask, no frame, or a null frame, since MasksOf
    // could not run.
    if (s.i_mask.empty() || s.i_bitmap.empty() ||
        std::any_of(s.i_bitmap.begin(), s.i_bitmap.end(), [](const auto& b) { return !b; }))
        return json::object();
    // Marks each alpha value (the top byte of a 32-bit pixel) found in any frame. Tolerance 0 is
    // always tried.
    std::array<bool, 256> present{};
    present[0] = true;
    size_t pixels = 0;
    for (const auto& bmp : s.i_bitmap) {
        const size_t n = size_t(bmp->Width()) * size_t(bmp->Height());
        pixels += n;
        for (size_t i = 0; i < n; ++i) present[bmp->Pixels()[i] >> 24] = true;
    }
    // The limit is 1,048,576 pixels summed over all frames. Above it, only tolerance 0 is tried:
    // ten 512×256 frames make 1,310,720 pixels.
    constexpr size_t kSearchPixels = size_t(1) << 20;
    const TRect stored = s.i_mask[0].i_bbox;
    // Tolerance 255 is never tried. The loop order is tolerance, then mode, then kind, so the
    // match found has the lowest tolerance.
    for (int tolerance = 0; tolerance < 255; ++tolerance) {
        if (!present[size_t(tolerance)] || (tolerance > 0 && pixels > kSearchPixels)) continue;
        for (int mode = 0; mode <= 2; ++mode) {
            for (int kind = 0; kind <= 3; ++kind) {
                // Only mode 2 uses a box, taken from the first stored mask. Other modes use an
                // empty TRect, so their bbox is not written.
                const TRect box = mode == 2 ? stored : TRect{};
                // The whole vector is compared, so the mask count and every mask must match.
                if (MasksOf(s, tolerance, kind, box, mode) != s.i_mask) continue;
                json m = {{"kind", kind}, {"bbox_mode", mode}, {"tolerance", tolerance}};
                if (mode == 2) m["bbox"] = {box.Left, box.Top, box.Right, box.Bottom};
                return m;
            }
        }
    }
    return json::object();  // no setting found: the packer computes the default mask
}

void Unpacker::Sprite(const std::string& name, const CSprite& s) {
    json j = {{"version", s.i_version}, {"xorig", s.i_xorig}, {"yorig", s.i_yorig}};
    json frames = json::array();
    // Every frame is listed as name_i.png, but a null frame gets no PNG written.
    for (size_t i = 0; i < s.i_bitmap.size(); ++i) {
        std::string file = name + "_" + std::to_string(i) + ".png";
        if (s.i_bitmap[i]) PutPng(fs::path("sprites") / file, *s.i_bitmap[i]);
        frames.push_back(file);
    }
    j["frames"] = frames;
    j["separate_masks"] = s.i_sepmasks;
    j["mask"] = MaskOf(s);
    PutJson(fs::path("sprites") / (name + ".json"), j);
}

// The stored extension when it is a plain one (never the JSON file's), else a neutral one.
std::string SafeExtension(const std::string& ext) {
    // Plain means a dot and then 1 to 9 letters or digits. ".wav" stays, ".tar.gz" gives ".bin"
    // because of its second dot, and ".json" gives ".bin".
    bool plain = ext.size() >= 2 && ext.size() <= 10 && ext[0] == '.' &&
                 std::all_of(ext.begin() + 1, ext.end(), [](char c) { return std::isalnum(uint8_t(c)); });
    return plain && ext != ".json" ? ext : ".bin";
}

void Unpacker::Sound(const std::string& name, const CSound& s) {
    json j = {{"kind", s.s_kind}};
    // Empty sound data writes no file and no "file" key. "extension" always keeps the stored text,
    // even when the file got ".bin".
    if (!s.s_sound.empty()) {
        std::string file = name + SafeExtension(s.s_extension);
        Put(fs::path("sounds") / file, s.s_sound.data(), s.s_sound.size());
        j["file"] = file;
    }
    j["extension"] = s.s_extension;
    j["origname"] = s.s_origname;
    j["effects"] = s.s_effects;
    j["volume"] = s.s_volume;
    j["pan"] = s.s_pan;
    j["preload"] = s.s_preload;
    PutJson(fs::path("sounds") / (name + ".json"), j);
}

// An event whose only action is plain code goes to a text file beside the object.
void Unpacker::Object(const std::string& name, const CObject& o) {
    json j = {{"sprite", Ref(sprites_, o.o_spriteindex)},
              {"mask", Ref(sprites_, o.o_mask)},
              {"parent", Ref(objects_, o.o_parent)},
              {"solid", o.o_solid},
              {"visible", o.o_visible},
              {"depth", o.o_depth},
              {"persistent", o.o_persistent}};
    json events = json::array();
    for (int type = 0; type < CObject::kEventTypes; ++type) {
        for (const auto& ev : o.o_events[size_t(type)]) {
            if (!ev) continue;
            // For type 4 the event number is an object id, so it goes through Ref. The result is
            // null when the id is negative, or a number when the id has no named object.
            const json other = type == 4 ? Ref(objects_, ev->e_number) : json();
            // A text file's name needs the other object's name, so a type 4 event whose id does
            // not resolve stays in the JSON with its number.
            const bool named = type != 4 || other.is_string();
            // The event must have exactly one action and that action must be plain code; events
            // with more actions stay in the JSON.
            if (named && ev->e_actions.size() == 1 && IsPlainCode(ev->e_actions[0])) {
                std::string word = EventWord(type, ev->e_number, type == 4 ? other.get<std::string>() : "");
                Put(fs::path("objects") / name / (word + ".txt"), ev->e_actions[0].act_argstring[0]);
                continue;
            }
            events.push_back({{"type", type},
                              {"number", type == 4 ? other : json(ev->e_number)},
                              {"actions", Actions(*ev)}});
        }
    }
    // The "events" key is left out when every event went to a text file or there were none.
    if (!events.empty()) j["events"] = events;
    PutJson(fs::path("objects") / (name + ".json"), j);
}

// Positions are whole numbers in the folder; a fraction is kept as it is.
json Num(double v) {
    // A round trip through int32 detects whole values: 12.0 is written as 12, and 12.5 stays 12.5.
    return v == double(int32_t(v)) ? json(int32_t(v)) : json(v);
}

// Returns the JSON; Run writes it to rooms/<name>.json.
json Unpacker::Room(const CRoom& r) const {
    json j = {{"version", r.r_version},
              {"caption", r.r_caption},
              {"width", r.r_width},
              {"height", r.r_height},
              {"speed", r.r_speed},
              {"persistent", r.r_persistent},
              {"color", r.r_color},
              {"show_color", r.r_showcolor},
              {"clear_view_background", r.r_clearViewBackground},
              {"code", r.r_code},
              {"enable_views", r.r_enableviews}};
    json layers = json::array();
    for (const CBack& b : r.r_background) {
        layers.push_back({{"visible", b.visible},
                          {"foreground", b.foreground},
                          {"background", Ref(backgrounds_, b.index)},
                          {"x", Num(b.x)},
                          {"y", Num(b.y)},
                          {"htiled", b.htiled},
                          {"vtiled", b.vtiled},
                          {"hspeed", Num(b.hspeed)},
                          {"vspeed", Num(b.vspeed)},
                          {"stretch", b.stretch}});
    }
    j["backgrounds"] = layers;
    json views = json::array();
    for (const CView& v : r.r_view) {
        views.push_back({{"visible", v.visible},
                         {"xview", v.xview},
                         {"yview", v.yview},
                         {"wview", v.wview},
                         {"hview", v.hview},
                         {"xport", v.xport},
                         {"yport", v.yport},
                         {"wport", v.wport},
                         {"hport", v.hport},
                         {"hborder", v.hborder},
                         {"vborder", v.vborder},
                         {"hspeed", v.hspeed},
                         {"vspeed", v.vspeed},
                         {"follow", Ref(objects_, v.index)}});
    }
    j["views"] = views;
    json instances = json::array();
    for (const RRoomInstance& in : r.r_instance) {
        json i = {{"x", in.x},
                  {"y", in.y},
                  {"object", Ref(objects_, in.i_objectindex)},
                  {"id", in.i_id},
                  {"code", in.i_initcode}};
        // Scale, blend and alpha are written only for version 810 and up, and angle only for 811
        // and up.
        if (r.r_version >= 810) {
            i["xscale"] = in.i_imagescalex;
            i["yscale"] = in.i_imagescaley;
            i["blend"] = in.i_imageblend;
            i["alpha"] = in.i_imagealpha;
        }
        if (r.r_version >= 811) i["angle"] = in.i_imageangle;
        instances.push_back(std::move(i));
    }
    j["instances"] = instances;
    json tiles = json::array();
    for (const RTile& t : r.r_tile) {
        json o = {{"x", Num(t.x)},
                  {"y", Num(t.y)},
                  {"background", Ref(backgrounds_, t.index)},
                  {"xo", t.xo},
                  {"yo", t.yo},
                  {"w", t.w},
                  {"h", t.h},
                  {"depth", Num(t.depth)},
                  {"id", t.id}};
        if (r.r_version >= 810) {
            o["xscale"] = t.xscale;
            o["yscale"] = t.yscale;
            o["blend"] = t.blend;
            o["alpha"] = t.alpha;
        }
        tiles.push_back(std::move(o));
    }
    j["tiles"] = tiles;
    return j;
}

// The sheet's coverage becomes the alpha of a white image.
void Unpacker::Font(const std::string& name, const CFont& f) {
    json glyphs = json::object();
    // There are 256 character slots. A glyph is written only when one of its six values is
    // nonzero, keyed by its decimal code, so character 65 becomes "65".
    for (size_t c = 0; c < 256; ++c) {
        const std::array<int32_t, 6> g = {f.s_x[c], f.s_y[c],     f.s_w[c],
                                          f.s_h[c], f.s_shift[c], f.s_offset[c]};
        if (g != std::array<int32_t, 6>{}) glyphs[std::to_string(c)] = g;
    }
    json j = {{"name", f.s_name},       {"size", f.s_size},           {"bold", f.s_bold},
              {"italic", f.s_italic},   {"first", f.s_first},         {"last", f.s_last},
              {"charset", f.s_charset}, {"antialias", f.s_AntiAlias}, {"glyphs", glyphs}};
    // The sheet is written only when both sides are positive and the byte count is exactly width ×
    // height; otherwise there is no "sheet" key.
    if (f.s_bw > 0 && f.s_bh > 0 && f.s_bytes.size() == size_t(f.s_bw) * size_t(f.s_bh)) {
        TBitmap32 sheet(f.s_bw, f.s_bh);
        for (size_t i = 0; i < f.s_bytes.size(); ++i)
            sheet.Pixels()[i] = uint32_t(f.s_bytes[i]) << 24 | 0xFFFFFF;
        PutPng(fs::path("fonts") / (name + ".png"), sheet);
        j["sheet"] = name + ".png";
    }
    PutJson(fs::path("fonts") / (name + ".json"), j);
}

// Included files carry no resource name: each is named after the file it is
// exported as.
std::vector<std::string> Unpacker::DataFiles() {
    std::unordered_set<std::string> used;
    std::vector<std::string> names;
    for (const auto& f : g_.datafiles) {
        if (!f) continue;
        const std::string name = SafeName(fs::path(f->s_filename).filename().string(), used);
        json j = {{"filename", f->s_filename}};
        if (f->s_exists) {
            const fs::path file = fs::path("included") / (name + ".data");
            // A file that was not stored is written with zero bytes here and is then resized
            // below.
            Put(file, f->s_data.data(), f->s_store ? f->s_data.size() : 0);
            // Only the size of a file that was not stored is known: a sparse
            // placeholder of that size keeps it.
            std::error_code ec;
            if (!f->s_store && error_.empty())
                fs::resize_file(dir_ / file, uintmax_t(std::max(f->s_size, 0)), ec);
            // ec is set only by the resize, so this reports a failed placeholder.
            if (ec) error_ = "cannot write " + (dir_ / file).string();
            j["file"] = name + ".data";
        }
        j["origname"] = f->s_origname;
        j["store"] = f->s_store;
        j["export"] = f->s_exportaction;
        j["export_dir"] = f->s_exportdir;
        j["overwrite"] = f->s_overwrite;
        j["free"] = f->s_freedata;
        j["remove"] = f->s_removeend;
        PutJson(fs::path("included") / (name + ".json"), j);
        names.push_back(name);
    }
    return names;
}

// Package names are unique among packages. Each source file starts with its index in the package,
// so names within one folder differ, and a fresh empty set is enough for SafeName.
std::vector<std::string> Unpacker::Extensions() {
    std::unordered_set<std::string> used;
    std::vector<std::string> names;
    for (const CExtensionPackage& p : g_.extensions) {
        const std::string name = SafeName(p.s_name, used);
        json files = json::array();
        for (size_t i = 0; i < p.s_includes.size(); ++i) {
            const CExtensionFile& f = p.s_includes[i];
            json jf = {{"filename", f.s_filename}, {"kind", f.s_kind}};
            // Kind 3 files and files with empty contents get no source file, only their JSON
            // entry.
            if (f.s_kind != 3 && !f.s_contents.empty()) {
                // In a folder of the package's own, so no source meets another package's JSON.
                std::unordered_set<std::string> none;
                const std::string source = name + "/" + std::to_string(i) + "_" +
                                           SafeName(fs::path(f.s_filename).filename().string(), none);
                Put(fs::path("extensions") / source, f.s_contents.data(), f.s_contents.size());
                jf["source"] = source;
            }
            jf["init"] = f.s_init;
            jf["final"] = f.s_final;
            json functions = json::array();
            for (const CExtensionFunction& x : f.s_functions) {
                functions.push_back({{"name", x.s_name},
                                     {"extname", x.s_extname},
                                     {"kind", x.s_kind},
                                     {"id", x.s_id},
                                     {"argcount", x.s_argcount},
                                     {"argtypes", x.s_argtype},
                                     {"returntype", x.s_returntype}});
            }
            jf["functions"] = functions;
            json constants = json::array();
            for (const CExtensionConstant& c : f.s_constants)
                constants.push_back({{"name", c.s_name}, {"value", c.s_value}});
            jf["constants"] = constants;
            files.push_back(std::move(jf));
        }
        PutJson(fs::path("extensions") / (name + ".json"), {{"folder", p.s_folder}, {"files", files}});
        names.push_back(name);
    }
    return names;
}

json Unpacker::Game() {
    const RGameSettings& st = g_.settings;
    json s = {{"version", st.version}};
    const std::pair<const char*, bool> bools[] = {
        {"fullscreen", st.opt_fullscreen},
        {"interpolate", st.opt_interpolate},
        {"noborder", st.opt_noborder},
        {"showcursor", st.opt_showcursor},
        {"sizeable", st.opt_sizeable},
        {"stayontop", st.opt_stayontop},
        {"changeresolution", st.opt_changeresolution},
        {"nobuttons", st.opt_nobuttons},
        {"noscreensaver", st.opt_noscreensaver},
        {"keyF4", st.opt_keyF4},
        {"keyF1", st.opt_keyF1},
        {"keyEsc", st.opt_keyEsc},
        {"keyF5F6", st.opt_keyF5F6},
        {"keyF9", st.opt_keyF9},
        {"closeasesc", st.opt_closeasesc},
        {"freezeonfocus", st.opt_freezeonfocus},
        {"showprogressbar", st.opt_showprogressbar},
        {"loadtransparent", st.opt_loadtransparent},
        {"scalebar", st.opt_scalebar},
        {"displayerrors", st.opt_displayerrors},
        {"logerrors", st.opt_logerrors},
        {"abortonerror", st.opt_abortonerror},
    };
    for (const auto& [key, value] : bools) s[key] = value;
    // createeventfirst is written only from kCreateEventFirstVersion on.
    if (st.version >= RGameSettings::kCreateEventFirstVersion)
        s["createeventfirst"] = st.opt_createeventfirst;
    const std::pair<const char*, int32_t> ints[] = {
        {"scaling", st.opt_scaling},       {"windowcolor", st.opt_windowcolor},
        {"colordepth", st.opt_colordepth}, {"resolution", st.opt_resolution},
        {"frequency", st.opt_frequency},   {"graphicsflags", st.opt_graphicsflags},
        {"priority", st.opt_priority},     {"loadalpha", st.opt_loadalpha},
        {"flags", st.opt_flags},
    };
    for (const auto& [key, value] : ints) s[key] = value;
    const std::pair<const char*, const TBitmap32*> images[] = {{"barback", st.opt_barback.get()},
                                                               {"barfront", st.opt_barfront.get()},
                                                               {"loadimage", st.opt_loadimage.get()}};
    for (const auto& [key, bmp] : images) {
        if (!bmp) continue;
        // These images go to the folder root, next to game.json.
        PutPng(std::string(key) + ".png", *bmp);
        s[key] = std::string(key) + ".png";
    }

    std::ostringstream guid;
    // Each byte becomes two uppercase hex digits with no separators, so 0x0a gives "0A".
    for (uint8_t b : g_.guid)
        guid << std::hex << std::uppercase << std::setw(2) << std::setfill('0') << int(b);
    json j = {{"game_id", g_.gameId}, {"guid", guid.str()}, {"debug", g_.debugMode}, {"settings", s}};
    json lists;
    const std::pair<const char*, const std::vector<std::string>*> kinds[] = {
        {"sounds", &sounds_},     {"sprites", &sprites_},   {"backgrounds", &backgrounds_},
        {"paths", &paths_},       {"scripts", &scripts_},   {"timelines", &timelines_},
        {"fonts", &fonts_},       {"objects", &objects_},   {"rooms", &rooms_},
        {"triggers", &triggers_}, {"included", &included_}, {"extensions", &extensions_}};
    // For the kinds named with SafeNames, a missing id becomes null, so a position in the list
    // equals the resource id.
    for (const auto& [key, names] : kinds) {
        json l = json::array();
        for (const std::string& n : *names) l.push_back(n.empty() ? json() : json(n));
        lists[key] = l;
    }
    j["resources"] = lists;
    json constants = json::array();
    for (const auto& [name, value] : g_.constants) constants.push_back({{"name", name}, {"value", value}});
    j["constants"] = constants;
    j["library_init_code"] = g_.libInitCode;
    json order = json::array();
    // Room ids become names through Ref, so a missing room keeps its number.
    for (int32_t id : g_.roomOrder) order.push_back(Ref(rooms_, id));
    j["room_order"] = order;
    const RGameInfo& gi = g_.gameInfo;
    json info = {{"color", gi.color},       {"show_in_window", gi.showInWindow},
                 {"caption", gi.caption},   {"left", gi.left},
                 {"top", gi.top},           {"width", gi.width},
                 {"height", gi.height},     {"border", gi.border},
                 {"sizeable", gi.sizeable}, {"stay_on_top", gi.stayOnTop},
                 {"pause", gi.pause}};
    // The text file is written only when there is text; otherwise there is no "text_file" key.
    if (!gi.text.empty()) {
        Put("information.txt", gi.text.data(), gi.text.size());
        info["text_file"] = "information.txt";
    }
    j["game_information"] = info;
    j["last_instance_id"] = g_.lastInstanceId;
    j["last_tile_id"] = g_.lastTileId;
    return j;
}

bool Unpacker::Run(std::string& error) {
    // All names are made before any writing, because an object or room can refer to a resource
    // with a higher id, which must already have its name.
    sprites_ = SafeNames(g_.sprites);
    sounds_ = SafeNames(g_.sounds);
    backgrounds_ = SafeNames(g_.backgrounds);
    paths_ = SafeNames(g_.paths);
    scripts_ = SafeNames(g_.scripts);
    timelines_ = SafeNames(g_.timelines);
    objects_ = SafeNames(g_.objects);
    rooms_ = SafeNames(g_.rooms);
    fonts_ = SafeNames(g_.fonts);
    triggers_ = SafeNames(g_.triggers);

    for (int i = 0; i < g_.sprites.Count(); ++i)
        if (g_.sprites.Exists(i)) Sprite(sprites_[i], *g_.sprites.Get(i));
    for (int i = 0; i < g_.sounds.Count(); ++i)
        if (g_.sounds.Exists(i)) Sound(sounds_[i], *g_.sounds.Get(i));
    // Get returning null marks a missing background here, in place of Exists.
    for (int i = 0; i < g_.backgrounds.Count(); ++i) {
        const CBackground* b = g_.backgrounds.Get(i);
        if (!b) continue;
        // The folder always holds an image; an empty background becomes one pixel.
        PutPng(fs::path("backgrounds") / (backgrounds_[i] + ".png"),
               b->i_bitmap ? *b->i_bitmap : TBitmap32(1, 1));
    }
    for (int i = 0; i < g_.paths.Count(); ++i) {
        const CPath* p = g_.paths.Get(i);
        if (!p) continue;
        json points = json::array();
        for (const RWayPoint& w : p->i_points) points.push_back({w.x, w.y, w.speed});
        PutJson(fs::path("paths") / (paths_[i] + ".json"), {{"kind", p->i_kind},
                                                            {"closed", p->i_closed},
                                                            {"precision", p->i_precision},
                                                            {"points", points}});
    }
    for (int i = 0; i < g_.scripts.Count(); ++i)
        if (g_.scripts.Exists(i))
            Put(fs::path("scripts") / (scripts_[i] + ".txt"), g_.scripts.Get(i)->s_text);
    for (int i = 0; i < g_.timelines.Count(); ++i) {
        const CTimeLine* t = g_.timelines.Get(i);
        if (!t) continue;
        json moments = json::array();
        // Only as many moments as the shorter of the two vectors are written. A moment with a null
        // event gets an empty action list.
        for (size_t m = 0; m < t->s_event.size() && m < t->s_step.size(); ++m)
            moments.push_back({{"step", t->s_step[m]},
                               {"actions", t->s_event[m] ? Actions(*t->s_event[m]) : json::array()}});
        PutJson(fs::path("timelines") / (timelines_[i] + ".json"), {{"moments", moments}});
    }
    for (int i = 0; i < g_.objects.Count(); ++i)
        if (g_.objects.Exists(i)) Object(objects_[i], *g_.objects.Get(i));
    for (int i = 0; i < g_.rooms.Count(); ++i)
        if (g_.rooms.Exists(i)) PutJson(fs::path("rooms") / (rooms_[i] + ".json"), Room(*g_.rooms.Get(i)));
    for (int i = 0; i < g_.fonts.Count(); ++i)
        if (g_.fonts.Exists(i)) Font(fonts_[i], *g_.fonts.Get(i));
    for (int i = 0; i < g_.triggers.Count(); ++i) {
        const CTrigger* t = g_.triggers.Get(i);
        if (!t) continue;
        PutJson(fs::path("triggers") / (triggers_[i] + ".json"),
                {{"condition", t->i_condition}, {"moment", t->i_moment}, {"constant", t->i_constname}});
    }
    // These must run before Game(), which reads included_ and extensions_.
    included_ = DataFiles();
    extensions_ = Extensions();
    PutJson("game.json", Game());
    // On failure, the files written so far stay in the folder.
    error = error_;
    return error_.empty();
}

}  // namespace

bool UnpackGame(CStream& file, const std::string& dir, std::string& error) {
    std::error_code ec;
    // A folder that does not exist, or an empty directory, is accepted. If the filesystem checks
    // fail, exists gives false and unpacking goes ahead.
    if (fs::exists(dir, ec) && (!fs::is_directory(dir, ec) || !fs::is_empty(dir, ec))) {
        error = dir + " is not an empty folder; unpack into a new or empty one";
        return false;
    }
    RGameData game;
    try {
        // Reading starts at 0, whatever was read from the stream before. The steps below read it
        // in order: header, settings, library, sections.
        file.Seek(0);
        RContainerHeader header;
        EContainerResult r = OpenContainer(file, header);
        if (r != EContainerResult::Ok) {
            error = ContainerMessage(r);
            return false;
        }
        game.debugMode = header.debug;
        std::string libName;
        CStream lib;
        if (!LoadSettings(file, game.settings)) {
            error = "the game settings cannot be read";
            return false;
        }
        ReadSupportLibrary(file, libName, lib);
        auto sections = file.ReadStreamE();
        if (!sections || !LoadSections(*sections, game)) {
            error = "the resource data cannot be read";
            return false;
        }
    } catch (const EStreamRead&) {
        error = "the game data is damaged";
        return false;
    }
    // The folder is created only after the whole game has loaded, so a file that fails to read
    // leaves no folder behind.
    fs::create_directories(dir, ec);
    if (ec) {
        error = "cannot create " + dir;
        return false;
    }
    // The Unpacker keeps a reference to game, which lives until Run returns.
    return Unpacker(game, dir).Run(error);
}
