// Opening the container and reading its header and blocks from arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "data/Runner_Container.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CStream file(std::vector<uint8_t>(data, data + size));
    try {
        RContainerHeader header;
        if (OpenContainer(file, header) != EContainerResult::Ok) return 0;
        file.ReadInteger();
        file.ReadStreamC();
        std::string name;
        CStream lib;
        ReadSupportLibrary(file, name, lib);
        file.ReadStreamE();
    } catch (const EStreamRead&) {
    }
    return 0;
}
