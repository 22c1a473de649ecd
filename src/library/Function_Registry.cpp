// Function_Registry: the per-user key store and the registry routines.
//
// [SECTION] Store text
// [SECTION] The store
// [SECTION] The game's routines
#include "library/Function_Registry.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "core/Function_Report.h"
#include "core/Function_Secure.h"
#include "library/Function_Ini.h"

namespace fs = std::filesystem;

// -----------------------------------------------------------------------------
// [SECTION] Store text

namespace {

// Indexed by size_t(root), so the names must stay in the order of ERegRoot's members.
constexpr std::array<const char*, size_t(ERegRoot::Count)> kRootNames = {
    "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE", "HKEY_CLASSES_ROOT", "HKEY_USERS"};

// Characters that would change how the INI text reads are written as %XX.
std::string Encode(std::string_view s) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // A blank is encoded only as the first or last character, because the INI text trims name
        // and value; a blank inside is kept as it stands.
        bool edgeBlank = c == ' ' && (i == 0 || i + 1 == s.size());
        // For example, " a=b" becomes "%20a%3Db": each escaped byte gives two upper-case hex
        // digits, high nibble first.
        if (c < 0x20 || c == 0x7F || c == '%' || c == '=' || c == ';' || c == '[' || c == ']' || edgeBlank) {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += char(c);
        }
    }
    return out;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Reverses Encode and accepts either case of hex digit; "%4" at the end or "%zz" is copied
// unchanged.
std::string Decode(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        int hi = 0, lo = 0;
        // The check i + 2 < s.size() makes sure both hex digits exist before s[i + 2] is read.
        if (s[i] == '%' && i + 2 < s.size() && (hi = HexDigit(s[i + 1])) >= 0 &&
            (lo = HexDigit(s[i + 2])) >= 0) {
            out += char(hi * 16 + lo);
            i += 2;
        } else {
            out += s[i];  // a stray "%" is kept as it stands
        }
    }
    return out;
}

// "\Software\\Zandor\" -> "Software\Zandor"
std::string NormalKey(std::string_view key) {
    std::string out;
    size_t i = 0;
    // Each part runs up to the next backslash, and empty parts are dropped. For "\A\\B" the parts
    // are "", "A", "" and "B", giving "A\B".
    while (i < key.size()) {
        size_t end = key.find('\\', i);
        if (end == std::string_view::npos) end = key.size();
        if (end > i) {
            if (!out.empty()) out += '\\';
            out += key.substr(i, end - i);
        }
        i = end + 1;
    }
    return out;
}

std::string SectionName(ERegRoot root, std::string_view key) {
    std::string k = NormalKey(key);
    // The root name and the key are encoded together. Backslash is not escaped, so "\A\\B" under
    // CurrentUser becomes "HKEY_CURRENT_USER\A\B", and an empty key gives the root name alone.
    return Encode(std::string(kRootNames[size_t(root)]) + (k.empty() ? "" : "\\" + k));
}

std::string ValueText(const RRegValue& v) {
    char buf[64];
    switch (v.kind) {
        case RRegValue::Real:
            // %.17g keeps enough digits for strtod in ParseValue to read the same double back.
            std::snprintf(buf, sizeof buf, "real:%.17g", v.real);
            return buf;
        case RRegValue::Dword: {
            // The fraction is cut off when the value is converted to unsigned, so 3.7 is written
            // as "dword:3", and -1 is written as "dword:0".
            double d = v.real >= 0 && v.real <= 4294967295.0 ? v.real : 0;  // NaN and out-of-range give 0
            std::snprintf(buf, sizeof buf, "dword:%u", static_cast<unsigned>(d));
            return buf;
        }
        case RRegValue::String:
            break;
    }
    return "str:" + Encode(v.text);
}

std::optional<RRegValue> ParseValue(std::string_view text) {
    RRegValue v;
    if (text.substr(0, 4) == "str:") {
        v.text = Decode(text.substr(4));
        return v;
    }
    bool real = text.substr(0, 5) == "real:";
    bool dword = text.substr(0, 6) == "dword:";
    if (!real && !dword) return std::nullopt;  // an unknown kind reads as missing
    std::string number(text.substr(real ? 5 : 6));
    char* end = nullptr;
    // A dword is read back as an integer but stored in the same double field as a real.
    v.real = real ? std::strtod(number.c_str(), &end) : double(std::strtoull(number.c_str(), &end, 10));
    // An empty number, or one with trailing text such as "real:2.5x", reads as missing rather than
    // as a partial value.
    if (end == number.c_str() || *end != '\0') return std::nullopt;
    v.kind = real ? RRegValue::Real : RRegValue::Dword;
    return v;
}

// -----------------------------------------------------------------------------
// [SECTION] The store

std::unique_ptr<CIniFile> g_store;  // the file as last read or written

// A missing path or a file that cannot be opened gives an empty store, so reads find nothing
// instead of failing.
CIniFile LoadStore() {
    CIniFile ini;
    std::string path = RegistryStorePath();
    if (path.empty()) return ini;
    std::ifstream in(path, std::ios::binary);
    if (!in) return ini;
    std::stringstream text;
    text << in.rdbuf();
    ini.LoadFromText(text.str());
    return ini;
}

CIniFile& Store() {
    // Loaded on first use and cached until RegistryReset or the next RegistryPut replaces it.
    if (!g_store) g_store = std::make_unique<CIniFile>(LoadStore());
    return *g_store;
}

// Writes through a temporary file and a rename, so a crash never leaves half a store.
bool SaveStore(const CIniFile& ini) {
    std::string path = RegistryStorePath();
    if (path.empty()) return false;
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    std::string temp = path + ".new";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        // The comment line goes before the first section; LoadFromText keeps such lines, so it
        // does not disturb the sections.
        std::string text = "; Zandor registry store: one section per key, values str:, real: or dword:\r\n" +
                           ini.SaveToText();
        out.write(text.data(), std::streamsize(text.size()));
        // On a failed write the rename is skipped, so the existing store file is left as it was.
        if (!out.flush()) return false;
    }
    fs::rename(temp, path, ec);
    return !ec;
}

}  // namespace

std::string RegistryStorePath() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    fs::path base;
    // XDG_CONFIG_HOME is used only when it holds an absolute path; a relative or empty value falls
    // back to HOME/.config.
    if (config && *config == '/') {
        base = config;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = fs::path(home) / ".config";
    } else {
        return {};
    }
    return (base / "zandor" / "registry.ini").string();
}

std::optional<RRegValue> RegistryGet(ERegRoot root, std::string_view key, std::string_view name) {
    const std::string* text = Store().Find(SectionName(root, key), Encode(name));
    return text ? ParseValue(*text) : std::nullopt;
}

bool RegistryPut(ERegRoot root, std::string_view key, std::string_view name, const RRegValue& value) {
    // Read the file again first: another game may have written to it meanwhile.
    auto fresh = std::make_unique<CIniFile>(LoadStore());
    // Encoding the name here, as RegistryGet does, makes the stored key match the one later looked
    // up.
    fresh->Write(SectionName(root, key), Encode(name), ValueText(value));
    bool ok = SaveStore(*fresh);
    // The cache takes the new contents even when the save failed, so this process still reads the
    // value it just wrote.
    g_store = std::move(fresh);
    return ok;
}

void RegistryReset() {
    g_store.reset();
}

// -----------------------------------------------------------------------------
// [SECTION] The game's routines

namespace {

// Matches the key RegistrySetGameId would build for id 0, so the routines have a key before the
// loader sets one.
std::string g_gameKey = "Software\\Zandor\\0";
int64_t g_gameId = 0;
ERegRoot g_root = ERegRoot::CurrentUser;

std::string ReadString(ERegRoot root, std::string_view key, std::string_view name) {
    auto v = RegistryGet(root, key, name);
    // A value of another kind reads as the default: a dword reads as "" here, and as 0 through
    // ReadReal.
    return v && v->kind == RRegValue::String ? v->text : std::string();
}

double ReadReal(ERegRoot root, std::string_view key, std::string_view name) {
    auto v = RegistryGet(root, key, name);
    return v && v->kind == RRegValue::Real ? v->real : 0;
}

RRegValue Text(std::string_view s) {
    return RRegValue{RRegValue::String, std::string(s), 0};
}
RRegValue Real(double x) {
    return RRegValue{RRegValue::Real, {}, x};
}

// Only the Ext writes pass through this check; writes to the game's own key and all reads are
// allowed in secure mode.
bool SecureAllowsExtWrite(std::string_view key) {
    if (!FileSecureMode()) return true;
    FileError("In Secure mode you cannot write registry entries in " + std::string(key));
    return false;
}

}  // namespace

int64_t RegistryGameId() {
    return g_gameId;
}

void RegistrySetGameId(int64_t id) {
    g_gameId = id;
    g_gameKey = "Software\\Zandor\\" + std::to_string(id);
}

void RegistryWriteString(std::string_view name, std::string_view text) {
    RegistryPut(ERegRoot::CurrentUser, g_gameKey, name, Text(text));
}
void RegistryWriteReal(std::string_view name, double x) {
    RegistryPut(ERegRoot::CurrentUser, g_gameKey, name, Real(x));
}
std::string RegistryReadString(std::string_view name) {
    return ReadString(ERegRoot::CurrentUser, g_gameKey, name);
}
double RegistryReadReal(std::string_view name) {
    return ReadReal(ERegRoot::CurrentUser, g_gameKey, name);
}
bool RegistryExists(std::string_view name) {
    return RegistryGet(ERegRoot::CurrentUser, g_gameKey, name).has_value();
}

void RegistryWriteStringExt(std::string_view key, std::string_view name, std::string_view text) {
    if (SecureAllowsExtWrite(key)) RegistryPut(g_root, key, name, Text(text));
}
void RegistryWriteRealExt(std::string_view key, std::string_view name, double x) {
    if (SecureAllowsExtWrite(key)) RegistryPut(g_root, key, name, Real(x));
}
std::string RegistryReadStringExt(std::string_view key, std::string_view name) {
    return ReadString(g_root, key, name);
}
double RegistryReadRealExt(std::string_view key, std::string_view name) {
    return ReadReal(g_root, key, name);
}
bool RegistryExistsExt(std::string_view key, std::string_view name) {
    return RegistryGet(g_root, key, name).has_value();
}

void RegistrySetRoot(int root) {
    // For example, 2 selects ClassesRoot, while -1 or 7 falls back to CurrentUser.
    g_root = root >= 0 && root < int(ERegRoot::Count) ? ERegRoot(root) : ERegRoot::CurrentUser;
}

bool ReadSecurePreference() {
    const char* key = "Software\\Zandor\\Version 8.1\\Preferences";
    auto flag = [&](const char* name) {
        auto v = RegistryGet(ERegRoot::CurrentUser, key, name);
        // A text value never counts as true, even "1"; only a dword or real other than 0 does.
        return v && v->kind != RRegValue::String && v->real != 0;
    };
    // Because && short-circuits, "MakerRunning" is read only when "Warning" is true.
    return flag("Warning") && flag("MakerRunning");
}
