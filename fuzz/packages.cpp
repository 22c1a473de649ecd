// Fuzz target: one extension package record (CExtensionPackage::LoadFromExeStream)
// on arbitrary bytes, files written below a temporary folder of its own. Any
// outcome but a crash, a hang, a leak or a write outside that folder is fine:
// false, or the stream read error.
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "core/Support_Stream.h"
#include "core/Support_Trace.h"
#include "data/Extension_Class.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        auto base = std::filesystem::temp_directory_path() / "zandor_fuzz_packages";
        std::filesystem::create_directories(base);
        SetTempFolder(base.string());
        return true;
    }();
    (void)ready;
    CStream s(std::vector<uint8_t>(data, data + size));
    CExtensionPackage package;
    try {
        package.LoadFromExeStream(s);
    } catch (const EStreamRead&) {
    }
    return 0;
}
