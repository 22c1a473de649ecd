// Graphics_Recorder: recorded 3D geometry kept in device buffers.
#include "graphics/Graphics_Recorder.h"

#include "core/Support_Trace.h"
#include "graphics/Graphics_Batch.h"
#include "graphics/Graphics_Main.h"
#include "graphics/Graphics_Texture.h"

using platform::EPrimitive;
using platform::RModelVertex;

// Releases the device buffers of all three lists, if their device still exists.
CGraphicsRecorder::~CGraphicsRecorder() {
    FreeBuffers();
}

size_t CGraphicsRecorder::VertexCount() const {
    // The kMaxVertices limit applies to the total of all three lists together.
    return m_lists[kTriangles].v.size() + m_lists[kLines].v.size() + m_lists[kPoints].v.size();
}

void CGraphicsRecorder::Append(RList& list, const RModelVertex* v, size_t n) {
    // All or nothing: a call that would pass the limit adds none of its vertices, while earlier
    // ones stay.
    if (VertexCount() + n > kMaxVertices) return;
    list.v.insert(list.v.end(), v, v + n);
}

// Strips and fans are unrolled into plain lists. A line strip of n vertices gives n - 1 two-vertex
// segments, and a fan gives triangles (v0, vi+1, vi+2). Odd triangles of a triangle strip are
// reversed so that all triangles keep the same winding.
void CGraphicsRecorder::AddPrims(int kind, int n, const RModelVertex* v) {
    if (n <= 0 || v == nullptr) return;
    switch (kind) {
        case 1:
            Append(m_lists[kPoints], v, size_t(n));
            break;
        case 2:
            Append(m_lists[kLines], v, size_t(n));
            break;
        case 3:
            for (int i = 0; i + 1 < n; ++i) Append(m_lists[kLines], v + i, 2);
            break;
        case 4:
            Append(m_lists[kTriangles], v, size_t(n));
            break;
        case 5:
            for (int i = 0; i + 2 < n; ++i) {
                const RModelVertex tri[3] = {v[i], v[i + 1], v[i + 2]};
                const RModelVertex odd[3] = {v[i + 2], v[i + 1], v[i]};
                Append(m_lists[kTriangles], i % 2 == 0 ? tri : odd, 3);
            }
            break;
        case 6:
            for (int i = 0; i + 2 < n; ++i) {
                const RModelVertex tri[3] = {v[0], v[i + 1], v[i + 2]};
                Append(m_lists[kTriangles], tri, 3);
            }
            break;
        default:
            break;
    }
}

void CGraphicsRecorder::ChangeColour(uint32_t colour) {
    // While the stored colour has its low bit set, recolouring is refused. Otherwise, every vertex
    // matching the old colour takes the new one with its low bit cleared, and the buffers are
    // dropped so the next draw uploads the changed vertices.
    if (m_colour & 1u) return;
    const uint32_t to = colour & ~1u;
    for (RList& list : m_lists)
        for (RModelVertex& x : list.v)
            if (x.color == m_colour) x.color = to;
    FreeBuffers();
    SetColour(colour);
}

void CGraphicsRecorder::FreeBuffers() {
    platform::Device* dev = GR_Device();
    for (RList& list : m_lists) {
        // A buffer of a device that is gone went with it.
        if (dev != nullptr && list.serial == dev->Serial()) dev->FreeMeshBuffer(list.buffer);
        list.buffer = platform::RMeshBuffer();
        list.serial = 0;
    }
}

void CGraphicsRecorder::DrawList(RList& list, EPrimitive kind) {
    if (list.v.empty()) return;
    platform::Device* dev = GR_Device();
    // A buffer is built lazily, both on first draw and after the device serial changes. This code
    // assumes the device is not null, which Draw checks before calling it.
    if (list.buffer.vao == 0 || list.serial != dev->Serial()) {
        if (kind == EPrimitive::TriangleList) list.v.shrink_to_fit();
        if (!dev->CreateMeshBuffer(list.v.data(), int(list.v.size()), list.buffer)) {
            static bool reported = false;
            if (!reported)
                Trace("Error making Vertex Buffer:  count:" + std::to_string(list.v.size()) + "  memory:" +
                      std::to_string(list.v.size() * sizeof(RModelVertex)) + "   (error reported once only)");
            // The failure is logged once per process. The buffer stays empty, so each later draw
            // tries to create it again.
            reported = true;
            return;
        }
        list.serial = dev->Serial();
    }
    dev->DrawMeshBuffer(list.buffer, kind);
}

void CGraphicsRecorder::Draw(int tex, float x, float y, float z) {
    platform::Device* dev = GR_Device();
    if (dev == nullptr) return;
    // The batch is flushed first so that queued 2D work draws under the old world matrix and
    // texture.
    GR_Batch_Flush();
    const platform::RMatrix world = dev->World();
    // The translation is applied before the current world matrix; the saved matrix and the texture
    // are restored after drawing.
    dev->SetWorld(platform::RMatrix::Translation(x, y, z) * world);
    GR_Texture_Set(tex);
    if (GR_Texture_Get(tex) != nullptr) GR_Set_Device_Repeat(GR_Get_Repeat());
    DrawList(m_lists[kTriangles], EPrimitive::TriangleList);
    DrawList(m_lists[kLines], EPrimitive::LineList);
    DrawList(m_lists[kPoints], EPrimitive::PointList);
    dev->SetWorld(world);
    GR_Texture_Set(-1);
}
