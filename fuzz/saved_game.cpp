// Any bytes given as a saved game are either refused with a message, leaving the running game exactly as
// it was (the file it would save is unchanged), or taken whole. No crash, no hang, no allocation the
// input's size does not justify.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "core/Support_Stream.h"
#include "data/DataNew_Main.h"
#include "runtime/Game_Save.h"
#include "runtime/Room_Main.h"

namespace {
// The game id of the seed in fuzz/corpus/saved_game, a save of the saved_game test game.
constexpr int32_t kGameId = 7115;

std::vector<uint8_t> SaveNow() {
    CStream s;
    WriteSavedGame(s);
    return {s.Data(), s.Data() + s.Size()};
}

// A running game of two rooms, the current one with instances, a deactivated instance and a tile.
const std::vector<uint8_t>& Baseline() {
    static const std::vector<uint8_t> saved = [] {
        GameData().gameId = kGameId;
        std::vector<std::unique_ptr<CLiveRoom>> rooms(2);
        rooms[1] = std::make_unique<CLiveRoom>();
        CLiveRoom& r = *rooms[1];
        r.r_caption = "fuzz";
        r.r_inst.Add(std::make_unique<CInstance>(100001, 0, 10, 20));
        r.r_inst.Add(std::make_unique<CInstance>(100002, 3, 30, 40));
        r.r_inst.r_instance_deact.push_back(std::make_unique<CInstance>(100003, 1, 5, 5));
        r.r_tile.push_back(RTile{});
        ReplaceLiveRooms(std::move(rooms), 1);
        return SaveNow();
    }();
    return saved;
}
}  // namespace

// With ZANDOR_FUZZ_SEED_OUT set, the baseline's own save is written there (a small seed for the corpus).
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const std::vector<uint8_t>& saved = Baseline();
    if (const char* out = std::getenv("ZANDOR_FUZZ_SEED_OUT")) {
        if (std::FILE* f = std::fopen(out, "wb")) {
            std::fwrite(saved.data(), 1, saved.size(), f);
            std::fclose(f);
        }
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t>& before = Baseline();
    CStream in(std::vector<uint8_t>(data, data + size));
    std::string message;
    if (ReadSavedGame(in, "f", message)) {
        // Taken whole: put the baseline back for the next input.
        CStream back(before);
        if (!ReadSavedGame(back, "f", message) || SaveNow() != before) std::abort();
        return 0;
    }
    if (message.empty() || SaveNow() != before) std::abort();
    return 0;
}
