// Platform_Font: Fontconfig finds the face, FreeType renders it, and the sheet builder packs the glyphs.
//
// [SECTION] Code pages
// [SECTION] Finding a font
// [SECTION] One face at one size
// [SECTION] The glyph sheet
#include "platform/Platform_Font.h"

#include "platform/Platform_Leaks.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include <iconv.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <unordered_map>

namespace platform {

//-----------------------------------------------------------------------------
// [SECTION] Code pages
//-----------------------------------------------------------------------------
namespace {

constexpr int kDefaultCodePage = 1252;
constexpr char kDefaultChar = '?';

// Code pages whose characters may take two bytes, or whose conversion composes characters (1258); they
// convert through iconv character by character instead of through the reverse table.
bool ConvertsThroughIconv(int code_page) {
    switch (code_page) {
        case 932:
        case 936:
        case 949:
        case 950:
        case 1361:
        case 1258:
            return true;
        default:
            return false;
    }
}

bool IsKnownCodePage(int code_page) {
    switch (code_page) {
        case 874:
        case 932:
        case 936:
        case 949:
        case 950:
        case 1250:
        case 1251:
        case 1252:
        case 1253:
        case 1254:
        case 1255:
        case 1256:
        case 1257:
        case 1258:
        case 1361:
            return true;
        default:
            return false;
    }
}

std::string IconvName(int code_page) {
    return "CP" + std::to_string(code_page);
}

// An iconv descriptor that closes itself.
class CIconv {
  public:
    CIconv(const std::string& to, const std::string& from) : m_cd(iconv_open(to.c_str(), from.c_str())) {}
    ~CIconv() {
        if (Valid()) iconv_close(m_cd);
    }
    CIconv(const CIconv&) = delete;
    CIconv& operator=(const CIconv&) = delete;
    bool Valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

    // Converts `in` completely, flushing any character the converter holds back; false when it cannot.
    bool Convert(const char* in, size_t in_len, char* out, size_t out_cap, size_t& out_len) {
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        char* src = const_cast<char*>(in);
        char* dst = out;
        size_t left = out_cap;
        bool ok = iconv(m_cd, &src, &in_len, &dst, &left) != size_t(-1) && in_len == 0 &&
                  iconv(m_cd, nullptr, nullptr, &dst, &left) != size_t(-1);
        out_len = out_cap - left;
        return ok;
    }

  private:
    iconv_t m_cd;
};

struct RCodePageTable {
    std::array<char32_t, 256> to_unicode{};
    std::unordered_map<char32_t, uint8_t> from_unicode;
};

char32_t ReadUtf32Le(const char* p) {
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return char32_t(b[0]) | char32_t(b[1]) << 8 | char32_t(b[2]) << 16 | char32_t(b[3]) << 24;
}

void BuildCodePageTable(int code_page, RCodePageTable& table) {
    for (int c = 0; c < 256; ++c) table.to_unicode[c] = char32_t(c);
    CIconv cd("UTF-32LE", IconvName(code_page));
    for (int c = 0; cd.Valid() && c < 256; ++c) {
        char in = char(c);
        char out[16];
        size_t len = 0;
        // Exactly one character: a lead byte or an unassigned code gives none.
        if (cd.Convert(&in, 1, out, sizeof out, len) && len == 4) table.to_unicode[c] = ReadUtf32Le(out);
    }
    // Lower codes win when two bytes stand for the same character.
    for (int c = 255; c >= 0; --c) table.from_unicode[table.to_unicode[c]] = uint8_t(c);
}

// The shared table of a code page; a code page not in the character-set table is taken as the default one.
const RCodePageTable& CodePageTable(int code_page) {
    static std::mutex lock;
    static std::map<int, std::unique_ptr<RCodePageTable>> tables;
    if (!IsKnownCodePage(code_page)) code_page = kDefaultCodePage;
    std::lock_guard<std::mutex> guard(lock);
    auto& slot = tables[code_page];
    if (!slot) {
        slot = std::make_unique<RCodePageTable>();
        BuildCodePageTable(code_page, *slot);
    }
    return *slot;
}

// The next character of UTF-8 text at `i`, advancing `i`; U+FFFD for a malformed byte (which is skipped
// alone).
char32_t NextUtf8(std::string_view s, size_t& i) {
    const auto lead = static_cast<unsigned char>(s[i]);
    int len = lead < 0x80                   ? 1
              : lead >= 0xC2 && lead < 0xE0 ? 2
              : lead >= 0xE0 && lead < 0xF0 ? 3
              : lead >= 0xF0 && lead < 0xF5 ? 4
                                            : 0;
    char32_t cp = len == 1 ? lead : len == 2 ? lead & 0x1F : len == 3 ? lead & 0x0F : lead & 0x07;
    if (len == 0 || i + size_t(len) > s.size()) {
        ++i;
        return 0xFFFD;
    }
    for (int k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + size_t(k)]);
        if ((b & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = cp << 6 | (b & 0x3F);
    }
    static constexpr char32_t kMinOf[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMinOf[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) {
        ++i;
        return 0xFFFD;
    }
    i += size_t(len);
    return cp;
}

}  // namespace

int CodePageOfCharset(int charset) {
    switch (charset) {
        case 0:
            return 1252;
        case 128:
            return 932;
        case 129:
            return 949;
        case 130:
            return 1361;
        case 134:
            return 936;
        case 136:
            return 950;
        case 161:
            return 1253;
        case 162:
            return 1254;
        case 163:
            return 1258;
        case 177:
            return 1255;
        case 178:
            return 1256;
        case 186:
            return 1257;
        case 204:
            return 1251;
        case 222:
            return 874;
        case 238:
            return 1250;
        default:
            return kDefaultCodePage;
    }
}

char32_t CodePageToUnicode(int code_page, uint8_t code) {
    return CodePageTable(code_page).to_unicode[code];
}

std::string Utf8ToCodePage(int code_page, std::string_view utf8) {
    if (!IsKnownCodePage(code_page)) code_page = kDefaultCodePage;
    std::string out;
    out.reserve(utf8.size());
    if (!ConvertsThroughIconv(code_page)) {
        const RCodePageTable& table = CodePageTable(code_page);
        for (size_t i = 0; i < utf8.size();) {
            auto it = table.from_unicode.find(NextUtf8(utf8, i));
            out.push_back(it == table.from_unicode.end() ? kDefaultChar : char(it->second));
        }
        return out;
    }
    CIconv cd(IconvName(code_page), "UTF-32LE");
    for (size_t i = 0; i < utf8.size();) {
        const char32_t cp = NextUtf8(utf8, i);
        const char in[4] = {char(cp & 0xFF), char(cp >> 8 & 0xFF), char(cp >> 16 & 0xFF), char(cp >> 24)};
        char bytes[16];
        size_t len = 0;
        if (cd.Valid() && cd.Convert(in, sizeof in, bytes, sizeof bytes, len) && len > 0)
            out.append(bytes, len);
        else
            out.push_back(kDefaultChar);
    }
    return out;
}

//-----------------------------------------------------------------------------
// [SECTION] Finding a font
//-----------------------------------------------------------------------------

namespace {

struct RFamilySubstitute {
    const char* family;
    const char* substitute;
};

// Families of the system games were made on and the free fonts that stand for them; see the header.
constexpr RFamilySubstitute kFamilySubstitutes[] = {
    {"Arial", "Liberation Sans"},
    {"Helvetica", "Liberation Sans"},
    {"Arial Black", "Liberation Sans"},
    {"MS Sans Serif", "Liberation Sans"},
    {"Microsoft Sans Serif", "Liberation Sans"},
    {"Tahoma", "Liberation Sans"},
    {"Verdana", "Liberation Sans"},
    {"Segoe UI", "Liberation Sans"},
    {"Trebuchet MS", "Liberation Sans"},
    {"Comic Sans MS", "Liberation Sans"},
    {"Times New Roman", "Liberation Serif"},
    {"Times", "Liberation Serif"},
    {"MS Serif", "Liberation Serif"},
    {"Georgia", "Liberation Serif"},
    {"Garamond", "Liberation Serif"},
    {"Book Antiqua", "Liberation Serif"},
    {"Courier New", "Liberation Mono"},
    {"Courier", "Liberation Mono"},
    {"Lucida Console", "Liberation Mono"},
    {"Consolas", "Liberation Mono"},
    {"Fixedsys", "Liberation Mono"},
    {"Terminal", "Liberation Mono"},
};

constexpr const char* kDefaultFamily = "Liberation Sans";

bool SameFamily(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

struct RFcPatternDeleter {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using FcPatternPtr = std::unique_ptr<FcPattern, RFcPatternDeleter>;

bool FontconfigReady() {
    static const bool ready = FcInit() == FcTrue;
    return ready;
}

// A family of the matched pattern equal to `family`; the first family when `family` is empty.
bool MatchedFamily(FcPattern* match, std::string_view family, std::string& found) {
    FcChar8* name = nullptr;
    for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
        std::string_view candidate(reinterpret_cast<const char*>(name));
        if (family.empty() || SameFamily(candidate, family)) {
            found = candidate;
            return true;
        }
    }
    return false;
}

// Fontconfig's best face for `family` and the style. With `exact`, only a face of that very family counts
// (Fontconfig itself always answers with something, through its own aliases when need be).
bool MatchFamily(const std::string& family, bool bold, bool italic, bool exact, RFontFile& out) {
    FcPatternPtr pattern(FcPatternCreate());
    if (!pattern) return false;
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern.get(), FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
    if (!FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern)) return false;
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    FcPatternPtr match(FcFontMatch(nullptr, pattern.get(), &result));
    if (!match || result != FcResultMatch) return false;

    std::string found;
    if (!MatchedFamily(match.get(), exact ? std::string_view(family) : std::string_view(), found))
        return false;
    FcChar8* file = nullptr;
    if (FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch || !file || !*file) return false;
    int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
    FcPatternGetInteger(match.get(), FC_INDEX, 0, &index);
    FcPatternGetInteger(match.get(), FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(match.get(), FC_SLANT, 0, &slant);
    out.path = reinterpret_cast<const char*>(file);
    out.index = index;
    out.family = found;
    out.bold = weight >= FC_WEIGHT_DEMIBOLD;
    out.italic = slant != FC_SLANT_ROMAN;
    return true;
}

}  // namespace

std::string SubstituteFontFamily(std::string_view family) {
    for (const RFamilySubstitute& s : kFamilySubstitutes)
        if (SameFamily(family, s.family)) return s.substitute;
    return std::string(family);
}

bool FindFontFile(std::string_view family, bool bold, bool italic, RFontFile& out, std::string& error) {
    out = RFontFile();
    if (family.empty() || family.size() > kMaxFamilyLength || family.find('\0') != std::string_view::npos) {
        error = "Font family name is empty, too long or malformed.";
        return false;
    }
    if (!FontconfigReady()) {
        error = "Fontconfig could not be initialised.";
        return false;
    }
    const std::string asked(family);
    const std::string substitute = SubstituteFontFamily(family);
    if (MatchFamily(asked, bold, italic, true, out)) return true;
    if (substitute != asked && MatchFamily(substitute, bold, italic, true, out)) return true;
    if (MatchFamily(kDefaultFamily, bold, italic, true, out)) return true;
    if (MatchFamily("sans-serif", bold, italic, false, out)) return true;
    error = "No font found for \"" + asked + "\".";
    return false;
}

//-----------------------------------------------------------------------------
// [SECTION] One face at one size
//-----------------------------------------------------------------------------

struct CSystemFont::RFace {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    bool symbol_map = false;  // characters are 0xF000 + code
    bool embolden = false;    // the face lacks the asked weight
    bool slant = false;       // the face lacks the asked slant
    int levels = 65;          // grey levels; 2 renders two-level glyphs

    ~RFace() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
};

namespace {

// A glyph bitmap larger than this is refused (far beyond the largest size's em squared).
constexpr int64_t kMaxGlyphPixels = int64_t(16) << 20;

int GreyLevels(int antialias) {
    if (antialias <= 0) return 2;
    if (antialias == 1) return 5;
    if (antialias == 2) return 17;
    return 65;
}

// Pixels per em of a point size on a 96 dots-per-inch display, rounded half up.
int PixelsPerEm(int size) {
    return (size * 96 + 36) / 72;
}

int Round26_6(FT_Pos v) {
    return int((v + 32) >> 6);
}

// Coverage 0 ... 255 reduced to `levels` grey levels and spread back over 0 ... 255.
uint8_t Quantise(unsigned v, int levels) {
    const unsigned top = unsigned(levels - 1);
    const unsigned q = (v * top + 127) / 255;
    return q >= top ? 255 : uint8_t(q * 256 / top);
}

RFontMetrics ReadMetrics(FT_Face face) {
    RFontMetrics m;
    const FT_Size_Metrics& sm = face->size->metrics;
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 && os2->version != 0xFFFF && face->units_per_EM > 0 && os2->usWinAscent + os2->usWinDescent > 0) {
        // The line metrics text layout on the games' system used: the cell spans the Windows ascent and
        // descent; the ascent is rounded up so that no glyph top leaves the cell.
        const double scale = double(sm.y_ppem) / face->units_per_EM;
        const double ascent = os2->usWinAscent * scale, descent = os2->usWinDescent * scale;
        m.ascent = int(std::ceil(ascent - 1e-6));
        m.height = std::max(m.ascent, int(std::lround(ascent + descent)));
        m.avg_width = int(std::lround(os2->xAvgCharWidth * double(sm.x_ppem) / face->units_per_EM));
    } else {
        m.ascent = int((sm.ascender + 63) >> 6);
        m.height = m.ascent + int((-sm.descender + 63) >> 6);
    }
    m.descent = m.height - m.ascent;
    m.max_width = Round26_6(sm.max_advance);
    if (m.avg_width <= 0) m.avg_width = std::max(1, m.max_width / 2);
    return m;
}

// Copies the rendered bitmap of the slot as `levels`-level coverage, rows from the top.
void CopyCoverage(const FT_Bitmap& bitmap, int levels, std::vector<uint8_t>& out) {
    const int w = int(bitmap.width), h = int(bitmap.rows);
    out.assign(size_t(w) * size_t(h), 0);
    for (int y = 0; y < h; ++y) {
        const unsigned char* row = bitmap.buffer + ptrdiff_t(y) * bitmap.pitch;
        uint8_t* dst = out.data() + size_t(y) * size_t(w);
        for (int x = 0; x < w; ++x) {
            if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO)
                dst[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
            else
                dst[x] = levels == 2 ? (row[x] >= 128 ? 255 : 0) : Quantise(row[x], levels);
        }
    }
}

}  // namespace

CSystemFont::CSystemFont(std::unique_ptr<RFace> face, RFontFile file)
    : m_face(std::move(face)), m_file(std::move(file)) {}

CSystemFont::~CSystemFont() = default;

std::unique_ptr<CSystemFont> CSystemFont::Create(const RFontRequest& request, std::string& error) {
    KeepLeakSuppressions();
    if (request.size < 1 || request.size > kMaxFontSize) {
        error = "Font size " + std::to_string(request.size) + " is outside 1 ... " +
                std::to_string(kMaxFontSize) + ".";
        return nullptr;
    }
    RFontFile file;
    if (!FindFontFile(request.name, request.bold, request.italic, file, error)) return nullptr;

    auto face = std::make_unique<RFace>();
    if (FT_Init_FreeType(&face->library) != 0) {
        error = "FreeType could not be initialised.";
        return nullptr;
    }
    if (FT_New_Face(face->library, file.path.c_str(), file.index, &face->face) != 0) {
        error = "The font file \"" + file.path + "\" could not be opened.";
        return nullptr;
    }
    if (FT_Select_Charmap(face->face, FT_ENCODING_UNICODE) != 0) {
        if (FT_Select_Charmap(face->face, FT_ENCODING_MS_SYMBOL) != 0) {
            error = "The font \"" + file.family + "\" has no usable character map.";
            return nullptr;
        }
        face->symbol_map = true;
    }
    if (FT_Set_Pixel_Sizes(face->face, 0, FT_UInt(PixelsPerEm(request.size))) != 0) {
        error =
            "The font \"" + file.family + "\" cannot be scaled to size " + std::to_string(request.size) + ".";
        return nullptr;
    }
    face->embolden = request.bold && !file.bold;
    face->slant = request.italic && !file.italic;
    face->levels = GreyLevels(request.antialias);

    std::unique_ptr<CSystemFont> font(new CSystemFont(std::move(face), std::move(file)));
    font->m_metrics = ReadMetrics(font->m_face->face);
    font->m_code_page = CodePageOfCharset(request.charset);
    if (font->m_metrics.height <= 0) {
        error = "The font \"" + font->m_file.family + "\" has no text metrics.";
        return nullptr;
    }
    return font;
}

bool CSystemFont::RenderGlyph(uint8_t code, RGlyphImage& out) const {
    out = RGlyphImage();
    FT_Face face = m_face->face;
    const bool mono = m_face->levels == 2;
    const FT_ULong ch =
        m_face->symbol_map ? FT_ULong(0xF000 + code) : FT_ULong(CodePageToUnicode(m_code_page, code));
    const FT_Int32 flags = FT_LOAD_NO_BITMAP | (mono ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL);
    if (FT_Load_Glyph(face, FT_Get_Char_Index(face, ch), flags) != 0) return false;
    FT_GlyphSlot slot = face->glyph;
    if (m_face->slant) FT_GlyphSlot_Oblique(slot);
    if (m_face->embolden) FT_GlyphSlot_Embolden(slot);
    if (FT_Render_Glyph(slot, mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) != 0) return false;

    const FT_Bitmap& bitmap = slot->bitmap;
    out.advance = Round26_6(slot->advance.x);
    if (bitmap.width == 0 || bitmap.rows == 0 || !bitmap.buffer) return true;
    if (int64_t(bitmap.width) * int64_t(bitmap.rows) > kMaxGlyphPixels) return false;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_MONO && bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return false;
    CopyCoverage(bitmap, m_face->levels, out.coverage);
    // Two-level rendering can leave a blank box for an empty outline; without ink there is no box.
    if (std::all_of(out.coverage.begin(), out.coverage.end(), [](uint8_t v) { return v == 0; })) {
        out.coverage.clear();
        return true;
    }
    out.bw = int(bitmap.width);
    out.bh = int(bitmap.rows);
    out.ox = slot->bitmap_left;
    out.oy = slot->bitmap_top;
    return true;
}

//-----------------------------------------------------------------------------
// [SECTION] The glyph sheet
//-----------------------------------------------------------------------------
namespace {

constexpr int kGlyphGap = 2;

// Codes of the sheet's range, largest rectangle first, equal areas by code.
std::vector<int> PackingOrder(const RFontSheet& sheet) {
    std::vector<int> order;
    for (int c = sheet.first; c <= sheet.last; ++c) order.push_back(c);
    auto area = [&](int c) { return int64_t(sheet.w[c]) * int64_t(sheet.h[c]); };
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return area(a) > area(b); });
    return order;
}

// Lays the rectangles out in rows on a sheet `width` wide; returns the height used. With `sheet` given,
// records each position in it.
int64_t LayOutRows(const RFontSheet& glyphs, const std::vector<int>& order, int width, RFontSheet* sheet) {
    int64_t x = 0, y = 0, row_height = 0;
    for (int c : order) {
        if (x + glyphs.w[c] >= width) {
            x = 0;
            y += row_height + kGlyphGap;
            row_height = 0;
        }
        if (sheet) {
            sheet->x[c] = int32_t(x);
            sheet->y[c] = int32_t(y);
        }
        x += int64_t(glyphs.w[c]) + kGlyphGap;
        row_height = std::max<int64_t>(row_height, glyphs.h[c]);
    }
    return y + row_height;
}

// Measures codes first ... last (steps of the font resource: see BuildFontSheet in the header).
void MeasureGlyphs(const CSystemFont& font, RFontSheet& sheet) {
    const RFontMetrics& m = font.Metrics();
    int space_width = 0;
    RGlyphImage g;
    for (int c = sheet.first; c <= sheet.last; ++c) {
        const bool rendered = font.RenderGlyph(uint8_t(c), g);
        if (c == 32) space_width = g.advance != 0 ? g.advance : std::min(m.avg_width, m.max_width);
        if (!rendered || g.coverage.empty()) continue;
        sheet.w[c] = g.bw;
        sheet.h[c] = m.ascent + g.bh - g.oy;
        sheet.shift[c] = g.advance - std::min(g.ox, 0);
        sheet.offset[c] = g.ox;
    }
    if (sheet.h[32] == 0) sheet.h[32] = m.height;
    if (sheet.w[32] == 0) sheet.w[32] = sheet.shift[32] = space_width;
}

// Renders each glyph again into its place. Rows above the cell (a glyph taller than the ascent) and anything
// past the sheet's edges (when even the largest sheet is too small) are cut off.
void CopyGlyphs(const CSystemFont& font, RFontSheet& sheet) {
    const int ascent = font.Metrics().ascent;
    RGlyphImage g;
    for (int c = sheet.first; c <= sheet.last; ++c) {
        if (c == 32 || !font.RenderGlyph(uint8_t(c), g) || g.coverage.empty()) continue;
        const int64_t top = int64_t(sheet.y[c]) + ascent - g.oy;
        for (int row = 0; row < g.bh; ++row) {
            const int64_t sy = top + row;
            if (sy < 0 || sy >= sheet.bh) continue;
            for (int col = 0; col < g.bw; ++col) {
                const int64_t sx = int64_t(sheet.x[c]) + col;
                if (sx < 0 || sx >= sheet.bw) continue;
                sheet.bytes[size_t(sy) * size_t(sheet.bw) + size_t(sx)] =
                    g.coverage[size_t(row) * size_t(g.bw) + size_t(col)];
            }
        }
    }
}

bool LimitRange(int first, int last, RFontSheet& out, std::string& error) {
    out = RFontSheet();
    out.first = std::max(first, 0);
    out.last = std::min(last, 255);
    if (out.first > out.last) {
        error =
            "The character range " + std::to_string(first) + " ... " + std::to_string(last) + " is empty.";
        out = RFontSheet();
        return false;
    }
    return true;
}

}  // namespace

void PackFontSheet(RFontSheet& sheet) {
    const std::vector<int> order = PackingOrder(sheet);
    int width = kMaxSheetSide, height = kMaxSheetSide;
    if (LayOutRows(sheet, order, width, nullptr) <= height) {
        // 2048 x 2048, 2048 x 1024, 1024 x 1024, 1024 x 512, ...: keep the last size that still holds all.
        for (bool halve_height = true;; halve_height = !halve_height) {
            const int w = halve_height ? width : width / 2;
            const int h = halve_height ? height / 2 : height;
            if (w == 0 || h == 0 || LayOutRows(sheet, order, w, nullptr) > h) break;
            width = w;
            height = h;
        }
    }
    sheet.bw = width;
    sheet.bh = height;
    LayOutRows(sheet, order, width, &sheet);
}

bool BuildFontSheet(const CSystemFont& font, int first, int last, RFontSheet& out, std::string& error) {
    if (!LimitRange(first, last, out, error)) return false;
    MeasureGlyphs(font, out);
    PackFontSheet(out);
    out.bytes.assign(size_t(out.bw) * size_t(out.bh), 0);
    CopyGlyphs(font, out);
    out.font_height = *std::max_element(out.h.begin(), out.h.end());
    return true;
}

bool BuildFontSheet(const RFontRequest& request, RFontSheet& out, std::string& error) {
    if (!LimitRange(request.first, request.last, out, error)) return false;
    std::unique_ptr<CSystemFont> font = CSystemFont::Create(request, error);
    if (!font) {
        out = RFontSheet();
        return false;
    }
    return BuildFontSheet(*font, request.first, request.last, out, error);
}

}  // namespace platform
