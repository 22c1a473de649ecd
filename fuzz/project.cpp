// Any text given as one JSON file of a project folder either packs or gives
// problems that each name a file; a project that reads packs into sections. The
// first byte chooses the file, the rest is its text; the other files are the
// smallest project. No crash, no hang.
// links: zandor_pack
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Pack_Project.h"
#include "core/Support_Stream.h"
#include "data/DataNew_Main.h"

namespace fs = std::filesystem;

namespace {
const char* const kFiles[] = {"game.json",         "rooms/r.json",     "objects/o.json",
                              "sprites/s.json",    "paths/p.json",     "fonts/f.json",
                              "timelines/t.json",  "sounds/snd.json",  "included/i.json",
                              "extensions/e.json", "triggers/tr.json", "objects/o/step.txt"};

void Put(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static const fs::path dir =
        fs::temp_directory_path() / ("zandor_fuzz_project_" + std::to_string(::getpid()));
    std::error_code ec;
    fs::remove_all(dir, ec);
    Put(dir / "game.json", R"({"room_order": ["r"]})");
    Put(dir / "rooms/r.json", R"({"instances": [{"object": "o", "x": 1, "y": 2}]})");
    Put(dir / "objects/o.json", "{}");
    Put(dir / kFiles[data[0] % std::size(kFiles)],
        std::string(reinterpret_cast<const char*>(data + 1), size - 1));

    RGameData game;
    RProjectExtras extras;
    std::vector<RPackProblem> problems;
    if (!ReadProject(dir.string(), game, extras, problems)) {
        if (problems.empty()) std::abort();
        for (const RPackProblem& p : problems)
            if (p.file.empty() || p.text.empty()) std::abort();
        return 0;
    }
    CStream sections;
    uint64_t rng = 1;
    SaveSections(sections, game, rng);
    return 0;
}
