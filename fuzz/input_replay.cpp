// Any text given as an input recording is either refused with a message that
// names the line, or read whole; every event it holds writes back to a line
// that reads to the same event. No crash, no hang.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/IO_Record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::istringstream in(text);
    CInputReplay replay;
    std::string error;
    if (!replay.Load(in, "f", error)) {
        if (error.rfind("f:", 0) != 0) std::abort();
        return 0;
    }
    std::vector<RIOEvent> events;
    replay.TakeUpTo(INT64_MAX, INT32_MAX, events);
    for (const RIOEvent& e : events) {
        RIOEvent back;
        std::string why;
        if (!IO_ParseEvent(IO_FormatEvent(e), back, why) || !(back == e)) std::abort();
    }
    return 0;
}
