// The stored script table (read while loading the game data).
#include <utility>
#include <vector>

#include "runtime/Support_Stream.h"
#include "script/Script_Class.h"

// Receives the finished entries by position, so an entry with an empty name and no script keeps
// its index as a gap.
void SetScriptTable(std::vector<std::pair<std::string, std::unique_ptr<CScript>>> entries);

namespace {
constexpr int32_t kScriptVersion = 800;
}

bool CScript::LoadFromStream(CStream& s) {
    Clear();
    if (s.ReadInteger() != kScriptVersion) return false;
    s_text = s.ReadString();
    return true;
}

// Reads a version, a count, then one sub-stream per entry; any bad block fails the whole load
// before the table is handed over.
bool LoadScripts(CStream& s) {
    if (s.ReadInteger() != kScriptVersion) return false;
    int32_t n = s.ReadInteger();
    // Each entry needs at least four bytes, so a count above Remaining()/4 is rejected before
    // allocating: 40 bytes left allow at most 10 entries.
    if (n < 0 || static_cast<size_t>(n) > s.Remaining() / 4) return false;
    std::vector<std::pair<std::string, std::unique_ptr<CScript>>> entries(static_cast<size_t>(n));
    for (auto& [name, script] : entries) {
        std::unique_ptr<CStream> block = s.ReadStreamC();
        if (!block) return false;
        // A false flag leaves this entry empty, with no name and no script.
        if (!block->ReadBoolean()) continue;
        name = block->ReadString();
        script = std::make_unique<CScript>();
        if (!script->LoadFromStream(*block)) return false;
    }
    SetScriptTable(std::move(entries));
    return true;
}
