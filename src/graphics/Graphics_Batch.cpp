#include "graphics/Graphics_Batch.h"

#include <vector>

#include "graphics/Graphics_Main.h"

namespace {
std::vector<platform::RTexVertex> g_vertices;
platform::TextureHandle g_texture = 0;
}  // namespace

void GR_Batch_Quad(platform::TextureHandle tex, const platform::RTexVertex v[4]) {
    if (tex != g_texture) {
        GR_Batch_Flush();
        g_texture = tex;
    }
    g_vertices.insert(g_vertices.end(), v, v + 4);
}

void GR_Batch_Flush() {
    if (g_vertices.empty()) return;
    platform::Device* dev = GR_Device();
    if (dev != nullptr) {
        dev->SetTexture(g_texture);
        dev->DrawQuads(g_vertices.data(), int(g_vertices.size() / 4));
    }
    g_vertices.clear();
}

void GR_Batch_Discard() {
    g_vertices.clear();
}
