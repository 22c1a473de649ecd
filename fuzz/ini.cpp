// Any text read as an INI file (a game's INI file, or the registry store that holds
// the high-score tables) parses, writes back to text that parses to the same text,
// and every value reads as a number without a crash. Registry values decode from
// the same text through the store file.
// links: zandor_library
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "library/Function_Ini.h"
#include "library/Function_Registry.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    CIniFile ini;
    ini.LoadFromText(text);
    const std::string once = ini.SaveToText();
    CIniFile again;
    again.LoadFromText(once);
    if (again.SaveToText() != once) std::abort();
    for (const std::string& section : ini.Sections())
        for (const std::string& key : ini.Keys(section)) {
            const std::string* v = ini.Find(section, key);
            if (!v) std::abort();
            IniParseReal(*v);
        }

    static const fs::path home = [] {
        fs::path p = fs::temp_directory_path() / ("zandor_fuzz_ini_" + std::to_string(::getpid()));
        fs::create_directories(p / "zandor");
        setenv("XDG_CONFIG_HOME", p.c_str(), 1);
        return p;
    }();
    std::ofstream(home / "zandor" / "registry.ini", std::ios::binary) << text;
    RegistryReset();
    for (const std::string& section : ini.Sections()) {
        std::string key = section;
        const std::string prefix = "HKEY_CURRENT_USER\\";
        if (key.rfind(prefix, 0) != 0) continue;
        key.erase(0, prefix.size());
        for (const std::string& name : ini.Keys(section)) RegistryGet(ERegRoot::CurrentUser, key, name);
    }
    return 0;
}
