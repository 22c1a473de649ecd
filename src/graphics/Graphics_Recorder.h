// Graphics_Recorder: recorded 3D geometry kept in device buffers.
//
// A model replays its drawing commands once into a recorder: every primitive becomes triangle, line or
// point lists (strips and fans unrolled with one winding), which go to the device as static buffers at the
// first Draw and are drawn from there with one call per list.
//
// Colour following: a vertex recorded in the drawing colour carries it with bit 0 cleared, a vertex given
// its own colour has bit 0 set. ChangeColour recolours the following vertices only, and the buffers are
// built again at the next Draw. A recorder whose colour is 1 has no following vertices.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/Device.h"

class CGraphicsRecorder {
  public:
    // Recorded vertices beyond this many (all lists together) are dropped: a model file cannot make the
    // renderer allocate without bound.
    static constexpr size_t kMaxVertices = size_t(1) << 22;

    CGraphicsRecorder() = default;
    ~CGraphicsRecorder();
    CGraphicsRecorder(const CGraphicsRecorder&) = delete;
    CGraphicsRecorder& operator=(const CGraphicsRecorder&) = delete;

    // `n` vertices of a primitive kind 1 .. 6; other kinds and too short strips add nothing.
    void AddPrims(int kind, int n, const platform::RModelVertex* v);
    void SetColour(uint32_t colour) { m_colour = colour & ~1u; }
    // Marks the recorder as having no following vertices.
    void SetNoFollowing() { m_colour = 1; }
    uint32_t GetColour() const { return m_colour; }
    void ChangeColour(uint32_t colour);
    // The geometry with texture `tex`, moved by (x, y, z) before the world transform.
    void Draw(int tex, float x, float y, float z);

    size_t VertexCount() const;
    const std::vector<platform::RModelVertex>& Triangles() const { return m_lists[kTriangles].v; }
    const std::vector<platform::RModelVertex>& Lines() const { return m_lists[kLines].v; }
    const std::vector<platform::RModelVertex>& Points() const { return m_lists[kPoints].v; }

  private:
    struct RList {
        std::vector<platform::RModelVertex> v;
        platform::RMeshBuffer buffer;
        unsigned serial = 0;  // the device that holds the buffer
    };
    enum { kTriangles, kLines, kPoints, kLists };

    void Append(RList& list, const platform::RModelVertex* v, size_t n);
    void FreeBuffers();
    void DrawList(RList& list, platform::EPrimitive kind);

    RList m_lists[kLists];
    uint32_t m_colour = 0xFFFFFFFE;
};
