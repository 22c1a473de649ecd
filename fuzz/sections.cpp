// Fuzz target: LoadSettings and LoadSections on arbitrary bytes. Any outcome
// but a crash, a hang or a leak is fine: false, or the stream read error.
// Run with -close_fd_mask=2 to keep the loader's messages out of the log.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "app/Runner_Main.h"
#include "core/Support_Stream.h"
#include "data/DataNew_Main.h"
#include "platform/Platform_Dialog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        Platform_SetHeadless(true);
        // Extension packages write their files below the temporary folder.
        auto base = std::filesystem::temp_directory_path() / "zandor_fuzz";
        std::filesystem::create_directories(base);
        std::ofstream(base / "tempdir.txt") << base.string() << "\n";
        CreateTempFolder((base / "tempdir.txt").string());
        return true;
    }();
    (void)ready;
    CStream s(std::vector<uint8_t>(data, data + size));
    RGameData game;
    try {
        if (size > 0 && data[0] == 'S') {
            s.Seek(1);
            LoadSettings(s, game.settings);
        } else {
            LoadSections(s, game);
        }
    } catch (const EStreamRead&) {
    }
    return 0;
}
