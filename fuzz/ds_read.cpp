// Any text given to a data structure's read leaves it well-formed: no crash,
// no hang, no allocation beyond the text's own size, and whatever was read
// writes back to a text that reads to the same structure.
//
// Byte 0 picks the kind (low 3 bits) and whether the rest is used as the text
// itself or first written as hex (bit 3), so the fuzzer reaches both the hex
// decoding and the stream layout.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/Support_Stream.h"
#include "library/Support_Data_Structures.h"

namespace {
// Reads, then uses the result the way games do, and checks the round trip.
template <class T, class Use>
void Exercise(const std::string& text, Use use) {
    T t;
    if (!t.ReadFromString(text)) return;
    const std::string once = t.WriteToString();
    T again;
    if (!again.ReadFromString(once) || again.WriteToString() != once) std::abort();
    use(t);
}

RValue Probe() {
    return RValue(1.0);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t mode = data[0];
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (mode & 8) {
        CStream s;
        s.WriteBytes(text.data(), text.size());
        text = s.ConvertToString();
    }
    switch (mode & 7) {
        case 0:
            Exercise<CDS_Stack>(text, [](CDS_Stack& s) {
                s.Push(Probe());
                while (!s.Empty()) s.Pop();
            });
            break;
        case 1:
            Exercise<CDS_Queue>(text, [](CDS_Queue& q) {
                q.Enqueue(Probe());
                q.Tail();
                while (!q.Empty()) q.Dequeue();
                q.Enqueue(Probe());
            });
            break;
        case 2:
            Exercise<CDS_List>(text, [](CDS_List& l) {
                l.Find(Probe());
                l.Sort(true);
                l.Sort(false);
            });
            break;
        case 3:
            Exercise<CDS_Map>(text, [](CDS_Map& m) {
                m.FindNext(Probe());
                m.FindPrevious(Probe());
                m.Add(Probe(), Probe());
                m.Delete(Probe());
            });
            break;
        case 4:
            Exercise<CDS_Priority>(text, [](CDS_Priority& p) {
                while (!p.Empty()) p.DeleteMin();
            });
            break;
        default:
            Exercise<CDS_Grid>(text, [](CDS_Grid& g) {
                g.Get_Disk_Sum(1, 1, 2);
                g.Region_Operation(EGridOp::Add, 0, 0, 3, 3, Probe());
                g.Grid_Operation(EGridOp::Set, g, 0, 0, 2, 2, 1, 1);
                g.Resize(g.Height(), g.Width());
            });
            break;
    }
    return 0;
}
