// Model_Main: 3D models and the model table.
//
// [SECTION] Replay and drawing
// [SECTION] Model file
// [SECTION] Model table and script functions
#include "runtime/Model_Main.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

#include "core/Function_Secure.h"
#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Main.h"
#include "graphics/Graphics_Recorder.h"
#include "library/Function_Filename.h"

namespace {

// Stored kinds, colours and steps are whole numbers, but a file may hold anything: round half to even and
// keep the low 32 bits, as the script's own arguments are read; not-a-number gives 0.
int32_t Whole(double x) {
    // x == x is false only for NaN. The clamp keeps the int64 conversion in range, and the casts
    // keep the low 32 bits: 4294967297.0 gives 1, -1.0 gives -1, and 2.5 gives 2 under the default
    // rounding mode.
    if (!(x == x)) return 0;
    x = std::clamp(x, -9.2e18, 9.2e18);
    return int32_t(uint32_t(uint64_t(int64_t(std::nearbyint(x)))));
}

}  // namespace

C3D_Model::C3D_Model() = default;
C3D_Model::~C3D_Model() = default;

void C3D_Model::Clear() {
    // Dropping the mesh makes the next Draw record the model again.
    m_entries.clear();
    m_mesh.reset();
}

void C3D_Model::AddEntry(int32_t kind, const std::array<double, 10>& arg) {
    m_entries.push_back({kind, arg});
}

//---- [SECTION] Replay and drawing ------------------------------------------

namespace {

// Replays one command; true when it made vertices that follow the drawing colour.
bool Replay(const REntry& e, int tex) {
    const auto& a = e.arg;
    // Kinds 2 to 9 are the vertex calls in the order of the d3d_model_vertex functions below.
    // Those that carry their own colour return false and the rest return true; a kind this switch
    // does not know is skipped.
    switch (e.kind) {
        case kModelBegin:
            // a[0] holds the primitive kind stored as a double, and Whole rounds it back.
            d3d_primitive_begin_texture(Whole(a[0]), tex);
            return false;
        case kModelEnd:
            d3d_primitive_end();
            return false;
        case 2:
            d3d_vertex(a[0], a[1], a[2]);
            return true;
        case 3:
            d3d_vertex_color(a[0], a[1], a[2], Whole(a[3]), a[4]);
            return false;
        case 4:
            d3d_vertex_texture(a[0], a[1], a[2], a[3], a[4]);
            return true;
        case 5:
            d3d_vertex_texture_color(a[0], a[1], a[2], a[3], a[4], Whole(a[5]), a[6]);
            return false;
        case 6:
            d3d_vertex_normal(a[0], a[1], a[2], a[3], a[4], a[5]);
            return true;
        case 7:
            d3d_vertex_normal_color(a[0], a[1], a[2], a[3], a[4], a[5], Whole(a[6]), a[7]);
            return false;
        case 8:
            d3d_vertex_normal_texture(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
            return true;
        case 9:
            d3d_vertex_normal_texture_color(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], Whole(a[8]),
                                            a[9]);
            return false;
        case kModelBlock:
            d3d_draw_block(a[0], a[1], a[2], a[3], a[4], a[5], tex, a[6], a[7]);
            return true;
        case kModelCylinder:
            // closed is stored as 1.0 or 0.0; testing >= 0.5 also gives an answer for any other
            // value a file holds.
            d3d_draw_cylinder(a[0], a[1], a[2], a[3], a[4], a[5], tex, a[6], a[7], a[8] >= 0.5, Whole(a[9]));
            return true;
        case kModelCone:
            d3d_draw_cone(a[0], a[1], a[2], a[3], a[4], a[5], tex, a[6], a[7], a[8] >= 0.5, Whole(a[9]));
            return true;
        case kModelEllipsoid:
            d3d_draw_ellipsoid(a[0], a[1], a[2], a[3], a[4], a[5], tex, a[6], a[7], Whole(a[8]));
            return true;
        case kModelWall:
            d3d_draw_wall(a[0], a[1], a[2], a[3], a[4], a[5], tex, a[6], a[7]);
            return true;
        case kModelFloor:
            d3d_draw_floor(a[0], a[1], a[2], a[3], a[4], a[5], tex, a[6], a[7]);
            return true;
        default:
            return false;
    }
}

}  // namespace

bool C3D_Model::Record(CGraphicsRecorder& recorder, int tex) const {
    // The recorder is installed only around the replay and removed before returning. A single
    // following entry makes the whole result following; with none, the recorder gets
    // SetNoFollowing.
    GR_D3D_Set_Recorder(&recorder);
    // The drawing colour at the time of recording is stored with the mesh.
    recorder.SetColour(GR_Draw_Color());
    bool following = false;
    for (const REntry& e : m_entries) following |= Replay(e, tex);
    GR_D3D_Set_Recorder(nullptr);
    if (!following) recorder.SetNoFollowing();
    return following;
}

void C3D_Model::Draw(double x, double y, double z, int tex) {
    // The first Draw records the entries once into m_mesh, using the texture passed then. Later
    // Draws reuse that mesh and change its colour only when the stored colour is neither 1 nor the
    // current drawing colour with its lowest bit cleared.
    if (!m_mesh) {
        m_mesh = std::make_unique<CGraphicsRecorder>();
        Record(*m_mesh, tex);
    } else if (m_mesh->GetColour() != 1 && m_mesh->GetColour() != (GR_Draw_Color() & ~1u)) {
        m_mesh->ChangeColour(GR_Draw_Color());
    }
    // The position is narrowed to float for the mesh.
    m_mesh->Draw(tex, float(x), float(y), float(z));
}

//---- [SECTION] Model file --------------------------------------------------

namespace {

constexpr int kModelVersion = 100;
constexpr size_t kMaxToken = 64;  // longer is no number

// Numbers separated by blanks (line ends too), then a move to the next line.
class CModelReader {
  public:
    explicit CModelReader(std::istream& in) : m_in(in) {}

    // A leading '+' is skipped because from_chars rejects it, and the whole token must be
    // consumed: "+12" reads 12, while "12.5" fails.
    bool Int(int64_t& out) {
        std::string t;
        if (!Token(t)) return false;
        const char* b = t.data() + (t[0] == '+' ? 1 : 0);
        const auto r = std::from_chars(b, t.data() + t.size(), out);
        return r.ec == std::errc() && r.ptr == t.data() + t.size();
    }

    // from_chars reads both fixed and scientific forms, so text such as "1.000000000E+10" from
    // FormatArg reads back.
    bool Real(double& out) {
        std::string t;
        if (!Token(t)) return false;
        const char* b = t.data() + (t[0] == '+' ? 1 : 0);
        const auto r = std::from_chars(b, t.data() + t.size(), out);
        return r.ec == std::errc() && r.ptr == t.data() + t.size();
    }

    // Together with Token's unget, this also consumes the line end after the last number read.
    // Example: for "100\r\n", Token stops at '\r' and puts it back, and NextLine then reads '\r'
    // and '\n'.
    void NextLine() {
        int c;
        while ((c = m_in.get()) != EOF && c != '\n') {
        }
    }

  private:
    static bool Blank(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    // Skips blanks, then collects characters; a token longer than kMaxToken fails instead of being
    // cut. The blank that ended the token is put back, and an empty token at the end of input
    // gives false.
    bool Token(std::string& t) {
        int c;
        while ((c = m_in.get()) != EOF && Blank(c)) {
        }
        while (c != EOF && !Blank(c)) {
            if (t.size() >= kMaxToken) return false;
            t.push_back(char(c));
            c = m_in.get();
        }
        if (c != EOF) m_in.unget();
        return !t.empty();
    }

    std::istream& m_in;
};

// The largest ten-digit number a double holds: ten digits of the largest doubles round up past it and
// would not read back.
constexpr double kLargestTenDigits = 1.797693134e308;

// Fixed point with four decimals after rounding to ten significant digits; scientific from 1e10 on. The
// text reads back to a number that writes the same text.
std::string FormatArg(double x) {
    char buf[64];
    // Nine decimals in scientific form give ten significant digits, and parsing that text gives
    // the rounded value used below. Rounding the largest doubles goes past the double range, so
    // from_chars reports out of range and the value is pinned to kLargestTenDigits with x's sign.
    // Example: 1234.56789012 rounds to 1234.567890 and is written "1234.5679", while 2.5e12 is
    // written "2.500000000E+12".
    auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, 9);
    double rounded = x;
    if (std::from_chars(buf, r.ptr, rounded).ec == std::errc::result_out_of_range) {
        rounded = std::copysign(kLargestTenDigits, x);
        r = std::to_chars(buf, buf + sizeof buf, rounded, std::chars_format::scientific, 9);
    }
    // Non-finite values also take this branch and keep to_chars's text.
    if (std::fabs(rounded) >= 1e10 || !std::isfinite(rounded)) {
        std::string s(buf, r.ptr);
        for (char& c : s)
            if (c == 'e') c = 'E';
        return s;
    }
    // Fixed notation is written from the rounded value, not from x, so it matches the ten-digit
    // rounding.
    r = std::to_chars(buf, buf + sizeof buf, rounded, std::chars_format::fixed, 4);
    std::string s(buf, r.ptr);
    // A negative number that rounds to nothing, -0 among them, is written "0.0000" as it reads back.
    if (s == "-0.0000") s.erase(0, 1);
    return s;
}

}  // namespace

// Expects version 100 on the first line, the entry count on the next, then for each entry a kind
// in int32 range and ten numbers; NextLine skips anything after those on a line. Any failure
// clears what was read so far. Fewer entry lines than the count fail, and lines beyond the count
// are not read.
bool C3D_Model::ReadFromText(std::istream& in) {
    Clear();
    CModelReader r(in);
    int64_t version = 0, n = 0;
    if (!r.Int(version) || version != kModelVersion) return false;
    r.NextLine();
    if (!r.Int(n) || n < 0 || n > std::numeric_limits<int32_t>::max()) return false;
    r.NextLine();
    // Entries grow as lines arrive: the count alone allocates nothing.
    for (int64_t i = 0; i < n; ++i) {
        REntry e;
        int64_t kind = 0;
        bool ok = r.Int(kind) && kind >= std::numeric_limits<int32_t>::min() &&
                  kind <= std::numeric_limits<int32_t>::max();
        for (double& a : e.arg) ok = ok && r.Real(a);
        if (!ok) {
            Clear();
            return false;
        }
        // A kind that Replay does not know is still kept and written back; it is only skipped when
        // drawing.
        e.kind = int32_t(kind);
        m_entries.push_back(e);
        r.NextLine();
    }
    return true;
}

std::string C3D_Model::WriteToText() const {
    // Writes the layout ReadFromText expects, with CRLF line ends. Example: a model holding one
    // vertex at (1, 2, 3) gives "100", "1" and then "2 1.0000 2.0000 3.0000" followed by seven "
    // 0.0000".
    std::string out = std::to_string(kModelVersion) + "\r\n" + std::to_string(m_entries.size()) + "\r\n";
    for (const REntry& e : m_entries) {
        out += std::to_string(e.kind);
        for (double a : e.arg) out += ' ' + FormatArg(a);
        out += "\r\n";
    }
    return out;
}

bool C3D_Model::LoadFromFile(const std::string& fname) {
    // Clearing before the open means a missing or unreadable file leaves the model empty, not
    // unchanged.
    Clear();
    std::ifstream in(MapGamePath(fname), std::ios::binary);
    if (!in) return false;
    return ReadFromText(in);
}

bool C3D_Model::SaveToFile(const std::string& fname) const {
    // Secure mode keeps game writes inside the working folder, as for every other file.
    if (FileSecureMode() && NameHasPath(fname)) return false;
    // trunc replaces any existing file.
    std::ofstream out(MapGamePath(fname), std::ios::binary | std::ios::trunc);
    if (!out) return false;
    const std::string text = WriteToText();
    out.write(text.data(), std::streamsize(text.size()));
    // The state is checked after close, so a failed write or a failed close gives false.
    out.close();
    return bool(out);
}

//---- [SECTION] Model table and script functions ----------------------------

namespace {

// The slots own the models; destroying one leaves a null slot, so the other indices stay valid.
std::vector<std::unique_ptr<C3D_Model>> g_models;

// A shorter brace list leaves the remaining elements of arg at zero. An index with no model is
// ignored.
void Add(int ind, int32_t kind, std::array<double, 10> arg) {
    if (C3D_Model* m = Model_Get(ind)) m->AddEntry(kind, arg);
}

}  // namespace

C3D_Model* Model_Get(int ind) {
    // Negative indices, indices past the end and destroyed slots all give null, which the script
    // functions below treat as nothing to do, or as false.
    if (ind < 0 || size_t(ind) >= g_models.size()) return nullptr;
    return g_models[size_t(ind)].get();
}

void Model_Free_All() {
    // With the table empty, the next create returns 0.
    g_models.clear();
}

int d3d_model_create() {
    // Reuses the lowest free slot before growing: after creating 0, 1 and 2 and destroying 1, the
    // next create returns 1.
    for (size_t i = 0; i < g_models.size(); ++i)
        if (!g_models[i]) {
            g_models[i] = std::make_unique<C3D_Model>();
            return int(i);
        }
    g_models.push_back(std::make_unique<C3D_Model>());
    return int(g_models.size() - 1);
}

void d3d_model_destroy(int ind) {
    // Destroying an index that holds no model does nothing.
    if (Model_Get(ind) != nullptr) g_models[size_t(ind)].reset();
}

void d3d_model_clear(int ind) {
    if (C3D_Model* m = Model_Get(ind)) m->Clear();
}

bool d3d_model_load(int ind, const std::string& fname) {
    C3D_Model* m = Model_Get(ind);
    return m != nullptr && m->LoadFromFile(fname);
}

bool d3d_model_save(int ind, const std::string& fname) {
    const C3D_Model* m = Model_Get(ind);
    return m != nullptr && m->SaveToFile(fname);
}

void d3d_model_draw(int ind, double x, double y, double z, int tex) {
    if (C3D_Model* m = Model_Get(ind)) m->Draw(x, y, z, tex);
}

void d3d_model_primitive_begin(int ind, int kind) {
    // The kind is stored as a double, and Replay rounds it back with Whole.
    Add(ind, kModelBegin, {double(kind)});
}
void d3d_model_primitive_end(int ind) {
    Add(ind, kModelEnd, {});
}
void d3d_model_vertex(int ind, double x, double y, double z) {
    Add(ind, 2, {x, y, z});
}
void d3d_model_vertex_color(int ind, double x, double y, double z, int32_t col, double alpha) {
    Add(ind, 3, {x, y, z, double(col), alpha});
}
void d3d_model_vertex_texture(int ind, double x, double y, double z, double xtex, double ytex) {
    Add(ind, 4, {x, y, z, xtex, ytex});
}
void d3d_model_vertex_texture_color(int ind, double x, double y, double z, double xtex, double ytex,
                                    int32_t col, double alpha) {
    Add(ind, 5, {x, y, z, xtex, ytex, double(col), alpha});
}
void d3d_model_vertex_normal(int ind, double x, double y, double z, double nx, double ny, double nz) {
    Add(ind, 6, {x, y, z, nx, ny, nz});
}
void d3d_model_vertex_normal_color(int ind, double x, double y, double z, double nx, double ny, double nz,
                                   int32_t col, double alpha) {
    Add(ind, 7, {x, y, z, nx, ny, nz, double(col), alpha});
}
void d3d_model_vertex_normal_texture(int ind, double x, double y, double z, double nx, double ny, double nz,
                                     double xtex, double ytex) {
    Add(ind, 8, {x, y, z, nx, ny, nz, xtex, ytex});
}
void d3d_model_vertex_normal_texture_color(int ind, double x, double y, double z, double nx, double ny,
                                           double nz, double xtex, double ytex, int32_t col, double alpha) {
    Add(ind, 9, {x, y, z, nx, ny, nz, xtex, ytex, double(col), alpha});
}
void d3d_model_block(int ind, double x1, double y1, double z1, double x2, double y2, double z2,
                     double hrepeat, double vrepeat) {
    Add(ind, kModelBlock, {x1, y1, z1, x2, y2, z2, hrepeat, vrepeat});
}
void d3d_model_cylinder(int ind, double x1, double y1, double z1, double x2, double y2, double z2,
                        double hrepeat, double vrepeat, bool closed, int steps) {
    // closed is stored as 1.0 or 0.0 and steps as a double; Replay reads them back with >= 0.5 and
    // Whole.
    Add(ind, kModelCylinder, {x1, y1, z1, x2, y2, z2, hrepeat, vrepeat, closed ? 1.0 : 0.0, double(steps)});
}
void d3d_model_cone(int ind, double x1, double y1, double z1, double x2, double y2, double z2, double hrepeat,
                    double vrepeat, bool closed, int steps) {
    Add(ind, kModelCone, {x1, y1, z1, x2, y2, z2, hrepeat, vrepeat, closed ? 1.0 : 0.0, double(steps)});
}
void d3d_model_ellipsoid(int ind, double x1, double y1, double z1, double x2, double y2, double z2,
                         double hrepeat, double vrepeat, int steps) {
    Add(ind, kModelEllipsoid, {x1, y1, z1, x2, y2, z2, hrepeat, vrepeat, double(steps)});
}
void d3d_model_wall(int ind, double x1, double y1, double z1, double x2, double y2, double z2, double hrepeat,
                    double vrepeat) {
    Add(ind, kModelWall, {x1, y1, z1, x2, y2, z2, hrepeat, vrepeat});
}
void d3d_model_floor(int ind, double x1, double y1, double z1, double x2, double y2, double z2,
                     double hrepeat, double vrepeat) {
    Add(ind, kModelFloor, {x1, y1, z1, x2, y2, z2, hrepeat, vrepeat});
}
