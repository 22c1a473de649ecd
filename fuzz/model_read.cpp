// Any text given to the model reader leaves the model well-formed: no crash, no
// hang, no allocation beyond the text's own size (the recorded geometry is
// capped), and whatever was read writes back to a text that reads to the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "graphics/Graphics_Recorder.h"
#include "runtime/Model_Main.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    C3D_Model model;
    if (!model.ReadFromText(in)) {
        if (!model.Entries().empty()) std::abort();
        return 0;
    }
    const std::string once = model.WriteToText();
    std::istringstream again_in(once);
    C3D_Model again;
    if (!again.ReadFromText(again_in) || again.WriteToText() != once) std::abort();
    // Replaying records the geometry without a device, as the first draw does.
    CGraphicsRecorder recorder;
    model.Record(recorder, -1);
    if (recorder.VertexCount() > CGraphicsRecorder::kMaxVertices) std::abort();
    return 0;
}
