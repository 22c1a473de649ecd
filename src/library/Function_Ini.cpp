// Function_Ini: INI files.
//
// [SECTION] Names
// [SECTION] CIniFile
// [SECTION] Numbers
// [SECTION] The game's INI file
#include "library/Function_Ini.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "core/Function_Report.h"
#include "library/Function_Filename.h"

namespace fs = std::filesystem;

// -----------------------------------------------------------------------------
// [SECTION] Names

namespace {

// Only ASCII letters are folded; any other byte must match exactly. All section and key lookups
// use this.
bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// Trims blanks and control characters at both ends.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
    return s;
}

}  // namespace

// -----------------------------------------------------------------------------
// [SECTION] CIniFile

void CIniFile::LoadFromText(std::string_view text) {
    // Loading replaces all content and skips one leading UTF-8 byte-order mark.
    i_sections.clear();
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    RSection* current = nullptr;
    while (!text.empty()) {
        size_t end = text.find_first_of("\r\n");
        std::string_view raw = text.substr(0, end);
        if (end == std::string_view::npos) {
            text = {};
        } else {
            // A line ends at CR LF, LF or a lone CR; "a\r\rb" gives "a", an empty line that is
            // dropped, and "b".
            text.remove_prefix(end + (text.substr(end, 2) == "\r\n" ? 2 : 1));
        }
        std::string_view line = Trim(raw);
        if (line.empty()) continue;
        // Trimming happens inside the brackets too, so "[ Main ]" is named "Main". Repeated
        // headers become separate sections, and lookups always find the first one.
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            i_sections.push_back(RSection{std::string(Trim(line.substr(1, line.size() - 2))), true, {}});
            current = &i_sections.back();
            continue;
        }
        // Lines before any header go into a nameless section with header false. FindSection never
        // matches it and Sections leaves it out, but SaveToText writes it back.
        if (!current) {
            i_sections.push_back(RSection{"", false, {}});
            current = &i_sections.back();
        }
        size_t eq = line.find('=');
        // Lines starting with ';' or without '=' are kept, trimmed, with entry false, so they
        // survive a save but never match a key. The split is at the first '=': "a = b=c" gives key
        // "a" and value "b=c".
        if (line.front() == ';' || eq == std::string_view::npos) {
            current->lines.push_back(RLine{std::string(line), "", false});
        } else {
            current->lines.push_back(
                RLine{std::string(Trim(line.substr(0, eq))), std::string(Trim(line.substr(eq + 1))), true});
        }
    }
}

std::string CIniFile::SaveToText() const {
    std::string out;
    for (const RSection& s : i_sections) {
        // Each section is followed by an empty line, and all line ends are CR LF. Blank lines and
        // spacing from the original text are not kept.
        if (s.header) out += "[" + s.name + "]\r\n";
        for (const RLine& l : s.lines) {
            out += l.key;
            if (l.entry) out += "=" + l.value;
            out += "\r\n";
        }
        out += "\r\n";
    }
    // Text that starts with the bytes of the byte-order mark (a kept line) gets a mark
    // in front: reading skips one mark, so the line reads back unchanged.
    if (out.compare(0, 3, "\xEF\xBB\xBF") == 0) out.insert(0, "\xEF\xBB\xBF");
    return out;
}

CIniFile::RSection* CIniFile::FindSection(std::string_view name) {
    for (RSection& s : i_sections) {
        if (s.header && SameName(s.name, name)) return &s;
    }
    return nullptr;
}

const CIniFile::RSection* CIniFile::FindSection(std::string_view name) const {
    // Reuses the non-const search, which changes nothing.
    return const_cast<CIniFile*>(this)->FindSection(name);
}

const std::string* CIniFile::Find(std::string_view section, std::string_view key) const {
    const RSection* s = FindSection(section);
    if (!s) return nullptr;
    for (const RLine& l : s->lines) {
        if (l.entry && SameName(l.key, key)) return &l.value;
    }
    return nullptr;
}

bool CIniFile::SectionExists(std::string_view section) const {
    return FindSection(section) != nullptr;
}

// A missing section is appended at the end with the caller's spelling. An existing key keeps its
// stored spelling and only its value changes; a new key goes after the section's last line.
void CIniFile::Write(std::string_view section, std::string_view key, std::string_view value) {
    RSection* s = FindSection(section);
    if (!s) {
        i_sections.push_back(RSection{std::string(section), true, {}});
        s = &i_sections.back();
    }
    for (RLine& l : s->lines) {
        if (l.entry && SameName(l.key, key)) {
            l.value = value;
            return;
        }
    }
    s->lines.push_back(RLine{std::string(key), std::string(value), true});
}

// Only the first matching key is removed, so with duplicates a later Find returns the next one.
bool CIniFile::DeleteKey(std::string_view section, std::string_view key) {
    RSection* s = FindSection(section);
    if (!s) return false;
    for (auto it = s->lines.begin(); it != s->lines.end(); ++it) {
        if (it->entry && SameName(it->key, key)) {
            s->lines.erase(it);
            return true;
        }
    }
    return false;
}

// Only the first section with that name is removed.
bool CIniFile::DeleteSection(std::string_view section) {
    for (auto it = i_sections.begin(); it != i_sections.end(); ++it) {
        if (it->header && SameName(it->name, section)) {
            i_sections.erase(it);
            return true;
        }
    }
    return false;
}

// Sections come in file order, duplicates included.
std::vector<std::string> CIniFile::Sections() const {
    std::vector<std::string> names;
    for (const RSection& s : i_sections) {
        if (s.header) names.push_back(s.name);
    }
    return names;
}

std::vector<std::string> CIniFile::Keys(std::string_view section) const {
    std::vector<std::string> names;
    if (const RSection* s = FindSection(section)) {
        for (const RLine& l : s->lines) {
            if (l.entry) names.push_back(l.key);
        }
    }
    return names;
}

// -----------------------------------------------------------------------------
// [SECTION] Numbers

double IniParseReal(std::string_view text) {
    // The parts are gathered into a clean decimal text that from_chars rounds correctly.
    std::string whole, fraction, exponent;
    // Each '-' toggles a sign, so "--2" gives 2, and in the exponent it toggles the exponent's
    // sign. Example: "-1,5e3" collects "1", "5" and "3", builds "1.5e3" and gives -1500. Any other
    // character stops the scan, so "12abc" gives 12.
    bool negative = false, negativeExp = false;
    enum { kWhole, kFraction, kExponent } phase = kWhole;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            (phase == kWhole ? whole : phase == kFraction ? fraction : exponent) += c;
        } else if (c == '-') {
            (phase == kExponent ? negativeExp : negative) ^= true;
        } else if ((c == '.' || c == ',') && phase == kWhole) {
            phase = kFraction;
        } else if ((c == 'e' || c == 'E') && phase != kExponent) {
            phase = kExponent;
        } else {
            break;
        }
    }
    // Text with no mantissa digits, such as "", "-" or "e5", gives 0.
    if (whole.empty() && fraction.empty()) return 0;
    // Leading zeros are dropped so that an absurd exponent cannot overflow the parse.
    size_t nz = exponent.find_first_not_of('0');
    exponent = nz == std::string::npos ? "0" : exponent.substr(nz);
    // More than six significant exponent digits is far beyond double range; "999999" still lands
    // in the out-of-range branch below.
    if (exponent.size() > 6) exponent = "999999";
    std::string clean =
        (whole.empty() ? "0" : whole) + "." + fraction + "e" + (negativeExp ? "-" : "") + exponent;
    double value = 0;
    auto r = std::from_chars(clean.data(), clean.data() + clean.size(), value);
    if (r.ec == std::errc::result_out_of_range) {
        // Too large or too small for a double: infinity or zero, as the arithmetic would give.
        value = negativeExp ? 0.0 : HUGE_VAL;
    }
    return negative ? -value : value;
}

std::string IniFormatReal(double x) {
    if (std::isnan(x)) return "NAN";
    if (std::isinf(x)) return x > 0 ? "INF" : "-INF";
    char buf[64];
    // %.15G gives 15 significant digits and no trailing zeros: 0.5 gives "0.5".
    std::snprintf(buf, sizeof buf, "%.15G", x);
    std::string s = buf;
    // "1E+20" -> "1E20", "1.5E-05" -> "1.5E-5"
    size_t e = s.find('E');
    if (e != std::string::npos) {
        std::string mantissa = s.substr(0, e);
        bool negative = s[e + 1] == '-';
        // Skips the exponent's sign and leading zeros; "0" stands in if no digit is left.
        size_t digits = s.find_first_not_of("+-0", e + 1);
        s = mantissa + "E" + (negative ? "-" : "") + (digits == std::string::npos ? "0" : s.substr(digits));
    }
    return s;
}

// -----------------------------------------------------------------------------
// [SECTION] The game's INI file

namespace {

struct ROpenIni {
    std::string path;  // absolute, on this system
    CIniFile ini;
    // False when the file existed but could not be read: writing it back would
    // replace contents we never saw.
    bool writable = true;
};
// At most one INI file is open; null means none.
std::unique_ptr<ROpenIni> g_ini;

// The whole file is rewritten from the in-memory model. Comment lines and section order survive,
// but blank lines and the original spacing do not.
void WriteBack() {
    if (!g_ini || !g_ini->writable) return;
    std::ofstream out(g_ini->path, std::ios::binary | std::ios::trunc);
    std::string text = g_ini->ini.SaveToText();
    out.write(text.data(), std::streamsize(text.size()));
}

// These three differ only in their message; each returns null after reporting.
ROpenIni* Reading() {
    if (!g_ini) FileError("Trying to read from undefined INI file");
    return g_ini.get();
}
ROpenIni* Writing() {
    if (!g_ini) FileError("Trying to write to undefined INI file");
    return g_ini.get();
}
ROpenIni* Changing() {
    if (!g_ini) FileError("Trying to change undefined INI file");
    return g_ini.get();
}

}  // namespace

// The previous file is written back and closed first. The path is made absolute so later writes
// reach the same file after the current folder changes. Only the parent folder must exist; a
// missing file starts empty, and the first write creates it.
void IniOpen(std::string_view name) {
    IniClose();
    std::error_code ec;
    fs::path path = fs::absolute(MapGamePath(name), ec);
    if (ec || path.empty() || !fs::is_directory(path.parent_path(), ec)) {
        FileError("Error directory does not exist when opening ini file - " + path.string());
        return;
    }
    auto open = std::make_unique<ROpenIni>();
    open->path = path.string();
    if (fs::exists(path, ec)) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        if (in && !fs::is_directory(path, ec) && (text << in.rdbuf())) {
            open->ini.LoadFromText(text.str());
        } else if (fs::file_size(path, ec) != 0 || ec) {
            open->writable = false;
        }
    }
    g_ini = std::move(open);
}

void IniClose() {
    // With nothing open, both steps do nothing.
    WriteBack();
    g_ini.reset();
}

bool IniIsOpen() {
    return g_ini != nullptr;
}

std::string IniReadString(std::string_view section, std::string_view key, std::string_view def) {
    ROpenIni* o = Reading();
    if (!o) return {};
    const std::string* v = o->ini.Find(section, key);
    // The default is used only when the key is absent; a present but empty value gives "".
    return v ? *v : std::string(def);
}

double IniReadReal(std::string_view section, std::string_view key, double def) {
    ROpenIni* o = Reading();
    if (!o) return 0;
    const std::string* v = o->ini.Find(section, key);
    // The default goes through the same format and parse as stored text, so it keeps 15
    // significant digits. A stored value with no digits gives 0, not the default.
    return IniParseReal(v ? *v : IniFormatReal(def));
}

void IniWriteString(std::string_view section, std::string_view key, std::string_view value) {
    if (ROpenIni* o = Writing()) {
        o->ini.Write(section, key, value);
        // Every change saves the file immediately.
        WriteBack();
    }
}

void IniWriteReal(std::string_view section, std::string_view key, double x) {
    if (ROpenIni* o = Writing()) {
        o->ini.Write(section, key, IniFormatReal(x));
        WriteBack();
    }
}

bool IniKeyExists(std::string_view section, std::string_view key) {
    ROpenIni* o = Reading();
    // With no file open this reports "read from undefined" and answers false.
    return o && o->ini.Find(section, key) != nullptr;
}

bool IniSectionExists(std::string_view section) {
    ROpenIni* o = Reading();
    return o && o->ini.SectionExists(section);
}

void IniKeyDelete(std::string_view section, std::string_view key) {
    if (ROpenIni* o = Changing()) {
        // The file is written back even when nothing was deleted.
        o->ini.DeleteKey(section, key);
        WriteBack();
    }
}

void IniSectionDelete(std::string_view section) {
    if (ROpenIni* o = Changing()) {
        o->ini.DeleteSection(section);
        WriteBack();
    }
}
