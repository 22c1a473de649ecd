#include "graphics/Graphics_Batch.h"

#include <vector>

#include "graphics/Graphics_Main.h"

namespace {

using platform::EPrimitive;
using platform::RTexVertex;

// The list a run is made of; quads use the device's shared quad index buffer.
enum class EBatchKind { Quads, Triangles, Lines, Points };

std::vector<RTexVertex> g_vertices;
platform::TextureHandle g_texture = 0;
EBatchKind g_kind = EBatchKind::Quads;
int g_draw_calls = 0;

// Makes the run one of `kind` with `tex`, sending the old run when either differs.
void Begin(platform::TextureHandle tex, EBatchKind kind) {
    if (tex == g_texture && kind == g_kind) return;
    GR_Batch_Flush();
    g_texture = tex;
    g_kind = kind;
}

EBatchKind ListOf(EPrimitive kind) {
    switch (kind) {
        case EPrimitive::PointList:
            return EBatchKind::Points;
        case EPrimitive::LineList:
        case EPrimitive::LineStrip:
            return EBatchKind::Lines;
        default:
            return EBatchKind::Triangles;
    }
}

void Push(const RTexVertex& a, const RTexVertex& b, const RTexVertex& c) {
    g_vertices.push_back(a);
    g_vertices.push_back(b);
    g_vertices.push_back(c);
}

// Appends `v` as a list. Every triangle keeps its winding and its first vertex (the one flat shading takes
// the colour of): a strip's odd triangles are (i, i+2, i+1), a fan's are (i+1, i+2, 0).
void AppendAsList(EPrimitive kind, const RTexVertex* v, int n) {
    switch (kind) {
        case EPrimitive::PointList:
            g_vertices.insert(g_vertices.end(), v, v + n);
            break;
        case EPrimitive::LineList:
            g_vertices.insert(g_vertices.end(), v, v + n / 2 * 2);
            break;
        case EPrimitive::LineStrip:
            for (int i = 0; i + 1 < n; ++i) {
                g_vertices.push_back(v[i]);
                g_vertices.push_back(v[i + 1]);
            }
            break;
        case EPrimitive::TriangleList:
            g_vertices.insert(g_vertices.end(), v, v + n / 3 * 3);
            break;
        case EPrimitive::TriangleStrip:
            for (int i = 0; i + 2 < n; ++i) {
                if (i % 2 == 0)
                    Push(v[i], v[i + 1], v[i + 2]);
                else
                    Push(v[i], v[i + 2], v[i + 1]);
            }
            break;
        case EPrimitive::TriangleFan:
            for (int i = 0; i + 2 < n; ++i) Push(v[i + 1], v[i + 2], v[0]);
            break;
    }
}

}  // namespace

void GR_Batch_Quad(platform::TextureHandle tex, const RTexVertex v[4]) {
    Begin(tex, EBatchKind::Quads);
    g_vertices.insert(g_vertices.end(), v, v + 4);
}

void GR_Batch_Primitive(platform::TextureHandle tex, EPrimitive kind, const RTexVertex* v, int count) {
    const int k = int(kind);
    // Without a device nothing would ever send the run.
    if (v == nullptr || count <= 0 || k < 1 || k > 6 || GR_Device() == nullptr) return;
    Begin(tex, ListOf(kind));
    AppendAsList(kind, v, count);
}

void GR_Batch_Flush() {
    if (g_vertices.empty()) return;
    platform::Device* dev = GR_Device();
    if (dev != nullptr) {
        dev->SetTexture(g_texture);
        const int n = int(g_vertices.size());
        switch (g_kind) {
            case EBatchKind::Quads:
                dev->DrawQuads(g_vertices.data(), n / 4);
                break;
            case EBatchKind::Triangles:
                dev->Draw(EPrimitive::TriangleList, g_vertices.data(), n);
                break;
            case EBatchKind::Lines:
                dev->Draw(EPrimitive::LineList, g_vertices.data(), n);
                break;
            case EBatchKind::Points:
                dev->Draw(EPrimitive::PointList, g_vertices.data(), n);
                break;
        }
        ++g_draw_calls;
    }
    g_vertices.clear();
}

void GR_Batch_Discard() {
    g_vertices.clear();
}

int GR_Batch_Draw_Calls() {
    return g_draw_calls;
}
void GR_Batch_Reset_Draw_Calls() {
    g_draw_calls = 0;
}
